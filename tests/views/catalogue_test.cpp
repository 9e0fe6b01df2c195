/*
 * Checks how a catalogue of reference lists written in XML answers text lookups, empty values and
 * choices. CatalogueTest loads the small catalogue in kDefinition, BuiltInCatalogueTest loads the
 * program's own over the demo rows, and the closing test runs two calculated-field hooks on an
 * in-memory data set. The helpers return an Answer of code, text and accept flag, while a
 * TobContext carries parameters in and received fields out. A choice is driven by a callback that
 * acts on the shown list form. Expected values are tied to the demo rows and to kDefinition, so a
 * change in either has to be followed here.
 */
#include "views/catalogue/ref_module.h"

#include "controls/kiv_query.h"
#include "controls/ob_context.h"
#include "platform/data/connection.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/mem_data_set.h"
#include "platform/data/query.h"
#include "platform/rtl/date_time.h"
#include "tests/views/catalogue_fixture.h"
#include "tests/views/test_references.h"
#include "views/catalogue/catalogue_hooks.h"
#include "views/catalogue/catalogue_list.h"
#include "views/kiv_sql_list.h"
#include "views/kiv_sql_list_form.h"
#include "views/refer.h"

#include <QDate>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

namespace {

using views::TKivSQLList;
using views::TKivSQLListForm;

// Test lists over the demo tables, one per rule of the engine.
const char *const kDefinition = R"(<catalogue>
<context name="DebetAnlC" fields="DEBET_ANL=Analytic"/>
<context name="CreditAnlC" fields="CREDIT_ANL=Analytic"/>
<list name="UserL" reference="TestUserRef" registered="yes" caption="Пользователи" keyField="cdClient">
  <select>select cdClient, Client from ClientRef where cdSignClient = 1 and Trim(Log) &lt;&gt; '' order by cdClient</select>
  <text table="ClientRef" column="Client" key="cdClient" condition=" and cdSignClient = 1"/>
  <choice key="cdClient" text="Client" cancel="clear"/>
</list>
<list name="GroupL" reference="TestGroupRef" registered="yes" keyField="cdClientGroup">
  <select>select cdClientGroup, ClientGroup from ClientGroupRef order by cdClientGroup</select>
  <text table="ClientGroupRef" column="ClientGroup" key="cdClientGroup" zeroTest="yes"/>
  <choice key="cdClientGroup" text="ClientGroup"/>
</list>
<list name="MissingL" reference="TestMissingRef" registered="yes">
  <select>select Name from NoSuchTable</select>
  <text table="NoSuchTable" column="Name" key="cdName" zeroTest="yes"/>
</list>
<list name="KindL" reference="TestKindRef" registered="yes">
  <select>select 0 cdVal, 'a' Val from rdb$database</select>
  <text>
    <fixed code="0">Используется процент от суммы документа</fixed>
    <fixed code="1">Фиксированное вознаграждение</fixed>
    <fixed code="2">Начисление по номенклатурным позициям</fixed>
  </text>
  <empty code="0" text="Используется процент от суммы документа"/>
</list>
<list name="UnitL" reference="TestUnitRef" registered="yes" keyField="cdClient">
  <select>select C.cdClient, C.Client, C.cdClientParent, P.Client ParentName from ClientRef C, ClientRef P
    where P.cdClient = C.cdClientParent and C.cdClientParent = :cdParent order by C.cdClient</select>
  <text field="Client" required="Подразделения">
    <sql>select C.Client, C.cdClientParent, P.Client ParentName from ClientRef C, ClientRef P
      where C.cdClient = :code and P.cdClient = C.cdClientParent and C.cdClientParent = :cdParent</sql>
    <param name="cdParent" from="cdFirm"/>
    <receive name="cdClientSelf" field="cdClientParent"/>
    <receive name="ClientSelf" field="ParentName"/>
  </text>
  <choice key="cdClient" text="Client">
    <param name="cdParent" from="cdFirm" without="firm"/>
    <receive name="ClientSelf" field="ParentName"/>
  </choice>
  <empty code="0" text="">
    <receive name="ClientSelf" value=""/>
    <receive name="cdClientSelf" value="0" type="integer"/>
  </empty>
</list>
<list name="MoneyL" reference="TestMoneyRef" registered="yes">
  <select>select cdMoney, Money from MoneyRef</select>
  <text table="MONEYREF" column="MONEY" key="CDMONEY"/>
  <empty code="1" byText="yes"/>
</list>
<list name="NameL" reference="TestNameRef" registered="yes">
  <select>select Client as Name from ClientRef where cdClient in (1010, 1011) order by cdClient</select>
  <choice keepCode="yes" text="Name" cancel="clear"/>
  <empty code="0" text=" ВСЕ"/>
</list>
<list name="AccountL" reference="TestAccountRef" registered="yes" caption="Счета" keyField="cdAccount">
  <select>select cdAccount, cdClient, Bank, Account from Account where cdClient = :cdClient or 0 = :cdClient
    order by cdAccount</select>
  <text hook="AccountLGetValue"/>
  <choice hook="AccountLInputValue"/>
  <empty hook="AccountLZeroValue"/>
</list>
<list name="NoChoiceL" reference="TestNoChoiceRef">
  <select>select 1 cdVal, 'a' Val from rdb$database</select>
  <choice none="yes"/>
</list>
<list name="HiddenL" reference="TestHiddenRef">
  <select>select 1 cdVal, 'a' Val from rdb$database</select>
</list>
</catalogue>)";

using Answer = viewstest::CatalogueAnswer;

// Runs the body and returns the message of the std::exception it throws, read as UTF-8 so that
// Cyrillic text compares correctly. An empty string stands for "nothing was thrown"; an exception
// of another type passes on to the caller.
QString errorOf(const std::function<void()> &body)
{
    try {
        body();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

// The engine's rules, one test list each.
class CatalogueTest : public viewstest::CatalogueFixture
{
protected:
    // This override replaces the fixture's SetUp, so the base one has to be called by hand, and
    // before the catalogue is built from kDefinition.
    void SetUp() override
    {
        CatalogueFixture::SetUp();
        setUpCatalogue(QString::fromUtf8(kDefinition), QStringLiteral("test.xml"));
    }
};

// One row of the lookup table: the list and code to ask for, then the accept flag and text
// expected back. For a refused code the expected text is the one the variable held before the
// call.
struct TextCase
{
    const char *list;
    int code;
    bool accept;
    // UTF-8 text, converted with fromUtf8 before it is compared.
    const char *val;
};

// A refused code must leave the caller's text alone, so those rows expect the old value and not an
// empty string. UserL's condition asks for cdSignClient = 1, which turns 1010 down although such a
// client exists. KindL has fixed texts for codes 0 to 2, so 3 is refused.
TEST_F(CatalogueTest, TextsOfKeysFollowTheListsRules)
{
    const TextCase cases[] = {
        {"UserL", 1101, true, "Администраторов Алексей Петрович"},
        {"UserL", 1010, false, "прежний"}, // a firm, not a user
        {"UserL", 999999, false, "прежний"},
        {"GroupL", 1, true, "Покупатели"},
        {"GroupL", 0, true, "Нет"},
        {"MissingL", 0, true, "Нет"}, // the zero test sends no statement: the table does not exist
        {"KindL", 0, true, "Используется процент от суммы документа"},
        {"KindL", 2, true, "Начисление по номенклатурным позициям"},
        {"KindL", 3, false, "прежний"},
        {"MoneyL", 1, true, "Российский рубль"},
        {"NameL", 1, false, "прежний"}, // no text rule
    };
    // List and code go into the failure message, because one loop covers the whole table and a
    // bare mismatch would not tell which row failed.
    for (const TextCase &c : cases) {
        const Answer a = text(c.list, c.code);
        EXPECT_EQ(a.Accept, c.accept) << c.list << " " << c.code;
        EXPECT_EQ(a.Val, QString::fromUtf8(c.val)) << c.list << " " << c.code;
    }
}

TEST_F(CatalogueTest, NonZeroCodeOfAZeroTestedListRunsTheSelect)
{
    // zeroTest spares code 0 alone. Code 5 goes on to the select over NoSuchTable, and the
    // database error must reach the caller instead of being turned into a refusal.
    EXPECT_THROW(text("MissingL", 5), data::Error);
}

TEST_F(CatalogueTest, TextBindsTheCodeSoThatAnyCodeIsOnlyAValue)
{
    // The statement is prepared once and keeps answering other codes.
    EXPECT_EQ(text("UserL", 1102).Val, QStringLiteral("Бухгалтерова Мария Ивановна"));
    EXPECT_EQ(text("UserL", 1103).Val, QStringLiteral("Кладовщиков Пётр Сергеевич"));
    // A code without a row is a plain refusal, not an error.
    EXPECT_EQ(text("UserL", -1).Accept, false);
}

// Closing the connection drops the statement that the first lookup prepared, so the second one
// succeeds only if the list prepares it again. It asks for a different code, so the earlier answer
// cannot pass for a new one.
TEST_F(CatalogueTest, PreparedTextSurvivesAReconnect)
{
    EXPECT_TRUE(text("UserL", 1101).Accept);
    module->MainBase().Close();
    module->MainBase().Open();
    EXPECT_EQ(text("UserL", 1102).Val, QStringLiteral("Бухгалтерова Мария Ивановна"));
}

// UnitL binds cdParent from the context's cdFirm, so department 1020 is found under firm 1010 and
// refused under 1011. The two receive rules then copy the parent's code and name from the found
// row into the context.
TEST_F(CatalogueTest, ContextTextTakesItsParametersAndFillsTheContext)
{
    controls::TobContext context;
    context.Values().SetValue(QStringLiteral("cdFirm"), 1010);
    // Stored the same way as cdFirm. Since a lookup empties these values, it has to read its
    // parameters before doing so.
    context.Values().SetValue(QStringLiteral("Stale"), 1);
    const Answer a = text("UnitL", 1020, &context);
    EXPECT_TRUE(a.Accept);
    EXPECT_EQ(a.Val, QStringLiteral("Склад «Центральный»"));
    EXPECT_EQ(direct(context, "cdClientSelf"), QStringLiteral("1010"));
    EXPECT_EQ(direct(context, "ClientSelf"), QStringLiteral("ООО «Ромашка»"));
    EXPECT_EQ(direct(context, "Stale"), QStringLiteral("<нет>")) << "the direct values are emptied first";

    // The code stays the same and the firm alone changes, which shows that the parameter really
    // takes part in the search.
    context.Values().SetValue(QStringLiteral("cdFirm"), 1011);
    EXPECT_FALSE(text("UnitL", 1020, &context).Accept) << "another firm's department";
}

// The name quoted in the message comes from the required attribute of UnitL's text rule. Without a
// context there is no cdFirm to bind, and the lookup throws instead of reporting the code as not
// found.
TEST_F(CatalogueTest, ContextRequiredListRefusesToAnswerWithoutOne)
{
    EXPECT_EQ(errorOf([this] { (void)text("UnitL", 1020); }),
              QStringLiteral("Нет параметров для справочника \"Подразделения\""));
}

// The rows cover different sources of an empty value. UserL has no empty rule and gets code 0 with
// "Нет"; KindL and NameL state both code and text; MoneyL states code 1 with byText, so its text
// is looked up like that of an ordinary code. The leading blank in NameL's text belongs to the
// value and must survive the reading of the XML.
TEST_F(CatalogueTest, EmptyValuesFollowTheList)
{
    expectEmpties({
        {"UserL", 0, true, "Нет"}, // the reference default
        {"KindL", 0, true, "Используется процент от суммы документа"},
        {"MoneyL", 1, true, "Российский рубль"},
        {"NameL", 0, true, " ВСЕ"},
    });
}

// Both values are filled beforehand, so a real reset can be told from a value that was absent from
// the start. UnitL's empty rule writes an empty name and the integer 0.
TEST_F(CatalogueTest, EmptyValueResetsTheContext)
{
    controls::TobContext context;
    context.Values().SetValue(QStringLiteral("ClientSelf"), QStringLiteral("ООО «Ромашка»"));
    context.Values().SetValue(QStringLiteral("cdClientSelf"), 1010);
    const Answer a = empty("UnitL", &context);
    EXPECT_EQ(a.cdVal, 0);
    EXPECT_EQ(a.Val, QString());
    EXPECT_TRUE(a.Accept);
    EXPECT_EQ(direct(context, "ClientSelf"), QString());
    EXPECT_EQ(direct(context, "cdClientSelf"), QStringLiteral("0"));
}

// No row is picked in these calls, so they end as cancelled. UserL and NameL carry cancel="clear"
// and GroupL does not. Accept goes in as true, so a false can only come from the cancelling, while
// GroupL has to hand back the code 1 and text "x" it was given.
TEST_F(CatalogueTest, CancelledChoiceClearsAcceptOnlyWhereTheListSaysSo)
{
    EXPECT_FALSE(choose("UserL", {1101, QStringLiteral("x"), true}).Accept);
    const Answer kept = choose("GroupL", {1, QStringLiteral("x"), true});
    EXPECT_TRUE(kept.Accept);
    EXPECT_EQ(kept.cdVal, 1);
    EXPECT_EQ(kept.Val, QStringLiteral("x"));
    EXPECT_FALSE(choose("NameL", {0, QStringLiteral("x"), true}).Accept);
}

// The callback picks a row by its cdClient. The key and text attributes of the choice rule then
// name the fields that are returned, here cdClient and Client. The call starts from an empty
// Answer, so neither value can be left over from the input.
TEST_F(CatalogueTest, ChoiceReturnsTheListsKeyAndText)
{
    const Answer a = choose("UserL", {}, nullptr, pick("cdClient", 1102));
    EXPECT_TRUE(a.Accept);
    EXPECT_EQ(a.cdVal, 1102);
    EXPECT_EQ(a.Val, QStringLiteral("Бухгалтерова Мария Ивановна"));
}

// NameL selects a Name and no code column, so there is no code to return. With keepCode the
// caller's 7 comes back beside the picked text.
TEST_F(CatalogueTest, ChoiceOfANameKeepsTheCode)
{
    const Answer a = choose("NameL", {7, QString(), false}, nullptr, pick("Name", QStringLiteral("ООО «Василёк»")));
    EXPECT_TRUE(a.Accept);
    EXPECT_EQ(a.cdVal, 7);
    EXPECT_EQ(a.Val, QStringLiteral("ООО «Василёк»"));
}

// InputValue is called directly, without the choose helper, because none="yes" means that no list
// form comes up for a callback to act on. The loop accepts forms that exist but are not visible.
TEST_F(CatalogueTest, ListWithoutAChoiceOpensNoWindowAndKeepsTheValues)
{
    int cdVal = 7;
    QString Val = QStringLiteral("x");
    bool Accept = false;
    list("NoChoiceL").InputValue(cdVal, Val, Accept, nullptr);
    EXPECT_EQ(cdVal, 7);
    EXPECT_EQ(Val, QStringLiteral("x"));
    EXPECT_FALSE(Accept);
    for (views::TViewForm *form : viewstest::openForms())
        EXPECT_FALSE(form->isVisible());
}

// cdParent is taken from the context's cdFirm, and without="firm" names the source to use when
// there is no context. Row 1023 is picked under firm 1011 and row 1021 under 1010, so each pick
// also depends on the right firm having been bound.
TEST_F(CatalogueTest, ChoiceSetsParametersFromTheContextOrTheWorkingFirm)
{
    controls::TobContext context;
    context.Values().SetValue(QStringLiteral("cdFirm"), 1011);
    const Answer a = choose("UnitL", {}, &context, pick("cdClient", 1023));
    // The parameter keeps its value after the window has closed, so it can be read back here.
    EXPECT_EQ(list("UnitL").ParamText(QStringLiteral("cdParent")), QStringLiteral("1011"));
    EXPECT_EQ(a.cdVal, 1023);
    EXPECT_EQ(direct(context, "ClientSelf"), QStringLiteral("ООО «Василёк»"));

    // Without a context the working firm (1010 in the fixture).
    const Answer b = choose("UnitL", {}, nullptr, pick("cdClient", 1021));
    EXPECT_EQ(list("UnitL").ParamText(QStringLiteral("cdParent")), QStringLiteral("1010"));
    EXPECT_EQ(b.Val, QStringLiteral("Бухгалтерия"));
}

// There are two kinds of name. The collector knows a list by its reference name (TestKindRef),
// FindCatalogueList by its list name (KindL), and both ignore letter case. NoChoiceL and HiddenL
// lack registered="yes", so their reference names are absent from the result. The order of the
// names is compared too, so moving a list within kDefinition breaks this test.
TEST_F(CatalogueTest, RegistersTheMarkedListsInFileOrderAndNamesItsContexts)
{
    EXPECT_EQ(catalogue->RegisteredNames(),
              QStringLiteral("TestUserRef TestGroupRef TestMissingRef TestKindRef TestUnitRef TestMoneyRef TestNameRef "
                             "TestAccountRef")
                  .split(QLatin1Char(' ')));
    EXPECT_NE(views::FindCatalogueList(QStringLiteral("HiddenL")), nullptr) << "kept, though not registered";
    EXPECT_EQ(collector().SQLListNames, catalogue->RegisteredNames());
    QString val;
    bool accept = false;
    // Reaches KindL through the collector under a lower-case reference name; code 1 gives its
    // second fixed text.
    collector().GetValue(QStringLiteral("testkindref"), 1, val, accept, nullptr);
    EXPECT_EQ(val, QStringLiteral("Фиксированное вознаграждение"));
    EXPECT_EQ(views::FindCatalogueList(QStringLiteral("groupl")), &list("GroupL"));
    EXPECT_EQ(views::FindCatalogueList(QStringLiteral("NoSuchL")), nullptr);
    ASSERT_NE(catalogue->DebetAnlC(), nullptr);
    EXPECT_EQ(catalogue->DebetAnlC()->FieldList(), QStringList{QStringLiteral("DEBET_ANL=Analytic")});
    // A context is found by name with the "RefModule." prefix, while the XML gives the bare name.
    EXPECT_EQ(controls::FindContextByName(nullptr, QStringLiteral("RefModule.CreditAnlC")), catalogue->CreditAnlC());
}

// The fixture's catalogue has already registered these reference names, so building a second
// module from the same definition must throw. The global RefModule has to go on pointing at the
// first one and not at the object whose constructor failed.
TEST_F(CatalogueTest, NameRegisteredTwiceStopsTheSecondCatalogue)
{
    EXPECT_ANY_THROW(views::TRefModule(QString::fromUtf8(kDefinition), QStringLiteral("again.xml")));
    EXPECT_EQ(views::RefModule, catalogue.get());
}

// The value is bound to the parameter :c by name. The first query finds the single row 1011 and is
// accepted. The second asks for codes above 0 and finds several rows, which is no answer: accept
// turns false and val keeps the text of the first query.
TEST_F(CatalogueTest, QueryResultStringBindsItsValues)
{
    QString val = QStringLiteral("прежний");
    bool accept = false;
    catalogue->GetQueryResultString(QStringLiteral("select Client from ClientRef where cdClient = :c"),
                                    {{QStringLiteral("c"), 1011}}, val, accept);
    EXPECT_TRUE(accept);
    EXPECT_EQ(val, QStringLiteral("ООО «Василёк»"));
    catalogue->GetQueryResultString(QStringLiteral("select Client from ClientRef where cdClient > :c"),
                                    {{QStringLiteral("c"), 0}}, val, accept);
    EXPECT_FALSE(accept) << "several rows";
    EXPECT_EQ(val, QStringLiteral("ООО «Василёк»"));
}

// --- the bank-account hooks

TEST_F(CatalogueTest, AccountTextIsAnAccountOfTheClientOrItsParent)
{
    // Account 2 belongs to client 1010, which is the parent of 1020, so it is accepted for both.
    // Account 3 belongs to 1011 and is refused for 1010. Client 0 sets no limit, so account 3 is
    // accepted there.
    struct Case
    {
        int client;
        int code;
        bool accept;
    } const cases[] = {{1010, 2, true}, {1020, 2, true}, {1010, 3, false}, {0, 3, true}};
    for (const Case &c : cases) {
        // A new context for each row, so that a bank received in one case cannot pass for the
        // answer of the next.
        controls::TobContext context;
        context.Values().SetValue(QStringLiteral("cdClient"), c.client);
        const Answer a = text("AccountL", c.code, &context);
        EXPECT_EQ(a.Accept, c.accept) << c.client << " " << c.code;
        // The helper returns "<нет>" for a name the context does not hold, so this asks whether a
        // bank was written at all, whatever its name.
        if (c.accept) {
            EXPECT_NE(direct(context, "Bank"), QStringLiteral("<нет>"));
        }
    }
}

// The list's caption in kDefinition is "Счета", yet the window must carry the title set by the
// choice hook. The context's cdClient narrows the select to the accounts of 1011, where account 3
// is picked. Unlike a text lookup with receive rules, this choice leaves the other context values
// in place.
TEST_F(CatalogueTest, AccountChoiceListsTheClientsAccountsUnderTheCallersTitle)
{
    controls::TobContext context;
    context.Values().SetValue(QStringLiteral("cdClient"), 1011);
    context.Values().SetValue(QStringLiteral("Other"), 5);
    const Answer a = choose("AccountL", {}, &context, pick("cdAccount", 3));
    EXPECT_TRUE(a.Accept);
    EXPECT_EQ(a.cdVal, 3);
    EXPECT_EQ(a.Val, QStringLiteral("40702810500000000003"));
    EXPECT_EQ(direct(context, "Bank"), QStringLiteral("АО «Тверской банк»"));
    EXPECT_EQ(direct(context, "Other"), QStringLiteral("5")) << "only the bank is written";
    EXPECT_EQ(list("AccountL").FormCaption(), QStringLiteral("Банковский счет"));
    EXPECT_EQ(list("AccountL").ParamText(QStringLiteral("cdClient")), QStringLiteral("1011"));

    // A cancelled choice. The rule names a hook and has no cancel attribute, so clearing Accept is
    // up to the hook.
    EXPECT_FALSE(choose("AccountL", {3, QStringLiteral("x"), true}, &context).Accept);
}

// --- the program's own catalogue on the demo rows

// The program's own catalogue on the demo rows.
class BuiltInCatalogueTest : public viewstest::CatalogueFixture
{
protected:
    // Without arguments setUpCatalogue loads the program's own definition instead of a text
    // supplied by the test.
    void SetUp() override
    {
        CatalogueFixture::SetUp();
        setUpCatalogue();
    }
    // Returns the first column of the first row as an integer. The statement has to yield a row,
    // which the callers ensure with an aggregate or with the key of an existing demo row.
    int scalar(const QString &sql) const
    {
        data::Query q(module->MainBase());
        q.setSQL(sql);
        q.Open();
        return q.Fields(0)->AsInteger();
    }
};

// The first and last names pin the order as well as the number, so adding a registered list or
// moving one to either end means changing this test.
TEST_F(BuiltInCatalogueTest, RegistersTheSixtyReferenceNames)
{
    EXPECT_EQ(collector().SQLListNames.size(), 60);
    EXPECT_EQ(collector().SQLListNames.first(), QStringLiteral("KindOfPay_CodePayRef"));
    EXPECT_EQ(collector().SQLListNames.last(), QStringLiteral("ClientGroupTypeRef"));
    EXPECT_NE(views::FindCatalogueList(QStringLiteral("StaffPostL")), nullptr);
    EXPECT_NE(views::FindCatalogueList(QStringLiteral("ClientDocs")), nullptr) << "kept, though not registered";
}

TEST_F(BuiltInCatalogueTest, ZeroOfAGroupingSendsNoStatement)
{
    module->MainBase().Close(); // any statement would fail now
    const Answer a = text("MainGroupL", 0);
    EXPECT_TRUE(a.Accept);
    EXPECT_EQ(a.Val, QStringLiteral("Нет"));
    // Leaves the connection open, as the test found it.
    module->MainBase().Open();
}

// A client's single main account is its empty value. When the client has no such single account,
// the parent's is taken: 1020 gets account 2 of 1010, and 1011, which owns two after the insert,
// gets account 1. Client 3200 has two and no parent to turn to, so code and text stay as they
// were.
TEST_F(BuiltInCatalogueTest, AccountEmptyValueOnDemoClients)
{
    // A second main account of 1011: its parent's single one answers instead.
    module->MainBase().ExecSQL(
        QStringLiteral("insert into Account (cdAccount, cdClient, Account, Bank, cdAccountSign) values (91011, 1011, "
                       "'40702810900000091011', 'Второй банк', 1)"));
    struct Case
    {
        int client;
        int cdVal;
        const char *val;
        bool accept;
        // "<нет>" means that no Bank value was written, while an empty string means that one was
        // written empty, as for client 0.
        const char *bank;
    } const cases[] = {
        {1010, 2, "40702810400000000002", true, "ПАО «Первый банк»"}, // one main account of its own
        {1020, 2, "40702810400000000002", true, "ПАО «Первый банк»"}, // the parent's
        {1011, 1, "40702810400000000001", true, "ПАО «Первый банк»"}, // two own: the parent's
        {3200, -1, "прежний", false, "<нет>"},                        // two own, none above
        {0, 0, "Нет", false, ""},
    };
    for (const Case &c : cases) {
        controls::TobContext context;
        context.Values().SetValue(QStringLiteral("cdClient"), c.client);
        const Answer a = empty("AccountL", &context);
        EXPECT_EQ(a.cdVal, c.cdVal) << c.client;
        EXPECT_EQ(a.Val, QString::fromUtf8(c.val)) << c.client;
        EXPECT_EQ(a.Accept, c.accept) << c.client;
        EXPECT_EQ(direct(context, "Bank"), QString::fromUtf8(c.bank)) << c.client;
    }
}

// The callback plays the user: it adds a record, types a name, posts and closes the form. The key
// must already be filled when the new record appears, and cdClient must come from the context,
// because the callback sets nothing but FIO.
TEST_F(BuiltInCatalogueTest, NewFamilyMemberIsSavedAtOnce)
{
    // Counted before the choice, so the test does not depend on how many relatives the demo rows
    // hold.
    const int before = scalar(QStringLiteral("select count(*) from EmployeeFamily where cdClient = 1102"));
    controls::TobContext context;
    context.Values().SetValue(QStringLiteral("cdClient"), 1102);
    (void)choose("EmployeeFamilyRef", {}, &context, [](TKivSQLListForm &shown) {
        TKivSQLListForm *form = &shown;
        form->NewBtnClick();
        EXPECT_FALSE(form->ListQ->FieldByName(QStringLiteral("cdEmployeeFamily"))->IsNull());
        EXPECT_EQ(form->ListQ->FieldByName(QStringLiteral("cdClient"))->AsInteger(), 1102);
        form->ListQ->FieldByName(QStringLiteral("FIO"))->setValue(QStringLiteral("Бухгалтерова Ольга Ивановна"));
        form->ListQ->Post(); // saved at once
        form->close();
    });
    // Asks the database and not the form's data set, which would show the new row even if it had
    // not been sent.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from EmployeeFamily where cdClient = 1102")), before + 1);
}

// The user edits the text columns, while the table stores codes. For row 3 "ЗП" must arrive as
// cdWhen 2 and "Месту работы" as cdTypeSumm 0, the same pairs that the hook test at the end
// expects.
TEST_F(BuiltInCatalogueTest, PickedPayTimeIsSavedAsItsCode)
{
    (void)choose("KindOfPayL", {}, nullptr, [](TKivSQLListForm &shown) {
        TKivSQLListForm *form = &shown;
        ASSERT_TRUE(form->ListQ->Locate(QStringLiteral("cdKindOfPay"), 3));
        form->ListQ->Edit();
        form->ListQ->FieldByName(QStringLiteral("WhenStr"))->setValue(QStringLiteral("ЗП"));
        form->ListQ->FieldByName(QStringLiteral("TypeSumm"))->setValue(QStringLiteral("Месту работы"));
        form->ListQ->Post(); // saved at once
        form->close();
    });
    EXPECT_EQ(scalar(QStringLiteral("select cdWhen from KindOfPayRef where cdKindOfPay = 3")), 2);
    EXPECT_EQ(scalar(QStringLiteral("select cdTypeSumm from KindOfPayRef where cdKindOfPay = 3")), 0);
}

// No row is picked here; the choice is opened just so that the list sets its parameters, which are
// read afterwards. DogovorL gets the working firm, client 0 and a date that does not depend on the
// day of the run, whereas StaffEmplListRef gets the current date.
TEST_F(BuiltInCatalogueTest, ChoicesWithoutAContextTakeTheWorkingFirmPeriodAndToday)
{
    (void)choose("DogovorL", {});
    TKivSQLList &dogovor = list("DogovorL");
    EXPECT_EQ(dogovor.ParamText(QStringLiteral("cdClientSelf")), QStringLiteral("1010"));
    EXPECT_EQ(dogovor.ParamText(QStringLiteral("cdClient")), QStringLiteral("0"));
    EXPECT_EQ(dogovor.ParamText(QStringLiteral("DocDate")), QStringLiteral("2026-12-15"));
    (void)choose("StaffEmplListRef", {});
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    TKivSQLList &moves = list("StaffEmplListRef");
    EXPECT_EQ(moves.ParamText(QStringLiteral("FromDate")), today);
    // The upper bound carries the last second of the day, so a move stamped at some hour of today
    // still falls inside the period.
    EXPECT_EQ(moves.ParamText(QStringLiteral("ToDate")), today + QStringLiteral(" 23:59:59"));
    EXPECT_EQ(moves.ParamText(QStringLiteral("cdEmployee")), QStringLiteral("0"));
}

// The same list answers for different dates. Move 3 is active today and is found without a
// context. Move 2 is refused for today and found once the context gives the year 2022, together
// with its firm and employee. The found row also fills TabNom and Uchastok.
TEST_F(BuiltInCatalogueTest, EmployeeMoveTextBindsItsDates)
{
    // Without a context: the moves active today.
    EXPECT_EQ(text("StaffEmplListRef", 3).Val, QStringLiteral("Приказ № 77-к"));
    EXPECT_FALSE(text("StaffEmplListRef", 2).Accept) << "ended in 2023";
    controls::TobContext context;
    context.Values().SetValue(QStringLiteral("cdClientSelf"), 1010);
    context.Values().SetValue(QStringLiteral("cdEmployee"), 1103);
    // The bounds go in as date values, not as formatted text, so the lookup does not depend on a
    // date format.
    context.Values().SetValue(QStringLiteral("FromDate"), rtl::Variant::fromDateTime(rtl::toDate(QDate(2022, 1, 1))));
    context.Values().SetValue(QStringLiteral("ToDate"), rtl::Variant::fromDateTime(rtl::toDate(QDate(2022, 12, 31))));
    const Answer a = text("StaffEmplListRef", 2, &context);
    EXPECT_EQ(a.Val, QStringLiteral("Приказ № 31-к"));
    EXPECT_EQ(direct(context, "TabNom"), QStringLiteral("0031"));
    EXPECT_EQ(direct(context, "Uchastok"), QStringLiteral("Участок отгрузки"));
}

// Calls the catalogue's own method instead of going through the choose helper. The caller's
// cdDocum, 3200, must reach the list as the parameter cdDocumDog, and document 3202 is then picked
// from the rows listed for that contract.
TEST_F(BuiltInCatalogueTest, ClientDocumentsTakeTheCallersContract)
{
    controls::TobContext context;
    context.Values().SetValue(QStringLiteral("cdClientSelf"), 1010);
    context.Values().SetValue(QStringLiteral("cdClient"), 1031);
    context.Values().SetValue(QStringLiteral("cdDocum"), 3200);
    // Queued before the call, because ClientDocsInputValue does not return until the window is
    // closed. The timer fires inside the window's event loop, finds the visible list form and
    // picks the row there.
    QTimer::singleShot(0, [] {
        for (views::TViewForm *form : viewstest::openForms())
            if (auto *shown = dynamic_cast<TKivSQLListForm *>(form); shown && shown->isVisible())
                pick("cdDocum", 3202)(*shown);
    });
    Answer a;
    catalogue->ClientDocsInputValue(a.cdVal, a.Val, a.Accept, &context);
    EXPECT_TRUE(a.Accept);
    EXPECT_EQ(a.cdVal, 3202);
    EXPECT_EQ(a.Val, QStringLiteral("З-15"));
    EXPECT_EQ(list("ClientDocs").ParamText(QStringLiteral("cdDocumDog")), QStringLiteral("3200"));
}

// Asks for known periods in turn and records the row on which the window opens.
TEST_F(BuiltInCatalogueTest, ThePeriodChoiceOpensOnThePeriodItIsAskedAbout)
{
    // The keys are looked up by start date, so the test does not rely on particular codes. The two
    // assertions below stop it if either period is absent from the demo rows.
    const int march = scalar(QStringLiteral("select max(cdPeriod) from PeriodRef where FromDate = '2025-03-01'"));
    const int july = scalar(QStringLiteral("select max(cdPeriod) from PeriodRef where FromDate = '2026-07-01'"));
    ASSERT_NE(march, 0);
    ASSERT_NE(july, 0);
    int shown = -1;
    // Reads the current row as soon as the form is shown, then closes the form without choosing.
    const auto seen = [&shown](views::TKivSQLListForm &form) {
        shown = form.ListQ->FieldByName(QStringLiteral("CDPERIOD"))->AsInteger();
        form.close();
    };
    // March is asked for twice with July in between, so a window that merely stayed on its
    // previous row would fail.
    const struct
    {
        int asked;
        int expected;
    } cases[] = {{march, march}, {july, july}, {march, march}};
    for (const auto &c : cases) {
        // Reset before each showing, so a callback that did not run cannot pass with the value of
        // the previous case.
        shown = -1;
        (void)choose("PeriodKivL", {c.asked, QString(), false}, nullptr, seen);
        EXPECT_EQ(shown, c.expected) << c.asked;
    }
    // A code the list lacks leaves the window on a row of its own.
    (void)choose("PeriodKivL", {987654, QString(), false}, nullptr, seen);
    EXPECT_NE(shown, -1);
}

// The caption ends with the firm's name once a reference called FirmRef is registered. The first
// choice runs without one and leaves the bare title with its trailing blank; the second runs with
// one and shows the name of 1020.
TEST_F(BuiltInCatalogueTest, SectionsNameTheirFirmInTheCaption)
{
    controls::TobContext context;
    context.Values().SetValue(QStringLiteral("cdClientSelf"), 1020);
    (void)choose("UchastokL", {}, &context);
    EXPECT_EQ(list("UchastokL").FormCaption(), QStringLiteral("Справочник участков ")) << "no firm reference yet";

    // A list built by hand under the name FirmRef, whose texts come from a simple query on
    // ClientRef.
    TKivSQLList firms;
    firms.ReferenceNameValue = QStringLiteral("FirmRef");
    firms.OnGetValue = [](int cdVal, QString &Val, bool &Accept, controls::TobContext *) {
        views::TRefer::QueryValue(QStringLiteral("select Client from ClientRef where cdClient = :K"),
                                  {{QStringLiteral("K"), cdVal}}, Val, Accept);
    };
    collector().RegisterSQLList(&firms);
    // The context names department 1020. The choice adds both names to it: ClientSelf for the
    // department itself and Firm for the firm above it.
    const Answer a = choose("UchastokL", {}, &context, pick("cdUchastok", 3211));
    EXPECT_EQ(list("UchastokL").FormCaption(), QStringLiteral("Справочник участков Склад «Центральный»"));
    EXPECT_EQ(a.Val, QStringLiteral("Участок отгрузки"));
    EXPECT_EQ(direct(context, "ClientSelf"), QStringLiteral("Склад «Центральный»"));
    EXPECT_EQ(direct(context, "Firm"), QStringLiteral("ООО «Ромашка»"));
    // firms is a local object registered by its address, so it has to be taken out of the
    // collector before it goes out of scope.
    collector().RemoveSQLList(&firms);

    // The opposite direction: the context starts empty, and the found section 3212 fills in its
    // department 1021 and the firm 1010.
    controls::TobContext found;
    EXPECT_EQ(text("UchastokL", 3212, &found).Val, QStringLiteral("Участок расчёта зарплаты"));
    EXPECT_EQ(direct(found, "cdClientSelf"), QStringLiteral("1021"));
    EXPECT_EQ(direct(found, "cdFirm"), QStringLiteral("1010"));
}

// Both lists refuse to work without a context, but they use it differently. FactPlanMovesL takes
// the line from the context's cdMove and ignores the code, whereas FactPlanMoneyL searches by the
// code and takes a period from the context.
TEST_F(BuiltInCatalogueTest, PlanFulfilmentLookUpsFindTheContextsLineOrTheCodesDocument)
{
    EXPECT_EQ(errorOf([this] { (void)text("FactPlanMovesL", 4); }),
              QStringLiteral("Нет параметров для справочника \"Строки для выполнения плана\""));
    EXPECT_EQ(errorOf([this] { (void)text("FactPlanMoneyL", 3); }),
              QStringLiteral("Нет параметров для справочника \"Документы для выполнения плана\""));

    controls::TobContext line;
    line.Values().SetValue(QStringLiteral("cdMove"), 4);
    const Answer moves = text("FactPlanMovesL", 999, &line); // the context's line, not the code
    EXPECT_TRUE(moves.Accept);
    EXPECT_EQ(moves.Val, QStringLiteral("Р-320"));
    EXPECT_EQ(direct(line, "Howmany"), QStringLiteral("4"));
    EXPECT_EQ(direct(line, "Comment"), QStringLiteral("Первая партия"));

    // Both bounds are today, a period of one day, so document 3 has to be dated today among the
    // demo rows.
    controls::TobContext period;
    const rtl::Variant today = rtl::Variant::fromDateTime(rtl::toDate(QDate::currentDate()));
    period.Values().SetValue(QStringLiteral("startunload"), today);
    period.Values().SetValue(QStringLiteral("stopunload"), today);
    const Answer money = text("FactPlanMoneyL", 3, &period);
    EXPECT_TRUE(money.Accept);
    EXPECT_EQ(money.Val, QStringLiteral("С-320"));
    EXPECT_EQ(direct(period, "Summa"), QStringLiteral("900"));
    EXPECT_FALSE(text("FactPlanMoneyL", 4, &period).Accept) << "a line already matched to another";
}

// --- pay kinds: the pick-list texts written back as codes

TEST(CatalogueCalcFieldsTest, PayKindTextsBecomeCodes)
{
    // The hook is fetched by name and called on the data set directly, with no form or database
    // involved.
    const auto calc = views::catalogueCalcFieldsHook(QStringLiteral("KindOfPayLCalcFields"));
    ASSERT_NE(calc, nullptr);
    // The fields are added in the order in which AppendRecord fills them below: three texts first,
    // then their three codes.
    data::MemDataSet ds;
    for (const char *name : {"ValType", "TypeSumm", "WhenStr"})
        ds.AddField(QLatin1String(name), data::FieldType::String, data::FieldKind::Data, 20);
    for (const char *name : {"cdValType", "cdTypeSumm", "cdWhen"})
        ds.AddField(QLatin1String(name), data::FieldType::Integer, data::FieldKind::Data);
    ds.Open();
    // The expected codes show the mapping: "Величина" and "Предприятию" give 1, "Процент" and
    // "Месту работы" give 0, "ЗП" gives 2 and "Аванс" 1. An empty text gives 0, and so does "*",
    // which is not a known pay time.
    struct Case
    {
        const char *valType, *typeSumm, *when;
        int cdValType, cdTypeSumm, cdWhen;
    } const cases[] = {
        {"Величина", "Предприятию", "ЗП", 1, 1, 2},
        {"Процент", "Месту работы", "Аванс", 0, 0, 1},
        {"", "", "", 0, 0, 0},
        {"", "", "*", 0, 0, 0},
    };
    // The codes go in as 9, a value no case expects, so a field that the hook failed to write
    // stands out.
    for (const Case &c : cases) {
        ds.AppendRecord(
            {QString::fromUtf8(c.valType), QString::fromUtf8(c.typeSumm), QString::fromUtf8(c.when), 9, 9, 9});
        // The hook assigns fields, so the record is put into the editing state first and posted
        // after the checks.
        ds.Edit();
        calc(ds);
        EXPECT_EQ(ds.FieldByName(QStringLiteral("cdValType"))->AsInteger(), c.cdValType) << c.valType;
        EXPECT_EQ(ds.FieldByName(QStringLiteral("cdTypeSumm"))->AsInteger(), c.cdTypeSumm) << c.typeSumm;
        EXPECT_EQ(ds.FieldByName(QStringLiteral("cdWhen"))->AsInteger(), c.cdWhen) << c.when;
        ds.Post();
    }
    const auto codePay = views::catalogueCalcFieldsHook(QStringLiteral("KindOfPay_CodePayRefCalcFields"));
    ASSERT_NE(codePay, nullptr);
    // Works on the last record appended above, now through the hook of the other list. The 7 is
    // put in by hand to show that this hook leaves cdWhen alone.
    ds.Edit();
    ds.FieldByName(QStringLiteral("ValType"))->setValue(QStringLiteral("Величина"));
    ds.FieldByName(QStringLiteral("cdWhen"))->setValue(7);
    codePay(ds);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("cdValType"))->AsInteger(), 1);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("cdWhen"))->AsInteger(), 7) << "that list has no pay-time text";
}

} // namespace
