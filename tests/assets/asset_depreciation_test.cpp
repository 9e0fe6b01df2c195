// The monthly depreciation of WEAR_CALCULATEANDUPDATE against figures worked
// out by hand from the linear method: cost over the useful life a month,
// rounded to kopecks, from the month after the one of putting into
// operation; the last month of the life takes what the rounded months left,
// a month past it nothing and no posting; a low-value item is written off
// whole in its first month. Book and tax alike.
#include "tests/assets/assets_fixture.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using assetstest::AssetsTest;

constexpr int kMonths = 6; // February to July 2026

class AssetDepreciationTest : public AssetsTest
{
protected:
    // A card of ООО «Ромашка»'s department 1021 put into operation on
    // 15.01.2026, depreciated in both accountings under the demo's
    // depreciation operation.
    void makeCard(int key, int kind, double cost, int life, double initialWear)
    {
        exec(QStringLiteral(
                 "insert into MainRef (cdMain, Obozn, Named, cdSign, cdMsh) values (:K, 'Тест', :N, 245, 796)"),
             {{QStringLiteral("K"), key}, {QStringLiteral("N"), QStringLiteral("ТСТ-%1").arg(key)}});
        exec(QStringLiteral("insert into EquipRef (cdMain, cdSignInv, cdClient, CostBalans, Cost_Virgin, RestSum, "
                            "UsefullTimeInMonths, DateIntro, IsCalculated, IsCalculated_NU, cdEconomy) values (:K, "
                            ":S, 1021, :C, :C, :R, :L, '2026-01-15', 'Y', 'Y', 6540)"),
             {{QStringLiteral("K"), key},
              {QStringLiteral("S"), kind},
              {QStringLiteral("C"), cost},
              {QStringLiteral("R"), initialWear},
              {QStringLiteral("L"), life}});
    }
    void calculate(int key)
    {
        exec(QStringLiteral("execute procedure WEAR_CALCULATEANDUPDATE ('2026-02-01', '2026-07-01', :K, -1, -1)"),
             {{QStringLiteral("K"), key}});
    }
    // The month's history column, -1 when the month has no row.
    double month(int key, int m, const char *column)
    {
        const QVariant v = value(QStringLiteral("select %1 from EquipCostList where cdMain = :K and CostDate = :D")
                                     .arg(QLatin1String(column)),
                                 {{QStringLiteral("K"), key}, {QStringLiteral("D"), QDate(2026, 2 + m, 1)}});
        return v.isValid() ? v.toDouble() : -1;
    }
    int postings(int key, int m)
    {
        return count(QStringLiteral("select 1 from EconomyDocum E join EquipCostList H on H.cdEquipCost = "
                                    "E.cdEquipCost where H.cdMain = :K and H.CostDate = :D"),
                     {{QStringLiteral("K"), key}, {QStringLiteral("D"), QDate(2026, 2 + m, 1)}});
    }
};

TEST_F(AssetDepreciationTest, TheLifeEndsWithItsRemainderAndALowValueItemGoesInItsFirstMonth)
{
    struct Case
    {
        const char *what;
        int kind;
        double cost;
        int life;
        double initialWear;               // book only, as the card keeps it
        std::array<double, kMonths> book; // February to July
        std::array<double, kMonths> tax;
    };
    const Case cases[] = {
        {"1000 over 3: 333,33 twice, the third the 333,34 left",
         0,
         1000,
         3,
         0,
         {333.33, 333.33, 333.34, 0, 0, 0},
         {333.33, 333.33, 333.34, 0, 0, 0}},
        {"1200 over 3 divides evenly", 0, 1200, 3, 0, {400, 400, 400, 0, 0, 0}, {400, 400, 400, 0, 0, 0}},
        {"an intangible 1000 over 6: 166,67 five times, then 166,65",
         1,
         1000,
         6,
         0,
         {166.67, 166.67, 166.67, 166.67, 166.67, 166.65},
         {166.67, 166.67, 166.67, 166.67, 166.67, 166.65}},
        {"1000 over 4 with 100 of initial book wear: the book's last month takes 150",
         0,
         1000,
         4,
         100,
         {250, 250, 250, 150, 0, 0},
         {250, 250, 250, 250, 0, 0}},
        {"a low-value item of 3000 over 12 months: all of it in February",
         2,
         3000,
         12,
         0,
         {3000, 0, 0, 0, 0, 0},
         {3000, 0, 0, 0, 0, 0}},
        {"a low-value item without a life", 2, 4500, 0, 0, {4500, 0, 0, 0, 0, 0}, {4500, 0, 0, 0, 0, 0}},
    };
    int key = 99100;
    for (const Case &c : cases) {
        ++key;
        makeCard(key, c.kind, c.cost, c.life, c.initialWear);
        calculate(key);
        double bookWear = c.initialWear;
        double taxWear = 0;
        for (int m = 0; m < kMonths; ++m) {
            EXPECT_NEAR(month(key, m, "SUMAM_BU"), c.book[size_t(m)], 0.001) << c.what << ", month " << m + 2;
            EXPECT_NEAR(month(key, m, "SUMAM"), c.tax[size_t(m)], 0.001) << c.what << ", month " << m + 2;
            bookWear += c.book[size_t(m)];
            taxWear += c.tax[size_t(m)];
            EXPECT_NEAR(month(key, m, "WEAR_BU"), bookWear, 0.001) << c.what << ", month " << m + 2;
            EXPECT_NEAR(month(key, m, "COSTREST"), c.cost - taxWear, 0.001) << c.what << ", month " << m + 2;
            // A month that depreciates is posted; one past the life is not.
            EXPECT_EQ(postings(key, m), c.book[size_t(m)] > 0 ? 1 : 0) << c.what << ", month " << m + 2;
        }
        EXPECT_NEAR(bookWear, c.cost, 0.001) << c.what << ": the whole cost within the life";
        EXPECT_NEAR(taxWear, c.cost, 0.001) << c.what;
    }
}

TEST_F(AssetDepreciationTest, CalculatingAgainKeepsTheRemainderInTheLastMonth)
{
    // Month by month, as the accountant runs it, and the last month twice.
    makeCard(99120, 0, 1000, 3, 0);
    for (const char *m : {"2026-02-01", "2026-03-01", "2026-04-01", "2026-04-01", "2026-05-01"})
        exec(QStringLiteral("execute procedure WEAR_CALCULATEANDUPDATE (:D, :D, 99120, -1, -1)"),
             {{QStringLiteral("D"), QDate::fromString(QLatin1String(m), Qt::ISODate)}});
    EXPECT_NEAR(month(99120, 2, "SUMAM_BU"), 333.34, 0.001);
    EXPECT_NEAR(month(99120, 2, "SUMAM"), 333.34, 0.001);
    EXPECT_NEAR(month(99120, 3, "SUMAM_BU"), 0, 0.001) << "May is past the life";
    EXPECT_EQ(postings(99120, 3), 0);
    EXPECT_EQ(count(QStringLiteral("select 1 from EquipCostList where cdMain = 99120 and CostDate = '2026-04-01'")), 1);
}

// A card of 6 000 over 6 months put into operation in January 2026 (1 000 a
// month from February), conserved on 18.03.2026, worked out by hand: March,
// the month of the conservation, is charged; the months wholly conserved are
// not, and the life ends as many months later, whichever order the months
// and the documents come in. De-conserved on 01.06 it works all June (April
// and May off, the life ends in September); on 15.06 June is off too (the
// life ends in October); never de-conserved it stops after March.
TEST_F(AssetDepreciationTest, ConservedMonthsAreNotChargedWhateverTheOrderOfTheRuns)
{
    struct Case
    {
        const char *what;
        const char *deconserved;      // empty: still conserved
        std::array<double, 9> months; // February to October, book and tax alike
    };
    const Case cases[] = {
        {"de-conserved on the first of June", "2026-06-01", {1000, 1000, -1, -1, 1000, 1000, 1000, 1000, 0}},
        {"de-conserved in the middle of June", "2026-06-15", {1000, 1000, -1, -1, -1, 1000, 1000, 1000, 1000}},
        {"still conserved", "", {1000, 1000, -1, -1, -1, -1, -1, -1, -1}},
    };
    const auto conserve = [this](int key) {
        exec(QStringLiteral("update EquipRef set FlagCons = 'Y', ConsDate = '2026-03-18' where cdMain = :K"),
             {{QStringLiteral("K"), key}});
    };
    const auto deconserve = [this](int key, const char *date) {
        if (*date)
            exec(QStringLiteral("update EquipRef set FlagCons = 'N', DeconsDate = :D where cdMain = :K"),
                 {{QStringLiteral("K"), key},
                  {QStringLiteral("D"), QDate::fromString(QLatin1String(date), Qt::ISODate)}});
    };
    const auto run = [this](int key, int from, int to) {
        exec(QStringLiteral("execute procedure WEAR_CALCULATEANDUPDATE (:F, :T, :K, -1, -1)"),
             {{QStringLiteral("K"), key},
              {QStringLiteral("F"), QDate(2026, 2 + from, 1)},
              {QStringLiteral("T"), QDate(2026, 2 + to, 1)}});
    };
    int key = 99130;
    for (const Case &c : cases) {
        for (const char *order : {"month by month as the documents come", "after both documents, in one run",
                                  "while conserved, then all again"}) {
            ++key;
            makeCard(key, 0, 6000, 6, 0);
            const QDate deconservedOn = QDate::fromString(QLatin1String(c.deconserved), Qt::ISODate);
            if (order[0] == 'm') {
                run(key, 0, 0);
                conserve(key);
                // Each month is run at its end, with what has been entered by then.
                for (int m = 1; m < 9; ++m) {
                    if (deconservedOn.isValid() && deconservedOn < QDate(2026, 2 + m, 1).addMonths(1)
                        && deconservedOn >= QDate(2026, 2 + m, 1))
                        deconserve(key, c.deconserved);
                    run(key, m, m);
                }
            } else if (order[0] == 'a') {
                conserve(key);
                deconserve(key, c.deconserved);
                run(key, 0, 8);
            } else {
                conserve(key);
                run(key, 0, 8);
                deconserve(key, c.deconserved);
                run(key, 0, 8);
            }
            double wear = 0;
            for (int m = 0; m < 9; ++m) {
                const double expected = c.months[size_t(m)];
                const QString where =
                    QStringLiteral("%1, %2, month %3").arg(QLatin1String(c.what), QLatin1String(order)).arg(m + 2);
                if (expected < 0) {
                    EXPECT_EQ(month(key, m, "SUMAM_BU"), -1) << qPrintable(where) << ": a conserved month has no row";
                    EXPECT_EQ(postings(key, m), 0) << qPrintable(where);
                    continue;
                }
                wear += expected;
                EXPECT_NEAR(month(key, m, "SUMAM_BU"), expected, 0.001) << qPrintable(where);
                EXPECT_NEAR(month(key, m, "SUMAM"), expected, 0.001) << qPrintable(where);
                EXPECT_NEAR(month(key, m, "WEAR_BU"), wear, 0.001) << qPrintable(where);
                EXPECT_NEAR(month(key, m, "COSTREST"), 6000 - wear, 0.001) << qPrintable(where);
                EXPECT_EQ(postings(key, m), expected > 0 ? 1 : 0) << qPrintable(where) << ": no posting of 0,00";
            }
        }
    }
}

// Money is kept in kopecks: a building of 4 800 000 over 360 months with
// 240 000 of initial wear (13 333,33 a month) and 1000 over 3 months leave no
// float residue in the history's sums, rests and wear, nor does the demo's.
TEST_F(AssetDepreciationTest, TheHistoryHoldsKopecksWithoutResidues)
{
    makeCard(99150, 0, 1000, 3, 0);
    makeCard(99151, 0, 4800000, 360, 240000);
    exec(QStringLiteral("execute procedure WEAR_CALCULATEANDUPDATE ('2026-02-01', '2026-10-01', -1, -1, -1)"));
    for (const char *column : {"SUMAMDED", "OLD_SUMAMDED", "COSTREST", "WEAR", "COSTREST_BU", "WEAR_BU"})
        EXPECT_EQ(
            count(QStringLiteral("select 1 from EquipCostList where %1 <> round(%1, 2)").arg(QLatin1String(column))), 0)
            << column;
    EXPECT_NEAR(month(99151, 8, "WEAR_BU"), 240000 + 9 * 13333.33, 0.001);
    EXPECT_EQ(month(99150, 2, "COSTREST_BU"), 0.0) << "the last month leaves exactly nothing";
}

TEST_F(AssetDepreciationTest, AMonthAfterAGapContinuesFromTheCardsOwnLastMonth)
{
    // 1200 over 12 months is 100 a month. The first card has February and
    // March, then May alone: May carries on from March's wear. The second
    // card, of another cost, has a month in April, nearer to May than the
    // first card's March: the look-up must not take it.
    makeCard(99130, 0, 1200, 12, 0);
    makeCard(99131, 0, 2400, 12, 0);
    exec(QStringLiteral("execute procedure WEAR_CALCULATEANDUPDATE ('2026-02-01', '2026-03-01', 99130, -1, -1)"));
    exec(QStringLiteral("execute procedure WEAR_CALCULATEANDUPDATE ('2026-02-01', '2026-04-01', 99131, -1, -1)"));
    exec(QStringLiteral("execute procedure WEAR_CALCULATEANDUPDATE ('2026-05-01', '2026-05-01', 99130, -1, -1)"));
    const int may = 3;
    EXPECT_EQ(month(99130, 2, "SUMAM_BU"), -1) << "April stays a gap";
    EXPECT_NEAR(month(99130, may, "SUMAM_BU"), 100, 0.001);
    EXPECT_NEAR(month(99130, may, "WEAR_BU"), 300, 0.001);
    EXPECT_NEAR(month(99130, may, "SUMAM"), 100, 0.001);
    EXPECT_NEAR(month(99130, may, "WEAR"), 300, 0.001);
    EXPECT_NEAR(month(99130, may, "SUMAMDED"), 300, 0.001);
    EXPECT_NEAR(month(99130, may, "COSTREST"), 900, 0.001);
}

} // namespace

namespace {

// The demo's history: each fixed and intangible card in operation is
// depreciated from the month after it was put into operation, so none
// shows its earlier wear in one month.
TEST_F(AssetDepreciationTest, TheDemoHistoryRunsFromEachCardsPuttingIntoOperation)
{
    // The cutting machine, in operation since 01.05.2022: 120 000 over 60
    // months is 2 000 a month from June 2022 on.
    EXPECT_EQ(count(QStringLiteral("select 1 from EquipCostList where cdMain = 6507 and CostDate = '2022-06-01'")), 1);
    EXPECT_EQ(count(QStringLiteral("select 1 from EquipCostList where cdMain = 6507 and CostDate < '2022-06-01'")), 0);
    EXPECT_EQ(count(QStringLiteral("select 1 from EquipCostList where cdMain = 6507 and SumAm_BU <> 2000")), 0);
    // Every such card: its first month follows its date, and no month before
    // the demo's last two (calculated by the procedure) carries more than a
    // month of its cost.
    const QString late =
        QStringLiteral("select E.cdMain from EquipRef E where E.cdSignInv in (0, 1) and E.DateLiquid is null "
                       "and E.UsefullTimeInMonths > 0 and (select min(H.CostDate) from EquipCostList H where "
                       "H.cdMain = E.cdMain) <> dateadd(1 month to E.DateIntro - extract(day from E.DateIntro) + 1)");
    EXPECT_EQ(keys(late), std::vector<int>{});
    const QString lump = QStringLiteral(
        "select distinct H.cdMain from EquipCostList H join EquipRef E on E.cdMain = H.cdMain where "
        "E.cdSignInv in (0, 1) and E.IsCar <> 'Y' and H.CostDate < dateadd(-2 month to cast('TODAY' as date)) "
        "and H.SumAm_BU > round(E.CostBalans / E.UsefullTimeInMonths, 2) + 0.01");
    EXPECT_EQ(keys(lump), std::vector<int>{});
}

// The demo's cars are charged by mileage at a norm a car lives by: ОС-0010
// (1 350 000) ran 2 101 km last month, 1 350 000 × 0,3 % × 2,101 = 8 509,05,
// and no month of either car takes more than 2 % of its cost. The low-value
// items of "ОС до 10000 рублей" are all below the bound.
TEST_F(AssetDepreciationTest, TheDemoCarsAndLowValueItemsAreWhatTheirPanelsSay)
{
    const QDate last = QDate::currentDate().addMonths(-1);
    const QDate month(last.year(), last.month(), 1);
    EXPECT_NEAR(value(QStringLiteral("select SumAm_BU from EquipCostList where cdMain = 6510 and CostDate = :D"),
                      {{QStringLiteral("D"), month}})
                    .toDouble(),
                8509.05, 0.001);
    EXPECT_EQ(keys(QStringLiteral("select H.cdMain from EquipCostList H join EquipRef E on E.cdMain = H.cdMain where "
                                  "E.IsCar = 'Y' and H.SumAm_BU > E.CostBalans / 50")),
              std::vector<int>{});
    EXPECT_EQ(keys(QStringLiteral("select cdMain from EquipRef where cdSignInv = 2 and CostBalans >= 10000")),
              std::vector<int>{});
}

} // namespace
