#pragma once

#include <QString>
#include <QVariant>

#include <optional>

namespace views {

// The reciprocal a card shows beside a rate: 1 / rate, and 1 for a rate of
// 0 or none, since a reciprocal of nothing would zero every sum.
[[nodiscard]] double InverseRate(const QVariant &Rate);

// The one rule of the cards for a currency's rate on a date: the main
// currency is worth 1, another its rate on that date. Without a rate the
// user reads "Нет курса валюты "<name>" на dd.mm.yyyy" and the card keeps
// the rate it has (empty answer). throws data::Error
[[nodiscard]] std::optional<double> RateOnDate(int cdMoney, double Date, const QString &MoneyName);

} // namespace views
