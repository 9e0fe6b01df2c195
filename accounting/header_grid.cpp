/*
 * Builds a card header on a six-column grid. edit and date only create a field bound to the shared
 * data source; labelled or wide then places it in the current row. labelled stays in that row so
 * that several fields fit side by side, and the caller ends it with nextRow, while wide ends its
 * row itself.
 */
#include "accounting/header_grid.h"

#include "controls/db_edit.h"
#include "controls/kiv_db_date_edit.h"

#include <QGridLayout>
#include <QLabel>

namespace accounting::detail {

namespace {
constexpr int kColumns = 6;
}

HeaderGrid::HeaderGrid(QWidget *central, QGridLayout *grid, data::DataSource *source)
    : m_central(central)
    , m_grid(grid)
    , m_source(source)
{}

controls::TDBEdit *HeaderGrid::edit(const char *name, const char *field, bool readOnly)
{
    auto *e = new controls::TDBEdit(m_central);
    e->setObjectName(QLatin1String(name));
    e->setDataSource(m_source);
    e->setDataField(QLatin1String(field));
    if (readOnly) {
        e->setEnabled(false);
        e->setFocusPolicy(Qt::NoFocus);
    }
    return e;
}

controls::TKivDBDateEdit *HeaderGrid::date(const char *name, const char *field)
{
    auto *e = new controls::TKivDBDateEdit(m_central);
    e->setObjectName(QLatin1String(name));
    e->SetDataSource(m_source);
    e->SetFieldName(QLatin1String(field));
    return e;
}

// The widget starts one column right of the label: column 2 with span 3 puts the label in 2 and
// the widget in 3 to 5, the last column.
void HeaderGrid::labelled(const QString &caption, QWidget *widget, int column, int span)
{
    auto *label = new QLabel(caption, m_central);
    label->setBuddy(widget);
    m_grid->addWidget(label, m_row, column);
    m_grid->addWidget(widget, m_row, column + 1, 1, span);
}

void HeaderGrid::wide(QWidget *widget)
{
    m_grid->addWidget(widget, m_row++, 0, 1, kColumns);
}

} // namespace accounting::detail
