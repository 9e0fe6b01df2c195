// Putting assets into operation and selling them on the demo database: the
// act's lines from the goods list made into cards by the server, its linked
// acts, the line a card with history keeps; the sale's caption, defaults,
// prices at residual value, refusals, switches and the liquidation its save
// writes.
#include "assets/act_into_operation.h"
#include "assets/os_out_card.h"
#include "controls/db_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/ob_db_navigator.h"
#include "platform/data/error.h"
#include "platform/data/param.h"
#include "platform/data/query.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/variant.h"
#include "platform/ui/view_notify.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/store_vars.h"
#include "tests/assets/os_cards_fixture.h"
#include "tests/views/test_views.h"
#include "views/document_list.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QLineEdit>
#include <QTabBar>

#include <gtest/gtest.h>

namespace {

using assets::TActIntoOperationFormNew;
using assets::TOsCardFormNew;
using assets::TOSOutCardNewForm;
using assetstest::OsCardsTest;

constexpr int kAct = 8500;  // АВ-1 of ООО «Ромашка»
constexpr int kSale = 8507; // ПР-1, the storage racks 6509

// The goods list's answer: the item and batch a test names.
class GoodsChoice : public viewstest::TestView
{
public:
    using TestView::TestView;
    // The map sits in a function-local static because the act itself creates the view, so a test
    // has no instance to hand values to. It outlives a test: what choose() put there stays until
    // the next choose().
    static QVariantMap &chosen()
    {
        static QVariantMap values;
        return values;
    }
    // The factory in SetUp overwrites this at each opening of the list and nothing resets it
    // afterwards. A test that wants to prove the list stayed closed has to clear it first.
    static QVariantList &asked()
    {
        static QVariantList args;
        return args;
    }
    // Stands in for reading the grid's current row: each chosen pair is copied into Values() under
    // its field name, converted from QVariant to the rtl::Variant that the values store takes.
    void StoreSelection() override
    {
        for (auto it = chosen().cbegin(); it != chosen().cend(); ++it)
            Values().SetValue(it.key(), rtl::Variant::fromQVariant(it.value()));
    }
};

class IntroSaleTest : public OsCardsTest
{
protected:
    // The base fixture is set up first, then the goods list's name is bound to GoodsChoice. Code
    // that opens TMainList by name now gets the substitute, and its opening arguments are kept for
    // the test to read.
    void SetUp() override
    {
        OsCardsTest::SetUp();
        views::TEntryPoints::instance().RegisterView(QStringLiteral("TMainList"), [](const QVariantList &args) {
            GoodsChoice::asked() = args;
            return views::TView::make<GoodsChoice>(QStringLiteral("ID=0"));
        });
    }
    // Undone in the reverse order of SetUp. The entry points are a process-wide singleton, so
    // without the Unregister the substitute would stay registered for tests that run later.
    void TearDown() override
    {
        views::TEntryPoints::instance().Unregister(QStringLiteral("TMainList"));
        OsCardsTest::TearDown();
    }

    // A posted incoming batch of the firm with a unit left: its line, item,
    // unit and the item's rest.
    struct Batch
    {
        int line = 0;
        int item = 0;
        int unit = 0;
    };
    // Returns the batch with the lowest cdMove among those that qualify, so repeated runs on the
    // same data pick the same one. With no such batch the three keys stay 0, which callers detect
    // by asserting that line is above 0.
    Batch batchOf(int firm)
    {
        data::Query q(db());
        // Posted here means document type 1 in state 60. Rest must be at least 1 because the act
        // lines built from this batch take one unit, and a fractional remainder would not cover
        // it.
        q.setSQL(QStringLiteral("select first 1 L.cdMove, L.cdMain, L.cdMSH from MoveList L join DocumRef D on "
                                "D.cdDocum = L.cdDocum where D.cdSignDocum = 1 and D.cdSignState = 60 and "
                                "D.cdClientSelf = :F and L.Rest >= 1 and L.cdMain <> 0 order by L.cdMove"));
        q.ParamByName(QStringLiteral("F")).setValue(firm);
        q.Open();
        Batch b;
        if (!q.IsEmpty())
            b = {q.Fields(0)->AsInteger(), q.Fields(1)->AsInteger(), q.Fields(2)->AsInteger()};
        q.Close();
        return b;
    }
    // Adds up the item's rest rows for one firm. The coalesce turns the null sum of no rows into
    // 0, so before-and-after comparisons also work for an item with no rest rows.
    double rest(int item, int firm)
    {
        return value(QStringLiteral("select coalesce(sum(HowManyRest), 0) from MoveListHowMany where cdMain = :M and "
                                    "cdClientSelf = :F"),
                     {{QStringLiteral("M"), item}, {QStringLiteral("F"), firm}})
            .toDouble();
    }
    // Sets what the goods list will answer next. A Batch whose line is 0, such as {0, item, unit},
    // plays a pick of goods without a batch; the tests use it to make the act find a batch itself.
    static void choose(const Batch &b)
    {
        GoodsChoice::chosen() = {{QStringLiteral("cdMain"), b.item},
                                 {QStringLiteral("cdMoveInSel"), b.line},
                                 {QStringLiteral("cdMsh"), b.unit},
                                 {QStringLiteral("Msh"), QStringLiteral("шт")},
                                 {QStringLiteral("Obozn"), QStringLiteral("Товар")}};
    }
    // The append with the warning answered and the goods list confirmed.
    void appendGoods(TActIntoOperationFormNew *c, ui::Button warning = ui::Button::Ok)
    {
        // The answer has to be in place before the click, since the warning is asked and answered
        // inside obDBNavigatorAppendClick().
        answerer.answer(warning);
        // The goods list opens only after the warning is accepted. Arranging a confirmation after
        // Cancel would leave it waiting with no list to confirm.
        if (warning == ui::Button::Ok)
            viewstest::confirmModalList();
        c->obDBNavigatorAppendClick();
    }
    // Makes a journal of the given document type and kind for firm 1010, which new documents
    // opened from it take as their own firm. The tests pass list.get() to the card, so the
    // returned pointer has to be held until the card is closed.
    views::ViewPtr<views::TDocumentList> journal(int type, int kind)
    {
        auto list = views::TView::make<views::TDocumentList>(QStringLiteral("ID=0"), type, QString(), kind);
        list->SetFirm(1010);
        return list;
    }
};

// Pins the text format of a key list: an added key is followed by a space, and a comma precedes it
// when the list is not empty. Removal trims the end of the result, so taking 34 from "12 ,34 ,56 "
// gives "12 ,56" without the final space.
TEST(ActKeyListTest, AddsAndRemovesKeysWhereverTheyStand)
{
    struct Case
    {
        const char *list;
        int key;
        bool add;
        const char *result;
    };
    // The row "12 ,1 " minus 1 guards whole-word matching: a plain text search for 1 would hit the
    // first digit of 12 and damage that key. The other removals cover a key in the middle, at the
    // start, at the end and alone.
    const Case cases[] = {
        {"", 12, true, "12 "},
        {"12 ", 34, true, "12 ,34 "},
        {"12 ,34 ,56 ", 34, false, "12 ,56"},
        {"12 ,34 ,56 ", 12, false, "34 ,56"},
        {"12 ,1 ", 1, false, "12"},
        {"12 ", 12, false, ""},
        {"12 ,34 ,56 ", 56, false, "12 ,34"},
    };
    for (const Case &c : cases) {
        const QString list = QString::fromUtf8(c.list);
        EXPECT_EQ(c.add ? assets::AddKeyToList(list, c.key) : assets::RemoveKeyFromList(list, c.key),
                  QString::fromUtf8(c.result))
            << c.list << (c.add ? " + " : " - ") << c.key;
    }
    // The text is split at commas and a piece counts as a key only if it is a number as a whole.
    // "1 or 1=1" begins with a digit but still goes to the rejected list, trimmed of its outer
    // spaces.
    QStringList rejected;
    EXPECT_EQ(assets::KeysOfList(QStringLiteral("12 ,1 or 1=1 ,34 "), &rejected), (QList<int>{12, 34}));
    EXPECT_EQ(rejected, QStringList{QStringLiteral("1 or 1=1")});
    // Words are counted from 1. A quoted part counts as one word even with a space inside and
    // comes back without its quotes, so word 2 is the full warehouse name; an index past the last
    // word gives an empty string.
    EXPECT_EQ(assets::ExtractWord(1, QStringLiteral("1020 'Склад Центральный' 7")), QStringLiteral("1020"));
    EXPECT_EQ(assets::ExtractWord(2, QStringLiteral("1020 'Склад Центральный' 7")),
              QStringLiteral("Склад Центральный"));
    EXPECT_EQ(assets::ExtractWord(4, QStringLiteral("1020 'Склад Центральный' 7")), QString());
}

// Follows one unit through its whole life: picked into an act, turned into a card by the save,
// held by its history, then given back when the line is deleted. The item's rest before the act is
// the reference for both the drop by 1 and the return.
TEST_F(IntroSaleTest, TheActTakesGoodsOffTheirBatchAndTheServerMakesTheirCards)
{
    // The static may still hold the arguments of an earlier test, and the check after Cancel
    // relies on it being empty.
    GoodsChoice::asked().clear();
    const Batch batch = batchOf(1010);
    ASSERT_GT(batch.line, 0) << "a posted batch of the demo";
    const double before = rest(batch.item, 1010);
    choose(batch);
    auto list = journal(105, 4); // intangible assets
    TActIntoOperationFormNew *act = open<TActIntoOperationFormNew>(105, -1, list.get(), 4);
    ASSERT_TRUE(act);
    EXPECT_EQ(act->windowTitle(), QStringLiteral("Карточка: Акт ввода в эксплуатацию  НА"));
    EXPECT_FALSE(act->NewListSBtn->isVisible());
    EXPECT_FALSE(act->EconomyKivEdit->isEnabled());
    // The number comes before the first append, because the act refuses to add goods while it has
    // none.
    setHeader(act, "DOCNUMBER", QStringLiteral("АВ-Т1"));

    appendGoods(act, ui::Button::Cancel);
    EXPECT_TRUE(act->ListQ->IsEmpty()) << "the warning's Cancel adds nothing";
    // Still empty means that Cancel stopped the append before the goods list was opened at all,
    // not merely that its result was dropped.
    EXPECT_TRUE(GoodsChoice::asked().isEmpty());

    appendGoods(act);
    // The list is opened with one parameter string that carries the act's firm and its own
    // SignDef, so the expected text takes SignDef from the form and not from a constant.
    EXPECT_EQ(GoodsChoice::asked().value(0).toString(),
              QStringLiteral("PriceField=;flListActive=1;cdClientSelf=1010;cdSignDef=%1").arg(act->SignDef));
    ASSERT_TRUE(act->ListQ->isEditing()) << "the new line";
    EXPECT_EQ(L(act, "CDMAIN").AsInteger(), batch.item);
    // The chosen batch line becomes the parent of the act's line; this link tells the server which
    // batch the goods are taken from.
    EXPECT_EQ(L(act, "CDMOVEPARENTNEED").AsInteger(), batch.line);
    EXPECT_DOUBLE_EQ(L(act, "HOWMANYVISIBLE").AsFloat(), 1);
    EXPECT_DOUBLE_EQ(L(act, "PRICEVISIBLE").AsFloat(), 0);
    EXPECT_EQ(L(act, "EXTENDED_ATTR").AsString(), QStringLiteral("Нет"));
    EXPECT_EQ(L(act, "CDSIGNDOCUMCHILD").AsInteger(), 2);
    // Price 1000 and the additional 250 are entered separately and together make the cost of the
    // new card, 1250, which is checked after the save.
    L(act, "PRICEVISIBLE").setAsFloat(1000);
    L(act, "PRICESCFVISIBLE").setAsFloat(250);
    act->ListQ->Post();
    appendGoods(act);
    EXPECT_EQ(act->ListQ->RecordCount(), 1) << "the same item twice is one line";

    act->SaveBtnClick();
    ASSERT_FALSE(act->IsModified());
    ASSERT_EQ(act->ListQ->RecordCount(), 1);
    // Read after the save on purpose: until then CDMAIN holds the goods item, and the save
    // replaces it with the key of the card the server has made.
    const int asset = L(act, "CDMAIN").AsInteger();
    EXPECT_NE(asset, batch.item) << "the line names the new card";
    EXPECT_FALSE(L(act, "NAMED").AsString().isEmpty());
    EXPECT_EQ(card(asset, "CDSIGNINV").toInt(), 1) << "the journal's kind";
    EXPECT_DOUBLE_EQ(card(asset, "COSTBALANS").toDouble(), 1250);
    EXPECT_EQ(card(asset, "CDCLIENT").toInt(), 1010);
    EXPECT_DOUBLE_EQ(rest(batch.item, 1010), before - 1) << "the goods left the warehouse";
    EXPECT_FALSE(act->flGroupCardCB->isEnabled()) << "the group flag holds once lines exist";
    EXPECT_TRUE(act->InvCardSB->isEnabled());

    // A card with history keeps its line: the save fails and keeps the delete.
    exec(QStringLiteral("insert into EquipCostList (cdEquipCost, cdMain, CostDate) values (99002, :M, '2026-01-01')"),
         {{QStringLiteral("M"), asset}});
    // The delete is held in the dataset until the save sends it, so the server's refusal arrives
    // at SaveBtnClick() and not here.
    act->ListQ->Delete();
    // Run under ui::guarded so that the server's error ends as a message the test can read and
    // does not leave the test as an exception.
    ui::guarded([act] { act->SaveBtnClick(); }, act);
    EXPECT_TRUE(answerer.messageTexts()
                    .join(QLatin1Char('\n'))
                    .contains(QStringLiteral("По ОС есть амортизация или движение, удалить строку нельзя")));
    EXPECT_TRUE(act->IsModified()) << "the failed save keeps the change";
    EXPECT_EQ(count(QStringLiteral("select 1 from EquipRef where cdMain = %1").arg(asset)), 1);
    // Three steps are needed before the second try: drop the pending delete, remove the history
    // row that blocked it, and reread the act. Only then does the same delete go through.
    act->ListQ->CancelUpdates();
    exec(QStringLiteral("delete from EquipCostList where cdMain = :M"), {{QStringLiteral("M"), asset}});
    act->RefreshData();
    act->ListQ->Delete();
    act->SaveBtnClick();
    EXPECT_EQ(count(QStringLiteral("select 1 from EquipRef where cdMain = %1").arg(asset)), 0) << "the card goes";
    EXPECT_DOUBLE_EQ(rest(batch.item, 1010), before) << "and the goods come back";
    closeAll();
}

// Goods picked from the goods list alone come with no batch: the act takes
// the warehouse's oldest batch with a rest, at its price; goods the
// warehouse never held are refused, and neither a refused nor a cancelled
// first pick leaves an empty act, nor a firm with a negative rest.
TEST_F(IntroSaleTest, APickWithoutABatchTakesTheWarehousesOrIsRefused)
{
    // Counts stored acts of this type. It is compared after each failed pick, since a header
    // stored too early would show up here even while the form looks empty.
    const QString acts = QStringLiteral("select 1 from DocumRef where cdSignDocum = 105");
    const int before = count(acts);
    auto list = journal(105, 3);
    TActIntoOperationFormNew *act = open<TActIntoOperationFormNew>(105, -1, list.get());
    ASSERT_TRUE(act);
    setHeader(act, "DOCNUMBER", QStringLiteral("АВ-Т3"));

    appendGoods(act, ui::Button::Cancel);
    EXPECT_EQ(count(acts), before) << "the warning's Cancel stores nothing";

    // Looks for an item that occurs in no document line of firm 1010, whatever the document's type
    // or state. An item that was merely sold out would not do, as the refusal tested here is for
    // goods never held.
    const int stranger =
        value(QStringLiteral("select first 1 M.cdMain from MainRef M where M.cdSign <> 245 and not exists "
                             "(select 1 from MoveList L join DocumRef D on D.cdDocum = L.cdDocum where "
                             "L.cdMain = M.cdMain and D.cdClientSelf = 1010) order by M.cdMain"))
            .toInt();
    ASSERT_GT(stranger, 0);
    choose({0, stranger, 796});
    appendGoods(act);
    EXPECT_TRUE(act->ListQ->IsEmpty()) << "goods the warehouse never held";
    EXPECT_TRUE(answerer.messageTexts().join(QLatin1Char('\n')).contains(QStringLiteral("Складской карточке")));
    EXPECT_EQ(count(acts), before) << "a refused first pick stores nothing";

    const Batch batch = batchOf(1010);
    ASSERT_GT(batch.line, 0);
    const double rest1010 = rest(batch.item, 1010);
    choose({0, batch.item, batch.unit});
    appendGoods(act);
    ASSERT_TRUE(act->ListQ->isEditing());
    // The pick carried batch 0, so a value here was found by the act. It need not equal
    // batch.line, which is why the next check tests the properties of the batch and not its key.
    const int taken = L(act, "CDMOVEPARENTNEED").AsInteger();
    EXPECT_EQ(count(QStringLiteral("select 1 from MoveList L join DocumRef D on D.cdDocum = L.cdDocum where "
                                   "L.cdMove = :B and L.cdMain = :M and D.cdClientSelf = 1010 and D.cdSignDocum = 1 "
                                   "and L.Rest > 0"),
                    {{QStringLiteral("B"), taken}, {QStringLiteral("M"), batch.item}}),
              1)
        << "a batch of the warehouse with goods left";
    L(act, "PRICEVISIBLE").setAsFloat(500);
    act->ListQ->Post();
    act->SaveBtnClick();
    ASSERT_FALSE(act->IsModified());
    EXPECT_EQ(count(acts), before + 1);
    const int actKey = act->Document()->ID();
    // The goods leave through a separate document of type 2 whose parent is the act. Its line must
    // carry the price of the batch, not the 500 entered on the act's line, which is the asset's
    // cost.
    EXPECT_DOUBLE_EQ(
        value(QStringLiteral("select G.PriceVisible from MoveList G join DocumRef D on D.cdDocum = G.cdDocum where "
                             "D.cdDocumParent = :A and D.cdSignDocum = 2"),
              {{QStringLiteral("A"), actKey}})
            .toDouble(),
        value(QStringLiteral("select PriceVisible from MoveList where cdMove = :B"), {{QStringLiteral("B"), taken}})
            .toDouble())
        << "the goods leave at their batch's price";
    EXPECT_EQ(value(QStringLiteral("select D.cdClientSelf from MoveList G join DocumRef D on D.cdDocum = G.cdDocum "
                                   "where D.cdDocumParent = :A and D.cdSignDocum = 2"),
                    {{QStringLiteral("A"), actKey}})
                  .toInt(),
              1010);
    EXPECT_DOUBLE_EQ(rest(batch.item, 1010), rest1010 - 1);
    // The query has no firm condition, so a negative rest booked to some other firm by mistake
    // would be caught too.
    EXPECT_EQ(count(QStringLiteral("select 1 from MoveListHowMany where cdMain = :M and HowManyRest < 0"),
                    {{QStringLiteral("M"), batch.item}}),
              0);

    // The server refuses a line without a batch whoever sends it.
    EXPECT_THROW(exec(QStringLiteral("execute procedure ActIntoOperation_ins_movelist(:A, :M, 796, 796, 2, 1, 1, 0, "
                                     "0, 0, 0, 0, 0, 0, 'Нет', 0, 0)"),
                      {{QStringLiteral("A"), actKey}, {QStringLiteral("M"), stranger}}),
                 data::Error);
    closeAll();
}

// Setting CD2 to 1 on the line asks for no card. The number of cards must then stay the same and
// CDMAIN must keep the goods item, in contrast to an ordinary line, where the save puts the new
// card's key there.
TEST_F(IntroSaleTest, ALineWithoutCardMakesNoneAndOpensNoCard)
{
    const Batch batch = batchOf(1010);
    choose(batch);
    auto list = journal(105, 3);
    TActIntoOperationFormNew *act = open<TActIntoOperationFormNew>(105, -1, list.get());
    ASSERT_TRUE(act);
    // Counted before the append, so a card made at any point between the pick and the save would
    // change the result.
    const int cards = count(QStringLiteral("select 1 from EquipRef"));
    setHeader(act, "DOCNUMBER", QStringLiteral("АВ-Т2"));
    appendGoods(act);
    L(act, "CD2").setAsInteger(1);
    // Save is clicked with the line still being edited; the other act tests post it first.
    act->SaveBtnClick();
    EXPECT_EQ(count(QStringLiteral("select 1 from EquipRef")), cards);
    EXPECT_EQ(L(act, "CDMAIN").AsInteger(), batch.item) << "the line keeps the goods";
    EXPECT_FALSE(act->InvCardSB->isEnabled());
    closeAll();
}

// The act keeps its linked acts as a key list in the header's COMMENT. The test stores one real
// key and one piece of text that is not a key, and expects the query to run on the real key alone
// while the other piece is reported.
TEST_F(IntroSaleTest, TheLinkedActsListHoldsKeysOnlyAndSkipsAForgedWord)
{
    // Any existing document of type 40 or 41 will serve as the linked act; the lowest key keeps
    // the choice stable.
    const int act = value(QStringLiteral("select first 1 cdDocum from DocumRef where cdSignDocum in (40, 41) "
                                         "order by cdDocum"))
                        .toInt();
    ASSERT_GT(act, 0);
    exec(QStringLiteral("update DocumRef set Comment = :C where cdDocum = :D"),
         {{QStringLiteral("C"), QStringLiteral("%1 ,0) or (1=1 ").arg(act)}, {QStringLiteral("D"), kAct}});
    TActIntoOperationFormNew *card = open<TActIntoOperationFormNew>(105, kAct);
    ASSERT_TRUE(card);
    EXPECT_FALSE(card->ActsPanel->isVisible());
    // Switching to this tab shows the panel and brings up the linked acts, so the message about
    // the wrong key is expected only from here on.
    card->TabControl1->setCurrentIndex(1);
    EXPECT_TRUE(card->ActsPanel->isVisible());
    EXPECT_TRUE(answerer.messageTexts().contains(QStringLiteral("В списке актов неверный код: «0) or (1=1»")));
    ASSERT_TRUE(card->ActsQ->Active());
    EXPECT_EQ(card->ActsQ->RecordCount(), 1);
    card->ActDelSBtnClick();
    // Deleting removes the current act's key from the text and leaves the rest as it stood, so the
    // piece that is not a key survives, without its trailing space.
    EXPECT_EQ(H(card, "COMMENT").AsString(), QStringLiteral("0) or (1=1"));
    // Accepts either outcome once no valid key is left: a closed query, or an open one without
    // rows.
    EXPECT_FALSE(card->ActsQ->Active() && !card->ActsQ->IsEmpty());
    closeAll();
}

// Walks an empty act through its gaps one at a time. The same save names both the number and the
// lines, then only the lines, and finally succeeds; the count of stored acts shows that nothing
// was written before that.
TEST_F(IntroSaleTest, AnActWithoutNumberOrLinesIsRefusedWithWhatIsMissing)
{
    const Batch batch = batchOf(1010);
    ASSERT_GT(batch.line, 0);
    choose(batch);
    auto list = journal(105, 3);
    TActIntoOperationFormNew *act = open<TActIntoOperationFormNew>(105, -1, list.get());
    ASSERT_TRUE(act);
    const QString acts = QStringLiteral("select 1 from DocumRef where cdSignDocum = 105");
    const int before = count(acts);
    // Guards the empty case, because back() on an empty container is undefined behaviour.
    const auto lastMessage = [this] {
        return answerer.messages().empty() ? QString() : answerer.messages().back().text;
    };

    // F2 on the empty act: nothing written, both gaps named, the card kept.
    act->SaveMI->trigger();
    EXPECT_EQ(count(acts), before);
    EXPECT_EQ(lastMessage(), QStringLiteral("Не указан номер документа\nВ документе нет ни одной строки"));
    EXPECT_TRUE(act->IsModified());
    // Closing with Yes keeps it open, as the save did not happen.
    answerer.answer(ui::Button::Yes);
    EXPECT_FALSE(act->CanClose());
    EXPECT_EQ(count(acts), before);

    // The append needs the number, not yet a line.
    const std::size_t asked = answerer.messages().size();
    // Called directly and not through appendGoods(), which would prepare an answer and a list
    // confirmation that this refusal never uses.
    act->obDBNavigatorAppendClick();
    EXPECT_EQ(lastMessage(), QStringLiteral("Не указан номер документа"));
    // Exactly one message more than before: the refusal itself. A second one would mean the append
    // went on to the goods warning.
    EXPECT_EQ(answerer.messages().size(), asked + 1) << "no goods warning after the refusal";
    EXPECT_EQ(count(acts), before);

    setHeader(act, "DOCNUMBER", QStringLiteral("АВ-Т3"));
    act->SaveMI->trigger();
    EXPECT_EQ(lastMessage(), QStringLiteral("В документе нет ни одной строки"));
    EXPECT_EQ(count(acts), before);

    appendGoods(act);
    ASSERT_TRUE(act->ListQ->isEditing());
    L(act, "PRICEVISIBLE").setAsFloat(15000);
    act->ListQ->Post();
    act->SaveMI->trigger();
    EXPECT_EQ(count(acts), before + 1);
    EXPECT_FALSE(act->IsModified());
    // Right after the save nothing is asked on closing.
    const std::size_t shown = answerer.messages().size();
    EXPECT_TRUE(act->CanClose());
    EXPECT_EQ(answerer.messages().size(), shown);
    closeAll();
}

// Each asset document type saved through its card: the journal lists the
// sum its lines give, by the type's rule (the act the cost of the cards it
// makes, the change of cost the change, the sale its lines' sums, the
// others the balance or first cost of their assets).
TEST_F(IntroSaleTest, EveryAssetDocumentsJournalSumFollowsItsLinesThroughTheSave)
{
    // With this option at 0 a new document is dated today, which puts the documents made below
    // inside the journal's period.
    setOption(1010, QStringLiteral("GENERAL"), QStringLiteral("IN_DOCDATEDEF"), QStringLiteral("0"));
    // The column name is put into the text because SQL parameters can stand for values but not for
    // identifiers; the callers pass fixed names. The period runs a month to either side of today,
    // so a document dated today is well inside it.
    const auto journalSum = [this](int type, int key, const char *column) {
        return value(QStringLiteral("select %1 from SELECT_DOCUMLIST_OS (:F, :T, 1010, 1, :S, 0, 0, 0, 0, 0, 0, 0) "
                                    "where CDDOCUM = :D")
                         .arg(QLatin1String(column)),
                     {{QStringLiteral("F"), QDate::currentDate().addMonths(-1)},
                      {QStringLiteral("T"), QDate::currentDate().addMonths(1)},
                      {QStringLiteral("S"), type},
                      {QStringLiteral("D"), key}});
    };
    struct Case
    {
        int type;
        int asset;
        double sum; // worked out from the asset's cost (demo register)
    };
    const Case cases[] = {
        {106, 6507, 120000}, // the cutting machine moved at its balance cost
        {108, 6504, 15000},  // the compressor from 180 000 to 195 000
        {109, 6503, 950000}, // the lathe conserved
        {110, 6512, 430000}, // the conserved packing automaton back in operation
        {111, 6508, 58000},  // a computer written off
        {113, 6506, 65000},  // the copier's first cost as an opening balance
    };
    for (const Case &c : cases) {
        auto list = journal(c.type, 3);
        TOsCardFormNew *form = open(c.type, -1, list.get());
        ASSERT_TRUE(form) << c.type;
        if (c.type == 113)
            setHeader(form, "CDECONOMY", 6540);
        appendChoosing(form, c.asset);
        ASSERT_TRUE(form->ListQ->isEditing()) << c.type;
        // The new cost is typed, but the journal must show the difference: 195 000 less the
        // present 180 000 gives 15 000.
        if (c.type == 108)
            L(form, "PRICESCFVISIBLE").setAsFloat(195000);
        form->ListQ->Post();
        form->SaveBtnClick();
        ASSERT_FALSE(form->IsModified()) << c.type;
        // The form was opened with key -1, so the real key can be read only after the save.
        const int key = form->DocumentKey();
        EXPECT_DOUBLE_EQ(journalSum(c.type, key, "SUMMADOCUM").toDouble(), c.sum) << c.type;
        EXPECT_DOUBLE_EQ(journalSum(c.type, key, "SUMMADOCUMVISIBLE").toDouble(), c.sum) << c.type;
        // The card was opened on this iteration's journal, which is destroyed at the end of the
        // loop body, so the card has to be closed before that.
        closeAll();
    }

    // The act: price 15 000 and mounting 1 500, in the journal and on its line.
    const Batch batch = batchOf(1010);
    ASSERT_GT(batch.line, 0);
    choose(batch);
    auto acts = journal(105, 3);
    TActIntoOperationFormNew *act = open<TActIntoOperationFormNew>(105, -1, acts.get());
    ASSERT_TRUE(act);
    setHeader(act, "DOCNUMBER", QStringLiteral("АВ-Т4"));
    appendGoods(act);
    ASSERT_TRUE(act->ListQ->isEditing());
    L(act, "PRICEVISIBLE").setAsFloat(15000);
    L(act, "PRICESCFVISIBLE").setAsFloat(1500);
    act->ListQ->Post();
    act->SaveBtnClick();
    ASSERT_FALSE(act->IsModified());
    const int actKey = act->DocumentKey();
    // Price and mounting together, 15 000 + 1 500. The next two checks expect the same 16 500 on
    // the act's line and as the balance cost of the new card, so the three places cannot drift
    // apart.
    EXPECT_DOUBLE_EQ(journalSum(105, actKey, "SUMMADOCUM").toDouble(), 16500);
    EXPECT_DOUBLE_EQ(
        value(QStringLiteral("select SummaVisible from MoveList where cdDocum = :D"), {{QStringLiteral("D"), actKey}})
            .toDouble(),
        16500);
    EXPECT_DOUBLE_EQ(card(L(act, "CDMAIN").AsInteger(), "COSTBALANS").toDouble(), 16500);
    closeAll();

    // The sale: its lines' sums with VAT, 1 rouble a unit of its currency.
    auto sales = journal(112, 3);
    TOSOutCardNewForm *sale = open<TOSOutCardNewForm>(112, -1, sales.get());
    ASSERT_TRUE(sale);
    setHeader(sale, "CDCLIENT", 1031);
    appendChoosing(sale, 6505);
    ASSERT_TRUE(sale->ListQ->isEditing());
    L(sale, "PRICEVISIBLE").setAsFloat(120000);
    sale->ListQ->Post();
    sale->SaveBtnClick();
    ASSERT_FALSE(sale->IsModified());
    const int saleKey = sale->Document()->ID();
    const double lines = value(QStringLiteral("select sum(SummaVisible) from MoveList where cdDocum = :D"),
                               {{QStringLiteral("D"), saleKey}})
                             .toDouble();
    EXPECT_DOUBLE_EQ(lines, 120000) << "one piece at 120 000 with VAT";
    EXPECT_DOUBLE_EQ(journalSum(112, saleKey, "SUMMADOCUM").toDouble(), 120000);
    EXPECT_DOUBLE_EQ(journalSum(112, saleKey, "SUMMADOCUMVISIBLE").toDouble(), 120000);
    // The tax is compared with the sum over the lines and not with a number, so the check does not
    // depend on the rate in force.
    EXPECT_DOUBLE_EQ(journalSum(112, saleKey, "NDS").toDouble(),
                     value(QStringLiteral("select sum(SummNdsVisible) from MoveList where cdDocum = :D"),
                           {{QStringLiteral("D"), saleKey}})
                         .toDouble());
    closeAll();

    // The demo acts and sale follow their lines too: АВ-1 is 6 200 + 1 500.
    EXPECT_DOUBLE_EQ(
        value(QStringLiteral("select SummaDocum from DocumRef where cdDocum = :D"), {{QStringLiteral("D"), kAct}})
            .toDouble(),
        7700);
    // Subtracting the lines' sum from the stored header sum must leave 0, which tests their
    // agreement without fixing the sale's amount.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select SummaDocum - (select sum(SummaVisible) from MoveList L where "
                                          "L.cdDocum = D.cdDocum) from DocumRef D where D.cdDocum = :D"),
                           {{QStringLiteral("D"), kSale}})
                         .toDouble(),
                     0);
}

// Tries the ways a first pick can fail: no buyer, a pledged asset, a cancelled choice. After each
// the number of stored sales must be unchanged, and then one accepted pick raises it by one.
TEST_F(IntroSaleTest, ARefusedOrCancelledFirstSaleLineLeavesNoDocument)
{
    const QString sales = QStringLiteral("select 1 from DocumRef where cdSignDocum = 112");
    const int before = count(sales);
    auto list = journal(112, 3);
    TOSOutCardNewForm *sale = open<TOSOutCardNewForm>(112, -1, list.get());
    ASSERT_TRUE(sale);
    // Without a buyer ("Нет", the retail client assetdesk does not know)
    // the pick is refused with the question for one.
    bool offered = false;
    // Queued before the click, so it also runs if the click opens the asset register as a modal
    // window. It would note the register and close it, which turns a wrong opening into a failed
    // check and not a hung test.
    QTimer::singleShot(0, [&offered] {
        for (views::TViewForm *form : viewstest::openForms())
            if (auto *list = dynamic_cast<assets::TInvListForm *>(form)) {
                offered = true;
                list->setModalResult(2);
            }
    });
    sale->ListNVAppendClick();
    // When no window opens, the click returns with the timer still pending. Running the events
    // here lets it fire before offered is examined and before the later picks, where the register
    // does open.
    viewstest::processEvents();
    EXPECT_TRUE(answerer.messageTexts().contains(QStringLiteral("Укажите покупателя")));
    EXPECT_FALSE(offered) << "no register before the buyer";
    ui::guarded([sale] { sale->SaveBtnClick(); }, sale);
    EXPECT_EQ(count(sales), before) << "no sale to nobody stored";
    EXPECT_TRUE(sale->ListQ->IsEmpty());
    setHeader(sale, "CDCLIENT", 1031);
    exec(QStringLiteral("insert into EquipZalog (cdEquipZalog, cdMain, DateStart) values (99001, 6504, "
                        "'2020-01-01')"));
    appendChoosing(sale, 6504);
    EXPECT_TRUE(answerer.messageTexts().contains(
        QStringLiteral("Оборудование в залоге. Продажа невозможна!\r\n\r\nОС-0004  Компрессор")));
    EXPECT_TRUE(sale->ListQ->IsEmpty());
    EXPECT_EQ(count(sales), before) << "the pledged asset refused, no empty sale stored";
    // Asset 0 stands for leaving the register without a choice.
    appendChoosing(sale, 0);
    EXPECT_EQ(count(sales), before) << "the choice cancelled";
    // An accepted pick stores the header before its line, as before.
    appendChoosing(sale, 6505);
    // The sale is already stored while its line is still being edited. This is why a refusal has
    // to come before the header is written: a later one would leave an empty sale behind.
    EXPECT_EQ(count(sales), before + 1);
    EXPECT_TRUE(sale->ListQ->isEditing());
    closeAll();
}

TEST_F(IntroSaleTest, TheSaleLinesGridTakesTheSpareHeight)
{
    auto list = journal(112, 3);
    TOSOutCardNewForm *sale = open<TOSOutCardNewForm>(112, -1, list.get());
    ASSERT_TRUE(sale);
    setHeader(sale, "CDCLIENT", 1031);
    // As it opens, every tool panel shown: the lines get the height the
    // panels leave, several rows of it.
    viewstest::processEvents();
    // Heights are measured in rows, so the limits follow the font and style in use and are not
    // tied to pixels.
    const int row = sale->ListKivGrid->verticalHeader()->defaultSectionSize();
    EXPECT_GE(sale->ListKivGrid->height(), 6 * row)
        << "card " << sale->height() << " px, grid " << sale->ListKivGrid->height() << " px, delivery "
        << sale->DeliveryP->height() << " px";
    // On a 1600 x 1000 screen less the desktop's bar, most of the card.
    sale->resize(1600, 940);
    // The new size reaches the grid only after the layouts have handled their events, so they are
    // run before measuring.
    viewstest::processEvents();
    EXPECT_GE(sale->ListKivGrid->height(), 14 * row)
        << "grid " << sale->ListKivGrid->height() << " px, delivery " << sale->DeliveryP->height() << " px";
    closeAll();
}

TEST_F(IntroSaleTest, TheSaleShowsItsCaptionAndDefaults)
{
    auto list = journal(112, 3);
    TOSOutCardNewForm *sale = open<TOSOutCardNewForm>(112, -1, list.get());
    ASSERT_TRUE(sale);
    setHeader(sale, "CDCLIENT", 1031);
    EXPECT_EQ(sale->windowTitle(), QStringLiteral("Продажа ОС-Новая (%1)").arg(shell::ClientSelfGlb));
    EXPECT_EQ(H(sale, "CDSIGNDOCUM").AsInteger(), 112);
    EXPECT_EQ(H(sale, "CDSIGNSTATE").AsInteger(), 80);
    EXPECT_EQ(H(sale, "CDCLIENTSELF").AsInteger(), 1010);
    // Compared by date alone, as the field is a date with time and any time of day would break
    // equality with currentDate().
    EXPECT_EQ(rtl::dateOf(H(sale, "DOCDATE").AsDateTime()), QDate::currentDate()) << "IN_DOCDATEDEF 0 by default";
    EXPECT_EQ(H(sale, "MAINADD").AsString(), QStringLiteral("Нет"));
    EXPECT_DOUBLE_EQ(H(sale, "MONEYRATEOBR").AsFloat(), 1);
    EXPECT_TRUE(sale->CalcVisibleMnu->isChecked());
    closeAll();
    // The stored sale shows the other form of the caption, with the number in place of the word
    // for a new one.
    TOSOutCardNewForm *stored = open<TOSOutCardNewForm>(112, kSale);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->windowTitle(), QStringLiteral("Продажа ОС №ПР-1 (%1)").arg(shell::ClientSelfGlb));
    EXPECT_EQ(stored->ListQ->RecordCount(), 1);
    EXPECT_FALSE(stored->ActSumE->text().isEmpty()) << "the linked act's sum";
    closeAll();
}

// Takes one asset from pricing to liquidation and back. Residual value is the balance cost less
// the wear as of today, the date a new sale gets by default, so the expected price is worked out
// from the same inputs.
TEST_F(IntroSaleTest, ASaleLineIsPricedAtResidualValueAndItsSaveLiquidatesTheCard)
{
    auto list = journal(112, 3);
    TOSOutCardNewForm *sale = open<TOSOutCardNewForm>(112, -1, list.get());
    ASSERT_TRUE(sale);
    setHeader(sale, "CDCLIENT", 1031);
    // A grid insert is refused: only the card's commands add lines.
    ui::guarded([sale] { sale->ListQ->Append(); }, sale);
    EXPECT_FALSE(sale->ListQ->isEditing());

    const int asset = 6505; // the server, no pledge
    appendChoosing(sale, asset);
    ASSERT_TRUE(sale->ListQ->isEditing());
    double wear = 0;
    double costRest = 0;
    const double cost = card(asset, "COSTBALANS").toDouble();
    ASSERT_TRUE(assets::dmReferenceModule);
    // Fills both wear and costRest through its reference arguments; the checks need the wear only.
    assets::dmReferenceModule->GetWear(asset, wear, costRest, QDate::currentDate());
    // The difference may carry rounding, hence the tolerance of 0.01. Price, base price and line
    // sum agree because the line is for one piece.
    EXPECT_NEAR(L(sale, "PRICEVISIBLE").AsFloat(), cost - wear, 0.01);
    EXPECT_NEAR(L(sale, "PRICEBASEVISIBLE").AsFloat(), cost - wear, 0.01);
    EXPECT_NEAR(L(sale, "SUMMAVISIBLE").AsFloat(), cost - wear, 0.01) << "recomputed by the calculator";
    sale->ListQ->Post();

    // A pledged card is refused with its number and name.
    exec(QStringLiteral("insert into EquipZalog (cdEquipZalog, cdMain, DateStart) values (99001, 6504, "
                        "'2020-01-01')"));
    appendChoosing(sale, 6504);
    EXPECT_EQ(sale->ListQ->RecordCount(), 1);
    EXPECT_TRUE(answerer.messageTexts().contains(
        QStringLiteral("Оборудование в залоге. Продажа невозможна!\r\n\r\nОС-0004  Компрессор")));

    // "НДС включено в цену" twice: the switches as they were, on every line.
    const int options = H(sale, "OPTIONS").AsInteger();
    sale->ToggleOption(views::TTradeCardForm::kOptVatInside);
    // XOR flips just the one switch, so this also proves that the other bits on the line are
    // untouched. The second toggle must bring header and line back to the value saved in options.
    EXPECT_EQ(L(sale, "OPTIONS").AsInteger(), options ^ views::TTradeCardForm::kOptVatInside);
    sale->ToggleOption(views::TTradeCardForm::kOptVatInside);
    EXPECT_EQ(H(sale, "OPTIONS").AsInteger(), options);
    EXPECT_EQ(L(sale, "OPTIONS").AsInteger(), options);

    sale->SaveBtnClick();
    ASSERT_FALSE(sale->IsModified());
    // Nothing sets the liquidation date by hand; it appears on the asset's card as a result of
    // saving the sale.
    EXPECT_FALSE(card(asset, "DATELIQUID").isNull()) << "sold in state 80";
    EXPECT_EQ(value(QStringLiteral("select T.NameLiquid from EquipRef E join TypeLiquid T on T.cdTypeLiquid = "
                                   "E.cdTypeLiquid where E.cdMain = :M"),
                    {{QStringLiteral("M"), asset}})
                  .toString(),
              QStringLiteral("Продажа"));
    // A state that writes nothing off gives the card back.
    exec(QStringLiteral("update DocumRef set cdSignState = 0 where cdDocum = :D"),
         {{QStringLiteral("D"), sale->Document()->ID()}});
    // The state was changed by a plain update that bypasses the open form, so the return of the
    // card is the database's work and does not depend on the sale's form.
    EXPECT_TRUE(card(asset, "DATELIQUID").isNull());
    closeAll();
}

TEST_F(IntroSaleTest, TheSaleRefusesAClientChangeUnderAContractAndFollowsItsMessages)
{
    TOSOutCardNewForm *sale = open<TOSOutCardNewForm>(112, kSale);
    ASSERT_TRUE(sale);
    // FindField() gives null when the field is absent, in which case this part is passed over and
    // the messages below are still tested.
    if (data::Field *contract = sale->CardQ->FindField(QStringLiteral("CDDOCUM_DOGOVOR"))) {
        const int client = H(sale, "CDCLIENT").AsInteger();
        sale->CardQ->Edit();
        // The contract goes in first, since its presence is what locks the buyer. The attempt to
        // set 1030 is then undone at once and the field reads the old client again.
        contract->setAsInteger(1);
        H(sale, "CDCLIENT").setAsInteger(1030);
        EXPECT_EQ(H(sale, "CDCLIENT").AsInteger(), client);
        EXPECT_TRUE(
            answerer.messageTexts().contains(QStringLiteral("Невозможно поменять клиента при выбранном договоре")));
        // Drops the trial contract so that the checks below run on the stored sale and not on a
        // half-edited header.
        sale->CardQ->Cancel();
    }
    const int line = L(sale, "CDMOVE").AsInteger();
    sale->ListQ->Last();
    // Code 10 carries a line and its document and asks the form to stand on that line. sendEvent()
    // delivers it before returning, so the position can be checked straight away.
    ui::ViewNotifyEvent locate(ui::WM_VIEWNOTIFY, 10, QVariant::fromValue(ui::MoveAndDocum{line, kSale}));
    QApplication::sendEvent(sale, &locate);
    EXPECT_EQ(L(sale, "CDMOVE").AsInteger(), line);
    // Written past the form, so its loaded header still has the old number until the code 13
    // message, which carries the document's key, makes it read again.
    exec(QStringLiteral("update DocumRef set DocNumber = 'ПР-9' where cdDocum = :D"), {{QStringLiteral("D"), kSale}});
    ui::ViewNotifyEvent refresh(ui::WM_VIEWNOTIFY, 13, kSale);
    QApplication::sendEvent(sale, &refresh);
    // Trimmed so that trailing padding in the stored text does not affect the comparison.
    EXPECT_EQ(H(sale, "DOCNUMBER").AsString().trimmed(), QStringLiteral("ПР-9")) << "code 13 rereads the card";
    closeAll();
}

} // namespace
