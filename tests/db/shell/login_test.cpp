// The login side of the database: password hashing, ConnectingToBase, the
// session identity that Set_User_F sets, the grants that keep the password
// hashes unreadable, new keys of the shell's tables and the per-user blobs.
#include "tests/db/shell/shell_db.h"
#include "tests/support/database_test.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using shelltest::scalar;

// Exercises the login, session and grant code of a real database file by running SQL and comparing
// the text that comes back. A SYSDBA connection and a password coder stand ready before a test
// body runs; the tests open further connections under group logins where rights or session
// identity matter. The usual path is to code a password, pass it to the login procedure, bind a
// user to a connection, then check what that connection may read or write. Identity belongs to one
// connection, so tests compare two side by side and often check the outcome through SYSDBA.
class LoginTest : public support::FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        // The connection has to exist first, because the coder is built from it.
        m_db = std::make_unique<dbtest::RawConnection>(databasePath().toStdString(), "SYSDBA", "");
        m_coder = std::make_unique<shelltest::PasswordCoder>(*m_db);
    }

    // The embedded engine trusts the user name: a connection under a group's login.
    std::unique_ptr<dbtest::RawConnection> connectAs(const std::string &login)
    {
        return std::make_unique<dbtest::RawConnection>(databasePath().toStdString(), login, "");
    }

    // Success is one row and refusal is no row, so callers check the row count before they look at
    // values. The select list fixes the column order that the expected rows follow: user key,
    // group key, group login, group password, full name. The connection is a parameter so that the
    // same query can run as SYSDBA or under a restricted login.
    std::vector<dbtest::RawConnection::Row> login(dbtest::RawConnection &db, const std::string &user,
                                                  const std::string &coded)
    {
        return db.select("select cdClientUserLog, cdClientGroupLog, UserNameGroupLog, GroupPsw, Name "
                         "from ConnectingToBase(?, ?)",
                         {user, coded});
    }

    std::unique_ptr<dbtest::RawConnection> m_db;
    // Declared after m_db, so it is destroyed first, while the connection it was built from is
    // still there.
    std::unique_ptr<shelltest::PasswordCoder> m_coder;
};

TEST_F(LoginTest, Sha256GivesTheStandardDigests)
{
    // The lengths sit around SHA-256's block limit. Padding adds at least one byte and an
    // eight-byte length, so 55 + 9 = 64 bytes fill one block exactly, while the 56-letter message
    // needs 65 and spills into a second block. The 64-byte message fills a block by itself and
    // leaves its padding to the next one.
    const std::pair<std::string, const char *> cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"}, // one block, just
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"}, // two blocks
    };
    // A failure names its case by message length, 0, 3, 56, 55 or 64, which is enough to tell the
    // cases apart.
    for (const auto &[message, digest] : cases)
        EXPECT_EQ(scalar(*m_db, "select sha256_hex(?) from jobs_empty", {message}), digest) << message.size();
    // Bytes above 127, as a Windows-1251 password holds them.
    EXPECT_EQ(
        scalar(*m_db, "select sha256_hex(cast(? as varchar(20) character set win1251)) from jobs_empty", {"Пароль"}),
        "b3fccb99c8d045f21cac8bb8851e277fa0120488465616c1845d7ce81604a957");
}

TEST_F(LoginTest, EachDemoUserLogsInWithItsPasswordWhateverTheCaseAndBlanksOfTheName)
{
    // Keys are held as text because the rows come back as text. The last two users share group 102
    // and its login ZIR_SKLAD, so a mix-up between them shows only in the user key and the full
    // name.
    struct Case
    {
        const char *typed;
        const char *password;
        const char *key;
        const char *group;
        const char *groupLogin;
        const char *name;
    } const cases[] = {
        {"администратор", "admin", "1101", "73958", "ZIR_ADMIN", "Администраторов Алексей Петрович"},
        {"  АДМИНИСТРАТОР ", "admin", "1101", "73958", "ZIR_ADMIN", "Администраторов Алексей Петрович"},
        {"бухгалтер", "buh", "1102", "101", "ZIR_BUH", "Бухгалтерова Мария Ивановна"},
        {"Кладовщик", "sklad", "1103", "102", "ZIR_SKLAD", "Кладовщиков Пётр Сергеевич"},
        {"кассир", "kassa", "1104", "102", "ZIR_SKLAD", "Кассирова Ольга Николаевна"},
    };
    for (const auto &c : cases) {
        const auto rows = login(*m_db, c.typed, m_coder->encode(c.password));
        // Fatal on purpose: rows[0] below must not be read when the login gave nothing.
        ASSERT_EQ(rows.size(), 1u) << c.typed;
        EXPECT_EQ(rows[0], (dbtest::RawConnection::Row{c.key, c.group, c.groupLogin, "", c.name})) << c.typed;
    }
}

TEST_F(LoginTest, WrongPasswordsUnknownUsersAndBrokenCodingsGiveNoRow)
{
    // Blocks the cashier before the loop, so that the case with the right password for that user
    // is refused because of the block alone.
    m_db->execute("update userlogin set blocked = 1 where cdclient = 1104");
    // Puts the foreign letter after the first four characters, between two symbol pairs, so the
    // pairs around it stay whole and only the letter itself is wrong.
    const std::string foreignSymbol = m_coder->encode("admin").substr(0, 4) + "Ы" + m_coder->encode("admin").substr(4);
    const std::pair<const char *, std::string> cases[] = {
        {"администратор", m_coder->encode("admin2")},
        {"администратор", m_coder->encode("Admin")},
        {"администратор", m_coder->encode("buh")}, // another user's password
        {"администратор", m_coder->encode("")},
        {"администратор", "admin"}, // the plain text is not a coded text
        {"администратор", foreignSymbol},
        {"администратор", m_coder->encode("admin").substr(1)},      // half a symbol pair
        {"кассир", m_coder->encode("kassa")},                       // blocked
        {"администратор", std::string(5000, 'K')},                  // longer than any coded password
        {"администратор", m_coder->encode(std::string(1200, 'x'))}, // long and wrong
        {"никто", m_coder->encode("admin")},
        {"", m_coder->encode("admin")},
        {"Администраторов Алексей Петрович", m_coder->encode("admin")}, // the full name is no login
    };
    // Nine of the thirteen cases type the same login name. If their failures added up, the later
    // ones would be refused because the login was closed, and would no longer show anything about
    // their own coding. Hence the clean table on each pass.
    for (const auto &[user, coded] : cases) {
        // More than five failures in a row would close the login; that is tested apart.
        m_db->execute("delete from login_failures");
        EXPECT_TRUE(login(*m_db, user, coded).empty()) << user << " / " << coded;
    }
}

TEST_F(LoginTest, PaddedCodingIsReadLikeTheUnpaddedOne)
{
    const std::string padded = m_coder->encode("sklad", 40);
    // Makes sure that the padding really lengthened the text; otherwise the checks below would
    // only repeat the unpadded case.
    ASSERT_EQ(padded.size() > m_coder->encode("sklad").size(), true);
    ASSERT_EQ(login(*m_db, "кладовщик", padded).size(), 1u) << padded;
    // The decoder drops blanks the coding added to odd-length texts, and the
    // trim of the decoded text makes a password typed with blanks the same.
    EXPECT_EQ(login(*m_db, "кладовщик", m_coder->encode("  sklad ")).size(), 1u);
    // Looks at the decoder alone, without the login around it: the padded coding must give back
    // the five letters and nothing more.
    EXPECT_EQ(scalar(*m_db, "select psw_decode(?) from jobs_empty", {m_coder->encode("sklad", 40)}), "sklad");
}

TEST_F(LoginTest, PasswordsAreKeptOnlyAsSaltedHashes)
{
    // No column of the user tables holds a password's text or its plain hash.
    EXPECT_EQ(scalar(*m_db, "select count(*) from rdb$relation_fields where rdb$relation_name in "
                            "('USERLOGIN', 'CLIENTREF', 'USERGROUPREF') and rdb$field_name containing 'PSW' "
                            "and rdb$field_name not in ('PSWSALT', 'PSWHASH', 'GROUPPSW')"),
              "0");
    // Two users get one password, so that a difference between their stored values can come only
    // from the salt.
    m_db->execute("execute procedure user_set_password(1103, 'same')");
    m_db->execute("execute procedure user_set_password(1104, 'same')");
    // The third column is the plain hash of the same password, fetched beside the stored values
    // for the unsalted check in the loop. The rows have no fixed order, which does no harm because
    // the comparisons between them work either way round.
    const auto rows = m_db->select("select pswsalt, pswhash, (select sha256_hex('same') from jobs_empty) "
                                   "from userlogin where cdclient in (1103, 1104)");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NE(rows[0][0], rows[1][0]) << "salts repeat";
    EXPECT_NE(rows[0][1], rows[1][1]) << "one password, one hash";
    for (const auto &row : rows) {
        // A null counts as length 0 and fails here. The hash is 64 characters because a SHA-256
        // digest has 32 bytes and each takes two hex digits.
        EXPECT_EQ(row[0].value_or("").size(), 32u);
        EXPECT_EQ(row[1].value_or("").size(), 64u);
        EXPECT_NE(row[1], row[2]) << "unsalted";
    }
    EXPECT_EQ(login(*m_db, "кладовщик", m_coder->encode("same")).size(), 1u);
    // The new password must replace the old one, not stand beside it.
    EXPECT_TRUE(login(*m_db, "кладовщик", m_coder->encode("sklad")).empty());
}

TEST_F(LoginTest, UserChangesOwnPasswordFromItsCodedTextButNotAnothers)
{
    // The group login alone does not say who is working. The user must be taken on this connection
    // before the procedure can tell an own password from another's.
    auto buh = connectAs("ZIR_BUH");
    shelltest::takeUser(*buh, databasePath().toStdString(), "бухгалтер");
    // The coded text carries the password's Windows-1251 bytes.
    buh->execute("execute procedure user_set_password_coded(1102, ?)",
                 {m_coder->encode(shelltest::toWin1251("новый"))});
    // The change was made on another connection, so m_db sees it only once it is committed there.
    EXPECT_TRUE(login(*m_db, "бухгалтер", m_coder->encode("buh")).empty());
    EXPECT_EQ(login(*m_db, "бухгалтер", m_coder->encode(shelltest::toWin1251("новый"))).size(), 1u);

    EXPECT_THROW(buh->execute("execute procedure user_set_password_coded(1101, ?)", {m_coder->encode("x")}),
                 std::runtime_error);
    // The error alone would not prove that nothing was written, so the administrator's old
    // password is tried again.
    EXPECT_EQ(login(*m_db, "администратор", m_coder->encode("admin")).size(), 1u);

    auto admin = connectAs("ZIR_ADMIN");
    shelltest::takeUser(*admin, databasePath().toStdString(), "администратор");
    // The same call that was refused to the accountant for a foreign key works here, since an
    // administrator may reset another user's password.
    admin->execute("execute procedure user_set_password_coded(1103, ?)", {m_coder->encode("reset")});
    EXPECT_EQ(login(*m_db, "кладовщик", m_coder->encode("reset")).size(), 1u);
}

TEST_F(LoginTest, SetUserFPutsTheUsersIdentityIntoThisConnectionOnly)
{
    auto sklad = connectAs("ZIR_SKLAD");
    // Same group login as the first connection but no user taken, which shows whether an identity
    // leaks from one connection to another.
    auto other = connectAs("ZIR_SKLAD");
    // The name is typed with blanks and a capital letter, and the returned key shows that it was
    // still matched to user 1104.
    EXPECT_EQ(shelltest::takeUser(*sklad, databasePath().toStdString(), " Кассир "), "1104");
    const auto rows =
        sklad->select("select session_user_key(), session_user_group(), session_is_admin(), "
                      // context values come back without a character set: the bytes are WIN1251
                      "cast(rdb$get_context('USER_SESSION', 'USERFIO') as varchar(150) character set win1251), "
                      "rdb$get_context('USER_SESSION', 'USERNAMEGROUP') "
                      "from jobs_empty");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (dbtest::RawConnection::Row{"1104", "102", "0", "Кассирова Ольга Николаевна", "ZIR_SKLAD"}));
    EXPECT_EQ(scalar(*other, "select session_user_key() from jobs_empty"), "0");

    // This call gives the identity up: it returns 0, and the session key, 1104 until now, reads 0
    // afterwards.
    EXPECT_EQ(scalar(*sklad, "select set_user_f('') from jobs_empty"), "0");
    EXPECT_EQ(scalar(*sklad, "select session_user_key() from jobs_empty"), "0");

    auto admin = connectAs("ZIR_ADMIN");
    shelltest::takeUser(*admin, databasePath().toStdString(), "администратор");
    EXPECT_EQ(scalar(*admin, "select session_is_admin() from jobs_empty"), "1");
}

TEST_F(LoginTest, TheLoginsSecondStageSelectRunsWithTheLibrarysSettersBesideSetUserF)
{
    auto sklad = connectAs("ZIR_SKLAD");
    // All five functions run within one row of one select. Set_User_F gets a second argument here,
    // a ticket fetched for the same user before the statement starts.
    const auto rows = sklad->select("select SetcdClientUserGroup(?), SetUserNameGroup(?), SetcdClientUser(?), "
                                    "SetUserFIO(?), Set_User_F(?, ?) from Jobs_Empty",
                                    {"102", "ZIR_SKLAD", "1103", "Кладовщиков Пётр Сергеевич", "кладовщик",
                                     shelltest::ownerTicket(databasePath().toStdString(), "кладовщик")});
    ASSERT_EQ(rows.size(), 1u);
    // The four setters hand back their own argument, while Set_User_F returns the key it found for
    // the name, 1103.
    EXPECT_EQ(rows[0], (dbtest::RawConnection::Row{"102", "ZIR_SKLAD", "1103", "Кладовщиков Пётр Сергеевич", "1103"}));
    // A separate statement, to show that the identity outlives the select that set it.
    EXPECT_EQ(scalar(*sklad, "select session_user_key() from jobs_empty"), "1103");
}

TEST_F(LoginTest, SetUserFRefusesAUserOutsideTheConnectionsGroupAndAnUnknownName)
{
    auto buh = connectAs("ZIR_BUH");
    // The first two names exist but belong to groups 102 and 73958, not to the accountants' 101;
    // the third is unknown.
    for (const char *name : {"кладовщик", "администратор", "никто"}) {
        try {
            scalar(*buh, "select set_user_f(?) from jobs_empty", {name});
            // Reached only if the call did not throw. The failure is not fatal, so the remaining
            // names are still tried.
            ADD_FAILURE() << name << " was taken under ZIR_BUH";
        } catch (const std::runtime_error &e) {
            // The error code is checked because other database errors, such as a missing right,
            // arrive as the same exception type.
            EXPECT_NE(std::string(e.what()).find("E_SESSION_USER"), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(scalar(*buh, "select session_user_key() from jobs_empty"), "0");
}

TEST_F(LoginTest, GroupLoginsReachThePasswordHashesOnlyThroughTheProcedures)
{
    auto connectUser = connectAs("CONNECTUSER");
    // Shows that the login itself works on this connection, so the refusals below concern direct
    // access and not a broken connection.
    EXPECT_EQ(login(*connectUser, "бухгалтер", m_coder->encode("buh")).size(), 1u);
    for (const char *sql :
         {"select count(*) from userlogin", "select count(*) from usergroupref", "select count(*) from login_config",
          "execute procedure user_set_password(1102, 'x')", "update userlogin set blocked = 0"}) {
        EXPECT_THROW(connectUser->select(sql), std::runtime_error) << sql;
    }
    // The administrators' login edits the rights; the others only read them.
    auto buh = connectAs("ZIR_BUH");
    auto admin = connectAs("ZIR_ADMIN");
    // Every right the demo gives the accountant, as the administrators see them.
    const auto rights = scalar(*admin, "select count(*) from clientdolist where cdclient = 1102");
    // Guards the next comparison: with no rights at all, 0 would equal 0 and prove nothing.
    EXPECT_NE(rights, "0");
    // Equal counts show that the accountant sees the whole list, since rows hidden from this login
    // would lower the number without an error.
    EXPECT_EQ(scalar(*buh, "select count(*) from clientdolist where cdclient = 1102"), rights);
    EXPECT_THROW(buh->execute("insert into clientdolist (cdclient, cddo, cdon) values (1102, 1, 0)"),
                 std::runtime_error);
    // Needs no check of its own: a refused insert throws, and an uncaught exception fails the
    // test.
    admin->execute("insert into clientdolist (cdclient, cddo, cdon) values (1102, 2, 0)");
}

TEST_F(LoginTest, NextKeyHandsOutKeysAboveTheSeededRowsOfTheShellTables)
{
    // The administrators' group has key 73958, far above groups 101 and 102. It is left out of the
    // maximum, so a new group key only has to exceed the other groups' keys.
    const std::pair<const char *, const char *> tables[] = {
        {"ClientRef", "select max(cdclient) from clientref"},
        {"ClientGroupRef", "select max(cdclientgroup) from clientgroupref"},
        {"Account", "select max(cdaccount) from account"},
        {"UserGroupRef", "select max(cdusergroup) from usergroupref where cdusergroup <> 73958"},
        {"Options_Consts", "select max(cdoptions) from options_consts"},
    };
    for (const auto &[table, maxKey] : tables) {
        // Each call uses up a key, so two calls in a row must differ by exactly one, and the first
        // must already lie above the stored rows.
        const int first = std::stoi(scalar(*m_db, "select res from next_key(?)", {table}));
        const int second = std::stoi(scalar(*m_db, "select res from next_key(?)", {table}));
        EXPECT_GT(first, std::stoi(scalar(*m_db, maxKey))) << table;
        EXPECT_EQ(second, first + 1) << table;
    }
    // A row added without a key takes the next one of the same generator.
    m_db->execute(
        "insert into options_consts (application, section, keyident, valstr) values ('ZOBRAN', 'K', 'K', 'v')");
    // If the last key handed out above was 10, the insert takes 11 and this call returns 12, so
    // the row must hold 12 - 1. The table name is in capitals here and in mixed case above, yet
    // both must reach one generator.
    const int next = std::stoi(scalar(*m_db, "select res from next_key('OPTIONS_CONSTS')"));
    EXPECT_EQ(scalar(*m_db, "select cdoptions from options_consts where section = 'K'"), std::to_string(next - 1));
}

TEST_F(LoginTest, SeedRowsTheClientsRelyOn)
{
    EXPECT_EQ(scalar(*m_db, "select client from clientref where cdclient = 0"), "Нет");
    EXPECT_EQ(scalar(*m_db, "select clientgroup from clientgroupref where cdclientgroup = 0"), "Нет");
    EXPECT_EQ(scalar(*m_db, "select client from clientref where cdclient = 1004"), "АО «Северная звезда»");
    // Six keys are listed and six must be counted, so a single missing row or a different sign
    // shows up.
    EXPECT_EQ(scalar(*m_db, "select count(*) from clientref where cdsignclient in (3, 4) and cdclient in (1010, "
                            "1011, 1020, 1021, 1022, 1023)"),
              "6");
    EXPECT_EQ(scalar(*m_db, "select count(*) from get_all_users"), "4");
    // Each demo firm has its main account, each warehouse finds its firm's.
    EXPECT_EQ(scalar(*m_db, "select count(*) from clientref c where c.cdsignclient = 3 and not exists "
                            "(select 1 from account a where a.cdclient = c.cdclient and a.cdaccountsign = 1)"),
              "0");
}

TEST_F(LoginTest, BlobsOfOneNameAreKeptPerUserAndASessionWritesOnlyItsOwn)
{
    auto buh = connectAs("ZIR_BUH");
    auto sklad = connectAs("ZIR_SKLAD");
    // Both connections must have their user before they write, because rights on the rows follow
    // the session's user and not the group login.
    shelltest::takeUser(*buh, databasePath().toStdString(), "бухгалтер");
    shelltest::takeUser(*sklad, databasePath().toStdString(), "кладовщик");
    // Quotes and Cyrillic letters are in the text so that the comparison after storing would show
    // if either were altered.
    const std::string layout = "<FORM Width=\"640\"><GRID Name=\"Список\"/></FORM>";
    buh->execute("insert into obj$repository (name, cdclientuser, body) values ('Окно: Настройки', 1102, ?)", {layout});
    sklad->execute("insert into obj$repository (name, cdclientuser, body) values ('Окно: Настройки', 1103, '<FORM/>')");
    EXPECT_EQ(scalar(*buh, "select body from obj$repository where name = 'Окно: Настройки' and cdclientuser = 1102"),
              layout);
    // The foreign row must be refused with an error; an update that quietly matched no rows would
    // fail this check.
    EXPECT_THROW(sklad->execute("update obj$repository set body = '' where cdclientuser = 1102"), std::runtime_error);
    EXPECT_THROW(sklad->execute("insert into obj$repository (name, cdclientuser, body) values ('X', 1102, '')"),
                 std::runtime_error);
    EXPECT_THROW(
        buh->execute("insert into obj$repository (name, cdclientuser, body) values ('Окно: Настройки', 1102, '')"),
        std::runtime_error); // one row per user and name
    EXPECT_THROW(sklad->execute("delete from obj$repository where cdclientuser = 1102"), std::runtime_error);
    EXPECT_THROW(
        connectAs("ZIR_BUH")->execute("insert into obj$repository (name, cdclientuser, body) values ('Y', 1102, '')"),
        std::runtime_error); // a connection that has not taken its user
    sklad->execute("delete from obj$repository where cdclientuser = 1103");
    // Read as SYSDBA after all the refused writes and the other user's delete: the accountant's
    // text must be unchanged.
    EXPECT_EQ(scalar(*m_db, "select body from obj$repository where cdclientuser = 1102"), layout);
    EXPECT_EQ(scalar(*m_db, "select count(*) from obj$repository where cdclientuser = 1103"), "0");
}

TEST_F(LoginTest, AContextSetByHandNamesNobody)
{
    auto buh = connectAs("ZIR_BUH");
    // Writes the administrator's key and group straight into the session variables, past
    // Set_User_F. A connection can do this with a plain select, so the session functions must not
    // take these values as proof of identity.
    buh->select("select rdb$set_context('USER_SESSION', 'CDCLIENTUSER', '1101'), "
                "rdb$set_context('USER_SESSION', 'CDCLIENTUSERGROUP', '73958') from jobs_empty");
    EXPECT_EQ(scalar(*buh, "select session_user_key() || ' ' || session_user_group() || ' ' || session_is_admin() "
                           "from jobs_empty"),
              "0 0 0");
    // The refusal has to hold in a procedure that changes data too, not just in the functions that
    // report the identity.
    EXPECT_THROW(buh->execute("execute procedure options_user_copy('ZOBRAN', 'ZOBRAN', 1102, 1103)"),
                 std::runtime_error);
    // Not even a user of the connection's own group: only a spent ticket binds one.
    buh->select("select rdb$set_context('USER_SESSION', 'CDCLIENTUSER', '1102') from jobs_empty");
    EXPECT_EQ(scalar(*buh, "select session_user_key() || ' ' || session_user_group() || ' ' || session_is_admin() "
                           "from jobs_empty"),
              "0 0 0");
}

} // namespace
