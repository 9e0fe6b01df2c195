#pragma once

#include <QDialog>
#include <QPoint>

class QPushButton;
class QTableWidget;

namespace controls {

class TAggregates;
class TKivDBGrid;

// "Видимость столбцов": a table of the grid's columns with three switches
// each (shown, printed, totalled); Space, Enter or a double click on a cell
// toggles it, and the grid and its footer follow at once. Totals exist only
// for a grid over a grid query.
class TKivDBColVisEditForm : public QDialog
{
    Q_OBJECT

public:
    explicit TKivDBColVisEditForm(TKivDBGrid &grid, QWidget *parent = nullptr);
    ~TKivDBColVisEditForm() override;

    // Toggles the switch of the table cell (row from 1, column 1 to 3).
    void toggle(int row, int column);
    [[nodiscard]] bool ticked(int row, int column) const;

    QTableWidget *Grid = nullptr;
    QPushButton *CloseBtn = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();

    TKivDBGrid &m_grid;
    TAggregates *m_aggregates = nullptr;
    QPoint m_mouseDownCell{-1, -1};
};

void ShowColumnVisibility(TKivDBGrid &Grid);

} // namespace controls
