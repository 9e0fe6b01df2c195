#pragma once

namespace data {

// Value types of fields and parameters (the original platform's field types
// as this system's databases use them). Values travel as QVariant:
//   String, Memo            QString
//   SmallInt, Integer       int
//   BigInt                  qlonglong
//   Float                   double (NUMERIC and DECIMAL columns too)
//   Date, Time, DateTime    double: days since 30.12.1899, fraction = time of day
//   Boolean                 bool
//   Blob                    QByteArray
// SQL NULL is an invalid QVariant, never 0 or an empty text.
enum class FieldType { Unknown, String, SmallInt, Integer, BigInt, Float, Date, Time, DateTime, Boolean, Memo, Blob };

// Where a field's value comes from: the result (Data), the calc-fields event
// (Calculated), or a look-up in another data set (Lookup).
enum class FieldKind { Data, Calculated, Lookup };

[[nodiscard]] bool isNumericType(FieldType type);
[[nodiscard]] bool isDateTimeType(FieldType type);

} // namespace data
