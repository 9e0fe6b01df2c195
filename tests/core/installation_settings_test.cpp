/*
 * Checks that installation settings are read from INI-like text and that the file is looked for
 * beside the program first.
 */
#include "core/installation_settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <unistd.h>

namespace {

TEST(InstallationSettingsTest, ParsesSectionsCaseInsensitively)
{
    // The byte order mark, carriage returns and blanks around key and value are dropped, and a
    // line without an equals sign is skipped. Only the first equals sign separates, so Symbols is
    // ABC=D.
    const auto s = core::InstallationSettings::parse("\xEF\xBB\xBF; comment\r\n"
                                                     "[Scrambler]\r\n"
                                                     "  Key = 0x1234  \r\n"
                                                     "Symbols=ABC=D\n"
                                                     "no equals sign\n"
                                                     "[login]\n"
                                                     "ConnectUser=ConnectUser\n"
                                                     "Empty=\n");
    EXPECT_EQ(s.value("scrambler", "KEY"), "0x1234");
    EXPECT_EQ(s.value("Scrambler", "Symbols"), "ABC=D");
    EXPECT_EQ(s.value("Login", "connectuser"), "ConnectUser");
    EXPECT_EQ(s.value("Login", "Empty"), "");
    // Key exists in the other section only. A missing key gives no value, unlike Empty, which is
    // present with an empty text.
    EXPECT_FALSE(s.value("Login", "Key").has_value());
    EXPECT_EQ(s.value("Login", "Missing", "fallback"), "fallback");
}

TEST(InstallationSettingsTest, LocatesTheFileBesideTheProgramFirst)
{
    std::string pattern = testing::TempDir() + "/settingsXXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::string dir = pattern;
    const std::string path = dir + "/installation.conf";
    {
        // The block closes the stream, so the text is written out before locate() reads the file.
        std::ofstream out(path);
        out << "[A]\nB=beside\n";
    }
    ::unsetenv("ERP_INSTALLATION_FILE");
    const auto paths = core::InstallationSettings::searchPaths(dir);
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths.front(), path);
    const auto found = core::InstallationSettings::locate(dir);
    EXPECT_EQ(found.path(), path);
    EXPECT_EQ(found.value("a", "b"), "beside");
    std::remove(path.c_str());
    ::rmdir(dir.c_str());

    // A file that does not exist is no error: the result has no path and no values.
    const auto missing = core::InstallationSettings::load(dir + "/no-such-file.conf");
    EXPECT_TRUE(missing.path().empty());
    EXPECT_FALSE(missing.value("A", "B").has_value());
}

} // namespace
