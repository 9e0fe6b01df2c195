// The document types list and card on the demo database.
#include "views/sign_docum.h"

#include "controls/db_edit.h"
#include "controls/kiv_query.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "tests/views/documents_fixture.h"
#include "views/document_list.h"
#include "views/reference_collector.h"

#include <QAbstractButton>
#include <QAction>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using viewstest::processEvents;

// Drives the real list and card and then compares the stored data through a separate connection,
// so a value shown in a window is not mistaken for a saved one.
class SignDocumTest : public viewstest::DocumentsTest
{
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        views::InstallReferenceCollector();
        views::RegisterDocumentJournal();
        // Number and name of the own firm come back in the tests: the card's caption ends in ((12)
        // Alpha), and new operations are stored with cdclientself = 12.
        m_storeVars.SetcdClientSelf(12);
        shell::ClientSelfGlb = QStringLiteral("Alpha");
    }

    // Lets pending events run, then returns the first open window of the given class or null. The
    // null is used as well, to prove that a card has closed.
    template <class F>
    F *shown()
    {
        processEvents();
        for (views::TViewForm *f : viewstest::openForms())
            if (auto *form = qobject_cast<F *>(f))
                return form;
        return nullptr;
    }

    views::TSignDocumForm *showList()
    {
        // Opened non-modal, so the call returns and the test can work with the window.
        views::ReferenceCollector().ShowReference(QStringLiteral("SignDocumRef"), false);
        return shown<views::TSignDocumForm>();
    }

    views::TSignDocumCardForm *showCard(int type)
    {
        views::TView::Show(views::TView::make<views::TSignDocumCard>(QStringLiteral("ID=%1").arg(type)));
        return shown<views::TSignDocumCardForm>();
    }

    // What another session sees.
    QVariant committed(const QString &sql)
    {
        // A connection of its own sees only what the windows have committed, so edited or merely
        // posted values stay invisible to it.
        data::Connection other;
        data::ConnectionParams p;
        p.database = databasePath();
        other.setParams(p);
        other.Open();
        data::Query q(other);
        q.setSQL(sql);
        q.Open();
        // No row gives an empty QVariant, which toInt turns into 0. The value is taken before the
        // query and its connection are closed.
        const QVariant value = q.IsEmpty() ? QVariant() : q.Fields(0)->Value();
        q.Close();
        other.Close();
        return value;
    }
};

TEST_F(SignDocumTest, TheListShowsPositiveKeysAndIsNeverEditedInPlace)
{
    views::TSignDocumForm *list = showList();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Типы документов"));
    // Key 0 must not be in the list. Key 2 is found next and stays the current row, and that is
    // why the edit button opens the card with ID 2 at the end.
    EXPECT_FALSE(list->ListQ->Locate(QStringLiteral("CDSIGNDOCUM"), 0));
    EXPECT_TRUE(list->ListQ->Locate(QStringLiteral("CDSIGNDOCUM"), 2));
    // The silent abort, which the exception window never shows.
    EXPECT_THROW(list->ListQ->Edit(), data::Abort);
    EXPECT_EQ(list->ListQ->State(), data::DataSetState::Browse);
    // Append is tried separately because it would add a row instead of changing one; after either
    // refusal the query must be back in Browse.
    EXPECT_THROW(list->ListQ->Append(), data::Abort);
    EXPECT_EQ(list->ListQ->State(), data::DataSetState::Browse);
    EXPECT_TRUE(answerer.messages().empty()) << "refused silently";

    QString text;
    bool accept = false;
    views::ReferenceCollector().GetValue(QStringLiteral("SignDocumRef"), 28, text, accept, nullptr);
    EXPECT_EQ(text, QStringLiteral("Счёт-фактура выданный"));

    list->EditNavBtn->click();
    views::TSignDocumCardForm *card = shown<views::TSignDocumCardForm>();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->View()->ID(), 2);
}

TEST_F(SignDocumTest, TheCardSavesWhenChangedAndWritesOperationsAtOnce)
{
    views::TSignDocumCardForm *card = showCard(1);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->windowTitle(), QStringLiteral("Тип документа ((12) Alpha)"));
    EXPECT_EQ(card->NameE->text(), QStringLiteral("Приходная накладная"));
    EXPECT_TRUE(card->AutoNumCB->isChecked());
    EXPECT_FALSE(card->SaveBtn->isEnabled());

    // The box was checked, so the click clears it and writes 0 into the field. That alone must
    // enable saving, both the button and the menu item.
    card->AutoNumCB->click();
    EXPECT_EQ(card->CardQ->FieldByName(QStringLiteral("FLAUTONUM"))->AsString(), QStringLiteral("0"));
    EXPECT_TRUE(card->SaveBtn->isEnabled());
    EXPECT_TRUE(card->SaveMI->isEnabled());

    // Appended with no operation chosen: written at once with a new key.
    const int nextBefore =
        committed(QStringLiteral("select gen_id(gen_enabledeconomylist, 0) from jobs_empty")).toInt();
    // nextBefore was read with gen_id and step 0, which returns the generator's value without
    // advancing it. A key above it therefore belongs to the row appended here, and the count of 1
    // proves that Post has already committed it.
    card->EconomyQ->Append();
    card->EconomyQ->Post();
    EXPECT_EQ(committed(QStringLiteral("select count(*) from enabledeconomylist where cdclientself = 12 and "
                                       "cdsigndocum = 1 and cdeconomy = 0 and cdenabledeconomy > %1")
                            .arg(nextBefore))
                  .toInt(),
              1);
    EXPECT_EQ(committed(QStringLiteral("select flautonum from signdocumref where cdsigndocum = 1")).toInt(), 1)
        << "the type waits for the save";

    // The operation was stored without this step, but the type's own row changes from 1 to 0 only
    // now, and the save button goes off again.
    card->SaveMI->trigger(); // F2
    EXPECT_EQ(committed(QStringLiteral("select flautonum from signdocumref where cdsigndocum = 1")).toInt(), 0);
    EXPECT_FALSE(card->SaveBtn->isEnabled());
}

TEST_F(SignDocumTest, DaysValidEditedOnTheStatesPageAreSavedFromTheOtherPage)
{
    views::TSignDocumForm *list = showList();
    ASSERT_TRUE(list);
    // The list is placed on 28 while card 2 is edited, so a later move of the list to 2 can only
    // come from the save.
    ASSERT_TRUE(list->ListQ->Locate(QStringLiteral("CDSIGNDOCUM"), 28));
    views::TSignDocumCardForm *card = showCard(2);
    ASSERT_TRUE(card);
    // The states query belongs to the second page, so the page is selected before the query is
    // expected to be open.
    card->SignDocumPC->setCurrentIndex(1);
    ASSERT_TRUE(card->SSAllowedQ->Active());
    ASSERT_TRUE(card->SSAllowedQ->Locate(QStringLiteral("CDSIGNSTATE"), 4));
    card->SSAllowedQ->Edit();
    card->SSAllowedQ->FieldByName(QStringLiteral("DAYSVALID"))->setValue(45);
    card->SSAllowedQ->Post();
    // Leaving the page and coming back must not read the rows again, or the 45 that is posted but
    // not saved would be lost.
    card->SignDocumPC->setCurrentIndex(0);
    card->SignDocumPC->setCurrentIndex(1);
    EXPECT_EQ(card->SSAllowedQ->FieldByName(QStringLiteral("DAYSVALID"))->AsInteger(), 45)
        << "returning to the page keeps what is not saved yet";
    // Saves with the first page in front, to show that the save covers the states page even when
    // it is not the current one.
    card->SignDocumPC->setCurrentIndex(0);
    card->SaveMI->trigger();
    EXPECT_EQ(
        committed(QStringLiteral("select daysvalid from signstatesigndocum where cdsignstatesigndocum = 5")).toInt(),
        45);
    processEvents();
    EXPECT_EQ(list->ListQ->FieldByName(QStringLiteral("CDSIGNDOCUM"))->AsInteger(), 2) << "code 9 repositions";

    // The counter-check: the list is moved back to 28 and the card saved without changes. Had a
    // notice been sent, the list would jump to 2 again.
    list->ListQ->Locate(QStringLiteral("CDSIGNDOCUM"), 28);
    card->SaveMI->trigger(); // nothing changed: nobody is told
    processEvents();
    EXPECT_EQ(list->ListQ->FieldByName(QStringLiteral("CDSIGNDOCUM"))->AsInteger(), 28);
}

TEST_F(SignDocumTest, ClosingWithChangesAsks)
{
    views::TSignDocumCardForm *card = showCard(3);
    ASSERT_TRUE(card);
    // Post ends the edit but stores nothing for other sessions yet, so the card still counts as
    // changed when it is closed.
    card->CardQ->Edit();
    card->CardQ->FieldByName(QStringLiteral("NAME"))->setValue(QStringLiteral("Счёт на оплату"));
    card->CardQ->Post();
    // The reply is laid down before close because the question is asked while the window is
    // closing.
    answerer.answer(ui::Button::Cancel);
    card->close();
    processEvents();
    ASSERT_FALSE(answerer.messages().empty());
    EXPECT_EQ(answerer.messages().back().text, QStringLiteral("Сохранить изменения"));
    EXPECT_EQ(answerer.messages().back().caption, QStringLiteral("Справочник был изменен"));
    ASSERT_TRUE(shown<views::TSignDocumCardForm>()) << "Cancel keeps the window";
    // The same change is still pending after Cancel. Yes saves it and lets the window go, and the
    // new name is then read through the separate connection.
    answerer.answer(ui::Button::Yes);
    card->close();
    processEvents();
    EXPECT_FALSE(shown<views::TSignDocumCardForm>());
    EXPECT_EQ(committed(QStringLiteral("select name from signdocumref where cdsigndocum = 3")).toString(),
              QStringLiteral("Счёт на оплату"));
}

} // namespace
