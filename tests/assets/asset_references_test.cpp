/*
 * Checks the asset reference lists and the look-ups beside them against the database the fixture
 * sets up. A test finds a list by name through references(), then asks it for the text of a key,
 * runs its SQL, or opens its window and reads the caption it left; the later tests ask about
 * pledges, treasures, wear and the deletion of a card. Keys, names and sums are expected as
 * literals in most places, so a change in the demo data shows up here as a failure. Where the demo
 * has no fitting row, the test writes one with exec before asking.
 */
#include "assets/asset_common.h"
#include "controls/ob_context.h"
#include "platform/data/error.h"
#include "platform/rtl/variant.h"
#include "tests/assets/assets_fixture.h"
#include "views/catalogue/ref_module.h"
#include "views/kiv_sql_list.h"
#include "views/kiv_sql_list_form.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace {

using assetstest::AssetsTest;

// Adds ways to ask a list by its name and holds no fields of its own: connection, answers and demo
// rows come from AssetsTest.
class AssetReferencesTest : public AssetsTest
{
protected:
    views::TKivSQLList &list(const char *name)
    {
        views::TKivSQLList *found = references().FindList(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }
    // The text starts as a marker word and accept as false, so a refusal can be told from an empty
    // answer. Key 999 of OSNormAmRef gives back false with the marker, which shows that GetValue
    // left the text alone. With a context passed, the list can also put its further values there.
    std::pair<bool, QString> text(const char *name, int code, controls::TobContext *context = nullptr)
    {
        QString val = QStringLiteral("прежний");
        bool accept = false;
        list(name).GetValue(code, val, accept, context);
        return {accept, val};
    }
    // Gives the value as text whatever its variant type. A missing name gives a marker of its own,
    // so it is not mistaken for a value that is present but empty.
    static QString direct(controls::TobContext &context, const char *name)
    {
        rtl::Variant v;
        return context.Values().Find(QLatin1String(name), v) ? rtl::varToStr(v) : QStringLiteral("<нет>");
    }
    // The list's choice, its window closed at once (a cancelled choice).
    void chooseAndClose(const char *name, controls::TobContext *context)
    {
        // Queued before InputValue is called, because the callback can run only while an event
        // loop turns, and that is the time the list's window is open.
        QTimer::singleShot(0, [] {
            for (views::TViewForm *form : viewstest::openForms())
                if (auto *shown = dynamic_cast<views::TKivSQLListForm *>(form); shown && shown->isVisible()) {
                    // The return skips the failure below, which is thus reached only when no
                    // visible list window was found.
                    shown->close();
                    return;
                }
            ADD_FAILURE() << "no list window shown";
        });
        // What InputValue writes here is dropped; the callers look at the caption the list keeps
        // after its window has closed.
        int code = 0;
        QString val;
        bool accept = false;
        list(name).InputValue(code, val, accept, context);
    }
};

TEST_F(AssetReferencesTest, RegistersTheSevenListsInOrder)
{
    // The comparison covers order as well as content, so a list added, dropped or moved in the
    // registration fails here.
    EXPECT_EQ(references().Catalogue().RegisteredNames(),
              QStringList({"OSGroupClassRef", "OSNormAmRef", "OSTreasuresRef", "OSShopKivRef", "OSKindRef",
                           "OSGroupRef", "OSTypeLiquidRef"}));
    for (const char *name : {"OSGroupClassRef", "OSNormAmRef", "OSTreasuresRef", "OSShopKivRef", "OSKindRef",
                             "OSGroupRef", "OSTypeLiquidRef"})
        EXPECT_TRUE(views::ReferenceCollector().SQLListNames.contains(QLatin1String(name))) << name;
    // The cars' list is the mileage window's own.
    EXPECT_FALSE(views::ReferenceCollector().SQLListNames.contains(QStringLiteral("OSCarsRef")));
    // FindList must reach this list although the collector's names leave it out; the cars test
    // below relies on that.
    EXPECT_NE(references().FindList(QStringLiteral("OSCarsRef")), nullptr);
    // Beside the program's catalogue, never in its place.
    EXPECT_NE(views::RefModule, &references().Catalogue());
}

// A refused key must leave the marker of text() in place. Key 0 is an ordinary key for
// OSGroupClassRef, accepted with the text of the first group, and must not be taken for "nothing
// chosen".
TEST_F(AssetReferencesTest, TextsOfKeys)
{
    struct Case
    {
        const char *list;
        int code;
        bool accept;
        const char *val;
    };
    const Case cases[] = {
        {"OSNormAmRef", 3, true, "Автомобили легковые"},
        {"OSNormAmRef", 999, false, "прежний"},
        {"OSTreasuresRef", 1, true, "Золото"},
        {"OSKindRef", 3, true, "Транспортные средства"},
        {"OSGroupRef", 1, true, "Производственные"},
        {"OSTypeLiquidRef", 2, true, "Списание"},
        {"OSGroupClassRef", 0, true, "Первая группа (от 1 года до 2 лет)"},
        {"OSShopKivRef", 4032, true, "Цех фасовки"},
        // A department of the other firm is not the working firm's.
        {"OSShopKivRef", 4035, false, "прежний"},
    };
    for (const Case &c : cases) {
        const auto [accept, val] = text(c.list, c.code);
        EXPECT_EQ(accept, c.accept) << c.list << " " << c.code;
        // The expected texts are UTF-8 literals with Cyrillic letters, which a Latin-1 conversion
        // would garble; the list names are plain ASCII and can use QLatin1String.
        EXPECT_EQ(val, QString::fromUtf8(c.val)) << c.list << " " << c.code;
    }
}

TEST_F(AssetReferencesTest, KindAllIsMinusOneAndGroupIsKeyPlusOne)
{
    // Starts at 5 so that the -1 below can only have been written by ZeroValue.
    int code = 5;
    QString val;
    bool accept = false;
    list("OSKindRef").ZeroValue(code, val, accept, nullptr);
    EXPECT_EQ(code, -1);
    EXPECT_EQ(val, QStringLiteral("Все"));
    EXPECT_TRUE(accept);

    data::Query q(db());
    // The list keeps its statement as separate lines; joined by line breaks they run as one query.
    q.setSQL(list("OSGroupClassRef").SQL().join(QLatin1Char('\n')));
    q.Open();
    int rows = 0;
    for (; !q.Eof(); q.Next(), ++rows)
        EXPECT_EQ(q.FieldByName(QStringLiteral("EQUIPGROUP"))->AsInteger(),
                  q.FieldByName(QStringLiteral("CDEQUIPGROUP"))->AsInteger() + 1);
    // Guards the loop above, which would pass without checking anything if the query came back
    // empty. Ten rows mean ten comparisons, such as key 0 beside number 1.
    EXPECT_EQ(rows, 10);
}

TEST_F(AssetReferencesTest, ContextsReceiveTheNormAndTheDepartmentsPerson)
{
    controls::TobContext norm;
    // An ASSERT, since the context values below mean nothing once the key has been refused.
    ASSERT_TRUE(text("OSNormAmRef", 3, &norm).first);
    EXPECT_EQ(direct(norm, "AMOR"), QStringLiteral("50000"));
    EXPECT_EQ(direct(norm, "NORMAM").replace(QLatin1Char(','), QLatin1Char('.')).toDouble(), 0.3);
    EXPECT_EQ(direct(norm, "CDAMOSIGN"), QStringLiteral("1"));

    controls::TobContext shop;
    ASSERT_TRUE(text("OSShopKivRef", 1021, &shop).first);
    EXPECT_EQ(direct(shop, "SHOP"), QStringLiteral("Бухгалтерия"));
    EXPECT_EQ(direct(shop, "CDCLIENTMAF"), QStringLiteral("4051"));
    EXPECT_EQ(direct(shop, "CLIENTMAF"), QStringLiteral("Иванов Иван Иванович"));
}

TEST_F(AssetReferencesTest, DepartmentsCaptionNamesTheFirmOnce)
{
    // A reference to the list itself, so FormCaption gives what the latest opening left. The
    // second opening is there to show that the firm's name is not appended again to a caption that
    // already has it.
    views::TKivSQLList &shops = list("OSShopKivRef");
    const QString expected = QStringLiteral("Справочник подразделений фирмы ООО «Ромашка»");
    chooseAndClose("OSShopKivRef", nullptr);
    EXPECT_EQ(shops.FormCaption(), expected);
    chooseAndClose("OSShopKivRef", nullptr);
    EXPECT_EQ(shops.FormCaption(), expected);
    // A context naming the other firm lists that firm's departments.
    controls::TobContext other;
    // The firm in the context takes precedence over the working firm, and the caption must follow
    // it even after two openings for the working firm.
    other.Values().SetValue(QStringLiteral("cdClientSelf"), rtl::Variant(1011));
    chooseAndClose("OSShopKivRef", &other);
    EXPECT_EQ(shops.FormCaption(), QStringLiteral("Справочник подразделений фирмы ООО «Василёк»"));
}

TEST_F(AssetReferencesTest, CarsListLeavesOutLiquidatedCarsAndOtherAssets)
{
    const QString cars = list("OSCarsRef").SQL().join(QLatin1Char('\n'));
    const Bindings firm{{QStringLiteral("CDCLIENTSELF"), 1010}};
    // Sorted because two keys are compared as a vector; the later queries expect one row or none
    // and need no order.
    EXPECT_EQ(keys(cars + QStringLiteral(" order by 1"), firm), (std::vector<int>{6510, 6511}));
    // Filling DateLiquid takes 6511 out of the list and leaves 6510.
    exec(QStringLiteral("update EquipRef set DateLiquid = '2026-11-30' where cdMain = 6511"));
    EXPECT_EQ(keys(cars, firm), (std::vector<int>{6510}));
    EXPECT_TRUE(keys(cars, {{QStringLiteral("CDCLIENTSELF"), 1011}}).empty());
}

TEST_F(AssetReferencesTest, PledgedWhileThePledgeRunsOnTheDate)
{
    // A pledge with no stop date, which has to count as still running.
    exec(QStringLiteral("insert into EquipZalog (cdEquipZalog, cdMain, DateStart, DateStop) "
                        "values (900, 6504, '2005-01-01', null)"));
    exec(QStringLiteral("insert into EquipZalog (cdEquipZalog, cdMain, DateStart, DateStop) "
                        "values (901, 6507, '2005-01-01', '2005-03-10')"));
    struct Case
    {
        int cdMain;
        const char *date;
        bool pledged;
    };
    // The start day belongs to the pledge and the stop day does not. For 6507, running from
    // 01.01.2005 to 10.03.2005, the first day and 09.03.2005 are pledged but 10.03.2005 is not.
    // 6504 is free the day before its start, and 6501 has no pledge row from this test.
    const Case cases[] = {
        {6504, "10.03.2005", true}, {6504, "31.12.2004", false}, {6507, "10.03.2005", false},
        {6507, "09.03.2005", true}, {6507, "01.01.2005", true},  {6501, "10.03.2005", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(references().IsPledged(c.cdMain, QString::fromUtf8(c.date)), c.pledged) << c.cdMain << " " << c.date;
}

TEST_F(AssetReferencesTest, UnwrittenTreasuresAndWearOnADate)
{
    EXPECT_TRUE(references().HasUnwrittenTreasures(6515));
    EXPECT_FALSE(references().HasUnwrittenTreasures(6505)) << "its silver is written off";
    EXPECT_FALSE(references().HasUnwrittenTreasures(6501));

    // Both start at -1, so a value GetWear failed to write would be noticed.
    double wear = -1;
    double rest = -1;
    const QDate today = QDate::currentDate();
    references().GetWear(6505, wear, rest, today);
    // Summed from the history up to today instead of written as a number, because the answer
    // depends on the day the test runs. If 10 000 had been charged so far, the wear would be 10
    // 000 and the rest 230 000.
    const double charged =
        value(QStringLiteral("select sum(SumAm) from EquipCostList where cdMain = 6505 and CostDate <= :D"),
              {{QStringLiteral("D"), today}})
            .toDouble();
    EXPECT_NEAR(wear, charged, 0.001);
    EXPECT_NEAR(rest, 240000 - charged, 0.001);
    // Before its history the asset has its initial wear only.
    references().GetWear(6505, wear, rest, QDate(2020, 1, 1));
    EXPECT_EQ(wear, 0);
    EXPECT_EQ(rest, 240000);
}

TEST_F(AssetReferencesTest, FailedWearReadGivesZerosAndClearedFields)
{
    // Without the connection the look-up fails; the callers get the empty
    // answer, not the error.
    shell::DrugDataModule = nullptr;
    double wear = -1;
    double rest = -1;
    references().GetWear(6505, wear, rest, QDate::currentDate());
    // Put back straight after the call, before the checks, so that whatever runs next has its
    // connection again. The fixture's module kept the object alive; the global only points to it.
    shell::DrugDataModule = module.get();
    EXPECT_EQ(wear, 0);
    EXPECT_EQ(rest, 0);
}

TEST_F(AssetReferencesTest, DeleteAsksRefusesAndStandsOnTheNextRow)
{
    data::Query cards(db());
    // The cards no document names (those the demo's acts made are kept).
    cards.setSQL(QStringLiteral("select CDMAIN from SELECT_INVLIST (1010, 2, 102, 0, 0, 0, 0) "
                                "where CDMAIN not in (select cdMain from MoveList)"));
    cards.Open();
    // Kept in the query's own order, because the checks below are about which row follows which.
    std::vector<int> order;
    for (; !cards.Eof(); cards.Next())
        order.push_back(cards.Fields(0)->AsInteger());
    // Two rows get deleted, the first and the last, and order[1] must survive both. With only two
    // cards the last row would be order[1] itself.
    ASSERT_GE(order.size(), 3U);

    // Asked, answered No: nothing happens.
    ASSERT_TRUE(cards.Locate(QStringLiteral("CDMAIN"), order[0]));
    // The answer is queued before the call that asks. The true passed to DeleteInvCard is what
    // makes it ask; the calls with false further down queue no answer.
    answerer.answer(ui::Button::No);
    EXPECT_FALSE(references().DeleteInvCard(order[0], true, &cards));
    EXPECT_EQ(answerer.messages().back().text, QStringLiteral("Вы уверены, что хотите удалить Инвентарную карточку?"));
    EXPECT_EQ(answerer.messages().back().caption, QStringLiteral("Подтверждение операции"));
    EXPECT_EQ(count(QStringLiteral("select 1 from EquipRef where cdMain = :K"), {{QStringLiteral("K"), order[0]}}), 1);

    // Yes: deleted, the list on the row after it.
    answerer.answer(ui::Button::Yes);
    EXPECT_TRUE(references().DeleteInvCard(order[0], true, &cards));
    EXPECT_EQ(count(QStringLiteral("select 1 from EquipRef where cdMain = :K"), {{QStringLiteral("K"), order[0]}}), 0);
    EXPECT_EQ(cards.Fields(0)->AsInteger(), order[1]);

    // The last row: the list stands on its first.
    cards.Last();
    // There is no row after the last one, so the list goes to its first, which is order[1] now
    // that order[0] is gone.
    EXPECT_TRUE(references().DeleteInvCard(cards.Fields(0)->AsInteger(), false, &cards));
    EXPECT_EQ(cards.Fields(0)->AsInteger(), order[1]);

    // A card with history is refused with the database's message; the
    // list keeps its rows.
    const int rows = cards.RecordCount();
    // Caught by hand instead of with EXPECT_THROW, because the text of the error matters too: it
    // must carry the database's explanation to the user.
    try {
        references().DeleteInvCard(6505, false, &cards);
        ADD_FAILURE() << "deleted a card with history";
    } catch (const data::Error &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(
            QStringLiteral("Инвентарная карточка используется в документах или расчётах, удалить её нельзя")))
            << e.what();
    }
    EXPECT_EQ(cards.RecordCount(), rows);
    EXPECT_EQ(count(QStringLiteral("select 1 from EquipRef where cdMain = 6505")), 1);
}

} // namespace
