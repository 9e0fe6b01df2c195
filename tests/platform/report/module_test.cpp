/*
 * Checks how a module body becomes components and goes back to XML, how damaged and binary bodies
 * are refused, how added classes and query parameters behave, and what the demo reports print over
 * sample rows. The tests load a Module from text or a file, reach its components by position or
 * name, and give the reports their sources, executors and callbacks before calling prepare().
 * Class registries and export lines are reached through static or free calls and not through a
 * Module, so tests guard or clear them where leftovers would matter.
 */
#include "platform/report/control_registry.h"
#include "platform/report/data_link.h"
#include "platform/report/error.h"
#include "platform/report/memory_source.h"
#include "platform/report/object_registry.h"
#include "platform/report/query_component.h"
#include "platform/report/script_exp_list.h"
#include "platform/report/standard_control.h"
#include "platform/report/text_object.h"
#include "platform/report/user_data_set.h"
#include "platform/report/value.h"
#include "tests/platform/report/report_fixture.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace report;
using namespace reporttest;

namespace {

// Holds at least one component of every kind listed in kOrder, with reports and queries
// interleaved, so a load or save that grouped components by kind would fail the order check. The
// tests look up some of these names in another letter case on purpose.
const QString kModule = QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<module version="1">
 <report name="fr_Dlg" tag="1" title="Период">
  <variable name="From" type="date">2024-01-01</variable>
  <dialog name="D"><control class="edit" name="E"/><control class="date" name="Day" text="05.03.2024"/></dialog>
  <page><band kind="reportTitle" name="T" height="5"><text name="A">[From]</text></band></page>
 </report>
 <query name="Query1" sql="select * from ClientRef where cdClient = :cd">
  <param name="cd" type="integer">[Master.CD]</param>
 </query>
 <report name="Report1" tag="2" title="Список клиентов">
  <page><band kind="masterData" name="MD" height="5" source="Query1"><text name="B">[Query1.CLIENT]</text></band></page>
 </report>
 <link name="ListDS" dataset="Form1.ListQ"/>
 <userdataset name="RowDS" count="3"/>
 <sqllist name="List1" Caption="Документы" SelectBtnEnabled="True"><property name="Form Caption">Список</property></sqllist>
 <strings name="StrHolder1"><line>Вид=ФЛАЖОК</line><line>Caption=@STARTDATEGLB</line></strings>
 <cross name="Cross1" RowFields="DocDate" Report="Report1"><column Name="Summa" ColFields="CREDIT"/></cross>
 <images name="Images1"><image>iVBORw0KGgo=</image></images>
 <marker name="frDateTime1" class="TfrDateTime"/>
</module>)");

struct Expect
{
    ComponentKind kind;
    const char *name;
    int tag;
};

// Follows the order of the elements in kModule, so a component added or moved there must be added
// or moved here too. Elements without a tag attribute are expected to read as tag 0.
const Expect kOrder[] = {
    {ComponentKind::Report, "fr_Dlg", 1},           {ComponentKind::Query, "Query1", 0},
    {ComponentKind::Report, "Report1", 2},          {ComponentKind::DataLink, "ListDS", 0},
    {ComponentKind::UserDataSet, "RowDS", 0},       {ComponentKind::SqlList, "List1", 0},
    {ComponentKind::StringHolder, "StrHolder1", 0}, {ComponentKind::CrossBuilder, "Cross1", 0},
    {ComponentKind::ImageList, "Images1", 0},       {ComponentKind::Marker, "frDateTime1", 0},
};

void expectOrder(const Module &m)
{
    // A wrong count returns from this helper before kOrder can be indexed past its end. It does
    // not end the calling test, which goes on with its next line.
    ASSERT_EQ(m.count(), int(std::size(kOrder)));
    for (int i = 0; i < m.count(); ++i) {
        EXPECT_EQ(m.component(i)->kind(), kOrder[i].kind) << i;
        EXPECT_EQ(m.component(i)->name(), QLatin1String(kOrder[i].name)) << i;
        EXPECT_EQ(m.component(i)->tag(), kOrder[i].tag) << i;
    }
}

} // namespace

TEST(ModuleTest, LoadsStripsAndReloadsKeepingTheComponentOrder)
{
    Module m;
    m.load(kModule.toUtf8());
    expectOrder(m);
    // The static casts here rest on the order checked just above: index 0 is a report, 1 a query,
    // 3 a data link, 4 a user data set. Moving an element in kModule means changing these numbers.
    auto *dlg = static_cast<Report *>(m.component(0));
    EXPECT_EQ(dlg->title(), QStringLiteral("Период"));
    EXPECT_EQ(dlg->pages().size(), 1u);
    EXPECT_EQ(dlg->dialogs().size(), 1u);
    // Declared as "From" and looked up as "from": variable names ignore case.
    EXPECT_TRUE(dlg->variables().contains(QStringLiteral("from")));
    auto *query = static_cast<QueryComponent *>(m.component(1));
    EXPECT_EQ(query->params().size(), 1);
    EXPECT_EQ(static_cast<DataLink *>(m.component(3))->target(), QStringLiteral("Form1.ListQ"));
    EXPECT_EQ(static_cast<UserDataSet *>(m.component(4))->count(), 3);
    // The line "Вид=ФЛАЖОК" is split at the equals sign into a key and a value, and the key is
    // matched without regard to case, Cyrillic letters included.
    EXPECT_EQ(m.component(6)->lineValue(QStringLiteral("вид")), QStringLiteral("ФЛАЖОК"));
    EXPECT_EQ(m.component(7)->items().size(), 1u);
    EXPECT_EQ(m.component(9)->className(), QStringLiteral("TfrDateTime"));

    // Saved and read back: the same components in the same order with their content.
    const QByteArray saved = m.save();
    Module copy;
    copy.load(saved);
    expectOrder(copy);
    // Comparing whole bodies byte for byte also covers properties that no line here checks by
    // hand: whatever the first save wrote must come through a load unchanged.
    EXPECT_EQ(copy.save(), saved);
    EXPECT_EQ(copy.component(5)->properties().get(QStringLiteral("form caption")).toString(), QStringLiteral("Список"));

    // Stripping empties the components in place, so dlg and query still point at live objects.
    // Names, kinds, tags and the title stay, while pages, dialogs, variables and the SQL text go.
    // The load further down replaces the components, and neither pointer may be used after it.
    m.stripForMenu();
    expectOrder(m);
    EXPECT_TRUE(dlg->pages().empty());
    EXPECT_TRUE(dlg->dialogs().empty());
    EXPECT_EQ(dlg->variables().count(), 0);
    EXPECT_EQ(dlg->title(), QStringLiteral("Период"));
    EXPECT_TRUE(query->sql().isEmpty());

    // Loading again replaces every component.
    m.load(QByteArrayLiteral("<module><marker name=\"Only\"/></module>"));
    ASSERT_EQ(m.count(), 1);
    EXPECT_EQ(m.component(0)->name(), QStringLiteral("Only"));
}

TEST(ModuleTest, MalformedBodiesAreRefusedAndLeaveTheModuleEmpty)
{
    // The entries range from text that is not XML to a single bad attribute value. The one with
    // "[1 +]" requires expressions in texts to be parsed during load, so a broken one is refused
    // there and not first when the report is prepared.
    const char *bodies[] = {
        "<module><report name=\"R\">",                                            // truncated
        "not xml at all",                                                         // no XML
        "<reports/>",                                                             // wrong root
        "<module><gadget name=\"X\"/></module>",                                  // unknown component
        "<module><report><page><band kind=\"middle\"/></page></report></module>", // unknown band kind
        "<module><report><page><band kind=\"masterData\"><text colour=\"red\"/></band></page></report></module>",
        "<module><report><page><band kind=\"masterData\"><text>[1 +]</text></band></page></report></module>",
        "<module><report><page width=\"abc\"/></report></module>",
        "<module><report><page marginTop=\"200\" marginBottom=\"200\"/></report></module>",
        "<module><report><variable name=\"X\" type=\"integer\">много</variable></report></module>",
        "<module><report><dialog><control class=\"slider\"/></dialog></report></module>",
        "<module><report><page><band kind=\"masterData\"><picture>AAAA</picture></band></page></report></module>",
        "<module version=\"7\"/>",
        "",
    };
    // Control characters deep inside a body that otherwise reads as XML.
    QByteArray withNul = kModule.toUtf8();
    // Four characters past the start of the match is the gap between "name" and the equals sign.
    // The explicit length 2 is needed because a plain C string of zero bytes would count as empty
    // and insert nothing.
    withNul.insert(withNul.indexOf("name=\"Query1\"") + 4, QByteArray("\0\0", 2));
    std::vector<QByteArray> all{withNul};
    for (const char *body : bodies)
        all.emplace_back(body);
    for (const QByteArray &body : all) {
        Module m;
        // A good body goes in first. Otherwise the module would be empty anyway and the count of 0
        // below would not show that the failed load had cleared it.
        m.load(kModule.toUtf8());
        try {
            m.load(body);
            ADD_FAILURE() << "loaded: " << body.constData();
        } catch (const Error &e) {
            // Only the opening words are compared, since they are common to all these failures
            // whatever the detail that follows.
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Описание отчёта повреждено"))) << e.what();
        }
        EXPECT_EQ(m.count(), 0) << body.constData();
    }
}

TEST(ModuleTest, OldBinaryBodyIsRefusedWithItsOwnMessage)
{
    // The literal's own terminator is left out by the "- 1", and the zero byte is then appended
    // explicitly as part of the body.
    static const char stream[] = "TPF0\x06TRepDM\x05RepDM\x04Left";
    QByteArray binary(stream, sizeof stream - 1);
    binary.append('\0');
    // The second body is three control bytes followed by well-formed XML, 3 + 9 = 12 bytes. It
    // must get the old-format message as well, whereas the zero bytes deep inside a body in the
    // test above count as damage.
    for (const QByteArray &body : {binary, QByteArray("\x01\x02\x03<module/>", 12)}) {
        Module m;
        m.load(kModule.toUtf8());
        try {
            m.load(body);
            ADD_FAILURE() << "binary body loaded";
        } catch (const Error &e) {
            EXPECT_EQ(e.message(), legacyBodyMessage());
        }
        EXPECT_EQ(m.count(), 0);
    }
}

namespace {

// The program's dialog controls stand in here as controls that take any
// property: the engine reads bodies holding add-ins registered by name.
class AddInStandIn final : public DialogControl
{
public:
    using DialogControl::DialogControl;
    // The base class gets the first chance, and a property it declines is kept under its
    // upper-cased name. The answer is then true, so a name unknown to the base does not make the
    // load fail, and spellings that differ only in case share one entry.
    bool setProperty(const QString &name, const QVariant &value) override
    {
        if (!DialogControl::setProperty(name, value))
            m_values.insert(name.toUpper(), value);
        return true;
    }
    void setContent(const QString &) override {}

protected:
    // DemoReportBodiesLoad only reads the bodies and opens no dialog, so it needs no widget from
    // this class.
    QWidget *makeWidget(QWidget *, const std::function<void(const QString &)> &) override { return nullptr; }

private:
    QHash<QString, QVariant> m_values;
};

} // namespace

TEST(ModuleTest, DemoReportBodiesLoad)
{
    // A name already in the registry is left as it is. The factory lambda runs later, when a body
    // is loaded, so it captures addIn by value: the pointer to a string literal stays valid, while
    // a reference to the loop variable would not.
    for (const char *addIn : {"frRefEdit", "frContext", "DateTimeControl"})
        if (!ControlRegistry::contains(QLatin1String(addIn)))
            ControlRegistry::registerClass(QLatin1String(addIn),
                                           [addIn] { return std::make_unique<AddInStandIn>(QLatin1String(addIn)); });
    const QDir dir(QStringLiteral(ERP_REPORT_DEMO_DIR));
    const QStringList files = dir.entryList({QStringLiteral("*.xml")}, QDir::Files);
    // Without this check a wrong or empty directory would let the loop below pass without loading
    // a single body.
    ASSERT_GE(files.size(), 3);
    for (const QString &file : files) {
        Module m;
        EXPECT_NO_THROW(m.loadFile(dir.filePath(file))) << file.toStdString();
        EXPECT_FALSE(m.reports().empty()) << file.toStdString();
    }
}

namespace {

// An add-in object: a text with a prefix property of its own.
class BadgeObject final : public TextObject
{
public:
    BadgeObject()
        : TextObject(QStringLiteral("Badge"))
    {}
    QVariant property(const QString &name) const override
    {
        return isProperty(name, "Prefix") ? QVariant(m_prefix) : TextObject::property(name);
    }
    // Prefix is handled here and everything else goes to the base, whose answer is passed on, so a
    // name unknown to both is still reported as such. The getter, the setter and propertyNames()
    // have to agree on the property.
    bool setProperty(const QString &name, const QVariant &value) override
    {
        if (!isProperty(name, "Prefix"))
            return TextObject::setProperty(name, value);
        m_prefix = value.toString();
        return true;
    }
    QStringList propertyNames() const override { return TextObject::propertyNames() << QStringLiteral("Prefix"); }
    // The base call has to come first because it fills out.text; the prefix is then put in front
    // of the finished text. The object itself is not changed, so the prefix is not added to the
    // stored text.
    void prepare(const Evaluator &evaluator, PreparedReport &prepared, PreparedObject &out) const override
    {
        TextObject::prepare(evaluator, prepared, out);
        out.text.prepend(m_prefix);
    }

private:
    QString m_prefix;
};

} // namespace

TEST(ModuleTest, RegisteredAddInClassesLoadWithTheirPropertiesInAnyCase)
{
    // The classes are registered as "Badge" and "NumberEdit", while the body writes "BADGE" and
    // "numberedit" and spells the properties TEXT and PREFIX, so both class and property lookup
    // must ignore case.
    ObjectRegistry::registerClass(QStringLiteral("Badge"), [] { return std::make_unique<BadgeObject>(); });
    ControlRegistry::registerClass(QStringLiteral("NumberEdit"),
                                   [] { return std::make_unique<StandardControl>(StandardControl::Kind::Edit); });
    auto module = loadModule(QStringLiteral(R"(<module><report name="R">
      <dialog name="D"><control class="numberedit" name="Num" TEXT="5"/></dialog>
      <page><band kind="reportTitle" name="T" height="5">
        <object class="BADGE" name="B" PREFIX="№ " width="40">[Num.Text]<script>b.prefix := B.Prefix + '0'</script></object>
      </band></page></report></module>)"));
    Report &r = firstReport(*module);
    // Answers 1, the value of QDialog::Accepted, without showing anything, so prepare() goes on as
    // if the user had confirmed the dialog.
    r.setDialogRunner([](QDialog &) { return 1; });
    ASSERT_TRUE(r.prepare());
    // The script runs before the object is prepared: it turns the prefix "№ " into "№ 0". The text
    // [Num.Text] gives "5" from the dialog's control, and together they make "№ 05".
    EXPECT_EQ(allTexts(r.preparedReport()), QStringList{QStringLiteral("№ 05")});
    // The script's assignment stays on the object after prepare(), so the save below writes the
    // changed prefix "№ 0" and not the "№ " of the original body.
    EXPECT_EQ(r.findObject(QStringLiteral("b"))->property(QStringLiteral("prefix")).toString(), QStringLiteral("№ 0"));
    Module copy;
    copy.load(module->save());
    EXPECT_EQ(firstReport(copy).findObject(QStringLiteral("B"))->property(QStringLiteral("Prefix")).toString(),
              QStringLiteral("№ 0"));

    // Unknown in the registry, the same body is refused.
    EXPECT_THROW(loadModule(QStringLiteral(R"(<module><report><page><band kind="reportTitle">
      <object class="Gauge"/></band></page></report></module>)")),
                 Error);
}

namespace {

// Records what the queries ask for and answers one row.
class RecordingExecutor final : public QueryExecutor
{
public:
    // Gets one entry for each call, from open() and execute() alike, so an index here counts calls
    // in the order they were made.
    QList<QList<QueryParam>> opened;
    std::unique_ptr<BandSource> open(const QString &, const QList<QueryParam> &params) override
    {
        opened << params;
        return std::make_unique<MemorySource>(QStringList{QStringLiteral("X")}, QList<QVariantList>{{1}});
    }
    void execute(const QString &, const QList<QueryParam> &params) override { opened << params; }
};

} // namespace

TEST(ModuleTest, QueryParametersAreEvaluatedAndTypedWhenTheQueryOpens)
{
    // Q feeds the detail band under Master, so it is opened again for each master row, with its
    // parameters evaluated against that row.
    auto module = loadModule(QStringLiteral(R"(<module>
      <query name="Q" sql="select X from T where A = :A and D = :D and S = :S and N = :N">
        <param name="A" type="integer">[Master.ID * 10]</param>
        <param name="D" type="date">[Day]</param>
        <param name="S" type="text">№ [Master.ID]</param>
        <param name="N" type="integer"></param>
      </query>
      <report name="R"><page>
        <band kind="masterData" name="M" height="5" source="Master"/>
        <band kind="detailData" name="D" height="5" source="Q"><text name="T">[Q.X]</text></band>
      </page></report></module>)"));
    // Shared with the module, so the test can still read the recorded calls after the queries have
    // run.
    auto executor = std::make_shared<RecordingExecutor>();
    module->setQueryExecutor(executor);
    Report &r = firstReport(*module);
    MemorySource master({QStringLiteral("ID")}, {{1}, {2}});
    // The report gets only the address of master, which must therefore outlive every prepare() in
    // this test.
    r.addSource(QStringLiteral("Master"), &master);
    r.variables().set(QStringLiteral("Day"), QStringLiteral("05.03.2024"));
    ASSERT_TRUE(r.prepare());
    // Two master rows mean two openings: the first with A = 10 and S = "№ 1", the second with A =
    // 20 and S = "№ 2".
    ASSERT_EQ(executor->opened.size(), 2);
    // A reference into the executor's list, to be read only until the next call appends to that
    // list, so these checks stand before execSql().
    const QList<QueryParam> &second = executor->opened[1];
    // The declared type decides what the executor receives: 2 * 10 arrives as a 64-bit integer,
    // the text "05.03.2024" as a date at midnight, and the empty integer parameter N as null and
    // not as zero.
    EXPECT_EQ(second[0].value, QVariant(qlonglong(20)));
    EXPECT_EQ(second[1].value.toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    EXPECT_EQ(second[2].value, QVariant(QStringLiteral("№ 2")));
    EXPECT_TRUE(isNull(second[3].value));

    // A value set as text stays literal, brackets and quotes included.
    auto *query = static_cast<QueryComponent *>(module->find(QStringLiteral("q")));
    ASSERT_TRUE(query->setParam(QStringLiteral("s"), QStringLiteral("[не выражение] it's")));
    // An unknown parameter name is answered with false and no exception, so callers have to look
    // at the result.
    EXPECT_FALSE(query->setParam(QStringLiteral("nosuch"), QStringLiteral("1")));
    // Running the query directly ends in the executor's execute(), which records the parameters
    // too, so last() is this call. Index 2 is S, because parameters keep the order of their
    // declaration.
    query->execSql(r.evaluator());
    EXPECT_EQ(executor->opened.last()[2].value, QVariant(QStringLiteral("[не выражение] it's")));

    r.variables().set(QStringLiteral("Day"), QStringLiteral("не дата"));
    EXPECT_THROW(r.prepare(), Error);

    module->setQueryExecutor(nullptr);
    EXPECT_THROW(r.prepare(), Error); // no connection: a clear error, not a crash
}

namespace {

// Answers each demo query with a few rows, chosen by the table it reads.
class DemoExecutor final : public QueryExecutor
{
public:
    // The first table name found in the SQL decides, so the order of the tests matters for a query
    // that mentions two of them. The parameters are ignored, and a query that names none of the
    // tables gets a source without fields or rows.
    std::unique_ptr<BandSource> open(const QString &sql, const QList<QueryParam> &) override
    {
        if (sql.contains(QLatin1String("ClientRef")))
            return std::make_unique<MemorySource>(
                QStringList{QStringLiteral("CDCLIENT"), QStringLiteral("CLIENT"), QStringLiteral("CLIENTSHORT"),
                            QStringLiteral("CSVLINE")},
                QList<QVariantList>{
                    {1, QStringLiteral("ООО Ромашка"), QStringLiteral("Ромашка"), QStringLiteral("\"ООО Ромашка\";")},
                    {2, QStringLiteral("ИП Лютиков"), QStringLiteral("Лютиков"), QStringLiteral("\"ИП Лютиков\";")}});
        if (sql.contains(QLatin1String("DocumRef")))
            return std::make_unique<MemorySource>(
                QStringList{QStringLiteral("CDDOCUM"), QStringLiteral("DOCNUM"), QStringLiteral("DOCDATE"),
                            QStringLiteral("CLIENT"), QStringLiteral("SUMMA")},
                QList<QVariantList>{{7, QStringLiteral("15"), QDateTime(QDate(2024, 3, 5), QTime(0, 0)),
                                     QStringLiteral("ООО Ромашка"), 1500.0}});
        if (sql.contains(QLatin1String("DocumLines")))
            return std::make_unique<MemorySource>(
                QStringList{QStringLiteral("NAME"), QStringLiteral("UNIT"), QStringLiteral("QTY"),
                            QStringLiteral("PRICE"), QStringLiteral("SUMMA")},
                QList<QVariantList>{{QStringLiteral("Гвозди"), QStringLiteral("кг"), 10.0, 100.0, 1000.0},
                                    {QStringLiteral("Шурупы"), QStringLiteral("кг"), 5.0, 100.0, 500.0}});
        return std::make_unique<MemorySource>();
    }
    void execute(const QString &, const QList<QueryParam> &) override {}
};

// The executor is set before the module is handed over, so its reports can be prepared at once.
// The caller owns the module and must keep it as long as it uses a report taken from it.
std::unique_ptr<Module> demo(const char *file)
{
    auto module = std::make_unique<Module>();
    module->loadFile(QDir(QStringLiteral(ERP_REPORT_DEMO_DIR)).filePath(QLatin1String(file)));
    module->setQueryExecutor(std::make_shared<DemoExecutor>());
    return module;
}

// The name has to belong to a report in this module, because the result of find() is cast and
// dereferenced directly.
Report &reportNamed(Module &module, const char *name)
{
    return *static_cast<Report *>(module.find(QLatin1String(name)));
}

} // namespace

TEST(ModuleTest, DemoReportsPrepareOverSampleRows)
{
    auto clients = demo("client_list.xml");
    Report &list = reportNamed(*clients, "ClientList");
    // The program's period functions feed the client's drill-down lines;
    // its export-list functions take the lines of the manual CSV export.
    list.setUserFunction([](const FunctionCall &call, QVariant &result) {
        const QString name = call.name().toUpper();
        if (name == QLatin1String("CLEARSCRIPTEXP")) {
            ClearScriptExp();
            return true;
        }
        if (name == QLatin1String("ADDSCRIPTEXPLINE")) {
            AddScriptExpLine(toText(call.arg(0)));
            return true;
        }
        // False means that the function is not known here. Both period functions give the same
        // date.
        if (name != QLatin1String("STARTDATEGLB") && name != QLatin1String("STOPDATEGLB"))
            return false;
        result = QStringLiteral("01.03.2024");
        return true;
    });
    // Stands for a line left over from an earlier report. The list expected below holds just the
    // two client lines, so the report has to clear the old one before it adds its own.
    AddScriptExpLine(QStringLiteral("от прежнего отчёта"));
    ASSERT_TRUE(list.prepare());
    EXPECT_EQ(list.preparedReport().scriptLines(),
              (QStringList{QStringLiteral("\"ООО Ромашка\";"), QStringLiteral("\"ИП Лютиков\";")}));
    // Empties the shared list again so that no line reaches a test that runs later.
    ClearScriptExp();
    const QStringList page = list.preparedReport().pageTexts(0);
    EXPECT_TRUE(page.contains(QStringLiteral("ООО Ромашка")));
    EXPECT_TRUE(page.contains(QStringLiteral("Всего клиентов: 2")));
    EXPECT_EQ(page.last(), QStringLiteral("Страница 1 из 1"));

    auto document = demo("document_lines.xml");
    Report &dialog = reportNamed(*document, "fr_Dlg");
    Report &invoice = reportNamed(*document, "Invoice");
    GlobalVariablesGuard guard;
    // Works through the dialog's real widgets, found by the object names given in the body, so the
    // answer is whatever clicking OkBtn sets as the dialog's result.
    dialog.setDialogRunner([](QDialog &d) {
        d.findChild<QLineEdit *>(QStringLiteral("StorekeeperEdit"))->setText(QStringLiteral("Петров П.П."));
        d.findChild<QPushButton *>(QStringLiteral("OkBtn"))->click();
        return d.result();
    });
    invoice.setUserFunction([](const FunctionCall &call, QVariant &result) {
        if (call.name().compare(QLatin1String("cdDocumGlb"), Qt::CaseInsensitive) != 0)
            return false;
        // Equals the CDDOCUM of the sample document, but it does not select the rows, since
        // DemoExecutor ignores parameters.
        result = 7;
        return true;
    });
    // The dialog report must come first: the storekeeper typed there is expected among the
    // invoice's texts.
    ASSERT_TRUE(dialog.prepare());
    ASSERT_TRUE(invoice.prepare());
    const QStringList lines = invoice.preparedReport().pageTexts(0);
    EXPECT_EQ(lines.first(), QStringLiteral("Накладная № 15 от 05.03.2024"));
    // The two lines add up to 1000 + 500 = 1500, the same as the document's SUMMA. Thousands are
    // set off by a no-break space, so an ordinary space here would not match.
    EXPECT_TRUE(lines.contains(QStringLiteral("1\u00A0500,00")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Всего наименований 2 на сумму 1\u00A0500,00 руб.")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Петров П.П.")));

    auto cross = demo("cross_table.xml");
    Report &table = reportNamed(*cross, "CrossReport");
    static_cast<UserDataSet *>(cross->find(QStringLiteral("RowDS")))->setCount(2);
    static_cast<UserDataSet *>(cross->find(QStringLiteral("ColDS")))->setCount(3);
    // What the cross builder answers: the row and column from the two counting sets.
    auto *rows = static_cast<UserDataSet *>(cross->find(QStringLiteral("RowDS")));
    auto *cols = static_cast<UserDataSet *>(cross->find(QStringLiteral("ColDS")));
    // The handler reads the current positions of both sets, which count from 0: rows 0 and 1 give
    // 01.03.2024 and 02.03.2024, columns 0 and 1 give 60 and 61, and column 2 is the total. It
    // captures local pointers by reference, so it may run only within this test.
    table.setValueHandler([&](const QString &name, QVariant &value) {
        if (name == QLatin1String("ROWHEADER"))
            value = QStringLiteral("0%1.03.2024").arg(rows->position() + 1);
        else if (name == QLatin1String("COLHEADER"))
            value = cols->position() == 2 ? QStringLiteral("Итого") : QString::number(60 + cols->position());
        else if (name == QLatin1String("CELL"))
            value = rows->position() * 100.0 + cols->position();
        else
            return false;
        return true;
    });
    table.setUserFunction([](const FunctionCall &, QVariant &result) {
        result = QStringLiteral("01.03.2024");
        return true;
    });
    ASSERT_TRUE(table.prepare());
    // Cells are row * 100 + column, so the rows hold 0, 1, 2 and 100, 101, 102. The zero leaves no
    // text on the page, which is why the first date is followed directly by 1,00.
    EXPECT_EQ(
        table.preparedReport().pageTexts(0),
        (QStringList{QStringLiteral("Обороты по кредиту счетов"),
                     QStringLiteral("за период с 01.03.2024 по 01.03.2024"), QStringLiteral("Дата"),
                     QStringLiteral("60"), QStringLiteral("61"), QStringLiteral("Итого"), QStringLiteral("01.03.2024"),
                     QStringLiteral("1,00"), QStringLiteral("2,00"), QStringLiteral("02.03.2024"),
                     QStringLiteral("100,00"), QStringLiteral("101,00"), QStringLiteral("102,00")}));
}
