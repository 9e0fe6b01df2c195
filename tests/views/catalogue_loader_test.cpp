/*
 * Loads catalogue definitions from XML text and checks both what the loader refuses and what it
 * builds. Small definitions wrapped in a root element go through a table of faulty cases, each
 * compared with the whole message, which names the source, line and element. A larger sample then
 * checks how attributes and child elements become list properties, including the values derived
 * when an attribute is left out. The remaining tests load the built-in definition and pin its list
 * names, their registration order and the keys of stored layouts. Nothing here opens a database;
 * the statements are treated as text.
 */
#include "views/catalogue/catalogue_loader.h"

#include "views/kiv_sql_list.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using views::TCatalogueDefinition;
using views::TCatalogueError;
using views::TCatalogueLoader;

QString wrap(const char *lists)
{
    return QStringLiteral("<catalogue>\n") + QString::fromUtf8(lists) + QStringLiteral("\n</catalogue>\n");
}

// The refusal's text, empty when the definition loaded.
QString refusal(const QString &text)
{
    // Only the loader's own error type is turned into text; an exception of another type leaves
    // the function and fails the test. The source name given here is the prefix of the expected
    // messages.
    try {
        (void)TCatalogueLoader::Load(text, QStringLiteral("test.xml"));
    } catch (const TCatalogueError &e) {
        // The message holds Cyrillic text, so what() is decoded as UTF-8 before it is compared.
        return QString::fromUtf8(e.what());
    }
    return {};
}

// One faulty definition: a label for the test output, the lists to be wrapped in the root, and the
// complete message expected.
struct RefusalCase
{
    const char *what;
    const char *lists;
    const char *expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the label for the
// parameter; without it the struct would be shown as raw bytes. It has to stay in the namespace of
// RefusalCase.
void PrintTo(const RefusalCase &c, std::ostream *os)
{
    *os << c.what;
}

class CatalogueRefusalTest : public testing::TestWithParam<RefusalCase>
{};

// Compares the complete message, so a change in the source name, line, element or wording shows up
// here. A definition that loads gives an empty string and fails as well.
TEST_P(CatalogueRefusalTest, NamesTheElementAndLine)
{
    const RefusalCase &c = GetParam();
    EXPECT_EQ(refusal(wrap(c.lists)).toStdString(), std::string(c.expected)) << c.what;
}

const RefusalCase refusalCases[] = {
    {"duplicate list name",
     "<list name=\"A\"><select>select 1 from rdb$database</select></list>\n"
     "<list name=\"a\" reference=\"B\"><select>select 1 from rdb$database</select></list>",
     "test.xml, строка 3, <list>: повторное имя списка \"a\""},
    {"duplicate reference name",
     "<list name=\"A\" reference=\"R\"><select>s</select></list>\n"
     "<list name=\"B\" reference=\"R\"><select>s</select></list>",
     "test.xml, строка 3, <list>: повторное имя справочника \"R\""},
    {"no select", "<list name=\"A\">\n<column field=\"cdA\"/>\n</list>",
     "test.xml, строка 2, <list>: у списка \"A\" нет <select>"},
    {"missing name", "<list><select>s</select></list>", "test.xml, строка 2, <list>: не задан атрибут \"name\""},
    {"text without key", "<list name=\"A\"><select>s</select>\n<text table=\"CityRef\" column=\"City\"/></list>",
     "test.xml, строка 3, <text>: не задан атрибут \"key\""},
    {"choice with an empty key field", "<list name=\"A\"><select>s</select>\n<choice key=\"\" text=\"City\"/></list>",
     "test.xml, строка 3, <choice>: не задан атрибут \"key\""},
    {"choice with an empty text field", "<list name=\"A\"><select>s</select>\n<choice key=\"cd\" text=\" \"/></list>",
     "test.xml, строка 3, <choice>: не задан атрибут \"text\""},
    {"table that is not an identifier",
     "<list name=\"A\"><select>s</select>\n<text table=\"CityRef; delete from CityRef\" column=\"City\" "
     "key=\"cdCity\"/>"
     "</list>",
     "test.xml, строка 3, <text>: \"CityRef;\" в атрибуте \"table\" не является именем"},
    {"column that is not an identifier",
     "<list name=\"A\"><select>s</select>\n<text table=\"CityRef\" column=\"(select 1)\" key=\"cdCity\"/></list>",
     "test.xml, строка 3, <text>: \"(select\" в атрибуте \"column\" не является именем"},
    {"grid column that is not an identifier", "<list name=\"A\"><select>s</select>\n<column field=\"a-b\"/></list>",
     "test.xml, строка 3, <column>: \"a-b\" в атрибуте \"field\" не является именем"},
    {"list name that is not an identifier", "<list name=\"A B\"><select>s</select></list>",
     "test.xml, строка 2, <list>: \"A B\" в атрибуте \"name\" не является именем"},
    {"parameter that is not an identifier",
     "<list name=\"A\"><select>s</select><choice>\n<param name=\"x:y\"/></choice></list>",
     "test.xml, строка 3, <param>: \"x:y\" в атрибуте \"name\" не является именем"},
    {"no choice that names a field", "<list name=\"A\"><select>s</select>\n<choice none=\"yes\" key=\"cd\"/></list>",
     "test.xml, строка 3, <choice>: \"none\" не сочетается с \"key\""},
    {"unknown text hook", "<list name=\"A\"><select>s</select>\n<text hook=\"DropEverything\"/></list>",
     "test.xml, строка 3, <text>: неизвестный обработчик \"DropEverything\""},
    {"unknown choice hook", "<list name=\"A\"><select>s</select>\n<choice hook=\"AccountLGetValue\"/></list>",
     "test.xml, строка 3, <choice>: неизвестный обработчик \"AccountLGetValue\""},
    {"unknown calc-fields hook", "<list name=\"A\" calcFields=\"Nothing\"><select>s</select></list>",
     "test.xml, строка 2, <list>: неизвестный обработчик \"Nothing\""},
    {"unknown element", "<list name=\"A\"><select>s</select>\n<title>x</title></list>",
     "test.xml, строка 3, <title>: неизвестный элемент"},
    {"unknown attribute", "<list name=\"A\" caption=\"x\" capton=\"y\"><select>s</select></list>",
     "test.xml, строка 2, <list>: неизвестный атрибут \"capton\""},
    {"unknown parameter source",
     "<list name=\"A\"><select>s</select><choice>\n<param name=\"d\" source=\"tomorrow\"/></choice></list>",
     "test.xml, строка 3, <param>: неизвестный источник \"tomorrow\""},
    {"text without any way", "<list name=\"A\"><select>s</select>\n<text zeroTest=\"yes\"/></list>",
     "test.xml, строка 3, <text>: не задан способ: table/column/key, <sql>, <fixed> или hook"},
    {"fixed code twice",
     "<list name=\"A\"><select>s</select><text><fixed code=\"1\">a</fixed>\n<fixed code=\"1\">b</fixed></text></list>",
     "test.xml, строка 3, <fixed>: код не задан или повторяется"},
    {"switch that is not yes or no", "<list name=\"A\" registered=\"true\"><select>s</select></list>",
     "test.xml, строка 2, <list>: атрибут \"registered\" должен быть \"yes\" или \"no\""},
    {"ordering with more than a direction", "<list name=\"A\"><select>s</select>\n<order field=\"Name, 1\"/></list>",
     "test.xml, строка 3, <order>: \"Name,\" в атрибуте \"field\" не является именем"},
};

// Makes one test of each row, numbered from 0 in table order, so a new row needs no other code;
// inserting one in the middle shifts the numbers after it.
INSTANTIATE_TEST_SUITE_P(Definitions, CatalogueRefusalTest, testing::ValuesIn(refusalCases));

TEST(CatalogueLoaderTest, BrokenXmlIsRefusedWithItsLine)
{
    const QString text = refusal(QStringLiteral("<catalogue>\n<list name=\"A\">\n</catalogue>"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("test.xml, строка 3: "))) << text.toStdString();
}

TEST(CatalogueLoaderTest, WrongRootIsRefused)
{
    // The text is passed without wrap, which would put the expected root around it and hide the
    // wrong one.
    EXPECT_EQ(refusal(QStringLiteral("<lists/>")), QStringLiteral("test.xml, строка 1, <lists>: ожидается корневой "
                                                                  "элемент <catalogue>"));
}

TEST(CatalogueLoaderTest, ListTakesItsDescriptionFromTheDefinition)
{
    // The sample holds a context and two lists of opposite kinds: a registered, editable one with
    // most attributes set, and a read-only one that leaves many out, so that the defaults are seen
    // too.
    const TCatalogueDefinition def = TCatalogueLoader::Load(wrap(R"(
<context name="DebetAnlC" fields="DEBET_ANL=Analytic"/>
<list name="KivCityRef" reference="CityRef" registered="yes" caption="Города" keyField="cdCity"
      saveAfterPost="yes" selectBtn="yes" editBtnCaption="Редактир." addFields="CITYREF">
  <select>
    select cdCity, City
      from CityRef
  </select>
  <insert>insert into CityRef (cdCity, City) values (:cdCity, :City)</insert>
  <delete>delete from CityRef where cdCity = :OLD_cdCity</delete>
  <order field="City"/>
  <order field="cdCity desc"/>
  <default>cdCity=(select Res from Next_Key('CityRef'))</default>
  <column field="cdCity" title="Код" width="50" align="right" visible="no" printable="no"/>
  <column field="Debet" title="Дебет" kind="reference" reference="blnAccRef" key="Debet"
          context="RefModule.DebetAnlC" directInput="yes"/>
  <column field="ValType" kind="pick" pick="Величина|Процент"/>
  <text table="ClientRef C" column="C.Client" key="C.cdClient" condition=" and C.cdSignClient = 1" zeroTest="yes"/>
</list>
<list name="DogovorL" caption="Справочник договоров" viewKind="vkDocument" viewField="cdDocum" memento="Договоры">
  <select>select cdDocum from Select_Dogovor_List (:cdClientSelf)</select>
</list>)"),
                                                            QStringLiteral("test.xml"));
    // ASSERT stops the test here if a list is missing, because the lines below index Lists and
    // Defs by position.
    ASSERT_EQ(def.Lists.size(), 2u);
    const views::TKivSQLList &city = *def.Lists[0];
    EXPECT_EQ(city.objectName(), QStringLiteral("KivCityRef"));
    EXPECT_EQ(city.ReferenceName(), QStringLiteral("CityRef"));
    EXPECT_EQ(city.FormCaption(), QStringLiteral("Города"));
    // With no memento attribute the key is derived from the caption: "Города" gives "Справочник:
    // Города". The second list sets memento, and its text is taken unchanged.
    EXPECT_EQ(city.MementoID(), QStringLiteral("Справочник: Города"));
    // The select is kept line by line, without the indentation and the blank lines the XML has
    // around it.
    EXPECT_EQ(city.SQL(), (QStringList{QStringLiteral("select cdCity, City"), QStringLiteral("from CityRef")}));
    // The statements given decide what may be done: there is an insert and a delete but no modify,
    // so New and Delete are enabled, Edit is not, and the list is not read-only.
    EXPECT_FALSE(city.ReadOnly());
    EXPECT_TRUE(city.NewBtnEnabled());
    EXPECT_FALSE(city.EditBtnEnabled());
    EXPECT_TRUE(city.DelBtnEnabled());
    EXPECT_TRUE(city.SaveAfterPost());
    EXPECT_TRUE(city.SelectBtnEnabled);
    EXPECT_EQ(city.EditBtnCaption(), QStringLiteral("Редактир."));
    EXPECT_EQ(city.AddFieldsTable(), QStringLiteral("CITYREF"));
    // The order elements keep their sequence, and a direction after the field name stays in the
    // text.
    EXPECT_EQ(city.DefaultOrderingList(), (QStringList{QStringLiteral("City"), QStringLiteral("cdCity desc")}));
    EXPECT_EQ(city.DefaultValues(), QStringList{QStringLiteral("cdCity=(select Res from Next_Key('CityRef'))")});
    ASSERT_EQ(city.Columns().size(), 3u);
    EXPECT_EQ(city.Columns()[0].Alignment, controls::ColumnAlignment::Right);
    EXPECT_FALSE(city.Columns()[0].Visible);
    EXPECT_FALSE(city.Columns()[0].Printable);
    EXPECT_EQ(city.Columns()[1].Kind, controls::ColumnKind::Reference);
    EXPECT_EQ(city.Columns()[1].Context, QStringLiteral("RefModule.DebetAnlC"));
    EXPECT_TRUE(city.Columns()[1].RefDirectInput);
    // The pick attribute is split at the vertical bar, so "Величина|Процент" gives two entries.
    EXPECT_EQ(city.Columns()[2].PickList, (QStringList{QStringLiteral("Величина"), QStringLiteral("Процент")}));
    // A column without a title takes its field name as the title.
    EXPECT_EQ(city.Columns()[2].TitleCaption, QStringLiteral("ValType"));
    // The look-up is assembled from the attributes as select column from table where key = :code,
    // with the condition appended as written. The condition therefore has to bring its own leading
    // "and"; the alias C declared in table is what column, key and condition refer to.
    EXPECT_EQ(def.Defs[0].Text.SQL,
              QStringLiteral("select C.Client from ClientRef C where C.cdClient = :code and C.cdSignClient = 1"));
    EXPECT_TRUE(def.Defs[0].Text.ZeroTest);
    EXPECT_TRUE(def.Defs[0].Registered);

    const views::TKivSQLList &dogovor = *def.Lists[1];
    // No insert, modify or delete is given, which makes the list read-only; Edit is enabled all
    // the same because the view kind is a document.
    EXPECT_TRUE(dogovor.ReadOnly());
    EXPECT_TRUE(dogovor.EditBtnEnabled()) << "Edit opens the document";
    EXPECT_EQ(dogovor.ViewKind(), views::TViewKind::vkDocument);
    EXPECT_EQ(dogovor.MementoID(), QStringLiteral("Договоры"));
    // Without a reference attribute the list's own name serves as the reference name.
    EXPECT_EQ(dogovor.ReferenceName(), QStringLiteral("DogovorL"));
    // Registration has to be asked for: a list without the attribute is not registered.
    EXPECT_FALSE(def.Defs[1].Registered);
    ASSERT_EQ(def.Contexts.size(), 1u);
    EXPECT_EQ(def.Contexts[0].Fields, QStringList{QStringLiteral("DEBET_ANL=Analytic")});
}

TEST(CatalogueLoaderTest, BuiltInDefinitionRegistersTheSixtyListsInOrder)
{
    const TCatalogueDefinition def =
        TCatalogueLoader::Load(TCatalogueLoader::BuiltInText(), TCatalogueLoader::BuiltInSource());
    // The total is the 60 registered names below plus the 3 unregistered ones, so adding a list
    // means changing this number and one of the two expectations.
    EXPECT_EQ(def.Lists.size(), 63u);
    QStringList registered;
    QStringList unregistered;
    // Defs and Lists run in parallel: the entry at index i in one describes the list at index i in
    // the other.
    for (std::size_t i = 0; i < def.Lists.size(); ++i)
        (def.Defs[i].Registered ? registered : unregistered) << def.Lists[i]->objectName();
    // By component name, as the collector is told them.
    const QStringList expected =
        QStringLiteral(
            "KindOfPay_CodePayRef PlanMovesL FactPlanMoneyL FactPlanMovesL SpecVersionL SignStateL SpecL ClientGroupL "
            "BankL DogovorL EmployeeFamilyRef EmplSickPayPercentRef AgentComisKindL TypeOfPayRef StaffEmplListRef "
            "ManagerSQL ManagerGroupSQL EmployeeMoveSignRef PspRef EducationRef NationRef RelaxTypeKivRef "
            "SignPensKivRef "
            "KindOfPayL KivParamRef KivRegNURef KivStringNURef KivRegionRef KivWarRef EmplGroupKivRef ClassKivRef "
            "PayCalcMetL EmplMoveTypeL AccountL MoneyL RelishL CategKivRef MainGroupL CalendarL TarifKivRef KivCityRef "
            "UserL MementoidL CountryL PayGraphL SignClientL PayFormL DaySignL StaffListL UchastokL StaffPostL "
            "ProfessKivRef PeriodKivL RelationRefL ContactTypeRefL ContactWhatRefL ScaleRef PayContainRef "
            "SysCalc_BrigNarRef ClientGroupTypeRef")
            .split(QLatin1Char(' '));
    // Compared unsorted, so moving a registered list within the definition fails here even if no
    // name changes.
    EXPECT_EQ(registered, expected);
    // The order of the unregistered lists does not matter, so they are sorted first; the expected
    // names are written in sorted order.
    unregistered.sort();
    EXPECT_EQ(unregistered, (QStringList{QStringLiteral("ClientDocs"), QStringLiteral("ScaleValuesRef"),
                                         QStringLiteral("SignDocKindOfPayRef")}));
}

TEST(CatalogueLoaderTest, BuiltInDefinitionKeepsTheStoredLayoutKeys)
{
    // The keys are compared to the last character, because a layout saved under one text is not
    // found under another. Several differ from the rule that derives a key from the caption: a
    // space before the colon, "Список" or "Справочники" as the first word, or a full stop at the
    // end. Tidying such a text would cut users off from their saved layouts.
    const TCatalogueDefinition def =
        TCatalogueLoader::Load(TCatalogueLoader::BuiltInText(), TCatalogueLoader::BuiltInSource());
    // The users' stored layouts are kept under these texts.
    const std::pair<const char *, const char *> keys[] = {
        {"AccountRef", "Справочник: Рассчетные счета клиента"},
        {"StaffEmplListRef", "Справочник : Исполнение должностей"},
        {"TypeOfPayRef", "Справочник: Справочник видов сумм Н/У"},
        {"AgentComissionKind", "Список: Виды начисления агентских вознаграждений"},
        {"EmployeeFamilyRef", "Справочник : Состав семьи сотрудника"},
        {"ClientDocs", "Справочник: Справочник документы клиента"},
        {"BankRef", "Справочник: Банки"},
        {"KindOfPay_CodePayRef", "Справочник: Справочник начислений/удержаний (по коду Н/У)"},
        {"ScaleRef", "Справочник : Справочник видов шкал"},
        {"ScaleValuesRef", "Справочник : Справочник значений шкал"},
        {"SignDocKindOfPayRef", "Справочники : Справочник допустимых Н/У на документах"},
        {"SysCalc_BrigNarRef", "Справочник систем расчета бригадных нарядов."},
        // and one that follows the rule
        {"CityRef", "Справочник: Города"},
    };
    // The search goes by reference name, which can differ from the component name: CityRef is not
    // among the component names expected above. The loop need not stop at a match, since the
    // loader refuses a repeated reference name.
    for (const auto &[reference, key] : keys) {
        const views::TKivSQLList *found = nullptr;
        for (const auto &list : def.Lists)
            if (list->ReferenceName() == QLatin1String(reference))
                found = list.get();
        // Stops the test before the pointer is used when no list has the reference.
        ASSERT_NE(found, nullptr) << reference;
        EXPECT_EQ(found->MementoID(), QString::fromUtf8(key)) << reference;
    }
}

TEST(CatalogueLoaderTest, BuiltInDefinitionLoads)
{
    const TCatalogueDefinition def =
        TCatalogueLoader::Load(TCatalogueLoader::BuiltInText(), TCatalogueLoader::BuiltInSource());
    // The real check is that Load returns without throwing; an error in the built-in text ends the
    // test at the call above.
    EXPECT_FALSE(def.Lists.empty());
}

} // namespace
