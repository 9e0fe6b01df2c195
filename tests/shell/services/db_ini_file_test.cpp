// Settings in the database: the row that applies by firm, user and date,
// the typed readers and their defaults, writes and their failures.
#include "platform/rtl/format_settings.h"
#include "tests/shell/services/services_fixture.h"

namespace {

using servicestest::ServicesTest;

// Adds one writing helper to the shared fixture, so that the tests here can name just the parts of
// a setting that decide which row applies.
class DBIniFileTest : public ServicesTest
{
protected:
    // Sends a row for firm 1004 with no user, no dates and code 0 through setShared, and
    // everything else through SetOptString as the logged-in user. The split is needed because the
    // session may not write shared rows itself, as AFailedWriteReachesTheCaller shows by calling
    // SetOptString directly. Firm 1004 with a user given still takes the ordinary way.
    void set(int firm, int user, const QString &from, const QString &to, const QString &key, const QString &value,
             int code = 0)
    {
        if (firm == 1004 && user == 0 && from.isEmpty() && to.isEmpty() && code == 0)
            setShared(QStringLiteral("Test"), key, value);
        else
            openIni().SetOptString(firm, user, QString(), from, to, code, QString(), 0, QStringLiteral("Test"), key,
                                   value);
    }
};

TEST_F(DBIniFileTest, ReadsTheRowThatAppliesByFirmUserAndDate)
{
    // This reference is kept over the later change of user, so the same object has to answer for
    // whoever is logged in when it is read.
    auto &ini = openIni();
    set(1004, 0, QString(), QString(), QStringLiteral("K"), QStringLiteral("shared"));
    set(1010, 0, QString(), QString(), QStringLiteral("K"), QStringLiteral("firm"));
    set(1010, 0, QStringLiteral("01.03.2026"), QStringLiteral("31.03.2026"), QStringLiteral("K"),
        QStringLiteral("march"));
    set(1010, 1102, QStringLiteral("01.06.2026"), QString(), QStringLiteral("K"), QStringLiteral("mine"));

    // Firm 1011 has no row and falls back to the shared one of 1004. For 1010 the undated row
    // beats the shared one, the March row beats the undated one on 15.03, and on 01.04, a day
    // after its end, the undated row applies again. On 02.06 the user's own row, open since 01.06,
    // wins.
    const struct
    {
        int firm;
        const char *date;
        const char *expected;
    } cases[] = {
        {1011, "15.02.2026", "shared"}, {1010, "15.02.2026", "firm"}, {1010, "15.03.2026", "march"},
        {1010, "01.04.2026", "firm"},   {1010, "02.06.2026", "mine"},
    };
    // The reads pass 0 as the user and still find the row written for user 1102: in a read, 0
    // means the current user.
    for (const auto &c : cases)
        EXPECT_EQ(ini.GetOptString(c.firm, 0, QString::fromLatin1(c.date), QStringLiteral("Test"), QStringLiteral("K"),
                                   QStringLiteral("def")),
                  QString::fromUtf8(c.expected))
            << c.firm << " " << c.date;
    EXPECT_EQ(ini.GetOptString(1010, 0, QStringLiteral("15.02.2026"), QStringLiteral("Test"), QStringLiteral("None"),
                               QStringLiteral("def")),
              QStringLiteral("def"));

    // Another user of the same firm does not see the first user's own row.
    loginAs(servicestest::kSklad);
    // The date is that of the "mine" case, so only the login differs. March is over, which leaves
    // the firm's undated row.
    EXPECT_EQ(
        ini.GetOptString(1010, 0, QStringLiteral("02.06.2026"), QStringLiteral("Test"), QStringLiteral("K"), QString()),
        QStringLiteral("firm"));
}

TEST_F(DBIniFileTest, ShortReadsTakeTheContextsFirmAndStopDate)
{
    auto &ini = openIni();
    set(1010, 0, QStringLiteral("01.03.2026"), QString(), QStringLiteral("N"), QStringLiteral("7"));
    shell::StoreVars->SetcdClientSelf(1010);
    // One day before the row starts, so the read gives its default of -1. The first day itself,
    // set below, already counts as valid.
    shell::StoreVars->SetStopDate(QStringLiteral("28.02.2026"));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Test"), QStringLiteral("N"), -1), -1);
    shell::StoreVars->SetStopDate(QStringLiteral("01.03.2026"));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Test"), QStringLiteral("N"), -1), 7);
    // The stored text is "7": a number other than 1 also reads as true.
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("Test"), QStringLiteral("N"), false));
}

TEST_F(DBIniFileTest, TypedReadersConvertOrFallBackToTheirDefaults)
{
    auto &ini = openIni();
    const QChar saved = rtl::formatSettings().decimalSeparator;
    const std::pair<const char *, const char *> stored[] = {
        {"Hex", "0x1F"}, {"Bare", "0x"}, {"Word", "abc"}, {"Comma", "12,5"}, {"Point", "12.5"}};
    for (const auto &[key, value] : stored)
        set(1004, 0, QString(), QString(), QString::fromLatin1(key), QString::fromLatin1(value));
    // The default is 5, so a fallback can be told both from a converted value and from a plain
    // zero.
    auto integer = [&](const char *key) {
        return ini.GetOptInteger(1010, 0, QStringLiteral("01.01.2026"), QStringLiteral("Test"),
                                 QString::fromLatin1(key), 5);
    };
    // 0x1F is 1 * 16 + 15 = 31.
    EXPECT_EQ(integer("Hex"), 31);
    // A hexadecimal prefix without digits is no number and gives the default, not 0.
    EXPECT_EQ(integer("Bare"), 5);
    EXPECT_EQ(integer("Word"), 5);
    EXPECT_EQ(integer("Missing"), 5);
    EXPECT_FALSE(
        ini.GetOptBool(1010, 0, QStringLiteral("01.01.2026"), QStringLiteral("Test"), QStringLiteral("Word"), false));

    // Both spellings must read as 12.5 under either separator, so a stored value does not depend
    // on the settings of the workstation that reads it.
    for (const QChar sep : {QLatin1Char('.'), QLatin1Char(',')}) {
        rtl::formatSettings().decimalSeparator = sep;
        for (const char *key : {"Comma", "Point"})
            EXPECT_DOUBLE_EQ(ini.GetOptFloat(1010, 0, QStringLiteral("01.01.2026"), QStringLiteral("Test"),
                                             QString::fromLatin1(key), 0),
                             12.5)
                << key << " with separator " << sep.toLatin1();
    }
    // The integer and Boolean readers have met "abc" by now and fell back without a message. Only
    // the float reader below reports an unreadable value, and it still returns its default.
    EXPECT_TRUE(answerer.asked.isEmpty());
    EXPECT_DOUBLE_EQ(
        ini.GetOptFloat(1010, 0, QStringLiteral("01.01.2026"), QStringLiteral("Test"), QStringLiteral("Word"), 2.5),
        2.5);
    // Stops the test here when no message came, since the next line indexes the first one.
    ASSERT_EQ(answerer.asked.size(), 1);
    EXPECT_EQ(answerer.asked[0].text,
              QStringLiteral("Тест. Ошибка чтения настройки.\nWord = abc\nСообщите разработчику."));
    rtl::formatSettings().decimalSeparator = saved;
}

TEST_F(DBIniFileTest, EmptyDatesStoreTheOpenValidity)
{
    set(1004, 1102, QString(), QString(), QStringLiteral("Open"), QStringLiteral("x"));
    // Reads the table directly, because the readers return a value but not the dates of its row.
    data::Query q(module->MainBase());
    q.setSQL(QStringLiteral("select extract(year from DATESTART), extract(year from DATETERMINATE), "
                            "extract(day from DATETERMINATE) from OPTIONS_CONSTS where KEYIDENT = 'Open'"));
    q.Open();
    ASSERT_FALSE(q.IsEmpty());
    EXPECT_EQ(q.Fields(0)->AsInteger(), 1900);
    // The empty end date is stored as a day in 1899, before the start in 1900. It marks a row
    // without an end, so SQL that compares DATETERMINATE as a plain upper bound would miss such
    // rows.
    EXPECT_EQ(q.Fields(1)->AsInteger(), 1899);
    EXPECT_EQ(q.Fields(2)->AsInteger(), 30);
}

TEST_F(DBIniFileTest, AFailedWriteReachesTheCaller)
{
    // A user may not write another user's own settings.
    EXPECT_THROW(set(1010, 1103, QString(), QString(), QStringLiteral("K"), QStringLiteral("v")), std::exception);
    // Here the section name is empty, which the helper cannot express because it always passes
    // Test.
    EXPECT_THROW(openIni().SetOptString(1010, 0, QString(), QString(), QString(), 0, QString(), 0, QString(),
                                        QStringLiteral("K"), QStringLiteral("v")),
                 std::exception);
    // A value longer than a setting holds is refused whole, naming the value,
    // and the stored one stays (100 000 characters used to be committed as NULL).
    set(1010, 0, QString(), QString(), QStringLiteral("Long"), QStringLiteral("short"));
    // A length kept in 16 bits would wrap for the last three: 65536 to 0, 70000 to 4464 and 100000
    // to 34464. Such a value could then pass for a shorter one.
    for (const int length : {256, 65536, 70000, 100000}) {
        try {
            set(1010, 0, QString(), QString(), QStringLiteral("Long"), QString(QLatin1Char('x')).repeated(length));
            // Records the failure without leaving the loop, so the other lengths are still tried.
            ADD_FAILURE() << length << " characters were taken";
        } catch (const std::exception &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("VALSTR"))) << e.what();
        }
        // Read again after each refusal, to show that a failed write neither cleared nor cut the
        // stored value.
        EXPECT_EQ(openIni().GetOptString(1010, 0, QStringLiteral("15.02.2026"), QStringLiteral("Test"),
                                         QStringLiteral("Long"), QStringLiteral("def")),
                  QStringLiteral("short"))
            << length;
    }
    // Settings shared by all firms are the administrators'.
    EXPECT_THROW(openIni().SetOptString(1004, 0, QString(), QString(), QString(), 0, QString(), 0,
                                        QStringLiteral("Test"), QStringLiteral("K"), QStringLiteral("v")),
                 std::exception);
}

TEST_F(DBIniFileTest, FeaturesSeparatorsAndAClosedConnection)
{
    auto &ini = openIni();
    shell::StoreVars->SetcdClientSelf(1010);
    EXPECT_TRUE(ini.IsDefined(QStringLiteral("VRIT"))) << "a part of a listed name counts";
    // The match on a part of a name is case-sensitive.
    EXPECT_FALSE(ini.IsDefined(QStringLiteral("vrit")));
    EXPECT_TRUE(ini.ShowChildFirmsInReports(1010));

    // The whole structure is copied, because the loaders below change more than one of its fields
    // for the entire process.
    const rtl::FormatSettings saved = rtl::formatSettings();
    // Starts from a point, so the comma checked below can only come from LoadDecimalSeparator.
    rtl::formatSettings().decimalSeparator = QLatin1Char('.');
    ini.LoadDecimalSeparator(1010);
    EXPECT_EQ(rtl::formatSettings().decimalSeparator, QLatin1Char(','));
    ini.LoadDateFormat(1010);
    EXPECT_EQ(rtl::formatSettings().shortDateFormat, QStringLiteral("dd.mm.yyyy"));
    rtl::formatSettings() = saved;

    // With the connection closed the readers return the caller's default instead of throwing,
    // unlike writes, whose errors reach the caller.
    module->MainBase().Close();
    EXPECT_EQ(ini.ReadString(QStringLiteral("General"), QStringLiteral("DEFINE"), QStringLiteral("closed")),
              QStringLiteral("closed"));
    EXPECT_EQ(ini.GetOptInteger(1010, 0, QString(), QStringLiteral("General"), QStringLiteral("cdClient"), 3), 3);
}

TEST(SettingTextTest, SignDefAndDecimalMarks)
{
    // The leading number is the code. The text runs to the closing quote, or to the next blank
    // when unquoted, so "5 Директор Иванов" gives 5 and "Директор". A missing text is accepted, as
    // is an empty string, which gives 0; a value that starts with a letter is refused.
    const struct
    {
        const char *value;
        int code;
        const char *text;
        bool ok;
    } cases[] = {
        {"7 \"Главный бухгалтер\"", 7, "Главный бухгалтер", true},
        {"  12   'Кассир' rest", 12, "Кассир", true},
        {"5 Директор Иванов", 5, "Директор", true},
        {"9", 9, "", true},
        {"", 0, "", true},
        {"x \"A\"", 0, "", false},
    };
    for (const auto &c : cases) {
        // Starts at -1, so the 0 expected for an empty string must have been written by the
        // parser.
        int code = -1;
        QString text;
        EXPECT_EQ(shell::parseSignDef(QString::fromUtf8(c.value), code, text), c.ok) << c.value;
        // On a refusal only the result is checked; callers should not rely on the code or the text
        // then.
        if (c.ok) {
            EXPECT_EQ(code, c.code) << c.value;
            EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.value;
        }
    }

    const QChar saved = rtl::formatSettings().decimalSeparator;
    rtl::formatSettings().decimalSeparator = QLatin1Char(',');
    // A point becomes the current separator, text that already has it stays as it is, and a whole
    // number gains none.
    EXPECT_EQ(shell::NormalizeDecimalSeparator(QStringLiteral("1.5")), QStringLiteral("1,5"));
    EXPECT_EQ(shell::NormalizeDecimalSeparator(QStringLiteral("1,5")), QStringLiteral("1,5"));
    EXPECT_EQ(shell::NormalizeDecimalSeparator(QStringLiteral("15")), QStringLiteral("15"));
    rtl::formatSettings().decimalSeparator = saved;
}

} // namespace
