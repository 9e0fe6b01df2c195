/*
 * Draws the grid's cells and supplies their editors. Painting settles the colours first, then the
 * text, and then draws it plainly or with the search matches marked; exceptions from the grid's
 * colouring hooks and text formatting are reported to the grid. For editing, the view calls
 * createEditor, setEditorData and setModelData in that order: setEditorData notes in the
 * ShownValue property what the editor first showed, and setModelData writes nothing while that is
 * unchanged. The buttons of a reference cell work past this path, through the grid's
 * ChooseReference.
 */
#include "controls/grid_delegate.h"

#include "controls/grid_cells.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "platform/data/data_set_model.h"
#include "platform/data/field.h"
#include "platform/rtl/date_parsing.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/date_time_format.h"
#include "platform/rtl/errors.h"
#include "platform/ui/guarded.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QFontMetricsF>
#include <QHash>
#include <QIcon>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <optional>

namespace controls {

namespace {

// Whether a single-line text is sure to fit a width: the sum of its
// characters' advances, each looked up once per font, with a character to
// spare for what laying it out could add. A page of cells is painted with
// one or two fonts, so the last font's advances are kept.
bool surelyFits(const QFont &font, const QString &text, int width)
{
    struct Advances
    {
        QFont font;
        QFontMetricsF metrics{QFont()};
        QHash<char16_t, qreal> byChar;
    };
    static thread_local std::optional<Advances> last;
    // The table starts empty again when the font or its resolve mask differs from the last one, as
    // widths measured for one font are wrong for another.
    if (!last || last->font != font || last->font.resolveMask() != font.resolveMask())
        last.emplace(Advances{font, QFontMetricsF(font), {}});
    // With a width of 100 and an average character of 7, the advances may add up to 92. A false
    // answer means only "not sure": the caller then measures in full, and elidedText leaves a text
    // that fits as it is.
    const qreal room = width - last->metrics.averageCharWidth() - 1;
    qreal sum = 0;
    for (const QChar c : text) {
        if (c.unicode() < 0x20)
            return false; // a tab expands, a line break is laid out otherwise
        auto known = last->byChar.constFind(c.unicode());
        if (known == last->byChar.cend())
            known = last->byChar.insert(c.unicode(), last->metrics.horizontalAdvance(c));
        sum += *known;
        if (sum > room)
            return false;
    }
    return true;
}

} // namespace

// Without wrapping the result is one line, cut with an ellipsis when it is too wide. With wrapping
// it is the lines that fit the height, joined by line breaks.
QString fittedCellText(const QFont &font, const QString &text, const QRect &area, bool wrap)
{
    const QFontMetrics metrics(font);
    if (!wrap)
        return surelyFits(font, text, area.width()) ? text : metrics.elidedText(text, Qt::ElideRight, area.width());
    // The lines that fit the cell's height as they are; the last one shown
    // takes the rest of the text, elided.
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    const int height = metrics.height();
    int y = 0;
    bool cut = false;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(area.width());
        // The line is the last one when no further full line fits below it. With a line height of
        // 16 and an area of 40, the first line gives 32 and goes on, the second gives 48 and ends
        // the text. The first line is taken even in a lower cell.
        const bool last = y + 2 * height > area.height();
        const bool more = line.textStart() + line.textLength() < text.size();
        if (last && more) {
            // The rest of the text becomes one line: simplified() turns its line breaks and runs
            // of spaces into single spaces, so that it can be elided as a whole below.
            lines << text.mid(line.textStart()).simplified();
            cut = true;
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
        y += height;
        if (last)
            break;
    }
    layout.endLayout();
    if (lines.isEmpty())
        return text;
    if (cut)
        lines.back() = metrics.elidedText(lines.back(), Qt::ElideRight, area.width());
    // paint draws the result with word wrap on, so a line measured wider than the area would break
    // once more and push the others down.
    for (QString &line : lines)
        if (metrics.horizontalAdvance(line) > area.width())
            line = metrics.elidedText(line, Qt::ElideRight, area.width());
    return lines.join(QLatin1Char('\n'));
}

// The grid is also the QObject parent and so owns the delegate.
GridDelegate::GridDelegate(TKivDBGrid &grid)
    : QStyledItemDelegate(&grid)
    , m_grid(grid)
{}

// Colours are settled by rank: selection first, then the mark, then the grid's hooks. The hooks
// run only for cells that are neither selected nor marked, so they cannot hide either state.
void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    data::DataSetModel *model = m_grid.dataModel();
    data::Field *field = model ? model->fieldAt(index.column()) : nullptr;
    const TKivColumnDesc *column = m_grid.columnOfModel(index.column());
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    const bool marked = !selected && m_grid.marksShown() && m_grid.isRowMarkedAt(index.row());
    QColor background = option.palette.color(QPalette::Base);
    QColor foreground = option.palette.color(QPalette::Text);
    QFont font = option.font;
    if (selected) {
        background = option.palette.color(QPalette::Highlight);
        foreground = option.palette.color(QPalette::HighlightedText);
    } else if (marked) {
        background = m_grid.SelectionParams().BgColor;
        foreground = m_grid.SelectionParams().FontColor;
    }
    // A colouring rule or a format that fails draws "!!!" in the cell:
    // painting never opens a dialog.
    bool failed = false;
    // The hook may change both colours and the font through its arguments. After a failure the
    // text stays "!!!" and the cell hook further down is skipped.
    try {
        if (!selected && !marked && m_grid.onRowColors)
            m_grid.onRowColors(m_grid, index.row(), captionOfColumn(index.column()), background, foreground, font);
    } catch (const std::exception &error) {
        m_grid.reportDrawError(error);
        failed = true;
    }
    const QVariant value = model ? model->data(index, Qt::EditRole) : QVariant();
    painter->save();
    painter->setFont(font);
    // The box is ticked only for a whole-number or boolean field with a value other than 0; null
    // and other field types show it empty. This branch returns before the text and onCellPaint, so
    // it has to restore the painter itself.
    if (column && column->Kind == ColumnKind::Boolean) {
        const bool tick = field && isIntegerType(field->DataType()) && !isNull(value) && value.toLongLong() != 0;
        DrawCheckBox(*painter, background, foreground, tick, option.rect, selected);
        painter->restore();
        return;
    }
    // The text starts as the failure mark and is replaced only when cellText succeeds.
    QString text = QStringLiteral("!!!");
    Qt::Alignment alignment = alignmentOf(column);
    try {
        if (!failed)
            text = m_grid.cellText(column, field, value);
        // The hook can replace the text, background, font and alignment, so the painter's font is
        // set again afterwards and the background is filled only after this step.
        if (!failed && !selected && !marked && m_grid.onCellPaint) {
            m_grid.onCellPaint(m_grid, index, text, background, font, alignment);
            painter->setFont(font);
        }
    } catch (const std::exception &error) {
        m_grid.reportDrawError(error);
    }
    painter->fillRect(option.rect, background);
    // Leaves a margin of 2 pixels at the left and top and 1 at the right and bottom: a cell of 100
    // by 20 has 97 by 17 for its text.
    const QRect area = option.rect.adjusted(2, 2, -1, -1);
    const QString search = m_grid.m_search->searchText();
    const bool wrap = m_grid.WordWrap();
    // Matches are marked only in the selected column, in whichever rows contain them. The test for
    // an empty search is also what the two highlighting methods rely on.
    if (!search.isEmpty() && field && field == m_grid.selectedField() && text.toUpper().contains(search.toUpper())) {
        if (wrap)
            drawHighlightedWrapped(*painter, area, text, search, foreground);
        else
            drawHighlighted(*painter, area, text, search, foreground);
    } else {
        // one line a row, centred in its height; wrapped text starts at the top
        int flags = int(alignment | (wrap ? Qt::AlignTop : Qt::AlignVCenter) | Qt::TextExpandTabs);
        if (wrap)
            flags |= Qt::TextWordWrap;
        painter->setPen(foreground);
        painter->drawText(area, flags, fittedCellText(painter->font(), text, area, wrap));
    }
    painter->restore();
}

namespace {

// Without a field the answer is false, so callers may pass the result of fieldAt unchecked.
bool isDateField(const data::Field *field)
{
    return field && (field->DataType() == data::FieldType::Date || field->DataType() == data::FieldType::DateTime);
}

// The date a cell's text names, or none: a day of its month, with or
// without a time of day; never a bare number.
std::optional<double> cellDate(const QString &text)
{
    const QString t = text.trimmed();
    if (const auto date = rtl::tryStrToDate(t))
        return date;
    // Tried in turn when the text is not a plain date. The last format takes days and months
    // without a leading zero, such as "5.3.2024 09:15".
    for (const char *format : {"dd.MM.yyyy hh:mm:ss", "dd.MM.yyyy hh:mm", "d.M.yyyy hh:mm"}) {
        const QDateTime dt = QDateTime::fromString(t, QString::fromLatin1(format));
        if (dt.isValid())
            return rtl::toDateTime(dt);
    }
    return std::nullopt;
}

QString cellDateText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    const double v = value.toDouble();
    // The fraction is the time of day: 45000.5 is shown with its time, 45000 as a date alone.
    return v != std::floor(v) ? rtl::dateTimeToStr(v) : rtl::dateToStr(v);
}

} // namespace

// A null result means the cell is not edited in place. The column's kind decides first; only
// simple columns and those without a description reach the date and text editors at the end.
QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const TKivColumnDesc *column = m_grid.columnOfModel(index.column());
    if (!m_grid.viewEditing())
        return nullptr;
    if (column) {
        switch (column->Kind) {
        case ColumnKind::Boolean:
            return nullptr;
        case ColumnKind::Reference:
            return referenceEditor(parent, *column);
        case ColumnKind::PickList: {
            if (column->ReadOnly)
                return nullptr;
            auto *box = new QComboBox(parent);
            // The box takes typed text as well, so a value need not come from the list.
            box->setEditable(true);
            box->addItems(column->PickList);
            box->setMaxVisibleItems(column->DropDownRows);
            return box;
        }
        case ColumnKind::Simple:
            if (column->ReadOnly)
                return nullptr;
            break;
        }
    }
    // A date is typed as a date, not as the number of days it is kept as.
    if (const data::DataSetModel *model = m_grid.dataModel(); model && isDateField(model->fieldAt(index.column())))
        return new QLineEdit(parent);
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    // A text takes no more characters than its column holds.
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        const data::DataSetModel *model = m_grid.dataModel();
        // A size of 0 sets no limit.
        if (const data::Field *field = model ? model->fieldAt(index.column()) : nullptr;
            field && field->DataType() == data::FieldType::String && field->Size() > 0)
            line->setMaxLength(field->Size());
    }
    return editor;
}

void GridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    // A reference column without direct input has a read-only line. With direct input the line is
    // writable, and typed text goes on to the checks below.
    if (auto *line = qobject_cast<QLineEdit *>(editor); line && line->isReadOnly())
        return; // a chosen reference value is written by the choice itself
    // An editor left as it was shown writes nothing: the record stays
    // unmodified (an untouched new record can still be dropped) and a
    // null stays null.
    if (const QByteArray name = editor->metaObject()->userProperty().name();
        !name.isEmpty() && editor->property(name) == editor->property(ShownValue))
        return;
    const data::DataSetModel *dataModel = m_grid.dataModel();
    if (auto *line = qobject_cast<QLineEdit *>(editor);
        line && dataModel && isDateField(dataModel->fieldAt(index.column()))) {
        // Refused where it is typed, under the column's name; the cell keeps
        // its date.
        const QString text = line->text().trimmed();
        // cellDate serves only as a test here; an empty text passes, as it stands for no date.
        if (!text.isEmpty() && !cellDate(text)) {
            const TKivColumnDesc *column = m_grid.columnOfModel(index.column());
            const QString caption = column && !column->TitleCaption.isEmpty()
                                        ? column->TitleCaption
                                        : dataModel->fieldAt(index.column())->DisplayLabel();
            const rtl::ConvertError refused(
                QStringLiteral("'%1' не является правильной датой (%2)").arg(text, caption));
            // The refusal is handed to the common error display and not thrown, because this
            // method is called by the view during event handling, which exceptions must not cross.
            ui::dispatchException(&refused, &m_grid);
            return;
        }
        // The model is given the typed text, not the parsed number; an empty text is passed as a
        // null value.
        model->setData(index, text.isEmpty() ? QVariant() : QVariant(text), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

void GridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const data::DataSetModel *dataModel = m_grid.dataModel();
    // On an editable box setCurrentText takes any text, so a stored value missing from the list is
    // shown all the same.
    if (auto *box = qobject_cast<QComboBox *>(editor))
        box->setCurrentText(index.data(Qt::EditRole).toString());
    else if (auto *line = qobject_cast<QLineEdit *>(editor);
             line && dataModel && isDateField(dataModel->fieldAt(index.column())))
        line->setText(cellDateText(index.data(Qt::EditRole)));
    else
        QStyledItemDelegate::setEditorData(editor, index);
    // Read back from the editor, not from the model, and only after the value was set. Whatever
    // form the editor gave it, such as a date written out as text, then counts as unchanged in
    // setModelData.
    if (const QByteArray name = editor->metaObject()->userProperty().name(); !name.isEmpty())
        editor->setProperty(ShownValue, editor->property(name));
}

namespace {

// The "…" of a reference cell, drawn in the editor's own font and colour.
QIcon ellipsisIcon(const QWidget &editor)
{
    const int side = editor.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &editor);
    QPixmap picture(side, side);
    // A new pixmap has undefined contents, so it is cleared before the text is drawn on it.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(editor.palette().color(QPalette::Text));
    QFont font = editor.font();
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("…"));
    return QIcon(picture);
}

} // namespace

// Builds a line edit with two buttons inside, one to clear the reference and one to choose it.
// Both run the same function with a different flag, and the grid does the writing.
QWidget *GridDelegate::referenceEditor(QWidget *parent, const TKivColumnDesc &column) const
{
    auto *line = new QLineEdit(parent);
    line->setObjectName(QStringLiteral("referenceEditor"));
    line->setReadOnly(!column.RefDirectInput);
    // Copied because the buttons are used long after this call, when the column reference passed
    // in may no longer hold.
    const QString fieldName = column.FieldName;
    TKivDBGrid *grid = &m_grid;
    // The choice may end the cell's editing (a written key refreshes the
    // row), and the view then deletes this editor: it is written only while
    // it still exists.
    const QPointer<QLineEdit> editor(line);
    auto run = [grid, editor, fieldName](bool clear) {
        // The column is looked up again at each click, as the grid's columns may have been set
        // anew since the editor opened. If it is gone or no longer visible, nothing happens.
        const int index = grid->IndexOfField(fieldName, true);
        if (index < 0)
            return;
        // A copy, so that it stays valid even if the columns are replaced while the choice is
        // open.
        const TKivColumnDesc column = grid->Columns()[size_t(index)];
        ui::guarded(
            [&] {
                // The line is refreshed from the field only after a choice that was made. The
                // editor pointer is tested after the call, since it can become null during it.
                if (grid->ChooseReference(column, clear) && editor)
                    if (const data::Field *field = grid->dataSet()->FindField(fieldName))
                        editor->setText(field->AsString());
            },
            grid);
    };
    QAction *clear =
        line->addAction(line->style()->standardIcon(QStyle::SP_TitleBarCloseButton), QLineEdit::TrailingPosition);
    clear->setObjectName(QStringLiteral("clearReference"));
    clear->setToolTip(QStringLiteral("Очистить"));
    // The line is the context object, so the connection ends with the editor.
    QObject::connect(clear, &QAction::triggered, line, [run] { run(true); });
    QAction *choose = line->addAction(ellipsisIcon(*line), QLineEdit::TrailingPosition);
    choose->setObjectName(QStringLiteral("chooseReference"));
    choose->setToolTip(QStringLiteral("Выбрать (Alt+Вниз)"));
    // The cell editor keeps the keys; the chooser opens from here as well.
    choose->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Down));
    // The key works only while this line has the focus, so it does not clash with the same key
    // elsewhere in the window.
    choose->setShortcutContext(Qt::WidgetShortcut);
    QObject::connect(choose, &QAction::triggered, line, [run] { run(false); });
    return line;
}

// Draws one line as a row of pieces, plain and marked in turn, each starting where the one before
// ended. The search must not be empty: an empty one is found at every position without moving on,
// and the loop would not end.
void GridDelegate::drawHighlighted(QPainter &painter, const QRect &area, const QString &text, const QString &search,
                                   const QColor &foreground) const
{
    const QFontMetrics metrics(painter.font());
    painter.save();
    painter.setClipRect(area); // a long text ends at the cell's edge, not over its neighbour
    int x = area.left();
    int from = 0;
    auto piece = [&](const QString &part, bool hit) {
        const int width = metrics.horizontalAdvance(part);
        // Centres the piece in the area's height: 17 with a font height of 13 gives an offset of
        // 2. In an area lower than the font the offset stays 0, so the top of the letters is kept.
        const QRect r(x, area.top() + std::max(0, (area.height() - metrics.height()) / 2), width, metrics.height());
        if (hit)
            painter.fillRect(r, m_grid.m_search->BgColor());
        painter.setPen(hit ? m_grid.m_search->TextColor() : foreground);
        painter.drawText(r, int(Qt::AlignLeft | Qt::AlignTop), part);
        x += width;
    };
    while (from < text.size()) {
        // With "Иванов Иван" and the search "иван" the pieces are "Иван" marked, "ов " plain and
        // "Иван" marked. The search goes on behind each match, so matches do not overlap.
        const int at = text.indexOf(search, from, Qt::CaseInsensitive);
        if (at < 0) {
            piece(text.mid(from), false);
            break;
        }
        if (at > from)
            piece(text.mid(from, at - from), false);
        piece(text.mid(at, search.size()), true);
        from = at + int(search.size());
    }
    painter.restore();
}

// Marks the matches as format ranges over the whole text and leaves the line breaks to the layout,
// so a match that runs over a line break is marked on both lines. Here too the search must not be
// empty, or the loop that collects matches would not end.
void GridDelegate::drawHighlightedWrapped(QPainter &painter, const QRect &area, const QString &text,
                                          const QString &search, const QColor &foreground) const
{
    QTextLayout layout(text, painter.font(), painter.device());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QList<QTextLayout::FormatRange> hits;
    for (int at = int(text.indexOf(search, 0, Qt::CaseInsensitive)); at >= 0;
         at = int(text.indexOf(search, at + search.size(), Qt::CaseInsensitive))) {
        QTextLayout::FormatRange hit;
        hit.start = at;
        hit.length = int(search.size());
        hit.format.setBackground(m_grid.m_search->BgColor());
        hit.format.setForeground(m_grid.m_search->TextColor());
        hits << hit;
    }
    // The formats are set before the lines are laid out, so that the layout is made with them.
    layout.setFormats(hits);
    layout.beginLayout();
    qreal y = 0;
    // Lines are added until the area's height is used up; the last one may reach below it and is
    // cut by the clip rectangle. The width must be set before the height is read, as it decides
    // what the line holds.
    for (QTextLine line = layout.createLine(); line.isValid() && y < area.height(); line = layout.createLine()) {
        line.setLineWidth(area.width());
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    painter.save();
    painter.setClipRect(area);
    painter.setPen(foreground);
    layout.draw(&painter, area.topLeft());
    painter.restore();
}

// The grid's onRowColors hook is given this caption to tell which column it is colouring.
QString GridDelegate::captionOfColumn(int logical) const
{
    return m_grid.titleCaptionOf(logical);
}

} // namespace controls
