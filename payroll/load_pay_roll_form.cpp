/*
 * Reads a text table of pay amounts and hands them, row by row, to the LOAD_PAYROLL procedure for
 * one firm. LoadByRows takes the period from each row, while LoadPrem40 works from a month chosen
 * beforehand and books into the month before it. Both store the firm in m_firm first, read the
 * table, and only then go through writeRows, whose callback looks up the employee and logs and
 * skips a row it cannot place. The free functions at the end wrap this in a form, a file question
 * and the log window.
 */
#include "payroll/load_pay_roll_form.h"

#include "controls/kiv_date_dialog.h"
#include "payroll/text_table_reader.h"
#include "platform/data/param.h"
#include "platform/data/query.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/errors.h"
#include "platform/ui/dialog_service.h"

namespace payroll {

namespace {

// Only the stored name is trimmed, so the name passed in has to arrive without outer blanks. When
// several clients share the name and number, the descending order makes the highest CDCLIENT win.
const char kLprEmployeeSql[] =
    "select first 1 C.CDCLIENT from CLIENTREF C join EMPLOYEEREF E on E.CDCLIENT = C.CDCLIENT "
    "where trim(C.CLIENT) = :CLIENT and E.TABNOM = :TABNOM order by C.CDCLIENT desc";
// Both ends of the period must lie in the same year and month, so a period running from one month
// into the next is not matched. Among several matches the earliest start wins, then the lowest
// CDPERIOD.
const char kLprPeriodSql[] =
    "select first 1 CDPERIOD, FROMDATE, TODATE from PERIODREF "
    "where extract(year from FROMDATE) = :AYEAR and extract(month from FROMDATE) = :AMONTH "
    "and extract(year from TODATE) = :AYEAR and extract(month from TODATE) = :AMONTH order by FROMDATE, CDPERIOD";
const char kLprCreateSql[] =
    "execute procedure LOAD_PAYROLL(:CDEMPLOYEE, :SUMMAPAY, :CDKINDOFPAY, :CDCLIENTSELF, :CDPERIOD)";
// Lists the employee's moves between two dates, limited to the given signs. LoadPrem40 only tests
// whether a row comes back, so the ordering does not affect its outcome.
const char kLprActivitySql[] =
    "select first 1 A.CDEMPLOYEEMOVE from GET_EMPLOYEE_ACTIVITY(:FROMDATE, :TODATE, :CDCLIENTSELF, -1, :CDCLIENT) A "
    "join EMPLOYEEMOVETYPEREF T on T.CDEMPLOYEEMOVETYPE = A.CDEMPLOYEEMOVETYPE "
    "where T.CDEMPLOYEEMOVESIGN in (1, 2, 3, 4, 5, 7) order by T.CDEMPLOYEEMOVESIGN, A.FROMDATE";

QString lprDay(const QDate &d)
{
    return d.toString(QStringLiteral("dd.MM.yyyy"));
}

// The load of a menu item: asked for or given file, shown or thrown end.
void lprRun(AccumulationLoad load, int cdClientSelf, const QString &FileName)
{
    TLoadPayRollForm form;
    QString path = FileName;
    if (path.isEmpty()) {
        const std::optional<QString> chosen = form.askSourceFile();
        // Cancelling the file question ends the load quietly, with no log window and no error.
        if (!chosen)
            return;
        path = *chosen;
    }
    const bool done = form.LoadByRows(load, cdClientSelf, path);
    // The test is on FileName, not on path, because path is filled in both modes by now. An
    // interactive load shows its log even when it failed; a load with a given name has no window,
    // so the failure text travels in the exception.
    if (FileName.isEmpty())
        TLoadLogForm::ShowModal(form);
    else if (!done)
        throw rtl::Error(form.failure());
}

} // namespace

TLoadPayRollForm::TLoadPayRollForm(QWidget *parent)
    : TLoadLogForm(QStringLiteral("LoadPayRollForm"), parent)
{}

TLoadPayRollForm::~TLoadPayRollForm() = default;

std::optional<int> TLoadPayRollForm::findEmployee(const QString &number, const QString &name)
{
    data::Query *q = statement("GetEmployeeQ", QString::fromLatin1(kLprEmployeeSql));
    q->ParamByName(QStringLiteral("CLIENT")).setAsString(name);
    q->ParamByName(QStringLiteral("TABNOM")).setAsString(number);
    return selectInteger(*q);
}

std::optional<TLoadPayRollForm::Period> TLoadPayRollForm::findPeriod(int year, int month)
{
    data::Query *q = statement("GetPeriodQ", QString::fromLatin1(kLprPeriodSql));
    q->ParamByName(QStringLiteral("AYEAR")).setAsInteger(year);
    q->ParamByName(QStringLiteral("AMONTH")).setAsInteger(month);
    // Closed before opening so that the query runs again with the year and month just set.
    q->Close();
    q->Open();
    std::optional<Period> p;
    // An empty result and a zero key both come back as nullopt, so callers have a single case to
    // test for a missing period.
    if (!q->IsEmpty() && q->Fields(0)->AsInteger() != 0)
        p = Period{q->Fields(0)->AsInteger(), rtl::dateOf(q->Fields(1)->AsDateTime()),
                   rtl::dateOf(q->Fields(2)->AsDateTime())};
    q->Close();
    return p;
}

// The firm comes from m_firm, not from a parameter, so a load must set that field before its first
// row is written.
void TLoadPayRollForm::loadPayRoll(int cdEmployee, double summa, int cdKindOfPay, int cdPeriod)
{
    data::Query *q = statement("CreatePayRollQ", QString::fromLatin1(kLprCreateSql));
    q->ParamByName(QStringLiteral("CDEMPLOYEE")).setAsInteger(cdEmployee);
    q->ParamByName(QStringLiteral("SUMMAPAY")).setAsFloat(summa);
    q->ParamByName(QStringLiteral("CDKINDOFPAY")).setAsInteger(cdKindOfPay);
    q->ParamByName(QStringLiteral("CDCLIENTSELF")).setAsInteger(m_firm);
    q->ParamByName(QStringLiteral("CDPERIOD")).setAsInteger(cdPeriod);
    q->ExecSQL();
}

bool TLoadPayRollForm::LoadByRows(AccumulationLoad load, int cdClientSelf, const QString &path)
{
    m_firm = cdClientSelf;
    const AccumulationLayout layout = accumulationLayout(load);
    // A refused table ends the load here, before writeRows is entered.
    if (!readTable(path, layout.table))
        return false;
    return writeRows([&](const TextTableRow &row) {
        const QString number = row.text(layout.numberColumn);
        const QString name = row.text(layout.nameColumn);
        const std::optional<int> employee = findEmployee(number, name);
        // The return leaves only the callback, so the load goes on with the next row and the log
        // keeps the number and name for correction by hand.
        if (!employee) {
            log(QStringLiteral("Сотрудник не найден ") + number + QLatin1Char(' ') + name);
            return;
        }
        // The year column holds the year's last two digits.
        const QString year = row.text(layout.yearColumn);
        // The month is kept as text for the log message only; the lookup reads the same column as
        // an integer.
        const QString month = row.text(layout.monthColumn);
        // Year text "07" becomes "2007" and is searched as 2007. Text that does not parse skips
        // the search and ends in the same log line as a period that was not found.
        const std::optional<int> fullYear = TextTableReader::parseInteger(QStringLiteral("20") + year);
        const std::optional<Period> period =
            fullYear ? findPeriod(*fullYear, row.integer(layout.monthColumn)) : std::nullopt;
        if (!period) {
            log(QStringLiteral("Период не определен ") + year + QStringLiteral(" г ") + month + QStringLiteral(" м "));
            return;
        }
        // One row can yield several calls, one for each amount column of the layout, each with its
        // own kind of pay.
        for (const AccumulationAmount &amount : layout.amounts) {
            const double summa = row.number(amount.column);
            // Without skipZero a zero amount is still passed to the procedure.
            if (layout.skipZero && summa == 0)
                continue;
            loadPayRoll(*employee, summa, amount.cdKindOfPay, period->cdPeriod);
        }
    });
}

bool TLoadPayRollForm::LoadPrem40(int cdClientSelf, const QString &path, const QDate &month)
{
    m_firm = cdClientSelf;
    ui::DialogService &dialogs = ui::DialogService::instance();
    // Both periods are settled before the table is read, so a missing one costs no file work and
    // is reported in a message box, not in the log.
    const std::optional<Period> chosen = findPeriod(month.year(), month.month());
    if (!chosen) {
        dialogs.ShowMessage(QStringLiteral("Период не найден!"));
        return false;
    }
    // The day before the chosen period's first day lies in the preceding month, also across a year
    // end: 01.01.2024 gives 31.12.2023, so December 2023 is searched.
    const QDate before = chosen->fromDate.addDays(-1);
    const std::optional<Period> previous = findPeriod(before.year(), before.month());
    if (!previous) {
        dialogs.ShowMessage(QStringLiteral("Предыдущий период не найден!"));
        return false;
    }
    const AccumulationLayout layout = accumulationLayout(AccumulationLoad::Prem40);
    if (!readTable(path, layout.table))
        return false;
    return writeRows([&](const TextTableRow &row) {
        const QString number = row.text(layout.numberColumn);
        const QString name = row.text(layout.nameColumn);
        const std::optional<int> employee = findEmployee(number, name);
        if (!employee) {
            log(QStringLiteral("Сотрудник не найден ") + number + QLatin1Char(' ') + name);
            return;
        }
        data::Query *q = statement("GetEmployeeActQ", QString::fromLatin1(kLprActivitySql));
        // The window spans both months, from the start of the previous period to the end of the
        // chosen one, so a move in either is enough.
        q->ParamByName(QStringLiteral("FROMDATE")).setAsDateTime(rtl::toDate(previous->fromDate));
        q->ParamByName(QStringLiteral("TODATE")).setAsDateTime(rtl::toDate(chosen->toDate));
        q->ParamByName(QStringLiteral("CDCLIENTSELF")).setAsInteger(m_firm);
        q->ParamByName(QStringLiteral("CDCLIENT")).setAsInteger(*employee);
        if (!selectInteger(*q)) {
            log(QStringLiteral("!!! Не найдено исполнение для сотрудника ! ") + number + QLatin1Char(' ') + name
                + QStringLiteral(" с ") + lprDay(previous->fromDate) + QStringLiteral(" по ") + lprDay(chosen->toDate));
            return;
        }
        // The column and the kind of pay are fixed here and do not come from layout.amounts; the
        // amount is booked into the previous period, not the chosen one.
        loadPayRoll(*employee, row.number(3), 372, previous->cdPeriod);
    });
}

void LoadESNFromFile(int cdClientSelf, const QString &FileName)
{
    lprRun(AccumulationLoad::ESN, cdClientSelf, FileName);
}

void LoadPayRollNalogFromFile(int cdClientSelf, const QString &FileName)
{
    lprRun(AccumulationLoad::Nalog, cdClientSelf, FileName);
}

void LoadPayRollFromFile(int cdClientSelf, const QString &FileName)
{
    lprRun(AccumulationLoad::PayRoll, cdClientSelf, FileName);
}

void LoadPayRollPrem40FromFile(int cdClientSelf)
{
    TLoadPayRollForm form;
    const std::optional<QString> path = form.askSourceFile();
    if (!path)
        return;
    // The date dialog starts at today. Any day of the wanted month will do, since LoadPrem40 uses
    // only its year and month.
    double day = rtl::toDate(QDate::currentDate());
    if (!controls::SelectDate(day, &form))
        return;
    // A false result with an empty failure() shows no log, as after the missing-period messages,
    // which the user has already seen.
    if (form.LoadPrem40(cdClientSelf, *path, rtl::dateOf(day)) || !form.failure().isEmpty())
        TLoadLogForm::ShowModal(form);
}

} // namespace payroll
