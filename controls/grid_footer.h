/*
 * A child widget of the grid that leaves drawing its surface to it.
 */
#pragma once

#include <QWidget>

namespace controls {

class TKivDBGrid;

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
