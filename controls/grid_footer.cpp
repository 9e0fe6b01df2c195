/*
 * Hands painting over to the grid, whose paintFooter draws with a painter opened on this widget.
 */
#include "controls/grid_footer.h"

#include "controls/kiv_db_grid.h"

#include <QPainter>

namespace controls {

GridFooter::GridFooter(TKivDBGrid &grid)
    : QWidget(&grid)
    , m_grid(grid)
{}

void GridFooter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_grid.paintFooter(painter);
}

} // namespace controls
