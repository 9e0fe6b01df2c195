// The cost-price window and the goods look-up by code on the demo database.
#include "controls/kiv_ref_edit.h"
#include "controls/my_db_navigator.h"
#include "controls/ref_grid.h"
#include "masterdata/edit_cost_price_form.h"
#include "masterdata/main_ref_simple_form.h"
#include "platform/data/data_set_model.h"
#include "platform/data/field.h"
#include "shell/services/reopen_query.h"
#include "shell/services/sql_utils.h"
#include "tests/views/logged_in_test.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

namespace {

using masterdata::TEditCostPriceForm;
using masterdata::TMainRefSimpleForm;

// Adds test goods with keys from 90601 up, so that rows() can tell them from the demo goods, and
// gives two of them a price for firm 1010. The third, 90603, lies in another subgroup and starts
// without a price.
class CostPriceTest : public viewstest::LoggedInTest
{
protected:
    void SetUp() override
    {
        LoggedInTest::SetUp();
        // Two items of the spirit subgroup with prices of December 2026, one
        // kept in litres (10 to the decalitre).
        for (const char *sql : {
                 "insert into mainref (cdmain, main, obozn, cdsign, cdsignsub, cdmsh) values (90601, 'Спирт А', "
                 "'Спирт тестовый А', 400, 400, 28)",
                 "insert into mainref (cdmain, main, obozn, cdsign, cdsignsub, cdmsh) values (90602, 'Спирт Б', "
                 "'Спирт тестовый Б', 400, 400, 112)",
                 "insert into mshkref (cdmshfrom, cdmshto, cdmain, ratio) values (112, 28, 90602, 10)",
                 "insert into mainref (cdmain, main, obozn, cdsign, cdsignsub, cdmsh) values (90603, 'Лист', "
                 "'Лист СТАЛЬНОЙ 2 мм', 15, 1502, 796)",
             })
            asOwner(QString::fromUtf8(sql));
        // The prices must lie in the month the window opens on by default, because most tests
        // press reread without choosing a month.
        m_period = periodOf(QDate(2026, 12, 1));
        // Prices already held for the period are removed first; otherwise the exact row counts in
        // the tests would depend on the demo data.
        asOwner(QStringLiteral("delete from periodlist where cdperiod = %1").arg(m_period));
        // The arguments are period, firm, item, unit and price. Item 90602 is priced at 160 for
        // unit 112, and the ratio of 10 in mshkref makes that 1600 for unit 28.
        asOwner(QStringLiteral("execute procedure set_costprice (%1, 1010, 90601, 28, 1500)").arg(m_period));
        asOwner(QStringLiteral("execute procedure set_costprice (%1, 1010, 90602, 112, 160)").arg(m_period));
    }

    void TearDown() override { logOut(); }

    // Asks the database for the key of the period that holds the date; the ISO form keeps day and
    // month from being swapped.
    int periodOf(const QDate &d)
    {
        return selectOne(QStringLiteral("select cdperiod from datetoperiod ('%1')").arg(d.toString(Qt::ISODate)))
            .toInt();
    }

    // cdMain -> cost price as the list shows it.
    static std::map<int, double> rows(TEditCostPriceForm &form)
    {
        // Walks the whole list and leaves the query at its end, so a test must call Locate before
        // it edits or deletes a row. Goods below 90000 are skipped. The map is ordered by key, so
        // the order of the list is not checked.
        std::map<int, double> out;
        shell::TReopenQuery &q = *form.ListQ;
        for (q.First(); !q.Eof(); q.Next())
            if (q.FieldByName(QStringLiteral("CDMAIN"))->AsInteger() >= 90000)
                out[q.FieldByName(QStringLiteral("CDMAIN"))->AsInteger()] =
                    q.FieldByName(QStringLiteral("COSTPRICE"))->AsFloat();
        return out;
    }

    // Key of the December 2026 period, used both to write the fixture's prices and to check the
    // table behind the window's back.
    int m_period = 0;
};

TEST_F(CostPriceTest, TheWindowStartsOnTheFirmTheMonthOfThePeriodEndAndTheSpiritSubgroup)
{
    struct Case
    {
        const char *stop;
        int year;
        int month;
    };
    // The last case shows the lower limit: 1998 is below the year box's minimum, so the box shows
    // 2000, while the month stays May.
    const Case cases[] = {{"15.12.2026", 2026, 12}, {"31.03.2024", 2024, 3}, {"10.05.1998", 2000, 5}};
    for (const Case &c : cases) {
        // The stop date is set before the form is built, since the form takes its starting year
        // and month from it.
        m_storeVars.SetStopDate(QLatin1String(c.stop));
        TEditCostPriceForm form;
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Себестоимость"));
        EXPECT_EQ(form.FirmE->Key(), 1010) << c.stop;
        EXPECT_EQ(form.YearSE->value(), c.year) << c.stop;
        // The combo box counts from 0, so December is index 11 and is compared as 12.
        EXPECT_EQ(form.MonthCB->currentIndex() + 1, c.month) << c.stop;
        EXPECT_EQ(form.SignSubE->Key(), 400);
        EXPECT_EQ(form.MshE->Key(), 28);
        EXPECT_EQ(form.YearSE->minimum(), 2000);
        // The upper limit moves with the clock, one year past the current one, so it cannot be a
        // fixed number here.
        EXPECT_EQ(form.YearSE->maximum(), QDate::currentDate().year() + 1);
        EXPECT_FALSE(form.ListQ->Active()) << "nothing until the first reread";
        EXPECT_TRUE(form.ListGR->isHidden());
    }
}

TEST_F(CostPriceTest, RereadShowsThePricesInTheChosenUnitAndATypedPriceIsWrittenAtOnce)
{
    TEditCostPriceForm form;
    form.RereadBtn->click();
    EXPECT_FALSE(form.ListGR->isHidden());
    // 160 a litre is 1600 a decalitre.
    EXPECT_EQ(rows(form), (std::map<int, double>{{90601, 1500}, {90602, 1600}}));

    // rows() has just run the query to its end, so the row has to be found again before editing.
    ASSERT_TRUE(form.ListQ->Locate(QStringLiteral("CDMAIN"), 90602));
    form.ListQ->Edit();
    // The typed price is in the unit shown, 28, although the stored one was 160 for unit 112.
    form.ListQ->FieldByName(QStringLiteral("COSTPRICE"))->setAsFloat(1750);
    form.ListQ->Post();
    // Post writes the price and must leave the cursor on the edited item, even if the list is read
    // again.
    EXPECT_EQ(form.ListQ->FieldByName(QStringLiteral("CDMAIN"))->AsInteger(), 90602) << "back on the row";
    EXPECT_DOUBLE_EQ(selectOne(QStringLiteral("select costprice from periodlist where cdperiod = %1 and "
                                              "cdclientself = 1010 and cdmain = 90602")
                                   .arg(m_period))
                         .toDouble(),
                     1750);
    // The write replaces the unit along with the price: the row held 112 with 160 and now holds 28
    // with 1750.
    EXPECT_EQ(
        selectOne(QStringLiteral("select cdmsh from periodlist where cdperiod = %1 and cdmain = 90602").arg(m_period))
            .toInt(),
        28);

    // Another month and unit after "Перечитать" only.
    form.MshE->SetKey(112);
    // Choosing another unit does not touch the rows already shown, so the price is still 1750.
    // After the reread it is 1750 / 10 = 175.
    EXPECT_EQ(rows(form)[90602], 1750);
    form.RereadBtn->click();
    EXPECT_DOUBLE_EQ(rows(form)[90602], 175);
    // Index 10 is November, a month for which no test item has a price.
    form.MonthCB->setCurrentIndex(10);
    form.RereadBtn->click();
    EXPECT_TRUE(rows(form).empty());
}

TEST_F(CostPriceTest, ANewRowTakesTheLookedUpItemOrGoes)
{
    TEditCostPriceForm form;
    struct Answer
    {
        bool ok;
        int key;
    };
    Answer answer{false, 0};
    // Stands in for the look-up dialog. A new row must call it with key 0 and an empty name, and
    // the key is filled in only when the answer is a choice. The answer is captured by reference,
    // so changing it below changes what the next call gives.
    form.GoodsLookup = [&answer](int &cdMain, QString &obozn) {
        EXPECT_EQ(cdMain, 0);
        EXPECT_TRUE(obozn.isEmpty());
        if (answer.ok) {
            cdMain = answer.key;
            obozn = QStringLiteral("выбранное");
        }
        return answer.ok;
    };
    form.RereadBtn->click();
    // Two ways to get no item: the look-up is dismissed, or it is accepted but leaves key 0. Both
    // must take the new row away again, or a price without an item could be posted.
    for (const Answer a : {Answer{false, 90603}, Answer{true, 0}}) {
        answer = a;
        form.ListQ->Append();
        EXPECT_FALSE(form.ListQ->isEditing()) << a.ok;
        EXPECT_EQ(rows(form).size(), 2u) << a.ok;
    }
    answer = {true, 90603};
    // With a real item the row stays open, because its cost is still to be typed.
    form.ListQ->Append();
    ASSERT_TRUE(form.ListQ->isEditing());
    EXPECT_EQ(form.ListQ->FieldByName(QStringLiteral("CDMAIN"))->AsInteger(), 90603);
    form.ListQ->FieldByName(QStringLiteral("COSTPRICE"))->setAsFloat(88.5);
    form.ListQ->Post();
    // Read from the table and not through rows(): item 90603 is in subgroup 1502, while the window
    // lists subgroup 400.
    EXPECT_DOUBLE_EQ(
        selectOne(
            QStringLiteral("select costprice from periodlist where cdperiod = %1 and cdmain = 90603").arg(m_period))
            .toDouble(),
        88.5);
}

// "+" of the window's navigator inserts before the current row; the new row
// stays open in the grid until its cost is typed, and a typed cost is taken.
TEST_F(CostPriceTest, ARowAddedWithPlusTakesACostTypedInTheGrid)
{
    // A third spirit without a price, so that the list shows it once written.
    asOwner(QStringLiteral("insert into mainref (cdmain, main, obozn, cdsign, cdsignsub, cdmsh) values (90604, "
                           "'Спирт В', 'Спирт тестовый В', 400, 400, 28)"));
    TEditCostPriceForm form;
    // Answers at once with the new spirit, so no dialog opens and waits for a user.
    form.GoodsLookup = [](int &cdMain, QString &obozn) {
        cdMain = 90604;
        obozn = QStringLiteral("Спирт тестовый В");
        return true;
    };
    // The test types through the keyboard, which needs a shown window with focus; the tests that
    // set fields directly do without it.
    form.show();
    form.RereadBtn->click();
    ASSERT_TRUE(form.ListQ->Locate(QStringLiteral("CDMAIN"), 90602));
    form.ListNV->BtnClick(controls::TNavigateBtn::nbInsert);
    // Lets queued events run first, so a row posted too early by one of them would be caught by
    // the checks below.
    QApplication::processEvents();
    ASSERT_TRUE(form.ListQ->isEditing()) << "not written before its cost is typed";
    EXPECT_EQ(
        selectOne(
            QStringLiteral("select count(*) from periodlist where cdperiod = %1 and cdmain = 90604").arg(m_period))
            .toInt(),
        0);
    // The cost column is found by its field name, so the test holds if the columns are rearranged.
    // If it is missing, -1 stays and the assertion stops the test before the index is used.
    data::DataSetModel *model = form.ListGR->dataModel();
    int costColumn = -1;
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->fieldAt(c)->FieldName() == QStringLiteral("COSTPRICE"))
            costColumn = c;
    ASSERT_GE(costColumn, 0);
    // The row number is taken after the insert, since the new row goes before 90602 and shifts the
    // rows below it.
    const int row = form.ListQ->currentRow();
    const QModelIndex cell = model->index(row, costColumn);
    ASSERT_TRUE(model->flags(cell) & Qt::ItemIsEditable);
    form.activateWindow();
    // Qt reports a focus widget only for an active window, and the editor is looked up through it
    // further down.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.ListGR->setFocus();
    // Moving to a cell of the same row must not count as leaving the row; otherwise the grid would
    // post it before a cost is typed.
    form.ListGR->setCurrentIndex(cell);
    EXPECT_EQ(form.ListQ->currentRow(), row);
    ASSERT_TRUE(form.ListQ->isEditing()) << "still open on the cost's cell";
    // The first key opens the cell's editor, the others go to it.
    QTest::keyClick(form.ListGR, Qt::Key_8);
    QWidget *editor = QApplication::focusWidget();
    // The null check comes first: comparing with the grid alone would also pass if nothing had
    // focus.
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor, form.ListGR) << "an editor is open";
    // The first key left an 8 in the editor, so "8,5" completes it to "88,5", which is stored as
    // 88.5. The comma is the decimal sign the user types.
    QTest::keyClicks(editor, QStringLiteral("8,5"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    // Enter wrote the row with the typed cost, and the list came back on it.
    EXPECT_FALSE(form.ListQ->isEditing());
    EXPECT_EQ(form.ListQ->FieldByName(QStringLiteral("CDMAIN"))->AsInteger(), 90604);
    EXPECT_DOUBLE_EQ(form.ListQ->FieldByName(QStringLiteral("COSTPRICE"))->AsFloat(), 88.5);
    // The list now holds the new spirit as well, and the two older prices are unchanged.
    EXPECT_EQ(rows(form), (std::map<int, double>{{90601, 1500}, {90602, 1600}, {90604, 88.5}}));
    EXPECT_DOUBLE_EQ(
        selectOne(
            QStringLiteral("select costprice from periodlist where cdperiod = %1 and cdmain = 90604").arg(m_period))
            .toDouble(),
        88.5);
}

TEST_F(CostPriceTest, ADeleteRemovesTheItemsPriceOfThatFirmAndPeriodWhateverTheUnit)
{
    // The same item and period get a price for a second firm, so a delete that forgot the firm
    // would be noticed.
    asOwner(QStringLiteral("execute procedure set_costprice (%1, 1011, 90602, 112, 150)").arg(m_period));
    TEditCostPriceForm form;
    form.RereadBtn->click();
    ASSERT_TRUE(form.ListQ->Locate(QStringLiteral("CDMAIN"), 90602));
    // The list shows unit 28, while the stored row is in unit 112. The delete must go by firm,
    // period and item, or it would find nothing to remove.
    form.ListQ->Delete();
    EXPECT_EQ(selectOne(QStringLiteral("select count(*) from periodlist where cdperiod = %1 and cdmain = 90602 and "
                                       "cdclientself = 1010")
                            .arg(m_period))
                  .toInt(),
              0);
    EXPECT_EQ(selectOne(QStringLiteral("select count(*) from periodlist where cdperiod = %1 and cdmain = 90602 and "
                                       "cdclientself = 1011")
                            .arg(m_period))
                  .toInt(),
              1)
        << "another firm's price stays";
}

TEST_F(CostPriceTest, ACostPriceOfAFirmOutsideTheUsersRightsIsRefused)
{
    // The cashier works in the warehouse only, not in ООО «Василёк».
    logOut();
    // The cashier replaces the user logged in by SetUp, and TearDown then ends this session
    // instead.
    logIn(kCashier);
    // The procedure is called directly, without the window, so the refusal cannot come from the
    // form's own checks.
    const QString write = QStringLiteral("execute procedure set_costprice (:cdPeriod, 1011, 90601, 28, 1)");
    try {
        shell::ExecSQLStatement(write, {{QStringLiteral("cdPeriod"), m_period}});
        // Reached only if the statement raised nothing. Without this line a missing refusal would
        // go unnoticed in the try block.
        ADD_FAILURE() << "written";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("Нет прав на фирму"))) << e.what();
    }
    // Counts over all periods, so the demo data must hold no price for firm 1011 either.
    EXPECT_EQ(selectOne(QStringLiteral("select count(*) from periodlist where cdclientself = 1011")).toInt(), 0);
}

TEST_F(CostPriceTest, TheLookUpSearchesByNameGroupSubgroupAndKey)
{
    TMainRefSimpleForm form(0, QString());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Номенклатура"));
    EXPECT_EQ(form.RowCount(), 0) << "key 0 without a name starts empty";
    struct Case
    {
        TMainRefSimpleForm::SearchKind kind;
        const char *text;
        int expected; // an item the rows must hold, 0 for none
        int atMost;   // -1: no limit
    };
    using K = TMainRefSimpleForm::SearchKind;
    // A name is searched anywhere in the text and without regard to case: "сталь" finds "Лист
    // СТАЛЬНОЙ 2 мм". Text that is not a number finds nothing as a key. A percent sign typed by
    // the user is an ordinary character: as a wildcard "Л%СТ" would match "Лист" and return rows.
    const Case cases[] = {
        {K::Name, "сталь", 90603, -1},
        {K::Group, "стройматериалы", 90603, -1},
        {K::SubGroup, "листовые", 90603, -1},
        {K::Key, "90603", 90603, 1},
        {K::Key, "12а", 0, 0},
        {K::Name, "Л%СТ", 0, 0},
    };
    for (const Case &c : cases) {
        form.Search(c.kind, QString::fromUtf8(c.text));
        bool found = false;
        // Goes through all rows, since a search by group may return other goods besides the
        // expected one. For an expected key of 0 the result stays false, as no row is to be found.
        for (form.ListQ->First(); !form.ListQ->Eof(); form.ListQ->Next())
            found = found || form.ListQ->FieldByName(QStringLiteral("CDMAIN"))->AsInteger() == c.expected;
        EXPECT_EQ(found, c.expected != 0) << c.text;
        if (c.atMost >= 0) {
            EXPECT_LE(form.RowCount(), c.atMost) << c.text;
        }
    }

    form.Search(K::Key, QStringLiteral("90603"));
    // cdMain() and Obozn() are read for the current row, so the cursor is put on the only one
    // found.
    form.ListQ->First();
    EXPECT_EQ(form.cdMain(), 90603);
    EXPECT_EQ(form.Obozn(), QStringLiteral("Лист СТАЛЬНОЙ 2 мм"));
}

TEST_F(CostPriceTest, EnterSearchesInAFieldAndChoosesInTheGridOnlyFromRows)
{
    // Here the percent sign does work as a wildcard, unlike in Search(): a name given to the
    // constructor is taken as a pattern and matches both test spirits.
    TMainRefSimpleForm form(0, QStringLiteral("Спирт тестовый%"));
    EXPECT_EQ(form.RowCount(), 2) << "a name alone starts as a pattern";
    form.show();
    form.OboznE->setText(QStringLiteral("лист сталь"));
    QTest::keyClick(form.OboznE, Qt::Key_Return);
    // The field turns what was typed into capitals, and the search still finds the mixed-case
    // name.
    EXPECT_EQ(form.OboznE->text(), QStringLiteral("ЛИСТ СТАЛЬ"));
    EXPECT_EQ(form.RowCount(), 1);
    EXPECT_TRUE(form.isVisible()) << "Enter in a field only searches";

    form.cdMainE->setText(QStringLiteral("12а"));
    QTest::keyClick(form.cdMainE, Qt::Key_Return);
    EXPECT_EQ(form.RowCount(), 0);
    // With an empty list neither Enter in the grid nor the select button may close the window, as
    // the caller would get an accepted result without an item.
    QTest::keyClick(form.ListGR, Qt::Key_Return);
    form.SelectBtn->click();
    EXPECT_TRUE(form.isVisible()) << "nothing to choose";

    form.cdMainE->setText(QStringLiteral("90601"));
    QTest::keyClick(form.cdMainE, Qt::Key_Return);
    // Now that a row is there, the same key accepts the dialog, and the chosen key can still be
    // read after it has closed.
    QTest::keyClick(form.ListGR, Qt::Key_Return);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.cdMain(), 90601);
}

} // namespace
