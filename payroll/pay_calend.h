#pragma once

#include "views/view.h"
#include "views/view_form.h"

#include <QString>

#include <array>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace controls {
class TKivDBGrid;
class TKivQuery;
class TKivRefEdit;
class TobContext;
} // namespace controls
namespace payroll {

// "Производственный календарь": one calendar's year as twelve month grids,
// the kind and hours of the chosen day, and the year's totals. The chosen
// calendar and year are kept per user.
class TPayCalend : public views::TView
{
public:
    TPayCalend(Token token, const QString &params);

    [[nodiscard]] QString ViewName() const override { return QStringLiteral("Справочники : Рабочий календарь"); }

    int CalendarYear = 0;
    int SelMonth = 1;
    QString SelDate = QStringLiteral("00.00.0000");
    int cdCalendar = 0;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

class TPayCalendForm : public views::TViewForm
{
    Q_OBJECT

public:
    explicit TPayCalendForm(QWidget *parent = nullptr);
    ~TPayCalendForm() override;

    void Init(bool SelectMode, bool &Cancel) override;
    void RefreshData() override;
    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;

    void cdCalendarEChange();
    // Selects the cell of the month's grid; false (and nothing changes) for
    // an empty cell.
    bool CalendarGSelectCell(int month, int column, int row);
    void DayKindDBLCBCloseUp();
    // Writes the day's kind and hours; false when the hours were refused.
    bool SaveBtnClick();

    [[nodiscard]] QTableWidget *MonthGrid(int month) const { return m_grids.at(static_cast<std::size_t>(month - 1)); }
    [[nodiscard]] QString CellText(int month, int column, int row) const;

    std::array<QTableWidget *, 12> m_grids{};
    controls::TKivRefEdit *cdCalendarE = nullptr;
    controls::TobContext *obContext = nullptr;
    QLineEdit *YearE = nullptr;
    QLineEdit *SelDateE = nullptr;
    QLineEdit *KindE = nullptr;
    QComboBox *DayKindDBLCB = nullptr;
    QLineEdit *HoursE = nullptr;
    QPushButton *SaveBtn = nullptr;
    controls::TKivQuery *ItogKivQ = nullptr;
    controls::TKivDBGrid *KivDBGrid13 = nullptr;

private:
    [[nodiscard]] TPayCalend *CalendView() const;
    void clearSelection();
    void fillMonths();
    void fillDayKinds();
    void paintGrid(int month);
    bool m_initialised = false;
};

// Registers the entry "TPayCalend".
void RegisterPayCalend();

} // namespace payroll
