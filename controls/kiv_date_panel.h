#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;

namespace controls {

class TKivCalendar;
class TobSpeedButton;

// A year with back and forward buttons, the list of months and the month's
// calendar, always 249 × 185: the date picker of the date dialogs. Double
// clicking a day or a month, or the today button, closes its dialog with OK.
class TKivDatePanel : public QWidget
{
    Q_OBJECT

public:
    explicit TKivDatePanel(QWidget *parent = nullptr);
    ~TKivDatePanel() override;

    // 0 shows 30 December 1899.
    void SetDate(double date);
    // The calendar's date through the date limit.
    [[nodiscard]] double GetDate() const;

    [[nodiscard]] int year() const;
    [[nodiscard]] int month() const;
    // Year and month changes as the buttons and the month list make them.
    void SetYear(int year);
    void SetMonth(int month);
    void YearBack();
    void YearForward();

    [[nodiscard]] TKivCalendar *calendar() const { return m_calendar; }

signals:
    // A double click or the today button: the choice is made.
    void chosen();

private:
    class MonthList;
    void showDate(const QDate &date);

    TobSpeedButton *m_back;
    QLineEdit *m_year;
    TobSpeedButton *m_forward;
    QPushButton *m_today;
    MonthList *m_months;
    TKivCalendar *m_calendar;
};

} // namespace controls
