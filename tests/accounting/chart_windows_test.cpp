/*
 * Opens the chart of accounts and the analytic type windows on the demo database and drives them
 * as a user would, through clicks, keys and the cursors of their queries. A window test makes a
 * view, sets the firm and dates it needs, calls CreateForm, and then works on the concrete form
 * behind Form(). Account look-ups take no window and go through the reference collector, with the
 * firm and the dates handed over in a context. Where a click may ask a question, the answer has to
 * be queued beforehand.
 */
#include "accounting/bln_acc.h"
#include "accounting/bln_acc_list.h"
#include "accounting/bln_anl_type_list.h"
#include "controls/kiv_db_grid.h"
#include "controls/ob_context.h"
#include "platform/rtl/errors.h"
#include "tests/accounting/accounting_fixture.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using accountingtest::AccountingTest;

class ChartWindowsTest : public AccountingTest
{
protected:
    // The text goes in as the number typed and comes back as the account found. Both outputs are
    // set anew on each call, so an earlier acceptance cannot pass for a new one.
    static void lookUp(const char *account, controls::TobContext *context, QString &text, bool &accepted)
    {
        text = QString::fromUtf8(account);
        accepted = false;
        views::ReferenceCollector().GetValue(QStringLiteral("blnAccRef"), 0, text, accepted, context);
    }
};

TEST_F(ChartWindowsTest, AnAccountLookUpReadsTheChartOfTheContextsFirmOnItsDate)
{
    controls::TobContext context;
    context.Values().SetValue(QStringLiteral("cdClientSelf"), 1020);
    context.Values().SetValue(QStringLiteral("FromDate"), QStringLiteral("05.03.2024"));
    context.Values().SetValue(QStringLiteral("ToDate"), QStringLiteral("05.03.2024"));
    // Ends account 01.01 on 29 February 2024, five days before the date in the context.
    exec(QStringLiteral("update BlnAccRef set ToDate = '2024-02-29' where cdBlnAcc = 1002"));
    QString text;
    bool accepted = false;
    lookUp("10.01", &context, text, accepted);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(text, QStringLiteral("10.01"));
    lookUp("01.01", &context, text, accepted);
    EXPECT_FALSE(accepted) << "closed before that date";
    // The quotes must be taken as characters of an account number. Read as part of the SQL, the
    // condition '1'='1' would hold for every row and the look-up would accept something.
    lookUp("10' or '1'='1", &context, text, accepted);
    EXPECT_FALSE(accepted);
    lookUp("90.09", nullptr, text, accepted);
    EXPECT_TRUE(accepted) << "without a context: the organisation's standard chart";
}

TEST_F(ChartWindowsTest, TheChartOfASubdivisionIsItsFirmsWithTheStatusOfItsPeriod)
{
    auto view = views::TView::make<accounting::TBlnAccList>(QStringLiteral("ID=0"));
    // The firm and the dates are given before CreateForm, which fills the lists and the status bar
    // from them.
    view->cdClientSelf = 1020;
    view->StartDate = date(2024, 3, 1);
    view->StopDate = date(2024, 3, 1);
    ASSERT_TRUE(view->CreateForm(false));
    auto &form = *dynamic_cast<accounting::TBlnAccListForm *>(view->Form());
    // The period starts and ends on the same day, so the panel names one date.
    EXPECT_EQ(form.PeriodPanel->text(), QStringLiteral("На 01.03.2024"));
    EXPECT_EQ(form.CountPanel->text(), QStringLiteral("Счетов: 47")) << "with the depreciation accounts 20 and 20.01";
    // The panel names the subdivision that was asked for, although the accounts are those of its
    // firm.
    EXPECT_EQ(form.FirmPanel->text(), QStringLiteral("Склад «Центральный»"));
    ASSERT_TRUE(form.ListQ->Locate(QStringLiteral("BLNACC"), QStringLiteral("10.01")));
    // The analytic accounts follow the account the cursor stands on, so the Locate above decides
    // what is counted here.
    EXPECT_EQ(form.AnlQ->RecordCount(), 3);
    // Lifts both bounds of the period. Only then is the query's date null and the period panel
    // empty.
    form.UnlimitedLeftClick();
    form.UnlimitedRightClick();
    EXPECT_TRUE(form.ListQ->ParamByName(QStringLiteral("FromDate")).IsNull());
    EXPECT_EQ(form.PeriodPanel->text(), QString());
}

TEST_F(ChartWindowsTest, TheAccountMenuHoldsNewEditAndDeleteWithTheirKeys)
{
    auto view = views::TView::make<accounting::TBlnAccList>(QStringLiteral("ID=0"));
    view->cdClientSelf = 1010;
    ASSERT_TRUE(view->CreateForm(false));
    auto &form = *dynamic_cast<accounting::TBlnAccListForm *>(view->Form());
    // Each item is written as its text and its shortcut with a bar between them; an item without a
    // key ends in the bar. The portable form keeps key names independent of the system's language.
    QStringList items;
    for (QAction *a : form.MainMI->actions())
        if (!a->isSeparator())
            items << a->text() + QLatin1Char('|') + a->shortcut().toString(QKeySequence::PortableText);
    ASSERT_GE(items.size(), 4);
    EXPECT_EQ(items.mid(0, 4), (QStringList{QStringLiteral("&Новый|F3"), QStringLiteral("Редактировать|F4"),
                                            QStringLiteral("&Удалить|Ctrl+Del"), QStringLiteral("Выбрать|")}));
    EXPECT_TRUE(form.NewMI->isEnabled());
    EXPECT_TRUE(form.EditMI->isEnabled());
    EXPECT_TRUE(form.DeleteMI->isEnabled());
    // F3 in the grid opens the card of a new account
    form.show();
    // The key press goes to the grid, so its window is made active and the grid focused, and the
    // events are processed before the key is sent.
    form.activateWindow();
    form.ListGr->setFocus();
    viewstest::processEvents();
    QTest::keyClick(form.ListGr, Qt::Key_F3);
    viewstest::processEvents();
    // The card is a window of its own that the form does not hand back, so it is sought among the
    // visible top-level windows.
    accounting::TBlnAccCardForm *card = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *c = qobject_cast<accounting::TBlnAccCardForm *>(w); c && c->isVisible())
            card = c;
    ASSERT_NE(card, nullptr);
    // The insert state shows that F3 began a new account and did not open the current one for
    // editing.
    EXPECT_EQ(card->CardQ->State(), data::DataSetState::Insert);
    card->close();
    form.close();
    viewstest::processEvents();

    // the standard chart is read only: none of the three
    auto standard = views::TView::make<accounting::TBlnAccList>(QStringLiteral("ID=0"));
    standard->cdClientSelf = 0;
    ASSERT_TRUE(standard->CreateForm(false));
    auto &plan = *dynamic_cast<accounting::TBlnAccListForm *>(standard->Form());
    EXPECT_FALSE(plan.NewMI->isEnabled());
    EXPECT_FALSE(plan.EditMI->isEnabled());
    EXPECT_FALSE(plan.DeleteMI->isEnabled());
}

TEST_F(ChartWindowsTest, AnAnalyticAccountDeletedInTheGridIsWrittenWithTheSave)
{
    auto view = views::TView::make<accounting::TBlnAccList>(QStringLiteral("ID=0"));
    ASSERT_TRUE(view->CreateForm(false));
    auto &form = *dynamic_cast<accounting::TBlnAccListForm *>(view->Form());
    ASSERT_TRUE(form.ListQ->Locate(QStringLiteral("BLNACC"), QStringLiteral("10.01")));
    // The deletion is only pending in the query at this point, and that alone must mark the form
    // as modified.
    form.AnlQ->Delete();
    EXPECT_TRUE(form.AnlQ->UpdatesPending());
    EXPECT_TRUE(form.IsModified());
    EXPECT_TRUE(form.Save());
    EXPECT_FALSE(form.AnlQ->UpdatesPending());
    // Closing and opening reads the rows again from the database, so the 2 left of 3 proves that
    // the save was written and not just taken out of the grid.
    form.AnlQ->Close();
    form.AnlQ->Open();
    EXPECT_EQ(form.AnlQ->RecordCount(), 2);
}

TEST_F(ChartWindowsTest, AValueChoiceNeedsTheLevelsType)
{
    controls::TobContext context;
    int key = 0;
    QString text;
    bool accepted = false;
    try {
        // The context is there but holds no analytic type, so the choice has no list of values to
        // offer and must say so.
        views::ReferenceCollector().InputValue(QStringLiteral("BlnAnlRef"), QString(), key, text, accepted, &context);
        FAIL() << "no error";
    } catch (const std::exception &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Ошибка определения типа аналитики."));
    }
}

TEST_F(ChartWindowsTest, AnUnknownTypeIsNotFound)
{
    // No type has the key 42. The error comes out of CreateForm and repeats the key in its
    // message.
    auto view = views::TView::make<accounting::TBlnAnlList>(QString(), 42, 0);
    try {
        view->CreateForm(true);
        FAIL() << "no error";
    } catch (const std::exception &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Ошибка поиска типа аналитики 42"));
    }
}

TEST_F(ChartWindowsTest, AnUnusedTypeGoesWithoutAQuestionAndAUsedValueStaysOnNo)
{
    // Type 7 has neither values nor postings, so nothing stands in the way of deleting it.
    exec(QStringLiteral("insert into BlnAnlTypeRef (cdBlnAnlType, Name) values (7, 'Пустой тип')"));
    auto view = views::TView::make<accounting::TBlnAnlTypeList>(QString(), 0);
    ASSERT_TRUE(view->CreateForm(false));
    auto &form = *dynamic_cast<accounting::TBlnAnlTypeListForm *>(view->Form());
    ASSERT_TRUE(form.ListQ->Locate(QStringLiteral("CDBLNANLTYPE"), 7));
    form.DeleteTypeClick();
    // No message at all was raised, so the type went without asking.
    EXPECT_TRUE(answerer.messages().empty());
    EXPECT_FALSE(form.ListQ->Locate(QStringLiteral("CDBLNANLTYPE"), 7));

    exec(
        QStringLiteral("insert into EconomyDocum (cdEconomyDocum, cdDocum, cdEconomy, Summa) values (5001, 0, 1, 10)"));
    // The posting uses value 31 of type 3, which is what makes the question appear. Its operation
    // 5001 is inserted before it, as the posting refers to it.
    asOwner(QStringLiteral("insert into EconomyPost (cdEconomyPost, cdPostSign, cdEconomyDocum, BlnAcc, cdBlnAnl1) "
                           "values (5001, 1, 5001, '91.02', 31)"));
    ASSERT_TRUE(form.ListQ->Locate(QStringLiteral("CDBLNANLTYPE"), 3));
    ASSERT_TRUE(form.BlnAnlQ->Locate(QStringLiteral("CDBLNANL"), 31));
    // Queued before the click, because the question is asked and answered while DeleteValueClick
    // runs.
    answerer.answer(ui::Button::No);
    form.DeleteValueClick();
    EXPECT_EQ(answerer.messageTexts(), QStringList{QStringLiteral("Аналитика используется. Продолжить удаление ?")});
    EXPECT_EQ(count(QStringLiteral("select 1 as X from BlnAnlRef where cdBlnAnl = 31")), 1);
    // The value is located again rather than trusting the cursor to have stayed on it after the
    // refused deletion.
    ASSERT_TRUE(form.BlnAnlQ->Locate(QStringLiteral("CDBLNANL"), 31));
    answerer.answer(ui::Button::Yes);
    form.DeleteValueClick();
    EXPECT_EQ(count(QStringLiteral("select 1 as X from BlnAnlRef where cdBlnAnl = 31")), 0);
    // The posting survives the deletion of its value, and its link is set to 0 so that it does not
    // point at a missing row.
    EXPECT_EQ(selectOne(QStringLiteral("select cdBlnAnl1 from EconomyPost where cdEconomyPost = 5001")), 0);
}

} // namespace
