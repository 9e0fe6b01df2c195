#include "accounting/bln_acc.h"
#include "controls/kiv_query.h"
#include "tests/accounting/accounting_fixture.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

using accountingtest::AccountingTest;

TEST(ComposeAccountTest, JoinsThePiecesWithTheDelimiter)
{
    struct Case
    {
        QStringList pieces;
        const char *delimiter;
        const char *account;
        const char *main;
    };
    const Case cases[] = {
        {{"10", "01", ""}, ".", "10.01", "10"}, {{"10", ".01", ""}, ".", "10.01", "10"},
        {{"10", "", "02"}, ".", "10", "10"},    {{" 10 ", "01", "02"}, ".", "10.01.02", "10.01"},
        {{"10", ".", "02"}, ".", "10", "10"},   {{"10", "01", "/02"}, "/", "10/01/02", "10/01"},
        {{"", "01", ""}, ".", "", ""},
    };
    for (const Case &c : cases) {
        const accounting::TComposedAccount composed = accounting::ComposeAccount(c.pieces, QLatin1String(c.delimiter));
        EXPECT_EQ(composed.Account, QString::fromUtf8(c.account)) << c.pieces.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(composed.Main, QString::fromUtf8(c.main)) << c.pieces.join(QLatin1Char('|')).toStdString();
    }
}

class BlnAccCardTest : public AccountingTest
{
protected:
    accounting::TBlnAccCardForm &open(int key)
    {
        m_view = views::TView::make<accounting::TBlnAcc>(QStringLiteral("ID=%1").arg(key));
        EXPECT_TRUE(m_view->CreateForm(false));
        return *dynamic_cast<accounting::TBlnAccCardForm *>(m_view->Form());
    }

    void TearDown() override
    {
        m_view.reset();
        AccountingTest::TearDown();
    }

    views::ViewPtr<accounting::TBlnAcc> m_view;
};

TEST_F(BlnAccCardTest, ASubAccountOfTheSecondLevelSplitsIntoThreePieces)
{
    exec(QStringLiteral("insert into BlnAccRef (cdBlnAcc, BlnAcc, BlnAcc_Main, BlnAccNamed, cdClientSelf) "
                        "values (5000, '10.01.02', '10.01', 'Мука', 1010)"));
    accounting::TBlnAccCardForm &form = open(5000);
    EXPECT_EQ(form.MainE->text(), QStringLiteral("10"));
    EXPECT_EQ(form.Sub1E->text(), QStringLiteral(".01"));
    EXPECT_EQ(form.Sub2E->text(), QStringLiteral(".02"));
}

TEST_F(BlnAccCardTest, AMainAccountChainThatNeverEndsFailsTheSplit)
{
    exec(QStringLiteral("update BlnAccRef set BlnAcc_Main = '10.01' where cdBlnAcc = 1006"));
    try {
        (void)accounting::SplitAccount(db(), 1007, 1010, QVariant(), QVariant());
        FAIL() << "no error";
    } catch (const std::exception &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Ошибка при разбивке на субсчёты!!!"));
    }
}

TEST_F(BlnAccCardTest, ANewAccountIsSavedWithoutTheRenameQuestion)
{
    accounting::TBlnAccCardForm &form = open(-1);
    form.MainE->setText(QStringLiteral("76"));
    form.Compose();
    form.CardQ->FieldByName(QStringLiteral("BLNACCNAMED"))->setValue(QStringLiteral("Прочие расчёты"));
    EXPECT_TRUE(form.Save());
    EXPECT_TRUE(answerer.messages().empty());
    EXPECT_GT(m_view->ID(), 10000);
    EXPECT_EQ(count(QStringLiteral("select 1 as X from BlnAccRef where BlnAcc = '76' and cdClientSelf = 1010")), 1);
}

TEST_F(BlnAccCardTest, ARenameAsksAndMovesThePostingsAndTemplateLines)
{
    // Ромашка's own template and a posting of Ромашка on 41.01.
    exec(QStringLiteral("update EconomyRef set cdClientSelf = 1010 where cdEconomy = 1"));
    const int posts =
        count(QStringLiteral("select 1 as X from EconomyPost where BlnAcc = '41.01' and cdClientSelf = 1010"));
    ASSERT_GT(posts, 0);
    accounting::TBlnAccCardForm &form = open(1019); // 41.01 of Ромашка
    ASSERT_EQ(form.Sub1E->text(), QStringLiteral(".01"));
    form.Sub1E->setText(QStringLiteral("03"));
    form.Compose();
    answerer.answer(ui::Button::No);
    EXPECT_FALSE(form.Save());
    answerer.answer(ui::Button::Yes);
    EXPECT_TRUE(form.Save());
    EXPECT_EQ(answerer.messages().size(), 2u);
    EXPECT_EQ(count(QStringLiteral("select 1 as X from EconomyPost where BlnAcc = '41.03' and cdClientSelf = 1010")),
              posts);
    EXPECT_EQ(count(QStringLiteral("select 1 as X from EconomySingleList where cdEconomy = 1 and Debet = '41.03'")), 1);
    EXPECT_EQ(m_view->ID(), 1019);
}

} // namespace
