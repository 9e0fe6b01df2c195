/*
 * Checks how a report data module serves a running report: the functions that report expressions
 * may call, the hook run after printing, the signatory question before a summary band, and the
 * clicks that open cards, lists or other reports. The fixture loads a small module from text,
 * attaches the data module to it and replaces the signatory dialog with a recording stub. Tests
 * then evaluate expressions, or prepare the report and click its printed objects, and look at what
 * reached the stubs, the global variables or the database. Drill-down targets and global variables
 * are shared beyond a single test object, so several tests compare or restore them. The last test
 * stands apart and applies a demo report's list properties to a list view.
 */
#include "reports/rep_dm.h"
#include "reports/sql_list_opener.h"

#include "controls/grid_layout_desc.h"
#include "platform/report/band.h"
#include "platform/report/component.h"
#include "platform/report/module.h"
#include "platform/report/query_component.h"
#include "platform/report/value.h"
#include "platform/report/variables.h"
#include "shell/containers/variant_map.h"
#include "tests/reports/reports_fixture.h"
#include "views/glb_rec.h"
#include "views/kiv_sql_list.h"

#include <QFile>

#include <map>

namespace {

using reportstest::ReportsFixture;

// The tags decide what a click does: " saldocard " and "maincard" name card targets, "List1" a
// list in this module, "Report2" another report in it. M1 has no tag and so is not clickable. The
// params of PM2 and PM3 differ in one point that matters: PM2 has fixed SQL, while PM3 has a
// bracketed expression inside its SQL. M2 sits in the summary band because its text needs the
// signatories, who are asked for while the report is being prepared.
const char *const kBody = R"(<module version="1">
  <report name="Report1" tag="2" title="Накладная">
    <variable name="SignsToAsk" type="integer">3</variable>
    <variable name="SignsFromClient" type="integer">48</variable>
    <page name="Page1">
      <band kind="reportTitle" name="Title" height="10">
        <text name="M1" left="0" top="0" width="100" height="6">[CDDOCUMGLB()]|[GETPARAM('Вид')]</text>
        <parammemo name="PM1" tag=" saldocard " left="0" top="6" width="50" height="4">Сальдо<param>cdClient=1030</param><param>cdClientSelf=1010</param></parammemo>
        <parammemo name="PM2" tag="List1" left="0" top="6" width="50" height="4">Список<param>FormCaption=Остатки</param><param>SQL=select 1 from RDB$DATABASE</param><param>Firm=[CDDOCUMGLB()]</param></parammemo>
        <parammemo name="PM3" tag="List1" left="0" top="6" width="50" height="4">Список<param>SQL=select [CDDOCUMGLB()] from RDB$DATABASE</param></parammemo>
        <parammemo name="PM4" tag="Report2" left="0" top="6" width="50" height="4">Отчёт<param>Период=12.2026</param></parammemo>
        <text name="M5" tag="maincard" left="0" top="0" width="100" height="6">Товар</text>
      </band>
      <band kind="reportSummary" name="Summary" height="10">
        <text name="M2" left="0" top="0" width="100" height="6">[REPDIRECTORNAME()]/[REPBOOKKEEPDOLG()]</text>
      </band>
    </page>
  </report>
  <report name="Report2" tag="2" title="Расшифровка">
    <page name="Page1">
      <band kind="reportTitle" name="Title" height="10">
        <text name="T1" left="0" top="0" width="100" height="6">[Период]</text>
      </band>
    </page>
  </report>
  <strings name="StrHolder1"><line>Вид=КНОПКА</line><line>Пусто=</line></strings>
  <query name="Query1" sql="select CLIENT from CLIENTREF where CDCLIENT = :CD">
    <param name="CD" type="integer">1010</param>
  </query>
  <sqllist name="List1" SelectBtnEnabled="false" Caption="Список" Width="3"/>
</module>)";

// Holds one loaded module, the data module attached to it and a signatory stub whose answer each
// test can change.
class RepDMTest : public ReportsFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, since loading and the later queries build on what it sets
        // up.
        ReportsFixture::SetUp();
        // The body has Cyrillic text in a narrow literal, so it has to be decoded as UTF-8
        // explicitly.
        mod = loadModule(QString::fromUtf8(kBody));
        // The cast is unchecked, so "Report1" must stay the name of a report element in the body.
        report1 = static_cast<report::Report *>(mod->find(QStringLiteral("Report1")));
        dm.attach(*mod);
        // Stands in for the dialog: it records the parameter string, fills in fixed names and
        // returns chooserAnswer, where false means that the user closed it without choosing. It
        // captures the fixture, so a test can switch the answer between two prepare() calls.
        dm.setSignatoryChooser([this](const QString &params, shell::TVariantMap &result) {
            chooserParams << params;
            result.SetValue(QStringLiteral("DirectorName"), QStringLiteral("Ромашкин Иван Петрович"));
            result.SetValue(QStringLiteral("BookKeepDolg"), QStringLiteral("Главный бухгалтер"));
            return chooserAnswer;
        });
    }
    // Evaluates in the scope of Report1, which is why variables set on report1 are visible to
    // functions such as SHOWMCARD.
    QVariant call(const QString &expression) { return report1->evaluate(expression); }
    // Finds the first prepared object of that name, going page by page, or gives null. The result
    // points into the prepared pages, so prepare() has to succeed first and the pointer should be
    // fetched anew after another prepare(). Callers dereference it at once, so the name must be
    // one that the body prints.
    const report::PreparedObject *printed(const QString &name)
    {
        for (const auto &page : report1->preparedReport().pages())
            for (const auto &object : page.objects)
                if (object.name == name)
                    return &object;
        return nullptr;
    }

    // Owns the components that report1 points to. It is declared before dm, and members are
    // destroyed in reverse order, so the module outlives the data module attached to it.
    std::unique_ptr<report::Module> mod;
    report::Report *report1 = nullptr;
    reports::TRepDM dm;
    // One entry per call of the chooser, so its size also tells how often the user was asked.
    QStringList chooserParams;
    bool chooserAnswer = true;
};

// The distinct values 11 to 14 show up any mix-up between the four keys. The calls vary in letter
// case on purpose, as function names are matched without regard to it.
TEST_F(RepDMTest, UserFunctionsAnswerTheWindowsContext)
{
    views::TGlbRec glb;
    glb.cdDocum = 11;
    glb.cdMove = 12;
    glb.cdDocumList = 13;
    glb.cdMain = 14;
    glb.SQLList = QStringLiteral("select 1");
    glb.SQLListName = QStringLiteral("ClientListForm");
    int saves = 0;
    // Returns true and counts at the same time, so the check on saves also proves that one
    // expression runs the callback exactly once.
    glb.SaveCard = [&] { return ++saves > 0; };
    dm.SetGlbRec(&glb);
    EXPECT_EQ(report::toInteger(call(QStringLiteral("cdDocumGlb()"))), 11);
    EXPECT_EQ(report::toInteger(call(QStringLiteral("CDMOVEGLB()"))), 12);
    EXPECT_EQ(report::toInteger(call(QStringLiteral("cdDocumListGlb()"))), 13);
    EXPECT_EQ(report::toInteger(call(QStringLiteral("cdmainglb()"))), 14);
    EXPECT_EQ(report::toText(call(QStringLiteral("SQLListGlb()"))), QStringLiteral("select 1"));
    EXPECT_EQ(report::toText(call(QStringLiteral("SQLListNameGlb()"))), QStringLiteral("ClientListForm"));
    EXPECT_FALSE(report::toBool(call(QStringLiteral("TryToExit()")))); // unset
    EXPECT_TRUE(report::toBool(call(QStringLiteral("SaveCard()"))));
    EXPECT_EQ(saves, 1);
    // No report has been prepared here, so the chooser was never asked and the director's name is
    // still empty.
    EXPECT_EQ(report::toText(call(QStringLiteral("REPDIRECTORNAME()"))), QString());
}

// ParamSource names the component whose "name=value" lines are searched. With StrHolder1, 'Вид'
// finds the line "Вид=КНОПКА" and gives "КНОПКА". An unset source, an unknown name and a component
// of another kind each give an empty string instead of an error.
TEST_F(RepDMTest, GetParamReadsTheStartingParameterDescription)
{
    EXPECT_EQ(report::toText(call(QStringLiteral("GETPARAM('Вид')"))), QString()); // from a menu item
    dm.ParamSource = QStringLiteral("StrHolder1");
    EXPECT_EQ(report::toText(call(QStringLiteral("GETPARAM('Вид')"))), QStringLiteral("КНОПКА"));
    EXPECT_EQ(report::toText(call(QStringLiteral("GETPARAM('Нет')"))), QString());
    dm.ParamSource = QStringLiteral("Query1"); // not a description
    EXPECT_EQ(report::toText(call(QStringLiteral("GETPARAM('Вид')"))), QString());
}

TEST_F(RepDMTest, SetPropertyConvertsToThePropertysKindAndQueriesRun)
{
    report::Component *list = mod->find(QStringLiteral("List1"));
    // Storing a bool and an int first fixes the kinds that the text arguments below must be
    // converted to, so 'True' has to come back as true and '42' as the number 42.
    list->properties().set(QStringLiteral("SelectBtnEnabled"), false);
    list->properties().set(QStringLiteral("Width"), 3);
    call(QStringLiteral("SETPROPERTY('List1', 'SelectBtnEnabled', 'True')"));
    call(QStringLiteral("SETPROPERTY('List1', 'Width', '42')"));
    call(QStringLiteral("SETPROPERTY('List1', 'Caption', 'Новый')"));
    // An unknown property is not created, and an unknown component on the next line is passed
    // over; neither may raise an error, as that would stop the report.
    call(QStringLiteral("SETPROPERTY('List1', 'NoSuch', 'x')"));
    call(QStringLiteral("SETPROPERTY('NoSuch', 'Width', '1')"));
    EXPECT_EQ(list->properties().get(QStringLiteral("SelectBtnEnabled")), QVariant(true));
    EXPECT_EQ(report::toInteger(list->properties().get(QStringLiteral("Width"))), 42);
    EXPECT_EQ(list->properties().get(QStringLiteral("Caption")).toString(), QStringLiteral("Новый"));
    EXPECT_FALSE(list->properties().contains(QStringLiteral("NoSuch")));
    // 'Strings' is not kept as a plain property here: it replaces the component's lines as a
    // whole, so both lines from the body are gone afterwards.
    call(QStringLiteral("SETPROPERTY('StrHolder1', 'Strings', 'А=1')"));
    EXPECT_EQ(mod->find(QStringLiteral("StrHolder1"))->lines(), QStringList{QStringLiteral("А=1")});

    auto *query = dynamic_cast<report::QueryComponent *>(mod->find(QStringLiteral("Query1")));
    // The value is passed as text although the body declares CD an integer. It must be set before
    // QUERYOPEN, or the query would run with the body's 1010 instead of 1011.
    call(QStringLiteral("QUERYSETPARAM('Query1', 'CD', '1011')"));
    call(QStringLiteral("QUERYOPEN('Query1')"));
    ASSERT_TRUE(query->isOpen());
    QVariant client;
    ASSERT_TRUE(query->fieldValue(QStringLiteral("CLIENT"), client));
    EXPECT_EQ(client.toString(), QStringLiteral("ООО «Василёк»"));
    call(QStringLiteral("QUERYCLOSE('Query1')"));
    EXPECT_FALSE(query->isOpen());
    call(QStringLiteral("QUERYOPEN('StrHolder1')")); // another kind: nothing
}

// Each print adds a row to DOCUMENT_PRINTS and asks the window to reopen the document.
// DisableDocChange() leaves a mark in the global variables that the next print uses up.
TEST_F(RepDMTest, PrintHookRecordsEachPrintAndDisablesChangeOnce)
{
    shell::ExecSQLStatement(
        QStringLiteral("insert into DOCUMREF (CDDOCUM, CDSIGNDOCUM, DOCDATE, CDCLIENTSELF, CDCLIENT) "
                       "values (880001, 1, '05.12.2026', 1011, 1030)"));
    views::TGlbRec glb;
    glb.cdDocum = 880001;
    int reopened = 0;
    glb.ReopenDocument = [&] { ++reopened; };
    dm.SetGlbRec(&glb);
    call(QStringLiteral("DisableDocChange()"));
    report1->printed();
    // The mark must be gone after the first print, otherwise the second one would record it too.
    EXPECT_FALSE(report::globalVariables().contains(QStringLiteral("DisableDocChange")));
    report1->printed();
    EXPECT_EQ(reopened, 2);
    EXPECT_EQ(select(QStringLiteral("select count(*) from DOCUMENT_PRINTS where CDDOCUM = 880001")).toInt(), 2);
    // Two rows with a sum of 1 mean that just one of the prints carried the mark.
    EXPECT_EQ(select(QStringLiteral("select sum(DISABLECHANGE) from DOCUMENT_PRINTS where CDDOCUM = 880001")).toInt(),
              1);
    EXPECT_EQ(select(QStringLiteral("select UPDATESTATE from DOCUMREF where CDDOCUM = 880001")).toInt(), 10);

    // Without a document nothing is executed, and the flag still goes.
    dm.SetGlbRec(nullptr);
    call(QStringLiteral("DisableDocChange()"));
    report1->printed();
    EXPECT_FALSE(report::globalVariables().contains(QStringLiteral("DisableDocChange")));
    // Counts the whole table without a filter, so a row written for no document would be noticed
    // as well.
    EXPECT_EQ(select(QStringLiteral("select count(*) from DOCUMENT_PRINTS")).toInt(), 2);
}

// Covers where each part of the chooser's parameter string comes from, and what prepare() does
// when the document is missing, the choice is cancelled or no roles are to be asked.
TEST_F(RepDMTest, SummaryBandAsksSignatoriesForTheDocumentsFirm)
{
    // A global that ends up as cdReport in the string; the test puts it back to 0 at the end.
    shell::cdReportGlb = 57;
    shell::ExecSQLStatement(
        QStringLiteral("insert into DOCUMREF (CDDOCUM, CDSIGNDOCUM, DOCDATE, CDCLIENTSELF, CDCLIENT) "
                       "values (880002, 1, '05.12.2026', 1011, 1030)"));
    views::TGlbRec glb;
    glb.cdDocum = 880002;
    dm.SetGlbRec(&glb);
    // A copy, to show that preparing the report leaves the global variables as they were, with no
    // signatory names left behind.
    const report::Variables before = report::globalVariables();
    ASSERT_TRUE(report1->prepare());
    EXPECT_EQ(report::globalVariables(), before);
    ASSERT_EQ(chooserParams.size(), 1);
    // The firm 1011, client 1030 and date come from the DOCUMREF row, 57 from the global, and 48
    // and 3 from the report's variables SignsFromClient and SignsToAsk. The whole string is
    // compared, so the order of the parts counts too.
    EXPECT_EQ(chooserParams[0].toStdString(),
              std::string("cdFirm=1011;SignsFromClient=48;cdClient=1030;cdReport=57;OnDate=05.12.2026;RolesAsk=3"));
    // The summary text already holds the chosen names, so the chooser must have answered before
    // this band was evaluated.
    EXPECT_EQ(printed(QStringLiteral("M2"))->text, QStringLiteral("Ромашкин Иван Петрович/Главный бухгалтер"));

    // A document that is gone: the session's firm, no client, today.
    chooserParams.clear();
    glb.cdDocum = 999999;
    dm.SetGlbRec(&glb);
    ASSERT_TRUE(report1->prepare());
    ASSERT_EQ(chooserParams.size(), 1);
    EXPECT_TRUE(chooserParams[0].startsWith(QStringLiteral("cdFirm=1010;SignsFromClient=48;cdClient=0;")));
    EXPECT_TRUE(chooserParams[0].contains(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))));

    // The chooser closed without a choice: nothing is printed.
    chooserAnswer = false;
    EXPECT_FALSE(report1->prepare());
    // With a positive answer restored, a chooser opened by mistake below would be caught by
    // chooserParams and not hidden behind a failed prepare().
    chooserAnswer = true;

    // Not asked: no chooser.
    chooserParams.clear();
    // Text that is not a number counts as no roles to ask for, and the report is still prepared.
    report1->variables().set(QStringLiteral("SignsToAsk"), QStringLiteral("много"));
    ASSERT_TRUE(report1->prepare());
    EXPECT_TRUE(chooserParams.isEmpty());
    shell::cdReportGlb = 0;
}

// Clicks each kind of tagged object in turn, with recording stubs in place of the card, the list
// window and the report window.
TEST_F(RepDMTest, DrillDownGoesThroughTheTargets)
{
    // Without a context record CDDOCUMGLB() gives 0, which is what the Firm parameter of PM2 is
    // expected to hold below.
    dm.SetGlbRec(nullptr);
    ASSERT_TRUE(report1->prepare());
    reports::DrillDownParams saldo;
    // Registered in capitals while the tag in the body is " saldocard ", so the lookup has to trim
    // the tag and ignore its case.
    reports::DrillDownTargets::instance().Register(QStringLiteral("SALDOCARD"), [&](const reports::DrillDownParams &p) {
        saldo = p;
        return QVariant();
    });
    QList<reports::SqlListRequest> lists;
    reports::DrillDownTargets::instance().setSqlListOpener([&](const reports::SqlListRequest &r) {
        lists << r;
        return QVariant();
    });
    QStringList shown;
    QVariantList shownPeriod;
    // The period is read inside the callback because the clicked object's parameters are global
    // variables only while the target report is being shown.
    dm.setReportShower([&](report::Report &r) {
        shown << r.name();
        shownPeriod << report::globalVariables().get(QStringLiteral("Период"));
    });

    EXPECT_TRUE(dm.OnMouseOverObject(*printed(QStringLiteral("PM1"))));
    EXPECT_FALSE(dm.OnMouseOverObject(*printed(QStringLiteral("M1"))));
    report1->objectClicked(*printed(QStringLiteral("PM1"))); // " saldocard "
    EXPECT_EQ(reports::drillDownValue(saldo, QStringLiteral("cdClient")).toString(), QStringLiteral("1030"));
    EXPECT_EQ(reports::drillDownValue(saldo, QStringLiteral("cdClientSelf")).toString(), QStringLiteral("1010"));

    report1->objectClicked(*printed(QStringLiteral("PM2")));
    ASSERT_EQ(lists.size(), 1);
    // FormCaption and SQL are taken out into fields of their own, and FormCaption wins over the
    // list's own caption "Список". Firm stays among the ordinary parameters.
    EXPECT_EQ(lists[0].caption, QStringLiteral("Остатки"));
    EXPECT_EQ(lists[0].sql, QStringLiteral("select 1 from RDB$DATABASE"));
    EXPECT_EQ(reports::drillDownValue(lists[0].params, QStringLiteral("Firm")).toString(), QStringLiteral("0"));
    // SQL put together from printed values is refused; the list still opens.
    report1->objectClicked(*printed(QStringLiteral("PM3")));
    ASSERT_EQ(lists.size(), 2);
    EXPECT_TRUE(lists[1].sql.isEmpty());

    // A variable that was there before the click. Comparing with the copy shows that it survives
    // and that 'Период' is removed again afterwards.
    report::globalVariables().set(QStringLiteral("Своя"), 1);
    const report::Variables before = report::globalVariables();
    report1->objectClicked(*printed(QStringLiteral("PM4")));
    EXPECT_EQ(shown, QStringList{QStringLiteral("Report2")});
    EXPECT_EQ(shownPeriod, QVariantList{QStringLiteral("12.2026")});
    EXPECT_EQ(report::globalVariables(), before);
    report::globalVariables().remove(QStringLiteral("Своя"));

    // An entry nobody filled says so; a card tag on a plain text is an error.
    reports::DrillDownTargets::instance().Unregister(QStringLiteral("SALDOCARD"));
    report1->objectClicked(*printed(QStringLiteral("PM1")));
    EXPECT_EQ(answerer.messageTexts().last(), QStringLiteral("Расшифровка «SALDOCARD» в этой версии недоступна"));
    EXPECT_THROW(report1->objectClicked(*printed(QStringLiteral("M5"))), report::Error);
}

// Both functions take their parameters from the report's variables, so these are set before the
// calls.
TEST_F(RepDMTest, ShowMCardAndShowDetail)
{
    reports::DrillDownParams card;
    reports::DrillDownTargets::instance().Register(QStringLiteral("SKLADCARD"), [&](const reports::DrillDownParams &p) {
        card = p;
        return QVariant();
    });
    report1->variables().set(QStringLiteral("cdMain"), 501);
    // The card receives this value under another name, Obozn.
    report1->variables().set(QStringLiteral("OboznP"), QStringLiteral("А-1"));
    report1->variables().set(QStringLiteral("FromDate"), QDateTime(QDate(2026, 12, 1), QTime()));
    call(QStringLiteral("SHOWMCARD()"));
    EXPECT_EQ(reports::drillDownValue(card, QStringLiteral("cdMain")).toInt(), 501);
    EXPECT_EQ(reports::drillDownValue(card, QStringLiteral("Obozn")).toString(), QStringLiteral("А-1"));
    // The date variable arrives as dd.MM.yyyy text, not as a date value.
    EXPECT_EQ(reports::drillDownValue(card, QStringLiteral("FromDate")).toString(), QStringLiteral("01.12.2026"));

    QList<reports::SqlListRequest> lists;
    reports::DrillDownTargets::instance().setSqlListOpener([&](const reports::SqlListRequest &r) {
        lists << r;
        // The opener answers true both times, so an invalid result from the first SHOWDETAIL shows
        // that a modeless list's answer is dropped.
        return QVariant(true);
    });
    report1->variables().set(QStringLiteral("FormCaption"), QStringLiteral("Детали"));
    EXPECT_FALSE(call(QStringLiteral("SHOWDETAIL('List1', 7)")).isValid()); // modeless: Val unchanged
    ASSERT_EQ(lists.size(), 1);
    EXPECT_FALSE(lists[0].modal);
    EXPECT_EQ(lists[0].uniqueId, 7);
    EXPECT_EQ(lists[0].caption, QStringLiteral("Детали"));
    EXPECT_EQ(reports::drillDownValue(lists[0].params, QStringLiteral("cdMain")).toInt(), 501);
    // SelectBtnEnabled decides the mode: false in the body opened the list modeless, while true
    // makes it modal and passes the opener's answer back as the function's result.
    mod->find(QStringLiteral("List1"))->properties().set(QStringLiteral("SelectBtnEnabled"), true);
    EXPECT_TRUE(report::toBool(call(QStringLiteral("SHOWDETAIL('List1', 7)"))));
    EXPECT_TRUE(lists[1].modal);
    call(QStringLiteral("SHOWDETAIL('Query1', 7)")); // not a list
    // Still two requests, so naming a query did not reach the opener.
    EXPECT_EQ(lists.size(), 2);
}

// The client list's drill-down into a client's documents: every field the
// list's select shows has its caption, the sum its money format.
TEST(ReportSqlListTest, TheClientsDocumentsShowCaptionsAndTheSumAsMoney)
{
    // Reads the demo report itself, so changing the columns of ClientDocs there means changing the
    // table of captions below.
    QFile body(QStringLiteral(ERP_REPORT_DEMO_DIR "/client_list.xml"));
    ASSERT_TRUE(body.open(QIODevice::ReadOnly));
    report::Module module;
    module.load(body.readAll());
    const report::Component *docs = module.find(QStringLiteral("ClientDocs"));
    ASSERT_NE(docs, nullptr);
    views::TKivSQLList list;
    reports::ApplySqlListProperties(list, *docs);
    std::map<QString, controls::TKivColumnDesc> byField;
    for (const controls::TKivColumnDesc &c : list.Columns())
        byField[c.FieldName.toUpper()] = c;
    const std::pair<const char *, const char *> shown[] = {{"DOCTYPE", "Документ"},
                                                           {"DOCNUMBER", "Номер"},
                                                           {"DOCDATE", "Дата"},
                                                           {"SUMMADOCUM", "Сумма"},
                                                           {"SIGNSTATE", "Состояние"}};
    for (const auto &[field, caption] : shown) {
        // Must come before the caption check, as operator[] on the map would otherwise add an
        // empty column for a missing field.
        ASSERT_TRUE(byField.count(QLatin1String(field))) << field;
        EXPECT_EQ(byField[QLatin1String(field)].TitleCaption, QString::fromUtf8(caption)) << field;
    }
    EXPECT_EQ(byField[QStringLiteral("SUMMADOCUM")].DisplayFormat, QStringLiteral("0.00"));
    EXPECT_EQ(byField[QStringLiteral("SUMMADOCUM")].Alignment, controls::ColumnAlignment::Right);
    EXPECT_FALSE(byField.count(QStringLiteral("CDDOCUM"))) << "the key is not shown";

    report::Component broken(report::ComponentKind::SqlList, nullptr);
    // A column description without an equals sign cannot be split into field and settings, and has
    // to raise an error instead of being skipped.
    broken.properties().set(QStringLiteral("Columns"), QStringLiteral("без знака равенства"));
    EXPECT_THROW(reports::ApplySqlListProperties(list, broken), std::exception);
}

} // namespace
