#pragma once

#include <QString>

class QGridLayout;
class QWidget;

namespace controls {
class TDBEdit;
class TKivDBDateEdit;
} // namespace controls
namespace data {
class DataSource;
}

namespace accounting::detail {

// Lays out a card's header row by row on a grid: data-aware edits over the
// header's data source, each with the label that names it (and that a
// field without a caption of its own takes for its messages).
class HeaderGrid
{
public:
    HeaderGrid(QWidget *central, QGridLayout *grid, data::DataSource *source);

    // An edit of the field; a read-only one takes no focus.
    controls::TDBEdit *edit(const char *name, const char *field, bool readOnly = false);
    controls::TKivDBDateEdit *date(const char *name, const char *field);
    // The label in the column, the widget right of it over span columns.
    void labelled(const QString &caption, QWidget *widget, int column, int span = 1);
    // A widget over the whole row, which then ends.
    void wide(QWidget *widget);
    void nextRow() { ++m_row; }

private:
    QWidget *m_central;
    QGridLayout *m_grid;
    data::DataSource *m_source;
    int m_row = 0;
};

} // namespace accounting::detail
