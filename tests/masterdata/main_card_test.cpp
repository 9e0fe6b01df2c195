/*
 * Drives the goods card through its pages against a test database. Most cases open a card by key,
 * with -1 for a new item, change its queries by field name, call a handler or switch pages, and
 * then compare the queries with the stored tables. The fixture logs in as an administrator under
 * firm 1010, and cases about missing rights log in again as a cashier. The price arithmetic is
 * tested without a session. The goods chooser and the session's firm are shared by the process, so
 * they are set for each case and the chooser is removed afterwards.
 */
#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/layout_store.h"
#include "controls/ob_db_navigator.h"
#include "controls/xml_node.h"
#include "masterdata/main_card.h"
#include "masterdata/main_card_form.h"
#include "masterdata/n_prices.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/rtl/errors.h"
#include "platform/ui/view_notify.h"
#include "reports/drill_down_targets.h"
#include "shell/services/store_vars.h"
#include "tests/masterdata/saved_probe.h"
#include "tests/views/logged_in_test.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <ostream>

// Readable failures of text comparisons.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

using masterdata::TMainCard;
using masterdata::TMainCardForm;

// The stored item most cases open. The SQL texts below repeat its number as 14400, so the two must
// change together.
constexpr int kDesk = 14400;
constexpr int kNotifyGoodsSaved = 6;
// The values are used as tab indexes of MainPC, so their order must match the order of the tabs.
enum Page { pgMain, pgPrices, pgSpec, pgCoOut, pgAttr, pgTech, pgRecalc, pgCalc, pgBlob };

class MainCardTest : public viewstest::LoggedInTest
{
protected:
    void SetUp() override
    {
        logIn(kAdmin);
        // The firm comes after the login, and before any card is opened: new items and appended
        // price rows take 1010 from it.
        shell::StoreVars->SetcdClientSelf(1010);
        masterdata::RegisterMainCard();
    }

    void TearDown() override
    {
        // The card goes before the logout, while its session is still there.
        m_view.reset();
        // The chooser is static in TMainCard and would otherwise answer in later cases with a key
        // of this one.
        TMainCard::setGoodsChooser(nullptr);
        logOut();
    }

    // The former card is released before the next is made, so a form reference from an earlier
    // open must not be used after this call. The key travels as text, for example "ID=14400"; sign
    // and signSub are the group a new item starts in.
    TMainCardForm &open(int key, int sign = 0, int signSub = 0)
    {
        m_view.reset();
        m_view = views::TView::make<TMainCard>(QStringLiteral("ID=%1").arg(key), sign, signSub);
        EXPECT_TRUE(m_view->CreateForm(false));
        return *dynamic_cast<TMainCardForm *>(m_view->Form());
    }

    // Edit is called only when the row is not being edited yet, so several fields can be set one
    // after another, also on an appended row. Nothing is posted here; that is left to the caller
    // or to the card's save.
    static void set(controls::TKivQuery &q, const char *field, const QVariant &value)
    {
        if (!q.isEditing())
            q.Edit();
        q.FieldByName(QLatin1String(field))->setValue(value);
    }
    static QVariant get(controls::TKivQuery &q, const char *field)
    {
        return q.FieldByName(QLatin1String(field))->Value();
    }

    int count(const QString &sql) { return selectOne(sql).toInt(); }
    double number(const QString &sql) { return selectOne(sql).toDouble(); }

    // The key is captured by value because the chooser outlives this call. It accepts every time
    // with the same key until it is replaced or TearDown removes it.
    static void choose(int key)
    {
        TMainCard::setGoodsChooser([key](int &chosen) {
            chosen = key;
            return true;
        });
    }

    views::ViewPtr<TMainCard> m_view;
};

TEST_F(MainCardTest, NewItemTakesPieceTheSessionFirmAndTheListsGroup)
{
    TMainCardForm &form = open(-1, 44, 4401);
    // A new item keeps the key -1 until it is saved; several cases use this to tell whether a save
    // took place.
    EXPECT_EQ(form.MainKey(), -1);
    EXPECT_EQ(get(*form.CardQ, "CDMSH").toInt(), 796);
    EXPECT_EQ(get(*form.CardQ, "CDRIGHT").toInt(), 1010);
    EXPECT_EQ(get(*form.CardQ, "CDSIGN").toInt(), 44);
    EXPECT_EQ(get(*form.CardQ, "CDSIGNSUB").toInt(), 4401);
    EXPECT_EQ(get(*form.CardQ, "CDMANUFACTURER").toInt(), 0);
    // The third excise choice is the setting's percent (20 unset).
    EXPECT_EQ(form.CDAKCCB->itemText(2), QStringLiteral("20%"));
}

TEST_F(MainCardTest, SavedNewItemGetsItsKeyCaptionAndOneCodeSix)
{
    // Made before the save, so that it is listening when the notification goes out.
    SavedProbe probe(kNotifyGoodsSaved);
    TMainCardForm &form = open(-1, 44, 4401);
    set(*form.CardQ, "OBOZN", QStringLiteral("Тумба прикроватная"));
    form.SaveBtnClick();
    const int key = form.MainKey();
    ASSERT_GT(key, 0);
    QApplication::processEvents();
    // Compares the whole list: a second notification or one with another key would fail, not just
    // a missing one.
    EXPECT_EQ(probe.keys, QList<int>{key});
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Тумба прикроватная (Мебель)"));
    EXPECT_EQ(count(QStringLiteral("select CDSIGNSUB from MAINREF where CDMAIN = %1").arg(key)), 4401);
    EXPECT_FALSE(form.IsModified());
}

TEST_F(MainCardTest, DuplicateNameYesMakesASecondItemNoShowsTheExistingCancelStaysNew)
{
    // Each case gives the answer to the duplicate question, how many items it adds and the key the
    // card ends with.
    const struct
    {
        ui::Button answer;
        int added;
        int key; // 0: a new key
    } cases[] = {{ui::Button::Yes, 1, 0}, {ui::Button::No, 0, kDesk}, {ui::Button::Cancel, 0, -1}};
    const QString named = QStringLiteral("select count(*) from MAINREF where OBOZN = 'Стол письменный'");
    for (const auto &c : cases) {
        // Counted anew on each pass, because the Yes case has already stored one more item of this
        // name.
        const int before = count(named);
        TMainCardForm &form = open(-1, 44, 4401);
        set(*form.CardQ, "OBOZN", QStringLiteral("Стол письменный"));
        answerer.answer(c.answer);
        form.SaveBtnClick();
        EXPECT_EQ(count(named), before + c.added) << int(c.answer);
        if (c.key == 0) {
            EXPECT_GT(form.MainKey(), 0);
        } else {
            EXPECT_EQ(form.MainKey(), c.key);
        }
        if (c.key == kDesk) {
            // After No the card shows the existing item, and its query must hold that row too, not
            // just the key.
            EXPECT_EQ(get(*form.CardQ, "CDMAIN").toInt(), kDesk);
        }
    }
    // One question for each of the 3 answers; a card that asked twice or not at all would show
    // here.
    ASSERT_EQ(answerer.messages().size(), 3u);
    EXPECT_EQ(answerer.messages().front().caption, QStringLiteral("Дублирование наименования"));
    EXPECT_EQ(answerer.messages().front().text, QStringLiteral("Создать новый"));
}

TEST_F(MainCardTest, FailingDetailLeavesNoItemAndEverythingPendingUntilMended)
{
    SavedProbe probe(kNotifyGoodsSaved);
    TMainCardForm &form = open(-1, 44, 4401);
    set(*form.CardQ, "OBOZN", QStringLiteral("Полка навесная"));
    // Posting ends the edit of the row in the query; the table gets it only with Save, as the
    // counts below show.
    form.CardQ->Post();
    form.MainPC->setCurrentIndex(pgRecalc);
    form.RecalcQ->Append();
    set(*form.RecalcQ, "CDMSHTO", 778);
    set(*form.RecalcQ, "RATIO", 0); // the coefficient's check refuses it
    form.RecalcQ->Post();
    const QString named = QStringLiteral("select count(*) from MAINREF where OBOZN = 'Полка навесная'");
    EXPECT_THROW(form.Save(), std::exception);
    // The item itself was valid and only its conversion row was refused, yet no item may remain:
    // card and details are stored together or not at all.
    EXPECT_EQ(count(named), 0);
    // The key must go back to -1 as well, or the next Save would take the item for one already
    // stored.
    EXPECT_EQ(form.MainKey(), -1);
    EXPECT_TRUE(form.CardQ->HasChanges());
    EXPECT_TRUE(form.RecalcQ->HasChanges());
    QApplication::processEvents();
    EXPECT_TRUE(probe.keys.isEmpty());

    set(*form.RecalcQ, "RATIO", 6);
    form.RecalcQ->Post();
    // Only the coefficient was mended. That the item is now stored with its name shows that the
    // pending card survived the failed save.
    ASSERT_TRUE(form.Save());
    const int key = form.MainKey();
    EXPECT_EQ(count(named), 1);
    EXPECT_EQ(number(QStringLiteral("select RATIO from MSHKREF where CDMAIN = %1 and CDMSHTO = 778").arg(key)), 6.0);
    QApplication::processEvents();
    EXPECT_EQ(probe.keys, QList<int>{key});
}

TEST_F(MainCardTest, RenamingKeepsAFilledDesigner)
{
    TMainCardForm &form = open(kDesk);
    set(*form.CardQ, "OBOZN", QStringLiteral("Стол письменный угловой"));
    EXPECT_EQ(get(*form.CardQ, "DESIGNER").toString(), QStringLiteral("Мебельная фабрика «Ромашка»"));
    ASSERT_TRUE(form.Save());
    EXPECT_EQ(selectOne(QStringLiteral("select DESIGNER from MAINREF where CDMAIN = 14400")).toString(),
              QStringLiteral("Мебельная фабрика «Ромашка»"));
}

// Three outcomes of a page change: a new item is left unsaved, a stored one is saved, and a failed
// save holds the user on the page.
TEST_F(MainCardTest, PageChangesSaveAStoredItemKeepAFailedSaveAndNeverSaveANewOne)
{
    {
        // The block ends the use of this form, because the open that follows releases its card.
        TMainCardForm &form = open(-1, 44, 4401);
        set(*form.CardQ, "OBOZN", QStringLiteral("Стеллаж"));
        form.MainPC->setCurrentIndex(pgPrices);
        EXPECT_EQ(count(QStringLiteral("select count(*) from MAINREF where OBOZN = 'Стеллаж'")), 0);
        EXPECT_EQ(form.MainKey(), -1);
        form.MainPC->setCurrentIndex(pgMain);
        EXPECT_EQ(get(*form.CardQ, "OBOZN").toString(), QStringLiteral("Стеллаж"));
    }
    TMainCardForm &form = open(kDesk);
    set(*form.CardQ, "ARTICUL", QStringLiteral("СТ-200"));
    form.MainPC->setCurrentIndex(pgPrices);
    EXPECT_EQ(selectOne(QStringLiteral("select ARTICUL from MAINREF where CDMAIN = 14400")).toString(),
              QStringLiteral("СТ-200"));
    form.MainPC->setCurrentIndex(pgMain);
    set(*form.CardQ, "OBOZN", QString());
    form.MainPC->setCurrentIndex(pgSpec);
    // The page was already being changed when the save failed on the empty name, so the card has
    // to return to the main page with the change still pending.
    EXPECT_EQ(form.MainPC->currentIndex(), int(pgMain));
    EXPECT_TRUE(form.IsModified());
    EXPECT_EQ(answerer.messageTexts().last(), QStringLiteral("Не задано наименование"));
}

TEST_F(MainCardTest, PriceChangeRecomputesItsRatioAndARatioChangeItsPrice)
{
    TMainCardForm &form = open(kDesk);
    form.MainPC->setCurrentIndex(pgPrices);
    ASSERT_TRUE(form.PriceListQ->Locate(QStringLiteral("CDCLIENTSELF"), 1010));
    ASSERT_EQ(get(*form.PriceListQ, "PRICEIN").toDouble(), 6000.0);
    set(*form.PriceListQ, "RATIO1", 50);
    // The price follows from the incoming price and the ratio: 6000 and 50 % on top make 9000.
    EXPECT_DOUBLE_EQ(get(*form.PriceListQ, "PRICE1").toDouble(), 9000);
    set(*form.PriceListQ, "PRICE2", 6600);
    // The reverse way: 6600 is 10 % above 6000. The first price must not move with it, which the
    // next line checks.
    EXPECT_DOUBLE_EQ(get(*form.PriceListQ, "RATIO2").toDouble(), 10);
    EXPECT_DOUBLE_EQ(get(*form.PriceListQ, "PRICE1").toDouble(), 9000);
    ASSERT_TRUE(form.Save());
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select PRICE1 from MOVELISTHOWMANY where CDMAIN = 14400 and CDCLIENTSELF "
                                           "= 1010")),
                     9000);
}

TEST_F(MainCardTest, PriceRowsAreAddedWithRightEightyFive)
{
    TMainCardForm &form = open(kDesk);
    form.MainPC->setCurrentIndex(pgPrices);
    form.PriceListQ->Append();
    EXPECT_EQ(get(*form.PriceListQ, "CDCLIENTSELF").toInt(), 1010);
    // The key is there before Post, which marks a row the user may fill; without the right it
    // stays null.
    EXPECT_GT(get(*form.PriceListQ, "CDMOVELISTHOWMANY").toInt(), 0);
    set(*form.PriceListQ, "CDCLIENTSELF", 1021);
    set(*form.PriceListQ, "PRICEIN", 5000);
    form.PriceListQ->Post();
    ASSERT_TRUE(form.Save());
    EXPECT_EQ(count(QStringLiteral("select count(*) from MOVELISTHOWMANY where CDMAIN = 14400 and CDCLIENTSELF = 1021 "
                                   "and PRICEIN = 5000")),
              1);
}

TEST_F(MainCardTest, WithoutRightEightyFiveARowStaysEmptyAndTheDatabaseRefusesTheWrite)
{
    // SetUp has logged in the administrator, so that session is ended first, and the firm is set
    // again for the new one.
    logOut();
    logIn(kCashier);
    shell::StoreVars->SetcdClientSelf(1010);
    TMainCardForm &form = open(kDesk);
    form.MainPC->setCurrentIndex(pgPrices);
    form.PriceListQ->Append();
    EXPECT_TRUE(get(*form.PriceListQ, "CDMOVELISTHOWMANY").isNull());
    // Drops the empty row, so that it plays no part in the check of the database below.
    form.PriceListQ->Cancel();
    data::Query write(db());
    // Calls the procedure directly, so that the refusal comes from the database and not from the
    // form.
    write.setSQL(
        QStringLiteral("execute procedure UPDATE_PRICELIST_ROW (-5, 14400, 1010, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, "
                       "0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)"));
    try {
        write.ExecSQL();
        ADD_FAILURE();
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("нет права на изменение цен"))) << e.what();
    }
}

TEST(MainCardPrices, BaseBoxesSetTheLowBitsOrTheVatBit)
{
    // The low values replace one another, while 16 is switched on its own. For 1 | 16 with box 2
    // checked, the 1 goes, 2 comes and 16 stays: 18. Unchecking 16 in 18 leaves 2, and checking
    // the box of value 0 clears the 4.
    const struct
    {
        int options, value;
        bool checked;
        int result;
    } cases[] = {{0, 2, true, 2},   {4, 2, true, 2},    {1 | 16, 2, true, 2 | 16}, {2, 2, false, 0},
                 {2, 16, true, 18}, {18, 16, false, 2}, {4, 0, true, 0},           {0, 4, true, 4}};
    for (const auto &c : cases)
        EXPECT_EQ(masterdata::OptionsAfterBaseClick(c.options, c.value, c.checked), c.result)
            << c.options << " " << c.value << " " << c.checked;
}

TEST(MainCardPrices, PricePerItemUnitDividesByAPositiveRatioOnly)
{
    EXPECT_DOUBLE_EQ(masterdata::PricePerItemUnit(240, 12), 20);
    EXPECT_DOUBLE_EQ(masterdata::PricePerItemUnit(15, 1), 15);
    // Zero and a negative ratio are refused alike, and the message names the ratio as given, "0"
    // or "-2".
    for (const double ratio : {0.0, -2.0}) {
        try {
            (void)masterdata::PricePerItemUnit(10, ratio);
            ADD_FAILURE() << ratio;
        } catch (const rtl::Error &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Неверный коэффициент пересчета: %1").arg(ratio));
        }
    }
}

TEST_F(MainCardTest, PriceDialogConvertsThroughTheOtherUnitOrKeepsTheItemsOwn)
{
    // 10017 is sold in boxes of 12: 10 a piece shows as 120 a box, and 240
    // typed a box is 20 a piece.
    masterdata::TInputSumEdIsmForm box(10017, 796, 10);
    EXPECT_DOUBLE_EQ(box.Ratio(), 12);
    EXPECT_EQ(box.PriceE->text(), QStringLiteral("120.00"));
    box.PriceE->setText(QStringLiteral("240"));
    // QLineEdit sends textEdited only for typing, not for setText, so the test sends it itself.
    emit box.PriceE->textEdited(box.PriceE->text());
    EXPECT_DOUBLE_EQ(box.Result(), 20);
    // Not a number: the last valid price comes back.
    box.PriceE->setText(QStringLiteral("24x"));
    emit box.PriceE->textEdited(box.PriceE->text());
    // The last valid price was 240, and it comes back formatted with 2 decimals.
    EXPECT_EQ(box.PriceE->text(), QStringLiteral("240.00"));
    // Another unit converts the shown price; a ratio of 0 is refused.
    box.SetUnit(796, QStringLiteral("шт"), 1);
    // The price per piece is kept at 20, so with a ratio of 1 the shown price is 20.00 and no
    // longer 240.00.
    EXPECT_EQ(box.PriceE->text(), QStringLiteral("20.00"));
    try {
        box.SetUnit(778, QStringLiteral("уп"), 0);
        ADD_FAILURE();
    } catch (const rtl::Error &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Неверный коэффициент пересчета: 0"));
    }
    // The refused unit must not have touched the result.
    EXPECT_DOUBLE_EQ(box.Result(), 20);

    // The service 10292 is sold in hours only: the typed price returns as it is.
    masterdata::TInputSumEdIsmForm own(10292, 356, 15);
    EXPECT_DOUBLE_EQ(own.Ratio(), 1);
    own.PriceE->setText(QStringLiteral("17,5"));
    emit own.PriceE->textEdited(own.PriceE->text());
    // A comma is accepted as the decimal sign, and with a ratio of 1 the typed price is returned
    // unchanged.
    EXPECT_DOUBLE_EQ(own.Result(), 17.5);
}

TEST_F(MainCardTest, PercentChangeMovesTheChosenBaseAndRefusesAnAverage)
{
    TMainCardForm &form = open(kDesk);
    form.MainPC->setCurrentIndex(pgPrices);
    ASSERT_TRUE(form.PriceListQ->Locate(QStringLiteral("CDCLIENTSELF"), 1010));
    set(*form.PriceListQ, "PRICEIN", 100);
    // The window works on the card's own price query, so its changes can be read there directly.
    // The card also knows that the window is open.
    masterdata::TNPricesForm prices(&form, form.PriceListQ);
    EXPECT_TRUE(form.PriceEditorOpen());
    prices.ChangeByPercent(0);
    EXPECT_DOUBLE_EQ(get(*form.PriceListQ, "PRICEIN").toDouble(), 100);
    prices.ChangeByPercent(10);
    // 10 % on 100 gives 110; the 0 % before it had to leave the price alone.
    EXPECT_DOUBLE_EQ(get(*form.PriceListQ, "PRICEIN").toDouble(), 110);
    EXPECT_DOUBLE_EQ(get(*form.PriceListQ, "PRICE1").toDouble(), 154); // 40 % over 110

    // Value 1 selects the average price as the base. The two boxes exclude each other, so the
    // incoming price's box must be cleared.
    prices.BaseBoxClick(1, true);
    EXPECT_EQ(get(*form.PriceListQ, "OPTIONS").toInt(), 1);
    EXPECT_TRUE(prices.PriceAverageCB->isChecked());
    EXPECT_FALSE(prices.PriceInCB->isChecked());
    set(*form.PriceListQ, "PRICEINAVERAGE", 200);
    try {
        prices.ChangeByPercent(5);
        ADD_FAILURE();
    } catch (const rtl::Error &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Ошибка! Нельзя вручную менять среднюю цену"));
    }
    // The prices followed the average base all the same.
    EXPECT_DOUBLE_EQ(get(*form.PriceListQ, "PRICE1").toDouble(), 280);
}

TEST_F(MainCardTest, InputPricesSaveTheCardFirstAndRunNothingWhenTheSaveFails)
{
    TMainCardForm &form = open(kDesk);
    form.MainPC->setCurrentIndex(pgPrices);
    ASSERT_TRUE(form.PriceListQ->Locate(QStringLiteral("CDCLIENTSELF"), 1010));
    masterdata::TNPricesForm prices(&form, form.PriceListQ);
    set(*form.CardQ, "OBOZN", QString());
    set(*form.PriceListQ, "PRICECALCOUTLAY", 4321);
    // The empty name makes the card's save fail, so the click must stop there: 4321 stays pending
    // and the table keeps 0.
    prices.InputPricesClick();
    EXPECT_TRUE(form.PriceListQ->HasChanges());
    EXPECT_EQ(answerer.messageTexts().last(), QStringLiteral("Не задано наименование"));
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select PRICECALCOUTLAY from MOVELISTHOWMANY where CDMAIN = 14400 and "
                                           "CDCLIENTSELF = 1010")),
                     0);

    set(*form.CardQ, "OBOZN", QStringLiteral("Стол письменный"));
    prices.InputPricesClick();
    EXPECT_FALSE(form.IsModified());
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select PRICECALCOUTLAY from MOVELISTHOWMANY where CDMAIN = 14400 and "
                                           "CDCLIENTSELF = 1010")),
                     4321);
    // The list must still stand on the row of firm 1010 after the save, with the new value in it.
    EXPECT_EQ(get(*form.PriceListQ, "CDCLIENTSELF").toInt(), 1010);
    EXPECT_DOUBLE_EQ(get(*form.PriceListQ, "PRICECALCOUTLAY").toDouble(), 4321);
}

TEST_F(MainCardTest, ThePricesWindowsSaveSendsCodeFourteenAndTheCardSaves)
{
    TMainCardForm &form = open(kDesk);
    form.MainPC->setCurrentIndex(pgPrices);
    ASSERT_TRUE(form.PriceListQ->Locate(QStringLiteral("CDCLIENTSELF"), 1010));
    masterdata::TNPricesForm prices(&form, form.PriceListQ);
    set(*form.PriceListQ, "PRICEPLANOUTLAY", 5100);
    set(*form.CardQ, "ARTICUL", QStringLiteral("СТ-300"));
    prices.SaveClick();
    QApplication::processEvents();
    // ARTICUL was changed on the card and not in the prices window, so finding it stored shows
    // that the window's save made the whole card save.
    EXPECT_EQ(selectOne(QStringLiteral("select ARTICUL from MAINREF where CDMAIN = 14400")).toString(),
              QStringLiteral("СТ-300"));
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select PRICEPLANOUTLAY from MOVELISTHOWMANY where CDMAIN = 14400 and "
                                           "CDCLIENTSELF = 1010")),
                     5100);
}

TEST_F(MainCardTest, PriceRowsAreEditedInThePricesWindowOnlyWithRightEightyFive)
{
    // The first pass uses the administrator from SetUp, the second logs in as the cashier. The
    // card is released before the logout, in the same order as in TearDown.
    for (const bool right : {true, false}) {
        if (!right) {
            m_view.reset();
            logOut();
            logIn(kCashier);
            shell::StoreVars->SetcdClientSelf(1010);
        }
        TMainCardForm &form = open(kDesk);
        form.MainPC->setCurrentIndex(pgPrices);
        ASSERT_TRUE(form.PriceListQ->Locate(QStringLiteral("CDCLIENTSELF"), 1010));
        QString shown;
        // The timer is set before the click because a modal window would keep EditClick from
        // returning. It fires inside the window's event loop, notes the window's name and closes
        // it.
        QTimer::singleShot(0, [&shown] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                shown = modal->objectName();
                modal->close();
            }
        });
        form.PriceNav->EditClick(nullptr);
        // Without the right no window opens, and the timer fires only here. It must fire within
        // this pass, since it writes to the local variable shown.
        QApplication::processEvents();
        EXPECT_EQ(shown, right ? QStringLiteral("NPricesForm") : QString()) << right;
        // In both cases the row must not be left in edit mode.
        EXPECT_EQ(form.PriceListQ->State(), data::DataSetState::Browse) << right;
        EXPECT_FALSE(form.PriceEditorOpen());
    }
}

TEST_F(MainCardTest, WithThePricesCalcMethodTheBasesAreFixedAndThePercentIsGone)
{
    for (const bool method : {false, true}) {
        // The option is written before the card is opened, and each pass opens a new card to pick
        // it up.
        setOption(1010, QStringLiteral("PricesCalc"), QStringLiteral("PRICESCALCMETHOD"),
                  method ? QStringLiteral("1") : QStringLiteral("0"));
        TMainCardForm &form = open(kDesk);
        form.MainPC->setCurrentIndex(pgPrices);
        ASSERT_TRUE(form.PriceListQ->Locate(QStringLiteral("CDCLIENTSELF"), 1010));
        masterdata::TNPricesForm prices(&form, form.PriceListQ);
        EXPECT_EQ(prices.BaseGB->isEnabled(), !method);
        EXPECT_EQ(prices.PercentMI->isVisible(), !method);
        // The window is never shown, so isVisible would be false in both passes. isVisibleTo tells
        // whether the button would appear together with the window.
        EXPECT_EQ(prices.findChild<QWidget *>(QStringLiteral("PercentBtn"))->isVisibleTo(&prices), !method);
    }
}

TEST_F(MainCardTest, TheThirdExciseChoiceIsTheSettingsPercent)
{
    // Set before open, so that the card finds 18 when it fills the choices; without the setting
    // the third one reads 20%.
    setOption(1010, QStringLiteral("General"), QStringLiteral("CDAKC2_PERCENT"), QStringLiteral("18"));
    TMainCardForm &form = open(kDesk);
    ASSERT_EQ(form.CDAKCCB->count(), 3);
    EXPECT_EQ(form.CDAKCCB->itemText(0), QStringLiteral("Не облагается"));
    EXPECT_EQ(form.CDAKCCB->itemText(1), QStringLiteral("100%"));
    EXPECT_EQ(form.CDAKCCB->itemText(2), QStringLiteral("18%"));
}

TEST_F(MainCardTest, CompositionShowsVersionZeroUnderEveryVersionAndTheDefault)
{
    TMainCardForm &form = open(kDesk);
    form.MainPC->setCurrentIndex(pgSpec);
    ASSERT_EQ(form.SpecVersionQ->RecordCount(), 2);
    // The rows of a version are its own and those of version 0: 4 under version 1, 5 under version
    // 2. The loop ends on version 2, and the checks after it rely on that.
    const struct
    {
        int version, rows;
        bool isDefault;
    } cases[] = {{1, 4, true}, {2, 5, false}};
    for (const auto &c : cases) {
        ASSERT_TRUE(form.SpecVersionQ->Locate(QStringLiteral("VERSIONCODE"), c.version));
        EXPECT_EQ(form.SpecQ->RecordCount(), c.rows) << c.version;
        EXPECT_EQ(form.DefaultVersionCB->isChecked(), c.isDefault) << c.version;
    }
    // Version 2's substitute handle is the one row drawn in blue.
    int blue = 0;
    for (int row = 0; row < form.SpecQ->RecordCount(); ++row) {
        QColor background, foreground;
        QFont font;
        // The handler returns true only for a row it colours, so the other rows are not counted.
        if (form.SpecGr->onRowColors(*form.SpecGr, row, QString(), background, foreground, font)) {
            EXPECT_EQ(foreground, QColor(Qt::blue));
            ++blue;
        }
    }
    EXPECT_EQ(blue, 1);
    // Version 2 made the default.
    form.DefaultVersionClick();
    // The default is a field of the card and not of the version list, so it changes in CardQ and
    // is stored with the card.
    EXPECT_EQ(get(*form.CardQ, "CDCREATEVERSIONDEFAULT").toInt(), 2);
    EXPECT_TRUE(form.DefaultVersionCB->isChecked());
}

TEST_F(MainCardTest, NewVersionIsNumberedByTheDatabase)
{
    TMainCardForm &form = open(kDesk);
    form.MainPC->setCurrentIndex(pgSpec);
    form.AddVersion();
    // The desk has versions 1 and 2, so the next number is 3. It is read from the table to show
    // that the row was written at once.
    EXPECT_EQ(count(QStringLiteral("select max(VERSIONCODE) from SPECVERSIONREF where CDMAIN = 14400")), 3);
    EXPECT_EQ(get(*form.SpecVersionQ, "VERSIONCODE").toInt(), 3);
}

TEST_F(MainCardTest, AVersionOfANewItemSavesTheItemFirst)
{
    SavedProbe probe(kNotifyGoodsSaved);
    TMainCardForm &form = open(-1, 44, 4401);
    set(*form.CardQ, "OBOZN", QStringLiteral("Шкаф книжный"));
    form.MainPC->setCurrentIndex(pgSpec);
    // Changing the page does not store a new item, so the key that follows can only come from
    // AddVersion.
    EXPECT_EQ(form.MainKey(), -1);
    form.AddVersion();
    const int key = form.MainKey();
    ASSERT_GT(key, 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from MAINREF where CDMAIN = %1").arg(key)), 1);
    // Reads the version number itself: the first version of a new item is 1.
    EXPECT_EQ(count(QStringLiteral("select VERSIONCODE from SPECVERSIONREF where CDMAIN = %1").arg(key)), 1);
    QApplication::processEvents();
    EXPECT_FALSE(probe.keys.isEmpty());
    // The item must have been announced, but how often is left open here, so only the last key is
    // compared.
    EXPECT_EQ(probe.keys.last(), key);
}

TEST_F(MainCardTest, ComponentsAndCoWriteOffsRefuseTheItemItself)
{
    TMainCardForm &form = open(kDesk);
    form.MainPC->setCurrentIndex(pgSpec);
    // The chooser now returns the card's own item, for the composition as well as for the
    // co-write-offs further down.
    choose(kDesk);
    try {
        form.AddComponent();
        ADD_FAILURE();
    } catch (const rtl::Error &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Изделие не может входить в собственный состав"));
    }
    form.MainPC->setCurrentIndex(pgCoOut);
    try {
        form.AddCoOut();
        ADD_FAILURE();
    } catch (const rtl::Error &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Изделие не может входить в собственное со-списание"));
    }
    form.MainPC->setCurrentIndex(pgSpec);
    // A component goes into the version that is current, so version 2 is selected first; the query
    // at the end reads that 2 back.
    ASSERT_TRUE(form.SpecVersionQ->Locate(QStringLiteral("VERSIONCODE"), 2));
    choose(10118);
    form.AddComponent();
    form.SpecQ->Post();
    ASSERT_TRUE(form.Save());
    EXPECT_EQ(count(QStringLiteral("select CDVERSION from SPECREF where CDMAIN1 = 14400 and CDMAIN2 = 10118")), 2);
}

TEST_F(MainCardTest, CompositionChangesNeedRightTwentyEight)
{
    logOut();
    logIn(kCashier);
    shell::StoreVars->SetcdClientSelf(1010);
    TMainCardForm &form = open(kDesk);
    form.MainPC->setCurrentIndex(pgSpec);
    choose(10118);
    // Adding is refused with a message alone, while editing the query directly also throws.
    // Neither may leave the card modified.
    form.AddComponent();
    EXPECT_EQ(answerer.messageTexts().last(),
              QStringLiteral("У вас нет права на изменения состава спецификации данного типа"));
    EXPECT_THROW(form.SpecQ->Edit(), std::exception);
    EXPECT_EQ(answerer.messageTexts().last(), QStringLiteral("У вас нет права на изменения состава спецификации"));
    EXPECT_FALSE(form.IsModified());
}

TEST_F(MainCardTest, LossNormsFollowTheVersionEditAndRefuseAWrongOne)
{
    TMainCardForm &form = open(kDesk);
    form.MainPC->setCurrentIndex(pgTech);
    EXPECT_EQ(form.TechQ->RecordCount(), 3);
    form.TechVerE->setText(QStringLiteral("2"));
    // Going to another page and back makes the card read the norms again, now for version 2.
    form.MainPC->setCurrentIndex(pgMain);
    form.MainPC->setCurrentIndex(pgTech);
    EXPECT_EQ(form.TechQ->RecordCount(), 2);
    choose(10118);
    form.AddLossNorm();
    EXPECT_EQ(get(*form.TechQ, "CDTECHVER").toInt(), 2);
    form.TechQ->Post();
    ASSERT_TRUE(form.Save());
    // The 2 norms of version 2 and the one just added make 3 in the table.
    EXPECT_EQ(count(QStringLiteral("select count(*) from TECHREF where CDMAIN1 = 14400 and CDTECHVER = 2")), 3);
    // A word cannot be read as a version number, and the refresh must say so and not fall back to
    // some version.
    form.TechVerE->setText(QStringLiteral("вторая"));
    try {
        form.RefreshData();
        ADD_FAILURE();
    } catch (const rtl::Error &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Неверный ввод версии для норм потерь"));
    }
}

TEST_F(MainCardTest, PlanningParametersForAFirmAndDateAndCopiedFromAnotherItem)
{
    TMainCardForm &form = open(kDesk);
    form.MainPC->setCurrentIndex(pgCalc);
    // Without a date there is nothing to read, so the query stays closed until one is set.
    EXPECT_FALSE(form.SpecCalcQ->Active());
    form.SpecOnDateE->setDate(QDate(2026, 3, 1));
    ASSERT_TRUE(form.SpecCalcQ->Active());
    EXPECT_DOUBLE_EQ(get(*form.SpecCalcQ, "PSUT").toDouble(), 3);
    EXPECT_NEAR(get(*form.KoefsQ, "K12").toDouble(), 0.15, 1e-9);
    set(*form.SpecCalcQ, "PSUT", 5);
    ASSERT_TRUE(form.Save());
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select PSUT from SPECCALC_PARAMS where CDMAIN = 14400 and CDCLIENTSELF = "
                                           "1010 and ONDATE = '2026-03-01'")),
                     5);

    // This releases the desk's card, so form is not used from here on. The copy below finds the 5
    // because it was saved before.
    TMainCardForm &other = open(14401);
    other.MainPC->setCurrentIndex(pgCalc);
    other.SpecOnDateE->setDate(QDate(2026, 3, 1));
    // Also holds when the value is null, as that reads as 0.
    EXPECT_DOUBLE_EQ(get(*other.SpecCalcQ, "PSUT").toDouble(), 0);
    choose(kDesk);
    other.CopyCalcParamsClick();
    // The chooser returned the desk, and its values for the same firm and date came over, the
    // coefficients included.
    EXPECT_DOUBLE_EQ(get(*other.SpecCalcQ, "PSUT").toDouble(), 5);
    EXPECT_NEAR(get(*other.KoefsQ, "K12").toDouble(), 0.15, 1e-9);
}

TEST_F(MainCardTest, PlanningRowsOfferNoDelete)
{
    TMainCardForm &form = open(kDesk);
    form.MainPC->setCurrentIndex(pgCalc);
    form.SpecOnDateE->setDate(QDate(2026, 3, 1));
    ASSERT_EQ(form.KoefsQ->RecordCount(), 1);
    // Remembered so that the check below can show that no question was asked at all.
    const size_t asked = answerer.messages().size();
    form.KoefsG->DeleteRecord();
    EXPECT_EQ(form.KoefsQ->RecordCount(), 1);
    // Delete on the query itself is stopped with Abort; the grid's DeleteRecord above simply has
    // no effect.
    EXPECT_THROW(form.SpecCalcQ->Delete(), data::Abort);
    EXPECT_EQ(form.SpecCalcQ->RecordCount(), 1);
    EXPECT_EQ(answerer.messages().size(), asked);
    EXPECT_FALSE(form.IsModified());
}

TEST_F(MainCardTest, DescriptionsAreSaved)
{
    TMainCardForm &form = open(kDesk);
    form.MainPC->setCurrentIndex(pgBlob);
    EXPECT_TRUE(get(*form.BlobsQ, "DESCRIPTION").toString().startsWith(QStringLiteral("Письменный стол")));
    set(*form.BlobsQ, "SIGNS", QStringLiteral("Мастер участка"));
    // Leaving the page saves a stored item, so no explicit save is needed before the table is
    // read.
    form.MainPC->setCurrentIndex(pgMain);
    EXPECT_EQ(selectOne(QStringLiteral("select SIGNS from MAINBLOB where CDMAIN = 14400")).toString(),
              QStringLiteral("Мастер участка"));
}

TEST_F(MainCardTest, TheVersionPanelsWidthIsKeptWithTheLayout)
{
    // Declared outside the block, because the saved layout has to outlive the card that wrote it.
    controls::XmlNode node;
    {
        TMainCardForm &form = open(kDesk);
        form.show();
        form.MainPC->setCurrentIndex(pgSpec);
        QApplication::processEvents();
        form.SpecSplitter->setSizes({230, 640});
        // QSplitter sends splitterMoved when the user drags the handle, not for setSizes, so the
        // test sends it itself.
        emit form.SpecSplitter->splitterMoved(230, 1);
        form.SaveSettings(node);
        form.hide();
    }
    EXPECT_EQ(controls::ReadXmlInt(node, QStringLiteral("SpecVerPWidth"), 0), 230);
    for (const int stored : {230, 170}) {
        TMainCardForm &again = open(kDesk);
        controls::XmlNode empty;
        // 230 must come back from the saved node, while an empty node must give the default width
        // of 170.
        again.LoadSettings(stored == 230 ? node : empty);
        again.show();
        again.MainPC->setCurrentIndex(pgSpec);
        // The sizes are read only after the pending events have run, so that the shown window has
        // been laid out.
        QApplication::processEvents();
        EXPECT_EQ(again.SpecSplitter->sizes().value(0), stored);
        again.hide();
    }
}

TEST_F(MainCardTest, ClosingWithChangesAsks)
{
    TMainCardForm &form = open(kDesk);
    set(*form.CardQ, "ARTICUL", QStringLiteral("СТ-400"));
    answerer.answer(ui::Button::Cancel);
    // Cancel keeps the card open with its change still pending, and that is why CanClose asks a
    // second time below.
    EXPECT_FALSE(form.CanClose());
    ASSERT_FALSE(answerer.messages().empty());
    EXPECT_EQ(answerer.messages().back().caption, QStringLiteral("Номенклатура была изменена"));
    EXPECT_EQ(answerer.messages().back().text, QStringLiteral("Сохранить изменения"));
    answerer.answer(ui::Button::No);
    // No lets the card close without saving, so the table still holds СТ-100.
    EXPECT_TRUE(form.CanClose());
    EXPECT_EQ(selectOne(QStringLiteral("select ARTICUL from MAINREF where CDMAIN = 14400")).toString(),
              QStringLiteral("СТ-100"));
}

} // namespace

namespace {

TEST_F(MainCardTest, ReportsDrillDownMainCardOpensTheCard)
{
    reports::DrillDownTargets::instance().Open(QStringLiteral("MAINCARD"), {{QStringLiteral("cdMain"), kDesk}});
    TMainCardForm *opened = nullptr;
    // This card is not held by m_view, so it has to be looked for among the open windows by type
    // and key.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *card = qobject_cast<TMainCardForm *>(w); card && card->MainKey() == kDesk)
            opened = card;
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->windowTitle(), QStringLiteral("Стол письменный (Мебель)"));
    // TearDown releases only m_view, so this card is closed here, and the events are run before
    // the logout.
    opened->close();
    QApplication::processEvents();
}

} // namespace
