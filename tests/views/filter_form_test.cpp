// The list filter dialog offscreen on the demo database: rows from
// FilterCond or the query's fields, Clear, the word menus, the editable
// columns, and the reopen query's search through it.
#include "views/filter_form.h"

#include "controls/hot_button.h"
#include "shell/services/reopen_query.h"
#include "tests/shell/services/items_fixture.h"

#include <QApplication>
#include <QMenu>
#include <QTableWidget>
#include <QTimer>

namespace {

using views::TFilterForm;

// Adds filter rows for two codes to the demo database and prepares a query on T_ITEMS. The query
// is not opened here; tests that need its fields or records call Reopen themselves.
class FilterFormTest : public servicestest::ItemsTest
{
protected:
    void SetUp() override
    {
        // The base comes first because the inserts below need its database.
        ItemsTest::SetUp();
        // ORD 2 is inserted before ORD 1 on purpose: the dialog must sort by ORD, not show the
        // rows as they were stored. This row is the string field, so it becomes grid row 1 with
        // "содержит" as its default word.
        asOwner(QStringLiteral("insert into FILTERCOND (IDENTCODE, ORD, FIELDRUS, FIELDANG, STRFIELD) "
                               "values ('T_ITEMS_LIST', 2, 'Название', 'NAME', 'Y')"));
        asOwner(QStringLiteral("insert into FILTERCOND (IDENTCODE, ORD, FIELDRUS, FIELDANG, STRFIELD) "
                               "values ('T_ITEMS_LIST', 1, 'Код', 'ID', 'N')"));
        // A row of a foreign code, which must stay out of the grid; with it the count would be 3,
        // not 2.
        asOwner(QStringLiteral("insert into FILTERCOND (IDENTCODE, ORD, FIELDRUS, FIELDANG, STRFIELD) "
                               "values ('OTHER', 1, 'Чужое', 'X', 'N')"));
        q = std::make_unique<shell::TReopenQuery>();
        q->setDatabaseName(shell::kMainDatabase);
        q->sqlColums = {QStringLiteral("select ID, NAME")};
        q->sqlFromTables = {QStringLiteral("T_ITEMS")};
        q->sqlOrderBy = {QStringLiteral("ID")};
    }

    // A cell without an item reads as an empty string, so a check for empty text cannot tell the
    // two apart.
    static QString cell(const TFilterForm &form, int row, int column)
    {
        const QTableWidgetItem *item = form.grid()->item(row, column);
        return item ? item->text() : QString();
    }

    // Owned by the fixture and so outliving the forms, which are locals of the tests and get only
    // a raw pointer.
    std::unique_ptr<shell::TReopenQuery> q;
};

// The code is given as ITEMS while the rows are stored under T_ITEMS_LIST, so the lookup accepts
// the short form; other tests pass the full one.
TEST_F(FilterFormTest, ShowsTheCodesRowsInOrderWithTheirDefaultWords)
{
    TFilterForm form;
    form.SetOwnerQ(q.get());
    form.SetIdentCode(QStringLiteral("ITEMS"));
    // Showing the form loads the rows. After the code changes on a visible form, LoadConditions
    // has to be called, as below.
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Значения поиска"));
    ASSERT_EQ(form.grid()->rowCount(), 2);
    EXPECT_EQ(cell(form, 0, TFilterForm::ColField), QStringLiteral("Код"));
    EXPECT_EQ(cell(form, 0, TFilterForm::ColOper1), QStringLiteral("="));
    EXPECT_EQ(cell(form, 1, TFilterForm::ColField), QStringLiteral("Название"));
    EXPECT_EQ(cell(form, 1, TFilterForm::ColOper1), QStringLiteral("содержит"));
    // The cursor starts in the first value column, ready for typing.
    EXPECT_EQ(form.grid()->currentColumn(), TFilterForm::ColValue1);
    EXPECT_FALSE(form.findChild<QWidget *>(QStringLiteral("SpeedButton1"))->isVisible())
        << "no filter-table editor is registered";

    // The code is bound, so an apostrophe in it finds nothing and breaks nothing.
    form.SetIdentCode(QStringLiteral("IT'EMS"));
    // Loading replaces the old rows, so a code that finds nothing leaves the grid at 0 rows
    // instead of the earlier 2.
    form.LoadConditions();
    EXPECT_EQ(form.grid()->rowCount(), 0);
}

// With no code set, the rows come from the fields of the owner query, which therefore has to be
// open before LoadConditions.
TEST_F(FilterFormTest, WithoutACodeOffersTheQuerysFields)
{
    q->sqlColums = {QStringLiteral("select ID, NAME, cast('01.01.2020' as date) as DAY_")};
    q->Reopen();
    // A display label starting with # keeps a field out of the dialog. Of ID, NAME and DAY_ two
    // remain, so NAME is row 0 and DAY_ is row 1.
    q->FieldByName(QStringLiteral("ID"))->setDisplayLabel(QStringLiteral("#скрытое"));
    TFilterForm form;
    form.SetOwnerQ(q.get());
    form.LoadConditions();
    ASSERT_EQ(form.grid()->rowCount(), 2);
    EXPECT_EQ(cell(form, 0, TFilterForm::ColField), QStringLiteral("NAME"));
    EXPECT_EQ(cell(form, 0, TFilterForm::ColOper1), QString()) << "string fields keep no default word";
    EXPECT_EQ(cell(form, 1, TFilterForm::ColOper1), QStringLiteral("="));

    QStringList where;
    // Only the date row gets a value; the NAME row stays empty and must add nothing to the result.
    form.grid()->item(1, TFilterForm::ColValue1)->setText(QStringLiteral("01.01.2020"));
    // The second argument may be null when the caller wants only the WHERE lines.
    form.BuildFilter(where, nullptr);
    EXPECT_EQ(where, QStringList{QStringLiteral("(DAY_ = '01.01.2020')")}) << "dates are string-like";
}

// Clear keeps the caption and the first operator word, so a cleared row is back to its state after
// loading.
TEST_F(FilterFormTest, ClearEmptiesAllButCaptionsAndFirstWords)
{
    TFilterForm form;
    form.SetOwnerQ(q.get());
    form.SetIdentCode(QStringLiteral("T_ITEMS_LIST"));
    form.LoadConditions();
    // Runs over column numbers, so the columns from ColValue1 to ColAfter have to stay
    // consecutive.
    for (int c = TFilterForm::ColValue1; c <= TFilterForm::ColAfter; ++c)
        form.grid()->item(0, c)->setText(QStringLiteral("x"));
    form.ClearButtonClick();
    EXPECT_EQ(cell(form, 0, TFilterForm::ColField), QStringLiteral("Код"));
    EXPECT_EQ(cell(form, 0, TFilterForm::ColOper1), QStringLiteral("="));
    for (int c = TFilterForm::ColValue1; c <= TFilterForm::ColAfter; ++c)
        EXPECT_EQ(cell(form, 0, c), QString()) << c;
}

// The menu depends on the column and, for operators, on the row's type: row 1 is the string field
// and row 0 the number field. Connector columns share one menu, and the caption and value columns
// have none.
TEST_F(FilterFormTest, MenusWriteTheirWordsAndOnlyValuesEdit)
{
    TFilterForm form;
    form.SetOwnerQ(q.get());
    form.SetIdentCode(QStringLiteral("T_ITEMS_LIST"));
    form.show();
    auto *pmString = form.findChild<QMenu *>(QStringLiteral("PMString"));
    auto *pmNotString = form.findChild<QMenu *>(QStringLiteral("PMNotString"));
    auto *pmOper = form.findChild<QMenu *>(QStringLiteral("PMOper"));
    EXPECT_EQ(form.menuFor(1, TFilterForm::ColOper1), pmString);
    EXPECT_EQ(form.menuFor(0, TFilterForm::ColOper2), pmNotString);
    for (int c : {TFilterForm::ColBetween, TFilterForm::ColBefore, TFilterForm::ColAfter})
        EXPECT_EQ(form.menuFor(0, c), pmOper);
    for (int c : {TFilterForm::ColField, TFilterForm::ColValue1, TFilterForm::ColValue2})
        EXPECT_EQ(form.menuFor(0, c), nullptr);

    // Picks a menu entry by its exact text, as a user would, and reports a missing word as a
    // failure instead of passing silently.
    auto trigger = [](QMenu *menu, const QString &word) {
        for (QAction *a : menu->actions()) {
            if (a->text() == word) {
                a->trigger();
                return;
            }
        }
        ADD_FAILURE() << word.toStdString();
    };
    // popupMenu fixes the cell that the next chosen word goes to, so it has to come before the
    // trigger. It does not wait for a choice, which lets the test go on while the menu is open.
    form.popupMenu(1, TFilterForm::ColOper1, QPoint(10, 10));
    EXPECT_TRUE(pmString->isVisible());
    trigger(pmString, QStringLiteral("начинается с"));
    EXPECT_EQ(cell(form, 1, TFilterForm::ColOper1), QStringLiteral("начинается с"));
    pmString->hide();
    form.popupMenu(0, TFilterForm::ColAfter, QPoint(10, 10));
    trigger(pmOper, QStringLiteral("ИЛИ"));
    EXPECT_EQ(cell(form, 0, TFilterForm::ColAfter), QStringLiteral("ИЛИ"));
    // The menu was not opened again, so this still acts on the last cell. The entry empties the
    // cell and does not write its own text.
    trigger(pmOper, QStringLiteral("ОЧИСТИТЬ"));
    EXPECT_EQ(cell(form, 0, TFilterForm::ColAfter), QString());
    pmOper->hide();

    // Covers all 8 columns: operators and connectors can be changed only through the menus, which
    // keeps free text out of them.
    for (int c = 0; c < 8; ++c) {
        const bool editable = form.grid()->item(0, c)->flags().testFlag(Qt::ItemIsEditable);
        EXPECT_EQ(editable, c == TFilterForm::ColValue1 || c == TFilterForm::ColValue2) << c;
    }
}

// Follows the whole path: Search opens the dialog through the installed factory, OK hands the
// conditions to the query, and the query reopens with them.
TEST_F(FilterFormTest, TheReopenQuerysSearchFiltersTheList)
{
    views::InstallFilterDialog();
    // The query passes this code on, so the dialog shows the same two rows as in the tests above.
    q->fltIdentCode = QStringLiteral("T_ITEMS_LIST");
    q->Reopen();
    ASSERT_EQ(q->RecordCount(), 3);
    int shown = 0;
    // Search blocks while the modal dialog is open, so the user's part is queued beforehand and
    // runs inside the dialog's event loop. The captured locals stay valid because the test is
    // still waiting in Search.
    QTimer::singleShot(0, [&] {
        auto *form = qobject_cast<TFilterForm *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        ++shown;
        // Replaces the default "содержит", so the filter is an exact comparison and not a LIKE.
        form->grid()->item(1, TFilterForm::ColOper1)->setText(QStringLiteral("="));
        form->grid()->item(1, TFilterForm::ColValue1)->setText(QStringLiteral("item 2"));
        form->findChild<controls::THotButton *>(QStringLiteral("OKBtn"))->click();
    });
    q->Search();
    // Shows that the queued part found the dialog and ran once.
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(q->sqlWhere, QStringList{QStringLiteral("(NAME = 'item 2')")});
    ASSERT_TRUE(q->Active());
    EXPECT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
    // The factory is global, so it is removed to keep later tests from opening this dialog.
    shell::setReopenSearchDialogFactory({});
}

// OK must not close the dialog when BuildFilter refuses a value, so the user can correct the
// entry.
TEST_F(FilterFormTest, ARefusedValueKeepsTheDialogOpen)
{
    TFilterForm form;
    form.SetOwnerQ(q.get());
    form.SetIdentCode(QStringLiteral("T_ITEMS_LIST"));
    form.show();
    // Row 0 is the number field ID, where only a plain number is accepted; on the string row the
    // same text would simply be quoted.
    form.grid()->item(0, TFilterForm::ColValue1)->setText(QStringLiteral("1; delete from T_ITEMS"));
    form.findChild<controls::THotButton *>(QStringLiteral("OKBtn"))->click();
    EXPECT_TRUE(form.isVisible());
    // The result stays 0, so a caller does not take the dialog as accepted.
    EXPECT_EQ(form.result(), 0);
}

} // namespace
