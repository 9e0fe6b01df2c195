// The development database builds from db/ alone, again and again, and is
// what the other procedures rely on.
#include "tests/db/raw_client.h"
#include "tests/support/temporary_database.h"
#include "tests/support/test_environment.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs db/build-database into the folder and returns its exit code.
int buildDatabase(const QString &output, QString *messages)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    // The demo reports go in through this build's catalogue program, whatever
    // the build folder is called (the script alone looks only in build/).
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environment.contains(QStringLiteral("ERP_REPORT_CATALOGUE")))
        environment.insert(QStringLiteral("ERP_REPORT_CATALOGUE"),
                           support::buildDir() + QStringLiteral("/bin/report-catalogue"));
    tool.setProcessEnvironment(environment);
    tool.start(support::sourceDir() + QStringLiteral("/db/build-database"),
               {QStringLiteral("--no-forced-writes"), output});
    if (!tool.waitForFinished(300000))
        return -1;
    *messages = QString::fromLocal8Bit(tool.readAll());
    return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
}

std::string scalar(dbtest::RawConnection &db, const std::string &sql, const std::vector<std::string> &params = {})
{
    const auto rows = db.select(sql, params);
    if (rows.size() != 1 || rows[0].empty() || !rows[0][0])
        return "<no single value>";
    return *rows[0][0];
}

} // namespace

TEST(SchemaTest, BuildsFullDatabaseTwiceFromScratch)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("dev.fdb"));
    for (int round = 1; round <= 2; ++round) {
        QFile::remove(file);
        QString messages;
        ASSERT_EQ(buildDatabase(file, &messages), 0) << "round " << round << ": " << messages.toStdString();
        ASSERT_TRUE(QFileInfo::exists(file)) << "round " << round;
        EXPECT_TRUE(messages.trimmed().isEmpty()) << messages.toStdString();
    }
    // Nothing of a half-built file stays beside the result.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("dev.fdb")});
}

// The cases below read what db/build-database made: the build's test
// template is its output (built once per build from db/ with the same
// options), so each reads a copy of it instead of building the database again.
class BuiltDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo::exists(m_database.path())) << "no copy of the test database";
        m_db = std::make_unique<dbtest::RawConnection>(m_database.path().toStdString(), "SYSDBA", "");
    }

    support::TemporaryDatabase m_database;
    std::unique_ptr<dbtest::RawConnection> m_db;
};

TEST_F(BuiltDatabaseTest, IsDialectOneWithWin1251Default)
{
    EXPECT_EQ(scalar(*m_db, "select mon$sql_dialect from mon$database"), "1");
    EXPECT_EQ(scalar(*m_db, "select trim(rdb$character_set_name) from rdb$database"), "WIN1251");
}

TEST_F(BuiltDatabaseTest, JobsEmptyHoldsExactlyOneRow)
{
    EXPECT_EQ(scalar(*m_db, "select count(*) from jobs_empty"), "1");
}

// Whatever loaded the demo rows with keys of their own (the scripts, the
// report catalogue's list), the next key of every registered table is past
// the highest its table holds, so the program's first insert never meets a
// demo row.
TEST_F(BuiltDatabaseTest, EveryRegisteredTableHandsOutAKeyPastItsHighestRow)
{
    const auto tables =
        m_db->select("select trim(k.table_name), max(trim(s.rdb$field_name)) from key_generators k "
                     "join rdb$relation_constraints c on c.rdb$relation_name = upper(trim(k.table_name)) "
                     "and c.rdb$constraint_type = 'PRIMARY KEY' "
                     "join rdb$index_segments s on s.rdb$index_name = c.rdb$index_name "
                     "group by 1 having count(*) = 1 and max((select f.rdb$field_type from rdb$relation_fields r "
                     "join rdb$fields f on f.rdb$field_name = r.rdb$field_source where r.rdb$relation_name = "
                     "c.rdb$relation_name and r.rdb$field_name = s.rdb$field_name)) in (7, 8, 16)");
    ASSERT_GT(tables.size(), 100u) << "the registry lists the demo's tables";
    std::vector<std::string> behind;
    bool reportsSeen = false;
    for (const auto &row : tables) {
        const std::string table = row[0].value_or("");
        const std::string column = row[1].value_or("");
        reportsSeen = reportsSeen || table == "REPORTS";
        const std::string highest = scalar(*m_db, "select coalesce(max(" + column + "), 0) from " + table);
        const std::string next = scalar(*m_db, "select res from next_key(?)", {table});
        if (std::stoll(next) <= std::stoll(highest))
            behind.push_back(table + ": next " + next + ", highest " + highest);
    }
    EXPECT_TRUE(reportsSeen);
    EXPECT_TRUE(behind.empty()) << ::testing::PrintToString(behind);
}

class NextKeyTest : public BuiltDatabaseTest
{
protected:
    void SetUp() override
    {
        BuiltDatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        m_db->execute("create generator gen_probe_ref");
        m_db->execute("insert into key_generators (table_name, generator_name) values ('PROBEREF', 'GEN_PROBE_REF')");
    }
};

TEST_F(NextKeyTest, SelectedAndExecutedGiveSuccessiveKeysWhateverTheCase)
{
    EXPECT_EQ(scalar(*m_db, "select res from next_key('ProbeRef')"), "1");
    EXPECT_EQ(scalar(*m_db, "execute procedure next_key 'PROBEREF'"), "2");
    EXPECT_EQ(scalar(*m_db, "select res from next_key(?)", {" proberef "}), "3");
}

TEST_F(NextKeyTest, UnknownTableRaisesTheDatabaseException)
{
    try {
        m_db->select("select res from next_key('NoSuchRef')");
        FAIL() << "Next_Key gave a key for an unknown table";
    } catch (const std::runtime_error &e) {
        const std::string text = e.what();
        EXPECT_NE(text.find("E_NEXT_KEY_UNKNOWN_TABLE"), std::string::npos) << text;
        EXPECT_NE(text.find("NoSuchRef"), std::string::npos) << text;
    }
}

TEST_F(NextKeyTest, RegisteredGeneratorThatDoesNotExistIsRefused)
{
    m_db->execute("insert into key_generators (table_name, generator_name) values ('GHOSTREF', 'GEN_GHOST')");
    EXPECT_THROW(m_db->select("select res from next_key('GhostRef')"), std::runtime_error);
}

// The moves name their employee CDCLIENT and their date DATESTART (the
// columns CDEMPLOYEE and FROMDATE are gone): a move written by them is
// found by its readers and goes with its employee.
TEST(SchemaTest, MovesKeepTheirEmployeeAndDateUnderTheNewNames)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("moves.fdb"));
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(support::sourceDir() + QStringLiteral("/db/build-database"),
               {QStringLiteral("--schema-only"), QStringLiteral("--no-forced-writes"), file});
    ASSERT_TRUE(tool.waitForFinished(300000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAll().toStdString();

    dbtest::RawConnection raw(file.toStdString(), "SYSDBA", "");
    raw.execute("INSERT INTO CLIENTREF (CDCLIENT, CLIENT, CDSIGNCLIENT, CDCLIENTPARENT) VALUES (90001, 'Old', 1, 0)");
    raw.execute("INSERT INTO EMPLOYEEMOVE (CDEMPLOYEEMOVE, CDCLIENT, CDCLIENTSELF, CDEMPLOYEEMOVETYPE, DATESTART, "
                "CDCLIENTWHERE, TARIF) VALUES (90002, 90001, 0, 0, '2024-03-01', 0, 1234)");
    EXPECT_EQ(
        scalar(
            raw,
            "select cdClient || ' ' || cast(extract(year from DateStart) * 10000 + extract(month from DateStart) * 100 "
            "+ extract(day from DateStart) as integer) || ' ' || cast(Tarif as integer) from EmployeeMove "
            "where cdEmployeeMove = 90002"),
        "90001 20240301 1234");
    EXPECT_EQ(scalar(raw, "select count(*) from rdb$relation_fields where rdb$relation_name = 'EMPLOYEEMOVE' "
                          "and trim(rdb$field_name) in ('CDEMPLOYEE', 'FROMDATE')"),
              "0");
    // The readers of the moves work on them.
    EXPECT_EQ(scalar(raw, "select cdEmployeeMove from Get_Employee_Activity('2024-03-05', '2024-03-05', 0, -1, 90001)"),
              "90002");
    // The employee's moves go with him.
    raw.execute("delete from ClientRef where cdClient = 90001");
    EXPECT_EQ(scalar(raw, "select count(*) from EmployeeMove where cdEmployeeMove = 90002"), "0");
}
