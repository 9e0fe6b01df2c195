// The contact journal's tables on a fresh demo database: the two sides of a
// contact's people, follow-ups outliving the contact they follow, their
// captions, and the firm's right over its contacts.
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/data/transaction.h"
#include "tests/support/database_test.h"
#include "tests/support/demo_session.h"

#include <QDate>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Each test gets its own fixture object and so its own m_db. Reads go through rows(), while writes
// are committed in a transaction of the test's own before the next read.
class ContactsDbTest : public support::FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        data::ConnectionParams p;
        p.database = databasePath();
        m_db.setParams(p);
        m_db.Open();
    }

    // Returns the first column of each row as trimmed text, so a query that needs several values
    // must join them into one expression. The transaction is not committed here, which makes this
    // a helper for reading only.
    QStringList rows(const QString &sql)
    {
        data::Transaction tr(m_db);
        data::Query q(m_db);
        q.setSQL(sql);
        QStringList out;
        for (q.Open(); !q.Eof(); q.Next())
            out << q.Fields(0)->AsString().trimmed();
        return out;
    }

    data::Connection m_db;
};

TEST_F(ContactsDbTest, EachSideListsItsOwnPeopleWithTheirPosts)
{
    // The last argument of the procedure picks the side of contact 2: 0 gives the people with
    // posts, 1 those of the other party, who have none here.
    const auto side = [this](int s) {
        // In SQL a null joined to text gives null, so without coalesce a person with no post would
        // lose the name too. With it the row reads "Зайцев Андрей Олегович/".
        return rows(QStringLiteral("select CLIENT || '/' || coalesce(RELATION, '') from "
                                   "SELECT_CONTACTCLIENTLIST(2, 1010, 4008, %1)")
                        .arg(s));
    };
    // Comparing string lists checks the order as well, and the select has no "order by", so the
    // order the procedure returns is part of the check.
    EXPECT_EQ(side(0), (QStringList{"Иванов Иван Иванович/Менеджер", "Петров Пётр Петрович/Водитель"}));
    EXPECT_EQ(side(1), (QStringList{"Зайцев Андрей Олегович/", "Лебедева Ольга Петровна/"}));
}

TEST_F(ContactsDbTest, FollowUpsAreCaptionedByDateTypeAndPurposeAndOutliveTheirContact)
{
    // The tables are joined through "where", so a follow-up whose type or purpose is missing from
    // its reference table would drop out of the list and fail the comparison.
    const QString captions =
        QStringLiteral("Select DateTimeFormat (C.Date_Plan, 'dd.mm.yyyy') || ' ' || T.ContactType || '/' || "
                       "W.ContactWhat From Contacts C, ContacTypeRef T, ContactWhatRef W Where C.cdContactsParent = 1 "
                       "and T.cdContactType = C.cdContactType and W.cdContactWhat = C.cdContactWhat_Plan "
                       "order by C.cdContacts");
    // Qt writes months as MM, since mm means minutes there; the SQL pattern above uses mm for the
    // same part.
    const QString format = QStringLiteral("dd.MM.yyyy");
    // The demo follow-ups are planned 7 and 14 days from today, so the expected captions are
    // worked out from the current date.
    EXPECT_EQ(rows(captions),
              (QStringList{
                  QDate::currentDate().addDays(7).toString(format) + QStringLiteral(" Встреча/Согласование цены"),
                  QDate::currentDate().addDays(14).toString(format) + QStringLiteral(" Звонок/Предложение поставки")}));
    {
        // The inner block ends this transaction before rows() starts another one on the same
        // connection.
        data::Transaction tr(m_db);
        m_db.ExecSQL(QStringLiteral("delete from CONTACTS where CDCONTACTS = 1"));
        tr.commit();
    }
    EXPECT_EQ(rows(QStringLiteral("select count(*) from CONTACTCLIENTLIST where CDCONTACTS = 1")),
              QStringList{QStringLiteral("0")});
    // The follow-ups stay with parent 0, not null: a null parent would turn the whole joined text
    // into null.
    EXPECT_EQ(rows(QStringLiteral("select CDCONTACTS || ':' || CDCONTACTSPARENT from CONTACTS where CDCONTACTS in "
                                  "(4, 5) order by 1")),
              (QStringList{"4:0", "5:0"}));
}

TEST_F(ContactsDbTest, MergingClientsMovesTheirContactsAndPeople)
{
    {
        data::Transaction tr(m_db);
        // The first client is merged into the second: the contacts of 4001 are looked for under
        // 4002 below, the people rows of 4072 under 4073.
        m_db.ExecSQL(QStringLiteral("execute procedure UNION_CLIENTS(4001, 4002)"));
        m_db.ExecSQL(QStringLiteral("execute procedure UNION_CLIENTS(4072, 4073)"));
        tr.commit();
    }
    // The inner select sorts the keys before list() joins them, so the result can be compared as
    // one string.
    EXPECT_EQ(rows(QStringLiteral("select list(CDCONTACTS, ',') from (select CDCONTACTS from CONTACTS where "
                                  "CDCLIENT = 4002 order by CDCONTACTS)")),
              QStringList{QStringLiteral("1,4,5")});
    // Two rows for 4073 are expected on contact 2: the merge does not fold a person's rows into
    // one.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from CONTACTCLIENTLIST where CDCONTACTS = 2 and CDCLIENTFIO = "
                                  "4073")),
              QStringList{QStringLiteral("2")});
}

TEST_F(ContactsDbTest, AContactOfAFirmWithoutARightIsRefused)
{
    data::Connection storekeeper;
    support::openAsUser(storekeeper, databasePath(), QStringLiteral("ZIR_SKLAD"), QStringLiteral("кладовщик"));
    // Gives the error text of a refused statement, or an empty string when it was accepted.
    // Nothing is committed either way.
    const auto refusal = [&](const QString &sql) {
        data::Transaction tr(storekeeper);
        try {
            storekeeper.ExecSQL(sql);
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    };
    EXPECT_TRUE(refusal(QStringLiteral("insert into CONTACTS (CDCONTACTS, CDCLIENTSELF, CDCLIENT) values (9001, 1010, "
                                       "4001)"))
                    .contains(QStringLiteral("Нет прав на фирму «ООО «Ромашка»»")));
    // This statement names no firm, so the right has to be checked through the contact that the
    // row belongs to.
    EXPECT_TRUE(refusal(QStringLiteral("update CONTACTCLIENTLIST set CDSIGNCCL = 1 where CDCONTACTCLIENTLIST = 1"))
                    .contains(QStringLiteral("Нет прав на фирму «ООО «Ромашка»»")));
    // The storekeeper's own warehouse holds contacts of its own.
    EXPECT_TRUE(refusal(QStringLiteral("insert into CONTACTS (CDCONTACTS, CDCLIENTSELF, CDCLIENT) values (9002, 1020, "
                                       "4001)"))
                    .isEmpty());
}

} // namespace
