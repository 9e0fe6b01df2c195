/*
 * Shows a data set as a table whose columns follow a list of descriptions. setDataSet builds the
 * chain of data source, model and key link; applyColumns then lays the descriptions over the
 * header, and the user's drags and resizes are written back into them unless m_syncLock says the
 * grid made the change itself. The current row runs both ways between view and data set, with
 * m_following stopping the echo. Keys and clicks add searching, marking, ordering, toggling and
 * reference choosing, mostly run through ui::guarded so that errors do not escape into Qt's event
 * loop. Aggregates, ordering and key names need a TKivQuery; a plain data set goes without them.
 */
#include "controls/kiv_db_grid.h"
#include "controls/layout_store.h"

#include "controls/grid_cells.h"
#include "controls/grid_delegate.h"
#include "controls/grid_footer.h"
#include "controls/grid_header.h"
#include "controls/row_number_header.h"

#include "controls/controls_disabled.h"
#include "controls/font_desc.h"
#include "controls/kiv_draw_conditions.h"
#include "controls/kiv_query.h"
#include "controls/ob_context.h"
#include "controls/save_data_sets.h"
#include "controls/sql_analyzer.h"
#include "platform/data/data_set_model.h"
#include "platform/data/data_source.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/date_time_format.h"
#include "platform/rtl/number_format.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSet>

#include <algorithm>
#include <optional>
#include <utility>

Q_LOGGING_CATEGORY(lcGrid, "erp.grid")

namespace controls {

namespace {

// A data error carries its message as a QString; the text of any other exception is read as UTF-8.
QString errorText(const std::exception &error)
{
    if (const auto *e = dynamic_cast<const data::Error *>(&error))
        return e->message();
    return QString::fromUtf8(error.what());
}

// The types whose zero cellText leaves blank unless kdgShowZeroes is set. A numeric type missing
// here is not blanked by that rule.
bool isZeroRuleType(data::FieldType type)
{
    using data::FieldType;
    return type == FieldType::SmallInt || type == FieldType::Integer || type == FieldType::BigInt
           || type == FieldType::Float;
}

bool isDateType(data::FieldType type)
{
    using data::FieldType;
    return type == FieldType::Date || type == FieldType::Time || type == FieldType::DateTime;
}

// Turns a value into the day number that formatDateTime takes, with the time of day as its
// fraction: 06:00 is 21600000 / 86400000 = 0.25. A value of another type is taken as such a number
// already.
double dateValue(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QDateTime)
        return rtl::toDateTime(value.toDateTime());
    if (value.metaType().id() == QMetaType::QDate)
        return rtl::toDate(value.toDate());
    if (value.metaType().id() == QMetaType::QTime)
        return value.toTime().msecsSinceStartOfDay() / 86400000.0;
    return value.toDouble();
}

// The widget takes the font and, unless it names a system colour, its colour.
void applyFont(QWidget &widget, const FontDesc &desc, QPalette::ColorRole role)
{
    widget.setFont(fontOf(desc));
    QPalette palette = widget.palette();
    if (desc.color >= 0)
        palette.setColor(role, colorOf(desc.color));
    widget.setPalette(palette);
}

// Back to the fonts and colours of the widget's parent.
void inheritFont(QWidget &widget)
{
    widget.setFont(QFont());
    widget.setPalette(QPalette());
}

// Keys that take part in the incremental search; others go to the grid.
bool isSearchChar(QChar c)
{
    // The range from '*' to ';' takes in the digits and the signs * + , - . / : ; that occur in
    // codes and numbers. 0x0410 to 0x044F are the Russian letters from А to я.
    const char16_t u = c.unicode();
    return u == ' ' || (u >= '*' && u <= ';') || u == '=' || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')
           || u == '\\' || u == '_' || (u >= 0x0410 && u <= 0x044F);
}

} // namespace

// ---------------------------------------------------------------------------

QString TKivDBGrid::titleCaptionOf(int modelColumn) const
{
    // The cast relies on the constructor having installed a GridHeader; another kind of header
    // must not be set on this grid.
    return static_cast<GridHeader *>(horizontalHeader())->captionOf(modelColumn);
}

// Reference texts follow their key fields, whoever changes them.
class TKivDBGrid::KeyLink : public data::DataLink
{
public:
    explicit KeyLink(TKivDBGrid &grid)
        : m_grid(grid)
    {}
    // Passes every reported change on, a null field included; keyFieldChanged sorts out the ones
    // that matter.
    void recordChanged(data::Field *field) override { m_grid.keyFieldChanged(field); }

private:
    TKivDBGrid &m_grid;
};

namespace {

// Whether a change of field concerns a reference column: its key field, or a
// field one of its context's items is bound to (the item's expression names
// that field of its data set).
bool concernsColumn(const data::Field &field, const data::Field *key, const TobContext *context)
{
    // Fields are compared by address, so the key must come from the same data set as the changed
    // field.
    if (&field == key)
        return true;
    if (!context)
        return false;
    for (int i = 0; i < context->Items().Count(); ++i) {
        // The match is on the whole expression, trimmed and without regard to case: an item whose
        // expression is " code " follows the field CODE, while one that computes something from
        // CODE does not.
        const TobContextItem &item = context->Items().GetItem(i);
        if (item.DataSet() == &field.dataSet()
            && item.Expression().trimmed().compare(field.FieldName(), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The grid writes reference values under this flag: its own writes must not
// resolve the text again.
class ResolvingGuard
{
public:
    explicit ResolvingGuard(bool &flag)
        : m_flag(flag)
    {
        m_flag = true;
    }
    // Clears the flag instead of restoring it, so a guard nested in another would end the outer
    // one's protection early. keyFieldChanged returns before it makes a guard when the flag is
    // already up.
    ~ResolvingGuard() { m_flag = false; }
    ResolvingGuard(const ResolvingGuard &) = delete;
    ResolvingGuard &operator=(const ResolvingGuard &) = delete;

private:
    bool &m_flag;
};

} // namespace

// The grid's own chooser wins over the default one. Both may be missing, so callers test the
// result for null.
ReferenceChooser *TKivDBGrid::referenceChooser() const
{
    return m_chooser ? m_chooser : ReferenceChooser::defaultChooser();
}

TobContext *TKivDBGrid::columnContext(const TKivColumnDesc &column) const
{
    return FindContextByName(this, column.Context);
}

// Brings the reference columns up to date after a field changed. For each column that depends on
// the field, the chooser looks up the text for the key's present value, and the text and the
// context's values are written to the record. Those writes report changes too; m_resolving makes
// the nested calls return at once, so a change made here does not set off another look-up.
void TKivDBGrid::keyFieldChanged(data::Field *field)
{
    ReferenceChooser *chooser = referenceChooser();
    if (m_resolving || !field || !m_dataSet || !chooser)
        return;
    // A copy: writing a field may make the window change the columns.
    const std::vector<TKivColumnDesc> columns = m_columns;
    for (const TKivColumnDesc &column : columns) {
        if (column.Kind != ColumnKind::Reference || column.Reference.isEmpty()
            || column.KeyFieldName.trimmed().isEmpty())
            continue;
        data::Field *key = m_dataSet->FindField(column.KeyFieldName);
        if (!key)
            continue;
        TobContext *context = columnContext(column);
        if (!concernsColumn(*field, key, context))
            continue;
        data::Field *target = m_dataSet->FindField(column.FieldName);
        // The look-up starts from the text now in the record; what it leaves there is written back
        // only if accept comes back true.
        QString text = target ? target->AsString() : QString();
        bool accept = false;
        const ResolvingGuard resolving(m_resolving);
        chooser->GetValue(column.Reference, key->AsInteger(), text, accept, context);
        // CanModify is asked after the look-up, just before the writes, and a refusal passes over
        // this column only.
        if (!accept || !m_dataSet->CanModify())
            continue;
        // With RefValNoUse the looked-up text is not stored in the column's field, but the
        // context's values below still are.
        if (target && !column.RefValNoUse)
            target->setAsString(text);
        // A look-up that returned no values (an empty key) leaves the record
        // alone: the field list would write its bare names into it.
        if (context && context->Values().Count() > 0)
            ApplyContextToFields(*m_dataSet, *context);
    }
}

void TKivDBGrid::releaseChoosers() noexcept
{
    // The set is emptied before the first release, so a call that comes back here meanwhile finds
    // nothing to release twice. The function is noexcept and runs in the destructor: a
    // std::exception from one window is logged and the remaining windows still get their turn.
    const QSet<QString> names = std::exchange(m_openedChoosers, {});
    ReferenceChooser *chooser = referenceChooser();
    if (!chooser)
        return;
    for (const QString &name : names) {
        try {
            chooser->ReleaseInstance(name);
        } catch (const std::exception &error) {
            qCWarning(lcGrid) << "releasing the reference window" << name << "failed:" << error.what();
        }
    }
}

// ---------------------------------------------------------------------------

TIncSearchParams::TIncSearchParams(TKivDBGrid &grid)
    : m_grid(grid)
{
    // One shot after the last restart: a pause of two seconds ends the search, and the next letter
    // begins a new text.
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, &grid, [this] { StopSearch(); });
}

// Switching the option off also stops a countdown under way. Switching it on takes effect at the
// next restartTimer.
void TIncSearchParams::SetAutoStopSearch(bool value)
{
    m_autoStop = value;
    if (!value)
        m_timer.stop();
}

// Dropping m_matched along with the text gives Shift+Up and Shift+Down back to row marking, since
// keyPressEvent sends them to FindNext while a match stands. The repaint removes what the cells
// showed of the search.
void TIncSearchParams::StopSearch()
{
    m_text.clear();
    m_timer.stop();
    m_matched = false;
    m_grid.viewport()->update();
}

void TIncSearchParams::restartTimer()
{
    m_timer.stop();
    if (m_autoStop)
        m_timer.start(2000);
}

// Upper case here and in the search text makes the comparison ignore case. It reads the data set's
// current row, so a search has to move the data set to look at another row.
QString TIncSearchParams::fieldText() const
{
    const data::Field *field = m_grid.selectedField();
    return field ? field->DisplayText().toUpper() : QString();
}

// Looks from the current row onwards, wrapping at the end, for a text that starts with the search
// text, and settles for the first one that merely contains it. With rows "Nut", "Big bolt" and
// "Bolt M6" and the cursor on "Nut", typing b stops at "Big bolt"; o then stays there, because the
// row already matched and still contains "BO", although "Bolt M6" starts with it.
bool TIncSearchParams::Search()
{
    TKivQuery *query = m_grid.query();
    if (m_text.isEmpty() || !query || !query->Active() || !m_grid.selectedField() || query->IsEmpty())
        return false;
    const QString needle = m_text.toUpper();
    bool found = false;
    {
        // The scan moves the query's real cursor, so the guard covers the whole walk and the jump
        // to the fallback as well.
        ControlsDisabled disabled(*query);
        const data::Bookmark start = query->GetBookmark();
        std::optional<data::Bookmark> fallback;
        const QString here = fieldText();
        if (here.startsWith(needle))
            found = true;
        else if (here.contains(needle)) {
            // m_matched still tells the result for the text before the last key. If that text
            // matched, the user stays on the row; otherwise the row is only a fallback, in case
            // none starts with the text.
            if (m_matched)
                found = true;
            else
                fallback = start;
        }
        // Coming back to the starting bookmark ends the round. A search that fails has thus
        // returned the cursor to the row it began on, and a query with one row stops after one
        // step.
        while (!found) {
            query->Next();
            if (query->Eof())
                query->First();
            const data::Bookmark at = query->GetBookmark();
            if (at == start)
                break;
            const QString text = fieldText();
            if (text.startsWith(needle))
                found = true;
            else if (!fallback && text.contains(needle))
                fallback = at;
        }
        if (!found && fallback) {
            query->GotoBookmark(*fallback);
            found = true;
        }
    }
    // The countdown starts after the scan, so a slow walk through many rows does not use up the
    // user's two seconds.
    restartTimer();
    return found;
}

// Goes to the next or previous row that contains the text, wrapping at either end. Unlike Search
// it gives no preference to texts that start with it. When no other row matches, the round ends on
// the row it began on.
void TIncSearchParams::FindNext(bool backward)
{
    TKivQuery *query = m_grid.query();
    if (!m_matched || m_text.isEmpty() || !query || !query->Active() || query->IsEmpty())
        return;
    const QString needle = m_text.toUpper();
    {
        ControlsDisabled disabled(*query);
        const data::Bookmark start = query->GetBookmark();
        for (;;) {
            if (backward) {
                query->Prior();
                if (query->Bof())
                    query->Last();
            } else {
                query->Next();
                if (query->Eof())
                    query->First();
            }
            if (query->GetBookmark() == start || fieldText().contains(needle))
                break;
        }
    }
    restartTimer();
}

// ---------------------------------------------------------------------------

void DrawCheckBox(QPainter &painter, const QColor &color, const QColor &fontColor, bool tick, const QRect &rect,
                  bool selected)
{
    const QPalette palette;
    const QColor brush = selected ? palette.color(QPalette::Highlight) : color;
    const QColor pen = selected ? palette.color(QPalette::HighlightedText) : fontColor;
    painter.fillRect(rect, brush);
    // The frame drawn below with a one-pixel pen is 13 pixels wide, so a narrower cell gets its
    // background alone.
    if (rect.width() < 13)
        return;
    const int x = rect.left() + (rect.width() - 12) / 2;
    const int y = rect.top() + (rect.height() - 12) / 2;
    const int x2 = x + 12;
    const int y2 = y + 12;
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(pen, 1));
    painter.drawRect(x, y, 12, 12);
    if (tick) {
        painter.setPen(QPen(pen, 2));
        // The tick hangs on the box's corners. In a 30 by 20 cell at the origin the box starts at
        // (9, 4) and ends at (21, 16), and the tick runs through (12, 9), (14, 13) and (18, 7).
        const QPoint points[] = {QPoint(x + 3, y + 5), QPoint((x + x2) / 2 - 1, y2 - 3), QPoint(x2 - 3, y + 3)};
        painter.drawPolyline(points, 3);
    }
    painter.restore();
}

// ---------------------------------------------------------------------------

TKivDBGrid::TKivDBGrid(QWidget *parent)
    : QTableView(parent)
    , m_search(std::make_unique<TIncSearchParams>(*this))
    , m_footer(new GridFooter(*this))
{
    m_drawConditions = std::make_unique<TKivDrawConditions>(this);
    connect(m_drawConditions.get(), &TKivDrawConditions::changed, this, [this] { viewport()->update(); });
    // The drawing rules hear of columns through this signal, which applyColumns sends even when
    // the grid has no model yet.
    connect(this, &TKivDBGrid::columnsApplied, this,
            [this] { ui::guarded([this] { m_drawConditions->fieldsChanged(); }, this); });
    viewport()->installEventFilter(this);
    // The default handler applies the grid's drawing rules. One assigned in its place replaces
    // them, unless it calls ApplyTo itself.
    onRowColors = [](TKivDBGrid &grid, int row, const QString &title, QColor &background, QColor &foreground,
                     QFont &font) { return grid.DrawConditions().ApplyTo(font, foreground, background, row, title); };
    // The grid's own headers go in before the connections and options that follow, because those
    // attach to the header object installed at that moment.
    setHorizontalHeader(new GridHeader(*this));
    setVerticalHeader(new RowNumberHeader(this));
    horizontalHeader()->setSectionsMovable(true);
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this,
            [this] { ui::guarded([this] { columnMoved(); }, this); });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int logical, int, int size) { ui::guarded([&] { columnResized(logical, size); }, this); });
    setItemDelegate(new GridDelegate(*this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    SetOptions(kDefaultGridOptions);
    updateRowHeight();
    m_footer->hide();
    createMenu();
    // The grid's in-place editors are its own: only focus going to another
    // control counts as leaving the grid.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        // An in-place editor is a descendant of the grid, so its loss of focus is looked at too;
        // focusLeft then ignores a move that stays within the grid.
        if (old && (old == this || isAncestorOf(old)))
            focusLeft(now);
    });
    // The corner button is the view's own child; the filter mark is drawn
    // over it after it painted itself.
    m_corner = findChild<QAbstractButton *>();
    if (m_corner)
        m_corner->installEventFilter(this);
}

bool TKivDBGrid::FilterMarkShown() const
{
    // The mark is painted on the corner button, where the two headers meet, so both of them have
    // to be visible.
    return m_query && m_query->SQLFiltered() && horizontalHeader()->isVisible() && verticalHeader()->isVisible();
}

bool TKivDBGrid::eventFilter(QObject *watched, QEvent *event)
{
    // Rules that ignore the column are tried once per row of a paint.
    if (watched == viewport() && event->type() == QEvent::Paint)
        m_drawConditions->startPaint();
    if (watched != m_corner || event->type() != QEvent::Paint)
        return QTableView::eventFilter(watched, event);
    // The button paints itself first through a direct call, made on QObject because event is
    // protected in the button's class. Returning true below keeps Qt from delivering the paint a
    // second time, which would cover the mark.
    static_cast<QObject *>(m_corner)->event(event);
    if (FilterMarkShown()) {
        QPainter painter(m_corner);
        QFont bold = font();
        bold.setBold(true);
        painter.setFont(bold);
        painter.setPen(palette().color(QPalette::Highlight));
        // drawText at a point takes the baseline, so the ascent is added to put the top of the
        // letter one pixel below the edge.
        painter.drawText(QPoint(1, 1 + QFontMetrics(bold).ascent()), QStringLiteral("O"));
    }
    return true;
}

TKivDBGrid::~TKivDBGrid()
{
    // Focus may still move while the widget and its children go down, and focusLeft must not run
    // on a grid half destroyed.
    disconnect(m_focusWatch);
    releaseChoosers();
    // Letting go of the query as setDataSet(nullptr) does would hand the
    // view an empty model to lay out just before it goes: the view hears
    // its model deleted instead.
    if (m_query && m_queryAlive) {
        m_query->onRepaint = nullptr;
        m_query->UnregisterGrid(this);
    }
    // Those that use the data source go before it: first the key link, then the model, then the
    // source itself.
    m_keyLink.reset();
    m_model.reset();
    m_source.reset();
    m_dataSet = m_query = nullptr;
}

void TKivDBGrid::setQuery(TKivQuery *query)
{
    setDataSet(query);
}

// Replaces the whole chain between data and view. The old query is told to forget the grid, the
// old link, model and source are dropped, and new ones are built and connected. A null data set
// ends with the grid empty and the footer's place worked out again.
void TKivDBGrid::setDataSet(data::DataSet *dataSet)
{
    if (!m_queryAlive) // it went first: nothing of it may be touched
        m_dataSet = m_query = nullptr;
    // A null data set counts as already set only when there is no model left. After a data set has
    // been destroyed m_dataSet is null as well, but its model still has to be taken down.
    if (dataSet == m_dataSet && (dataSet || !m_model))
        return;
    if (m_query && m_queryAlive) {
        m_query->onRepaint = nullptr;
        m_query->UnregisterGrid(this);
    }
    m_dataSet = dataSet;
    // A data set of another class leaves m_query null. The grid still shows and edits it, but
    // footer, title ordering, incremental search and key marks stay off, as their methods test
    // m_query.
    m_query = qobject_cast<TKivQuery *>(dataSet);
    m_queryAlive = dataSet;
    m_keyLink.reset();
    if (model()) // a new grid has no model to let go of, and each setModel costs a selection model
        setModel(nullptr);
    // The view has let go of the model by now, and the model goes before the source it reads from.
    m_model.reset();
    m_source.reset();
    if (!dataSet) {
        updateFooterGeometry();
        return;
    }
    m_source = std::make_unique<data::DataSource>(dataSet, nullptr);
    m_model = std::make_unique<data::DataSetModel>();
    // The model reports its errors through this handler, which shows them with the grid as the
    // window they belong to.
    m_model->setErrorHandler([this](const std::exception &error) { ui::dispatchException(&error, this); });
    m_model->setDataSource(m_source.get());
    m_keyLink = std::make_unique<KeyLink>(*this);
    m_keyLink->setDataSource(m_source.get());
    setModel(m_model.get());
    if (m_query) {
        m_query->RegisterGrid(this);
        // A repaint asked for by the query covers more than the cells: the corner carries the
        // filter mark, the titles show the ordering, and the footer may appear or vanish with the
        // aggregates.
        m_query->onRepaint = [this](TKivQuery &) {
            viewport()->update();
            if (m_corner)
                m_corner->update();
            horizontalHeader()->viewport()->update();
            updateFooterGeometry();
            m_footer->update();
        };
    }
    auto refresh = [this] {
        // The anchor of a marking run is a row number, which means nothing once the rows have been
        // loaded anew.
        m_marking = false;
        applyColumns();
        fitDefaultWidths();
        updateFooterGeometry();
        m_footer->update();
    };
    connect(m_model.get(), &QAbstractItemModel::modelReset, this, [this, refresh] { ui::guarded(refresh, this); });
    connect(m_model.get(), &QAbstractItemModel::dataChanged, m_footer, [this] { m_footer->update(); });
    connect(m_model.get(), &QAbstractItemModel::rowsRemoved, m_footer, [this] { m_footer->update(); });
    // rows fetched as the user scrolls widen the figures' columns too
    connect(m_model.get(), &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
        ui::guarded([&] { fitDefaultWidths(first, last); }, this);
    });
    connect(m_model.get(), &data::DataSetModel::currentRowChanged, this, &TKivDBGrid::followCurrentRow);
    // setModel gives the view a new selection model, so this connection has to come after it and
    // is made again for each data set.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current, const QModelIndex &) {
                if (current.isValid())
                    m_selectedColumn = current.column();
                // Only a change of cell that did not come from the data set moves the data set.
                // Without the test, followCurrentRow would send the row it was given straight
                // back.
                if (!m_following && current.isValid() && m_model)
                    ui::guarded([&] { m_model->moveToRow(current.row()); }, this);
            });
    // The connections above hear later changes only; the state the model has now is taken over
    // here.
    refresh();
    followCurrentRow(m_model->currentRow());
}

// Makes the data set's row current in the view and keeps the user's column. A hidden column gives
// way to the first visible one in header order, since a current cell in a hidden column could not
// be seen. A row outside the model, such as -1, changes nothing.
void TKivDBGrid::followCurrentRow(int row)
{
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return;
    int column = selectedColumn();
    if (column < 0 || isColumnHidden(column))
        column = horizontalHeader()->logicalIndex(0);
    for (int v = 0; column >= 0 && isColumnHidden(column) && v < m_model->columnCount(); ++v)
        column = horizontalHeader()->logicalIndex(v);
    // setCurrentIndex sends currentChanged before it returns, so the flag needs to be up just for
    // this call.
    m_following = true;
    selectionModel()->setCurrentIndex(m_model->index(row, std::max(column, 0)), QItemSelectionModel::ClearAndSelect);
    m_following = false;
    m_footer->update();
}

// Takes a copy of the descriptions and lays them over the model, if there is one. It also works
// before a data set is set: setDataSet applies the kept descriptions later.
void TKivDBGrid::SetColumns(const std::vector<TKivColumnDesc> &columns)
{
    releaseChoosers(); // the columns that chose go with their descriptions
    m_columns = columns;
    for (const TKivColumnDesc &column : m_columns) {
        const QString key = column.FieldName.toUpper();
        // The first width seen for a field counts as the program's and later ones do not replace
        // it. If the program gives 80 and a stored layout then brings 120, the 120 is recognised
        // as a choice and not widened.
        if (!m_programWidths.contains(key))
            m_programWidths.insert(key, column.Width);
    }
    applyColumns();
    fitDefaultWidths();
    updateFooterGeometry();
}

// A width is still the default if it equals the program's or the one fitDefaultWidths set last. A
// column fitted from 80 to 96 may therefore grow again when more rows load, while one the user
// dragged to 120 matches neither and is left alone.
bool TKivDBGrid::hasDefaultWidth(const TKivColumnDesc &column) const
{
    const QString key = column.FieldName.toUpper();
    const auto program = m_programWidths.constFind(key);
    if (program != m_programWidths.cend() && *program == column.Width)
        return true;
    const auto fitted = m_fittedWidths.constFind(key);
    return fitted != m_fittedWidths.cend() && *fitted == column.Width;
}

// Returns the widest of the caption, the sampled cell texts and the footer total, in pixels. It
// does not look at the column's present width; the caller sees to it that a column does not
// shrink.
int TKivDBGrid::fittingWidth(int logical, const TKivColumnDesc &column, int firstRow, int lastRow) const
{
    const QFontMetrics titles = horizontalHeader()->fontMetrics();
    const int margin = horizontalHeader()->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, horizontalHeader());
    // the caption, with room for the ordering arrow
    int width = titles.horizontalAdvance(titleCaptionOf(logical)) + 2 * margin + 10;
    const data::Field *field = m_model->fieldAt(logical);
    const QFontMetrics cells = fontMetrics();
    // the cell's insets of the delegate and a pixel to spare
    constexpr int kCellPadding = 6;
    // At most kFitSampleRows rows from firstRow on are measured, and none past the last loaded
    // row. An empty model leaves the range empty, so the caption and the total decide.
    lastRow = std::min({lastRow, m_model->rowCount() - 1, firstRow + kFitSampleRows - 1});
    // Figures repeat down a column (the zeros of the side a document does
    // not post on above all), and laying a text out is what the fitting
    // costs. A figure's or a date's width is all but the sum of its
    // characters' advances (a few digits, separators and a sign, each
    // looked up once); only the texts that sum to within a character of the
    // widest are laid out, one of each sum (figures of as many digits sum
    // alike), and the widest of those is the column's.
    const QFontMetricsF advances(font());
    const qreal slack = advances.averageCharWidth() + 1;
    QHash<char16_t, qreal> charAdvance;
    QHash<qint64, QString> bySum; // in 64ths of a pixel
    qreal widestSum = 0;
    for (int row = firstRow; row <= lastRow; ++row) {
        const QVariant value = m_model->data(m_model->index(row, logical), Qt::EditRole);
        QString text = cellText(&column, field, value);
        qreal sum = 0;
        for (const QChar c : std::as_const(text)) {
            auto known = charAdvance.constFind(c.unicode());
            if (known == charAdvance.cend())
                known = charAdvance.insert(c.unicode(), advances.horizontalAdvance(c));
            sum += *known;
        }
        widestSum = std::max(widestSum, sum);
        // Whole 64ths make the sums usable as hash keys: 42.5 pixels becomes 2720. Texts with the
        // same sum share an entry and the first one stands for them.
        const qint64 key = qRound64(sum * 64);
        if (!bySum.contains(key))
            bySum.insert(key, std::move(text));
    }
    // With a widest sum of 60 and an average character of 7 the slack is 8, so only texts that sum
    // to 52 or more are laid out in full.
    for (auto it = bySum.cbegin(); it != bySum.cend(); ++it)
        if (qreal(it.key()) / 64 >= widestSum - slack)
            width = std::max(width, cells.horizontalAdvance(it.value()) + kCellPadding);
    // The total is often longer than any value above it and has a font of its own, so it is
    // measured apart.
    if (m_query && m_query->Aggregates().Items().contains(column.FieldName, Qt::CaseInsensitive))
        width = std::max(width, QFontMetrics(m_footerFont).horizontalAdvance(footerText(column)) + kCellPadding);
    return width;
}

// Money, quantity and date columns that keep the width the program gave
// them grow to show their caption and the loaded values whole; a width the
// user or a stored layout chose is kept (such cells elide instead).
void TKivDBGrid::fitDefaultWidths(int firstRow, int lastRow)
{
    if (!m_model || !m_dataSet || m_columns.empty())
        return;
    // setColumnWidth makes the header report a resize; under the lock columnResized does not take
    // it for the user's.
    ++m_syncLock;
    for (TKivColumnDesc &column : m_columns) {
        if (!column.Visible || column.Kind != ColumnKind::Simple || !hasDefaultWidth(column))
            continue;
        const data::Field *field = m_dataSet->FindField(column.FieldName);
        if (!field || !(isNumericType(field->DataType()) || isDateType(field->DataType())))
            continue;
        const int logical = m_model->columnOf(field);
        if (logical < 0 || isColumnHidden(logical))
            continue;
        // Starting from the present width means a fit can widen a column but not narrow it, also
        // when formatting a value fails halfway.
        int width = column.Width;
        try {
            width = std::max(width, fittingWidth(logical, column, firstRow, lastRow));
        } catch (const std::exception &error) {
            reportDrawError(error); // a value that fails to format keeps the width
        }
        if (width == column.Width)
            continue;
        column.Width = width;
        // The new width goes into the description, where it looks like any other width. Noting it
        // here is what lets hasDefaultWidth tell it from the user's choice next time.
        m_fittedWidths.insert(column.FieldName.toUpper(), width);
        setColumnWidth(logical, width);
    }
    --m_syncLock;
}

// Returns the first description of that field, ignoring case, or -1. With visibleOnly a hidden
// description is passed over and a later visible one may be found.
int TKivDBGrid::IndexOfField(const QString &name, bool visibleOnly) const
{
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].FieldName.compare(name, Qt::CaseInsensitive) == 0 && (!visibleOnly || m_columns[i].Visible))
            return int(i);
    return -1;
}

// The pointer leads into m_columns and is good only until the descriptions are replaced or
// reordered. It is null for a field without a visible description, and so for every column when
// the grid has no descriptions.
const TKivColumnDesc *TKivDBGrid::columnOfModel(int modelColumn) const
{
    const data::Field *field = m_model ? m_model->fieldAt(modelColumn) : nullptr;
    if (!field)
        return nullptr;
    const int index = IndexOfField(field->FieldName(), true);
    return index < 0 ? nullptr : &m_columns[size_t(index)];
}

// The remembered column stands in while the view has no current cell, as after a model reset or in
// an empty data set.
int TKivDBGrid::selectedColumn() const
{
    return currentIndex().isValid() ? currentIndex().column() : m_selectedColumn;
}

void TKivDBGrid::setSelectedColumn(int modelColumn)
{
    m_selectedColumn = modelColumn;
    if (m_model && m_model->currentRow() >= 0)
        setCurrentIndex(m_model->index(m_model->currentRow(), modelColumn));
    // With no current row the current cell does not change and currentChanged does not run, so the
    // options that depend on the column are set here.
    applyOptions();
}

data::Field *TKivDBGrid::selectedField() const
{
    return m_model ? m_model->fieldAt(selectedColumn()) : nullptr;
}

// Only visible descriptions show, in their order; without descriptions every
// field of the query does.
void TKivDBGrid::applyColumns()
{
    // Sent before the test for a model, so that listeners learn of new descriptions even while no
    // data is attached.
    emit columnsApplied();
    if (!m_model)
        return;
    nameFieldsAfterTitles();
    QHeaderView *header = horizontalHeader();
    const int count = m_model->columnCount();
    // Without descriptions every section is shown, and the order and widths of the header stay as
    // they are.
    if (m_columns.empty()) {
        for (int c = 0; c < count; ++c)
            setColumnHidden(c, false);
        return;
    }
    // moveSection and setColumnWidth report back while the loop is running. Without the lock
    // columnMoved would rebuild m_columns under the loop that reads it.
    ++m_syncLock;
    // Every hidden, shown and moved section would lay the headers, scroll
    // bars and footer out again; once, after the last, is the same layout.
    ++m_geometryLock;
    for (int c = 0; c < count; ++c)
        setColumnHidden(c, true);
    int visual = 0;
    for (const TKivColumnDesc &column : m_columns) {
        if (!column.Visible)
            continue;
        int logical = -1;
        for (int c = 0; c < count && logical < 0; ++c)
            if (m_model->fieldAt(c)->FieldName().compare(column.FieldName, Qt::CaseInsensitive) == 0)
                logical = c;
        // A section that is no longer hidden was taken by an earlier description of the same
        // field, so a duplicate is skipped and the first one wins.
        if (logical < 0 || !isColumnHidden(logical))
            continue;
        setColumnHidden(logical, false);
        // Shown columns fill the places 0, 1, 2 in turn and push the others to the right. For
        // fields A, B, C described as C, A, the header becomes C, A, B, with B hidden.
        header->moveSection(header->visualIndex(logical), visual++);
        setColumnWidth(logical, column.Width);
    }
    --m_syncLock;
    // Only the outermost lock catches up, and only if a layout was really asked for meanwhile.
    if (--m_geometryLock == 0 && m_geometryPending)
        updateGeometries();
}

// A field the program gave no caption of its own is called what its column's title calls it, so that the
// refusal of a value it holds names what the user sees ("Не заполнено поле «Наименование»"), not the column.
void TKivDBGrid::nameFieldsAfterTitles()
{
    if (!m_dataSet)
        return;
    for (const TKivColumnDesc &column : m_columns) {
        const QString title = column.TitleCaption.trimmed();
        if (title.isEmpty())
            continue;
        data::Field *field = m_dataSet->FindField(column.FieldName);
        // A label equal to the field name means the program gave none, so a caption of its own is
        // not overwritten.
        if (field && field->DisplayLabel() == field->FieldName())
            field->setDisplayLabel(title);
    }
}

// A column the user dragged takes its new place among the descriptions; a
// hidden description keeps following the visible one it followed.
void TKivDBGrid::columnMoved()
{
    if (m_syncLock > 0 || m_columns.empty() || !m_model)
        return;
    // Each visible description opens a group and the hidden ones after it join it; group 0 holds
    // those before the first visible one. From A, h, B with h hidden, dragging B to the front
    // gives B, A, h.
    std::vector<std::vector<TKivColumnDesc>> groups(1);
    for (const TKivColumnDesc &column : m_columns) {
        if (column.Visible)
            groups.emplace_back();
        groups.back().push_back(column);
    }
    // the visible descriptions in the header's new order
    std::vector<size_t> order;
    QHeaderView *header = horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (isColumnHidden(logical))
            continue;
        const TKivColumnDesc *column = columnOfModel(logical);
        if (!column)
            continue;
        size_t group = 0;
        for (size_t g = 1; g < groups.size(); ++g)
            if (groups[g].front().FieldName.compare(column->FieldName, Qt::CaseInsensitive) == 0)
                group = g;
        if (group > 0 && std::find(order.begin(), order.end(), group) == order.end())
            order.push_back(group);
    }
    // Visible descriptions that no header section stands for, such as those of a field the data
    // set lacks, keep their order and go to the end, so a drag loses no description.
    for (size_t g = 1; g < groups.size(); ++g)
        if (std::find(order.begin(), order.end(), g) == order.end())
            order.push_back(g);
    std::vector<TKivColumnDesc> columns = groups.front();
    for (size_t g : order)
        columns.insert(columns.end(), groups[g].begin(), groups[g].end());
    m_columns = std::move(columns);
    m_footer->update();
}

void TKivDBGrid::columnResized(int logical, int size)
{
    // What the grid sizes itself under m_syncLock is already in the descriptions. Other changes
    // are taken as the user's: the stored width then usually matches neither the program's nor the
    // fitted one, and fitDefaultWidths leaves the column alone.
    if (m_syncLock > 0 || isColumnHidden(logical))
        return;
    const data::Field *field = m_model ? m_model->fieldAt(logical) : nullptr;
    if (const int index = field ? IndexOfField(field->FieldName(), true) : -1; index >= 0)
        m_columns[size_t(index)].Width = size;
    m_footer->update();
}

void TKivDBGrid::setObOptions(int options)
{
    m_obOptions = options;
    viewport()->update();
}

void TKivDBGrid::SetFooterVisible(bool visible)
{
    m_footerVisible = visible;
    updateFooterGeometry();
}

void TKivDBGrid::SetFooterFont(const QFont &font)
{
    m_footerFont = font;
    updateFooterGeometry();
    m_footer->update();
}

bool TKivDBGrid::FooterShown() const
{
    // With no aggregates the footer takes no room, even if it is switched on.
    return m_footerVisible && m_query && m_query->Aggregates().Count() > 0;
}

int TKivDBGrid::footerHeight() const
{
    return QFontMetrics(m_footerFont).height() + 4;
}

void TKivDBGrid::updateFooterGeometry()
{
    const bool shown = FooterShown();
    // Only the bottom margin is the footer's: the table view keeps the left
    // and top ones for its row indicator and its titles.
    const QMargins margins = viewportMargins();
    const int bottom = shown ? footerHeight() : 0;
    // Changing the margins resizes the viewport, which leads back here through resizeEvent. The
    // comparison ends that circle once the margin is right.
    if (margins.bottom() != bottom)
        setViewportMargins(margins.left(), margins.top(), margins.right(), bottom);
    if (shown) {
        // Read after the margins are set, so it is the viewport already shortened by the footer.
        // bottom() is the last row of pixels inside it, and the footer starts on the next one.
        const QRect area = viewport()->geometry();
        m_footer->setGeometry(area.left(), area.bottom() + 1, area.width(), footerHeight());
        m_footer->show();
        m_footer->raise();
    } else
        m_footer->hide();
}

void TKivDBGrid::updateGeometries()
{
    // The table view lays out its headers with a zero bottom margin; the
    // footer takes its room back below the rows.
    if (m_geometryLock > 0) {
        // The request is only noted; applyColumns makes one call when its lock ends.
        m_geometryPending = true;
        return;
    }
    m_geometryPending = false;
    QTableView::updateGeometries();
    updateFooterGeometry();
    fetchWhileLastRowShows();
}

void TKivDBGrid::fetchWhileLastRowShows()
{
    // The table view asks for more rows only when the last row's cell in
    // model column 0 is on screen; with that column hidden (a key field
    // first, as most lists have) it never asks and the grid stops at the
    // rows it opened with. Ask by the row's position instead.
    QAbstractItemModel *m = model();
    if (!m || !m->canFetchMore(rootIndex()))
        return;
    const int last = m->rowCount(rootIndex()) - 1;
    if (last >= 0 && !isColumnHidden(0))
        return; // the view's own rule sees this row
    // With a viewport 400 high, a last row whose top is at 380 is in view and asks for more, one
    // at 420 does not. With no rows at all the first batch is asked for.
    if (last < 0 || rowViewportPosition(last) < viewport()->height())
        m->fetchMore(rootIndex());
}

void TKivDBGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    updateFooterGeometry();
}

void TKivDBGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // The footer places its totals by the columns' positions in the viewport, so a sideways scroll
    // has to repaint it, while a vertical one does not.
    if (dx != 0)
        m_footer->update();
    if (dy != 0)
        fetchWhileLastRowShows();
}

// Gives the aggregate of the column's field as text, or nothing when the field has no aggregate or
// the data set is closed. Formatting may throw, so both callers run it inside a try.
QString TKivDBGrid::footerText(const TKivColumnDesc &column) const
{
    if (!m_query || !m_dataSet->Active())
        return {};
    const int index = m_query->Aggregates().IndexOf(column.FieldName);
    if (index < 0)
        return {};
    QString format = column.DisplayFormat.trimmed();
    // The column's own format comes first; a blank one falls back to the field's, for integer and
    // Float fields alone. With neither, the number is written plainly.
    if (format.isEmpty())
        if (const data::Field *field = m_dataSet->FindField(column.FieldName);
            field && (isIntegerType(field->DataType()) || field->DataType() == data::FieldType::Float))
            format = field->DisplayFormat();
    const double total = m_query->GetAggregateValue(index);
    return format.isEmpty() ? rtl::floatToStr(total) : rtl::formatFloat(format, total);
}

void TKivDBGrid::paintFooter(QPainter &painter)
{
    const QRect area = m_footer->rect();
    painter.fillRect(area, palette().color(QPalette::Base));
    if (!m_query || !m_dataSet->Active() || !m_model)
        return;
    painter.setFont(m_footerFont);
    painter.setPen(palette().color(QPalette::Text));
    const QFontMetrics metrics(m_footerFont);
    for (const QString &name : m_query->Aggregates().Items()) {
        const int index = IndexOfField(name, true);
        if (index < 0)
            continue;
        const TKivColumnDesc &column = m_columns[size_t(index)];
        const data::Field *field = m_dataSet->FindField(name);
        const int logical = field ? m_model->columnOf(field) : -1;
        if (logical < 0 || isColumnHidden(logical))
            continue;
        const int left = columnViewportPosition(logical);
        const int width = columnWidth(logical);
        // A column that starts left of the footer or reaches its right edge gets no total: a
        // number cut off at the side could be read as another number.
        if (left < 0 || left + width >= area.width() || width < 2 || area.height() < 2)
            continue;
        QString text;
        try {
            text = footerText(column);
        } catch (const std::exception &error) {
            // An exception must not leave a paint handler, so the failed total is shown as "!!!"
            // and the other columns are still drawn.
            reportDrawError(error);
            text = QStringLiteral("!!!");
        }
        // a total wider than its column ends in an ellipsis inside it
        text = metrics.elidedText(text, Qt::ElideRight, width - 3);
        const int textWidth = metrics.horizontalAdvance(text);
        int offset = 0;
        // The text is drawn left-aligned from a computed start. In a column 80 wide a text of 30
        // gets the offset 48 when right-aligned and 23 when centred.
        if (column.Alignment == ColumnAlignment::Right)
            offset = width - textWidth - 2;
        else if (column.Alignment == ColumnAlignment::Center)
            offset = (width - textWidth) / 2 - 2;
        painter.drawText(QRect(left + 1 + offset, 1, width, area.height() - 1), int(Qt::AlignLeft | Qt::AlignTop),
                         text);
    }
}

// Turns a value into what the cell shows, for drawing and for measuring alike. Null gives an empty
// text. The column's format applies to simple columns only; other kinds, and columns without a
// format, use the field's own text.
QString TKivDBGrid::cellText(const TKivColumnDesc *column, const data::Field *field, const QVariant &value) const
{
    if (!field || isNull(value))
        return {};
    const bool zero = isZeroRuleType(field->DataType()) && value.toDouble() == 0.0;
    const QString format = column ? column->DisplayFormat.trimmed() : QString();
    const bool simple = !column || column->Kind == ColumnKind::Simple;
    if (simple && !format.isEmpty()) {
        if (isDateType(field->DataType()))
            return rtl::formatDateTime(format, dateValue(value));
        // Tested before the number is formatted, because a format such as "0.00" would turn the
        // zero into visible text.
        if (zero && !(m_obOptions & kdgShowZeroes))
            return {};
        if (isNumericType(field->DataType()))
            return rtl::formatFloat(format, value.toDouble());
        return field->displayTextOf(value);
    }
    if (zero && !(m_obOptions & kdgShowZeroes))
        return {};
    return field->displayTextOf(value);
}

void TKivDBGrid::reportDrawError(const std::exception &error)
{
    // Each failure is counted but just the first is logged, since a bad value fails again at every
    // repaint and would flood the log.
    ++m_drawErrors;
    if (m_drawErrorLogged)
        return;
    m_drawErrorLogged = true;
    qCWarning(lcGrid) << "drawing a grid cell failed:" << errorText(error);
}

void TKivDBGrid::setEditing(bool editing)
{
    SetOptions(editing ? m_options | dgEditing : m_options & ~dgEditing);
}

void TKivDBGrid::SetOptions(int options)
{
    // Typing searches exactly while cells are not edited.
    m_searchTyping = (options & dgEditing) == 0;
    m_options = options;
    applyOptions();
}

// The view gets the grid's copy of the options; a Boolean column is toggled,
// never edited in place, so the view loses dgEditing while one is current.
void TKivDBGrid::applyOptions()
{
    const TKivColumnDesc *current = columnOfModel(selectedColumn());
    // The adjusted state goes into m_viewEditing and m_options stays as set, so leaving a Boolean
    // column brings editing back.
    m_viewEditing = (m_options & dgEditing) && !(current && current->Kind == ColumnKind::Boolean);
    const QAbstractItemView::EditTriggers triggers =
        (m_options & dgAlwaysShowEditor)
            ? QAbstractItemView::AllEditTriggers
            : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed;
    setEditTriggers(m_viewEditing ? triggers : QAbstractItemView::NoEditTriggers);
    horizontalHeader()->setVisible(m_options & dgTitles);
    verticalHeader()->setVisible(m_options & dgIndicator);
    // Setting the mode lays out every title again, even to the mode it has.
    const QHeaderView::ResizeMode resize = (m_options & dgColumnResize) ? QHeaderView::Interactive : QHeaderView::Fixed;
    if (resize != m_titleResizeMode) {
        horizontalHeader()->setSectionResizeMode(resize);
        m_titleResizeMode = resize;
    }
    // The view has a single switch for lines in both directions, so either option turns it on.
    setShowGrid((m_options & (dgColLines | dgRowLines)) != 0);
    setTabKeyNavigation(m_options & dgTabs);
    setSelectionBehavior((m_options & dgRowSelect) ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

GridLayoutDesc TKivDBGrid::layoutDesc() const
{
    GridLayoutDesc layout;
    layout.Columns = m_columns;
    layout.DrawConditions = m_drawConditions->descs();
    QHeaderView *titles = horizontalHeader();
    // Qt sets WA_SetFont on a widget that was given a font of its own. The grid counts as using
    // its parent's font only if neither it nor its titles has one.
    layout.ParentFont = !testAttribute(Qt::WA_SetFont) && !titles->testAttribute(Qt::WA_SetFont);
    layout.Font = fontDesc(font(), palette().color(QPalette::Text));
    layout.TitleFont = fontDesc(titles->font(), titles->palette().color(QPalette::ButtonText));
    layout.IncSearch = m_incSearch;
    layout.ShowZeroes = (m_obOptions & kdgShowZeroes) != 0;
    layout.RowSelect = (m_options & dgRowSelect) != 0;
    layout.AlwaysShowSelection = (m_options & dgAlwaysShowSelection) != 0;
    layout.RowLines = (m_options & dgRowLines) != 0;
    layout.ColLines = (m_options & dgColLines) != 0;
    return layout;
}

void TKivDBGrid::applyLayoutDesc(const GridLayoutDesc &layout)
{
    // Sets or clears one bit and leaves the rest, so options that a layout does not describe
    // survive its being applied.
    const auto flag = [](int options, int which, bool on) { return on ? options | which : options & ~which; };
    int options = flag(m_options, dgRowSelect, layout.RowSelect);
    options = flag(options, dgAlwaysShowSelection, layout.AlwaysShowSelection);
    options = flag(options, dgRowLines, layout.RowLines);
    options = flag(options, dgColLines, layout.ColLines);
    SetOptions(options);
    setObOptions(flag(m_obOptions, kdgShowZeroes, layout.ShowZeroes));
    // Has to follow SetOptions: it sets dgEditing to the opposite of IncSearch, on top of the
    // options in force.
    SetIncSearch(layout.IncSearch);
    m_drawConditions->setDescs(layout.DrawConditions);
    if (layout.ParentFont) {
        inheritFont(*this);
        inheritFont(*horizontalHeader());
    } else {
        applyFont(*this, layout.Font, QPalette::Text);
        applyFont(*horizontalHeader(), layout.TitleFont, QPalette::ButtonText);
    }
    // The columns come last because fitting their widths measures texts in the fonts set just
    // above.
    SetColumns(layout.Columns);
}

void TKivDBGrid::SetDrawConditions(const std::vector<TKivDrawConditionDesc> &rules)
{
    m_drawConditions->setDescs(rules);
}

void TKivDBGrid::StoreLayout()
{
    SaveGridLayout(m_defaults, layoutDesc(), m_query);
    m_defaultsStored = true;
}

bool TKivDBGrid::RestoreDefaultLayout()
{
    // Before the first StoreLayout there is nothing to go back to, and the grid stays as it is.
    if (!m_defaultsStored)
        return false;
    GridLayoutDesc layout = layoutDesc();
    // fonts stored only when the grid had its own
    layout.ParentFont = true;
    LoadGridLayout(m_defaults, layout, m_query);
    applyLayoutDesc(layout);
    return true;
}

void TKivDBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // Of the current cell only the column's kind affects the options, so moving between rows skips
    // the work.
    if (current.column() != previous.column())
        applyOptions();
}

void TKivDBGrid::focusInEvent(QFocusEvent *event)
{
    applyOptions();
    // Without a current cell the view makes the first row current, and the
    // data set would move there: a row being inserted would be posted (and
    // saved) just because the window got the keyboard back. The data set's
    // own row is the current one.
    if (!currentIndex().isValid() && m_model)
        followCurrentRow(m_model->currentRow());
    QTableView::focusInEvent(event);
}

void TKivDBGrid::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    // Row height is computed from the font, so it has to follow a change of either font or style.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        updateRowHeight();
}

void TKivDBGrid::SetWordWrap(bool value)
{
    if (m_wordWrap == value)
        return;
    m_wordWrap = value;
    updateRowHeight();
    viewport()->update();
}

// All rows share one height: the text's lines (two with word wrap) and the
// cell's insets. The style's header height is no floor: some styles make it
// twice a line, and a journal would show every row doubled.
void TKivDBGrid::updateRowHeight()
{
    const int lines = m_wordWrap ? 2 : 1;
    const int text = lines * fontMetrics().lineSpacing() + kRowInsets;
    // The minimum is lowered first because the header bounds the default size by it. With std::min
    // this step does not raise a minimum that is already smaller. For a line spacing of 16 the
    // height is 16 plus kRowInsets, or 32 plus kRowInsets with word wrap.
    verticalHeader()->setMinimumSectionSize(std::min(verticalHeader()->minimumSectionSize(), text));
    verticalHeader()->setDefaultSectionSize(text);
}

void TKivDBGrid::SetIncSearch(bool value)
{
    m_incSearch = value;
    // Letters can either search or edit, so switching the search on turns cell editing off and the
    // reverse. SetOptions derives m_searchTyping from the same bit.
    setEditing(!value);
    if (!value)
        m_search->StopSearch();
}

// ---------------------------------------------------------------------------

QString TKivDBGrid::GetKeyName() const
{
    if (!m_query)
        return {};
    const QString key = m_query->KeyField().trimmed();
    // The query's own key field comes first; the key name of its AddFields serves when that is
    // blank. An empty result turns marking by key off.
    if (!key.isEmpty() || !m_query->AddFields())
        return key;
    return m_query->AddFields()->KeyName().trimmed();
}

// Reads the key of the data set's current row. An unnamed key, a closed data set and a null key
// all give an invalid value, which setMarked ignores.
QVariant TKivDBGrid::GetRowKey() const
{
    const QString name = GetKeyName();
    if (name.isEmpty() || !m_dataSet->Active())
        return {};
    const data::Field *field = m_dataSet->FieldByName(name);
    return field->IsNull() ? QVariant() : field->Value();
}

void TKivDBGrid::ToggleSelection(const QVariant &key)
{
    if (!isNull(key))
        setMarked(key, !std::binary_search(m_selectedKeys.begin(), m_selectedKeys.end(), key.toString()));
}

void TKivDBGrid::ClearSelection()
{
    // Ends a Shift run too, even with nothing marked, so that the next Shift+arrow sets a new
    // anchor.
    m_marking = false;
    if (m_selectedKeys.isEmpty())
        return;
    m_selectedKeys.clear();
    viewport()->update();
}

void TKivDBGrid::setMarked(const QVariant &key, bool marked)
{
    if (isNull(key) || key.toString().isEmpty())
        return;
    const QString text = key.toString();
    // The keys are kept as sorted text without duplicates, which the binary searches here and in
    // isRowMarkedAt depend on. The order is that of text, so "10" stands before "9", and the place
    // found is also where a new key goes in.
    const auto at = std::lower_bound(m_selectedKeys.begin(), m_selectedKeys.end(), text);
    const bool present = at != m_selectedKeys.end() && *at == text;
    if (present == marked)
        return;
    if (marked)
        m_selectedKeys.insert(at, text);
    else
        m_selectedKeys.erase(at);
    viewport()->update();
}

bool TKivDBGrid::marksShown() const
{
    return (m_obOptions & kdgMultySelect) || (m_options & dgMultiSelect);
}

// One Shift+Up/Down step: the first marks the row it starts on; moving away
// from that row marks the row reached, moving back towards it unmarks the
// row left.
void TKivDBGrid::markingStep(int direction)
{
    if (!m_model)
        return;
    const int before = m_model->currentRow();
    bool markReached = true;
    if (!m_marking) {
        m_marking = true;
        m_markAnchor = before;
        setMarked(GetRowKey(), true);
    } else {
        // side tells on which side of the anchor the run stands. Starting on row 5, Shift+Down
        // marks 5 and 6; Shift+Up then has side 1 and direction -1, so it unmarks 6 and returns to
        // 5; another Shift+Up has side 0 and marks 4.
        const int side = before < m_markAnchor ? -1 : before > m_markAnchor ? 1 : 0;
        markReached = side != -direction;
        if (!markReached)
            setMarked(GetRowKey(), false);
    }
    // The arrow is sent without Shift and straight to the base class: the view moves one row as
    // for a plain key, and the grid's own handler, which ends marking on a plain arrow, is not
    // run. The data set follows, so GetRowKey then reads the row reached.
    QKeyEvent move(QEvent::KeyPress, direction < 0 ? Qt::Key_Up : Qt::Key_Down, Qt::NoModifier);
    QTableView::keyPressEvent(&move);
    if (markReached)
        setMarked(GetRowKey(), true);
}

// Reads the key through the model and not through the data set's current row, so that painting can
// ask about any row without moving the cursor.
bool TKivDBGrid::isRowMarkedAt(int row) const
{
    const QString name = GetKeyName();
    if (name.isEmpty() || m_selectedKeys.isEmpty() || !m_model)
        return false;
    const data::Field *field = m_dataSet->FindField(name);
    const int column = field ? m_model->columnOf(field) : -1;
    if (column < 0)
        return false;
    const QVariant key = m_model->data(m_model->index(row, column), Qt::EditRole);
    return !isNull(key) && std::binary_search(m_selectedKeys.begin(), m_selectedKeys.end(), key.toString());
}

// ---------------------------------------------------------------------------

void TKivDBGrid::OrderByTitle(int modelColumn, Qt::KeyboardModifiers modifiers)
{
    // A plain click makes this field the only one in the ordering and steps it from ascending to
    // descending to none. With Ctrl the same steps apply to this field alone, and the other fields
    // keep their places, so several can be combined.
    if (m_dontClickSort || !m_query || !m_model)
        return;
    const data::Field *field = m_model->fieldAt(modelColumn);
    if (!field || (!m_columns.empty() && !columnOfModel(modelColumn)))
        return;
    // Reordering reopens the query: pending edits are saved first, and a
    // failed save keeps the rows and the ordering as they are.
    bool success = false;
    // Two things can stop the reordering: an exception, which guarded has reported, and a save
    // that returns without success.
    if (!ui::guarded([&] { SaveDataSets({m_query}, success); }, this) || !success)
        return;
    const QString name = field->FieldName();
    TKivOrderingList &ordering = m_query->Ordering();
    const int position = ordering.IndexOf(name);
    // The ordering is carried out by the query, so the field must be a plain column there, neither
    // looked up nor calculated.
    const bool orderable =
        !field->Lookup() && !field->Calculated() && IsPlainFieldName(m_query->GetFieldExpression(name));
    if (!orderable) {
        // A field that cannot be ordered by but is in the list already is taken out by a click;
        // otherwise the user is told.
        if (position >= 0) {
            ordering.BeginUpdate();
            ordering.Delete(position);
            ordering.EndUpdate();
        } else {
            const QString caption = static_cast<GridHeader *>(horizontalHeader())->captionOf(modelColumn);
            ui::DialogService::instance().ShowMessage(QStringLiteral("К сожалению, нельзя упорядочить по столбцу \"")
                                                      + caption + QLatin1Char('"'));
        }
        return;
    }
    // Position and direction are read before Clear below empties the list, as the next step
    // depends on both.
    const bool descending = position >= 0 && ordering.GetDescending(position);
    ordering.BeginUpdate();
    try {
        if (modifiers & Qt::ControlModifier) {
            if (position < 0)
                ordering.Add(name, false);
            else if (!descending)
                ordering.SetDescending(position, true);
            else
                ordering.Delete(position);
        } else {
            ordering.Clear();
            if (position < 0)
                ordering.Add(name, false);
            else if (!descending)
                ordering.Add(name, true);
        }
    } catch (...) {
        // BeginUpdate needs its EndUpdate on the error path as well, or the list would stay in its
        // updating state.
        ordering.EndUpdate();
        throw;
    }
    ordering.EndUpdate();
    horizontalHeader()->viewport()->update();
}

// Flips the current cell of a Boolean column. False means nothing was done, and the caller may
// give the key or click another meaning.
bool TKivDBGrid::ToggleBooleanCell()
{
    if (!m_dataSet || !m_model || !m_dataSet->Active() || !m_dataSet->CanModify())
        return false;
    const TKivColumnDesc *column = columnOfModel(selectedColumn());
    data::Field *field = selectedField();
    if (!column || column->Kind != ColumnKind::Boolean || column->ReadOnly || !field
        || !isIntegerType(field->DataType()))
        return false;
    // An empty data set has no record to edit, so a new one is begun, unless an insert is already
    // open.
    if (m_dataSet->IsEmpty() && m_dataSet->State() != data::DataSetState::Insert)
        m_dataSet->Insert();
    if (!m_dataSet->isEditing())
        m_dataSet->Edit();
    // Null counts as off, so the first toggle of an empty cell sets it.
    const bool set = !field->IsNull() && field->AsInteger() != 0;
    if (field->DataType() == data::FieldType::Boolean)
        field->setAsBoolean(!set);
    else
        field->setAsInteger(set ? 0 : 1);
    return true;
}

bool TKivDBGrid::DeleteRecord()
{
    // An empty data set has nothing to delete, except while a record is being inserted. False is
    // returned as well when the user declines or when the deletion throws.
    if (!m_dataSet || !m_dataSet->Active() || !m_dataSet->CanModify()
        || (m_dataSet->IsEmpty() && m_dataSet->State() != data::DataSetState::Insert))
        return false;
    if ((m_options & dgConfirmDelete)
        && ui::DialogService::instance().MessageDlg(QStringLiteral("Удалить запись?"), ui::MessageKind::Confirmation,
                                                    {ui::Button::Ok, ui::Button::Cancel})
               != ui::Button::Ok)
        return false;
    return ui::guarded([this] { m_dataSet->Delete(); }, this);
}

// A new record the user has not touched is dropped when he goes on to
// another control of the window; switching windows keeps it.
void TKivDBGrid::focusLeft(QWidget *now)
{
    // now is null when the focus leaves the application, and another window() means the user
    // merely switched windows; in both cases the new record stays.
    if (!(m_options & dgCancelOnExit) || !m_dataSet || !now || now == this || isAncestorOf(now)
        || now->window() != window())
        return;
    if (m_dataSet->State() != data::DataSetState::Insert || m_dataSet->Modified())
        return;
    ui::guarded([this] { m_dataSet->Cancel(); }, this);
}

// Lets the user pick a reference value, or clears it, and writes the result into the record: the
// key's code, the text and the context's values. False means nothing was chosen or it could not be
// stored.
bool TKivDBGrid::ChooseReference(const TKivColumnDesc &column, bool clear)
{
    if (!m_dataSet || !m_dataSet->Active() || !m_dataSet->CanModify())
        return false;
    if (m_dataSet->IsEmpty() && m_dataSet->State() != data::DataSetState::Insert)
        m_dataSet->Insert();
    ReferenceChooser *chooser = referenceChooser();
    if (column.Reference.isEmpty() || !chooser)
        return false;
    data::Field *key = nullptr;
    int code = 0;
    if (!column.KeyFieldName.trimmed().isEmpty()) {
        key = m_dataSet->FindField(column.KeyFieldName);
        if (!key)
            throw data::Error(QStringLiteral("Не найдено ключевое поле: ") + column.KeyFieldName);
        code = key->AsInteger();
    }
    data::Field *field = m_dataSet->FindField(column.FieldName);
    QString text = field ? field->AsString() : QString();
    // Here the column's text is itself the code: "17" opens the chooser on 17, and a text that is
    // no number on 0.
    if (column.RefValIsCdVal) {
        bool isNumber = false;
        code = text.trimmed().toInt(&isNumber);
        if (!isNumber)
            code = 0;
    }
    TobContext *context = columnContext(column);
    bool accept = false;
    // The window kept for the next choice has this name; only a column of no
    // kind releases it (a kind names a window the form shares).
    const QString instance = column.Reference + QLatin1Char('_') + column.ReferenceKind;
    if (clear) {
        chooser->ZeroValue(column.Reference, code, text, accept, context);
        m_openedChoosers.remove(instance);
    } else {
        // Noted before the chooser runs, so that a window is still released if the call throws.
        if (column.ReferenceKind.isEmpty())
            m_openedChoosers.insert(instance);
        chooser->InputValue(column.Reference, column.ReferenceKind, code, text, accept, context);
    }
    // Whether the data set can be changed is asked again, because its state may be different after
    // the chooser has run.
    if (!accept || !m_dataSet->CanModify())
        return false;
    // Writing the key reports a change; the guard keeps keyFieldChanged from looking up again what
    // has just been chosen.
    const ResolvingGuard resolving(m_resolving);
    // Edit state begins only after a choice was accepted, so giving up the chooser does not open
    // the record.
    if (!m_dataSet->isEditing())
        m_dataSet->Edit();
    if (key)
        key->setAsInteger(code);
    if (field && !column.RefValNoUse)
        field->setAsString(column.RefValIsCdVal ? QString::number(code) : text);
    if (context)
        ApplyContextToFields(*m_dataSet, *context);
    return true;
}

// ---------------------------------------------------------------------------

bool TKivDBGrid::searchKey(QKeyEvent *event)
{
    // Returns true if the key went into the search. Keys with Ctrl or Alt, and characters outside
    // isSearchChar, go on to the other handlers.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    const bool backspace = event->key() == Qt::Key_Backspace;
    const QString typed = event->text();
    if (!backspace && (typed.size() != 1 || !isSearchChar(typed.at(0))))
        return false;
    bool appended = false;
    if (backspace) {
        // Taking back the last remaining letter ends the search instead of searching for an empty
        // text.
        if (m_search->m_text.size() == 1) {
            m_search->StopSearch();
            event->accept();
            return true;
        }
        m_search->m_text.chop(1);
    } else {
        m_search->m_text += typed;
        appended = true;
    }
    // Search runs before its result is assigned, so inside it m_matched still holds the result of
    // the previous key, which it relies on.
    if (!ui::guarded([this] { m_search->m_matched = m_search->Search(); }, this))
        m_search->m_matched = false;
    // A letter that matches nothing is taken back, so a mistyped key does not spoil the text that
    // found the row.
    if (!m_search->m_matched && appended)
        m_search->m_text.chop(1);
    event->accept();
    viewport()->update();
    return true;
}

void TKivDBGrid::keyPressEvent(QKeyEvent *event)
{
    // True when the grid took the key itself.
    const auto handle = [&]() -> bool {
        const int key = event->key();
        if (key == Qt::Key_Down && (event->modifiers() & Qt::AltModifier)
            && state() != QAbstractItemView::EditingState) {
            // Alt+Down opens a reference column's chooser, as it drops a
            // combo box down.
            if (const TKivColumnDesc *column = columnOfModel(selectedColumn());
                column && column->Kind == ColumnKind::Reference && viewEditing()) {
                ChooseReference(*column, false);
                event->accept();
                viewport()->update();
                return true;
            }
        }
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            if (event->modifiers() & Qt::ShiftModifier) {
                // While a search has a match, Shift with an arrow steps through the matches; only
                // without one does it mark rows.
                if (m_search->matched()) {
                    m_search->FindNext(key == Qt::Key_Up);
                    event->accept();
                    viewport()->update();
                    return true;
                }
                if (m_options & dgMultiSelect) {
                    markingStep(key == Qt::Key_Up ? -1 : 1);
                    event->accept();
                    return true;
                }
            } else {
                // A plain arrow ends both the search and the marking run, then goes on to the
                // view, which moves the row.
                m_search->StopSearch();
                m_marking = false;
            }
        } else if (searchTyping() && searchKey(event)) {
            return true;
        } else if (key == Qt::Key_Space && !m_incSearch && state() != QAbstractItemView::EditingState) {
            // At most one of the two acts, as each tests the column's kind. If neither did, the
            // space goes on to the view.
            bool handled = ToggleBooleanCell();
            if (const TKivColumnDesc *column = columnOfModel(selectedColumn());
                column && column->Kind == ColumnKind::Reference)
                handled = ChooseReference(*column, false) || handled;
            if (handled) {
                event->accept();
                viewport()->update();
                return true;
            }
        } else if (key == Qt::Key_Delete && (event->modifiers() & Qt::ControlModifier)
                   && state() != QAbstractItemView::EditingState) {
            // The key counts as taken even if nothing was deleted, so the view does not act on it
            // as well.
            DeleteRecord();
            event->accept();
            viewport()->update();
            return true;
        } else if (key == Qt::Key_Escape && state() != QAbstractItemView::EditingState && m_dataSet
                   && m_dataSet->isEditing()) {
            // Escape outside a cell editor gives up the record being edited.
            m_dataSet->Cancel();
            event->accept();
            return true;
        } else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (m_obOptions & kdgPostOnReturnPress) && m_dataSet
                   && m_dataSet->isEditing()) {
            // No return follows: after the post the key still reaches the view.
            m_dataSet->Post();
        }
        return false;
    };
    bool done = false;
    // After an error, which has been reported, the key is taken as used up, so the view does not
    // act on top of a step that failed halfway.
    if (!ui::guarded([&] { done = handle(); }, this)) {
        event->accept();
        return;
    }
    if (done)
        return;
    QTableView::keyPressEvent(event);
}

void TKivDBGrid::keyReleaseEvent(QKeyEvent *event)
{
    // Letting go of Shift ends the run but keeps the marks; the next Shift+arrow starts from a new
    // anchor.
    if (event->key() == Qt::Key_Shift)
        m_marking = false;
    QTableView::keyReleaseEvent(event);
}

void TKivDBGrid::mousePressEvent(QMouseEvent *event)
{
    m_search->StopSearch();
    m_marking = false;
    // The view goes first, because it makes the clicked row current and moves the data set there;
    // GetRowKey below then reads the clicked row's key.
    QTableView::mousePressEvent(event);
    if (event->button() != Qt::LeftButton || !m_dataSet)
        return;
    if (event->modifiers() & Qt::ControlModifier) {
        // A click below the last row hits no cell, and without this test it would toggle the mark
        // of the row that happens to be current.
        if (!GetKeyName().isEmpty() && indexAt(event->position().toPoint()).isValid()) {
            ui::guarded([this] { ToggleSelection(GetRowKey()); }, this);
        }
    } else
        ClearSelection();
}

void TKivDBGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Tries in turn to toggle a Boolean cell, to call the program's handler and to open the record
    // for editing. The first two end the matter; after the third the view still gets the click and
    // may open its cell editor.
    const auto handle = [&]() -> bool {
        if (ToggleBooleanCell()) {
            viewport()->update();
            return true;
        }
        if (onDblClick) {
            onDblClick(*this);
            return true;
        }
        // Edit state only: the data set's Edit would insert into an empty
        // query, and a double-click never adds a record.
        if (EditByDefault() && m_dataSet->Active() && !m_dataSet->IsEmpty() && !m_dataSet->isEditing()
            && m_dataSet->CanModify())
            m_dataSet->Edit();
        return false;
    };
    bool done = false;
    if (!ui::guarded([&] { done = handle(); }, this) || done)
        return;
    QTableView::mouseDoubleClickEvent(event);
}

void TKivDBGrid::contextMenuEvent(QContextMenuEvent *event)
{
    // The menu is prepared for the present state before it is shown. It opens even if that step
    // reported an error.
    ui::guarded([&] { MenuPopup(); }, this);
    m_menu->popup(event->globalPos());
    event->accept();
}

} // namespace controls
