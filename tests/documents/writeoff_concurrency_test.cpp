// Two sessions writing off the same incoming line at once, on two
// connections of the embedded engine to a fresh demo database: the later
// one meets the first one's unsaved change of the line's rest, is told so in
// Russian and loses nothing by repeating once the first has saved.
#include "platform/data/connection.h"
#include "platform/data/error.h"
#include "platform/data/query.h"
#include "platform/data/transaction.h"
#include "tests/support/database_test.h"
#include "tests/support/demo_session.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

constexpr int kItem = 10003; // no stock of firm 1010 in the demo
constexpr int kIncoming = 990100;
constexpr int kSale = 990200;

class WriteOffConcurrencyTest : public support::FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        // One incoming line of 10 pieces, the only stock there is.
        support::runAsOwner(databasePath(),
                            QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, cdSignState, cdClientSelf, "
                                           "cdClient, DocDate, DocNumber) values (%1, 1, 60, 1010, 1030, "
                                           "cast('TODAY' as date) - 3, 'WC-1')")
                                .arg(kIncoming));
        support::runAsOwner(databasePath(), QStringLiteral("insert into MoveList (cdDocum, cdMain, HowManyVisible, "
                                                           "PriceVisible, SummaVisible) values (%1, %2, 10, 10, 100)")
                                                .arg(kIncoming)
                                                .arg(kItem));
        for (auto *db : {&m_first, &m_second}) {
            data::ConnectionParams p;
            p.database = databasePath();
            db->setParams(p);
            db->Open();
        }
    }

    // A shipped outgoing invoice of the item, inside the open transaction.
    std::optional<data::Error> trySell(data::Connection &db, int key, int quantity)
    {
        try {
            db.ExecSQL(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, cdSignState, cdClientSelf, "
                                      "cdClient, DocDate, DocNumber) values (%1, 2, 80, 1010, 1030, 'TODAY', 'WC-%1')")
                           .arg(key));
            db.ExecSQL(QStringLiteral("insert into MoveList (cdDocum, cdMain, HowManyVisible, PriceVisible, "
                                      "SummaVisible) values (%1, %2, %3, 15, %3 * 15)")
                           .arg(key)
                           .arg(kItem)
                           .arg(quantity));
        } catch (const data::Error &e) {
            return e;
        }
        return std::nullopt;
    }

    double value(const QString &sql) { return support::selectOne(m_first, sql).toDouble(); }

    data::Connection m_first;
    data::Connection m_second;
};

TEST_F(WriteOffConcurrencyTest, ASaleMeetingAnotherSessionsChangeOfItsSourceIsToldToRepeatAndLosesNothing)
{
    const struct
    {
        const char *what;
        const char *firstChange; // run by the first session before the second sells
        const char *exception;
        const char *text;
    } cases[] = {
        // The stock figures of the goods meet first: their own message.
        {"another sale of the same goods", "sale", "E_STOCK_BUSY",
         "сейчас записывает другой пользователь, сохраняющий тот же товар"},
        // Only the incoming line's rest is shared.
        {"the incoming line being corrected", "update MoveList set Comment = 'исправлено' where cdDocum = %1",
         "E_WRITEOFF_BUSY", "сейчас списывает другой пользователь, сохраняющий расход того же товара"},
    };
    int key = kSale;
    double sold = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        {
            data::Transaction first(m_first);
            if (QLatin1String(c.firstChange) == QLatin1String("sale")) {
                ASSERT_FALSE(trySell(m_first, ++key, 4).has_value());
                sold += 4;
            } else {
                m_first.ExecSQL(QString::fromUtf8(c.firstChange).arg(kIncoming));
            }
            data::Transaction second(m_second);
            const std::optional<data::Error> error = trySell(m_second, key + 1, 3);
            ASSERT_TRUE(error.has_value()) << "the sale must not write past the other session's change";
            EXPECT_EQ(error->exceptionName().trimmed().toStdString(), c.exception) << error->what();
            EXPECT_TRUE(error->message().contains(QString::fromUtf8(c.text))) << error->what();
            EXPECT_TRUE(error->message().contains(QStringLiteral("Повторите сохранение: введённые данные не потеряны")))
                << error->what();
            second.rollback();
            first.commit();
        }
        {
            data::Transaction again(m_second);
            ASSERT_FALSE(trySell(m_second, ++key, 3).has_value());
            again.commit();
            sold += 3;
        }
        EXPECT_DOUBLE_EQ(value(QStringLiteral("select Rest from MoveList where cdDocum = %1").arg(kIncoming)),
                         10 - sold);
    }
}

} // namespace
