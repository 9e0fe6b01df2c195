/*
 * Produces the bottle movement report. ShowBottleMoveReport asks for the period, department and
 * stamp choice and packs them into TBottleMoveParams; RunBottleMoveReport has ReadBottleMoveMatrix
 * query the rests and the moves in both directions, then lays the matrix out in a report template.
 * The template holds no data of its own: its row and column sets only count, and a value handler
 * looks up each caption and cell by their positions. The dates travel as text and are parsed just
 * before the queries.
 */
#include "masterdata/lumk_data_module.h"

#include "controls/kiv_ref_edit.h"
#include "masterdata/alcohol_common.h"
#include "masterdata/bottle_move_dialog.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/report/data_query_executor.h"
#include "platform/report/module.h"
#include "platform/report/preview_entries.h"
#include "platform/report/report.h"
#include "platform/report/user_data_set.h"
#include "platform/rtl/errors.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/store_vars.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>

namespace masterdata {

namespace {

// Expects the parameters to be bound already; it opens the query, copies the rows out and closes
// it. withClient must match the select: the rests have no client columns, so cdClient and Client
// then keep their defaults.
std::vector<TBottleMoveRow> readBottleRows(data::Query &q, bool withClient)
{
    std::vector<TBottleMoveRow> rows;
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        TBottleMoveRow r;
        if (withClient) {
            r.cdClient = q.FieldByName(QStringLiteral("CDCLIENT"))->AsInteger();
            r.Client = q.FieldByName(QStringLiteral("CLIENT"))->AsString();
        }
        r.cdMain = q.FieldByName(QStringLiteral("CDMAIN"))->AsInteger();
        r.Obozn = q.FieldByName(QStringLiteral("OBOZN"))->AsString();
        r.HowMany = q.FieldByName(QStringLiteral("HOWMANY"))->AsFloat();
        rows.push_back(r);
    }
    q.Close();
    return rows;
}

QDateTime bottleDate(const QString &text)
{
    const std::optional<QDateTime> d = parsePeriodText(text);
    // The message quotes the text that failed, which for the period's end is the one periodEndText
    // returned.
    if (!d)
        throw rtl::Error(QStringLiteral("Неверная дата: «%1»").arg(text));
    return *d;
}

// The department's full name, as the report's title names it.
QString bottleFirmName(int cdClient)
{
    data::Query q(shell::DrugDataModule->MainBase());
    q.setSQL(QStringLiteral("select Client from ClientRef where cdClient = :cdClient"));
    q.ParamByName(QStringLiteral("cdClient")).setAsInteger(cdClient);
    q.Open();
    // A key without a row gives an empty name instead of a read from an empty set.
    const QString name = q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("CLIENT"))->AsString();
    q.Close();
    return name;
}

} // namespace

TLumkDataModule::TLumkDataModule(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("LumkDataModule"));
}

TLumkDataModule &TLumkDataModule::instance()
{
    // Parented to the application, so it goes when the program ends.
    static QPointer<TLumkDataModule> module;
    // QPointer turns null when the application deletes the module, so a later call does not use a
    // dead object. The application object must exist before the first call, or the module gets no
    // parent.
    if (!module)
        module = new TLumkDataModule(QCoreApplication::instance());
    return *module;
}

TBottleMoveMatrix TLumkDataModule::ReadBottleMoveMatrix(const TBottleMoveParams &Params) const
{
    data::Connection &db = shell::DrugDataModule->MainBase();
    // Both dates are parsed before the first query, so a wrong one throws without touching the
    // database.
    const QDateTime from = bottleDate(Params.FromDate);
    const QDateTime to = bottleDate(periodEndText(Params.ToDate));
    data::Query rest(db);
    rest.setSQL(QStringLiteral("select cdMain, Obozn, HowMany from REPORT_LUMAK_OTP_BOT_REST(:ToDate, :cdClientSelf, "
                               ":cdAkc) order by Obozn"));
    // The procedure's ToDate receives the period's start, so the rests are asked for as of the
    // beginning, before the moves of the period.
    bindDateTime(rest.ParamByName(QStringLiteral("ToDate")), from);
    rest.ParamByName(QStringLiteral("cdClientSelf")).setAsInteger(Params.cdClientSelf);
    rest.ParamByName(QStringLiteral("cdAkc")).setAsInteger(Params.cdAKC);
    const std::vector<TBottleMoveRow> rests = readBottleRows(rest, false);

    // Reads the moves of one direction with a query of its own, ordered by client and then by
    // bottle.
    const auto moves = [&](int direction) {
        data::Query q(db);
        q.setSQL(QStringLiteral("select cdClient, Client, cdMain, Obozn, HowMany from REPORT_LUMAK_OTP_BOT_MOVE("
                                ":FromDate, :ToDate, :cdClientSelf, :cdAKC, :Direction) order by cdClient, Obozn"));
        bindDateTime(q.ParamByName(QStringLiteral("FromDate")), from);
        bindDateTime(q.ParamByName(QStringLiteral("ToDate")), to);
        q.ParamByName(QStringLiteral("cdClientSelf")).setAsInteger(Params.cdClientSelf);
        q.ParamByName(QStringLiteral("cdAKC")).setAsInteger(Params.cdAKC);
        q.ParamByName(QStringLiteral("Direction")).setAsInteger(direction);
        return readBottleRows(q, true);
    };
    TBottleMoveMatrix matrix;
    // The language does not fix which of the two moves calls runs first; they share no query, so
    // the order does not matter.
    matrix.Build(rests, moves(1), moves(2));
    return matrix;
}

bool TLumkDataModule::RunBottleMoveReport(const TBottleMoveParams &Params)
{
    const TBottleMoveMatrix matrix = ReadBottleMoveMatrix(Params);
    report::Module module;
    module.setQueryExecutor(std::make_shared<report::DataQueryExecutor>(shell::DrugDataModule->MainBase()));
    module.loadFile(QStringLiteral(":/masterdata/reports/bottle_move.xml"));
    // A set that is absent or of another type gives null here; the check below covers both sets
    // and the report together, before anything is used.
    auto *rows = dynamic_cast<report::UserDataSet *>(module.find(QStringLiteral("RowDS")));
    auto *columns = dynamic_cast<report::UserDataSet *>(module.find(QStringLiteral("ColDS")));
    report::Report *r = nullptr;
    for (report::Report *each : module.reports())
        if (each->name() == QLatin1String("BottleMoveReport"))
            r = each;
    if (!rows || !columns || !r)
        throw rtl::Error(QStringLiteral("Нет отчета BottleMoveReport"));
    // The matrix size decides how many times the template repeats its rows and columns.
    rows->setCount(matrix.RowCount());
    columns->setCount(matrix.ColumnCount());
    // The handler holds the matrix by reference and the sets by pointer, all local to this method,
    // so it must not be called after the method returns. Names it does not know get false and are
    // left to the report.
    r->setValueHandler([&matrix, rows, columns](const QString &name, QVariant &value) {
        const int row = rows->position();
        const int column = columns->position();
        if (name.compare(QLatin1String("LINEHEADER"), Qt::CaseInsensitive) == 0)
            value = row < matrix.RowCount() ? matrix.RowCaption(row) : QString();
        else if (name.compare(QLatin1String("COLUMNHEADER"), Qt::CaseInsensitive) == 0)
            value = column < matrix.ColumnCount() ? matrix.Columns().at(column) : QString();
        else if (name.compare(QLatin1String("CELL"), Qt::CaseInsensitive) == 0)
            value = row < matrix.RowCount() && column < matrix.ColumnCount() ? matrix.Cell(row, column) : 0.0;
        else if (name.compare(QLatin1String("FLBOLD"), Qt::CaseInsensitive) == 0)
            value = row < matrix.RowCount() && matrix.RowBold(row) ? 1 : 0;
        else
            return false;
        return true;
    });
    // Names and values are matched by position, so the two lists must change together. ToDate goes
    // through periodEndText, as it does for the queries.
    const QStringList names = {QStringLiteral("FromDate"), QStringLiteral("ToDate"), QStringLiteral("cdClientSelf"),
                               QStringLiteral("ClientSelf"), QStringLiteral("cdAKC")};
    const QVariantList values = {Params.FromDate, periodEndText(Params.ToDate), Params.cdClientSelf, Params.ClientSelf,
                                 Params.cdAKC};
    return report::PreviewReport(*r, nullptr, names, values);
}

bool TLumkDataModule::ShowBottleMoveReport()
{
    TBottleMoveDialog dialog;
    // Without the stored settings the period is today alone.
    dialog.FromDateE->setText(shell::StoreVars ? shell::StoreVars->StartDate() : dateText(QDate::currentDate()));
    dialog.ToDateE->setText(shell::StoreVars ? shell::StoreVars->StopDate() : dateText(QDate::currentDate()));
    dialog.ClientSelfRE->SetKey(shell::StoreVars ? shell::StoreVars->cdClientSelf() : 0);
    // The report starts on unstamped bottles.
    dialog.AkcCB->setChecked(false);
    // A runner, if set, answers in place of the modal dialog and may fill in its fields.
    const int answer = m_dialogRunner ? m_dialogRunner(dialog) : dialog.exec();
    if (answer != QDialog::Accepted)
        return false;
    TBottleMoveParams p;
    p.FromDate = dialog.FromDateE->text().trimmed();
    p.ToDate = dialog.ToDateE->text().trimmed();
    p.cdClientSelf = dialog.ClientSelfRE->Key();
    // The name is read by key from ClientRef, not taken from the text in the dialog.
    p.ClientSelf = bottleFirmName(p.cdClientSelf);
    // The queries take 1 for a ticked box and 2 for an unticked one, so 0 is not sent.
    p.cdAKC = dialog.AkcCB->isChecked() ? 1 : 2;
    return RunBottleMoveReport(p);
}

} // namespace masterdata
