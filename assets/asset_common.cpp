/*
 * Shared plumbing for the asset windows: bound queries on the main database, null-tolerant field
 * reads, session lookups and small widget builders. openQuery and execSql both go through
 * prepared(), which takes its connection from mainBase(), so without the data module they throw
 * before any SQL is sent. The lookups give a neutral answer instead of throwing when the session,
 * row or name is absent.
 */
#include "assets/asset_common.h"

#include "controls/grid_layout_desc.h"
#include "controls/kiv_query.h"
#include "platform/data/field.h"
#include "platform/data/param.h"
#include "platform/data/query.h"
#include "platform/rtl/errors.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/store_vars.h"
#include "views/reference_collector.h"

#include <QDebug>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

namespace assets::detail {

data::Connection &mainBase()
{
    if (!shell::DrugDataModule)
        throw rtl::Error(QStringLiteral("Нет соединения с базой данных"));
    return shell::DrugDataModule->MainBase();
}

controls::TKivQuery *newQuery(QObject *owner, const char *name)
{
    // Unlike mainBase(), a missing data module is not an error here: the query is built without a
    // connection.
    auto *q = shell::DrugDataModule ? new controls::TKivQuery(shell::DrugDataModule->MainBase(), owner)
                                    : new controls::TKivQuery(owner);
    q->setObjectName(QLatin1String(name));
    return q;
}

namespace {

std::unique_ptr<data::Query> prepared(const QString &sql, const std::vector<std::pair<QString, QVariant>> &values)
{
    auto q = std::make_unique<data::Query>(mainBase());
    // The text goes in before the values, because ParamByName looks up parameters that the
    // statement names.
    q->setSQL(sql);
    for (const auto &[name, value] : values)
        q->ParamByName(name).setValue(value);
    return q;
}

} // namespace

std::unique_ptr<data::Query> openQuery(const QString &sql, const std::vector<std::pair<QString, QVariant>> &values)
{
    std::unique_ptr<data::Query> q = prepared(sql, values);
    q->Open();
    return q;
}

void execSql(const QString &sql, const std::vector<std::pair<QString, QVariant>> &values)
{
    prepared(sql, values)->ExecSQL();
}

// Reads the first row of the procedure. An exception is logged with the asset code and becomes an
// empty result, so the caller needs no handler of its own; an empty row set gives the same result
// without a log line.
std::optional<OsWear> wearOn(int cdMain, const QDate &onDate)
{
    try {
        std::unique_ptr<data::Query> q =
            openQuery(QStringLiteral("select WEAR, COSTREST, CDECONOMY from OS_GET_WEAR(:CDMAIN, :ONDATE)"),
                      {{QStringLiteral("CDMAIN"), cdMain}, {QStringLiteral("ONDATE"), onDate}});
        if (q->IsEmpty())
            return std::nullopt;
        return OsWear{q->FieldByName(QStringLiteral("WEAR"))->AsFloat(),
                      q->FieldByName(QStringLiteral("COSTREST"))->AsFloat(),
                      q->FieldByName(QStringLiteral("CDECONOMY"))->AsInteger()};
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("OS_GET_WEAR(%1): %2").arg(cdMain).arg(QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

void zeroNulls(data::DataSet &set, const QStringList &columns)
{
    for (const QString &name : columns) {
        // Columns the set lacks, and fields that already hold a value, are left as they are.
        data::Field *f = set.FindField(name);
        if (!f || !f->IsNull())
            continue;
        switch (f->DataType()) {
        case data::FieldType::SmallInt:
        case data::FieldType::Integer:
        case data::FieldType::BigInt:
            f->setAsInteger(0);
            break;
        case data::FieldType::Float:
            // The name is compared without case, so "MONEYRATE" also gets 1, while a null sum
            // beside it gets 0.
            f->setAsFloat(name.compare(QLatin1String("MoneyRate"), Qt::CaseInsensitive) == 0 ? 1 : 0);
            break;
        // Text, date and other types stay null.
        default:
            break;
        }
    }
}

int fieldInt(const data::DataSet &set, const char *name)
{
    const data::Field *f = set.Active() ? set.FindField(QLatin1String(name)) : nullptr;
    return f && !f->IsNull() ? f->AsInteger() : 0;
}

int sessionFirm()
{
    return shell::StoreVars ? shell::StoreVars->cdClientSelf() : 0;
}

QString firmName(int firm)
{
    QString name;
    bool accepted = false;
    if (views::TReferenceCollector *collector = views::existingReferenceCollector())
        collector->GetValue(QStringLiteral("FirmRef"), firm, name, accepted, nullptr);
    // The name counts only if the collector set accepted; without a collector the flag stays false
    // and the result is empty.
    return accepted ? name : QString();
}

controls::TKivColumnDesc column(const char *field, const char *title, int width, bool readOnly, bool visible)
{
    controls::TKivColumnDesc d;
    d.FieldName = QLatin1String(field);
    // Titles are decoded as UTF-8 because callers pass Cyrillic literals; field names are plain
    // Latin-1.
    d.TitleCaption = QString::fromUtf8(title);
    d.Width = width;
    d.ReadOnly = readOnly;
    d.Visible = visible;
    return d;
}

void addStatusPanels(QMainWindow &window, QLabel *&firm, QLabel *&count)
{
    firm = new QLabel(&window);
    firm->setObjectName(QStringLiteral("FirmPanel"));
    count = new QLabel(&window);
    count->setObjectName(QStringLiteral("CountPanel"));
    // Stretch 1 gives the firm's label the spare width, so the count stays at its natural size.
    // Both labels belong to the window.
    window.statusBar()->addWidget(firm, 1);
    window.statusBar()->addWidget(count);
}

QString kindSuffix(int kind)
{
    switch (kind) {
    case 1:
        return QStringLiteral(" НА");
    case 2:
        return QStringLiteral(" МЦ");
    // Kind 0, -1 and unknown kinds fall here too.
    default:
        return QStringLiteral(" ОС");
    }
}

} // namespace assets::detail
