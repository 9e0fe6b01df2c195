// The client side of scripts/soak: one process is one client session, as on
// the users' machines, and a last process checks what the sessions left.
//
//   soak_client session --session N --database D --login L --until MS
//                       --kill-file F --out DIR [--tables T1,T2…]
//   soak_client check --sessions N --database D --login L --out DIR
// The logins' password comes from ERP_FB_TEST_PASSWORD (as for scripts/fbserver),
// never from the command line, which every user of the machine can read.
#include "tests/soak/soak_session.h"

#include "platform/data/connection.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/ui/dialog_service.h"
#include "shell/app/login.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/installation.h"
#include "shell/services/store_vars.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>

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
};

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
            else if (name == QLatin1String("kill_losses"))
                totals.killLosses += n;
            else if (name == QLatin1String("errors_unexpected"))
                totals.unexpected += n;
            else if (name == QLatin1String("lost"))
                totals.lost += n;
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
    // A key is a duplicate when it is handed out again after a committed row
    // took it: the next insert with it would fail. A key handed out before
    // the kill that no row took may come again after the restart (the
    // generator's page was not yet written); that is only reported.
    long reissued = 0;
    for (const auto &[key, draws] : keys) {
        if (draws.size() < 2)
            continue;
        std::int64_t firstRow = 0;
        std::int64_t last = 0;
        for (const QString &draw : draws) {
            const std::int64_t at = draw.section(QLatin1Char(' '), 0, 0).toLongLong();
            if (draw.section(QLatin1Char(' '), 1, 1) == QLatin1String("row") && (firstRow == 0 || at < firstRow))
                firstRow = at;
            last = std::max(last, at);
        }
        const bool afterRow = firstRow != 0 && last > firstRow;
        if (afterRow)
            totals.duplicates += draws.size() - 1;
        else
            ++reissued;
        say(QStringLiteral("%1 %2 (ms, how, session): %3")
                .arg(afterRow ? QStringLiteral("duplicate key") : QStringLiteral("unused key handed out again"), key,
                     draws.join(QStringLiteral("; "))));
    }

    SilentAnswerer answerer;
    ui::DialogService::instance().setAnswerer(&answerer);
    data::Connection db(shell::kMainDatabase);
    try {
        if (!shell::LoginDatabase(db, args.value(QStringLiteral("database")), args.value(QStringLiteral("login")),
                                  password()))
            throw std::runtime_error("the check's login failed");
        shell::tDBIniFile settings;
        settings.Open(QStringLiteral("SOAK"), shell::kMainDatabase);
        const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
        for (const auto &[key, values] : shared) {
            const QString value =
                settings.GetOptString(1010, 0, today, QStringLiteral("SOAK"), key, QStringLiteral("<нет>"));
            if (!values.count(value)) {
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
            totals.duplicates += scopes;
            say(QStringLiteral("duplicate settings rows in %1 scopes").arg(scopes));
        }
        db.Close();
    } catch (const std::exception &e) {
        ++totals.unexpected;
        say(QStringLiteral("check: %1").arg(QString::fromUtf8(e.what())));
    }
    ui::DialogService::instance().setAnswerer(nullptr);

    say(QStringLiteral("conflicts=%1 kill_losses=%2 unused_keys_again=%3")
            .arg(totals.conflicts)
            .arg(totals.killLosses)
            .arg(reissued));
    say(QStringLiteral("RESULT ops=%1 errors_unexpected=%2 duplicates=%3 lost=%4")
            .arg(totals.ops)
            .arg(totals.unexpected)
            .arg(totals.duplicates)
            .arg(totals.lost));
    return totals.unexpected == 0 && totals.duplicates == 0 && totals.lost == 0 ? 0 : 1;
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
