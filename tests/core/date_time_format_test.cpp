#include "core/date_time_format.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using View = std::string_view;

constexpr std::array<View, 12> Months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<View, 12> LongMonths = {"January", "February", "March",     "April",   "May",      "June",
                                             "July",    "August",   "September", "October", "November", "December"};
constexpr std::array<View, 7> Days = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

core::DateTimeSymbols<char> symbols()
{
    return {"dd/mm/yyyy", "d mmmm yyyy", "hh:nn", "hh:nn:ss", '.', ':', "AM", "PM", Months, LongMonths, Days, Days};
}

// 2005-03-07, a Monday, 14:05:09.042.
core::DateTimeParts moment()
{
    core::DateTimeParts m;
    m.year = 2005;
    m.month = 3;
    m.day = 7;
    m.hour = 14;
    m.minute = 5;
    m.second = 9;
    m.millisecond = 42;
    m.dayOfWeek = 2;
    return m;
}

// Where the clients' and the server libraries' masks once differed.
TEST(DateTimeMaskTest, OneRuleWhereTheClientsAndTheServerOnceDiffered)
{
    struct Case
    {
        const char *mask;
        const char *expected;
    };
    const Case cases[] = {
        {"hh.mm", "14.05"},                               // minutes after an hour whatever stands between but a letter
        {"hh x mm", "14 x 03"},                           // a letter between: the month
        {"hh mmm", "14 Mar"},                             // names are never minutes
        {"h:nn Am/Pm", "2:05 Pm"},                        // the mark as the mask writes it
        {"h:nn a/P", "2:05 P"},       {"h ampm", "2 PM"}, // the designators, and the 12-hour clock with them
        {"'hh' \"mm", "hh mm"},       {"ddddd dddddd", "07.03.2005 7 March 2005"},
        {"c", "07.03.2005 14:05:09"},
    };
    const auto s = symbols();
    for (const Case &c : cases)
        EXPECT_EQ(core::formatDateTime(View(c.mask), moment(), s), c.expected) << c.mask;
}

TEST(DateTimeMaskTest, CutAtTheMaximumLengthAndShortNameListsGiveEmptyNames)
{
    auto s = symbols();
    EXPECT_EQ(core::formatDateTime(View("dddddd dddddd"), moment(), s, 10), "7 March 20");
    s.longMonthNames = std::span<const View>(LongMonths.data(), 2);
    EXPECT_EQ(core::formatDateTime(View("[mmmm] [mmm]"), moment(), s), "[] [Mar]");
    core::DateTimeParts midnight = moment();
    midnight.hour = midnight.minute = midnight.second = midnight.millisecond = 0;
    EXPECT_EQ(core::formatDateTime(View("c"), midnight, s), "07.03.2005");
}

} // namespace
