#pragma once

#include <QHeaderView>

namespace controls {

// The grid's indicator column of row numbers. Its labels are the rows'
// numbers, so the widest are those at either end; Qt's own size hint
// measures the first and the last hundred labels again every time rows are
// appended, which a grid fetching its rows in batches pays on every batch.
class RowNumberHeader : public QHeaderView
{
public:
    explicit RowNumberHeader(QWidget *parent);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    [[nodiscard]] QSize sectionSizeFromContents(int logical) const override;
};

} // namespace controls
