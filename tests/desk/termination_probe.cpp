// A program for the termination tests to send termination to. It says "ready"
// on standard output once it waits, and "left" once the wait is over.
//   termination_probe modal [DATABASE]  the clients' application object and
//       a modal dialog; with a database, a connection opened before and
//       used after it
//   termination_probe busy GRACE         the handlers alone, then a wait that
//       runs no events at all
#include "desk/erp_application.h"
#include "desk/termination_signals.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"

#include <QCoreApplication>
#include <QDialog>
#include <QTimer>

#include <cstdio>
#include <exception>

#include <unistd.h>

namespace {

void say(const char *text)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
}

int modal(int argc, char **argv)
{
    shell::ErpApplication app(argc, argv);
    data::Connection db;
    const QStringList args = QCoreApplication::arguments();
    if (args.size() > 2) {
        data::ConnectionParams p;
        p.database = args.at(2);
        db.setParams(p);
        db.Open();
    }
    QDialog dialog;
    QTimer::singleShot(0, [] { say("ready"); });
    dialog.exec();
    say("left");
    if (db.Connected()) {
        data::Query q(db);
        q.setSQL(QStringLiteral("select count(*) from rdb$relations"));
        q.Open();
        say(q.IsEmpty() ? "no rows" : "connection alive");
        q.Close();
        db.Close();
    }
    return app.terminationSignals().exitCode();
}

int busy(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const shell::TerminationSignals termination(nullptr, QCoreApplication::arguments().value(2).toInt());
    say("ready");
    for (;;)
        ::pause();
}

} // namespace

int main(int argc, char **argv)
{
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    try {
        if (mode == "modal")
            return modal(argc, argv);
        if (mode == "busy")
            return busy(argc, argv);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: termination_probe modal [DATABASE] | busy GRACE\n");
    return 2;
}
