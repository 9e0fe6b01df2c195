#pragma once

#include "platform/data/connection.h"
#include "platform/data/error.h"
#include "platform/data/query.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

namespace payroll {

// What a whole-firm calculation is asked for: the firm, its pay period, the
// working period start the new statements are dated by, the calculation
// kind (the menu item's Tag) and Flags (2 everyone, 3 only those without
// rows yet).
struct PayrollRunRequest
{
    int cdClientFirm = 0;
    int cdPeriod = 0;
    QDate startDate;
    int tag = 0;
    int flags = 2;
};

// The document types Calc_Pay and Calc_Pay_Calc read for a Tag, and which
// pay they write (cdWhen 1 the advance kinds, 2 the pay).
struct PayrollCalcKinds
{
    int cdSignDocum = 0;
    int cdSignDocum1 = 0;
    int cdSignDocum2 = 0;
    int cdSignDocum3 = 0;
    int cdWhen = 2;
};
[[nodiscard]] PayrollCalcKinds PayrollCalcKindsOfTag(int tag);

// How a run ended. committed: every statement of the firm calculated and
// stored; otherwise nothing of the run is left in the database (cancelled
// by the user, or error with the database's message).
struct PayrollRunResult
{
    bool committed = false;
    bool cancelled = false;
    QString error;
    // "personnel number name subdivision" of each employee whose pay was not
    // calculated.
    QStringList notCalculated;
    int documents = 0;
};

// The calculation of a whole firm for one pay period, without widgets: the
// missing statements of its subdivisions are made, each statement is
// calculated (Calc_Pay), then the firm as a whole (Calc_Pay_Calc), all in
// one transaction of an attachment of its own (opened, with the session's
// user, by the caller), so that an error or a cancel leaves the firm as it
// was. Run goes on the calling thread (a worker thread in the window);
// Cancel comes from any other.
class TPayrollRun
{
public:
    // Called on the running thread before each statement (its subdivision's
    // name) and before the firm pass ("Расчет"): position of maximum.
    using Progress = std::function<void(const QString &text, int position, int maximum)>;

    // db: open, in no transaction, used by nothing else while Run goes.
    explicit TPayrollRun(data::Connection &db);
    ~TPayrollRun();
    TPayrollRun(const TPayrollRun &) = delete;
    TPayrollRun &operator=(const TPayrollRun &) = delete;

    // Never throws: an error is the result's.
    PayrollRunResult Run(const PayrollRunRequest &request, const Progress &progress = {});

    // The run stops before its next statement and the one running is
    // cancelled; everything is rolled back.
    void Cancel();
    [[nodiscard]] bool CancelRequested() const { return m_cancel.load(); }

    // The number of a new statement: year "/" month, without leading zeros.
    [[nodiscard]] static QString StatementNumber(const QDate &startDate);
    // The date of a new statement: the 10th of the start's month.
    [[nodiscard]] static QDate StatementDate(const QDate &startDate);

    // What the user reads of an error that stopped the run.
    [[nodiscard]] static QString RunErrorText(const data::Error &error);

private:
    static void addNotCalculated(PayrollRunResult &result, data::Query &rows);
    void runSteps(data::Connection &db, const PayrollRunRequest &request, const Progress &progress,
                  PayrollRunResult &result);
    void throwIfCancelled() const;

    data::Connection &m_db;
    std::atomic<bool> m_cancel{false};
};

} // namespace payroll
