#pragma once

#include "views/document.h"
#include "views/document_form.h"

class QAbstractButton;

namespace controls {
class TKivDBGrid;
class TKivDBRefEdit;
class TKivQuery;
} // namespace controls
namespace data {
class DataSource;
}

namespace assets {

// The depreciation document (117) a depreciation run made: read-only, its
// date and department and, per asset, the debit halves of its postings.
class TOSAmortizationCard : public views::TDocument
{
public:
    using TDocument::TDocument;
    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override { return 1517; }

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

// "Начисление амортизации".
class TOSAmortizationForm : public views::TDocumentForm
{
    Q_OBJECT

public:
    explicit TOSAmortizationForm(QWidget *parent = nullptr);
    ~TOSAmortizationForm() override;

    // throws rtl::Error "Не задан код документа!" for key 0, "Нет документа
    // с кодом N" for a key whose document is gone
    void Init(bool SelectMode, bool &Cancel) override;
    void RefreshData() override;
    void UpdateActions() override;
    [[nodiscard]] bool IsModified() override { return false; }
    [[nodiscard]] bool CanClose() override { return true; }
    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;

    // The footer's total of SUMMA.
    [[nodiscard]] double Total() const;
    void InvCardBtnClick();

    controls::TKivQuery *CardQ = nullptr;
    controls::TKivQuery *ListQ = nullptr;
    data::DataSource *CardDS = nullptr;
    controls::TKivDBGrid *ListGr = nullptr;
    controls::TKivDBRefEdit *ClientRE = nullptr;
    QAbstractButton *InvCardBtn = nullptr;

private:
    void OpenCard();
    void OpenList(int at);
};

// HasUnwrittenTreasures(cdMain) as a call, for the write-off and sale cards;
// RegisterOSAmortization also registers type 117 with the document factory.
void RegisterOSAmortization();
void UnregisterOSAmortization();

} // namespace assets
