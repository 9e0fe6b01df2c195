// The settings store of the database: which row a read chooses by firm,
// user and date, what a write replaces, and the demo defaults.
#include "tests/db/shell/shell_db.h"
#include "tests/support/database_test.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using shelltest::scalar;

// Rows go into options_consts through set_opt_keyval, set_ini_val or plain inserts, and the tests
// check which of them the reading procedures pick. Most work runs on one SYSDBA connection, m_db,
// and actAs changes its user until the next actAs, so the order of those calls decides what a read
// sees. Firm 1004 with user 0 is the scope shared by all firms, and firm 0 holds templates.
// SettingsEditorTest inherits these helpers and adds sessions under group logins to try listing,
// copying and the firm tree, with m_db reading the results.
class SettingsStoreTest : public support::FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        m_db = std::make_unique<dbtest::RawConnection>(databasePath().toStdString(), "SYSDBA", "");
    }

    std::string read(const std::string &firm, const std::string &onDate, const std::string &section,
                     const std::string &key, const std::string &fallback = "<default>", const std::string &code = "0")
    {
        // The leading 0 is the row key and means a search by scope. The SQL takes the options code
        // before the section, unlike this method's parameters. The default fallback is a text no
        // test stores, so a row holding an empty text can be told from a missing one.
        return scalar(*m_db, "select valstr from get_opt_valstr(0, 'ZOBRAN', ?, ?, ?, ?, ?, ?)",
                      {firm, onDate, code, section, key, fallback});
    }

    void write(const std::string &firm, const std::string &user, const std::string &from, const std::string &to,
               const std::string &key, const std::string &value, const std::string &code = "0")
    {
        // The section is always Probe and the user name a fixed text. User 0 writes for everyone;
        // empty dates leave the period open, and the code goes before the key in the SQL.
        m_db->execute("execute procedure set_opt_keyval('ZOBRAN', ?, ?, 'Тест', ?, ?, ?, '', 0, 'Probe', ?, ?)",
                      {firm, user, from, to, code, key, value});
    }

    // The connection acts for this demo user from now on (SYSDBA may take any).
    void actAs(const std::string &login) { scalar(*m_db, "select set_user_f(?) from jobs_empty", {login}); }

    std::unique_ptr<dbtest::RawConnection> m_db;
};

TEST_F(SettingsStoreTest, ReadPrefersTheUsersOwnRowThenTheFirmsThenTheParentFirmsThenTheShared)
{
    write("1004", "0", "", "", "Scope", "shared");
    write("1010", "0", "", "", "Scope", "firm 1010");
    write("1004", "1102", "", "", "Scope", "own of 1102");
    write("1011", "1103", "", "", "Scope", "own of 1103 in 1011");

    // Each case reads the four rows above. For user 1102 in firm 1010 both the firm's row and the
    // user's own shared one fit, and the own one wins; user 1103 has an own row in 1011 only, so
    // in 1010 the firm's row answers.
    struct Case
    {
        const char *user; // "" for a session without a user
        const char *firm;
        const char *expected;
    } const cases[] = {
        {"", "1010", "firm 1010"},
        {"", "1011", "shared"},
        {"", "1020", "firm 1010"}, // the warehouse inherits its firm's row
        {"", "1004", "shared"},
        {"бухгалтер", "1010", "own of 1102"}, // own row of the shared scope beats the firm's
        {"бухгалтер", "1011", "own of 1102"},
        {"кладовщик", "1010", "firm 1010"}, // another user's rows never count
        {"кладовщик", "1011", "own of 1103 in 1011"},
        {"кассир", "1011", "shared"},
    };
    for (const auto &c : cases) {
        // The user stays on the connection, so it is set anew for each case, and an empty login
        // clears the one before.
        actAs(c.user);
        EXPECT_EQ(read(c.firm, "", "Probe", "Scope"), c.expected) << "user '" << c.user << "', firm " << c.firm;
    }
}

TEST_F(SettingsStoreTest, ReadTakesTheRowValidOnTheDateAndAnEndOf30121899AsNoEnd)
{
    write("1004", "0", "01.01.1990", "31.12.1999", "Era", "nineties");
    // This end lies before the start, yet it is accepted because 30.12.1899 stands for no end; an
    // ordinary end before its start is refused.
    write("1004", "0", "01.01.2000", "30.12.1899", "Era", "since 2000");
    write("1004", "0", "01.01.2010", "", "Era", "since 2010");

    const std::pair<const char *, const char *> cases[] = {
        {"15.06.1995", "nineties"},
        {"31.12.1999", "nineties"}, // the end day is still valid
        {"01.01.2000", "since 2000"},
        {"31.12.2009", "since 2000"},
        {"15.06.2015", "since 2010"}, // of two open rows the later start wins
        {"31.12.1989", "<default>"},
        {"1995-06-15", "nineties"}, // the engine's own text of a date parameter
        {"1995-06-15 13:45:00.0000", "nineties"},
        {"15/06/95", "nineties"}, // other separators, two-digit year
        {"", "since 2010"},       // no date: today
    };
    for (const auto &[date, expected] : cases)
        EXPECT_EQ(read("1010", date, "Probe", "Era"), expected) << date;
}

TEST_F(SettingsStoreTest, ReadMatchesApplicationSectionAndKeyWhateverTheCaseAndHonoursTheOptionsCode)
{
    // The arguments after the key are the fallback 0 and the options code 1. The stored 20 belongs
    // to that code, so the read with code 0 below gets the fallback.
    EXPECT_EQ(read("1010", "", "constants", "nds", "0", "1"), "20");
    EXPECT_EQ(read("1010", "", "CONSTANTS", "NDS", "0", "1"), "20");
    EXPECT_EQ(read("1010", "", "constants", "nds", "0", "0"), "0");
    // Sent directly because read() fixes the application name.
    EXPECT_EQ(scalar(*m_db, "select valstr from get_opt_valstr(0, 'zobran', 1010, '', 1, 'constants', 'nds', '')"),
              "20");
    EXPECT_EQ(scalar(*m_db, "select valstr from get_opt_valstr(0, 'OTHERAPP', 1010, '', 1, 'constants', 'nds', 'x')"),
              "x");
}

TEST_F(SettingsStoreTest, ReadAlwaysGivesOneRowWithTheDefaultWhenNothingOrNullIsStored)
{
    EXPECT_EQ(read("1010", "", "Probe", "Missing", "fallback"), "fallback");
    EXPECT_EQ(read("1010", "", "Probe", "Missing", ""), "");
    // Inserted directly, as write() takes a std::string and cannot pass null. A stored null gives
    // way to the fallback, while a stored empty text is returned as it is.
    m_db->execute(
        "insert into options_consts (application, section, keyident, valstr) values ('ZOBRAN', 'Probe', 'Null', null)");
    EXPECT_EQ(read("1010", "", "Probe", "Null", "fallback"), "fallback");
    // Template rows (firm 0) are the editor's, never an answer.
    m_db->execute("insert into options_consts (application, section, keyident, valstr, cdclientself) "
                  "values ('ZOBRAN', 'Probe', 'Template', 'template', 0)");
    // Even a read that names firm 0 must pass the template by.
    EXPECT_EQ(read("0", "", "Probe", "Template", "fallback"), "fallback");
}

TEST_F(SettingsStoreTest, StoredTextsComeBackUnchangedForTheTypedReadersToConvert)
{
    // The typed readers convert on the client: hexadecimal, either decimal
    // mark and quoted texts must arrive exactly as written.
    for (const char *value : {"0x1F", "0x", "12,5", "12.5", "7 \"Главный бухгалтер\"", " 7  'текст' ", ""}) {
        // Each round replaces the row of the round before, since scope, start and key are the
        // same.
        write("1010", "0", "", "", "Typed", value);
        // 31 is the value of 0x1F but none of the texts, so neither a conversion nor a fall to the
        // default could go unnoticed.
        EXPECT_EQ(read("1010", "", "Probe", "Typed", "31"), value);
    }
    EXPECT_EQ(read("1010", "", "Probe", "Untyped", "-1"), "-1");
}

TEST_F(SettingsStoreTest, ReadOfAStoredRowByItsKey)
{
    write("1010", "0", "", "", "ByKey", "the row");
    const std::string key = scalar(*m_db, "select cdoptions from options_consts where keyident = 'ByKey'");
    // Firm 1011, section x and key y do not fit the row, which shows that a row key overrides the
    // rest.
    EXPECT_EQ(scalar(*m_db, "select valstr from get_opt_valstr(?, 'ZOBRAN', 1011, '', 0, 'x', 'y', 'd')", {key}),
              "the row");
    EXPECT_EQ(scalar(*m_db, "select valstr from get_opt_valstr(987654, 'ZOBRAN', 1011, '', 0, 'x', 'y', 'd')"), "d");
}

TEST_F(SettingsStoreTest, MalformedDateTextsAreRefused)
{
    // In turn: a day the month lacks, no date at all, two parts only, a month above 12 and a year
    // of five digits.
    for (const char *date : {"31.02.2024", "abc", "12.2024", "01.13.2024", "1.1.12345"}) {
        // Caught by hand because the test needs the message: some other error must not count as a
        // refusal of the date.
        try {
            read("1010", date, "Probe", "Era");
            ADD_FAILURE() << date << " was accepted";
        } catch (const std::runtime_error &e) {
            EXPECT_NE(std::string(e.what()).find("E_BAD_DATE_TEXT"), std::string::npos) << date << ": " << e.what();
        }
    }
}

TEST_F(SettingsStoreTest, WriteReplacesTheRowOfTheSameScopeAndStartAndAddsAnyOther)
{
    write("1010", "1102", "", "", "Twice", "first");
    write("1010", "1102", "", "", "Twice", "second");
    EXPECT_EQ(scalar(*m_db, "select count(*) from options_consts where keyident = 'Twice'"), "1");
    // Empty dates are stored as the start 01.01.1900 and the end 30.12.1899, the mark for no end.
    EXPECT_EQ(scalar(*m_db, "select count(*) from options_consts where keyident = 'Twice' "
                            "and datestart = '1900-01-01' and dateterminate = '1899-12-30' and application = 'ZOBRAN'"),
              "1");

    write("1010", "1102", "01.01.2030", "", "Twice", "later"); // another start: a second row
    write("1011", "1102", "", "", "Twice", "other firm");
    write("1010", "0", "", "", "Twice", "everyone");
    write("1010", "1102", "", "", "Twice", "other code", "1");
    // The first row plus one each for another start, firm, user and options code.
    EXPECT_EQ(scalar(*m_db, "select count(*) from options_consts where keyident = 'Twice'"), "5");
    EXPECT_EQ(scalar(*m_db, "select valstr from options_consts where keyident = 'Twice' and cdclientuser = 1102 "
                            "and cdclientself = 1010 and optionscode = 0 and datestart = '1900-01-01'"),
              "second");
}

TEST_F(SettingsStoreTest, WriteRefusesAnEndBeforeTheStartAndAMissingSection)
{
    EXPECT_THROW(write("1010", "0", "01.01.2024", "31.12.2023", "Bad", "x"), std::runtime_error);
    // write() fixes the section, so the call with an empty one is spelled out.
    EXPECT_THROW(
        m_db->execute("execute procedure set_opt_keyval('ZOBRAN', 1010, 0, '', '', '', 0, '', 0, '', 'k', 'v')"),
        std::runtime_error);
    EXPECT_EQ(scalar(*m_db, "select count(*) from options_consts where keyident in ('Bad', 'k')"), "0");
}

TEST_F(SettingsStoreTest, IniStoreKeepsEachUsersOwnValuesOverEveryonesValues)
{
    m_db->execute("insert into options_consts (application, section, keyident, valstr) values ('ZOBRAN', 'Ini', "
                  "'Both', 'common')");
    m_db->execute("insert into options_consts (application, section, keyident, valstr) values ('ZOBRAN', 'Ini', "
                  "'Common', 'only common')");
    // set_ini_val takes no user; it stores under the one the connection acts for, so this must
    // come before the writes.
    actAs("бухгалтер");
    m_db->execute("execute procedure set_ini_val('ZOBRAN', 'Ini', 'Both', 'mine')");
    m_db->execute("execute procedure set_ini_val('ZOBRAN', 'Ini', 'Own', 'own value')");
    EXPECT_EQ(scalar(*m_db, "select strval from get_ini_val('ZOBRAN', 'Ini', 'Both', 'd')"), "mine");
    EXPECT_EQ(scalar(*m_db, "select strval from get_ini_val('ZOBRAN', 'Ini', 'Common', 'd')"), "only common");
    EXPECT_EQ(scalar(*m_db, "select strval from get_ini_val('ZOBRAN', 'Ini', 'None', 'd')"), "d");
    // The procedure fills in the user's full name itself, as the call passes none.
    EXPECT_EQ(scalar(*m_db, "select username from options_consts where keyident = 'Own'"),
              "Бухгалтерова Мария Ивановна");

    // A connection under a group login that has not taken its user writes nothing.
    dbtest::RawConnection anonymous(databasePath().toStdString(), "ZIR_SKLAD", "");
    EXPECT_THROW(anonymous.execute("execute procedure set_ini_val('ZOBRAN', 'Ini', 'Both', 'lost')"),
                 std::runtime_error);

    actAs("кладовщик");
    // The same key gave "mine" to the user before; another user's row is passed over and
    // everyone's answers.
    EXPECT_EQ(scalar(*m_db, "select strval from get_ini_val('ZOBRAN', 'Ini', 'Both', 'd')"), "common");
    EXPECT_EQ(scalar(*m_db, "select strval from get_ini_val('ZOBRAN', 'Ini', 'Own', 'd')"), "d");

    // The user is named in the call, so the list is the accountant's although the connection now
    // acts for someone else. Section ini matches Ini.
    const auto rows =
        m_db->select("select keyident, strval from ini_get_keyvals('ZOBRAN', 'Бухгалтер', 'ini') order by keyident");
    // Two rows fit the key Both, but it comes once, with the user's own value.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (dbtest::RawConnection::Row{"Both", "mine"}));
    EXPECT_EQ(rows[1], (dbtest::RawConnection::Row{"Common", "only common"}));
    EXPECT_EQ(rows[2], (dbtest::RawConnection::Row{"Own", "own value"}));
    EXPECT_EQ(
        m_db->select("select keyident from ini_get_keyvals('ZOBRAN', 'Кладовщиков Пётр Сергеевич', 'Ini')").size(), 2u);
}

TEST_F(SettingsStoreTest, DemoDatabaseHoldsTheStartUpDefaultsAndEachUsersDefaultFirm)
{
    EXPECT_EQ(read("1010", "", "General", "DateFormat"), "dd.mm.yyyy");
    EXPECT_EQ(read("1011", "", "General", "DateSeparator"), ".");
    EXPECT_EQ(read("1020", "", "General", "DecimalSeparator"), ",");
    EXPECT_EQ(read("1010", "", "GENERAL", "cdClientStore", "0"), "1020");
    EXPECT_EQ(read("1023", "", "GENERAL", "cdClientStore", "0"), "1023");

    const std::pair<const char *, const char *> defaults[] = {
        {"", "1010"}, {"администратор", "1010"}, {"бухгалтер", "1011"}, {"кладовщик", "1020"}, {"кассир", "1011"}};
    for (const auto &[login, firm] : defaults) {
        actAs(login);
        EXPECT_EQ(read("1004", "", "General", "cdClient", "1"), firm) << login;
    }
    // Every default firm is a firm or warehouse of the demo.
    EXPECT_EQ(
        scalar(*m_db,
               "select count(*) from options_consts o where o.keyident = 'cdClient' and not exists "
               "(select 1 from clientref c where c.cdclient = cast(o.valstr as integer) and c.cdsignclient in (3, 4))"),
        "0");
}

} // namespace

namespace {

// The settings editor's and the copy window's procedures over the same rows.
class SettingsEditorTest : public SettingsStoreTest
{
protected:
    // A second connection beside m_db, under a group login, so the procedures see a user's rights
    // while m_db goes on reading as SYSDBA.
    std::unique_ptr<dbtest::RawConnection> session(const std::string &groupLogin, const std::string &user)
    {
        auto db = std::make_unique<dbtest::RawConnection>(databasePath().toStdString(), groupLogin, "");
        shelltest::takeUser(*db, databasePath().toStdString(), user);
        return db;
    }
    // The settings editor's demo adds template keys and a row for the
    // constants section; these tests read the shell's own rows without them.
    void withoutTheEditorsDemoTemplates()
    {
        // Firm 0 limits the delete to templates. An empty keyident marks a section's own row, the
        // one that carries its description.
        m_db->execute("delete from options_consts where application = 'ZOBRAN' and cdclientself = 0 and "
                      "((section = 'constants' and keyident = '') or "
                      "(section = 'General' and keyident in ('DateSeparator', 'cdMoneyDefault')))");
    }
};

TEST_F(SettingsEditorTest, SectionsAreListedOnceWhateverTheirCaseWithTheirOwnRow)
{
    // Must run first: with the demo's row in place, constants would have a row of its own and the
    // 0 expected below would be 1.
    withoutTheEditorsDemoTemplates();
    // Other demo sections may stand beside these two; each of the two comes once.
    const auto all = m_db->select("select section, description, iif(cdoptions is null, 0, 1) from "
                                  "get_opt_sections(1, 'zobran', 0, 1004) where upper(section) in ('CONSTANTS', "
                                  "'GENERAL')");
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], (dbtest::RawConnection::Row{"constants", std::nullopt, "0"})); // no row of its own
    EXPECT_EQ(all[1], (dbtest::RawConnection::Row{"General", "Общие настройки", "1"}));

    // Counts are taken before the write and compared after it, so the number of demo sections does
    // not matter.
    const auto others = m_db->select("select section from get_opt_sections(0, 'ZOBRAN', 1102, 1010)").size();
    const auto his = m_db->select("select section from get_opt_sections(0, 'ZOBRAN', 1103, 1011)").size();
    write("1011", "1103", "", "", "OnlyHis", "x");
    EXPECT_EQ(m_db->select("select section from get_opt_sections(0, 'ZOBRAN', 1102, 1010)").size(), others);
    // Probe is new to user 1103 in firm 1011, hence one more; the other user's list keeps its
    // length.
    EXPECT_EQ(m_db->select("select section from get_opt_sections(0, 'ZOBRAN', 1103, 1011)").size(), his + 1);
}

TEST_F(SettingsEditorTest, KeysOfASectionByUserAndFirmCarryTheTemplatesFormats)
{
    withoutTheEditorsDemoTemplates();
    const auto own = m_db->select("select keyident, valstr, clientuser, clientself, valueformat "
                                  "from get_opt_keyvals('ZOBRAN', 1102, 1004, 'general', 0, 0)");
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0], (dbtest::RawConnection::Row{"cdClient", "1011", "Бухгалтерова Мария Ивановна",
                                                  "АО «Северная звезда»", "REFERENCE_FirmRef"}));

    const auto everyone = m_db->select("select valstr from get_opt_keyvals('ZOBRAN', 0, 1004, 'GENERAL', 1, 0) "
                                       "where keyident = 'cdClient'");
    EXPECT_EQ(everyone.size(), 5u); // everyone's and the four users' own
    const auto templates =
        m_db->select("select keyident, valueformat from get_opt_keyvals('ZOBRAN', 0, 0, 'General', 0, 0)");
    ASSERT_EQ(templates.size(), 3u);
    EXPECT_EQ(templates[0][0].value_or(""), "DateFormat"); // ordered by key, as stored
    EXPECT_EQ(templates[1][1].value_or(""), "PICKLIST_,\n.");
    EXPECT_EQ(templates[2][1].value_or(""), "REFERENCE_FirmRef");
}

TEST_F(SettingsEditorTest, OnlyAnAdministratorCreatesSectionsAndCopiesSettings)
{
    auto admin = session("ZIR_ADMIN", "администратор");
    admin->execute("execute procedure options_insert_section_empty('ZOBRAN', 'Печать', 'Настройки печати')");
    // The same section in another case: a scope has room for one row, so the second call replaces
    // the description.
    admin->execute("execute procedure options_insert_section_empty('zobran', 'ПЕЧАТЬ', 'Печать документов')");
    EXPECT_EQ(scalar(*m_db, "select description from options_consts where upper(section) = 'ПЕЧАТЬ' and keyident = ''"),
              "Печать документов");

    auto buh = session("ZIR_BUH", "бухгалтер");
    // User 1102 is the one acting, so even copying one's own settings to another user is refused.
    for (const char *sql : {"execute procedure options_insert_section_empty('ZOBRAN', 'Своё', '')",
                            "execute procedure options_section_copy('ZOBRAN', 1102, 'General', 1103, 'General', 1)",
                            "execute procedure options_user_copy('ZOBRAN', 'ZOBRAN', 1102, 1103)"}) {
        try {
            buh->execute(sql);
            ADD_FAILURE() << sql << " ran for a user";
        } catch (const std::runtime_error &e) {
            EXPECT_NE(std::string(e.what()).find("E_OPTIONS_COPY"), std::string::npos) << e.what();
        }
    }
}

TEST_F(SettingsEditorTest, SectionCopyReplacesTheTargetsSectionAndUserCopyTakesEverything)
{
    // The source rows differ in firm and start, and the target gets a key the source lacks, so the
    // result shows what the copy keeps and what it removes.
    write("1010", "1102", "", "", "A", "a of 1102");
    write("1011", "1102", "01.01.2020", "", "B", "b of 1102");
    write("1010", "1103", "", "", "Old", "old of 1103");
    auto admin = session("ZIR_ADMIN", "администратор");
    admin->execute("execute procedure options_section_copy('ZOBRAN', 1102, 'Probe', 1103, 'Probe', 1)");
    const auto rows = m_db->select("select keyident, valstr, cdclientself, username from options_consts "
                                   "where section = 'Probe' and cdclientuser = 1103 order by keyident");
    // Old is gone, so the copy replaces the section rather than adding to it.
    ASSERT_EQ(rows.size(), 2u);
    // Each copy keeps its firm, while the user name becomes the target's.
    EXPECT_EQ(rows[0], (dbtest::RawConnection::Row{"A", "a of 1102", "1010", "Кладовщиков Пётр Сергеевич"}));
    EXPECT_EQ(rows[1], (dbtest::RawConnection::Row{"B", "b of 1102", "1011", "Кладовщиков Пётр Сергеевич"}));
    EXPECT_EQ(scalar(*m_db, "select count(*) from options_consts where section = 'Probe' and cdclientuser = 1102"),
              "2");

    admin->execute("execute procedure options_user_copy('ZOBRAN', 'ZOBRAN', 1102, 1104)");
    actAs("кассир");
    EXPECT_EQ(read("1004", "", "General", "cdClient"), "1011"); // the accountant's default firm
    // The date falls after the copied row's start, 01.01.2020, and the firm is the one it was
    // written for.
    EXPECT_EQ(read("1011", "15.06.2021", "Probe", "B"), "b of 1102");
}

TEST_F(SettingsEditorTest, FirmTreeListsTheFirmsBelowANodeWithTheUsersRight)
{
    // A null node asks for the top of the tree; r is 1 where the user has the right.
    const auto top = m_db->select("select cdclient, cdsignclient, r from get_firms_options(null, 1102)");
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0], (dbtest::RawConnection::Row{"1011", "3", "1"})); // ordered by name: Василёк, Ромашка
    EXPECT_EQ(top[1], (dbtest::RawConnection::Row{"1010", "3", "1"}));
    // The shell's two departments of Ромашка, whatever other demo subdivisions it has.
    const auto below = m_db->select(
        "select cdclient, r from get_firms_options(1010, 1103) where cdclient in (1020, 1021) order by cdclient");
    ASSERT_EQ(below.size(), 2u);
    // Looks through the full answer, not just the two rows picked above, for an entry whose parent
    // is not 1010.
    EXPECT_EQ(scalar(*m_db, "select count(*) from get_firms_options(1010, 1103) o where not exists (select 1 from "
                            "clientref c where c.cdclient = o.cdclient and c.cdclientparent = 1010)"),
              "0");
    EXPECT_EQ(below[0], (dbtest::RawConnection::Row{"1020", "1"}));
    EXPECT_EQ(below[1], (dbtest::RawConnection::Row{"1021", "0"}));
    // The right to warehouse 1020 does not pass up to its firm.
    EXPECT_EQ(scalar(*m_db, "select count(*) from get_firms_options(null, 1103) where r = 1"), "0");
    EXPECT_EQ(scalar(*m_db, "select count(*) from get_firms_options(null, 1101) where r = 1"), "2"); // every firm
}

} // namespace
