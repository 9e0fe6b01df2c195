/*
 * Runs number and date formatting and parsing against FormatSettings, whose separators, short date
 * format and century window steer the results. Most tests pass their own settings object, while
 * one changes the process-wide settings and puts them back. The try functions report refused text
 * with an empty optional; strToDate, strToInt and strToFloat throw ConvertError.
 */
#include "platform/rtl/format_settings.h"

#include "platform/rtl/date_time.h"
#include "platform/rtl/errors.h"

#include <gtest/gtest.h>

namespace {

// Settings with visible separators, so the expected texts read plainly.
rtl::FormatSettings plain()
{
    rtl::FormatSettings s = rtl::FormatSettings::russian();
    // A plain blank replaces the thousand separator, so a no-break space, as the process-wide
    // settings use, does not have to be spelled out in the expected texts.
    s.thousandSeparator = QLatin1Char(' ');
    return s;
}

TEST(FormatFloatTest, PatternsOfTheClients)
{
    struct Case
    {
        const char *pattern;
        double value;
        const char *expected;
    };
    // Sections are split by semicolons: positive, negative, zero. The section for zero is chosen
    // after rounding, so 0.001 under 0.00;;'ноль' counts as zero. Rounding also comes before
    // grouping: 999.995 becomes 1000.00 and only then gets its separator. In exponent patterns the
    // integer placeholders set the size of the mantissa: 00.00E+00 turns 12345 into 12,345 and
    // rounds it to 12,35E+03. E- writes a sign for negative exponents only, hence 1,2E3.
    const Case cases[] = {
        {"#,##0.00", 1234567.5, "1 234 567,50"},
        {"#,##0.00", -1234.5, "-1 234,50"},
        {"#,##0.00", 0.5, "0,50"},
        {"#,##0.00", 0.0, "0,00"},
        {"#,##0.00", 999.995, "1 000,00"},
        {"0.00", 1.005, "1,01"}, // 15 significant digits decide, not the binary noise
        {"0.00", 2.675, "2,68"},
        {"0.00", -0.001, "0,00"}, // no minus before a zero
        {"0", 2.5, "3"},          // halves away from zero
        {"0", -2.5, "-3"},
        {"#.##", 0.5, ",5"},
        {"#.##", 12.0, "12"}, // no separator without fraction digits
        {"0.0#", 1.5, "1,5"},
        {"0.0#", 1.256, "1,26"},
        {"000", 7, "007"},
        {"#", 0, ""},
        {"0 'руб.'", 12, "12 руб."},
        {"\"№\"0", 5, "№5"},
        {"#,##0", 1000000, "1 000 000"},
        {"0.00;(0.00)", -3.5, "(3,50)"},
        {"0.00;(0.00);'ноль'", 0.0, "ноль"},
        {"0.00;;'ноль'", 0.001, "ноль"},
        {"0.00E+00", 12345, "1,23E+04"},
        {"00.00E+00", 12345, "12,35E+03"},
        {"0.0E-0", 0.00012, "1,2E-4"},
        {"0.0E-0", 1200, "1,2E3"},
        {"", 1.5, "1,5"},
    };
    const rtl::FormatSettings s = plain();
    for (const Case &c : cases)
        EXPECT_EQ(rtl::formatFloat(QString::fromUtf8(c.pattern), c.value, s), QString::fromUtf8(c.expected))
            << c.pattern << " " << c.value;
}

TEST(FormatFloatTest, UsesTheProcessWideSeparators)
{
    // This is a reference to the shared settings, so the assignments below are seen by calls that
    // pass no settings. A copy is kept and written back, or later tests would format with the
    // wrong separators.
    rtl::FormatSettings &s = rtl::formatSettings();
    const rtl::FormatSettings saved = s;
    s.decimalSeparator = QLatin1Char('.');
    s.thousandSeparator = QLatin1Char(',');
    EXPECT_EQ(rtl::formatFloat(u"#,##0.00", 1234.5), QStringLiteral("1,234.50"));
    EXPECT_EQ(rtl::floatToStr(0.25), QStringLiteral("0.25"));
    s = saved;
    EXPECT_EQ(rtl::formatFloat(u"#,##0.00", 1234.5), QString::fromUtf8("1\u00A0234,50"));
}

TEST(FloatToStrTest, FifteenSignificantDigits)
{
    struct Case
    {
        double value;
        const char *expected;
    };
    // Fifteen digits hide the binary remainder of 0.1 + 0.2. The exponent form starts where the
    // integer part needs sixteen digits (1e15) and, for small values, below 0.0001.
    const Case cases[] = {
        {0.0, "0"},
        {1.0, "1"},
        {-12.5, "-12,5"},
        {0.1 + 0.2, "0,3"},
        {1.0 / 3.0, "0,333333333333333"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {1.5e20, "1,5E20"},
        {0.0001, "0,0001"},
        {0.00001, "1E-5"},
        {-2.5e-7, "-2,5E-7"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rtl::floatToStr(c.value, plain()), QString::fromUtf8(c.expected)) << c.value;
}

TEST(FormatDateTimeTest, PatternTokens)
{
    const double value = rtl::toDateTime(QDateTime(QDate(2005, 3, 7), QTime(14, 5, 9, 42)));
    struct Case
    {
        const char *pattern;
        const char *expected;
    };
    // The meaning of mm depends on what stands before it: after hh it is the minutes, otherwise
    // the month. The pattern "hh mm" shows that a blank between them does not break this.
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
    // A value without a fraction is midnight, and dateTimeToStr then writes the date alone.
    // dateToStr drops the time in any case, here noon.
    EXPECT_EQ(rtl::dateTimeToStr(rtl::toDate(QDate(2024, 2, 29))), QStringLiteral("29.02.2024"));
    EXPECT_EQ(rtl::dateToStr(rtl::toDate(QDate(2024, 2, 29)) + 0.5), QStringLiteral("29.02.2024"));
    EXPECT_EQ(rtl::formatDateTime(u"dd.mm.yyyy", std::nan("")), QString());
}

TEST(StrToDateTest, FollowsTheShortDateFormat)
{
    rtl::FormatSettings s = rtl::FormatSettings::russian();
    const int year = QDate::currentDate().year();
    struct Case
    {
        const char *text;
        QDate expected;
    };
    // Text must be used up completely: a trailing x or a fourth part is a refusal, not something
    // to ignore. The separator must be the one in the settings, so slashes fail here.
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
    // The slash in the pattern stands for dateSeparator, so with '-' this pattern reads
    // 2005-03-07. The pattern also sets the order of the parts, year first.
    s.shortDateFormat = QStringLiteral("yyyy/mm/dd");
    s.dateSeparator = QLatin1Char('-');
    EXPECT_EQ(rtl::dateOf(*rtl::tryStrToDate(u"2005-03-07", s)), QDate(2005, 3, 7));
    EXPECT_THROW((void)rtl::strToDate(u"не дата"), rtl::ConvertError);
}

TEST(StrToDateTest, TwoDigitYearsFollowTheWindow)
{
    rtl::FormatSettings s = rtl::FormatSettings::russian();
    const int year = QDate::currentDate().year();
    // The expected values assume a window that opens 50 years before the current year and covers
    // 100 years, so each two-digit year has exactly one match in it.
    const int start = year - 50;
    const int inWindow = start % 100;               // the window's first year
    const int beforeWindow = (inWindow + 99) % 100; // its last
    const QString first = QStringLiteral("01.01.%1").arg(inWindow, 2, 10, QLatin1Char('0'));
    const QString last = QStringLiteral("01.01.%1").arg(beforeWindow, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(rtl::dateOf(*rtl::tryStrToDate(first, s)).year(), start);
    EXPECT_EQ(rtl::dateOf(*rtl::tryStrToDate(last, s)).year(), start + 99);
    // A window of 0 puts two-digit years in the current century: in 2025, 05 gives 2025 / 100 *
    // 100 + 5 = 2005.
    s.twoDigitYearCenturyWindow = 0;
    EXPECT_EQ(rtl::dateOf(*rtl::tryStrToDate(u"01.01.05", s)).year(), year / 100 * 100 + 5);
    // Three digits are a year as written.
    EXPECT_EQ(rtl::dateOf(*rtl::tryStrToDate(u"01.01.005", s)).year(), 5);
}

TEST(StrToNumberTest, FloatsAndIntegers)
{
    const rtl::FormatSettings s = rtl::FormatSettings::russian();
    EXPECT_EQ(rtl::tryStrToFloat(u" -12,5 ", s), -12.5);
    EXPECT_EQ(rtl::tryStrToFloat(u"1,5E3", s), 1500.0);
    EXPECT_EQ(rtl::tryStrToFloat(u",5", s), 0.5);
    // The point in 12.5 is refused because the decimal separator is a comma. An exponent needs
    // digits on both sides of the E, and 1e999 is beyond the range of a double.
    for (const char16_t *bad : {u"", u"12.5", u"1,2,3", u"E5", u"1e", u"abc", u"1e999", u"-"})
        EXPECT_FALSE(rtl::tryStrToFloat(bad, s).has_value()) << QString::fromUtf16(bad).toStdString();

    EXPECT_EQ(rtl::tryStrToInt(u" 42"), 42);
    // The lowest int is written as a subtraction because the literal 2147483648 does not fit an
    // int.
    EXPECT_EQ(rtl::tryStrToInt(u"-2147483648"), -2147483647 - 1);
    EXPECT_EQ(rtl::tryStrToInt(u"$FF"), 255);
    EXPECT_EQ(rtl::tryStrToInt(u"0x10"), 16);
    EXPECT_EQ(rtl::tryStrToInt(u"$FFFFFFFF"), -1);
    // Blanks are allowed before an integer but not after it, unlike for floats. Hexadecimal text
    // may fill 32 bits, so $FFFFFFFF is the bit pattern of -1, while $1FFFFFFFF needs 33.
    for (const char16_t *bad : {u"", u"42 ", u"2147483648", u"1.5", u"$", u"$1FFFFFFFF", u"--1"})
        EXPECT_FALSE(rtl::tryStrToInt(bad).has_value()) << QString::fromUtf16(bad).toStdString();
    EXPECT_THROW((void)rtl::strToInt(u"x"), rtl::ConvertError);
    EXPECT_THROW((void)rtl::strToFloat(u"x"), rtl::ConvertError);
}

} // namespace
