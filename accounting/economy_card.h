#pragma once

#include "accounting/n_codec.h"
#include "views/view.h"
#include "views/view_form.h"

#include <vector>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QTabWidget;

namespace controls {
class TKivDBGrid;
class TKivQuery;
class TobDBNavigator;
} // namespace controls
namespace data {
class DataSource;
}

namespace accounting {

// The card of one business-operation template ("ID=" its key, -1 a new
// one): header, posting lines with their sum code N shown as the sum
// controls, and the document types it is allowed for.
class TEconomyCard : public views::TView
{
public:
    using TView::TView;
    [[nodiscard]] QString ViewName() const override
    {
        return QStringLiteral("Карточка: Шаблон хозяйственной операции");
    }
    [[nodiscard]] int HelpContext() const override { return 1055; }

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

class TEconomyCardNewForm : public views::TViewForm
{
    Q_OBJECT

public:
    explicit TEconomyCardNewForm(QWidget *parent = nullptr);
    ~TEconomyCardNewForm() override;

    void Init(bool SelectMode, bool &Cancel) override;
    [[nodiscard]] bool IsModified() override;
    bool Save() override;
    [[nodiscard]] bool CanClose() override;
    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;

    void SaveMIClick();
    void RecalcClick();
    // The sum controls and N: encode after a click, decode on a line change.
    void EncodePostingCode();
    void DecodePostingCode();
    [[nodiscard]] TPostingCode ControlsCode() const;
    void ShowCode(const TPostingCode &code);
    [[nodiscard]] int TemplateKey() const;

    QAbstractButton *SaveBtn = nullptr;
    QAbstractButton *RecalcBtn = nullptr;
    QAction *SaveMI = nullptr;
    QTabWidget *PageControl = nullptr;
    controls::TKivQuery *CardQ = nullptr;
    controls::TKivQuery *ListQ = nullptr;
    controls::TKivQuery *DocsDefQ = nullptr;
    data::DataSource *CardDS = nullptr;
    data::DataSource *ListDS = nullptr;
    data::DataSource *DocsDefDS = nullptr;
    controls::TKivDBGrid *ListG = nullptr;
    controls::TKivDBGrid *DocsDefG = nullptr;
    controls::TobDBNavigator *ListDBN = nullptr;
    controls::TobDBNavigator *DocsDefDBN = nullptr;

    QCheckBox *InvoiceSCFCB = nullptr;
    QButtonGroup *ManufactRG = nullptr;
    QCheckBox *AccountFromGoodsCB = nullptr;
    QCheckBox *AutoInvoicesCB = nullptr;
    QButtonGroup *InvoiceRG = nullptr;
    QCheckBox *AssetInvoiceCB = nullptr;
    QButtonGroup *InsideFirmRG = nullptr;
    QButtonGroup *OffsetRG = nullptr;
    QCheckBox *PayCB = nullptr;
    QButtonGroup *SumKindRG = nullptr;
    QCheckBox *WriteOffBookCB = nullptr;
    QButtonGroup *AssetKindRG = nullptr;

private:
    // The exclusions of the clicked control, shown, then encoded.
    void applyClick(void (*rule)(TPostingCode &));
    void onCommonClick();
    void onAssetClick();
    void onWriteOffClick();
    void postHeaderFirst();
    void followChanges();
    void broadcast();
    bool FCoding = false;
    bool m_going = false;
};

void RegisterEconomyCard();

} // namespace accounting
