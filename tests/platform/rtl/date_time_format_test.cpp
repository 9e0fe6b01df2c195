/*
 * Renders one fixed moment, 7 March 2005 14:05:09.042, through a table of patterns under the
 * Russian settings, then checks what the shorthand functions leave out and what NaN gives.
 */
#include "platform/rtl/date_time_format.h"

#include "platform/rtl/date_time.h"

#include <gtest/gtest.h>

namespace {

TEST(FormatDateTimeTest, PatternTokens)
{
    const double value = rtl::toDateTime(QDateTime(QDate(2005, 3, 7), QTime(14, 5, 9, 42)));
    struct Case
    {
        const char *pattern;
        const char *expected;
    };
    // Doubling a letter pads the number: d gives 7, dd gives 07. With am/pm or A/P in the pattern
    // the hour 14 becomes 2, and the marker is written in the letter case of the pattern. Quoted
    // text is copied, so 'dd' stays dd.
    const Case cases[] = {
        {"dd.mm.yyyy hh:nn:ss", "07.03.2005 14:05:09"},
        {"dd.mm.yyyy hh:mm:ss", "07.03.2005 14:05:09"}, // mm after hh is the minutes
        {"hh mm", "14 05"},
        {"mm/dd/yy", "03.07.05"}, // "/" is the date separator
        {"d.m.yy", "7.3.05"},
        {"yyyy-mm-dd", "2005-03-07"},
        {"dd mmm yyyy", "07 мар 2005"},
        {"d mmmm", "7 Март"},
        {"ddd dddd", "Пн понедельник"},
        {"ddddd", "07.03.2005"},
        {"c", "07.03.2005 14:05:09"},
        {"t", "14:05"},
        {"h:nn am/pm", "2:05 pm"},
        {"h:nn A/P", "2:05 P"},
        {"hh:nn:ss.zzz", "14:05:09.042"},
        {"'dd' dd \"mm\"", "dd 07 mm"},
    };
    const rtl::FormatSettings s = rtl::FormatSettings::russian();
    for (const Case &c : cases)
        EXPECT_EQ(rtl::formatDateTime(QString::fromUtf8(c.pattern), value, s), QString::fromUtf8(c.expected))
            << c.pattern;
}

TEST(FormatDateTimeTest, DateTimeToStrLeavesOutMidnight)
{
    EXPECT_EQ(rtl::dateTimeToStr(rtl::toDate(QDate(2024, 2, 29))), QStringLiteral("29.02.2024"));
    EXPECT_EQ(rtl::dateToStr(rtl::toDate(QDate(2024, 2, 29)) + 0.5), QStringLiteral("29.02.2024"));
    EXPECT_EQ(rtl::formatDateTime(u"dd.mm.yyyy", std::nan("")), QString());
}

} // namespace
