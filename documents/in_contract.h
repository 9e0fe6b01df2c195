#pragma once

#include "documents/contract_card_form.h"
#include "views/document.h"

namespace documents {

// The incoming contract (type 118, "Договор входящий"), registered under 118.
class TInContractDocument : public views::TDocument
{
public:
    using TDocument::TDocument;

    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

// The contract with a supplier: its term, subject item and parties, and as
// its lines the supply orders (type 119) placed under it, each made from the
// card with the contract's firm and supplier and opened in its own card.
class TInContractCardForm : public TContractCardForm
{
    Q_OBJECT

public:
    explicit TInContractCardForm(QWidget *parent = nullptr);
    ~TInContractCardForm() override;

    // The contract saved first when new; a supply order of its firm and
    // supplier, saved at once and opened in its card.
    void NewLine() override;

protected:
    [[nodiscard]] QString StartField() const override { return QStringLiteral("STARTUNLOAD"); }
    [[nodiscard]] QString StopField() const override { return QStringLiteral("STOPUNLOAD"); }
    [[nodiscard]] int LineDocType() const override { return 119; }
    [[nodiscard]] QString ReportGroup() const override { return QStringLiteral("InContract"); }
    void ClientChanged() override;
};

} // namespace documents
