// One-value selects, keys, session context, reopening on the same record,
// record checks and the view notifications.
#include "shell/services/sql_utils.h"
#include "tests/shell/services/items_fixture.h"

#include "platform/data/transaction.h"
#include "shell/services/store_vars.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <csignal>
#include <cstdio>

namespace {

using servicestest::ItemsTest;

using SqlUtilsTest = ItemsTest;

TEST_F(SqlUtilsTest, SelectsKeysAndGenerators)
{
    // A value no record holds, so the checks can tell whether the variable was written.
    QVariant value = 42;
    EXPECT_TRUE(shell::SelectValue(QStringLiteral("select ID from T_ITEMS order by ID desc"), value));
    EXPECT_EQ(value.toInt(), 3) << "several rows give the first row's value";
    value = 42;
    EXPECT_FALSE(shell::SelectValue(QStringLiteral("select ID from T_ITEMS where ID = :ID"), value,
                                    {{QStringLiteral("ID"), 99}}));
    // When no row is found the variable keeps what it had.
    EXPECT_EQ(value.toInt(), 42);
    // Unlike SelectValue, this one refuses a result of several rows; it returns true for the
    // single row below.
    EXPECT_FALSE(module->SelectSingleValue(QStringLiteral("select ID from T_ITEMS"), value));
    EXPECT_TRUE(module->SelectSingleValue(QStringLiteral("select ID from T_ITEMS where ID = 2"), value));

    const int first = shell::NextKey(QStringLiteral("ClientRef"));
    EXPECT_EQ(shell::NextKey(QStringLiteral("ClientRef")), first + 1);
    EXPECT_THROW(shell::NextKey(QStringLiteral("NoSuchTable")), std::exception);
    // A block is the caller's whole: the next key comes after its last.
    const int block = shell::NextKey(QStringLiteral("ClientRef"), 5);
    // If first is 100, the next key was 101 and the block is 102 to 106, so the call after it
    // gives 107, which is block + 5. The failed call for an unknown table used up no key.
    EXPECT_EQ(block, first + 2);
    EXPECT_EQ(shell::NextKey(QStringLiteral("ClientRef")), block + 5);
    EXPECT_THROW(shell::NextKey(QStringLiteral("NoSuchTable"), 5), std::exception);

    // A generator the groups may use (the old documents switch is no longer one).
    const int drawn = shell::GenId(QStringLiteral("GEN_DOCUMREF"), 1);
    // A step of 0 reads the generator without moving it, so it repeats the key just drawn.
    EXPECT_EQ(shell::GenId(QStringLiteral("GEN_DOCUMREF"), 0), drawn);
    // The name is more than a plain identifier: it would close the call and turn the rest into a
    // comment, and it must raise.
    EXPECT_THROW(shell::GenId(QStringLiteral("GEN_DOCUMREF, 1) from jobs_empty --"), 0), std::exception);
}

// The crash of a client that drew a key: the child process, started by the
// test below with the database in ERP_KEY_CRASH_DB, draws a key the way the
// named caller does, inside a transaction it leaves open, says the key and
// is killed before the transaction ends.
TEST(NextKeyCrashChild, DISABLED_DrawsAKeyAndDies)
{
    // Without the variable the test was started by hand or by a run that includes disabled tests,
    // so it skips and does not kill the process.
    const QString database = qEnvironmentVariable("ERP_KEY_CRASH_DB");
    if (database.isEmpty())
        GTEST_SKIP() << "runs only as the child of KeysDrawnBeforeACrashAreNotHandedOutAgain";
    data::Connection db(shell::kMainDatabase);
    data::ConnectionParams p;
    p.database = database;
    db.setParams(p);
    db.Open();
    // Stays open on purpose: the kill below comes before any commit or rollback.
    data::Transaction tr(db);
    const QString how = qEnvironmentVariable("ERP_KEY_CRASH_HOW");
    const int key = how == QLatin1String("gen_id") ? shell::GenId(QStringLiteral("GEN_CLIENTREF"), 1)
                                                   : shell::NextKey(QStringLiteral("ClientRef"));
    std::printf("KEY=%d\n", key);
    // Output to a pipe is buffered and SIGKILL flushes nothing, so without this the parent would
    // not see the key.
    std::fflush(stdout);
    // SIGKILL can't be caught: no destructor runs, so the client neither rolls back nor
    // disconnects in an orderly way.
    std::raise(SIGKILL);
}

// Starts this same test program as a child, once for each way of drawing a key, and then draws a
// key in the parent to compare.
TEST_F(SqlUtilsTest, KeysDrawnBeforeACrashAreNotHandedOutAgain)
{
    for (const char *how : {"next_key", "gen_id"}) {
        SCOPED_TRACE(how);
        QProcess child;
        // The child gets the whole environment of the parent, with the two variables added that
        // tell it which database to use and how to draw.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ERP_KEY_CRASH_DB"), databasePath());
        env.insert(QStringLiteral("ERP_KEY_CRASH_HOW"), QString::fromLatin1(how));
        child.setProcessEnvironment(env);
        // The flag is needed because GoogleTest leaves out tests named DISABLED_. The filter keeps
        // the child from running this test and starting children of its own.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_also_run_disabled_tests"),
                                                              QStringLiteral("--gtest_filter=NextKeyCrashChild.*")});
        ASSERT_TRUE(child.waitForFinished(60000));
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        // GoogleTest prints its own lines around the key, so the marker is searched for in the
        // whole output.
        const qsizetype at = out.indexOf(QStringLiteral("KEY="));
        ASSERT_GE(at, 0) << out.toStdString() << child.readAllStandardError().toStdString();
        // Takes the text after the four characters of KEY= up to the end of the line. Text that is
        // no number gives 0, which the next check rejects.
        const int drawn = out.mid(at + 4).section(QLatin1Char('\n'), 0, 0).trimmed().toInt();
        ASSERT_GT(drawn, 0) << out.toStdString();
        // A skipped or normally finished child would prove nothing about a crash.
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << "the child must die holding its transaction";
        // The parent draws by table name in both passes, so this also checks that GEN_CLIENTREF
        // and the keys of ClientRef run in one sequence.
        EXPECT_GT(shell::NextKey(QStringLiteral("ClientRef")), drawn)
            << "a key the crashed client held was handed out again";
    }
}

TEST_F(SqlUtilsTest, SessionContextSetsAndClears)
{
    // The apostrophe would end a literal if the name were pasted into the statement.
    EXPECT_NO_THROW(shell::RegisterComputerName(QStringLiteral("it's pc"))) << "the name travels as a parameter";

    QVariant result;
    shell::SetSessionContext(QStringLiteral("USER_SESSION"), QStringLiteral("NOCHECKDOCCHANGE"), QStringLiteral("it's"),
                             result);
    // The server answers 0 when the variable did not exist before the call and 1 when it did,
    // which is why the second call gives 1.
    EXPECT_EQ(result.toInt(), 0);
    QVariant stored;
    shell::SelectValue(QStringLiteral("select rdb$get_context('USER_SESSION', 'NOCHECKDOCCHANGE') from jobs_empty"),
                       stored);
    EXPECT_EQ(stored.toString(), QStringLiteral("it's"));
    // A null value removes the variable instead of storing an empty text, and reading it then
    // gives null.
    shell::SetSessionContext(QStringLiteral("USER_SESSION"), QStringLiteral("NOCHECKDOCCHANGE"), QVariant(), result);
    EXPECT_EQ(result.toInt(), 1);
    shell::SelectValue(QStringLiteral("select rdb$get_context('USER_SESSION', 'NOCHECKDOCCHANGE') from jobs_empty"),
                       stored);
    EXPECT_TRUE(stored.isNull());
}

TEST_F(SqlUtilsTest, ReopenAndLocateReturnsToTheRecordOrTheFirst)
{
    data::Query q(module->MainBase());
    q.setSQL(QStringLiteral("select ID, NAME from T_ITEMS order by ID"));
    q.setRequestLive(true);
    q.Open();
    q.Locate(QStringLiteral("ID"), 2);
    // The key is read from the current record before closing and searched for after opening.
    shell::ReopenAndLocate(q, QStringLiteral("ID"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("ID"))->AsInteger(), 2);

    q.Insert(); // a new record is dropped, the earlier one comes back
    // The 9 is never posted, so it must reach neither the table nor the search for the record to
    // return to.
    q.FieldByName(QStringLiteral("ID"))->setAsInteger(9);
    shell::ReopenAndLocate(q, QStringLiteral("ID"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
    EXPECT_EQ(q.RecordCount(), 3);

    asOwner(QStringLiteral("delete from T_ITEMS where ID = 2")); // another user removed it
    // The remembered key 2 no longer exists, so the query ends up on its first record, ID 1.
    shell::ReopenAndLocate(q, QStringLiteral("ID"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("ID"))->AsInteger(), 1);

    // Starts from record 3, so that landing on 1 shows the effect of the unknown field: the query
    // is still reopened, only without a position to return to.
    q.Last();
    shell::ReopenAndLocate(q, QStringLiteral("NO_SUCH_FIELD"));
    EXPECT_TRUE(q.Active());
    EXPECT_EQ(q.FieldByName(QStringLiteral("ID"))->AsInteger(), 1);

    // Here the caller supplies the key, so the current record plays no part. A value that isn't
    // found, like 77 below, leads to the first record.
    shell::ReopenAndLocateValue(q, QStringLiteral("ID"), 3);
    EXPECT_EQ(q.FieldByName(QStringLiteral("ID"))->AsInteger(), 3);
    shell::ReopenAndLocateValue(q, QStringLiteral("ID"), 77);
    EXPECT_EQ(q.FieldByName(QStringLiteral("ID"))->AsInteger(), 1);

    data::Query broken(module->MainBase());
    broken.setSQL(QStringLiteral("select * from NO_SUCH_TABLE"));
    try {
        shell::ReopenAndLocate(broken, QStringLiteral("ID"));
        ADD_FAILURE() << "reopened a broken query";
    } catch (const std::exception &e) {
        // The failure to open reaches the caller with this heading in front of its text.
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("{*Ошибка при открытии запроса!!!*}\r\n")))
            << e.what();
    }
}

// Takes a query through the states in which a record can't be used (closed, empty, being edited)
// and checks both the answer and the message for each.
TEST_F(SqlUtilsTest, CurrentRecordChecksTellWhy)
{
    data::Query q(module->MainBase());
    q.setSQL(QStringLiteral("select ID, NAME from T_ITEMS where ID > :ID order by ID"));
    q.setRequestLive(true);
    // The last argument decides whether the user is told: with false the closed query is refused
    // without a box.
    EXPECT_FALSE(shell::CheckCurrentRecord(q, QStringLiteral("ID"), false));
    EXPECT_TRUE(answerer.asked.isEmpty());
    EXPECT_FALSE(shell::CheckCurrentRecord(q, QStringLiteral("ID"), true));
    // No ID is above 100, so the query opens empty.
    q.ParamByName(QStringLiteral("ID")).setAsInteger(100);
    q.Open();
    EXPECT_FALSE(shell::CheckCurrentRecord(q, QStringLiteral("ID"), true));
    q.Close();
    // With 0 all three records match, and the check must pass without a message.
    q.ParamByName(QStringLiteral("ID")).setAsInteger(0);
    q.Open();
    EXPECT_TRUE(shell::CheckCurrentRecord(q, QStringLiteral("ID"), true));
    q.Edit();
    EXPECT_FALSE(shell::CheckCurrentRecord(q, QStringLiteral("ID"), true));
    q.Cancel();
    // One box for each refused call that had messages on; the silent call and the successful one
    // added none.
    ASSERT_EQ(answerer.asked.size(), 3);
    EXPECT_EQ(answerer.asked[0].text, QStringLiteral("Набор данных закрыт."));
    EXPECT_EQ(answerer.asked[1].text, QStringLiteral("Не могу показать \"форму\" для пустой таблицы."));
    EXPECT_EQ(answerer.asked[2].text, QStringLiteral("Завершите редактирование записи."));

    q.Append(); // an untouched new record is dropped
    shell::PostIfNotEmpty(q);
    EXPECT_EQ(q.State(), data::DataSetState::Browse);
    EXPECT_EQ(q.RecordCount(), 3);
}

// A bare view that records the code and payload of each notification it gets, in order of arrival.
// Other events go on to QObject.
class Receiver : public QObject
{
public:
    QList<std::pair<int, QVariant>> got;
    bool event(QEvent *e) override
    {
        if (e->type() == ui::ViewNotifyEvent::eventType()) {
            const auto *n = static_cast<ui::ViewNotifyEvent *>(e);
            got.append({n->code(), n->payload()});
            return true;
        }
        return QObject::event(e);
    }
};

TEST(ViewNotifyTest, BroadcastIsPostedToEveryOpenViewInOrder)
{
    Receiver a;
    // On the heap, so that it can be destroyed while it is still in the list.
    auto *b = new Receiver;
    ui::ViewFormList::instance().add(&a);
    ui::ViewFormList::instance().add(b);
    shell::NotifyViewForms(55, 7);
    // Nothing arrives until the event queue is run, so a sender never enters a view's handler from
    // inside its own call.
    EXPECT_TRUE(a.got.isEmpty()) << "posted, not sent";
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(a.got.size(), 1);
    EXPECT_EQ(a.got[0].first, shell::kNotifyShowMove);
    const auto md = a.got[0].second.value<ui::MoveAndDocum>();
    // The document comes first in the call and the move second: 55 and 7 arrive as cdDocum and
    // cdMove.
    EXPECT_EQ(md.cdMove, 7);
    EXPECT_EQ(md.cdDocum, 55);
    EXPECT_EQ(b->got.size(), 1);

    delete b; // a destroyed view drops out by itself
    EXPECT_EQ(ui::ViewFormList::instance().count(), 1);
    // Without a target nothing is posted, and the result says so.
    EXPECT_FALSE(shell::PostToControl(nullptr, ui::WM_VIEWNOTIFY, 2));
    // The list is shared by the whole process. Once removed, the view must miss the next
    // broadcast, so its count stays at 1.
    ui::ViewFormList::instance().remove(&a);
    shell::BroadcastToViewForms(ui::WM_VIEWNOTIFY, 3);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(a.got.size(), 1);
}

} // namespace
