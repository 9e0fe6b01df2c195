/*
 * Lets the user edit a query's conditions as rows of a scratch data set shown in a grid. Init
 * fills the rows from the conditions and from the other fields the query's grids show; handlers on
 * the data set keep the labels the user picks in step with the keys behind them. Both ways of
 * confirming go through finish, which commits the open cell, checks the rows and only then
 * replaces the conditions. The flags m_initialising and m_syncing tell those handlers when the
 * form itself is writing, so code that fills rows must raise them and lower them again on failure
 * too.
 */
#include "controls/forms/kiv_filter_edit_form.h"

#include "controls/forms/kiv_filter_edit.h"
#include "controls/kiv_conditions.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "platform/data/data_set_model.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/field_type.h"
#include "platform/data/mem_data_set.h"
#include "platform/rtl/date_parsing.h"
#include "platform/rtl/errors.h"
#include "platform/rtl/number_parsing.h"
#include "platform/ui/guarded.h"

#include <QAbstractButton>
#include <QAbstractItemDelegate>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QVBoxLayout>

namespace controls {

namespace {

// Operator numbers are positions in the list ListOperators fills, as Init numbers the rows of
// KindQ by them. A change in that list's order must be carried over to these two.
constexpr int kindEqual = 0;
constexpr int kindContains = 6;

data::Field *addField(data::DataSet &set, const char *name, data::FieldType type, int size = 0)
{
    return set.AddField(QString::fromLatin1(name), type, data::FieldKind::Data, size);
}

TKivColumnDesc column(const char *field, const QString &title, int width, ColumnKind kind = ColumnKind::Simple)
{
    TKivColumnDesc c;
    c.FieldName = QString::fromLatin1(field);
    c.TitleCaption = title;
    c.Width = width;
    c.Kind = kind;
    return c;
}

bool isNumber(const QString &text)
{
    // The program's own number format is tried first, the C locale second, so either decimal
    // separator can pass.
    if (rtl::tryStrToFloat(text))
        return true;
    bool ok = false;
    QLocale::c().toDouble(text, &ok); // "1.5" also where the separator is a comma
    return ok;
}

// Builds the text of a refused value: the label "Оклад" with the numeric tail gives: Поле "Оклад"
// должно быть числовым!!! The tail is read as UTF-8 because it holds Cyrillic letters.
QString fieldMessage(const QString &label, const char *tail)
{
    return QStringLiteral("Поле \"") + label + QStringLiteral("\" ") + QString::fromUtf8(tail);
}

} // namespace

TKivFilterEditForm::TKivFilterEditForm(QWidget *parent)
    : TViewForm(parent)
{
    setObjectName(QStringLiteral("KivFilterEditForm"));
    setWindowTitle(QStringLiteral("Фильтр"));
    resize(520, 320);
    CloseBtn->setToolTip(QStringLiteral("Выйти без сохранения изменений"));

    // Scratch rows that live only in this window: nothing here reaches the
    // database.
    FieldsQ = new data::MemDataSet(this);
    FieldsQ->setObjectName(QStringLiteral("FieldsQ"));
    addField(*FieldsQ, "FIELDNAME", data::FieldType::String, 100);
    addField(*FieldsQ, "FIELDLABEL", data::FieldType::String, 100);
    addField(*FieldsQ, "USED", data::FieldType::Integer);
    KindQ = new data::MemDataSet(this);
    KindQ->setObjectName(QStringLiteral("KindQ"));
    addField(*KindQ, "KIND", data::FieldType::Integer);
    addField(*KindQ, "KINDLABEL", data::FieldType::String, 40);
    ListQ = new data::MemDataSet(this);
    ListQ->setObjectName(QStringLiteral("ListQ"));
    // appendRow passes its values by position, so the order in which the fields of ListQ are added
    // here must match the list there.
    addField(*ListQ, "FIELDNAME", data::FieldType::String, 100);
    addField(*ListQ, "KIND", data::FieldType::Integer);
    // The value edits one line: the conditions keep it as one text.
    addField(*ListQ, "VAL", data::FieldType::String, 255);
    addField(*ListQ, "USE", data::FieldType::Integer);
    addField(*ListQ, "CONSIDERCASE", data::FieldType::Integer);
    // The labels are chosen from lists in the grid and keep their keys in
    // step (a look-up field could show them but not be chosen from).
    addField(*ListQ, "FIELDLABEL", data::FieldType::String, 100);
    addField(*ListQ, "KINDLABEL", data::FieldType::String, 40);

    // Rows come into being only while appendRow or InsertBtnClick holds the flag up; an insert
    // started in any other way, such as by a key in the grid, is refused without a message.
    ListQ->BeforeInsert = [this](data::DataSet &) {
        if (!m_initialising)
            data::abortSilently();
    };
    // No row can be deleted; a condition is dropped by clearing its USE mark before applying.
    ListQ->BeforeDelete = [](data::DataSet &) { data::abortSilently(); };
    ListQ->OnNewRecord = [](data::DataSet &set) {
        set.FieldByName(QStringLiteral("KIND"))->setAsInteger(kindEqual);
        set.FieldByName(QStringLiteral("VAL"))->setAsString(QString());
        set.FieldByName(QStringLiteral("USE"))->setAsInteger(0);
        set.FieldByName(QStringLiteral("CONSIDERCASE"))->setAsInteger(0);
    };
    // A row without a field cannot be posted. The cursor goes to the field's label, and the abort
    // also stops whatever asked for the post, so applying with such a row being edited leaves the
    // window open.
    ListQ->BeforePost = [this](data::DataSet &set) {
        if (set.FieldByName(QStringLiteral("FIELDNAME"))->AsString().isEmpty()) {
            focusColumn(QStringLiteral("FIELDLABEL"));
            data::abortSilently();
        }
    };
    // Typing a value ticks the row's USE mark. Emptying the value leaves the mark as it is, so a
    // row can be used with an empty text.
    ListQ->FieldByName(QStringLiteral("VAL"))->setOnChange([this](data::Field &f) {
        if (m_syncing)
            return;
        if (!f.AsString().isEmpty())
            ListQ->FieldByName(QStringLiteral("USE"))->setAsInteger(1);
    });
    ListQ->FieldByName(QStringLiteral("FIELDLABEL"))->setOnChange([this](data::Field &f) {
        if (m_syncing)
            return;
        // The two lists run in parallel, so the label's position finds the field name. A label
        // that is not in the list empties FIELDNAME, which BeforePost then refuses.
        const int i = m_fieldLabels.indexOf(f.AsString());
        ListQ->FieldByName(QStringLiteral("FIELDNAME"))->setAsString(i >= 0 ? m_fieldNames.at(i) : QString());
    });
    ListQ->FieldByName(QStringLiteral("KINDLABEL"))->setOnChange([this](data::Field &f) {
        if (m_syncing)
            return;
        // The label's position in the list is the operator's number; an unknown label falls back
        // to equality.
        const int i = m_kindLabels.indexOf(f.AsString());
        ListQ->FieldByName(QStringLiteral("KIND"))->setAsInteger(i >= 0 ? i : kindEqual);
    });

    ListG = new TKivDBGrid(this);
    ListG->setObjectName(QStringLiteral("ListG"));
    setCentralWidget(ListG);

    OKBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("OKBtn"), QStringLiteral("Установить фильтр"),
                            QStringLiteral("Save"));
    ApplyBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("ApplyBtn"), QStringLiteral("Применить фильтр"),
                               QStringLiteral("Confirm"));
    ClearBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("ClearBtn"), QStringLiteral("Очистить фильтр"),
                               QStringLiteral("DeleteAll"));
    InsertBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("InsertBtn"), QStringLiteral("Добавить условие"),
                                QStringLiteral("inserT"));
    FilterMI = menuBar()->addMenu(QStringLiteral("Фильтр"));
    FilterMI->setObjectName(QStringLiteral("FilterMI"));
    // Gives a tool button and a menu item the same handler, each run inside ui::guarded. The part
    // of a caption after the tab is only shown as the key hint; the keys themselves are handled in
    // KeyDown.
    const auto wire = [this](QAbstractButton *button, const QString &caption, void (TKivFilterEditForm::*click)()) {
        addSpeedButton(button);
        connect(button, &QAbstractButton::clicked, this,
                [this, click] { ui::guarded([&] { (this->*click)(); }, this); });
        QAction *item = FilterMI->addAction(caption);
        connect(item, &QAction::triggered, this, [this, click] { ui::guarded([&] { (this->*click)(); }, this); });
    };
    wire(OKBtn, QStringLiteral("Установить фильтр\tCtrl+Enter"), &TKivFilterEditForm::OKBtnClick);
    wire(ApplyBtn, QStringLiteral("Применить фильтр\tEnter"), &TKivFilterEditForm::ApplyBtnClick);
    wire(ClearBtn, QStringLiteral("Очистить фильтр"), &TKivFilterEditForm::ClearBtnClick);
    wire(InsertBtn, QStringLiteral("Добавить условие"), &TKivFilterEditForm::InsertBtnClick);
}

TKivFilterEditForm::~TKivFilterEditForm()
{
    // the grid lets go of its rows before they go (children die in creation order)
    ListG->setDataSet(nullptr);
}

// The form works only with its own kind of view, since the conditions and the switch are kept
// there. Any other view, or none, ends in an exception instead of a null reference.
TKivFilterEdit &TKivFilterEditForm::filterView() const
{
    auto *view = dynamic_cast<TKivFilterEdit *>(View());
    if (!view)
        throw rtl::Error(QStringLiteral("Окно фильтра открыто без условий"));
    return *view;
}

TKivConditions &TKivFilterEditForm::conditions() const
{
    return filterView().Conditions();
}

// True only for a field the query knows that is neither a number nor a date. Without a query or
// with an unknown field the answer is false, so such a row starts with equality rather than
// "contains".
bool TKivFilterEditForm::isTextField(const QString &name) const
{
    const TKivQuery *query = conditions().Query();
    const data::Field *field = query ? query->FindField(name) : nullptr;
    return field && !data::isNumericType(field->DataType()) && !data::isDateTimeType(field->DataType());
}

// One grid of the query that shows the field is enough. Without a query no field counts as shown,
// and the window then starts with the rows of the existing conditions alone.
bool TKivFilterEditForm::shownByGrid(const QString &name) const
{
    const TKivQuery *query = conditions().Query();
    if (!query)
        return false;
    for (const TKivDBGrid *grid : query->Grids()) {
        if (grid->Columns().empty()) {
            // a grid without descriptions shows every visible field
            if (const data::Field *field = query->FindField(name); field && field->Visible())
                return true;
        } else if (grid->IndexOfField(name, true) >= 0) {
            return true;
        }
    }
    return false;
}

// Adds a finished row with both flags up. m_initialising lets the insert past BeforeInsert;
// m_syncing keeps the change handlers from rewriting what is passed in. Without it an unused row
// with a value would be ticked, and a name absent from m_fieldNames, shown as its own label, would
// have its FIELDNAME emptied and be refused on posting.
void TKivFilterEditForm::appendRow(const QString &name, int kind, bool considerCase, bool use, const QString &value)
{
    const int labelIndex = m_fieldNames.indexOf(name);
    m_initialising = true;
    m_syncing = true;
    try {
        // value() gives an empty label for an operator number outside the list, where at() would
        // not allow it.
        ListQ->AppendRecord({name, kind, value, use ? 1 : 0, considerCase ? 1 : 0,
                             labelIndex >= 0 ? m_fieldLabels.at(labelIndex) : name, m_kindLabels.value(kind)});
    } catch (...) {
        m_initialising = m_syncing = false;
        throw;
    }
    m_initialising = m_syncing = false;
}

// Fills the window in two passes: first one row per condition, ticked, then the unused fields that
// a grid shows. With fields A, B and C, a condition on B and a grid showing A and B, the rows are
// B and then A; C can still be added with InsertBtnClick. The label lists must be loaded before
// the first appendRow, which looks its labels up in them.
void TKivFilterEditForm::Init(bool SelectMode, bool &Cancel)
{
    TViewForm::Init(SelectMode, Cancel);
    TKivConditions &conds = conditions();
    for (data::MemDataSet *set : {FieldsQ, KindQ, ListQ})
        set->Open();
    conds.ListFields(m_fieldNames, m_fieldLabels);
    for (int i = 0; i < m_fieldNames.size(); ++i)
        FieldsQ->AppendRecord({m_fieldNames.at(i), m_fieldLabels.at(i), 0});
    TKivConditions::ListOperators(m_kindLabels);
    for (int i = 0; i < m_kindLabels.size(); ++i)
        KindQ->AppendRecord({i, m_kindLabels.at(i)});

    for (int i = 0; i < conds.Count(); ++i) {
        const TKivCondition &c = *conds.GetItem(i);
        appendRow(c.FieldName(), c.Kind(), c.ConsiderCase(), true, c.Value());
        // Marks the field as taken, so the second pass does not list it again. Two conditions on
        // one field still give two rows, as both come from this pass.
        if (FieldsQ->Locate(QStringLiteral("FIELDNAME"), c.FieldName())) {
            FieldsQ->Edit();
            FieldsQ->FieldByName(QStringLiteral("USED"))->setAsInteger(1);
            FieldsQ->Post();
        }
    }
    for (FieldsQ->First(); !FieldsQ->Eof(); FieldsQ->Next()) {
        const QString name = FieldsQ->FieldByName(QStringLiteral("FIELDNAME"))->AsString();
        // A text field starts with "contains", other fields with equality; ClearBtnClick restores
        // the same defaults.
        if (FieldsQ->FieldByName(QStringLiteral("USED"))->AsInteger() == 0 && shownByGrid(name))
            appendRow(name, isTextField(name) ? kindContains : kindEqual, false, false, QString());
    }

    // Only the labels are shown, not FIELDNAME and KIND behind them. The pick lists below are
    // assigned by position, so the first two entries must stay the field and the operator.
    std::vector<TKivColumnDesc> columns{
        column("FIELDLABEL", QStringLiteral("Поле"), 150, ColumnKind::PickList),
        column("KINDLABEL", QStringLiteral("Условие"), 110, ColumnKind::PickList),
        column("VAL", QStringLiteral("Значение"), 150),
        column("USE", QStringLiteral("Исп."), 40, ColumnKind::Boolean),
        column("CONSIDERCASE", QStringLiteral("Регистр"), 50, ColumnKind::Boolean),
    };
    columns[0].PickList = m_fieldLabels;
    columns[1].PickList = m_kindLabels;
    // The drop-down is as long as the list, so the operators are shown without scrolling.
    columns[1].DropDownRows = static_cast<int>(m_kindLabels.size());
    // The grid is attached once the rows are complete, and the cursor goes back to the first row
    // after the appends moved it to the end.
    ListG->setDataSet(ListQ);
    ListG->SetColumns(columns);
    ListQ->First();
}

void TKivFilterEditForm::showEvent(QShowEvent *event)
{
    TViewForm::showEvent(event);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // The frame, not the bare window, is centred, so the title bar and borders count. This is
        // repeated each time the window is shown.
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    ListG->setFocus();
    if (!ListQ->IsEmpty())
        focusValue();
}

// Moves only the column; the row stays the current one of ListQ. Before Init attaches the data set
// the grid may have no model, and the call then does nothing.
void TKivFilterEditForm::focusColumn(const QString &field)
{
    if (data::DataSetModel *model = ListG->dataModel())
        ListG->setSelectedColumn(model->columnOf(ListQ->FieldByName(field)));
}

void TKivFilterEditForm::focusValue()
{
    focusColumn(QStringLiteral("VAL"));
}

void TKivFilterEditForm::commitCellEditor()
{
    // A value still in the cell editor belongs to the rows being applied.
    QWidget *editor = focusWidget();
    // A focused child of the grid, other than the grid itself, is taken for the open cell editor.
    if (editor && editor != ListG && ListG->isAncestorOf(editor)) {
        QAbstractItemDelegate *delegate = ListG->itemDelegate();
        // The commit has to come before the close, since closing an editor does not write its
        // value. NoHint keeps the view from opening the next cell.
        emit delegate->commitData(editor);
        emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
        ListG->setFocus();
    }
}

// Setting Key to 0 marks the key as used up. Control is tested first, so Ctrl+Shift+Enter also
// counts as Ctrl+Enter, while Shift+Enter and Alt+Enter go on to the base class.
void TKivFilterEditForm::KeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
        if (Shift & Qt::ControlModifier) {
            Key = 0;
            OKBtnClick();
            return;
        }
        if (!(Shift & (Qt::ShiftModifier | Qt::AltModifier))) {
            Key = 0;
            ApplyBtnClick();
            return;
        }
    }
    if (Key == Qt::Key_Escape) {
        QWidget *editor = focusWidget();
        if (editor && editor != ListG && ListG->isAncestorOf(editor))
            return; // the grid gives up the cell being typed into
        Key = 0;
        close(); // a modal window closed so is cancelled
        return;
    }
    TViewForm::KeyDown(Key, Shift);
}

// The order matters: the open cell is written to its row first, then the rows are checked and
// applied, and the modal result comes last. If ApplyConditions throws, the result is not set and
// the window stays open for a correction.
void TKivFilterEditForm::finish(bool switchOn)
{
    commitCellEditor();
    filterView().setSwitchOn(switchOn);
    ApplyConditions();
    setModalResult(1);
}

void TKivFilterEditForm::ApplyBtnClick()
{
    finish(true);
}

void TKivFilterEditForm::OKBtnClick()
{
    finish(false);
}

void TKivFilterEditForm::ApplyConditions()
{
    // The row being edited has to be posted before the loop moves the cursor; the post runs
    // BeforePost and may abort here.
    if (ListQ->isEditing())
        ListQ->Post();
    const TKivQuery *query = conditions().Query();
    // A checked copy of one used row, so that the second step needs neither the data set nor the
    // field types.
    struct Row
    {
        QString name;
        int kind;
        bool considerCase;
        QString value;
        bool numeric;
        bool dateTime;
    };
    std::vector<Row> rows;
    // Every used row is checked before any reaches the conditions: a bad
    // value must not leave half of the rows in force.
    for (ListQ->First(); !ListQ->Eof(); ListQ->Next()) {
        if (ListQ->FieldByName(QStringLiteral("USE"))->AsInteger() != 1)
            continue;
        Row row{ListQ->FieldByName(QStringLiteral("FIELDNAME"))->AsString(),
                ListQ->FieldByName(QStringLiteral("KIND"))->AsInteger(),
                ListQ->FieldByName(QStringLiteral("CONSIDERCASE"))->AsInteger() == 1,
                ListQ->FieldByName(QStringLiteral("VAL"))->AsString(),
                false,
                false};
        // A field the query does not know goes unchecked, and its row is stored with both type
        // flags off.
        const data::Field *field = query ? query->FindField(row.name) : nullptr;
        const QString label = ListQ->FieldByName(QStringLiteral("FIELDLABEL"))->AsString();
        if (field && data::isNumericType(field->DataType())) {
            row.numeric = true;
            // A numeric value may be a list: "1, 2.5" is split at the comma and each trimmed part
            // is tested. One part that is not a number refuses the whole row.
            for (const QString &item : row.value.split(QLatin1Char(',')))
                if (!isNumber(item.trimmed())) {
                    // The loop has made the offending row current, so choosing the value column is
                    // enough to put the cursor on the bad value.
                    focusValue();
                    throw rtl::Error(fieldMessage(label, "должно быть числовым!!!"));
                }
        } else if (field && data::isDateTimeType(field->DataType())) {
            row.dateTime = true;
            if (!rtl::tryStrToDate(row.value.trimmed())) {
                focusValue();
                throw rtl::Error(fieldMessage(label, "должно быть датой!!!"));
            }
        }
        rows.push_back(row);
    }
    TKivConditions &conds = conditions();
    // The conditions are replaced as a whole between BeginUpdate and EndUpdate. EndUpdate is
    // called on the failing path too, so the pair stays balanced.
    conds.BeginUpdate();
    try {
        conds.Clear();
        for (const Row &row : rows) {
            TKivCondition *c = conds.Add();
            c->SetFieldName(row.name);
            c->SetKind(row.kind);
            c->SetConsiderCase(row.considerCase);
            c->SetValue(row.value);
            c->SetIsNumeric(row.numeric);
            c->SetIsDateTime(row.dateTime);
        }
    } catch (...) {
        conds.EndUpdate();
        throw;
    }
    conds.EndUpdate(); // one rebuild of the query's filter
}

// Resets the rows in place and keeps the list of fields. The conditions themselves change only
// when the rows are applied afterwards.
void TKivFilterEditForm::ClearBtnClick()
{
    if (ListQ->isEditing())
        ListQ->Post();
    ListQ->DisableControls();
    // The label and its key are written side by side below, so the change handlers stay out of it.
    // The flag and the disabled controls are both restored if a step throws, or the grid would
    // stay cut off from its rows.
    m_syncing = true;
    try {
        for (ListQ->First(); !ListQ->Eof(); ListQ->Next()) {
            const int kind =
                isTextField(ListQ->FieldByName(QStringLiteral("FIELDNAME"))->AsString()) ? kindContains : kindEqual;
            ListQ->Edit();
            ListQ->FieldByName(QStringLiteral("USE"))->setAsInteger(0);
            ListQ->FieldByName(QStringLiteral("VAL"))->setAsString(QString());
            ListQ->FieldByName(QStringLiteral("CONSIDERCASE"))->setAsInteger(0);
            ListQ->FieldByName(QStringLiteral("KIND"))->setAsInteger(kind);
            ListQ->FieldByName(QStringLiteral("KINDLABEL"))->setAsString(m_kindLabels.value(kind));
            ListQ->Post();
        }
        ListQ->First();
    } catch (...) {
        m_syncing = false;
        ListQ->EnableControls();
        throw;
    }
    m_syncing = false;
    ListQ->EnableControls();
}

// Starts an empty row and leaves it in editing, with the cursor on the field's label. It is posted
// later, by leaving the row or by applying, and only if a field was chosen.
void TKivFilterEditForm::InsertBtnClick()
{
    if (ListQ->isEditing())
        ListQ->Post();
    // The flag covers the insert alone. The change handlers must work on this row, as the user
    // fills it in by hand.
    m_initialising = true;
    try {
        ListQ->Insert();
    } catch (...) {
        m_initialising = false;
        throw;
    }
    m_initialising = false;
    // m_syncing is down here, so this write also runs the label's handler, which sets KIND from
    // the label's position.
    ListQ->FieldByName(QStringLiteral("KINDLABEL"))->setAsString(m_kindLabels.value(kindEqual));
    focusColumn(QStringLiteral("FIELDLABEL"));
    ListG->setFocus();
}

} // namespace controls
