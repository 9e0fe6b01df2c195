/*
 * Writes values through one IniFile and reads them back through a second one on the same path.
 */
#include "platform/system/ini_file.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(IniFileTest, ValuesSurviveReopeningAndMissingKeysGiveTheDefault)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("erpdesk.ini"));
    {
        // The first object must be gone before the second opens, so that the later reads cannot be
        // served from its memory.
        sys::IniFile ini(path);
        EXPECT_EQ(ini.ReadString(QStringLiteral("Login"), QStringLiteral("UserName"), QStringLiteral("администратор")),
                  QStringLiteral("администратор"));
        EXPECT_TRUE(
            ini.WriteString(QStringLiteral("Login"), QStringLiteral("Base"), QStringLiteral("с:\\ib\\virta.fdb")));
        EXPECT_TRUE(ini.WriteString(QStringLiteral("Login"), QStringLiteral("UserName"), QStringLiteral("кассир")));
    }
    sys::IniFile again(path);
    // With an empty default, a lost value shows up as a mismatch.
    EXPECT_EQ(again.ReadString(QStringLiteral("Login"), QStringLiteral("Base"), QString()),
              QStringLiteral("с:\\ib\\virta.fdb"));
    EXPECT_EQ(again.ReadString(QStringLiteral("Login"), QStringLiteral("UserName"), QString()),
              QStringLiteral("кассир"));
}
