#pragma once

#include "masterdata/person_card_form.h"

#include <QDate>
#include <QList>
#include <QString>

#include <vector>

class QCheckBox;
class QLabel;
class QTabWidget;

namespace controls {
class TKivDBGrid;
class TobContext;
} // namespace controls

namespace masterdata {

// A length of service from `since` to `today` as "YYл MMм": whole years and
// the rest in months, twelve months carried into a year. No date or a date
// after today gives "00л 00м", or an empty text when `emptyWhenNone`.
[[nodiscard]] QString ServiceLengthText(const QDate &since, const QDate &today, bool emptyWhenNone = false);

// "Карточка сотрудника (полная)": "ID=" the employee's key, -1 for a new one.
class TEmployeeFull : public TClientKeyView
{
public:
    using TClientKeyView::TClientKeyView;

    [[nodiscard]] QString ViewName() const override { return QStringLiteral("Карточка: Карточка сотрудника (полная)"); }
    [[nodiscard]] int HelpContext() const override { return 1083; }

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

// The personnel file: the employee's client and employee rows, the nine lists
// kept per employee, the photo and the length of service. The main row and
// the lists are cached and saved in one transaction; a new employee is saved
// alone first, since the lists follow its key.
class TEmployeeCard : public views::TViewForm
{
    Q_OBJECT

public:
    explicit TEmployeeCard(QWidget *parent = nullptr);
    ~TEmployeeCard() override;

    void Init(bool SelectMode, bool &Cancel) override;
    // Reopens the main row at its key and tells the windows (code 5).
    void RefreshData() override;
    [[nodiscard]] bool IsModified() override;
    // throws what the database throws; the changes then stay pending
    bool Save() override;
    [[nodiscard]] bool CanClose() override;
    void UpdateActions() override;
    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;

    void SaveBtnClick();
    // The contract box: a click or any key toggles "Y" and empty.
    void ToggleContract();
    // "Копировать запись" of the movements.
    void CopyMoveClick();
    // "Задать условия отбора <F2>" and "Включить отбор <Ctrl+F2>".
    void EditMoveConditions();
    void SwitchMoveFilter();
    // "&Загр": a JPEG into the photo, posted at once; an unreadable or
    // oversized file is refused and the old photo kept. throws rtl::Error
    void LoadPhoto(const QString &FileName);
    // "Печать приказа" to the printer, or to a PDF file when one is named.
    void PrintOrder(const QString &pdfFile = QString());
    // Asked when the user leaves a tab with changes.
    void AskOnTabChange();

    [[nodiscard]] int ClientKey() const;

    controls::TKivQuery *CardQ = nullptr;
    shell::TScriptUpdateSQL *CardUPD = nullptr;
    data::DataSource *CardDS = nullptr;
    controls::TKivQuery *FamilyQ = nullptr;
    controls::TKivQuery *EducationQ = nullptr;
    controls::TKivQuery *PrevOccupQ = nullptr;
    controls::TKivQuery *SalaryQ = nullptr;
    controls::TKivQuery *VacationQ = nullptr;
    controls::TKivQuery *MoveQ = nullptr;
    controls::TKivQuery *ContractQ = nullptr;
    controls::TKivQuery *PensQ = nullptr;
    controls::TKivQuery *SStagQ = nullptr;
    controls::TKivQuery *PhotoQ = nullptr;

    QTabWidget *PageControl = nullptr;
    QWidget *PhotoTS = nullptr;
    QWidget *DocumentTS = nullptr;
    QWidget *MoveTS = nullptr;
    QWidget *WarTS = nullptr;
    QWidget *ContractTS = nullptr;
    QAbstractButton *SaveBtn = nullptr;
    QAbstractButton *CopyMoveBtn = nullptr;
    QAbstractButton *MoveFilterBtn = nullptr;
    QAbstractButton *LoadPhotoBtn = nullptr;
    QAbstractButton *PrintOrderBtn = nullptr;
    QLineEdit *ContractE = nullptr;
    QLabel *ContractL = nullptr;
    QCheckBox *SecondPeriodCB = nullptr;
    QLabel *PhotoImage = nullptr;
    QLabel *LenFactoryCur = nullptr;
    QLabel *LenBKeepCur = nullptr;
    QLabel *LenCommonCur = nullptr;
    QLabel *LenUnlCur = nullptr;
    controls::TKivDBGrid *FamilyG = nullptr;
    controls::TKivDBGrid *EducationG = nullptr;
    controls::TKivDBGrid *PrevOccupG = nullptr;
    controls::TKivDBGrid *SalaryG = nullptr;
    controls::TKivDBGrid *VacationG = nullptr;
    controls::TKivDBGrid *MoveG = nullptr;
    // The debit account's choice: the row's department and date; the
    // analytic comes back into DEBET_ANL.
    controls::TobContext *MoveDebetC = nullptr;
    controls::TKivDBGrid *ContractG = nullptr;
    controls::TKivDBGrid *PensG = nullptr;
    controls::TKivDBGrid *SStagG = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildHeader(QWidget *parent);
    void buildPhotoTab();
    void buildDocumentTab();
    void buildWarTab();
    void buildLists();
    void buildMoveTab();
    controls::TKivQuery *listQuery(const char *name, const char *table, const char *key, const QString &select,
                                   const QStringList &fields, bool applyAtOnce);
    void CardQAfterOpen();
    void CardQBeforePost();
    void ListBeforePost(controls::TKivQuery &query, const char *table, const char *key);
    void MoveBeforePost();
    void StaffListChosen();
    void ShowLengths();
    void ShowPhoto();
    void OpenLists();
    void CloseLists();
    [[nodiscard]] std::vector<data::DataSet *> SavedSets() const;

    QList<data::DataSource *> m_watched;
    bool m_going = false;
    bool m_asking = false;
    int m_lastTab = 0;
};

// "TEmployeeFull" (the view's parameter text "ID=" key, or the key alone).
void RegisterEmployeeFull();

} // namespace masterdata
