// The development database's planning procedure, which drives jobsudf
// through a whole run: routing in, jobs and their reserved days out.
#include "tests/db/raw_client.h"
#include "tests/support/database_test.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Plans small routings that each test writes into emptied tables, then reads the outcome back
// through SQL. The helpers are public because the refusal cases call them through a reference to
// this class from captureless lambdas, where protected access would not compile.
class JobPlanBuildTest : public support::FreshDatabaseTest
{
public:
    void SetUp() override
    {
        m_db = std::make_unique<dbtest::RawConnection>(databasePath().toStdString(), "SYSDBA", "");
        // Each test plans its own routing, without the demo rows.
        for (const char *table : {"job_route", "job_equip_group", "job_equip_free"})
            m_db->execute(std::string("delete from ") + table);
    }

    // parent 0: a root
    void route(int id, int parent, int cdMain, int cdClient, double howMany, int equipment, double normTime,
               int subKey = 0)
    {
        // A parent of 0 is stored as NULL through nullif, and the cast gives that parameter a type
        // of its own. subKey is the helper's last argument but the fourth column, so the value
        // list does not follow the parameter order.
        m_db->execute("insert into job_route (id, parent_id, cdmain, subkey, cdclient, howmany, cdmainequip, normtime) "
                      "values (?, nullif(cast(? as integer), 0), ?, ?, ?, ?, ?, ?)",
                      {std::to_string(id), std::to_string(parent), std::to_string(cdMain), std::to_string(subKey),
                       std::to_string(cdClient), std::to_string(howMany), std::to_string(equipment),
                       std::to_string(normTime)});
    }
    void group(int equipment, int cdGroup, const std::string &name = "")
    {
        m_db->execute("insert into job_equip_group (cdmainequip, cdgroup, name) values (?, ?, ?)",
                      {std::to_string(equipment), std::to_string(cdGroup), name});
    }
    void freeHours(int equipment, double day, double hours)
    {
        // std::to_string writes six decimals, which is exact for the whole hours used here; a
        // finer value would be rounded on its way in.
        m_db->execute("insert into job_equip_free (cdmainequip, day_hour, freehours) values (?, ?, ?)",
                      {std::to_string(equipment), std::to_string(day), std::to_string(hours)});
    }
    dbtest::RawConnection::Row plan(int cdClient, double due, double base)
    {
        // The column order fixes the indexes the tests use: 0 run number, 1 job count, 2
        // reservation code, 3 and 4 the equipment and hour of a failure.
        const auto rows = m_db->select("select run_id, jobs, reserve_code, fail_equip, fail_hour "
                                       "from job_plan_build(?, ?, ?)",
                                       {std::to_string(cdClient), std::to_string(due), std::to_string(base)});
        // A non-fatal check, because ASSERT_EQ cannot be used in a function that returns a value.
        EXPECT_EQ(rows.size(), 1u);
        // Five empty values keep result[0] to result[4] valid after a failed check, so the test
        // goes on to report mismatches instead of reading out of bounds.
        return rows.empty() ? dbtest::RawConnection::Row(5) : rows[0];
    }

    std::unique_ptr<dbtest::RawConnection> m_db;
};

double number(const std::optional<std::string> &v)
{
    // NULL becomes a number far from the hours compared here, so a missing value fails the
    // comparison instead of throwing.
    return v ? std::stod(*v) : -1e300;
}

} // namespace

TEST_F(JobPlanBuildTest, PlansEveryRootNumberingOnAcrossThemAndReservesTheirDays)
{
    route(1, 0, 10, 1, 1, 100, 4);
    route(2, 1, 11, 1, 2, 200, 2);
    route(3, 0, 20, 1, 1, 100, 4);
    route(4, 3, 21, 2, 1, 200, 10);
    group(100, 1);
    group(200, 2);
    freeHours(100, 24, 24);
    freeHours(200, 0, 24);
    freeHours(200, 24, 10);
    // Client 0 gives both roots the 2-hour transfer whatever their department. Their 4 hours each
    // take 8 of the 24 on equipment 100, so neither root has to move.
    const auto result = plan(0, 50, 0);
    EXPECT_EQ(result[1].value_or(""), "4");
    EXPECT_EQ(result[2].value_or(""), "1");
    EXPECT_FALSE(result[3]);

    const auto jobs = m_db->select("select number, parent_number, job_level, cdmain, start_hour, real_hour "
                                   "from job_plan where run_id = ? order by number",
                                   {result[0].value_or("")});
    ASSERT_EQ(jobs.size(), 4u);
    struct Expected
    {
        // Keys are compared as the text the connection returns; hours are parsed to double so that
        // their formatting does not matter.
        const char *number, *parent, *level, *cdMain;
        double start, day;
    };
    // Roots: 50 - 2 - 4 = 44. Children on equipment 200, both on day 24:
    // job 2 (same department, 2 hours) at 44 - 2 - 2 = 40; job 4 (another
    // department, 10 hours) at 44 - 8 - 10 = 26. Job 4 starts earlier, is
    // reserved first and takes the day's 10 hours; job 2 moves to day 0.
    const Expected expected[] = {{"1", "0", "1", "10", 44, 24},
                                 {"2", "1", "2", "11", 40, 0},
                                 {"3", "0", "1", "20", 44, 24},
                                 {"4", "3", "2", "21", 26, 24}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(jobs[i][0].value_or(""), expected[i].number);
        EXPECT_EQ(jobs[i][1].value_or(""), expected[i].parent);
        EXPECT_EQ(jobs[i][2].value_or(""), expected[i].level);
        EXPECT_EQ(jobs[i][3].value_or(""), expected[i].cdMain);
        EXPECT_DOUBLE_EQ(number(jobs[i][4]), expected[i].start);
        EXPECT_DOUBLE_EQ(number(jobs[i][5]), expected[i].day);
    }

    // A second run gets a run number of its own and numbers from 1 again.
    const auto again = plan(0, 50, 0);
    // Numbering from 1 again is possible only because the run number keeps the two sets of jobs
    // apart in job_plan.
    EXPECT_NE(again[0], result[0]);
    EXPECT_EQ(
        m_db->select("select min(number), max(number) from job_plan where run_id = ?", {again[0].value_or("")})[0],
        (dbtest::RawConnection::Row{"1", "4"}));
}

TEST_F(JobPlanBuildTest, ReportsTheJobWhoseEquipmentHasNoFreeHours)
{
    route(1, 0, 10, 1, 1, 100, 4);
    route(2, 1, 11, 1, 1, 300, 2);
    group(100, 1);
    group(300, 3);
    freeHours(100, 24, 24);
    // The root starts at 50 - 2 - 4 = 44 and its child at 44 - 2 - 2 = 40, both on day 24.
    // Equipment 300 has a group but no row of free hours, which is code 3; without the group it
    // would be code 2.
    const auto result = plan(0, 50, 0);
    EXPECT_EQ(result[2].value_or(""), "3");
    EXPECT_EQ(result[3].value_or(""), "300");
    EXPECT_DOUBLE_EQ(number(result[4]), 24);
    // The jobs are written all the same, the unreserved one without a day moved.
    EXPECT_EQ(m_db->select("select count(*) from job_plan where run_id = ?", {result[0].value_or("")})[0][0], "2");
}

TEST_F(JobPlanBuildTest, RefusalsOfTheLibraryBecomeDatabaseErrors)
{
    struct Case
    {
        const char *name;
        // Row 3 of the first case has the same key as row 1, its grandparent, so linking it would
        // close a cycle. In the second case the two names differ only in their last character,
        // beyond the ten that count.
        void (*fill)(JobPlanBuildTest &);
        const char *message;
    };
    const Case cases[] = {
        {"routing row whose key repeats an ancestor",
         [](JobPlanBuildTest &t) {
             t.route(1, 0, 10, 1, 1, 100, 4);
             t.route(2, 1, 11, 1, 1, 100, 4);
             t.route(3, 2, 10, 1, 1, 100, 4);
         },
         "Строка маршрута 3 не принята"},
        {"group names equal in their first ten characters",
         [](JobPlanBuildTest &t) {
             t.route(1, 0, 10, 1, 1, 100, 4);
             t.group(100, 1, "Станок токарный 1");
             t.group(100, 1, "Станок токарный 2");
         },
         "Дублирование элементов в колекции."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Rows left by the case before would raise that case's error again. The free hours need no
        // clearing, as neither case adds any.
        m_db->execute("delete from job_route");
        m_db->execute("delete from job_equip_group");
        c.fill(*this);
        try {
            (void)m_db->select("select jobs from job_plan_build(0, 50, 0)");
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error &e) {
            // The text is searched for rather than compared whole, so that anything the engine
            // puts around the message does not matter.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// Keeps the demo rows that the other fixture deletes, since they are the input here.
class JobPlanDemoTest : public support::FreshDatabaseTest
{};

TEST_F(JobPlanDemoTest, DemoRoutingPlansWithTheMergedPanelsOnBothSaws)
{
    dbtest::RawConnection db(databasePath().toStdString(), "SYSDBA", "");
    const auto result = db.select("select run_id, jobs, reserve_code from job_plan_build(0, 240, 0)");
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0][1].value_or(""), "5");
    EXPECT_EQ(result[0][2].value_or(""), "1");
    // cabinet 1, door 2 with its panels 3, body 4 with its panels 5; the
    // panels share one node of 6 whose 2 hours split 2 : 4 between the uses.
    const auto jobs = db.select("select number, cdmain, cur_equip, quantity, real_hour from job_plan "
                                "where run_id = ? order by number",
                                {result[0][0].value_or("")});
    const dbtest::RawConnection::Row expected[] = {
        {"1", "1001", "501"}, {"2", "1003", "503"}, {"3", "1004", "504"}, {"4", "1002", "502"}, {"5", "1004", "503"}};
    // The last two quantities for product 1004 are the two uses of one merged node: 2 * 2 / 6
    // hours for the first and 2 * 4 / 6 for the second. Each use is a job of its own and can get
    // its own equipment, here 504 and 503.
    const double quantities[] = {1, 2, 2, 1, 4};
    ASSERT_EQ(jobs.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ((dbtest::RawConnection::Row{jobs[i][0], jobs[i][1], jobs[i][2]}), expected[i]);
        EXPECT_DOUBLE_EQ(number(jobs[i][3]), quantities[i]);
        // The jobs all fit on the last day before the due hour: 240 - 24 = 216.
        EXPECT_DOUBLE_EQ(number(jobs[i][4]), 216);
    }
}
