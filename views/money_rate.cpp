/*
 * Turns currency rates into the numbers a card needs: the reciprocal of a rate, and a currency's
 * rate on a date, with an error box when there is none.
 */
#include "views/money_rate.h"

#include "platform/rtl/date_time_format.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"

namespace views {

double InverseRate(const QVariant &Rate)
{
    bool ok = false;
    const double value = Rate.isNull() ? 0 : Rate.toDouble(&ok);
    return ok && value != 0 ? 1 / value : 1;
}

std::optional<double> RateOnDate(int cdMoney, double Date, const QString &MoneyName)
{
    const QString date = Date == 0 ? QString() : rtl::dateToStr(Date);
    const double rate = cdMoney == shell::cdMoneyDefaultGlb ? 1 : shell::GetMoneyRate(cdMoney, date);
    // Written as a negation so that a NaN is refused along with zero and negative rates.
    if (!(rate > 0)) {
        shell::ErrorBox(QStringLiteral("Нет курса валюты \"%1\" на %2").arg(MoneyName.trimmed(), date));
        return std::nullopt;
    }
    return rate;
}

} // namespace views
