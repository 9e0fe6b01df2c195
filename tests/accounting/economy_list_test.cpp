/*
 * Checks the economy list through a live view and form, and the stored procedures behind it
 * through SQL. Form tests call open(), read the rows in ListQ and call the click handlers
 * directly, with dialog answers queued beforehand. The look-up test needs no form: it passes the
 * firm and dates in a context. Expected keys and texts are those of the demo data, so a change
 * there can break these tests.
 */
#include "accounting/economy_list.h"
#include "controls/kiv_query.h"
#include "controls/ob_context.h"
#include "tests/accounting/accounting_fixture.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <set>

namespace {

using accountingtest::AccountingTest;

class EconomyListTest : public AccountingTest
{
protected:
    // The document type is set before CreateForm, so the form is built with it already in place.
    // The reference points to the form of m_view and must not be used after m_view is reset or
    // open() is called again.
    accounting::TEconomyListForm &open(int type = 0)
    {
        m_view = views::TView::make<accounting::TEconomyList>(QStringLiteral("ID=0"));
        m_view->cdSignDocum = type;
        EXPECT_TRUE(m_view->CreateForm(false));
        return *dynamic_cast<accounting::TEconomyListForm *>(m_view->Form());
    }

    // Walks the whole query and leaves its cursor at the end, so a caller that needs a certain row
    // must Locate it afterwards. The set drops repeated keys.
    static std::set<int> keys(controls::TKivQuery &q)
    {
        std::set<int> result;
        for (q.First(); !q.Eof(); q.Next())
            result.insert(q.FieldByName(QStringLiteral("CDECONOMY"))->AsInteger());
        return result;
    }

    void TearDown() override
    {
        // Members outlive TearDown, so without this reset the view would still exist while the
        // base fixture tears down.
        m_view.reset();
        AccountingTest::TearDown();
    }

    views::ViewPtr<accounting::TEconomyList> m_view;
};

TEST_F(EconomyListTest, TheStatusBarTellsThePeriodTheFirmAndTheCount)
{
    accounting::TEconomyListForm &form = open();
    EXPECT_EQ(form.PeriodPanel->text(), QStringLiteral("Время действия: C 01.12.2026 по 15.12.2026"));
    EXPECT_EQ(form.FirmPanel->text(), QStringLiteral("ООО «Ромашка»"));
    // Other demos add operations: the bar counts what the list shows, and
    // 0 and 3 stay hidden.
    const std::set<int> shown = keys(*form.ListQ);
    EXPECT_EQ(form.CountPanel->text(), QStringLiteral("Операций: %1").arg(shown.size()));
    EXPECT_FALSE(shown.contains(0));
    EXPECT_FALSE(shown.contains(3));
    // Equal bounds make a one-day period, which the bar words as "На" plus the date instead of a
    // range.
    m_view->SetPeriod(true, true, date(2024, 3, 1), date(2024, 3, 1));
    EXPECT_EQ(form.PeriodPanel->text(), QStringLiteral("На 01.03.2024"));
    form.UnlimitedLeftClick();
    form.UnlimitedRightClick();
    EXPECT_EQ(form.PeriodPanel->text(), QStringLiteral("Время действия: Неограничено"));
    EXPECT_TRUE(form.ListQ->ParamByName(QStringLiteral("FromDate")).IsNull());
    EXPECT_TRUE(form.ListQ->ParamByName(QStringLiteral("ToDate")).IsNull());
}

TEST_F(EconomyListTest, AnInvoicesChoiceOffersOnlyTheTemplatesAllowedForItsType)
{
    accounting::TEconomyListForm &form = open(1);
    EXPECT_EQ(keys(*form.ListQ), (std::set<int>{1, 10, 11}));
}

TEST_F(EconomyListTest, AUsedTemplateIsNotDeleted)
{
    // This row makes template 12 a used one, which is what the deletion below must stop at.
    asOwner(
        QStringLiteral("insert into EconomyDocum (cdEconomyDocum, cdDocum, cdEconomy, Summa) values (5001, 0, 12, 1)"));
    accounting::TEconomyListForm &form = open();
    ASSERT_TRUE(form.ListQ->Locate(QStringLiteral("CDECONOMY"), 12));
    // Queued first, because DeleteClick asks its question before it returns.
    answerer.answer(ui::Button::Yes);
    EXPECT_ANY_THROW(form.DeleteClick());
    // The list holds just the confirmation: the refusal arrives as an exception, not as a second
    // message.
    EXPECT_EQ(answerer.messageTexts(), QStringList{QStringLiteral("Удалить запись?")});
    EXPECT_TRUE(form.ListQ->Locate(QStringLiteral("CDECONOMY"), 12)) << "the row stays";
    // 13 and 20 post the demo bank statement's lines; 14 is used nowhere.
    ASSERT_TRUE(form.ListQ->Locate(QStringLiteral("CDECONOMY"), 14));
    answerer.answer(ui::Button::Yes);
    form.DeleteClick();
    EXPECT_FALSE(form.ListQ->Locate(QStringLiteral("CDECONOMY"), 14));
}

TEST_F(EconomyListTest, ANameLookUpOfADocumentDateFindsAnOpenEndedTemplate)
{
    controls::TobContext context;
    context.Values().SetValue(QStringLiteral("cdClientSelf"), 1010);
    // Both bounds are the same day, so the look-up is for a single date.
    context.Values().SetValue(QStringLiteral("FromDate"), QStringLiteral("05.03.2024"));
    context.Values().SetValue(QStringLiteral("ToDate"), QStringLiteral("05.03.2024"));
    QString text;
    bool accepted = false;
    views::ReferenceCollector().GetValue(QStringLiteral("EconomyRef"), 12, text, accepted, &context);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(text, QStringLiteral("Оплата поставщику"));
    // accepted is still true from template 12, so the false checked below has to come from this
    // call.
    views::ReferenceCollector().GetValue(QStringLiteral("EconomyRef"), 21, text, accepted, &context);
    EXPECT_FALSE(accepted) << "ended before that date";
}

TEST_F(EconomyListTest, CopyingATemplateCopiesItsLinesAndAllowedDocuments)
{
    // The procedure returns the key of the copy; 2 is the source template and 1011 the firm that
    // the copy must belong to.
    const int to = selectOne(QStringLiteral("select cdEconomyTo from Copy_Economy (2, 1011)")).toInt();
    ASSERT_GT(to, 1000);
    // A table name cannot be a bound parameter, so it is pasted into the text; only the key is
    // bound.
    const auto rows = [&](const char *table) {
        return count(QStringLiteral("select 1 as X from %1 where cdEconomy = :K").arg(QLatin1String(table)),
                     {{QStringLiteral("K"), to}});
    };
    EXPECT_EQ(rows("EconomySingleList"), 3);
    EXPECT_EQ(rows("EnabledEconomyList"), 2) << "the organisation's row and Ромашка's";
    EXPECT_EQ(selectOne(QStringLiteral("select cdClientSelf from EconomyRef where cdEconomy = :K"),
                        {{QStringLiteral("K"), to}}),
              1011);
}

} // namespace

namespace {

using accountingtest::AccountingTest;

class RecalcEconomyTest : public AccountingTest
{
protected:
    // The column name is pasted into the SQL, so pass only literal names. The filter picks one
    // half of one posting.
    QVariant debitHalf(const char *field)
    {
        return selectOne(QStringLiteral("select %1 from EconomyPost where cdEconomyDocum = 101 and cdPostSign = 1 "
                                        "and cdEconomySingleList = 101")
                             .arg(QLatin1String(field)));
    }
};

TEST_F(RecalcEconomyTest, PostingsFollowTheTemplateAndKeepHandSetAnalyticsUnlessAsked)
{
    asOwner(QStringLiteral("update EconomyPost set cdBlnAnl1 = 11 where cdEconomyDocum = 101 and cdPostSign = 1 "
                           "and cdEconomySingleList = 101"));
    // The template now differs from the stored posting, so 41.02 can appear there only if the
    // recalculation rewrites the account.
    exec(QStringLiteral("update EconomySingleList set Debet = '41.02' where cdEconomySingleList = 101"));
    exec(QStringLiteral("execute procedure RECALC_ECONOMY (1, 0)"));
    EXPECT_EQ(debitHalf("BlnAcc"), QStringLiteral("41.02"));
    EXPECT_EQ(debitHalf("cdBlnAnl1"), 11);
    // The second argument decides about analytics: with 0 the hand-set 11 survived, with 1 it goes
    // back to 0.
    exec(QStringLiteral("execute procedure RECALC_ECONOMY (1, 1)"));
    EXPECT_EQ(debitHalf("cdBlnAnl1"), 0);
}

} // namespace
