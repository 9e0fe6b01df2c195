/*
 * Drives SOFT_ASSERT with a sink that stores each report in g_logged, so a test can count and read
 * what a broken condition logged. The fixture empties that list and installs the sink before each
 * test, then puts the earlier sink back.
 */
#include "core/soft_assert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_logged;

void record(const char *file, int line, const char *condition) noexcept
{
    g_logged.push_back(std::string(file) + ':' + std::to_string(line) + ' ' + condition);
}

class SoftAssertTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_logged.clear();
        m_previous = core::setSoftAssertSink(record);
    }
    void TearDown() override { core::setSoftAssertSink(m_previous); }

private:
    core::SoftAssertSink m_previous = nullptr;
};

// The 4 is the distance to the SOFT_ASSERT below; a line added or removed between them must change
// it too.
constexpr int kAssertLine = __LINE__ + 4; // the SOFT_ASSERT in checkedIndex;

int checkedIndex(int index, int size)
{
    SOFT_ASSERT(index >= 0 && index < size, return -1);
    return index;
}

TEST_F(SoftAssertTest, AHoldingConditionLogsNothingAndABrokenOneLogsFileLineAndRecovers)
{
    EXPECT_EQ(checkedIndex(2, 3), 2);
    EXPECT_TRUE(g_logged.empty());

    EXPECT_EQ(checkedIndex(3, 3), -1);
    ASSERT_EQ(g_logged.size(), 1u);
    EXPECT_NE(g_logged[0].find("soft_assert_test.cpp:" + std::to_string(kAssertLine) + ' '), std::string::npos)
        << g_logged[0];
    EXPECT_NE(g_logged[0].find("index >= 0 && index < size"), std::string::npos);
}

TEST_F(SoftAssertTest, ItsActionMayBreakOrContinueTheCallersLoop)
{
    int seen = 0;
    for (int i = 0; i < 5; ++i) {
        // Passes 0 and 2 are counted, 1 and 3 log, and 4 is never reached. A macro body wrapped in
        // its own loop would swallow the continue and break.
        SOFT_ASSERT(i != 1, continue);
        SOFT_ASSERT(i != 3, break);
        ++seen;
    }
    EXPECT_EQ(seen, 2); // 0 and 2
    EXPECT_EQ(g_logged.size(), 2u);

    bool otherBranch = false;
    if (seen == 0) {
        SOFT_ASSERT(false, (void)0);
    } else {
        SOFT_ASSERT(true, (void)0);
        otherBranch = true;
    }
    EXPECT_TRUE(otherBranch);
    EXPECT_EQ(g_logged.size(), 2u);
}

} // namespace
