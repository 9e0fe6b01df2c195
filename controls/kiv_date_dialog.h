#pragma once

class QWidget;

namespace controls {

class TKivDatePanel;

// The modal date dialog: one date panel ("Дата") or two for a period
// ("Период", start and stop); OK hands the panels' dates back through the
// date limit. A period that ends before it starts is refused and the dialog
// stays open.
class TKivDateDialog
{
public:
    explicit TKivDateDialog(bool period);

    double FirstDate = 0;
    double SecondDate = 0;
    [[nodiscard]] bool period() const { return m_period; }

    // true and the dates replaced on OK.
    bool Execute(QWidget *parent = nullptr);

private:
    bool m_period;
};

// The one-date dialog starting at date; true and date replaced on OK.
bool SelectDate(double &date, QWidget *parent = nullptr);
// The period dialog; true and both dates replaced on OK.
bool SelectPeriod(double &startDate, double &stopDate, QWidget *parent = nullptr);

} // namespace controls
