#pragma once

#include "views/view.h"
#include "views/view_form.h"

class QAbstractButton;
class QCheckBox;
class QLabel;

namespace data {
class DataSource;
}
namespace shell {
class TScriptUpdateSQL;
}
namespace controls {
class TDBEdit;
class TKivDBGrid;
class TKivQuery;
} // namespace controls

namespace payroll {

// "Расчет ЗП по подразделению": a department's pay fund of a pay period,
// the coefficient that spreads it and each employee's tariff pay, labour
// participation and extra pay. The clerk types the fund and recomputes.
class TBasePay : public views::TView
{
public:
    using TView::TView;

    [[nodiscard]] static views::ViewPtr<TBasePay> Create(int cdClientSelf, int cdPayPeriod);

    [[nodiscard]] QString ViewName() const override { return QStringLiteral("PayBaseMI"); }

    int cdClientSelf = 0;
    int cdPayPeriod = 0;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

class TBasePayForm : public views::TViewForm
{
    Q_OBJECT

public:
    explicit TBasePayForm(QWidget *parent = nullptr);
    ~TBasePayForm() override;

    void Init(bool SelectMode, bool &Cancel) override;
    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;

    // Enter in the fund edit: a changed fund is written and the row
    // reread; an unchanged one posts nothing. False when nothing was written.
    bool FZPDBEEnter();
    // "Расчет доплаты".
    void Button1Click();

    controls::TKivQuery *CardQ = nullptr;
    controls::TKivQuery *ListQ = nullptr;
    shell::TScriptUpdateSQL *CardUpd = nullptr;
    data::DataSource *CardDS = nullptr;
    controls::TDBEdit *FZPDBE = nullptr;
    controls::TDBEdit *DistrCoeffDBE = nullptr;
    controls::TKivDBGrid *ListG = nullptr;
    QLabel *ClientSelfL = nullptr;
    QLabel *PayPeriodL = nullptr;
    QCheckBox *CalcFZPCB = nullptr;
    QAbstractButton *Button1 = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    [[nodiscard]] TBasePay *PayView() const;
    void openCard();
};

} // namespace payroll
