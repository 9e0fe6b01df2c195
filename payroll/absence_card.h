#pragma once

#include "payroll/pay_card_form.h"

#include <QString>

#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

class QButtonGroup;
class QGridLayout;
class QGroupBox;
class QLabel;
class QMenu;
class QWidget;

namespace controls {
class TDBEdit;
class TKivDBRefEdit;
class TobContext;
} // namespace controls
namespace data {
class DataSet;
}

namespace payroll {

// The cards of one employee's absence, a leave (125) or a sick-leave
// certificate (126): a DocumRef header naming the firm, the employee, the
// pay period and the current month's kind of pay, and one row of the
// absence. The names are joined outer, so a card saved with a name gone
// missing still opens as itself; it is never saved without an employee.
// Ctrl+S saves and tells no other window, the save button tells them all.
class TAbsenceCardForm : public TPayCardForm
{
    Q_OBJECT

public:
    // mainKind: the CalcSalary setting of a new card's current month kind.
    TAbsenceCardForm(int docType, const char *mainKind, const char *reportMain, const char *reportPanel,
                     QWidget *parent = nullptr);
    ~TAbsenceCardForm() override;

    void Init(bool SelectMode, bool &Cancel) override;
    // The card is named by its form ("Отпуск сотрудника", "Больничный
    // лист"), not by the name of its document type.
    void UpdateCaption() override {}
    // Ctrl+S: saves and reopens the card's data, telling no other window.
    void SaveMIClick();

    // The setting of section CalcSalary for the current firm as of today
    // (0 without one), and the name of that kind of pay.
    [[nodiscard]] static int CalcSalaryKind(const QString &key);
    [[nodiscard]] static QString RefText(const QString &reference, int key);

    controls::TDBEdit *DBEdit1 = nullptr;
    controls::TDBEdit *DocNumE = nullptr;
    controls::TDBEdit *DBEdit3 = nullptr;
    controls::TKivDBRefEdit *cdClientSelfKivDBRE = nullptr;
    controls::TKivDBRefEdit *PeriodKivDBRE = nullptr;
    controls::TKivDBRefEdit *EmployeeE = nullptr;
    controls::TobContext *EmployeeFirmC = nullptr;
    controls::TobContext *PeriodC = nullptr;
    QGroupBox *SignStateRG = nullptr;
    QButtonGroup *SignStateButtons = nullptr;
    QMenu *PrintMnu = nullptr;
    controls::TKivDBRefEdit *DaySignE = nullptr;
    controls::TKivDBRefEdit *IspE = nullptr;
    controls::TobContext *IspContext = nullptr;
    QLabel *StaffPostL = nullptr;

protected:
    void CardQAfterInsert() override;
    void CardQBeforePost() override;
    void DSDataChange() override;
    void CheckCard() override;

    // A header kind of pay and its name; the header goes into edit first.
    void setHeaderKind(int kind);
    // A kind of pay of the row (key field and its name field).
    void setRowKind(const char *keyField, const char *nameField, int kind);
    // The row is being edited or inserted, so what the user changed may
    // change the header.
    [[nodiscard]] bool rowEditing() const;
    void headerToEdit();
    // The header's firm, period, employee and kind of pay copied into the
    // row, the kind as kindField.
    void copyHeaderIntoRow(const char *kindField);
    // The row's start date becomes the document's date.
    void startIntoDocDate(const QVariant &start);
    // The card of a calculated document (state 172) locks these: the
    // controls disabled, the fields of its edits read-only (the edits take
    // the parent's colour).
    void lockControls(bool locked, const std::vector<QWidget *> &disabled,
                      const std::vector<controls::TDBEdit *> &readOnly);
    [[nodiscard]] bool calculated() const;
    // A radio group of a field's small integer values.
    QGroupBox *fieldRadioGroup(QWidget *parent, const char *name, const QString &caption,
                               std::initializer_list<std::pair<int, const char *>> items, QButtonGroup *&buttons,
                               int columns = 1);
    void showRadio(QButtonGroup *buttons, const data::DataSet *set, const char *field);
    void buildHeaderControls(QWidget *parent);
    // The group "Параметры документа": code, number and date, firm, pay
    // period, employee with the post of his appointment, the kind of days
    // (its text field daySignText) and the appointment ("Исполнение", its
    // cause field) chosen among those in force within the row's two dates.
    // row: the next free row of grid.
    QGroupBox *buildDocumentGroup(QWidget *central, const char *daySignText, const char *causeField,
                                  const char *startField, const char *stopField, QGridLayout *&grid, int &row);
    // The row's insert and update (by the old key) of the table's stored
    // columns, each followed by the document's MoveOrderRef row with the
    // absence's dates, written or made, whichever it lacks: the journals
    // show those dates.
    void setRowScripts(const QString &table, const QString &keyField,
                       std::span<const std::pair<const char *, const char *>> columns, const QString &startField,
                       const QString &stopField);

private:
    void periodDatesFromReference();
    int m_docType;
    QString m_mainKind;
    QString m_reportMain;
    QString m_reportPanel;
};

} // namespace payroll
