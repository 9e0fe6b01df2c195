/*
 * Drives the plan card and the window that divides a plan line as a user would, then compares the
 * card's datasets with what SQL reads from the database. The tests open a card, change it through
 * its commands or fields, save it and check both sides. Division has two stages: the window saves
 * dated shares to DividePlan_GTT, then a stored procedure turns them into plan lines. Answers to
 * modal windows are queued before the call that opens them.
 */
#include "controls/db_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/ob_db_navigator.h"
#include "controls/save_data_sets.h"
#include "documents/divide_plan.h"
#include "documents/plan_f.h"
#include "platform/data/query.h"
#include "platform/data/stored_proc.h"
#include "platform/ui/guarded.h"
#include "shell/services/drug_data_module.h"
#include "tests/documents/plan_fixture.h"
#include "tests/support/error_box_hook.h"
#include "views/visible_calculator.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>

#include <cmath>

namespace documentstest {
namespace {

using documents::TDividePlan;
using documents::TDividePlanF;
using documents::TPlanF;

class PlanTest : public PlanFixture
{
protected:
    // The answer is queued first because the period dialog opens inside `open` and would otherwise
    // hold it. No period given means the dialog is cancelled.
    TPlanF *openNew(int type, std::optional<std::pair<QDate, QDate>> period = std::nullopt)
    {
        answerPeriod(period);
        return open<TPlanF>(type, -1, true);
    }

    // The division window of a line, modeless, for a test to fill.
    TDividePlanF *openDivision(int line)
    {
        views::TView::Show(views::TView::make<TDividePlan>(QStringLiteral("ID=%1").arg(line)));
        viewstest::processEvents();
        return find<TDividePlanF>();
    }

    // An invalid date leaves ADATE unset, which is how a test makes a row without a date. The row
    // is only posted to the window's dataset; SaveBtnClick sends it on.
    static void addShare(TDividePlanF *f, const QDate &date, double share)
    {
        f->AListQ->Append();
        if (date.isValid())
            F(f->AListQ, "ADATE").setAsDateTime(rtl::toDate(date));
        F(f->AListQ, "A").setAsFloat(share);
        f->AListQ->Post();
    }

    // LinePos may repeat, so cdMove settles the order and the same line is found each time.
    int firstLine(int plan)
    {
        return selectOne(QStringLiteral("select first 1 cdMove from MoveList where cdDocum = %1 order by LinePos, "
                                        "cdMove")
                             .arg(plan))
            .toInt();
    }

    // Runs the second stage by itself, without the card. No parameter is set: the shares have to
    // be in DividePlan_GTT already, so SaveBtnClick comes first.
    void divide()
    {
        data::StoredProc process(module->MainBase());
        process.setStoredProcName(QStringLiteral("PROCESS_DIVIDEPLAN"));
        controls::ExecProcInTransaction(process);
    }
};

// A plan document class the card does not know.
class StrangePlan : public views::TDocument
{
public:
    using TDocument::TDocument;
    QString ViewName() const override { return QStringLiteral("Карточка: чужой план"); }

protected:
    // Builds the real plan card over a foreign view, so the refusal comes from the card's own
    // check of its view.
    std::unique_ptr<views::TViewForm> FormClass() override { return std::make_unique<TPlanF>(); }
};

// One card class serves five document types, and the table holds what differs between them. The
// two money plans, 144 and 148, have no store field and no active calculator; the three goods
// plans have both.
TEST_F(PlanTest, EachKindSetsItsCaptionKindStoreCalculatorAndReports)
{
    struct Case
    {
        int type;
        const char *caption;
        int cdKind;
        const char *storeKey; // none: hidden
        bool calculator;
        const char *mainGroup;
        const char *lineGroup;
    };
    const Case cases[] = {
        {140, "План закупок", 1, "cdGoodsIn", true, "InPlan", "InPlanList"},
        {142, "План изготовлений", 2, "cdGoodsOut", true, "PlanCreate", "PlanCreateList"},
        {144, "План поступления денег", 3, nullptr, false, "InPlanMoney", "InPlanMoneyList"},
        {146, "План продаж", 0, "cdGoodsOut", true, "OutPlan", "OutPlanList"},
        {148, "План расхода денег", 4, nullptr, false, "OutPlanMoney", "OutPlanMoneyList"},
    };
    for (const Case &c : cases) {
        // Adds the document type to any failure below, as the same checks run for each row.
        SCOPED_TRACE(c.type);
        TPlanF *card = openNew(c.type);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(card->GlbRec().Vars.GetValue(QStringLiteral("cdKind")).toInt(), c.cdKind);
        EXPECT_EQ(card->GlbRec().Vars.GetValue(QStringLiteral("CaptionForm")).toString(), QString::fromUtf8(c.caption));
        // Visibility is asked relative to the card, so the result does not depend on whether the
        // window itself is on screen.
        EXPECT_EQ(card->cdStoreRE->isVisibleTo(card), c.storeKey != nullptr);
        // Field names are compared in upper case, so the letter case of the key field does not
        // matter. Without a store the comment field is expected to be 600 wide.
        if (c.storeKey)
            EXPECT_EQ(card->cdStoreRE->KeyField().toUpper(), QString::fromLatin1(c.storeKey).toUpper());
        else
            EXPECT_EQ(card->CommentE->width(), 600);
        EXPECT_EQ(card->CalcVisibleMI->isEnabled(), c.calculator);
        // The calculator object exists for money plans too; it is just not active there.
        ASSERT_NE(card->LineCalculator, nullptr);
        EXPECT_EQ(card->LineCalculator->Active(), c.calculator);
        EXPECT_EQ(QString::fromLatin1(card->Kind().mainGroup), QString::fromLatin1(c.mainGroup));
        EXPECT_EQ(QString::fromLatin1(card->Kind().lineGroup), QString::fromLatin1(c.lineGroup));
        EXPECT_EQ(F(card->CardQ, "CDSIGNDOCUM").AsInteger(), c.type);
        // The card must go before the next round: `openNew` replaces the journal it came from, and
        // the search by class alone would find this card again.
        delete card;
        viewstest::processEvents();
    }
}

// Two separate refusals: a foreign view class with a valid key, and a known plan type with key 0.
// Both come as exceptions out of Show, so reaching the line after it is the failure.
TEST_F(PlanTest, AViewOfNoPlanKindAndAMissingKeyAreRefused)
{
    const struct
    {
        int key;
        bool strange;
        const char *message;
    } cases[] = {{kSalesPlan, true, "Ошибка! Неподдерживаемый тип документа плана"},
                 {0, false, "Не задан код документа!"}};
    for (const auto &c : cases) {
        views::ViewPtr<views::TDocument> document = c.strange ? views::TDocument::Create<StrangePlan>(0, c.key)
                                                              : views::DocumentFactory().CreateDocument(146, 0, c.key);
        try {
            views::TView::Show(std::move(document));
            ADD_FAILURE() << "opened";
        } catch (const std::exception &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(c.message));
        }
        viewstest::processEvents();
    }
}

// Cancel in the period dialog does not stop the new plan: it takes both dates from the journal it
// was opened from, and the journal's last day as its own date.
TEST_F(PlanTest, ANewPlanAsksItsPeriodOnceAndCancelKeepsTheJournals)
{
    TPlanF *card = openNew(146);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(periodAsked, 1);
    // Both sides are compared as whole days, so a time part in the journal's period does not
    // matter.
    EXPECT_EQ(F(card->CardQ, "STARTUNLOAD").AsDateTime(), rtl::truncDate(m_journal->StartDate()));
    EXPECT_EQ(F(card->CardQ, "STOPUNLOAD").AsDateTime(), rtl::truncDate(m_journal->StopDate()));
    EXPECT_EQ(F(card->CardQ, "DOCDATE").AsDateTime(), rtl::truncDate(m_journal->StopDate()));
    EXPECT_EQ(F(card->CardQ, "CDCLIENTSELF").AsInteger(), m_journal->cdClientSelf());
    // Zero here goes with a plan that is not asked again; the next test writes 1 to bring the
    // question back.
    EXPECT_EQ(F(card->CardQ, "ORDEROPTIONS").AsInteger(), 0);
    ASSERT_TRUE(card->Save());
    // The key is read after the save, since the card was opened with -1, and it is needed to open
    // the same plan again.
    const int key = card->DocumentKey();
    EXPECT_EQ(number(QStringLiteral("select cdSignState from DocumRef where cdDocum = %1").arg(key)), 100);
    EXPECT_EQ(number(QStringLiteral("select OrderOptions from MoveOrderRef where cdDocum = %1").arg(key)), 0);
    delete card;
    viewstest::processEvents();
    // Opened again, the saved plan asks nothing.
    card = open<TPlanF>(146, key);
    ASSERT_NE(card, nullptr);
    viewstest::processEvents();
    // Still 1 from the first opening: the saved plan did not ask, though no answer was queued for
    // it.
    EXPECT_EQ(periodAsked, 1);
    EXPECT_FALSE(card->IsModified());
}

// The question depends on OrderOptions and not only on the plan being new. The dates are the 4th
// and the 21st, so the start differs from the 1st, where the working period begins.
TEST_F(PlanTest, APeriodChosenIsTakenAndAPlanMadeWithBitOneAsksAtItsFirstOpening)
{
    const QDate from = firstOfMonth().addDays(3);
    const QDate to = firstOfMonth().addDays(20);
    TPlanF *card = openNew(140, std::make_pair(from, to));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(F(card->CardQ, "STARTUNLOAD").AsDateTime(), rtl::toDate(from));
    EXPECT_EQ(F(card->CardQ, "STOPUNLOAD").AsDateTime(), rtl::toDate(to));
    delete card;
    viewstest::processEvents();

    // A plan a procedure made, still to be asked (without a delivery row the
    // plan opens as itself, not as a new one).
    asOwner(QStringLiteral("update MoveOrderRef set OrderOptions = 1 where cdDocum = %1").arg(kSalesPlan));
    // This plan is opened last, to show that a missing MoveOrderRef row does not make it look new.
    asOwner(QStringLiteral("delete from MoveOrderRef where cdDocum = %1").arg(kPurchasePlan));
    answerPeriod(std::make_pair(from, to));
    card = open<TPlanF>(146, kSalesPlan);
    ASSERT_NE(card, nullptr);
    // One question for the new plan and one for the plan marked with 1.
    EXPECT_EQ(periodAsked, 2);
    EXPECT_EQ(F(card->CardQ, "STARTUNLOAD").AsDateTime(), rtl::toDate(from));
    EXPECT_EQ(F(card->CardQ, "ORDEROPTIONS").AsInteger(), 0);
    // The answer has changed the dates and cleared the mark on the card only; the database gets
    // them with the Save below.
    EXPECT_TRUE(card->IsModified());
    ASSERT_TRUE(card->Save());
    EXPECT_EQ(number(QStringLiteral("select OrderOptions from MoveOrderRef where cdDocum = %1").arg(kSalesPlan)), 0);
    TPlanF *purchase = open<TPlanF>(140, kPurchasePlan);
    ASSERT_NE(purchase, nullptr);
    EXPECT_EQ(F(purchase->CardQ, "DOCNUMBER").AsString(), QStringLiteral("ПЗ-1"));
    // Number and lines are the stored ones, and the count of questions stays at 2, so the plan was
    // not taken for a new one.
    EXPECT_EQ(purchase->ListQ->RecordCount(), 2);
    EXPECT_EQ(periodAsked, 2);
}

// A line of a money plan names a client and an amount, so only the client reference is asked. The
// item stays 0 and shows the same word that ZeroValue gives, and the price is 1.
TEST_F(PlanTest, AMoneyPlansNewLineHasTheClientNoItemAndPriceOne)
{
    TPlanF *card = open<TPlanF>(144, kMoneyPlan);
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(card->ListQ->RecordCount(), 2);
    EXPECT_FALSE(card->CalcVisibleMI->isEnabled());
    clients.chosen = 1030;
    card->NewLine();
    EXPECT_EQ(clients.asked, 1);
    EXPECT_EQ(goods.asked, 0);
    ASSERT_EQ(card->ListQ->RecordCount(), 3);
    EXPECT_EQ(F(card->ListQ, "CDCLIENTNEED").AsInteger(), 1030);
    EXPECT_EQ(F(card->ListQ, "OBOZN").AsString(), QStringLiteral("Нет"));
    EXPECT_DOUBLE_EQ(F(card->ListQ, "PRICEVISIBLE").AsFloat(), 1.0);
    EXPECT_DOUBLE_EQ(F(card->ListQ, "HOWMANY_WANT").AsFloat(), 0.0);
    // The grid is left on the wanted quantity, the column to be filled next.
    ASSERT_NE(card->ListGr->selectedField(), nullptr);
    EXPECT_EQ(card->ListGr->selectedField()->FieldName().toUpper(), QStringLiteral("HOWMANY_WANT"));
    setField(card->ListQ, "SUMMA_WANT", 5000.0);
    ASSERT_TRUE(card->Save());
    EXPECT_EQ(number(QStringLiteral("select count(*) from MoveList where cdDocum = %1 and cdClientNeed = 1030 and "
                                    "cdMain = 0 and Summa_Want = 5000")
                         .arg(kMoneyPlan)),
              1);
    // An insert that is not the card's command is silent.
    ui::guarded([&] { card->ListQ->Append(); }, card);
    // A bare Append on the dataset adds nothing: the count stays at the 3 that NewLine made.
    EXPECT_EQ(card->ListQ->RecordCount(), 3);
}

// A refused item choice must leave no line behind: the plan stays at 3 lines. An accepted one
// makes 4, with the quantity at 1.
TEST_F(PlanTest, AGoodsPlansNewLineWantsOneAndTheCalculatorFollowsTheWantedQuantity)
{
    TPlanF *card = open<TPlanF>(146, kSalesPlan);
    ASSERT_NE(card, nullptr);
    goods.chosen = 0;
    card->NewLine();
    EXPECT_EQ(card->ListQ->RecordCount(), 3);
    goods.chosen = 10005;
    card->NewLine();
    ASSERT_EQ(card->ListQ->RecordCount(), 4);
    EXPECT_EQ(F(card->ListQ, "CDMAIN").AsInteger(), 10005);
    EXPECT_DOUBLE_EQ(F(card->ListQ, "HOWMANY_WANT").AsFloat(), 1.0);
    setField(card->ListQ, "PRICE_WANT", 12.5);
    setField(card->ListQ, "HOWMANY_WANT", 4.0);
    // The calculator has followed the quantity: 12.5 * 4 = 50.
    EXPECT_DOUBLE_EQ(F(card->ListQ, "SUMMA_WANT").AsFloat(), 50.0);
    // Switches the calculator off. The quantity 6 would give 12.5 * 6 = 75, so the sum staying at
    // 50 shows that nothing recalculates it.
    card->CalcVisibleMI->trigger();
    setField(card->ListQ, "HOWMANY_WANT", 6.0);
    EXPECT_DOUBLE_EQ(F(card->ListQ, "SUMMA_WANT").AsFloat(), 50.0);
}

// The command gives one chosen client to all three lines, and the cursor is expected on the first
// line afterwards.
TEST_F(PlanTest, OneClientForEveryLineAndNothingOnAnEmptyPlan)
{
    TPlanF *card = open<TPlanF>(146, kSalesPlan);
    ASSERT_NE(card, nullptr);
    clients.chosen = 1030;
    card->ClientNeedBtnClick();
    EXPECT_EQ(card->ListQ->RecNo(), 1);
    ASSERT_TRUE(card->Save());
    EXPECT_EQ(
        number(
            QStringLiteral("select count(*) from MoveList where cdDocum = %1 and cdClientNeed = 1030").arg(kSalesPlan)),
        3);
    delete card;
    viewstest::processEvents();

    TPlanF *empty = openNew(146);
    ASSERT_NE(empty, nullptr);
    // A new card may already count as modified, so the state is noted and compared instead of
    // expecting false.
    const bool modified = empty->IsModified();
    EXPECT_NO_THROW(empty->ClientNeedBtnClick());
    EXPECT_EQ(empty->ListQ->RecordCount(), 0);
    EXPECT_EQ(empty->IsModified(), modified);
}

// The label counts the lines dated outside the plan's period and stays hidden at zero.
TEST_F(PlanTest, TheWarningShowsOnlyWithLinesOutsideThePeriod)
{
    TPlanF *card = open<TPlanF>(146, kSalesPlan);
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(card->WarningL->isVisibleTo(card));
    // Moves one line by 100 days with direct SQL, which the open card does not notice until
    // RefreshData reads its data again.
    asOwner(QStringLiteral("update MoveList set FitDate = FitDate + 100 where cdDocum = %1 and LinePos = 3")
                .arg(kSalesPlan));
    card->RefreshData();
    EXPECT_TRUE(card->WarningL->isVisibleTo(card));
    EXPECT_EQ(card->WarningL->text(), QStringLiteral("Строк с датой вне периода плана: 1"));
}

// The save is made to fail by a trigger on MoveOrderRef, while the test edits the number and a
// line. The typed values must stay on the card for another try, and the database must keep none of
// them.
TEST_F(PlanTest, AFailedSaveKeepsTheTypedValuesAndShowsTheError)
{
    // The hook needs a name: an unnamed temporary would be destroyed at once instead of living to
    // the end of the test.
    const ui::ErrorBoxHook hook;
    asOwner(QStringLiteral("create exception E_PLAN_TEST 'Сохранение запрещено'"));
    asOwner(QStringLiteral("create trigger PLAN_TEST_BU for MoveOrderRef before update as begin "
                           "exception E_PLAN_TEST; end"));
    // The trigger needs the right to use the exception in order to raise it.
    asOwner(QStringLiteral("grant usage on exception E_PLAN_TEST to trigger PLAN_TEST_BU"));
    TPlanF *card = open<TPlanF>(146, kSalesPlan);
    ASSERT_NE(card, nullptr);
    setField(card->CardQ, "DOCNUMBER", QStringLiteral("ПП-99"));
    card->ListQ->First();
    setField(card->ListQ, "HOWMANY_WANT", 77.0);
    EXPECT_FALSE(card->Save());
    EXPECT_EQ(F(card->CardQ, "DOCNUMBER").AsString(), QStringLiteral("ПП-99"));
    EXPECT_DOUBLE_EQ(F(card->ListQ, "HOWMANY_WANT").AsFloat(), 77.0);
    EXPECT_TRUE(card->IsModified());
    EXPECT_TRUE(answerer.messageTexts().join(QLatin1Char('\n')).contains(QStringLiteral("Сохранение запрещено")))
        << answerer.messageTexts().join(QLatin1Char('\n')).toStdString();
    // The old number shows that the failed save left no part of itself in DocumRef, a table the
    // trigger does not touch.
    EXPECT_EQ(selectOne(QStringLiteral("select DocNumber from DocumRef where cdDocum = %1").arg(kSalesPlan)).toString(),
              QStringLiteral("ПП-1"));
}

// MoveDatesQ shows only the dates of the current line in ListQ. A date posted for the second line
// must be kept while the cursor is on the first, and be saved under the second line's key.
TEST_F(PlanTest, FurtherDatesBelongToTheirLineAndSurviveMovingToAnother)
{
    TPlanF *card = open<TPlanF>(146, kSalesPlan);
    ASSERT_NE(card, nullptr);
    card->ListQ->First();
    EXPECT_EQ(card->MoveDatesQ->RecordCount(), 1); // the demo's further date
    card->ListQ->Next();
    EXPECT_EQ(card->MoveDatesQ->RecordCount(), 0);
    card->MoveDatesQ->Append();
    F(card->MoveDatesQ, "ADATE").setAsDateTime(rtl::toDate(firstOfMonth().addDays(25)));
    card->MoveDatesQ->Post();
    // The key is taken while the cursor is still on the second line; after First it would be the
    // other line's.
    const int second = F(card->ListQ, "CDMOVE").AsInteger();
    card->ListQ->First();
    EXPECT_EQ(card->MoveDatesQ->RecordCount(), 1);
    ASSERT_TRUE(card->Save());
    EXPECT_EQ(number(QStringLiteral("select count(*) from MoveDatesList where cdMove = %1").arg(second)), 1);
}

// Each row is checked as well as the total. 30 + 70 = 100 is allowed, 60 + 50 = 110 is not; -5 +
// 50 makes only 45 but is refused for the negative row.
TEST_F(PlanTest, SharesAreCheckedBeforeTheyAreSaved)
{
    const int line = firstLine(kSalesPlan);
    const QDate d1 = firstOfMonth().addDays(2);
    const QDate d2 = firstOfMonth().addDays(9);
    struct Case
    {
        std::vector<std::pair<QDate, double>> shares;
        const char *refusal; // none: saved
    };
    const Case cases[] = {
        {{{d1, 30}, {d2, 70}}, nullptr},
        {{{d1, 60}, {d2, 50}}, "Ошибка! Больше 100"},
        {{{d1, 0}}, "Ошибка! Задайте дату и процент больше нуля"},
        {{{d1, -5}, {d2, 50}}, "Ошибка! Задайте дату и процент больше нуля"},
        {{{QDate(), 40}}, "Ошибка! Задайте дату и процент больше нуля"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shares.size());
        TDividePlanF *f = openDivision(line);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->AListQ->RecordCount(), 0); // every opening starts empty
        for (const auto &[date, share] : c.shares)
            addShare(f, date, share);
        try {
            // A refusal is thrown from here, so the two checks below run only for shares that were
            // accepted, and the handler only for refused ones.
            f->SaveBtnClick();
            EXPECT_EQ(c.refusal, nullptr);
            EXPECT_EQ(number(QStringLiteral("select count(*) from DividePlan_GTT where cdMovePlan = %1").arg(line)),
                      static_cast<double>(c.shares.size()));
        } catch (const std::exception &e) {
            ASSERT_NE(c.refusal, nullptr);
            EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(c.refusal));
            // After a refusal the window still holds unsaved rows, so they can be corrected.
            EXPECT_TRUE(f->IsModified());
        }
        delete f;
        viewstest::processEvents();
    }
}

// After an insert from the navigator the keyboard must move from the button to the grid, at the
// date column, so that typing goes into the new row.
TEST_F(PlanTest, ARowAddedFromTheNavigatorTakesTheKeyboardAtItsDate)
{
    TDividePlanF *f = openDivision(firstLine(kSalesPlan));
    ASSERT_NE(f, nullptr);
    auto *insert = f->ListDBN->findChild<QAbstractButton *>(QStringLiteral("btInsert"));
    ASSERT_TRUE(insert && insert->isEnabled());
    insert->setFocus(); // as a click on it leaves it
    insert->click();
    viewstest::processEvents();
    ASSERT_TRUE(f->AListQ->isEditing());
    // Asks the window for its focus child, which is known even when the window is not the active
    // one.
    QWidget *focus = f->focusWidget();
    // The grid may hand the focus to an editor inside it, so a child of the grid counts too.
    EXPECT_TRUE(focus == f->ListG || f->ListG->isAncestorOf(focus))
        << (focus ? focus->objectName().toStdString() : std::string("none"));
    EXPECT_EQ(f->ListG->selectedColumn(), f->ListG->IndexOfField(QStringLiteral("ADATE"), true));
    delete f;
    viewstest::processEvents();
}

// Three rows with the same date and share cannot be told apart by their values. Editing one and
// deleting another must still touch one row each, leaving one of 40 and one of 25.
TEST_F(PlanTest, EqualRowsAreEditedAndDeletedOneAtATime)
{
    const int line = firstLine(kSalesPlan);
    const QDate d1 = firstOfMonth().addDays(2);
    TDividePlanF *f = openDivision(line);
    ASSERT_NE(f, nullptr);
    addShare(f, d1, 25);
    addShare(f, d1, 25);
    addShare(f, d1, 25);
    f->SaveBtnClick();
    // Reads the rows back, so the edits below work on stored rows and not on freshly typed ones.
    f->RefreshData();
    ASSERT_EQ(f->AListQ->RecordCount(), 3);
    f->AListQ->First();
    setField(f->AListQ, "A", 40.0);
    f->AListQ->Last();
    f->AListQ->Delete();
    f->SaveBtnClick();
    EXPECT_EQ(number(QStringLiteral("select count(*) from DividePlan_GTT")), 2);
    EXPECT_EQ(number(QStringLiteral("select count(*) from DividePlan_GTT where A = 40")), 1);
    EXPECT_EQ(number(QStringLiteral("select count(*) from DividePlan_GTT where A = 25")), 1);
}

// Divides the same line twice: first in part, then in full. The quantity and sum over the item's
// lines must come out as before the first division.
TEST_F(PlanTest, DividingMakesDatedLinesThatAddUpToTheOldOne)
{
    const int line = firstLine(kSalesPlan); // 40 wanted at 110, 4400, one further date
    const QDate d1 = firstOfMonth().addDays(2);
    const QDate d2 = firstOfMonth().addDays(9);
    const QDate d3 = firstOfMonth().addDays(16);
    // Limited to item 10001, so the plan's other items do not enter the totals.
    const QString sums = QStringLiteral("select count(*), sum(Howmany_Want), sum(Summa_Want) from MoveList "
                                        "where cdDocum = %1 and cdMain = 10001")
                             .arg(kSalesPlan);

    // Under 100 %: the rest stays on the line.
    TDividePlanF *f = openDivision(line);
    ASSERT_NE(f, nullptr);
    addShare(f, d1, 25);
    f->SaveBtnClick();
    divide();
    // 25 % of 40 is 10, which moves to a new dated line, and 30 stays on the old one.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select Howmany_Want from MoveList where cdMove = %1").arg(line)), 30);
    // The procedure has used up the shares, so the next division starts from an empty table.
    EXPECT_EQ(number(QStringLiteral("select count(*) from DividePlan_GTT")), 0);
    delete f;
    viewstest::processEvents();

    // 100 % in thirds: the copies replace the line and add up exactly; its
    // further date goes to the first copy.
    f = openDivision(line);
    ASSERT_NE(f, nullptr);
    // The dates are typed out of order, d3 before d1, so the check on d1 below shows that the
    // first copy is the earliest one and not the first typed.
    addShare(f, d3, 33.33);
    addShare(f, d1, 33.33);
    addShare(f, d2, 33.34);
    f->SaveBtnClick();
    divide();
    EXPECT_EQ(number(QStringLiteral("select count(*) from MoveList where cdMove = %1").arg(line)), 0);
    data::Query q(module->MainBase());
    q.setSQL(sums);
    q.Open();
    // One line from the 25 % division and three from the thirds.
    EXPECT_EQ(q.Fields(0)->AsInteger(), 4);
    // The thirds divide the remaining 30, and together with the earlier 10 they must give 40
    // again; the tolerance covers only floating-point noise.
    EXPECT_NEAR(q.Fields(1)->AsFloat(), 40, 1e-9);
    EXPECT_NEAR(q.Fields(2)->AsFloat(), 4400, 1e-9);
    EXPECT_EQ(number(QStringLiteral("select count(*) from MoveDatesList D join MoveList L on L.cdMove = D.cdMove "
                                    "where L.cdDocum = %1 and L.FitDate = '%2'")
                         .arg(kSalesPlan)
                         .arg(d1.toString(Qt::ISODate))),
              1);
}

// The whole path from the card: its button opens the window modally, and once the shares are saved
// the card runs the procedure and shows the new lines.
TEST_F(PlanTest, TheCardsDivisionRunsTheProcedureAndReopens)
{
    TPlanF *card = open<TPlanF>(146, kSalesPlan);
    ASSERT_NE(card, nullptr);
    card->ListQ->First();
    const QDate d1 = firstOfMonth().addDays(2);
    // Queued before the click, because DividePlanBtnClick does not return until the window closes.
    // The lambda can hold locals by reference since it runs inside that call.
    QTimer::singleShot(20, [&] {
        auto *f = qobject_cast<TDividePlanF *>(QApplication::activeModalWidget());
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Разбиение строки плана"));
        addShare(f, d1, 30);
        addShare(f, d1.addDays(5), 70);
        f->SaveBtnClick();
    });
    card->DividePlanBtnClick();
    // The plan had 3 lines; 30 + 70 = 100 replaces the first with two, which makes 4. The division
    // is already stored, so the card has nothing left to save.
    EXPECT_EQ(card->ListQ->RecordCount(), 4);
    EXPECT_FALSE(card->IsModified());
}

} // namespace
} // namespace documentstest
