/*
 * Prepares small reports written as markup in the tests and compares printed texts, positions and
 * callbacks with values worked out by hand. A test loads a module, takes a report from it,
 * attaches in-memory sources under the names its bands use, sets handlers and calls prepare();
 * preparedReport() then holds the pages. Sources and handlers must be in place first, because the
 * layout reads rows and calls back while it runs. Global variables and function libraries are
 * shared by the process, so tests that change them put them back.
 */
#include "platform/report/error.h"
#include "platform/report/function_library.h"
#include "platform/report/memory_source.h"
#include "platform/report/value.h"
#include "tests/platform/report/report_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace report;
using namespace reporttest;

namespace {

// For each row of Docs the detail band prints the rows of Lines whose DOC equals the current ID.
// SUM in the detail footer covers one document, 100 + 50 = 150 for the first, while in the summary
// it covers the documents together, 150 + 1000.5 = 1150.5.
const QString kMasterDetail = QStringLiteral(R"(<module>
 <report name="Doc" tag="2" title="Накладные">
  <page name="Page1" width="210" height="297">
   <band kind="reportTitle" name="Title" height="10"><text name="T" width="190" height="8">Накладные</text></band>
   <band kind="masterData" name="Master" height="6" source="Docs">
    <text name="DocNo" width="60" height="6">№ [Docs.NUM]</text>
   </band>
   <band kind="detailData" name="Lines" height="5" source="Lines" filter="[Lines.DOC] = [Docs.ID]">
    <text name="Good" left="10" width="80" height="5">[LINE#]. [Lines.GOOD]</text>
    <text name="Amount" left="100" width="40" height="5" align="right" format="#,##0.00">[Lines.AMOUNT]</text>
   </band>
   <band kind="detailFooter" name="LinesTotal" height="5">
    <text name="DocTotal" left="100" width="40" height="5" align="right" format="#,##0.00">[SUM([Lines.AMOUNT])]</text>
   </band>
   <band kind="reportSummary" name="Summary" height="6">
    <text name="Total" width="140" height="6">Всего документов: [COUNT()], сумма [FORMATFLOAT('0.00', SUM([Docs.TOTAL]))]</text>
   </band>
  </page>
 </report>
</module>)");

// The sources are attached by address, so an instance has to stay alive while its report is being
// prepared.
struct Sources
{
    MemorySource docs{{QStringLiteral("ID"), QStringLiteral("NUM"), QStringLiteral("TOTAL")},
                      {{1, QStringLiteral("А-1"), 150.0}, {2, QStringLiteral("А-2"), 1000.5}}};
    // The lines of document 1 stand on either side of the line of document 2, so the detail filter
    // has to test each row; stopping at the first mismatch would lose the third one.
    MemorySource lines{{QStringLiteral("DOC"), QStringLiteral("GOOD"), QStringLiteral("AMOUNT")},
                       {{1, QStringLiteral("Гвозди"), 100.0},
                        {2, QStringLiteral("Доски"), 1000.5},
                        {1, QStringLiteral("Шурупы"), 50.0}}};

    void attach(Report &r)
    {
        r.addSource(QStringLiteral("Docs"), &docs);
        r.addSource(QStringLiteral("Lines"), &lines);
    }
};

QString rowsReport(int rows)
{
    Q_UNUSED(rows);
    // The master header has repeatOnNewPage and so takes 6 mm from the second page too. SUM in the
    // page footer covers the rows of its own page and starts afresh on the next.
    return QStringLiteral(R"(<module>
 <report name="List" tag="2">
  <page width="210" height="100" marginTop="10" marginBottom="10">
   <band kind="pageHeader" name="PH" height="8"><text name="Head" width="100" height="8">Стр. [PAGE#] из [TOTALPAGES]</text></band>
   <band kind="masterHeader" name="MH" height="6" repeatOnNewPage="true"><text name="Cap" width="100" height="6">Наименование</text></band>
   <band kind="masterData" name="MD" height="10" source="Rows"><text name="Row" width="100" height="10">[Rows.N]</text></band>
   <band kind="pageFooter" name="PF" height="6"><text name="Foot" width="100" height="6">итого на странице [SUM([Rows.N])]</text></band>
  </page>
 </report>
</module>)");
}

} // namespace

// The whole text sequence is compared, so a band printed twice or out of place shows up as well as
// a wrong value. LINE# starts again at 1 for the second document.
TEST(ReportTest, MasterDetailPrintsEachDocumentWithItsLinesAndTotals)
{
    auto module = loadModule(kMasterDetail);
    Report &r = firstReport(*module);
    Sources s;
    s.attach(r);
    ASSERT_TRUE(r.prepare());
    const PreparedReport &p = r.preparedReport();
    ASSERT_EQ(p.pageCount(), 1);
    // Numbers print with a decimal comma and, under the #,##0.00 format, a no-break space between
    // thousands. FORMATFLOAT with '0.00' does not group, hence 1150,50 in the summary.
    EXPECT_EQ(allTexts(p),
              (QStringList{QStringLiteral("Накладные"), QStringLiteral("№ А-1"), QStringLiteral("1. Гвозди"),
                           QStringLiteral("100,00"), QStringLiteral("2. Шурупы"), QStringLiteral("50,00"),
                           QStringLiteral("150,00"), QStringLiteral("№ А-2"), QStringLiteral("1. Доски"),
                           QStringLiteral("1\u00A0000,50"), QStringLiteral("1\u00A0000,50"),
                           QStringLiteral("Всего документов: 2, сумма 1150,50")}));
    // Positions: margins 10 mm, title 10 mm, master 6 mm, lines 5 mm each.
    const PreparedObject *first = findPrinted(p, QStringLiteral("№ А-1"));
    const PreparedObject *line = findPrinted(p, QStringLiteral("2. Шурупы"));
    const PreparedObject *second = findPrinted(p, QStringLiteral("№ А-2"));
    ASSERT_TRUE(first && line && second);
    // The first master starts at 10 + 10 = 20, its lines at 26 and 31, the detail footer at 36 and
    // the second master at 41. Left positions include the margin as well: 10 + 10 = 20.
    EXPECT_DOUBLE_EQ(first->rect.top(), 20.0);
    EXPECT_DOUBLE_EQ(line->rect.top(), 31.0);
    EXPECT_DOUBLE_EQ(line->rect.left(), 20.0);
    EXPECT_DOUBLE_EQ(second->rect.top(), 41.0);
    EXPECT_EQ(findPrinted(p, QStringLiteral("50,00"))->hAlign, HAlign::Right);
}

// Twelve rows at six a page fill two pages exactly, which also shows that a full last page does
// not open an empty third one.
TEST(ReportTest, PagesBreakWithHeadersFootersAndPageNumbers)
{
    auto module = loadModule(rowsReport(0));
    Report &r = firstReport(*module);
    MemorySource rows({QStringLiteral("N")});
    for (int i = 1; i <= 12; ++i)
        rows.appendRow({i});
    r.addSource(QStringLiteral("Rows"), &rows);
    ASSERT_TRUE(r.prepare());
    const PreparedReport &p = r.preparedReport();
    // 100 mm page: 80 mm between margins, minus header 8, footer 6, column header 6 = 60 mm: six rows a page.
    ASSERT_EQ(p.pageCount(), 2);
    EXPECT_EQ(p.pageTexts(0).first(), QStringLiteral("Стр. 1 из 2"));
    EXPECT_EQ(p.pageTexts(1).first(), QStringLiteral("Стр. 2 из 2"));
    EXPECT_EQ(p.pageTexts(1).at(1), QStringLiteral("Наименование"));
    // 1 + 2 + ... + 6 = 21 on the first page and 7 + ... + 12 = 57 on the second; a sum carried
    // over would give 78.
    EXPECT_EQ(p.pageTexts(0).last(), QStringLiteral("итого на странице 21"));
    EXPECT_EQ(p.pageTexts(1).last(), QStringLiteral("итого на странице 57"));
    for (int page = 0; page < p.pageCount(); ++page)
        for (const PreparedObject &o : p.page(page).objects)
            EXPECT_LE(o.rect.bottom(), 90.0 + 1e-9) << o.text.toStdString();
}

// Both is a report variable and a global one, and the report's wins. GlobalOnly falls to the
// globals. FIELDONLY finds the field FieldOnly without a source prefix and without regard to case.
// Handled is a field that the handler would also answer.
TEST(ReportTest, NamesFollowTheLookupOrder)
{
    auto module = loadModule(QStringLiteral(R"(<module><report name="R">
      <variable name="Both" type="text">отчёт</variable>
      <page><band kind="masterData" name="MD" height="5" source="Src">
        <text name="A" width="50">[Both]</text>
        <text name="B" left="50" width="50">[GlobalOnly]</text>
        <text name="C" left="100" width="40">[FIELDONLY]</text>
        <text name="D" left="140" width="40">[Handled]</text>
      </band></page></report></module>)"));
    Report &r = firstReport(*module);
    MemorySource src({QStringLiteral("FieldOnly"), QStringLiteral("Handled")},
                     {{QStringLiteral("поле"), QStringLiteral("поле")}});
    r.addSource(QStringLiteral("Src"), &src);
    // Puts the globals back on leaving the test, also when an ASSERT returns early, so the names
    // set below do not leak into other tests.
    GlobalVariablesGuard guard;
    globalVariables().set(QStringLiteral("Both"), QStringLiteral("глобальная"));
    globalVariables().set(QStringLiteral("GlobalOnly"), QStringLiteral("глобальная"));
    QStringList asked;
    r.setValueHandler([&](const QString &name, QVariant &value) {
        asked << name;
        value = QStringLiteral("обработчик");
        return true;
    });
    // A second handler chained in front keeps the first one for what it does not know.
    Report::ValueHandler previous = r.valueHandler();
    // The earlier handler is captured by value, since this call replaces the one the report holds.
    // Testing it before the call covers a report that had no handler.
    r.setValueHandler([previous](const QString &name, QVariant &value) {
        if (name == QLatin1String("Chained")) {
            value = 1;
            return true;
        }
        return previous && previous(name, value);
    });
    ASSERT_TRUE(r.prepare());
    EXPECT_EQ(allTexts(r.preparedReport()), (QStringList{QStringLiteral("отчёт"), QStringLiteral("глобальная"),
                                                         QStringLiteral("поле"), QStringLiteral("поле")}));
    EXPECT_TRUE(asked.isEmpty()); // fields answer before the handler
    // Expressions can also be evaluated outside a run. The newer handler answers Chained, giving 1
    // + 1 = 2, and the older one is not asked; NoSuchName is passed on and becomes the single
    // entry in asked.
    EXPECT_EQ(toText(r.evaluate(QStringLiteral("Chained + 1"))), QStringLiteral("2"));
    EXPECT_EQ(toText(r.evaluate(QStringLiteral("NoSuchName"))), QStringLiteral("обработчик"));
    EXPECT_EQ(asked, QStringList{QStringLiteral("NoSuchName")});
}

namespace {

class CountingLibrary final : public FunctionLibrary
{
public:
    QStringList raw;
    // The position in this list is the index passed to call(), so the two must change together: 0
    // is Twice, 1 is Both.
    QStringList names() const override { return {QStringLiteral("Twice"), QStringLiteral("Both")}; }
    QVariant call(int index, const FunctionCall &call, Report *report) override
    {
        // argText gives the argument as written, arg its value. For twice( 2 + 3 ) raw receives "2
        // + 3" without the outer blanks, and the result is 5 * 2 = 10.
        raw << call.argText(0);
        if (index == 0)
            return toNumber(call.arg(0)) * 2;
        return QStringLiteral("библиотека:%1").arg(report ? report->name() : QString());
    }
};

} // namespace

TEST(ReportTest, FunctionLibrariesAnswerBeforeTheUserFunction)
{
    auto library = std::make_shared<CountingLibrary>();
    FunctionLibraries::add(library);
    auto module = loadModule(QStringLiteral(R"(<module><report name="R"><page>
      <band kind="reportTitle" name="T" height="5">
        <text name="A" width="60">[twice( 2 + 3 )]</text>
        <text name="B" left="60" width="60">[BOTH(1)]</text>
        <text name="C" left="120" width="60">[UserF('x', 2)]</text>
      </band></page></report></module>)"));
    Report &r = firstReport(*module);
    QStringList userCalls;
    // Returning false says that the name is not known here; returning true says that result has
    // been set.
    r.setUserFunction([&](const FunctionCall &call, QVariant &result) {
        userCalls << call.name();
        if (call.name().compare(QLatin1String("USERF"), Qt::CaseInsensitive) != 0)
            return false;
        result = toText(call.arg(0)) + toText(call.arg(1));
        return true;
    });
    const bool ok = r.prepare();
    // Removed before the ASSERT, because a failed ASSERT leaves the test at once and the library
    // would stay registered for the tests that follow.
    FunctionLibraries::remove(library);
    ASSERT_TRUE(ok);
    EXPECT_EQ(allTexts(r.preparedReport()),
              (QStringList{QStringLiteral("10"), QStringLiteral("библиотека:R"), QStringLiteral("x2")}));
    EXPECT_EQ(library->raw, (QStringList{QStringLiteral("2 + 3"), QStringLiteral("1")}));
    // Twice and Both are missing from this list, so a library's answer keeps the user function
    // from being asked. The name arrives in the report's own spelling.
    EXPECT_EQ(userCalls, QStringList{QStringLiteral("UserF")});
    // Unregistered, the library's names are unknown again.
    EXPECT_THROW((void)r.evaluate(QStringLiteral("Twice(1)")), Error);
}

// Bands without objects reach the begin handler as well. With G running 1, 1, 2 the group changes
// before the third row, so the first group's footer has to begin before the second group's header.
TEST(ReportTest, BandsBeginInLayoutOrderAndScriptsRunBeforeObjectsPrint)
{
    auto module = loadModule(QStringLiteral(R"(<module><report name="R"><page>
      <band kind="reportTitle" name="T" height="5"><text name="A" width="20">т</text></band>
      <band kind="pageHeader" name="PH" height="5"/>
      <band kind="masterHeader" name="MH" height="5"/>
      <band kind="groupHeader" name="GH" height="5" condition="[Src.G]"><text name="G" width="30">Группа [Src.G]</text></band>
      <band kind="masterData" name="MD" height="5" source="Src">
        <text name="Odd" width="30">[Src.N]<script>Odd.Visible := [Src.N] mod 2 = 1</script></text>
      </band>
      <band kind="groupFooter" name="GF" height="5"><text name="S" width="30">[SUM([Src.N])]</text></band>
      <band kind="masterFooter" name="MF" height="5"/>
      <band kind="reportSummary" name="RS" height="5"/>
      <band kind="pageFooter" name="PF" height="5"/>
    </page></report></module>)"));
    Report &r = firstReport(*module);
    MemorySource src({QStringLiteral("G"), QStringLiteral("N")}, {{1, 1}, {1, 2}, {2, 3}});
    r.addSource(QStringLiteral("Src"), &src);
    QStringList kinds;
    r.setBeginBandHandler([&](const Band &band) { kinds << bandKindName(band.kind()); });
    ASSERT_TRUE(r.prepare());
    EXPECT_EQ(kinds,
              (QStringList{QStringLiteral("reportTitle"), QStringLiteral("pageHeader"), QStringLiteral("masterHeader"),
                           QStringLiteral("groupHeader"), QStringLiteral("masterData"), QStringLiteral("masterData"),
                           QStringLiteral("groupFooter"), QStringLiteral("groupHeader"), QStringLiteral("masterData"),
                           QStringLiteral("groupFooter"), QStringLiteral("masterFooter"),
                           QStringLiteral("reportSummary"), QStringLiteral("pageFooter")}));
    // The script hides the 2, yet the first group's total is 1 + 2 = 3: SUM adds the field of each
    // row, whether or not the text showing it is printed.
    EXPECT_EQ(allTexts(r.preparedReport()),
              (QStringList{QStringLiteral("т"), QStringLiteral("Группа 1"), QStringLiteral("1"), QStringLiteral("3"),
                           QStringLiteral("Группа 2"), QStringLiteral("3"), QStringLiteral("3")}));
}

// The cross band covers the strip from 40 to 60 mm. Cell lies inside it and prints once for each
// record of Cols; Head ends at 30 and prints once a row. Two rows and three records give 2 * (1 +
// 3) = 8 texts.
TEST(ReportTest, CrossBandRepeatsItsStripForEachColumnRecord)
{
    auto module = loadModule(QStringLiteral(R"(<module><report name="R"><page>
      <band kind="masterData" name="MD" height="5" source="Rows">
        <text name="Head" width="30">[Rows.NAME]</text>
        <text name="Cell" left="40" width="20">[Rows.NAME][Cols.M]</text>
      </band>
      <band kind="cross" name="CB" left="40" width="20" source="Cols"/>
    </page></report></module>)"));
    Report &r = firstReport(*module);
    MemorySource rows({QStringLiteral("NAME")}, {{QStringLiteral("a")}, {QStringLiteral("b")}});
    MemorySource cols({QStringLiteral("M")}, {{1}, {2}, {3}});
    r.addSource(QStringLiteral("Rows"), &rows);
    r.addSource(QStringLiteral("Cols"), &cols);
    ASSERT_TRUE(r.prepare());
    const PreparedReport &p = r.preparedReport();
    EXPECT_EQ(p.pageTexts(0),
              (QStringList{QStringLiteral("a"), QStringLiteral("a1"), QStringLiteral("a2"), QStringLiteral("a3"),
                           QStringLiteral("b"), QStringLiteral("b1"), QStringLiteral("b2"), QStringLiteral("b3")}));
    // Margin 10, strip start 40, then two steps of the strip's width for the third record: 90 mm.
    EXPECT_DOUBLE_EQ(findPrinted(p, QStringLiteral("b3"))->rect.left(), 10.0 + 40 + 2 * 20);
}

TEST(ReportTest, StretchingTextGrowsItsBandSoNothingIsClipped)
{
    auto module = loadModule(QStringLiteral(R"(<module><report name="R"><page>
      <band kind="masterData" name="MD" height="5" source="Src">
        <text name="Long" width="30" height="5" stretch="true">[Src.T]</text>
      </band></page></report></module>)"));
    Report &r = firstReport(*module);
    MemorySource src({QStringLiteral("T")},
                     {{QStringLiteral("Очень длинное наименование товара, которое не помещается в одну строку")},
                      {QStringLiteral("коротко")}});
    r.addSource(QStringLiteral("Src"), &src);
    ASSERT_TRUE(r.prepare());
    const PreparedReport &p = r.preparedReport();
    const PreparedObject &longText = p.page(0).objects[0];
    const PreparedObject &next = p.page(0).objects[1];
    // More than twice the designed height means that the text wrapped; the exact height depends on
    // font metrics and is not fixed here. The second row starting at its lower edge shows that the
    // band grew with it.
    EXPECT_GT(longText.rect.height(), 10.0);
    EXPECT_DOUBLE_EQ(next.rect.top(), longText.rect.bottom());
}

// The param line in the markup would give cdMain=7, but the script clears it first. It then adds
// cdMain as 7, Obozn with an empty value, and cdMain again as 7 * 10 = 70.
TEST(ReportTest, ParameterMemoKeepsItsLinesAsEvaluatedAtPrintTime)
{
    auto module = loadModule(QStringLiteral(R"(<module><report name="R"><page>
      <band kind="masterData" name="MD" height="5" source="Src">
        <parammemo name="Drill" width="40" tag=" skladcard ">[Src.NAME]<param>cdMain=[Src.ID]</param>
          <script>Drill.ClearParams(); Drill.AddNamedParam('cdMain', [Src.ID]); Drill.AddNamedParam('Obozn', ''); Drill.AddNamedParam('cdMain', [Src.ID] * 10)</script>
        </parammemo>
      </band></page></report></module>)"));
    Report &r = firstReport(*module);
    MemorySource src({QStringLiteral("ID"), QStringLiteral("NAME")}, {{7, QStringLiteral("Болт")}});
    r.addSource(QStringLiteral("Src"), &src);
    ASSERT_TRUE(r.prepare());
    const PreparedObject &o = r.preparedReport().page(0).objects[0];
    EXPECT_EQ(o.text, QStringLiteral("Болт"));
    EXPECT_EQ(o.tag, QStringLiteral(" skladcard "));
    // The second cdMain replaces the value in its first place, so it still stands before Obozn. An
    // empty value keeps its line instead of being dropped.
    EXPECT_EQ(o.params, (QStringList{QStringLiteral("cdMain=70"), QStringLiteral("Obozn=")}));
}

// Two endings are told apart: a faulty report makes prepare() throw Error, while a stopped one
// makes it return false.
TEST(ReportTest, FaultsInTheReportAreErrorsAndStopEndsThePreparation)
{
    auto missing = loadModule(QStringLiteral(R"(<module><report name="R"><page>
      <band kind="masterData" name="MD" height="5" source="Nowhere"/></page></report></module>)"));
    // Loading succeeds although no source called Nowhere is attached. The name is resolved in
    // prepare(), as sources are attached after loading.
    EXPECT_THROW(firstReport(*missing).prepare(), Error);
    EXPECT_EQ(firstReport(*missing).preparedReport().pageCount(), 0);

    auto aggregateInData = loadModule(QStringLiteral(R"(<module><report name="R"><page>
      <band kind="reportTitle" name="T" height="5"><text name="A">[SUM(1)]</text></band></page></report></module>)"));
    // A title band has no rows behind it, so SUM there is an error and not a silent zero.
    EXPECT_THROW(firstReport(*aggregateInData).prepare(), Error);

    auto module = loadModule(rowsReport(0));
    Report &r = firstReport(*module);
    MemorySource rows({QStringLiteral("N")});
    for (int i = 0; i < 50; ++i)
        rows.appendRow({i});
    r.addSource(QStringLiteral("Rows"), &rows);
    int bands = 0;
    // The run is stopped from inside at its fifth band, long before the 50 rows are printed. The
    // pages laid out so far are dropped, so a caller cannot take a partial report for a finished
    // one.
    r.setBeginBandHandler([&](const Band &) {
        if (++bands == 5)
            r.stop();
    });
    EXPECT_FALSE(r.prepare());
    EXPECT_EQ(r.preparedReport().pageCount(), 0);
}

// A function called while Outer prints runs Inner to its end and returns its text. PAGE# is
// evaluated after that call, so it shows that the outer run goes on with its own state.
TEST(ReportTest, NestedRunFromAUserFunctionLeavesTheOuterRunIntact)
{
    auto module = loadModule(QStringLiteral(R"(<module>
      <report name="Outer"><page><band kind="masterData" name="MD" height="5" source="Src">
        <text name="A" width="60">[Src.N]:[Drill([Src.N])]:[PAGE#]</text></band></page></report>
      <report name="Inner"><page><band kind="reportTitle" name="T" height="5">
        <text name="B" width="60">[Arg]</text></band></page></report>
    </module>)"));
    Report &outer = *module->reports()[0];
    Report &inner = *module->reports()[1];
    MemorySource src({QStringLiteral("N")}, {{1}, {2}});
    outer.addSource(QStringLiteral("Src"), &src);
    outer.setUserFunction([&](const FunctionCall &call, QVariant &result) {
        if (call.name().compare(QLatin1String("Drill"), Qt::CaseInsensitive) != 0)
            return false;
        // Arg reaches Inner through the global variables, and the guard takes it away when the
        // function returns, on the failing path too.
        GlobalVariablesGuard guard;
        globalVariables().set(QStringLiteral("Arg"), call.arg(0));
        if (!inner.prepare())
            return false;
        result = inner.preparedReport().pageTexts(0).join(QString());
        return true;
    });
    ASSERT_TRUE(outer.prepare());
    EXPECT_EQ(outer.preparedReport().pageTexts(0), (QStringList{QStringLiteral("1:1:1"), QStringLiteral("2:2:1")}));
    EXPECT_FALSE(globalVariables().contains(QStringLiteral("Arg")));

    // Preparing the report that is being prepared is refused, not followed into freed pages.
    outer.setUserFunction([&](const FunctionCall &, QVariant &) { return outer.prepare(); });
    EXPECT_THROW(outer.prepare(), Error);
    // The function has to be replaced before the next run, as the old one would ask for the same
    // report again.
    outer.setUserFunction([](const FunctionCall &, QVariant &result) {
        result = 0;
        return true;
    });
    ASSERT_TRUE(outer.prepare()); // and the report is whole afterwards
    EXPECT_EQ(outer.preparedReport().pageTexts(0), (QStringList{QStringLiteral("1:0:1"), QStringLiteral("2:0:1")}));
}

namespace {

// Rows of 10 mm under an 8 mm header, seven a page.
QString totalReport(const QString &header, const QString &rowExtra = {})
{
    // Header and rowExtra become part of the markup, so special characters in them must be written
    // as entities. Below the page header 100 - 20 - 8 = 72 mm remain: seven rows, with 2 mm over.
    return QStringLiteral(R"(<module><report name="List" tag="2">
  <page width="210" height="100" marginTop="10" marginBottom="10">
   <band kind="pageHeader" name="PH" height="8" printOnFirstPage="true"><text name="Head" width="100" height="8">%1</text></band>
   <band kind="masterData" name="MD" height="10" source="Rows" %2><text name="Row" width="100" height="10">[Rows.N]</text></band>
  </page></report></module>)")
        .arg(header, rowExtra);
}

} // namespace

// The page count is not known until the last page is laid out. A text with the bare name in
// brackets can be filled in afterwards; an expression, a filter or a script needs the number
// during layout, so the rows are laid out twice.
TEST(ReportTest, TotalPagesInATextIsFilledInAfterOnePassElsewhereItTakesTwo)
{
    // Fifteen rows make pages of 7, 7 and 1, so the count is 3. Blanks and lower case still leave
    // the bare name, while adding 0 makes it an expression. In the last case the text is plain,
    // but the script beside it reads the count and forces the second pass.
    const struct
    {
        QString header, rowExtra, firstHeader;
        int passes;
    } cases[] = {
        {QStringLiteral("Стр. [PAGE#] из [TOTALPAGES]"), {}, QStringLiteral("Стр. 1 из 3"), 1},
        {QStringLiteral("[ totalpages ] всего"), {}, QStringLiteral("3 всего"), 1},
        {QStringLiteral("из [TOTALPAGES + 0]"), {}, QStringLiteral("из 3"), 2},
        {QStringLiteral("из [TOTALPAGES]"), QStringLiteral(R"(filter="TOTALPAGES &gt;= 0")"), QStringLiteral("из 3"),
         2},
        {QStringLiteral("Стр. [PAGE#]"), {}, QStringLiteral("Стр. 1"), 1},
        {QStringLiteral("из [TOTALPAGES]<script>Head.Visible := TOTALPAGES &gt; 0</script>"),
         {},
         QStringLiteral("из 3"),
         2},
    };
    for (const auto &c : cases) {
        auto module = loadModule(totalReport(c.header, c.rowExtra));
        Report &r = firstReport(*module);
        MemorySource rows({QStringLiteral("N")});
        for (int i = 1; i <= 15; ++i)
            rows.appendRow({i});
        r.addSource(QStringLiteral("Rows"), &rows);
        int rowsPrinted = 0;
        // Adds 1 for each start of MD, so one pass gives 15 and two give 30.
        r.setBeginBandHandler([&](const Band &band) { rowsPrinted += band.name == QLatin1String("MD"); });
        ASSERT_TRUE(r.prepare()) << c.header.toStdString();
        const PreparedReport &p = r.preparedReport();
        ASSERT_EQ(p.pageCount(), 3) << c.header.toStdString();
        EXPECT_EQ(p.pageTexts(0).first().toStdString(), c.firstHeader.toStdString());
        EXPECT_EQ(rowsPrinted, 15 * c.passes) << c.header.toStdString();
    }
}

TEST(ReportTest, FinishedPagesReachTheHandlerWhileTheRestAreLaidOut)
{
    auto module = loadModule(totalReport(QStringLiteral("Стр. [PAGE#] из [TOTALPAGES]")));
    Report &r = firstReport(*module);
    MemorySource rows({QStringLiteral("N")});
    for (int i = 1; i <= 70; ++i)
        rows.appendRow({i});
    r.addSource(QStringLiteral("Rows"), &rows);

    QList<int> ready;
    PreparedReport firstCopy;
    // The handler receives the number of pages ready so far. The copy has to be taken inside the
    // call, since the report goes on changing until prepare() returns.
    r.setPagesHandler([&](int pages) {
        if (ready.isEmpty())
            firstCopy = r.preparedReport();
        ready << pages;
        EXPECT_TRUE(r.isPreparing());
    });
    ASSERT_TRUE(r.prepare());
    // Page 1 is handed over as soon as it is finished; the totals wait for the last page.
    ASSERT_FALSE(ready.isEmpty());
    EXPECT_EQ(ready.first(), 1);
    EXPECT_TRUE(std::is_sorted(ready.begin(), ready.end()));
    // The last count stays below ten: the finished report is announced by prepare() returning, not
    // by a call.
    EXPECT_LT(ready.last(), 10);
    ASSERT_EQ(firstCopy.pageCount(), 1);
    // The early copy still shows the bracketed name where the count belongs. Code that displays
    // pages during the run has to fetch them again at the end.
    EXPECT_EQ(firstCopy.pageTexts(0).first(), QStringLiteral("Стр. 1 из [TOTALPAGES]"));
    EXPECT_EQ(r.preparedReport().pageCount(), 10);
    EXPECT_EQ(r.preparedReport().pageTexts(0).first(), QStringLiteral("Стр. 1 из 10"));
    EXPECT_EQ(r.preparedReport().pageTexts(9).first(), QStringLiteral("Стр. 10 из 10"));

    // A handler that stops the report ends the preparation with nothing prepared.
    r.setPagesHandler([&](int) { r.stop(); });
    EXPECT_FALSE(r.prepare());
    EXPECT_EQ(r.preparedReport().pageCount(), 0);
    EXPECT_FALSE(r.isPreparing());
}
