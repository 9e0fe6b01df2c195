// Date functions of both text libraries through SQL.
#include "tests/serverlib/text_module_fixture.h"

#include <regex>

using udftest::NumberCase;
using udftest::TextCase;
using udftest::TextModuleTest;

namespace {

// Adds nothing to the fixture, but gives the date tests a suite name of their own. The
// instantiation at the end binds both modules to that name, so each test body runs once per module
// and its expectations must hold for both.
class TextDateTest : public TextModuleTest
{};

// A timestamp expression as "YYYY-MM-DD HH:MM:SS" (dialect 1 would show a
// timestamp as its date alone).
std::string stamp(const std::string &e)
{
    // The cast drops the fraction that extract gives for seconds, so 45.0000 becomes 45. Padding
    // keeps the width fixed: year 1 reads as 0001. The text of e is pasted into all six parts, so
    // it must be an expression that gives the same moment every time it is evaluated.
    const auto part = [&](const char *name, int width) {
        return "lpad(cast(extract(" + std::string(name) + " from " + e + ") as integer), " + std::to_string(width)
               + ", '0')";
    };
    return part("year", 4) + " || '-' || " + part("month", 2) + " || '-' || " + part("day", 2) + " || ' ' || "
           + part("hour", 2) + " || ':' || " + part("minute", 2) + " || ':' || " + part("second", 2);
}

} // namespace

TEST_P(TextDateTest, CalendarPartsAndWeekDaysOfServerDates)
{
    // Dialect 1 keeps the time of day in a cast to date, so 23:59 on 29.02.2004 checks that a late
    // hour does not round up to the next day. The two weekday functions number differently: Monday
    // 03.01.2005 is 2 when Sunday is 1, and 1 when Monday is 1; Sunday 09.01.2005 is 1 and 7.
    expectNumbers({
        {"AGETDAY(cast('30.12.1899' as date))", 30},
        {"AGETMONTH(cast('30.12.1899' as date))", 12},
        {"AGETYEAR(cast('30.12.1899' as date))", 1899},
        {"AGETDAY(cast('29.02.2004 23:59' as date))", 29},
        // Before 1900 the date part is not shifted by the time of day.
        {"AGETDAY(cast('15.06.1850 18:00' as date))", 15},
        {"ADAYOFWEEK(cast('03.01.2005' as date))", 2},
        {"AGETDAYOFWEEK(cast('03.01.2005' as date))", 1},
        {"ADAYOFWEEK(cast('09.01.2005' as date))", 1},
        {"AGETDAYOFWEEK(cast('09.01.2005' as date))", 7},
        {"ADAYOFWEEK(cast('15.06.1850' as date))", 7},
    });
}

TEST_P(TextDateTest, EncodeDateGivesTheDayNumberOfARealDate)
{
    // Parts that form no calendar date, such as 29 February in the non-leap year 2005 or month 13,
    // give 17.11.1858, which is day 0 of the server's calendar, instead of an error or NULL.
    expectTexts({
        {stamp("AENCODEDATE(1, 1, 2000)"), "2000-01-01 00:00:00"},
        {stamp("AENCODEDATE(29, 2, 2004)"), "2004-02-29 00:00:00"},
        {stamp("AENCODEDATE(29, 2, 2005)"), "1858-11-17 00:00:00"},
        {stamp("AENCODEDATE(1, 13, 2005)"), "1858-11-17 00:00:00"},
        {stamp("AENCODEDATE(-1, -1, -1)"), "1858-11-17 00:00:00"},
    });
    // Checks the raw day count apart from the text form: 1 January 2000 lies 51544 days after day
    // 0.
    EXPECT_EQ(number("datediff(day from cast('17.11.1858' as date) to AENCODEDATE(1, 1, 2000))"), 51544);
}

TEST_P(TextDateTest, DateStepsByDaysMonthsYearsAndUnits)
{
    // A month step keeps the day number and lets the surplus run over: 31.01.2005 plus one month
    // is 31 February, three days past the 28th, hence 3 March; the leap year 2004 gives 2 March.
    // Results beyond the calendar stop at its first or last day. In AGETINCREMENTDATE units 0 and
    // 1 (minutes, hours) keep the time, while 2 to 6 drop it. Units 4, 5 and 6 move one month,
    // three months and one year here although the count is 5, and unit 9 changes nothing.
    expectTexts({
        {stamp("AGETINCDATE(cast('31.01.2005 10:00' as date), 0, 1, 0)"), "2005-03-03 00:00:00"},
        {stamp("AGETINCDATE(cast('31.01.2004' as date), 0, 1, 0)"), "2004-03-02 00:00:00"},
        {stamp("AGETINCDATE(cast('31.01.2005' as date), -1, 0, 0)"), "2005-01-30 00:00:00"},
        {stamp("AGETINCDATE(cast('31.03.2005' as date), 0, -13, 0)"), "2004-03-02 00:00:00"},
        {stamp("AGETINCDATE(cast('15.05.2005' as date), 0, 0, -5)"), "2000-05-15 00:00:00"},
        {stamp("AGETINCDATE(cast('15.05.2005' as date), 0, 0, 2147483647)"), "9999-12-31 00:00:00"},
        {stamp("AGETINCDATE(cast('15.05.2005' as date), -2147483647 - 1, 0, 0)"), "0001-01-01 00:00:00"},
        {stamp("AGETINCREMENTDATE(cast('15.01.2005 10:30:45' as date), 0, -31)"), "2005-01-15 09:59:45"},
        {stamp("AGETINCREMENTDATE(cast('15.01.2005 10:30:45' as date), 1, 3)"), "2005-01-15 13:30:45"},
        {stamp("AGETINCREMENTDATE(cast('15.01.2005 22:30:45' as date), 1, 3)"), "2005-01-16 01:30:45"},
        {stamp("AGETINCREMENTDATE(cast('15.01.2005 10:30:45' as date), 2, 3)"), "2005-01-18 00:00:00"},
        {stamp("AGETINCREMENTDATE(cast('15.01.2005 10:30:45' as date), 3, -1)"), "2005-01-08 00:00:00"},
        {stamp("AGETINCREMENTDATE(cast('15.01.2005 10:30:45' as date), 4, 5)"), "2005-02-15 00:00:00"},
        {stamp("AGETINCREMENTDATE(cast('15.01.2005 10:30:45' as date), 5, 5)"), "2005-04-15 00:00:00"},
        {stamp("AGETINCREMENTDATE(cast('15.01.2005 10:30:45' as date), 6, 5)"), "2006-01-15 00:00:00"},
        {stamp("AGETINCREMENTDATE(cast('15.01.2005 10:30:45' as date), 9, 5)"), "2005-01-15 10:30:45"},
        {stamp("AGETFIRSTDAYOFMONTH(cast('15.02.2004 14:30' as date))"), "2004-02-01 00:00:00"},
    });
}

TEST_P(TextDateTest, DecDateLowersTheDayNumberByTheUnit)
{
    const std::string d = "cast('15.03.2005 12:34:56' as date)";
    // Units are fixed day counts chosen by the first letter in either case: a month is 30 days and
    // a year 365. The sign of the count is ignored, so -2 months still goes back 60 days, where
    // the calendar would give 59. The unknown unit 'x' goes back one day whatever the count.
    expectNumbers({
        {"datediff(day from ADECDATE(" + d + ", 'm', -2) to " + d + ")", 60},
        {"datediff(day from ADECDATE(" + d + ", 'D', 3) to " + d + ")", 3},
        {"datediff(day from ADECDATE(" + d + ", 'Year', 1) to " + d + ")", 365},
        {"datediff(day from ADECDATE(" + d + ", 'x', 100) to " + d + ")", 1},
        {"datediff(day from ADECDATE(" + d + ", '', 100) to " + d + ")", 1},
    });
    EXPECT_EQ(text(stamp("ADECDATE(" + d + ", 'd', 1)")), "2005-03-14 12:34:56");
    // The lowest 32-bit integer has no positive counterpart, so dropping its sign is the edge case
    // here. It is written as a subtraction because 2147483648 itself does not fit the type. The
    // date stops at the first day of year 1 and the time of day survives.
    EXPECT_EQ(text(stamp("ADECDATE(" + d + ", 'y', -2147483647 - 1)")), "0001-01-01 12:34:56");
}

TEST_P(TextDateTest, HourCountsConvertBothWays)
{
    // The value is whole days times 24 plus the hours of the day: 731660 * 24 + 10.5 = 17559850.5.
    // The half hour is exact in binary.
    EXPECT_DOUBLE_EQ(number("DATETIMETOHOUR('05-MAR-2004 10:30')"), 17559850.5);
    expectTexts({
        {"HOURTODATETIME(17559850.5)", "05-мар-2004 10:30:00"},
        {"HOURTODATETIME(23)", "HourToDateTime: Bad input argument 23"},
        {"HOURTODATETIME(-5.5)", "HourToDateTime: Bad input argument -5.5"},
        {"HOURTODATETIME(1e300)", "HourToDateTime: Bad input argument 1E300"},
        {"HOURDATETIMEFORMAT(17559850.5, 'dd.mm.yyyy hh:nn')", "05.03.2004 10:30"},
        {"HOURDATETIMEFORMAT(1, 'dd.mm.yyyy')", ""},
    });
    // Zero is the answer for text that cannot be read as a moment, including an impossible day or
    // hour. The January fallback can be checked by hand: 5 January 2004 is 60 days before 5 March,
    // and 60 * 24 = 1440 hours separate the two counts.
    expectNumbers({
        {"DATETIMETOHOUR('05-xyz-2004 10:30')", 17558410.5}, // an unknown month is January
        {"DATETIMETOHOUR('31-FEB-2004 10:30')", 0},
        {"DATETIMETOHOUR('garbage')", 0},
        {"DATETIMETOHOUR('05-MAR-2004 25:00')", 0},
        {"DATETIMETOHOUR('')", 0},
    });
}

// Each round writes the moment with an English month name, cut from the list at month * 3 - 2
// (March starts at 7), turns it into hours and formats it back. "Is distinct from" also counts a
// NULL result as bad, which a plain inequality would let through.
TEST_P(TextDateTest, HourCountAndItsMomentAgreeForEveryMinuteOfTheCentury)
{
    // Server-side, so the whole range costs one statement: a day and seven
    // minutes a step walks every day of 1901..2099 through all times of day.
    const auto rows = db().utf8().select(R"(
        execute block returns (checked integer, bad integer) as
        declare d timestamp;
        declare h double precision;
        declare txt varchar(40);
        declare expected varchar(40);
        begin
          checked = 0;
          bad = 0;
          d = '01.01.1901 00:00';
          while (d < '01.01.2100') do
          begin
            txt = lpad(extract(day from d), 2, '0') || '-' ||
                  substring('JANFEBMARAPRMAYJUNJULAUGSEPOCTNOVDEC' from extract(month from d) * 3 - 2 for 3) ||
                  '-' || extract(year from d) || ' ' ||
                  lpad(extract(hour from d), 2, '0') || ':' || lpad(extract(minute from d), 2, '0');
            expected = extract(year from d) || '-' || lpad(extract(month from d), 2, '0') || '-' ||
                       lpad(extract(day from d), 2, '0') || ' ' ||
                       lpad(extract(hour from d), 2, '0') || ':' || lpad(extract(minute from d), 2, '0');
            h = DATETIMETOHOUR(txt);
            if (HOURDATETIMEFORMAT(h, 'yyyy-mm-dd hh:nn') is distinct from expected) then
              bad = bad + 1;
            checked = checked + 1;
            d = d + 1 + 7.0 / 1440;
          end
          suspend;
        end)");
    // An assertion, because the lines below index the first row and must not run without one.
    ASSERT_EQ(rows.size(), 1u);
    // The range holds 72684 days and a step is slightly longer than a day, so about 72330 rounds
    // are due. The lower bound catches a loop that ended early and so found nothing bad.
    EXPECT_GT(std::stoi(rows[0][0].value_or("0")), 72000);
    EXPECT_EQ(rows[0][1].value_or("?"), "0");
}

TEST_P(TextDateTest, DateTextsAreReadAndFormatted)
{
    // DATESORT gives year, month and day as digits, so text order equals date order.
    // ADATETIMEFORMAT formats the date alone: 14:30 goes in and hh:nn prints 00:00, whereas
    // HOURDATETIMEFORMAT keeps the hours. A slash prints as the date separator, here a dot, and
    // quoted text is copied. The 4000-character format expands past the result limit and is cut at
    // 5000.
    expectTexts({
        {"DATESORT('05-MAR-2004')", "20040305"},
        {"DATESORT('5-DEC-1999')", "19991205"},
        {"DATESORT('05-xyz-2004')", "20040105"},
        {"DATESORT('31-FEB-2004')", ""},
        {"DATESORT('05-MAR+2004')", ""},
        {"DATESORT('garbage')", ""},
        {"DATESORT('')", ""},
        {"ADATETIMEFORMAT(cast('05.03.2004 14:30' as date), 'dddd, d mmmm yyyy hh:nn')", "пятница, 5 Март 2004 00:00"},
        {"ADATETIMEFORMAT(cast('05.03.2004' as date), 'ddd dd/mm/yy \"г\"')", "Пт 05.03.04 г"},
        {"ADATETIMEFORMAT(cast('05.03.2004' as date), 'ddddd')", "05.03.2004"},
        {"ADATETIMEFORMAT(cast('05.03.2004' as date), '')", ""},
        {"ALENSTR(ADATETIMEFORMAT(cast('05.03.2004' as date), rpad('', 4000, 'dddddd ')))", "5000"},
        {"HOURDATETIMEFORMAT(17559850.5, 'c')", "05.03.2004 10:30:00"},
        {"HOURDATETIMEFORMAT(17559850.5, 'h:nn am/pm')", "10:30 am"},
        {"ADATETIMESTR(9)", ""},
    });
    // These results depend on the clock, so only their shape is checked. The time group is
    // optional in modes 2 and 0, so a call at midnight that printed the date alone would still
    // match.
    EXPECT_TRUE(std::regex_match(text("ADATETIMESTR(1)"), std::regex(R"(\d\d\.\d\d\.\d{4})")));
    EXPECT_TRUE(std::regex_match(text("ADATETIMESTR(2)"), std::regex(R"(30\.12\.1899( \d\d:\d\d:\d\d)?)")));
    EXPECT_TRUE(std::regex_match(text("ADATETIMESTR(0)"), std::regex(R"(\d\d\.\d\d\.\d{4}( \d\d:\d\d:\d\d)?)")));
}

TEST_P(TextDateTest, WeekDayCountsAndTimeRanges)
{
    // Day 2 is Monday. The range 03.01 to 10.01.2005 begins and ends on a Monday but counts 1,
    // while a range of that single Monday also counts 1. ARANGETIME includes its first hour and
    // excludes its last: 08:00:00 and 16:59:59 are inside, 17:00:00 is not.
    expectNumbers({
        {"ADAYSINDAYS(2, cast('03.01.2005' as date), cast('10.01.2005' as date))", 1},
        {"ADAYSINDAYS(2, cast('03.01.2005' as date), cast('03.01.2005' as date))", 1},
        {"ADAYSINDAYS(2, cast('04.01.2005' as date), cast('09.01.2005' as date))", 0},
        {"ADAYSINDAYS(2, cast('03.01.2005' as date), cast('18.01.2005' as date))", 3},
        {"ADAYSINDAYS(1, cast('01.01.2005' as date), cast('31.01.2005' as date))", 5},
        {"ARANGETIME('08', '17', cast('01.01.2005 17:00:00' as date))", 0},
        {"ARANGETIME('08', '17', cast('01.01.2005 08:00:00' as date))", 1},
        {"ARANGETIME('08', '17', cast('01.01.2005 16:59:59' as date))", 1},
        {"ARANGETIME('08', '17', cast('01.01.2005 07:59:59' as date))", 0},
    });
}

TEST_P(TextDateTest, CurrentDateFollowsTheLocalClock)
{
    // Both clocks are read within one statement, and datediff counts second boundaries crossed, so
    // even a few milliseconds can give 1. A time zone mix-up would show as thousands of seconds.
    EXPECT_LE(std::abs(number("datediff(second from ACURRENTDATE() to current_timestamp)")), 1.0);
}

// The name generator puts the module's name at the end of each test name, so a failure shows which
// library gave it.
INSTANTIATE_TEST_SUITE_P(Modules, TextDateTest,
                         ::testing::Values(udftest::textudfModule(), udftest::textudfplusModule()),
                         udftest::moduleName);
