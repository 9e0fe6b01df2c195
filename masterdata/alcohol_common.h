#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

namespace data {
class Param;
}

namespace masterdata {

// The rules the distillery's operations share for the working period's
// texts: "dd.mm.yyyy" with an optional time, as the period and the report
// variables carry them.

// A date text with or without a time ("hh:mm" or "hh:mm:ss"); none when it
// is no date.
[[nodiscard]] std::optional<QDateTime> parsePeriodText(const QString &text);
// The end of a period given as text: the text itself when it carries a time
// (a ":"), else the text with " 23:59:59" so that the whole day counts.
[[nodiscard]] QString periodEndText(const QString &text);
// The whole stop day, up to its last millisecond.
[[nodiscard]] QDateTime wholeDayEnd(QDate day);
// The session's period dates; today when there is no session.
[[nodiscard]] QDate sessionStartDate();
[[nodiscard]] QDate sessionStopDate();
[[nodiscard]] QString dateText(QDate day);
// Binds a date and time as the DATE of the database (which keeps the time).
void bindDateTime(data::Param &param, const QDateTime &value);
// "Создано 2 расхода на потери": the count with its words in agreement.
[[nodiscard]] QString lossesCreatedText(int count);

} // namespace masterdata
