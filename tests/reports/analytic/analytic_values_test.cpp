/*
 * Creates stored procedures in a test database, plans a function build from an ANALYTIC document
 * and checks the value arrays the plan yields. The procedure's column descriptions carry the axis
 * roles and the split statements, and PlanFunctionBuild turns them into a plan. BuildValueArrays
 * then takes the same document and that plan and fills a list passed by reference, so planning has
 * to come first. A wrong procedure or an updating split statement fails at planning, while a
 * parameter left without a value fails at the build.
 */
#include "tests/reports/analytic/analytic_fixture.h"

#include "reports/analytic/analytic_values.h"

namespace analytictest {
namespace {

using namespace reports::analytic;

// SPLITP (A, B): one point (A, "a" + B) of value 10 * A + B, none at all
// when A = 2 and B = 1; two rows of the same key for A = 9.
class AnalyticValuesTest : public AnalyticTest
{
protected:
    void SetUp() override
    {
        AnalyticTest::SetUp();
        // For A = 2 and B = 1 the procedure still returns a row, with Y = 0, so leaving that
        // combination out is up to the build. For A = 9 it suspends twice, giving (9, same, 1) and
        // then (9, same, 7).
        createProcedure(
            QStringLiteral("CREATE PROCEDURE SPLITP (A INTEGER, B INTEGER) "
                           "RETURNS (X INTEGER, L VARCHAR(20), Y DOUBLE PRECISION) AS BEGIN "
                           "X = A; L = 'a' || B; Y = 10 * A + B; IF (A = 2 AND B = 1) THEN Y = 0; "
                           "IF (A = 9) THEN BEGIN L = 'same'; Y = 1; SUSPEND; Y = 7; END SUSPEND; END"),
            {{QStringLiteral("SPLITP.A"), QStringLiteral("Первый\nПо трём {*select 1, ''один'' from rdb$database "
                                                         "union all select 2, ''два'' from rdb$database union all "
                                                         "select 3, ''три'' from rdb$database*}")},
             {QStringLiteral("SPLITP.B"), QStringLiteral("Второй\nПо двум {*select 1, ''раз'' from rdb$database "
                                                         "union all select 2, ''два'' from rdb$database*}")},
             {QStringLiteral("SPLITP.X"), QStringLiteral("{*XAXIS*}")},
             {QStringLiteral("SPLITP.L"), QStringLiteral("{*XLABEL*}")},
             {QStringLiteral("SPLITP.Y"), QStringLiteral("{*YAXIS*}")}});
    }

    // The texts a and b are spliced in as attributes of the elements A and B, and extra goes
    // between FUNCTION and PARAMS. Without Divided the element texts 9 and 1 are the values used;
    // a divided parameter takes its values from the statement in its description instead.
    static std::unique_ptr<controls::XmlNode> params(const QString &a, const QString &b, const QString &extra = {})
    {
        return LoadParamsDocument(QStringLiteral("<ANALYTIC><FUNCTION>SPLITP</FUNCTION>") + extra
                                  + QStringLiteral("<PARAMS><A ParamStr=\"Первый\" ParamValueStr=\"п\" ") + a
                                  + QStringLiteral(">9</A><B ParamStr=\"Второй\" ParamValueStr=\"в\" ") + b
                                  + QStringLiteral(">1</B></PARAMS></ANALYTIC>"));
    }
};

TEST_F(AnalyticValuesTest, SplitsMakeOneArrayACombination)
{
    auto xml = params(QStringLiteral("Divided=\"1\""), QStringLiteral("Divided=\"1\""));
    // A varies slowest: the number of a combination is (A - 1) * 2 + (B - 1). So A = 2 with B = 1
    // has number 2, and SPLITP_2 is the name absent from the expected list.
    const TFunctionPlan plan = PlanFunctionBuild(*xml, QStringLiteral("SPLITP"), QString());
    TAnalyticValues values;
    // The name is given in mixed case here, while the array names are expected in upper case.
    BuildValueArrays(*xml, QStringLiteral("SplitP"), plan, values);
    // Six combinations, the third (A = 2, B = 1) all zero: its number unused.
    QStringList names;
    for (const TValueArray &a : values)
        names << a.name;
    EXPECT_EQ(names, (QStringList{"SPLITP_0", "SPLITP_1", "SPLITP_3", "SPLITP_4", "SPLITP_5"}));
    ASSERT_EQ(values[1].points.size(), 1u);
    // A point's key is X, an underscore and the label. Array 1 is A = 1 with B = 2, so the label
    // a2 gives 1_A2 and the value is 10 * 1 + 2 = 12.
    EXPECT_EQ(values[1].points[0].first, QStringLiteral("1_A2")); // labels in upper case
    EXPECT_EQ(values[1].points[0].second, 12);
    // The parameters' ParamStr and ParamValueStr come first, then a heading between two empty
    // lines, then each split parameter with the second column of its statement's row.
    EXPECT_EQ(values[1].captions,
              (QStringList{"Первый: п", "Второй: в", "", "Разделяемые параметры", "", "Первый: один", "Второй: два"}));
}

TEST_F(AnalyticValuesTest, WithoutSplitsOneArrayAndTheLaterOfEqualKeys)
{
    auto xml = params(QString(), QString());
    const TFunctionPlan plan = PlanFunctionBuild(*xml, QStringLiteral("SPLITP"), QString());
    TAnalyticValues values;
    BuildValueArrays(*xml, QStringLiteral("SPLITP"), plan, values);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].name, QStringLiteral("SPLITP_0"));
    // Both rows for A = 9 have the key 9_SAME, so they make one point and the later value, 7,
    // replaces 1.
    ASSERT_EQ(values[0].points.size(), 1u);
    EXPECT_EQ(values[0].points[0].first, QStringLiteral("9_SAME"));
    EXPECT_EQ(values[0].points[0].second, 7);
    EXPECT_TRUE(values[0].captions.isEmpty());
}

TEST_F(AnalyticValuesTest, StoredStatementsAreNeverRun)
{
    // The stored "SQL" and "DivideSQL" are a user's texts: the build runs
    // what the procedure's own descriptions say.
    auto xml = params(QStringLiteral("Divided=\"1\" DivideSQL=\"delete from ANALYTIC_ELEMENTS\""), QString(),
                      QStringLiteral("<SQL>delete from ANALYTIC_PREPARED</SQL>"));
    // The counts are taken before planning and compared after the build, so a delete run by either
    // step would show.
    const int prepared = count(QStringLiteral("select 1 from ANALYTIC_PREPARED"));
    const int elements = count(QStringLiteral("select 1 from ANALYTIC_ELEMENTS"));
    const TFunctionPlan plan = PlanFunctionBuild(*xml, QStringLiteral("SPLITP"), QString());
    EXPECT_EQ(plan.select.sql, QStringLiteral("select X, L, Y from SPLITP (:A, :B)"));
    TAnalyticValues values;
    BuildValueArrays(*xml, QStringLiteral("SPLITP"), plan, values);
    // Only A is split and B stays 1: the values are 11, 0 and 31, and the zero one makes no array.
    EXPECT_EQ(values.size(), 2u); // A = 2 with B = 1 gives zeros
    EXPECT_EQ(count(QStringLiteral("select 1 from ANALYTIC_PREPARED")), prepared);
    EXPECT_EQ(count(QStringLiteral("select 1 from ANALYTIC_ELEMENTS")), elements);

    // A procedure the function's descriptor does not name is refused.
    auto forged = LoadParamsDocument(QStringLiteral("<ANALYTIC><FUNCTION>GETUSERDO</FUNCTION></ANALYTIC>"));
    EXPECT_THROW((void)PlanFunctionBuild(*forged, QStringLiteral("SPLITP"), QString()), std::exception);
    // One the descriptor names is taken.
    auto mode = LoadParamsDocument(QStringLiteral("<ANALYTIC><FUNCTION>SPLITP</FUNCTION></ANALYTIC>"));
    // The name OTHER does not match the document's SPLITP, but MODE1 in the descriptor does, and
    // the plan takes the document's procedure.
    EXPECT_EQ(
        PlanFunctionBuild(*mode, QStringLiteral("OTHER"), QStringLiteral("<ANALYTIC><MODE1>SPLITP</MODE1></ANALYTIC>"))
            .procedure,
        QStringLiteral("SPLITP"));
}

TEST_F(AnalyticValuesTest, AnUpdatingSplitStatementIsRefused)
{
    createProcedure(QStringLiteral("CREATE PROCEDURE SPLITW (A INTEGER) "
                                   "RETURNS (X INTEGER, L VARCHAR(20), Y DOUBLE PRECISION) AS BEGIN SUSPEND; END"),
                    {{QStringLiteral("SPLITW.A"), QStringLiteral("Первый\nВсе {*delete from ANALYTIC_ELEMENTS*}")},
                     {QStringLiteral("SPLITW.X"), QStringLiteral("{*XAXIS*}")},
                     {QStringLiteral("SPLITW.L"), QStringLiteral("{*XLABEL*}")},
                     {QStringLiteral("SPLITW.Y"), QStringLiteral("{*YAXIS*}")}});
    auto xml = LoadParamsDocument(QStringLiteral("<ANALYTIC><FUNCTION>SPLITW</FUNCTION></ANALYTIC>"));
    const int elements = count(QStringLiteral("select 1 from ANALYTIC_ELEMENTS"));
    // The document does not mark A as divided, yet planning throws: the statement in the
    // description is refused whether or not a split is asked for.
    EXPECT_THROW((void)PlanFunctionBuild(*xml, QStringLiteral("SPLITW"), QString()), std::exception);
    EXPECT_EQ(count(QStringLiteral("select 1 from ANALYTIC_ELEMENTS")), elements);
}

TEST_F(AnalyticValuesTest, AParameterWithoutAValueIsAnError)
{
    auto xml = LoadParamsDocument(QStringLiteral("<ANALYTIC><PARAMS><A>1</A></PARAMS></ANALYTIC>"));
    // Planning succeeds although B has no value; the error comes from the build, which is why the
    // try block starts after this line.
    const TFunctionPlan plan = PlanFunctionBuild(*xml, QStringLiteral("SPLITP"), QString());
    TAnalyticValues values;
    try {
        BuildValueArrays(*xml, QStringLiteral("SPLITP"), plan, values);
        // FAIL() returns from the test body, so a build that does not throw is reported here and
        // the message check is skipped.
        FAIL();
    } catch (const std::exception &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Ошибка! Не определен параметр \"B\""));
    }
}

} // namespace
} // namespace analytictest
