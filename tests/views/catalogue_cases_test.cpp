// The compiled-in reference catalogue answering on the demo rows: texts,
// empty values, cancelled choices, the context-driven lists and new rows.
#include "controls/kiv_query.h"
#include "platform/data/field.h"
#include "tests/views/catalogue_fixture.h"
#include "views/kiv_sql_view.h"

#include <gtest/gtest.h>

namespace {

using views::TKivSQLList;
using views::TKivSQLListForm;
using Answer = viewstest::CatalogueAnswer;

class CatalogueCasesTest : public viewstest::CatalogueFixture
{
protected:
    void SetUp() override
    {
        CatalogueFixture::SetUp();
        setUpCatalogue();
    }
    void TearDown() override
    {
        m_view.reset();
        CatalogueFixture::TearDown();
    }

    views::ViewPtr<views::TKivSQLView> m_view;
};

TEST_F(CatalogueCasesTest, TextsOfKeysOnTheDemoRows)
{
    expectTexts({
        {"KivCityRef", 2, true, "Тверь"},
        {"KivCityRef", 999, false, "прежний"},
        {"MainGroupL", 0, true, "Нет"},
        {"MainGroupL", 2, true, "Напитки"},
        {"ClientGroupL", 0, true, "Нет"},
        {"ClientGroupL", 2, true, "Поставщики"},
        {"AgentComisKindL", 2, true, "Начисление по номенклатурным позициям"},
        {"AgentComisKindL", 3, false, "прежний"},
        {"UserL", 1102, true, "Бухгалтерова Мария Ивановна"},
        {"UserL", 1031, false, "прежний"}, // a private customer, not a user
        {"ManagerSQL", 1103, true, "Кладовщиков Пётр Сергеевич"},
        {"ManagerSQL", 1102, false, "прежний"}, // looks after no client
        {"ManagerSQL", 0, true, "Нет"},
        {"ManagerGroupSQL", 3201, true, "Отдел оптовых продаж"},
        {"EducationRef", 3, true, "Высшее"},
        {"MoneyL", 1, true, "Российский рубль"},
        {"DaySignL", 2, true, "В"},
        {"ScaleRef", 1, true, "Надбавка за стаж"},
        {"StaffListL", 1, false, "прежний"}, // no text
        {"PeriodKivL", 1, false, "прежний"},
    });
    // A contract is named by its number and date.
    EXPECT_TRUE(text("DogovorL", 3200).Val.startsWith(QStringLiteral("Договор № 12 от 01.")));
}

TEST_F(CatalogueCasesTest, EmptyValuesOfTheLists)
{
    expectEmpties({
        {"KivCityRef", 0, true, "Нет"},
        {"MementoidL", 0, true, " ВСЕ"},
        {"MoneyL", 1, true, "Российский рубль"},
        {"TypeOfPayRef", 0, true, "Удержание"},
        {"AgentComisKindL", 0, true, "Используется процент от суммы документа"},
        {"SpecVersionL", 0, true, "Базовая версия"},
        {"BankL", 0, true, ""},
    });
}

TEST_F(CatalogueCasesTest, EmptyBankResetsTheContext)
{
    controls::TobContext context;
    context.Values().SetValue(QStringLiteral("Bank2"), QStringLiteral("Прежний банк"));
    context.Values().SetValue(QStringLiteral("cdCity"), 2);
    const Answer a = empty("BankL", &context);
    EXPECT_TRUE(a.Accept);
    EXPECT_EQ(direct(context, "Bank2"), QString());
    EXPECT_EQ(direct(context, "CorAccount"), QString());
    EXPECT_EQ(direct(context, "City"), QString());
    EXPECT_EQ(direct(context, "BIK"), QString());
    EXPECT_EQ(direct(context, "cdCity"), QStringLiteral("0"));
}

TEST_F(CatalogueCasesTest, BankTextFillsTheContext)
{
    controls::TobContext context;
    const Answer a = text("BankL", 2, &context);
    EXPECT_TRUE(a.Accept);
    EXPECT_EQ(a.Val, QStringLiteral("АО «Тверской банк»"));
    EXPECT_EQ(direct(context, "Bank2"), QStringLiteral("Акционерное общество «Тверской банк»"));
    EXPECT_EQ(direct(context, "BIK"), QStringLiteral("042809777"));
    EXPECT_EQ(direct(context, "City"), QStringLiteral("Тверь"));
    EXPECT_EQ(direct(context, "cdCity"), QStringLiteral("2"));
}

struct CancelCase
{
    const char *list;
    bool acceptAfter;
};

TEST_F(CatalogueCasesTest, CancelledChoiceClearsAcceptWhereTheListSaysSo)
{
    const CancelCase cases[] = {{"UserL", false},    {"CountryL", false}, {"MementoidL", false},
                                {"AccountL", false}, {"BankL", false},    {"KivCityRef", true}};
    for (const CancelCase &c : cases) {
        const Answer a = choose(c.list, {7, QStringLiteral("прежний"), true});
        EXPECT_EQ(a.Accept, c.acceptAfter) << c.list;
        EXPECT_EQ(a.cdVal, 7) << c.list;
    }
}

TEST_F(CatalogueCasesTest, StaffListChoiceFillsDepartmentAndSalary)
{
    controls::TobContext context;
    context.Values().SetValue(QStringLiteral("cdClientSelf"), 1010);
    const Answer a = choose("StaffListL", {}, &context, pick("cdStaff", 3));
    EXPECT_TRUE(a.Accept);
    EXPECT_EQ(a.cdVal, 3);
    EXPECT_EQ(a.Val, QStringLiteral("Кладовщик"));
    EXPECT_EQ(direct(context, "Shop"), QStringLiteral("Склад «Центральный»"));
    EXPECT_EQ(direct(context, "Tarif"), QStringLiteral("45000"));
    EXPECT_EQ(direct(context, "Uchastok"), QStringLiteral("Участок приёмки"));
    EXPECT_EQ(direct(context, "cdStaffList"), QStringLiteral("3"));
}

TEST_F(CatalogueCasesTest, ContextListsRefuseToAnswerWithoutAContext)
{
    struct Case
    {
        const char *list;
        bool choice;
        const char *message;
    };
    const Case cases[] = {
        {"SpecL", false, "Нет параметров для справочника \"Спецификация строки\""},
        {"SpecVersionL", false, "Нет параметров для справочника \"Версии изготовлений\""},
        {"SpecVersionL", true, "Нет параметров для справочника \"Версии изготовления\""},
        {"SignStateL", false, "Нет параметров для справочника \"Состояния\""},
        {"PlanMovesL", true, "Нет параметров для справочника \"Строки плана\""},
    };
    for (const Case &c : cases) {
        Answer a;
        try {
            if (c.choice)
                list(c.list).InputValue(a.cdVal, a.Val, a.Accept, nullptr);
            else
                list(c.list).GetValue(1, a.Val, a.Accept, nullptr);
            ADD_FAILURE() << c.list << " answered without a context";
        } catch (const std::exception &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(c.message)) << c.list;
        }
    }
}

TEST_F(CatalogueCasesTest, ContextTextsOnTheDemoRows)
{
    controls::TobContext spec;
    spec.Values().SetValue(QStringLiteral("cdMove"), 6);
    EXPECT_EQ(text("SpecL", 1, &spec).Val, QStringLiteral("НО-01"));
    EXPECT_FALSE(text("SpecL", 3, &spec).Accept) << "a specification no longer in force";

    controls::TobContext version;
    version.Values().SetValue(QStringLiteral("cdMain"), 3);
    EXPECT_EQ(text("SpecVersionL", 2, &version).Val, QStringLiteral("Праздничная версия"));

    controls::TobContext family;
    family.Values().SetValue(QStringLiteral("cdClient"), 1102);
    EXPECT_EQ(text("EmployeeFamilyRef", 2, &family).Val, QStringLiteral("Бухгалтерова Анна Ивановна"));
    EXPECT_FALSE(text("EmployeeFamilyRef", 3, &family).Accept) << "another employee's relative";

    controls::TobContext post;
    EXPECT_EQ(text("StaffPostL", 3, &post).Val, QStringLiteral("Кладовщик"));
    EXPECT_EQ(direct(post, "Categ"), QStringLiteral("Рабочие"));

    controls::TobContext section;
    EXPECT_EQ(text("UchastokL", 3210, &section).Val, QStringLiteral("Участок приёмки"));
    EXPECT_EQ(direct(section, "cdClientSelf"), QStringLiteral("1020"));
    EXPECT_EQ(direct(section, "cdFirm"), QStringLiteral("1010"));
}

TEST_F(CatalogueCasesTest, PayKindIsFoundByItsNumericCode)
{
    controls::TobContext context;
    context.Values().SetValue(QStringLiteral("cdSignDocum"), 65);
    const Answer salary = text("KindOfPay_CodePayRef", 100, &context);
    EXPECT_TRUE(salary.Accept);
    EXPECT_EQ(salary.Val, QStringLiteral("Оклад"));
    EXPECT_EQ(direct(context, "cdKindOfPay"), QStringLiteral("1"));
    EXPECT_EQ(direct(context, "Debet"), QStringLiteral("26"));
    EXPECT_EQ(direct(context, "Credit"), QStringLiteral("70"));
    EXPECT_FALSE(text("KindOfPay_CodePayRef", 1, &context).Accept) << "1 is a key, not a pay code";

    controls::TobContext cashList;
    cashList.Values().SetValue(QStringLiteral("cdSignDocum"), 63);
    EXPECT_FALSE(text("KindOfPay_CodePayRef", 100, &cashList).Accept) << "not allowed on that document type";
}

TEST_F(CatalogueCasesTest, EmployeeMovesOfTodayWithoutAContext)
{
    const Answer a = choose("StaffEmplListRef", {}, nullptr, [](TKivSQLListForm &form) {
        // Moves in force today: the ended one of 2023 is not offered.
        EXPECT_FALSE(form.ListQ->Locate(QStringLiteral("cdEmployeeMove"), 2));
        EXPECT_TRUE(form.ListQ->Locate(QStringLiteral("cdEmployeeMove"), 3));
        form.SelectMIClick();
    });
    EXPECT_TRUE(a.Accept);
    EXPECT_EQ(a.cdVal, 3);
    EXPECT_EQ(a.Val, QStringLiteral("Приказ № 77-к"));
}

TEST_F(CatalogueCasesTest, NewFamilyMemberTakesAKeyAndTheEmployee)
{
    TKivSQLList &family = list("EmployeeFamilyRef");
    family.SetParam(QStringLiteral("cdClient"), 1103);
    m_view = views::TView::make<views::TKivSQLView>(QStringLiteral("ID=0"), &family);
    ASSERT_TRUE(m_view->CreateForm(false));
    auto *form = dynamic_cast<TKivSQLListForm *>(m_view->Form());
    ASSERT_NE(form, nullptr);
    if (!form->ListQ->Active())
        form->ListQ->Open();
    form->ListQ->Append();
    EXPECT_GT(form->ListQ->FieldByName(QStringLiteral("cdEmployeeFamily"))->AsInteger(), 1000);
    EXPECT_EQ(form->ListQ->FieldByName(QStringLiteral("cdClient"))->AsInteger(), 1103);
    form->ListQ->Cancel();
}

} // namespace
