#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

// Display formats of report objects in the original platform's patterns
// (float patterns "#,##0.00", date-time patterns "dd.mm.yyyy hh:nn"), through
// the run-time library's process-wide format settings, so reports print the
// firm's decimal separator.
namespace report {

[[nodiscard]] QString formatFloat(const QString &pattern, double value);
[[nodiscard]] QString formatDateTime(const QString &pattern, const QDateTime &value);
// The general number format: 15 significant digits, the decimal separator.
[[nodiscard]] QString floatToText(double value);
// The short date format of the settings.
[[nodiscard]] QString shortDateFormat();
// A value through a display format: numbers through formatFloat, dates
// through formatDateTime, anything else as its text.
[[nodiscard]] QString formatValue(const QVariant &value, const QString &pattern);

} // namespace report
