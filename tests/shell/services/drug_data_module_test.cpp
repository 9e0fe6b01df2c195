// The data module's shared routines against the demo rows: rights, client
// and document look-ups, VAT, pay periods and the date limit.
#include "platform/rtl/date_time.h"
#include "platform/rtl/errors.h"
#include "platform/rtl/format_settings.h"
#include "shell/services/sql_utils.h"
#include "tests/shell/services/services_fixture.h"

#include <QDate>

namespace {

using servicestest::kAdmin;
using servicestest::kBuh;
using servicestest::kSklad;
using servicestest::ServicesTest;

using DataModuleTest = ServicesTest;

TEST_F(DataModuleTest, RightsAreTheCurrentUsersOwnByFirm)
{
    // The right to a firm depends on who is logged in: the storekeeper has 1020 but not 1010,
    // while the accountant has both firms.
    const struct
    {
        servicestest::DemoUser user;
        int firm;
        bool allowed;
    } cases[] = {
        {kBuh, 1010, true},    {kBuh, 1011, true},   {kSklad, 1020, true},
        {kSklad, 1010, false}, {kAdmin, 1020, true}, // cdOn 0 and the administrators
    };
    for (const auto &c : cases) {
        // The routines take no user and answer for the current login, so the login has to come
        // before each check.
        loginAs(c.user);
        EXPECT_EQ(shell::FirmAllowed(c.firm), c.allowed) << c.user.login << " " << c.firm;
        // FirmAllowed and HasFirmRight with right 1 must agree on each row, or a firm could be
        // offered in a chooser and then refused.
        EXPECT_EQ(shell::HasFirmRight(1, c.firm), c.allowed) << c.user.login << " " << c.firm;
    }
    // The firm chooser follows the database's rule: a right to a firm reaches
    // its subdivisions and warehouses (Цех фасовки, Бухгалтерия and Склад
    // «Центральный» of ООО «Ромашка»; Склад «Южный» of ООО «Василёк»), a
    // warehouse's its own (Участок приёмки), not those of another firm; a
    // date-limit right (90, held with the value 10) is no right to a firm.
    const struct
    {
        servicestest::DemoUser user;
        int firm;
        bool allowed;
    } reached[] = {
        {kBuh, 4032, true},    {kBuh, 1021, true},    {kBuh, 1020, true},   {kBuh, 1023, true},    {kBuh, 10, false},
        {kSklad, 4032, false}, {kSklad, 1021, false}, {kSklad, 4038, true}, {kSklad, 1011, false}, {kAdmin, 4032, true},
    };
    for (const auto &c : reached) {
        loginAs(c.user);
        EXPECT_EQ(shell::FirmAllowed(c.firm), c.allowed) << c.user.login << " " << c.firm;
        EXPECT_EQ(shell::HasFirmRight(1, c.firm), c.allowed)
            << "one rule for one kind: " << c.user.login << " " << c.firm;
    }
    // A right of one kind reaches as far: the payroll right (1003) the
    // accountant holds for both firms covers their warehouses and
    // departments; the storekeeper's work rights are no payroll right.
    const struct
    {
        servicestest::DemoUser user;
        int firm;
        bool allowed;
    } payroll[] = {
        {kBuh, 1010, true}, {kBuh, 1020, true},    {kBuh, 1021, true},    {kBuh, 1023, true},
        {kBuh, 4032, true}, {kSklad, 1020, false}, {kSklad, 1010, false}, {kAdmin, 1020, true},
    };
    // FirmAllowed is left out here because it takes no kind of right.
    for (const auto &c : payroll) {
        loginAs(c.user);
        EXPECT_EQ(shell::HasFirmRight(1003, c.firm), c.allowed) << c.user.login << " " << c.firm;
    }
    loginAs(kSklad);
    // HasRight names no firm: a right held for some firm is enough.
    EXPECT_TRUE(shell::HasRight(1));
    EXPECT_FALSE(shell::HasRight(90));
    // 1020 is a firm the storekeeper may work with, and right 90 is still refused there.
    EXPECT_FALSE(shell::HasFirmRight(90, 1020)) << "a right held for a firm is that right only";
    // The last argument decides whether a refusal is shown. Both calls return false, but only the
    // second adds a message.
    EXPECT_FALSE(shell::CheckFirmRight(1, 1010, false));
    EXPECT_TRUE(answerer.asked.isEmpty());
    EXPECT_FALSE(shell::CheckFirmRight(1, 1010, true));
    EXPECT_EQ(answerer.asked.size(), 1);
}

TEST_F(DataModuleTest, RightValueAndTheDateLimit)
{
    int value = -1;
    EXPECT_TRUE(shell::GetUserRightValue(90, value));
    EXPECT_EQ(value, 10);
    const QDate today = QDate::currentDate();
    // The limit counts back from the first of the current month, not from today. With the value
    // 10, a day in June gives 1 June less 10 days, which is 22 May.
    const double firstOfMonth = rtl::toDate(QDate(today.year(), today.month(), 1));

    // DateLimit changes its argument in place: a date before the limit is raised to it, and a
    // later one stays as it is.
    double early = firstOfMonth - 100;
    EXPECT_TRUE(module->DateLimit(early));
    EXPECT_DOUBLE_EQ(early, firstOfMonth - 10);
    double late = firstOfMonth + 1;
    module->DateLimit(late);
    EXPECT_DOUBLE_EQ(late, firstOfMonth + 1);

    loginAs(kSklad); // no row: the first of the month
    early = firstOfMonth - 100;
    // Checked before the call because an empty hook cannot be called. The hook has to apply the
    // same rule as the module's method.
    ASSERT_TRUE(shell::DateLimitHook);
    shell::DateLimitHook(early);
    EXPECT_DOUBLE_EQ(early, firstOfMonth);

    // A stored 0 and a missing row differ: 0 lifts the limit altogether, while no row leaves it at
    // the first of the month.
    loginAs(kAdmin); // value 0: no limit
    early = firstOfMonth - 100;
    module->DateLimit(early);
    EXPECT_DOUBLE_EQ(early, firstOfMonth - 100);
}

TEST_F(DataModuleTest, AlienDocumentsFollowTheSwitchAndAnUnreadableOneForbids)
{
    EXPECT_TRUE(shell::CanChangeAlienDocums());
    // The value 1 forbids changes to other users' documents, except for administrators. A
    // generator's value is not bound to a transaction, so the running session sees it at once.
    asOwner(QStringLiteral("set generator OPT_CHG_ALIEN_DOCUM to 1"));
    EXPECT_FALSE(shell::CanChangeAlienDocums());
    loginAs(kAdmin);
    EXPECT_TRUE(shell::CanChangeAlienDocums());
    // The protected setting of every firm turns it on as well.
    asOwner(QStringLiteral("set generator OPT_CHG_ALIEN_DOCUM to 0"));
    loginAs(kBuh);
    EXPECT_TRUE(shell::CanChangeAlienDocums());
    // The generator is back at 0 here, so the setting alone forbids. Either of the two is enough.
    asOwner(QStringLiteral("execute procedure set_opt_keyval('ZOBRAN', 1004, 0, '', '', '', 0, '', 0, 'Rights', "
                           "'OPT_CHG_ALIEN_DOCUM', '1')"));
    EXPECT_FALSE(shell::CanChangeAlienDocums());
    // An unreadable switch counts as forbidding, whereas the settings readers fall back to a
    // default given by the caller.
    module->MainBase().Close(); // the switch cannot be read
    EXPECT_FALSE(shell::CanChangeAlienDocums());
}

TEST_F(DataModuleTest, ClientLookUps)
{
    QString name;
    int sign = -1;
    int parent = -1;
    ASSERT_TRUE(shell::GetClientInfo(1004, name, sign, parent));
    EXPECT_FALSE(name.isEmpty());
    shell::LoadOwnFirmName();
    EXPECT_EQ(shell::OwnFirmName, name);
    EXPECT_FALSE(shell::GetClientInfo(999999, name, sign, parent));

    int cdParent = 0;
    QString parentName;
    // The result is false, yet the outputs are filled with the client itself, so a caller may use
    // them as the top of the chain.
    EXPECT_FALSE(shell::GetParentClient(1004, cdParent, parentName)) << "the own organisation has no parent";
    EXPECT_EQ(cdParent, 1004);
    EXPECT_EQ(parentName, name);

    // The row read at the end of this test holds cdPriceNum 2 for the same client, so this result
    // is not the raw column and the two must not be interchanged.
    EXPECT_EQ(shell::GetClientPriceNum(1030), 1);
    EXPECT_EQ(shell::GetClientPriceNum(1031), 0);
    EXPECT_EQ(shell::GetClientPriceNum(1004), 0);
    EXPECT_DOUBLE_EQ(shell::GetClientDiscountPercent(1030), 5);
    EXPECT_DOUBLE_EQ(shell::GetClientRetailPercent(1031), 25);

    QString group;
    EXPECT_TRUE(shell::ReadClientGroupName(1, group));
    EXPECT_EQ(group, QStringLiteral("Покупатели"));
    EXPECT_FALSE(shell::ReadClientGroupName(777, group));

    // Each column becomes one NAME=value line. The names come back in upper case, as the database
    // folds unquoted identifiers, so look-ups in the list must use that form.
    QStringList row;
    shell::FillStringsFromRow(QStringLiteral("select cdClient, cdPriceNum from ClientDetailRef where cdClient = 1030"),
                              row);
    EXPECT_EQ(row, (QStringList{QStringLiteral("CDCLIENT=1030"), QStringLiteral("CDPRICENUM=2")}));
}

TEST_F(DataModuleTest, ChildDocumentsByState)
{
    asOwner(QStringLiteral("insert into documref (cddocum, cdsigndocum) values (1, 1)"));
    // The child of document 1 has sign 28 and state 3; the checks below vary one of these at a
    // time.
    asOwner(
        QStringLiteral("insert into documref (cddocum, cddocumparent, cdsigndocum, cdsignstate) values (2, 1, 28, 3)"));
    EXPECT_TRUE(shell::HasChildDocum(1, 28));
    EXPECT_FALSE(shell::HasChildDocum(1, 29));
    EXPECT_FALSE(shell::HasChildDocum(0, 28));
    // The first list holds the states wanted and the second those excluded. Zeros in them are
    // skipped, so two lists of only zeros restrict nothing, and {3, 0, 5} matches state 3.
    EXPECT_TRUE(shell::HasChildDocumInStates(1, 28, {0}, {0}));
    EXPECT_TRUE(shell::HasChildDocumInStates(1, 28, {3, 0, 5}, {}));
    EXPECT_FALSE(shell::HasChildDocumInStates(1, 28, {4}, {}));
    // An empty first list accepts any state, but the child's state 3 is excluded by the second.
    EXPECT_FALSE(shell::HasChildDocumInStates(1, 28, {}, {3}));
    int cdParent = -1;
    int sign = -1;
    shell::GetParentDocum(2, cdParent, sign);
    EXPECT_EQ(cdParent, 1);
    EXPECT_EQ(sign, 1);
    EXPECT_EQ(shell::GetSignDocum(2), 28);

    // A declined question must leave the document in place; its sign is read again to prove it.
    answerer.answer = ui::Button::No;
    EXPECT_FALSE(shell::DeleteDocum(2, true, nullptr));
    EXPECT_EQ(shell::GetSignDocum(2), 28);
    answerer.answer = ui::Button::Yes;
    EXPECT_TRUE(shell::DeleteDocum(2, true, nullptr));
    // GetSignDocum gives 0 for a document that does not exist.
    EXPECT_EQ(shell::GetSignDocum(2), 0);
}

TEST_F(DataModuleTest, VatRateAndText)
{
    // The settings must be open first, since one of the rates below is read from them.
    openIni();
    // Both parties have parent 1004 and the last argument is true, which gives 0 before any rate
    // is looked up from the setting.
    EXPECT_DOUBLE_EQ(shell::GetNDSRate(1030, 1010, 1004, 1004, QVariant(), -1, rtl::toDate(QDate(2026, 1, 1)), true), 0)
        << "firms of one parent trade without VAT";
    EXPECT_DOUBLE_EQ(shell::GetNDSRate(1005, 1010, 0, 0, QVariant(), -1, rtl::toDate(QDate(2026, 1, 1)), false), 20)
        << "from the setting";
    // A rate passed in the variant takes the place of the setting's 20. In the next call the
    // argument after it is 0 instead of -1, and that forces the result to 0 even with 10 passed.
    EXPECT_DOUBLE_EQ(shell::GetNDSRate(1030, 1010, 0, 0, QVariant(10.0), -1, 0, false), 10);
    EXPECT_DOUBLE_EQ(shell::GetNDSRate(1030, 1010, 0, 0, QVariant(10.0), 0, 0, false), 0);
    // Zero means no value here and not the smallest one, so 5 and 0 give 5, while 5 and 3 give 3.
    EXPECT_DOUBLE_EQ(shell::MinNonZero(5, 0), 5);
    EXPECT_DOUBLE_EQ(shell::MinNonZero(5, 3), 3);

    const QChar saved = rtl::formatSettings().decimalSeparator;
    rtl::formatSettings().decimalSeparator = QLatin1Char(',');
    data::Query q(module->MainBase());
    // A rate of 0 drops the percentage but keeps the sum, and a sum of 0 gives no text at all. The
    // amount 1234.5 is split into 1234 roubles and 50 kopecks.
    const std::pair<const char *, const char *> cases[] = {
        {"select cast(20 as double precision) as NDS_P, cast(1234.5 as double precision) as NDS from jobs_empty",
         "В т.ч. НДС 20% 1234 руб. 50 коп."},
        {"select cast(0 as double precision) as NDS_P, cast(1234.5 as double precision) as NDS from jobs_empty",
         "В т.ч. НДС 1234 руб. 50 коп."},
        {"select cast(0 as double precision) as NDS_P, cast(0 as double precision) as NDS from jobs_empty", ""},
    };
    for (const auto &[sql, expected] : cases) {
        q.Close();
        q.setSQL(QString::fromLatin1(sql));
        q.Open();
        // Starts non-empty, so the last case proves that NDSText clears the text.
        QString text = QStringLiteral("x");
        shell::NDSText(q, text);
        EXPECT_EQ(text, QString::fromUtf8(expected));
    }
    rtl::formatSettings().decimalSeparator = saved;
}

TEST_F(DataModuleTest, PayPeriodsAndTheirErrors)
{
    asOwner(
        QStringLiteral("insert into periodref (cdperiod, fromdate, todate) values (7, '2091-01-01', '2091-01-31')"));
    EXPECT_EQ(shell::GetPayPeriod(rtl::toDate(QDate(2091, 1, 15))), 7);
    // Caught by hand because the wording is checked as well as the throw; the failure below is
    // reached only if a code was returned.
    try {
        (void)shell::GetPayPeriod(rtl::toDate(QDate(2095, 1, 15)));
        ADD_FAILURE() << "no period";
    } catch (const std::exception &e) {
        EXPECT_STREQ(e.what(), "Код периода не определен.");
    }
    QString text;
    shell::GetPeriodText(7, text);
    EXPECT_EQ(text, QStringLiteral("с 01.01.2091 по 31.01.2091"));
    // An unknown period throws rather than leaving the earlier text to be taken for its own.
    EXPECT_THROW(shell::GetPeriodText(8, text), std::exception);
}

} // namespace

namespace {

TEST_F(DataModuleTest, CardNumberComesFromTheTrackThatFitsTheMask)
{
    openIni();
    auto set = [&](const char *key, const char *value) {
        setShared(QStringLiteral("DiscountCardReader"), QString::fromLatin1(key), QString::fromLatin1(value));
    };
    // The demo sets a reader's mask; the case starts without one.
    set("CARDMASK", "");
    // The old number must be cleared when nothing fits, or the previous card would be taken for
    // the new one.
    QString number = QStringLiteral("old");
    shell::ExtractCardNumber(QStringLiteral(";1234567?"), number);
    EXPECT_TRUE(number.isEmpty()) << "no mask: nothing fits";

    set("CARDMASK", ";???????E");
    set("CardNumDiapazon", "2...4");
    shell::StoreVars->SetcdClientSelf(1010);
    // Each question mark in the mask stands for one character, the others for themselves. The
    // range "2...4" means from position 2, four characters: in ";1234567E" that is "1234", not the
    // three characters at positions 2 to 4.
    shell::ExtractCardNumber(QStringLiteral(";1234567E"), number);
    EXPECT_EQ(number, QStringLiteral("1234"));
    shell::ExtractCardNumber(QStringLiteral(";1234567"), number);
    EXPECT_TRUE(number.isEmpty()) << "a track one character short";

    set("CardNumDiapazon", "2-4");
    // Without the three dots the range does not split into two numbers, and the conversion error
    // reaches the caller.
    EXPECT_THROW(shell::ExtractCardNumber(QStringLiteral(";1234567E"), number), rtl::ConvertError);
}

} // namespace

namespace {

TEST_F(DataModuleTest, DeletingFromAListMovesToTheNeighbour)
{
    for (int id : {1, 2, 3})
        asOwner(QStringLiteral("insert into documref (cddocum, cdsigndocum) values (%1, 1)").arg(id));
    data::Query list(module->MainBase());
    // Only this test's rows: the demo database holds documents of its own.
    list.setSQL(QStringLiteral("select cdDocum from DocumRef where cdDocum in (1, 2, 3) order by cdDocum"));
    list.Open();
    // Puts the list on the row to be deleted, so that the move to a neighbour can be seen.
    list.Locate(QStringLiteral("cdDocum"), 2);
    // Given the list, DeleteDocum also brings it up to date: the row is gone from it and the
    // cursor stands on 3, the next one.
    EXPECT_TRUE(shell::DeleteDocum(2, false, &list));
    EXPECT_EQ(list.RecordCount(), 2);
    EXPECT_EQ(list.FieldByName(QStringLiteral("cdDocum"))->AsInteger(), 3);
    list.Last();
    EXPECT_TRUE(shell::DeleteDocum(3, false, &list));
    EXPECT_EQ(list.FieldByName(QStringLiteral("cdDocum"))->AsInteger(), 1) << "the last row goes back one";
}

} // namespace
