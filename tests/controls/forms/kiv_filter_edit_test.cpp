/*
 * Drives the filter editor of a live query and checks what it leaves behind. SetUp builds a table,
 * a query, a grid and two conditions; a test passes a body to edit(), which runs it while the
 * editor window is up. The body works on the form's ListQ, the editable list of conditions, and
 * ends the window with a key. Once edit() has returned, the checks compare the answer, the query's
 * conditions, its filter text and its SQL filter switch. The switch and the conditions are
 * separate results, since one way of applying changes both and another only the conditions.
 */
#include "controls/forms/kiv_filter_edit.h"
#include "controls/forms/kiv_filter_edit_form.h"
#include "controls/kiv_conditions.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "platform/data/connection.h"
#include "platform/data/data_set_model.h"
#include "platform/data/field.h"
#include "platform/data/mem_data_set.h"
#include "shell/services/store_vars.h"
#include "tests/support/database_test.h"
#include "tests/support/error_box_hook.h"
#include "tests/support/scripted_answerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using controls::TKivConditions;
using controls::TKivFilterEditForm;
using controls::TKivQuery;

namespace {

// A rates query shown by a grid of four of its five fields, with two
// conditions (name contains "ИВ", key = 1).
class FilterEditTest : public support::FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        // A global pointer to a member of this fixture. It is set before the connection and the
        // query exist, and TearDown puts it back to null so that it cannot outlive the object it
        // points to.
        shell::StoreVars = &m_storeVars;
        m_db = std::make_unique<data::Connection>(QStringLiteral("FILTERTEST"));
        data::ConnectionParams p;
        p.database = databasePath();
        m_db->setParams(p);
        m_db->Open();
        m_db->ExecSQL(QStringLiteral("create table rates (cdrate integer not null primary key, name varchar(40), "
                                     "amount double precision, city varchar(20), dt date)"));
        m_db->ExecSQL(QStringLiteral("insert into rates values (1, 'Иванов', 10, 'Минск', '2026-12-01')"));
        m_db->ExecSQL(QStringLiteral("insert into rates values (2, 'Петров', 20, 'Гомель', '2026-12-02')"));
        query = std::make_unique<TKivQuery>(*m_db);
        query->SetSQL(QStringLiteral("select cdrate, name, amount, city, dt from rates"));
        query->Open();
        query->FieldByName(QStringLiteral("AMOUNT"))->setDisplayLabel(QStringLiteral("Сумма"));
        grid = std::make_unique<controls::TKivDBGrid>();
        grid->setQuery(query.get());
        std::vector<controls::TKivColumnDesc> columns;
        for (const char *name : {"CDRATE", "NAME", "AMOUNT", "CITY"}) {
            controls::TKivColumnDesc c;
            c.FieldName = QString::fromLatin1(name);
            columns.push_back(c);
        }
        grid->SetColumns(columns);
        TKivConditions &conds = query->Conditions();
        // Both conditions go in as one bracketed update, and the filter text is read only after
        // EndUpdate.
        conds.BeginUpdate();
        addCondition(QStringLiteral("NAME"), 6, QStringLiteral("ив"), false);
        addCondition(QStringLiteral("CDRATE"), 0, QStringLiteral("1"), true);
        conds.EndUpdate();
        // The baseline for edits that are cancelled or refused: they must leave exactly this text.
        conditionsBefore = query->FilterText();
    }
    void TearDown() override
    {
        // The grid was given a raw pointer to the query, and the query was built on the
        // connection, so they go in reverse order of use.
        grid.reset();
        query.reset();
        m_db.reset();
        shell::StoreVars = nullptr;
    }

    void addCondition(const QString &field, int kind, const QString &value, bool numeric)
    {
        controls::TKivCondition *c = query->Conditions().Add();
        c->SetFieldName(field);
        c->SetKind(kind);
        c->SetValue(value);
        c->SetIsNumeric(numeric);
    }

    // Runs the editor; body acts on its window once it is up.
    bool edit(const std::function<void(TKivFilterEditForm &)> &body)
    {
        // Queued before the call below because that call returns only with the user's answer; the
        // zero timer fires once the editor is processing events. The body is copied into the
        // lambda, so it does not depend on the caller's reference.
        QTimer::singleShot(0, [body] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *form = qobject_cast<TKivFilterEditForm *>(w); form && form->isVisible()) {
                    // The body usually closes the window, so the loop ends here and touches no
                    // other pointer from the list of widgets.
                    body(*form);
                    return;
                }
            ADD_FAILURE() << "the filter window did not open";
        });
        return controls::ShowFilterEditor(query->Conditions());
    }

    static void key(TKivFilterEditForm &form, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        // The key goes to the native window and not to a chosen widget, so it takes the route of a
        // real key press through focus and shortcuts. The form must already be shown, or there is
        // no window handle.
        QTest::keyClick(form.windowHandle(), key, modifiers);
    }

    // Types value into the VAL cell of the field's row.
    static void type(TKivFilterEditForm &form, const QString &field, const QString &value)
    {
        // Locate also makes the row current, which Edit and the caller's later reads of the
        // current row rely on. A failed ASSERT leaves only this helper, not the body that called
        // it.
        ASSERT_TRUE(form.ListQ->Locate(QStringLiteral("FIELDNAME"), field));
        form.ListQ->Edit();
        form.ListQ->FieldByName(QStringLiteral("VAL"))->setAsString(value);
        form.ListQ->Post();
    }

    struct Row
    {
        QString field;
        int kind;
        int use;
        QString value;
        // Lets whole lists of rows be compared at once, order included.
        bool operator==(const Row &) const = default;
    };
    static std::vector<Row> rows(data::DataSet &list)
    {
        std::vector<Row> result;
        // Walks the list with its own cursor and leaves it past the last row, so a caller that
        // needs a current row must locate it again.
        for (list.First(); !list.Eof(); list.Next())
            result.push_back({list.FieldByName(QStringLiteral("FIELDNAME"))->AsString(),
                              list.FieldByName(QStringLiteral("KIND"))->AsInteger(),
                              list.FieldByName(QStringLiteral("USE"))->AsInteger(),
                              list.FieldByName(QStringLiteral("VAL"))->AsString()});
        return result;
    }

    std::unique_ptr<TKivQuery> query;
    std::unique_ptr<controls::TKivDBGrid> grid;
    QString conditionsBefore;
    ui::ScriptedAnswerer answerer;
    ui::ErrorBoxHook errors;

private:
    shell::TStoreVars m_storeVars;
    // Declared after the query and the grid, so by default it would be destroyed before them. The
    // explicit resets in TearDown keep the connection alive until both are gone.
    std::unique_ptr<data::Connection> m_db;
};

} // namespace

// Rows with a condition come first, in the order the conditions were added and with USE 1. The
// remaining grid columns follow with USE 0 and no value; their kind depends on the field, 0 for
// the number AMOUNT and 6 for the text CITY.
TEST_F(FilterEditTest, OpensWithTheConditionsThenAnUncheckedRowPerOtherShownField)
{
    std::vector<Row> shown;
    QString title;
    // Everything to be checked is copied into locals, because the form is not to be used after
    // edit() returns.
    edit([&](TKivFilterEditForm &form) {
        title = form.windowTitle();
        shown = rows(*form.ListQ);
        key(form, Qt::Key_Escape);
    });
    EXPECT_EQ(title, QStringLiteral("Фильтр"));
    // DT is filterable but no grid shows it: no row
    const std::vector<Row> expected{{QStringLiteral("NAME"), 6, 1, QStringLiteral("ив")},
                                    {QStringLiteral("CDRATE"), 0, 1, QStringLiteral("1")},
                                    {QStringLiteral("AMOUNT"), 0, 0, QString()},
                                    {QStringLiteral("CITY"), 6, 0, QString()}};
    EXPECT_EQ(shown, expected);
}

TEST_F(FilterEditTest, TypingChecksTheRowAndEnterAppliesAndSwitchesTheFilterOn)
{
    int useAfterTyping = -1;
    const bool confirmed = edit([&](TKivFilterEditForm &form) {
        type(form, QStringLiteral("CITY"), QStringLiteral("мин"));
        // The body wrote only VAL, so a 1 here shows that the list itself checks a row when a
        // value is entered.
        useAfterTyping = form.ListQ->FieldByName(QStringLiteral("USE"))->AsInteger();
        key(form, Qt::Key_Return);
    });
    EXPECT_EQ(useAfterTyping, 1);
    EXPECT_TRUE(confirmed);
    EXPECT_TRUE(query->SQLFiltered());
    ASSERT_EQ(query->Conditions().Count(), 3);
    EXPECT_EQ(query->Conditions().GetItem(2)->FieldName(), QStringLiteral("CITY"));
    // Only row 1 meets all three conditions: its name contains "ив", its key is 1 and its city
    // contains "мин". The match ignores case, as the stored values are "Иванов" and "Минск".
    EXPECT_EQ(query->RecordCount(), 1);
}

TEST_F(FilterEditTest, EnterInACellEditorPostsTheCellAndApplies)
{
    bool editorOpen = false;
    const bool confirmed = edit([&](TKivFilterEditForm &form) {
        ASSERT_TRUE(form.ListQ->Locate(QStringLiteral("FIELDNAME"), QStringLiteral("CITY")));
        form.activateWindow();
        form.ListG->setFocus();
        // The column is looked up from the field, so the test does not depend on where VAL stands
        // in the grid.
        const int column = form.ListG->dataModel()->columnOf(form.ListQ->FieldByName(QStringLiteral("VAL")));
        form.ListG->setSelectedColumn(column);
        form.ListG->edit(form.ListG->currentIndex());
        // Qt item views create their cell editors as children of the viewport.
        auto *editor = form.ListG->viewport()->findChild<QLineEdit *>();
        editorOpen = editor && editor->isVisible();
        // Without an editor the window is closed by hand, as edit() would otherwise keep waiting
        // for an answer. The failure is reported after it returns.
        if (!editorOpen) {
            form.close();
            return;
        }
        editor->setFocus();
        editor->setText(QStringLiteral("мин"));
        // At this point the text exists only in the line edit. Enter has to post it to the row
        // first and apply the rows second, or the third condition would be lost.
        key(form, Qt::Key_Return);
    });
    ASSERT_TRUE(editorOpen);
    EXPECT_TRUE(confirmed);
    ASSERT_EQ(query->Conditions().Count(), 3);
    EXPECT_EQ(query->Conditions().GetItem(2)->Value(), QStringLiteral("мин"));
    EXPECT_TRUE(query->SQLFiltered());
}

// SetUp never switches the filter on, so it must still be off afterwards, although the new
// condition is in place and the filter text has changed. The value also shows that a number field
// takes a list separated by commas.
TEST_F(FilterEditTest, CtrlEnterAppliesTheRowsAndKeepsTheSwitch)
{
    const bool confirmed = edit([&](TKivFilterEditForm &form) {
        type(form, QStringLiteral("AMOUNT"), QStringLiteral("10, 20"));
        key(form, Qt::Key_Return, Qt::ControlModifier);
    });
    EXPECT_TRUE(confirmed);
    EXPECT_FALSE(query->SQLFiltered());
    EXPECT_EQ(query->Conditions().Count(), 3);
    EXPECT_NE(query->FilterText(), conditionsBefore);
}

// The typed value is posted to ListQ, but ListQ is separate from the query's conditions until the
// rows are applied. Escape drops it, and the two original conditions remain.
TEST_F(FilterEditTest, EscapeChangesNothingAndAnswersFalse)
{
    const bool confirmed = edit([&](TKivFilterEditForm &form) {
        type(form, QStringLiteral("CITY"), QStringLiteral("мин"));
        key(form, Qt::Key_Escape);
    });
    EXPECT_FALSE(confirmed);
    EXPECT_FALSE(query->SQLFiltered());
    EXPECT_EQ(query->Conditions().Count(), 2);
    EXPECT_EQ(query->FilterText(), conditionsBefore);
}

// The list "1, 2,x" fails on its third item. The message names the field by its display label from
// SetUp, the window stays open on the faulty row, and the conditions keep their old state.
TEST_F(FilterEditTest, ABadNumberIsRefusedAndNoRowIsApplied)
{
    bool stillOpen = false;
    QString current;
    const bool confirmed = edit([&](TKivFilterEditForm &form) {
        // CITY comes after AMOUNT: a row-by-row apply would have taken it up to AMOUNT
        type(form, QStringLiteral("AMOUNT"), QStringLiteral("1, 2,x"));
        key(form, Qt::Key_Return);
        stillOpen = form.isVisible();
        current = form.ListQ->FieldByName(QStringLiteral("FIELDNAME"))->AsString();
        // The refused Enter left the window open, so a second key is needed to let edit() return.
        key(form, Qt::Key_Escape);
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(current, QStringLiteral("AMOUNT"));
    EXPECT_FALSE(confirmed);
    EXPECT_EQ(answerer.messageTexts(), QStringList{QStringLiteral("Поле \"Сумма\" должно быть числовым!!!")});
    EXPECT_EQ(query->Conditions().Count(), 2);
    EXPECT_EQ(query->FilterText(), conditionsBefore);
}

TEST_F(FilterEditTest, ClearAndApplyLeavesNoFilterText)
{
    std::vector<Row> cleared;
    const bool confirmed = edit([&](TKivFilterEditForm &form) {
        // Clearing keeps all four rows and their kinds and resets only USE and VAL: NAME goes from
        // 6, 1, "ив" to 6, 0 and no value. Applying with no row checked then leaves no conditions.
        form.ClearBtn->click();
        cleared = rows(*form.ListQ);
        key(form, Qt::Key_Return);
    });
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(query->Conditions().Count(), 0);
    EXPECT_TRUE(query->FilterText().isEmpty());
    ASSERT_EQ(cleared.size(), 4u);
    EXPECT_EQ(cleared[0], (Row{QStringLiteral("NAME"), 6, 0, QString()}));
    EXPECT_EQ(cleared[1], (Row{QStringLiteral("CDRATE"), 0, 0, QString()}));
}

TEST_F(FilterEditTest, RowsAreAddedOnlyThroughTheInsertButton)
{
    int before = 0;
    int afterUserInsert = 0;
    int afterButton = 0;
    edit([&](TKivFilterEditForm &form) {
        before = form.ListQ->RecordCount();
        // The append may throw or be dropped quietly; both are accepted, and only the row count
        // decides.
        try {
            form.ListQ->Append();
        } catch (...) {
        }
        afterUserInsert = form.ListQ->RecordCount();
        form.InsertBtn->click();
        // The button leaves a new row in insert state, not yet posted, so it is added to the count
        // by hand: with 4 rows before, 4 + 1 gives 5.
        afterButton = form.ListQ->RecordCount() + (form.ListQ->State() == data::DataSetState::Insert ? 1 : 0);
        // Drops the pending row before the window is closed.
        form.ListQ->Cancel();
        key(form, Qt::Key_Escape);
    });
    EXPECT_EQ(afterUserInsert, before);
    EXPECT_EQ(afterButton, before + 1);
}

TEST_F(FilterEditTest, ScreenshotsWhenAsked)
{
    const QString folder = qEnvironmentVariable("ERP_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "ERP_SCREENSHOT_DIR not set";
    edit([&](TKivFilterEditForm &form) {
        type(form, QStringLiteral("CITY"), QStringLiteral("мин"));
        // Lets the grid repaint with the typed value before the picture is taken.
        QCoreApplication::processEvents();
        EXPECT_TRUE(form.grab().save(folder + QStringLiteral("/filter-editor.png")));
        key(form, Qt::Key_Escape);
    });
}
