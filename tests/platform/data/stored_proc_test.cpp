// Stored procedures and the texts of engine errors.
#include "platform/data/error.h"
#include "platform/data/query.h"
#include "platform/data/stored_proc.h"
#include "tests/platform/data/connected_test.h"

#include <gtest/gtest.h>

namespace {

// Adds a key generator and its registration for GOODS to the connected database, which the calls
// of NEXT_KEY in these tests depend on.
class StoredProcTest : public datatest::ConnectedTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first: exec works on the connection it prepares.
        ConnectedTest::SetUp();
        exec(QStringLiteral("create generator gen_goods"));
        exec(QStringLiteral("insert into key_generators (table_name, generator_name) values ('GOODS', 'GEN_GOODS')"));
    }
};

// Calls NEXT_KEY as an executable procedure, where the result comes back in an output parameter
// and not as a row.
TEST_F(StoredProcTest, ExecutableProcedureFillsItsOutputs)
{
    data::StoredProc proc(db());
    // The name may be given in mixed case; it still finds NEXT_KEY.
    proc.setStoredProcName(QStringLiteral("Next_Key"));
    proc.Prepare();
    // Inputs and outputs share one list, inputs first: TABLE_NAME at 0, RES at 1.
    ASSERT_EQ(proc.ParamCount(), 2);
    EXPECT_EQ(proc.params()[0].paramType(), data::ParamType::Input);
    EXPECT_EQ(proc.params()[1].Name(), QStringLiteral("RES"));
    // Lower case, though the registration holds GOODS, so the key is found without regard to case.
    proc.ParamByName(QStringLiteral("TABLE_NAME")).setAsString(QStringLiteral("goods"));
    proc.ExecProc();
    const int first = proc.ParamByName(QStringLiteral("RES")).AsInteger();
    // The input is not set again: its value stays from one call to the next, and the generator
    // moves on by one.
    proc.ExecProc();
    EXPECT_EQ(proc.ParamByName(QStringLiteral("RES")).AsInteger(), first + 1);
}

TEST_F(StoredProcTest, SelectableProcedureOpensAsADataSet)
{
    // Each suspend hands out one row, so the procedure returns n rows holding i and its square.
    exec(QStringLiteral("create procedure count_to (n integer) returns (i integer, sq double precision) as "
                        "begin i = 1; while (i <= n) do begin sq = i * i; suspend; i = i + 1; end end"));
    data::StoredProc proc(db());
    proc.setStoredProcName(QStringLiteral("COUNT_TO"));
    // No Prepare here: the parameter can be reached as soon as the name is set.
    proc.ParamByName(QStringLiteral("N")).setAsInteger(4);
    proc.Open();
    EXPECT_EQ(proc.RecordCount(), 4);
    proc.Last();
    // The last of the four rows has i = 4, so SQ is 4 * 4 = 16.
    EXPECT_DOUBLE_EQ(proc.FieldByName(QStringLiteral("SQ"))->AsFloat(), 16);

    data::Query q(db()); // or inside a select
    q.setSQL(QStringLiteral("select sum(sq) from count_to(:N)"));
    q.ParamByName(QStringLiteral("N")).setAsInteger(3);
    q.Open();
    // With n = 3 the squares are 1 + 4 + 9 = 14.
    EXPECT_DOUBLE_EQ(q.Fields(0)->AsFloat(), 14);
}

TEST_F(StoredProcTest, SelectableProcedureThatWritesStillWorks)
{
    // NEXT_KEY advances a generator; selected, it must not fail for reading
    // in a read-only transaction, and what it did is committed
    data::Query q(db());
    q.setSQL(QStringLiteral("select res from next_key('GOODS')"));
    q.Open();
    // Just a positive key is expected, so the test does not depend on where the generator starts.
    EXPECT_GT(q.Fields(0)->AsInteger(), 0);
}

TEST_F(StoredProcTest, SelectableProcedureThatInsertsCommitsWhatItDid)
{
    // The table must exist before the procedure that names it can be created.
    exec(QStringLiteral("create table journal (n integer)"));
    exec(
        QStringLiteral("create procedure log_and_count returns (total integer) as "
                       "begin insert into journal values (1); select count(*) from journal into :total; suspend; end"));
    data::Query q(db());
    q.setSQL(QStringLiteral("select total from log_and_count"));
    q.Open();
    // The procedure counts after its own insert, so the first call already gives 1.
    EXPECT_EQ(q.Fields(0)->AsInteger(), 1);
    q.Close();
    // Opening again runs the procedure a second time. Had the first insert been rolled back, the
    // count would be 1 once more.
    q.Open();
    EXPECT_EQ(q.Fields(0)->AsInteger(), 2) << "the first call's insert was committed";
}

// Both names are refused when they are assigned, before anything is prepared or executed.
TEST_F(StoredProcTest, UnknownOrUnsafeNamesAreRefused)
{
    data::StoredProc proc(db());
    EXPECT_THROW(proc.setStoredProcName(QStringLiteral("NEXT_KEY; drop table goods")), data::Error);
    EXPECT_THROW(proc.setStoredProcName(QStringLiteral("NO_SUCH_PROC")), data::Error);
}

// NOWHERE has no registered generator, so the procedure raises its own exception, and the test
// takes the resulting error apart piece by piece.
TEST_F(StoredProcTest, DatabaseExceptionReadsAsTheExceptionWindowExpects)
{
    data::StoredProc proc(db());
    proc.setStoredProcName(QStringLiteral("NEXT_KEY"));
    proc.ParamByName(QStringLiteral("TABLE_NAME")).setAsString(QStringLiteral("NOWHERE"));
    try {
        proc.ExecProc();
        FAIL() << "no exception";
    } catch (const data::Error &e) {
        EXPECT_TRUE(e.isDatabaseException());
        EXPECT_GT(e.exceptionNumber(), 0);
        EXPECT_EQ(e.exceptionName(), QStringLiteral("E_NEXT_KEY_UNKNOWN_TABLE"));
        EXPECT_EQ(e.exceptionMessage(), QStringLiteral("Нет генератора ключей для таблицы NOWHERE"));
        // The user's text is the general prefix, the exception's number and its message; the
        // exception's name is not part of it.
        EXPECT_EQ(e.message(),
                  QStringLiteral("General SQL error. exception %1 Нет генератора ключей для таблицы NOWHERE")
                      .arg(e.exceptionNumber()));
        // The procedure where the exception arose is named in the details, kept apart from the
        // message.
        EXPECT_TRUE(e.details().contains(QStringLiteral("NEXT_KEY"))) << e.details().toStdString();
        EXPECT_FALSE(e.message().contains(QStringLiteral("line"))) << "where it arose stays out of the user's text";
        EXPECT_EQ(e.sqlCode(), -836);
    }
}

class ErrorTextTest : public datatest::ConnectedTest
{};

// Breaks a primary key and a foreign key in turn and checks that the error tells the two apart.
TEST_F(ErrorTextTest, ConstraintViolationsNameTheirConstraint)
{
    exec(QStringLiteral("create table master_t (id integer not null, constraint pk_master_t primary key (id))"));
    exec(QStringLiteral("create table detail_t (id integer, mid integer, "
                        "constraint fk_detail_master foreign key (mid) references master_t (id))"));
    // This one row makes the first case a duplicate of id 1 and leaves the second case's mid 5
    // without a master.
    exec(QStringLiteral("insert into master_t values (1)"));
    struct Case
    {
        const char *sql;
        const char *prefix;
        const char *constraint;
        // True for the primary key alone. The foreign key gives the same SQLSTATE, 23000, so that
        // code cannot tell them apart.
        bool keyViolation;
    };
    for (const Case &c :
         {Case{"insert into master_t values (1)", "Key violation.", "PK_MASTER_T", true},
          Case{"insert into detail_t values (1, 5)", "General SQL error.", "FK_DETAIL_MASTER", false}}) {
        try {
            exec(QString::fromLatin1(c.sql));
            FAIL() << c.sql;
        } catch (const data::Error &e) {
            EXPECT_TRUE(e.message().startsWith(QString::fromLatin1(c.prefix))) << e.what();
            EXPECT_TRUE(
                e.message().contains(QStringLiteral("constraint \"%1\"").arg(QString::fromLatin1(c.constraint))))
                << e.what();
            EXPECT_EQ(e.constraintName(), QString::fromLatin1(c.constraint));
            EXPECT_EQ(e.isKeyViolation(), c.keyViolation);
            EXPECT_EQ(e.sqlState(), QStringLiteral("23000"));
            EXPECT_FALSE(e.isDatabaseException());
        }
    }
}

TEST_F(ErrorTextTest, SyntaxErrorKeepsTheEngineLines)
{
    try {
        exec(QStringLiteral("selec 1 from rdb$database"));
        FAIL();
    } catch (const data::Error &e) {
        // The prefix stands on a line of its own, and the engine's text follows after the line
        // break.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("General SQL error.\n")));
        EXPECT_EQ(e.sqlCode(), -104);
        EXPECT_TRUE(e.isEngineError());
    }
}

} // namespace
