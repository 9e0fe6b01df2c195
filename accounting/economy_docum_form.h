#pragma once

#include "views/view_form.h"

#include <QDate>
#include <QString>

class QAbstractButton;
class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QRadioButton;
class QSplitter;

namespace controls {
class TKivDBGrid;
class TKivQuery;
class TobContext;
class TobDBNavigator;
} // namespace controls
namespace data {
class DataSet;
class DataSource;
class Query;
class UpdateSql;
} // namespace data

namespace accounting {

class TEconomyDocum;

// The window "Хозяйственные операции на документе": the operations of one
// document (with those of other documents naming it for offset) with tax
// recalculation, new operations from a template, edit rules, multi-row
// delete, payments and storno; the postings of the current operation or of
// the whole document with their analytics; the document's balance.
class TEconomyDocumNewForm : public views::TViewForm
{
    Q_OBJECT

public:
    explicit TEconomyDocumNewForm(QWidget *parent = nullptr);
    ~TEconomyDocumNewForm() override;

    void Init(bool SelectMode, bool &Cancel) override;
    void UpdateActions() override;
    [[nodiscard]] bool IsModified() override;
    bool Save() override;
    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;
    void FormCloseQuery(bool &CanClose) override;
    // The cost-posting load onto this document saved operations: they are shown.
    void WMViewNotify(const ui::ViewNotifyEvent &Message) override;

    // throws rtl::Error "Нет документа с кодом ..." for a key DocumRef lacks
    void LoadDocument();
    // Reopens the operations on the current one, then postings and balance.
    void ReloadOperations();

    void SaveMIClick();
    void NewMIClick();
    void DeleteClick();
    void SetPayClick();
    void DelPayClick();
    void StornoClick();
    void AllPostsClick();
    void RecalcSaldoClick();
    void OpenDocumentClick();
    void DocPayClick();
    void FilterMIClick();
    void FilterOnMIClick();
    void PostsViewClick();
    void AllAccountsClick();

    [[nodiscard]] TEconomyDocum *EconomyView() const;
    [[nodiscard]] int cdDocum() const;
    [[nodiscard]] bool AllPostsMode() const { return m_allPostsMode; }
    // Another user's money document or VAT invoice, without the right to
    // change such documents.
    [[nodiscard]] bool ReadOnlyDocument() const { return m_readOnly; }
    [[nodiscard]] int PostsKey() const { return FPostsKey; }

    // Operations.
    controls::TKivQuery *ListQ = nullptr;
    data::UpdateSql *ListUpd = nullptr;
    data::DataSource *ListDS = nullptr;
    controls::TKivDBGrid *ListG = nullptr;
    controls::TobDBNavigator *ListDBN = nullptr;
    // Postings.
    controls::TKivQuery *EconomyPostQ = nullptr;
    data::DataSource *EconomyPostDS = nullptr;
    controls::TKivDBGrid *EconomyPostG = nullptr;
    controls::TobDBNavigator *EconomyPostDBN = nullptr;
    QRadioButton *DebetRB = nullptr;
    QRadioButton *CreditRB = nullptr;
    QCheckBox *SumCB = nullptr;
    // Balance.
    controls::TKivQuery *SaldoQ = nullptr;
    data::DataSource *SaldoDS = nullptr;
    controls::TKivDBGrid *SaldoG = nullptr;
    QCheckBox *AllAccCB = nullptr;
    // The document.
    data::Query *DocumQ = nullptr;
    controls::TobContext *BlnsC = nullptr;
    controls::TobContext *EconomyContext = nullptr;
    controls::TobContext *AnlC[6] = {}; // debit 1..3, credit 1..3

    QWidget *TopPanel = nullptr;
    QWidget *PayPanel = nullptr;
    QLabel *DocPayInfoL = nullptr;
    QAbstractButton *DocPayBtn = nullptr;
    QSplitter *MainSplitter = nullptr;
    QWidget *BottomPanel = nullptr;
    QSplitter *BottomSplitter = nullptr;
    QWidget *PostsPanel = nullptr;
    QWidget *SaldoPanel = nullptr;

    QAbstractButton *SaveBtn = nullptr;
    QAbstractButton *FilterSBtn = nullptr;
    QAbstractButton *FilterOnSBtn = nullptr;
    QAbstractButton *SetPayBtn = nullptr;
    QAbstractButton *DelPayBtn = nullptr;
    QAbstractButton *StornoBtn = nullptr;
    QAbstractButton *AllPostsBtn = nullptr;
    QAbstractButton *RecalcSaldoBtn = nullptr;
    QAbstractButton *NewNavBtn = nullptr;
    QAbstractButton *DelNavBtn = nullptr;

    QAction *OpenDocMI = nullptr;
    QAction *SaveMI = nullptr;
    QAction *NewMI = nullptr;
    QAction *DelMI = nullptr;
    QAction *DelAllMI = nullptr;
    QMenu *ParamsMI = nullptr;
    QAction *FilterMI = nullptr;
    QAction *FilterOnMI = nullptr;
    QMenu *ModesMI = nullptr;
    QAction *CalcVisMI = nullptr;
    QAction *PayPeriodMI = nullptr;
    QMenu *ServiceMI = nullptr;
    QAction *SetPayMI = nullptr;
    QAction *DelPayMI = nullptr;
    QAction *StornoMI = nullptr;

private:
    void ListQAfterInsert();
    void ListQAfterPost();
    void ListQCalcFields();
    void ListDSDataChange();
    void ListQAfterOpen();
    void EconomyPostQAfterScroll();
    void recalcTaxes();
    void followPostsKey();
    void openPosts();
    void reopenSaldo();
    void setAllPostsMode(bool on);
    void followFilterState();
    void updatePayInfo();
    // Whether the current operation may be edited or deleted: unpaid, of a
    // template other than 3.
    [[nodiscard]] bool currentChangeable() const;
    [[nodiscard]] int currentInt(const char *name) const;
    [[nodiscard]] bool listHasRows() const;
    // The template chosen through "EconomyRef" with the template context.
    bool chooseTemplate(int &cdEconomy, QString &economy);
    void createPayment(int cdEconomyDocum, int cdClient, const QString &debet, const QString &credit, int cdDocum,
                       int cdDocumPayIn, int firm);
    [[nodiscard]] int paymentFirm() const;

    int FPostsKey = 0;
    bool FStornoInsert = false;
    bool FBulkDelete = false;
    bool m_allPostsMode = false;
    bool m_readOnly = false;
    bool m_recalculating = false;
    bool m_going = false;
    int m_cdClientSelf = 0;
    int m_cdSignDocum = 0;
    int m_cdClientSelfParent = 0;
    QDate m_docDate;
    int m_bottomHeight = 0;
    int m_saldoWidth = 0;
};

} // namespace accounting
