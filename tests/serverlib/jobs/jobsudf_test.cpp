// The jobsudf exports called through SQL by the embedded engine, which loads
// the library from the Firebird root's UDF folder.
#include "tests/db/raw_client.h"
#include "tests/serverlib/jobs/comb_plan.h"
#include "tests/serverlib/jobs/jobsudf_sql.h"
#include "tests/support/database_test.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

using jobstest::arg;
using Node = jobstest::JobsSql::NodeArgs;

// Returned by both job fact functions when the position holds no job or the list handle is
// unknown; the floating-point one returns the same number as a double.
constexpr int32_t NoJob = -11111;

// One connection serves the whole suite, while each test gets its own wrapper and its own lists.
// Tests share no list, so their order does not matter.
class JobsudfTest : public support::DatabaseTest
{
public:
    static void TearDownTestSuite()
    {
        // The shared connection goes first, so that it is no longer open on the database when the
        // base class runs its own teardown.
        s_db.reset();
        support::DatabaseTest::TearDownTestSuite();
    }

protected:
    void SetUp() override
    {
        // The first test opens the connection and the later ones reuse it.
        if (!s_db)
            s_db = std::make_unique<dbtest::RawConnection>(databasePath().toStdString(), "SYSDBA", "");
        m_sql = std::make_unique<jobstest::JobsSql>(*s_db);
    }
    void TearDown() override
    {
        // Only lists made by newList are freed here. A test that frees a list itself takes it
        // straight from ACREATELIST.
        for (int32_t list : m_lists)
            (void)sql().call("AFREELIST", {arg(list)});
    }

    [[nodiscard]] const jobstest::JobsSql &sql() const { return *m_sql; }
    [[nodiscard]] dbtest::RawConnection &db() const { return *s_db; }

    int32_t newList()
    {
        const int32_t list = sql().call("ACREATELIST");
        EXPECT_NE(list, 0);
        m_lists.push_back(list);
        return list;
    }
    int32_t insert(int32_t list, int32_t parent, const Node &node) const { return sql().insert(list, parent, node); }
    int32_t build(int32_t list, int32_t root, int32_t counter, int32_t cdClient, double due, double quantity) const
    {
        // The counter is the last job number already in use: with 100, three jobs get 101 to 103.
        // The result is the number of jobs built, 0 when the tree is refused.
        return sql().call("ACREATE_JOBS_START",
                          {arg(list), arg(root), arg(counter), arg(cdClient), arg(due), arg(quantity)});
    }
    int32_t info(int32_t list, int32_t index, int32_t selector) const
    {
        // Selectors: 1 number, 2 cdMain, 4 current equipment, 5 the job's own equipment, 6 level,
        // 7 parent's number, 8 department, 9 cursor position, 10 number of jobs. Index -1 stands
        // for the job at the cursor.
        return sql().call("JOB_INFO_INTEGER", {arg(list), arg(index), arg(selector)});
    }
    double infoReal(int32_t list, int32_t index, int32_t selector) const
    {
        // Selectors: 1 start hour, 2 the day reserved, as the hour at which it begins, 3 quantity,
        // 4 the node's NormTime.
        return sql().callReal("JOB_INFO_FLOAT", {arg(list), arg(index), arg(selector)});
    }
    int32_t addGroup(int32_t list, int32_t equipment, int32_t group, const std::string &name = "") const
    {
        // Returns 0 when added, -2 for a duplicate and -1 for an unknown list; addFree uses the
        // same codes.
        return sql().call("JOB_ADDCDMAINEQUIPGROUP", {arg(list), arg(equipment), arg(group), name});
    }
    int32_t addFree(int32_t list, int32_t equipment, double day, double hours) const
    {
        // The day is given by the hour at which it begins, so the rows that jobs can match lie on
        // multiples of 24, negative ones included.
        return sql().call("JOB_ADDCDMAINEQUIPRESERV", {arg(list), arg(equipment), arg(day), arg(hours)});
    }
    int32_t reserve(int32_t list, int32_t restart, double base = 0) const
    {
        // Makes one step: restart 0 begins at the first job, 1 goes on from the cursor. Code 5
        // means a step was made and more may follow, 1 the end of the list, 2 equipment without a
        // group entry, 3 no row of hours on the day, -1 an unknown list.
        return sql().call("AJOB_RESERVEQUIP", {arg(list), arg(restart), arg(base)});
    }
    // Steps until the reservation stops; the last code.
    int32_t reserveAll(int32_t list, double base = 0, int maxSteps = 1000) const
    {
        // The step limit turns a reservation that never settles into a returned 5, which fails the
        // caller's check instead of hanging the test.
        int32_t code = reserve(list, 0, base);
        for (int i = 0; code == 5 && i < maxSteps; ++i)
            code = reserve(list, 1, base);
        return code;
    }
    // The position of the job with that number, -1 when there is none.
    int32_t indexOf(int32_t list, int32_t number) const
    {
        // Positions follow level, equipment and start, and shift when more jobs are built; the
        // number stays with its job. On an empty list the count is -11111, so the loop does not
        // run and the result is -1.
        const int32_t count = info(list, 0, 10);
        for (int32_t i = 0; i < count; ++i)
            if (info(list, i, 1) == number)
                return i;
        return -1;
    }

private:
    static std::unique_ptr<dbtest::RawConnection> s_db;
    std::unique_ptr<jobstest::JobsSql> m_sql;
    std::vector<int32_t> m_lists;
};

std::unique_ptr<dbtest::RawConnection> JobsudfTest::s_db;

} // namespace

// ---- routing tree ---------------------------------------------------------

TEST_F(JobsudfTest, InsertedNodeKeepsItsFieldsAndStartsUnsaved)
{
    const int32_t list = newList();
    // The values all differ, so a getter that read the wrong field would show.
    const int32_t node = insert(list, 0,
                                {.cdMain = 11,
                                 .subKey = 3,
                                 .cdClient = 5,
                                 .howMany = 2.5,
                                 .cdOperTech = 7,
                                 .cdMainEquip = 9,
                                 .cdTarif = 13,
                                 .normTime = 4.25});
    ASSERT_NE(node, 0);
    EXPECT_EQ(sql().call("AGETCDMAIN", {arg(node)}), 11);
    EXPECT_EQ(sql().call("AGETCDCLIENT", {arg(node)}), 5);
    EXPECT_EQ(sql().call("AGETCDOPERTECH", {arg(node)}), 7);
    EXPECT_EQ(sql().call("AGETCDMAINEQUIP", {arg(node)}), 9);
    EXPECT_EQ(sql().call("AGETCDTARIF", {arg(node)}), 13);
    EXPECT_DOUBLE_EQ(sql().callReal("AGETHOWMANY", {arg(node)}), 2.5);
    EXPECT_DOUBLE_EQ(sql().callReal("AGETNORMTIME", {arg(node)}), 4.25);
    // A node without children has no first link, which reads as 0.
    EXPECT_EQ(sql().call("AGETLINK", {arg(node)}), 0);

    // The master code is no argument of the insert; it starts at 0 and is set afterwards.
    EXPECT_EQ(sql().call("AGETCDMASTER", {arg(node)}), 0);
    EXPECT_EQ(sql().call("ASETCDMASTER", {arg(node), arg(777)}), 0);
    EXPECT_EQ(sql().call("AGETCDMASTER", {arg(node)}), 777);
    EXPECT_EQ(sql().call("AGETSAVED", {arg(node)}), 0);
    EXPECT_EQ(sql().call("ASETSAVED", {arg(node)}), 0);
    EXPECT_EQ(sql().call("AGETSAVED", {arg(node)}), 1);
}

TEST_F(JobsudfTest, NodesAreMergedByMainOperationDepartmentAndSubKeyOnly)
{
    // Each case changes one field of a node and inserts it again. Getting the first handle back
    // means the two were merged, so that field is not part of the key.
    struct Case
    {
        const char *field;
        void (*change)(Node &);
        bool merged;
    };
    const Case cases[] = {
        {"cdMain", [](Node &n) { n.cdMain = 9; }, false},
        {"SubKey", [](Node &n) { n.subKey = 9; }, false},
        {"cdClient", [](Node &n) { n.cdClient = 9; }, false},
        {"cdOperTech", [](Node &n) { n.cdOperTech = 9; }, false},
        {"cdMainEquip", [](Node &n) { n.cdMainEquip = 9; }, true},
        {"cdTarif", [](Node &n) { n.cdTarif = 9; }, true},
        {"NormTime", [](Node &n) { n.normTime = 9; }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        // A fresh list for each case, or a node of an earlier case could be the one that merges.
        const int32_t list = newList();
        const Node base{.cdMain = 1, .subKey = 2, .cdClient = 3, .cdOperTech = 4};
        const int32_t first = insert(list, 0, base);
        Node other = base;
        c.change(other);
        EXPECT_EQ(insert(list, 0, other) == first, c.merged);
    }
}

TEST_F(JobsudfTest, MergingAnEqualNodeScalesItsWholeSubTreeAndAddsASecondLink)
{
    const int32_t list = newList();
    const int32_t a = insert(list, 0, {.cdMain = 1, .howMany = 2});
    const int32_t b = insert(list, a, {.cdMain = 2, .howMany = 4});
    const int32_t c = insert(list, b, {.cdMain = 3, .howMany = 8});
    const int32_t d = insert(list, c, {.cdMain = 4, .howMany = 16});

    // b again under a with 2 more: b grows by (4 + 2) / 4, and so does all below it.
    EXPECT_EQ(insert(list, a, {.cdMain = 2, .howMany = 2, .normTime = 99}), b);
    // The factor is 6 / 4 = 1.5, which takes c from 8 to 12 and d from 16 to 24.
    EXPECT_DOUBLE_EQ(sql().callReal("AGETHOWMANY", {arg(b)}), 6);
    EXPECT_DOUBLE_EQ(sql().callReal("AGETNORMTIME", {arg(b)}), 0); // the merged call's other fields are not used
    EXPECT_DOUBLE_EQ(sql().callReal("AGETHOWMANY", {arg(c)}), 12);
    EXPECT_DOUBLE_EQ(sql().callReal("AGETHOWMANY", {arg(d)}), 24);
    // Links below the merged node are scaled together with the nodes they lead to, because jobs
    // take their quantity from the link.
    const int32_t bc = sql().call("AGETLINK", {arg(b)});
    EXPECT_DOUBLE_EQ(sql().callReal("AGETLINKHOWMANY", {arg(bc)}), 12);

    // a's links, newest first: the merge's link (2), then the first one (4).
    const int32_t newest = sql().call("AGETLINK", {arg(a)});
    // Both links lead to the one node b and keep their own quantities, 2 and 4, which add up to
    // its 6.
    EXPECT_EQ(sql().call("AGETLINKVIRTA", {arg(newest)}), b);
    EXPECT_DOUBLE_EQ(sql().callReal("AGETLINKHOWMANY", {arg(newest)}), 2);
    const int32_t older = sql().call("AGETLINKNEXT", {arg(newest)});
    EXPECT_EQ(sql().call("AGETLINKVIRTA", {arg(older)}), b);
    EXPECT_DOUBLE_EQ(sql().callReal("AGETLINKHOWMANY", {arg(older)}), 4);
    EXPECT_EQ(sql().call("AGETLINKNEXT", {arg(older)}), 0);
}

TEST_F(JobsudfTest, ScalingRoundsEachIncreaseToSixDecimalsAndSkipsZeroNodes)
{
    const int32_t list = newList();
    const int32_t a = insert(list, 0, {.cdMain = 1, .howMany = 3});
    const int32_t b = insert(list, a, {.cdMain = 2, .howMany = 1});
    const int32_t z = insert(list, 0, {.cdMain = 5, .howMany = 0});
    const int32_t zc = insert(list, z, {.cdMain = 6, .howMany = 2});

    EXPECT_EQ(insert(list, 0, {.cdMain = 1, .howMany = 1}), a); // ratio 4/3
    const int32_t ab = sql().call("AGETLINK", {arg(a)});
    // The increase of 1/3 is rounded to 0.333333 before it is added. The tolerance of 1e-12 is
    // tight enough to tell the result from an unrounded 4/3, which lies about 3.3e-7 away.
    EXPECT_NEAR(sql().callReal("AGETLINKHOWMANY", {arg(ab)}), 1.333333, 1e-12);
    EXPECT_NEAR(sql().callReal("AGETHOWMANY", {arg(b)}), 1.333333, 1e-12);

    // A node of quantity 0 is not scaled, nor is anything below it.
    EXPECT_EQ(insert(list, 0, {.cdMain = 5, .howMany = 7}), z);
    // The factor would be 7 / 0. The merge still returns the existing node but leaves its quantity
    // at 0, so the 7 does not show.
    EXPECT_DOUBLE_EQ(sql().callReal("AGETHOWMANY", {arg(z)}), 0);
    EXPECT_DOUBLE_EQ(sql().callReal("AGETHOWMANY", {arg(zc)}), 2);
}

TEST_F(JobsudfTest, NegativeOperationCodeIsStoredAsZero)
{
    const int32_t list = newList();
    // Reading back as 0 does not make the two codes equal for building: a node inserted with -1
    // builds no job, as a later test shows.
    const int32_t node = insert(list, 0, {.cdMain = 1, .howMany = 1, .cdOperTech = -1});
    EXPECT_EQ(sql().call("AGETCDOPERTECH", {arg(node)}), 0);
    // ... and so shares the key of the same node with operation 0.
    EXPECT_EQ(insert(list, 0, {.cdMain = 1, .howMany = 1, .cdOperTech = 0}), node);
}

// ---- building jobs --------------------------------------------------------

TEST_F(JobsudfTest, BuildingCountsStartsBackwardsFromTheDueHourAcrossDepartments)
{
    const int32_t list = newList();
    // root: department 10, 6 hours for 2 pieces on equipment 100.
    const int32_t root =
        insert(list, 0, {.cdMain = 1, .cdClient = 10, .howMany = 2, .cdMainEquip = 100, .normTime = 6});
    // same department: 1 hour for each of 3 pieces per root piece
    const int32_t same =
        insert(list, root, {.cdMain = 2, .cdClient = 10, .howMany = 3, .cdMainEquip = 200, .normTime = 3});
    // another department below that
    insert(list, same, {.cdMain = 3, .cdClient = 20, .howMany = 1, .cdMainEquip = 300, .normTime = 5});

    // Department 10 is the root's own, which gives it the 2-hour transfer. The due hour is 100 and
    // 4 pieces are wanted, twice the 2 pieces that the root's 6 hours cover.
    ASSERT_EQ(build(list, root, 100, 10, 100.0, 4.0), 3);
    ASSERT_EQ(info(list, 0, 10), 3);

    struct Expected
    {
        int32_t number, parent, level, cdMain, equipment;
        double start, quantity;
    };
    // root: duration 6 * 4 / 2 = 12, transfer 2: start 100 - 2 - 12 = 86.
    // same department: quantity 3 (the link's), duration 3 * 3 / 3 = 3: 86 - 2 - 3 = 81.
    // other department: quantity 1, duration 5: 81 - 8 - 5 = 68.
    const Expected expected[] = {
        {101, 0, 1, 1, 100, 86, 4},
        {102, 101, 2, 2, 200, 81, 3},
        {103, 102, 3, 3, 300, 68, 1},
    };
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Expected &e = expected[i];
        EXPECT_EQ(info(list, i, 1), e.number);
        EXPECT_EQ(info(list, i, 7), e.parent);
        EXPECT_EQ(info(list, i, 6), e.level);
        EXPECT_EQ(info(list, i, 2), e.cdMain);
        EXPECT_EQ(info(list, i, 4), e.equipment);
        // The current equipment equals the job's own until a reservation moves it to an
        // alternative.
        EXPECT_EQ(info(list, i, 5), e.equipment);
        EXPECT_DOUBLE_EQ(infoReal(list, i, 1), e.start);
        EXPECT_DOUBLE_EQ(infoReal(list, i, 3), e.quantity);
        EXPECT_DOUBLE_EQ(infoReal(list, i, 2), 0); // no day before reservation
    }
    // This is the 6 hours stored with the node, not the 12 that the job lasts for its 4 pieces.
    EXPECT_DOUBLE_EQ(infoReal(list, 0, 4), 6); // the node's NormTime
    EXPECT_EQ(info(list, 2, 8), 20);           // the node's department
}

TEST_F(JobsudfTest, RootTransferDependsOnTheDepartmentArgument)
{
    // A root has no parent job whose department could be compared, so the argument takes that
    // part. Department 11 against the root's 10 gives 50 - 8 - 4 = 38; 0 and 10 both give 44.
    struct Case
    {
        int32_t cdClient;
        double start;
    };
    // duration 4; 2 hours in the root's own department (or with 0 given), else 8.
    const Case cases[] = {{0, 50 - 2 - 4}, {10, 50 - 2 - 4}, {11, 50 - 8 - 4}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cdClient);
        const int32_t list = newList();
        const int32_t root = insert(list, 0, {.cdMain = 1, .cdClient = 10, .howMany = 1, .normTime = 4});
        ASSERT_EQ(build(list, root, 0, c.cdClient, 50, 1), 1);
        EXPECT_DOUBLE_EQ(infoReal(list, 0, 1), c.start);
    }
}

TEST_F(JobsudfTest, JobListIsOrderedByLevelThenEquipmentThenStartAndNumberedDepthFirst)
{
    const int32_t list = newList();
    const int32_t root = insert(list, 0, {.cdMain = 1, .howMany = 1, .cdMainEquip = 5, .normTime = 1});
    // two children on equipment 9 and 3, inserted in that order: walked newest first.
    const int32_t c9 = insert(list, root, {.cdMain = 2, .howMany = 1, .cdMainEquip = 9, .normTime = 1});
    insert(list, root, {.cdMain = 3, .howMany = 1, .cdMainEquip = 3, .normTime = 1});
    insert(list, c9, {.cdMain = 4, .howMany = 1, .cdMainEquip = 1, .normTime = 1});

    // Level comes before equipment: the job on equipment 1 stands last because it is on level 3.
    // On level 2, equipment 3 comes before 9.
    ASSERT_EQ(build(list, root, 0, 0, 100, 1), 4);
    // Numbers: root 1, newest child (cdMain 3) 2, then cdMain 2 as 3 and its child as 4.
    const int32_t order[][2] = {{1, 1}, {3, 2}, {2, 3}, {4, 4}}; // {cdMain, number} by position
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(info(list, i, 2), order[i][0]);
        EXPECT_EQ(info(list, i, 1), order[i][1]);
    }

    // A second root planned later goes behind the equal jobs already there.
    ASSERT_EQ(build(list, root, 4, 0, 100, 1), 4);
    // The new root has the same level, equipment and start as job 1 and goes in right behind it.
    // Every job after position 0 has moved, so an index read before a build may name another job
    // after it.
    EXPECT_EQ(info(list, 0, 1), 1);
    EXPECT_EQ(info(list, 1, 1), 5);
}

TEST_F(JobsudfTest, NodesThatBuildNoJobCutTheirWholeSubTree)
{
    struct Case
    {
        const char *name;
        Node middle;
    };
    const Case cases[] = {
        {"negative operation -1", {.cdMain = 2, .howMany = 1, .cdOperTech = -1, .normTime = 1}},
        {"quantity 0", {.cdMain = 2, .howMany = 0, .normTime = 1}},
        {"negative quantity", {.cdMain = 2, .howMany = -3, .normTime = 1}},
    };
    // The root still builds its one job while the middle node and the sound node below it give
    // none. Starting at the middle node builds nothing either, and the list keeps its single job.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t list = newList();
        const int32_t root = insert(list, 0, {.cdMain = 1, .howMany = 1, .normTime = 1});
        const int32_t middle = insert(list, root, c.middle);
        insert(list, middle, {.cdMain = 3, .howMany = 1, .normTime = 1});
        EXPECT_EQ(build(list, root, 0, 0, 100, 1), 1);
        EXPECT_EQ(build(list, middle, 0, 0, 100, 1), 0);
        EXPECT_EQ(info(list, 0, 10), 1);
    }
    // Other negative codes keep building.
    const int32_t list = newList();
    const int32_t root = insert(list, 0, {.cdMain = 1, .howMany = 1, .cdOperTech = -2, .normTime = 1});
    EXPECT_EQ(build(list, root, 0, 0, 100, 1), 1);
}

TEST_F(JobsudfTest, SharedChildBuildsOneJobForEachParent)
{
    const int32_t list = newList();
    const int32_t root = insert(list, 0, {.cdMain = 1, .howMany = 1});
    const int32_t left = insert(list, root, {.cdMain = 2, .howMany = 1});
    const int32_t right = insert(list, root, {.cdMain = 3, .howMany = 1});
    insert(list, left, {.cdMain = 4, .howMany = 2, .normTime = 2});
    insert(list, right, {.cdMain = 4, .howMany = 3}); // merged: one node, two parents
    // Root, left and right give three jobs and the merged node one more under each of its parents:
    // 3 + 2 = 5.
    EXPECT_EQ(build(list, root, 0, 0, 100, 1), 5);
}

// ---- reserving hours ------------------------------------------------------

TEST_F(JobsudfTest, ReservationTakesLaterEquipmentOfTheSameGroupWhenItsOwnIsFull)
{
    const int32_t list = newList();
    // due 30: start 30 - 2 - 5 = 23, the day starting at hour 0.
    const int32_t root = insert(list, 0, {.cdMain = 1, .howMany = 1, .cdMainEquip = 1, .normTime = 5});
    ASSERT_EQ(build(list, root, 0, 0, 30, 1), 1);
    for (int32_t equipment : {1, 2, 3})
        ASSERT_EQ(addGroup(list, equipment, 7), 0);
    ASSERT_EQ(addGroup(list, 4, 8), 0);
    // The job needs 5 hours. Equipment 1 has 3 and 2 has 4, so the search ends at 3 with its 6;
    // the 24 hours of equipment 4 are out of reach because it belongs to group 8.
    ASSERT_EQ(addFree(list, 1, 0, 3), 0);
    ASSERT_EQ(addFree(list, 2, 0, 4), 0);
    ASSERT_EQ(addFree(list, 3, 0, 6), 0);
    ASSERT_EQ(addFree(list, 4, 0, 24), 0);

    EXPECT_EQ(reserve(list, 0), 5);
    EXPECT_EQ(info(list, 0, 4), 3); // reserved on equipment 3
    EXPECT_EQ(info(list, 0, 5), 1); // its own stays 1
    EXPECT_DOUBLE_EQ(infoReal(list, 0, 2), 0);
    // The end is reported only by the call after the last job's step, so a list of one job takes
    // two calls.
    EXPECT_EQ(reserve(list, 1), 1);

    // The row of equipment 3 kept 1 free hour: a second job of 5 hours on
    // equipment 3 cannot have it and finds the group exhausted after 3.
    const int32_t other = insert(list, 0, {.cdMain = 2, .howMany = 1, .cdMainEquip = 3, .normTime = 5});
    // Counter 1 makes this job number 2, which indexOf looks for below.
    ASSERT_EQ(build(list, other, 1, 0, 30, 1), 1);
    ASSERT_EQ(addFree(list, 3, -24, 24), 0);
    // This starts over at the first job, which keeps its reservation. The new job also starts at
    // 23, finds 1 hour left on day 0 and moves to the day that begins at -24.
    EXPECT_EQ(reserveAll(list), 1);
    const int32_t i = indexOf(list, 2);
    EXPECT_DOUBLE_EQ(infoReal(list, i, 2), -24);
}

TEST_F(JobsudfTest, AlternativesStopAtTheEndOfTheGroup)
{
    const int32_t list = newList();
    const int32_t root = insert(list, 0, {.cdMain = 1, .howMany = 1, .cdMainEquip = 2, .normTime = 5});
    ASSERT_EQ(build(list, root, 0, 0, 30, 1), 1);
    addGroup(list, 1, 7); // a lower equipment of the group is never tried
    addGroup(list, 2, 7);
    addGroup(list, 3, 8); // the next entry belongs to another group
    addFree(list, 1, 0, 24);
    addFree(list, 2, 0, 1);
    addFree(list, 3, 0, 24);
    // Full on 2 that day: moved a day back, where 2 has no row.
    EXPECT_EQ(reserve(list, 0), 5);
    // Moving the job is a step of its own and returns 5; that the new day has no row shows only on
    // this call.
    EXPECT_EQ(reserve(list, 1), 3);
    // The job reports its own equipment and the day it was moved to, not the day it was first
    // planned for.
    EXPECT_EQ(sql().call("JOB_GETCDMAINEQUIP", {arg(list)}), 2);
    EXPECT_DOUBLE_EQ(sql().callReal("JOB_GETDATETIMEREAL", {arg(list)}), -24);
}

TEST_F(JobsudfTest, FullDayMovesTheJobAndItsSubTreeOneDayEarlierRetryingItsOwnEquipmentFirst)
{
    const int32_t list = newList();
    // root due 74: start 74 - 2 - 4 = 68, day 48; child: 68 - 2 - 4 = 62, day 48.
    const int32_t root = insert(list, 0, {.cdMain = 1, .howMany = 1, .cdMainEquip = 1, .normTime = 4});
    const int32_t child = insert(list, root, {.cdMain = 2, .howMany = 1, .cdMainEquip = 5, .normTime = 4});
    insert(list, child, {.cdMain = 3, .howMany = 1, .cdMainEquip = 5, .normTime = 4}); // 56, day 48
    ASSERT_EQ(build(list, root, 0, 0, 74, 1), 3);
    addGroup(list, 1, 1);
    addGroup(list, 2, 1);
    addGroup(list, 5, 2);
    // The job needs 4 hours, more than the 2 and 3 offered, although together they would suffice:
    // a job is not split over two pieces of equipment.
    addFree(list, 1, 48, 2); // day 48 full on 1 and 2
    addFree(list, 2, 48, 3);
    addFree(list, 1, 24, 8); // day 24: both free, its own equipment wins
    addFree(list, 2, 24, 8);
    // Both children need 4 hours, which uses up these 8 exactly.
    addFree(list, 5, 24, 8); // the sub-tree follows to day 24 where 5 has room for both
    // Day 48 has ample room on equipment 5, so the children would stay there if they did not
    // follow their parent.
    addFree(list, 5, 48, 24);

    EXPECT_EQ(reserve(list, 0), 5);  // day 48 full: moved
    EXPECT_EQ(info(list, -1, 9), 0); // the cursor stays on the job
    EXPECT_EQ(reserveAll(list), 1);

    EXPECT_DOUBLE_EQ(infoReal(list, indexOf(list, 1), 2), 24);
    EXPECT_EQ(info(list, indexOf(list, 1), 4), 1);
    for (int32_t number : {2, 3}) {
        SCOPED_TRACE(number);
        EXPECT_DOUBLE_EQ(infoReal(list, indexOf(list, number), 2), 24);
        EXPECT_EQ(info(list, indexOf(list, number), 4), 5);
    }
}

TEST_F(JobsudfTest, BaseHoursAndTruncationTowardZeroFixTheDay)
{
    // The day is (start + base) / 24, cut toward zero, times 24. For due 20 and base -30 that is
    // 17 - 30 = -13, which gives 0 where rounding down would give -24. For due 0 it is -3 - 30 =
    // -33, which gives -24.
    struct Case
    {
        double due, base, day;
    };
    // duration 1, transfer 2: start = due - 3.
    const Case cases[] = {{30, 0, 24}, {30, 24, 48}, {27, -3, 0}, {20, -30, 0}, {0, -30, -24}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.due + c.base);
        const int32_t list = newList();
        const int32_t root = insert(list, 0, {.cdMain = 1, .howMany = 1, .cdMainEquip = 1, .normTime = 1});
        ASSERT_EQ(build(list, root, 0, 0, c.due, 1), 1);
        addGroup(list, 1, 1);
        // The expected day has the only row, so a job placed on another day would not be reserved
        // there.
        addFree(list, 1, c.day, 24);
        EXPECT_EQ(reserveAll(list, c.base), 1);
        EXPECT_DOUBLE_EQ(infoReal(list, 0, 2), c.day);
    }
}

TEST_F(JobsudfTest, JobMovedOntoTheDayStartingAtHourZeroStaysThere)
{
    // Day 24 full, day 0 free: the job must settle on day 0, not be put back on day 24.
    const int32_t list = newList();
    const int32_t root = insert(list, 0, {.cdMain = 1, .howMany = 1, .cdMainEquip = 1, .normTime = 4});
    ASSERT_EQ(build(list, root, 0, 0, 36, 1), 1); // start 30
    addGroup(list, 1, 1);
    addFree(list, 1, 24, 0);
    addFree(list, 1, 0, 8);
    // A job not yet reserved also reports day 0, so that value cannot mark a job as unplaced: day
    // 24 would be worked out from the start at 30 again and again. Ten steps are enough to show
    // such a loop as code 5.
    EXPECT_EQ(reserveAll(list, 0, 10), 1);
    EXPECT_DOUBLE_EQ(infoReal(list, 0, 2), 0);
}

TEST_F(JobsudfTest, JobOfMoreThanADayReservesOneFullDay)
{
    const int32_t list = newList();
    // The start counts the full 30 hours, 80 - 2 - 30 = 48; only the reservation is cut to 24.
    const int32_t root = insert(list, 0, {.cdMain = 1, .howMany = 1, .cdMainEquip = 1, .normTime = 30});
    ASSERT_EQ(build(list, root, 0, 0, 80, 1), 1); // start 48
    addGroup(list, 1, 1);
    addFree(list, 1, 48, 24); // exactly one day: enough once the job is cut to 24 hours
    EXPECT_EQ(reserveAll(list), 1);
    EXPECT_DOUBLE_EQ(infoReal(list, 0, 2), 48);

    // The day is used up: another hour on it moves the next job a day back.
    const int32_t next = insert(list, 0, {.cdMain = 2, .howMany = 1, .cdMainEquip = 1, .normTime = 1});
    // The start is 60 - 2 - 1 = 57, on day 48 again, where nothing is left.
    ASSERT_EQ(build(list, next, 1, 0, 60, 1), 1);
    addFree(list, 1, 24, 24);
    EXPECT_EQ(reserveAll(list), 1);
    EXPECT_DOUBLE_EQ(infoReal(list, indexOf(list, 2), 2), 24);
}

TEST_F(JobsudfTest, ReservationStopsOnTheJobWhoseEquipmentHasNoGroupOrNoHours)
{
    struct Case
    {
        const char *name;
        bool group;
        bool row;
        double freeHours;
        int32_t code;
    };
    // Codes 2 and 3 keep missing group data apart from missing hours. A row with 0 hours counts as
    // a full day, so the third case first moves from day 48 to 24 and fails there.
    const Case cases[] = {
        {"no group entry", false, true, 24, 2},
        {"no row that day", true, false, 0, 3},
        {"no hours on any day", true, true, 0, 3}, // full, moved back to a day without a row
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t list = newList();
        const int32_t root = insert(list, 0, {.cdMain = 1, .howMany = 1, .cdMainEquip = 4, .normTime = 2});
        ASSERT_EQ(build(list, root, 0, 0, 52, 1), 1); // start 48
        if (c.group)
            addGroup(list, 4, 1);
        if (c.row)
            addFree(list, 4, 48, c.freeHours);
        int32_t code = reserve(list, 0);
        for (int i = 0; code == 5 && i < 10; ++i)
            code = reserve(list, 1);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(info(list, -1, 9), 0);     // the cursor stays on the job
        EXPECT_EQ(reserve(list, 1), c.code); // and a retry says the same
        // With the cursor still on the job that stopped the run, the caller can ask which
        // equipment lacks data.
        EXPECT_EQ(sql().call("JOB_GETCDMAINEQUIP", {arg(list)}), 4);
    }
}

TEST_F(JobsudfTest, JobsWithNothingToReserveAreStepped)
{
    const int32_t list = newList();
    // Without equipment there is nothing to reserve on, and with a duration of 0 or less there is
    // nothing to take, so each of these jobs is passed in one step.
    const int32_t noEquipment = insert(list, 0, {.cdMain = 1, .howMany = 1, .cdMainEquip = 0, .normTime = 5});
    const int32_t noHours = insert(list, 0, {.cdMain = 2, .howMany = 1, .cdMainEquip = 3, .normTime = 0});
    const int32_t negative = insert(list, 0, {.cdMain = 3, .howMany = 1, .cdMainEquip = 3, .normTime = -5});
    ASSERT_EQ(build(list, noEquipment, 0, 0, 50, 1), 1);
    ASSERT_EQ(build(list, noHours, 1, 0, 50, 1), 1);
    ASSERT_EQ(build(list, negative, 2, 0, 50, 1), 1);
    // No group entries and no rows at all: none of them needs any.
    EXPECT_EQ(reserve(list, 0), 5);
    EXPECT_EQ(reserve(list, 1), 5);
    EXPECT_EQ(reserve(list, 1), 5);
    // Three jobs take three steps; the fourth call finds the end.
    EXPECT_EQ(reserve(list, 1), 1);
}

TEST_F(JobsudfTest, SecondReservationPassReservesNothingAgain)
{
    const int32_t list = newList();
    EXPECT_EQ(reserve(list, 0), 1); // empty job list
    const int32_t root = insert(list, 0, {.cdMain = 1, .howMany = 1, .cdMainEquip = 1, .normTime = 6});
    ASSERT_EQ(build(list, root, 0, 0, 56, 1), 1); // start 48
    addGroup(list, 1, 1);
    addFree(list, 1, 48, 6); // room for one pass only
    EXPECT_EQ(reserveAll(list), 1);
    // The second pass begins at the first job again. If it took hours once more, the used-up day
    // 48 would push the job to day 24, which has no row, and the code would be 3.
    EXPECT_EQ(reserveAll(list), 1);
    EXPECT_DOUBLE_EQ(infoReal(list, 0, 2), 48);
}

TEST_F(JobsudfTest, DuplicateGroupEntriesAndRowsAreRefused)
{
    const int32_t list = newList();
    EXPECT_EQ(addGroup(list, 1, 2, "Станок"), 0);
    EXPECT_EQ(addGroup(list, 1, 2, "Станок"), -2);
    EXPECT_EQ(addGroup(list, 1, 2, "Станок токарный"), 0);
    // Only the first ten bytes count (WIN1251: one byte a letter).
    EXPECT_EQ(addGroup(list, 1, 2, "Станок токарный большой"), -2);
    // Equipment, group and the start of the name form the key together, so the same name is
    // accepted in another group.
    EXPECT_EQ(addGroup(list, 1, 3, "Станок"), 0);
    EXPECT_EQ(addFree(list, 1, 24, 8), 0);
    // Equipment and day alone form the key of a row. Other hours for the same day are refused as a
    // duplicate, not taken as an update.
    EXPECT_EQ(addFree(list, 1, 24, 3), -2);
    EXPECT_EQ(addFree(list, 2, 24, 3), 0);
    EXPECT_EQ(addFree(list, 1, 48, 3), 0);
}

// ---- job facts and the cursor ---------------------------------------------

TEST_F(JobsudfTest, JobFactsAtOrPastTheEndAndUnknownSelectors)
{
    const int32_t list = newList();
    EXPECT_EQ(info(list, 0, 10), NoJob); // even the count, on an empty list
    const int32_t root = insert(list, 0, {.cdMain = 1, .howMany = 1, .cdMainEquip = 1, .normTime = 1});
    ASSERT_EQ(build(list, root, 0, 0, 50, 1), 1);
    EXPECT_EQ(info(list, 1, 1), NoJob);
    EXPECT_DOUBLE_EQ(infoReal(list, 1, 1), NoJob);
    // An unknown selector on an existing job gives -1, and a missing job gives -11111. The values
    // tried lie just outside the valid ranges, 1 to 10 here and 1 to 4 for the floating-point
    // facts.
    EXPECT_EQ(info(list, 0, 0), -1);
    EXPECT_EQ(info(list, 0, 11), -1);
    EXPECT_DOUBLE_EQ(infoReal(list, 0, 5), -1);
    EXPECT_EQ(info(list, 0, 10), 1);

    // Index -1 reads the job at the cursor; at the end there is none.
    EXPECT_EQ(info(list, -1, 1), 1);
    EXPECT_DOUBLE_EQ(infoReal(list, -1, 3), 1);
    addGroup(list, 1, 1);
    addFree(list, 1, 24, 24);
    EXPECT_EQ(reserveAll(list), 1);
    // The cursor at 1 in a list of one job stands past the end, so index -1 finds no job.
    EXPECT_EQ(info(list, 0, 9), 1);
    EXPECT_EQ(info(list, -1, 1), NoJob);
    // At the end the cursor getters return 0. That is also a valid day, so the reservation code
    // must tell whether there is a job to ask about.
    EXPECT_EQ(sql().call("JOB_GETCDMAINEQUIP", {arg(list)}), 0);
    EXPECT_DOUBLE_EQ(sql().callReal("JOB_GETDATETIMEREAL", {arg(list)}), 0);
}

TEST_F(JobsudfTest, CursorsOfTwoListsDoNotDisturbEachOther)
{
    int32_t lists[2];
    for (int32_t &list : lists) {
        list = newList();
        const int32_t root = insert(list, 0, {.cdMain = 1, .howMany = 1, .cdMainEquip = 1, .normTime = 1});
        insert(list, root, {.cdMain = 2, .howMany = 1, .cdMainEquip = 1, .normTime = 1});
        ASSERT_EQ(build(list, root, 0, 0, 50, 1), 2);
        addGroup(list, 1, 1);
        addFree(list, 1, 24, 24);
    }
    // The steps alternate between the lists on purpose: with a shared cursor, the first list would
    // go on from wherever the second one stopped.
    EXPECT_EQ(reserve(lists[0], 0), 5);
    EXPECT_EQ(reserve(lists[1], 0), 5);
    EXPECT_EQ(reserve(lists[1], 1), 5);
    EXPECT_EQ(info(lists[0], 0, 9), 1);
    EXPECT_EQ(info(lists[1], 0, 9), 2);
    EXPECT_EQ(reserve(lists[0], 1), 5);
    EXPECT_EQ(reserve(lists[0], 1), 1);
}

// ---- bad handles and bad trees --------------------------------------------

TEST_F(JobsudfTest, UnknownHandlesGetTheFailureValues)
{
    const int32_t list = newList();
    const int32_t node = insert(list, 0, {.cdMain = 1, .howMany = 1});
    const int32_t child = insert(list, node, {.cdMain = 2, .howMany = 1});
    const int32_t link = sql().call("AGETLINK", {arg(node)});
    ASSERT_NE(link, 0);
    const int32_t freed = sql().call("ACREATELIST");
    // Freeing the list must also invalidate the handles of its nodes, which the node cases below
    // check.
    const int32_t freedNode = insert(freed, 0, {.cdMain = 1, .howMany = 1});
    ASSERT_EQ(sql().call("AFREELIST", {arg(freed)}), 0);
    const int32_t reused = newList(); // may take the freed slot: the old handle must still fail

    struct Case
    {
        const char *name;
        int32_t handle;
    };
    const Case badLists[] = {{"zero", 0},      {"made up", 123456}, {"negative", -5},
                             {"freed", freed}, {"a node", node},    {"a link", link}};
    // Functions that report a status fail with -1, those that return a handle, a count or an
    // equipment with 0, and the job facts with -11111. A live handle of another kind must fail
    // just like a made-up one.
    for (const Case &c : badLists) {
        SCOPED_TRACE(c.name);
        const std::string h = arg(c.handle);
        EXPECT_EQ(sql().call("AFREELIST", {h}), -1);
        EXPECT_EQ(sql().insert(c.handle, 0, {.cdMain = 5, .howMany = 1}), 0);
        EXPECT_EQ(build(c.handle, node, 0, 0, 10, 1), 0);
        EXPECT_EQ(info(c.handle, 0, 10), NoJob);
        EXPECT_DOUBLE_EQ(infoReal(c.handle, 0, 1), NoJob);
        EXPECT_EQ(reserve(c.handle, 0), -1);
        EXPECT_EQ(sql().call("JOB_GETCDMAINEQUIP", {h}), 0);
        EXPECT_DOUBLE_EQ(sql().callReal("JOB_GETDATETIMEREAL", {h}), 0);
        EXPECT_EQ(addGroup(c.handle, 1, 1), -1);
        EXPECT_EQ(addFree(c.handle, 1, 0, 1), -1);
    }

    const Case badNodes[] = {
        {"zero", 0}, {"made up", 123456}, {"freed", freedNode}, {"a list", list}, {"a link", link}};
    for (const Case &c : badNodes) {
        SCOPED_TRACE(c.name);
        const std::string h = arg(c.handle);
        for (const char *getter : {"AGETCDMASTER", "AGETCDMAIN", "AGETCDCLIENT", "AGETCDOPERTECH", "AGETCDMAINEQUIP",
                                   "AGETCDTARIF", "AGETSAVED", "AGETLINK"})
            EXPECT_EQ(sql().call(getter, {h}), 0) << getter;
        EXPECT_DOUBLE_EQ(sql().callReal("AGETHOWMANY", {h}), 0);
        EXPECT_DOUBLE_EQ(sql().callReal("AGETNORMTIME", {h}), 0);
        EXPECT_EQ(sql().call("ASETCDMASTER", {h, arg(1)}), -1);
        EXPECT_EQ(sql().call("ASETSAVED", {h}), -1);
        if (c.handle != 0) { // 0 is "no parent"
            EXPECT_EQ(sql().insert(list, c.handle, {.cdMain = 7, .howMany = 1}), 0);
        }
        EXPECT_EQ(build(list, c.handle, 0, 0, 10, 1), 0);
    }

    // The child's node handle is used here, so a live handle is refused for its kind and not for
    // being stale.
    const Case badLinks[] = {{"zero", 0}, {"made up", 123456}, {"a node", child}, {"a list", list}};
    for (const Case &c : badLinks) {
        SCOPED_TRACE(c.name);
        const std::string h = arg(c.handle);
        EXPECT_EQ(sql().call("AGETLINKVIRTA", {h}), 0);
        EXPECT_EQ(sql().call("AGETLINKNEXT", {h}), 0);
        EXPECT_DOUBLE_EQ(sql().callReal("AGETLINKHOWMANY", {h}), 0);
    }

    // A node of one list is neither parent nor root in another.
    const int32_t other = insert(reused, 0, {.cdMain = 1, .howMany = 1, .normTime = 1});
    EXPECT_EQ(sql().insert(list, other, {.cdMain = 9, .howMany = 1}), 0);
    EXPECT_EQ(build(list, other, 0, 0, 10, 1), 0);
    EXPECT_EQ(build(reused, other, 0, 0, 10, 1), 1);
    // None of the refused builds above left a job behind in the list.
    EXPECT_EQ(info(list, 0, 10), NoJob);
}

TEST_F(JobsudfTest, LinksThatWouldCloseACycleAreRefusedAndChangeNothing)
{
    const int32_t list = newList();
    const int32_t a = insert(list, 0, {.cdMain = 1, .howMany = 2, .normTime = 1});
    const int32_t b = insert(list, a, {.cdMain = 2, .howMany = 2, .normTime = 1});
    const int32_t c = insert(list, b, {.cdMain = 3, .howMany = 2, .normTime = 1});

    struct Case
    {
        const char *name;
        int32_t parent;
        int32_t cdMain;
    };
    // Each case gives the key of a node that is the parent itself or one of its ancestors. Merging
    // would link back to that node and make the walk down the tree endless.
    const Case cases[] = {
        {"node below itself", a, 1}, {"grandparent below grandchild", c, 1}, {"parent below child", c, 2}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(insert(list, k.parent, {.cdMain = k.cdMain, .howMany = 5}), 0);
    }
    // The check must come before any change: a merge done first would have raised the quantity of
    // a from 2 to 7 and left a link below c.
    EXPECT_EQ(sql().call("AGETLINK", {arg(c)}), 0);
    EXPECT_DOUBLE_EQ(sql().callReal("AGETHOWMANY", {arg(a)}), 2);
    EXPECT_DOUBLE_EQ(sql().callReal("AGETHOWMANY", {arg(b)}), 2);
    EXPECT_EQ(build(list, a, 0, 0, 100, 1), 3);
}

TEST_F(JobsudfTest, AbsurdTreesBuildNothing)
{
    // Built inside one statement each; the counts come back from the block.
    struct Case
    {
        const char *name;
        const char *block;
        // A refused build gives 0 * 10 - 11111 = -11111 for the chain and 0 * 10 + 0 = 0 for the
        // diamonds. A single job built would already change the result.
        const char *expected; // jobs built * 10 + what the block checks after
    };
    // A chain deeper than a job's level can count.
    const char *chain = R"(execute block returns (n integer) as
        declare l integer; declare root integer; declare p integer; declare i integer = 0;
        begin
          l = acreatelist();
          root = asrcins(l, 0, 0, 0, 0, 1, 0, 0, 0, 1);
          p = root;
          while (i < 70000) do begin
            i = i + 1;
            p = asrcins(l, p, i, 0, 0, 1, 0, 0, 0, 1);
          end
          n = acreate_jobs_start(l, root, 0, 0, 100, 1);
          n = n * 10 + job_info_integer(l, 0, 10);
          i = afreelist(l);
          suspend;
        end)";
    // Forty levels of two nodes each feeding both of the next level: 2^40 paths.
    const char *diamonds = R"(execute block returns (n integer) as
        declare l integer; declare root integer; declare a integer; declare b integer;
        declare na integer; declare nb integer; declare i integer = 0;
        begin
          l = acreatelist();
          root = asrcins(l, 0, 0, 0, 0, 1, 0, 0, 0, 1);
          a = root; b = root;
          while (i < 40) do begin
            i = i + 1;
            na = asrcins(l, a, i, 0, 0, 1, 0, 0, 0, 1);
            nb = asrcins(l, a, i, 1, 0, 1, 0, 0, 0, 1);
            if (b <> a) then begin
              na = asrcins(l, b, i, 0, 0, 1, 0, 0, 0, 1);
              nb = asrcins(l, b, i, 1, 0, 1, 0, 0, 0, 1);
            end
            a = na; b = nb;
          end
          n = acreate_jobs_start(l, root, 0, 0, 100, 1);
          /* merging into the root would scale 2^40 paths: refused too */
          n = n * 10 + iif(asrcins(l, 0, 0, 0, 0, 1, 0, 0, 0, 1) = 0, 0, 1);
          i = afreelist(l);
          suspend;
        end)";
    // The chain's list holds no job afterwards (-11111: no job at position 0).
    for (const Case &c : {Case{"70000 levels", chain, "-11111"}, Case{"2^40 paths", diamonds, "0"}}) {
        SCOPED_TRACE(c.name);
        // Each block frees its own list, since TearDown knows only the lists made by newList.
        const auto rows = db().select(c.block);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][0].value_or("NULL"), c.expected);
    }
}

TEST_F(JobsudfTest, CounterNumbersThatWouldPassTheIntegerRangeBuildNothing)
{
    const int32_t list = newList();
    const int32_t root = insert(list, 0, {.cdMain = 1, .howMany = 1});
    insert(list, root, {.cdMain = 2, .howMany = 1});
    // Two jobs would need 2147483647 and 2147483648, and the second exceeds the 32-bit maximum.
    // The whole build is refused, not just the job that does not fit; one lower, both numbers fit.
    EXPECT_EQ(build(list, root, 2147483646, 0, 10, 1), 0);
    EXPECT_EQ(build(list, root, 2147483645, 0, 10, 1), 2);
    EXPECT_EQ(info(list, 0, 1), 2147483646);
}

TEST_F(JobsudfTest, HeapStatusIsSound)
{
    EXPECT_EQ(sql().call("AGETTOTALFREE"), 0);
}

TEST_F(JobsudfTest, RunsOnSeveralConnectionsAtOnceDoNotDisturbEachOther)
{
    // Whole runs of 201 jobs on 10 pieces of equipment, one alternative per group.
    const std::string run = jobstest::combPlanBlock({});
    // A single run made beforehand is the reference. Each concurrent run must return the same row,
    // all columns included.
    const auto expected = db().select(run);
    ASSERT_EQ(expected.size(), 1u);
    ASSERT_EQ(expected[0][0].value_or(""), "201");
    ASSERT_EQ(expected[0][2].value_or(""), "1");

    constexpr int threads = 4;
    constexpr int runsEach = 5;
    // One element per thread, sized before the threads start, so each thread writes to its own
    // vector and no lock is needed.
    std::vector<std::vector<dbtest::RawConnection::Row>> results(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // The index is captured by value because the loop changes it while the threads run.
        workers.emplace_back([&, t] {
            try {
                // Each worker opens its own connection, so the runs meet inside the library and
                // not on a shared connection object.
                dbtest::RawConnection own(databasePath().toStdString(), "SYSDBA", "");
                for (int i = 0; i < runsEach; ++i)
                    results[t].push_back(own.select(run).at(0));
            } catch (const std::exception &e) {
                // An exception leaving a thread would end the whole process. Stored as a row, its
                // text makes the count or the comparison below fail in the main thread.
                results[t].push_back({std::string(e.what())});
            }
        });
    }
    // All threads must have finished before their results are read, and a std::thread destroyed
    // while still joinable would terminate the program.
    for (std::thread &w : workers)
        w.join();
    for (int t = 0; t < threads; ++t) {
        SCOPED_TRACE(t);
        ASSERT_EQ(results[t].size(), size_t(runsEach));
        for (const auto &row : results[t])
            EXPECT_EQ(row, expected[0]);
    }
}
