/*
 * Checks how text becomes a date value under a FormatSettings: tryStrToDate gives an empty
 * optional for text it refuses, strToDate throws ConvertError. Accepted values go through
 * rtl::dateOf, so calendar days are compared. Some expected years are worked out from today's
 * date, because a missing or two-digit year depends on it.
 */
#include "platform/rtl/date_parsing.h"

#include "platform/rtl/date_time.h"
#include "platform/rtl/errors.h"

#include <gtest/gtest.h>

namespace {

TEST(StrToDateTest, FollowsTheShortDateFormat)
{
    rtl::FormatSettings s = rtl::FormatSettings::russian();
    const int year = QDate::currentDate().year();
    struct Case
    {
        const char *text;
        QDate expected;
    };
    // An invalid QDate() marks text that must be refused. Blanks around the date, single-digit
    // parts and a trailing separator are accepted, and a date without a year takes the current
    // one. 29.02.2023 has the right shape, but that day does not exist.
    const Case cases[] = {
        {"07.03.2005", QDate(2005, 3, 7)},
        {" 7.3.2005 ", QDate(2005, 3, 7)},
        {"29.02.2024", QDate(2024, 2, 29)},
        {"07.03", QDate(year, 3, 7)},
        {"07.03.", QDate(year, 3, 7)},
        {"29.02.2023", QDate()},
        {"32.01.2005", QDate()},
        {"07/03/2005", QDate()},
        {"07.03.2005x", QDate()},
        {"", QDate()},
        {"1.2.3.4", QDate()},
        {"99999.1.1", QDate()},
    };
    for (const Case &c : cases) {
        const auto d = rtl::tryStrToDate(QString::fromUtf8(c.text), s);
        if (c.expected.isValid()) {
            ASSERT_TRUE(d.has_value()) << c.text;
            EXPECT_EQ(rtl::dateOf(*d), c.expected) << c.text;
        } else {
            EXPECT_FALSE(d.has_value()) << c.text;
        }
    }
    s.shortDateFormat = QStringLiteral("yyyy/mm/dd");
    s.dateSeparator = QLatin1Char('-');
    EXPECT_EQ(rtl::dateOf(*rtl::tryStrToDate(u"2005-03-07", s)), QDate(2005, 3, 7));
    EXPECT_THROW((void)rtl::strToDate(u"не дата"), rtl::ConvertError);
}

TEST(StrToDateTest, TwoDigitYearsFollowTheWindow)
{
    rtl::FormatSettings s = rtl::FormatSettings::russian();
    const int year = QDate::currentDate().year();
    // With today in 2025 the window runs from 1975 to 2074: 75 gives 1975, and (75 + 99) % 100 =
    // 74 gives 2074.
    const int start = year - 50;
    const int inWindow = start % 100;               // the window's first year
    const int beforeWindow = (inWindow + 99) % 100; // its last
    const QString first = QStringLiteral("01.01.%1").arg(inWindow, 2, 10, QLatin1Char('0'));
    const QString last = QStringLiteral("01.01.%1").arg(beforeWindow, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(rtl::dateOf(*rtl::tryStrToDate(first, s)).year(), start);
    EXPECT_EQ(rtl::dateOf(*rtl::tryStrToDate(last, s)).year(), start + 99);
    s.twoDigitYearCenturyWindow = 0;
    EXPECT_EQ(rtl::dateOf(*rtl::tryStrToDate(u"01.01.05", s)).year(), year / 100 * 100 + 5);
    // Three digits are a year as written.
    EXPECT_EQ(rtl::dateOf(*rtl::tryStrToDate(u"01.01.005", s)).year(), 5);
}

} // namespace
