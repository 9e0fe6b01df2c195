// Statements: parameters, typed values, metadata, dialects.
#include "platform/data/connection.h"
#include "platform/data/error.h"
#include "platform/data/query.h"
#include "tests/platform/data/connected_test.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using datatest::ConnectedTest;

class QueryTest : public ConnectedTest
{
};

TEST_F(QueryTest, SelectReadsRowsInOrderWithTypedFields)
{
    createGoods();
    data::Query q(db());
    q.setSQL(QStringLiteral("select id, name, price, made from goods order by id"));
    q.Open();
    ASSERT_FALSE(q.IsEmpty());
    EXPECT_EQ(q.FieldByName(QStringLiteral("ID"))->DataType(), data::FieldType::Integer);
    EXPECT_EQ(q.FieldByName(QStringLiteral("NAME"))->DataType(), data::FieldType::String);
    EXPECT_EQ(q.FieldByName(QStringLiteral("NAME"))->Size(), 40);
    // dialect 1: DATE is a timestamp
    EXPECT_EQ(q.FieldByName(QStringLiteral("MADE"))->DataType(), data::FieldType::DateTime);
    EXPECT_EQ(q.FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("Хлеб"));
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("PRICE"))->AsFloat(), 10.5);
    // 01.02.2024 is day 45323 of the platform's calendar
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("MADE"))->AsDateTime(), 45323.0);
    q.Next();
    EXPECT_TRUE(q.FieldByName(QStringLiteral("MADE"))->IsNull());
    EXPECT_EQ(q.RecordCount(), 3);
}
}
