#pragma once

#include "views/document.h"
#include "views/document_form.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

class QAbstractButton;
class QAction;
class QWidget;

namespace data {
class DataSet;
class DataSource;
class UpdateSql;
} // namespace data
namespace shell {
class TScriptUpdateSQL;
class TVariantMap;
} // namespace shell
namespace controls {
class TDBEdit;
class TDataFieldMemo;
class TKivDBDateEdit;
class TKivDBGrid;
class TKivDBRefEdit;
class TKivQuery;
class TobContext;
class TobDBNavigator;
struct TKivColumnDesc;
} // namespace controls

namespace assets {

// A fixed-asset document of one asset kind (Mode - 3: 0 fixed, 1
// intangible, 2 low-value); the concrete documents name their card, help
// topic and view name, which ends in the kind's suffix.
class TOsCardDoc : public views::TDocument
{
public:
    TOsCardDoc(Token token, const QString &params, int Mode);

    [[nodiscard]] int cdSignInv() const { return m_cdSignInv; }
    // " ОС", " НА", " МЦ"; empty for a kind outside 0-2.
    [[nodiscard]] QString KindSuffix() const;

private:
    int m_cdSignInv = 0;
};

// Whether the asset cards may pick assets: erpdesk shows them view-only.
void SetAssetCardsViewOnly(bool ViewOnly);
[[nodiscard]] bool AssetCardsViewOnly();
// What a view-only card says when asked to pick.
[[nodiscard]] QString ViewOnlyNotice();

// What the asset cards share with the sale card, which is a trade card.
// The MoveList columns an asset card's new line writes.
[[nodiscard]] QStringList AssetLineColumns();
// Runs Save with the session's CALC_WEAR_DOC, CALC_WEAR (from the flags)
// and CDSIGNINV (the cards' kind) telling the database what to recalculate;
// afterwards, whatever happened, both flags and both values are 0 again.
bool SaveWithWearContext(int &CalcWear, int &CalcWearDoc, int Kind, const std::function<bool()> &Save);
// "Документ был изменен": true when the card may close (Yes and a save that
// went through, or No); a failing save is shown and keeps the card.
[[nodiscard]] bool AskSaveOnClose(QWidget *Card, const std::function<void()> &Save);
// Lends the card's header and lines to its print forms (the lines posted
// and their current line kept around a print), replacing another card's.
void PublishCardReportSets(data::DataSet &Header, data::DataSet &Lines, qint64 &Bookmark);
void WithdrawCardReportSets(const data::DataSet &Header, const data::DataSet &Lines);
// The inventory card the entry makes of the key (TInvCard.CreateByMain,
// TInvGrCardOS.Create) shown modally with the required-field check; true
// when it was saved. AmortDependent tells whether the change affects the
// amortisation. throws rtl::Error "Недоступно в этой версии" while the
// entry is missing
bool ShowInventoryCard(const QString &Entry, int cdMain, bool &AmortDependent);

// The card of an asset document: the DocumRef header and its MoveList lines
// in cached updates, saved in one transaction with the session's CALC_WEAR
// and CALC_WEAR_DOC telling the database whether amortisation must be
// calculated again; lines added from the inventory card register.
class TOsCardFormNew : public views::TDocumentForm
{
    Q_OBJECT

public:
    explicit TOsCardFormNew(QWidget *parent = nullptr);
    ~TOsCardFormNew() override;

    // throws rtl::Error "Не задан код документа!" for key 0, what the
    // database throws
    void Init(bool SelectMode, bool &Cancel) override;
    void RefreshData() override;
    [[nodiscard]] bool IsModified() override;
    bool Save() override;
    [[nodiscard]] bool CanClose() override;
    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;

    // The names under which the card lends its header and lines to the
    // print forms of its report groups.
    static const QString ReportHeaderName;
    static const QString ReportLinesName;
    // Lends both, replacing another card's: the card opened or activated
    // last is the one its reports print.
    void PublishReportSets();

    // Both data sets in one transaction; Success false after a failure,
    // which is thrown again. True when anything was written.
    bool SaveData(bool &Success);
    void ReopenLines();
    // The context values from the flags, the save, then flags and values 0.
    void SaveBtnClick();
    void NewListSBtnClick();
    virtual void InvCardSBClick();
    // The navigator's append: one asset chosen in the register.
    virtual void obDBNavigatorAppendClick();

    [[nodiscard]] TOsCardDoc *OsDocument() const;
    [[nodiscard]] int cdSignInv() const;
    [[nodiscard]] int DocumentKey() const;
    [[nodiscard]] int PickingFirm() const { return m_pickingFirm; }

    int CALC_WEAR = 0;
    int CALC_WEAR_DOC = 0;

    controls::TKivQuery *CardQ = nullptr;
    shell::TScriptUpdateSQL *CardScriptUPD = nullptr;
    data::DataSource *CardDS = nullptr;
    controls::TKivQuery *ListQ = nullptr;
    data::UpdateSql *CardUpd = nullptr;
    data::DataSource *ListDS = nullptr;
    QAbstractButton *SaveBtn = nullptr;
    QAction *SaveMI = nullptr;
    controls::TDBEdit *DocNumberDE = nullptr;
    controls::TKivDBDateEdit *KivDBDateE = nullptr;
    controls::TDBEdit *cdDocumE = nullptr;
    controls::TKivDBRefEdit *FirmE = nullptr;
    controls::TKivDBRefEdit *EconomyKivEdit = nullptr;
    controls::TobContext *EconomyC = nullptr;
    controls::TobDBNavigator *obDBNavigator = nullptr;
    QAbstractButton *NewListSBtn = nullptr;
    QAbstractButton *InvCardSB = nullptr;
    QWidget *HeaderPanel = nullptr;
    QWidget *ButtonsPanel = nullptr;
    controls::TKivDBGrid *ListG = nullptr;
    controls::TDataFieldMemo *CommentMemo = nullptr;

protected:
    bool event(QEvent *event) override;
    void FocusLineField(const QString &FieldName) override;

    // Builds the queries, update statements and columns of the concrete
    // card; called by the card's constructor once its own members stand.
    void SetUpCard();

    // The header's select over :cdDocum, names by outer joins.
    [[nodiscard]] virtual QString HeaderSelect() const;
    [[nodiscard]] virtual QStringList HeaderInsertColumns() const;
    [[nodiscard]] virtual QStringList HeaderUpdateColumns() const;
    [[nodiscard]] virtual QString LinesSelect() const;
    [[nodiscard]] virtual QStringList LineInsertColumns() const;
    // The lines' insert and delete statements; by default plain statements
    // on MoveList.
    [[nodiscard]] virtual QString LineInsertSql() const;
    [[nodiscard]] virtual QString LineDeleteSql() const;
    // The columns a stored line's update writes; the update's own SET text
    // when it is not a plain list.
    [[nodiscard]] virtual QString LineUpdateSet() const;
    [[nodiscard]] virtual std::vector<controls::TKivColumnDesc> LineColumns() const = 0;
    // Report groups of the menu and tool panel, and of the lines' row.
    [[nodiscard]] virtual QString MainReportGroup() const { return {}; }
    [[nodiscard]] virtual QString ListReportGroup() const { return {}; }
    // Editing a line means amortisation must be calculated again.
    [[nodiscard]] virtual bool LineEditSetsCalcWear() const { return false; }
    // After the inventory card closed, the wear columns may be refreshed.
    [[nodiscard]] virtual bool OffersWearRefresh() const { return false; }
    // The department of the register the navigator's append opens.
    [[nodiscard]] virtual int AppendFirm() const { return m_pickingFirm; }
    // Saves the card before the register opens for the append.
    [[nodiscard]] virtual bool SavesBeforeAppend() const { return false; }
    // The register shows conserved assets only.
    [[nodiscard]] virtual bool PicksConserved() const;
    // Refuses the append or "Добавить список" (throws) or an asset (false,
    // after its message).
    virtual void CheckCanAdd() {}
    [[nodiscard]] virtual bool AcceptAsset(shell::TVariantMap &Values);
    // Fills the appended line from the register's choice.
    virtual void FillLine(shell::TVariantMap &Values) = 0;
    // The picking department, from the header.
    [[nodiscard]] virtual int HeaderPickingFirm() const;
    // Whether the changed card may be written; a card that refuses says what
    // is missing. The card's own saves (before an append) may pass it by.
    [[nodiscard]] virtual bool MaySave() { return true; }

    virtual void CardQAfterInsert();
    virtual void CardQAfterOpen() {}
    virtual void ListQBeforePost();
    virtual void ListQAfterInsert() {}
    virtual void ListQAfterPost() {}
    virtual void ListQAfterEdit();
    virtual void DSDataChange();

    // The line's wear and residual cost on the document's date.
    void SetWearFields(const char *WearField, const char *CostRestField);
    [[nodiscard]] QDate DocumentDate() const;
    // A reference edit over the header.
    controls::TKivDBRefEdit *HeaderRefEdit(const char *name, const QString &caption, const char *refName,
                                           const char *key, const char *value, controls::TobContext *context);
    // Writes a line field; the line is put into edit when it browses.
    void SetLineValue(const char *name, const QVariant &value);

private:
    void buildControls();
    void openCard();
    void watch(data::DataSource *source);
    void bindHeaderFields();
    void economyChanged();
    void headerBeforePost();
    void showViewOnlyNotice() const;
    void offerWearRefresh();
    bool guardedSave();
    void withdrawReportSets();

    int m_pickingFirm = 0;
    int m_economy = 0;
    bool m_economyKnown = false;
    bool m_settingLines = false;
    bool m_saveRefused = false; // the last save was refused by MaySave
    QList<data::DataSource *> m_sources;
    qint64 m_reportLine = 0; // the lines' bookmark while a print reads them
};

} // namespace assets
