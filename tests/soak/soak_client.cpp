// The client side of scripts/soak: one process is one client session, as on
// the users' machines, and a last process checks what the sessions left.
//
//   soak_client session --session N --database D --login L --until MS
//                       --kill-file F --out DIR [--tables T1,T2…]
//   soak_client check --sessions N --database D --login L --out DIR
// The logins' password comes from ERP_FB_TEST_PASSWORD (as for scripts/fbserver),
// never from the command line, which every user of the machine can read.
#include "tests/soak/soak_session.h"

#include "desk/login.h"
#include "platform/data/connection.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/ui/dialog_service.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/installation.h"
#include "shell/services/store_vars.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <QDateTime>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace {

QStringList readLines(const QString &path, bool *found = nullptr)
{
    QFile file(path);
    if (found)
        *found = file.exists();
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString password()
{
    return qEnvironmentVariable("ERP_FB_TEST_PASSWORD", QStringLiteral("erptest"));
}

void say(const QString &line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

class SilentAnswerer final : public ui::DialogAnswerer
{
public:
    ui::Button message(const ui::MessageRequest &request) override
    {
        say(QStringLiteral("check: %1").arg(request.text));
        return ui::Button::Ok;
    }
    std::optional<QString> input(const ui::InputRequest &) override { return std::nullopt; }
};

struct Totals
{
    long ops = 0;
    long conflicts = 0;
    long killLosses = 0;
    long unexpected = 0;
    long duplicates = 0;
    long lost = 0;
    long stockBusy = 0;
    long restsWrong = 0;
    long payrollRuns = 0;
    long payrollBusy = 0;
    long refusedConnects = 0;
};

// Every rest row against the posted lines it sums: each firm's row (per
// manufacturer, 0 for all of them) and the figures of every firm as the
// readers get them; an outgoing invoice leaves the rest made out (60) and
// shipped (80). Services keep no stock. Says the first few that differ.
long wrongRests(data::Connection &db)
{
    static const QString posted =
        QStringLiteral("select coalesce(sum(case D.cdSignDocum when 1 then L.HowMany else -L.HowMany end), 0) "
                       "from MoveList L join DocumRef D on D.cdDocum = L.cdDocum "
                       "where L.cdMain = %1 and (D.cdSignDocum = 1 and D.cdSignState = 60 "
                       "or D.cdSignDocum = 2 and D.cdSignState in (60, 80)) and %2 "
                       "and (%3 = 0 or L.cdManufacturer = %3)");
    const QString firmRows =
        QStringLiteral("select H.cdMain, H.cdClientSelf, H.cdManufacturer, H.HowManyRest, (%1) from MoveListHowMany H "
                       "join MainRef M on M.cdMain = H.cdMain where H.cdClientSelf <> 0 and M.cdSign <> 1")
            .arg(posted.arg(QStringLiteral("H.cdMain"), QStringLiteral("D.cdClientSelf = H.cdClientSelf"),
                            QStringLiteral("H.cdManufacturer")));
    // Posted lines of a firm without a row of its own count as wrong too.
    const QString missing = QStringLiteral(
        "select distinct L.cdMain, D.cdClientSelf, 0, null, 1 from MoveList L "
        "join DocumRef D on D.cdDocum = L.cdDocum join MainRef M on M.cdMain = L.cdMain "
        "where (D.cdSignDocum = 1 and D.cdSignState = 60 or D.cdSignDocum = 2 and D.cdSignState in (60, 80)) "
        "and D.cdClientSelf <> 0 and "
        "M.cdSign <> 1 and L.cdMain <> 0 and not exists (select 1 from MoveListHowMany H where "
        "H.cdMain = L.cdMain and H.cdClientSelf = D.cdClientSelf and H.cdManufacturer = 0)");
    const QString allFirms =
        QStringLiteral("select M.cdMain, 0, 0, (select F.HowManyRest from MoveListHowMany_Figures (M.cdMain, 0, 0) F), "
                       "(%1) from MainRef M where M.cdSign <> 1 and exists (select 1 from MoveList L where "
                       "L.cdMain = M.cdMain)")
            .arg(posted.arg(QStringLiteral("M.cdMain"), QStringLiteral("1 = 1"), QStringLiteral("0")));
    long wrong = 0;
    for (const QString &sql : {firmRows, missing, allFirms}) {
        data::Query q(db);
        q.setSQL(sql);
        q.Open();
        for (; !q.Eof(); q.Next()) {
            const bool noRow = q.Fields(3)->IsNull();
            const double stored = q.Fields(3)->AsFloat();
            const double lines = q.Fields(4)->AsFloat();
            // Goods that only plans, orders or work orders name have lines
            // and no stock figures: nothing posted, nothing to keep.
            if (noRow ? sql == allFirms && std::abs(lines) < 1e-6 : std::abs(stored - lines) < 1e-6)
                continue;
            if (++wrong <= 10)
                say(QStringLiteral("rest wrong: goods %1 firm %2 manufacturer %3: stored %4, by its lines %5")
                        .arg(q.Fields(0)->AsInteger())
                        .arg(q.Fields(1)->AsInteger())
                        .arg(q.Fields(2)->AsInteger())
                        .arg(noRow ? QStringLiteral("<нет строки>") : QString::number(stored))
                        .arg(sql == missing ? QStringLiteral("есть") : QString::number(lines)));
        }
        q.Close();
    }
    return wrong;
}

void sayResult(const Totals &totals)
{
    say(QStringLiteral("conflicts=%1 stock_busy=%2 kill_losses=%3 payroll_runs=%4 payroll_busy=%5 refused_connects=%6")
            .arg(totals.conflicts)
            .arg(totals.stockBusy)
            .arg(totals.killLosses)
            .arg(totals.payrollRuns)
            .arg(totals.payrollBusy)
            .arg(totals.refusedConnects));
    say(QStringLiteral("RESULT ops=%1 errors_unexpected=%2 duplicates=%3 lost=%4 rests_wrong=%5")
            .arg(totals.ops)
            .arg(totals.unexpected)
            .arg(totals.duplicates)
            .arg(totals.lost)
            .arg(totals.restsWrong));
}

// The check's own time: a server that answers none of its statements
// within it still gives the run its result line (with the check counted as
// failed), so the run always ends.
constexpr int kCheckSeconds = 150;

// The check's login: a connect the server refuses while busy is tried again
// for a minute.
bool loginForCheck(data::Connection &db, const QString &database, const QString &login, long &refused)
{
    const qint64 until = QDateTime::currentMSecsSinceEpoch() + 60000;
    unsigned long pause = 200;
    for (;;) {
        try {
            return shell::LoginDatabase(db, database, login, password());
        } catch (const std::exception &e) {
            const QString text = QString::fromUtf8(e.what());
            if (!text.contains(QStringLiteral("connection rejected by remote interface"), Qt::CaseInsensitive)
                || QDateTime::currentMSecsSinceEpoch() >= until)
                throw;
            ++refused;
            say(QStringLiteral("check: the server refused the connection, trying again"));
            QThread::msleep(pause);
            pause = std::min(pause * 2, 5000ul);
        }
    }
}

// The sessions' own counts, and what no session can see alone: keys drawn
// twice across sessions, shared settings holding a value nobody committed,
// settings scopes with more than one row.
int check(const QCommandLineParser &args)
{
    Totals totals;
    const QString out = args.value(QStringLiteral("out"));
    const int sessions = args.value(QStringLiteral("sessions")).toInt();
    std::map<QString, QStringList> keys;
    std::map<QString, std::set<QString>> shared;
    for (int s = 1; s <= sessions; ++s) {
        const QString base = QStringLiteral("%1/session-%2").arg(out).arg(s);
        bool found = false;
        const QStringList summary = readLines(base + QStringLiteral(".summary"), &found);
        if (!found || summary.isEmpty()) {
            ++totals.unexpected;
            say(QStringLiteral("session %1: no summary (the client ended abnormally)").arg(s));
            continue;
        }
        say(QStringLiteral("session %1: %2").arg(s).arg(summary.front()));
        static const QRegularExpression pair(QStringLiteral("(\\w+)=(\\d+)"));
        for (auto it = pair.globalMatch(summary.front()); it.hasNext();) {
            const auto m = it.next();
            const long n = m.captured(2).toLong();
            const QString name = m.captured(1);
            if (name == QLatin1String("ops"))
                totals.ops += n;
            else if (name == QLatin1String("conflicts"))
                totals.conflicts += n;
            else if (name == QLatin1String("stock_busy"))
                totals.stockBusy += n;
            else if (name == QLatin1String("kill_losses"))
                totals.killLosses += n;
            else if (name == QLatin1String("errors_unexpected"))
                totals.unexpected += n;
            else if (name == QLatin1String("lost"))
                totals.lost += n;
            else if (name == QLatin1String("payroll_runs"))
                totals.payrollRuns += n;
            else if (name == QLatin1String("payroll_busy"))
                totals.payrollBusy += n;
            else if (name == QLatin1String("refused_connects"))
                totals.refusedConnects += n;
        }
        const QStringList problems = readLines(base + QStringLiteral(".problems"));
        for (int i = 0; i < problems.size() && i < 10; ++i)
            say(QStringLiteral("  %1").arg(problems[i]));
        if (problems.size() > 10)
            say(QStringLiteral("  … %1 more in %2.problems").arg(problems.size() - 10).arg(base));
        for (const QString &line : readLines(base + QStringLiteral(".keys")))
            keys[line.section(QLatin1Char(' '), 0, 1)] << line.section(QLatin1Char(' '), 2);
        for (const QString &line : readLines(base + QStringLiteral(".shared"))) {
            const qsizetype space = line.indexOf(QLatin1Char(' '));
            shared[line.left(space)].insert(line.mid(space + 1));
        }
    }
    // A key handed out twice is a duplicate, whether or not a row took it
    // first: a client holds every key it drew (a card saves under it later,
    // after reconnecting), so the second holder's row is the first one's too.
    for (const auto &[key, draws] : keys) {
        if (draws.size() < 2)
            continue;
        totals.duplicates += draws.size() - 1;
        say(QStringLiteral("duplicate key %1 (ms, how, session): %2").arg(key, draws.join(QStringLiteral("; "))));
    }

    // Past its time the check says what it has and ends; the totals are
    // read under the lock, which the check holds while it adds to them.
    std::mutex lock;
    std::atomic<bool> done{false};
    std::thread watch([&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kCheckSeconds);
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (std::chrono::steady_clock::now() < end)
                continue;
            const std::lock_guard<std::mutex> held(lock);
            if (done)
                return;
            Totals late = totals;
            ++late.unexpected;
            say(QStringLiteral("check: no answer from the server within %1 s").arg(kCheckSeconds));
            sayResult(late);
            std::fflush(nullptr);
            std::_Exit(1);
        }
    });
    struct JoinWatch
    {
        std::atomic<bool> &done;
        std::thread &watch;
        ~JoinWatch()
        {
            done = true;
            watch.join();
        }
    } joinWatch{done, watch};

    SilentAnswerer answerer;
    ui::DialogService::instance().setAnswerer(&answerer);
    data::Connection db(shell::kMainDatabase);
    try {
        long refused = 0;
        const bool in =
            loginForCheck(db, args.value(QStringLiteral("database")), args.value(QStringLiteral("login")), refused);
        {
            const std::lock_guard<std::mutex> held(lock);
            totals.refusedConnects += refused;
        }
        if (!in)
            throw std::runtime_error("the check's login failed");
        shell::tDBIniFile settings;
        settings.Open(QStringLiteral("SOAK"), shell::kMainDatabase);
        const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
        for (const auto &[key, values] : shared) {
            const QString value =
                settings.GetOptString(1010, 0, today, QStringLiteral("SOAK"), key, QStringLiteral("<нет>"));
            if (!values.count(value)) {
                const std::lock_guard<std::mutex> held(lock);
                ++totals.lost;
                say(QStringLiteral("lost: shared setting %1 holds «%2», which no session committed").arg(key, value));
            }
        }
        data::Query q(db);
        q.setSQL(QStringLiteral("select count(*) from (select 1 as N from OPTIONS_CONSTS "
                                "group by APPLICATION, upper(SECTION), upper(KEYIDENT), CDCLIENTSELF, CDCLIENTUSER, "
                                "OPTIONSCODE, DATESTART having count(*) > 1)"));
        q.Open();
        const long scopes = q.Fields(0)->AsInteger();
        q.Close();
        if (scopes > 0) {
            const std::lock_guard<std::mutex> held(lock);
            totals.duplicates += scopes;
            say(QStringLiteral("duplicate settings rows in %1 scopes").arg(scopes));
        }
        const long wrong = wrongRests(db);
        {
            const std::lock_guard<std::mutex> held(lock);
            totals.restsWrong = wrong;
        }
        db.Close();
    } catch (const std::exception &e) {
        const std::lock_guard<std::mutex> held(lock);
        ++totals.unexpected;
        say(QStringLiteral("check: %1").arg(QString::fromUtf8(e.what())));
    }
    ui::DialogService::instance().setAnswerer(nullptr);
    const std::lock_guard<std::mutex> held(lock);
    done = true;

    sayResult(totals);
    return totals.unexpected == 0 && totals.duplicates == 0 && totals.lost == 0 && totals.restsWrong == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser args;
    args.addPositionalArgument(QStringLiteral("mode"), QStringLiteral("session or check"));
    for (const char *name : {"session", "sessions", "database", "login", "until", "kill-file", "out", "tables"})
        args.addOption(QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("value")));
    args.process(app);
    const QStringList positional = args.positionalArguments();
    const QString mode = positional.value(0);

    QString error;
    if (!shell::ApplyInstallationSettings(&error)) {
        say(QStringLiteral("soak_client: %1").arg(error));
        return 2;
    }
    try {
        if (mode == QLatin1String("check"))
            return check(args);
        if (mode != QLatin1String("session")) {
            say(QStringLiteral("usage: soak_client session|check …"));
            return 2;
        }
        soak::SessionOptions options;
        options.session = args.value(QStringLiteral("session")).toInt();
        options.database = args.value(QStringLiteral("database"));
        options.login = args.value(QStringLiteral("login"));
        options.password = password();
        options.until = args.value(QStringLiteral("until")).toLongLong();
        options.killFile = args.value(QStringLiteral("kill-file"));
        options.outputFolder = args.value(QStringLiteral("out"));
        options.tables = args.value(QStringLiteral("tables")).split(QLatin1Char(','), Qt::SkipEmptyParts);
        soak::SoakSession session(options);
        return session.run();
    } catch (const std::exception &e) {
        // Without a summary the check counts this session as failed.
        say(QStringLiteral("soak_client: %1").arg(QString::fromUtf8(e.what())));
        return 1;
    }
}
