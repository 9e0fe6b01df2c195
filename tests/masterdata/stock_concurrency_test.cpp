// The stock figures under two sessions saving invoices at once, on two
// connections of the embedded engine to a fresh demo database: a session
// that meets another's unsaved change of the same goods and firm is told so
// in Russian and loses nothing by repeating; firms that share goods do not
// wait on each other; every reader of the all-firms figures sums the firms.
#include "platform/data/connection.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/transaction.h"
#include "tests/support/database_test.h"
#include "tests/support/demo_session.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

constexpr int kGoods = 10001;    // demo goods with rows for some firms already
constexpr int kNewGoods = 99001; // made by the test: no figures row anywhere yet

class StockConcurrencyTest : public support::FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        support::runAsOwner(databasePath(),
                            QStringLiteral("insert into MainRef (cdMain, Obozn, cdSign, cdSignSub, cdMsh) "
                                           "select %1, 'Тестовый товар', cdSign, cdSignSub, cdMsh from MainRef "
                                           "where cdMain = %2")
                                .arg(kNewGoods)
                                .arg(kGoods));
        for (auto *db : {&m_first, &m_second}) {
            data::ConnectionParams p;
            p.database = databasePath();
            db->setParams(p);
            db->Open();
        }
    }

    // An incoming invoice posted for a firm with one line of goods, inside
    // the connection's open transaction.
    void save(data::Connection &db, int firm, int goods, int quantity)
    {
        const int key = ++m_lastDocument;
        // Numbered, so the firm's automatic numbering (one counter row a
        // firm and type) is not what the two sessions meet on.
        db.ExecSQL(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, cdSignState, cdClientSelf, cdClient, "
                                  "DocDate, DocNumber) values (%1, 1, 60, %2, 1030, 'NOW', 'SC-%1')")
                       .arg(key)
                       .arg(firm));
        db.ExecSQL(QStringLiteral("insert into MoveList (cdDocum, cdMain, HowMany, Price, Summa) "
                                  "values (%1, %2, %3, 10, %3 * 10)")
                       .arg(key)
                       .arg(goods)
                       .arg(quantity));
    }

    // The error of a save, none when it went through.
    std::optional<data::Error> trySave(data::Connection &db, int firm, int goods, int quantity)
    {
        try {
            save(db, firm, goods, quantity);
        } catch (const data::Error &e) {
            return e;
        }
        return std::nullopt;
    }

    double value(const QString &sql) { return support::selectOne(m_first, sql).toDouble(); }

    double postedLines(int goods, const QString &firmCondition)
    {
        return value(QStringLiteral("select coalesce(sum(L.HowMany), 0) from MoveList L join DocumRef D on "
                                    "D.cdDocum = L.cdDocum where L.cdMain = %1 and D.cdSignDocum = 1 and "
                                    "D.cdSignState = 60 and %2")
                         .arg(goods)
                         .arg(firmCondition));
    }

    double firmRest(int goods, int firm)
    {
        return value(QStringLiteral("select HowManyRest from MoveListHowMany where cdMain = %1 and cdClientSelf = %2 "
                                    "and cdManufacturer = 0")
                         .arg(goods)
                         .arg(firm));
    }

    data::Connection m_first;
    data::Connection m_second;
    int m_lastDocument = 990000;
};

TEST_F(StockConcurrencyTest, ASecondSaveOfTheSameGoodsAndFirmIsToldToRepeatAndLosesNothing)
{
    const struct
    {
        const char *what;
        int goods;
    } cases[] = {
        {"goods whose firm row exists", kGoods},
        {"goods whose firm row both sessions make", kNewGoods},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const double before = postedLines(c.goods, QStringLiteral("D.cdClientSelf = 1010"));
        {
            data::Transaction first(m_first);
            save(m_first, 1010, c.goods, 5);
            data::Transaction second(m_second);
            const std::optional<data::Error> error = trySave(m_second, 1010, c.goods, 7);
            ASSERT_TRUE(error.has_value()) << "the second save must not write past the first one's change";
            EXPECT_EQ(error->exceptionName().trimmed().toStdString(), "E_STOCK_BUSY") << error->what();
            EXPECT_TRUE(error->message().contains(
                QStringLiteral("сейчас записывает другой пользователь, сохраняющий тот же товар")))
                << error->what();
            EXPECT_TRUE(error->message().contains(QStringLiteral("Повторите сохранение"))) << error->what();
            second.rollback();
            first.commit();
        }
        {
            data::Transaction again(m_second);
            save(m_second, 1010, c.goods, 7);
            again.commit();
        }
        EXPECT_DOUBLE_EQ(firmRest(c.goods, 1010), before + 12);
        EXPECT_DOUBLE_EQ(firmRest(c.goods, 1010), postedLines(c.goods, QStringLiteral("D.cdClientSelf = 1010")));
    }
}

TEST_F(StockConcurrencyTest, FirmsSavingTheSameGoodsDoNotWaitOnEachOther)
{
    for (const int goods : {kGoods, kNewGoods}) {
        SCOPED_TRACE(goods);
        {
            data::Transaction first(m_first);
            save(m_first, 1010, goods, 5);
            data::Transaction second(m_second);
            const std::optional<data::Error> error = trySave(m_second, 1011, goods, 7);
            EXPECT_FALSE(error.has_value()) << (error ? error->what() : "");
            second.commit();
            first.commit();
        }
        EXPECT_DOUBLE_EQ(firmRest(goods, 1010), postedLines(goods, QStringLiteral("D.cdClientSelf = 1010")));
        EXPECT_DOUBLE_EQ(firmRest(goods, 1011), postedLines(goods, QStringLiteral("D.cdClientSelf = 1011")));
    }
}

TEST_F(StockConcurrencyTest, EveryReaderOfTheAllFirmsFiguresSumsTheFirms)
{
    for (const auto &[firm, quantity] : {std::pair{1010, 5}, std::pair{1011, 7}, std::pair{1020, 2}}) {
        data::Transaction tr(m_first);
        save(m_first, firm, kNewGoods, quantity);
        tr.commit();
    }
    const double all = postedLines(kNewGoods, QStringLiteral("1 = 1"));
    ASSERT_DOUBLE_EQ(all, 14);
    const QString goods = QString::number(kNewGoods);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select HowManyRest from MoveListHowMany_Figures (%1, 0, 0)").arg(goods)),
                     all);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select HowManyRest from Select_Main_List (0, 1, '%1', 0, 0, 0)").arg(goods)),
                     all);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select PriceInAverage from MoveListHowMany_Figures (%1, 0, 0)").arg(goods)),
                     10);
    // A firm without a row of its own takes the incoming price of every firm.
    data::Query price(m_first);
    price.setSQL(
        QStringLiteral("execute procedure Get_Price ('01.01.2026', %1, 1023, 0, 0, 'PRICEIN', 0, 0)").arg(goods));
    price.Open();
    EXPECT_DOUBLE_EQ(price.Fields(0)->AsFloat(), 10);
    price.Close();
    // The stored generalised row is made for its prices, never written with
    // the quantities.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select HowManyRest from MoveListHowMany where cdMain = %1 and "
                                          "cdClientSelf = 0 and cdManufacturer = 0")
                               .arg(goods)),
                     0);
}

} // namespace
