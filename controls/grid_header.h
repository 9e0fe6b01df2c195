#pragma once

#include <QHeaderView>

namespace controls {

class TKivDBGrid;

// Titles with the ordering: "N : caption" when ordered by several fields,
// and the arrow of the direction; a click orders by that column.
class GridHeader : public QHeaderView
{
public:
    explicit GridHeader(TKivDBGrid &grid);

    [[nodiscard]] QString captionOf(int logical) const;

protected:
    [[nodiscard]] QSize sectionSizeFromContents(int logical) const override;

    void paintSection(QPainter *painter, const QRect &rect, int logical) const override;

    void mousePressEvent(QMouseEvent *event) override;

    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    [[nodiscard]] int orderPosition(int logical) const;

    TKivDBGrid &m_grid;
    int m_pressed = -1;
};

} // namespace controls
