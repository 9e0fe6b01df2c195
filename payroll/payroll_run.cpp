#include "payroll/payroll_run.h"

#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/param.h"
#include "platform/data/query.h"

namespace payroll {

namespace {

// Thrown between statements once the user asked to stop.
struct PayrunCancelled
{};

const QString kPayrunDocuments =
    QStringLiteral("select D.cdDocum, C.Client from DocumRef D join ClientRef C on C.cdClient = D.cdClientSelf "
                   "where D.cdSignDocum = 124 and D.cdPeriod = :P "
                   "and (D.cdClientSelf = :F or (C.cdClientParent = :F and C.cdSignClient = 4)) "
                   "order by C.Client, C.cdClient, D.cdDocum");

} // namespace

PayrollCalcKinds PayrollCalcKindsOfTag(int tag)
{
    // The efficiency premium reads its own lines and those it is based on.
    if (tag == 1008)
        return {1008, 1005, 1006, 1000, 1};
    return {tag, 0, 0, 0, tag == 1016 ? 1 : 2};
}

TPayrollRun::TPayrollRun(data::Connection &db)
    : m_db(db)
{}

TPayrollRun::~TPayrollRun() = default;

QString TPayrollRun::StatementNumber(const QDate &startDate)
{
    return QStringLiteral("%1/%2").arg(startDate.year()).arg(startDate.month());
}

QDate TPayrollRun::StatementDate(const QDate &startDate)
{
    return QDate(startDate.year(), startDate.month(), 10);
}

void TPayrollRun::Cancel()
{
    m_cancel.store(true);
    m_db.CancelOperation();
}

void TPayrollRun::throwIfCancelled() const
{
    if (m_cancel.load())
        throw PayrunCancelled{};
}

PayrollRunResult TPayrollRun::Run(const PayrollRunRequest &request, const Progress &progress)
{
    PayrollRunResult result;
    try {
        throwIfCancelled();
        m_db.StartTransaction();
        runSteps(m_db, request, progress, result);
        // A cancel that came after the last statement still undoes the run:
        // the user was told it would.
        throwIfCancelled();
        m_db.Commit();
        result.committed = true;
    } catch (const PayrunCancelled &) {
        result.cancelled = true;
    } catch (const data::Error &e) {
        if (m_cancel.load())
            result.cancelled = true;
        else
            result.error = RunErrorText(e);
    } catch (const std::exception &e) {
        if (m_cancel.load())
            result.cancelled = true;
        else
            result.error = QString::fromUtf8(e.what());
    }
    if (!result.committed) {
        result.notCalculated.clear();
        try {
            if (m_db.InTransaction())
                m_db.Rollback();
        } catch (const std::exception &) {
            // A cancel raised late can refuse the rollback: closing the
            // attachment drops the transaction all the same.
            try {
                m_db.Close();
            } catch (const std::exception &) {
            }
        }
    }
    return result;
}

void TPayrollRun::runSteps(data::Connection &db, const PayrollRunRequest &request, const Progress &progress,
                           PayrollRunResult &result)
{
    const PayrollCalcKinds kinds = PayrollCalcKindsOfTag(request.tag);
    const int firm = request.cdClientFirm;
    const int period = request.cdPeriod;

    // One calculation of a firm at a time: a second one is told at once
    // that the firm is busy, before it meets the first one's rows.
    {
        data::Query busy(db);
        busy.setSQL(QStringLiteral("execute procedure PAY_CALC_BEGIN(:F)"));
        busy.ParamByName(QStringLiteral("F")).setValue(firm);
        busy.ExecSQL();
    }

    // The subdivisions of the firm without a statement of the period get
    // one; the firm's other children (its employees) are not subdivisions.
    {
        data::Query missing(db);
        missing.setSQL(QStringLiteral(
            "insert into DocumRef (DocDate, DocNumber, cdClientSelf, cdPeriod, cdSignDocum) "
            "select cast(:D as date), cast(:N as varchar(30)), C.cdClient, cast(:P as integer), 124 from ClientRef C "
            "where C.cdClientParent = :F and C.cdSignClient = 4 and C.cdClient <> :F and not exists (select 1 from "
            "DocumRef D where D.cdSignDocum = 124 and D.cdPeriod = :P and D.cdClientSelf = C.cdClient)"));
        missing.ParamByName(QStringLiteral("D")).setValue(StatementDate(request.startDate));
        missing.ParamByName(QStringLiteral("N")).setValue(StatementNumber(request.startDate));
        missing.ParamByName(QStringLiteral("P")).setValue(period);
        missing.ParamByName(QStringLiteral("F")).setValue(firm);
        missing.ExecSQL();
    }

    std::vector<std::pair<int, QString>> documents;
    {
        data::Query list(db);
        list.setSQL(kPayrunDocuments);
        list.ParamByName(QStringLiteral("P")).setValue(period);
        list.ParamByName(QStringLiteral("F")).setValue(firm);
        list.Open();
        for (; !list.Eof(); list.Next())
            documents.emplace_back(list.Fields(0)->AsInteger(), list.Fields(1)->AsString());
        list.Close();
    }
    result.documents = static_cast<int>(documents.size());
    const int maximum = result.documents + 1;

    data::Query calc(db);
    calc.setSQL(
        QStringLiteral("select Res, TabNom, Client, ClientSelf, Msg from Calc_Pay (:cdDocum, -1, :S0, :S1, :S2, "
                       ":S3, 0, :Flags, :cdWhen) order by Res"));
    int position = 0;
    for (const auto &[docum, name] : documents) {
        throwIfCancelled();
        if (progress)
            progress(name, ++position, maximum);
        throwIfCancelled();
        calc.ParamByName(QStringLiteral("cdDocum")).setValue(docum);
        calc.ParamByName(QStringLiteral("S0")).setValue(kinds.cdSignDocum);
        calc.ParamByName(QStringLiteral("S1")).setValue(kinds.cdSignDocum1);
        calc.ParamByName(QStringLiteral("S2")).setValue(kinds.cdSignDocum2);
        calc.ParamByName(QStringLiteral("S3")).setValue(kinds.cdSignDocum3);
        calc.ParamByName(QStringLiteral("Flags")).setValue(request.flags);
        calc.ParamByName(QStringLiteral("cdWhen")).setValue(kinds.cdWhen);
        calc.Open();
        // An employee the statement could not calculate has no rows, so the
        // firm pass never sees him: he is named from here.
        for (; !calc.Eof(); calc.Next())
            addNotCalculated(result, calc);
        calc.Close();
    }

    throwIfCancelled();
    if (progress)
        progress(QStringLiteral("Расчет"), ++position, maximum);
    throwIfCancelled();
    data::Query firmPass(db);
    firmPass.setSQL(
        QStringLiteral("select Res, TabNom, Client, ClientSelf, Msg from Calc_Pay_Calc (-1, :F, 0, :P, :S0, "
                       ":S1, :S2, :S3, 0, :cdWhen) order by Res"));
    firmPass.ParamByName(QStringLiteral("F")).setValue(firm);
    firmPass.ParamByName(QStringLiteral("P")).setValue(period);
    firmPass.ParamByName(QStringLiteral("S0")).setValue(kinds.cdSignDocum);
    firmPass.ParamByName(QStringLiteral("S1")).setValue(kinds.cdSignDocum1);
    firmPass.ParamByName(QStringLiteral("S2")).setValue(kinds.cdSignDocum2);
    firmPass.ParamByName(QStringLiteral("S3")).setValue(kinds.cdSignDocum3);
    firmPass.ParamByName(QStringLiteral("cdWhen")).setValue(kinds.cdWhen);
    firmPass.Open();
    for (; !firmPass.Eof(); firmPass.Next())
        addNotCalculated(result, firmPass);
    firmPass.Close();
}

void TPayrollRun::addNotCalculated(PayrollRunResult &result, data::Query &rows)
{
    QString line = rows.FieldByName(QStringLiteral("TABNOM"))->AsString() + QLatin1Char(' ')
                   + rows.FieldByName(QStringLiteral("CLIENT"))->AsString() + QLatin1Char(' ')
                   + rows.FieldByName(QStringLiteral("CLIENTSELF"))->AsString();
    // Why he is not calculated, in the procedure's words: the clerk mends
    // that (a salary, a piece-work load) before running again.
    const QString reason = rows.FieldByName(QStringLiteral("MSG"))->AsString().trimmed();
    if (!line.trimmed().isEmpty() && !reason.isEmpty())
        line += QStringLiteral(": ") + reason;
    if (!line.trimmed().isEmpty() && !result.notCalculated.contains(line))
        result.notCalculated << line;
}

QString TPayrollRun::RunErrorText(const data::Error &error)
{
    // The database's own refusal (a right, a missing period) is meant for
    // the user; the engine's wording around it is not.
    const QString text = error.isDatabaseException() && !error.exceptionMessage().trimmed().isEmpty()
                             ? error.exceptionMessage().trimmed()
                             : error.message();
    return QStringLiteral("Расчет не выполнен, изменения отменены: ") + text;
}

} // namespace payroll
