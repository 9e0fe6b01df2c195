// Statements: parameters, typed values, metadata, dialects.
#include "platform/data/connection.h"
#include "platform/data/error.h"
#include "platform/data/query.h"
#include "tests/platform/data/connected_test.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using datatest::ConnectedTest;

// Runs statements against a live database and checks what goes in through named parameters and
// what comes back through fields. In a typical test the text is set first, which yields the
// parameter list, then values are given by name, and then Open produces rows or ExecSQL makes a
// change. The connection, the goods table and the exec helper come from the shared base fixture,
// and the tests create further tables or connections where they need them. Refusals matter as much
// as results: several tests check that a value which cannot be stored raises data::Error naming
// its parameter and leaves no row behind.
class QueryTest : public ConnectedTest
{};

TEST_F(QueryTest, SelectReadsRowsInOrderWithTypedFields)
{
    createGoods();
    data::Query q(db());
    q.setSQL(QStringLiteral("select id, name, price, made from goods order by id"));
    q.Open();
    // Stops the test here on an empty result, since the field checks below need a current row.
    ASSERT_FALSE(q.IsEmpty());
    EXPECT_EQ(q.FieldByName(QStringLiteral("ID"))->DataType(), data::FieldType::Integer);
    EXPECT_EQ(q.FieldByName(QStringLiteral("NAME"))->DataType(), data::FieldType::String);
    EXPECT_EQ(q.FieldByName(QStringLiteral("NAME"))->Size(), 40);
    // dialect 1: DATE is a timestamp
    EXPECT_EQ(q.FieldByName(QStringLiteral("MADE"))->DataType(), data::FieldType::DateTime);
    // The lower-case lookup finds the same field as "NAME" above, so field names are matched
    // without regard to case.
    EXPECT_EQ(q.FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("Хлеб"));
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("PRICE"))->AsFloat(), 10.5);
    // 01.02.2024 is day 45323 of the platform's calendar
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("MADE"))->AsDateTime(), 45323.0);
    q.Next();
    // The second row has no date, so moving on must also replace the first row's value with a
    // null.
    EXPECT_TRUE(q.FieldByName(QStringLiteral("MADE"))->IsNull());
    // Only one Next has been made, yet the count covers the third row too.
    EXPECT_EQ(q.RecordCount(), 3);
}
} // namespace

namespace {

// One typed column written through a parameter and read back.
struct BindCase
{
    // Becomes the last part of the test's name through the lambda below, so it must be unique and
    // hold only characters that gtest accepts there.
    const char *name;
    // Pasted as it stands into the create table statement, so it is written in the engine's own
    // SQL.
    const char *columnType;
    // An invalid QVariant stands for null; the parameter still gets its type from paramType.
    QVariant value;
    // The type the value is sent as, which may differ from the column's: IntegerFromText sends the
    // text "42" into an integer column.
    data::FieldType paramType;
    data::FieldType readType;
    QVariant expected; // invalid: the same as value
};

class BindingTest : public ConnectedTest, public ::testing::WithParamInterface<BindCase>
{};

// Writes the value through one query, then finds the row through another that takes the same value
// as its search parameter. A conversion that loses something on the way in therefore shows up
// either as an empty result or as a different field value.
TEST_P(BindingTest, ValueRoundTripsThroughParameterAndField)
{
    const BindCase &c = GetParam();
    exec(QStringLiteral("create table probe (id integer, v %1)").arg(QString::fromLatin1(c.columnType)));
    data::Query insert(db());
    insert.setSQL(QStringLiteral("insert into probe (id, v) values (1, :V)"));
    // The text says :V and the lookup says "v": parameter names, like field names, ignore case.
    insert.ParamByName(QStringLiteral("v")).setValue(c.value, c.paramType);
    insert.ExecSQL();
    EXPECT_EQ(insert.RowsAffected(), 1);

    data::Query select(db());
    // A plain "=" is never true for null, so the two null cases would find no row; "is not
    // distinct from" lets null match null.
    select.setSQL(QStringLiteral("select v from probe where v is not distinct from :V"));
    select.ParamByName(QStringLiteral("V")).setValue(c.value, c.paramType);
    select.Open();
    ASSERT_FALSE(select.IsEmpty()) << "the value did not match itself as a parameter";
    const data::Field *v = select.Fields(0);
    EXPECT_EQ(v->DataType(), c.readType);
    // The null cases have both members invalid, so expected stays invalid and the branch below
    // checks IsNull. IntegerFromText needs its own expected value because the field gives back the
    // number 42, not the text that was sent.
    const QVariant expected = c.expected.isValid() ? c.expected : c.value;
    if (expected.isNull())
        EXPECT_TRUE(v->IsNull());
    else
        EXPECT_EQ(v->Value(), expected) << v->AsString().toStdString();
}

// DateTime's 45323.75 is 18:00 on 01.02.2024, and DateBeforeEpoch's -10 counts back from day 0,
// 30.12.1899, to 20.12.1899. The blobs are larger than a 16-bit length can tell: 14 characters
// repeated 5000 times make 70 000, and 4 bytes repeated 20000 times make 80 000. BinaryBlob passes
// its length of 4 explicitly because the bytes begin with a zero, which would otherwise end the
// string at once.
INSTANTIATE_TEST_SUITE_P(
    Types, BindingTest,
    ::testing::Values(
        BindCase{"SmallInt", "smallint", QVariant(-12), data::FieldType::Integer, data::FieldType::SmallInt, {}},
        BindCase{"Integer", "integer", QVariant(2000000000), data::FieldType::Integer, data::FieldType::Integer, {}},
        BindCase{"IntegerFromText", "integer", QVariant(QStringLiteral("42")), data::FieldType::String,
                 data::FieldType::Integer, QVariant(42)},
        BindCase{"Double", "double precision", QVariant(1234.5678), data::FieldType::Float, data::FieldType::Float, {}},
        BindCase{"Numeric", "numeric(15,2)", QVariant(99.25), data::FieldType::Float, data::FieldType::Float, {}},
        BindCase{"DateTime", "date", QVariant(45323.75), data::FieldType::DateTime, data::FieldType::DateTime, {}},
        BindCase{"DateBeforeEpoch", "date", QVariant(-10.0), data::FieldType::DateTime, data::FieldType::DateTime, {}},
        BindCase{"RussianText",
                 "varchar(30)",
                 QVariant(QStringLiteral("Ёлки-палки, «кавычки»")),
                 data::FieldType::String,
                 data::FieldType::String,
                 {}},
        BindCase{"EmptyTextIsNotNull",
                 "varchar(5)",
                 QVariant(QStringLiteral("")),
                 data::FieldType::String,
                 data::FieldType::String,
                 {}},
        BindCase{"TextBlob",
                 "blob sub_type 1",
                 QVariant(QString(QStringLiteral("Длинный текст ")).repeated(5000)),
                 data::FieldType::Memo,
                 data::FieldType::Memo,
                 {}},
        BindCase{"BinaryBlob",
                 "blob sub_type 0",
                 QVariant(QByteArray("\0\1\2\xff", 4).repeated(20000)),
                 data::FieldType::Blob,
                 data::FieldType::Blob,
                 {}},
        BindCase{"Boolean", "boolean", QVariant(true), data::FieldType::Boolean, data::FieldType::Boolean, {}},
        BindCase{"NullInteger", "integer", QVariant(), data::FieldType::Integer, data::FieldType::Integer, {}},
        BindCase{"NullText", "varchar(5)", QVariant(), data::FieldType::String, data::FieldType::String, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// A text reaches the engine whole or not at all: its length travels in 16 bits,
// so 65 536 characters used to arrive empty and 70 000 as 4 464.
TEST_F(QueryTest, LongTextsArriveWholeInBlobsAndAreRefusedNamingTheParameterElsewhere)
{
    exec(QStringLiteral("create table probe (id integer, short_text varchar(100), "
                        "wide varchar(8000), memo blob sub_type 1)"));
    // The parameter's name is built from the column's, for example VALUE_memo, so the refusals
    // below can be matched to the column that caused them.
    const auto insert = [this](const char *column, const QString &text) {
        data::Query q(db());
        q.setSQL(QStringLiteral("insert into probe (id, %1) values (1, :VALUE_%1)").arg(QLatin1String(column)));
        q.ParamByName(QStringLiteral("VALUE_%1").arg(QLatin1String(column))).setAsString(text);
        q.ExecSQL();
    };
    // Empties the table after reading, so that the next insert is again the only row and the
    // select needs no condition. With no row at all the result is an empty text, which the refusal
    // checks below rely on.
    const auto stored = [this](const char *column) {
        data::Query q(db());
        q.setSQL(QStringLiteral("select %1 from probe").arg(QLatin1String(column)));
        q.Open();
        const QString text = q.Fields(0)->AsString();
        exec(QStringLiteral("delete from probe"));
        return text;
    };
    // 65535 is the largest length 16 bits can hold and the others lie past it; cut to 16 bits,
    // 100000 would become 34 464.
    for (const int length : {65535, 65536, 70000, 100000}) {
        const QString text = QString(QStringLiteral("ж")).repeated(length);
        insert("memo", text);
        EXPECT_EQ(stored("memo").size(), length) << "a blob parameter takes any length";
    }

    struct Case
    {
        const char *column;
        int length;
    };
    // 101 and 8001 are one character past their columns. Cut to 16 bits, 65536 and 70000 would
    // turn into 0 and 4 464, which both fit into 8000, so the check has to look at the full
    // length.
    for (const Case &c : {Case{"short_text", 101}, Case{"wide", 8001}, Case{"wide", 65536}, Case{"wide", 70000},
                          Case{"wide", 100000}}) {
        try {
            insert(c.column, QString(QLatin1Char('x')).repeated(c.length));
            ADD_FAILURE() << c.column << " took " << c.length << " characters";
        } catch (const data::Error &e) {
            // The refusal must come as the data layer's own error, not as one reported by the
            // engine.
            EXPECT_FALSE(e.isEngineError()) << e.what();
            EXPECT_TRUE(e.message().contains(QStringLiteral("«VALUE_%1»").arg(QLatin1String(c.column)))) << e.what();
        }
        EXPECT_TRUE(stored(c.column).isEmpty()) << "nothing cut was written";
    }
    // 103 characters for a column of 100: the text is accepted because everything past the limit
    // is blank, and the three blanks are dropped.
    insert("short_text", QString(QLatin1Char('x')).repeated(100) + QStringLiteral("   "));
    EXPECT_EQ(stored("short_text"), QString(QLatin1Char('x')).repeated(100)) << "trailing blanks are the engine's";
    // Exactly at the limit, which counts characters and not bytes.
    insert("wide", QString(QStringLiteral("ж")).repeated(8000));
    EXPECT_EQ(stored("wide"), QString(QStringLiteral("ж")).repeated(8000)) << "16 000 bytes of UTF-8 for 8 000 letters";

    // A text where the engine wants no text: the message's own limit.
    data::Query q(db());
    // The parameter is compared with an integer column, so there is no declared text length that
    // could refuse the value first.
    q.setSQL(QStringLiteral("select count(*) from probe where id = :KEY"));
    q.ParamByName(QStringLiteral("KEY")).setAsString(QString(QLatin1Char('1')).repeated(70000));
    try {
        q.Open();
        ADD_FAILURE() << "a 70000-character key was sent";
    } catch (const data::Error &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("«KEY»"))) << e.what();
    }
}

// Numbers and dates the engine's types cannot hold are refused, not wrapped
// into another value.
TEST_F(QueryTest, ValuesBeyondTheEnginesRangeAreRefusedNamingTheParameter)
{
    exec(QStringLiteral("create table probe (id integer, made date, price double precision)"));
    struct Case
    {
        const char *column;
        QVariant value;
        data::FieldType type;
    };
    // The integer case is 9223372036854775808, one more than a signed 64-bit number can hold. The
    // last day the engine's calendar can hold, 31.12.9999, is day 2958465, far below 1e10.
    const Case cases[] = {
        {"made", QVariant(1e10), data::FieldType::DateTime},             // beyond 31.12.9999
        {"made", QVariant(-1e10), data::FieldType::DateTime},            // before 01.01.0001
        {"made", QVariant(3e300), data::FieldType::Date},                // beyond 64-bit days
        {"id", QVariant(qulonglong(1) << 63), data::FieldType::Integer}, // beyond 64-bit signed
        {"price", QVariant(std::numeric_limits<double>::infinity()), data::FieldType::Float},
        {"price", QVariant(std::numeric_limits<double>::quiet_NaN()), data::FieldType::Float},
    };
    for (const Case &c : cases) {
        data::Query q(db());
        q.setSQL(QStringLiteral("insert into probe (%1) values (:NEW_%1)").arg(QLatin1String(c.column)));
        // Done outside the try block: assigning the value must succeed, and the refusal is
        // expected only when the statement is executed.
        q.ParamByName(QStringLiteral("NEW_%1").arg(QLatin1String(c.column))).setValue(c.value, c.type);
        try {
            q.ExecSQL();
            ADD_FAILURE() << c.column << " took " << c.value.toString().toStdString();
        } catch (const data::Error &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("«NEW_%1»").arg(QLatin1String(c.column)))) << e.what();
        }
    }
    // Counted once after the loop, so a single row left behind by any of the six cases fails the
    // test.
    data::Query count(db());
    count.setSQL(QStringLiteral("select count(*) from probe"));
    count.Open();
    EXPECT_EQ(count.Fields(0)->AsInteger(), 0);
}

TEST_F(QueryTest, SameParameterTwiceTakesOneValue)
{
    createGoods();
    data::Query q(db());
    q.setSQL(QStringLiteral("select count(*) from goods where id >= :Low and (price > :LOW * 10 or id = :low)"));
    // Three places in the text, spelled :Low, :LOW and :low, make one parameter.
    EXPECT_EQ(q.ParamCount(), 1);
    // The one value fills all three places, so the condition reads id >= 2 and (price > 20 or id =
    // 2).
    q.ParamByName(QStringLiteral("LOW")).setAsInteger(2);
    q.Open();
    EXPECT_EQ(q.Fields(0)->AsInteger(), 2); // id 2 by id = :low, id 3 by its price; id 1 is below :Low
}

TEST_F(QueryTest, ParameterWithoutValueAndUnknownParameterFail)
{
    createGoods();
    data::Query q(db());
    q.setSQL(QStringLiteral("select * from goods where id = :ID"));
    // ID was never given a value, which is an error; a parameter set to null on purpose, through
    // Clear, is not.
    EXPECT_THROW(q.Open(), data::Error);
    // A failed Open must leave the query closed.
    EXPECT_FALSE(q.Active());
    EXPECT_THROW(q.ParamByName(QStringLiteral("NOPE")), data::Error);
}

TEST_F(QueryTest, NewTextKeepsValuesOfParametersThatRemain)
{
    createGoods();
    data::Query q(db());
    q.setSQL(QStringLiteral("select name from goods where id = :ID"));
    q.ParamByName(QStringLiteral("ID")).setAsInteger(3);
    // The value 3 was given under :ID and has to survive both the new text and the change of case
    // to :id.
    q.setSQL(QStringLiteral("select name from goods where id = :id or name = :NAME"));
    // Sets NAME to null, so "name = :NAME" is true for no row and only the kept id can find one.
    q.ParamByName(QStringLiteral("NAME")).Clear();
    q.Open();
    EXPECT_EQ(q.Fields(0)->AsString(), QStringLiteral("Сыр"));
}

TEST_F(QueryTest, ParameterCheckOffPassesColonsThrough)
{
    data::Query q(db());
    // The block below uses :x and :r for its own variables. With the check on they would be taken
    // for parameters, so it is switched off before the text is set.
    q.setParamCheck(false);
    q.setSQL(QStringLiteral("execute block returns (r integer) as declare variable x integer = 5; "
                            "begin select :x + 1 from rdb$database into :r; suspend; end"));
    q.Open();
    // x starts at 5 and the single row of rdb$database yields x + 1, hence 6.
    EXPECT_EQ(q.Fields(0)->AsInteger(), 6);
}

TEST_F(QueryTest, ExecSqlCountsAffectedRowsAndWritesAtOnce)
{
    createGoods();
    data::Query q(db());
    q.setSQL(QStringLiteral("update goods set price = price * 2 where price > :P"));
    // Of the prices 10.5, 20 and 30.25 two are above 15, which gives the count of affected rows
    // below.
    q.ParamByName(QStringLiteral("P")).setAsFloat(15);
    q.ExecSQL();
    EXPECT_EQ(q.RowsAffected(), 2);
    // A second connection sees only committed changes, so reading the new sum here proves that
    // ExecSQL committed without being asked to.
    data::Connection other;
    data::ConnectionParams p = db().params();
    other.setParams(p);
    other.Open();
    data::Query check(other);
    check.setSQL(QStringLiteral("select sum(price) from goods"));
    check.Open();
    EXPECT_DOUBLE_EQ(check.Fields(0)->AsFloat(), 10.5 + 40 + 60.5);
}

TEST_F(QueryTest, ResultColumnsNameAsEngineOrAsAnalyser)
{
    createGoods();
    const QString sql = QStringLiteral("select g.name, g2.name, g.price * 2, g.price * 3 as Total, g.id + 1 "
                                       "from goods g join goods g2 on g2.id = g.id");
    data::Query q(db());
    q.setSQL(sql);
    // Called before Open: the columns are described without opening the result.
    const auto columns = q.resultColumns();
    ASSERT_EQ(columns.size(), 5u);
    EXPECT_EQ(columns[0].relation, QStringLiteral("GOODS"));
    EXPECT_EQ(columns[0].field, QStringLiteral("NAME"));
    EXPECT_EQ(columns[1].name, QStringLiteral("NAME_1"));
    EXPECT_EQ(columns[3].name, QStringLiteral("TOTAL"));
    // A computed column belongs to no table, so its relation is empty, while a plain column names
    // its table and field.
    EXPECT_TRUE(columns[2].relation.isEmpty());

    // Set before Open, which builds the fields under the chosen naming. The two computed columns
    // without an alias are numbered among themselves, so the fifth column is COLUMN2 and not
    // COLUMN5.
    q.setFieldNaming(data::FieldNaming::Analyser);
    q.Open();
    EXPECT_EQ(q.fieldNames(), (QStringList{QStringLiteral("NAME"), QStringLiteral("NAME_1"), QStringLiteral("COLUMN1"),
                                           QStringLiteral("TOTAL"), QStringLiteral("COLUMN2")}));
}

// Names are compared after conversion to upper case, so "name", "NAME" and "Name" collide and
// become NAME, NAME_1 and NAME_2. Empty names have a counter of their own, which the named columns
// between them do not advance.
TEST(AnalyserNaming, UpperCaseNumberedEmptiesAndRepeats)
{
    EXPECT_EQ(data::analyserFieldNames({QStringLiteral("name"), QString(), QStringLiteral("NAME"), QString(),
                                        QStringLiteral("Name"), QStringLiteral("x")}),
              (QStringList{QStringLiteral("NAME"), QStringLiteral("COLUMN1"), QStringLiteral("NAME_1"),
                           QStringLiteral("COLUMN2"), QStringLiteral("NAME_2"), QStringLiteral("X")}));
}

TEST_F(QueryTest, Win1251ConnectionCarriesRussianTextBothWays)
{
    createGoods();
    data::Connection cp1251;
    data::ConnectionParams p = db().params();
    // Only the character set differs from the fixture's connection; the database and its rows are
    // the same.
    p.charset = QStringLiteral("WIN1251");
    cp1251.setParams(p);
    cp1251.Open();
    data::Query q(cp1251);
    // One name stands in the statement's text and the other goes through a parameter, so both ways
    // of sending text to the engine must convert it to the connection's character set.
    q.setSQL(QStringLiteral("select name from goods where name = 'Молоко' or name = :N order by id"));
    q.ParamByName(QStringLiteral("N")).setAsString(QStringLiteral("Сыр"));
    q.Open();
    EXPECT_EQ(q.Fields(0)->AsString(), QStringLiteral("Молоко"));
    q.Next();
    EXPECT_EQ(q.Fields(0)->AsString(), QStringLiteral("Сыр"));
}

TEST_F(QueryTest, DialectOneAndThreeDatabasesBothWork)
{
    EXPECT_EQ(db().dialect(), 1);
    data::Connection d3;
    data::ConnectionParams p;
    p.database = databaseFolder() + QStringLiteral("/dialect3.fdb");
    d3.setParams(p);
    // Create also leaves the connection open: the statements below run on it without a call to
    // Open.
    d3.Create(3, QStringLiteral("WIN1251"));
    EXPECT_EQ(d3.dialect(), 3);
    // In dialect 3 a date has no time of day and there are separate time and timestamp types, so
    // the columns are read back as Date and Time, where dialect 1 turns a date column into
    // DateTime.
    d3.ExecSQL(QStringLiteral("create table t (id bigint, d date, tm time, ts timestamp, s varchar(10))"));
    data::Query ins(d3);
    ins.setSQL(QStringLiteral("insert into t values (:ID, :D, :TM, :TS, :S)"));
    // More than 32 bits can hold, so a narrowing anywhere on the way would change it.
    ins.ParamByName(QStringLiteral("ID")).setAsLargeInt(9000000000LL);
    ins.ParamByName(QStringLiteral("D")).setAsDate(45323);
    // Times are fractions of a day: 0.5 is noon, and the 0.25 in the timestamp below is 06:00.
    ins.ParamByName(QStringLiteral("TM")).setAsTime(0.5);
    ins.ParamByName(QStringLiteral("TS")).setAsDateTime(45323.25);
    ins.ParamByName(QStringLiteral("S")).setAsString(QStringLiteral("Дата"));
    ins.ExecSQL();
    data::Query q(d3);
    // In dialect 3 double quotes enclose a name, and it must match the stored upper-case S
    // exactly. In dialect 1 the same "S" would be a text constant.
    q.setSQL(QStringLiteral("select id, d, tm, ts, s, \"S\" as quoted from t"));
    q.Open();
    EXPECT_EQ(q.Fields(0)->DataType(), data::FieldType::BigInt);
    EXPECT_EQ(q.Fields(0)->AsLargeInt(), 9000000000LL);
    EXPECT_EQ(q.Fields(1)->DataType(), data::FieldType::Date);
    EXPECT_DOUBLE_EQ(q.Fields(1)->AsDateTime(), 45323);
    EXPECT_EQ(q.Fields(2)->DataType(), data::FieldType::Time);
    EXPECT_DOUBLE_EQ(q.Fields(2)->AsDateTime(), 0.5);
    EXPECT_DOUBLE_EQ(q.Fields(3)->AsDateTime(), 45323.25);
    EXPECT_EQ(q.Fields(4)->AsString(), QStringLiteral("Дата"));
    EXPECT_EQ(q.Fields(5)->AsString(), QStringLiteral("Дата"));
}

TEST_F(QueryTest, FetchesRowsAsNeededAndAllForTheCount)
{
    exec(QStringLiteral("create table many (n integer)"));
    // Inserts the numbers 0 to 499, so the last row in order holds 499 while the count is 500.
    exec(QStringLiteral("execute block as declare i integer = 0; begin while (i < 500) do begin "
                        "insert into many values (:i); i = i + 1; end end"));
    data::Query q(db());
    q.setSQL(QStringLiteral("select n from many order by n"));
    q.Open();
    // Has to be checked before Last, which brings in all the remaining rows.
    EXPECT_LT(q.fetchedCount(), 500);
    EXPECT_FALSE(q.allFetched());
    q.Last();
    EXPECT_TRUE(q.allFetched());
    EXPECT_EQ(q.Fields(0)->AsInteger(), 499);
    EXPECT_EQ(q.RecordCount(), 500);
}

} // namespace
