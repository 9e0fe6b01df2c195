// SIGTERM and SIGINT end the clients cleanly: modal windows and every loop
// started later are left, the engine keeps the connections for the program
// to close, and a program that does not end is ended after its grace period.
#include "desk/termination_signals.h"

#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "tests/support/database_test.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QEventLoop>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include <signal.h>

namespace {

using shell::TerminationSignals;

// A loop that is still waiting when its time is up answers this.
constexpr int kStillWaiting = 77;

// Runs the event loop until the object has seen its signal.
bool waitForSignal(const TerminationSignals &termination)
{
    const QDeadlineTimer deadline(5000);
    while (termination.signalNumber() == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return termination.signalNumber() != 0;
}

class TerminationSignalsTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // A handled signal leaves the thread's loops told to quit; the next
        // test starts with a main loop that runs normally again.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
};

TEST_F(TerminationSignalsTest, AModalDialogAndEveryLaterLoopEndOnTheSignal)
{
    struct Case
    {
        int signalNumber;
        int exitCode;
    };
    for (const Case &c : {Case{SIGTERM, 143}, Case{SIGINT, 130}}) {
        const TerminationSignals termination(nullptr, 60);
        QDialog dialog;
        QTimer::singleShot(0, [&c] { ::raise(c.signalNumber); });
        QTimer::singleShot(5000, &dialog, [&dialog] { dialog.done(kStillWaiting); });
        EXPECT_NE(dialog.exec(), kStillWaiting) << c.signalNumber;
        EXPECT_EQ(termination.signalNumber(), c.signalNumber);
        EXPECT_EQ(termination.exitCode(), c.exitCode);

        // What a clean-up opens afterwards does not wait either.
        QEventLoop later;
        QTimer::singleShot(3000, &later, [&later] { later.exit(kStillWaiting); });
        EXPECT_NE(later.exec(), kStillWaiting) << c.signalNumber;
        TearDown();
    }
}

TEST_F(TerminationSignalsTest, WithoutASignalTheLoopsRunAsUsual)
{
    const TerminationSignals termination(nullptr, 60);
    QEventLoop loop;
    QTimer::singleShot(10, &loop, [&loop] { loop.exit(5); });
    EXPECT_EQ(loop.exec(), 5);
    EXPECT_EQ(termination.signalNumber(), 0);
    EXPECT_EQ(termination.exitCode(), 0);
}

class TerminationConnectionTest : public support::FreshDatabaseTest
{
protected:
    void TearDown() override
    {
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
};

TEST_F(TerminationConnectionTest, TheEngineLeavesTheConnectionsToTheProgram)
{
    const TerminationSignals termination(nullptr, 60);
    data::Connection db;
    data::ConnectionParams p;
    p.database = databasePath();
    db.setParams(p);
    db.Open();
    ::raise(SIGTERM);
    ASSERT_TRUE(waitForSignal(termination));
    // The engine's own handler runs its shutdown in a thread of its own;
    // given the time to, it would have ended the connection by now.
    QThread::msleep(500);
    data::Query q(db);
    q.setSQL(QStringLiteral("select count(*) from rdb$relations"));
    ASSERT_NO_THROW(q.Open());
    EXPECT_GT(q.Fields(0)->AsInteger(), 0);
    q.Close();
    db.Close();
}

// The probe program run as a user's program would be, and signalled.
class TerminationProbeTest : public support::FreshDatabaseTest
{
protected:
    struct Run
    {
        bool finished = false;
        int exitCode = -1;
        QStringList lines;
        QString errors;
    };

    Run run(const QStringList &args, const std::vector<int> &signalNumbers)
    {
        QProcess probe;
        probe.setProcessChannelMode(QProcess::SeparateChannels);
        probe.start(QStringLiteral(TERMINATION_PROBE_PATH), args);
        Run result;
        if (!probe.waitForStarted(10000))
            return result;
        QByteArray out;
        const QDeadlineTimer ready(20000);
        while (!out.contains("ready\n") && !ready.hasExpired() && probe.state() == QProcess::Running) {
            probe.waitForReadyRead(200);
            out += probe.readAllStandardOutput();
        }
        // Signalled before its handlers stand, it would end as any program.
        if (!out.contains("ready\n"))
            return result;
        for (size_t i = 0; i < signalNumbers.size(); ++i) {
            // Two signals of one kind sent at once arrive as one.
            if (i > 0)
                QThread::msleep(300);
            ::kill(static_cast<pid_t>(probe.processId()), signalNumbers[i]);
        }
        result.finished = probe.waitForFinished(20000);
        if (!result.finished) {
            probe.kill();
            probe.waitForFinished(5000);
            return result;
        }
        out += probe.readAllStandardOutput();
        result.errors = QString::fromUtf8(probe.readAllStandardError());
        result.exitCode = probe.exitStatus() == QProcess::NormalExit ? probe.exitCode() : -1;
        result.lines = QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return result;
    }
};

TEST_F(TerminationProbeTest, TheClientLeavesItsModalWindowClosesItsConnectionAndEnds)
{
    struct Case
    {
        int signalNumber;
        int exitCode;
    };
    for (const Case &c : {Case{SIGTERM, 143}, Case{SIGINT, 130}}) {
        const Run r = run({QStringLiteral("modal"), databasePath()}, {c.signalNumber});
        ASSERT_TRUE(r.finished) << c.signalNumber;
        EXPECT_EQ(r.exitCode, c.exitCode) << r.errors.toStdString();
        EXPECT_EQ(r.lines,
                  (QStringList{QStringLiteral("ready"), QStringLiteral("left"), QStringLiteral("connection alive")}))
            << r.lines.join(QLatin1Char('|')).toStdString();
    }
}

TEST_F(TerminationProbeTest, AProgramThatDoesNotEndIsEndedAfterItsGraceOrOnASecondSignal)
{
    struct Case
    {
        const char *grace;
        std::vector<int> signalNumbers;
    };
    for (const Case &c : {Case{"1", {SIGTERM}}, Case{"600", {SIGTERM, SIGTERM}}}) {
        const Run r = run({QStringLiteral("busy"), QLatin1String(c.grace)}, c.signalNumbers);
        ASSERT_TRUE(r.finished) << c.grace;
        EXPECT_EQ(r.exitCode, 143) << c.grace << r.errors.toStdString();
        EXPECT_EQ(r.lines, QStringList{QStringLiteral("ready")}) << c.grace;
    }
}

} // namespace
