/*
 * Runs a modal list editor over items that a descendant holds. Open builds the window, fills the
 * list from GetCount and GetItemName and selects the first item; Execute also shows the window and
 * frees it. The form passes button, selection and drag signals to the editor, which calls the
 * virtual operations and then updates the lines and the item panel. Panel edits reach an item
 * through StoreItem, so it runs before a click moves the selection, before an addition and on
 * closing. While the editor changes the list itself, m_filling mutes the form's list handlers.
 */
#include "controls/kiv_collection_editor.h"

#include "platform/ui/guarded.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>

namespace controls {

TKivCollectionEditForm::TKivCollectionEditForm(TKivCollectionEditor &editor)
    : m_editor(editor)
{
    setObjectName(QStringLiteral("TKivCollectionEditForm"));
    auto *left = new QWidget(this);
    auto *leftLayout = new QVBoxLayout(left);
    auto *hint = new QLabel(
        QStringLiteral("Для изменения положения в списке перетащите элемент, зажав левую кнопку мышки"), left);
    hint->setWordWrap(true);
    List = new QListWidget(left);
    List->setObjectName(QStringLiteral("List"));
    List->setDragDropMode(QAbstractItemView::InternalMove);
    auto *buttons = new QHBoxLayout;
    AddBtn = new QPushButton(QStringLiteral("Добавить"), left);
    AddBtn->setObjectName(QStringLiteral("AddBtn"));
    DeleteBtn = new QPushButton(QStringLiteral("Удалить"), left);
    DeleteBtn->setObjectName(QStringLiteral("DeleteBtn"));
    ClearBtn = new QPushButton(QStringLiteral("Удалить все"), left);
    ClearBtn->setObjectName(QStringLiteral("ClearBtn"));
    for (QPushButton *b : {AddBtn, DeleteBtn, ClearBtn}) {
        // Push buttons in a QDialog are auto-default, so Enter in the item panel could otherwise
        // press one of these.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    leftLayout->addWidget(hint);
    leftLayout->addWidget(List, 1);
    leftLayout->addLayout(buttons);
    ItemArea = new QScrollArea(this);
    ItemArea->setObjectName(QStringLiteral("ItemArea"));
    ItemArea->setFrameShape(QFrame::NoFrame);
    ItemArea->setWidgetResizable(true);
    auto *splitter = new QSplitter(this);
    splitter->addWidget(left);
    splitter->addWidget(ItemArea);
    splitter->setStretchFactor(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(splitter);

    connect(AddBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { m_editor.AddClick(); }, this); });
    connect(DeleteBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { m_editor.DeleteClick(); }, this); });
    connect(ClearBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { m_editor.ClearClick(); }, this); });
    // Without a previous item -1 is passed, and SelectLine then stores nothing.
    connect(List, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *current, QListWidgetItem *previous) {
        if (!m_editor.m_filling)
            ui::guarded([&] { m_editor.SelectLine(List->row(current), previous ? List->row(previous) : -1); }, this);
    });
    // A drag inside the list moves the item: the list is rebuilt from the
    // collection afterwards, so the model's own move is only the signal.
    connect(List->model(), &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex &, int start, int, const QModelIndex &, int row) {
                if (m_editor.m_filling)
                    return;
                // Qt reports the row before which the item is put, counted before the move.
                // Dragging row 1 to before row 4 gives 4, but the item ends at 3; dragging row 4
                // to before row 1 gives 1, which needs no correction.
                const int target = row > start ? row - 1 : row;
                // Queued because DropLine clears and refills the list, which must not happen while
                // the model and the view are still finishing the move.
                QMetaObject::invokeMethod(
                    this, [this, start, target] { ui::guarded([&] { m_editor.DropLine(start, target); }, this); },
                    Qt::QueuedConnection);
            });
}

// Accepting, rejecting and closing the dialog all end here, so the selected item is stored
// whatever the result.
void TKivCollectionEditForm::done(int result)
{
    ui::guarded([this] { m_editor.PanelLeft(); }, this);
    QDialog::done(result);
}

// ---------------------------------------------------------------------------

TKivCollectionEditor::TKivCollectionEditor(PanelClass panelClass)
    : m_panelClass(std::move(panelClass))
{}

TKivCollectionEditor::~TKivCollectionEditor() = default;

// The defaults do nothing and report no items. The click handlers check the count after each
// operation, so one that is not overridden leaves the list as it was.
void TKivCollectionEditor::GetCaption(QString &) {}
int TKivCollectionEditor::GetCount()
{
    return 0;
}
void TKivCollectionEditor::GetItemName(int, QString &) {}
void TKivCollectionEditor::ShowItem(int) {}
void TKivCollectionEditor::StoreItem(int) {}
void TKivCollectionEditor::AddItem() {}
void TKivCollectionEditor::DeleteItem(int) {}
void TKivCollectionEditor::ClearItems() {}
void TKivCollectionEditor::BindPanel() {}
void TKivCollectionEditor::MoveItem(int, int) {}

// A second call while the window exists returns the same window without refilling it.
TKivCollectionEditForm *TKivCollectionEditor::Open()
{
    if (m_window)
        return m_window.get();
    m_window = std::make_unique<TKivCollectionEditForm>(*this);
    QString caption;
    GetCaption(caption);
    m_window->setWindowTitle(caption);
    if (m_panelClass) {
        // The factory must return a widget, as its size hint is read next. The scroll area takes
        // ownership, and m_panel becomes null when the window is freed. BindPanel has to come
        // before the first ShowItem.
        m_panel = m_panelClass(m_window->ItemArea);
        m_window->ItemArea->setWidget(m_panel);
        m_window->ItemArea->setMinimumWidth(m_panel->sizeHint().width() + 10);
        m_window->ItemArea->setMinimumHeight(m_panel->sizeHint().height());
        m_panel->show();
        BindPanel();
    }
    fillList();
    if (GetCount() > 0) {
        // Selected with signals muted, then shown directly; otherwise the item would be shown
        // twice.
        m_filling = true;
        m_window->List->setCurrentRow(0);
        m_filling = false;
        ShowItem(0);
    }
    return m_window.get();
}

void TKivCollectionEditor::Close()
{
    if (!m_window)
        return;
    // Must precede the reset, because the selected index is read from the window's list.
    PanelLeft();
    m_window.reset();
}

void TKivCollectionEditor::Execute()
{
    Open()->exec();
    // Nothing is stored here: the form's done() did that before exec() returned.
    m_window.reset();
}

int TKivCollectionEditor::GetSelectedIndex() const
{
    return m_window ? m_window->List->currentRow() : -1;
}

QString TKivCollectionEditor::lineText(int index)
{
    QString name;
    GetItemName(index, name);
    return QString::number(index) + QStringLiteral(": ") + name;
}

void TKivCollectionEditor::updateArea()
{
    if (m_window)
        m_window->ItemArea->setVisible(GetCount() > 0);
}

// Needs an open window. Clearing drops the current row, so the callers select one afterwards.
void TKivCollectionEditor::fillList()
{
    m_filling = true;
    m_window->List->clear();
    for (int i = 0; i < GetCount(); ++i)
        m_window->List->addItem(lineText(i));
    m_filling = false;
    updateArea();
}

// The previous item is stored first because ShowItem reuses the same panel for the new one. Its
// line is rewritten as the edit may have changed its name.
void TKivCollectionEditor::SelectLine(int line, int previous)
{
    if (previous >= 0 && previous < GetCount() && previous != line) {
        StoreItem(previous);
        if (QListWidgetItem *item = m_window->List->item(previous))
            item->setText(lineText(previous));
    }
    if (line >= 0 && line < GetCount())
        ShowItem(line);
}

void TKivCollectionEditor::AddClick()
{
    const int selected = GetSelectedIndex();
    // The muted selection change below does not reach SelectLine, so the edits of the current item
    // are stored here.
    if (selected >= 0) {
        StoreItem(selected);
        m_window->List->item(selected)->setText(lineText(selected));
    }
    const int before = GetCount();
    AddItem();
    // AddItem may add nothing, and then the list stays. A new item is expected at the end of the
    // collection.
    if (GetCount() > before) {
        m_filling = true;
        m_window->List->addItem(lineText(GetCount() - 1));
        m_window->List->setCurrentRow(GetCount() - 1);
        m_filling = false;
        ShowItem(GetCount() - 1);
    }
    updateArea();
}

void TKivCollectionEditor::DeleteClick()
{
    const int selected = GetSelectedIndex();
    if (selected < 0)
        return;
    const int before = GetCount();
    DeleteItem(selected);
    if (GetCount() < before) {
        m_filling = true;
        // takeItem gives the line to the caller, who must delete it.
        delete m_window->List->takeItem(selected);
        // The following item is selected, or the new last one: deleting row 2 of 3 leaves 2 lines
        // and selects 1. Deleting the sole line gives -1, and nothing is shown.
        const int next = std::min(selected, m_window->List->count() - 1);
        m_window->List->setCurrentRow(next);
        m_filling = false;
        if (next >= 0)
            ShowItem(next);
    }
    updateArea();
}

void TKivCollectionEditor::ClearClick()
{
    ClearItems();
    // The lines go only when the collection is really empty, so a refused clearing keeps them.
    if (GetCount() == 0) {
        m_filling = true;
        m_window->List->clear();
        m_filling = false;
    }
    updateArea();
}

// The call arrives queued, so the window and the indexes are checked again. A target out of range
// means the last place. All lines are rebuilt because a move renumbers the items between: moving 1
// to 3 also changes 2 and 3.
void TKivCollectionEditor::DropLine(int dragged, int target)
{
    if (!m_window || dragged < 0 || dragged >= GetCount())
        return;
    if (target < 0 || target >= GetCount())
        target = GetCount() - 1;
    MoveItem(dragged, target);
    fillList();
    m_filling = true;
    m_window->List->setCurrentRow(target);
    m_filling = false;
    ShowItem(target);
}

// Without a window or a selection the index is -1 and nothing is stored.
void TKivCollectionEditor::PanelLeft()
{
    const int selected = GetSelectedIndex();
    if (selected < 0 || selected >= GetCount())
        return;
    StoreItem(selected);
    if (QListWidgetItem *item = m_window->List->item(selected))
        item->setText(lineText(selected));
}

} // namespace controls
