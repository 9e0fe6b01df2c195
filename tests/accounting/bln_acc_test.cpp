/*
 * Tests how account numbers are composed and split, and how the account card saves them. The card
 * tests open a card through the fixture, fill the number pieces, call Compose() to join them, set
 * the remaining fields and then call Save(). Results are read back from the database with count()
 * or a query, and questions to the user go through answerer, which supplies the reply and records
 * the messages. A key of -1 opens a card for a new account. One test also keeps a chart form open
 * to see that it follows the card.
 */
#include "accounting/bln_acc.h"
#include "accounting/bln_acc_list.h"
#include "controls/db_edit.h"
#include "controls/kiv_db_date_edit.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "tests/accounting/accounting_fixture.h"

#include <QAction>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

using accountingtest::AccountingTest;

// Pieces are trimmed and joined up to the first empty one: {"10", "", "02"} gives "10" and drops
// "02". A piece may already start with the delimiter, so ".01" does not produce "10..01", and a
// piece that is just "." counts as empty. Main is the account without its last piece, "10.01" for
// "10.01.02", while an account of one piece is its own main. An empty first piece makes both
// results empty.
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
    // Opens the card for the given key and keeps its view in m_view. The returned form belongs to
    // that view, so do not use the reference after another open() or after TearDown(). The check
    // is EXPECT_TRUE because ASSERT macros cannot be used in a function that returns a value.
    accounting::TBlnAccCardForm &open(int key)
    {
        m_view = views::TView::make<accounting::TBlnAcc>(QStringLiteral("ID=%1").arg(key));
        EXPECT_TRUE(m_view->CreateForm(false));
        return *dynamic_cast<accounting::TBlnAccCardForm *>(m_view->Form());
    }

    // The view goes before the base TearDown() runs. As a member it would otherwise live until the
    // fixture's destructor, which comes after TearDown().
    void TearDown() override
    {
        m_view.reset();
        AccountingTest::TearDown();
    }

    views::ViewPtr<accounting::TBlnAcc> m_view;
};

// Sub-pieces keep their leading delimiter, so the three edits put side by side read as the full
// number again: "10" + ".01" + ".02".
TEST_F(BlnAccCardTest, ASubAccountOfTheSecondLevelSplitsIntoThreePieces)
{
    exec(QStringLiteral("insert into BlnAccRef (cdBlnAcc, BlnAcc, BlnAcc_Main, BlnAccNamed, cdClientSelf) "
                        "values (5000, '10.01.02', '10.01', 'Мука', 1010)"));
    accounting::TBlnAccCardForm &form = open(5000);
    EXPECT_EQ(form.MainE->text(), QStringLiteral("10"));
    EXPECT_EQ(form.Sub1E->text(), QStringLiteral(".01"));
    EXPECT_EQ(form.Sub2E->text(), QStringLiteral(".02"));
}

// The split follows main accounts upwards. After the update the chain from account 1007 has no
// end, and the split must stop with an error instead of looping.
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
    // The view was opened with -1 and must take over the key of the saved row. The bound of 10000
    // lies above the keys these tests insert by hand, 5000 and 5001.
    EXPECT_GT(m_view->ID(), 10000);
    EXPECT_EQ(count(QStringLiteral("select 1 as X from BlnAccRef where BlnAcc = '76' and cdClientSelf = 1010")), 1);
}

// The chart open beside the card lists, counts and points at the account
// the card has just made.
TEST_F(BlnAccCardTest, TheOpenChartFollowsANewAccount)
{
    auto chart = views::TView::make<accounting::TBlnAccList>(QStringLiteral("ID=0"));
    // The firm and the period are set before CreateForm(), so the form is built with them already
    // in place.
    chart->cdClientSelf = 1010;
    chart->StartDate = QDate::currentDate();
    chart->StopDate = QDate::currentDate();
    ASSERT_TRUE(chart->CreateForm(false));
    auto &list = *dynamic_cast<accounting::TBlnAccListForm *>(chart->Form());
    // Taken before the card is opened, so the test does not depend on how many accounts the
    // fixture loads.
    const int before = list.ListQ->RecordCount();
    EXPECT_EQ(list.CountPanel->text(), QStringLiteral("Счетов: %1").arg(before));

    accounting::TBlnAccCardForm &form = open(-1);
    form.MainE->setText(QStringLiteral("76"));
    form.Compose();
    form.CardQ->FieldByName(QStringLiteral("BLNACCNAMED"))->setValue(QStringLiteral("Прочие расчёты"));
    ASSERT_TRUE(form.Save());
    // Lets pending events run before the chart is checked, so that a refresh queued by the save is
    // counted.
    viewstest::processEvents();
    EXPECT_EQ(list.ListQ->RecordCount(), before + 1);
    EXPECT_EQ(list.CountPanel->text(), QStringLiteral("Счетов: %1").arg(before + 1));
    // FieldByName() reads the current record, so this checks that the chart has moved to the new
    // account and not merely loaded it.
    EXPECT_EQ(list.ListQ->FieldByName(QStringLiteral("BLNACC"))->AsString().trimmed(), QStringLiteral("76"));
}

TEST_F(BlnAccCardTest, ARenameAsksAndMovesThePostingsAndTemplateLines)
{
    // Ромашка's own template and a posting of Ромашка on 41.01.
    exec(QStringLiteral("update EconomyRef set cdClientSelf = 1010 where cdEconomy = 1"));
    const int posts =
        count(QStringLiteral("select 1 as X from EconomyPost where BlnAcc = '41.01' and cdClientSelf = 1010"));
    // Without postings on 41.01 the later comparison could pass as 0 equal to 0 and prove nothing.
    ASSERT_GT(posts, 0);
    accounting::TBlnAccCardForm &form = open(1019); // 41.01 of Ромашка
    ASSERT_EQ(form.Sub1E->text(), QStringLiteral(".01"));
    // Typed without the delimiter, unlike the ".01" it replaces; Compose() supplies it, giving
    // 41.03.
    form.Sub1E->setText(QStringLiteral("03"));
    form.Compose();
    // A refusal makes Save() return false but leaves the edit in the form, so the second Save()
    // asks again and, on Yes, goes through. That makes two messages in all.
    answerer.answer(ui::Button::No);
    EXPECT_FALSE(form.Save());
    answerer.answer(ui::Button::Yes);
    EXPECT_TRUE(form.Save());
    EXPECT_EQ(answerer.messages().size(), 2u);
    EXPECT_EQ(count(QStringLiteral("select 1 as X from EconomyPost where BlnAcc = '41.03' and cdClientSelf = 1010")),
              posts);
    EXPECT_EQ(count(QStringLiteral("select 1 as X from EconomySingleList where cdEconomy = 1 and Debet = '41.03'")), 1);
    // The key stays the same: a rename changes the existing row and does not add an account.
    EXPECT_EQ(m_view->ID(), 1019);
}

TEST_F(BlnAccCardTest, ASubAccountWithoutItsMainAccountIsRefusedBeforeSaving)
{
    // Ромашка's chart has no 76: 76.05 must not be written, and nothing may claim a failed split
    accounting::TBlnAccCardForm &form = open(-1);
    form.MainE->setText(QStringLiteral("76"));
    form.Sub1E->setText(QStringLiteral("05"));
    form.Compose();
    form.CardQ->FieldByName(QStringLiteral("BLNACCNAMED"))->setValue(QStringLiteral("Расчёты с дольщиками"));
    try {
        form.Save();
        ADD_FAILURE() << "76.05 saved without 76";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("Нет основного счёта 76"))) << e.what();
    }
    // The prefix match covers both numbers: 76.05 must not be written, and a missing 76 must not
    // be created on the quiet.
    EXPECT_EQ(count(QStringLiteral("select 1 as X from BlnAccRef where BlnAcc starting with '76'")), 0);
    EXPECT_TRUE(form.SaveBtn->isEnabled()) << "the card keeps the entry for correction";

    // with its main account in the chart the same sub-account is saved and splits again, silently
    exec(QStringLiteral("insert into BlnAccRef (cdBlnAcc, BlnAcc, BlnAcc_Main, BlnAccNamed, cdClientSelf) "
                        "values (5001, '76', '76', 'Прочие расчёты', 1010)"));
    // The same form is saved again with nothing retyped. The row added for 76 names itself as its
    // main account, the same form ComposeAccount gives a one-piece number.
    EXPECT_TRUE(form.Save());
    // Reads the card again, so the ".05" below comes from splitting the stored account and not
    // from the "05" typed earlier.
    form.RefreshData();
    EXPECT_TRUE(answerer.messageTexts().isEmpty());
    EXPECT_EQ(count(QStringLiteral("select 1 as X from BlnAccRef where BlnAcc = '76.05' and BlnAcc_Main = '76'")), 1);
    EXPECT_EQ(form.Sub1E->text(), QStringLiteral(".05"));
}

TEST_F(BlnAccCardTest, FirmDatesAndTypeAreEditedAndSaved)
{
    accounting::TBlnAccCardForm &form = open(-1);
    // Stops the test here if a control is missing, since the pointers are dereferenced below.
    ASSERT_TRUE(form.FirmRE && form.FromDateE && form.ToDateE && form.TypeCB);
    // the three types, a new account starting active-passive
    ASSERT_EQ(form.TypeCB->count(), 3);
    EXPECT_EQ(form.TypeCB->itemText(0), QStringLiteral("Активный"));
    EXPECT_EQ(form.TypeCB->itemText(1), QStringLiteral("Пассивный"));
    EXPECT_EQ(form.TypeCB->itemText(2), QStringLiteral("Активно-пассивный"));
    EXPECT_EQ(form.TypeCB->currentIndex(), 2);
    EXPECT_EQ(form.FirmRE->textEdit()->text(), QStringLiteral("ООО «Ромашка»"));

    form.MainE->setText(QStringLiteral("96"));
    form.Compose();
    form.CardQ->FieldByName(QStringLiteral("BLNACCNAMED"))->setValue(QStringLiteral("Резервы"));
    form.TypeCB->setCurrentIndex(1);
    // QComboBox emits activated when a user picks an item, not on setCurrentIndex(), so the test
    // emits it itself to imitate the choice.
    form.TypeCB->activated(1);
    form.CardQ->EnsureEditing();
    // The firm is held in two fields, its key and the name shown. Both are set to keep them in
    // step, and the query below checks the stored key.
    form.CardQ->FieldByName(QStringLiteral("CDCLIENTSELF"))->setValue(1011);
    form.CardQ->FieldByName(QStringLiteral("CLIENTSELF"))->setValue(QStringLiteral("ООО «Василёк»"));
    form.CardQ->FieldByName(QStringLiteral("TODATE"))->setValue(QDate(2026, 12, 31));
    EXPECT_TRUE(form.Save());
    data::Query q(db());
    q.setSQL(QStringLiteral("select BlnAccType, cdClientSelf, FromDate, ToDate from BlnAccRef where BlnAcc = '96'"));
    q.Open();
    ASSERT_FALSE(q.IsEmpty());
    // Fields are read by their position in the select list. FromDate was never filled and must be
    // stored as null, not as some default date; left(10) compares just the date part of ToDate.
    EXPECT_EQ(q.Fields(0)->AsInteger(), 1);
    EXPECT_EQ(q.Fields(1)->AsInteger(), 1011);
    EXPECT_TRUE(q.Fields(2)->IsNull());
    EXPECT_EQ(q.Fields(3)->AsString().left(10), QStringLiteral("31.12.2026"));
    // There must be no second row for 96, under this firm or another.
    q.Next();
    EXPECT_TRUE(q.Eof());
}

TEST_F(BlnAccCardTest, TheMenuItemSavesWithF2)
{
    accounting::TBlnAccCardForm &form = open(-1);
    ASSERT_TRUE(form.SaveMI);
    EXPECT_EQ(form.SaveMI->shortcut(), QKeySequence(Qt::Key_F2));
    EXPECT_EQ(form.MainMI->title(), QStringLiteral("С&чет"));
    EXPECT_TRUE(form.MainMI->actions().contains(form.SaveMI));
    EXPECT_TRUE(form.SaveBtn->shortcut().isEmpty()) << "one owner of F2, or the key is ambiguous";
    form.MainE->setText(QStringLiteral("97"));
    form.Compose();
    form.CardQ->FieldByName(QStringLiteral("BLNACCNAMED"))->setValue(QStringLiteral("Расходы будущих периодов"));
    // Triggers the action as the shortcut would, with no direct call to Save(). Once the card is
    // saved the item is disabled, as there is nothing new to write.
    form.SaveMI->trigger();
    EXPECT_EQ(count(QStringLiteral("select 1 as X from BlnAccRef where BlnAcc = '97' and cdClientSelf = 1010")), 1);
    EXPECT_FALSE(form.SaveMI->isEnabled());
}

} // namespace
