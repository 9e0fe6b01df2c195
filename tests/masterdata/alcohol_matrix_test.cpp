// The bottle movement table and the rules of the distillery's operations
// that need no database.
#include "masterdata/alcohol_common.h"
#include "masterdata/bottle_move_matrix.h"
#include "masterdata/create_losses2_form.h"
#include "masterdata/lk_cr_loss_vod_bott_form.h"
#include "platform/rtl/errors.h"

#include <gtest/gtest.h>

namespace {

using masterdata::TBottleMoveMatrix;
using masterdata::TBottleMoveRow;

// The third field of the row is set to 0 throughout, so a test row differs by client, name, item
// and quantity. The names and items are Cyrillic literals, hence the decoding from UTF-8.
TBottleMoveRow mv(int client, const char *name, const char *item, double qty)
{
    return {client, QString::fromUtf8(name), 0, QString::fromUtf8(item), qty};
}

TEST(BottleMoveMatrix, RowsComeInTheirOrderWithCaptionsAndBoldTotals)
{
    TBottleMoveMatrix m;
    // Build takes the start rests, the incoming rows and the outgoing rows, in that order.
    // Supplier 4002 is passed ahead of 4001, and the expected captions keep that sequence, so rows
    // are sorted neither by number nor by name.
    m.Build({mv(0, "", "Б 0,5", 10)}, {mv(4002, "Мельница", "Б 0,5", 5), mv(4001, "Волга", "Б 0,75", 7)},
            {mv(4007, "Магазин", "Б 0,5", 3)});
    EXPECT_EQ(m.RowCaptions(),
              (QStringList{"Отстаток на начало", "Приход от Мельница", "Приход от Волга", "Всего прихода",
                           "Расход на Магазин", "Всего расхода", "Отстаток на конец"}));
    // With two suppliers and one receiver the rows are 0 start, 1 and 2 suppliers, 3 incoming
    // total, 4 receiver, 5 outgoing total and 6 end. Bold therefore falls on 0, 3, 5 and 6.
    const std::vector<bool> bold{true, false, false, true, false, true, true};
    for (int r = 0; r < m.RowCount(); ++r)
        EXPECT_EQ(m.RowBold(r), bold[std::size_t(r)]) << r;
    EXPECT_EQ(m.Columns(), (QStringList{"Б 0,5", "Б 0,75"}));
    // Seven rows and two columns make 6 and 1 the last valid indexes; the first index past either
    // end has to throw.
    EXPECT_THROW((void)m.RowCaption(7), rtl::RangeError);
    EXPECT_THROW((void)m.Cell(0, 2), rtl::RangeError);
}

TEST(BottleMoveMatrix, EveryColumnEndsAtStartPlusIncomingLessOutgoing)
{
    TBottleMoveMatrix m;
    // "Б 1,0" is only shipped out: its column starts at 0 and ends negative.
    m.Build({mv(0, "", "Б 0,5", 200), mv(0, "", "Б 0,75", 100)},
            {mv(4001, "Волга", "Б 0,5", 500), mv(4002, "Мельница", "Б 0,5", 120), mv(4002, "Мельница", "Б 0,75", 300)},
            {mv(4007, "Магазин", "Б 0,5", 400), mv(4008, "Сеть", "Б 0,75", 150), mv(4008, "Сеть", "Б 1,0", 9)});
    ASSERT_EQ(m.ColumnCount(), 3);
    struct Expected
    {
        double start, in, out, end;
    };
    // The first column is 200 + (500 + 120) - 400 = 420, the second 100 + 300 - 150 = 250 and the
    // third 0 + 0 - 9 = -9.
    const Expected expected[] = {{200, 620, 400, 420}, {100, 300, 150, 250}, {0, 0, 9, -9}};
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(m.Cell(m.StartRow(), c), expected[c].start) << c;
        EXPECT_EQ(m.Cell(m.IncomingTotalRow(), c), expected[c].in) << c;
        EXPECT_EQ(m.Cell(m.OutgoingTotalRow(), c), expected[c].out) << c;
        EXPECT_EQ(m.Cell(m.EndRow(), c), expected[c].end) << c;
        // Exact comparison of doubles works here because the quantities are whole numbers, which a
        // double holds without rounding.
        EXPECT_EQ(m.Cell(m.EndRow(), c),
                  m.Cell(m.StartRow(), c) + m.Cell(m.IncomingTotalRow(), c) - m.Cell(m.OutgoingTotalRow(), c));
    }
}

TEST(BottleMoveMatrix, ASecondRowOfASupplierAndItemReplacesTheFirst)
{
    TBottleMoveMatrix m;
    m.Build({}, {mv(4001, "Волга", "Б", 5), mv(4001, "Волга", "Б", 8)}, {});
    EXPECT_EQ(m.RowCount(), 5); // start, one supplier, total, outgoing total, end
    EXPECT_EQ(m.Cell(1, 0), 8);
    // The total follows the kept row: 8, not 5 + 8 = 13.
    EXPECT_EQ(m.Cell(m.IncomingTotalRow(), 0), 8);
    EXPECT_EQ(m.Cell(m.EndRow(), 0), 8);
}

TEST(BottleMoveMatrix, NoBottlesGiveTheCaptionsAndNoColumns)
{
    TBottleMoveMatrix m;
    m.Build({}, {}, {});
    // Start, the two totals and the end stay even when no supplier or receiver adds a row.
    EXPECT_EQ(m.RowCount(), 4);
    EXPECT_EQ(m.ColumnCount(), 0);
}

TEST(AlcoholRules, PeriodEndGetsTheDaysEndOnlyWithoutATime)
{
    EXPECT_EQ(masterdata::periodEndText(QStringLiteral("15.12.2026")), QStringLiteral("15.12.2026 23:59:59"));
    EXPECT_EQ(masterdata::periodEndText(QStringLiteral("15.12.2026 12:30")), QStringLiteral("15.12.2026 12:30"));
    const std::optional<QDateTime> d = masterdata::parsePeriodText(QStringLiteral("15.12.2026 12:30"));
    ASSERT_TRUE(d);
    EXPECT_EQ(*d, QDateTime(QDate(2026, 12, 15), QTime(12, 30)));
    EXPECT_FALSE(masterdata::parsePeriodText(QStringLiteral("32.12.2026")));
    // The QDateTime form reaches the last millisecond of the day, while the text form above stops
    // at whole seconds.
    EXPECT_EQ(masterdata::wholeDayEnd(QDate(2026, 12, 15)).time(), QTime(23, 59, 59, 999));
}

TEST(AlcoholRules, TheNormVersionFollowsTheClientUnlessASpecialOrder)
{
    struct Case
    {
        int client;
        bool special;
        int version;
    };
    // The special flag outweighs the client: 3017 gives 2 without it and 3 with it, and even
    // client 0 gives 3. A client with no norm of its own, such as 4008, gives 0.
    const Case cases[] = {{3018, false, 1}, {3017, false, 2}, {3022, false, 4}, {4008, false, 0},
                          {3017, true, 3},  {3018, true, 3},  {0, true, 3}};
    for (const Case &c : cases)
        EXPECT_EQ(masterdata::LossTechVer(c.client, c.special), c.version) << c.client << ' ' << c.special;
}

TEST(AlcoholRules, ABottleLossIsTheRestLessTheFactAndNeverNegative)
{
    struct Case
    {
        QVariant rest, fact;
        double loss;
    };
    // A null on either side means no loss. A rest of 10 with no fact entered gives 0, not 10, so
    // bottles that nobody counted are not written off.
    const Case cases[] = {
        {10.0, 7.0, 3.0}, {10.0, 12.0, 0.0}, {10.0, 10.0, 0.0}, {QVariant(), 3.0, 0.0}, {10.0, QVariant(), 0.0}};
    for (const Case &c : cases)
        EXPECT_EQ(masterdata::BottleLoss(c.rest, c.fact), c.loss);
}

} // namespace
