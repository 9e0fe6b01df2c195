/*
 * Checks how the parameters of a chart function travel from stored procedure descriptions to SQL
 * text, to the input dialogs and into the XML kept with a prepared analytic. The tests create
 * small procedures whose column descriptions carry marks in {*...*}; these decide the axis
 * columns, the captions and the kind of editor. EditFunctionParams shows the dialog and, once it
 * is saved, fills both the value map and the XML, while a cancelled dialog leaves the XML alone.
 * Its last argument separates edit mode (false) from run mode (true). Handlers for the modal
 * dialogs are registered before the call that opens them.
 */
#include "tests/reports/analytic/analytic_fixture.h"

#include "controls/kiv_date_edit.h"
#include "platform/rtl/date_time.h"
#include "reports/analytic/analytic_param_set.h"
#include "reports/analytic/param_insert.h"

#include <QComboBox>
#include <QDate>
#include <QLineEdit>

namespace analytictest {
namespace {

using namespace reports::analytic;

class AnalyticParamsTest : public AnalyticTest
{
protected:
    // P_AB (A, B) -> X, L, Y with the axis marks; P_NOIN () -> the same;
    // P_NOY (A) -> X, L without a Y column.
    void createTestProcedures()
    {
        // The list pairs a procedure's parameter or column with its description. The description
        // of B has two lines: the first gives its caption and pick list, the second tells how a
        // chart may be split by it.
        createProcedure(
            QStringLiteral("CREATE PROCEDURE P_AB (A INTEGER, B VARCHAR(20)) "
                           "RETURNS (X INTEGER, L VARCHAR(20), Y DOUBLE PRECISION) AS BEGIN "
                           "X = 1; L = 'a'; Y = A; SUSPEND; END"),
            {{QStringLiteral("P_AB.A"), QStringLiteral("Дата начала {*DATEEDIT*}")},
             {QStringLiteral("P_AB.B"), QStringLiteral("Вид {*PICKLIST_1=Приход;2=Расход;*}\nФирмы {*select "
                                                       "cdClient, Client from ClientRef*}")},
             {QStringLiteral("P_AB.X"), QStringLiteral("{*XAXIS*}")},
             {QStringLiteral("P_AB.L"), QStringLiteral("{*XLABEL*}")},
             {QStringLiteral("P_AB.Y"), QStringLiteral("{*YAXIS*}")}});
        createProcedure(QStringLiteral("CREATE PROCEDURE P_NOIN RETURNS (X INTEGER, L VARCHAR(20), Y DOUBLE PRECISION) "
                                       "AS BEGIN X = 1; L = 'a'; Y = 2; SUSPEND; END"),
                        {{QStringLiteral("P_NOIN.X"), QStringLiteral("{*XAXIS*}")},
                         {QStringLiteral("P_NOIN.L"), QStringLiteral("{*XLABEL*}")},
                         {QStringLiteral("P_NOIN.Y"), QStringLiteral("{*YAXIS*}")}});
        createProcedure(QStringLiteral("CREATE PROCEDURE P_NOY (A INTEGER) RETURNS (X INTEGER, L VARCHAR(20)) "
                                       "AS BEGIN X = A; L = 'a'; SUSPEND; END"),
                        {{QStringLiteral("P_NOY.X"), QStringLiteral("{*XAXIS*}")},
                         {QStringLiteral("P_NOY.L"), QStringLiteral("{*XLABEL*}")}});
    }
};

TEST_F(AnalyticParamsTest, BuildFunctionSQLNamesOutputsInputsAndAxes)
{
    createTestProcedures();
    // The last three fields are zero-based positions in the select list, with -1 for an axis that
    // no column is marked for.
    struct Case
    {
        const char *procedure;
        const char *sql;
        int x, label, y;
    };
    // The lower-case name shows that the lookup ignores case while the statement keeps the
    // spelling it was given. Without inputs the parentheses are left out altogether.
    const Case cases[] = {
        {"P_AB", "select X, L, Y from P_AB (:A, :B)", 0, 1, 2},
        {"p_noin", "select X, L, Y from p_noin", 0, 1, 2},
        {"P_NOY", "select X, L from P_NOY (:A)", 0, 1, -1},
    };
    for (const Case &c : cases) {
        const FunctionSQL built = BuildFunctionSQL(QString::fromUtf8(c.procedure));
        EXPECT_EQ(built.sql, QString::fromUtf8(c.sql)) << c.procedure;
        EXPECT_EQ(built.xIndex, c.x) << c.procedure;
        EXPECT_EQ(built.labelIndex, c.label) << c.procedure;
        EXPECT_EQ(built.yIndex, c.y) << c.procedure;
    }
    // A name that would change the statement never reaches it.
    EXPECT_THROW((void)BuildFunctionSQL(QStringLiteral("P_AB; delete from DOCUMREF")), std::exception);

    auto xml = NewParamsDocument();
    shell::TVariantMap values;
    values.SetValue(QStringLiteral("A"), 1);
    // P_NOY has no column marked for Y, so its index is -1 and storing must refuse it: a chart
    // could not be drawn from such a function.
    try {
        StoreFunctionParams(*xml, QStringLiteral("P_NOY"), values);
        FAIL() << "no Y column";
    } catch (const std::exception &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Не определены значения для осей графика"));
    }
    // The same document is used after the refusal. Only A has a value, yet the statement still
    // names both inputs, as it is built from the procedure and not from the values.
    StoreFunctionParams(*xml, QStringLiteral("P_AB"), values);
    EXPECT_EQ(NodeText(*xml, QStringLiteral("SQL")), QStringLiteral("select X, L, Y from P_AB (:A, :B)"));
    EXPECT_EQ(NodeText(*xml, QStringLiteral("YAxis_Index")), QStringLiteral("2"));
    // Values are kept as text under the parameter's own name, so the integer 1 comes back as "1".
    EXPECT_EQ(xml->find(QStringLiteral("PARAMS"))->find(QStringLiteral("A"))->text(), QStringLiteral("1"));
}

TEST_F(AnalyticParamsTest, DescriptionsGiveCaptionsKindsAndPickLists)
{
    createTestProcedures();
    const std::vector<InputParam> inputs = FunctionInputs(QStringLiteral("P_AB"));
    ASSERT_EQ(inputs.size(), 2u);
    // The caption is the text before the mark with the space between them trimmed; the mark itself
    // only sets the kind.
    EXPECT_EQ(inputs[0].caption, QStringLiteral("Дата начала"));
    EXPECT_EQ(KindOf(inputs[0].kind), ParamKind::Date);
    EXPECT_EQ(KindOf(inputs[1].kind), ParamKind::PickList);
    // The split line is handed over with its mark intact. It is taken apart into a query and a
    // group name only when the parameters are saved.
    EXPECT_EQ(inputs[1].splitLine, QStringLiteral("Фирмы {*select cdClient, Client from ClientRef*}"));

    EXPECT_EQ(ParsePickList(QStringLiteral("1=Приход;2=Расход;")).size(), 2u);
    // An item counts only once its semicolon is reached, so the unterminated "2=Расход" is dropped
    // and one item remains.
    const std::vector<PickItem> unfinished = ParsePickList(QStringLiteral("1=Приход;2=Расход"));
    ASSERT_EQ(unfinished.size(), 1u);
    EXPECT_EQ(unfinished[0].text, QStringLiteral("Приход"));
    // A reference kind carries its argument after the underscore: the prefix selects the kind and
    // the rest, FirmRef, names the directory.
    EXPECT_EQ(KindOf(QStringLiteral("REFERENCE_FirmRef")), ParamKind::Reference);
    EXPECT_EQ(KindArgument(QStringLiteral("REFERENCE_FirmRef")), QStringLiteral("FirmRef"));
    EXPECT_EQ(KindOf(QStringLiteral("INCREMENTCODE")), ParamKind::Increment);
    // A description without a mark leaves the kind empty, and such a parameter gets the plain text
    // editor.
    EXPECT_EQ(KindOf(QString()), ParamKind::Text);
}

TEST_F(AnalyticParamsTest, EditorsFallBackOnValuesTheyCannotRead)
{
    createProcedure(QStringLiteral("CREATE PROCEDURE P_KINDS (D VARCHAR(20), I INTEGER, R INTEGER) "
                                   "RETURNS (X INTEGER, L VARCHAR(20), Y DOUBLE PRECISION) AS BEGIN SUSPEND; END"),
                    {{QStringLiteral("P_KINDS.D"), QStringLiteral("Дата {*DATEEDIT*}")},
                     {QStringLiteral("P_KINDS.I"), QStringLiteral("Шаг {*INCREMENTCODE*}")},
                     {QStringLiteral("P_KINDS.R"), QStringLiteral("Фирма {*REFERENCE_FirmRef*}")},
                     {QStringLiteral("P_KINDS.X"), QStringLiteral("{*XAXIS*}")},
                     {QStringLiteral("P_KINDS.L"), QStringLiteral("{*XLABEL*}")},
                     {QStringLiteral("P_KINDS.Y"), QStringLiteral("{*YAXIS*}")}});
    // None of the three stored values suits its editor: the first is no date and the other two are
    // no numbers.
    auto xml = LoadParamsDocument(QStringLiteral(
        "<ANALYTIC Encoding=\"Win1251\"><PARAMS><D>вчера</D><I>девять</I><R>ключ</R></PARAMS></ANALYTIC>"));
    // The expectations inside the handler count only if the dialog really opened; without this
    // flag a dialog that never came would pass unnoticed.
    bool checked = false;
    whenModal<TParamInsertF>([&checked](TParamInsertF &form) {
        const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
        // Selecting the cell opens its editor, and that is when the unreadable text is replaced. A
        // date falls back on today in both the code and the shown column.
        form.ParamsSGSelectCell(0, TParamInsertF::ColShown);
        EXPECT_EQ(form.Cell(0, TParamInsertF::ColCode), today);
        EXPECT_EQ(form.Cell(0, TParamInsertF::ColShown), today);
        form.ParamsSGSelectCell(1, TParamInsertF::ColShown);
        // An unreadable step falls back on code 2, shown as a day. Picking another list entry
        // rewrites the row at once, without leaving the cell.
        EXPECT_EQ(form.Cell(1, TParamInsertF::ColCode), QStringLiteral("2"));
        EXPECT_EQ(form.Cell(1, TParamInsertF::ColShown), QStringLiteral("День"));
        form.ListEditor->setCurrentIndex(4);
        EXPECT_EQ(form.Cell(1, TParamInsertF::ColShown), QStringLiteral("Месяц"));
        form.ParamsSGSelectCell(2, TParamInsertF::ColShown);
        // A reference without a usable key becomes 0, shown as none chosen.
        EXPECT_EQ(form.Cell(2, TParamInsertF::ColCode), QStringLiteral("0"));
        EXPECT_EQ(form.Cell(2, TParamInsertF::ColShown), QStringLiteral("Нет"));
        // Only a parameter with a split line may be split.
        EXPECT_FALSE(form.ParamsSGSelectCell(2, TParamInsertF::ColDivided));
        checked = true;
        // Closes the dialog without SaveBtnClick, so the call below returns false and the
        // fallbacks seen in the cells are thrown away.
        form.setModalResult(2);
    });
    shell::TVariantMap values;
    EXPECT_FALSE(EditFunctionParams(QStringLiteral("P_KINDS"), values, *xml, QStringLiteral("Тест"), false));
    EXPECT_TRUE(checked);
    // A cancelled dialog leaves the XML as it was.
    EXPECT_EQ(xml->find(QStringLiteral("PARAMS"))->find(QStringLiteral("I"))->text(), QStringLiteral("девять"));
    // The SQL node is added only on saving, so its absence shows that the store step was not
    // reached.
    EXPECT_EQ(xml->find(QStringLiteral("SQL")), nullptr);
}

TEST_F(AnalyticParamsTest, EditModeWritesTextsFlagsAndTheSplit)
{
    createTestProcedures();
    auto xml = NewParamsDocument();
    whenModal<TParamInsertF>([](TParamInsertF &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Ввод параметров: Шаблон"));
        form.TypeValue(0, QStringLiteral("01.02.2024"));
        form.ParamsSGSelectCell(1, TParamInsertF::ColShown);
        // Index 1 is the second pick item, "2=Расход". Its code 2 becomes the stored text and its
        // caption goes into ParamValueStr.
        form.ListEditor->setCurrentIndex(1);
        // B may be split because its description has a second line. The flag set on A marks its
        // value as one to be asked for at each run.
        form.ToggleFlag(1, TParamInsertF::ColDivided);
        form.ToggleFlag(0, TParamInsertF::ColNotHosted);
        form.SaveBtnClick();
    });
    shell::TVariantMap values;
    ASSERT_TRUE(EditFunctionParams(QStringLiteral("P_AB"), values, *xml, QStringLiteral("Шаблон"), false));
    // The summary joins each caption with the shown value, so the pick list gives its word here
    // and not the code 2.
    EXPECT_EQ(values.GetValue(QStringLiteral("PARAMSTR")).toString(),
              QStringLiteral("Дата начала: 01.02.2024; Вид: Расход"));
    const controls::XmlNode *params = xml->find(QStringLiteral("PARAMS"));
    ASSERT_NE(params, nullptr);
    const controls::XmlNode *a = params->find(QStringLiteral("A"));
    const controls::XmlNode *b = params->find(QStringLiteral("B"));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->text(), QStringLiteral("01.02.2024"));
    EXPECT_EQ(a->attribute(QStringLiteral("ParamStr")), QStringLiteral("Дата начала"));
    EXPECT_EQ(a->attribute(QStringLiteral("NotHosted")), QStringLiteral("1"));
    EXPECT_EQ(a->attribute(QStringLiteral("Divided")), QStringLiteral("0"));
    EXPECT_EQ(b->text(), QStringLiteral("2"));
    EXPECT_EQ(b->attribute(QStringLiteral("ParamValueStr")), QStringLiteral("Расход"));
    EXPECT_EQ(b->attribute(QStringLiteral("Divided")), QStringLiteral("1"));
    // The split line is now divided: what stands inside the mark becomes the query and the text
    // before it the group name.
    EXPECT_EQ(b->attribute(QStringLiteral("DivideSQL")), QStringLiteral("select cdClient, Client from ClientRef"));
    EXPECT_EQ(b->attribute(QStringLiteral("DivideGroup")), QStringLiteral("Фирмы"));

    // Run mode asks only the parameter marked not stored.
    int rows = -1;
    whenModal<TParamInsertF>([&rows](TParamInsertF &form) {
        rows = form.RowCount();
        form.SaveBtnClick();
    });
    shell::TVariantMap run;
    ASSERT_TRUE(EditFunctionParams(QStringLiteral("P_AB"), run, *xml, QStringLiteral("Шаблон"), true));
    EXPECT_EQ(rows, 1);
}

TEST_F(AnalyticParamsTest, RunModeWithNothingToAskShowsNothing)
{
    createTestProcedures();
    // A is stored with NotHosted 0 and B isn't in the document, so run mode has nothing to ask. It
    // returns true without a dialog and keeps the stored 5.
    auto xml = LoadParamsDocument(QStringLiteral("<ANALYTIC><PARAMS><A NotHosted=\"0\">5</A></PARAMS></ANALYTIC>"));
    shell::TVariantMap values;
    EXPECT_TRUE(EditFunctionParams(QStringLiteral("P_AB"), values, *xml, QString(), true));
    EXPECT_EQ(xml->find(QStringLiteral("PARAMS"))->find(QStringLiteral("A"))->text(), QStringLiteral("5"));
    // A blank function name is refused with false even in edit mode, before any dialog opens.
    EXPECT_FALSE(EditFunctionParams(QStringLiteral("  "), values, *xml, QString(), false));
}

TEST_F(AnalyticParamsTest, StandardDialogGivesValuesAndSummary)
{
    // Fields left empty are part of the check: without a client, an item group or a manager the
    // summary says that all of them are taken.
    TStandardSummary s;
    s.fromDate = QStringLiteral("01.02.2024");
    s.toDate = QStringLiteral("29.02.2024");
    s.xAxis = QStringLiteral("По дате");
    s.firm = QStringLiteral("ООО «Ромашка»");
    EXPECT_EQ(StandardParamStr(s), QStringLiteral("Дата с \"01.02.2024\" по \"29.02.2024\" , разбиение \"По дате\"; "
                                                  "Фирма: \"ООО «Ромашка»\" (с подразделениями); Все клиенты; "
                                                  "Вся номенклатура; Все менеджеры"));
    // Once the firm is empty the summary turns to the firm grouping, and prints it even when that
    // is empty too. The other filled fields replace their "all" phrases.
    s.firm.clear();
    s.client = QStringLiteral("Смирнов");
    s.sign = QStringLiteral("Товары");
    s.managerGroup = QStringLiteral("Отдел");
    EXPECT_EQ(StandardParamStr(s), QStringLiteral("Дата с \"01.02.2024\" по \"29.02.2024\" , разбиение \"По дате\"; "
                                                  "Группировка фирм: \"\"; Клиент: \"Смирнов\"; Группа номенклатуры: "
                                                  "\"Товары\"; Группа менеджеров: \"Отдел\""));

    // The number in a MODE tag matches an index in the dialog's axis list, so the choice of axis
    // is also the choice of function.
    auto xml =
        LoadParamsDocument(QStringLiteral("<ANALYTIC><FLADVANCEDINPUT>1</FLADVANCEDINPUT>"
                                          "<MODE0>AN_INCOME</MODE0><MODE1>AN_INCOME_BY_FIRM</MODE1></ANALYTIC>"));
    whenModal<TAnalyticParamSetF>([](TAnalyticParamSetF &form) {
        form.FromDateE->SetDate(rtl::toDate(QDate(2024, 2, 1)));
        form.ToDateE->SetDate(rtl::toDate(QDate(2024, 2, 29)));
        // Text that is no number must not stop the save; the increment becomes 1 instead.
        form.IncrementE->setText(QStringLiteral("abc"));
        // Index 1 selects MODE1, which is why AN_INCOME_BY_FIRM ends up in the FUNCTION node and
        // the summary says the split is by firm.
        form.XAxisCB->setCurrentIndex(1);
        form.SetBtnClick();
    });
    shell::TVariantMap values;
    ASSERT_TRUE(EditStandardParams(values, *xml));
    EXPECT_EQ(values.GetValue(QStringLiteral("Increment")).toInt(), 1);
    EXPECT_EQ(values.GetValue(QStringLiteral("FromDate")).toString(), QStringLiteral("01.02.2024 00:00:00"));
    // The end date is stretched to the last second of its day so that the whole of 29 February
    // falls within the period; the start stays at midnight.
    EXPECT_EQ(values.GetValue(QStringLiteral("ToDate")).toString(), QStringLiteral("29.02.2024 23:59:59"));
    // The handler sets no firm, so the key comes from the dialog's default, the same firm that the
    // summary names.
    EXPECT_EQ(values.GetValue(QStringLiteral("cdClientSelf")).toInt(), 1010);
    EXPECT_EQ(NodeText(*xml, QStringLiteral("FUNCTION")), QStringLiteral("AN_INCOME_BY_FIRM"));
    EXPECT_TRUE(values.GetValue(QStringLiteral("ParamStr"))
                    .toString()
                    .startsWith(QStringLiteral("Дата с \"01.02.2024\" по \"29.02.2024\" , разбиение \"По фирмам\"; "
                                               "Фирма: \"ООО «Ромашка»\" (с подразделениями)")));
}

} // namespace
} // namespace analytictest
