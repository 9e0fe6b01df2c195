/*
 * Puts random load on the database as one client session until a deadline, while remembering which
 * values the database may rightly hold, then reconnects and compares. run() starts a watch thread,
 * logs in and calls step() in a loop; step() picks a weighted operation and sorts its failure into
 * a counter. Writing operations end through finish(), whose outcome decides how m_clients,
 * m_ownSettings and m_invoices change. A commit whose answer was lost leaves both old and new
 * value acceptable, or drops the invoice from the comparison. verify() reads these maps, and
 * writeSummary() leaves the files that the separate check process adds up.
 */
#include "tests/soak/soak_session.h"

#include "desk/login.h"
#include "payroll/payroll_run.h"
#include "platform/data/connection.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/transaction.h"
#include "platform/ui/dialog_service.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/session_user.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"

#include <QDateTime>
#include <QFile>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>

namespace soak {
namespace {

// The check in soak_client.cpp opens its settings under the same application and section texts. If
// one side changes alone, the check no longer reads what the sessions wrote.
const QString kApplication = QStringLiteral("SOAK");
const QString kSection = QStringLiteral("SOAK");
// Settings of one firm for everyone: every session writes them, so they are
// where sessions meet.
constexpr int kFirm = 1010;
// The keys are SHARED0 to SHARED2. readBack() names SHARED0 outright, so at least one must remain.
constexpr int kSharedKeys = 3;
// The keys are OWN3_0 to OWN3_4 for session 3. The session number in the name is what keeps other
// sessions off them.
constexpr int kOwnKeys = 5;
// The firms the invoices are written for (each session takes those its user
// may write for) and how many goods they share.
constexpr std::array<int, 4> kInvoiceFirms = {1010, 1011, 1020, 1023};
// A small common set makes sessions meet on the same goods; a larger number would make stock
// conflicts rarer.
constexpr int kSharedGoods = 40;
constexpr int kInvoiceClient = 1030;
// The firm whose payroll the administrators' sessions calculate at once.
constexpr int kPayrollFirm = 1010;
// calculatePayroll() looks for this text inside the run's error. If the payroll side words it
// otherwise, a busy firm is counted as an unexpected error.
const QString kPayrollBusy = QStringLiteral("Зарплату этой фирмы сейчас рассчитывает другой пользователь");
// After the restart a login may still find the server settling.
constexpr std::int64_t kRestartGrace = 5000;
// The session's time after its deadline: a statement still running
// kStatementGrace after it is hung (on a loaded machine a login begun just
// before the deadline takes seconds) and is cancelled; its writes are
// checked within kVerifyTime, and at kLastMoment (inside the script's own
// limit) a session still stuck ends.
constexpr std::int64_t kStatementGrace = 30000;
// Counted from the session's deadline, not from the start of the verification, so slow last
// statements eat into it.
constexpr std::int64_t kVerifyTime = 90000;
// Must stay above the two limits before it, or the process ends before a cancelled statement has
// had time to return.
constexpr std::int64_t kLastMoment = 100000;

// The server turned the connect away (busy accepting on a loaded machine):
// the client tries again.
bool isRefusedConnect(const QString &text)
{
    // Matched by text because login() may pass on only the words of a message box, which carry no
    // engine code.
    return text.contains(QStringLiteral("connection rejected by remote interface"), Qt::CaseInsensitive);
}

// Engine codes of a connection the server no longer answers on.
constexpr std::array<long, 7> kConnectionCodes = {
    335544721, // network_error
    335544726, // net_read_err
    335544727, // net_write_err
    335544741, // lost_db_connection
    335544856, // att_shutdown
    335544528, // shutdown
    335544648, // conn_lost
};

// Milliseconds since the epoch, the same scale as the deadline and the kill file, so times can be
// compared between processes.
std::int64_t now()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// Decides whether a failure may be put down to the killed server. Exceptions other than
// data::Error carry no engine codes and count as no loss.
bool isConnectionLoss(const std::exception &e)
{
    const auto *error = dynamic_cast<const data::Error *>(&e);
    if (!error)
        return false;
    // One matching code is enough, wherever it stands among the error's codes.
    for (const long code : kConnectionCodes) {
        if (error->hasEngineCode(code))
            return true;
    }
    // The layer's own refusal once the attachment is gone.
    return !error->isEngineError() && error->message().contains(QStringLiteral("закрытой базе данных"));
}

// The stock figures' own refusal when another session is saving the same
// goods for the same firm, or writing off the same incoming line: expected
// under load, and nothing is lost.
bool isStockBusy(const std::exception &e)
{
    const auto *error = dynamic_cast<const data::Error *>(&e);
    if (!error)
        return false;
    const QString name = error->exceptionName().trimmed();
    // Both the exception's name and its words must fit, so the same exception raised with another
    // message still counts as unexpected.
    return (name == QStringLiteral("E_STOCK_BUSY") || name == QStringLiteral("E_WRITEOFF_BUSY"))
           && error->message().contains(QStringLiteral("другой пользователь"));
}

// An incoming invoice another session's sale has taken goods from is not
// deleted: the database's own refusal, and nothing is lost.
bool isWrittenOffLine(const std::exception &e)
{
    // Recognised by its words alone; another type of exception gives a null pointer and so false.
    const auto *error = dynamic_cast<const data::Error *>(&e);
    return error && error->message().contains(QStringLiteral("Из строки документа уже сделан расход"));
}

// Sales written off the same incoming line meet on it (its rest): the
// engine refuses the later save, which the user repeats; nothing is lost.
bool isLockConflict(const std::exception &e)
{
    const auto *error = dynamic_cast<const data::Error *>(&e);
    return error && error->isLockConflict();
}

// step() asks this for the shared settings only. A session's own keys have no second writer, so a
// conflict on them is reported as unexpected.
bool isSettingBusy(const std::exception &e)
{
    const auto *error = dynamic_cast<const data::Error *>(&e);
    return error && (error->isLockConflict() || error->exceptionName().trimmed() == QStringLiteral("E_OPTIONS_BUSY"));
}

// The check reads the problems file line by line and counts the lines, so a message with breaks
// would pass for several problems. A CR LF pair becomes two spaces.
QString oneLine(QString text)
{
    return text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// Replaces whatever an earlier run left under the same name. A file that cannot be opened is
// passed over; when that is the summary, the check counts the session as ended abnormally.
void writeLines(const QString &path, const QStringList &lines)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return;
    QTextStream out(&file);
    for (const QString &line : lines)
        out << line << '\n';
}

// Boxes the login would show go to the session's record instead.
class RecordingAnswerer final : public ui::DialogAnswerer
{
public:
    // Answers at once, since nobody sits at this session to press a button. login() turns the kept
    // text into the exception it throws.
    ui::Button message(const ui::MessageRequest &request) override
    {
        last = request.text;
        return ui::Button::Ok;
    }
    std::optional<QString> input(const ui::InputRequest &) override { return std::nullopt; }
    QString last;
};

// One static instance outlives the session, so the address handed to the dialog service stays
// valid for as long as it is set there.
RecordingAnswerer &answerer()
{
    static RecordingAnswerer instance;
    return instance;
}

// The failure of one step, told apart from the work done before it: a
// commit whose answer was lost may or may not have happened.
struct CommitLost : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

} // namespace

// The file holds a start and, once the server is back, an end, both in milliseconds and parted by
// a space. With one number only the start is filled in, which killExplains() takes for a server
// still down. An empty path or unreadable file gives the default window.
KillWindow KillWindow::read(const QString &path)
{
    KillWindow window;
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return window;
    // Splitting on spaces leaves a line break on the last part, which trimmed() takes off. A part
    // that is no number becomes 0.
    const QStringList parts = QString::fromLatin1(file.readAll()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (!parts.isEmpty())
        window.start = parts[0].trimmed().toLongLong();
    if (parts.size() > 1)
        window.end = parts[1].trimmed().toLongLong();
    return window;
}

// The seed mixes the session number with the clock, so sessions started in the same millisecond
// still take different paths, and no two runs repeat one another. It reads m_options, which
// therefore has to be declared before m_random.
SoakSession::SoakSession(SessionOptions options)
    : m_options(std::move(options))
    , m_db(std::make_unique<data::Connection>(shell::kMainDatabase))
    , m_settings(std::make_unique<shell::tDBIniFile>())
    , m_random(static_cast<unsigned>(m_options.session * 7919 + now()))
{
    // Set before the first login, which may already want to show a box.
    ui::DialogService::instance().setAnswerer(&answerer());
}

// The watch thread uses m_db, so it is joined before the connection closes and the members go.
// After a full run() it has been joined already and stopWatch() finds nothing to wait for.
SoakSession::~SoakSession()
{
    stopWatch();
    dropConnection();
    ui::DialogService::instance().setAnswerer(nullptr);
}

// Stands for "no such row" in the sets of acceptable values and is also the default handed to
// GetOptString, so a missing client or setting compares like any other value. The check uses the
// same text for shared settings.
QString SoakSession::absent()
{
    return QStringLiteral("<нет>");
}

// Goes through phase 0 (work), 1 (verification) and 2 (done), which the watch thread reads to
// choose its limit. Returns 0 only with no unexpected error and no lost write; conflicts, kill
// losses and refused connects do not fail the session.
int SoakSession::run()
{
    // Started before the first login, because a login can hang too.
    m_watch = std::thread([this] { watch(); });
    loginUntilDeadline(m_options.until);
    while (now() < m_options.until) {
        // An operation that lost its connection leaves it closed and returns here; the login is
        // made again and the deadline tested anew before the next step.
        if (!m_db->Connected()) {
            loginUntilDeadline(m_options.until);
            continue;
        }
        step();
    }
    // From here the verification's longer limit applies; left at 0, its statements would be
    // cancelled by the limit for work.
    m_phase = 1;
    verify();
    m_phase = 2;
    // Joins the watch first, since that thread writes the same files when it ends a hung session.
    stopWatch();
    writeSummary();
    return m_unexpected == 0 && m_lost == 0 ? 0 : 1;
}

// Wakes ten times a second and compares the clock with the deadline. With a deadline T, a
// statement of the work is cancelled after T + 30 s, one of the verification after T + 90 s, and
// the process ends after T + 100 s.
void SoakSession::watch()
{
    bool cancelledRun = false;
    bool cancelledVerify = false;
    while (!m_stopWatch) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const std::int64_t t = now();
        // Read once, so that one pass judges by a single phase even if run() moves on meanwhile.
        const int phase = m_phase;
        if (phase == 2)
            return;
        if (phase == 0 && !cancelledRun && t > m_options.until + kStatementGrace) {
            cancelledRun = true;
            // Called from this thread because the session's own may be blocked inside a statement
            // on this connection. The flag keeps it to one cancel per phase.
            m_db->CancelOperation();
        }
        if (phase == 1 && !cancelledVerify && t > m_options.until + kVerifyTime) {
            cancelledVerify = true;
            m_db->CancelOperation();
        }
        if (t > m_options.until + kLastMoment) {
            // The hung session reports itself: with no summary the check would know only that the
            // client ended abnormally, and its operation counts would be missing from the totals.
            ++m_unexpected;
            m_problems << QStringLiteral("%1 hung: %2 с после срока сеанс ещё ждал сервер (%3)")
                              .arg(QDateTime::currentDateTime().toString(QStringLiteral("hh:mm:ss.zzz")))
                              .arg((t - m_options.until) / 1000)
                              .arg(phase == 0 ? QStringLiteral("работа") : QStringLiteral("проверка записанного"));
            writeSummary();
            std::fflush(nullptr);
            // Ends the process without running destructors, since joining threads or closing the
            // connection could wait on the very call that hangs. The streams are flushed above
            // because _Exit need not do it.
            std::_Exit(1);
        }
    }
}

// May be called twice: after the join the thread is no longer joinable. The wait is about one 100
// ms poll.
void SoakSession::stopWatch()
{
    m_stopWatch = true;
    if (m_watch.joinable())
        m_watch.join();
}

// Makes one attempt and reports every failure by an exception, whether LoginDatabase threw or
// returned false.
void SoakSession::login()
{
    // Cleared so that a refusal without a box does not repeat the text of an earlier one.
    answerer().last.clear();
    if (!shell::LoginDatabase(*m_db, m_options.database, m_options.login, m_options.password))
        throw std::runtime_error(answerer().last.toStdString());
    // killExplains() compares this moment with the server's return to tell whether the connection
    // may have met the kill.
    m_connectedAt = now();
    m_userKey = shell::sessionUser().cdClientUserGlb;
    m_settings->Open(kApplication, shell::kMainDatabase);
    // Loaded by the first login that succeeds and kept over later ones, so the session goes on
    // with the same goods and firms.
    if (m_goods.empty())
        loadStockScope();
}

void SoakSession::loadStockScope()
{
    data::Query q(*m_db);
    // Ordered by key, so every session gets the same first 40 goods and they really do compete.
    // Goods with cdSign 1 are left out because they keep no stock.
    q.setSQL(QStringLiteral("select first %1 cdMain from MainRef where cdMain > 0 and cdSign <> 1 order by cdMain")
                 .arg(kSharedGoods));
    q.Open();
    for (; !q.Eof(); q.Next())
        m_goods.push_back(q.Fields(0)->AsInteger());
    q.Close();
    q.setSQL(QStringLiteral("select cdOn from ClientDoList where cdClient = :U and cdDo = 1"));
    q.ParamByName(QStringLiteral("U")).setAsInteger(m_userKey);
    q.Open();
    std::set<int> allowed;
    for (; !q.Eof(); q.Next())
        allowed.insert(q.Fields(0)->AsInteger());
    q.Close();
    for (const int firm : kInvoiceFirms) {
        // A right on 0 stands for all firms. Rights {1011, 1020} leave those two, {0} leaves all
        // four, and none leaves the list empty, in which case saveInvoice() inserts a client
        // instead.
        if (allowed.count(0) || allowed.count(firm))
            m_firms.push_back(firm);
    }
}

// Repeats login() until it succeeds or the deadline passes, so callers must look at Connected()
// afterwards. With the deadline already behind it no attempt is made. Failures fall into three
// kinds: explained by the kill, refused by a busy server, and unexpected, of which only the last
// is recorded each time.
void SoakSession::loginUntilDeadline(std::int64_t deadline)
{
    QString refusal;
    int pause = 100;
    while (now() < deadline) {
        try {
            login();
            return;
        } catch (const std::exception &e) {
            // A login can fail after the connection was made, for instance while the stock scope
            // loads; the next attempt starts from a closed one.
            dropConnection();
            if (killExplains(true)) {
                ++m_killLosses;
                QThread::msleep(100);
                continue;
            }
            const QString text = QString::fromUtf8(e.what());
            if (isRefusedConnect(text)) {
                // Tried again, a little later each time; a server that
                // refuses until the deadline is reported below.
                ++m_refusedConnects;
                refusal = text;
                QThread::msleep(static_cast<unsigned long>(std::min<std::int64_t>(pause, deadline - now() + 1)));
                // The pause runs 100, 200, 400, 800, 1600 and then stays at 2000 ms, so that many
                // waiting sessions do not keep a loaded server busy with connects.
                pause = std::min(pause * 2, 2000);
                continue;
            }
            recordUnexpected(QStringLiteral("login"), text);
            QThread::msleep(500);
        }
    }
    // Refusals that a later attempt overcame are only counted. One problem is recorded when the
    // time ran out without a connection.
    if (!m_db->Connected() && !refusal.isEmpty())
        recordUnexpected(QStringLiteral("login"), QStringLiteral("сервер отказывал в соединении до срока: ") + refusal);
}

// Must not throw: it runs in the destructor and inside handlers of other failures.
void SoakSession::dropConnection()
{
    try {
        m_db->Close();
    } catch (const std::exception &) {
        // The server is gone: the attachment is released all the same.
    }
}

// Tells whether the planned kill accounts for a failure. For a login the moment counts: with the
// server back at E, a failure at E + 4000 ms is explained, one at E + 5000 is not. For work the
// connection's age counts: one made before E may notice its loss much later and is still
// explained.
bool SoakSession::killExplains(bool duringLogin) const
{
    // Read again on each call, because the file can appear or gain its end while the session runs.
    const KillWindow window = KillWindow::read(m_options.killFile);
    if (window.start == 0)
        return false;
    if (duringLogin)
        return window.end == 0 || now() < window.end + kRestartGrace;
    // A connection made before the server was back may have met the kill.
    return window.end == 0 || m_connectedAt < window.end;
}

// Adds one to the count that fails the session and one line to the problems file; the two belong
// together.
void SoakSession::recordUnexpected(const QString &operation, const QString &text)
{
    ++m_unexpected;
    m_problems << QStringLiteral("%1 %2: %3")
                      .arg(QDateTime::currentDateTime().toString(QStringLiteral("hh:mm:ss.zzz")), operation,
                           oneLine(text));
}

// Writes, for example, "CLIENTREF 501 1700000000000 draw 3". The check groups by the first two
// fields, and insertClient() and saveInvoice() later replace " draw " with its spaces, so the
// order and the separators must stay.
void SoakSession::recordKey(const QString &table, qint64 key, const char *how)
{
    // The check compares table and key; how and when tell a repeat's story.
    m_keys << QStringLiteral("%1 %2 %3 %4 %5")
                  .arg(table)
                  .arg(key)
                  .arg(now())
                  .arg(QLatin1String(how))
                  .arg(m_options.session);
}

// Closes a lost connection so that run() logs in again; after other errors the connection stays in
// use.
bool SoakSession::handleFailure(const std::exception &e, const QString &operation)
{
    if (isConnectionLoss(e)) {
        if (killExplains(false))
            ++m_killLosses;
        else
            recordUnexpected(operation, QString::fromUtf8(e.what()));
        dropConnection();
        return true;
    }
    recordUnexpected(operation, QString::fromUtf8(e.what()));
    return false;
}

void SoakSession::step()
{
    struct Operation
    {
        int weight;
        const char *name;
        void (SoakSession::*run)();
    };
    // The weights add up to 107, so an insert comes about 20 times in 107. The names do more than
    // label: the handlers below compare "shared setting" and the prefix "invoice" to tell expected
    // conflicts from errors.
    static constexpr std::array<Operation, 12> operations = {{
        {20, "insert", &SoakSession::insertClient},
        {15, "update", &SoakSession::updateClient},
        {10, "own setting", &SoakSession::writeOwnSetting},
        {10, "shared setting", &SoakSession::writeSharedSetting},
        {10, "read", &SoakSession::readBack},
        {8, "key", &SoakSession::drawKey},
        {5, "server library", &SoakSession::callServerLibrary},
        {14, "invoice", &SoakSession::saveInvoice},
        {5, "invoice change", &SoakSession::changeInvoice},
        {3, "invoice delete", &SoakSession::deleteInvoice},
        {4, "login", &SoakSession::relogin},
        {3, "payroll", &SoakSession::calculatePayroll},
    }};
    int total = 0;
    for (const Operation &o : operations)
        total += o.weight;
    // Walks the weights with what is left of the number. A pick of 22 passes insert (20), leaves
    // 2, and lands on update (15).
    int pick = std::uniform_int_distribution<int>(0, total - 1)(m_random);
    const Operation *chosen = &operations.front();
    for (const Operation &o : operations) {
        if (pick < o.weight) {
            chosen = &o;
            break;
        }
        pick -= o.weight;
    }
    // Counted before the operation runs, so the total includes those that fail or are rolled back.
    ++m_ops;
    try {
        (this->*chosen->run)();
    } catch (const CommitLost &) {
        // Counted where the commit failed.
    } catch (const std::exception &e) {
        // The expected refusals are tested before handleFailure(), which would count them as
        // unexpected. CommitLost has its own handler further up because finish() has already
        // counted that failure.
        if (std::string_view(chosen->name) == "shared setting" && isSettingBusy(e))
            ++m_conflicts;
        else if (isStockBusy(e))
            ++m_stockBusy;
        else if (isWrittenOffLine(e))
            ++m_conflicts;
        else if (QString::fromLatin1(chosen->name).startsWith(QLatin1String("invoice")) && isLockConflict(e))
            ++m_conflicts;
        else
            handleFailure(e, QString::fromLatin1(chosen->name));
    }
}

// Ends the caller's transaction and tells what may now be in the database. A failed commit on a
// live connection is thrown on, so the caller's expectations stay as they were.
SoakSession::Outcome SoakSession::finish(data::Transaction &tr)
{
    // One transaction in five is given up on purpose, so the later comparison also proves that
    // rolled-back writes leave no trace.
    if (std::uniform_int_distribution<int>(0, 4)(m_random) == 0) {
        tr.rollback();
        return Outcome::RolledBack;
    }
    try {
        tr.commit();
        return Outcome::Committed;
    } catch (const std::exception &e) {
        if (!isConnectionLoss(e))
            throw;
        handleFailure(e, QStringLiteral("commit"));
        // The server may have committed before the connection broke, so neither the old nor the
        // new state can be ruled out.
        return Outcome::Unknown;
    }
}

// Adds a client with a value no other session writes, such as "c3-17" for session 3, and notes
// what may be read back for its key.
void SoakSession::insertClient()
{
    const QString value = QStringLiteral("c%1-%2").arg(m_options.session).arg(++m_sequence);
    Outcome outcome = Outcome::RolledBack;
    qint64 key = 0;
    {
        data::Transaction tr(*m_db);
        key = shell::NextKey(QStringLiteral("CLIENTREF"));
        // Recorded before the insert, so the key takes part in the search for duplicates even when
        // the row never comes about.
        recordKey(QStringLiteral("CLIENTREF"), key, "draw");
        data::Query q(*m_db);
        q.setSQL(QStringLiteral("insert into CLIENTREF (CDCLIENT, CLIENT, CLIENTSHORT, CDSIGNCLIENT) "
                                "values (:K, :NAME, :SHORT, 2)"));
        q.ParamByName(QStringLiteral("K")).setAsLargeInt(key);
        q.ParamByName(QStringLiteral("NAME")).setAsString(QStringLiteral("Проверка нагрузки %1").arg(value));
        q.ParamByName(QStringLiteral("SHORT")).setAsString(value);
        q.ExecSQL();
        outcome = finish(tr);
    }
    if (outcome != Outcome::RolledBack) // a row holds the key now (or may)
        m_keys.back().replace(QStringLiteral(" draw "), QStringLiteral(" row "));
    // A rollback leaves {absent}, a commit {value}, and a lost answer both. Rolled-back keys are
    // kept too, since a row turning up under one would be an error.
    Acceptable &state = m_clients[key];
    state.insert(absent());
    if (outcome == Outcome::Committed)
        state = {value};
    else if (outcome == Outcome::Unknown)
        state.insert(value);
    // Thrown only after the expectations are stored; step() then leaves the failure alone.
    if (outcome == Outcome::Unknown)
        throw CommitLost("commit");
}

void SoakSession::updateClient()
{
    // Only clients whose state is certain are updated. With {absent, c3-17} the row may not exist,
    // and the test for exactly one changed row would raise a false alarm.
    std::vector<qint64> certain;
    for (const auto &[key, state] : m_clients) {
        if (state.size() == 1 && *state.begin() != absent())
            certain.push_back(key);
    }
    if (certain.empty()) {
        insertClient();
        return;
    }
    const qint64 key = certain[std::uniform_int_distribution<std::size_t>(0, certain.size() - 1)(m_random)];
    const QString value = QStringLiteral("u%1-%2").arg(m_options.session).arg(++m_sequence);
    Outcome outcome = Outcome::RolledBack;
    {
        data::Transaction tr(*m_db);
        data::Query q(*m_db);
        q.setSQL(QStringLiteral("update CLIENTREF set CLIENTSHORT = :SHORT where CDCLIENT = :K"));
        q.ParamByName(QStringLiteral("K")).setAsLargeInt(key);
        q.ParamByName(QStringLiteral("SHORT")).setAsString(value);
        q.ExecSQL();
        if (q.RowsAffected() != 1)
            recordUnexpected(QStringLiteral("update"),
                             QStringLiteral("клиент %1 обновлён %2 раз").arg(key).arg(q.RowsAffected()));
        outcome = finish(tr);
    }
    // A commit replaces the set, a lost answer adds the new value beside the old one, and a
    // rollback leaves it untouched.
    if (outcome == Outcome::Committed)
        m_clients[key] = {value};
    else if (outcome == Outcome::Unknown) {
        m_clients[key].insert(value);
        throw CommitLost("commit");
    }
}

void SoakSession::writeOwnSetting()
{
    const QString key = QStringLiteral("OWN%1_%2")
                            .arg(m_options.session)
                            .arg(std::uniform_int_distribution<int>(0, kOwnKeys - 1)(m_random));
    const QString value = QStringLiteral("o%1-%2").arg(m_options.session).arg(++m_sequence);
    Outcome outcome = Outcome::RolledBack;
    {
        // SetOptString is given no transaction; this one on the main connection encloses it, so
        // that finish() decides whether the setting stays.
        data::Transaction tr(*m_db);
        m_settings->SetOptString(kFirm, m_userKey, m_options.login, QString(), QString(), 0, QString(), 0, kSection,
                                 key, value);
        outcome = finish(tr);
    }
    // The first write of a key starts from {absent}; try_emplace leaves the set of a known key as
    // it is.
    Acceptable &state = m_ownSettings.try_emplace(key, Acceptable{absent()}).first->second;
    if (outcome == Outcome::Committed)
        state = {value};
    else if (outcome == Outcome::Unknown) {
        state.insert(value);
        throw CommitLost("commit");
    }
}

// Writes a setting that other sessions write too, so this session cannot say what it must hold
// later. It lists the values it may have committed, and the check compares the final value with
// the lists of all sessions.
void SoakSession::writeSharedSetting()
{
    const QString key =
        QStringLiteral("SHARED%1").arg(std::uniform_int_distribution<int>(0, kSharedKeys - 1)(m_random));
    const QString value = QStringLiteral("s%1-%2").arg(m_options.session).arg(++m_sequence);
    Outcome outcome = Outcome::RolledBack;
    // A firm's settings for everyone take the firm's right: a user without
    // one is refused, and that is the answer expected.
    const bool mayWrite = std::find(m_firms.begin(), m_firms.end(), kFirm) != m_firms.end()
                          || m_options.login == QStringLiteral("администратор");
    {
        data::Transaction tr(*m_db);
        try {
            m_settings->SetOptString(kFirm, 0, QString(), QString(), QString(), 0, QString(), 0, kSection, key, value);
        } catch (const data::Error &e) {
            // Only a refusal for want of the right, given to a user without it, is expected; it
            // counts as a conflict and the transaction ends uncommitted. Other errors go on to
            // step().
            if (mayWrite || !e.message().contains(QStringLiteral("Нет прав на фирму")))
                throw;
            ++m_conflicts;
            return;
        }
        // A write that succeeds without the right is itself the finding.
        if (!mayWrite)
            recordUnexpected(QStringLiteral("shared setting"),
                             QStringLiteral("настройка фирмы %1 записана без права на фирму").arg(kFirm));
        outcome = finish(tr);
    }
    // A value whose commit was not answered is listed as well: it may be the one in force, and the
    // check would otherwise call it lost. The check splits the line at its first space.
    if (outcome != Outcome::RolledBack)
        m_sharedCommitted << QStringLiteral("%1 %2").arg(key, value);
    if (outcome == Outcome::Unknown)
        throw CommitLost("commit");
}

// Returns absent() when there is no row, so callers compare a missing client like a value.
QString SoakSession::clientValue(qint64 key) const
{
    data::Query q(*m_db);
    q.setSQL(QStringLiteral("select CLIENTSHORT from CLIENTREF where CDCLIENT = :K"));
    q.ParamByName(QStringLiteral("K")).setAsLargeInt(key);
    q.Open();
    const QString value = q.IsEmpty() ? absent() : q.FieldByName(QStringLiteral("CLIENTSHORT"))->AsString();
    q.Close();
    return value;
}

// Reads the value in force today. A key that was never committed comes back as absent(), which
// matches the set it started with.
QString SoakSession::ownSetting(const QString &key) const
{
    return m_settings->GetOptString(kFirm, 0, QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")), kSection,
                                    key, absent());
}

void SoakSession::readBack()
{
    // What this session alone writes must read back as it was committed.
    if (std::uniform_int_distribution<int>(0, 1)(m_random) == 0) {
        for (const auto &[key, state] : m_clients) {
            // Reads about a quarter of the clients with a certain state, as their number grows all
            // through the run. A rolled-back insert is certain too and must read as absent.
            if (state.size() != 1 || std::uniform_int_distribution<int>(0, 3)(m_random) != 0)
                continue;
            const QString value = clientValue(key);
            if (value != *state.begin())
                recordUnexpected(
                    QStringLiteral("read"),
                    QStringLiteral("клиент %1: прочитано «%2», записано «%3»").arg(key).arg(value, *state.begin()));
        }
    } else {
        for (const auto &[key, state] : m_ownSettings) {
            if (state.size() != 1)
                continue;
            const QString value = ownSetting(key);
            if (value != *state.begin())
                recordUnexpected(
                    QStringLiteral("read"),
                    QStringLiteral("настройка %1: прочитано «%2», записано «%3»").arg(key, value, *state.begin()));
        }
        // Other sessions change this value at will, so it is read only for the load and not
        // compared.
        static_cast<void>(ownSetting(QStringLiteral("SHARED0")));
    }
    // The count moves with every session's inserts, so there is nothing to compare it with.
    QVariant count;
    shell::SelectValue(QStringLiteral("select count(*) from CLIENTREF where CDSIGNCLIENT = 2"), count);
}

// Writes a document and one to four lines in a single transaction. The goods are shared with other
// sessions, so the stock's own refusals are expected here and are sorted out by step().
void SoakSession::saveInvoice()
{
    if (m_firms.empty() || m_goods.empty()) {
        insertClient();
        return;
    }
    // Gives 0 to n - 1, so n must be at least 1; the check for empty lists above sees to that.
    const auto pick = [this](int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); };
    const int firm = m_firms[pick(int(m_firms.size()))];
    // Mostly posted incomings, so that the rests grow; outgoings and other
    // states move the other figures.
    const int type = pick(4) == 0 ? 2 : 1;
    // Three of the five entries are 60, which makes that state come up in 60 percent of the
    // invoices.
    const int state = std::array<int, 5>{60, 60, 60, 10, 70}[pick(5)];
    // A set keeps one good from appearing twice in an invoice and hands the goods out in ascending
    // order, so sessions sharing some of them reach them in the same order. m_goods must hold at
    // least four for the loop below to end in every case.
    std::set<int> goods;
    const int lines = 1 + pick(4);
    while (int(goods.size()) < lines)
        goods.insert(m_goods[pick(int(m_goods.size()))]);
    Outcome outcome = Outcome::RolledBack;
    qint64 docKey = 0;
    std::vector<qint64> lineKeys;
    {
        data::Transaction tr(*m_db);
        // The document's key is drawn before those of its lines; the marking of the keys after the
        // commit relies on that order.
        docKey = shell::NextKey(QStringLiteral("DOCUMREF"));
        recordKey(QStringLiteral("DOCUMREF"), docKey, "draw");
        data::Query q(*m_db);
        // Numbered: the firms' automatic numbering is one counter row a firm
        // and type, which is not what this load is about.
        q.setSQL(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, cdSignState, cdClientSelf, cdClient, "
                                "DocDate, DocNumber) values (:K, :T, :S, :F, :C, 'NOW', 'S' || :K)"));
        q.ParamByName(QStringLiteral("K")).setAsLargeInt(docKey);
        q.ParamByName(QStringLiteral("T")).setAsInteger(type);
        q.ParamByName(QStringLiteral("S")).setAsInteger(state);
        q.ParamByName(QStringLiteral("F")).setAsInteger(firm);
        q.ParamByName(QStringLiteral("C")).setAsInteger(kInvoiceClient);
        q.ExecSQL();
        data::Query line(*m_db);
        line.setSQL(QStringLiteral("insert into MoveList (cdMove, cdDocum, cdMain, HowMany, Price, Summa, "
                                   "cdManufacturer, LinePos) values (:K, :D, :M, :Q, :P, :Q * :P, 0, :N)"));
        for (const int item : goods) {
            const qint64 key = shell::NextKey(QStringLiteral("MOVELIST"));
            recordKey(QStringLiteral("MOVELIST"), key, "draw");
            line.ParamByName(QStringLiteral("K")).setAsLargeInt(key);
            line.ParamByName(QStringLiteral("D")).setAsLargeInt(docKey);
            line.ParamByName(QStringLiteral("M")).setAsInteger(item);
            line.ParamByName(QStringLiteral("Q")).setAsInteger(1 + pick(20));
            line.ParamByName(QStringLiteral("P")).setAsInteger(10 + pick(90));
            line.ParamByName(QStringLiteral("N")).setAsInteger(int(lineKeys.size()) + 1);
            line.ExecSQL();
            lineKeys.push_back(key);
        }
        outcome = finish(tr);
    }
    // The last entries of m_keys are the document and its lines. With 10 entries and 3 lines the
    // loop starts at 10 - 1 - 3 = 6 and marks 6 to 9.
    if (outcome != Outcome::RolledBack) {
        // Rows hold the keys now (or may): document, then lines.
        for (qsizetype i = m_keys.size() - 1 - qsizetype(lineKeys.size()); i < m_keys.size(); ++i)
            m_keys[i].replace(QStringLiteral(" draw "), QStringLiteral(" row "));
    }
    // Only a certain commit is remembered. An invoice whose answer was lost is neither changed
    // later nor verified.
    if (outcome == Outcome::Committed)
        m_invoices[docKey] = lineKeys;
    else if (outcome == Outcome::Unknown)
        throw CommitLost("commit");
}

// Returns end() when the session has no invoice, which callers must test before using it.
// Otherwise each invoice is equally likely.
std::map<qint64, std::vector<qint64>>::iterator SoakSession::randomInvoice()
{
    if (m_invoices.empty())
        return m_invoices.end();
    auto it = m_invoices.begin();
    std::advance(it, std::uniform_int_distribution<std::size_t>(0, m_invoices.size() - 1)(m_random));
    return it;
}

// Changes either the header's state or one line's quantity. Neither alters the number of lines,
// which is all that verify() compares, so m_invoices needs no update whatever the outcome.
void SoakSession::changeInvoice()
{
    const auto it = randomInvoice();
    if (it == m_invoices.end()) {
        saveInvoice();
        return;
    }
    const qint64 docKey = it->first;
    Outcome outcome = Outcome::RolledBack;
    {
        data::Transaction tr(*m_db);
        data::Query q(*m_db);
        // About one change in three goes to the header; an invoice without remembered lines leaves
        // no other choice.
        if (it->second.empty() || std::uniform_int_distribution<int>(0, 2)(m_random) == 0) {
            // Posted, made out or in transit: the header's state moves every line.
            q.setSQL(QStringLiteral("update DocumRef set cdSignState = :S where cdDocum = :D"));
            q.ParamByName(QStringLiteral("S"))
                .setAsInteger(std::array<int, 3>{60, 10, 70}[std::uniform_int_distribution<int>(0, 2)(m_random)]);
        } else {
            const qint64 line =
                it->second[std::uniform_int_distribution<std::size_t>(0, it->second.size() - 1)(m_random)];
            q.setSQL(QStringLiteral("update MoveList set HowMany = :Q, Summa = :Q * Price where cdMove = :L and "
                                    "cdDocum = :D"));
            // Zero is among the quantities, so a line may stay in place while it moves no stock.
            q.ParamByName(QStringLiteral("Q")).setAsInteger(std::uniform_int_distribution<int>(0, 25)(m_random));
            q.ParamByName(QStringLiteral("L")).setAsLargeInt(line);
        }
        q.ParamByName(QStringLiteral("D")).setAsLargeInt(docKey);
        q.ExecSQL();
        // The session wrote this invoice and remembers it as present, so the statement must meet
        // exactly one row.
        if (q.RowsAffected() != 1)
            recordUnexpected(QStringLiteral("invoice change"),
                             QStringLiteral("накладная %1 изменена %2 раз").arg(docKey).arg(q.RowsAffected()));
        outcome = finish(tr);
    }
    if (outcome == Outcome::Unknown)
        throw CommitLost("commit");
}

void SoakSession::deleteInvoice()
{
    const auto it = randomInvoice();
    if (it == m_invoices.end()) {
        saveInvoice();
        return;
    }
    const qint64 docKey = it->first;
    Outcome outcome = Outcome::RolledBack;
    {
        data::Transaction tr(*m_db);
        data::Query q(*m_db);
        q.setSQL(QStringLiteral("delete from DocumRef where cdDocum = :D"));
        q.ParamByName(QStringLiteral("D")).setAsLargeInt(docKey);
        q.ExecSQL();
        outcome = finish(tr);
    }
    // After a lost answer the invoice may or may not exist, so it is forgotten as well. After a
    // rollback it stays and must still have its lines.
    if (outcome != Outcome::RolledBack)
        m_invoices.erase(docKey);
    if (outcome == Outcome::Unknown)
        throw CommitLost("commit");
}

// Lines with the same non-zero cdMovePost count once, the others by their own cdMove. Rows 7, 8
// and 9 with cdMovePost 7, 7 and 0 give the values 7, 7 and 9, hence two lines. A document without
// lines gives 0.
int SoakSession::invoiceLines(qint64 key) const
{
    data::Query q(*m_db);
    // A sale's line is written off as fact lines of one operation
    // (cdMovePost): the lines the session wrote are the operations.
    q.setSQL(QStringLiteral("select count(distinct coalesce(nullif(cdMovePost, 0), cdMove)) from MoveList "
                            "where cdDocum = :D"));
    q.ParamByName(QStringLiteral("D")).setAsLargeInt(key);
    q.Open();
    const int lines = q.Fields(0)->AsInteger();
    q.Close();
    return lines;
}

// Draws a key that no row will use, so tables the session does not write also take part in the
// search for keys handed out twice. Without a list of tables it does nothing.
void SoakSession::drawKey()
{
    const QStringList &tables = m_options.tables;
    if (tables.isEmpty())
        return;
    const QString table = tables[std::uniform_int_distribution<int>(0, int(tables.size()) - 1)(m_random)];
    recordKey(table, shell::NextKey(table), "draw");
}

void SoakSession::callServerLibrary()
{
    // Hostile arguments: texts at and past the declared length, NULL, and
    // positions and counts far out of range. The engine may refuse them; the
    // server must live on.
    static const std::array<const char *, 6> calls = {
        "select ACOPYSTR(:S, :A, :B) from JOBS_EMPTY",       "select ADELSTR(:S, :A, :B) from JOBS_EMPTY",
        "select AALIGNRIGHT(:S, :A) from JOBS_EMPTY",        "select APOSSTR(:S, :S) from JOBS_EMPTY",
        "select ALENSTR(:S), ASTRTOINT(:S) from JOBS_EMPTY", "select AFIRSTWORD(:S, :S) from JOBS_EMPTY",
    };
    // The smallest int is written as a difference because 2147483648 does not fit an int before
    // the minus is applied.
    static const std::array<int, 8> numbers = {0, 1, -1, 255, 5000, 5001, 2147483647, -2147483647 - 1};
    const QString sql =
        QString::fromLatin1(calls[std::uniform_int_distribution<std::size_t>(0, calls.size() - 1)(m_random)]);
    const int length = std::array<int, 5>{0, 1, 254, 4999, 5000}[std::uniform_int_distribution<int>(0, 4)(m_random)];
    const QString text = QString(length, QChar(0x0416)); // Ж: two bytes in UTF-8, one in Windows-1251
    data::Query q(*m_db);
    q.setSQL(sql);
    // One call in six passes NULL for the text.
    if (std::uniform_int_distribution<int>(0, 5)(m_random) == 0)
        q.ParamByName(QStringLiteral("S")).Clear();
    else
        q.ParamByName(QStringLiteral("S")).setAsString(text);
    // The statements differ in their parameters: AALIGNRIGHT has :A but no :B. Only names found in
    // the chosen text are set.
    for (const char *name : {"A", "B"}) {
        if (sql.contains(QLatin1Char(':') + QLatin1String(name)))
            q.ParamByName(QLatin1String(name))
                .setAsInteger(numbers[std::uniform_int_distribution<std::size_t>(0, numbers.size() - 1)(m_random)]);
    }
    try {
        q.Open();
        q.Close();
    } catch (const std::exception &e) {
        // A lost connection must reach step(), where it is weighed against the kill; it may mean
        // that the call brought the server down.
        if (isConnectionLoss(e))
            throw;
        // A refusal of the engine (a text too long for the declaration) is an answer.
    }
}

// Can leave the session without a connection when the deadline passes meanwhile; the loop in run()
// then ends by itself.
void SoakSession::relogin()
{
    dropConnection();
    // A failed login is recorded by the loop (unless the kill explains it).
    loginUntilDeadline(m_options.until);
}

// For other users this turn becomes another login. The payroll run reports its failures in its
// result, so they are sorted here and not in step().
void SoakSession::calculatePayroll()
{
    // The administrators may calculate every subdivision of the firm.
    if (m_options.login != QStringLiteral("администратор")) {
        relogin();
        return;
    }
    QVariant period;
    QVariant start;
    {
        data::Query q(*m_db);
        // Today is the server's date here. Where periods overlap, the one that began last is
        // taken.
        q.setSQL(QStringLiteral("select first 1 cdPeriod, FromDate from PeriodRef where FromDate <= 'TODAY' and "
                                "ToDate >= 'TODAY' order by FromDate desc"));
        q.Open();
        if (!q.IsEmpty()) {
            period = q.Fields(0)->AsInteger();
            start = q.Fields(1)->Value().toDateTime().date();
        }
        q.Close();
    }
    // Without a period for today there is nothing to calculate, and the turn counts as neither a
    // run nor an error.
    if (!period.isValid())
        return;
    payroll::TPayrollRun run(*m_db);
    const payroll::PayrollRunResult result =
        run.Run(payroll::PayrollRunRequest{kPayrollFirm, period.toInt(), start.toDate(), 0, 2}, {});
    if (result.committed) {
        ++m_payrollRuns;
        return;
    }
    // Another administrator's session holding the firm is the expected answer when several
    // calculate at once.
    if (result.error.contains(kPayrollBusy)) {
        ++m_payrollBusy;
        return;
    }
    // The run rolls back whatever stopped it; a lost connection is the kill's.
    if (!m_db->Connected() || result.error.contains(QStringLiteral("connection"))
        || result.error.contains(QStringLiteral("соединени"))) {
        // The result carries only a text, so the loss was recognised by the connection's state or
        // by words in it, and the kill is asked as in handleFailure().
        if (killExplains(false))
            ++m_killLosses;
        else
            recordUnexpected(QStringLiteral("payroll"), result.error);
        dropConnection();
        return;
    }
    recordUnexpected(QStringLiteral("payroll"), result.error);
}

// Compares the database with what the session remembers, over a new connection. Each difference
// counts as lost and fails the session.
void SoakSession::verify()
{
    dropConnection();
    // The check needs the server back even when the run ended in the kill.
    loginUntilDeadline(now() + 60000);
    if (!m_db->Connected()) {
        recordUnexpected(QStringLiteral("verify"), QStringLiteral("нет соединения для проверки"));
        return;
    }
    try {
        // Membership is tested, not equality, because a commit without an answer leaves two
        // acceptable values. Clients whose insert was rolled back are checked too and must be
        // absent.
        for (const auto &[key, state] : m_clients) {
            const QString value = clientValue(key);
            if (!state.count(value)) {
                ++m_lost;
                m_problems << QStringLiteral("lost: клиент %1 «%2», ожидалось %3")
                                  .arg(key)
                                  .arg(value, QStringList(state.begin(), state.end()).join(QStringLiteral(" или ")));
            }
        }
        for (const auto &[key, lines] : m_invoices) {
            // A deleted or half-written invoice shows up as a different number of lines;
            // quantities and states are not compared here.
            const int found = invoiceLines(key);
            if (found != int(lines.size())) {
                ++m_lost;
                m_problems << QStringLiteral("lost: накладная %1 со строками: %2, ожидалось %3")
                                  .arg(key)
                                  .arg(found)
                                  .arg(lines.size());
            }
        }
        for (const auto &[key, state] : m_ownSettings) {
            const QString value = ownSetting(key);
            if (!state.count(value)) {
                ++m_lost;
                m_problems << QStringLiteral("lost: настройка %1 «%2», ожидалось %3")
                                  .arg(key, value,
                                       QStringList(state.begin(), state.end()).join(QStringLiteral(" или ")));
            }
        }
    } catch (const std::exception &e) {
        // An error ends the comparison at that point; it is recorded, so an incomplete
        // verification cannot pass for a good one.
        recordUnexpected(QStringLiteral("verify"), QString::fromUtf8(e.what()));
    }
}

// Called at the end of run(), or by the watch thread for a hung session. The check finds the files
// by this name pattern and adds up the pairs by their names, so a renamed counter would drop out
// of its totals.
void SoakSession::writeSummary() const
{
    const QString base = QStringLiteral("%1/session-%2").arg(m_options.outputFolder).arg(m_options.session);
    writeLines(base + QStringLiteral(".keys"), m_keys);
    writeLines(base + QStringLiteral(".shared"), m_sharedCommitted);
    writeLines(base + QStringLiteral(".problems"), m_problems);
    // Written last, so a process that dies while writing the other lists leaves no summary of its
    // own and is counted as failed.
    writeLines(base + QStringLiteral(".summary"),
               {QStringLiteral("ops=%1 conflicts=%2 stock_busy=%3 kill_losses=%4 errors_unexpected=%5 lost=%6 "
                               "payroll_runs=%7 payroll_busy=%8 refused_connects=%9")
                    .arg(m_ops)
                    .arg(m_conflicts)
                    .arg(m_stockBusy)
                    .arg(m_killLosses)
                    .arg(m_unexpected)
                    .arg(m_lost)
                    .arg(m_payrollRuns)
                    .arg(m_payrollBusy)
                    .arg(m_refusedConnects)});
}

} // namespace soak
