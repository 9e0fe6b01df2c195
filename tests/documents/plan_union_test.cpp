/*
 * Tests combined plans: the card that gathers member plans of one type, and the list that shows
 * the members' lines beside the combined plan's own unconfirmed ones. Membership is a DocumLink
 * row of kind 8 from the member to the combined plan, so adding or removing a member leaves the
 * plan itself alone. The unconfirmed lines are MoveList rows of the combined plan. Tests set up
 * extra plans by SQL, act through the card or the list, and check the screen and the tables.
 */
#include "controls/kiv_db_grid.h"
#include "documents/plan_document.h"
#include "documents/plan_f.h"
#include "documents/plan_union_f.h"
#include "documents/plan_union_move_f.h"
#include "platform/ui/guarded.h"
#include "platform/ui/view_notify.h"
#include "tests/documents/plan_fixture.h"
#include "tests/support/error_box_hook.h"
#include "views/kiv_sql_list_form.h"

namespace documentstest {
namespace {

using documents::TPlanF;
using documents::TPlanUnionF;
using documents::TPlanUnionMoveF;

class PlanUnionTest : public PlanFixture
{
protected:
    // Writes just the DocumRef row, with no lines and no MoveOrderRef row; a test that needs more
    // adds it. Returns the key it was given.
    int newPlan(int key, int type, int firm, int state, const QString &number)
    {
        asOwner(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, cdSignState, DocNumber, DocDate, "
                               "cdClientSelf, cdClient, cdClientUser, cdClientEmployeeComplete) values (%1, %2, %3, "
                               "'%4', cast('TODAY' as date), %5, 0, 1101, 1101)")
                    .arg(key)
                    .arg(type)
                    .arg(state)
                    .arg(number)
                    .arg(firm));
        return key;
    }

    // Opens the list through its named entry point, the way other parts of the program reach it,
    // instead of making the view directly.
    TPlanUnionMoveF *openList(int plan)
    {
        views::TEntryPoints::instance().Invoke(QStringLiteral("ShowPlanUnionMove"), {plan});
        viewstest::processEvents();
        return find<TPlanUnionMoveF>();
    }

    // Counts the lines stored under the combined plan's own key. The members' lines stand under
    // the members' keys and are not included.
    int unconfirmed(int plan)
    {
        return selectOne(QStringLiteral("select count(*) from MoveList where cdDocum = %1").arg(plan)).toInt();
    }
};

// Counts the data-saved notifications a window receives.
class SavedListener : public QObject
{
public:
    // The type is checked before the cast, as the filter sees every event of the window. Returning
    // false lets the window handle the event as usual.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == ui::ViewNotifyEvent::eventType()
            && static_cast<ui::ViewNotifyEvent *>(event)->code() == views::kNotifySaved)
            ++saved;
        return false;
    }
    int saved = 0;
};

// A view that is none of the combined plan kinds but builds their real card, so that the card has
// to refuse it.
class StrangeUnion : public views::TDocument
{
public:
    using TDocument::TDocument;
    QString ViewName() const override { return QStringLiteral("Карточка: чужой объединенный план"); }

protected:
    std::unique_ptr<views::TViewForm> FormClass() override { return std::make_unique<TPlanUnionF>(); }
};

// Each combined type takes members of the plain type one below it: 141 takes 140, 143 takes 142
// and 147 takes 146.
TEST_F(PlanUnionTest, EachKindHasItsCaptionAndAStrangeViewIsRefused)
{
    const struct
    {
        int type;
        const char *caption;
        int member;
    } cases[] = {{141, "План закупок объединенный", 140},
                 {143, "План изготовлений объединенный", 142},
                 {147, "План продаж объединенный", 146}};
    for (const auto &c : cases) {
        TPlanUnionF *card = open<TPlanUnionF>(c.type, -1, true);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(card->Kind().memberType, c.member);
        EXPECT_EQ(F(card->CardQ, "CDSIGNDOCUM").AsInteger(), c.type);
        EXPECT_EQ(F(card->CardQ, "CDCLIENTSELF").AsInteger(), m_journal->cdClientSelf());
        delete card;
        viewstest::processEvents();
    }
    try {
        views::TView::Show(views::TDocument::Create<StrangeUnion>(0, kCombinedSales));
        ADD_FAILURE() << "opened";
    } catch (const std::exception &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Неправильный тип объединенного плана"));
    }
    viewstest::processEvents();
}

// Of the four plans made here only the department's one fits; the others fail by state, firm or
// type, one condition each. The demo's own ПП-1 is offered as well.
TEST_F(PlanUnionTest, TheOfferHoldsTheFirmsFreeFinishedPlansOfTheMemberTypeAndAnAddedOneLeavesIt)
{
    newPlan(87950, 146, 4032, 60, QStringLiteral("ПП-цех"));      // a department's: offered
    newPlan(87951, 146, 1010, 100, QStringLiteral("ПП-пред"));    // preliminary: not offered
    newPlan(87952, 146, 1011, 60, QStringLiteral("ПП-другая"));   // another firm's: not offered
    newPlan(87953, 140, 1010, 60, QStringLiteral("ПЗ-закончен")); // another type: not offered
    TPlanUnionF *card = open<TPlanUnionF>(147, kCombinedSales);
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(card->ListQ->RecordCount(), 1);
    EXPECT_EQ(F(card->ListQ, "CDDOCUM").AsInteger(), kMemberPlan);
    // Queued before AddMember, which opens the list modally.
    chooseFromList(kSalesPlan);
    card->AddMember();
    // The member 8791 is missing from the offer, as it already belongs to this combined plan.
    EXPECT_EQ(offered, (std::set<int>{kSalesPlan, 87950}));
    ASSERT_EQ(card->ListQ->RecordCount(), 2);
    EXPECT_EQ(F(card->ListQ, "DOCNUMBER").AsString(), QStringLiteral("ПП-1"));
    ASSERT_TRUE(card->Save());
    EXPECT_EQ(number(QStringLiteral("select count(*) from DocumLink where cdDocumTo = %1 and cdSignLink = 8")
                         .arg(kCombinedSales)),
              2);
    // Key 0 cancels the list, so this round only records the offer: 8790 has left it and the card
    // still has 2 members.
    chooseFromList(0);
    card->AddMember();
    EXPECT_EQ(offered, (std::set<int>{87950}));
    EXPECT_EQ(card->ListQ->RecordCount(), 2);
    // Removing a member removes only the link.
    card->ListQ->Locate(QStringLiteral("CDDOCUM"), kSalesPlan);
    card->ListQ->Delete();
    ASSERT_TRUE(card->Save());
    EXPECT_EQ(number(QStringLiteral("select count(*) from DocumRef where cdDocum = %1").arg(kSalesPlan)), 1);
    EXPECT_EQ(card->ListQ->RecordCount(), 1);
}

// All plain plan types share one card class, so the form alone does not prove that the right kind
// was opened; the class of its view does.
TEST_F(PlanUnionTest, AMemberOfACombinedManufacturingPlanOpensAManufacturingPlanCard)
{
    newPlan(87960, 143, 1010, 100, QStringLiteral("ПИО-1"));
    newPlan(87961, 142, 1010, 60, QStringLiteral("ПИ-1"));
    // OrderOptions 0 keeps the member's card from asking its period, for which no answer is
    // queued.
    asOwner(QStringLiteral("insert into MoveOrderRef (cdDocum, OrderOptions) values (87961, 0)"));
    asOwner(QStringLiteral("insert into DocumLink (cdDocumFrom, cdDocumTo, cdSignLink) values (87961, 87960, 8)"));
    TPlanUnionF *card = open<TPlanUnionF>(143, 87960);
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(card->ListQ->RecordCount(), 1);
    card->OpenMember();
    viewstest::processEvents();
    TPlanF *member = find<TPlanF>(87961);
    ASSERT_NE(member, nullptr);
    EXPECT_NE(dynamic_cast<documents::TPlanCreate *>(member->View()), nullptr);
    EXPECT_EQ(member->windowTitle(), QStringLiteral("План изготовлений"));
    // Opening the member neither adds nor removes a link.
    EXPECT_EQ(number(QStringLiteral("select count(*) from DocumLink where cdDocumTo = 87960")), 1);
}

// Plan 8791 is already in 8793. The offer would not show it, so the test puts it in directly to
// prove that the save refuses it too.
TEST_F(PlanUnionTest, ThePlanIsInOneCombinedPlanOnly)
{
    const ui::ErrorBoxHook hook;
    newPlan(87970, 147, 1010, 100, QStringLiteral("ППО-2"));
    TPlanUnionF *card = open<TPlanUnionF>(147, 87970);
    ASSERT_NE(card, nullptr);
    // A member of another combined plan, added past the offer.
    {
        // Lines can be inserted only under a permit. The scope ends with this block, so the permit
        // is gone again before Save.
        const documents::InsertPermit::Scope scope(card->LineInsertAllowed);
        card->ListQ->Append();
        F(card->ListQ, "CDDOCUM").setAsInteger(kMemberPlan);
        card->ListQ->Post();
    }
    EXPECT_FALSE(card->Save());
    // The refused line stays on the card as an unsaved change, while the database has no link.
    EXPECT_EQ(card->ListQ->RecordCount(), 1);
    EXPECT_TRUE(card->IsModified());
    EXPECT_EQ(number(QStringLiteral("select count(*) from DocumLink where cdDocumTo = 87970")), 0);
}

// Fills the unconfirmed lines with what the members hold above their wanted quantities. 10 against
// 7 wanted gives a line of 3; 5 against 5 gives none.
TEST_F(PlanUnionTest, TheFillTakesWhatTheMembersHoldAboveTheirWantedQuantities)
{
    TPlanUnionMoveF *list = openList(kCombinedSales);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Объединенный список плана"));
    ASSERT_EQ(list->ListQ->RecordCount(), 2); // 10 of 7 wanted, 5 of 5
    EXPECT_EQ(list->UnprovedQ->RecordCount(), 0);
    list->FillUnprovedBtnClick();
    EXPECT_TRUE(answerer.messages().empty()); // nothing to replace: no question
    ASSERT_EQ(list->UnprovedQ->RecordCount(), 1);
    EXPECT_EQ(F(list->UnprovedQ, "CDMAIN").AsInteger(), 10001);
    EXPECT_DOUBLE_EQ(F(list->UnprovedQ, "HOWMANYVISIBLE").AsFloat(), 3.0);
    EXPECT_EQ(F(list->UnprovedQ, "CDCLIENTNEED").AsInteger(), 0);
    // The fill stores its lines itself: nothing is left to save, and the row is already in the
    // table.
    EXPECT_FALSE(list->IsModified());
    EXPECT_EQ(unconfirmed(kCombinedSales), 1);
    // The members' lines are theirs.
    ui::guarded([&] { list->ListQ->Append(); }, list);
    // The upper list refuses a direct insert, so it still has the 2 lines of the members.
    EXPECT_EQ(list->ListQ->RecordCount(), 2);
}

// When lines exist the fill asks first. No keeps the line made by hand; Yes removes it, in the
// database too, and puts the computed one in its place.
TEST_F(PlanUnionTest, ARefillReplacesHandMadeLinesOnlyAfterItsQuestion)
{
    TPlanUnionMoveF *list = openList(kCombinedSales);
    ASSERT_NE(list, nullptr);
    goods.chosen = 10005;
    list->NewUnprovedLine();
    ASSERT_EQ(list->UnprovedQ->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(F(list->UnprovedQ, "HOWMANYVISIBLE").AsFloat(), 1.0);
    // Saved first, so the question is put for a line that is already stored.
    list->SaveBtnClick();
    EXPECT_EQ(unconfirmed(kCombinedSales), 1);
    answerer.answer(ui::Button::No);
    list->FillUnprovedBtnClick();
    ASSERT_EQ(answerer.messages().size(), 1u);
    EXPECT_EQ(answerer.messages().back().text,
              QStringLiteral("Список неподтвержденных закупок заполнен. Желаете перезаполнить его?"));
    EXPECT_EQ(F(list->UnprovedQ, "CDMAIN").AsInteger(), 10005);
    answerer.answer(ui::Button::Yes);
    list->FillUnprovedBtnClick();
    ASSERT_EQ(list->UnprovedQ->RecordCount(), 1);
    EXPECT_EQ(F(list->UnprovedQ, "CDMAIN").AsInteger(), 10001);
    EXPECT_EQ(
        number(
            QStringLiteral("select count(*) from MoveList where cdDocum = %1 and cdMain = 10005").arg(kCombinedSales)),
        0);
}

// The trigger fails the insert of item 10001, the line the fill would compute, and lets other
// items through. The old line of item 10005 must then still be in the table and on the screen, so
// removing and refilling succeed or fail together.
TEST_F(PlanUnionTest, AFailingFillKeepsTheOldLines)
{
    const ui::ErrorBoxHook hook;
    TPlanUnionMoveF *list = openList(kCombinedSales);
    ASSERT_NE(list, nullptr);
    goods.chosen = 10005;
    list->NewUnprovedLine();
    list->SaveBtnClick();
    // Made only after the line by hand is saved, so that nothing but the fill can meet the
    // trigger.
    asOwner(QStringLiteral("create exception E_FILL_TEST 'Заполнение запрещено'"));
    asOwner(QStringLiteral("create trigger FILL_TEST_BI for MoveList before insert as begin "
                           "if (new.cdDocum = %1 and new.cdMain = 10001) then exception E_FILL_TEST; end")
                .arg(kCombinedSales));
    asOwner(QStringLiteral("grant usage on exception E_FILL_TEST to trigger FILL_TEST_BI"));
    answerer.answer(ui::Button::Yes);
    list->FillUnprovedBtnClick();
    EXPECT_TRUE(answerer.messageTexts().join(QLatin1Char('\n')).contains(QStringLiteral("Заполнение запрещено")))
        << answerer.messageTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(
        number(
            QStringLiteral("select count(*) from MoveList where cdDocum = %1 and cdMain = 10005").arg(kCombinedSales)),
        1);
    ASSERT_EQ(list->UnprovedQ->RecordCount(), 1);
    EXPECT_EQ(F(list->UnprovedQ, "CDMAIN").AsInteger(), 10005);
    // The list shows the stored state again, with no half-done fill waiting to be saved.
    EXPECT_FALSE(list->IsModified());
}

// Saving in the list must reach other open windows, here the card of the same combined plan, and
// reach it once.
TEST_F(PlanUnionTest, SavingTheListTellsTheOpenWindows)
{
    TPlanUnionMoveF *list = openList(kCombinedSales);
    ASSERT_NE(list, nullptr);
    TPlanUnionF *card = open<TPlanUnionF>(147, kCombinedSales);
    ASSERT_NE(card, nullptr);
    SavedListener heard;
    // Installed after the card has opened, so notices from its opening are not counted.
    card->installEventFilter(&heard);
    goods.chosen = 10006;
    list->NewUnprovedLine();
    list->SaveBtnClick();
    // Runs the pending events, so a notice that was posted and not sent at once has arrived before
    // the count is read.
    viewstest::processEvents();
    EXPECT_EQ(heard.saved, 1);
    // The listener is a local object, so it is taken off the card before it goes out of scope; the
    // card lives on until teardown.
    card->removeEventFilter(&heard);
}

} // namespace
} // namespace documentstest
