/*
 * Shows a window that loads records of a .dbf table into the database through SQL stored in
 * RO_Options. The current row of RefsKivQ decides both the SQL in SQLMemo and the path of the
 * table. OpenDbfTable reads that file into m_table and copies it to TableDS for the grid; the load
 * itself takes its values from m_table. ExecBtnClick checks the SQL's parameters against the
 * table, then loads it whole or in portions, with m_position remembering where to go on. Commands
 * that change the database need m_mayRun, which Init sets.
 */
#include "reports/exchange/dbf_import_form.h"

#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "core/code_page.h"
#include "core/installation_settings.h"
#include "platform/data/field.h"
#include "platform/data/mem_data_set.h"
#include "platform/data/param.h"
#include "platform/data/query.h"
#include "platform/data/transaction.h"
#include "platform/rtl/errors.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "reports/exchange/ref_exchange.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/installation.h"
#include "shell/services/store_vars.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace reports {

namespace {

// Only rows with query_type 1 are listed, so a definition of another type never becomes the
// current row here. CurrentDefinitionChanged, DbfFilePath and the save commands read these columns
// by name.
const QString kImportRefsSelect =
    QStringLiteral("  select cdRO_Options, Name, FileName, QueryPath, Ord, B, Query_Type\n"
                   "    From RO_Options\n"
                   "   where query_type = 1 /* запросы загрузки в базу */\n"
                   "Order By QueryPath, Ord");

// The installation's service user ([Menu] HistoryUser), who alone may run
// stored SQL from this window.
bool isServiceUser()
{
    bool ok = false;
    const int code =
        QString::fromStdString(shell::installationSettings().value("Menu", "HistoryUser", "60381")).toInt(&ok);
    // A setting that is not a number makes toInt return 0 with ok false; testing ok keeps a user
    // whose code is 0 from matching it.
    return ok && shell::cdClientUserGlb == code;
}

// Picks the data set type for a DBF column. FieldTypeName uses the same choice, so the label under
// the grid agrees with the type the grid's data set holds.
data::FieldType dataTypeOf(const sys::DbfField &f)
{
    switch (f.type) {
    case 'N':
        // Four digits reach 9999 and fit 16 bits, while five could reach 99999 and would not. An N
        // column of length 4 is SmallInt, but of length 4 with 1 decimal it is Float.
        if (f.decimals == 0 && f.length <= 4)
            return data::FieldType::SmallInt;
        // Nine digits reach 999999999, within a 32-bit integer; ten digits could pass 2147483647,
        // so such columns become Float.
        if (f.decimals == 0 && f.length <= 9)
            return data::FieldType::Integer;
        return data::FieldType::Float;
    case 'F':
        return data::FieldType::Float;
    case 'D':
        return data::FieldType::Date;
    case 'L':
        return data::FieldType::Boolean;
    case 'M':
        return data::FieldType::Memo;
    // Type C comes here, and so does a column type this switch does not list.
    default:
        return data::FieldType::String;
    }
}

QPushButton *button(QWidget *parent, const char *name, const QString &text, QLayout *layout)
{
    // The parent owns the button; the object name lets it be found with findChild.
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    layout->addWidget(b);
    return b;
}

} // namespace

QString FieldTypeName(const sys::DbfField &Field)
{
    switch (dataTypeOf(Field)) {
    case data::FieldType::SmallInt:
        return QStringLiteral("ftSmallint");
    case data::FieldType::Integer:
        return QStringLiteral("ftInteger");
    case data::FieldType::Float:
        return QStringLiteral("ftFloat");
    case data::FieldType::Date:
        return QStringLiteral("ftDate");
    case data::FieldType::Boolean:
        return QStringLiteral("ftBoolean");
    case data::FieldType::Memo:
        return QStringLiteral("ftMemo");
    default:
        return QStringLiteral("ftString");
    }
}

std::unique_ptr<views::TViewForm> TDBFImport::FormClass()
{
    return std::make_unique<TDBFImportVForm>();
}

// Builds the widgets and connects them but opens no query; that waits for Init, which also settles
// the user's rights.
TDBFImportVForm::TDBFImportVForm(QWidget *parent)
    : TViewForm(parent)
{
    setObjectName(QStringLiteral("TDBFImportVForm"));
    setWindowTitle(QStringLiteral("Импорт данных"));
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    auto *buttons = new QHBoxLayout;
    OpenBaseFileBtn = button(central, "OpenBaseFileBtn", QStringLiteral("Открыть базу"), buttons);
    ExecBtn = button(central, "ExecBtn", QStringLiteral("Выполнить запрос"), buttons);
    FirstRecordBtn = button(central, "FirstRecordBtn", QStringLiteral("начать с первой записи"), buttons);
    FirstRecordBtn->setCheckable(true);
    // Checked from the start, so a load begins at record 0 until the user releases the button to
    // continue from m_position.
    FirstRecordBtn->setChecked(true);
    PortionBtn = button(central, "PortionBtn", QStringLiteral("Порционно"), buttons);
    PortionBtn->setCheckable(true);
    SaveSqlBtn = button(central, "SaveSqlBtn", QStringLiteral("Сохранить запрос"), buttons);
    DeleteBtn = button(central, "DeleteBtn", QStringLiteral("Удалить"), buttons);
    buttons->addStretch();
    layout->addLayout(buttons);
    DbfPathL = new QLabel(QStringLiteral("Файл базы данных: "), central);
    DbfPathL->setObjectName(QStringLiteral("DbfPathL"));
    layout->addWidget(DbfPathL);

    auto *splitter = new QSplitter(Qt::Horizontal, central);
    auto *left = new QWidget(splitter);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    TableDBGrid = new controls::TKivDBGrid(left);
    TableDBGrid->setObjectName(QStringLiteral("TableDBGrid"));
    leftLayout->addWidget(TableDBGrid, 1);
    auto *info = new QHBoxLayout;
    FieldNameL = new QLabel(QStringLiteral("Имя поля: "), left);
    FieldNameL->setObjectName(QStringLiteral("FieldNameL"));
    FieldTypeL = new QLabel(QStringLiteral("Тип поля: "), left);
    FieldTypeL->setObjectName(QStringLiteral("FieldTypeL"));
    info->addWidget(FieldNameL);
    info->addWidget(FieldTypeL);
    leftLayout->addLayout(info);

    auto *right = new QSplitter(Qt::Vertical, splitter);
    RefsKivQ = new controls::TKivQuery(this);
    RefsKivQ->setObjectName(QStringLiteral("RefsKivQ"));
    // The list is read through this database alias, while saving, deleting and loading go through
    // DrugDataModule's MainBase.
    RefsKivQ->setDatabaseName(QStringLiteral("DURVABASE"));
    RefsKivQ->setSQL(kImportRefsSelect);
    RefsKivDBG = new controls::TKivDBGrid(right);
    RefsKivDBG->setObjectName(QStringLiteral("RefsKivDBG"));
    SQLMemo = new QPlainTextEdit(right);
    SQLMemo->setObjectName(QStringLiteral("SQLMemo"));
    SQLMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    layout->addWidget(splitter, 1);
    setCentralWidget(central);
    resize(1000, 600);

    QMenu *file = menuBar()->addMenu(QStringLiteral("Файл"));
    QAction *openBase = file->addAction(QStringLiteral("Открыть базу (.dbf)"));
    openBase->setObjectName(QStringLiteral("OpenBaseMI"));
    OpenQMI = file->addAction(QStringLiteral("Открыть запрос (.qim)"));
    OpenQMI->setObjectName(QStringLiteral("OpenQMI"));
    SaveQMI = file->addAction(QStringLiteral("Сохранить запрос (.qim)"));
    SaveQMI->setObjectName(QStringLiteral("SaveQMI"));

    // Handlers run inside ui::guarded because some, such as OpenDbfTable and SaveQMIClick, throw
    // rtl::Error, and Qt does not support exceptions leaving a slot. With this as the context
    // object, the connections end with the form.
    const auto on = [this](auto *sender, auto signal, void (TDBFImportVForm::*slot)()) {
        connect(sender, signal, this, [this, slot] { ui::guarded([this, slot] { (this->*slot)(); }, this); });
    };
    on(OpenBaseFileBtn, &QPushButton::clicked, &TDBFImportVForm::OpenBaseFileBtnClick);
    on(openBase, &QAction::triggered, &TDBFImportVForm::OpenBaseFileBtnClick);
    on(ExecBtn, &QPushButton::clicked, &TDBFImportVForm::ExecBtnClick);
    on(PortionBtn, &QPushButton::clicked, &TDBFImportVForm::PortionBtnClick);
    on(SaveSqlBtn, &QPushButton::clicked, &TDBFImportVForm::SaveSqlBtnClick);
    on(DeleteBtn, &QPushButton::clicked, &TDBFImportVForm::DeleteBtnClick);
    on(OpenQMI, &QAction::triggered, &TDBFImportVForm::OpenQMIClick);
    on(SaveQMI, &QAction::triggered, &TDBFImportVForm::SaveQMIClick);
    // Moving to another definition refreshes the path and replaces the memo's text, so SQL typed
    // but not saved is lost on a move.
    RefsKivQ->AfterScroll = [this](data::DataSet &) { ui::guarded([this] { CurrentDefinitionChanged(); }, this); };
}

TDBFImportVForm::~TDBFImportVForm() = default;

void TDBFImportVForm::Init(bool SelectMode, bool &Cancel)
{
    // Found once per opening. The buttons are disabled by it, and the handlers that change the
    // database test it again themselves.
    m_mayRun = isServiceUser();
    ExecBtn->setEnabled(m_mayRun);
    SaveSqlBtn->setEnabled(m_mayRun);
    DeleteBtn->setEnabled(m_mayRun);
    OpenQMI->setEnabled(m_mayRun);
    // Other users can still read and copy the SQL of a definition, but not edit it.
    SQLMemo->setReadOnly(!m_mayRun);
    RefsKivQ->Open();
    RefsKivDBG->setQuery(RefsKivQ);
    for (const char *hidden : {"CDRO_OPTIONS", "B", "QUERY_TYPE"})
        if (data::Field *f = RefsKivQ->FindField(QLatin1String(hidden)))
            f->setVisible(false);
    const std::pair<const char *, QString> captions[] = {{"NAME", QStringLiteral("Наименование")},
                                                         {"FILENAME", QStringLiteral("Имя файла (.dbf)")},
                                                         {"QUERYPATH", QStringLiteral("Путь")},
                                                         {"ORD", QStringLiteral("Порядковый №")}};
    for (const auto &[field, caption] : captions)
        if (data::Field *f = RefsKivQ->FindField(QLatin1String(field)))
            f->setDisplayLabel(caption);
    // Comes after the visibility and captions are set, so that the new layout is announced once
    // for both loops.
    RefsKivQ->fieldLayoutChanged();
    CurrentDefinitionChanged();
    TViewForm::Init(SelectMode, Cancel);
}

QString TDBFImportVForm::QueryFolder() const
{
    // The folder under the home directory is the default handed to RoSetting along with the
    // setting's name.
    return RoSetting(QStringLiteral("QueryPath"), QDir::homePath() + QStringLiteral("/refs/queries"));
}

// Builds the path from the row's QUERYPATH and FILENAME, so a FILENAME of goods gives goods.dbf in
// the load folder. An empty result stands for no current row, a folder LoadFolder refuses, or an
// unusable file name; the file's existence is not tested here.
QString TDBFImportVForm::DbfFilePath() const
{
    if (!RefsKivQ->Active() || RefsKivQ->IsEmpty())
        return {};
    QString error;
    const std::optional<QString> folder =
        LoadFolder(RefsKivQ->FieldByName(QStringLiteral("QUERYPATH"))->AsString(), &error);
    if (!folder)
        return {};
    const QString file = RefsKivQ->FieldByName(QStringLiteral("FILENAME"))->AsString().trimmed();
    // FILENAME must be a bare name: a slash or two dots in it could lead out of the load folder.
    // The extension is added below, so the column holds the name without it.
    if (file.isEmpty() || file.contains(QLatin1Char('/')) || file.contains(QLatin1String("..")))
        return {};
    return QDir(*folder).filePath(file + QStringLiteral(".dbf"));
}

void TDBFImportVForm::CurrentDefinitionChanged()
{
    DbfPathL->setText(QStringLiteral("Файл базы данных: ") + DbfFilePath());
    // With no current row FieldByName has nothing to read, so the memo is emptied instead.
    const bool any = RefsKivQ->Active() && !RefsKivQ->IsEmpty();
    SQLMemo->setPlainText(any ? RefsKivQ->FieldByName(QStringLiteral("B"))->AsString() : QString());
}

// Reads the list again after a change in RO_Options. A positive Key returns to that row; 0 is
// passed when the row is gone or its key is not known to the caller.
void TDBFImportVForm::ReopenRefs(int Key)
{
    RefsKivQ->Close();
    RefsKivQ->Open();
    if (Key > 0)
        RefsKivQ->Locate(QStringLiteral("CDRO_OPTIONS"), Key, 0);
    // Called directly, so the path and memo match the current row even when the list comes back
    // empty.
    CurrentDefinitionChanged();
}

// Reads the current definition's table and shows it. It fails in two ways: a refused folder or
// missing file throws, while a file that cannot be read or parsed gives a message and a plain
// return. In the second case m_tablePath stays empty, and ExecBtnClick relies on that to stop.
void TDBFImportVForm::OpenDbfTable()
{
    QString error;
    // LoadFolder is asked here only for its error text, since DbfFilePath drops the reason and
    // returns an empty path.
    if (RefsKivQ->Active() && !RefsKivQ->IsEmpty()
        && !LoadFolder(RefsKivQ->FieldByName(QStringLiteral("QUERYPATH"))->AsString(), &error))
        throw rtl::Error(error);
    const QString path = DbfFilePath();
    QFile file(path);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        throw rtl::Error(QStringLiteral("Ошибка! Не найден файл ") + path);
    // Cleared before reading, so a failed read cannot leave the former path standing for a table
    // that did not load. The position belongs to the former table and goes with it.
    m_tablePath.clear();
    m_position = 0;
    // The table is outside bytes: read whole, checked before any use.
    constexpr qint64 maxSize = 512ll * 1024 * 1024;
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxSize) {
        ui::DialogService::instance().ErrorBox(
            QStringLiteral("Не могу открыть таблицу \"%1\"\r\n%2")
                .arg(path, file.size() > maxSize ? QStringLiteral("файл больше 512 МиБ") : file.errorString()));
        return;
    }
    // The default 866 is the DOS Cyrillic code page; the setting lets an installation read tables
    // in another one.
    const int codePage = RoSetting(QStringLiteral("DbfCodePage"), QStringLiteral("866")).toInt();
    if (!m_table.Read(file.readAll(), QFileInfo(path).fileName(), codePage, &error)) {
        ui::DialogService::instance().ErrorBox(QStringLiteral("Не могу открыть таблицу \"%1\"\r\n%2").arg(path, error));
        return;
    }
    // Set only after Read succeeds: a filled path tells ExecBtnClick that m_table holds this file.
    m_tablePath = path;
    // A new set for the new table's fields; the grid lets the old one go first.
    TableDBGrid->setDataSet(nullptr);
    // The assignment destroys the former data set, which is why the grid was detached above.
    // TableDS is only a plain pointer to the object m_tableDS owns, so it must be renewed together
    // with it.
    m_tableDS = std::make_unique<data::MemDataSet>();
    TableDS = m_tableDS.get();
    TableDS->setObjectName(QStringLiteral("TableDS"));
    for (const sys::DbfField &f : m_table.fields())
        TableDS->AddField(f.name, dataTypeOf(f), data::FieldKind::Data, f.type == 'C' ? f.length : 0);
    // Writing is allowed just while the records are appended; the set is made read-only again
    // below, so the grid cannot change the copy.
    TableDS->setReadOnly(false);
    TableDS->Open();
    for (int r = 0; r < m_table.recordCount(); ++r) {
        QVariantList row;
        for (int i = 0; i < int(m_table.fields().size()); ++i) {
            const QVariant &v = m_table.value(r, i);
            // Dates go in as a count of days from 30.12.1899, the zero day of Delphi's TDateTime:
            // 01.01.1900 becomes 2.0. Values must follow the order in which the fields were added.
            row << (v.typeId() == QMetaType::QDate ? QVariant(double(QDate(1899, 12, 30).daysTo(v.toDate()))) : v);
        }
        TableDS->AppendRecord(row);
    }
    TableDS->setReadOnly(true);
    TableDS->First();
    TableDBGrid->setDataSet(TableDS);
    // The former connection is dropped first, or opening tables one after another could leave
    // several handlers on the selection. It is made after setDataSet, on the selection model the
    // grid has by then.
    disconnect(m_columnWatch);
    m_columnWatch = connect(TableDBGrid->selectionModel(), &QItemSelectionModel::currentChanged, this,
                            [this] { ui::guarded([this] { ShowFieldInfo(); }, this); });
    ShowFieldInfo();
}

void TDBFImportVForm::ShowFieldInfo()
{
    const data::Field *f = TableDBGrid->selectedField();
    // The label needs the DBF description, so the grid's field is traced back to m_table by name.
    // With no selected field, or a name the table lacks, the index is -1 and placeholders are
    // shown.
    const int index = f ? m_table.fieldIndex(f->FieldName()) : -1;
    if (index < 0) {
        FieldNameL->setText(QStringLiteral("Имя поля: Ч.Е.З."));
        FieldTypeL->setText(QStringLiteral("Тип поля: Ч.Е.З."));
        return;
    }
    FieldNameL->setText(QStringLiteral("Имя поля: ") + m_table.fields().at(index).name);
    FieldTypeL->setText(QStringLiteral("Тип поля: ") + FieldTypeName(m_table.fields().at(index)));
}

void TDBFImportVForm::OpenBaseFileBtnClick()
{
    OpenDbfTable();
}

// Record counts from 0 and is the next one to load, so it may equal the record count once
// everything is done. m_position keeps it as given, while the grid's row is limited to the last
// one.
void TDBFImportVForm::PositionTable(int Record)
{
    m_position = Record;
    // setRecNo counts from 1. In a table of 100 records, Record 0 selects row 1, Record 40 selects
    // row 41, and Record 100 selects row 100.
    if (TableDS->Active() && !TableDS->IsEmpty())
        TableDS->setRecNo(std::min(Record, TableDS->RecordCount() - 1) + 1);
}

void TDBFImportVForm::PortionBtnClick()
{
    // A checkable button has already switched when clicked arrives, so this is its new state.
    // Switching portions off asks nothing and keeps PortionSize as the next suggestion.
    if (!PortionBtn->isChecked())
        return;
    QString value = QString::number(PortionSize);
    if (!ui::DialogService::instance().InputQuery(QStringLiteral("Порционно"),
                                                  QStringLiteral("Количество строк в порции загрузки"), value)) {
        // Cancelling or entering something other than a positive whole number releases the button
        // again. setChecked does not emit clicked, so this handler is not entered a second time.
        PortionBtn->setChecked(false);
        return;
    }
    bool ok = false;
    const int size = value.trimmed().toInt(&ok);
    if (!ok || size <= 0) {
        PortionBtn->setChecked(false);
        return;
    }
    PortionSize = size;
}

// Runs the memo's text as it stands, saved or not. The order matters: the table must be in m_table
// before the parameters can be checked against it, and the check comes before the first record is
// loaded.
void TDBFImportVForm::ExecBtnClick()
{
    if (!m_mayRun)
        return;
    ui::DialogService &dialogs = ui::DialogService::instance();
    const QString sql = SQLMemo->toPlainText();
    if (sql.trimmed().isEmpty()) {
        dialogs.InfoBox(QStringLiteral("Нет запроса"));
        return;
    }
    // The table is read again only when the current definition points to another file. Otherwise
    // the one in memory is used and m_position survives, which lets a later run continue.
    if (m_tablePath.isEmpty() || m_tablePath != DbfFilePath()) {
        OpenDbfTable();
        if (m_tablePath.isEmpty())
            return;
    }
    data::Connection &db = shell::DrugDataModule->MainBase();
    {
        // This query is never executed: setting its SQL is enough to list the parameter names. The
        // block ends its life before the loading starts.
        data::Query probe(db);
        probe.setSQL(sql);
        QStringList names;
        for (const data::Param &p : probe.params())
            names << p.Name();
        // An empty answer means the parameters passed; otherwise it is the text to show.
        if (const QString why = CheckLoadParams(names, m_table, QFileInfo(m_tablePath).fileName()); !why.isEmpty()) {
            dialogs.ErrorBox(why);
            return;
        }
    }
    // Starts at record 0 or where the last run stopped. With 250 records and a portion size of
    // 100, portions that load in full move from through 100, 200 and 250, and atEnd becomes true
    // at 250.
    int from = FirstRecordBtn->isChecked() ? 0 : m_position;
    int processed = 0;
    for (;;) {
        // With the button released, 0 is passed in place of a portion size.
        const int count = PortionBtn->isChecked() ? PortionSize : 0;
        const TLoadPortion portion = LoadPortion(db, sql, m_table, from, count);
        if (portion.failedRecord > 0) {
            // from has not moved yet, so the position returns to the start of the failed portion.
            // After correcting the SQL, the user can release FirstRecordBtn and repeat just from
            // there.
            PositionTable(from);
            dialogs.ErrorBox(QStringLiteral("Не грузится... Запись %1: %2. Порция не записана")
                                 .arg(portion.failedRecord)
                                 .arg(portion.error.trimmed()));
            return;
        }
        from += portion.done;
        processed += portion.done;
        // Stored before the question, so answering No leaves m_position at the first record not
        // yet loaded.
        PositionTable(from);
        const bool atEnd = from >= m_table.recordCount();
        const ui::Button answer = dialogs.MessageBox(
            QStringLiteral("Загрузка из dBase"), QStringLiteral("Обработано %1 записей. Продолжить?").arg(processed),
            ui::MessageKind::Confirmation, {ui::Button::Yes, ui::Button::No});
        if (atEnd || answer != ui::Button::Yes)
            return;
    }
}

// Writes the memo's text into column B of the current definition and then comes back to the same
// row.
void TDBFImportVForm::SaveSqlBtnClick()
{
    if (!m_mayRun || !RefsKivQ->Active() || RefsKivQ->IsEmpty())
        return;
    // Taken before the list is reopened, because closing RefsKivQ loses the current row.
    const int key = RefsKivQ->FieldByName(QStringLiteral("CDRO_OPTIONS"))->AsInteger();
    data::Connection &db = shell::DrugDataModule->MainBase();
    data::Transaction tr(db);
    data::Query q(db);
    q.setSQL(QStringLiteral("update RO_Options set B = :B where cdRO_Options = :Key"));
    q.ParamByName(QStringLiteral("B")).setAsMemo(SQLMemo->toPlainText());
    q.ParamByName(QStringLiteral("Key")).setAsInteger(key);
    q.ExecSQL();
    tr.commit();
    ReopenRefs(key);
}

void TDBFImportVForm::DeleteBtnClick()
{
    if (!m_mayRun || !RefsKivQ->Active() || RefsKivQ->IsEmpty())
        return;
    // Anything but Yes leaves the row in place, including closing the question.
    if (ui::DialogService::instance().Confirm(
            QStringLiteral("Удалить запрос «%1»?").arg(RefsKivQ->FieldByName(QStringLiteral("NAME"))->AsString()))
        != ui::Button::Yes)
        return;
    data::Connection &db = shell::DrugDataModule->MainBase();
    data::Transaction tr(db);
    data::Query q(db);
    q.setSQL(QStringLiteral("delete from RO_Options where cdRO_Options = :Key"));
    q.ParamByName(QStringLiteral("Key"))
        .setAsInteger(RefsKivQ->FieldByName(QStringLiteral("CDRO_OPTIONS"))->AsInteger());
    q.ExecSQL();
    // The commit precedes ReopenRefs, so the list is read after the deletion has been made
    // permanent.
    tr.commit();
    ReopenRefs(0);
}

// Saves the memo's present text to a file, including edits not yet stored in the database. The
// row's names serve to suggest the file name, and the user may choose another.
void TDBFImportVForm::SaveQMIClick()
{
    if (!RefsKivQ->Active() || RefsKivQ->IsEmpty())
        return;
    TRoDefinition d;
    d.name = RefsKivQ->FieldByName(QStringLiteral("NAME"))->AsString();
    d.fileName = RefsKivQ->FieldByName(QStringLiteral("FILENAME"))->AsString();
    d.queryPath = RefsKivQ->FieldByName(QStringLiteral("QUERYPATH"))->AsString();
    d.ord = RefsKivQ->FieldByName(QStringLiteral("ORD"))->AsInteger();
    // The names go into the suggested file name, so they are checked first; a non-empty answer is
    // the reason for refusal.
    if (const QString why = CheckDefinitionNames(d); !why.isEmpty())
        throw rtl::Error(why);
    const QString folder = QueryFolder();
    // Created beforehand, so the dialog can start in this folder on the first use.
    QDir().mkpath(folder);
    const std::optional<QString> path = ui::DialogService::instance().AskFile(
        {true, QStringLiteral("Сохранить запрос"), QStringLiteral("QIM (*.qim *.QIM)"), QStringLiteral("qim"), folder,
         DefinitionFileName(d, QStringLiteral(".qim"))});
    if (!path)
        return;
    // The .qim file is written in Windows-1251, so the text goes from Qt's string through UTF-8 to
    // that code page.
    WriteFileReplacing(*path, QByteArray::fromStdString(core::utf8ToWin1251(SQLMemo->toPlainText().toStdString())));
}

void TDBFImportVForm::OpenQMIClick()
{
    if (!m_mayRun)
        return;
    const std::optional<QString> path = ui::DialogService::instance().AskFile(
        {false, QStringLiteral("Открыть запрос"), QStringLiteral("QIM (*.qim *.QIM)"), QStringLiteral("qim"),
         QueryFolder(), QString()});
    // No path means the dialog was cancelled, and nothing is stored.
    if (!path)
        return;
    StoreDefinitionFiles(shell::DrugDataModule->MainBase(), {*path}, 1);
    // The key of the stored definition is not known here, so the list is read again without
    // looking for a row.
    ReopenRefs(0);
}

// Opens the window modally, so control returns to the caller after it is closed.
void ShowDBFImport()
{
    views::ViewPtr<TDBFImport> view = views::TView::make<TDBFImport>(QStringLiteral("ID=0"));
    view->ShowModal();
}

} // namespace reports
