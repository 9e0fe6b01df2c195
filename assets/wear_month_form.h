#pragma once

#include "views/l_form.h"

#include <QDate>

class QPushButton;

namespace assets {

// The five parameters of the monthly wear list.
struct WearMonthParams
{
    QDate DateOn;
    int cdClientSelf = -1;
    double LowPrice = 0;
    bool ShowZeroAm = false;
    int cdSignInv = 0;
};

// The report's texts: "Отчет по износу основных средств за <месяц год>"
// by kind, the balance-cost note (empty unless LowPrice is above 0), and the
// coefficient as printed (the reciprocal in per cent, 0 for 0).
[[nodiscard]] QString WearMonthTitle(int cdSignInv, const QDate &OnDate);
[[nodiscard]] QString WearMonthLowPriceNote(double LowPrice);
[[nodiscard]] double WearMonthCoefficient(double Coefficient);

// "WearMonthForm": per asset of the firm and kind, the month's depreciation
// from REPORT_WEAR_MONTH; one registered instance, so its parameters stay
// while the program runs. "Печать" previews its report.
class TWearMonthForm : public views::TLForm
{
    Q_OBJECT

public:
    explicit TWearMonthForm(QWidget *parent = nullptr);

    [[nodiscard]] const WearMonthParams &Params() const { return m_params; }
    void SetParams(const WearMonthParams &Params);
    // Reopens the list with the parameters.
    void OpenList();
    // The totals of the list: balance cost, depreciation, residual.
    void Totals(double &CostBalans, double &SumAm, double &CostRest) const;
    void PrintBtnClick();

    QPushButton *PrintBtn = nullptr;

protected:
    void FormShow() override;

private:
    WearMonthParams m_params;
};

// Registers "WearMonthForm" in the form registry and, while no report
// module gives one, the call "ShowWearMonth" (kind): the parameters asked,
// then the list.
void RegisterWearMonthForm();
void UnregisterWearMonthForm();

} // namespace assets
