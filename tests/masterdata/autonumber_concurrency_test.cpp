// The firm's automatic document numbers under two sessions saving
// unnumbered invoices of one firm and type at once, on two connections of the
// embedded engine to a fresh demo database: the second is told in Russian to
// repeat the save, and the repeat takes the next number.
#include "platform/data/connection.h"
#include "platform/data/error.h"
#include "platform/data/transaction.h"
#include "tests/support/database_test.h"
#include "tests/support/demo_session.h"

#include <QDate>

#include <gtest/gtest.h>

#include <optional>

namespace {

constexpr int kFirm = 1010;        // ООО «Ромашка»: this year's counters for types 1 and 2
constexpr int kSubdivision = 1020; // numbers by its firm's counter

class AutoNumberConcurrencyTest : public support::FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        for (auto *db : {&m_first, &m_second}) {
            data::ConnectionParams p;
            p.database = databasePath();
            db->setParams(p);
            db->Open();
        }
    }

    // An outgoing invoice without a number, inside the connection's open
    // transaction; its key.
    int insert(data::Connection &db, int firm)
    {
        const int key = ++m_lastDocument;
        db.ExecSQL(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, cdSignState, cdClientSelf, cdClient, "
                                  "DocDate) values (%1, 2, 10, %2, 4001, 'NOW')")
                       .arg(key)
                       .arg(firm));
        return key;
    }

    std::optional<data::Error> tryInsert(data::Connection &db, int firm)
    {
        try {
            insert(db, firm);
        } catch (const data::Error &e) {
            return e;
        }
        return std::nullopt;
    }

    int counter()
    {
        return support::selectOne(m_first,
                                  QStringLiteral("select NUMBER from DOCUM_AUTONUMBERS where CDCLIENT = %1 and "
                                                 "CDSIGNDOCUM = 2 and START_YEAR = %2")
                                      .arg(kFirm)
                                      .arg(QDate::currentDate().year()))
            .toInt();
    }

    data::Connection m_first;
    data::Connection m_second;
    int m_lastDocument = 991000;
};

TEST_F(AutoNumberConcurrencyTest, ASecondSessionTakingTheSameCounterIsToldToRepeatAndTheRepeatIsNumbered)
{
    for (const int secondFirm : {kFirm, kSubdivision}) {
        SCOPED_TRACE(secondFirm);
        const int before = counter();
        int repeated = 0;
        {
            data::Transaction first(m_first);
            insert(m_first, kFirm);
            data::Transaction second(m_second);
            const std::optional<data::Error> error = tryInsert(m_second, secondFirm);
            ASSERT_TRUE(error.has_value()) << "the second session must not take the same number";
            EXPECT_EQ(error->exceptionName().trimmed().toStdString(), "E_DOCUM_NUMBER_BUSY") << error->what();
            EXPECT_TRUE(error->message().contains(QStringLiteral("сейчас берёт другой пользователь"))) << error->what();
            EXPECT_TRUE(error->message().contains(QStringLiteral("ООО «Ромашка»"))) << error->what();
            EXPECT_TRUE(error->message().contains(QStringLiteral("Повторите сохранение: введённые данные не потеряны")))
                << error->what();
            second.rollback();
            first.commit();
        }
        {
            data::Transaction again(m_second);
            repeated = insert(m_second, secondFirm);
            again.commit();
        }
        EXPECT_EQ(counter(), before + 2);
        const QString number =
            support::selectOne(m_first,
                               QStringLiteral("select DocNumber from DocumRef where cdDocum = %1").arg(repeated))
                .toString();
        EXPECT_TRUE(number.endsWith(QString::number(before + 2))) << number.toStdString();
    }
}

} // namespace
