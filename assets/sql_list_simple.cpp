/*
 * Shows the result of an SQL statement in a ready-made grid window where rows can be edited,
 * printed or selected. The list object owns the query, the column descriptions and the settings;
 * the form exists during one showing and works on the list's query. Query() brings the dataset in
 * line with the public settings, and bindEvents places the list's rules into the dataset's events,
 * so the navigator, the buttons and the keyboard all pass through them. Changes are cached and
 * sent to the database on Save, or after each post or delete with AutoCommit. Opening the query
 * recomputes the totals shown in the footer.
 */
#include "assets/sql_list_simple.h"

#include "controls/grid_layout_desc.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_print_db_grid.h"
#include "controls/ob_db_navigator.h"
#include "platform/data/data_set_model.h"
#include "platform/data/data_source.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/param.h"
#include "platform/data/query.h"
#include "platform/data/quoting.h"
#include "platform/data/update_sql.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/number_format.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

namespace assets {

namespace {

// One runner for the whole program. While it is empty showForm runs the dialog itself; once set,
// it replaces the modal loop for all lists.
TSQLListSimple::Runner &sqlListRunner()
{
    static TSQLListSimple::Runner runner;
    return runner;
}

bool sqlListIntegerType(data::FieldType type)
{
    return type == data::FieldType::SmallInt || type == data::FieldType::Integer || type == data::FieldType::BigInt;
}

// Types whose display format may be set: numbers and dates. A format given for a text column is
// not passed to its field.
bool sqlListFormatType(data::FieldType type)
{
    return sqlListIntegerType(type) || type == data::FieldType::Float || data::isDateTimeType(type);
}

// A text of blanks counts as empty, so spaces don't satisfy a required field.
bool sqlListEmpty(const data::Field &field)
{
    return field.IsNull() || field.AsString().trimmed().isEmpty();
}

} // namespace

TmColumn &TmColumns::Add()
{
    m_items.emplace_back();
    return m_items.back();
}

TmColumn &TmColumns::Add(const TmColumn &column)
{
    m_items.push_back(column);
    return m_items.back();
}

TmColumn *TmColumns::Find(const QString &FieldName)
{
    for (TmColumn &c : m_items)
        if (c.FieldName.compare(FieldName, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

const TmColumn *TmColumns::Find(const QString &FieldName) const
{
    return const_cast<TmColumns *>(this)->Find(FieldName);
}

// To is the position in the finished list. With A B C D, Move(0, 2) first leaves B C D and then
// inserts at 2, giving B C A D. Because the item is removed first, To needs no correction in
// either direction, and the last index inserts at the end.
void TmColumns::Move(int From, int To)
{
    const int n = Count();
    if (From == To || From < 0 || To < 0 || From >= n || To >= n)
        return;
    TmColumn moved = m_items[static_cast<size_t>(From)];
    m_items.erase(m_items.begin() + From);
    m_items.insert(m_items.begin() + To, moved);
}

TSQLListSimple::TSQLListSimple(QObject *owner)
    : QObject(owner)
{}

TSQLListSimple::~TSQLListSimple()
{
    // Detached first, so the query can't reach the handler or the update object while the members
    // are being destroyed, whatever their order.
    if (m_query) {
        m_query->AfterOpen = nullptr;
        m_query->setUpdateObject(nullptr);
    }
}

void TSQLListSimple::SetRunner(Runner runner)
{
    sqlListRunner() = std::move(runner);
}

void TSQLListSimple::setKeyFieldName(const QString &name)
{
    m_keyFieldName = name;
    // Without a key field there is nowhere to put a generated key. Setting a name again later
    // doesn't switch the generator back on.
    if (name.isEmpty())
        m_callGenerator = false;
}

void TSQLListSimple::setKeyGeneratorName(const QString &name)
{
    if (name.isEmpty()) {
        m_keyGeneratorName.clear();
        m_callGenerator = false;
        m_generator.reset();
        return;
    }
    // The name goes into the statement's text: an identifier only.
    m_keyGeneratorName = data::checkedIdentifier(name);
    // The prepared query has the old name in its text; dropping it makes NextKey build a new one.
    m_generator.reset();
}

// Created on first use and brought up to date on each call, so changes to SQL, EditMode or the
// update statements take effect the next time anything asks for the query.
data::Query &TSQLListSimple::Query()
{
    if (!m_query) {
        m_query = std::make_unique<data::Query>();
        m_query->setObjectName(objectName() + QStringLiteral("Q"));
        m_query->setDatabaseName(DatabaseName);
        m_query->setCachedUpdates(true);
        bindEvents();
    }
    const QString sql = SQL.join(QLatin1Char('\n'));
    // Assigned only when the text differs, as this function is called constantly, also while the
    // query is open and being edited.
    if (m_query->SQL() != sql)
        m_query->setSQL(sql);
    m_query->setRequestLive(EditMode == TSQLListEditMode::edRequestLive);
    if (EditMode == TSQLListEditMode::edUpdateSQL) {
        if (!m_update) {
            m_update = std::make_unique<data::UpdateSql>();
            m_update->setDataSet(m_query.get());
        }
        // Refreshed on each call, because the three statement lists are public and may change
        // without notice.
        m_update->setModifySQL(ModifySQL.join(QLatin1Char('\n')));
        m_update->setInsertSQL(InsertSQL.join(QLatin1Char('\n')));
        m_update->setDeleteSQL(DeleteSQL.join(QLatin1Char('\n')));
    } else if (m_update) {
        // The query lets go of the update object before it is freed, or it would keep a pointer to
        // a dead object.
        m_query->setUpdateObject(nullptr);
        m_update.reset();
    }
    return *m_query;
}

data::Param &TSQLListSimple::ParamByName(const QString &Name)
{
    return Query().ParamByName(Name);
}

// Where the owner supplies a button handler, that handler replaces the dataset's own action: it is
// called from the Before event, and abortSilently then stops the insert, edit or delete without an
// error message.
void TSQLListSimple::bindEvents()
{
    data::Query &q = *m_query;
    q.AfterOpen = [this](data::DataSet &) {
        CalcAggregates();
        // The query can also be opened with no window showing; the footer text is then just kept.
        if (m_form)
            m_form->showFooter(m_footer);
    };
    q.BeforeInsert = [this](data::DataSet &) {
        if (!NewBtnClick)
            return;
        // The key is drawn before the handler runs, so the handler can create the row under it.
        // The flag tells it whether there is a key; the 0 passed otherwise is no key.
        const std::optional<int> key = NextKey();
        NewBtnClick(*this, key.has_value(), key.value_or(0));
        if (BtnReopenOptions & roAfterBtnNew) {
            // Remembered before reopening, so Reopen looks for the new row and not for the one the
            // cursor stood on.
            if (key)
                m_rememberedKey = *key;
            Reopen();
        }
        data::abortSilently();
    };
    // Reached when no NewBtnClick is set, as the abort above ends the insert earlier; one insert
    // therefore draws one key.
    q.AfterInsert = [this](data::DataSet &ds) {
        if (const std::optional<int> key = NextKey())
            ds.FieldByName(m_keyFieldName)->setAsInteger(*key);
        // The two lists are paired by index, so a differing count would give fields the wrong
        // defaults or read past the end.
        if (FieldsDef.size() != FieldsValuesDef.size())
            throw data::Error(QStringLiteral("В компоненте ") + objectName()
                              + QStringLiteral(" кол-во строк у FieldsDef ")
                              + QStringLiteral("не совпадает с кол-м строк у FieldsValuesDef."));
        // Defaults are written after the key, so naming the key field here overrides the generated
        // value.
        for (int i = 0; i < FieldsDef.size(); ++i)
            ds.FieldByName(FieldsDef[i].trimmed())->setAsString(FieldsValuesDef[i]);
    };
    q.BeforeEdit = [this](data::DataSet &) {
        if (!EditBtnClick)
            return;
        EditBtnClick(this);
        if (BtnReopenOptions & roAfterBtnEdit)
            Reopen();
        data::abortSilently();
    };
    q.BeforePost = [this](data::DataSet &ds) {
        // Stops at the first empty required field and puts the focus on it. Names the query
        // doesn't have are skipped without complaint.
        for (const QString &line : RequeredFields) {
            const QString name = line.trimmed();
            if (name.isEmpty())
                continue;
            data::Field *f = ds.FindField(name);
            if (f && sqlListEmpty(*f)) {
                if (m_form)
                    m_form->FocusField(name);
                data::abortSilently();
            }
        }
    };
    q.BeforeDelete = [this](data::DataSet &ds) {
        if (DeleteBtnClick) {
            DeleteBtnClick(this);
            if ((BtnReopenOptions & roAfterBtnDelete) && !m_keyFieldName.trimmed().isEmpty()) {
                // The following row's key is taken while the old rows are still loaded. On the
                // last row Next stays put, so the deleted key is remembered and the later search
                // finds nothing.
                ds.Next();
                if (data::Field *f = ds.FindField(m_keyFieldName))
                    m_rememberedKey = f->Value();
                Reopen();
            }
            data::abortSilently();
        }
        // Asked here because the navigator's own confirmation is switched off in the form.
        const QString caption = QStringLiteral("Удаление");
        if (ui::DialogService::instance().MessageBox(caption, QStringLiteral("Удалить?"), ui::MessageKind::Confirmation,
                                                     {ui::Button::Yes, ui::Button::No})
            != ui::Button::Yes)
            data::abortSilently();
    };
    q.AfterPost = [this](data::DataSet &) { applyIfAuto(); };
    q.AfterDelete = [this](data::DataSet &) { applyIfAuto(); };
}

void TSQLListSimple::applyIfAuto()
{
    if (!AutoCommit || !m_query->CachedUpdates())
        return;
    // If applying fails, the exception skips CommitUpdates, so the cached changes are not marked
    // as saved.
    m_query->ApplyUpdates();
    m_query->CommitUpdates();
    if (ReOpenOnSave)
        Reopen();
}

// Gives a key only when the generator is switched on and both the key field and the generator are
// named; otherwise the caller has to manage without one.
std::optional<int> TSQLListSimple::NextKey()
{
    if (!m_callGenerator || m_keyFieldName.isEmpty() || m_keyGeneratorName.isEmpty())
        return std::nullopt;
    if (!m_generator) {
        m_generator = std::make_unique<data::Query>();
        m_generator->setDatabaseName(DatabaseName);
        // Kept once the key is handed out, whatever becomes of the row.
        m_generator->setCommitsApart(true);
        m_generator->setSQL(QStringLiteral("select gen_id(") + m_keyGeneratorName
                            + QStringLiteral(",1) from rdb$database"));
    }
    // Each opening runs gen_id again and uses up a number: with the generator at 41 this returns
    // 42, and the next call 43.
    m_generator->Close();
    m_generator->Open();
    const int key = m_generator->Fields(0)->AsInteger();
    m_generator->Close();
    return key;
}

// Totals the listed numeric fields over all rows. It relies on m_query and doesn't create it, so
// the query must exist; the AfterOpen handler guarantees that.
QString TSQLListSimple::CalcAggregates()
{
    m_footer.clear();
    data::Query &q = *m_query;
    std::vector<data::Field *> counted;
    for (const QString &line : AgregateFields) {
        data::Field *f = q.FindField(line.trimmed());
        // Missing fields and fields that aren't numeric are left out of the totals.
        if (f && (sqlListIntegerType(f->DataType()) || f->DataType() == data::FieldType::Float))
            counted.push_back(f);
    }
    // The footer stays an empty string, which makes the form hide its status bar.
    if (counted.empty())
        return m_footer;
    // Whole numbers are summed apart in 64 bits, so large sums don't pick up the rounding of a
    // double.
    std::vector<qlonglong> ints(counted.size(), 0);
    std::vector<double> floats(counted.size(), 0);
    // The grid is cut off during the walk, or it would scroll through the whole result.
    q.DisableControls();
    q.First();
    while (!q.Eof()) {
        for (size_t i = 0; i < counted.size(); ++i) {
            if (sqlListIntegerType(counted[i]->DataType()))
                ints[i] += counted[i]->AsLargeInt();
            else
                floats[i] += counted[i]->AsFloat();
        }
        q.Next();
    }
    // The walk leaves the cursor on the first row, so whoever wants another row must locate it
    // after opening, as Reopen does.
    q.First();
    q.EnableControls();
    for (size_t i = 0; i < counted.size(); ++i) {
        data::Field *f = counted[i];
        const TmColumn *column = Columns.Find(f->FieldName());
        // A column description's label and format come first; the field's own name and format
        // stand in when these are empty.
        const QString label = column && !column->DisplayLabel.isEmpty() ? column->DisplayLabel : f->FieldName();
        const QString format = column && !column->DisplayFormat.isEmpty() ? column->DisplayFormat : f->DisplayFormat();
        const bool integer = sqlListIntegerType(f->DataType());
        const double value = integer ? static_cast<double>(ints[i]) : floats[i];
        // The footer's figures are written with a point, whatever the
        // program's separator, as the printed list repeats them.
        rtl::FormatSettings settings = rtl::formatSettings();
        settings.decimalSeparator = QLatin1Char('.');
        QString text;
        if (!format.isEmpty())
            text = rtl::formatFloat(format, value, settings);
        else
            text = integer ? QString::number(ints[i]) : rtl::floatToStr(value, settings);
        // Each part starts with a blank, so a field labelled Сумма with a total of 12.5 gives
        // "Всего:  Сумма=12.5", with two blanks after the colon.
        m_footer += QLatin1Char(' ') + label + QLatin1Char('=') + text;
    }
    m_footer = QStringLiteral("Всего: ") + m_footer;
    return m_footer;
}

// Reads the rows again and returns to the same record. A key remembered by the insert or delete
// handler takes precedence over the current row's key.
void TSQLListSimple::Reopen()
{
    data::Query &q = Query();
    if (!m_keyFieldName.isEmpty() && q.Active() && !m_rememberedKey.isValid() && !q.IsEmpty())
        if (data::Field *f = q.FindField(m_keyFieldName))
            m_rememberedKey = f->Value();
    // Display formats are saved by field name, since opening again may build new field objects
    // without them.
    QHash<QString, QString> formats;
    for (int i = 0; i < q.FieldCount(); ++i)
        formats.insert(q.Fields(i)->FieldName(), q.Fields(i)->DisplayFormat());
    const QVariant key = m_rememberedKey;
    // Cleared before opening, so a failed opening doesn't leave an old key to steer the next one.
    m_rememberedKey = QVariant();
    q.Close();
    q.Open();
    for (int i = 0; i < q.FieldCount(); ++i)
        if (auto it = formats.constFind(q.Fields(i)->FieldName()); it != formats.constEnd())
            q.Fields(i)->setDisplayFormat(*it);
    // Must follow Open, whose AfterOpen totals put the cursor on the first row. A key that is gone
    // leaves it there.
    if (key.isValid() && !m_keyFieldName.isEmpty() && q.FindField(m_keyFieldName))
        q.Locate(m_keyFieldName, key);
}

void TSQLListSimple::Show()
{
    showForm(false);
}

bool TSQLListSimple::Select()
{
    return showForm(true);
}

bool TSQLListSimple::showForm(bool select)
{
    m_ok = false;
    auto form = std::make_unique<TSQLListSimpleForm>(*this, QApplication::activeWindow());
    // Set before prepareForm, because the opening done there already reports the footer to the
    // form.
    m_form = form.get();
    form->SelectBtn->setVisible(select);
    form->SelectBtn->setDefault(select);
    int result = QDialog::Rejected;
    try {
        prepareForm(*form);
        result = sqlListRunner() ? sqlListRunner()(*form) : form->exec();
    } catch (...) {
        // The form is destroyed as the exception leaves; a pointer left behind would be used at
        // the next AfterOpen.
        m_form = nullptr;
        throw;
    }
    // The widths the user gave stay for the next showing.
    const auto &columns = form->Grid->Columns();
    // Matched by position up to the shorter list; the form's sectionMoved handler keeps the list's
    // columns in the order the user dragged them into.
    for (int i = 0; i < Columns.Count() && i < static_cast<int>(columns.size()); ++i)
        Columns[i].DisplayWidth = columns[static_cast<size_t>(i)].Width;
    // In selection mode an accepted result counts as well, which lets a runner confirm without
    // pressing the button.
    const bool ok = m_ok || (select && result == QDialog::Accepted);
    m_ok = false;
    m_form = nullptr;
    return ok;
}

void TSQLListSimple::prepareForm(TSQLListSimpleForm &form)
{
    form.setWindowTitle(Title);
    form.m_reopenOnSave = ReOpenOnSave;
    data::Query &q = Query();
    // Closing forces the rows to be read again; without ReopenOnShow an open query is shown with
    // the rows it already has.
    if (ReopenOnShow)
        q.Close();
    if (!q.Prepared() && !q.Active())
        q.Prepare();
    // Opening fills the footer through AfterOpen. A query that is already open fires no such
    // event, so its last totals are shown by hand.
    if (!q.Active())
        q.Open();
    else
        form.showFooter(m_footer);
    // With AutoCommit each post is applied at once, which leaves nothing for a Save button to do.
    form.SaveBtn->setVisible(q.CanModify() && !AutoCommit);
    form.EditBtn->setText(SaveBtnLabel.isEmpty() ? QStringLiteral("&Редактировать") : SaveBtnLabel);
    form.EditBtn->setVisible(EditBtnVisible);
    // Comes after opening, as the column set-up looks up the query's fields for their types.
    form.buildColumns();
    if (!SelValue.isEmpty() && q.FindField(SelField)) {
        form.Grid->onRowColors = [this](controls::TKivDBGrid &grid, int row, const QString &, QColor &, QColor &,
                                        QFont &font) {
            // Looked up on each call and not captured, because a reopening may replace the field
            // objects.
            data::Field *f = m_query->FindField(SelField);
            data::DataSetModel *model = grid.dataModel();
            if (!f || !model)
                return false;
            // Read from the model for the row being painted; the field itself would give the value
            // of the current record.
            const QVariant v = model->data(model->index(row, model->columnOf(f)), Qt::EditRole);
            if (v.toString() != SelValue)
                return false;
            font = SelFont;
            return true;
        };
    } else {
        form.Grid->onRowColors = nullptr;
    }
    form.showFooter(m_footer);
}

TSQLListSimpleForm::TSQLListSimpleForm(TSQLListSimple &list, QWidget *parent)
    : QDialog(parent)
    , m_list(list)
{
    setObjectName(QStringLiteral("SQLListSimpleForm"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *row = new QHBoxLayout;
    layout->addLayout(row);
    m_source = std::make_unique<data::DataSource>(&list.Query(), nullptr);
    Navigator = new controls::TobDBNavigator(this);
    Navigator->setObjectName(QStringLiteral("Navigator"));
    Navigator->SetButtons({controls::TobNavigateBtn::btFirst, controls::TobNavigateBtn::btPrior,
                           controls::TobNavigateBtn::btNext, controls::TobNavigateBtn::btLast,
                           controls::TobNavigateBtn::btInsert, controls::TobNavigateBtn::btDelete,
                           controls::TobNavigateBtn::btEdit, controls::TobNavigateBtn::btPost,
                           controls::TobNavigateBtn::btCancel, controls::TobNavigateBtn::btRefresh});
    // The list's BeforeDelete asks already; leaving this on would ask twice.
    Navigator->SetConfirmDelete(false);
    Navigator->SetDataSource(m_source.get());
    row->addWidget(Navigator);
    const auto button = [&](const char *name, const QString &caption, auto slot) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        // Keeps Enter in the grid from pressing a button. Only showForm makes one the default, the
        // select button in selection mode.
        b->setAutoDefault(false);
        row->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, slot] { ui::guarded([&] { (this->*slot)(); }, this); });
        return b;
    };
    SaveBtn = button("SaveBtn", QStringLiteral("&Сохранить"), &TSQLListSimpleForm::SaveBtnClick);
    SaveBtn->setShortcut(QKeySequence(Qt::Key_F2));
    ExitBtn = new QPushButton(QStringLiteral("&Выход"), this);
    ExitBtn->setObjectName(QStringLiteral("ExitBtn"));
    ExitBtn->setAutoDefault(false);
    row->addWidget(ExitBtn);
    connect(ExitBtn, &QPushButton::clicked, this, &QDialog::reject);
    ReopenBtn = button("ReopenBtn", QStringLiteral("Перечитать"), &TSQLListSimpleForm::ReopenBtnClick);
    PrintBtn = button("PrintBtn", QStringLiteral("Печать"), &TSQLListSimpleForm::PrintBtnClick);
    SelectBtn = button("SelectBtn", QStringLiteral("Выбрать"), &TSQLListSimpleForm::SelectBtnClick);
    EditBtn = button("EditBtn", QStringLiteral("&Редактировать"), &TSQLListSimpleForm::EditBtnClick);
    EditBtn->setShortcut(QKeySequence(Qt::Key_F4));
    row->addStretch();
    Grid = new controls::TKivDBGrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setDataSet(&list.Query());
    Grid->installEventFilter(this);
    Grid->onDblClick = [this](controls::TKivDBGrid &) { ui::guarded([this] { ToggleCell(); }, this); };
    // Dragging a header moves the description in the list too, so the new order outlives this
    // window.
    connect(Grid->horizontalHeader(), &QHeaderView::sectionMoved, this,
            [this](int, int from, int to) { m_list.Columns.Move(from, to); });
    layout->addWidget(Grid, 1);
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    layout->addWidget(StatusBar);
    StatusBar->hide();
}

// The query belongs to the list and outlives the form, so the grid lets go of it. The navigator
// must lose m_source here because members are destroyed before the child widgets.
TSQLListSimpleForm::~TSQLListSimpleForm()
{
    Navigator->SetDataSource(nullptr);
    Grid->setDataSet(nullptr);
}

QString TSQLListSimpleForm::ShortCaptionOf(const QString &caption)
{
    // A title of 35 characters becomes its first 30 and two dots; one of exactly 30 stays whole.
    return caption.size() > 30 ? caption.left(30) + QStringLiteral("..") : caption;
}

QString TSQLListSimpleForm::ShortCaption() const
{
    return ShortCaptionOf(windowTitle());
}

void TSQLListSimpleForm::showEvent(QShowEvent *event)
{
    if (QScreen *screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // Three quarters of the screen's width and half its height, centred: 1920 by 1040 gives
        // 1440 by 520. Division comes first, so a width of 1366 gives 341 * 3 = 1023.
        const QSize size(area.width() / 4 * 3, area.height() / 2);
        setGeometry(QRect(area.center() - QPoint(size.width() / 2, size.height() / 2), size));
    }
    QDialog::showEvent(event);
}

void TSQLListSimpleForm::buildColumns()
{
    data::Query &q = m_list.Query();
    std::vector<controls::TKivColumnDesc> columns;
    for (int i = 0; i < m_list.Columns.Count(); ++i) {
        const TmColumn &c = m_list.Columns[i];
        controls::TKivColumnDesc d;
        d.FieldName = c.FieldName;
        d.TitleCaption = c.DisplayLabel;
        d.DisplayFormat = c.DisplayFormat;
        d.ReadOnly = c.ReadOnly;
        if (data::Field *f = q.FindField(c.FieldName)) {
            // The format is put on the field as well as on the column, so Reopen can carry it over
            // and other readers of the field see it.
            if (!c.DisplayFormat.isEmpty() && sqlListFormatType(f->DataType()))
                f->setDisplayFormat(c.DisplayFormat);
            if (f->DataType() == data::FieldType::Float || sqlListIntegerType(f->DataType()))
                d.Alignment = controls::ColumnAlignment::Right;
        }
        // A width of 0 means none was given, and the grid's default stays.
        if (c.DisplayWidth > 0)
            d.Width = c.DisplayWidth;
        if (c.Kind == TmColumnKind::ckBoolean) {
            d.Kind = controls::ColumnKind::Boolean;
        } else if (c.Kind == TmColumnKind::ckRef) {
            d.Kind = controls::ColumnKind::Reference;
            d.Reference = c.RefName;
            d.KeyFieldName = c.RefIDFieldName;
        }
        columns.push_back(d);
    }
    Grid->SetColumns(columns);
}

void TSQLListSimpleForm::showFooter(const QString &text)
{
    StatusBar->showMessage(text);
    StatusBar->setVisible(!text.isEmpty());
}

bool TSQLListSimpleForm::FocusField(const QString &FieldName)
{
    data::Field *f = m_list.Query().FindField(FieldName);
    data::DataSetModel *model = Grid->dataModel();
    // Without the field or a model there is no column to go to; BeforePost ignores the answer and
    // stops the post all the same.
    if (!f || !model)
        return false;
    Grid->setSelectedColumn(model->columnOf(f));
    Grid->setFocus();
    return true;
}

void TSQLListSimpleForm::ReopenBtnClick()
{
    m_list.Reopen();
}

void TSQLListSimpleForm::SaveBtnClick()
{
    if (ui::DialogService::instance().MessageBox(ShortCaption(), QStringLiteral("Сохранить изменения?"),
                                                 ui::MessageKind::Confirmation, {ui::Button::Yes, ui::Button::No})
        != ui::Button::Yes)
        return;
    data::Query &q = m_list.Query();
    // Posting moves the row being edited into the cache, without which ApplyUpdates would miss it.
    // If a required field is empty, BeforePost aborts here and nothing is sent.
    if (q.isEditing())
        q.Post();
    q.ApplyUpdates();
    q.CommitUpdates();
    if (m_reopenOnSave)
        m_list.Reopen();
}

void TSQLListSimpleForm::EditBtnClick()
{
    data::Query &q = m_list.Query();
    // A query that can't be modified goes straight to the owner's handler. For others Edit() is
    // called, and BeforeEdit hands over to the same handler if there is one.
    if (!q.CanModify() && m_list.EditBtnClick) {
        m_list.EditBtnClick(&q);
        return;
    }
    if (q.Active() && !q.IsEmpty() && !q.isEditing()) {
        q.Edit();
        Grid->setFocus();
    }
}

void TSQLListSimpleForm::SelectBtnClick()
{
    data::Query &q = m_list.Query();
    // With no row there is nothing to select, so the window stays open.
    if (!q.Active() || q.IsEmpty())
        return;
    m_list.m_ok = true;
    // Goes through done, so unsaved changes are asked about here too.
    accept();
}

void TSQLListSimpleForm::PrintBtnClick()
{
    controls::TKivPrintDBGrid printer;
    printer.setDBGrid(Grid);
    printer.Title = windowTitle();
    // The totals are printed as a second title line, and only while the status bar shows them.
    if (StatusBar->isVisible())
        printer.Title += QLatin1Char('\n') + m_list.FooterText();
    printer.Print();
}

void TSQLListSimpleForm::SearchInColumn()
{
    data::Field *f = Grid->selectedField();
    if (!f)
        return;
    QString text;
    if (!ui::DialogService::instance().InputQuery(QStringLiteral("Поиск"), QStringLiteral("Значение:"), text))
        return;
    // Matches the beginning of the value in any letter case: "ива" finds "Иванов".
    m_list.Query().Locate(f->FieldName(), text, data::LocateCaseInsensitive | data::LocatePartialKey);
}

// Flips a boolean cell: 0 becomes 1, and any other number becomes 0. The row stays in edit mode
// until it is posted. If the list has an EditBtnClick, Edit() is aborted by BeforeEdit and the
// cell keeps its value.
void TSQLListSimpleForm::ToggleCell()
{
    data::Query &q = m_list.Query();
    const controls::TKivColumnDesc *column = Grid->columnOfModel(Grid->selectedColumn());
    data::Field *f = Grid->selectedField();
    if (!column || column->Kind != controls::ColumnKind::Boolean || column->ReadOnly || !f || f->ReadOnly()
        || !q.CanModify() || q.IsEmpty())
        return;
    if (!q.isEditing())
        q.Edit();
    f->setAsInteger(f->AsInteger() == 0 ? 1 : 0);
}

bool TSQLListSimpleForm::CanClose()
{
    data::Query &q = m_list.Query();
    // Changes may sit in two places: posted rows in the cache and a row still being edited. Both
    // count as unsaved.
    const bool pending = q.UpdatesPending() || (q.isEditing() && q.Modified());
    if (!pending || !q.CanModify())
        return true;
    if (ui::DialogService::instance().MessageBox(ShortCaption(), QStringLiteral("Выйти без сохрания изменений?"),
                                                 ui::MessageKind::Confirmation, {ui::Button::Yes, ui::Button::No})
        != ui::Button::Yes)
        return false;
    // The open edit is dropped before the cache, so no half-edited row remains when the cached
    // changes are undone.
    if (q.isEditing())
        q.Cancel();
    q.CancelUpdates();
    return true;
}

// Accept, reject and Esc all end here, so this one place covers them. A refusal simply leaves the
// dialog open.
void TSQLListSimpleForm::done(int result)
{
    bool close = true;
    // If the check itself fails, the window closes anyway; otherwise a broken query could keep the
    // user from ever leaving it.
    if (!ui::guarded([&] { close = CanClose(); }, this))
        close = true;
    if (close)
        QDialog::done(result);
}

bool TSQLListSimpleForm::eventFilter(QObject *watched, QEvent *event)
{
    // F12 is caught before the grid sees it and goes no further; it searches in the selected
    // column.
    if (watched == Grid && event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F12) {
        ui::guarded([this] { SearchInColumn(); }, this);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace assets
