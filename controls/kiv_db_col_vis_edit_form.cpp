/*
 * Shows the grid's columns as rows of check boxes and applies each toggle to the grid at once. The
 * switch cells hold no data of their own: SwitchDelegate asks ticked, which reads the grid's
 * column list or the query's aggregates. A key press or a double click ends in toggle, which
 * changes that same state and calls refresh to repaint. Table row r stands for column r - 1,
 * because row 0 is the heading.
 */
#include "controls/kiv_db_col_vis_edit_form.h"

#include "controls/aggregates.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "platform/ui/guarded.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace controls {

namespace {

// The values are table column numbers and must match the order of the titles set in the
// constructor; column 0 holds the column's caption.
enum SwitchColumn { VisibleColumn = 1, PrintColumn = 2, TotalColumn = 3 };

// The switch cells are drawn as check boxes in the table's colours.
class SwitchDelegate final : public QStyledItemDelegate
{
public:
    SwitchDelegate(const TKivDBColVisEditForm &form, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_form(form)
    {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Headings and captions are real table items and are drawn the standard way. The remaining
        // cells have no item, so their state is fetched from the form on each paint.
        if (index.column() == 0 || index.row() == 0) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette &p = option.palette;
        DrawCheckBox(*painter, selected ? p.color(QPalette::Highlight) : p.color(QPalette::Base),
                     selected ? p.color(QPalette::HighlightedText) : p.color(QPalette::Text),
                     m_form.ticked(index.row(), index.column()), option.rect, selected);
    }

private:
    const TKivDBColVisEditForm &m_form;
};

} // namespace

TKivDBColVisEditForm::TKivDBColVisEditForm(TKivDBGrid &grid, QWidget *parent)
    : QDialog(parent)
    , m_grid(grid)
{
    setObjectName(QStringLiteral("KivDBColVisEditForm"));
    setWindowTitle(QStringLiteral("Видимость столбцов"));
    resize(360, 300);
    // Without a query the pointer stays null; the total switches then read as off and toggling
    // them does nothing.
    if (TKivQuery *query = grid.query())
        m_aggregates = &query->Aggregates();
    Grid = new QTableWidget(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setColumnCount(4);
    Grid->setRowCount(int(grid.Columns().size()) + 1);
    // the header is the table's own fixed first row, as the columns' titles are its first column
    Grid->horizontalHeader()->hide();
    Grid->verticalHeader()->hide();
    // Space, Enter and double clicks are used for toggling, so they must not open a cell editor.
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    const QStringList titles{QStringLiteral("Столбец"), QStringLiteral("Видимость"), QStringLiteral("Печать"),
                             QStringLiteral("Итог")};
    for (int c = 0; c < 4; ++c) {
        auto *item = new QTableWidgetItem(titles[c]);
        item->setFlags(Qt::ItemIsEnabled);
        item->setBackground(palette().button());
        Grid->setItem(0, c, item);
    }
    Grid->setItemDelegate(new SwitchDelegate(*this, Grid));
    // Two filters are needed: key presses arrive at the table, mouse presses at its viewport.
    Grid->installEventFilter(this);
    Grid->viewport()->installEventFilter(this);
    Grid->setColumnWidth(0, 140);
    CloseBtn = new QPushButton(QStringLiteral("Закрыть"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    CloseBtn->setAutoDefault(false);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
    // The second press of a double click is not a MouseButtonPress event, so m_mouseDownCell still
    // holds the cell of the first one. Two quick clicks that land on different cells therefore
    // toggle nothing.
    connect(Grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        if (m_mouseDownCell == QPoint(column, row) && row >= 1 && column >= 1)
            ui::guarded([&] { toggle(row, column); }, this);
    });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Grid);
    layout->addWidget(CloseBtn, 0, Qt::AlignRight);
    refresh();
    if (Grid->rowCount() > 1)
        Grid->setCurrentCell(1, VisibleColumn);
}

TKivDBColVisEditForm::~TKivDBColVisEditForm() = default;

void TKivDBColVisEditForm::refresh()
{
    const std::vector<TKivColumnDesc> &columns = m_grid.Columns();
    for (int r = 1; r < Grid->rowCount(); ++r) {
        // setItem takes ownership and deletes the item it replaces. The row count was fixed when
        // the form was built, so rows beyond a shortened column list get an empty caption.
        auto *item =
            new QTableWidgetItem(r - 1 < int(columns.size()) ? columns[size_t(r - 1)].TitleCaption : QString());
        item->setFlags(Qt::ItemIsEnabled);
        Grid->setItem(r, 0, item);
    }
    Grid->viewport()->update();
}

// Rows or columns outside the switches give false, so painting never indexes past the list. Totals
// are looked up by the upper-case field name, the same form toggle adds, so two columns over one
// field share one total.
bool TKivDBColVisEditForm::ticked(int row, int column) const
{
    const std::vector<TKivColumnDesc> &columns = m_grid.Columns();
    if (row < 1 || row > int(columns.size()))
        return false;
    const TKivColumnDesc &c = columns[size_t(row - 1)];
    switch (column) {
    case VisibleColumn:
        return c.Visible;
    case PrintColumn:
        return c.Printable;
    case TotalColumn:
        return m_aggregates && m_aggregates->IndexOf(c.FieldName.toUpper()) >= 0;
    default:
        return false;
    }
}

void TKivDBColVisEditForm::toggle(int row, int column)
{
    // Works on a copy and hands the whole list back through SetColumns. The total switch skips
    // that step, because totals are kept in the query's aggregates and not in the column.
    std::vector<TKivColumnDesc> columns = m_grid.Columns();
    if (row < 1 || row > int(columns.size()))
        return;
    TKivColumnDesc &c = columns[size_t(row - 1)];
    switch (column) {
    case VisibleColumn:
        c.Visible = !c.Visible;
        m_grid.SetColumns(columns);
        break;
    case PrintColumn:
        c.Printable = !c.Printable;
        m_grid.SetColumns(columns);
        break;
    case TotalColumn:
        if (!m_aggregates)
            return;
        if (const QString name = c.FieldName.toUpper(); m_aggregates->IndexOf(name) >= 0)
            m_aggregates->Delete(m_aggregates->IndexOf(name));
        else
            m_aggregates->Add(name);
        break;
    default:
        return;
    }
    refresh();
}

// Space and Enter are consumed even on a heading or caption, where toggle ignores them. Escape
// only closes the form, as the toggles made so far are already in the grid.
bool TKivDBColVisEditForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
            const int row = Grid->currentRow();
            const int column = Grid->currentColumn();
            ui::guarded([&] { toggle(row, column); }, this);
            return true;
        }
        if (key == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    if (watched == Grid->viewport() && event->type() == QEvent::MouseButtonPress) {
        const QModelIndex at = Grid->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        // Stored as x = column, y = row. A press on empty space stores -1, -1, which matches no
        // cell.
        m_mouseDownCell = at.isValid() ? QPoint(at.column(), at.row()) : QPoint(-1, -1);
    }
    return QDialog::eventFilter(watched, event);
}

void ShowColumnVisibility(TKivDBGrid &Grid)
{
    TKivDBColVisEditForm form(Grid, Grid.window());
    // The result is not needed, since closing by either route keeps the changes.
    form.exec();
}

} // namespace controls
