/*
 * Drives the incoming invoice card through its life: opening with defaults, saving header and
 * lines, refusing changes, switching options, making outgoing invoices, and renumbering and
 * repricing lines. Database rows and settings are arranged before open(), because the card takes
 * them up as it opens; a key of -1 opens a new invoice. The tests then use the card's actions,
 * buttons and handlers. Results are read in three places: the card's data sets for what the user
 * sees, selectOne() for what reached the database, and answerer for the messages shown.
 */
#include "tests/documents/in_card_fixture.h"

#include "platform/rtl/date_time.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/view_notify.h"

#include <QAbstractButton>
#include <QAction>
#include <QDate>
#include <QList>

namespace documentstest {
namespace {

using documents::TInCardNewForm;

TEST_F(InCardTest, ANewInvoiceTakesItsDefaultsFromTheSettings)
{
    const QDate today = QDate::currentDate();
    const struct
    {
        // The row without a rule has to stand first: the later rows set the option and the loop
        // does not remove it again. The label "none" marks it in failures.
        const char *dateRule;
        QDate date;
    } cases[] = {
        {nullptr, today},
        {"0", today},
        {"1", today}, // the server's date: the same machine
        {"2", QDate(2026, 12, 15)},
        {"7", QDate(2026, 12, 15)}, // the working period's end, there being no journal
    };
    // Rules 2 and 7 both come out at this date, which differs from today on the other rows unless
    // the test runs on that very day.
    m_storeVars.SetStopDate(QStringLiteral("15.12.2026"));
    setOption(1010, QStringLiteral("PricesCalc"), QStringLiteral("BookWithNDS"), QStringLiteral("1"));
    setOption(1010, QStringLiteral("PricesCalc"), QStringLiteral("RECALCFROMWONDS"), QStringLiteral("1"));
    setOption(1010, QStringLiteral("DOCUMSTATEDEF"), QStringLiteral("1"), QStringLiteral("100"));
    for (const auto &c : cases) {
        if (c.dateRule)
            setOption(1004, QStringLiteral("GENERAL"), QStringLiteral("IN_DOCDATEDEF"), QLatin1String(c.dateRule));
        TInCardNewForm *card = open(-1);
        ASSERT_TRUE(card) << (c.dateRule ? c.dateRule : "none");
        EXPECT_EQ(rtl::dateOf(card->CardQ->FieldByName(QStringLiteral("DocDate"))->AsDateTime()), c.date)
            << (c.dateRule ? c.dateRule : "none");
        EXPECT_EQ(value(card->CardQ, "PRICENUM").toInt(), 7);
        EXPECT_EQ(value(card->CardQ, "CDSIGNDOCUM").toInt(), 1);
        EXPECT_EQ(value(card->CardQ, "CDCLIENTSELF").toInt(), 1010);
        EXPECT_EQ(value(card->CardQ, "CDSIGNSTATE").toInt(), 100);
        // The sum is 385. Bit 1 goes with flSummaBookNDSMI; bit 1024, which stops recalculation,
        // is absent, and so CalcVisibleMnu is checked below.
        EXPECT_EQ(value(card->CardQ, "OPTIONS").toInt(), 1 + 128 + 256) << "256 from the demo settings";
        EXPECT_TRUE(card->flSummaBookNDSMI->isChecked());
        EXPECT_TRUE(card->CalcVisibleMnu->isChecked());
        EXPECT_TRUE(card->windowTitle().startsWith(QStringLiteral("Приходная накладная-Новая (")));
        // The card is gone before the next rule is set, so each date comes from a newly opened
        // card.
        delete card;
        viewstest::processEvents();
    }
}

TEST_F(InCardTest, ANewInvoiceIsSavedWithItsLineInOneTransactionAndNumbered)
{
    chooseGoods(1, QStringLiteral("Хлеб"));
    TInCardNewForm *card = open(-1);
    ASSERT_TRUE(card);
    card->CardQ->Edit();
    card->CardQ->FieldByName(QStringLiteral("DocNumber"))->setAsString(QStringLiteral("П-900"));
    // KeyDown takes the key by reference and sets it to 0 once it has dealt with it; hence a
    // variable, and the check after the call.
    int key = Qt::Key_F4;
    card->KeyDown(key, Qt::NoModifier);
    EXPECT_EQ(key, 0);
    const int cdDocum = card->Document()->ID();
    EXPECT_GT(cdDocum, 0) << "the line command saved the header first";
    EXPECT_TRUE(card->windowTitle().contains(QStringLiteral(" №П-900 (")));
    ASSERT_TRUE(card->ListQ->isEditing()) << "the new line waits for its quantity";
    EXPECT_DOUBLE_EQ(value(card->ListQ, "PRICEVISIBLE").toDouble(), 100);
    EXPECT_DOUBLE_EQ(value(card->ListQ, "SUMMAVISIBLE").toDouble(), 100) << "the calculator ran";
    EXPECT_TRUE(card->SaveBtn->isEnabled());
    card->SaveBtn->click();
    EXPECT_FALSE(card->IsModified());
    // After the save both tables are counted by the document's key: the one line has a row in
    // MoveList and one in MoveOrderRef.
    EXPECT_EQ(selectOne(QStringLiteral("select count(*) from MoveList where cdDocum = %1").arg(cdDocum)).toInt(), 1);
    EXPECT_EQ(selectOne(QStringLiteral("select count(*) from MoveOrderRef where cdDocum = %1").arg(cdDocum)).toInt(),
              1);
}

TEST_F(InCardTest, AnInvoiceWithoutItsSupplierIsRefusedAndNothingIsSaved)
{
    // The refused invoice gets no key to search by, so the whole table is counted before and
    // after.
    const int before = selectOne(QStringLiteral("select count(*) from DocumRef")).toInt();
    TInCardNewForm *card = open(-1);
    ASSERT_TRUE(card);
    card->CardQ->Edit();
    card->CardQ->FieldByName(QStringLiteral("DocNumber"))->setAsString(QStringLiteral("П-901"));
    card->CardQ->FieldByName(QStringLiteral("cdClient"))->setAsInteger(0); // cleared: "Нет"
    try {
        card->Save();
        ADD_FAILURE() << "saved without a supplier";
    } catch (const std::exception &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("{*Укажите поставщика*}"));
    }
    EXPECT_EQ(selectOne(QStringLiteral("select count(*) from DocumRef")).toInt(), before);
    EXPECT_EQ(card->Document()->ID(), -1) << "no key was drawn for it";
    EXPECT_EQ(value(card->CardQ, "DocNumber").toString(), QStringLiteral("П-901")) << "the typed header stays";

    // The same card goes on after the refusal: with a supplier filled in, the second Save() adds
    // exactly one header, so the failed attempt left nothing behind that blocks or doubles it.
    card->CardQ->FieldByName(QStringLiteral("cdClient"))->setAsInteger(4001);
    EXPECT_TRUE(card->Save());
    EXPECT_EQ(selectOne(QStringLiteral("select count(*) from DocumRef")).toInt(), before + 1);
}

TEST_F(InCardTest, AFailingLineLeavesNoHeaderAndKeepsBothSetsChanges)
{
    // The exception is created first because the trigger names it. The trigger strikes inserts
    // into MOVELIST and leaves DocumRef alone, so the header can be written and the line then
    // fails, which is the case where a header could be left over.
    asOwner(QStringLiteral("create exception E_TEST_LINE 'Строка не принята'"));
    asOwner(QStringLiteral("create trigger TEST_LINE_FAILS for MOVELIST before insert as begin "
                           "exception E_TEST_LINE; end"));
    chooseGoods(1, QStringLiteral("Хлеб"));
    TInCardNewForm *card = open(-1);
    ASSERT_TRUE(card);
    {
        const TInCardNewForm::LineInsertScope scope(*card);
        shell::TVariantMap values;
        values.SetValue(QStringLiteral("cdMain"), rtl::Variant(1));
        values.SetValue(QStringLiteral("cdMSH"), rtl::Variant(0));
        card->AddChosenItem(values, 0);
        // Post() keeps the line in the card's data set. Had it reached the table, the trigger
        // would have thrown here and not in Save().
        card->ListQ->Post();
    }
    // The key is read before the failing save, so that the query below can look for exactly this
    // header.
    const int cdDocum = value(card->CardQ, "cdDocum").toInt();
    EXPECT_GT(cdDocum, 0) << "the posted line gave the header its key";
    EXPECT_THROW(card->Save(), std::exception);
    EXPECT_EQ(selectOne(QStringLiteral("select count(*) from DocumRef where cdDocum = %1").arg(cdDocum)).toInt(), 0);
    // Both sets still hold their changes after the rollback, so what the user entered is there for
    // another attempt.
    EXPECT_TRUE(card->CardQ->HasChanges());
    EXPECT_TRUE(card->ListQ->HasChanges());
}

TEST_F(InCardTest, ALockedInvoiceRefusesChangesAndItsKeysAreInert)
{
    asOwner(QStringLiteral("update DocumRef set UpdateState = 10, cdSignState = 60 where cdDocum = 100"));
    TInCardNewForm *card = open(100);
    ASSERT_TRUE(card);
    EXPECT_FALSE(card->UpdateAbleMI->isChecked());
    EXPECT_THROW(card->CardQ->Edit(), std::exception);
    // last() needs a non-empty list, so the test stops here if the refusal showed no message.
    ASSERT_FALSE(answerer.messageTexts().isEmpty());
    EXPECT_EQ(answerer.messageTexts().last(), QStringLiteral("Нельзя изменить документ. Смените состояние."));
    EXPECT_FALSE(card->CardQ->isEditing());
    EXPECT_THROW(card->ListQ->Edit(), std::exception);
    EXPECT_FALSE(card->EditBtn->isEnabled()) << "a line in state 60 keeps its goods";
    // The key comes back as 0 although no edit starts: a locked card swallows F7 and does not pass
    // it on.
    int key = Qt::Key_F7;
    card->KeyDown(key, Qt::NoModifier);
    EXPECT_EQ(key, 0);
    EXPECT_FALSE(card->ListQ->isEditing());

    card->UpdateAbleMI->trigger(); // the administrator has firm right 10
    EXPECT_TRUE(card->UpdateAbleMI->isChecked());
    EXPECT_NO_THROW(card->CardQ->Edit());
}

TEST_F(InCardTest, AHeaderDeletedByAnotherUserIsRefused)
{
    try {
        open(98765);
        ADD_FAILURE() << "an empty card opened";
    } catch (const std::exception &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Нет документа с кодом 98765"));
    }
    // The refusal must also leave no half-opened card behind.
    EXPECT_TRUE(viewstest::openForms().empty());
}

TEST_F(InCardTest, SwitchesGoIntoEveryLineAndRecalculationStopsWith1024)
{
    TInCardNewForm *card = open(100);
    ASSERT_TRUE(card);
    // The loop below would pass on an empty list without checking anything, so the count is fixed
    // first.
    ASSERT_EQ(card->ListQ->RecordCount(), 2);
    card->flSummaBookNDSMI->trigger();
    // The document's 256 plus the switch's bit 1. The loop then expects the same 257 in both
    // lines, not in the header alone.
    EXPECT_EQ(value(card->CardQ, "OPTIONS").toInt(), 257);
    for (card->ListQ->First(); !card->ListQ->Eof(); card->ListQ->Next())
        EXPECT_EQ(value(card->ListQ, "OPTIONS").toInt(), 257);
    card->CalcVisibleMnu->trigger();
    EXPECT_FALSE(card->CalcVisibleMnu->isChecked());
    EXPECT_EQ(value(card->CardQ, "OPTIONS").toInt(), 257 + 1024);
    card->ListQ->First();
    const double sum = value(card->ListQ, "SUMMAVISIBLE").toDouble();
    card->ListQ->Edit();
    // The quantity is changed to 1000 while the sum is compared with the one read before the edit;
    // with recalculation on, the sum would follow the quantity.
    card->ListQ->FieldByName(QStringLiteral("HOWMANYVISIBLE"))->setAsFloat(1000);
    EXPECT_DOUBLE_EQ(value(card->ListQ, "SUMMAVISIBLE").toDouble(), sum) << "no recalculation";
    card->ListQ->Cancel();
}

} // namespace
} // namespace documentstest

namespace documentstest {
namespace {

TEST_F(InCardTest, PresetClientsMakeOutgoingInvoicesOfWhatIsLeft)
{
    // State 100 makes the document a draft, from which no outgoing invoice may be made; the menu
    // item stays and answers with a message.
    asOwner(QStringLiteral("update DocumRef set cdSignState = 100 where cdDocum = 101"));
    documents::TInCardNewForm *draft = open(101);
    ASSERT_TRUE(draft);
    ASSERT_EQ(draft->ClientMenuItems.size(), 1u) << "the demo names client 1031";
    EXPECT_TRUE(draft->ClientMenuItems[0]->text().startsWith(QStringLiteral("Создать расход на ")));
    draft->ClientMenuItems[0]->trigger();
    EXPECT_EQ(answerer.messageTexts().last(),
              QStringLiteral("Расход не создан. Сначала установите у документа состояние \"Обычный\"."));
    delete draft;
    viewstest::processEvents();

    documents::TInCardNewForm *card = open(100);
    ASSERT_TRUE(card);
    // The new invoice is in the database even though the last message says that its card is not
    // available, so the count of children below is 1.
    card->CreateOutMIClick(1031);
    EXPECT_EQ(answerer.messageTexts().last(), QStringLiteral("Недоступно в этой версии"))
        << "the outgoing card comes with its own type";
    EXPECT_EQ(selectOne(QStringLiteral("select count(*) from DocumRef where cdDocumParent = 100 and cdSignDocum = 2"))
                  .toInt(),
              1);
    // The first call has used up what was left of document 100, so a second one for the same
    // client is refused.
    card->CreateOutMIClick(1031);
    EXPECT_EQ(answerer.messageTexts().last(), QStringLiteral("Расход не создан. С документа уже все списано."));

    card->Put_montMIClick();
    EXPECT_EQ(answerer.messageTexts().last(), QStringLiteral("Документ уже был отправлен."));
}

TEST_F(InCardTest, CodeTenPutsTheCardOnTheNamedLine)
{
    documents::TInCardNewForm *card = open(100);
    ASSERT_TRUE(card);
    card->ListQ->Last();
    const int last = value(card->ListQ, "cdMove").toInt();
    // Back to the first line, so that the jump can be seen: the notification carries the last
    // line's key and its document's.
    card->ListQ->First();
    card->WMViewNotify(ui::ViewNotifyEvent(ui::WM_VIEWNOTIFY, 10, QVariant::fromValue(ui::MoveAndDocum{last, 100})));
    EXPECT_EQ(value(card->ListQ, "cdMove").toInt(), last);
    card->ListQ->First();
    // The same line key under document 101 must be ignored. The card is on the first line again,
    // so a wrong jump would show.
    card->WMViewNotify(ui::ViewNotifyEvent(ui::WM_VIEWNOTIFY, 10, QVariant::fromValue(ui::MoveAndDocum{last, 101})));
    EXPECT_NE(value(card->ListQ, "cdMove").toInt(), last) << "another document's line";
}

} // namespace
} // namespace documentstest

namespace documentstest {
namespace {

TEST_F(InCardTest, LinesAreRenumberedAndRepricedFromTheGoodsPrices)
{
    // Both lines start with the same position, so the 1 and 2 found below can come only from the
    // renumbering.
    asOwner(QStringLiteral("update MoveList set LinePos = 7 where cdDocum = 100"));
    documents::TInCardNewForm *card = open(100);
    ASSERT_TRUE(card);
    card->RebuildLinePosBtn->click();
    QList<int> positions;
    for (card->ListQ->First(); !card->ListQ->Eof(); card->ListQ->Next())
        positions << value(card->ListQ, "LinePos").toInt();
    EXPECT_EQ(positions, (QList<int>{1, 2}));

    card->RecalcPricesBtn->click();
    // One condition covers both steps: a row counts if it has its new position and also price 100
    // with a matching sum. Positions that were not saved before the repricing would leave the
    // count below 2.
    EXPECT_EQ(selectOne(QStringLiteral("select count(*) from MoveList where cdDocum = 100 and LinePos in (1, 2) "
                                       "and PriceVisible = 100 and SummaVisible = 100 * HowManyVisible"))
                  .toInt(),
              2)
        << "saved first, then priced at the stand-in's 100";
    card->ListQ->First();
    EXPECT_DOUBLE_EQ(value(card->ListQ, "PRICEVISIBLE").toDouble(), 100) << "the card reopened";
}

} // namespace
} // namespace documentstest
