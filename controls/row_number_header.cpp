#include "controls/row_number_header.h"

#include "controls/section_size_cache.h"

namespace controls {

RowNumberHeader::RowNumberHeader(QWidget *parent)
    : QHeaderView(Qt::Vertical, parent)
{
    // As the table view's own vertical header: a click selects the row.
    setSectionsClickable(true);
    setHighlightSections(true);
}

QSize RowNumberHeader::sizeHint() const
{
    // The first two and the last two labels: the last ones have the most
    // digits, the first ones set the width of a short list.
    const int n = count();
    QSize hint(0, 0);
    for (const int i : {0, 1, n - 2, n - 1})
        if (i >= 0 && i < n && !isSectionHidden(i))
            hint = hint.expandedTo(sectionSizeFromContents(i));
    return hint;
}

QSize RowNumberHeader::sectionSizeFromContents(int logical) const
{
    return knownSectionSize(*this, logical, [&] { return QHeaderView::sectionSizeFromContents(logical); });
}

} // namespace controls
