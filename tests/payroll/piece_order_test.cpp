// Piece-work orders: the operations' field rules as a table, and both cards
// on the demo database (ООО «Ромашка», workshop 467 with Тарасов and
// Фёдоров).
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/ob_context.h"
#include "controls/ob_context_items.h"
#include "payroll/piece_loads.h"
#include "payroll/piece_order_card.h"
#include "payroll/piece_order_rules.h"
#include "platform/data/field.h"
#include "platform/rtl/errors.h"
#include "tests/payroll/payroll_fixture.h"
#include "tests/support/scripted_answerer.h"
#include "views/catalogue/ref_module.h"
#include "views/document_factory.h"
#include "views/document_list.h"
#include "views/entry_points.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

namespace {

using payroll::ApplyPieceRule;
using payroll::PieceField;
using payroll::PieceOperation;

// Builds an operation from the fields a user types. The standard hours and the premium's sum are
// not set, so a value found there afterwards comes from the rule. The sum is passed where a case
// needs one to start from.
PieceOperation poOp(double tarif, double time, double price, double qty, double coeff, double prem, double summa = 0)
{
    PieceOperation op;
    op.operTarif = tarif;
    op.normTime = time;
    op.price = price;
    op.howManyAccepted = qty;
    op.coeff = coeff;
    op.premPercent = prem;
    op.summa = summa;
    return op;
}

// Each case is the operation after one field was changed, together with the values the rule must
// leave behind. A field the change does not reach has to keep its old value, so all five results
// are compared each time.
TEST(PieceOrderRules, EachChangedFieldFlowsThroughRateSumAndPremium)
{
    struct Case
    {
        const char *what;
        PieceOperation before;
        PieceField changed;
        double price, normHour, summa, summaPrem, coeff;
    };
    // In the first case 120 x 0.5 gives the rate 60, 60 x 10 x 1.2 the sum 720, and 25 per cent of
    // it 180; the hours stay 0, as a tariff does not touch them. Changing the time also gives the
    // hours, 10 x 0.5 = 5. In the premium case rate and quantity are 0, yet the sum stays 1000,
    // because a new percentage works on the sum as it stands.
    const Case cases[] = {
        {"a tariff flows through rate, sum and premium", poOp(120, 0.5, 0, 10, 1.2, 25), PieceField::OperTarif, 60, 0,
         720, 180, 1.2},
        {"the time gives the rate and the standard hours", poOp(120, 0.5, 0, 10, 1.2, 25), PieceField::NormTime, 60, 5,
         720, 180, 1.2},
        {"a tariff of 0 keeps the rate", poOp(0, 0.5, 60, 10, 1, 0, 600), PieceField::OperTarif, 60, 0, 600, 0, 1},
        {"a time without a tariff keeps the rate", poOp(0, 0.5, 70, 10, 1, 0, 700), PieceField::NormTime, 70, 5, 700, 0,
         1},
        {"a coefficient of 0 becomes 1", poOp(0, 0, 60, 10, 0, 0), PieceField::Coeff, 60, 0, 600, 0, 1},
        {"the quantity gives hours and sum", poOp(0, 0.5, 60, 4, 1, 10), PieceField::HowManyAccepted, 60, 2, 240, 24,
         1},
        {"the premium of the sum", poOp(0, 0, 0, 0, 1, 30, 1000), PieceField::PremPercent, 0, 0, 1000, 300, 1},
        // 0.125 x 100 is 12.5, an even kopeck: 0.125 x 1 at 0.01 per cent.
        {"halves go to the even kopeck", poOp(0, 0, 0.125, 1, 1, 0), PieceField::Price, 0.125, 0, 0.12, 0, 1},
        {"halves go to the even kopeck upwards", poOp(0, 0, 0.135, 1, 1, 0), PieceField::Price, 0.135, 0, 0.14, 0, 1},
    };
    // The case's description is added to every check, since the line number is the same for all of
    // them.
    for (const Case &c : cases) {
        const PieceOperation after = ApplyPieceRule(c.before, c.changed);
        EXPECT_DOUBLE_EQ(after.price, c.price) << c.what;
        EXPECT_DOUBLE_EQ(after.normHour, c.normHour) << c.what;
        EXPECT_DOUBLE_EQ(after.summa, c.summa) << c.what;
        EXPECT_DOUBLE_EQ(after.summaPrem, c.summaPrem) << c.what;
        EXPECT_DOUBLE_EQ(after.coeff, c.coeff) << c.what;
    }
}

// An empty start gets coefficient 1 and the order's premium of 30; code 2 goes to individual
// orders, and a brigade's operation keeps 0. Values already given win over all of these, as the
// last start shows.
TEST(PieceOrderRules, ANewOperationTakesTheOrdersPremiumAndTheIndividualCode)
{
    const payroll::PieceOperationStart individual = payroll::NewPieceOperation({}, 30, true);
    EXPECT_EQ(individual.coeff, 1);
    EXPECT_EQ(individual.premPercent, 30);
    EXPECT_EQ(individual.codePay, 2);
    const payroll::PieceOperationStart brigade = payroll::NewPieceOperation({}, 30, false);
    EXPECT_EQ(brigade.codePay, 0);
    const payroll::PieceOperationStart given = payroll::NewPieceOperation({1.5, 10, 3}, 30, true);
    EXPECT_EQ(given.coeff, 1.5);
    EXPECT_EQ(given.premPercent, 10);
    EXPECT_EQ(given.codePay, 3);
}

// Two digits of account and two of sub-account are joined with a slash, 00 is dropped, and a bare
// account passes as it is. Text that is not digits gives no value at all, which a caller can tell
// from an empty account.
TEST(PieceOrderRules, TheDebitColumnBecomesAnAccount)
{
    EXPECT_EQ(payroll::PieceOrderDebit(QStringLiteral("2001")), QStringLiteral("20/01"));
    EXPECT_EQ(payroll::PieceOrderDebit(QStringLiteral("2000")), QStringLiteral("20"));
    EXPECT_EQ(payroll::PieceOrderDebit(QStringLiteral("20")), QStringLiteral("20"));
    EXPECT_EQ(payroll::PieceOrderDebit(QStringLiteral("20x1")), std::nullopt);
}

// Fixture for the two order cards. Tests open a card through the document factory, as a journal
// would, type into its queries and then read the tables directly, so that what the card shows and
// what is stored are checked apart.
class PieceOrderTest : public payrolltest::PayrollTest
{
protected:
    void SetUp() override
    {
        PayrollTest::SetUp();
        // Made after the base set-up and released before the base tear-down, so the catalogue
        // lives within the time the base fixture is ready.
        m_catalogue = std::make_unique<views::TRefModule>();
        ui::DialogService::instance().setAnswerer(&answerer);
        // The working range is the whole current month. The digits 01 in the format are copied as
        // they stand, which gives the first day; the last day is reached by going a month on from
        // the first and one day back.
        shell::StoreVars->SetStartDate(QDate::currentDate().toString(QStringLiteral("01.MM.yyyy")));
        shell::StoreVars->SetStopDate(QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1)
                                          .addMonths(1)
                                          .addDays(-1)
                                          .toString(QStringLiteral("dd.MM.yyyy")));
        // Keys of the two demo orders, looked up by number so that the tests do not depend on how
        // keys were given out.
        individual = selectOne(QStringLiteral("select CDDOCUM from DOCUMREF where DOCNUMBER = '467И-1'")).toInt();
        brigade = selectOne(QStringLiteral("select CDDOCUM from DOCUMREF where DOCNUMBER = '467Б-1'")).toInt();
    }

    // Takes things down from the outside in: journal, cards, whatever events they left behind, and
    // then the catalogue. The document types are unregistered after the last card has gone, and
    // the base fixture comes last.
    void TearDown() override
    {
        m_journal.reset();
        for (views::TViewForm *form : viewstest::openForms())
            delete form;
        viewstest::processEvents();
        m_catalogue.reset();
        payroll::UnregisterPieceOrders();
        payroll::UnregisterPieceLoads();
        PayrollTest::TearDown();
    }

    // First open form of the wanted card type, or null. With two cards of one type open it cannot
    // tell them apart, so tests that open the same type again delete the earlier form before.
    template <class F>
    static F *card()
    {
        for (views::TViewForm *form : viewstest::openForms())
            if (auto *c = qobject_cast<F *>(form))
                return c;
        return nullptr;
    }

    // Opens a stored order by key, or a new one for key -1, and returns the card now on screen.
    // Null comes back when the factory makes no document or no such card is open; a key without a
    // header throws instead.
    template <class F>
    F *open(int type, int key, bool fromJournal = false)
    {
        views::ViewPtr<views::TDocument> doc = views::DocumentFactory().CreateDocument(type, type, key);
        if (!doc)
            return nullptr;
        // The document gets a bare pointer to its journal, so the fixture owns the list and keeps
        // it alive after this function returns. Another call replaces the list, so the card of the
        // former one should be closed by then.
        if (fromJournal) {
            m_journal = views::TView::make<views::TDocumentList>(QString(), type);
            doc->setOwnerList(m_journal.get());
        }
        // Show takes the document over, which leaves doc empty. That is why the card is looked up
        // among the open forms afterwards.
        views::TView::Show(std::move(doc));
        viewstest::processEvents();
        return card<F>();
    }

    // Gives a field as a reference, so that tests can read and set it in one expression. The name
    // must be one of the query's fields, as the result is not checked.
    static data::Field &F(controls::TKivQuery *q, const char *name) { return *q->FieldByName(QLatin1String(name)); }

    static void addOperation(payroll::TPieceOrderForm *c, double tarif, double time, double qty)
    {
        c->ListQ->Append();
        F(c->ListQ, "HOWMANYACCEPTED").setAsFloat(qty);
        F(c->ListQ, "NORMTIME").setAsFloat(time);
        F(c->ListQ, "OPERTARIF").setAsFloat(tarif);
        F(c->ListQ, "CDKINDOFPAY").setAsInteger(8860);
        c->ListQ->Post();
    }

    // Enters one member the way the grid does: append, fill, post. The post is what writes the
    // row, and on a new order the header with it, so the header fields have to be set before the
    // first call.
    static void addMember(payroll::TBrigNarForm *c, int employee, double hours, double ktu, double tarif, bool lead)
    {
        c->BrigListQ->Append();
        F(c->BrigListQ, "CDCLIENT").setAsInteger(employee);
        F(c->BrigListQ, "HOURS").setAsFloat(hours);
        F(c->BrigListQ, "KTU").setAsFloat(ktu);
        F(c->BrigListQ, "TARIF").setAsFloat(tarif);
        F(c->BrigListQ, "SIGNBRIGADIR").setAsInteger(lead ? 1 : 0);
        c->BrigListQ->Post();
    }

    // "employee:sum:hours" of an order's members by key.
    QStringList shares(int order)
    {
        // Read through a query of its own, not through the card, so the figures are those stored.
        // Key order is the order in which the members were added.
        data::Query q(db());
        q.setSQL(QStringLiteral("select CDCLIENT, SUMMA, NORMHOUR from BRIGLIST where CDDOCUM = %1 order by CDBRIGLIST")
                     .arg(order));
        q.Open();
        QStringList out;
        for (; !q.Eof(); q.Next())
            out << QStringLiteral("%1:%2:%3")
                       .arg(q.Fields(0)->AsInteger())
                       .arg(q.Fields(1)->AsFloat(), 0, 'g', 12)
                       .arg(q.Fields(2)->AsFloat(), 0, 'g', 12);
        return out;
    }

    // Key of the demo individual order, employee 8863 in workshop 8860.
    int individual = 0;
    // Key of the demo brigade order, with members 8863 and 8864.
    int brigade = 0;
    ui::ScriptedAnswerer answerer;

private:
    // Journal of the card opened last with fromJournal; null when no test step asked for one.
    views::ViewPtr<views::TDocumentList> m_journal;
    std::unique_ptr<views::TRefModule> m_catalogue;
};

// The two documents are created but not shown, so they belong to the local pointers and go at the
// end of the test. Both types carry the same view name, that of the individual order.
TEST_F(PieceOrderTest, BothTypesAreRegisteredUnderOneViewName)
{
    for (int type : {170, 171})
        EXPECT_TRUE(views::DocumentFactory().IsRegistered(type)) << type;
    for (const char *name :
         {"LoadBrigNarFromFile", "LoadPayRollNaradFromFile", "LoadPayRollMiscFromFile", "LoadPayATZFromFile"})
        EXPECT_TRUE(views::TEntryPoints::instance().HasCall(QLatin1String(name))) << name;
    views::ViewPtr<views::TDocument> a = views::DocumentFactory().CreateDocument(170, 170, individual);
    views::ViewPtr<views::TDocument> b = views::DocumentFactory().CreateDocument(171, 171, brigade);
    EXPECT_EQ(a->ViewName(), QStringLiteral("Индивидуальный сдельный наряд."));
    EXPECT_EQ(b->ViewName(), a->ViewName());
    // TearDown makes this call once more, so unregistering has to bear being repeated.
    payroll::UnregisterPieceOrders();
    EXPECT_FALSE(views::DocumentFactory().IsRegistered(170));
}

// A stored order must come up with the values it was saved with. Its workshop is locked from the
// start, unlike that of a new order, and the save button is off because nothing has been typed.
TEST_F(PieceOrderTest, TheDemoIndividualOrderOpensWithItsEmployeeAndLockedWorkshop)
{
    auto *c = open<payroll::TIndividNarForm>(170, individual);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(F(c->CardQ, "CDCLIENT").AsInteger(), 8863);
    EXPECT_EQ(F(c->CardQ, "CDEMPLOYEEMOVE").AsInteger(), 8863);
    EXPECT_FALSE(F(c->CardQ, "STAFFPOST").AsString().isEmpty());
    EXPECT_DOUBLE_EQ(F(c->CardQ, "SUMMADOCUM").AsFloat(), 1920);
    EXPECT_EQ(c->ListQ->RecordCount(), 2);
    EXPECT_FALSE(c->cdClientSelfKivDBRE->GetEnabled());
    // Opening recomputes nothing: the stored premium of the first operation stays.
    c->ListQ->First();
    EXPECT_DOUBLE_EQ(F(c->ListQ, "SUMMAPREM").AsFloat(), 216);
    EXPECT_FALSE(c->SaveBtn->isEnabled());
    // The cost account is chosen among the workshop's on the order's date; the
    // analytic comes with it.
    EXPECT_EQ(c->DebetC->Items().Find(QStringLiteral("cdClientSelf"))->Evaluate().toInt(), 8860);
    EXPECT_EQ(c->DebetC->Items().Find(QStringLiteral("FromDate"))->Evaluate(),
              c->DebetC->Items().Find(QStringLiteral("ToDate"))->Evaluate());
    EXPECT_TRUE(c->DebetC->FieldList().contains(QStringLiteral("DEBET_ANL=Analytic")));
}

// Follows a new order from its first defaults to its stored total. It starts on the firm 1010 with
// the workshop open to choice, and locks the workshop once an operation is posted.
TEST_F(PieceOrderTest, ANewIndividualOrderStartsItsOperationsAndSavesItsTotal)
{
    auto *c = open<payroll::TIndividNarForm>(170, -1, true);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(F(c->CardQ, "CDSIGNDOCUM").AsInteger(), 170);
    EXPECT_EQ(F(c->CardQ, "CDCLIENTSELF").AsInteger(), 1010);
    EXPECT_TRUE(c->cdClientSelfKivDBRE->GetEnabled());
    F(c->CardQ, "CDCLIENTSELF").setAsInteger(8860);
    F(c->CardQ, "CDCLIENT").setAsInteger(8863);
    F(c->CardQ, "CDEMPLOYEEMOVE").setAsInteger(8863);
    F(c->CardQ, "DOCNUMBER").setAsString(QStringLiteral("И-7"));
    // Has to be set before the operation is appended, because the operation copies the order's
    // percentage when it starts.
    F(c->CardQ, "CUSTOM_PERCENT").setAsFloat(30);
    c->ListQ->Append();
    EXPECT_EQ(F(c->ListQ, "COEFF").AsFloat(), 1);
    EXPECT_EQ(F(c->ListQ, "PREMPERCENT").AsFloat(), 30);
    EXPECT_EQ(F(c->ListQ, "INT_CODEPAY").AsInteger(), 2);
    EXPECT_EQ(F(c->ListQ, "CDKINDOFPAY").AsInteger(), 8860);
    // Quantity and time alone give no sum, as there is no rate yet. The tariff then brings it all
    // together: 120 x 0.5 = 60, 60 x 10 x 1 = 600, and 30 per cent of that is 180.
    F(c->ListQ, "HOWMANYACCEPTED").setAsFloat(10);
    F(c->ListQ, "NORMTIME").setAsFloat(0.5);
    F(c->ListQ, "OPERTARIF").setAsFloat(120);
    EXPECT_DOUBLE_EQ(F(c->ListQ, "SUMMA").AsFloat(), 600);
    EXPECT_DOUBLE_EQ(F(c->ListQ, "SUMMAPREM").AsFloat(), 180);
    c->ListQ->Post();
    // The first operation took its header along.
    const int key = c->DocumentKey();
    EXPECT_EQ(count(QStringLiteral("select CDDOCUM from DOCUMREF where CDDOCUM = %1").arg(key)), 1);
    EXPECT_FALSE(c->cdClientSelfKivDBRE->GetEnabled());
    c->RecalcBtn->click();
    viewstest::processEvents();
    // The card is fetched anew once the events have run, so the checks below read the one that is
    // open now.
    c = card<payroll::TIndividNarForm>();
    EXPECT_DOUBLE_EQ(F(c->CardQ, "SUMMADOCUM").AsFloat(), 600);
    // The single member of an individual order gets the whole sum, and the hours 10 x 0.5 = 5.
    EXPECT_EQ(shares(key), QStringList{QStringLiteral("8863:600:5")});
}

// Members of a brigade are written as they are posted and deleted as they are removed, without
// waiting for the save button. The order's header has to exist by then, so the first member brings
// it along.
TEST_F(PieceOrderTest, AMemberOfANewBrigadeOrderWritesItsHeaderAndIsDeletedAtOnce)
{
    auto *c = open<payroll::TBrigNarForm>(171, -1, true);
    ASSERT_NE(c, nullptr);
    // Counted after the card is open, so the one header more below comes from the member and not
    // from opening.
    const int before = count(QStringLiteral("select CDDOCUM from DOCUMREF where CDSIGNDOCUM = 171"));
    F(c->CardQ, "CDCLIENTSELF").setAsInteger(8860);
    F(c->CardQ, "DOCNUMBER").setAsString(QStringLiteral("Б-7"));
    F(c->CardQ, "CDCALC").setAsInteger(1);
    addMember(c, 8863, 100, 1.5, 150, true);
    const int key = c->DocumentKey();
    EXPECT_EQ(count(QStringLiteral("select CDDOCUM from DOCUMREF where CDSIGNDOCUM = 171")), before + 1);
    EXPECT_EQ(count(QStringLiteral("select CDBRIGLIST from BRIGLIST where CDDOCUM = %1").arg(key)), 1);
    EXPECT_FALSE(c->cdClientSelfKivDBRE->GetEnabled());
    addMember(c, 8864, 100, 1, 150, false);
    addMember(c, 7701, 10, 1, 100, false);
    // The third member is the last row and was added just for this; two rows must remain in the
    // table, not just in the grid.
    c->BrigListQ->Last();
    c->BrigListQ->Delete();
    EXPECT_EQ(count(QStringLiteral("select CDBRIGLIST from BRIGLIST where CDDOCUM = %1").arg(key)), 2);
    // Closing without saving leaves what was written at once and no orphan.
    answerer.answer(ui::Button::No);
    EXPECT_TRUE(c->CanClose());
    EXPECT_EQ(count(QStringLiteral("select B.CDBRIGLIST from BRIGLIST B left join DOCUMREF D on D.CDDOCUM = "
                                   "B.CDDOCUM where D.CDDOCUM is null")),
              0);
}

// Checks how the order's sum and hours are divided, first as stored under system 1 and then after
// system 2 is chosen and saved. Both times the shares add up to 42850 and 290 hours.
TEST_F(PieceOrderTest, TheSystemIsSavedAndSharesTheTotalsAmongTheMembers)
{
    auto *c = open<payroll::TBrigNarForm>(171, brigade);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(F(c->CardQ, "CDCALC").AsInteger(), 1);
    EXPECT_EQ(c->BrigListQ->RecordCount(), 2);
    EXPECT_DOUBLE_EQ(F(c->CardQ, "SUMMADOCUM").AsFloat(), 42850);
    // By KTU: 150 x 160 x 1.2 = 28800 against 140 x 150 x 1 = 21000; the
    // brigadier takes the kopecks.
    EXPECT_EQ(shares(brigade),
              (QStringList{QStringLiteral("8863:24780.72:167.71"), QStringLiteral("8864:18069.28:122.29")}));
    c->CardQ->Edit();
    F(c->CardQ, "CDCALC").setAsInteger(2);
    c->SaveBtnClick();
    viewstest::processEvents();
    // By hours only: 24000 against 21000.
    EXPECT_EQ(shares(brigade),
              (QStringList{QStringLiteral("8863:22853.33:154.67"), QStringLiteral("8864:19996.67:135.33")}));
    // The old card has to go first, or card() could return it again and the system would be read
    // from its memory instead of the database.
    for (views::TViewForm *form : viewstest::openForms())
        delete form;
    c = open<payroll::TBrigNarForm>(171, brigade);
    EXPECT_EQ(F(c->CardQ, "CDCALC").AsInteger(), 2);
}

// The names on the cards come from other tables. When a referred row is missing, the order must
// still open under its own key and number; a key that has no header is the one case that is
// refused.
TEST_F(PieceOrderTest, AnOrderWhoseNamesDoNotJoinOpensAsItselfAndAMissingKeyIsSaid)
{
    // An unknown system, no brigadier; an individual order without its member.
    asOwner(QStringLiteral("update DOCUMREF set CDCALC = 99, CDCLIENT = 0 where CDDOCUM = %1").arg(brigade));
    asOwner(QStringLiteral("delete from BRIGLIST where CDDOCUM = %1").arg(individual));
    auto *b = open<payroll::TBrigNarForm>(171, brigade);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(F(b->CardQ, "DOCNUMBER").AsString(), QStringLiteral("467Б-1"));
    EXPECT_EQ(b->DocumentKey(), brigade);
    auto *i = open<payroll::TIndividNarForm>(170, individual);
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(F(i->CardQ, "DOCNUMBER").AsString(), QStringLiteral("467И-1"));
    // Saving the individual order gives it its member again.
    i->CardQ->Edit();
    F(i->CardQ, "CDCLIENT").setAsInteger(8863);
    F(i->CardQ, "CDEMPLOYEEMOVE").setAsInteger(8863);
    i->SaveBtnClick();
    // The new member takes the order's whole sum of 1920 and all 13 hours.
    EXPECT_EQ(shares(individual), QStringList{QStringLiteral("8863:1920:13")});
    // Two orders, as before: the save changed the existing header and did not add another.
    EXPECT_EQ(count(QStringLiteral("select CDDOCUM from DOCUMREF where DOCNUMBER like '467%'")), 2);

    // Opening ends in an exception, so reaching the next statement is itself the failure. The text
    // names the key that was asked for.
    try {
        open<payroll::TIndividNarForm>(170, 999999);
        ADD_FAILURE() << "opened a key without its header";
    } catch (const rtl::Error &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Нет документа с кодом 999999"));
    }
}

// An order just opened, stored or new from its journal, has nothing of the
// user's to save: closing it asks nothing, and its save commands are off
// until something is typed.
TEST_F(PieceOrderTest, AnOrderJustOpenedClosesWithoutAQuestion)
{
    // Key -1 stands for a new order, which is opened with its journal; the two stored ones are
    // opened without.
    const struct
    {
        int type;
        int key;
    } cases[] = {{170, individual}, {171, brigade}, {170, -1}, {171, -1}};
    for (const auto &c : cases) {
        // The two cards are different types, so one branch is cast to their common base; the other
        // then converts by itself.
        payroll::TPieceOrderForm *card =
            c.type == 170
                ? static_cast<payroll::TPieceOrderForm *>(open<payroll::TIndividNarForm>(c.type, c.key, c.key == -1))
                : open<payroll::TBrigNarForm>(c.type, c.key, c.key == -1);
        ASSERT_NE(card, nullptr) << c.type << "/" << c.key;
        payrolltest::expectNothingToSaveUntilTyped(*card, answerer, "DOCNUMBER", QStringLiteral("Н-9"),
                                                   std::to_string(c.type) + "/" + std::to_string(c.key));
        // Drops the number the helper typed, so that the card has no open edit when it is deleted.
        card->CardQ->Cancel();
        // Types 170 and 171 both come twice in the table. The form must be gone before the next
        // round, since card() returns the first match.
        for (views::TViewForm *form : viewstest::openForms())
            delete form;
        viewstest::processEvents();
    }
}

// An appointment belongs to one employee, so choosing another clears it to 0 instead of leaving
// the old one's. The same unsaved change then serves for the closing question.
TEST_F(PieceOrderTest, ChangingTheEmployeeDropsTheAppointmentAndTheCloseQuestionCanCancel)
{
    auto *c = open<payroll::TIndividNarForm>(170, individual);
    ASSERT_NE(c, nullptr);
    c->CardQ->Edit();
    F(c->CardQ, "CDCLIENT").setAsInteger(8864);
    EXPECT_EQ(F(c->CardQ, "CDEMPLOYEEMOVE").AsInteger(), 0);
    // Cancel keeps the card open with its change, so the question can be asked again. No lets it
    // close, and the table still has employee 8863.
    answerer.answer(ui::Button::Cancel);
    EXPECT_FALSE(c->CanClose());
    answerer.answer(ui::Button::No);
    EXPECT_TRUE(c->CanClose());
    EXPECT_EQ(selectOne(QStringLiteral("select CDCLIENT from DOCUMREF where CDDOCUM = %1").arg(individual)).toInt(),
              8863);
    EXPECT_EQ(answerer.messageTexts().value(0), QStringLiteral("Сохранить изменения?"));
}

} // namespace
