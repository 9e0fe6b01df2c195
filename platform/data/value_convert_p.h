#pragma once

// Value conversions shared by fields and parameters. Private to platform/data.

#include "platform/data/field_type.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace data::convert {

// The platform's date-time: days since 30.12.1899, fraction = time of day
// (rtl's conversions, for the QVariant forms this layer accepts).
[[nodiscard]] double toDateTime(const QDateTime &value);
[[nodiscard]] QDateTime fromDateTime(double value);
[[nodiscard]] double toDate(QDate date);

[[nodiscard]] FieldType typeOfVariant(const QVariant &value);

// Each throws data::Error with a Russian text when the value does not convert;
// what names the field or parameter in that text. Null converts to 0, false
// or an empty text as the original platform's As... readers do.
[[nodiscard]] qlonglong toLargeInt(const QVariant &value, const QString &what);
[[nodiscard]] double toFloat(const QVariant &value, const QString &what);
[[nodiscard]] bool toBoolean(const QVariant &value, const QString &what);
[[nodiscard]] QString toString(const QVariant &value, FieldType type);

// The value in the canonical representation of type (see field_type.h);
// null stays null.
[[nodiscard]] QVariant coerce(const QVariant &value, FieldType type, const QString &what);

} // namespace data::convert
