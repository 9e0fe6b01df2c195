/*
 * Evaluates expressions through a report::Report and compares the results with fixed answers for
 * the demo rows. The base fixture opens the database, sets the working dates and client, and
 * registers the functions; each test then calls eval() and converts the result with the report::
 * helpers. The last test needs no evaluation: it pins the size, ends and categories of the
 * function name table and the description list. Shell globals, report variables and the export
 * list live outside the fixture object, so leftovers can reach a later test.
 */
#include "platform/report/script_exp_list.h"
#include "platform/report/value.h"
#include "platform/report/variables.h"
#include "tests/reports/reports_fixture.h"

#include <QRegularExpression>

namespace {

using reportstest::ReportsFixture;

class ReportFunctionsTest : public ReportsFixture
{
protected:
    void SetUp() override
    {
        // The base opens the connection and publishes the data module, so it has to run before the
        // insert below. The statement matches on CDCLIENT, so it updates the row if 9001 is
        // already there.
        ReportsFixture::SetUp();
        // A client whose parent row is gone, and one of no parent.
        shell::ExecSQLStatement(QStringLiteral("update or insert into CLIENTREF (CDCLIENT, CLIENT, CLIENTSHORT, "
                                               "CDSIGNCLIENT, CDCLIENTPARENT) values (9001, 'Сирота', 'Сирота', 2, "
                                               "999999) matching (CDCLIENT)"));
    }
    // Errors are not caught here: an exception from a function reaches the test, which the
    // EXPECT_THROW checks rely on.
    QVariant eval(const QString &expression) { return report.evaluate(expression); }
    report::Report report;
};

TEST_F(ReportFunctionsTest, FunctionTableOnDemoRows)
{
    // These four are read back by cdReportGlb(), cdSignInvGlb(), ClientSelfGlb() and UserName() in
    // the table. The dates, client 1010 and group 2 come from the fixture's storeVars instead.
    shell::cdReportGlb = 57;
    shell::cdSignInvGlb = 2;
    shell::ClientSelfGlb = QStringLiteral("ООО «Ромашка»");
    shell::UserFIOGlb = QStringLiteral("Бухгалтерова Мария Ивановна");
    struct Case
    {
        const char *expression;
        // The type held here picks the comparison in the loop, so write 2.5 for a double, 1 for an
        // integer and false for a boolean.
        QVariant expected;
    };
    // Some rows fix less obvious rules. diffLists trims items and ignores case, so 'b, a,c' less
    // 'A' gives b,c, yet it keeps duplicates; NORMLIST sorts and drops blanks and duplicates but
    // respects case. Num_Str turns only the first comma into a point. CHR wraps at 256: 321 - 256
    // = 65, which is "A". Day 45356 counted from 30.12.1899 is 05.03.2024. Client 9001 falls back
    // to its own name because its parent 999999 does not exist.
    const Case cases[] = {
        {"ABS(-2.5)", 2.5},
        {"diffLists('b, a,c', 'A')", QStringLiteral("b,c")},
        {"DIFFLISTS('a,a,b', '')", QStringLiteral("a,a,b")},
        {"NORMLIST('b,a, b,,a')", QStringLiteral("a,b")},
        {"NormList('a,A')", QStringLiteral("a,A")},
        {"NORMLIST('')", QString()},
        {"Num_Str('1,5')", QStringLiteral("1.5")},
        {"Num_Str('1,5,7')", QStringLiteral("1.5,7")},
        {"Num_Str('15')", QStringLiteral("15")},
        {"CHR(321)", QStringLiteral("A")},
        {"ROUNDEXT(1.23456, 2)", 1.23},
        {"ROUNDEXT(1.23456, 9)", 1.23456},
        {"Ord(1 = 2)", 0},
        {"Ord(1 = 1)", 1},
        {"bin_and(48, 16)", 16},
        {"IfNotEmpty('a', 'b')", QStringLiteral("ab")},
        {"GETDEF('НетТакой', 'умолч')", QStringLiteral("умолч")},
        {"GetFullClient(1020)", QStringLiteral("ООО «Ромашка» (Склад «Центральный»)")},
        {"GetFullClient(1030)", QStringLiteral("ООО «Поставка плюс»")},
        {"GetFullClient(9001)", QStringLiteral("Сирота")},
        {"GetClientParent(1020, 0)", QStringLiteral("ООО «Ромашка»")},
        {"GetClientParent(9001, 0)", QStringLiteral("Сирота")},
        {"GetClient(1010, 0)", QStringLiteral("Ромашка")},
        {"GetClient(1010, 1)", QStringLiteral("ООО «Ромашка»")},
        {"GetClient(777777, 1)", QString()},
        {"GetReportPersonName(1010, 57, 2)", QStringLiteral("Счётова Анна Сергеевна")},
        {"GetReportPersonDolg(1010, 3, 2)", QStringLiteral("Главный бухгалтер")},
        {"GetReportPersonNameDate(1010, '57-1', '01.01.2019')", QStringLiteral("Прежнев Олег Викторович")},
        {"GetReportPersonDolgDate(1011, '0-2', '15.12.2026')", QStringLiteral("Главный бухгалтер")},
        {"GetReportPersonNameDate(1011, '0-5', '15.12.2026')", QString()},
        {"OnlyDate('05.03.2024 10:11:12')", QStringLiteral("05.03.2024")},
        {"FormatDateWinAPI(45356, 3, 'yyyy-MM-dd')", QStringLiteral("2024-03-05")},
        {"StartDateGlb()", QStringLiteral("01.12.2026")},
        {"StopDateGlb()", QStringLiteral("15.12.2026")},
        {"cdClientSelfGlb()", 1010},
        {"cdClientSelfGroupGlb()", 2},
        {"ClientSelfGlb()", QStringLiteral("ООО «Ромашка»")},
        {"UserName()", QStringLiteral("Бухгалтерова Мария Ивановна")},
        {"cdReportGlb()", 57},
        {"cdSignInvGlb()", 2},
        {"AcdDocumGlb()", 0},
        {"AcdMoveGlb()", 0},
        {"AcdDocumListGlb()", 0},
        {"AcdMainGlb()", 0},
        {"ATryToExit()", false},
        {"ASQLListGlb()", QString()},
    };
    for (const Case &c : cases) {
        // Adds the expression to a failure message; otherwise every row would fail at the same few
        // source lines.
        SCOPED_TRACE(c.expression);
        const QVariant value = eval(QString::fromUtf8(c.expression));
        // Text is the fallback branch. QString treats a null string as equal to an empty one, so a
        // row expecting QString() cannot tell the two apart; real nulls are checked with isNull in
        // the next test.
        if (c.expected.typeId() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(report::toNumber(value), c.expected.toDouble());
        else if (c.expected.typeId() == QMetaType::Int)
            EXPECT_EQ(report::toInteger(value), c.expected.toInt());
        else if (c.expected.typeId() == QMetaType::Bool)
            EXPECT_EQ(report::toBool(value), c.expected.toBool());
        else
            EXPECT_EQ(report::toText(value), c.expected.toString());
    }
    // These globals outlive the fixture, so 57 and 2 would otherwise stay in force for tests that
    // run later in the same process.
    shell::cdReportGlb = 0;
    shell::cdSignInvGlb = 0;
}

TEST_F(ReportFunctionsTest, NullResultsAndLazyDefault)
{
    // A second argument of spaces alone counts as empty, and the result is null rather than 'a'.
    EXPECT_TRUE(report::isNull(eval(QStringLiteral("IfNotEmpty('a', '  ')"))));
    EXPECT_TRUE(report::isNull(eval(QStringLiteral("IfNotEmpty('', 'b')"))));
    EXPECT_TRUE(report::isNull(eval(QStringLiteral("AReOpenDocument()"))));
    EXPECT_TRUE(report::isNull(eval(QStringLiteral("SQLListFieldValueGlb('X')"))));
    // The variable goes into the global set, not into this report, hence the explicit removal
    // after the check.
    report::globalVariables().set(QStringLiteral("Есть"), 5);
    // The default would fail to convert: it must not be evaluated.
    EXPECT_EQ(report::toInteger(eval(QStringLiteral("GETDEF('Есть', ABS('нет'))"))), 5);
    report::globalVariables().remove(QStringLiteral("Есть"));
    // Gives the GETDEF check its force: the same ABS('нет') does throw once it is evaluated.
    EXPECT_THROW(eval(QStringLiteral("ABS('нет')")), report::Error);
    EXPECT_THROW(eval(QStringLiteral("OnlyDate('не дата')")), std::exception);
}

TEST_F(ReportFunctionsTest, AmountInWordsServerDateAndExportList)
{
    // Roubles are spelled out while the kopecks stay as digits. Only the beginning is compared, so
    // the ending after 56 is left open.
    EXPECT_TRUE(report::toText(eval(QStringLiteral("SUMMAPROP(1234.56, 'РУБЛИ')")))
                    .startsWith(QStringLiteral("Одна тысяча двести тридцать четыре рубля 56")));
    // The server's date changes from day to day, so only the shape dd.mm.yyyy is checked.
    const QRegularExpression day(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4}$"));
    EXPECT_TRUE(day.match(report::toText(eval(QStringLiteral("ServerDate()")))).hasMatch());
    const QRegularExpression stamp(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d$"));
    EXPECT_TRUE(stamp.match(reports::ServerDateTimeStr()).hasMatch());
    EXPECT_EQ(reports::GetClientGroupName(2), QStringLiteral("Поставщики"));

    // The list is shared by the process, so it is emptied first; the comparison then proves that
    // lines are kept in the order they were added.
    eval(QStringLiteral("ClearScriptExp()"));
    eval(QStringLiteral("AddScriptExpLine('первая')"));
    eval(QStringLiteral("AddScriptExpLine('вторая')"));
    EXPECT_EQ(report::ScriptExpList(), (QStringList{QStringLiteral("первая"), QStringLiteral("вторая")}));
    eval(QStringLiteral("ClearScriptExp()"));
    EXPECT_TRUE(report::ScriptExpList().isEmpty());

    // The function leaves its effect as a global variable, which is removed afterwards so that it
    // does not carry over.
    eval(QStringLiteral("DisableDocChange()"));
    EXPECT_TRUE(report::toBool(report::globalVariables().get(QStringLiteral("DisableDocChange"))));
    report::globalVariables().remove(QStringLiteral("DisableDocChange"));
}

TEST_F(ReportFunctionsTest, NamesAndDescriptions)
{
    const QStringList names = reports::TfrFuncLibEx().names();
    // The sizes are asserted before first() and last() are taken, since those must not be called
    // on an empty list. Adding a function means updating this count, and the next one if it is
    // described.
    ASSERT_EQ(names.size(), 57);
    EXPECT_EQ(names.first(), QStringLiteral("SUMMAPROP"));
    EXPECT_EQ(names.last(), QStringLiteral("Ord"));
    const auto &descriptions = reports::FunctionDescriptions();
    ASSERT_EQ(descriptions.size(), 58);
    EXPECT_EQ(descriptions.first().name, QStringLiteral("SummaProp"));
    EXPECT_EQ(descriptions.last().name, QStringLiteral("bin_and"));
    for (const auto &d : descriptions) {
        SCOPED_TRACE(d.name.toStdString());
        // The Acd functions and ATryToExit can be evaluated, as the table above shows, but must
        // stay out of the descriptions.
        EXPECT_FALSE(d.name.startsWith(QStringLiteral("Acd")) || d.name == QStringLiteral("ATryToExit"));
        EXPECT_TRUE(d.text.contains(QLatin1Char('/')));
        EXPECT_EQ(d.category, d.name == QStringLiteral("SkladCard") ? QStringLiteral("Расшифровки")
                                                                    : QStringLiteral("Функции ЗИР"));
    }
}

} // namespace
