#pragma once

#include <QWidget>

namespace controls {

class TKivDBGrid;

// The totals line under the grid's rows; the grid paints it.
class GridFooter : public QWidget
{
public:
    explicit GridFooter(TKivDBGrid &grid);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    TKivDBGrid &m_grid;
};

} // namespace controls
