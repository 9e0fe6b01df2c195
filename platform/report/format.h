#pragma once

#include <QChar>
#include <QDateTime>
#include <QString>
#include <QVariant>

// Display formats of report objects in the original platform's patterns:
// float patterns ("#,##0.00", "0.000;-0.000;''") and date-time patterns
// ("dd.mm.yyyy hh:nn"). A private stand-in for the run-time library's format
// settings until that library is shared; the program sets the firm's
// separators here at start-up.
namespace report {

struct FormatSettings
{
    QChar decimalSeparator = QLatin1Char(',');
    QChar thousandSeparator = QChar(0x00A0);
    QChar dateSeparator = QLatin1Char('.');
    QChar timeSeparator = QLatin1Char(':');
    QString shortDateFormat = QStringLiteral("dd.mm.yyyy");
};

[[nodiscard]] FormatSettings &formatSettings();

// Float pattern: up to three sections (positive;negative;zero); '0' a digit,
// '#' an optional digit, the first '.' the decimal separator, ',' anywhere in
// the integer part turns on thousands grouping, quoted text is literal. An
// empty pattern gives the general format (15 significant digits).
[[nodiscard]] QString formatFloat(const QString &pattern, double value);
// Date-time pattern: d dd ddd dddd, m mm mmm mmmm (minutes after h),
// yy yyyy, h hh, n nn, s ss, zzz, am/pm, '/' and ':' the separators, quoted
// text literal.
[[nodiscard]] QString formatDateTime(const QString &pattern, const QDateTime &value);
// The general number format: up to 15 significant digits, the decimal separator.
[[nodiscard]] QString floatToText(double value);
// A value through a display format: numbers through formatFloat, dates
// through formatDateTime, anything else as its text.
[[nodiscard]] QString formatValue(const QVariant &value, const QString &pattern);

} // namespace report
