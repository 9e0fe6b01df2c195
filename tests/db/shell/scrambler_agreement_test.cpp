// The client's password coding and the database's decoding must agree, or no
// demo user can log in: the login sends core's coded text to ConnectingToBase.
#include "core/string_scrambler.h"
#include "tests/db/shell/shell_db.h"
#include "tests/support/database_test.h"

#include <gtest/gtest.h>

namespace {

class ScramblerAgreementTest : public support::DatabaseTest
{};

TEST_F(ScramblerAgreementTest, DatabaseDecodesWhatTheClientsDefaultCodingEncodes)
{
    dbtest::RawConnection db(databasePath().toStdString(), "SYSDBA", "", "WIN1251");
    const core::StringScrambler coder; // the installation's default key and alphabets
    const std::vector<std::string> passwords = {
        "admin", "a", "", "пароль", "Ёлка №1", std::string(40, 'x'),
    };
    for (const std::string &utf8 : passwords) {
        const std::string plain = shelltest::toWin1251(utf8);
        for (const int minLength : {0, 32}) {
            const std::string coded = coder.encode(plain, minLength);
            const auto rows = db.select("select psw_decode(cast(? as varchar(4000))) from jobs_empty", {coded});
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_EQ(rows[0][0].value_or("<null>"), plain) << "password \"" << utf8 << "\", min length " << minLength;
        }
    }
}

} // namespace
