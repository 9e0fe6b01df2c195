/*
 * Drives a serial-port component and the card reader module built on it over a pseudo-terminal
 * instead of real hardware. The tests write bytes to the master end, the component opens the slave
 * end by its path, and whatever it delivers comes back through callbacks that collect blocks,
 * errors and hangups. Waiting is done by pumping the Qt event loop until a condition holds. The
 * component tests also read back the trace file, whose name is set before the port is opened. The
 * module tests write their settings first and create the module afterwards.
 */
#include "documents/comm32.h"
#include "documents/discount_card_dm.h"
#include "tests/views/documents_fixture.h"
#include "views/discount_card_dm.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace documentstest {
namespace {

using documents::ECommsError;
using documents::TComm32;

// A pseudo-terminal pair: the reader opens the slave, the test writes the
// master as the card reader would.
class PtyPair
{
public:
    // Failure throws nothing: the slave name stays empty, ok() turns false, and the destructor
    // still closes a master that was opened.
    PtyPair()
    {
        m_master = posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
            return;
        // ptsname may return a static buffer that a later call overwrites, so the name is copied
        // at once.
        m_slave = QString::fromLocal8Bit(ptsname(m_master));
        // Raw on the master's side too, so that no byte is translated.
        termios t{};
        if (tcgetattr(m_master, &t) == 0) {
            cfmakeraw(&t);
            tcsetattr(m_master, TCSANOW, &t);
        }
    }
    ~PtyPair()
    {
        if (m_master >= 0)
            ::close(m_master);
    }
    // A copy would close the same descriptor a second time.
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    [[nodiscard]] bool ok() const { return m_master >= 0 && !m_slave.isEmpty(); }
    [[nodiscard]] QString slave() const { return m_slave; }
    // Repeats after a partial write and gives up silently on the first error. On a non-blocking
    // master a full line therefore drops the rest of the bytes instead of waiting.
    void write(const QByteArray &bytes) const
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(m_master, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
            if (n <= 0)
                return;
            done += n;
        }
    }
    [[nodiscard]] int master() const { return m_master; }
    // The reader's cable pulled: the slave's side sees the line hang up.
    void closeMaster()
    {
        ::close(m_master);
        // Marks the descriptor as gone, so the destructor cannot close a number the system may
        // have handed out again.
        m_master = -1;
    }

private:
    int m_master = -1;
    QString m_slave;
};

// Runs the event loop until the condition holds or the time is up.
template <class C>
bool waitFor(C condition, int ms = 3000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < ms) {
        // This call returns at once when no event is pending, so the short sleep below keeps the
        // loop from spinning.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    // Asks once more, so a condition met during the last pass still counts. A condition that is
    // always false turns the function into a plain pause with events running.
    return condition();
}

// The component is declared after the terminal and the directory, so it is destroyed before either
// of them.
class Comm32Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.ok());
        ASSERT_TRUE(dir.isValid());
        comm.CommPort = pty.slave();
        // The static Trace writes to this file too, so the name reaches beyond this object.
        // TearDown replaces it before the directory is removed.
        comm.setCommsLogFileName(dir.filePath(QStringLiteral("ComLog.txt")));
        comm.OnReceiveData = [this](QObject *, const QByteArray &b) { blocks.push_back(b); };
        comm.OnCommError = [this](QObject *, const QString &t) { errors << t; };
    }
    void TearDown() override { comm.setCommsLogFileName(QString()); }

    PtyPair pty;
    QTemporaryDir dir;
    TComm32 comm;
    std::vector<QByteArray> blocks;
    QStringList errors;
};

TEST_F(Comm32Test, AWriteArrivesAsBlocksOfAtMost2048AfterTheLineFallsSilent)
{
    ASSERT_TRUE(comm.StartComm());
    const struct
    {
        // For 3000 bytes the expected split is one full block of 2048 and a remainder of 952.
        int size;
        std::vector<int> expected;
    } cases[] = {{5, {5}}, {2048, {2048}}, {3000, {2048, 952}}};
    for (const auto &c : cases) {
        blocks.clear();
        // The repeating alphabet makes lost or swapped blocks visible: the second block of the
        // 3000-byte case starts with 'U', as 2048 % 26 is 20.
        QByteArray bytes(c.size, '\0');
        for (int i = 0; i < c.size; ++i)
            bytes[i] = static_cast<char>('A' + i % 26);
        pty.write(bytes);
        waitFor([&] { return blocks.size() >= c.expected.size(); });
        // No more comes after the silence.
        waitFor([] { return false; }, 150);
        // Must be fatal, because the loop below indexes the expected sizes by the number of
        // received blocks.
        ASSERT_EQ(blocks.size(), c.expected.size()) << c.size;
        QByteArray joined;
        for (size_t i = 0; i < blocks.size(); ++i) {
            EXPECT_EQ(blocks[i].size(), c.expected[i]) << c.size;
            joined += blocks[i];
        }
        EXPECT_EQ(joined, bytes);
    }
    EXPECT_TRUE(comm.StopComm());
    EXPECT_FALSE(comm.IsOpen());
}

TEST_F(Comm32Test, OpeningTwiceAMissingDeviceOrAFileIsRefused)
{
    ASSERT_TRUE(comm.StartComm());
    try {
        comm.StartComm();
        ADD_FAILURE() << "opened twice";
    } catch (const ECommsError &e) {
        EXPECT_EQ(e.text(), QStringLiteral("Порт уже открыт"));
    }
    comm.StopComm();

    const struct
    {
        QString port;
        const char *text;
    } cases[] = {
        {dir.filePath(QStringLiteral("no-such-tty")), "Ошибка открытия порта"},
        {dir.filePath(QStringLiteral("ComLog.txt")), "Неверный указатель. "},
    };
    // Ensures the file exists, so the second case meets a regular file and not a missing path. The
    // temporary object closes it at the end of the statement.
    QFile(dir.filePath(QStringLiteral("ComLog.txt"))).open(QIODevice::WriteOnly);
    for (const auto &c : cases) {
        comm.CommPort = c.port;
        try {
            comm.StartComm();
            ADD_FAILURE() << c.text;
        } catch (const ECommsError &e) {
            EXPECT_EQ(e.text(), QString::fromUtf8(c.text));
        }
        // A refused open must leave the component closed, or the next case would fail as already
        // open.
        EXPECT_FALSE(comm.IsOpen());
    }
}

TEST_F(Comm32Test, PortNamesMapToDevices)
{
    // The device number is one less than the COM number, in either letter case: COM10 gives ttyS9.
    // COM0 would give -1, so it comes back unchanged, as a device path does.
    EXPECT_EQ(TComm32::DeviceName(QStringLiteral("COM1")), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(TComm32::DeviceName(QStringLiteral("com10")), QStringLiteral("/dev/ttyS9"));
    EXPECT_EQ(TComm32::DeviceName(QStringLiteral("/dev/ttyUSB0")), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(TComm32::DeviceName(QStringLiteral("COM0")), QStringLiteral("COM0"));
}

TEST_F(Comm32Test, LineErrorsAreTracedAndSignalledButNeverDelivered)
{
    const struct
    {
        unsigned word;
        // 14 is 2 + 4 + 8 and gives three names, while 16 shares none of those bits and gets the
        // unknown text.
        const char *text;
    } cases[] = {
        {0, "Comm Event: NULL Error, EvtMask = 0"},
        {14, "Comm Event: CE_FRAME and CE_OVERRUN and CE_RXPARITY, EvtMask = 14"},
        {16, "Comm Event: EV_ERR Unknown EvtMask, EvtMask = 16"},
    };
    for (const auto &c : cases) {
        const QString text = TComm32::CommEventText(c.word);
        EXPECT_EQ(text, QString::fromUtf8(c.text));
        // Errors enter through the same call as card data and are told apart by their content. The
        // callbacks run inside the call, so the checks below need no waiting.
        comm.Dispatch(text.toLatin1());
    }
    EXPECT_TRUE(blocks.empty()) << "no card sees a line error";
    EXPECT_EQ(errors.size(), 3);
    QFile trace(dir.filePath(QStringLiteral("ComLog.txt")));
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    EXPECT_TRUE(trace.readAll().contains("CE_FRAME and CE_OVERRUN"));
}

TEST_F(Comm32Test, TraceLinesFromManyThreadsAreNeverInterleaved)
{
    // Keep this at ten or fewer: the check below reads the thread number as a single digit.
    constexpr int kThreads = 6;
    constexpr int kLines = 300;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([t] {
            const QString line = QStringLiteral("writer %1 ").arg(t) + QString(60, QLatin1Char('a' + t));
            for (int i = 0; i < kLines; ++i)
                TComm32::Trace(line);
        });
    for (std::thread &w : writers)
        w.join();
    QFile trace(dir.filePath(QStringLiteral("ComLog.txt")));
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = trace.readAll().split('\n');
    int counted = 0;
    for (const QByteArray &line : lines) {
        if (line.isEmpty())
            continue;
        ++counted;
        ASSERT_TRUE(line.startsWith("writer ")) << line.constData();
        // The digit sits at index 7 and the filler starts at 9, so writer 3 must show sixty 'd'
        // characters. A line mixed from two writers fails here.
        const char mark = static_cast<char>('a' + (line.at(7) - '0'));
        EXPECT_EQ(line.mid(9), QByteArray(60, mark)) << line.constData();
    }
    // 6 threads with 300 lines each must leave 1800 lines, so a lost line shows as well.
    EXPECT_EQ(counted, kThreads * kLines);
}

TEST_F(Comm32Test, AStopUnderTrafficEndsInBounds)
{
    ASSERT_TRUE(comm.StartComm());
    // A full line never blocks the sender: it only has to keep the line busy.
    fcntl(pty.master(), F_SETFL, O_NONBLOCK);
    std::atomic<bool> writing{true};
    // No fatal assertion may stand between here and the join: leaving the body with a joinable
    // thread ends the process.
    std::thread sender([&] {
        const QByteArray chunk(64, 'x');
        while (writing)
            pty.write(chunk);
    });
    waitFor([&] { return !blocks.empty(); });
    QElapsedTimer timer;
    timer.start();
    const bool stopped = comm.StopComm();
    const qint64 took = timer.elapsed();
    // Cleared only after the stop has been timed, so that the stop really meets a busy line.
    writing = false;
    sender.join();
    EXPECT_TRUE(stopped);
    EXPECT_LT(took, 5000);
    EXPECT_FALSE(comm.IsOpen());
}

TEST_F(Comm32Test, ALineThatHangsUpAsksForAHangupAndTheStopStillCloses)
{
    int hangups = 0;
    comm.OnRequestHangup = [&hangups](QObject *) { ++hangups; };
    ASSERT_TRUE(comm.StartComm());
    pty.write(QByteArrayLiteral(";1?"));
    // Data must have arrived before the line is cut, which shows that reading was under way when
    // the hangup came.
    ASSERT_TRUE(waitFor([&] { return !blocks.empty(); }));
    pty.closeMaster();
    EXPECT_TRUE(waitFor([&] { return hangups == 1; }));
    EXPECT_TRUE(comm.IsOpen()) << "the port stays the component's until it is stopped";
    EXPECT_TRUE(comm.StopComm());
    EXPECT_FALSE(comm.IsOpen());
    QFile trace(dir.filePath(QStringLiteral("ComLog.txt")));
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    const QByteArray text = trace.readAll();
    EXPECT_TRUE(text.contains("Stopping the Comm"));
    EXPECT_TRUE(text.contains("Read thread shutting down"));
}

// The reader module over the settings of the demo database.
class DiscountCardDMTest : public viewstest::DocumentsTest
{
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        ASSERT_TRUE(pty.ok());
        documents::RegisterDiscountCardReader();
        // Only the port is set here; whether the reader is enabled is left to each test, before it
        // creates the module.
        setOption(1004, QStringLiteral("DiscountCardReader"), QStringLiteral("CommPort"), pty.slave());
    }
    void TearDown() override
    {
        // Also covers a test that a fatal assertion ended early. The module goes before the base
        // fixture and the terminal it may have open.
        views::FreeDiscountCardDM();
        views::SetDiscountCardDMMaker({});
        DocumentsTest::TearDown();
    }
    static documents::TDiscountCardDM *reader()
    {
        // Null for an empty slot as well as for a module of another type; the tests use it to see
        // that the slot was emptied.
        return dynamic_cast<documents::TDiscountCardDM *>(views::DiscountCardDM());
    }

    PtyPair pty;
};

TEST_F(DiscountCardDMTest, AReaderOffOrOnAMissingPortOpensNothingAndShowsNothing)
{
    views::CreateDiscountCardDM();
    ASSERT_TRUE(reader());
    EXPECT_FALSE(reader()->Enabled()) << "the demo's reader is off";
    EXPECT_FALSE(reader()->Comm().IsOpen());
    // Freed before the settings change, so that the next creation builds a module that reads the
    // new ones.
    views::FreeDiscountCardDM();

    setOption(1004, QStringLiteral("DiscountCardReader"), QStringLiteral("Enabled"), QStringLiteral("1"));
    setOption(1004, QStringLiteral("DiscountCardReader"), QStringLiteral("CommPort"), QStringLiteral("COM199"));
    views::CreateDiscountCardDM();
    ASSERT_TRUE(reader());
    EXPECT_TRUE(reader()->Enabled());
    EXPECT_FALSE(reader()->Comm().IsOpen());
    views::FreeDiscountCardDM();
    // Gives a queued message the chance to appear before its absence is checked.
    viewstest::processEvents();
    EXPECT_TRUE(answerer.messageTexts().isEmpty());
}

TEST_F(DiscountCardDMTest, EachActivationOpensThePortAgainAndASwipeReachesTheHandler)
{
    setOption(1004, QStringLiteral("DiscountCardReader"), QStringLiteral("Enabled"), QStringLiteral("1"));
    for (int activation = 0; activation < 2; ++activation) {
        views::CreateDiscountCardDM();
        ASSERT_TRUE(reader());
        EXPECT_TRUE(reader()->Comm().IsOpen()) << activation;
        QByteArray got;
        reader()->SetOnReceiveData([&got](const QByteArray &b) { got += b; });
        pty.write(QByteArrayLiteral(";12345678?"));
        // The swipe is 10 bytes, two marks around eight digits. The handler appends, so the count
        // holds even if the bytes come in several blocks.
        EXPECT_TRUE(waitFor([&] { return got.size() == 10; })) << activation;
        views::FreeDiscountCardDM();
        EXPECT_FALSE(reader());
    }
}

TEST_F(DiscountCardDMTest, AHandlerThatFreesTheReaderDuringItsDeliveryLeavesItUntilTheDeliveryReturns)
{
    views::CreateDiscountCardDM();
    ASSERT_TRUE(reader());
    // Taken before the handler frees the module, as the slot is empty afterwards. The port stays
    // closed here, since Dispatch delivers without it.
    documents::TComm32 &comm = reader()->Comm();
    int calls = 0;
    QString kept = QStringLiteral("the card's own data");
    // The string is captured by value and so lives inside the handler. Reading it after the
    // release shows that the running handler was not destroyed under its own call.
    reader()->SetOnReceiveData([&calls, kept](const QByteArray &) {
        // The ownership message's closing deactivates the card.
        views::FreeDiscountCardDM();
        ++calls;
        EXPECT_FALSE(kept.isEmpty()) << "the handler's copy is alive";
    });
    comm.Dispatch(QByteArrayLiteral(";123456??"));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(reader()) << "the slot is empty at once";
    viewstest::processEvents();
}

} // namespace
} // namespace documentstest
