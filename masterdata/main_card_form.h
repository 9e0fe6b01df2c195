#pragma once

#include "views/view_form.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class QAbstractButton;
class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QShowEvent;
class QSplitter;
class QTabWidget;
class QToolButton;
class QMenu;
class QWidget;

namespace controls {
class XmlNode;
class TKivDBGrid;
class TKivDBRefEdit;
class TKivRefEdit;
class TKivQuery;
class TobContext;
class TobDBNavigator;
} // namespace controls
namespace data {
class DataSet;
class DataSource;
class StoredProc;
} // namespace data

namespace masterdata {

class TMainCard;

// The goods card's window: nine pages over eleven data sets (the item,
// its price rows, versions and composition, co-write-offs, parameters,
// loss norms, unit coefficients, planning parameters and coefficients,
// descriptions), all cached and written in one transaction. A page change
// of a stored item is a save point; a failed save keeps page and changes.
class TMainCardForm : public views::TViewForm
{
    Q_OBJECT

public:
    explicit TMainCardForm(QWidget *parent = nullptr);
    ~TMainCardForm() override;

    void Init(bool SelectMode, bool &Cancel) override;
    void RefreshData() override;
    [[nodiscard]] bool IsModified() override;
    // A new item asks about a duplicate name first; the header and the ten
    // other data sets go in one transaction. throws what the database throws
    bool Save() override;
    [[nodiscard]] bool CanClose() override;
    void WMViewNotify(const ui::ViewNotifyEvent &Message) override;
    // Besides the window: the six grids' layouts and the version panel's
    // width ("SpecVerPWidth", 170 by default).
    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;

protected:
    void showEvent(QShowEvent *event) override;

public:
    void SaveBtnClick();
    // The price row's recomputation through Prices_Recalc: Flags 1 a price
    // changed, 0 a ratio (N 0: all).
    void RecalcPrices(int Flags, int N);
    // The composition, co-write-off and loss-norm inserts (the goods list
    // picks the component).
    void AddComponent();
    void AddCoOut();
    void AddLossNorm();
    void AddVersion();
    void DefaultVersionClick();
    void CopyCalcParamsClick();
    void OpenPriceEditor();

    [[nodiscard]] TMainCard *Card() const;
    [[nodiscard]] int MainKey() const;
    // The item is not in the database yet (its header not committed).
    [[nodiscard]] bool IsNewItem() const;
    [[nodiscard]] bool PriceEditorOpen() const { return m_priceEditorOpen; }
    void SetPriceEditorOpen(bool open) { m_priceEditorOpen = open; }

    controls::TKivQuery *CardQ = nullptr;
    controls::TKivQuery *PriceListQ = nullptr;
    controls::TKivQuery *PriceUnionListQ = nullptr;
    controls::TKivQuery *SpecVersionQ = nullptr;
    controls::TKivQuery *SpecQ = nullptr;
    controls::TKivQuery *CoOutQ = nullptr;
    controls::TKivQuery *QAttrRef = nullptr;
    controls::TKivQuery *TechQ = nullptr;
    controls::TKivQuery *RecalcQ = nullptr;
    controls::TKivQuery *SpecCalcQ = nullptr;
    controls::TKivQuery *KoefsQ = nullptr;
    controls::TKivQuery *BlobsQ = nullptr;
    data::DataSource *CardDS = nullptr;
    data::DataSource *PriceListDS = nullptr;
    data::DataSource *SpecVersionDS = nullptr;
    data::DataSource *SpecDS = nullptr;
    data::DataSource *CoOutDS = nullptr;
    data::DataSource *AttrDS = nullptr;
    data::DataSource *TechDS = nullptr;
    data::DataSource *RecalcDS = nullptr;
    data::DataSource *SpecCalcDS = nullptr;
    data::DataSource *KoefsDS = nullptr;
    data::DataSource *BlobsDS = nullptr;
    controls::TobContext *MainCtx = nullptr;
    controls::TobContext *BlnAccCtx = nullptr;

    QTabWidget *MainPC = nullptr;
    QAbstractButton *SaveBtn = nullptr;
    QAction *SaveMI = nullptr;
    QAbstractButton *AlcoholBtn = nullptr;
    QAction *AlcoholMI = nullptr;
    QComboBox *CDAKCCB = nullptr;
    QComboBox *PRINTEDCB = nullptr;
    QComboBox *CD1CB = nullptr;
    controls::TKivDBRefEdit *RightRE = nullptr;
    controls::TKivDBGrid *PriceListG = nullptr;
    controls::TobDBNavigator *PriceNav = nullptr;
    controls::TKivDBGrid *SpecVersionG = nullptr;
    controls::TKivDBGrid *SpecGr = nullptr;
    controls::TobDBNavigator *SpecNav = nullptr;
    controls::TobDBNavigator *VersionNav = nullptr;
    QCheckBox *DefaultVersionCB = nullptr;
    QWidget *MainSpecP = nullptr;
    QToolButton *SpecPrintBtn = nullptr;
    QMenu *SpecReportMI = nullptr;
    QSplitter *SpecSplitter = nullptr;
    controls::TKivDBGrid *CoOutG = nullptr;
    controls::TobDBNavigator *CoOutNav = nullptr;
    controls::TKivDBGrid *AttrGrid = nullptr;
    controls::TKivDBGrid *TechG = nullptr;
    controls::TobDBNavigator *TechNav = nullptr;
    QLineEdit *TechVerE = nullptr;
    controls::TKivDBGrid *RecalcGrid = nullptr;
    controls::TobDBNavigator *RecalcNav = nullptr;
    controls::TKivRefEdit *SpecClientSelfRE = nullptr;
    QDateEdit *SpecOnDateE = nullptr;
    controls::TKivDBGrid *KoefsG = nullptr;
    QAbstractButton *CopyParamsBtn = nullptr;

private:
    void BuildMainPage();
    void BuildPricePage();
    void BuildSpecPage();
    void BuildCoOutPage();
    void BuildAttrPage();
    void BuildTechPage();
    void BuildRecalcPage();
    void BuildCalcPage();
    void BuildBlobPage();
    void CardQNewRecord();
    void CardQBeforePost();
    void CardQAfterOpen();
    void PageChanging(int index);
    void OpenPage(int index);
    void OpenDetail(controls::TKivQuery &q);
    void ReopenSpec();
    void ReopenCalc();
    void ShowCaption();
    void UpdateActions() override;
    void UpdateDefaultVersion();
    // Rows entered before the item had its key take it now.
    void GiveKeyToDetails(int key);
    [[nodiscard]] std::vector<data::DataSet *> SavedSets() const;
    [[nodiscard]] bool SaveAll();
    // A stored item, saved first when it is new: inserts that save at once
    // need the item in the database.
    [[nodiscard]] bool EnsureStored();
    [[nodiscard]] bool CheckCompositionRight(bool insert);
    void SwitchToItem(int key);
    void CancelAll();
    void AppendComponent(controls::TKivQuery &q, int chosen);
    [[nodiscard]] int SpecFirm() const;

    std::unique_ptr<data::StoredProc> m_recalc;
    int m_page = 0;
    int m_specFirm = 0;
    bool m_recalcOn = false;
    bool m_recalcBusy = false;
    bool m_priceEditorOpen = false;
    bool m_pageBusy = false;
    bool m_going = false;
    bool m_componentInsert = false;
    // The version panel's width: a hidden splitter has no sizes of its own.
    int m_versionWidth = 170;
    bool m_shownOnce = false;
};

} // namespace masterdata
