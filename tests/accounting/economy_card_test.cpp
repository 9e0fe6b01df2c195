/*
 * Drives the card of an operation template through its form on the demo database and checks the
 * outcome in the form's datasets or by SQL. Each test opens a card through the fixture, which
 * keeps the view and hands out its form, and then clicks controls or edits rows. Questions are
 * answered from a queue that has to be filled before the click that asks them, and the session's
 * user has to be set before the card opens.
 */
#include "accounting/economy_card.h"
#include "accounting/economy_list.h"
#include "controls/kiv_query.h"
#include "tests/accounting/accounting_fixture.h"
#include "tests/support/demo_session.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>

#include <gtest/gtest.h>

namespace {

using accountingtest::AccountingTest;

class EconomyCardTest : public AccountingTest
{
protected:
    // The form belongs to the view in m_view, so the reference ends with the next open() or with
    // TearDown. Key -1 starts a new template, which has a positive key even before it is saved.
    accounting::TEconomyCardNewForm &open(int key)
    {
        m_view = views::TView::make<accounting::TEconomyCard>(QStringLiteral("ID=%1").arg(key));
        EXPECT_TRUE(m_view->CreateForm(false));
        return *dynamic_cast<accounting::TEconomyCardNewForm *>(m_view->Form());
    }

    static int n(accounting::TEconomyCardNewForm &form)
    {
        return form.ListQ->FieldByName(QStringLiteral("N"))->AsInteger();
    }

    void TearDown() override
    {
        // Without this the view would live on until the fixture's destructor, after the base class
        // has already torn down.
        m_view.reset();
        AccountingTest::TearDown();
    }

    views::ViewPtr<accounting::TEconomyCard> m_view;
};

TEST_F(EconomyCardTest, ALineShowsItsCodeAndAClickWritesIt)
{
    accounting::TEconomyCardNewForm &form = open(2);
    EXPECT_EQ(form.ListQ->RecordCount(), 3);
    ASSERT_TRUE(form.ListQ->Locate(QStringLiteral("CDECONOMYSINGLELIST"), 105)); // 90.02/41.01, book sum
    EXPECT_EQ(form.SumKindRG->checkedId(), 12);
    EXPECT_TRUE(form.WriteOffBookCB->isChecked());
    form.AutoInvoicesCB->click();
    // 100012 is the sum kind's 12 with 100000 on top. The asset kind clicked next puts 8 in place
    // of the 12 and leaves the 100000, which gives 100008.
    EXPECT_EQ(n(form), 100012);
    EXPECT_FALSE(form.AssetInvoiceCB->isEnabled()) << "after a click that is not of an asset kind";
    form.AssetKindRG->button(8)->click();
    EXPECT_EQ(n(form), 100008);
}

TEST_F(EconomyCardTest, ANewLineShowsNoChoiceUntilItsFirstClick)
{
    accounting::TEconomyCardNewForm &form = open(2);
    form.ListQ->Append();
    EXPECT_EQ(form.SumKindRG->checkedId(), -1);
    EXPECT_EQ(n(form), 0);
    form.SumKindRG->button(1)->click();
    EXPECT_EQ(n(form), 1);
}

TEST_F(EconomyCardTest, HeaderLineAndAllowedDocumentAreSavedAndTheListRepositions)
{
    // The list has to be open before the save, or there would be nothing to reposition.
    auto list = views::TView::make<accounting::TEconomyList>(QStringLiteral("ID=0"));
    ASSERT_TRUE(list->CreateForm(false));
    auto &listForm = *dynamic_cast<accounting::TEconomyListForm *>(list->Form());
    accounting::TEconomyCardNewForm &form = open(-1);
    const int key = form.TemplateKey();
    ASSERT_GT(key, 0);
    form.CardQ->EnsureEditing();
    form.CardQ->FieldByName(QStringLiteral("ECONOMY"))->setValue(QStringLiteral("Возврат товара поставщику"));
    form.CardQ->FieldByName(QStringLiteral("CDCLIENTSELF"))->setValue(1004);
    form.ListQ->Append();
    form.ListQ->FieldByName(QStringLiteral("DEBET"))->setValue(QStringLiteral("60.01"));
    form.ListQ->FieldByName(QStringLiteral("CREDIT"))->setValue(QStringLiteral("41.01"));
    form.ListQ->FieldByName(QStringLiteral("CREDITANL"))->setValue(QStringLiteral("41.01.1"));
    form.ListQ->Post();
    form.DocsDefQ->Append();
    form.DocsDefQ->FieldByName(QStringLiteral("CDSIGNDOCUM"))->setValue(2);
    form.DocsDefQ->Post();
    EXPECT_TRUE(form.Save());
    const auto rows = [&](const char *sql) { return count(QString::fromUtf8(sql), {{QStringLiteral("K"), key}}); };
    EXPECT_EQ(rows("select 1 as X from EconomyRef where cdEconomy = :K"), 1);
    // The analytic is stored as a path: the account and the analytic, each right-aligned in 10
    // characters, so 41.01 gets five leading blanks and 41.01.1 gets three.
    EXPECT_EQ(rows("select 1 as X from EconomySingleList where cdEconomy = :K and CreditAnalytical = '     41.01"
                   "   41.01.1'"),
              1);
    EXPECT_EQ(rows("select 1 as X from EnabledEconomyList where cdEconomy = :K and cdSignDocum = 2"), 1);
    // The list moves to the new key only once pending events have run.
    viewstest::processEvents();
    EXPECT_EQ(listForm.ListQ->FieldByName(QStringLiteral("CDECONOMY"))->AsInteger(), key) << "code 8 repositions";
}

TEST_F(EconomyCardTest, RecalculationNeedsRight99)
{
    // The cashier, outside the administrators' group, without the right: the
    // database answers for the session's own user.
    support::openAsUser(db(), databasePath(), QStringLiteral("ZIR_SKLAD"), QStringLiteral("кассир"));
    shell::cdClientUserGlb = 1104;
    shell::cdClientUserGroupGlb = 102;
    accounting::TEconomyCardNewForm &form = open(1);
    form.RecalcClick();
    ASSERT_EQ(answerer.messages().size(), 1u);
    EXPECT_TRUE(answerer.messageTexts().front().startsWith(QStringLiteral("Нет права")))
        << answerer.messageTexts().front().toStdString();
}

TEST_F(EconomyCardTest, RecalculationRewritesThePostings)
{
    // Changed before the card opens, so the postings of operation 101 still follow the old debit
    // until the recalculation.
    exec(QStringLiteral("update EconomySingleList set Debet = '41.02' where cdEconomySingleList = 101"));
    accounting::TEconomyCardNewForm &form = open(1);
    answerer.answer(ui::Button::Yes);
    answerer.answer(ui::Button::Yes);
    form.RecalcClick();
    // One row, because a posting is stored as two halves and 41.02 is on the debit half alone.
    EXPECT_EQ(count(QStringLiteral("select 1 as X from EconomyPost where cdEconomyDocum = 101 and BlnAcc = '41.02'")),
              1);
}

} // namespace
