// The accounting statement's card on the demo database: a new statement's
// defaults, the currency with its rate and inverse rate, the rouble sum and
// "Пересчет полей", the operation's accounts, the operations after the save
// question, and what it writes.
#include "accounting/economy_docum_form.h"
#include "accounting/ref_card_new_form.h"
#include "controls/kiv_query.h"
#include "platform/data/field.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/errors.h"
#include "tests/accounting/accounting_fixture.h"
#include "views/document_factory.h"
#include "views/document_list.h"

#include <QAbstractButton>
#include <QAction>
#include <QDate>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

using accounting::TRefCardNewForm;

constexpr int kRoubles = 647; // БС-1 on template 6400 (26 / 60.01)
constexpr int kEuro = 648;    // БС-2 in euro with a goods item

// Opens statement cards through the document factory, as documents of type 45, and works on the
// live form and its query. Showing a document gives back no form, so the helpers look the card up
// among the open windows.
class RefCardTest : public accountingtest::AccountingTest
{
protected:
    // The entry for type 45 is taken out of the factory before the base class tears down, so that
    // it does not stay for the next test.
    void TearDown() override
    {
        views::DocumentFactory().Unregister(45);
        AccountingTest::TearDown();
    }

    // Returns the first card found, or null. With two cards open it could return the older one, so
    // a test must close its card before it opens another.
    static TRefCardNewForm *card()
    {
        for (views::TViewForm *form : viewstest::openForms())
            if (auto *c = qobject_cast<TRefCardNewForm *>(form))
                return c;
        return nullptr;
    }

    // A key of -1 starts a new statement; any other key opens the stored one. Returns null when
    // the factory creates no document, hence the ASSERT_TRUE after each call.
    TRefCardNewForm *open(int key, views::TView *journal = nullptr)
    {
        views::ViewPtr<views::TDocument> document = views::DocumentFactory().CreateDocument(45, 0, key);
        if (!document)
            return nullptr;
        // The journal is attached before the card is shown, because a new statement takes its date
        // and firm from it. The pointer is only lent, and the caller keeps the journal alive.
        if (journal)
            document->setOwnerList(journal);
        // Show takes over the document, so the local pointer must not be used after this; the card
        // is found again through the open windows.
        views::TView::Show(std::move(document));
        viewstest::processEvents();
        return card();
    }

    // Deletes statement cards only and leaves other windows alone, then lets the pending events
    // run.
    static void closeAll()
    {
        for (views::TViewForm *form : viewstest::openForms())
            if (qobject_cast<TRefCardNewForm *>(form))
                delete form;
        viewstest::processEvents();
    }

    static data::Field &F(TRefCardNewForm *c, const char *name) { return *c->CardQ->FieldByName(QLatin1String(name)); }

    // Stands in for typing in the card. The query must be in edit mode before a value is set, and
    // the check keeps a second call from starting the edit again. Dependent fields are
    // recalculated on setValue, so a test can read them straight after.
    static void type(TRefCardNewForm *c, const char *field, const QVariant &value)
    {
        if (!c->CardQ->isEditing())
            c->CardQ->Edit();
        c->CardQ->FieldByName(QLatin1String(field))->setValue(value);
    }

    // Drops the time of day, so that the field can be compared with a plain date.
    static QDate dateOf(TRefCardNewForm *c) { return rtl::dateOf(F(c, "DOCDATE").AsDateTime()); }
};

TEST_F(RefCardTest, ANewStatementTakesItsDefaults)
{
    // This date is what rules 7 and 2 are expected to give below. It lies in the past, so it
    // cannot be mistaken for today's date, which the other rules give.
    shell::StoreVars->SetStopDate(QStringLiteral("20.03.2024"));
    // The demo's VAT rate of every firm goes, so that it starts undefined.
    asOwner(
        QStringLiteral("delete from OPTIONS_CONSTS where upper(SECTION) = 'CONSTANTS' and upper(KEYIDENT) = 'NDS'"));
    // The cases build on each other in one database: a null leaves the setting as the case before
    // left it. Moving a case with null below one that sets the value would change what it tests.
    const struct
    {
        const char *rule; // GENERAL/IN_DOCDATEDEF, null: not set
        const char *vat;  // constants/nds of the firm, null: not set
        QDate date;
        double rate;
    } cases[] = {
        // Settings stay for the later cases: the undefined ones first.
        {nullptr, nullptr, QDate::currentDate(), 0},
        {"7", nullptr, QDate(2024, 3, 20), 0},
        {"0", "20", QDate::currentDate(), 20},
        {"1", "20", QDate::currentDate(), 20}, // the server's date, the same machine's today
        {"2", "20", QDate(2024, 3, 20), 20},
    };
    for (const auto &c : cases) {
        if (c.rule)
            setOption(1010, QStringLiteral("GENERAL"), QStringLiteral("IN_DOCDATEDEF"), QLatin1String(c.rule));
        if (c.vat)
            shell::DBIni->SetOptString(1010, 0, QString(), QStringLiteral("01.01.2000"), QString(), 1, QString(), 0,
                                       QStringLiteral("constants"), QStringLiteral("nds"), QLatin1String(c.vat));
        TRefCardNewForm *form = open(-1);
        ASSERT_TRUE(form);
        EXPECT_EQ(F(form, "CDSIGNDOCUM").AsInteger(), 45);
        EXPECT_EQ(F(form, "CDCLIENTSELF").AsInteger(), 1010);
        EXPECT_EQ(F(form, "REKVIZ").AsString().trimmed(), QStringLiteral("ООО «Ромашка»"));
        EXPECT_EQ(F(form, "CDMONEY").AsInteger(), 1);
        EXPECT_EQ(dateOf(form), c.date) << (c.rule ? c.rule : "none");
        EXPECT_EQ(rtl::dateOf(F(form, "REALDATE").AsDateTime()), c.date);
        // With no VAT rate defined the field holds 0 rather than staying unset or stopping the
        // card from opening.
        EXPECT_DOUBLE_EQ(F(form, "NDS_P").AsFloat(), c.rate) << (c.vat ? c.vat : "none");
        EXPECT_EQ(F(form, "FLTEMPDIFFNU").AsInteger(), 1);
        // The menu has to agree with the field: FLTEMPDIFFNU is 1, so the item with index 1 is the
        // checked one.
        EXPECT_TRUE(form->TempDiffMIs[1]->isChecked());
        EXPECT_TRUE(form->RecalcMI->isChecked());
        // Closed within the loop, because card() would otherwise find this form again in the next
        // case.
        closeAll();
    }
}

TEST_F(RefCardTest, ANewStatementFromAJournalTakesItsPeriodEndAndFirm)
{
    setOption(1010, QStringLiteral("GENERAL"), QStringLiteral("IN_DOCDATEDEF"), QStringLiteral("7"));
    shell::StoreVars->SetStopDate(QStringLiteral("20.03.2024"));
    // The journal is owned here and the card only points to it, so the card is closed before this
    // goes out of scope.
    views::ViewPtr<views::TDocumentList> journal = views::TView::make<views::TDocumentList>(QString(), 45);
    TRefCardNewForm *form = open(-1, journal.get());
    ASSERT_TRUE(form);
    // The expected date and firm are read from the journal itself, so the test holds whatever
    // period and firm it opens with.
    EXPECT_EQ(dateOf(form), rtl::dateOf(journal->StopDate()));
    EXPECT_EQ(F(form, "CDCLIENTSELF").AsInteger(), journal->cdClientSelf());
    closeAll();
}

TEST_F(RefCardTest, TheRateAndItsInverseFollowEachOtherWithoutDivisionByZero)
{
    TRefCardNewForm *form = open(kRoubles);
    ASSERT_TRUE(form);
    type(form, "CDMONEY", 3); // euro: 100.25 this month in the demo rates
    const double rate = F(form, "MONEYRATE").AsFloat();
    // The rate must differ from 1, or the rate and its inverse would be equal and a mix-up of the
    // two would pass unnoticed.
    ASSERT_GT(rate, 1);
    EXPECT_NEAR(F(form, "MONEYRATEOBR").AsFloat(), 1 / rate, 1e-9);
    // An inverse rate of 0 has no reciprocal, so the rate falls back to 1. The last case shows
    // that the card recovers from it: 0.5 gives 2 again.
    const struct
    {
        double inverse;
        double rate;
    } cases[] = {{1 / 92.5, 92.5}, {0, 1}, {0.5, 2}};
    for (const auto &c : cases) {
        type(form, "MONEYRATEOBR", c.inverse);
        EXPECT_NEAR(F(form, "MONEYRATE").AsFloat(), c.rate, 1e-9) << c.inverse;
    }
    closeAll();
}

TEST_F(RefCardTest, TheRoubleSumFollowsTheCurrencyAmountOnlyWhileFieldsRecalculate)
{
    TRefCardNewForm *form = open(kEuro);
    ASSERT_TRUE(form);
    // Sets the rate to 92.5 through its inverse, so the expected sums do not depend on the demo
    // rates: 200 * 92.5 = 18500.
    type(form, "MONEYRATEOBR", 1 / 92.5);
    type(form, "SUMMADOCUM", 200);
    EXPECT_NEAR(F(form, "SUMMADOCUMVISIBLE").AsFloat(), 18500, 1e-6);
    // Switches the recalculation off. With it on, 300 would give 27750 roubles; the sum staying at
    // 18500 proves that the amount no longer drives it.
    form->RecalcMI->trigger();
    ASSERT_FALSE(form->RecalcMI->isChecked());
    type(form, "SUMMADOCUM", 300);
    EXPECT_NEAR(F(form, "SUMMADOCUMVISIBLE").AsFloat(), 18500, 1e-6) << "the rouble sum stays";
    form->SaveBtn->click();
    // Read back from the table and not from the card: both sums are stored as they stood, 300 and
    // 18500, and saving does not bring them into line again.
    EXPECT_DOUBLE_EQ(
        selectOne(QStringLiteral("select SummaDocum from DocumRef where cdDocum = %1").arg(kEuro)).toDouble(), 300);
    EXPECT_DOUBLE_EQ(
        selectOne(QStringLiteral("select SummaDocumVisible from DocumRef where cdDocum = %1").arg(kEuro)).toDouble(),
        18500);
    EXPECT_EQ(selectOne(QStringLiteral("select cdMain from DocumRef where cdDocum = %1").arg(kEuro)).toInt(), 10001);
    closeAll();
}

TEST_F(RefCardTest, TheAccountsAreTheFirstPostingLinesOrStars)
{
    TRefCardNewForm *form = open(kRoubles);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->DebetL->text(), QStringLiteral("26"));
    EXPECT_EQ(form->CreditL->text(), QStringLiteral("60.01"));
    // The labels must change as soon as the field does, without the card being saved or reopened.
    type(form, "CDECONOMY", 0); // no template: no posting lines
    EXPECT_EQ(form->DebetL->text(), QStringLiteral("***"));
    EXPECT_EQ(form->CreditL->text(), QStringLiteral("***"));
    closeAll();
}

TEST_F(RefCardTest, OperationsAskTheSaveQuestionFirst)
{
    // Tells whether an operations window is open, which is how the test sees if the command went
    // through.
    const auto economyWindow = [] {
        for (views::TViewForm *form : viewstest::openForms())
            if (qobject_cast<accounting::TEconomyDocumNewForm *>(form))
                return true;
        return false;
    };
    TRefCardNewForm *form = open(kRoubles);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->EconomyMI->shortcut(), QKeySequence(Qt::Key_F8));
    // An unsaved change is needed, since the save question is what this test is about.
    type(form, "COMMENT", QStringLiteral("Проверено"));
    // The answer is set before the command runs, because the question comes up while trigger() is
    // still working.
    answerer.answer(ui::Button::Cancel);
    form->EconomyMI->trigger();
    viewstest::processEvents();
    EXPECT_EQ(answerer.messages().back().text, QStringLiteral("Сохранить изменения"));
    EXPECT_FALSE(economyWindow()) << "Cancel keeps the card and opens nothing";
    // Cancel left the change unsaved, so the same command asks again; this time Yes saves it and
    // the window opens.
    answerer.answer(ui::Button::Yes);
    form->EconomyMI->trigger();
    viewstest::processEvents();
    EXPECT_TRUE(economyWindow());
    EXPECT_EQ(selectOne(QStringLiteral("select Comment from DocumRef where cdDocum = %1").arg(kRoubles)).toString(),
              QStringLiteral("Проверено"));
    // Deletes all the forms, since closeAll() would leave the operations window open.
    for (views::TViewForm *f : viewstest::openForms())
        delete f;
    viewstest::processEvents();
}

TEST_F(RefCardTest, ANewStatementIsSavedAsAStatement)
{
    TRefCardNewForm *form = open(-1);
    ASSERT_TRUE(form);
    // The currency and the date are left at their defaults; just these four fields are filled in
    // before saving.
    type(form, "CDCLIENT", 1030);
    type(form, "CDECONOMY", 6400);
    type(form, "DOCNUMBER", QStringLiteral("БС-77"));
    type(form, "SUMMADOCUM", 1000);
    form->SaveBtn->click();
    // The new statement's key is not known to the test, so the row is looked up by its number.
    EXPECT_EQ(selectOne(QStringLiteral("select cdSignDocum from DocumRef where DocNumber = 'БС-77'")).toInt(), 45);
    // The visible sum was never typed. With currency 1 and the recalculation on by default, it
    // follows the amount and is stored as 1000 too.
    EXPECT_DOUBLE_EQ(
        selectOne(QStringLiteral("select SummaDocumVisible from DocumRef where DocNumber = 'БС-77'")).toDouble(), 1000);
    closeAll();
}

// The journal's "Сумма р" is roubles for every document: a statement keeps
// its roubles in the visible sum and its currency amount in the sum, the
// other way round from the rest, in the type's journal and in the journal of
// all types alike.
TEST_F(RefCardTest, TheJournalShowsAStatementsRoublesUnderItsRoubleSum)
{
    // Picks a document of another type to compare with. The smallest key makes the choice
    // repeatable, and a nonzero sum keeps the comparison from passing on two zeros. If there is
    // none, min() gives null, which reads as 0 and stops the test below.
    const int order = selectOne(QStringLiteral("select min(cdDocum) from DocumRef where cdSignDocum = 5 and "
                                               "cdClientSelf = 1010 and SummaDocum <> 0"))
                          .toInt();
    ASSERT_GT(order, 0);
    const double orderSum =
        selectOne(QStringLiteral("select SummaDocum from DocumRef where cdDocum = %1").arg(order)).toDouble();
    // The euro statement separates the two columns: 120 euro at 100.25 is 12030 roubles. It is
    // asked for in the journal of type 45 and in that of all types, which must agree. The rouble
    // statement and the other document have the same figure in both columns.
    const struct
    {
        int key;
        int journal; // the journal's type, 0 all types
        double roubles;
        double visible;
    } cases[] = {
        {kRoubles, 45, 5400, 5400},
        {kEuro, 45, 12030, 120},
        {kEuro, 0, 12030, 120},
        {order, 0, orderSum, orderSum},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " in journal " << c.journal);
        // The text starts at "from" so that both queries can put their own column in front of it.
        // The wide date range keeps the period from filtering out the document.
        const QString row = QStringLiteral("from SELECT_DOCUMLIST('01.01.2000', '31.12.2100', 1010, 1, %1, 0, 1, 0, "
                                           "0, 0, 0) where CDDOCUM = %2")
                                .arg(c.journal)
                                .arg(c.key);
        EXPECT_DOUBLE_EQ(selectOne(QStringLiteral("select SUMMADOCUM ") + row).toDouble(), c.roubles);
        EXPECT_DOUBLE_EQ(selectOne(QStringLiteral("select SUMMADOCUMVISIBLE ") + row).toDouble(), c.visible);
    }
}

} // namespace
