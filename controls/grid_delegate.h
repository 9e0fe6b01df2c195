#pragma once

#include <QStyledItemDelegate>

namespace controls {

class TKivDBGrid;
struct TKivColumnDesc;

// The text a cell of that area shows: whole when it fits, else cut at the
// right with an ellipsis (a number never loses its leading digits); with
// wrap, the lines that fit, the last of them ending in the ellipsis.
[[nodiscard]] QString fittedCellText(const QFont &font, const QString &text, const QRect &area, bool wrap);

// Draws a grid's data cells and makes their in-place editors.
class GridDelegate : public QStyledItemDelegate
{
public:
    explicit GridDelegate(TKivDBGrid &grid);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

    void setEditorData(QWidget *editor, const QModelIndex &index) const override;

private:
    static constexpr const char *ShownValue = "erpShownValue";

    [[nodiscard]] QString captionOfColumn(int logical) const;

    // The reference cell's editor: the text (typed only with direct input),
    // a button that clears the value and one that opens the choice.
    QWidget *referenceEditor(QWidget *parent, const TKivColumnDesc &column) const;

    // Occurrences of the search text on the highlight colours, the pieces
    // between them in the cell's own, left to right whatever the alignment.
    void drawHighlighted(QPainter &painter, const QRect &area, const QString &text, const QString &search,
                         const QColor &foreground) const;

    // The same over as many lines as the cell holds, broken at words.
    void drawHighlightedWrapped(QPainter &painter, const QRect &area, const QString &text, const QString &search,
                                const QColor &foreground) const;

    TKivDBGrid &m_grid;
};

} // namespace controls
