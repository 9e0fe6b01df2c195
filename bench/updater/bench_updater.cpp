// A script of 2 000 statements (tables, procedures behind SET TERM, rows) run
// by the updater's script executor and by the database's own isql, each on a
// fresh embedded copy of the test database, best of three runs each.
#include "tests/support/temporary_database.h"
#include "tests/support/test_environment.h"
#include "updater/executor/fb_attachment.h"
#include "updater/executor/script_executor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// Generates one script text, hands it to the executor from memory and to isql as a file, and
// compares the best times. runOurs and runIsql each create their own database before starting the
// clock, so neither meets the other's tables. The executor's time includes attaching to the
// database, isql's the start and exit of its process.
constexpr int Tables = 100;
constexpr int Procedures = 100;
// With the tables and procedures this makes the 2000 statements printed at the end; the SET TERM
// lines and the final commit are not counted.
constexpr int Rows = 1800;

// Row r goes to table r % 100, so each table gets 18 rows, and r as the id keeps the keys unique:
// row 205 lands in bench_t5 with the amount 205.25. The text 'row; 205' puts a semicolon inside a
// literal on purpose of the test: a splitter that cuts at every semicolon would break there.
std::string makeScript()
{
    std::string s;
    for (int t = 0; t < Tables; ++t)
        s += "create table bench_t" + std::to_string(t)
             + " (id integer not null primary key, name varchar(40), amount numeric(15,2));\n";
    // The procedure bodies contain semicolons, so the terminator becomes ^ for them and is set
    // back before the inserts.
    s += "set term ^ ;\n";
    for (int p = 0; p < Procedures; ++p)
        s += "create procedure bench_p" + std::to_string(p) + " (x integer) returns (y integer) as\nbegin\n  y = x + "
             + std::to_string(p) + ";\n  if (y > 1000) then y = 0;\n  suspend;\nend^\n";
    s += "set term ; ^\n";
    for (int r = 0; r < Rows; ++r)
        s += "insert into bench_t" + std::to_string(r % Tables) + " (id, name, amount) values (" + std::to_string(r)
             + ", 'row; " + std::to_string(r) + "', " + std::to_string(r) + ".25);\n";
    s += "commit;\n";
    return s;
}

// Failures are printed and counted, but the time is returned all the same, so stderr has to be
// read along with the result.
double runOurs(const std::string &script)
{
    support::TemporaryDatabase db;
    QElapsedTimer timer;
    timer.start();
    updater::FbAttachment attachment({db.path().toStdString(), "SYSDBA", "", "WIN1251", 0});
    updater::ScriptExecutor executor(attachment);
    int failures = executor.run(script, [](const std::string &statement, const std::string &error) {
        std::fprintf(stderr, "executor: %s: %s\n", statement.c_str(), error.c_str());
        return true;
    });
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    if (failures)
        std::fprintf(stderr, "executor: %d failures\n", failures);
    return ms;
}

// The options give isql the same user and character set as the executor's attachment, and -b stops
// it at the first error. A failed exit is reported on stderr and its time still returned.
double runIsql(const QString &isql, const QString &scriptFile)
{
    support::TemporaryDatabase db;
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start(isql, {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-sqldialect"), QStringLiteral("1"),
                         QStringLiteral("-ch"), QStringLiteral("WIN1251"), QStringLiteral("-user"),
                         QStringLiteral("SYSDBA"), QStringLiteral("-i"), scriptFile, db.path()});
    // Without -1 the wait would end after Qt's default of 30 seconds, and a slow run would be cut
    // short.
    process.waitForFinished(-1);
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    if (process.exitCode() != 0)
        std::fprintf(stderr, "isql: %s\n", process.readAllStandardError().constData());
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    support::prepareEnvironment();
    QCoreApplication app(argc, argv);
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (isql.isEmpty()) {
        std::fprintf(stderr, "isql-fb not found (package firebird3.0-utils)\n");
        return 1;
    }
    const std::string script = makeScript();
    // The folder is deleted with this object, so it has to live until the last isql run has read
    // the script.
    QTemporaryDir dir;
    const QString scriptFile = dir.filePath(QStringLiteral("bench.sql"));
    QFile file(scriptFile);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(script.data(), static_cast<qint64>(script.size()));
    // Closing flushes the buffered text to disk, where another process is about to read it.
    file.close();

    runOurs("commit;"); // the engine's start inside this process is no part of a script run
    double ours = 1e100, theirs = 1e100;
    // The sides take turns within each pass, so a slow spell of the machine is less likely to hit
    // just one of them.
    for (int i = 0; i < 3; ++i) {
        ours = std::min(ours, runOurs(script));
        theirs = std::min(theirs, runIsql(isql, scriptFile));
    }
    std::printf("statements=%d executor_ms=%.1f isql_ms=%.1f\n", Tables + Procedures + Rows, ours, theirs);
    // A ratio below 1 means the executor was faster.
    std::printf("RESULT executor_vs_isql=%.3f executor_ms=%.1f isql_ms=%.1f\n", ours / theirs, ours, theirs);
    return 0;
}
