/*
 * Drives the price list window against a database that the fixture fills with seven items, and
 * checks what its queries, captions and returned values show. Most tests open the window with
 * openList, move the group and subgroup queries with toGroup, act through buttons or actions, and
 * read the item query back with keys. Tests of a choice run the view modally instead, with a timer
 * queued beforehand that plays the user inside the modal loop. The stock card is replaced by a
 * view that answers itself and keeps the parameters it received. The view lives in m_list, which
 * must be released before the base fixture is torn down.
 */
#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/layout_store.h"
#include "masterdata/price_list.h"
#include "masterdata/price_list_form.h"
#include "masterdata/price_options_form.h"
#include "platform/data/field.h"
#include "platform/rtl/date_time.h"
#include "platform/ui/view_notify.h"
#include "tests/masterdata/client_list_fixture.h"
#include "views/entry_points.h"
#include "views/store_card_params.h"
#include "views/tool_panels.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QDate>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using masterdata::TPriceList;
using masterdata::TPriceListForm;

// The test goods: two groups of our own (one with two subgroups, one
// without), a service and an alcohol item, with figures for firm 1010.
constexpr int kFasteners = 5001;
// Subgroups of the fasteners; the paints have none, which is a case of its own below.
constexpr int kBolts = 5101;
constexpr int kNuts = 5102;
constexpr int kPaints = 5002;
// Expected lists are compared in order, and the keys of a group stand in them ascending. Another
// item in the fasteners or the paints changes those lists.
constexpr int kBoltM6 = 900001;
constexpr int kBoltM8 = 900002;
constexpr int kNutM6 = 900003;
constexpr int kQuoted = 900004;
constexpr int kWhite = 900005;
constexpr int kDelivery = 900006;
constexpr int kVodka = 900007;

// A stock card that records what it was given and, run for a choice,
// answers OK with a movement of its own.
class TestStoreCard : public views::TView
{
public:
    // Takes the parameters by value and moves them into the card, so the card does not depend on
    // the argument list it was opened with.
    TestStoreCard(Token token, const QString &params, views::TStoreCardParams given)
        : TView(token, params)
        , m_given(std::move(given))
    {
        // Paired with the decrement in the destructor, so the count of live views stays balanced
        // when the card is released.
        ++viewstest::Live::views();
    }
    ~TestStoreCard() override { --viewstest::Live::views(); }

    // A function static, so the parameters can still be read once the card itself is gone. It also
    // keeps its value between tests, and StoreSelection overwrites it.
    static views::TStoreCardParams &lastGiven()
    {
        static views::TStoreCardParams given;
        return given;
    }

    [[nodiscard]] QString ViewName() const override { return QStringLiteral("Тестовая складская карточка"); }
    // Publishes the answer under the card's own names. The price list hands some of them on under
    // others: PriceSel comes back as MovePrice, PriceSCFSel as MovePriceSCF and ExtendedAttrSel as
    // Extended_Attr_Sel. The values are distinct, so a mixed-up pair shows in the test.
    void StoreSelection() override
    {
        lastGiven() = m_given;
        Values().SetValue(QStringLiteral("cdMoveInSel"), 77);
        Values().SetValue(QStringLiteral("AddPrmSel"), QStringLiteral("партия 5"));
        Values().SetValue(QStringLiteral("DocDateSel"), rtl::Variant::fromDateTime(rtl::toDate(QDate(2026, 11, 3))));
        Values().SetValue(QStringLiteral("ExtendedAttrSel"), QStringLiteral("серия А"));
        Values().SetValue(QStringLiteral("PriceSel"), 120.5);
        Values().SetValue(QStringLiteral("PriceSCFSel"), 100.4);
    }

protected:
    std::unique_ptr<views::TViewForm> FormClass() override
    {
        viewstest::FormScript script;
        // Chooses as soon as it runs modally.
        script.onInit = [](views::TViewForm &form) {
            // A zero timer fires when the event loop next turns, which is inside the modal run.
            // With the form as its context, the timer is dropped if the form is destroyed first,
            // so the captured reference is not used after that.
            QTimer::singleShot(0, &form, [&form] { form.setModalResult(1); });
        };
        return std::make_unique<viewstest::TestForm>(script);
    }

private:
    // Copied to lastGiven when the selection is stored, not on construction, so a card that is
    // opened but not chosen leaves no trace there.
    views::TStoreCardParams m_given;
};

// Adds the goods to the base fixture's database and holds the view under test. Each test starts
// with no view; openList or the test itself makes one.
class PriceListTest : public masterdatatest::ClientListTest
{
protected:
    // The base comes first, because the goods are inserted into the database it prepares.
    void SetUp() override
    {
        ClientListTest::SetUp();
        addGoods();
    }

    // Releases the view while the base fixture still stands, then undoes the process-wide state
    // that a test may have changed: the stock card entry and the alcohol mode. Without that, one
    // test's settings would reach the next.
    void TearDown() override
    {
        m_list.reset();
        views::TEntryPoints::instance().Unregister(views::kStoreCardEntry);
        shell::VodkaModeGlb = false;
        ClientListTest::TearDown();
    }

    void addGoods()
    {
        // The group's ratio of 10 differs on purpose from the 25 in the item figures. A
        // recalculation from the base price 10 gives 12.5 with the item's ratio and would give 11
        // with the group's.
        asOwner(QStringLiteral("insert into SignRef (cdSign, Sign, OrderLocal, Ratio1) values (%1, 'Крепёж', 5001, 10)")
                    .arg(kFasteners));
        asOwner(
            QStringLiteral("insert into SignRef (cdSign, Sign, OrderLocal) values (%1, 'Краски', 5002)").arg(kPaints));
        asOwner(QStringLiteral(
                    "insert into SignSubRef (cdSignSub, cdSign, SignSub, OrderLocal) values (%1, %2, 'Болты', 1)")
                    .arg(kBolts)
                    .arg(kFasteners));
        asOwner(QStringLiteral(
                    "insert into SignSubRef (cdSignSub, cdSign, SignSub, OrderLocal) values (%1, %2, 'Гайки', 2)")
                    .arg(kNuts)
                    .arg(kFasteners));
        // The figures serve particular tests. Bolt M8 has no rest, for the rest filter, and its
        // price 14 differs from the recalculated 12.5. The paints carry quotes in a name and the
        // characters % and _ in their article codes, for the searches.
        item(kBoltM6, "Болт М6", kFasteners, kBolts, "A-6", "З-100", 10, 12.5);
        item(kBoltM8, "Болт М8", kFasteners, kBolts, "A-8", "З-200", 0, 14);
        item(kNutM6, "Гайка М6", kFasteners, kNuts, "Г-6", "З-300", 5, 3);
        item(kQuoted, "Эмаль O'Bri\"en", kPaints, 0, "100%", "З-400", 2, 250);
        item(kWhite, "Эмаль белая", kPaints, 0, "1_0", "З-500", 1, 240);
        // Groups 1 and 189 are not inserted here. The tests of the group list find them in the
        // database already.
        item(kDelivery, "Доставка", 1, 0, "", "", 0, 500);
        item(kVodka, "Водка «Тестовая»", 189, 0, "", "", 3, 400);
    }

    // Writes the item and its figures for firm 1010 over a connection of its own. Texts are bound
    // as parameters, so the quotes in the paint's name need no escaping. A signSub of 0 means that
    // the item has no subgroup.
    void item(int key, const char *obozn, int sign, int signSub, const char *articul, const char *plant, double rest,
              double price1)
    {
        data::Connection owner;
        data::ConnectionParams p;
        p.database = databasePath();
        owner.setParams(p);
        owner.Open();
        data::Query q(owner);
        q.setSQL(QStringLiteral("insert into MainRef (cdMain, Obozn, cdSign, cdSignSub, Articul, PlantCode, cdMsh, Akc,"
                                " Collection) values (:K, :O, :S, :SS, :A, :P, 796, 1.5, 'лето')"));
        q.ParamByName(QStringLiteral("K")).setAsInteger(key);
        q.ParamByName(QStringLiteral("O")).setAsString(QString::fromUtf8(obozn));
        q.ParamByName(QStringLiteral("S")).setAsInteger(sign);
        q.ParamByName(QStringLiteral("SS")).setAsInteger(signSub);
        q.ParamByName(QStringLiteral("A")).setAsString(QString::fromUtf8(articul));
        q.ParamByName(QStringLiteral("P")).setAsString(QString::fromUtf8(plant));
        q.ExecSQL();
        // The same query object now carries another statement with its own parameters, so K has to
        // be bound again.
        q.setSQL(
            QStringLiteral("insert into MoveListHowMany (cdMain, cdClientSelf, cdManufacturer, HowManyRest, Price1,"
                           " PriceIn, Ratio1) values (:K, 1010, 0, :R, :P1, 10, 25)"));
        q.ParamByName(QStringLiteral("K")).setAsInteger(key);
        q.ParamByName(QStringLiteral("R")).setAsFloat(rest);
        q.ParamByName(QStringLiteral("P1")).setAsFloat(price1);
        q.ExecSQL();
        owner.Close();
    }

    // Makes the view for firm 1010 and creates its window without a modal loop, so the test goes
    // on while the window is open. A second call replaces the view in m_list; do not use the
    // returned reference after that or after m_list.reset().
    TPriceListForm &openList(int signFilter = 0, bool selectMode = false)
    {
        m_list = views::TView::make<TPriceList>(QString(), signFilter, 1010);
        EXPECT_TRUE(m_list->CreateForm(selectMode));
        return *m_list->PriceForm();
    }

    // Collects one integer field over all rows in the order of the query. An inactive query gives
    // an empty vector, just like one without rows, so an expected empty list does not prove that
    // the query is open.
    static std::vector<int> keys(controls::TKivQuery &q, const char *field = "CDMAIN")
    {
        std::vector<int> result;
        if (!q.Active())
            return result;
        // The walk moves the query's real cursor, the one the window works with. The bookmark puts
        // it back, so that a check does not change the current item or group for the steps that
        // follow.
        const data::Bookmark here = q.GetBookmark();
        for (q.First(); !q.Eof(); q.Next())
            result.push_back(q.FieldByName(QLatin1String(field))->AsInteger());
        if (!q.IsEmpty())
            q.GotoBookmark(here);
        return result;
    }

    static bool has(const std::vector<int> &keys, int key)
    {
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    }

    // The group is located first, because the subgroup query holds the subgroups of the current
    // group. With signSub 0 the subgroup stays wherever the group change left it. A failed ASSERT
    // leaves this helper but not the calling test.
    static void toGroup(TPriceListForm &form, int sign, int signSub = 0)
    {
        ASSERT_TRUE(form.SignQ->Locate(QStringLiteral("CDSIGN"), sign));
        if (signSub != 0) {
            ASSERT_TRUE(form.SubSignQ->Locate(QStringLiteral("CDSIGNSUB"), signSub));
        }
    }

    // A choice that did not answer the modal window closes it, so that the
    // case fails on its checks instead of waiting for a user.
    static void giveUpIfUnanswered(TPriceListForm &form)
    {
        if (form.ModalResult() == 0)
            form.setModalResult(2);
    }

    // Gives 0 for a hidden column whatever width it keeps, so one number tells both whether a
    // price is shown and whether it is wide enough to read.
    int priceColumnWidth(TPriceListForm &form, const char *field)
    {
        const int index = form.ListGR->IndexOfField(QLatin1String(field), false);
        const controls::TKivColumnDesc &c = form.ListGR->Columns().at(static_cast<size_t>(index));
        return c.Visible ? c.Width : 0;
    }

    // Owned by the fixture rather than by the test body, so TearDown can release it even when an
    // ASSERT ends the test early.
    views::ViewPtr<TPriceList> m_list;
};

// Filter 0 shows services and goods, 1 the services without the goods, 2 the goods without the
// services. Group 0 must not appear under any of them.
TEST_F(PriceListTest, TheGroupFilterChoosesTheGroups)
{
    struct Case
    {
        int signFilter;
        bool services;
        bool fasteners;
    };
    for (const Case &c : {Case{0, true, true}, Case{1, true, false}, Case{2, false, true}}) {
        TPriceListForm &form = openList(c.signFilter);
        const std::vector<int> groups = keys(*form.SignQ, "CDSIGN");
        EXPECT_EQ(has(groups, 1), c.services) << c.signFilter;
        EXPECT_EQ(has(groups, kFasteners), c.fasteners) << c.signFilter;
        EXPECT_FALSE(has(groups, 0)) << c.signFilter;
        // Each round closes its window before the next one opens with another filter.
        m_list.reset();
    }
}

TEST_F(PriceListTest, AlcoholGroupsOnlyInTheAlcoholMode)
{
    const std::vector<int> alcohol{189, 200, 215, 218, 400};
    TPriceListForm &plain = openList();
    for (int sign : alcohol)
        EXPECT_FALSE(has(keys(*plain.SignQ, "CDSIGN"), sign)) << sign;
    m_list.reset();

    // Set between the two windows, so the second list is opened in the new mode. TearDown switches
    // it off again.
    shell::VodkaModeGlb = true;
    TPriceListForm &form = openList();
    for (int sign : alcohol)
        EXPECT_TRUE(has(keys(*form.SignQ, "CDSIGN"), sign)) << sign;
    toGroup(form, 189);
    // The alcohol demo stocks the group too.
    EXPECT_TRUE(has(keys(*form.ListQ), kVodka));
}

TEST_F(PriceListTest, ItemsFollowTheSubgroupOrTheWholeGroup)
{
    TPriceListForm &form = openList();
    toGroup(form, kFasteners, kBolts);
    EXPECT_EQ(keys(*form.ListQ), (std::vector<int>{kBoltM6, kBoltM8}));
    toGroup(form, kFasteners, kNuts);
    EXPECT_EQ(keys(*form.ListQ), std::vector<int>{kNutM6});

    // The button turns off following the subgroup. The nuts are still the current subgroup, yet
    // the bolts now appear as well.
    form.SignSubSrcSBtn->click();
    EXPECT_FALSE(form.FollowsSubgroup());
    EXPECT_EQ(keys(*form.ListQ), (std::vector<int>{kBoltM6, kBoltM8, kNutM6}));
}

TEST_F(PriceListTest, AGroupWithoutSubgroupsShowsItsItems)
{
    TPriceListForm &form = openList();
    // The window is in subgroup mode here, so the paints appear because a group without subgroups
    // falls back to its own items, not because the whole group was asked for.
    ASSERT_TRUE(form.FollowsSubgroup());
    toGroup(form, kPaints);
    EXPECT_TRUE(form.SubSignQ->IsEmpty());
    EXPECT_EQ(keys(*form.ListQ), (std::vector<int>{kQuoted, kWhite}));
}

TEST_F(PriceListTest, AFirmWithoutFiguresOfItsOwnShowsTheGeneralisedPricesAndNoRest)
{
    // This item gets a figures row for firm 0 and none for 1010, the firm the list is opened for.
    asOwner(QStringLiteral("insert into MainRef (cdMain, Obozn, cdSign, cdMsh) values (900008, 'Эмаль серая', %1, 796)")
                .arg(kPaints));
    asOwner(QStringLiteral("insert into MoveListHowMany (cdMain, cdClientSelf, cdManufacturer, HowManyRest, Price1,"
                           " Price2) values (900008, 0, 0, 9, 77, 88)"));
    TPriceListForm &form = openList();
    toGroup(form, kPaints);
    ASSERT_TRUE(form.ListQ->Locate(QStringLiteral("CDMAIN"), 900008));
    EXPECT_DOUBLE_EQ(form.ListQ->FieldByName(QStringLiteral("PRICE1"))->AsFloat(), 77);
    EXPECT_DOUBLE_EQ(form.ListQ->FieldByName(QStringLiteral("PRICE2"))->AsFloat(), 88);
    // The general row does hold a rest of 9. It must not pass for the firm's own stock, so the
    // field is null while the prices of the same row are shown.
    EXPECT_TRUE(form.ListQ->FieldByName(QStringLiteral("HOWMANYREST"))->IsNull());
    // The firm's own row wins where there is one.
    ASSERT_TRUE(form.ListQ->Locate(QStringLiteral("CDMAIN"), kWhite));
    EXPECT_DOUBLE_EQ(form.ListQ->FieldByName(QStringLiteral("PRICE1"))->AsFloat(), 240);
    // The rest filter drops the null rest as well as a zero one: item 900008 goes, while the
    // paints with rests of 2 and 1 stay.
    form.NotZeroRestSBtn->click();
    EXPECT_EQ(keys(*form.ListQ), (std::vector<int>{kQuoted, kWhite}));
}

TEST_F(PriceListTest, MoneyColumnsShowTwoDecimalsAndQuantitiesTheirOwn)
{
    // A fractional rest tells the two formats apart: as a quantity 2.5 shows as "2,5", as money it
    // would show as "2,50". The update comes before the window opens, so the list reads the new
    // figure.
    asOwner(QStringLiteral("update MoveListHowMany set HowManyRest = 2.5 where cdMain = %1").arg(kBoltM6));
    TPriceListForm &form = openList();
    toGroup(form, kFasteners, kBolts);
    ASSERT_TRUE(form.ListQ->Locate(QStringLiteral("CDMAIN"), kBoltM6));
    struct Case
    {
        const char *field;
        const char *shown;
    };
    for (const Case &c : {Case{"PRICE1", "12,50"}, Case{"PRICEIN", "10,00"}, Case{"HOWMANYREST", "2,5"}}) {
        EXPECT_EQ(masterdatatest::shownText(*form.ListGR, *form.ListQ, c.field), QString::fromUtf8(c.shown)) << c.field;
    }
}

TEST_F(PriceListTest, TheRestFilterHidesItemsWithoutStock)
{
    TPriceListForm &form = openList();
    toGroup(form, kFasteners, kBolts);
    form.NotZeroRestSBtn->click();
    EXPECT_EQ(keys(*form.ListQ), std::vector<int>{kBoltM6});
    // The same button takes the filter off again, and bolt M8 with its rest of 0 comes back.
    form.NotZeroRestSBtn->click();
    EXPECT_EQ(keys(*form.ListQ), (std::vector<int>{kBoltM6, kBoltM8}));
}

TEST_F(PriceListTest, EachSearchKindFindsItsItemsAndNamesItInTheCaption)
{
    struct Case
    {
        int kind;
        int group;
        const char *text;
        std::vector<int> found;
        const char *suffix;
    };
    // Besides the plain hits, the cases cover letter case ("болт" finds "Болт"), quotes inside the
    // text, an empty text, which finds the whole group, and a code that is not a number, which
    // finds nothing but is still named in the caption.
    const std::vector<Case> cases{
        {TPriceListForm::kByCode, kFasteners, "900003", {kNutM6}, " (Код номенклатуры: \"900003\")"},
        {TPriceListForm::kByObozn, kFasteners, "болт", {kBoltM6, kBoltM8}, " (Обозначение содержит \"болт\")"},
        {TPriceListForm::kByArticul, kFasteners, "г-6", {kNutM6}, " (Артикул содержит \"г-6\")"},
        {TPriceListForm::kByPlantCode, kFasteners, "200", {kBoltM8}, " (Заводской номер содержит \"200\")"},
        {TPriceListForm::kByObozn, kPaints, "O'Bri\"en", {kQuoted}, " (Обозначение содержит \"O'Bri\"en\")"},
        {TPriceListForm::kByObozn, kPaints, "", {kQuoted, kWhite}, " (Обозначение содержит \"\")"},
        {TPriceListForm::kByCode, kFasteners, "нет", {}, " (Код номенклатуры: \"нет\")"},
    };
    QString firmName;
    shell::GetFullClientName(1010, firmName);
    // Makes sure that a real name was returned. With an empty one, the caption check below could
    // pass without showing the firm at all.
    ASSERT_TRUE(firmName.contains(QStringLiteral("ООО «Ромашка»")));
    for (const Case &c : cases) {
        TPriceListForm &form = openList();
        // Without this the search would stay within the current subgroup, and one case needs the
        // nut while another needs both bolts. The button is a toggle, so this relies on every new
        // window starting in subgroup mode.
        form.SignSubSrcSBtn->click(); // the whole group
        toGroup(form, c.group);
        form.Search(c.kind, QString::fromUtf8(c.text));
        EXPECT_EQ(keys(*form.ListQ), c.found) << c.text;
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Прайс - лист  ") + firmName + QString::fromUtf8(c.suffix))
            << c.text;
        m_list.reset();
    }
}

TEST_F(PriceListTest, WildcardsInTheSearchTextAreMatchedAsText)
{
    TPriceListForm &form = openList();
    toGroup(form, kPaints);
    // As a pattern, "1_0" would also match "100%", and "%" would match both paints, so one hit
    // each shows that the characters are taken literally. The searches run in one window, each
    // replacing the one before.
    for (const auto &[text, found] :
         {std::pair{"100%", std::vector<int>{kQuoted}}, std::pair{"1_0", std::vector<int>{kWhite}},
          std::pair{"%", std::vector<int>{kQuoted}}}) {
        form.Search(TPriceListForm::kByArticul, QString::fromUtf8(text));
        EXPECT_EQ(keys(*form.ListQ), found) << text;
    }
}

TEST_F(PriceListTest, EnterInASearchBoxSearchesAndEmptiesTheBox)
{
    TPriceListForm &form = openList();
    form.show();
    // The key below is sent to windowHandle(), which a widget has only once its native window
    // exists. The window must then be active for the key to reach the focused box.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    toGroup(form, kFasteners, kBolts);
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.ArticulE->setFocus();
    form.ArticulE->setText(QStringLiteral("a-8"));
    // Through the window, as a typed key arrives.
    QTest::keyClick(form.windowHandle(), Qt::Key_Return);
    // The box is emptied by the search, so the kind and the text of the last search have to be
    // kept by the form itself.
    EXPECT_EQ(form.SearchKindLast(), TPriceListForm::kByArticul);
    EXPECT_EQ(keys(*form.ListQ), std::vector<int>{kBoltM8});
    EXPECT_TRUE(form.ArticulE->text().isEmpty());
}

TEST_F(PriceListTest, TheSearchIsRestoredFromItsKindAndText)
{
    {
        TPriceListForm &form = openList();
        form.SignSubSrcSBtn->click();
        toGroup(form, kFasteners, kNuts);
        form.Search(TPriceListForm::kByObozn, QStringLiteral("М8"));
        EXPECT_EQ(form.KeyStr().left(10), QStringLiteral("(upcasestr"));
        // Closing the form must come before the view is released, since the next window reads the
        // state stored here.
        m_list->CloseForm(); // stores the state
        m_list.reset();
    }
    TPriceListForm &form = openList();
    EXPECT_EQ(form.SearchKindLast(), TPriceListForm::kByObozn);
    EXPECT_EQ(form.SearchTextLast(), QStringLiteral("М8"));
    EXPECT_FALSE(form.FollowsSubgroup());
    EXPECT_EQ(form.SignQ->FieldByName(QStringLiteral("CDSIGN"))->AsInteger(), kFasteners);
    // The search was made with the nuts as the current subgroup. Finding a bolt shows that the
    // whole-group mode came back together with the text.
    EXPECT_EQ(keys(*form.ListQ), std::vector<int>{kBoltM8});
}

TEST_F(PriceListTest, ADirectChoiceReturnsTheItemWithoutAMovement)
{
    m_list = views::TView::make<TPriceList>(QString(), 0, 1010);
    // Queued before Execute, which does not return until the window is answered. The timer fires
    // inside that modal loop, when the form already exists.
    QTimer::singleShot(0, [this] {
        TPriceListForm *form = m_list->PriceForm();
        toGroup(*form, kFasteners, kBolts);
        form->ListQ->Locate(QStringLiteral("CDMAIN"), kBoltM6);
        form->SelectMI->trigger();
        giveUpIfUnanswered(*form);
    });
    ASSERT_TRUE(m_list->Execute());
    shell::TVariantMap &v = m_list->Values();
    EXPECT_EQ(v.GetValue(QStringLiteral("cdMain")).toInt(), kBoltM6);
    EXPECT_EQ(v.GetValue(QStringLiteral("Obozn")).toString(), QStringLiteral("Болт М6"));
    EXPECT_EQ(v.GetValue(QStringLiteral("Msh")).toString(), QStringLiteral("шт"));
    EXPECT_EQ(v.GetValue(QStringLiteral("SignSub")).toString(), QStringLiteral("Болты"));
    EXPECT_DOUBLE_EQ(v.GetValue(QStringLiteral("HowmanyRest")).toDouble(), 10);
    EXPECT_DOUBLE_EQ(v.GetValue(QStringLiteral("Akc")).toDouble(), 1.5);
    EXPECT_EQ(v.GetValue(QStringLiteral("Collection")).toString(), QStringLiteral("лето"));
    // With no movement chosen, the movement fields are still filled with neutral values: number 0,
    // today's date, price 0 and an empty attribute.
    EXPECT_EQ(v.GetValue(QStringLiteral("cdMoveInSel")).toInt(), 0);
    EXPECT_DOUBLE_EQ(v.GetValue(QStringLiteral("DocDateSel")).toDateTime(), rtl::toDate(QDate::currentDate()));
    EXPECT_DOUBLE_EQ(v.GetValue(QStringLiteral("MovePrice")).toDouble(), 0);
    EXPECT_EQ(v.GetValue(QStringLiteral("Extended_Attr_Sel")).toString(), QString());
}

TEST_F(PriceListTest, EnterInTheItemGridChooses)
{
    m_list = views::TView::make<TPriceList>(QString(), 0, 1010);
    QTimer::singleShot(0, [this] {
        TPriceListForm *form = m_list->PriceForm();
        // The nuts hold a single item, so the row that Enter chooses is certain without a Locate.
        toGroup(*form, kFasteners, kNuts);
        form->activateWindow();
        // If the window does not become active, the key would not reach the grid and Execute would
        // wait for ever; the result 2 ends it.
        if (!QTest::qWaitForWindowActive(form))
            form->setModalResult(2);
        form->ListGR->setFocus();
        QTest::keyClick(form->windowHandle(), Qt::Key_Return);
    });
    ASSERT_TRUE(m_list->Execute());
    EXPECT_EQ(m_list->Values().GetValue(QStringLiteral("cdMain")).toInt(), kNutM6);
}

TEST_F(PriceListTest, AChoiceThroughTheStockCardReturnsItsMovement)
{
    // The list opens its stock card through this entry and passes the parameters as the first
    // argument. TearDown removes the registration.
    views::TEntryPoints::instance().RegisterView(views::kStoreCardEntry, [](const QVariantList &args) {
        return views::TView::make<TestStoreCard>(QStringLiteral("ID=-10000"),
                                                 args.value(0).value<views::TStoreCardParams>());
    });
    m_list = views::TView::make<TPriceList>(QString(), 0, 1010);
    QTimer::singleShot(0, [this] {
        TPriceListForm *form = m_list->PriceForm();
        toGroup(*form, kFasteners, kNuts);
        // The click runs the card in a modal loop of its own, nested in that of the list. The card
        // answers itself, so the click returns and the list should already have its result when
        // giveUpIfUnanswered looks.
        form->StoreCardSBtn->click();
        giveUpIfUnanswered(*form);
    });
    ASSERT_TRUE(m_list->Execute());
    shell::TVariantMap &v = m_list->Values();
    EXPECT_EQ(v.GetValue(QStringLiteral("cdMain")).toInt(), kNutM6);
    EXPECT_EQ(v.GetValue(QStringLiteral("cdMoveInSel")).toInt(), 77);
    EXPECT_EQ(v.GetValue(QStringLiteral("AddPrmSel")).toString(), QStringLiteral("партия 5"));
    EXPECT_EQ(v.GetValue(QStringLiteral("Extended_Attr_Sel")).toString(), QStringLiteral("серия А"));
    EXPECT_DOUBLE_EQ(v.GetValue(QStringLiteral("DocDateSel")).toDateTime(), rtl::toDate(QDate(2026, 11, 3)));
    EXPECT_DOUBLE_EQ(v.GetValue(QStringLiteral("MovePrice")).toDouble(), 120.5);
    EXPECT_DOUBLE_EQ(v.GetValue(QStringLiteral("MovePriceSCF")).toDouble(), 100.4);

    const views::TStoreCardParams &given = TestStoreCard::lastGiven();
    EXPECT_EQ(given.cdMain, kNutM6);
    EXPECT_EQ(given.Obozn, QStringLiteral("Гайка М6"));
    EXPECT_EQ(given.Msh, QStringLiteral("шт"));
    EXPECT_EQ(given.cdMsh, 796);
    EXPECT_EQ(given.cdClientSelf, 1010);
    EXPECT_EQ(given.FromDate, QStringLiteral("01.12.2026"));
    EXPECT_EQ(given.ToDate, QStringLiteral("15.12.2026"));
    // The list passes movement 0 and today's date as the starting choice. The 77 and 3 November
    // checked above can therefore only come from the card's answer.
    EXPECT_EQ(given.cdMoveInSel, 0);
    EXPECT_EQ(given.DocDateSel.date(), QDate::currentDate());
    EXPECT_EQ(given.cdSignDocum, 0);
}

TEST_F(PriceListTest, AnEmptyListChoosesNothing)
{
    // Choice mode without a modal loop, so ModalResult can be read directly after the action and
    // nothing waits for an answer.
    TPriceListForm &form = openList(0, true);
    toGroup(form, kFasteners, kBolts);
    form.Search(TPriceListForm::kByCode, QStringLiteral("1"));
    ASSERT_TRUE(form.ListQ->IsEmpty());
    for (QAbstractButton *b : {form.EditSBtn, form.DelSBtn, form.CopySBtn, form.StoreCardSBtn, form.SelectSBtn})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    // The actions are triggered as well as the buttons checked, because an action can be reached
    // without its button. On an empty list, choosing must leave the result at 0 and copying must
    // add no item.
    form.SelectMI->trigger();
    EXPECT_EQ(form.ModalResult(), 0);
    form.CopyMI->trigger();
    EXPECT_TRUE(form.ListQ->IsEmpty());
}

TEST_F(PriceListTest, ColumnSetsShowThePricesTheirSettingsName)
{
    // The last digit names the column set: these two options turn prices off in set 2. Set 1 must
    // go on showing the same two columns.
    setOption(1010, QStringLiteral("Prices"), QStringLiteral("Price4Box2"), QStringLiteral("0"));
    setOption(1010, QStringLiteral("Prices"), QStringLiteral("PriceInBox2"), QStringLiteral("0"));
    TPriceListForm &form = openList();
    form.ColumnSet2MI->trigger();
    EXPECT_EQ(priceColumnWidth(form, "PRICE4"), 0);
    EXPECT_EQ(priceColumnWidth(form, "PRICEIN"), 0);
    EXPECT_GE(priceColumnWidth(form, "PRICE3"), 45);
    EXPECT_GE(priceColumnWidth(form, "PRICEINAVERAGE"), 45);
    form.ColumnSet1MI->trigger();
    EXPECT_GE(priceColumnWidth(form, "PRICE4"), 45);
    EXPECT_GE(priceColumnWidth(form, "PRICEIN"), 45);
    EXPECT_EQ(form.ColumnSet3MI->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_3));
}

TEST_F(PriceListTest, TheOptionsWindowOfTheListSavesWhatItsColumnSetsShow)
{
    TPriceListForm &form = openList();
    form.OptionsSBtn->click();
    masterdata::TPriceOptionsForm *options = nullptr;
    // The click leaves the options window open and returns, so the window is looked up by its type
    // among the open forms.
    for (views::TViewForm *open : viewstest::openForms())
        if (auto *f = qobject_cast<masterdata::TPriceOptionsForm *>(open))
            options = f;
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->Firm(), 1010);
    // Unticks price 1 for column set 3, as the widths below show: PRICE1 disappears from that set
    // and PRICE2 stays.
    options->Box(0, 3)->setChecked(false);
    options->SaveMI->trigger();
    options->close();
    // Lets the events left over from closing the options window run before the list is used again.
    viewstest::processEvents();

    form.ColumnSet3MI->trigger();
    EXPECT_EQ(priceColumnWidth(form, "PRICE1"), 0);
    EXPECT_GE(priceColumnWidth(form, "PRICE2"), 45);
}

TEST_F(PriceListTest, CopyMakesAnItemWithTheSameDesignationAndStandsOnIt)
{
    TPriceListForm &form = openList();
    toGroup(form, kFasteners, kBolts);
    form.ListQ->Locate(QStringLiteral("CDMAIN"), kBoltM8);
    form.CopyMI->trigger();
    // Read straight after the action, without a Locate, since the list should already stand on the
    // copy.
    const int copy = form.ListQ->FieldByName(QStringLiteral("CDMAIN"))->AsInteger();
    EXPECT_NE(copy, kBoltM8);
    EXPECT_EQ(keys(*form.ListQ).size(), 3u);
    // Reads the copy from the database rather than from the list, so it is shown to be stored.
    // Joining the fields checks name, article code and group in one comparison.
    EXPECT_EQ(
        selectOne(
            QStringLiteral("select Obozn || '|' || Articul || '|' || cdSign from MainRef where cdMain = %1").arg(copy))
            .toString(),
        QStringLiteral("Болт М8|A-8|%1").arg(kFasteners));
}

TEST_F(PriceListTest, DeletingAnItemWithARestAsksAgain)
{
    TPriceListForm &form = openList();
    toGroup(form, kFasteners, kBolts);
    form.ListQ->Locate(QStringLiteral("CDMAIN"), kBoltM6);

    // Answers are queued before the action and used up in the order of the questions. Bolt M6 has
    // a rest of 10, so a second question follows the first, and No to it must leave the item in
    // place.
    answerer.answer(ui::Button::Yes);
    answerer.answer(ui::Button::No);
    form.DelMI->trigger();
    EXPECT_EQ(answerer.messageTexts(), (QStringList{QStringLiteral("Вы действительно хотите удалить наименование?"),
                                                    QStringLiteral("Ненулевой остаток - удалить?")}));
    EXPECT_EQ(keys(*form.ListQ), (std::vector<int>{kBoltM6, kBoltM8}));

    answerer.answer(ui::Button::Yes);
    answerer.answer(ui::Button::Yes);
    form.DelMI->trigger();
    EXPECT_EQ(keys(*form.ListQ), std::vector<int>{kBoltM8});
    // After the deletion the cursor must stand on the remaining neighbour.
    EXPECT_EQ(form.ListQ->FieldByName(QStringLiteral("CDMAIN"))->AsInteger(), kBoltM8);
}

TEST_F(PriceListTest, PriceRecalculationStoresPricesFromTheirBase)
{
    TPriceListForm &form = openList();
    toGroup(form, kFasteners, kBolts);
    answerer.answer(ui::Button::Yes);
    form.RecalcPricesSBtn->click();
    ASSERT_EQ(answerer.messageTexts().value(0), QStringLiteral("Выполнить пересчет цен по всему выбранному списку?"));
    // Base: the last incoming price 10; ratio 1 is 25 %.
    form.ListQ->Locate(QStringLiteral("CDMAIN"), kBoltM6);
    EXPECT_DOUBLE_EQ(form.ListQ->FieldByName(QStringLiteral("PRICE1"))->AsFloat(), 12.5);
    form.ListQ->Locate(QStringLiteral("CDMAIN"), kBoltM8);
    // This is the telling check: bolt M8 was entered with 14 and becomes 10 * 1.25 = 12.5. Bolt M6
    // had 12.5 from the start and would pass without any recalculation.
    EXPECT_DOUBLE_EQ(form.ListQ->FieldByName(QStringLiteral("PRICE1"))->AsFloat(), 12.5);
    // The recalculation must leave the query's link to its controls switched on, or the grid would
    // stop following it.
    EXPECT_TRUE(form.ListQ->ControlsDisabled() == false);
}

// The same goods seen by a cashier. SetUp logs in and adds the goods itself instead of calling the
// parent's SetUp, which would run the same inserts a second time.
class PriceListAsCashierTest : public PriceListTest
{
protected:
    void SetUp() override
    {
        logIn(kCashier);
        addGoods();
    }
};

TEST_F(PriceListAsCashierTest, RecalculationsNeedTheirRights)
{
    TPriceListForm &form = openList();
    toGroup(form, kFasteners, kBolts);
    form.RecalcPricesSBtn->click();
    form.RecalcRestSBtn->click();
    const QStringList texts = answerer.messageTexts();
    // One refusal for each of the two buttons. Either wording counts: the right is denied, or it
    // is not known at all.
    ASSERT_EQ(texts.size(), 2);
    for (const QString &text : texts)
        EXPECT_TRUE(text.startsWith(QStringLiteral("Нет права"))
                    || text.startsWith(QStringLiteral("Не известное право")))
            << text.toStdString();
    // Bolt M8 is checked because its price would change from 14 to 12.5 if the recalculation had
    // run; bolt M6 would look the same either way.
    form.ListQ->Locate(QStringLiteral("CDMAIN"), kBoltM8);
    EXPECT_DOUBLE_EQ(form.ListQ->FieldByName(QStringLiteral("PRICE1"))->AsFloat(), 14);
}

TEST_F(PriceListTest, AnotherFirmReopensTheListOnTheSameItemUnderItsName)
{
    TPriceListForm &form = openList();
    toGroup(form, kFasteners, kBolts);
    ASSERT_TRUE(form.ListQ->Locate(QStringLiteral("CDMAIN"), kBoltM8));
    // The firm changes within the open window, so the form reference stays in use. The current
    // item must survive the reopening.
    m_list->SetcdClientSelf(1011);
    EXPECT_EQ(form.ListQ->FieldByName(QStringLiteral("CDMAIN"))->AsInteger(), kBoltM8);
    // Firm 1011 keeps no figures of these items.
    EXPECT_TRUE(form.ListQ->FieldByName(QStringLiteral("HOWMANYREST"))->IsNull());
    QString name;
    shell::GetFullClientName(1011, name);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Прайс - лист  ") + name);
}

TEST_F(PriceListTest, ChangedGoodsReopenTheListOnTheirItem)
{
    TPriceListForm &form = openList();
    toGroup(form, kFasteners, kBolts);
    // Changed in the database behind the open list, which learns of it from the notification
    // below.
    asOwner(QStringLiteral("update MainRef set Obozn = 'Болт М8 оцинк.' where cdMain = %1").arg(kBoltM8));
    ui::ViewNotifyEvent notify(ui::WM_VIEWNOTIFY, 6, kBoltM8);
    // sendEvent delivers at once and does not take ownership, so the event may live on the stack
    // and the list is already reopened on the next line.
    QCoreApplication::sendEvent(&form, &notify);
    EXPECT_EQ(form.ListQ->FieldByName(QStringLiteral("CDMAIN"))->AsInteger(), kBoltM8);
    EXPECT_EQ(form.ListQ->FieldByName(QStringLiteral("OBOZN"))->AsString(), QStringLiteral("Болт М8 оцинк."));
}

TEST_F(PriceListTest, TheEntriesOpenTheWindowAndPick)
{
    masterdata::RegisterPriceList();
    views::TEntryPoints &entries = views::TEntryPoints::instance();
    ASSERT_TRUE(entries.HasView(QStringLiteral("TPriceList")));
    ASSERT_TRUE(entries.HasCall(QStringLiteral("TPriceList.Select")));
    // The arguments are the group filter and then the firm, in the order the view's constructor
    // takes them.
    views::ViewPtr<views::TView> view = entries.MakeView(QStringLiteral("TPriceList"), {2, 1011});
    auto *list = dynamic_cast<TPriceList *>(view.get());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->SignFilter(), 2);
    EXPECT_EQ(list->cdClientSelf(), 1011);
    view.reset();

    QTimer::singleShot(0, [] {
        // The call makes its own view, so there is no m_list to ask. The window is found among the
        // visible top-level widgets once the modal loop runs.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *form = dynamic_cast<TPriceListForm *>(w); form && form->isVisible()) {
                toGroup(*form, kPaints);
                // Nothing is located first, so the choice falls on the row where the group opens,
                // the first of the paints.
                form->SelectMI->trigger();
                giveUpIfUnanswered(*form);
            }
    });
    const QVariantMap chosen = entries.Invoke(QStringLiteral("TPriceList.Select"), {0, 1010}).toMap();
    EXPECT_EQ(chosen.value(QStringLiteral("cdMain")).toInt(), kQuoted);
    EXPECT_EQ(chosen.value(QStringLiteral("cdMoveInSel")).toInt(), 0);
    // TearDown removes just the stock card entry, so these two are taken out here.
    entries.Unregister(QStringLiteral("TPriceList"));
    entries.Unregister(QStringLiteral("TPriceList.Select"));
}

} // namespace

namespace {

TEST_F(PriceListTest, AHiddenPanelStaysHiddenInTheNextWindow)
{
    // Declared outside the block, so the settings outlive the first window and can be loaded into
    // the second.
    controls::XmlNode node;
    {
        TPriceListForm &form = openList();
        views::HidePanel(form.SearchP);
        form.SaveSettings(node);
    }
    // The default of -1 tells a missing entry from a stored 0, so a panel that was not saved at
    // all cannot pass for a hidden one.
    EXPECT_EQ(controls::ReadXmlInt(node, QStringLiteral("SearchP_Visible"), -1), 0);
    EXPECT_EQ(controls::ReadXmlInt(node, QStringLiteral("PriceCommonP_Visible"), -1), 1);
    m_list.reset();
    TPriceListForm &again = openList();
    again.LoadSettings(node);
    EXPECT_FALSE(views::PanelShown(again.SearchP));
    EXPECT_TRUE(views::PanelShown(again.PriceCommonP));
}

} // namespace
