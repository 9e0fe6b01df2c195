/*
 * Drives the settings window through its buttons, menu items, firm tree and user list, and
 * compares the parameters of its two queries, its status panels and the rows stored in
 * OPTIONS_CONSTS. Every test but the last gets its window from open(), which keeps the view in
 * m_view. SectionQ has to stand on a section before a key is looked up in ValQ, because ValQ lists
 * the keys of the current section. Choosers opened from the window are forms of the same type,
 * handled by a callback set before they appear.
 */
#include "desk/opt_const.h"

#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/ob_db_navigator.h"
#include "controls/ob_speed_button.h"
#include "controls/reference_chooser.h"
#include "desk/cp_opt_const_form.h"
#include "desk/opt_const_form.h"
#include "platform/data/error.h"
#include "platform/ui/guarded.h"
#include "tests/desk/settings_fixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using shell::TOptConstForm;

// A reference that answers every choice with one code and text.
class FixedReference : public controls::ReferenceChooser
{
public:
    // Only InputValue answers; the other calls leave their arguments as they came.
    void GetValue(const QString &, int, QString &, bool &, controls::TobContext *) override {}
    void InputValue(const QString &RefName, const QString &, int &cdVal, QString &Val, bool &Accept,
                    controls::TobContext *) override
    {
        // Noted before cdVal is overwritten, so that a test sees the code the grid asked with,
        // such as FirmRef:1010.
        asked << QStringLiteral("%1:%2").arg(RefName).arg(cdVal);
        cdVal = 1011;
        Val = QStringLiteral("ООО Филиал");
        Accept = true;
    }
    void ZeroValue(const QString &, int &, QString &, bool &, controls::TobContext *) override {}
    void ReleaseInstance(const QString &) override {}
    QStringList asked;
};

class OptConstTest : public settingstest::SettingsWindowTest
{
protected:
    // The form belongs to the view, so a reference returned by open() is no longer valid after
    // this.
    void closeViews() override { m_view.reset(); }

    TOptConstForm &open(bool selectMode = false)
    {
        m_view = shell::CreateOptConst(QStringLiteral("ZOBRAN"), QDate(2026, 12, 15), 1010);
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
        // stand in a function that returns one.
        EXPECT_TRUE(m_view->CreateForm(selectMode));
        return *m_view->optForm();
    }

    // Reads what the query is bound to now: firm and user as codes, the ALL... switches as 1 or 0.
    static int param(controls::TKivQuery &query, const char *name)
    {
        return query.ParamByName(QLatin1String(name)).Value().toInt();
    }

    static QString text(const data::DataSet &set, const char *name)
    {
        return set.FieldByName(QLatin1String(name))->AsString();
    }

    // Counts in the table by SQL, not in the window's queries, so a row that only the window holds
    // does not count. The condition 1 = 1 counts the whole table.
    int rows(const QString &where)
    {
        return selectOne(QStringLiteral("select count(*) from OPTIONS_CONSTS where ") + where).toInt();
    }

    // Declared before the window, which releases its choices on going.
    FixedReference reference;
    views::ViewPtr<shell::TOptConst> m_view;
};

TEST_F(OptConstTest, ANonAdministratorOnlyMovesThroughReadOnlyGrids)
{
    for (const User &user : {kCashier, kAdmin}) {
        const bool admin = user.group == kAdmin.group;
        // Clears what SetUp or the previous pass left before another user logs in. gtest calls
        // TearDown again after the test, so it has to bear repeated calls.
        TearDown();
        logIn(user);
        TOptConstForm &form = open();
        EXPECT_EQ(form.SectionQ->CanModify(), admin) << user.login;
        EXPECT_EQ(form.ValQ->CanModify(), admin) << user.login;
        const controls::TobNavigateButtonSet moving{controls::TobNavigateBtn::btFirst,
                                                    controls::TobNavigateBtn::btPrior, controls::TobNavigateBtn::btNext,
                                                    controls::TobNavigateBtn::btLast};
        EXPECT_EQ(form.SectionobDBN->Buttons(), moving);
        // The section navigator has just the four moving buttons for both users; the value
        // navigator has more than those for the administrator alone.
        EXPECT_EQ(form.ValobDBN->Buttons() == moving, !admin) << user.login;
        if (!admin) {
            // Hiding buttons is not enough: the navigator has to shrink with them.
            EXPECT_LE(form.ValobDBN->width(), 90);
            EXPECT_LE(form.SectionobDBN->width(), 90);
        }
        for (QAbstractButton *b : {form.CopyUserBtn, form.CopySectBtn, form.AllUsersSBtn, form.AllSectionSBtn,
                                   form.ShowRightSBtn, form.EtalonBtn})
            EXPECT_EQ(b->isEnabled(), admin) << b->objectName().toStdString() << " " << user.login;
        for (QAction *a :
             {form.CopyUserMI, form.CopySectMI, form.AllUsersMI, form.AllSectionMI, form.ShowRightMI, form.EtalonMI})
            EXPECT_EQ(a->isEnabled(), admin) << a->objectName().toStdString() << " " << user.login;
        EXPECT_EQ(form.UserNameCB->isEnabled(), admin);
        EXPECT_EQ(form.StatusPanels[0]->text(), QStringLiteral("Пользователь: ") + QString::fromUtf8(user.name));
        EXPECT_FALSE(form.SelectBtn->isEnabled());
        // The window goes before the next pass ends this login and opens its own.
        m_view.reset();
    }
}

TEST_F(OptConstTest, TheWindowOpensOnTheUsersSettingsOfTheFirm)
{
    TOptConstForm &form = open();
    // The same state is read from several places that must agree: the tree node and CDCLIENTSELF
    // give firm 1010, the user list and CDCLIENTCURRUSER give user 1101.
    ASSERT_NE(form.ClientTV->currentItem(), nullptr);
    EXPECT_EQ(TOptConstForm::nodeFirm(form.ClientTV->currentItem()), 1010);
    EXPECT_EQ(param(*form.SectionQ, "CDCLIENTSELF"), 1010);
    EXPECT_EQ(param(*form.SectionQ, "CDCLIENTCURRUSER"), 1101);
    EXPECT_EQ(param(*form.SectionQ, "ALLSECTION"), 0);
    EXPECT_EQ(form.UserNameCB->currentData().toInt(), 1101);
    EXPECT_EQ(form.StatusPanels[1]->text(), QStringLiteral("Настройки: Администраторов Алексей Петрович"));
    // The user's own settings for every firm stand under the tree's root.
    form.ClientTV->setCurrentItem(form.ClientTV->topLevelItem(0));
    EXPECT_EQ(form.StatusPanels[2]->text(), QStringLiteral("Настройки: Любая фирма"));
    EXPECT_TRUE(
        form.SectionQ->Locate(QStringLiteral("SECTION"), QStringLiteral("general"), data::LocateCaseInsensitive));
    EXPECT_TRUE(form.ValQ->Locate(QStringLiteral("KEYIDENT"), QStringLiteral("cdClient")));
    EXPECT_EQ(text(*form.ValQ, "VALSTR"), QStringLiteral("1010"));
}

TEST_F(OptConstTest, AllFirmsAndAllUsersWidenTheSettingsQuery)
{
    TOptConstForm &form = open();
    // Each switch exists as a menu item and a button. The test works one and looks at the other,
    // so a pair that falls out of step fails here.
    form.AllFirmsMI->trigger();
    EXPECT_TRUE(form.AllFirmsSBtn->isChecked());
    // The firm parameter does not stay at 1010: it moves to 1004, the code the common settings use
    // too, and ALLFIRMS does the widening.
    EXPECT_EQ(param(*form.ValQ, "CDCLIENTSELF"), 1004);
    EXPECT_EQ(param(*form.ValQ, "ALLFIRMS"), 1);
    EXPECT_TRUE(form.ClientTV->isHidden());
    EXPECT_EQ(form.StatusPanels[2]->text(), QStringLiteral("Настройки: Все фирмы"));
    form.AllUsersSBtn->click();
    EXPECT_TRUE(form.AllUsersMI->isChecked());
    EXPECT_EQ(param(*form.ValQ, "ALLUSERS"), 1);
    EXPECT_EQ(form.StatusPanels[1]->text(), QStringLiteral("Настройки: Все пользователи"));
    EXPECT_TRUE(form.UserNameCB->isHidden());
    // Switched on by the menu item and off by the button; the tree's firm 1010 must come back
    // although the tree was hidden meanwhile.
    form.AllFirmsSBtn->click();
    EXPECT_EQ(param(*form.ValQ, "CDCLIENTSELF"), 1010);
    EXPECT_EQ(param(*form.ValQ, "ALLFIRMS"), 0);
}

TEST_F(OptConstTest, TemplateSettingsShowUserAndFirmZeroAndComeBack)
{
    TOptConstForm &form = open();
    form.EtalonBtn->click();
    EXPECT_TRUE(form.EtalonMI->isChecked());
    // Template settings are the rows of user 0 and firm 0. ALLSECTION goes to 1 with them, where
    // the window opens with 0.
    EXPECT_EQ(param(*form.SectionQ, "CDCLIENTCURRUSER"), 0);
    EXPECT_EQ(param(*form.SectionQ, "CDCLIENTSELF"), 0);
    EXPECT_EQ(param(*form.SectionQ, "ALLSECTION"), 1);
    EXPECT_EQ(form.StatusPanels[1]->text(), QString());
    EXPECT_EQ(form.StatusPanels[2]->text(), QStringLiteral("Эталонные настройки"));
    EXPECT_TRUE(form.ParamPanel->isHidden());
    // EtalonBtn is not in this list: it has to stay usable, being the way back out of the template
    // settings.
    for (QAbstractButton *b : {form.GlbSBtn, form.AllUsersSBtn, form.AllFirmsSBtn, form.AllSectionSBtn,
                               form.ShowRightSBtn, form.CopySectBtn, form.CopyUserBtn})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_FALSE(form.ValobDBN->Buttons().contains(controls::TobNavigateBtn::btInsert));
    ASSERT_TRUE(form.SectionQ->Locate(QStringLiteral("SECTION"), QStringLiteral("Kassa")));
    EXPECT_EQ(form.ValQ->RecordCount(), 2);
    // Template rows are not deleted here.
    form.ValQ->First();
    // The refusal is a data::Abort, the same exception that a cancelled insert raises.
    EXPECT_THROW(form.ValQ->Delete(), data::Abort);

    // The second click must bring back user 1101 and firm 1010, which the zeros replaced in the
    // parameters, so the window has to remember them.
    form.EtalonBtn->click();
    EXPECT_EQ(param(*form.SectionQ, "CDCLIENTCURRUSER"), 1101);
    EXPECT_EQ(param(*form.SectionQ, "CDCLIENTSELF"), 1010);
    EXPECT_TRUE(form.ValobDBN->Buttons().contains(controls::TobNavigateBtn::btInsert));
    EXPECT_FALSE(form.ParamPanel->isHidden());
    EXPECT_TRUE(form.GlbSBtn->isEnabled());
}

TEST_F(OptConstTest, CommonSettingsOnAndOffReturnToTheSameUserFirmAndNode)
{
    TOptConstForm &form = open();
    form.UserNameCB->setCurrentIndex(form.UserNameCB->findData(1102));
    // Setting the index from code does not open and close the list, so the handler that applies
    // the chosen user is called by hand.
    form.UserNameCBCloseUp();
    QTreeWidgetItem *firm = nullptr;
    // The wildcard with the recursive flag returns the nodes of every level, since a firm may
    // stand below another node.
    for (QTreeWidgetItem *item : form.ClientTV->findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive))
        if (TOptConstForm::nodeFirm(item) == 1011)
            firm = item;
    ASSERT_NE(firm, nullptr);
    form.ClientTV->setCurrentItem(firm);
    EXPECT_EQ(param(*form.ValQ, "CDCLIENTSELF"), 1011);

    form.GlbMI->trigger();
    EXPECT_TRUE(form.GlbSBtn->isChecked());
    // Common settings belong to user 0 and firm 1004, unlike the template settings, whose firm is
    // 0 as well.
    EXPECT_EQ(param(*form.ValQ, "CDCLIENTCURRUSER"), 0);
    EXPECT_EQ(param(*form.ValQ, "CDCLIENTSELF"), 1004);
    // The list shows no user now, so 1102 cannot be read back from it when the common settings are
    // switched off.
    EXPECT_EQ(form.UserNameCB->currentIndex(), -1);
    EXPECT_FALSE(form.UserNameCB->isEnabled());
    EXPECT_FALSE(form.ClientTV->isEnabled());
    EXPECT_FALSE(form.ShowRightSBtn->isEnabled());
    EXPECT_EQ(TOptConstForm::nodeFirm(form.ClientTV->currentItem()), 1004);
    EXPECT_EQ(form.StatusPanels[2]->text(), QStringLiteral("Настройки: Любая фирма"));

    form.GlbMI->trigger();
    EXPECT_FALSE(form.GlbSBtn->isChecked());
    EXPECT_EQ(param(*form.ValQ, "CDCLIENTCURRUSER"), 1102);
    EXPECT_EQ(param(*form.ValQ, "CDCLIENTSELF"), 1011);
    EXPECT_EQ(form.UserNameCB->currentData().toInt(), 1102);
    EXPECT_TRUE(form.UserNameCB->isEnabled());
    EXPECT_TRUE(form.ClientTV->isEnabled());
    // Compares the node itself, not just its firm: the tree must keep its items through the
    // switch, as a rebuilt one would leave the pointer stale.
    EXPECT_EQ(form.ClientTV->currentItem(), firm);
    EXPECT_EQ(form.StatusPanels[1]->text(), QStringLiteral("Настройки: Бухгалтерова Мария Ивановна"));
}

TEST_F(OptConstTest, TheRowFormatsGiveAReferenceAPickListOrTheMaskEdit)
{
    TOptConstForm &form = open();
    // Looks the column up anew on each call, because moving to another row changes its kind, list
    // and reference. A copy kept from an earlier row would show that row's format.
    const auto valueColumn = [&form] {
        return form.ValG->Columns()[size_t(form.ValG->IndexOfField(QStringLiteral("VALSTR"), false))];
    };
    form.EtalonBtn->click();
    ASSERT_TRUE(form.SectionQ->Locate(QStringLiteral("SECTION"), QStringLiteral("General")));
    ASSERT_TRUE(form.ValQ->Locate(QStringLiteral("KEYIDENT"), QStringLiteral("DateFormat")));
    EXPECT_EQ(valueColumn().Kind, controls::ColumnKind::PickList);
    EXPECT_EQ(valueColumn().PickList,
              QStringList({QStringLiteral("dd.mm.yyyy"), QStringLiteral("dd.mm.yy"), QStringLiteral("dd/mm/yyyy")}));
    ASSERT_TRUE(form.ValQ->Locate(QStringLiteral("KEYIDENT"), QStringLiteral("cdClient")));
    EXPECT_EQ(valueColumn().Kind, controls::ColumnKind::Reference);
    EXPECT_EQ(valueColumn().Reference, QStringLiteral("FirmRef"));
    EXPECT_TRUE(valueColumn().RefValIsCdVal);
    // The list of the DateFormat row must be gone once the cursor stands on a reference row; the
    // reference must likewise be gone on the mask row below.
    EXPECT_TRUE(valueColumn().PickList.isEmpty());
    ASSERT_TRUE(form.SectionQ->Locate(QStringLiteral("SECTION"), QStringLiteral("Kassa")));
    ASSERT_TRUE(form.ValQ->Locate(QStringLiteral("KEYIDENT"), QStringLiteral("Number")));
    EXPECT_EQ(valueColumn().Kind, controls::ColumnKind::Simple);
    EXPECT_EQ(form.valueFormat().kind, shell::OptFormat::Kind::Simple);
    EXPECT_TRUE(valueColumn().Reference.isEmpty());
}

TEST_F(OptConstTest, AReferenceValueIsChosenThroughTheReferences)
{
    TOptConstForm &form = open();
    // The root node holds the user's settings for any firm, where cdClient has the value 1010 that
    // the chooser is asked with.
    form.ClientTV->setCurrentItem(form.ClientTV->topLevelItem(0));
    // Has to be set before ChooseReference, so that the fixed answer is used and no window opens.
    form.ValG->setReferenceChooser(&reference);
    ASSERT_TRUE(form.SectionQ->Locate(QStringLiteral("SECTION"), QStringLiteral("General")));
    ASSERT_TRUE(form.ValQ->Locate(QStringLiteral("KEYIDENT"), QStringLiteral("cdClient")));
    const controls::TKivColumnDesc column =
        form.ValG->Columns()[size_t(form.ValG->IndexOfField(QStringLiteral("VALSTR"), false))];
    ASSERT_EQ(column.Kind, controls::ColumnKind::Reference);
    ASSERT_TRUE(form.ValG->ChooseReference(column, false));
    // The stored text 1010 goes out as the code, and the answered code 1011 comes back into the
    // field. The answered name is not written, as this column keeps the code itself.
    EXPECT_EQ(reference.asked, QStringList{QStringLiteral("FirmRef:1010")});
    EXPECT_EQ(text(*form.ValQ, "VALSTR"), QStringLiteral("1011"));
    // Post also commits: the row is in the table straight away and no update stays pending.
    form.ValQ->Post();
    EXPECT_EQ(rows(QStringLiteral("cdClientUser = 1101 and KeyIdent = 'cdClient' and ValStr = '1011'")), 1);
    EXPECT_EQ(text(*form.ValQ, "KEYIDENT"), QStringLiteral("cdClient")) << "the list stands on the row again";
    EXPECT_FALSE(form.ValQ->UpdatesPending());
}

TEST_F(OptConstTest, ACancelledKeyChooserLeavesTheListUnchanged)
{
    TOptConstForm &form = open();
    ASSERT_TRUE(form.SectionQ->Locate(QStringLiteral("SECTION"), QStringLiteral("General")));
    const int before = form.ValQ->RecordCount();
    const int stored = rows(QStringLiteral("1 = 1"));
    bool chooserShown = false;
    // Set before Insert, which does not return until the chooser it opens is closed.
    settingstest::whenShown<TOptConstForm>([&chooserShown](TOptConstForm &chooser) {
        chooserShown = chooser.SelectMode();
        chooser.setModalResult(2);
    });
    // A chooser closed without a choice ends Insert with data::Abort. The list must be back in
    // Browse with the old number of rows, and nothing may have reached the table.
    EXPECT_THROW(form.ValQ->Insert(), data::Abort);
    EXPECT_TRUE(chooserShown);
    EXPECT_EQ(form.ValQ->State(), data::DataSetState::Browse);
    EXPECT_EQ(form.ValQ->RecordCount(), before);
    EXPECT_EQ(rows(QStringLiteral("1 = 1")), stored);
}

TEST_F(OptConstTest, AChosenTemplateKeyBecomesANewRowInEdit)
{
    TOptConstForm &form = open();
    ASSERT_TRUE(form.SectionQ->Locate(QStringLiteral("SECTION"), QStringLiteral("General")));
    bool templates = false;
    settingstest::whenShown<TOptConstForm>([&templates](TOptConstForm &chooser) {
        // The chooser is held on the template settings: the button is down and cannot be released.
        templates = chooser.EtalonBtn->isChecked() && !chooser.EtalonBtn->isEnabled();
        ASSERT_TRUE(chooser.SectionQ->Locate(QStringLiteral("SECTION"), QStringLiteral("Kassa")));
        ASSERT_TRUE(chooser.ValQ->Locate(QStringLiteral("KEYIDENT"), QStringLiteral("Port")));
        chooser.SelectBtn->click();
    });
    // The click returns only after the callback above has chosen Kassa and Port.
    form.ValobDBN->button(controls::TobNavigateBtn::btInsert)->click();
    EXPECT_TRUE(templates);
    // The row is stored before any value is typed, and for user 1101 and firm 1010, although the
    // key was picked from the template rows.
    EXPECT_EQ(rows(QStringLiteral("cdClientUser = 1101 and cdClientSelf = 1010 and Section = 'Kassa' and "
                                  "KeyIdent = 'Port'")),
              1);
    // The window stood on General; it has to follow the new row to its section, then to its key.
    EXPECT_EQ(text(*form.SectionQ, "SECTION"), QStringLiteral("Kassa"));
    EXPECT_EQ(text(*form.ValQ, "KEYIDENT"), QStringLiteral("Port"));
    EXPECT_EQ(form.ValQ->State(), data::DataSetState::Edit);
    // The cursor waits in the value column, in edit state, so that typing can start at once with
    // the new key's pick list.
    EXPECT_EQ(form.ValG->columnOfModel(form.ValG->selectedColumn())->FieldName, QStringLiteral("VALSTR"));
    EXPECT_EQ(form.valueFormat().kind, shell::OptFormat::Kind::PickList);
    form.ValQ->FieldByName(QStringLiteral("VALSTR"))->setAsString(QStringLiteral("COM3"));
    form.ValQ->Post();
    EXPECT_EQ(rows(QStringLiteral("cdClientUser = 1101 and Section = 'Kassa' and ValStr = 'COM3'")), 1);
}

TEST_F(OptConstTest, AFailedSectionCommitReachesTheExceptionWindowAndStaysPending)
{
    TOptConstForm &form = open();
    form.AllSectionSBtn->click();
    // guarded turns the exception into a message and returns false, so the test can read the text
    // from answerer instead of being ended by the exception.
    const bool ok = ui::guarded([&form] {
        form.SectionQ->Append();
        // A section of one space counts as not given, which makes the commit in Post fail.
        form.SectionQ->FieldByName(QStringLiteral("SECTION"))->setAsString(QStringLiteral(" "));
        form.SectionQ->Post();
    });
    EXPECT_FALSE(ok);
    ASSERT_FALSE(answerer.messages().empty());
    EXPECT_TRUE(answerer.messages().back().text.contains(QStringLiteral("не задан раздел")))
        << answerer.messages().back().text.toStdString();
    // The refused row stays in the query as a pending update, not silently dropped.
    EXPECT_TRUE(form.SectionQ->UpdatesPending());
}

TEST_F(OptConstTest, ASectionAddedByTheAdministratorIsWrittenAtOnce)
{
    TOptConstForm &form = open();
    form.AllSectionSBtn->click();
    form.SectionQ->Append();
    form.SectionQ->FieldByName(QStringLiteral("SECTION"))->setAsString(QStringLiteral("Reports"));
    form.SectionQ->FieldByName(QStringLiteral("DESCRIPTION"))->setAsString(QStringLiteral("Отчёты"));
    form.SectionQ->Post();
    EXPECT_FALSE(form.SectionQ->UpdatesPending());
    // A section is a row of the same table with an empty KeyIdent, here stored under firm 0.
    EXPECT_EQ(rows(QStringLiteral("Section = 'Reports' and KeyIdent = '' and cdClientSelf = 0")), 1);
    EXPECT_EQ(text(*form.SectionQ, "SECTION"), QStringLiteral("Reports"));
    // Sections refuse deletion with data::Abort, even one just added by the administrator.
    EXPECT_THROW(form.SectionQ->Delete(), data::Abort);
}

TEST_F(OptConstTest, TheChooserStoresTheSectionAndKey)
{
    // The start section is given in small letters and must still find Kassa.
    m_view = shell::CreateOptConstChooser(QStringLiteral("ZOBRAN"), QDate(2026, 12, 15), 1010, QStringLiteral("kassa"));
    ASSERT_TRUE(m_view->CreateForm(true));
    TOptConstForm &form = *m_view->optForm();
    EXPECT_TRUE(form.SelectBtn->isEnabled());
    EXPECT_EQ(text(*form.SectionQ, "SECTION"), QStringLiteral("Kassa"));
    // Copies the current section and key into Values. No key was looked up here, so KEYIDENT is
    // Number, the row the list opened on.
    m_view->StoreSelection();
    EXPECT_EQ(m_view->Values().GetValue(QStringLiteral("SECTION")).toString(), QStringLiteral("Kassa"));
    EXPECT_EQ(m_view->Values().GetValue(QStringLiteral("KEYIDENT")).toString(), QStringLiteral("Number"));
}

} // namespace
