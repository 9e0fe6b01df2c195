#pragma once

#include "views/view_form.h"

#include <QString>

#include <vector>

class QAbstractButton;
class QAction;
class QCheckBox;
class QComboBox;
class QSpinBox;
class QTabWidget;
class QWidget;

namespace controls {
class TDBCheckBox;
class TDBEdit;
class TKivDBGrid;
class TobAddFieldList;
class TKivQuery;
class TobDBNavigator;
} // namespace controls
namespace data {
class DataSet;
class DataSource;
class Query;
} // namespace data
namespace shell {
class TScriptUpdateSQL;
}

namespace masterdata {

class TClientONew;
class TClientParentBoxes;
class TClientReportPersons;

// The client and firm card: the client's row and detail row (CardQ, written
// by the script ClientUPD), its bank accounts, the stock order and the
// auto-numbering of a firm, and the memberships with their relations; all
// cached and saved in one transaction, with the persons who sign its forms. Tabs follow the client's sign.
class TClientONewForm : public views::TViewForm
{
    Q_OBJECT

public:
    explicit TClientONewForm(QWidget *parent = nullptr);
    ~TClientONewForm() override;

    // throws rtl::Error "Не задан код клиента!" for key 0
    void Init(bool SelectMode, bool &Cancel) override;
    void RefreshData() override;
    [[nodiscard]] bool IsModified() override;
    // A new client asks about a duplicate name first; every data set keeps
    // its changes when the save fails. throws what the database throws
    bool Save() override;
    [[nodiscard]] bool CanClose() override;
    void FormClose(views::TCloseAction &Action) override;

    void SaveBtnClick();
    // Sign 3 and 4 show the firm tabs, others the client-only options.
    void ArrangeBySign();
    // "Объединить счета" / "Объединить с ...": toggles merge mode.
    void UnionAccountsClick();
    // A double click on an account while merging.
    void AccountChosen();
    // Auto-numbering tab.
    void AutoNumReread();
    void AutoNumAdd();
    void AutoNumEdit();
    void AutoNumDelete();
    // "Автомобили...", "&Загр".
    void AutosClick();
    // Loads the photo file; refused when it is no picture. throws data::Error
    void LoadPhoto(const QString &FileName);

    [[nodiscard]] TClientONew *Card() const;
    [[nodiscard]] int ClientKey() const;
    [[nodiscard]] bool MergeMode() const { return m_accountOld != 0; }

    controls::TKivQuery *CardQ = nullptr;
    shell::TScriptUpdateSQL *ClientUPD = nullptr;
    controls::TKivQuery *AccountQ = nullptr;
    controls::TKivQuery *ClientsRestQ = nullptr;
    controls::TKivQuery *AutoNumQ = nullptr;
    controls::TKivQuery *ClientlistInSelfQ = nullptr;
    controls::TKivQuery *ClientlistSelfToQ = nullptr;
    controls::TKivQuery *ClientListRelationInSelfQ = nullptr;
    controls::TKivQuery *ClientListRelationSelfToQ = nullptr;
    data::DataSource *CardDS = nullptr;
    data::DataSource *AccountDS = nullptr;
    data::DataSource *ClientsRestDS = nullptr;
    data::DataSource *AutoNumDS = nullptr;
    data::DataSource *InSelfDS = nullptr;
    data::DataSource *SelfToDS = nullptr;
    data::DataSource *RelInSelfDS = nullptr;
    data::DataSource *RelSelfToDS = nullptr;
    // The tab "Ответственные лица" with its RepPersonQ.
    TClientReportPersons *Persons = nullptr;

    QTabWidget *PageControl = nullptr;
    QWidget *MainTS = nullptr;
    QWidget *BankTS = nullptr;
    QWidget *AddTS = nullptr;
    QWidget *RestTS = nullptr;
    QWidget *AutoNumTS = nullptr;
    QWidget *InSelfTS = nullptr;
    QWidget *SelfToTS = nullptr;
    QWidget *VodkaTS = nullptr;
    QWidget *ClientOptionsP = nullptr;
    QCheckBox *DefaultFirmCB = nullptr;
    QAbstractButton *SaveBtn = nullptr;
    QAction *SaveMI = nullptr;
    QAbstractButton *UnionAccountsBtn = nullptr;
    QAction *UnionAccountsMI = nullptr;
    QSpinBox *YearE = nullptr;
    controls::TKivDBGrid *BankGR = nullptr;
    controls::TKivDBGrid *RestGR = nullptr;
    controls::TKivDBGrid *AutoNumGR = nullptr;
    controls::TKivDBGrid *InSelfGR = nullptr;
    controls::TKivDBGrid *SelfToGR = nullptr;
    controls::TKivDBGrid *RelInSelfGR = nullptr;
    controls::TKivDBGrid *RelSelfToGR = nullptr;
    QAbstractButton *AutosBtn = nullptr;
    QAbstractButton *PhotoBtn = nullptr;
    controls::TDBEdit *InnE = nullptr;
    // The user-defined fields of the clients' or the firms' cards.
    controls::TobAddFieldList *AddFieldList = nullptr;
    // The parent boxes of a subdivision or a unit.
    TClientParentBoxes *ParentBoxes = nullptr;

protected:
    // Entering a relation grid saves the card first: a relation names its
    // membership row by key.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildMainTab();
    void BuildAddTab();
    void BuildBankTab();
    void BuildRestTab();
    void BuildAutoNumTab();
    void BuildMemberTabs();
    void CardQBeforePost();
    void CardQAfterOpen();
    void CardQNewRecord();
    void InnChanged();
    void SwitchToClient(int key);
    void AccountQBeforePost();
    void AccountBankChanged();
    void ClientsRestBeforePost();
    void ClientsRestFlagChanged(const char *Flag, int Bit);
    void MemberBeforePost(controls::TKivQuery &Query, const char *OwnSide);
    void RelationBeforePost(controls::TKivQuery &Relations, controls::TKivQuery &Members);
    void ReopenRelations(controls::TKivQuery &Relations, controls::TKivQuery &Members);
    void OpenSideSets();
    void EndMerge();
    void WriteAutoNumber(const QString &Sql, int Type, int Number, const QString &Lit);
    void UpdateActions() override;
    [[nodiscard]] std::vector<data::DataSet *> SavedSets() const;
    [[nodiscard]] bool SaveAll();
    [[nodiscard]] int StoredDefaultFirm() const;

    int m_accountOld = 0;
    QString m_bankOld;
    QString m_lastInn;
    QString m_innChecked; // the INN last looked at
    bool m_switchPending = false;
    bool m_innBusy = false;
    bool m_going = false;
    bool m_switching = false;
};

} // namespace masterdata
