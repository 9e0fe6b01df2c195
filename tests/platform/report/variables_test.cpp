/*
 * Checks the ordered variable list, whose names match without regard to case, and the guard that
 * saves and restores the global one. The global list is shared by the process, so the second test
 * clears it before and after use.
 */
#include "platform/report/value.h"
#include "platform/report/variables.h"

#include <gtest/gtest.h>

using namespace report;

TEST(VariablesTest, KeepsOrderAndComparesNamesWithoutCase)
{
    Variables v;
    v.set(QStringLiteral("Firm"), QStringLiteral("ООО Ромашка"));
    v.set(QStringLiteral("Count"), 3);
    v.set(QStringLiteral("Rate"), 1.5);
    v.set(QStringLiteral("Ok"), true);
    v.set(QStringLiteral("Day"), QDateTime(QDate(2024, 1, 31), QTime(0, 0)));
    v.set(QStringLiteral("Nothing"), nullValue());
    v.set(QStringLiteral("FIRM"), QStringLiteral("ООО Лютик")); // same name: replaced in place

    EXPECT_EQ(v.names(), (QStringList{QStringLiteral("Firm"), QStringLiteral("Count"), QStringLiteral("Rate"),
                                      QStringLiteral("Ok"), QStringLiteral("Day"), QStringLiteral("Nothing")}));
    EXPECT_EQ(v.get(QStringLiteral("firm")).toString(), QStringLiteral("ООО Лютик"));
    EXPECT_TRUE(v.contains(QStringLiteral("NOTHING")));
    // A stored null differs from a missing name: contains() finds Nothing, while Absent just reads
    // as empty.
    EXPECT_TRUE(isNull(v.get(QStringLiteral("Nothing"))));
    EXPECT_TRUE(isEmpty(v.get(QStringLiteral("Absent"))));

    // Taken before the removals, the copy must still count 6 after v has changed.
    const Variables copy = v;
    EXPECT_TRUE(v.remove(QStringLiteral("count")));
    EXPECT_FALSE(v.remove(QStringLiteral("count")));
    // With Count gone the later names move up, so Rate is now at 1.
    EXPECT_EQ(v.nameAt(1), QStringLiteral("Rate"));
    EXPECT_EQ(v.get(QStringLiteral("Ok")).toBool(), true);
    EXPECT_EQ(copy.count(), 6);
    v.clear();
    EXPECT_EQ(v.count(), 0);
    EXPECT_FALSE(v.contains(QStringLiteral("Firm")));
}

TEST(VariablesTest, GuardRestoresTheGlobalVariables)
{
    globalVariables().clear();
    globalVariables().set(QStringLiteral("DefaultInt"), 7);
    {
        // The block ends the guard's life before the checks below, which must find the earlier
        // list again.
        GlobalVariablesGuard guard;
        globalVariables().clear();
        globalVariables().set(QStringLiteral("Other"), 1);
    }
    EXPECT_EQ(globalVariables().names(), QStringList{QStringLiteral("DefaultInt")});
    EXPECT_EQ(globalVariables().get(QStringLiteral("defaultint")).toInt(), 7);
    globalVariables().clear();
}
