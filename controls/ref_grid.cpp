/*
 * Shows a data set as a table and works it from the keyboard and mouse: editing, copying,
 * searching, marking rows and choosing a row for a modal window. The current row is kept in step
 * both ways: a move in the view goes to the data set through the model, and the model's row
 * changes come back to the view, with a flag to stop the echo. Key presses go to the grid's own
 * handler first, then to the cancelling of an edit, then to the base view. Two selections exist
 * side by side: a record field holding 1, and a list of marked keys kept in memory.
 */
#include "controls/ref_grid.h"

#include "controls/ref_search.h"
#include "platform/data/data_set_model.h"
#include "platform/data/data_source.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/services/reopen_query.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace controls {

namespace {

// Rows whose selection field holds 1 are drawn in the grid's selection colours.
class SelectedRowDelegate : public QStyledItemDelegate
{
public:
    // The grid is the delegate's parent and deletes it, which keeps the reference below valid for
    // the delegate's life.
    explicit SelectedRowDelegate(TRefGrid &grid)
        : QStyledItemDelegate(&grid)
        , m_grid(grid)
    {}

    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // The base call fills the option from the model, so the colours must be set after it or
        // they would be overwritten.
        QStyledItemDelegate::initStyleOption(option, index);
        if (!m_grid.isRowSelected(index.row()))
            return;
        option->backgroundBrush = m_grid.SelectedColor;
        option->palette.setColor(QPalette::Text, m_grid.SelectedTextColor);
        // The current cell is drawn with the highlighted text role, so both roles get the colour.
        option->palette.setColor(QPalette::HighlightedText, m_grid.SelectedTextColor);
    }

private:
    TRefGrid &m_grid;
};

} // namespace

TRefGrid::TRefGrid(QWidget *parent)
    : QTableView(parent)
    , SelectedTextColor(palette().color(QPalette::HighlightedText))
    , SelectedColor(palette().color(QPalette::Highlight))
{
    setItemDelegate(new SelectedRowDelegate(*this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed);
    horizontalHeader()->setStretchLastSection(true);
    // Rows are the font height plus 4 pixels: a 16-pixel font gives rows of 20.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
}

TRefGrid::~TRefGrid()
{
    // The model is a member and dies before the base view does, so the view lets go of it first.
    setModel(nullptr);
}

void TRefGrid::setDataSource(data::DataSource *source)
{
    // The view is detached before its model is destroyed.
    setModel(nullptr);
    m_model.reset();
    m_source = source;
    if (!source)
        return;
    m_model = std::make_unique<data::DataSetModel>();
    m_model->setErrorHandler([this](const std::exception &error) { ui::dispatchException(&error, this); });
    m_model->setDataSource(source);
    setModel(m_model.get());
    connect(m_model.get(), &data::DataSetModel::currentRowChanged, this, &TRefGrid::followCurrentRow);
    // A reset (a row inserted before the current one, a reopen) leaves the
    // view without a current cell even when the data set's row is the same:
    // the grid takes it again, or its next focus would move to the first row
    // and post the inserted one.
    connect(m_model.get(), &QAbstractItemModel::modelReset, this,
            [this] { followCurrentRow(m_model ? m_model->currentRow() : -1); });
    // setModel has just made a new selection model, so this connection must come after it and be
    // made again for each source.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current, const QModelIndex &) {
                // Moves made by followCurrentRow are skipped, as the data set is already on that
                // row.
                if (!m_following && current.isValid() && m_model)
                    ui::guarded([&] { m_model->moveToRow(current.row()); }, this);
            });
    followCurrentRow(m_model->currentRow());
}

void TRefGrid::followCurrentRow(int row)
{
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return;
    // Keeps the user's column; without a current cell the column is -1 and becomes 0.
    const int column = std::max(currentIndex().column(), 0);
    // setCurrentIndex emits currentChanged before it returns, so the flag needs to be set only
    // around this call.
    m_following = true;
    selectionModel()->setCurrentIndex(m_model->index(row, column), QItemSelectionModel::ClearAndSelect);
    m_following = false;
}

data::DataSet *TRefGrid::dataSet() const
{
    return m_source ? m_source->dataSet() : nullptr;
}

data::Field *TRefGrid::SelectedField() const
{
    if (!m_model)
        return nullptr;
    // Without a current cell the first column's field is taken.
    return m_model->fieldAt(std::max(currentIndex().column(), 0));
}

bool TRefGrid::canModify() const
{
    const data::DataSet *ds = dataSet();
    return ds && ds->Active() && ds->CanModify();
}

bool TRefGrid::event(QEvent *event)
{
    // While a row is edited Escape belongs to the grid (it cancels the
    // edit), not to the window's Cancel button.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const data::DataSet *ds = dataSet();
        if (key->key() == Qt::Key_Escape && ds && ds->isEditing()) {
            // Accepting the override makes Qt deliver Escape as an ordinary key press, which
            // keyPressEvent turns into Cancel.
            event->accept();
            return true;
        }
    }
    return QTableView::event(event);
}

void TRefGrid::keyPressEvent(QKeyEvent *event)
{
    bool handled = false;
    ui::guarded([&] { handled = handleKey(event); }, this);
    if (handled) {
        event->accept();
        return;
    }
    data::DataSet *ds = dataSet();
    if (event->key() == Qt::Key_Escape && ds && ds->isEditing()) {
        ui::guarded([&] { ds->Cancel(); }, this);
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

bool TRefGrid::handleKey(QKeyEvent *event)
{
    // Other modifier bits are masked out: Enter on the numeric keypad carries a keypad modifier
    // and would otherwise fail the comparison with NoModifier below.
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    data::DataSet *ds = dataSet();

    // The selection hot key is tested first and so wins over the keys below. It counts as handled
    // even when SetSelected refuses the change.
    if (!m_hotKeySelect.isEmpty() && QKeySequence(key | mods) == m_hotKeySelect) {
        SetSelected(IsSelected() ? 0 : 1);
        return true;
    }
    // Ctrl together with Shift matches none of these branches and is left to handleMarks.
    if (mods & Qt::ControlModifier && !(mods & Qt::ShiftModifier)) {
        if (FKeysEnabled & enbCtrlFKeys) {
            if (enter) {
                if (OnShowForm)
                    OnShowForm(*this);
                return true;
            }
            if (key == Qt::Key_F3) {
                LookUp();
                return true;
            }
            if (key == Qt::Key_F12) {
                // Repeats the last search; while there is no text yet, SearchNext asks for it.
                SearchNext(m_searchText);
                return true;
            }
        }
    } else if (mods & Qt::ShiftModifier && !(mods & Qt::ControlModifier)) {
        if (FKeysEnabled & enbShiftFKeys && key == Qt::Key_F3) {
            if (canModify())
                copyRow();
            return true;
        }
    } else if (mods == Qt::NoModifier && FKeysEnabled & enbFKeys) {
        if (enter) {
            // Enter in a cell's editor reaches the grid before the delegate's
            // queued commit: the typed text goes into the row first, or the
            // row would be posted without it.
            if (state() == QAbstractItemView::EditingState)
                if (QWidget *editor = indexWidget(currentIndex())) {
                    commitData(editor);
                    closeEditor(editor, QAbstractItemDelegate::NoHint);
                }
            // Enter on an edited row only posts it. With no edit under way, Enter accepts the
            // modal window, provided the data set has rows.
            if (canModify() && ds->isEditing())
                ds->Post();
            else if (GetStopModalEnter() && ds && ds->Active() && ds->RecordCount() != 0)
                EndModalChoice();
            return true;
        }
        if (key == Qt::Key_Space && canModify()) {
            ds->Edit();
            return true;
        }
        if (key == Qt::Key_F3 && canModify()) {
            ds->Insert();
            return true;
        }
        if (key == Qt::Key_F11) {
            showFieldWindow();
            return true;
        }
        if (key == Qt::Key_F12) {
            if (SearchInScreen)
                AskSearch(nullptr);
            else
                LookUp();
            return true;
        }
    }
    if (handleMarks(event))
        return true;
    // Codes below 32 are control characters such as Escape or Tab and start no search.
    if (QuickSearch && mods == Qt::NoModifier && !event->text().isEmpty() && event->text().at(0).unicode() >= 32 && ds
        && ds->Active() && !ds->isEditing()) {
        data::Field *field = SelectedField();
        if (field && field->DataType() == data::FieldType::String) {
            // Compared in the client: the first row whose text is not below
            // the typed character.
            const QString typed = event->text().left(1);
            const data::Bookmark start = ds->GetBookmark();
            bool found = false;
            ds->DisableControls();
            try {
                // The scan goes in the data set's own order and the comparison is case-sensitive.
                // With rows Apple, Banana, Date, typing "C" stops on Date; typing "c" (code 99)
                // finds nothing, since "D" is 68.
                for (ds->First(); !ds->Eof(); ds->Next()) {
                    if (field->AsString().compare(typed) >= 0) {
                        found = true;
                        break;
                    }
                }
                // Without a match the cursor goes back to the row it came from.
                if (!found && ds->BookmarkValid(start))
                    ds->GotoBookmark(start);
            } catch (...) {
                // The disable must be undone on this path too, or the controls would stay frozen
                // after an error.
                ds->EnableControls();
                throw;
            }
            ds->EnableControls();
            // Handled even without a match, so the typed character does not open a cell editor.
            return true;
        }
    }
    return false;
}

bool TRefGrid::handleMarks(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (mods.testFlag(Qt::ControlModifier) && mods.testFlag(Qt::ShiftModifier)) {
        // The press of the second modifier can itself arrive with both modifiers set. It clears
        // existing marks, but with none it is passed on.
        if (event->key() == Qt::Key_Control || event->key() == Qt::Key_Shift) {
            if (m_marked.isEmpty())
                return false;
        }
        m_marked.clear();
        viewport()->update();
        updateSelCount();
        return true;
    }
    const data::DataSet *ds = dataSet();
    if (mods.testFlag(Qt::ShiftModifier) && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)
        && !KeyField.isEmpty() && ds && ds->Active() && !ds->IsEmpty()) {
        const QString key = ds->FieldByName(KeyField)->AsString();
        // m_marked is kept sorted as text, so the search finds both a present key and the place
        // for a new one: with "10" and "7" marked, "12" goes between them. A key already there is
        // removed, so a second press unmarks the row.
        const auto at = std::lower_bound(m_marked.begin(), m_marked.end(), key);
        if (at != m_marked.end() && *at == key)
            m_marked.erase(at);
        else
            m_marked.insert(at, key);
        updateSelCount();
        viewport()->update();
        // The cursor moves on as it would without Shift.
        QKeyEvent plain(QEvent::KeyPress, event->key(), Qt::NoModifier);
        // The base handler is called directly, so the event does not come back through this grid's
        // key handling. The row marked is the one being left.
        QTableView::keyPressEvent(&plain);
        return true;
    }
    return false;
}

void TRefGrid::updateSelCount()
{
    if (!SelCountLebel)
        return;
    SelCountLebel->setVisible(!m_marked.isEmpty());
    SelCountLebel->setText(QString::number(m_marked.size()));
}

void TRefGrid::copyRow()
{
    data::DataSet *ds = dataSet();
    QStringList texts;
    // The texts are taken before Insert, after which the fields belong to the new row. The caller
    // has checked canModify, so the data set is there.
    for (int i = 0; i < ds->FieldCount(); ++i)
        texts << ds->Fields(i)->AsString();
    // Moves off the copied row first, so that the new row is put after it.
    ds->Next();
    ds->Insert();
    for (int i = 0; i < ds->FieldCount(); ++i) {
        data::Field *f = ds->Fields(i);
        // Read-only fields and those not of the Data kind are skipped. The new row is left
        // unposted for the user to finish.
        if (!f->ReadOnly() && f->kind() == data::FieldKind::Data)
            f->setAsString(texts.at(i));
    }
}

void TRefGrid::showFieldWindow()
{
    const data::DataSet *ds = dataSet();
    QDialog window(this);
    window.setGeometry(100, 100, 400, 200);
    for (int i = 0; ds && i < ds->FieldCount(); ++i) {
        auto *box = new QCheckBox(ds->Fields(i)->DisplayLabel(), &window);
        box->setGeometry(10, 10 + 12 * i, 100, 10);
    }
    window.exec();
}

void TRefGrid::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton || event->buttons().testFlag(Qt::RightButton))
        m_rightPending = true;
    QTableView::mousePressEvent(event);
}

void TRefGrid::mouseReleaseEvent(QMouseEvent *event)
{
    QTableView::mouseReleaseEvent(event);
    if (event->button() == Qt::RightButton && m_rightPending) {
        // Cleared before LookUp, which can run a dialog and so let further mouse events in.
        m_rightPending = false;
        const QModelIndex index = indexAt(event->position().toPoint());
        // Makes the clicked cell current, because LookUp searches by the current column. A click
        // outside the cells keeps the old one.
        if (index.isValid())
            setCurrentIndex(index);
        ui::guarded([this] { LookUp(); }, this);
    }
}

void TRefGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    data::DataSet *ds = dataSet();
    // A right double click chooses the row as Enter does, but not during an edit.
    if (event->button() == Qt::RightButton && GetStopModalEnter() && ds && ds->Active() && !ds->isEditing()) {
        ui::guarded(
            [&] {
                if (ds->RecordCount() != 0)
                    EndModalChoice();
            },
            this);
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

void TRefGrid::LookUp()
{
    data::Field *field = SelectedField();
    auto *query = qobject_cast<shell::TReopenQuery *>(dataSet());
    // The search needs all three: a dialog, a query of the reopening kind and a field. Otherwise
    // the user only gets the warning.
    if (SrcDlg && query && field) {
        const QString title = model()->headerData(currentIndex().column(), Qt::Horizontal).toString();
        SrcDlg->SetCaption(QStringLiteral("Поиск \"%1\"").arg(title));
        SrcDlg->SetSrcQuery(query);
        SrcDlg->SetFieldWhere(field->FieldName());
        SrcDlg->Execute();
        return;
    }
    ui::DialogService::instance().WarningBox(QStringLiteral("Нет справочника для этого поля."));
}

void TRefGrid::AskSearch(data::Field *field)
{
    data::Field *target = field ? field : SelectedField();
    if (!target)
        return;
    const QString label =
        field ? field->DisplayLabel() : model()->headerData(currentIndex().column(), Qt::Horizontal).toString();
    QString value;
    // Cancelling leaves the last search field and text as they were.
    if (!ui::DialogService::instance().InputQuery(QStringLiteral("Поиск по полю \"%1\"").arg(label),
                                                  QStringLiteral("Значение"), value))
        return;
    m_searchField = target->FieldName();
    SearchNext(value);
}

void TRefGrid::SearchNext(const QString &text)
{
    // Both sides are compared in upper case, so the search ignores case.
    m_searchText = text.toUpper();
    data::DataSet *ds = dataSet();
    if (m_searchField.isEmpty() || m_searchText.isEmpty()) {
        // AskSearch calls back here with the entered text, so an empty entry asks again until text
        // is given or the user cancels.
        AskSearch(nullptr);
        return;
    }
    if (!ds || !ds->Active())
        return;
    data::Field *field = ds->FieldByName(m_searchField);
    ds->DisableControls();
    try {
        // Starting after the current row makes a repeated search go on. With matches in rows 2 and
        // 4 of 5 and the cursor on 2, it stops on 4; the next call reaches the end, asks, and on
        // Yes stops on 2.
        if (ds->Eof())
            ds->First();
        else
            ds->Next();
        for (;;) {
            bool found = false;
            while (!ds->Eof()) {
                if (field->AsString().toUpper().contains(m_searchText)) {
                    found = true;
                    break;
                }
                ds->Next();
            }
            // A full pass without a match asks again each time, so the loop ends on a match or on
            // an answer other than Yes.
            if (found
                || ui::DialogService::instance().Confirm(QStringLiteral("Поиск завершен. Продолжить с начала ?"))
                       != ui::Button::Yes)
                break;
            ds->First();
        }
    } catch (...) {
        ds->EnableControls();
        throw;
    }
    ds->EnableControls();
}

void TRefGrid::EndModalChoice()
{
    // The nearest dialog above the grid is accepted; without one nothing happens.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *dialog = qobject_cast<QDialog *>(w)) {
            dialog->done(QDialog::Accepted);
            return;
        }
    }
}

bool TRefGrid::isRowSelected(int row) const
{
    data::DataSet *ds = dataSet();
    if (SelField.isEmpty() || !ds || !ds->Active())
        return false;
    data::Field *field = ds->FindField(SelField);
    if (!field)
        return false;
    // Reads the given row without moving the cursor, as this is called for each cell while
    // painting.
    const QVariant v = ds->valueAt(row, *field);
    return v.isValid() && v.toInt() == 1;
}

bool TRefGrid::IsSelected() const
{
    const data::DataSet *ds = dataSet();
    if (!ds || !ds->Active() || ds->IsEmpty() || SelField.isEmpty())
        return false;
    const data::Field *field = ds->FieldByName(SelField);
    return !field->IsNull() && field->AsInteger() == 1;
}

void TRefGrid::SetSelected(int value)
{
    data::DataSet *ds = dataSet();
    if (!ds || SelField.isEmpty() || !ds->Active() || ds->IsEmpty() || !ds->CanModify())
        return;
    data::Field *field = ds->FieldByName(SelField);
    // A null field equals no value, so setting 0 on it still writes 0.
    if (!field->IsNull() && field->AsInteger() == value)
        return;
    bool canSelect = true;
    if (OnBeforeSelect)
        OnBeforeSelect(*this, canSelect);
    if (!canSelect)
        return;
    // Only an edit opened here is posted here. If the user was already editing the row, the mark
    // joins that edit and waits for its post.
    const bool wasBrowsing = !ds->isEditing();
    if (wasBrowsing)
        ds->Edit();
    field->setAsInteger(value);
    if (wasBrowsing)
        ds->Post();
    // The selection colours the whole row, so more than the changed cell must be redrawn.
    viewport()->update();
    if (OnAfterSelect)
        OnAfterSelect(*this);
}

} // namespace controls
