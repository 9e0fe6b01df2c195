#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

// Values of the report engine are QVariants with one convention: an invalid
// QVariant is "empty" (unassigned), a QVariant holding std::nullptr_t is the
// database null. The two differ, as they do in the original platform.
namespace report {

[[nodiscard]] QVariant nullValue();
[[nodiscard]] bool isNull(const QVariant &value);
[[nodiscard]] bool isEmpty(const QVariant &value);
// Empty, null, or a text that is blank after trimming.
[[nodiscard]] bool isBlank(const QVariant &value);

[[nodiscard]] bool isNumeric(const QVariant &value);
[[nodiscard]] bool isDateTime(const QVariant &value);

// Conversions used by the evaluator and the engine; empty and null give 0,
// "" and false. Texts are converted to numbers with either '.' or ',' as the
// decimal separator; toNumber throws report::Error for a text that is no number.
[[nodiscard]] double toNumber(const QVariant &value);
[[nodiscard]] qint64 toInteger(const QVariant &value);
[[nodiscard]] bool toBool(const QVariant &value);
[[nodiscard]] QString toText(const QVariant &value);

// Days since 1899-12-30, the fraction being the time of day.
[[nodiscard]] double dateTimeToDays(const QDateTime &value);
[[nodiscard]] QDateTime daysToDateTime(double days);

// -1, 0 or 1: numbers by value, dates by time, anything else as texts.
[[nodiscard]] int compareValues(const QVariant &a, const QVariant &b);

} // namespace report
