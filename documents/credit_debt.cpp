/*
 * Computes what is owed on a loan by walking its receipts and repayments and charging simple
 * interest for each stretch between them on the principal that stood during it.
 */
#include "documents/credit_debt.h"

namespace documents {

namespace {

// The extended constant nearest to 1/365, so that each term rounds once, as
// the contract's interest was always computed.
constexpr long double kCreditDayShare = 1.0L / 365.0L;

long double creditTerm(double percent, double principal, int days)
{
    long double term = static_cast<long double>(percent) * static_cast<long double>(principal);
    term = term * 0.01L;
    term = term * kCreditDayShare;
    term = term * static_cast<long double>(days);
    return term;
}

} // namespace

int CreditDays(const QDate &From, const QDate &To)
{
    if (!From.isValid() || !To.isValid())
        return 0;
    const qint64 days = From.daysTo(To);
    return days > 0 ? static_cast<int>(days) : 0;
}

CreditDebt CalcCreditDebt(const std::vector<CreditDebtRow> &Rows, double Percent, const QDate &Start,
                          const QDate &Until)
{
    double principal = 0;
    double interest = 0;
    QDate previous = Start;
    // Must run before the principal or the previous date changes, as it charges the days just
    // ended on the old principal.
    const auto accrue = [&](const QDate &to) {
        interest = static_cast<double>(interest + creditTerm(Percent, principal, CreditDays(previous, to)));
    };
    for (const CreditDebtRow &row : Rows) {
        if (Until.isValid() && row.Date.isValid() && row.Date > Until)
            continue;
        if (row.Returned != 0) {
            accrue(row.Date);
            principal -= row.Returned;
            previous = row.Date;
        }
        if (row.Received != 0) {
            accrue(row.Date);
            principal += row.Received;
            previous = row.Date;
        }
    }
    // Charges the last stretch, from the last counted row to Until. With 100000 received on Start
    // at 36.5 percent and Until ten days later, it adds 1000, so Rest is 101000.
    accrue(Until);
    return {principal, interest, interest + principal};
}

} // namespace documents
