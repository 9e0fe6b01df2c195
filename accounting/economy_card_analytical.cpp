/*
 * Builds the padded account pair: "41" and "60" give 20 characters, each number ending its own
 * half.
 */
#include "accounting/economy_card_analytical.h"

namespace accounting {

QString AnalyticalText(const QString &account, const QString &analytic)
{
    if (analytic.trimmed().isEmpty())
        return {};
    constexpr int kWidth = 10;
    return account.rightJustified(kWidth, QLatin1Char(' ')) + analytic.rightJustified(kWidth, QLatin1Char(' '));
}

} // namespace accounting
