#pragma once

#include "views/view.h"
#include "views/view_form.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

class QAbstractButton;
class QAction;
class QLabel;
class QMenu;

namespace controls {
class TDBEdit;
class TKivDBGrid;
class TKivDBRefEdit;
class TKivQuery;
class TKivRefEdit;
class TobContext;
} // namespace controls
namespace data {
class DataSource;
class UpdateSql;
} // namespace data

namespace payroll {

// "Табель": one time sheet, its header (department, section, shift, period,
// calendar) saved on demand, its lines with a day grid written at once.
// Shown modally by the list of sheets.
class TPayTabel : public views::TView
{
public:
    TPayTabel(Token token, const QString &params);

    [[nodiscard]] static views::ViewPtr<TPayTabel> Create(int cdPayTabel);
    [[nodiscard]] QString ViewName() const override { return QStringLiteral("PayTabelMI"); }

    // -1 until the sheet is first saved.
    int cdPayTabel = -1;
    bool LinesEmpty = true;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

class TPayTabelForm : public views::TViewForm
{
    Q_OBJECT

public:
    explicit TPayTabelForm(QWidget *parent = nullptr);
    ~TPayTabelForm() override;

    // throws rtl::Error "Нет табеля с кодом N" for a key without its sheet
    void Init(bool SelectMode, bool &Cancel) override;
    void RefreshData() override;
    [[nodiscard]] bool IsModified() override;
    bool Save() override;
    [[nodiscard]] bool CanClose() override;
    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;

    void SaveBtnClick();
    // "Обновить": the sheet in line with the staff.
    void FillMissingClick();
    // The day sign of DaySignRE into the current day of the current line;
    // false when nothing was written.
    bool WriteBtnClick();
    // The day sign into day `day` (1-31) of the current line.
    bool WriteDay(int day, int cdDaySign);
    // F4 or a double click in the day grid: the hours typed become the day.
    bool InputHoursClick();
    void CopyDayBtnClick();
    void CopyLineBtnClick();
    // A double click in the employees' grid: the copy of a line when armed.
    void ClientGDblClick();
    void AddEmplBtnClick();
    // "Сотрудников в подразделении N": the count shown, -1 without a period.
    int CountBtnClick();
    void UpdateAbleMIClick();

    // The sheet's key; -1 while new.
    [[nodiscard]] int SheetKey() const;
    // The sheet may change ("Редактируемый" checked).
    [[nodiscard]] bool Editable() const;
    // The day (1-31) of the day grid's current column, 0 outside the days.
    [[nodiscard]] int CurrentDay() const;

    // The hours dialog and the employee choice; tests put their own here.
    std::function<bool(int &cdDaySign)> InputHours;
    std::function<std::optional<int>()> ChooseEmployee;

    controls::TKivQuery *CardQ = nullptr;
    data::UpdateSql *CardUpd = nullptr;
    data::DataSource *CardDS = nullptr;
    controls::TKivQuery *LinesQ = nullptr;
    controls::TDBEdit *cdPayTabelE = nullptr;
    controls::TDBEdit *DocDateE = nullptr;
    controls::TDBEdit *DocNumberE = nullptr;
    controls::TKivDBRefEdit *cdClientSelfKivDBRE = nullptr;
    controls::TKivDBRefEdit *cdUchastokKivDBRE = nullptr;
    controls::TDBEdit *SmenaE = nullptr;
    controls::TKivDBRefEdit *PeriodKivDBRE = nullptr;
    controls::TDBEdit *NameDBE = nullptr;
    controls::TKivDBRefEdit *CalendarKivDBRE = nullptr;
    controls::TobContext *UchastokC = nullptr;
    QAbstractButton *SaveBtn = nullptr;
    QAbstractButton *CountBtn = nullptr;
    QAbstractButton *AddEmplBtn = nullptr;
    QAbstractButton *FillMissing = nullptr;
    controls::TKivRefEdit *DaySignRE = nullptr;
    QAbstractButton *WriteBtn = nullptr;
    QAbstractButton *CopyDayBtn = nullptr;
    QAbstractButton *CopyLineBtn = nullptr;
    QLabel *F4HintL = nullptr;
    QLabel *CopyLineHlpL = nullptr;
    QLabel *CountL = nullptr;
    QLabel *EmployeeL = nullptr;
    QLabel *TarifL = nullptr;
    QLabel *StaffPostL = nullptr;
    QLabel *ClassL = nullptr;
    controls::TKivDBGrid *ClientG = nullptr;
    controls::TKivDBGrid *ListG = nullptr;
    QMenu *StateMI = nullptr;
    QAction *UpdateAbleMI = nullptr;
    QMenu *PrintMnu = nullptr;

private:
    [[nodiscard]] TPayTabel *Sheet() const;
    void buildHeader(QWidget *central);
    void buildGrids(QWidget *central);
    void openHeader(int key);
    void openLines(int lineKey = 0);
    void linesAfterOpen();
    void followState();
    void headerBeforePost();
    [[nodiscard]] int currentLine() const;
    [[nodiscard]] bool saveHeader();
    // The period's first and last days; none without a period.
    [[nodiscard]] std::optional<std::pair<QDate, QDate>> periodDays() const;
    int m_copyTarget = 0;
    // The first day of the sheet's period, which the day colours compare.
    QDate m_periodStart;
};

} // namespace payroll
