// The power of attorney (61) on the demo database: a new one valid ten days,
// its goods lines from the price list, the same goods chosen twice, the
// unit change, a save with empty parties; and the print forms of the
// advance report and the power of attorney in the report catalogue.
#include "accounting/trust_card.h"
#include "controls/kiv_query.h"
#include "platform/data/field.h"
#include "platform/rtl/date_time.h"
#include "shell/services/sql_utils.h"
#include "tests/accounting/accounting_fixture.h"
#include "tests/views/test_views.h"
#include "views/document_list.h"
#include "views/entry_points.h"

#include <QApplication>
#include <QDate>
#include <QTimer>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace {

using accounting::TTrustCardForm;

// The goods list as "Новый <F3>" runs it: answers with one kilogram-sold
// item and keeps what it was made with.
class TrustGoodsChoice : public viewstest::TestView
{
public:
    using TestView::TestView;
    // The view factory stores its arguments here before the view exists, and the test reads them
    // after the list has gone, so they are kept in a function static and not in the view. Each new
    // request overwrites the last one.
    static QVariantList &asked()
    {
        static QVariantList args;
        return args;
    }
    // Stands in for a user's pick: the row's values are written straight into Values, under the
    // same four names that goods() below uses for the price list.
    void StoreSelection() override
    {
        Values().SetValue(QStringLiteral("cdMain"), 10005);
        Values().SetValue(QStringLiteral("cdMSH"), 166);
        Values().SetValue(QStringLiteral("Obozn"), QStringLiteral("Гречка ядрица"));
        Values().SetValue(QStringLiteral("MSH"), QStringLiteral("кг"));
    }
};

// The fixture opens a power of attorney as a journal would and clears up the entry points its
// tests replace.
class TrustTest : public accountingtest::AccountingTest
{
protected:
    // The entry points live in one shared registry, and the price list's answer captures a local
    // variable of its test by reference. Left registered, it would refer to a dead variable in the
    // next test. Both names are taken out after every test, also when only one or none was
    // registered.
    void TearDown() override
    {
        for (const char *entry : {"TPriceList.Select", "TMainList"})
            views::TEntryPoints::instance().Unregister(QLatin1String(entry));
        AccountingTest::TearDown();
    }

    // Opens the journal of the given type, but makes a document of type 61 whatever that type is.
    // That lets a test check that the journal does not decide the kind of document. The result is
    // null when the journal or the document could not be made, so callers assert on it first.
    TTrustCardForm *newTrust(int journalType)
    {
        views::ShowDocumentList(journalType, 0, QString());
        viewstest::processEvents();
        views::TDocumentListForm *list = journal(journalType, 0);
        if (!list)
            return nullptr;
        // The last argument is the document's key; -1 stands for a new one that has no key yet.
        views::ViewPtr<views::TDocument> document = views::DocumentFactory().CreateDocument(61, 0, -1);
        if (!document)
            return nullptr;
        // The owner list has to be set before Show, which takes the document over and leaves this
        // pointer empty.
        document->setOwnerList(list->View());
        views::TView::Show(std::move(document));
        viewstest::processEvents();
        return openForm<TTrustCardForm>();
    }

    // Builds the answer of the price list for one item, always in the unit 166. A main of 0 with
    // an empty name plays a list closed without a choice.
    static QVariantMap goods(int main, const char *obozn)
    {
        return {{QStringLiteral("cdMain"), main},
                {QStringLiteral("cdMSH"), 166},
                {QStringLiteral("Obozn"), QString::fromUtf8(obozn)},
                {QStringLiteral("MSH"), QStringLiteral("кг")}};
    }

    // H reads the header record in CardQ, L the row on which ListQ stands at that moment, so
    // moving or inserting in ListQ changes what L returns.
    static data::Field &H(TTrustCardForm *c, const char *name) { return *c->CardQ->FieldByName(QLatin1String(name)); }
    static data::Field &L(TTrustCardForm *c, const char *name) { return *c->ListQ->FieldByName(QLatin1String(name)); }
};

// The journal is of type 1 here, yet the stored document must be a 61. Only the client and the
// number are filled in before the save, so the other parties stay empty.
TEST_F(TrustTest, ANewOneIsValidTenDaysAndIsAPowerOfAttorneyFromAnyJournal)
{
    TTrustCardForm *c = newTrust(1);
    ASSERT_TRUE(c);
    const QDate today = QDate::currentDate();
    EXPECT_EQ(rtl::dateOf(H(c, "DOCDATE").AsDateTime()), today);
    EXPECT_EQ(rtl::dateOf(H(c, "REALDATE").AsDateTime()), today.addDays(10));
    EXPECT_EQ(H(c, "CDCLIENTSELF").AsInteger(), 1010);
    H(c, "CDCLIENT").setAsInteger(1103);
    H(c, "DOCNUMBER").setAsString(QStringLiteral("Д-99"));
    c->SaveBtnClick();
    const int key = c->DocumentKey();
    ASSERT_GT(key, 0);
    // The type is read from the table and not from the card, so that it shows what was really
    // written.
    EXPECT_EQ(selectOne(QStringLiteral("select cdSignDocum from DocumRef where cdDocum = %1").arg(key)).toInt(), 61);
    EXPECT_FALSE(c->CardQ->IsEmpty()) << "saved without supplier and payer, it reopens";
    EXPECT_EQ(H(c, "GOODSOUT").AsString().trimmed(), QStringLiteral("Нет"));
    // The first card is closed so that the second one has to load the saved document from the
    // database.
    closeForms();
    TTrustCardForm *again = showDocument<TTrustCardForm>(61, key);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->DocumentKey(), key);
    EXPECT_EQ(H(again, "DOCNUMBER").AsString().trimmed(), QStringLiteral("Д-99"));
    closeForms();
}

TEST_F(TrustTest, GoodsFromThePriceListBecomeLinesAndTheSameGoodsAddsOne)
{
    QVariantMap chosen = goods(10001, "Рис круглозёрный");
    // The answer captures chosen by reference: assigning to the variable later in the test changes
    // what the next click receives, with no new registration.
    views::TEntryPoints::instance().RegisterCall(QStringLiteral("TPriceList.Select"),
                                                 [&chosen](const QVariantList &) { return QVariant(chosen); });
    TTrustCardForm *c = newTrust(61);
    ASSERT_TRUE(c);
    H(c, "CDCLIENT").setAsInteger(1103);
    c->NewFromPriceClick();
    ASSERT_GT(c->DocumentKey(), 0) << "saved before its first line";
    EXPECT_EQ(c->ListQ->State(), data::DataSetState::Insert) << "the new line waits for its quantity";
    EXPECT_EQ(L(c, "CDMAIN").AsInteger(), 10001);
    EXPECT_EQ(L(c, "CDMSHMAIN").AsInteger(), 166);
    EXPECT_EQ(L(c, "CDSIGNCOMPLETED").AsInteger(), 1);
    EXPECT_DOUBLE_EQ(L(c, "HOWMANYVISIBLE").AsFloat(), 1);

    // The answer must be waiting before the click, because the question is asked while the click
    // is being handled.
    answerer.answer(ui::Button::No);
    // The first line is still being inserted when the same goods come again. With No, no second
    // line appears and the quantity of the existing one goes from 1 to 2.
    c->NewFromPriceClick();
    EXPECT_EQ(c->ListQ->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(L(c, "HOWMANYVISIBLE").AsFloat(), 2) << "No: one more of the same line";
    EXPECT_EQ(answerer.messageTexts().last(), QStringLiteral("Новая запись?"));

    // The number of messages so far is kept, to prove further down that the option suppresses the
    // question and not merely changes its answer.
    const size_t asked = answerer.messages().size();
    setOption(1010, QStringLiteral("General"), QStringLiteral("DEFINE"), QStringLiteral("DUBL_IN_NACL"));
    c->NewFromPriceClick();
    ASSERT_EQ(c->ListQ->State(), data::DataSetState::Insert) << "the feature makes a new line without asking";
    // The line counts as a record of its own once it is posted, which gives the 2 checked next.
    c->ListQ->Post();
    EXPECT_EQ(c->ListQ->RecordCount(), 2);
    EXPECT_EQ(answerer.messages().size(), asked);

    // Goods with the key 0 mean nothing was chosen; the click must leave the two lines as they
    // are.
    chosen = goods(0, "");
    c->NewFromPriceClick();
    EXPECT_EQ(c->ListQ->RecordCount(), 2) << "no goods, no line";
    c->SaveBtnClick();
    EXPECT_EQ(count(QStringLiteral("select cdMove from MoveList where cdDocum = %1").arg(c->DocumentKey())), 2);
    closeForms();
}

TEST_F(TrustTest, TheUnitChangeDividesTheQuantityAndMultipliesThePrices)
{
    const struct
    {
        // The factor is the new ratio divided by the old one: from 10 to 1 gives 0.1. An old ratio
        // of 0 counts as 1, so 0 to 10 gives 10 and nothing is divided by zero.
        double oldRatio, newRatio, factor;
    } cases[] = {{1, 10, 10}, {10, 1, 0.1}, {0, 10, 10}, {2, 2, 1}};
    for (const auto &t : cases)
        EXPECT_DOUBLE_EQ(accounting::UnitChangeFactor(t.oldRatio, t.newRatio), t.factor);

    asOwner(QStringLiteral("insert into MshRef (cdMsh, Msh) values (7841, 'уп10')"));
    // One package of ten holds ten of the goods' own unit.
    asOwner(QStringLiteral("insert into MshKRef (cdMshFrom, cdMshTo, cdMain, Ratio) values (166, 7841, 10002, 10)"));
    const int trust = selectOne(QStringLiteral("select cdDocum from DocumRef where DocNumber = 'Д-7'")).toInt();
    TTrustCardForm *c = showDocument<TTrustCardForm>(61, trust);
    ASSERT_TRUE(c);
    ASSERT_EQ(c->ListQ->RecordCount(), 3);
    // L reads the current row, so the line of goods 10002 must be found before its fields are
    // touched.
    ASSERT_TRUE(c->ListQ->Locate(QStringLiteral("CDMAIN"), 10002));
    c->ListQ->Edit();
    // Quantity and price go in before the unit, since it is the change of unit that converts them.
    // At a ratio of 10 the quantity 5 becomes 0.5 and the price 100 becomes 1000, so the line's
    // value stays 500.
    L(c, "HOWMANYVISIBLE").setAsFloat(5);
    L(c, "PRICEVISIBLE").setAsFloat(100);
    L(c, "CDMSH").setAsInteger(7841);
    EXPECT_DOUBLE_EQ(L(c, "MSHRATE").AsFloat(), 10);
    EXPECT_DOUBLE_EQ(L(c, "HOWMANYVISIBLE").AsFloat(), 0.5);
    EXPECT_DOUBLE_EQ(L(c, "PRICEVISIBLE").AsFloat(), 1000);
    // The edited row is dropped, so none of these values is posted to the demo document.
    c->ListQ->Cancel();
    closeForms();
}

TEST_F(TrustTest, TheCardsPrintFormsAreInTheCatalogue)
{
    // Each report must be linked to its group exactly once: a missing entry gives 0 and a doubled
    // one 2, and both fail. The report names are Cyrillic and therefore read as UTF-8, the group
    // names as Latin-1.
    for (const auto &[group, name] :
         {std::pair{"AdvCardMain", "Авансовый отчёт"}, std::pair{"TrustCardMain", "Доверенность"}})
        EXPECT_EQ(
            count(QStringLiteral("select G.CDON from REPORT_GROUPS G join REPORTS R on R.CDON = G.CDON where "
                                 "G.GROUPNAME = :G and R.REPORTNAME = :N"),
                  {{QStringLiteral("G"), QString::fromLatin1(group)}, {QStringLiteral("N"), QString::fromUtf8(name)}}),
            1)
            << group;
}

TEST_F(TrustTest, TheGoodsListIsAskedForTheCardsFirmTypeAndStateAndItsChoiceIsALine)
{
    // The replacement list notes its arguments first and then opens with the caller's own
    // parameter string behind an ID of 0.
    views::TEntryPoints::instance().RegisterView(QStringLiteral("TMainList"), [](const QVariantList &args) {
        TrustGoodsChoice::asked() = args;
        return views::TView::make<TrustGoodsChoice>(QStringLiteral("ID=0;") + args.value(0).toString());
    });
    TTrustCardForm *c = newTrust(61);
    ASSERT_TRUE(c);
    H(c, "CDCLIENT").setAsInteger(1103);
    // Arranged before the click, because the click runs the list modally and comes back only when
    // a choice has been made.
    viewstest::confirmModalList();
    c->NewFromGoodsClick();
    ASSERT_GT(c->DocumentKey(), 0) << "saved before the list is asked";
    ASSERT_EQ(TrustGoodsChoice::asked().size(), 2);
    // The whole parameter string is compared, so its order and spelling count as well. The price
    // field is empty, the firm is 1010, and the state is the one the card holds now.
    EXPECT_EQ(TrustGoodsChoice::asked().at(0).toString(),
              QStringLiteral("PriceField=;flListActive=1;cdClientSelf=1010;cdSignDocum=61;cdSignState=%1")
                  .arg(H(c, "CDSIGNSTATE").AsInteger()));
    EXPECT_EQ(TrustGoodsChoice::asked().at(1).toInt(), 0);
    ASSERT_EQ(c->ListQ->State(), data::DataSetState::Insert);
    EXPECT_EQ(L(c, "CDMAIN").AsInteger(), 10005);
    EXPECT_EQ(L(c, "OBOZN").AsString(), QStringLiteral("Гречка ядрица"));
    EXPECT_DOUBLE_EQ(L(c, "HOWMANYVISIBLE").AsFloat(), 1);
    // The line is still in its insert state when the card is saved. Finding 12 in the table shows
    // that the save posts the open line with the typed quantity, not with the proposed 1.
    L(c, "HOWMANYVISIBLE").setAsFloat(12);
    c->SaveBtnClick();
    EXPECT_DOUBLE_EQ(
        selectOne(QStringLiteral("select HowManyVisible from MoveList where cdDocum = %1").arg(c->DocumentKey()))
            .toDouble(),
        12);
    closeForms();
}

} // namespace
