// The premium lists of the whole-firm payroll window and the adding of an
// employee to a correction list.
#include "controls/kiv_query.h"
#include "payroll/calc_pay_roll.h"
#include "platform/rtl/errors.h"
#include "tests/payroll/pay_calc_fixture.h"
#include "views/entry_points.h"
#include "views/kiv_sql_list.h"

#include <QAction>

#include <gtest/gtest.h>

namespace {

using payrolltest::PayCalcTest;

// The tests share one database fixture with a single hired employee. They check premium rows
// through the stored procedures directly, or through the window that openWindow builds and
// TearDown dismantles.
class PayrollPremTest : public PayCalcTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because hire and line work on what it prepares.
        PayCalcTest::SetUp();
        employee = hire(99041, QStringLiteral("Премиев Петр Петрович"), QStringLiteral("2029-03-01"));
        // This 30000 line is what the premium queries later report as the base, so the expected
        // amounts below depend on it.
        line(1000, employee, 1, 30000, march);
    }

    void TearDown() override
    {
        // The watcher is static and captures a test's local variables by reference. Clearing it
        // here keeps it from being called in a later test after those locals are gone.
        payroll::TCalcPayRollForm::SetPremListWatcher(nullptr);
        // The view goes before its registration is withdrawn and before the base fixture is torn
        // down, so the window is never left without what it was opened on.
        m_view.reset();
        payroll::UnregisterCalcPayRoll();
        PayCalcTest::TearDown();
    }

    // The returned reference points into the form held by m_view, so it is valid only until
    // TearDown resets the view.
    payroll::TCalcPayRollForm &openWindow()
    {
        // MakeView looks the view up by name, so the registration has to come before it.
        payroll::RegisterCalcPayRoll();
        m_view = views::TEntryPoints::instance().MakeView(QStringLiteral("TCalcPayRoll"), {1010, QDate(2029, 3, 1)});
        EXPECT_TRUE(m_view->CreateForm(false));
        return *dynamic_cast<payroll::TCalcPayRollForm *>(m_view->Form());
    }

    // The employee's row of the ITR list: per cent, relative, coefficient,
    // base, premium.
    QString premRow(int kindCoeff = 369)
    {
        // Returns "none" when the employee has no row, otherwise the first five columns joined by
        // slashes. For example, 20, -5, 1, 30000 and 4500 give "20/-5/1/30000/4500".
        data::Query q(db());
        q.setSQL(QStringLiteral("select Percent, Percent_Rel, Coeff, Summa_Base, SummaPay, cdDocum from "
                                "ZP_Select_Prem_Screen(1010, %1, 175, 374, %2) where cdEmployee = %3")
                     .arg(march)
                     .arg(kindCoeff)
                     .arg(employee));
        q.Open();
        if (q.IsEmpty())
            return QStringLiteral("none");
        QStringList parts;
        // The loop stops before the sixth column, cdDocum, so a new document number does not
        // change the compared text.
        for (int i = 0; i < 5; ++i)
            parts << QString::number(q.Fields(i)->AsFloat());
        return parts.join(QLatin1Char('/'));
    }

    // Writes both per cents for the employee in a transaction of their own. A docum of 0 means no
    // document exists yet; passing the number of an existing one changes that document instead.
    void updatePrem(double percent, double relative, int docum = 0)
    {
        payroll::detail::inOwnTransaction(&db(), [&] {
            data::Query q(db());
            q.setSQL(QStringLiteral("execute procedure Update_Prem (:D, :E, :M, :P, 1021, 1010, 0, :PC, :PR, 175, 374, "
                                    "1004)"));
            q.ParamByName(QStringLiteral("D")).setAsInteger(docum);
            q.ParamByName(QStringLiteral("E")).setAsInteger(employee);
            q.ParamByName(QStringLiteral("M")).setAsInteger(employee + 100);
            q.ParamByName(QStringLiteral("P")).setAsInteger(march);
            q.ParamByName(QStringLiteral("PC")).setAsFloat(percent);
            q.ParamByName(QStringLiteral("PR")).setAsFloat(relative);
            q.ExecSQL();
        });
    }

    int employee = 0;
    views::ViewPtr<views::TView> m_view;
};

TEST_F(PayrollPremTest, UpdatePremStoresThePerCentsAsLinesOfOnePremiumDocument)
{
    ASSERT_EQ(calc(employee, march, 1), QStringLiteral("1"));
    // With no premium entered, the row already exists with zero per cents, and the coefficient
    // counts as 1 when it has no line.
    EXPECT_EQ(premRow(), QStringLiteral("0/0/1/30000/0"));
    // Counted before the first update, so the later "before + 1" covers both updates together.
    const int before = count(QStringLiteral("select cdDocum from DocumRef where cdSignDocum = 1004"));
    updatePrem(20, -5);
    // The relative per cent is added to the main one before the base is multiplied: 30000 × (20 -
    // 5) ÷ 100 × 1 = 4500.
    EXPECT_EQ(premRow(), QStringLiteral("20/-5/1/30000/4500"));
    // A second change keeps the document and its two lines.
    updatePrem(10, 0,
               selectOne(QStringLiteral("select cdDocum from ZP_Select_Prem_Screen(1010, %1, 175, 374, 369) where "
                                        "cdEmployee = %2")
                             .arg(march)
                             .arg(employee))
                   .toInt());
    // Both values are replaced, not accumulated: 30000 × (10 + 0) ÷ 100 = 3000.
    EXPECT_EQ(premRow(), QStringLiteral("10/0/1/30000/3000"));
    EXPECT_EQ(count(QStringLiteral("select cdDocum from DocumRef where cdSignDocum = 1004")), before + 1);
    // One line holds each per cent. Both remain although the relative one is now 0, so a zero does
    // not remove its line.
    EXPECT_EQ(count(QStringLiteral("select cdClientDoc from ClientDocList where cdSignDocum = 1004 and cdClient = %1")
                        .arg(employee)),
              2);
    EXPECT_EQ(count(QStringLiteral("select cdClientDoc from ClientDocList where cdSignDocum = 1004 and cdClient = %1 "
                                   "and cdValType = 0")
                        .arg(employee)),
              2);
    // The coefficient is a line of its own kind.
    line(1004, employee, 369, 0.5, march);
    // The coefficient multiplies the whole premium: 30000 × 10 ÷ 100 × 0.5 = 1500.
    EXPECT_EQ(premRow(), QStringLiteral("10/0/0.5/30000/1500"));
    // The per cents are paid by the calculation: base × per cent ÷ 100.
    ASSERT_EQ(calc(employee, march, 1), QStringLiteral("1"));
    // The calculated row of kind 175 is the full 3000, not the 1500 shown in the list with the
    // coefficient.
    EXPECT_DOUBLE_EQ(rows(employee, march)[175], 3000);
}

TEST_F(PayrollPremTest, UpdatePremRefusesARowWithoutEmployeeOrType)
{
    // Counts lines of this kind for everyone, because the refused row has employee 0 and a filter
    // by employee could miss it.
    const int before = count(QStringLiteral("select cdClientDoc from ClientDocList where cdKindOfPay = 175"));
    // The error must pass out of inOwnTransaction to the caller, and the count after it shows that
    // no line was kept.
    EXPECT_THROW(payroll::detail::inOwnTransaction(&db(),
                                                   [&] {
                                                       data::Query q(db());
                                                       q.setSQL(
                                                           QStringLiteral("execute procedure Update_Prem (0, 0, 0, %1, "
                                                                          "1021, 1010, 0, 5, 0, 175, 374, 1004)")
                                                               .arg(march));
                                                       q.ExecSQL();
                                                   }),
                 std::exception);
    EXPECT_EQ(count(QStringLiteral("select cdClientDoc from ClientDocList where cdKindOfPay = 175")), before);
}

TEST_F(PayrollPremTest, BothPremiumListsOpenWithTheirKindsAfterTheirCalculation)
{
    payroll::TCalcPayRollForm &form = openWindow();
    std::vector<std::pair<QString, QStringList>> shown;
    // The lists are inspected inside the callback, and only captions and parameters are copied
    // out, so nothing refers to a list after its click handler returns.
    payroll::TCalcPayRollForm::SetPremListWatcher([&](views::TKivSQLList &list) {
        QStringList params;
        for (const char *name : {"cdKindOfPay_Abs", "cdKindOfPay_Rel", "cdKindOfPay_Coeff", "cdSignDocum"})
            params << list.ParamText(QLatin1String(name));
        shown.emplace_back(list.FormCaption(), params);
        EXPECT_FALSE(list.IsEmpty());
        EXPECT_EQ(list.KeyField(), QStringLiteral("cdEmployee"));
    });
    // The answer is queued before the click, since the question is asked during the call.
    // Answering No makes the handler return false, yet the list is still shown.
    answerer.answer(ui::Button::No); // the control question of the ITR calculation
    EXPECT_FALSE(form.Prem40MIClick());
    answerer.answer(ui::Button::No);
    EXPECT_FALSE(form.Prem31Click());
    const QStringList asked = answerer.messageTexts();
    ASSERT_EQ(asked.size(), 2);
    // Only the text up to the first carriage return is compared; the rest of the message is left
    // open.
    EXPECT_TRUE(asked[0].startsWith(QStringLiteral("Расчитать премию ИТР(40) по всей организации\r")));
    EXPECT_TRUE(asked[1].startsWith(QStringLiteral("Премия Повременщикам (31)\r")));
    // This is an ASSERT because the next lines index both entries.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].first, QStringLiteral("Премия ИТР (40)"));
    EXPECT_EQ(shown[0].second, (QStringList{"175", "374", "369", "1004"}));
    EXPECT_EQ(shown[1].first, QStringLiteral("Премия Повременщикам (31)"));
    EXPECT_EQ(shown[1].second, (QStringList{"473", "1024", "982", "1005"}));
    // A list without a document type has no rows.
    auto none = form.PremL(QStringLiteral("x"), 175, 374, 369, 0);
    EXPECT_TRUE(none->IsEmpty());
}

TEST_F(PayrollPremTest, NewInACorrectionListAddsTheAdditionalLineOnceAndNothingWhenTheCalculationFails)
{
    payroll::TCalcPayRollForm &form = openWindow();
    int chosen = employee;
    // The lambda replaces the interactive choice and reads chosen by reference, so assigning
    // chosen later changes whom the next click adds.
    form.ChooseEmployee = [&]() -> std::optional<int> { return chosen; };
    controls::TKivQuery list(&form);
    list.setDatabaseName(QStringLiteral("DURVABASE"));
    list.setSQL(QStringLiteral("select * from Select_Payroll_SignDocum(1010, 1016, %1)").arg(march));
    list.Open();
    const auto additional = [this](int type) {
        return count(QStringLiteral("select cdDocum from DocumRef where DocNumber = 'Дополнительно' and "
                                    "cdSignDocum = %1")
                         .arg(type));
    };
    const auto lines = [this](int type) {
        return count(QStringLiteral("select cdClientDoc from ClientDocList where cdKindOfPay = 934 and cdSignDocum = "
                                    "%1")
                         .arg(type));
    };
    EXPECT_TRUE(form.CustomPayedLNewBtnClick(list, 1016));
    // The repeated click also reports success, but the counts below stay at one: an employee
    // already added gets no second document or line.
    EXPECT_TRUE(form.CustomPayedLNewBtnClick(list, 1016));
    EXPECT_EQ(additional(1016), 1);
    EXPECT_EQ(lines(1016), 1);
    // His row of the new line (an advance row) stands in the list.
    EXPECT_EQ(count(QStringLiteral("select cdPayRoll from Select_Payroll_SignDocum(1010, 1016, %1) where cdEmployee = "
                                   "%2")
                        .arg(march)
                        .arg(employee)),
              1);
    // Day and month come without leading zeros, so "1.3" is 1 March, the first day of the month
    // the window was opened on.
    EXPECT_EQ(selectOne(QStringLiteral("select extract(day from DocDate) || '.' || extract(month from DocDate) from "
                                       "DocumRef where DocNumber = 'Дополнительно'"))
                  .toString(),
              QStringLiteral("1.3"));

    // Someone with no move in force: the calculation fails, nothing stays.
    asOwner(QStringLiteral("insert into ClientRef (cdClient, Client, cdSignClient, cdClientParent) values (99042, "
                           "'Без перемещения', 1, 1010)"));
    chosen = 99042;
    // Type 1008 has not been used before in this test, so the zero counts that follow cannot be
    // confused with the entries made under 1016.
    EXPECT_THROW(form.CustomPayedLNewBtnClick(list, 1008), std::exception);
    EXPECT_EQ(additional(1008), 0);
    EXPECT_EQ(lines(1008), 0);

    // No choice: nothing.
    form.ChooseEmployee = []() -> std::optional<int> { return std::nullopt; };
    // An empty choice is a cancel, not an error: the handler returns false without throwing and
    // creates no document.
    EXPECT_FALSE(form.CustomPayedLNewBtnClick(list, 1008));
    EXPECT_EQ(additional(1008), 0);
}

} // namespace
