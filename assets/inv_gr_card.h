#pragma once

#include "assets/asset_card_view.h"
#include "assets/inv_card.h"
#include "views/view_form.h"

#include <QStringList>

class QAbstractButton;
class QAction;

namespace controls {
class TDBLookupCombo;
class TKivDBGrid;
class TKivQuery;
} // namespace controls
namespace data {
class DataSource;
}

namespace assets {

// The group inventory card of the group row cdMain (CDSIGNINV 100-102):
// the common values every member takes and the list of its members. A
// caller reads "AmortDependent" among the values to learn whether a change
// touches depreciation; CheckCard passes to each member card opened.
class TInvGrCardOS : public TAssetCardView
{
public:
    TInvGrCardOS(Token token, const QString &params);

    [[nodiscard]] int cdMain() const { return ID(); }

    [[nodiscard]] QString ViewName() const override;
    void StoreSelection() override;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

// TInvGrCardOS.Create(cdMain, CheckCard).
[[nodiscard]] views::ViewPtr<TInvGrCardOS> CreateInvGrCard(int cdMain, bool CheckCard);

// The group check on closing (GENERAL/CHECKINVCARD) on the group's workshop,
// person, operation, kind and useful life: unlike the single card's, a
// useful life of 13 months counts as missing whatever the cost.
[[nodiscard]] QStringList MissingGroupCardFields(const InvCardFields &Card);

// "Инвентарная карточка группового учета ОС".
class TInvGrCardOSForm : public views::TViewForm
{
    Q_OBJECT

public:
    explicit TInvGrCardOSForm(QWidget *parent = nullptr);
    ~TInvGrCardOSForm() override;

    void Init(bool SelectMode, bool &Cancel) override;
    void RefreshData() override;
    void UpdateActions() override;
    [[nodiscard]] bool IsModified() override;
    // The group row and the members' names in one transaction; code 15
    // with the group key to every view window. throws what the database
    // throws; the changes stay
    bool Save() override;
    [[nodiscard]] bool CanClose() override;
    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;

    [[nodiscard]] TInvGrCardOS *GroupCard() const;
    [[nodiscard]] int GroupKey() const;
    [[nodiscard]] QStringList MissingFields() const;
    void StoreSelection(shell::TVariantMap &Values);

    void SaveBtnClick();
    void SelectBtnClick();
    void EditBtnClick();
    void TakeOutBtnClick();
    void AmCalcMIClick();
    void AmDelMIClick();
    void PrintMIClick();

    controls::TKivQuery *CardQ = nullptr;
    controls::TKivQuery *ListQ = nullptr;
    controls::TKivQuery *GroupQ = nullptr;
    controls::TKivQuery *KindQ = nullptr;
    data::DataSource *CardDS = nullptr;
    controls::TKivDBGrid *ListGr = nullptr;
    controls::TDBLookupCombo *GroupCB = nullptr;
    controls::TDBLookupCombo *KindCB = nullptr;
    QAbstractButton *SaveBtn = nullptr;
    QAbstractButton *SelectBtn = nullptr;
    QAbstractButton *EditBtn = nullptr;
    QAbstractButton *TakeOutBtn = nullptr;
    QAction *AmCalcMI = nullptr;
    QAction *AmDelMI = nullptr;
    QAction *PrintMI = nullptr;

private:
    void BuildCommon();
    void BuildList();
    void OpenAll();
    void ReopenList(int at);
    void FieldChanged(const QString &name);
    bool m_opening = false;
};

// The print of the group card (ОС-6б) through the preview window, its date
// asked first; false when cancelled. throws report::Error, data::Error
bool PrintGroupInventoryCard(int cdMain, int cdClient);

// Registers "TInvGrCardOS.Create" and the call "PrintGroupInventoryCard";
// UnregisterInvGrCard takes both back.
void RegisterInvGrCard();
void UnregisterInvGrCard();

} // namespace assets
