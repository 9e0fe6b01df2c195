/*
 * Loads inventory cards from a text file into the goods and equipment tables, and holds the window
 * that drives it. Choosing a file only keeps its bytes and shows its header; the load command
 * parses those bytes afresh, resolves codes and inventory numbers through DatabaseLookups, and
 * hands the checked rows to WriteOsCards. The checks and the writing run in separate transactions,
 * one after the other. Values travel as bound parameters, while column names are pasted into the
 * SQL text, so those must come from the parser's fixed column table.
 */
#include "assetdesk/load_os_form.h"

#include "controls/grid_layout_desc.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/kiv_ref_edit.h"
#include "core/installation_settings.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/param.h"
#include "platform/data/query.h"
#include "platform/data/transaction.h"
#include "platform/rtl/errors.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/installation.h"
#include "shell/services/register_form.h"
#include "shell/services/store_vars.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <map>
#include <memory>

namespace assetdesk {

namespace {

// A QPointer, so it turns null by itself when the form is deleted.
QPointer<QWidget> g_loadOSForm;

// One prepared statement for each set of columns the rows carry: a field
// left empty leaves its column to the table's default.
class InsertCache
{
public:
    InsertCache(data::Connection &db, const QString &table)
        : m_db(db)
        , m_table(table)
    {}
    // The columns in their order are the key, so rows with the same filled fields share one
    // prepared statement. For CDMAIN and NAMED in MainRef the text becomes "insert into MainRef
    // (CDMAIN, NAMED) values (:CDMAIN, :NAMED)". The returned reference stays good while the cache
    // lives, since the map owns each query through a pointer.
    data::Query &statement(const QStringList &columns)
    {
        const QString key = columns.join(QLatin1Char(','));
        std::unique_ptr<data::Query> &q = m_statements[key];
        if (!q) {
            q = std::make_unique<data::Query>(m_db);
            q->setSQL(QStringLiteral("insert into %1 (%2) values (:%3)")
                          .arg(m_table, columns.join(QStringLiteral(", ")), columns.join(QStringLiteral(", :"))));
            q->Prepare();
        }
        return *q;
    }

private:
    data::Connection &m_db;
    QString m_table;
    std::map<QString, std::unique_ptr<data::Query>> m_statements;
};

// Each parameter is named after its column and all are set again for every row, so a reused
// statement carries nothing over from the row before. No column may stand in both lists; the one
// name they could share, CDMAIN, is refused by the file's header check.
void insertRow(InsertCache &cache, const std::vector<std::pair<QString, QVariant>> &fixed,
               const std::vector<OsCardValue> &values)
{
    QStringList columns;
    for (const auto &[name, value] : fixed)
        columns << name;
    for (const OsCardValue &v : values)
        columns << v.column;
    data::Query &q = cache.statement(columns);
    for (const auto &[name, value] : fixed)
        q.ParamByName(name).setValue(value);
    for (const OsCardValue &v : values)
        q.ParamByName(v.column).setValue(v.typed);
    q.ExecSQL();
}

// A select of one value with one bound parameter, answered in the
// connection's own transaction.
class Lookup
{
public:
    // Held by shared_ptr because DatabaseLookups copies each Lookup into a lambda; the copies then
    // use the same prepared query.
    Lookup(data::Connection &db, const QString &sql)
        : m_query(std::make_shared<data::Query>(db))
    {
        m_query->setSQL(sql);
    }
    std::optional<int> operator()(const QVariant &value) const
    {
        // Asked once a line: prepared at the first question and kept, not
        // prepared anew each time.
        if (!m_query->Prepared())
            m_query->Prepare();
        // Closed before the new value is bound, so that Open runs the select again for this value.
        m_query->Close();
        m_query->ParamByName(QStringLiteral("V")).setValue(value);
        m_query->Open();
        // Stays empty when no row matches, which the callers take as "not found"; otherwise it is
        // the first column of the first row.
        std::optional<int> result;
        if (!m_query->IsEmpty())
            result = m_query->Fields(0)->AsInteger();
        m_query->Close();
        return result;
    }

private:
    std::shared_ptr<data::Query> m_query;
};

} // namespace

// The lambdas fill OsCardLookups by position, so their order is part of the contract. They keep
// queries on the connection and must not be used after it is gone.
OsCardLookups DatabaseLookups(data::Connection &Database)
{
    const Lookup client(Database, QStringLiteral("select cdClient from ClientRef where cdClient = :V"));
    const Lookup kindByCode(Database,
                            QStringLiteral("select first 1 cdEquipKind from EquipKindRef where Tmp_Code = :V"));
    const Lookup kind(Database, QStringLiteral("select cdEquipKind from EquipKindRef where cdEquipKind = :V"));
    // The rate is compared as text because the file's code arrives as text.
    const Lookup amorByCode(Database, QStringLiteral("select first 1 cdAmor from AmorRef where cast(Amor as "
                                                     "varchar(30)) = :V"));
    const Lookup amor(Database, QStringLiteral("select cdAmor from AmorRef where cdAmor = :V"));
    // 245 is the sign WriteOsCards gives its goods rows, so the two must change together. The "+
    // 0" keeps an index on cdSign out of the search and leaves the work to the condition on Named.
    const Lookup named(Database,
                       QStringLiteral("select first 1 cdMain from MainRef where Named = :V and cdSign + 0 = 245"));
    return {
        [client](int key) { return client(key).has_value(); },
        [kindByCode](const QString &code) { return kindByCode(code); },
        [kind](int key) { return kind(key).has_value(); },
        [amorByCode](const QString &code) { return amorByCode(code); },
        [amor](int key) { return amor(key).has_value(); },
        [named](const QString &number) { return named(number).has_value(); },
    };
}

// Expects a file that passed both parse() and resolve(): before resolve() the kind and
// amortisation values still hold the file's text instead of keys.
int WriteOsCards(data::Connection &Database, const OsCardFile &File, int Department)
{
    // An exception from any row leaves before the commit at the end, so no part of the file stays
    // written.
    data::Transaction tr(Database);
    data::Query key(Database);
    key.setSQL(QStringLiteral("select RES from NEXT_KEY('MAINREF')"));
    key.Prepare();
    InsertCache goods(Database, QStringLiteral("MainRef"));
    InsertCache cards(Database, QStringLiteral("EquipRef"));
    int written = 0;
    for (const OsCardRow &row : File.rows()) {
        // Reopening the select draws a fresh key for each row.
        key.Close();
        key.Open();
        const int cdMain = key.Fields(0)->AsInteger();
        key.Close();
        // The key just drawn goes into both inserts and is what ties the card to its goods row.
        insertRow(goods,
                  {{QStringLiteral("CDMAIN"), cdMain},
                   {QStringLiteral("CDSIGN"), 245},
                   {QStringLiteral("CDMSH"), 796},
                   {QStringLiteral("CDSIGNGROUP"), 0},
                   {QStringLiteral("CDMANUFACTURER"), 0},
                   {QStringLiteral("CDSIGNSUB"), 0},
                   {QStringLiteral("AVERAGE_RECALC"), 0}},
                  row.main);
        insertRow(cards,
                  {{QStringLiteral("CDMAIN"), cdMain},
                   {QStringLiteral("CDCLIENT"), Department},
                   {QStringLiteral("CDSIGNINV"), 0}},
                  row.equip);
        ++written;
    }
    tr.commit();
    return written;
}

TLoadOSForm::TLoadOSForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("LoadOSForm"));
    setWindowTitle(QStringLiteral("LoadOSForm"));
    resize(820, 560);
    auto *layout = new QVBoxLayout(this);
    auto *menu = new QMenuBar(this);
    QMenu *file = menu->addMenu(QStringLiteral("Файл"));
    file->setObjectName(QStringLiteral("FileMI"));
    LoadMI = file->addAction(QStringLiteral("Load to StringList"));
    LoadMI->setObjectName(QStringLiteral("LoadMI"));
    connect(LoadMI, &QAction::triggered, this, [this] { ui::guarded([this] { LoadToStringListClick(); }, this); });
    layout->setMenuBar(menu);
    FileNameE = new QLineEdit(this);
    FileNameE->setObjectName(QStringLiteral("FileNameE"));
    FileNameE->setReadOnly(true);
    layout->addWidget(FileNameE);
    FirmE = new controls::TKivRefEdit(this);
    FirmE->setObjectName(QStringLiteral("FirmE"));
    FirmE->SetCaption(QStringLiteral("Подразделение "));
    FirmE->SetReferenceName(QStringLiteral("FirmRef"));
    // The user's own firm is offered as the department when it is known; otherwise the field stays
    // without a key and LoadAllClick refuses to load.
    if (shell::StoreVars && shell::StoreVars->cdClientSelf() > 0)
        FirmE->SetKey(shell::StoreVars->cdClientSelf());
    layout->addWidget(FirmE);
    HeaderM = new QPlainTextEdit(this);
    HeaderM->setObjectName(QStringLiteral("HeaderM"));
    HeaderM->setReadOnly(true);
    HeaderM->setMaximumHeight(90);
    layout->addWidget(HeaderM);
    // Without a data module the query gets no connection and is not opened, so the window can
    // still be built with an empty grid.
    data::Connection *db = shell::DrugDataModule ? &shell::DrugDataModule->MainBase() : nullptr;
    CardsQ = db ? new controls::TKivQuery(*db, this) : new controls::TKivQuery(this);
    CardsQ->setObjectName(QStringLiteral("CardsQ"));
    CardsQ->setSQL(QStringLiteral("select M.cdMain, M.Named, M.Obozn, E.CostBalans, E.RestSum, E.DateIntro, "
                                  "E.CodeOKOF from MainRef M join EquipRef E on E.cdMain = M.cdMain "
                                  "order by M.cdMain"));
    CardsG = new controls::TKivDBGrid(this);
    CardsG->setObjectName(QStringLiteral("CardsG"));
    CardsG->setQuery(CardsQ);
    const auto column = [](const char *field, const char *title, int width) {
        controls::TKivColumnDesc c;
        c.FieldName = QLatin1String(field);
        c.TitleCaption = QString::fromUtf8(title);
        c.Width = width;
        c.ReadOnly = true;
        return c;
    };
    CardsG->SetColumns({column("CDMAIN", "Код", 60), column("NAMED", "Инв. номер", 90),
                        column("OBOZN", "наименование", 240), column("COSTBALANS", "Бал.стоимость", 100),
                        column("RESTSUM", "Износ в БУ", 90), column("DATEINTRO", "Дата ввода", 80),
                        column("CODEOKOF", "ОКОФ", 80)});
    layout->addWidget(CardsG, 1);
    LoadAllBtn = new QPushButton(QStringLiteral("Load All"), this);
    LoadAllBtn->setObjectName(QStringLiteral("LoadAllBtn"));
    connect(LoadAllBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { LoadAllClick(); }, this); });
    layout->addWidget(LoadAllBtn, 0, Qt::AlignRight);
    if (db)
        ui::guarded([this] { CardsQ->Open(); }, this);
}

TLoadOSForm::~TLoadOSForm() = default;

bool TLoadOSForm::IsServiceUser()
{
    // A setting that is not a number makes nobody the service user. Without the flag it would read
    // as 0 and match a user code of 0.
    bool ok = false;
    const int user =
        QString::fromStdString(shell::installationSettings().value("Menu", "HistoryUser", "60381")).toInt(&ok);
    return ok && shell::cdClientUserGlb == user;
}

void TLoadOSForm::LoadToStringListClick()
{
    const std::optional<QString> name = ui::DialogService::instance().AskFile(
        {false, QString(), QStringLiteral("csv (*.csv)"), QStringLiteral("csv"), QString(), QString()});
    if (!name)
        return;
    QFile file(*name);
    if (!file.open(QIODevice::ReadOnly))
        throw rtl::Error(QStringLiteral("Не удалось открыть файл «%1»: %2").arg(*name, file.errorString()));
    LoadFile(*name, file.readAll());
}

void TLoadOSForm::LoadFile(const QString &FileName, const QByteArray &Bytes)
{
    // The bytes are kept rather than the parsed file, because LoadAllClick parses them again.
    m_bytes = Bytes;
    m_loaded = true;
    FileNameE->setText(FileName);
    OsCardFile file;
    // The result is left aside on purpose of display: a file with an unknown column still shows
    // its header here, and the refusal with its reason comes from LoadAllClick.
    file.parse(Bytes);
    QStringList names;
    for (const QString &name : file.header())
        names << QLatin1Char('|') + name;
    HeaderM->setPlainText(names.join(QLatin1Char('\n')));
}

void TLoadOSForm::LoadAllClick()
{
    // The menu shows the command to the service user only; the load asks again.
    if (!IsServiceUser())
        throw rtl::Error(QStringLiteral("Загрузка карточек доступна только служебному пользователю"));
    // With no file chosen the button just closes the window. A chosen but empty file counts as
    // loaded and is refused by the parser for its missing header.
    if (!m_loaded) {
        accept();
        return;
    }
    if (FirmE->Key() <= 0)
        throw rtl::Error(QStringLiteral("Выберите подразделение"));
    if (!shell::DrugDataModule)
        return;
    data::Connection &db = shell::DrugDataModule->MainBase();
    // A fresh object for each attempt: resolve() overwrites codes with keys, and a second pass
    // over the same rows would look those keys up as codes.
    OsCardFile file;
    if (!file.parse(m_bytes))
        throw rtl::Error(file.errorString());
    ui::DialogService &dialogs = ui::DialogService::instance();
    dialogs.ShowWait(QStringLiteral("Выполняется загрузка данных из файла"));
    // Takes the wait window down when a check or the writing throws.
    const auto hide = qScopeGuard([&dialogs] { dialogs.HideWait(); });
    int written = 0;
    {
        // The block ends this transaction before WriteOsCards starts its own; it only reads, so
        // nothing is committed.
        data::Transaction check(db);
        if (!file.resolve(DatabaseLookups(db)))
            throw rtl::Error(file.errorString());
    }
    written = WriteOsCards(db, file, FirmE->Key());
    dialogs.HideWait(); // the result is not left under the wait window
    dialogs.ShowMessage(QStringLiteral("Загружено карточек: %1").arg(written));
    accept();
}

// Registers the form under its class name, with g_loadOSForm as the pointer to its instance.
void RegisterLoadOSForm()
{
    shell::RegisterFormClass<TLoadOSForm>(QStringLiteral("TLoadOSForm"), &g_loadOSForm);
}

} // namespace assetdesk
