/*
 * Drives the tab of the client card that keeps the people who sign a firm's printed forms. Tests
 * go through open, which logs in, builds the card and hands back the tab; they then work its
 * toggles, grids and rows query as a user would. Edits stay in RepPersonQ until the form saves, so
 * results are checked both there and in the database through signatory and count. The
 * administrator may edit rows shared by all users, while the cashier is held to personal rows, by
 * the tab and by the stored procedures alike.
 */
#include "controls/kiv_date_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "masterdata/client_o_new.h"
#include "masterdata/client_o_new_form.h"
#include "masterdata/client_report_persons.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/rtl/date_time.h"
#include "tests/views/logged_in_test.h"

#include <QDate>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using masterdata::TClientONew;
using masterdata::TClientONewForm;
using masterdata::TClientReportPersons;

// The SQL texts below spell 1010 out again, so a change here must be made there too.
constexpr int kRomashka = 1010;
constexpr int kPaymentOrderReport = 3; // the catalogue's payment order

class ClientReportPersonsTest : public viewstest::LoggedInTest
{
protected:
    void SetUp() override { masterdata::RegisterClientCard(); }
    void TearDown() override
    {
        // The card goes first, while the session it was opened in still exists.
        m_view.reset();
        logOut();
    }

    // The returned tab belongs to the form, and the form to m_view, so the reference is good only
    // until m_view is reset.
    TClientReportPersons &open(const User &user, int key)
    {
        logIn(user);
        m_view = views::TView::make<TClientONew>(QStringLiteral("ID=%1").arg(key), 0, 0);
        EXPECT_TRUE(m_view->CreateForm(false));
        m_form = dynamic_cast<TClientONewForm *>(m_view->Form());
        return *m_form->Persons;
    }

    // Gives "role:person" for each row in query order, so comparisons also check the sorting. The
    // walk leaves the cursor at the end; callers must Locate before editing a row.
    static QStringList names(controls::TKivQuery &q)
    {
        QStringList out;
        for (q.First(); !q.Eof(); q.Next())
            out << q.FieldByName(QStringLiteral("ROLE"))->AsString() + QLatin1Char(':')
                       + q.FieldByName(QStringLiteral("SOTR"))->AsString();
        return out;
    }

    // Post only puts the row into the query's pending changes. REPORTPERSON gets it when the form
    // saves.
    static void addPerson(controls::TKivQuery &q, int role, int client, const QString &post)
    {
        q.Append();
        q.FieldByName(QStringLiteral("CDROLE"))->setValue(role);
        q.FieldByName(QStringLiteral("CDCLIENT"))->setValue(client);
        q.FieldByName(QStringLiteral("DOLGNOST"))->setValue(post);
        q.Post();
    }

    // The first signatory the printed forms get for a report and role.
    QString signatory(int report, int role)
    {
        // Report 3 and role 2 become the key '3-2'. Only the first row counts, so the procedure's
        // own ordering decides between a report's person and a shared one.
        return selectOne(QStringLiteral("select first 1 Client from REPORTPERSON_DATE_GET_LIST(%1, '%2-%3', '')")
                             .arg(kRomashka)
                             .arg(report)
                             .arg(role))
            .toString()
            .trimmed();
    }

    int count(const QString &sql) { return selectOne(sql).toInt(); }

    views::ViewPtr<TClientONew> m_view;
    // Borrowed from m_view, not owned.
    TClientONewForm *m_form = nullptr;
};

// Follows role 3 of one report through its life: the shared person signs at first, then the added
// Петров, then Иванов after the edit, and the shared person again once the row is deleted.
TEST_F(ClientReportPersonsTest, AnAdministratorEditsTheRowsOfEveryUserForAllReportsOrOne)
{
    TClientReportPersons &p = open(kAdmin, kRomashka);
    ASSERT_NE(m_form->PageControl->indexOf(p.PersonTS), -1);
    EXPECT_EQ(p.UserLabel->text(), QStringLiteral("Пользователь: ") + QString::fromUtf8(kAdmin.name));
    // isVisibleTo asks about the button relative to its tab page, so the card need not be on
    // screen.
    EXPECT_TRUE(p.AllUsersBtn->isVisibleTo(p.PersonTS) && p.AllUsersBtn->isChecked());
    EXPECT_FALSE(p.CurrentUserLabel->isVisibleTo(p.PersonTS));
    EXPECT_TRUE(p.AllReportsBtn->isVisibleTo(p.PersonTS) && p.AllReportsBtn->isChecked());
    EXPECT_FALSE(p.RepNameGR->isVisibleTo(p.PersonTS));
    // The rows of every report valid at the period's end; a person named by
    // text alone keeps the text, a chosen employee shows by name.
    EXPECT_EQ(names(*p.RepPersonQ),
              (QStringList{"Руководитель:Ромашкин Иван Петрович", "Главный бухгалтер:Бухгалтерова Мария Ивановна",
                           "Разрешил:Кладовщиков Пётр Сергеевич", "Отпустил:Кладовщиков Пётр Сергеевич",
                           "Получил:Иванов Иван Иванович"}));

    // One report: the grid shows and the list follows its current row.
    p.AllReportsBtn->setChecked(false);
    EXPECT_TRUE(p.RepNameGR->isVisibleTo(p.PersonTS));
    ASSERT_TRUE(p.RepNameQ->Locate(QStringLiteral("CDREPORT"), kPaymentOrderReport));
    EXPECT_EQ(p.CurrentReport(), kPaymentOrderReport);
    EXPECT_TRUE(names(*p.RepPersonQ).isEmpty()); // no person of its own yet
    EXPECT_EQ(signatory(kPaymentOrderReport, 3), QStringLiteral("Кладовщиков Пётр Сергеевич"));

    addPerson(*p.RepPersonQ, 3, 4052, QStringLiteral("Кладовщик"));
    EXPECT_TRUE(m_form->IsModified());
    ASSERT_TRUE(m_form->Save());
    // CDUSER = 0 marks a row for every user. CLIENT must hold the name belonging to key 4052,
    // although addPerson set only the key.
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from REPORTPERSON where CDFIRM = 1010 and CDREPORT = 3 and "
                             "CDROLE = 3 and CDUSER = 0 and CDCLIENT = 4052 and CLIENT = 'Петров Пётр Петрович'")),
        1);
    // The report's own person comes before the one of every report.
    EXPECT_EQ(signatory(kPaymentOrderReport, 3), QStringLiteral("Петров Пётр Петрович"));

    ASSERT_TRUE(p.RepPersonQ->Locate(QStringLiteral("CDCLIENT"), 4052));
    p.RepPersonQ->Edit();
    p.RepPersonQ->FieldByName(QStringLiteral("CDCLIENT"))->setValue(4051);
    p.RepPersonQ->Post();
    ASSERT_TRUE(m_form->Save());
    EXPECT_EQ(signatory(kPaymentOrderReport, 3), QStringLiteral("Иванов Иван Иванович"));
    ASSERT_TRUE(p.RepPersonQ->Locate(QStringLiteral("CDCLIENT"), 4051));
    // Like the edits before it, the delete takes effect in the database only with the Save that
    // follows.
    p.RepPersonQ->Delete();
    ASSERT_TRUE(m_form->Save());
    EXPECT_EQ(signatory(kPaymentOrderReport, 3), QStringLiteral("Кладовщиков Пётр Сергеевич"));
}

// Checks the parameters handed to RepPersonQ: flDefault is 1 for the rows of every user and 0 for
// one's own, and cdReport is 0 while all reports are listed.
TEST_F(ClientReportPersonsTest, TheTogglesAndTheDateGiveTheListsInputs)
{
    TClientReportPersons &p = open(kAdmin, kRomashka);
    const auto param = [&p](const char *name) { return p.RepPersonQ->ParamByName(QLatin1String(name)).Value(); };
    EXPECT_EQ(param("cdFirm").toInt(), kRomashka);
    EXPECT_EQ(param("flDefault").toInt(), 1);
    EXPECT_EQ(param("cdReport").toInt(), 0);

    // The administrator's own rows of one report: the reports grid shows.
    p.AllUsersBtn->setChecked(false);
    EXPECT_EQ(param("flDefault").toInt(), 0);
    EXPECT_TRUE(p.CurrentUserLabel->isVisibleTo(p.PersonTS));
    ASSERT_TRUE(p.RepNameQ->Locate(QStringLiteral("CDREPORT"), kPaymentOrderReport));
    EXPECT_EQ(param("cdReport").toInt(), kPaymentOrderReport);

    // Before the demo's first appointment nobody signs.
    p.AllUsersBtn->setChecked(true);
    // The test calls Change itself, so the check does not depend on SetDate announcing the new
    // date.
    p.OnDateE->SetDate(rtl::toDate(QDate(2019, 12, 31)));
    p.OnDateE->Change();
    EXPECT_EQ(param("OnDate").toDate(), QDate(2019, 12, 31));
    EXPECT_TRUE(p.RepPersonQ->IsEmpty());
}

// No Save is called here. Checking the toggle moves cdReport from 3 to 0, and the new row must
// already be in the database by then or it would be lost with the old list.
TEST_F(ClientReportPersonsTest, PendingEditsAreSavedBeforeTheListMovesToAnotherReport)
{
    TClientReportPersons &p = open(kAdmin, kRomashka);
    p.AllReportsBtn->setChecked(false);
    ASSERT_TRUE(p.RepNameQ->Locate(QStringLiteral("CDREPORT"), kPaymentOrderReport));
    addPerson(*p.RepPersonQ, 6, 4052, QStringLiteral("Кладовщик"));
    p.AllReportsBtn->setChecked(true);
    EXPECT_FALSE(m_form->IsModified());
    EXPECT_EQ(signatory(kPaymentOrderReport, 6), QStringLiteral("Петров Пётр Петрович"));
    EXPECT_EQ(p.RepPersonQ->ParamByName(QStringLiteral("cdReport")).AsInteger(), 0);
}

TEST_F(ClientReportPersonsTest, AUserWithoutTheRightKeepsOwnRowsWhichTheFormsTakeFirst)
{
    TClientReportPersons &p = open(kCashier, kRomashka);
    EXPECT_FALSE(p.AllUsersBtn->isVisibleTo(p.PersonTS));
    EXPECT_FALSE(p.AllReportsBtn->isVisibleTo(p.PersonTS));
    EXPECT_TRUE(p.CurrentUserLabel->isVisibleTo(p.PersonTS));
    EXPECT_TRUE(p.RepNameGR->isVisibleTo(p.PersonTS));
    EXPECT_FALSE(p.ForAllUsers());
    ASSERT_TRUE(p.RepNameQ->Locate(QStringLiteral("CDREPORT"), kPaymentOrderReport));
    EXPECT_TRUE(names(*p.RepPersonQ).isEmpty()); // the shared row is not the cashier's
    addPerson(*p.RepPersonQ, 2, 1104, QStringLiteral("Кассир"));
    ASSERT_TRUE(m_form->Save());
    // addPerson does not set CDUSER, so the cashier's key in it shows that the row was filed under
    // the logged-in user.
    EXPECT_EQ(count(QStringLiteral("select count(*) from REPORTPERSON where CDUSER = 1104 and CDREPORT = 3")), 1);
    EXPECT_EQ(signatory(kPaymentOrderReport, 2), QStringLiteral("Кассирова Ольга Николаевна"));

    // The database holds the same line for any client: no rows of every
    // user, none of another user, and a delete by key stays in its firm.
    data::Connection &c = db();
    // Returns the error text of a statement, or an empty string when it ran. Checking the text
    // tells the expected refusal from an unrelated SQL error.
    const auto refused = [&](const QString &sql) {
        data::Query q(c);
        q.setSQL(sql);
        try {
            q.ExecSQL();
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    };
    EXPECT_TRUE(refused(QStringLiteral("execute procedure INSERT_REPORTPERSON ('ZOBRAN', 1010, 'today', null, 1104, "
                                       "0, 1, 'x', 1, null)"))
                    .contains(QStringLiteral("для всех пользователей")));
    EXPECT_TRUE(refused(QStringLiteral("execute procedure UPDATE_REPORTPERSON ('today', null, 1104, 0, 1, 'x', 1, "
                                       "null)"))
                    .contains(QStringLiteral("для всех пользователей")));
    EXPECT_TRUE(refused(QStringLiteral("execute procedure DELETE_REPORTPERSON (12, 1010)"))
                    .contains(QStringLiteral("другого пользователя")));
    // This delete raises no error, so only the row count can show that row 1, asked for under firm
    // 1011, was left alone.
    const int before = count(QStringLiteral("select count(*) from REPORTPERSON"));
    EXPECT_TRUE(refused(QStringLiteral("execute procedure DELETE_REPORTPERSON (1, 1011)")).isEmpty());
    EXPECT_EQ(count(QStringLiteral("select count(*) from REPORTPERSON")), before);
}

} // namespace
