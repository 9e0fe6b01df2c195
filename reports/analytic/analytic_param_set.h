#pragma once

#include "shell/containers/variant_map.h"
#include "views/view.h"
#include "views/view_form.h"

#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace controls {
class TKivDateEdit;
class TKivRefEdit;
class XmlNode;
} // namespace controls

namespace reports::analytic {

// What the standard dialog's summary is made of: the period as shown, the
// X-axis text and the names of the chosen references (empty: none).
struct TStandardSummary
{
    QString fromDate; // "dd.mm.yyyy"
    QString toDate;
    QString xAxis;
    QString firm;
    bool withChilds = true;
    QString firmGroup;
    QString client;
    QString clientGroup;
    QString main;
    QString signSub;
    QString sign;
    QString mainGroup;
    QString manager;
    QString managerGroup;
};
[[nodiscard]] QString StandardParamStr(const TStandardSummary &s);

// "Окно: Ввод параметров аналитики": the standard parameters of an analytic
// function (period, step, X-axis mode choosing the procedure of the
// descriptor, firm, client, goods and manager filters).
class TAnalyticParamSet : public views::TView
{
public:
    TAnalyticParamSet(Token token, const QString &params);

    [[nodiscard]] QString ViewName() const override { return QStringLiteral("Окно: Ввод параметров аналитики"); }
    [[nodiscard]] int HelpContext() const override { return 1084; }
    void StoreSelection() override;

    // EditStandardParams' dialog: Values and the XML on confirmation.
    static bool Edit(shell::TVariantMap &Values, controls::XmlNode &XML);

    controls::XmlNode *XML = nullptr;
    QString ProcName; // of the chosen X-axis mode, after StoreSelection

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

class TAnalyticParamSetF : public views::TViewForm
{
    Q_OBJECT

public:
    explicit TAnalyticParamSetF(QWidget *parent = nullptr);
    ~TAnalyticParamSetF() override;

    void Init(bool SelectMode, bool &Cancel) override;
    void PeriodBtnClick();
    void SetBtnClick();

    // The values the dialog gives (see the view).
    void FillValues(shell::TVariantMap &values) const;
    [[nodiscard]] QString ProcedureOfMode() const;

    controls::TKivDateEdit *FromDateE = nullptr;
    controls::TKivDateEdit *ToDateE = nullptr;
    QLineEdit *IncrementE = nullptr;
    QComboBox *IncrementCB = nullptr;
    QComboBox *XAxisCB = nullptr;
    controls::TKivRefEdit *FirmE = nullptr;
    controls::TKivRefEdit *FirmGroupE = nullptr;
    QCheckBox *ShowChildsCB = nullptr;
    controls::TKivRefEdit *ClientE = nullptr;
    controls::TKivRefEdit *ClientGroupE = nullptr;
    controls::TKivRefEdit *MainE = nullptr;
    controls::TKivRefEdit *SignSubE = nullptr;
    controls::TKivRefEdit *SignE = nullptr;
    controls::TKivRefEdit *MainGroupE = nullptr;
    controls::TKivRefEdit *ManagerE = nullptr;
    controls::TKivRefEdit *ManagerGroupE = nullptr;
    QPushButton *PeriodBtn = nullptr;
    QPushButton *SetBtn = nullptr;
};

} // namespace reports::analytic
