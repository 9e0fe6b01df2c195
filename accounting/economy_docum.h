#pragma once

#include "views/view.h"

#include <QString>

#include <memory>

namespace views {
class TViewForm;
}

namespace accounting {

// The taxes of an operation's sum: the sales tax taken out first, the VAT
// from what is left, the sum in the document's currency terms and the sum
// without sales tax, each to the kopeck.
struct EconomyTaxes
{
    double PROD = 0;
    double NDS = 0;
    double SummaVisible = 0;
    double SummaPrev = 0;
};

// A rate of 0 gives a tax of 0.
[[nodiscard]] EconomyTaxes RecalcEconomyTaxes(double Summa, double NDS_P, double PROD_P, double MoneyRate);

// The business operations of one saved document with their postings and
// the document's balance: the view of the window "Хозяйственные операции на
// документе", in the operations mode or in the all-postings mode.
class TEconomyDocum : public views::TView
{
public:
    TEconomyDocum(Token token, const QString &params, int cdDocum, bool AllPosts);

    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override;

    [[nodiscard]] int cdDocum() const { return m_cdDocum; }
    [[nodiscard]] bool AllPosts() const { return m_allPosts; }
    // Nothing for the same document; otherwise the window shows the other.
    void SetcdDocum(int cdDocum);

protected:
    [[nodiscard]] std::unique_ptr<views::TViewForm> FormClass() override;

private:
    int m_cdDocum = 0;
    bool m_allPosts = false;
};

// The window of a document's operations, modeless; an open one for the
// same document takes the focus instead. throws what loading the document
// throws ("Нет документа с кодом ...")
void ShowEconomyDocum(int cdDocum);
// The same window showing every posting of the document.
void ShowEconomyDocumPosts(int cdDocum);

// Registers "ShowEconomyDocum" and "ShowEconomyDocumPosts" (the document's
// key) with the entry points, through which cards and journals open the
// window.
void RegisterEconomyDocum();

} // namespace accounting
