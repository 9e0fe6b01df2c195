/*
 * Edits the grid's columns through a list on the left and pages of properties on the right. The
 * form works on m_columns, its own copy, and hands the whole vector to the grid after each change,
 * so there is no cancel. A property edit runs through leaveControl or a click handler into apply;
 * adding, deleting and moving change the vector, then rebuild the list with fillList. Both routes
 * end in showColumn, which fills the controls from the selected column. m_showing is set while the
 * form writes to its own controls, so that the resulting signals are not taken for user input.
 */
#include "controls/kiv_db_columns_edit_form.h"

#include "controls/kiv_db_grid.h"
#include "controls/ob_context.h"
#include "platform/data/data_set.h"
#include "platform/data/field.h"
#include "platform/data/field_type.h"
#include "platform/rtl/errors.h"
#include "platform/rtl/number_parsing.h"
#include "platform/ui/guarded.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace controls {

namespace {

// A grid without a data set gives an empty list; the field boxes are editable, so names can still
// be typed.
QStringList fieldNamesOf(const TKivDBGrid &grid)
{
    const data::DataSet *set = grid.dataSet();
    return set ? set->fieldNames() : QStringList();
}

QComboBox *comboBox(QWidget *parent, const char *name, bool editable)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(editable);
    return box;
}

QLineEdit *lineEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

QCheckBox *checkBox(QWidget *parent, const char *name, const QString &caption)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // In a QDialog, Enter pressed in a line edit clicks an auto-default button, so finishing a
    // value could otherwise add a column.
    b->setAutoDefault(false);
    return b;
}

// Spaces around the number are accepted. Text that is not a number throws, which leaveControl
// relies on to keep the old value.
int toInteger(const QString &text)
{
    return rtl::strToInt(text.trimmed()); // throws rtl::ConvertError
}

} // namespace

TKivDBColumnsEditForm::TKivDBColumnsEditForm(const QString &caption, TKivDBGrid &grid, QObject *owner, QWidget *parent)
    : QDialog(parent)
    , m_grid(grid)
    , m_owner(owner)
    , m_columns(grid.Columns())
{
    setObjectName(QStringLiteral("KivDBColumnsEditForm"));
    setWindowTitle(caption);
    resize(560, 360);

    auto *left = new QVBoxLayout;
    ColumnsLB = new QListWidget(this);
    ColumnsLB->setObjectName(QStringLiteral("ColumnsLB"));
    ColumnsLB->setDragDropMode(QAbstractItemView::InternalMove);
    // The list supplies the dragging, but the drop is caught in eventFilter, because the order
    // that counts is the one in m_columns.
    ColumnsLB->viewport()->installEventFilter(this);
    left->addWidget(ColumnsLB);
    auto *buttons = new QHBoxLayout;
    AddBtn = button(this, "AddBtn", QStringLiteral("Добавить"));
    DeleteBtn = button(this, "DeleteBtn", QStringLiteral("Удалить"));
    AddAllBtn = button(this, "AddAllBtn", QStringLiteral("Добавить все"));
    DeleteAllBtn = button(this, "DeleteAllBtn", QStringLiteral("Удалить все"));
    for (QPushButton *b : {AddBtn, DeleteBtn, AddAllBtn, DeleteAllBtn})
        buttons->addWidget(b);
    left->addLayout(buttons);

    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    auto *general = new QWidget(Pages);
    auto *generalForm = new QFormLayout(general);
    FieldNameCB = comboBox(general, "FieldNameCB", true);
    TitleE = lineEdit(general, "TitleE");
    WidthE = lineEdit(general, "WidthE");
    DropDownRowsE = lineEdit(general, "DropDownRowsE");
    FormatE = lineEdit(general, "FormatE");
    KindCB = comboBox(general, "KindCB", false);
    // The position in the box is cast straight to ColumnKind and back, so the items must stay in
    // the order of that enum. The alignment box below depends on ColumnAlignment in the same way.
    KindCB->addItems({QStringLiteral("Обычный"), QStringLiteral("Справочник"), QStringLiteral("Логический"),
                      QStringLiteral("Выпадающий список")});
    AlignmentCB = comboBox(general, "AlignmentCB", false);
    AlignmentCB->addItems(
        {QStringLiteral("taLeftJustify"), QStringLiteral("taRightJustify"), QStringLiteral("taCenter")});
    VisibleCB = checkBox(general, "VisibleCB", QStringLiteral("&Видимый"));
    PrintableCB = checkBox(general, "PrintableCB", QStringLiteral("&Печатаемый"));
    // No handler is connected to this box; it only displays the flag.
    ReadOnlyCB = checkBox(general, "ReadOnlyCB", QStringLiteral("Только для &чтения"));
    generalForm->addRow(QStringLiteral("Имя поля"), FieldNameCB);
    generalForm->addRow(QStringLiteral("Заголовок"), TitleE);
    generalForm->addRow(QStringLiteral("Ширина"), WidthE);
    generalForm->addRow(QStringLiteral("Выпад. рядов"), DropDownRowsE);
    generalForm->addRow(QStringLiteral("Формат"), FormatE);
    generalForm->addRow(QStringLiteral("Тип"), KindCB);
    generalForm->addRow(QStringLiteral("Выравнивание"), AlignmentCB);
    generalForm->addRow(VisibleCB);
    generalForm->addRow(PrintableCB);
    generalForm->addRow(ReadOnlyCB);
    Pages->addTab(general, QStringLiteral("Общие"));

    auto *reference = new QWidget(Pages);
    auto *referenceForm = new QFormLayout(reference);
    ReferenceE = lineEdit(reference, "ReferenceE");
    ReferenceKindE = lineEdit(reference, "ReferenceKindE");
    KeyFieldCB = comboBox(reference, "KeyFieldCB", true);
    ContextCB = comboBox(reference, "ContextCB", true);
    DirectInputCB = checkBox(reference, "DirectInputCB", QStringLiteral("&Прямой ввод"));
    NoUseCB = checkBox(reference, "NoUseCB", QStringLiteral("Не использовать"));
    referenceForm->addRow(QStringLiteral("Справочник"), ReferenceE);
    referenceForm->addRow(QStringLiteral("Тип"), ReferenceKindE);
    referenceForm->addRow(QStringLiteral("Ключ. поле"), KeyFieldCB);
    referenceForm->addRow(QStringLiteral("Контекст"), ContextCB);
    referenceForm->addRow(DirectInputCB);
    referenceForm->addRow(NoUseCB);
    Pages->addTab(reference, QStringLiteral("Справочник"));

    auto *pick = new QWidget(Pages);
    auto *pickLayout = new QVBoxLayout(pick);
    PickListM = new QPlainTextEdit(pick);
    PickListM->setObjectName(QStringLiteral("PickListM"));
    pickLayout->addWidget(PickListM);
    Pages->addTab(pick, QStringLiteral("Выпадающий список"));

    auto *main = new QHBoxLayout(this);
    main->addLayout(left, 1);
    main->addWidget(Pages, 1);

    // Opening: the contexts of the owner, the field names of the grid's data set.
    if (m_owner)
        for (const TobContext *context : m_owner->findChildren<TobContext *>())
            if (!context->objectName().isEmpty())
                ContextCB->addItem(context->objectName());
    const QStringList fields = fieldNamesOf(grid);
    // Filling an empty combo box makes its first item current, so both boxes briefly show a field
    // that may not be the column's. No handler is connected yet, and fillList at the end of the
    // constructor puts the real values in.
    FieldNameCB->addItems(fields);
    KeyFieldCB->addItems(fields);

    // Edits write on leaving: line edits when editing finishes, the combo
    // boxes' texts and the memo when the focus goes.
    for (QLineEdit *edit : {TitleE, WidthE, DropDownRowsE, FormatE, ReferenceE, ReferenceKindE})
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
            if (!m_showing)
                ui::guarded([&] { leaveControl(edit); }, this);
        });
    // QComboBox has no editingFinished signal, so the one of its inner line edit is used. The box
    // is captured instead of the line edit, because leaveControl recognises controls by the box's
    // pointer.
    for (QComboBox *box : {FieldNameCB, KeyFieldCB, ContextCB})
        connect(box->lineEdit(), &QLineEdit::editingFinished, this, [this, box] {
            if (!m_showing)
                ui::guarded([&] { leaveControl(box); }, this);
        });
    // A plain text edit does not report the end of editing either; eventFilter watches for its
    // loss of focus.
    PickListM->installEventFilter(this);
    // Builds the handler for controls that write at once. The handler keeps its own copy of write,
    // since it is called long after this constructor has returned; it changes the selected column
    // and applies it, and does nothing when no column is selected.
    const auto onClick = [this](auto &&write) {
        return [this, write] {
            if (m_showing)
                return;
            ui::guarded(
                [&] {
                    if (TKivColumnDesc *c = selected()) {
                        write(*c);
                        apply();
                    }
                },
                this);
        };
    };
    connect(KindCB, &QComboBox::activated, this,
            onClick([this](TKivColumnDesc &c) { c.Kind = static_cast<ColumnKind>(KindCB->currentIndex()); }));
    connect(AlignmentCB, &QComboBox::activated, this, onClick([this](TKivColumnDesc &c) {
                c.Alignment = static_cast<ColumnAlignment>(AlignmentCB->currentIndex());
            }));
    connect(VisibleCB, &QCheckBox::clicked, this,
            onClick([this](TKivColumnDesc &c) { c.Visible = VisibleCB->isChecked(); }));
    connect(PrintableCB, &QCheckBox::clicked, this,
            onClick([this](TKivColumnDesc &c) { c.Printable = PrintableCB->isChecked(); }));
    connect(DirectInputCB, &QCheckBox::clicked, this,
            onClick([this](TKivColumnDesc &c) { c.RefDirectInput = DirectInputCB->isChecked(); }));
    connect(NoUseCB, &QCheckBox::clicked, this,
            onClick([this](TKivColumnDesc &c) { c.RefValNoUse = NoUseCB->isChecked(); }));

    connect(AddBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { AddBtnClick(); }, this); });
    connect(DeleteBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { DeleteBtnClick(); }, this); });
    connect(AddAllBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { AddAllBtnClick(); }, this); });
    connect(DeleteAllBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { DeleteAllBtnClick(); }, this); });
    // Moving to another row only has to reload the pages. fillList raises this signal too while
    // rebuilding the list, hence the test.
    connect(ColumnsLB, &QListWidget::currentRowChanged, this, [this] {
        if (!m_showing)
            ui::guarded([this] { showColumn(); }, this);
    });

    // Row -1 means no selection, and showColumn then disables the pages.
    fillList(m_columns.empty() ? -1 : 0);
}

TKivDBColumnsEditForm::~TKivDBColumnsEditForm() = default;

// The number counts from 0. A column without a title shows its field name, and a newly added one
// with neither shows just its number and the dash.
QString TKivDBColumnsEditForm::lineText(int index) const
{
    const TKivColumnDesc &c = m_columns[size_t(index)];
    return QString::number(index) + QStringLiteral(" - ") + (c.TitleCaption.isEmpty() ? c.FieldName : c.TitleCaption);
}

// The list can briefly lag behind m_columns, for instance between an erase and fillList, so the
// row is checked against the vector: row 3 with three columns left gives -1.
int TKivDBColumnsEditForm::selectedIndex() const
{
    const int row = ColumnsLB->currentRow();
    return row >= 0 && row < int(m_columns.size()) ? row : -1;
}

// Points into m_columns, so the pointer is good only until a column is added, removed or moved.
// Fetch it again after such a change.
TKivColumnDesc *TKivDBColumnsEditForm::selected()
{
    const int i = selectedIndex();
    return i < 0 ? nullptr : &m_columns[size_t(i)];
}

void TKivDBColumnsEditForm::selectColumn(int index)
{
    ColumnsLB->setCurrentRow(index);
    // If the row is already current, setCurrentRow sends no signal, so the pages are reloaded
    // explicitly.
    showColumn();
}

void TKivDBColumnsEditForm::fillList(int select)
{
    // Clearing and refilling change the current row several times; without the flag showColumn
    // would run against a half-built list. It is called once at the end instead, after the flag is
    // lowered, because showColumn raises and lowers the flag itself.
    m_showing = true;
    ColumnsLB->clear();
    for (int i = 0; i < int(m_columns.size()); ++i)
        ColumnsLB->addItem(lineText(i));
    ColumnsLB->setCurrentRow(select);
    m_showing = false;
    showColumn();
}

// For changes within one column, when the number of rows stays the same: just the current line's
// text is renewed. Reloading the pages also shows the value as it was stored, for example a title
// without the spaces typed around it.
void TKivDBColumnsEditForm::apply()
{
    m_grid.SetColumns(m_columns);
    if (const int i = selectedIndex(); i >= 0)
        ColumnsLB->item(i)->setText(lineText(i));
    showColumn();
}

void TKivDBColumnsEditForm::showColumn()
{
    // Raised before the pages are disabled: disabling a focused control takes its focus away, and
    // that would otherwise write its text into a column.
    m_showing = true;
    const TKivColumnDesc *c = selected();
    for (int p = 0; p < Pages->count(); ++p)
        Pages->widget(p)->setEnabled(c != nullptr);
    // a column's read-only flag belongs to the form that defines the grid
    ReadOnlyCB->setEnabled(false);
    // Context names are looked up below m_owner, so without an owner there is nothing to choose
    // from.
    ContextCB->setEnabled(c && m_owner);
    // Stands in when nothing is selected, so the text fields need no null test. Numbers, combo
    // boxes and check boxes test c, so they show as blank, index -1 or unchecked and not as the
    // defaults of a new column.
    const TKivColumnDesc empty;
    const TKivColumnDesc &shown = c ? *c : empty;
    FieldNameCB->setEditText(shown.FieldName);
    TitleE->setText(shown.TitleCaption);
    WidthE->setText(c ? QString::number(shown.Width) : QString());
    DropDownRowsE->setText(c ? QString::number(shown.DropDownRows) : QString());
    FormatE->setText(shown.DisplayFormat);
    KindCB->setCurrentIndex(c ? int(shown.Kind) : -1);
    AlignmentCB->setCurrentIndex(c ? int(shown.Alignment) : -1);
    VisibleCB->setChecked(c && shown.Visible);
    PrintableCB->setChecked(c && shown.Printable);
    ReadOnlyCB->setChecked(c && shown.ReadOnly);
    ReferenceE->setText(shown.Reference);
    ReferenceKindE->setText(shown.ReferenceKind);
    KeyFieldCB->setEditText(shown.KeyFieldName);
    ContextCB->setEditText(shown.Context);
    DirectInputCB->setChecked(c && shown.RefDirectInput);
    NoUseCB->setChecked(c && shown.RefValNoUse);
    PickListM->setPlainText(shown.PickList.join(QLatin1Char('\n')));
    m_showing = false;
}

// Stores one control's value in the selected column and applies it. A null or unlisted control,
// such as a button or the list, returns without touching the grid; done depends on that, as it
// passes whatever has the focus.
void TKivDBColumnsEditForm::leaveControl(QWidget *control)
{
    TKivColumnDesc *c = selected();
    if (!c || !control)
        return;
    if (control == FieldNameCB) {
        c->FieldName = FieldNameCB->currentText().trimmed();
    } else if (control == TitleE) {
        c->TitleCaption = TitleE->text().trimmed();
    } else if (control == WidthE || control == DropDownRowsE) {
        auto *edit = static_cast<QLineEdit *>(control);
        // The conversion throws before the assignment, so with input like 12x the column keeps its
        // old number and apply is not reached. The focus goes back to the field, and the exception
        // travels on to ui::guarded in the caller.
        try {
            (control == WidthE ? c->Width : c->DropDownRows) = toInteger(edit->text());
        } catch (...) {
            edit->setFocus();
            throw;
        }
    } else if (control == FormatE) {
        c->DisplayFormat = FormatE->text();
    } else if (control == ReferenceE) {
        c->Reference = ReferenceE->text();
    } else if (control == ReferenceKindE) {
        c->ReferenceKind = ReferenceKindE->text();
    } else if (control == KeyFieldCB) {
        c->KeyFieldName = KeyFieldCB->currentText().trimmed();
    } else if (control == PickListM) {
        c->PickList = PickListM->toPlainText().split(QLatin1Char('\n'));
        // Splitting an empty text gives one empty string, not an empty list, and would leave a
        // blank entry to pick. Blank lines inside or after other text are kept.
        if (c->PickList == QStringList{QString()})
            c->PickList.clear();
    } else if (control == ContextCB) {
        const QString name = ContextCB->currentText().trimmed();
        // Three outcomes: a TobContext is stored by name, an object of another type is refused
        // with an error, and a name that is not found is stored as empty, so the box goes blank
        // when apply reloads the pages.
        QObject *found = name.isEmpty() || !m_owner ? nullptr : m_owner->findChild<QObject *>(name);
        if (found && !qobject_cast<TobContext *>(found)) {
            ContextCB->setFocus();
            throw rtl::Error(name + QStringLiteral(" is not a TobContext"));
        }
        c->Context = found ? name : QString();
    } else {
        return;
    }
    apply();
}

bool TKivDBColumnsEditForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == PickListM && event->type() == QEvent::FocusOut && !m_showing)
        ui::guarded([this] { leaveControl(PickListM); }, this);
    if (watched == ColumnsLB->viewport()) {
        // Notes which row is being dragged when the drag enters the list; the drop event itself
        // tells only the target.
        if (event->type() == QEvent::DragEnter)
            m_dragIndex = ColumnsLB->currentRow();
        if (event->type() == QEvent::Drop) {
            auto *drop = static_cast<QDropEvent *>(event);
            const QModelIndex target = ColumnsLB->indexAt(drop->position().toPoint());
            // A drop below the last row moves the column to the end.
            const int to = target.isValid() ? target.row() : int(m_columns.size()) - 1;
            const int from = m_dragIndex;
            // Reset at once, so a stale index cannot be used again; moveColumn ignores -1.
            m_dragIndex = -1;
            // After a completed move the item view would remove the dragged row itself. Reporting
            // IgnoreAction prevents that, and returning true keeps the event from the list's own
            // drop handling.
            drop->setDropAction(Qt::IgnoreAction); // the list is refilled from the columns
            drop->accept();
            ui::guarded([&] { moveColumn(from, to); }, this);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// QDialog sends accept and reject, and so Escape and the window's close button, through done, so
// the value being typed is stored on those routes as well. If storing it fails, for example on a
// bad width, ui::guarded returns false, the base class is not called and the window stays open.
void TKivDBColumnsEditForm::done(int result)
{
    // the last value typed is stored before the window goes
    if (!ui::guarded(
            [this] {
                // A combo box's inner line edit is translated to the box, the pointer leaveControl
                // compares with; other widgets are passed as they are.
                leaveControl(focusWidget() == FieldNameCB->lineEdit()  ? FieldNameCB
                             : focusWidget() == KeyFieldCB->lineEdit() ? KeyFieldCB
                             : focusWidget() == ContextCB->lineEdit()  ? ContextCB
                                                                       : focusWidget());
            },
            this))
        return;
    QDialog::done(result);
}

// The target is the position the column has afterwards: in A, B, C a move from 0 to 2 gives B, C,
// A, and from 2 to 0 gives C, A, B. Erasing first makes this work in both directions, and the last
// index is then simply the end of the shortened vector.
void TKivDBColumnsEditForm::moveColumn(int from, int to)
{
    const int count = int(m_columns.size());
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return;
    TKivColumnDesc moved = m_columns[size_t(from)];
    m_columns.erase(m_columns.begin() + from);
    m_columns.insert(m_columns.begin() + to, moved);
    m_grid.SetColumns(m_columns);
    fillList(to);
}

void TKivDBColumnsEditForm::AddBtnClick()
{
    // The new column has default properties and goes to the grid before a field is chosen; it is
    // selected so that the pages edit it next.
    m_columns.emplace_back();
    m_grid.SetColumns(m_columns);
    fillList(int(m_columns.size()) - 1);
}

void TKivDBColumnsEditForm::DeleteBtnClick()
{
    const int i = selectedIndex();
    if (i < 0)
        return;
    m_columns.erase(m_columns.begin() + i);
    m_grid.SetColumns(m_columns);
    // The selection stays at the same position, now held by the next column. Deleting the last of
    // five, index 4, selects min(4, 3) = 3.
    fillList(m_columns.empty() ? -1 : std::min(i, int(m_columns.size()) - 1));
}

void TKivDBColumnsEditForm::DeleteAllBtnClick()
{
    m_columns.clear();
    m_grid.SetColumns(m_columns);
    fillList(-1);
}

// Appends a column for each field that has none yet. Existing columns keep their place and
// settings, so pressing the button twice adds nothing the second time.
void TKivDBColumnsEditForm::AddAllBtnClick()
{
    const data::DataSet *set = m_grid.dataSet();
    if (!set)
        return;
    // A field's display width is in characters; a column's width in pixels.
    const int charWidth = m_grid.fontMetrics().averageCharWidth();
    for (int f = 0; f < set->FieldCount(); ++f) {
        const data::Field *field = set->Fields(f);
        // Names are compared without regard to case. The search also covers columns added earlier
        // in this loop, so a field name that occurs twice gets one column.
        const bool shown = std::any_of(m_columns.begin(), m_columns.end(), [&](const TKivColumnDesc &c) {
            return c.FieldName.compare(field->FieldName(), Qt::CaseInsensitive) == 0;
        });
        if (shown)
            continue;
        TKivColumnDesc c;
        c.FieldName = field->FieldName();
        c.TitleCaption = field->DisplayLabel();
        // Ten characters at an average of 7 pixels give a column 70 wide.
        c.Width = field->DisplayWidth() * charWidth;
        c.Alignment = data::isNumericType(field->DataType()) ? ColumnAlignment::Right : ColumnAlignment::Left;
        m_columns.push_back(c);
    }
    m_grid.SetColumns(m_columns);
    // The selection is read before fillList clears the list. Columns were only appended, so the
    // old row still names the same column; with no selection the first one is taken.
    fillList(selectedIndex() >= 0 ? selectedIndex() : (m_columns.empty() ? -1 : 0));
}

void ShowColumnsEditor(const QString &Caption, TKivDBGrid &Grid, QObject *Owner)
{
    TKivDBColumnsEditForm form(Caption, Grid, Owner, Grid.window());
    // The result is ignored: the grid has received each change already, however the form is
    // closed.
    form.exec();
}

} // namespace controls
