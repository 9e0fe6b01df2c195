#pragma once

#include "payroll/pay_card_form.h"
#include "views/document.h"

#include <QString>

#include <functional>
#include <optional>

class QButtonGroup;
class QGroupBox;
class QTableWidget;

namespace controls {
class TDBEdit;
class TKivDBGrid;
class TKivDBRefEdit;
class TKivRefEdit;
class TobContext;
} // namespace controls

namespace payroll {

// "График производственный" (document type 123): a firm's plan of which day
// sign each brigade works on each day of a month.
class TScheduleDoc : public views::TDocument
{
public:
    TScheduleDoc(Token token, const QString &params, int Mode = 0);

    [[nodiscard]] QString ViewName() const override { return QStringLiteral("Карточка: График производственный"); }

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

// The schedule's card: the header, the month shown, the brigades with their
// days and hours, and beside them the grid of the month's days, one row a
// brigade, whose cells name the day's sign, coloured by the calendar.
class TScheduleForm : public TPayCardForm
{
    Q_OBJECT

public:
    explicit TScheduleForm(QWidget *parent = nullptr);
    ~TScheduleForm() override;

    void Init(bool SelectMode, bool &Cancel) override;
    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;

    // The month shown, 1-12.
    [[nodiscard]] int ShownMonth() const { return m_month; }
    // Shows another month; unsaved brigade lines are asked about first.
    // False when the month stays (Cancel, or a failed save).
    bool ShownMonthRGClick(int month);
    // "Новая строка": the days of brigade 0, or of a chosen brigade once
    // brigade 0 has its days. False when nothing was made.
    bool NewLineBClick();
    // The day sign of DaySignRE into the current day cell; false when the
    // cell holds no day.
    bool SetDaySignBClick();
    bool InputHoursClick();

    // The cell text "<kind>_<key>_<sign>" split in three; row 0 holds days.
    struct DayCellParts
    {
        QString kind;
        QString key;
        QString sign;
    };
    [[nodiscard]] static DayCellParts SplitCell(const QString &text);

    // The brigade choice and the hours dialog; tests put their own here.
    std::function<std::optional<int>()> ChooseBrigade;
    std::function<bool(int &cdDaySign)> InputHours;

    controls::TDBEdit *DBEdit1 = nullptr;
    controls::TDBEdit *DBEdit2 = nullptr;
    controls::TDBEdit *DocDateE = nullptr;
    controls::TKivDBRefEdit *cdClientSelfKivDBRE = nullptr;
    controls::TKivDBRefEdit *PeriodKivDBRE = nullptr;
    controls::TKivDBRefEdit *cdPayGraphKivDBRE = nullptr;
    controls::TDBEdit *CommentE = nullptr;
    controls::TobContext *PeriodC = nullptr;
    QGroupBox *ShownMonthRG = nullptr;
    QButtonGroup *ShownMonthButtons = nullptr;
    controls::TKivRefEdit *DaySignRE = nullptr;
    QAbstractButton *NewLineB = nullptr;
    QAbstractButton *SetDaySignB = nullptr;
    controls::TKivDBGrid *ListG = nullptr;
    QTableWidget *ListInfoG = nullptr;

protected:
    void CardQAfterInsert() override;
    void CardQAfterOpen() override;
    void CardQBeforePost() override;
    void ListQBeforePost() override;
    void ListQAfterOpen() override;
    [[nodiscard]] QString LineKeyField() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    [[nodiscard]] TScheduleDoc *Schedule() const;
    void buildHeader(QWidget *central);
    void buildGrids(QWidget *central);
    void fillDayGrid();
    void periodDatesFromReference();
    void selectMonthButton();
    int m_month = 1;
    bool m_coupling = false;
};

// Registers "123" with the document factory.
void RegisterSchedule();
void UnregisterSchedule();

} // namespace payroll
