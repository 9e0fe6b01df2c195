#pragma once

#include "views/view_list.h"
#include "views/view_list_form.h"

class QLabel;
class QSplitter;
class QStatusBar;

namespace controls {
class TKivRefEdit;
class TobContext;
} // namespace controls

namespace views {

class TDocumentListForm;

// The document journal: the documents of one type (or of every type, type
// 0) for a period and a firm or firm group, with their dependent documents
// and the entries of the current one. Also the reference "DocumRef".
//
// Kind 3, 4 and 5 are the fixed-asset, intangible-asset and low-value-item
// journals, whose text is their own select; kind 6 gives the select, a
// carriage return and the caption; any other kind's text is the caption.
class TDocumentList : public TViewList
{
public:
    TDocumentList(Token token, const QString &params, int cdSignDocum = 0, const QString &Text = QString(),
                  int Kind = 0);

    [[nodiscard]] static QString ReferenceName() { return QStringLiteral("DocumRef"); }
    static void GetValue(int cdVal, QString &Val, bool &Accept, controls::TobContext *Context);
    [[nodiscard]] static ViewPtr<TRefer> CreateForInput(int cdVal, const QString &Val, bool Accept,
                                                        controls::TobContext *Context);

    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override;
    void StoreSelection() override;
    void GetProperty(const QString &Name, rtl::Variant &Value) override;
    void SetProperty(const QString &Name, const rtl::Variant &Value) override;
    void LoadState(controls::XmlNode &XML) override;
    void SaveState(controls::XmlNode &XML) override;

    void SetFirm(int Key);
    void SetFirmGroup(int Group);
    void SetPeriod(double Start, double Stop);
    void SetShowChild(bool Value);
    void SetShowChildDocs(bool Value);

    [[nodiscard]] double StartDate() const { return m_startDate; }
    [[nodiscard]] double StopDate() const { return m_stopDate; }
    [[nodiscard]] int cdClientSelf() const { return m_cdClientSelf; }
    [[nodiscard]] int cdClientSelfGroup() const { return m_cdClientSelfGroup; }
    [[nodiscard]] bool ShowChild() const { return m_showChild; }
    [[nodiscard]] bool ShowChildDocs() const { return m_showChildDocs; }
    [[nodiscard]] int cdSignDocum() const { return m_cdSignDocum; }
    [[nodiscard]] int Kind() const { return m_kind; }
    [[nodiscard]] const QString &Caption() const { return m_caption; }
    [[nodiscard]] const QString &SQLText() const { return m_sqlText; }

    [[nodiscard]] TDocumentListForm *journalForm() const;

protected:
    std::unique_ptr<TViewForm> FormClass() override;

private:
    double m_startDate = 0;
    double m_stopDate = 0;
    int m_cdClientSelf = 0;
    int m_cdClientSelfGroup = 0;
    bool m_showChild = true;
    bool m_showChildDocs = false;
    int m_cdSignDocum = 0;
    int m_kind = 0;
    QString m_caption;
    mutable QString m_viewNameCache;
    QString m_sqlText;
};

// The journal's window.
class TDocumentListForm : public TViewListForm
{
    Q_OBJECT

public:
    explicit TDocumentListForm(QWidget *parent = nullptr);
    ~TDocumentListForm() override;

    void Init(bool SelectMode, bool &Cancel) override;
    void UpdateActions() override;
    void LoadSettings(const controls::XmlNode &Node) override;
    // Enter on a row opens its document as a double click does; F6 opens
    // its business operations in every journal, also where the menu item
    // carrying the key is hidden.
    void KeyDown(int &Key, Qt::KeyboardModifiers Shift) override;
    void SaveSettings(controls::XmlNode &Node) override;
    void ViewChanged(TViewForm *Sender) override;

    [[nodiscard]] TDocumentList *Journal() const;

    void NewBtnClick();
    void EditBtnClick();
    void DelBtnClick();
    void CopyBtnClick();
    void SaldoBtnClick();
    void PeriodBtnClick();
    void FirmBtnClick();
    void SelFirmGroupMIClick();
    void ShowChildMIClick();
    void ShowChildDocsMIClick();
    void EconMIClick();
    void ChangesMIClick();
    void obSpeedButton1Click();
    void ScfClick(int Mode);
    void ShowEconomyBtnClick();
    void MainEChange();
    void ListDSRowChange();

    // The caption and which panels show, from the journal's state.
    void RenewCaption();
    // ListQ closed, its parameters from the journal, opened.
    void ReopenList();
    // Closed, opened and standing on that document.
    void ReopenAt(int cdDocum);
    void FollowChildSwitches();
    [[nodiscard]] int CurrentDocum() const;

    [[nodiscard]] int PendingKey() const { return m_pendingKey; }
    [[nodiscard]] int ScfMode() const { return m_scfMode; }
    [[nodiscard]] bool ShowEconomy() const { return m_showEconomy; }

    QAbstractButton *NewSBtn = nullptr;
    QAbstractButton *EditSBtn = nullptr;
    QAbstractButton *DelSBtn = nullptr;
    QAbstractButton *CopySBtn = nullptr;
    QAbstractButton *SaldoSBtn = nullptr;
    QAbstractButton *PeriodSBtn = nullptr;
    QAbstractButton *FirmSBtn = nullptr;
    QAbstractButton *ShowChildDocSBtn = nullptr;
    QAbstractButton *ShowChildSBtn = nullptr;
    QAbstractButton *obSpeedButton1 = nullptr;
    QWidget *AllDocumsP = nullptr;
    QAbstractButton *EconBtn = nullptr;
    QAbstractButton *ChangesBtn = nullptr;
    QAbstractButton *ScfAllBtn = nullptr;
    QAbstractButton *ScfPresentBtn = nullptr;
    QAbstractButton *ScfMissedBtn = nullptr;
    QAbstractButton *ShowEconomyBtn = nullptr;
    QWidget *MainFilterP = nullptr;
    controls::TKivRefEdit *MainE = nullptr;
    controls::TKivRefEdit *SignE = nullptr;
    controls::TKivRefEdit *SignSubE = nullptr;
    QSplitter *Splitter = nullptr;
    controls::TKivDBGrid *EconomyG = nullptr;
    QStatusBar *StatusBar = nullptr;
    QAction *NewMI = nullptr;
    QAction *EditMI = nullptr;
    QAction *CopyMI = nullptr;
    QAction *DeleteMI = nullptr;
    QAction *FirmMI = nullptr;
    QAction *ShowChildMI = nullptr;
    QAction *ShowChildDocsMI = nullptr;
    QMenu *AllDocumsShowStateMI = nullptr;
    QAction *ScfAllMI = nullptr;
    QAction *ScfPresentMI = nullptr;
    QAction *ScfMissedMI = nullptr;
    QAction *ShowEconomyMI = nullptr;
    QAction *PeriodMI = nullptr;
    QMenu *N9 = nullptr;
    QAction *SaldoMI = nullptr;
    QAction *EconMI = nullptr;
    QAction *ChangesMI = nullptr;
    QAction *N4 = nullptr;
    QMenu *FirmPM = nullptr;
    QAction *SelFirmMI = nullptr;
    QAction *SelFirmGroupMI = nullptr;
    controls::TKivQuery *MainBookQ = nullptr;
    data::DataSource *MoveBookDS = nullptr;
    controls::TobContext *cdClientSelfC = nullptr;

    // The status panels: period, firm or group, type of the current row,
    // row count.
    [[nodiscard]] QString statusText(int panel) const;
    void setStatusText(int panel, const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ListQBeforeOpen();
    void ListQAfterOpen();
    void MainBookQBeforeOpen();
    void followScf();
    void followEconomy();
    [[nodiscard]] bool hasRows() const;
    [[nodiscard]] QString rowText(const QString &field) const;

    std::vector<QLabel *> m_panels;
    QString m_baseSQL;
    int m_pendingKey = 0;
    int m_scfMode = 0;
    bool m_showEconomy = false;
    bool m_going = false;
};

// Start-up: the journal ("DocumRef") and the document types ("SignDocumRef")
// join the reference collector.
void RegisterDocumentJournal();

// Shows the journal of a type (0: all) and kind; an open twin is focused.
void ShowDocumentList(int cdSignDocum, int Kind, const QString &Text);
// The plural name of a type; empty when there is no such type.
void GetDocTypePluralName(int cdSignDocum, QString &Name);
// A journal of type Journal reopens also when a document of type Source is
// saved: its rows show figures the database takes from those documents (a
// combined incoming's total from its linked invoices).
void RegisterJournalFollows(int Journal, int Source);
[[nodiscard]] bool JournalFollows(int Journal, int Source);

} // namespace views
