/*
 * Draws a grid's column titles with their sort marks and turns a click on a title into a sort
 * request. Captions, alignment and order are asked of the grid and its query at each paint, so a
 * changed order needs no copying here. A press stores the column in m_pressed and the release
 * consumes it, so both must fall on the same column.
 */
#include "controls/grid_header.h"

#include "controls/grid_cells.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/section_size_cache.h"
#include "platform/data/data_set_model.h"
#include "platform/data/field.h"
#include "platform/ui/guarded.h"

#include <QMouseEvent>
#include <QPainter>

namespace controls {

GridHeader::GridHeader(TKivDBGrid &grid)
    : QHeaderView(Qt::Horizontal, &grid)
    , m_grid(grid)
{
    // Qt's own section clicks are off; the mouse handlers below recognise a click themselves.
    setSectionsClickable(false);
    setHighlightSections(false);
}

QString GridHeader::captionOf(int logical) const
{
    if (const TKivColumnDesc *column = m_grid.columnOfModel(logical); column && !column->TitleCaption.isEmpty())
        return column->TitleCaption;
    return model() ? model()->headerData(logical, Qt::Horizontal).toString() : QString();
}

QSize GridHeader::sectionSizeFromContents(int logical) const
{
    return knownSectionSize(*this, logical, [&] { return QHeaderView::sectionSizeFromContents(logical); });
}

void GridHeader::paintSection(QPainter *painter, const QRect &rect, int logical) const
{
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = rect;
    option.section = logical;
    // A caption wider than its column ends in an ellipsis instead of losing
    // its first letters under a right or centre alignment.
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, &option, this);
    option.text = fontMetrics().elidedText(captionOf(logical), Qt::ElideRight, qMax(0, rect.width() - 2 * margin));
    option.textAlignment = alignmentOf(m_grid.columnOfModel(logical)) | Qt::AlignVCenter;
    style()->drawControl(QStyle::CE_Header, &option, painter, this);
    // The style has already drawn the whole section. A column in the ordering is then painted over
    // inside a one-pixel inset, which leaves the outer edge as drawn.
    const int position = orderPosition(logical);
    if (position < 0)
        return;
    // A position of 0 or more implies that the query exists, so it is not tested again.
    const TKivOrderingList &ordering = m_grid.query()->Ordering();
    QString caption = captionOf(logical);
    // The rank appears only when several columns sort: the second of them reads "2 : " and its
    // caption.
    if (ordering.Count() > 1)
        caption = QString::number(position + 1) + QStringLiteral(" : ") + caption;
    const QRect inner = rect.adjusted(1, 1, -1, -1);
    const int arrow = 8;
    caption = fontMetrics().elidedText(caption, Qt::ElideRight, qMax(0, inner.width() - (arrow + 1)));
    painter->save();
    painter->fillRect(inner, palette().color(QPalette::Button));
    painter->setPen(palette().color(QPalette::ButtonText));
    painter->drawText(inner.adjusted(0, 0, -(arrow + 1), 0), int(Qt::AlignLeft | Qt::AlignTop), caption);
    const int left = inner.right() - arrow - 1;
    // The triangle is 8 wide and 4 high, centred vertically: an inner top of 1 and height of 20
    // put it at 9. It points up for descending and down for ascending.
    const int top = inner.top() + (inner.height() - arrow / 2) / 2;
    QPolygon triangle;
    if (ordering.GetDescending(position))
        triangle << QPoint(left, top + arrow / 2) << QPoint(left + arrow, top + arrow / 2)
                 << QPoint(left + arrow / 2, top);
    else
        triangle << QPoint(left, top) << QPoint(left + arrow, top) << QPoint(left + arrow / 2, top + arrow / 2);
    painter->setBrush(palette().color(QPalette::ButtonText));
    painter->drawPolygon(triangle);
    painter->restore();
}

void GridHeader::mousePressEvent(QMouseEvent *event)
{
    m_pressed = -1;
    if (event->button() == Qt::LeftButton) {
        const int x = event->position().toPoint().x();
        const int logical = logicalIndexAt(x);
        if (logical >= 0) {
            const int left = sectionViewportPosition(logical);
            const int right = left + sectionSize(logical);
            // The strips at both edges are left to column resizing. For a section at 100 that is
            // 80 wide, presses from 106 to 174 count as clicks.
            if (x - left > 5 && right - x > 5)
                m_pressed = logical;
        }
    }
    QHeaderView::mousePressEvent(event);
}

void GridHeader::mouseReleaseEvent(QMouseEvent *event)
{
    QHeaderView::mouseReleaseEvent(event);
    // Taken and cleared before anything can return or fail, so an old press cannot pair with a
    // later release.
    const int pressed = m_pressed;
    m_pressed = -1;
    if (pressed < 0 || event->button() != Qt::LeftButton || logicalIndexAt(event->position().toPoint().x()) != pressed)
        return;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    ui::guarded([&] { m_grid.OrderByTitle(pressed, modifiers); }, &m_grid);
}

int GridHeader::orderPosition(int logical) const
{
    TKivQuery *query = m_grid.query();
    data::DataSetModel *model = m_grid.dataModel();
    // Without a query, a model or a column description the section counts as unsorted, the same -1
    // as for a section without a field.
    if (!query || !model || !m_grid.columnOfModel(logical))
        return -1;
    const data::Field *field = model->fieldAt(logical);
    return field ? query->Ordering().IndexOf(field->FieldName()) : -1;
}

} // namespace controls
