/*
 * Checks the one-line text that carries connection settings: its exact form, that parsing gives
 * back what was built, and that malformed texts are refused with a reason.
 */
#include "updater/executor/connection_text.h"

#include <gtest/gtest.h>

namespace {

using updater::buildConnectionText;
using updater::ConnectParams;
using updater::parseConnectionText;

TEST(ConnectionText, HasTheExecutorsFormat)
{
    ConnectParams p{"/data/ЗИР base.fdb", "SYSDBA", "m", "WIN1251", 1};
    // Only the path comes out in quotes; the plain values stay bare.
    EXPECT_EQ(buildConnectionText(p),
              "db_name=\"/data/ЗИР base.fdb\";user_name=SYSDBA;password=m;lc_ctype=WIN1251;sql_dialect=1");
}

TEST(ConnectionText, AwkwardValuesSurviveTheRoundTrip)
{
    // The values contain the format's own characters: the separator, quotes, the equals sign, and
    // outer spaces or nothing at all, which careless parsing would drop.
    for (const std::string password : {"a;b", "\"quoted\"", " padded ", "", "x=y"}) {
        ConnectParams p{"host/3050:/a \"b\";c.fdb", "ADMIN", password, "WIN1251", 3};
        const auto back = parseConnectionText(buildConnectionText(p));
        ASSERT_TRUE(back) << password;
        EXPECT_EQ(back->database, p.database);
        EXPECT_EQ(back->user, p.user);
        EXPECT_EQ(back->password, password);
        EXPECT_EQ(back->charset, p.charset);
        EXPECT_EQ(back->dialect, 3);
    }
}

TEST(ConnectionText, BadTextsAreRefusedWithAReason)
{
    // In order: nothing, no database, an unclosed quote, a dialect that is refused, an unknown
    // key, text after a closing quote, a key without a value.
    for (const char *text : {"", "user_name=SYSDBA", "db_name=\"x.fdb", "db_name=x;sql_dialect=2",
                             "db_name=x;passwrd=secret", "db_name=\"x\"y;user_name=a", "db_name"}) {
        std::string why;
        EXPECT_FALSE(parseConnectionText(text, &why)) << text;
        EXPECT_FALSE(why.empty()) << text;
        EXPECT_EQ(why.find("secret"), std::string::npos) << "a reason must not repeat values";
    }
}

} // namespace
