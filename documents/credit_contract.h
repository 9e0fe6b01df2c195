#pragma once

#include "documents/contract_card_form.h"
#include "views/document.h"

class QAbstractButton;

namespace controls {
class TDBEdit;
class TKivDBDateEdit;
} // namespace controls

namespace documents {

// The credit contract (type 145), registered under 145; the class name is
// spelled as the document factory has always known it.
class TInCreidtContract : public views::TDocument
{
public:
    using TDocument::TDocument;

    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

// A loan the firm takes from a creditor: the sum, the yearly percentage and
// the term in its PartPays row; the creditor's documents that brought the
// money in and paid it back are linked to it (cdDocumDog), and "Расчитать
// остаток" computes the debt to repay on a date.
class TInCreditContractForm : public TContractCardForm
{
    Q_OBJECT

public:
    explicit TInCreditContractForm(QWidget *parent = nullptr);
    ~TInCreditContractForm() override;

    // Saves the card, then links the creditor's document chosen from
    // "ClientDocs" at once, outside the card's save. Nothing is linked
    // while the header cannot be saved; a failing link leaves the lines.
    void NewLine() override;
    // "Расчитать остаток": the debt on the date in "На дату" (or today),
    // written into the header unsaved.
    void CalcBtnClick();

    controls::TobContext *ClientDocsCtx = nullptr;
    controls::TKivDBDateEdit *DateStartE = nullptr;
    controls::TKivDBDateEdit *DateStopE = nullptr;
    controls::TDBEdit *PE = nullptr;
    controls::TDBEdit *SummaE = nullptr;
    controls::TDBEdit *SummaRestE = nullptr;
    controls::TDBEdit *DateRestE = nullptr;
    QAbstractButton *CalcBtn = nullptr;

protected:
    [[nodiscard]] QString StartField() const override { return QStringLiteral("DATESTART"); }
    [[nodiscard]] QString StopField() const override { return QStringLiteral("DATESTOP"); }
    // Saves of the supply orders' cards concern the lines, as they do the
    // incoming contract's.
    [[nodiscard]] int LineDocType() const override { return 119; }
    [[nodiscard]] QString ReportGroup() const override { return QStringLiteral("InContract"); }
    void NewHeader() override;
    void ClientChanged() override;
};

} // namespace documents
