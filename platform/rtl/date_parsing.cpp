/*
 * Reads up to three separated numbers, assigns them to day, month and year by the short date
 * format, completes the year and converts the result to a day count. The try versions report bad
 * text as nullopt, and strToDate() turns that into an exception. The overload without settings
 * uses the shared formatSettings().
 */
#include "platform/rtl/date_parsing.h"

#include "platform/rtl/convert_error_p.h"
#include "platform/rtl/date_time.h"

#include <QDate>

#include <algorithm>

namespace rtl {

namespace {

int currentYear()
{
    return QDate::currentDate().year();
}

} // namespace

std::optional<double> tryStrToDate(QStringView text, const FormatSettings &settings)
{
    const QStringView t = text.trimmed();
    int numbers[3] = {0, 0, 0};
    int yearDigits[3] = {0, 0, 0};
    int count = 0;
    qsizetype i = 0;
    while (count < 3) {
        int value = 0;
        int digits = 0;
        while (i < t.size() && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9')) {
            // Four digits at most per number, which also keeps value from overflowing.
            if (digits >= 4)
                return std::nullopt;
            value = value * 10 + (t[i].unicode() - '0');
            ++digits;
            ++i;
        }
        if (digits == 0)
            return std::nullopt;
        numbers[count] = value;
        yearDigits[count] = digits;
        ++count;
        if (i == t.size())
            break;
        if (t[i] != settings.dateSeparator)
            return std::nullopt;
        ++i;
        if (i == t.size())
            break; // a trailing separator, as in "01.02."
    }
    // Catches text left after the third number: "01.02.2024." passes, "01.02.2024.5" does not.
    if (i != t.size() || count < 2)
        return std::nullopt;

    // The order of day, month and year follows the short date format.
    enum Order { DMY, MDY, YMD } order = DMY;
    // The first D, M or Y in the format decides, so "yyyy-mm-dd" gives YMD; a format with none of
    // them keeps DMY.
    for (const QChar c : settings.shortDateFormat) {
        const QChar u = c.toUpper();
        if (u == QLatin1Char('D')) {
            order = DMY;
            break;
        }
        if (u == QLatin1Char('M')) {
            order = MDY;
            break;
        }
        if (u == QLatin1Char('Y')) {
            order = YMD;
            break;
        }
    }
    int day = 0, month = 0, year = 0, digitsOfYear = 4;
    if (count == 2) {
        year = currentYear();
        // With the year left out, YMD leaves month before day, the same as MDY.
        if (order == MDY || order == YMD) {
            month = numbers[0];
            day = numbers[1];
        } else {
            day = numbers[0];
            month = numbers[1];
        }
    } else {
        switch (order) {
        case DMY:
            day = numbers[0], month = numbers[1], year = numbers[2], digitsOfYear = yearDigits[2];
            break;
        case MDY:
            month = numbers[0], day = numbers[1], year = numbers[2], digitsOfYear = yearDigits[2];
            break;
        case YMD:
            year = numbers[0], month = numbers[1], day = numbers[2], digitsOfYear = yearDigits[0];
            break;
        }
        // The digit count separates "24", which is completed, from "0024", which stays year 24.
        if (year <= 99 && digitsOfYear <= 2) {
            const int window = settings.twoDigitYearCenturyWindow;
            // The window sets how many years back the hundred-year span starts. With current year
            // 2024 and window 50, start is 1974: "80" becomes 1980, while "30" becomes 1930, falls
            // before start and moves to 2030. With window 0 the current century is used as it is.
            const int start = currentYear() - std::max(window, 0);
            year += start / 100 * 100;
            if (window > 0 && year < start)
                year += 100;
        }
    }
    // QDate does the calendar check, so 31 February or month 13 is refused here.
    const QDate date(year, month, day);
    if (!date.isValid() || year < 1)
        return std::nullopt;
    return toDate(date);
}

std::optional<double> tryStrToDate(QStringView text)
{
    return tryStrToDate(text, formatSettings());
}

double strToDate(QStringView text)
{
    return valueOrThrow(tryStrToDate(text), "'%1' - неверная дата", text);
}

} // namespace rtl
