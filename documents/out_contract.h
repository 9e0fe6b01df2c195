#pragma once

#include "documents/contract_card_form.h"
#include "views/document.h"

class QAbstractButton;
class QLabel;
class QLineEdit;

namespace controls {
class TDBEdit;
class TKivDBDateEdit;
} // namespace controls
namespace data {
class Query;
}

namespace documents {

class TSignStateLookup;

// The outgoing contract (type 114, "Договор исходящий"), registered under 114.
class TOutContractDocument : public views::TDocument
{
public:
    using TDocument::TDocument;

    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

// The contract with a customer: its term, states, price kinds, shipment
// limit and payment delay, and as its lines the customer orders (type 116)
// placed under it with what has been paid of each and the debt. An order is
// made or copied from the card; "Договор поставки" prints the contract.
class TOutContractCardForm : public TContractCardForm
{
    Q_OBJECT

public:
    explicit TOutContractCardForm(QWidget *parent = nullptr);
    ~TOutContractCardForm() override;

    // The inherited opening and the price-kind system of the firm. throws
    // rtl::Error "Ошибка! Неизвестная система выбора типа цены"
    void Init(bool SelectMode, bool &Cancel) override;
    // An order of the contract's firm and payer, dated with the term's start,
    // saved and opened in its card.
    void NewLine() override;
    // The selected order copied by CopyDocum into a new order of state 80
    // under this contract, located; a failure rolls everything back.
    void CopyBtnClick();
    // The business operations of the selected order.
    void EconomyListBtnClick();
    // "Договор поставки": the catalogue print form "DeliverContract" with the
    // contract's data (DogovQ) lent for the run.
    void DeliverContractMIClick();
    // Leaving the first price kind: "Некорректный ввод" and the focus back
    // for a text that is no integer; true when it was one.
    bool CheckPriceKind();

    int DefaultContractState = 50;
    int W38SubjectItem = -1;

    data::Query *DogovQ = nullptr;
    TSignStateLookup *SignState = nullptr;
    TSignStateLookup *SignStateMoney = nullptr;
    controls::TKivDBRefEdit *GoodsInE = nullptr;
    controls::TKivDBRefEdit *EmployeeE = nullptr;
    QLabel *PriceAKC100L = nullptr;
    controls::TDBEdit *PriceAKC100E = nullptr;
    QLabel *PriceAKC50L = nullptr;
    controls::TDBEdit *PriceAKC50E = nullptr;
    QLabel *ShipmentLimitL = nullptr;
    controls::TDBEdit *ShipmentLimitE = nullptr;
    QLabel *PayDelayL = nullptr;
    controls::TDBEdit *PayDelayE = nullptr;
    controls::TDBEdit *ThroughNameE = nullptr;
    QLabel *W38L = nullptr;
    controls::TKivDBDateEdit *W38E = nullptr;
    QLabel *W40L = nullptr;
    QLineEdit *W40E = nullptr;
    QAbstractButton *EconomyListBtn = nullptr;
    QAbstractButton *CopyBtn = nullptr;
    QAction *DeliverContractMI = nullptr;

protected:
    [[nodiscard]] QString StartField() const override { return QStringLiteral("STARTUNLOAD"); }
    [[nodiscard]] QString StopField() const override { return QStringLiteral("STOPUNLOAD"); }
    [[nodiscard]] int LineDocType() const override { return 116; }
    [[nodiscard]] QString ReportGroup() const override { return QStringLiteral("OutContract"); }
    void NewHeader() override;
    void ClientChanged() override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void BuildHeader();
    void ApplyPriceKinds();
    void HeaderOpened();
    void HeaderBeforePost();
    void PriceKindChanged();
    void WeekChanged();
    void SubjectChanged();
    void ShowWeekFields();
    bool m_shown = false;
    bool m_checkingPriceKind = false;
};

} // namespace documents
