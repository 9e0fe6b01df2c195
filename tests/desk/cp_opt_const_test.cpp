/*
 * Tests the window that copies settings from one user to another, by section or as a whole,
 * against rows in OPTIONS_CONSTS. Three tests open the window alone and call its handlers
 * directly; the last one reaches it through the settings editor's copy button. A test sets the
 * combos, starts the copy, then checks the handler's answer, the focus or the stored rows. The
 * fixture owns both views and drops them in closeViews.
 */
#include "desk/cp_opt_const.h"

#include "controls/kiv_query.h"
#include "desk/cp_opt_const_form.h"
#include "desk/opt_const.h"
#include "desk/opt_const_form.h"
#include "platform/data/param.h"
#include "platform/data/stored_proc.h"
#include "tests/desk/settings_fixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using shell::TCpOptConstForm;

class CpOptConstTest : public settingstest::SettingsWindowTest
{
protected:
    // The copy window goes before the editor, which can be what opened it.
    void closeViews() override
    {
        m_copy.reset();
        m_editor.reset();
    }

    // The returned form belongs to m_copy, so the reference holds only until the next open or
    // closeViews.
    TCpOptConstForm &open(bool copyAll, const QString &section, int sourceUser)
    {
        m_copy = views::TView::make<shell::TCpOptConst>(QStringLiteral("ID=0"), QStringLiteral("ZOBRAN"), copyAll,
                                                        section, 0, sourceUser);
        EXPECT_TRUE(m_copy->CreateForm(true));
        return *qobject_cast<TCpOptConstForm *>(m_copy->Form());
    }

    // Selecting from code does not close a popup, so tests call the matching CloseUp handler
    // themselves where its effect matters. An unknown user gives index -1, which leaves nothing
    // chosen.
    static void choose(QComboBox *combo, int user) { combo->setCurrentIndex(combo->findData(user)); }

    // The condition is pasted into the SQL as it stands; "1 = 1" counts the whole table.
    int rows(const QString &where)
    {
        return selectOne(QStringLiteral("select count(*) from OPTIONS_CONSTS where ") + where).toInt();
    }

    views::ViewPtr<shell::TCpOptConst> m_copy;
    views::ViewPtr<shell::TOptConst> m_editor;
};

TEST_F(CpOptConstTest, AnEmptyTargetSectionTakesTheSourceSectionAndTheSectionIsCopied)
{
    TCpOptConstForm &form = open(false, QStringLiteral("General"), 1101);
    EXPECT_TRUE(form.AllSectionsL->isHidden());
    EXPECT_EQ(TCpOptConstForm::chosenUser(form.UserInCB), 1101);
    // 0 stands for no target user chosen yet.
    EXPECT_EQ(TCpOptConstForm::chosenUser(form.UserOutCB), 0);
    EXPECT_EQ(form.SecInCB->currentText(), QStringLiteral("General"));
    EXPECT_EQ(form.SecOutCB->currentText(), QStringLiteral("General"));

    // The cashier's till settings go to the accountant under the same name.
    form.SecOutCB->setEditText(QString());
    choose(form.UserInCB, 1104);
    form.UserInCBCloseUp();
    const int kassa = form.SecInCB->findText(QStringLiteral("Kassa"));
    // findText gives -1 for a missing section, and going on with that would only empty the combo.
    ASSERT_GE(kassa, 0);
    form.SecInCB->setCurrentIndex(kassa);
    // Emptied again because changing the source may have filled it; the Kassa found below must
    // come from the steps after this line.
    form.SecOutCB->setEditText(QString());
    choose(form.UserOutCB, 1102);
    form.UserOutCBCloseUp();
    EXPECT_EQ(form.SecOutCB->currentText(), QStringLiteral("Kassa"));

    ASSERT_TRUE(form.CopyBtnClick());
    // The two lists run in parallel: expected[i] is the value of the parameter names[i]. Both
    // sides are compared as text, so the integer type a parameter holds does not matter.
    const QVariantList expected{QStringLiteral("ZOBRAN"), 1104, QStringLiteral("Kassa"), 1102,
                                QStringLiteral("Kassa"),  1};
    const QStringList names{QStringLiteral("APP"),     QStringLiteral("CDCLIENTUSERFROM"),
                            QStringLiteral("SECFROM"), QStringLiteral("CDCLIENTUSERTO"),
                            QStringLiteral("SECTO"),   QStringLiteral("FLDEL")};
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(form.CopyProc->ParamByName(names[i]).Value().toString(), expected[i].toString()) << i;
    EXPECT_EQ(rows(QStringLiteral("cdClientUser = 1102 and Section = 'Kassa' and KeyIdent = 'Port' and ValStr = "
                                  "'COM2'")),
              1);
    // Counting the whole section as well shows that the copy brought its two rows and left no
    // others there.
    EXPECT_EQ(rows(QStringLiteral("cdClientUser = 1102 and Section = 'Kassa'")), 2);
}

// With copyAll the section combos are off and empty, so the target user is the one thing left to
// choose. Without it the click returns false and the table keeps its row count.
TEST_F(CpOptConstTest, CopyAllWithoutATargetUserOnlyMovesTheFocus)
{
    TCpOptConstForm &form = open(true, QStringLiteral("General"), 1104);
    EXPECT_FALSE(form.AllSectionsL->isHidden());
    EXPECT_FALSE(form.SecInCB->isEnabled());
    EXPECT_FALSE(form.SecOutCB->isEnabled());
    EXPECT_FALSE(form.SetSectionBtn->isEnabled());
    EXPECT_TRUE(form.SecInCB->currentText().isEmpty());
    const int before = rows(QStringLiteral("1 = 1"));
    EXPECT_FALSE(form.CopyBtnClick());
    // focusWidget gives the child that last took the focus within the form, so the check does not
    // need the window to be active.
    EXPECT_EQ(form.focusWidget(), form.UserOutCB);
    EXPECT_EQ(rows(QStringLiteral("1 = 1")), before);

    choose(form.UserOutCB, 1103);
    ASSERT_TRUE(form.CopyBtnClick());
    // The window was opened with General, yet Kassa arrives too: the section passed in does not
    // narrow a full copy.
    EXPECT_EQ(rows(QStringLiteral("cdClientUser = 1103 and Section = 'Kassa'")), 2);
}

// Combos are checked in a set order. The missing target user is reported first; once it is chosen,
// both sections are empty and the source section gets the focus before the target one.
TEST_F(CpOptConstTest, ASectionCopyWithAnEmptyComboFocusesTheFirstOne)
{
    TCpOptConstForm &form = open(false, QStringLiteral("General"), 1101);
    EXPECT_FALSE(form.CopyBtnClick());
    EXPECT_EQ(form.focusWidget(), form.UserOutCB);
    choose(form.UserOutCB, 1102);
    form.SecOutCB->setEditText(QString());
    form.SecInCB->setCurrentIndex(-1);
    EXPECT_FALSE(form.CopyBtnClick());
    EXPECT_EQ(form.focusWidget(), form.SecInCB);
    form.SecInCB->setCurrentIndex(form.SecInCB->findText(QStringLiteral("General")));
    // The button's handler carries the source section over to the target combo, which was emptied
    // above.
    form.SetSectionBtnClick();
    EXPECT_EQ(form.SecOutCB->currentText(), QStringLiteral("General"));
}

TEST_F(CpOptConstTest, AfterACopyTheEditorShowsTheTargetUserAndSection)
{
    m_editor = shell::CreateOptConst(QStringLiteral("ZOBRAN"), QDate(2026, 12, 15), 1010);
    ASSERT_TRUE(m_editor->CreateForm(false));
    shell::TOptConstForm &editor = *m_editor->optForm();
    editor.UserNameCB->setCurrentIndex(editor.UserNameCB->findData(1104));
    editor.UserNameCBCloseUp();
    // The copy window takes its source section from the row the editor's query stands on, so the
    // cursor is moved to Kassa first.
    ASSERT_TRUE(editor.SectionQ->Locate(QStringLiteral("SECTION"), QStringLiteral("Kassa")));
    bool shown = false;
    // Must be registered before the click: the copy window is opened, filled in and finished while
    // click() is still running. The result goes into shown and is checked afterwards.
    settingstest::whenShown<TCpOptConstForm>([&shown](TCpOptConstForm &copy) {
        shown = TCpOptConstForm::chosenUser(copy.UserInCB) == 1104 && copy.SecInCB->currentText() == "Kassa";
        copy.UserOutCB->setCurrentIndex(copy.UserOutCB->findData(1103));
        copy.CopyBtn->click();
    });
    editor.CopySectBtn->click();
    EXPECT_TRUE(shown);
    // The editor has moved from user 1104 to 1103 by itself; its field, combo, status text and
    // section cursor must agree on that.
    EXPECT_EQ(m_editor->cdClientUser, 1103);
    EXPECT_EQ(editor.UserNameCB->currentData().toInt(), 1103);
    EXPECT_EQ(editor.StatusPanels[1]->text(), QStringLiteral("Настройки: Кладовщиков Пётр Сергеевич"));
    EXPECT_EQ(editor.SectionQ->FieldByName(QStringLiteral("SECTION"))->AsString(), QStringLiteral("Kassa"));
    EXPECT_EQ(rows(QStringLiteral("cdClientUser = 1103 and Section = 'Kassa'")), 2);
}

} // namespace
