#include "controls/row_number_header.h"

#include <QStandardItemModel>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The indicator column is as wide and as high as Qt's own vertical header
// would make it, for lists short and long, and follows rows appended later.
TEST(RowNumberHeaderTest, SizeHintIsThatOfTheTableViewsOwnHeader)
{
    QWidget parent;
    for (const int rows : {0, 1, 2, 3, 9, 10, 99, 150, 1000, 12345}) {
        QStandardItemModel model(rows, 1);
        controls::RowNumberHeader ours(&parent);
        QHeaderView theirs(Qt::Vertical, &parent);
        ours.setModel(&model);
        theirs.setModel(&model);
        // An empty header is of no size, whichever way Qt says it.
        const QSize none(0, 0);
        EXPECT_EQ(ours.sizeHint().expandedTo(none), theirs.sizeHint().expandedTo(none)) << rows << " rows";
        model.appendRow(new QStandardItem);
        EXPECT_EQ(ours.sizeHint(), theirs.sizeHint()) << rows << " rows and one appended";
    }
}

} // namespace
