// The compiled-in reference catalogue's own conditions, aliases and context
// look-ups answering on the demo rows.
#include "controls/ob_context.h"
#include "tests/views/test_references.h"
#include "views/catalogue/ref_module.h"
#include "views/kiv_sql_list.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test gets its own catalogue built over the rows and connection the base fixture prepares,
// so values one test looks up cannot reach another through the catalogue.
class CatalogueCasesTest : public viewstest::ReferencesFixture
{
protected:
    void SetUp() override
    {
        // The base fixture comes first and the catalogue is built on top of it; TearDown undoes
        // the two in the opposite order.
        ReferencesFixture::SetUp();
        m_catalogue = std::make_unique<views::TRefModule>();
    }
    void TearDown() override
    {
        // The catalogue goes before the base fixture is torn down, so its lists do not outlive
        // what they were built over.
        m_catalogue.reset();
        ReferencesFixture::TearDown();
    }

    // The text the list gives the code; "прежний" when it sets none.
    std::pair<bool, QString> text(const char *componentName, int code, controls::TobContext *context = nullptr) const
    {
        // EXPECT_NE records a missing list but does not stop the test, so the pointer is checked
        // again before the call; a missing list then answers false with the starting text.
        views::TKivSQLList *list = m_catalogue->FindList(QLatin1String(componentName));
        EXPECT_NE(list, nullptr) << componentName;
        bool accept = false;
        QString val = QStringLiteral("прежний");
        if (list)
            list->GetValue(code, val, accept, context);
        return {accept, val};
    }
    static QString direct(controls::TobContext &context, const char *name)
    {
        // Reads back what a handler wrote into the caller's context. The marker for an absent name
        // keeps "not written" apart from "written as empty text".
        rtl::Variant value;
        return context.Values().Find(QLatin1String(name), value) ? rtl::varToStr(value) : QStringLiteral("<нет>");
    }

    std::unique_ptr<views::TRefModule> m_catalogue;
};

TEST_F(CatalogueCasesTest, TextsFollowEachListsConditionAndAlias)
{
    struct Case
    {
        const char *list;
        int code;
        bool accept;
        // A refused code must leave both outputs alone: ManagerSQL for 1102 keeps accept false and
        // the starting text, while code 0 is accepted and answers "Нет".
        const char *val;
    } const cases[] = {
        {"ClientGroupL", 0, true, "Нет"},
        {"ClientGroupL", 2, true, "Поставщики"},
        {"ManagerSQL", 1103, true, "Кладовщиков Пётр Сергеевич"},
        {"ManagerSQL", 1102, false, "прежний"}, // looks after no client
        {"ManagerSQL", 0, true, "Нет"},
        {"ManagerGroupSQL", 3201, true, "Отдел оптовых продаж"},
        {"ManagerGroupSQL", 1103, false, "прежний"}, // a manager, not a group
        {"EducationRef", 3, true, "Высшее"},
        {"DaySignL", 2, true, "В"},
        {"ScaleRef", 1, true, "Надбавка за стаж"},
        {"KivStringNURef", 3, true, "Заработная плата"},
        {"StaffListL", 1, false, "прежний"}, // gives no text
        {"PeriodKivL", 10001, true, "с 01.01.2020 по 31.01.2020"},
        {"PeriodKivL", 1, false, "прежний"},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the list and
    // code in the message tell which row failed.
    for (const Case &c : cases) {
        const auto [accept, val] = text(c.list, c.code);
        EXPECT_EQ(accept, c.accept) << c.list << " " << c.code;
        EXPECT_EQ(val, QString::fromUtf8(c.val)) << c.list << " " << c.code;
    }
    // A contract is named by its number and date.
    EXPECT_TRUE(text("DogovorL", 3200).second.startsWith(QStringLiteral("Договор № 12 от 01.")));
}

TEST_F(CatalogueCasesTest, StatesAndPlanLinesNeedTheCallersContext)
{
    // Calls the handler without a context, InputValue when choice is true and GetValue with code 1
    // otherwise, and returns the exception's text. If nothing is thrown the result is empty, which
    // fails the comparison with the expected message.
    const auto errorOf = [this](const char *componentName, bool choice) {
        views::TKivSQLList &list = *m_catalogue->FindList(QLatin1String(componentName));
        int cdVal = 0;
        QString val;
        bool accept = false;
        try {
            if (choice)
                list.InputValue(cdVal, val, accept, nullptr);
            else
                list.GetValue(1, val, accept, nullptr);
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    };
    EXPECT_EQ(errorOf("SignStateL", false), QStringLiteral("Нет параметров для справочника \"Состояния\""));
    EXPECT_EQ(errorOf("SignStateL", true), QStringLiteral("Нет параметров для справочника \"Состояния\""));
    EXPECT_EQ(errorOf("PlanMovesL", true), QStringLiteral("Нет параметров для справочника \"Строки плана\""));
}

TEST_F(CatalogueCasesTest, ContextTextsFillTheCallersValues)
{
    controls::TobContext line;
    line.Values().SetValue(QStringLiteral("cdMove"), 6);
    EXPECT_EQ(text("SpecL", 1, &line).second, QStringLiteral("НО-01"));
    EXPECT_FALSE(text("SpecL", 3, &line).first) << "a bill of materials no longer in force";

    controls::TobContext incoming;
    // The document type decides which states exist: under type 1, code 2 has a text and code 3 is
    // refused.
    incoming.Values().SetValue(QStringLiteral("cdSignDocum"), 1);
    EXPECT_EQ(text("SignStateL", 2, &incoming).second, QStringLiteral("Проведён"));
    EXPECT_FALSE(text("SignStateL", 3, &incoming).first) << "not a state of incoming invoices";

    // This context starts with no values, so the category code and name found in it afterwards can
    // have come only from the StaffPostL look-up.
    controls::TobContext post;
    EXPECT_EQ(text("StaffPostL", 3, &post).second, QStringLiteral("Кладовщик"));
    EXPECT_EQ(direct(post, "cdCateg"), QStringLiteral("3"));
    EXPECT_EQ(direct(post, "Categ"), QStringLiteral("Рабочие"));

    controls::TobContext section;
    EXPECT_EQ(text("UchastokL", 3210, &section).second, QStringLiteral("Участок приёмки"));
    // One look-up for section 3210 fills three values besides its text: the department's code, its
    // name and the firm's code.
    EXPECT_EQ(direct(section, "cdClientSelf"), QStringLiteral("1020"));
    EXPECT_EQ(direct(section, "ClientSelf"), QStringLiteral("Склад «Центральный»"));
    EXPECT_EQ(direct(section, "cdFirm"), QStringLiteral("1010"));
}

} // namespace
