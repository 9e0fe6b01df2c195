#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

#include <optional>

// The process-wide number and date conventions of the original platform's
// run-time library, and the conversions every Part uses. Patterns use that
// platform's syntax: "m" is the month ("mm" right after an hour means the
// minutes), "n" the minutes, "/" and ":" the separators below, quoted text is
// copied; number patterns use "0", "#", ".", "," and "E+".
namespace rtl {

struct FormatSettings
{
    QString shortDateFormat = QStringLiteral("dd.mm.yyyy");
    QString longDateFormat = QStringLiteral("d mmmm yyyy 'г.'");
    QString shortTimeFormat = QStringLiteral("h:nn");
    QString longTimeFormat = QStringLiteral("h:nn:ss");
    QChar dateSeparator = QLatin1Char('.');
    QChar timeSeparator = QLatin1Char(':');
    QChar decimalSeparator = QLatin1Char(',');
    QChar thousandSeparator = QChar(0x00A0);
    QString timeAMString;
    QString timePMString;
    QStringList shortMonthNames; // 12 names, January first
    QStringList longMonthNames;
    QStringList shortDayNames; // 7 names, Sunday first
    QStringList longDayNames;
    // A two-digit year falls within the hundred years that start this many
    // years before the current one: with 50, in 2026 "76" is 1976, "75" 2075.
    // 0 takes the current century.
    int twoDigitYearCenturyWindow = 50;

    // The Russian defaults the clients start with.
    static FormatSettings russian();
};

// The one instance the program uses; read and changed on the user-interface
// thread only (the settings loaded from the database change it at start-up).
[[nodiscard]] FormatSettings &formatSettings();

// Number patterns: up to three sections "positive;negative;zero"; an empty
// pattern gives floatToStr. Rounding is half away from zero on the value's
// 15 significant digits, so 1.005 with "0.00" gives "1.01".
[[nodiscard]] QString formatFloat(QStringView pattern, double value);
[[nodiscard]] QString formatFloat(QStringView pattern, double value, const FormatSettings &settings);

// 15 significant digits, no trailing zeros; exponent form below 0.0001 and
// from 1E15 on ("1E15", "1,5E-5").
[[nodiscard]] QString floatToStr(double value);
[[nodiscard]] QString floatToStr(double value, const FormatSettings &settings);

// value is days since 1899-12-30 (see date_time.h).
[[nodiscard]] QString formatDateTime(QStringView pattern, double value);
[[nodiscard]] QString formatDateTime(QStringView pattern, double value, const FormatSettings &settings);

// The short date format; dateTimeToStr adds the long time when the time of
// day is not midnight.
[[nodiscard]] QString dateToStr(double value);
[[nodiscard]] QString timeToStr(double value);
[[nodiscard]] QString dateTimeToStr(double value);

// Day, month and year in the order of the short date format, separated by the
// date separator; the year may be left out (the current year) or given with
// two digits (see twoDigitYearCenturyWindow). Blanks around the text are
// allowed. strToDate throws ConvertError on anything else.
[[nodiscard]] std::optional<double> tryStrToDate(QStringView text);
[[nodiscard]] std::optional<double> tryStrToDate(QStringView text, const FormatSettings &settings);
[[nodiscard]] double strToDate(QStringView text);

// Text to numbers: blanks around the text, a sign, the decimal separator of
// the settings and an exponent for floats; decimal or hexadecimal ("$1F",
// "0x1F") 32-bit whole numbers. The str… forms throw ConvertError.
[[nodiscard]] std::optional<double> tryStrToFloat(QStringView text);
[[nodiscard]] std::optional<double> tryStrToFloat(QStringView text, const FormatSettings &settings);
[[nodiscard]] double strToFloat(QStringView text);
[[nodiscard]] std::optional<int> tryStrToInt(QStringView text);
[[nodiscard]] int strToInt(QStringView text);

} // namespace rtl
