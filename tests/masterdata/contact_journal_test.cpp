// The contact journal on the demo database: the list of a firm and period
// with its participants, deletion and per-user state; the card's defaults,
// people, one-transaction save, notifications, follow-ups and close question.
#include "controls/kiv_date_panel.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "masterdata/contact_card.h"
#include "masterdata/contact_list.h"
#include "platform/data/field.h"
#include "platform/rtl/date_time.h"
#include "tests/masterdata/client_list_fixture.h"
#include "tests/masterdata/saved_probe.h"
#include "views/catalogue/ref_module.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using masterdata::TContactCard;
using masterdata::TContactCardForm;
using masterdata::TContactList;
using masterdata::TContactListForm;

// Built from a QDate, the value has no time of day. As the end of a period it therefore names the
// day's start, and the list itself has to take in the rest of that day.
double day(int y, int m, int d)
{
    return rtl::toDate(QDate(y, m, d));
}

// Reads the current row, so the caller must have placed the cursor first.
int intOf(const data::DataSet &set, const char *field)
{
    return set.FieldByName(QLatin1String(field))->AsInteger();
}

// Keeps one list and one card that can be open side by side, which the notification tests need.
// The forms returned by openList and openCard belong to m_list and m_card, so the next call of the
// same helper, or a reset, ends the life of the earlier reference.
class ContactJournalTest : public masterdatatest::ClientListTest
{
protected:
    void SetUp() override
    {
        ClientListTest::SetUp();
        m_catalogue = std::make_unique<views::TRefModule>();
        masterdata::RegisterContactList();
    }

    // Undoes SetUp in reverse: the views go before the catalogue module, and all of them before
    // the base fixture.
    void TearDown() override
    {
        m_list.reset();
        m_card.reset();
        m_catalogue.reset();
        ClientListTest::TearDown();
    }

    // March 2024 of ООО «Ромашка»: a call at 15:00 and one at 23:59:30 of
    // its last day, and two just outside it.
    void addMarchContacts()
    {
        // With the period 1 to 31 March and firm 1010, only 9001 and 9002 belong in the list. 9003
        // starts at the midnight after the period, 9004 lies one second before March's leading
        // day, February having 29 days in 2024, and 9005 has a fitting date but is filed with firm
        // 1011.
        asOwner(QStringLiteral(
            "insert into CONTACTS (CDCONTACTS, CDCONTACTTYPE, CDCLIENTSELF, CDCLIENT, DATE_PLAN, CDCONTACTWHAT_PLAN) "
            "select 9001, 1, 1010, 4001, cast('2024-03-31 15:00:00' as timestamp), 1 from RDB$DATABASE union all "
            "select 9002, 2, 1010, 4008, cast('2024-03-31 23:59:30' as timestamp), 2 from RDB$DATABASE union all "
            "select 9003, 1, 1010, 4009, cast('2024-04-01 00:00:00' as timestamp), 1 from RDB$DATABASE union all "
            "select 9004, 1, 1010, 4009, cast('2024-02-29 23:59:59' as timestamp), 1 from RDB$DATABASE union all "
            "select 9005, 1, 1011, 4001, cast('2024-03-10 10:00:00' as timestamp), 1 from RDB$DATABASE"));
    }

    // The period and the firm have to be set before CreateForm, because the form opens its query
    // and fills its panels from them.
    TContactListForm &openList(double from, double to, int firm = 1010)
    {
        m_list = views::TView::make<TContactList>(QString());
        m_list->FromDate = from;
        m_list->ToDate = to;
        m_list->cdClientSelf = firm;
        EXPECT_TRUE(m_list->CreateForm(false));
        return *dynamic_cast<TContactListForm *>(m_list->Form());
    }

    // The demo contacts of today.
    TContactListForm &openToday()
    {
        const double today = rtl::toDate(QDate::currentDate());
        return openList(today, today);
    }

    // A key of -1 asks for a new contact, whose real key is then read from m_card->ID(). The firm
    // goes into the context before CreateForm, since a new contact takes its default firm from
    // there; 0 leaves the context as it is.
    TContactCardForm &openCard(int key, int parent = 0, int firm = 0)
    {
        m_card = views::TView::make<TContactCard>(QStringLiteral("ID=%1").arg(key), parent);
        if (firm != 0)
            m_card->Context().SetcdClientSelf(firm);
        EXPECT_TRUE(m_card->CreateForm(false));
        return *dynamic_cast<TContactCardForm *>(m_card->Form());
    }

    // Takes the statement from the table name on, such as "CONTACTS where CDCONTACTS = 2".
    int count(const QString &sql) { return selectOne(QStringLiteral("select count(*) from ") + sql).toInt(); }

    // The contact cards shown modeless (Show owns them).
    static QList<TContactCardForm *> shownCards()
    {
        // Cards made by openCard are created but not shown, so the visibility check leaves them
        // out and only those opened from a menu are returned. The tests delete these themselves.
        QList<TContactCardForm *> out;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *card = dynamic_cast<TContactCardForm *>(w); card && card->isVisible())
                out << card;
        return out;
    }

    // A separator becomes "-", so a comparison covers its place in the menu as well as the texts.
    static QStringList captions(const TContactCardForm &card)
    {
        QStringList out;
        for (QAction *a : card.NextMI->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    }

    std::unique_ptr<views::TRefModule> m_catalogue;
    views::ViewPtr<TContactList> m_list;
    views::ViewPtr<TContactCard> m_card;
};

// Runs `step` on the modal dialog once it is shown.
void onModalDialog(std::function<void(QDialog &)> step)
{
    // Must be called before the command that opens the dialog, because that command does not
    // return until the dialog closes. The zero timer fires inside the dialog's own event loop. The
    // step is copied into the timer's function and has to close the dialog, or the test would
    // hang.
    QTimer::singleShot(0, [step] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        step(*dialog);
    });
}

TEST_F(ContactJournalTest, TheListShowsTheWholeLastDayOfItsPeriodAndItsPanels)
{
    addMarchContacts();
    TContactListForm &form = openList(day(2024, 3, 1), day(2024, 3, 31));
    EXPECT_EQ(form.PeriodPanel->text(), QStringLiteral("C 01.03.2024 по 31.03.2024"));
    EXPECT_EQ(form.FirmPanel->text(), QStringLiteral("ООО «Ромашка»"));
    // 9002, at 23:59:30 on the 31st, is counted, although ToDate holds only the date of that day.
    EXPECT_EQ(form.CountPanel->text(), QStringLiteral("Контактов: 2"));
    QList<int> keys;
    for (form.ListQ->First(); !form.ListQ->Eof(); form.ListQ->Next())
        keys << intOf(*form.ListQ, "CDCONTACTS");
    EXPECT_EQ(keys, (QList<int>{9001, 9002}));
    // The loop has left the cursor on the last row, 9002, whose contact type 2 reads as "Встреча".
    EXPECT_EQ(form.ListQ->FieldByName(QStringLiteral("CONTACTTYPE"))->AsString().trimmed(), QStringLiteral("Встреча"));

    // "Установить дату": that one day, again up to its last instant.
    form.ListQ->Locate(QStringLiteral("CDCONTACTS"), 9002);
    // OK is pressed without touching the date, so the checks after DateClick also show that the
    // dialog offered 31 March.
    onModalDialog([](QDialog &dialog) { dialog.findChild<QPushButton *>(QStringLiteral("OkBtn"))->click(); });
    form.DateClick();
    EXPECT_DOUBLE_EQ(m_list->FromDate, day(2024, 3, 31));
    EXPECT_DOUBLE_EQ(m_list->ToDate, day(2024, 3, 31));
    EXPECT_EQ(form.PeriodPanel->text(), QStringLiteral("C 31.03.2024 по 31.03.2024"));
    EXPECT_EQ(form.CountPanel->text(), QStringLiteral("Контактов: 2"));
    // The current contact survives the reopening, although 9001 comes before it in the list.
    EXPECT_EQ(intOf(*form.ListQ, "CDCONTACTS"), 9002);

    // "Установить период" starts from the current one.
    onModalDialog([](QDialog &dialog) {
        auto *first = dialog.findChild<controls::TKivDatePanel *>(QStringLiteral("FirstPanel"));
        auto *second = dialog.findChild<controls::TKivDatePanel *>(QStringLiteral("SecondPanel"));
        ASSERT_TRUE(first && second);
        // The dialog has to start from the single day just set, not from the month the list was
        // opened with.
        EXPECT_DOUBLE_EQ(first->GetDate(), day(2024, 3, 31));
        first->SetDate(day(2024, 2, 1));
        second->SetDate(day(2024, 3, 31));
        dialog.findChild<QPushButton *>(QStringLiteral("OkBtn"))->click();
    });
    form.PeriodClick();
    EXPECT_EQ(form.PeriodPanel->text(), QStringLiteral("C 01.02.2024 по 31.03.2024"));
    // Moving the start to 1 February brings in 9004 of 29 February beside 9001 and 9002.
    EXPECT_EQ(form.CountPanel->text(), QStringLiteral("Контактов: 3"));
    EXPECT_EQ(intOf(*form.ListQ, "CDCONTACTS"), 9002);
}

TEST_F(ContactJournalTest, AnotherFirmReopensTheListAndAnUnknownOneIsIgnored)
{
    addMarchContacts();
    TContactListForm &form = openList(day(2024, 3, 1), day(2024, 3, 31));
    form.ListQ->Locate(QStringLiteral("CDCONTACTS"), 9002);
    // The firm chosen in "FirmRef", which opens on the list's firm.
    masterdatatest::whenListShown([](masterdata::TClientListForm &firms) {
        EXPECT_EQ(key(*firms.ListQ), 1010);
        ASSERT_TRUE(firms.ListQ->Locate(QStringLiteral("CDCLIENT"), 1011));
        firms.setActiveGrid(masterdata::TClientListForm::ActiveGrid::Clients);
        firms.SelectMIClick();
    });
    form.FirmClick();
    EXPECT_EQ(m_list->cdClientSelf, 1011);
    EXPECT_EQ(form.FirmPanel->text(), QStringLiteral("ООО «Василёк»"));
    EXPECT_EQ(form.CountPanel->text(), QStringLiteral("Контактов: 1"));
    // 9002 was current but does not belong to firm 1011, so the list lands on that firm's only
    // March contact.
    EXPECT_EQ(intOf(*form.ListQ, "CDCONTACTS"), 9005);
    // False means that nothing changed, whether the firm is already the current one or, as with
    // 987654, does not exist. The panel and the key must stay as they were in both cases.
    EXPECT_FALSE(form.SetcdClientSelf(1011));
    EXPECT_FALSE(form.SetcdClientSelf(987654));
    EXPECT_EQ(m_list->cdClientSelf, 1011);
    EXPECT_EQ(form.FirmPanel->text(), QStringLiteral("ООО «Василёк»"));
    ASSERT_TRUE(form.SetcdClientSelf(1010));
    EXPECT_EQ(form.CountPanel->text(), QStringLiteral("Контактов: 2"));
}

TEST_F(ContactJournalTest, TheCommandsFollowTheList)
{
    // One row per state of the list. An open but empty list still allows a new contact and has
    // nothing to edit or delete; a closed one allows none of the three.
    struct Case
    {
        const char *what;
        double from, to;
        bool closed;
        bool newOn, editOn;
    };
    const double today = rtl::toDate(QDate::currentDate());
    const Case cases[] = {
        {"rows", today, today, false, true, true},
        {"empty", day(2001, 1, 1), day(2001, 1, 31), false, true, false},
        {"closed", today, today, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TContactListForm &form = openList(c.from, c.to);
        if (c.closed)
            form.ListQ->Close();
        // Called directly, so the button states do not depend on when the application would
        // refresh them.
        form.UpdateActions();
        EXPECT_EQ(form.NewBtn->isEnabled(), c.newOn);
        EXPECT_EQ(form.NewMI->isEnabled(), c.newOn);
        EXPECT_EQ(form.EditBtn->isEnabled(), c.editOn);
        EXPECT_EQ(form.DeleteBtn->isEnabled(), c.editOn);
        EXPECT_EQ(form.EditMI->isEnabled(), c.editOn);
        EXPECT_EQ(form.DeleteMI->isEnabled(), c.editOn);
        // Period, firm and date stay available even on a closed list, since each of them can
        // reopen it.
        for (QAbstractButton *b : {form.PeriodBtn, form.FirmBtn, form.DateBtn})
            EXPECT_TRUE(b->isEnabled());
        m_list.reset();
    }
    // The list is never edited in place: its cards write the contacts.
    TContactListForm &form = openToday();
    // The refusal applies to the query alone. The edit button stays on because it leads to the
    // contact's card.
    EXPECT_ANY_THROW(form.ListQ->Edit());
    EXPECT_FALSE(form.ListQ->isEditing());
    EXPECT_TRUE(form.EditBtn->isEnabled());
}

TEST_F(ContactJournalTest, DeletingAsksAndTakesTheContactsPeopleWithIt)
{
    TContactListForm &form = openToday();
    ASSERT_TRUE(form.ListQ->Locate(QStringLiteral("CDCONTACTS"), 2));
    // The answer is laid down before the command, which then finds it waiting instead of stopping
    // at a question.
    answerer.answer(ui::Button::No);
    form.DeleteClick();
    ASSERT_FALSE(answerer.messages().empty());
    EXPECT_EQ(answerer.messages().back().caption, QStringLiteral("Подтверждение действия"));
    EXPECT_EQ(answerer.messages().back().text, QStringLiteral("Удалить запись?"));
    EXPECT_EQ(count(QStringLiteral("CONTACTS where CDCONTACTS = 2")), 1);
    EXPECT_EQ(form.CountPanel->text(), QStringLiteral("Контактов: 3"));

    answerer.answer(ui::Button::Yes);
    form.DeleteClick();
    EXPECT_EQ(count(QStringLiteral("CONTACTS where CDCONTACTS = 2")), 0);
    // The contact had two people on its list. Their rows must go too, or they would point at a
    // contact that no longer exists.
    EXPECT_EQ(count(QStringLiteral("CONTACTCLIENTLIST where CDCONTACTS = 2")), 0);
    EXPECT_EQ(form.CountPanel->text(), QStringLiteral("Контактов: 2"));
    EXPECT_FALSE(form.ListQ->Locate(QStringLiteral("CDCONTACTS"), 2));
}

TEST_F(ContactJournalTest, TheParticipantsGridFollowsTheCurrentContactAndTheListReopensOnTheLastOne)
{
    {
        TContactListForm &form = openToday();
        // Walks only PartQ. The list's cursor stays put, so whatever it returns belongs to the
        // contact located just before.
        const auto people = [&form] {
            QStringList out;
            for (form.PartQ->First(); !form.PartQ->Eof(); form.PartQ->Next())
                out << form.PartQ->FieldByName(QStringLiteral("CLIENT"))->AsString().trimmed();
            return out;
        };
        ASSERT_TRUE(form.ListQ->Locate(QStringLiteral("CDCONTACTS"), 1));
        // Moving the list's cursor is all the test does; the participants query follows without a
        // call of its own.
        EXPECT_EQ(people(), QStringList{QStringLiteral("Морозова Елена Сергеевна")});
        ASSERT_TRUE(form.ListQ->Locate(QStringLiteral("CDCONTACTS"), 2));
        EXPECT_EQ(people(), (QStringList{"Зайцев Андрей Олегович", "Лебедева Ольга Петровна"}));
        ASSERT_TRUE(form.ListQ->Locate(QStringLiteral("CDCONTACTS"), 3));
        EXPECT_TRUE(form.PartQ->IsEmpty());
        ASSERT_TRUE(form.ListQ->Locate(QStringLiteral("CDCONTACTS"), 2));
        // What closing the window keeps.
        form.SaveSettings(m_list->GetFormNode());
        // With the old view gone, openToday builds a new one, so the position on contact 2 can
        // only come from the saved settings.
        m_list.reset();
    }
    TContactListForm &again = openToday();
    EXPECT_EQ(intOf(*again.ListQ, "CDCONTACTS"), 2);
    EXPECT_EQ(again.PartQ->RecordCount(), 2);
}

TEST_F(ContactJournalTest, ANewContactSavedEmptyGetsItsDefaults)
{
    // A step of 0 reads the generator without advancing it.
    const int before = selectOne(QStringLiteral("select gen_id(GEN_CONTACTS, 0) from RDB$DATABASE")).toInt();
    TContactCardForm &card = openCard(-1, 0, 1020);
    const int key = m_card->ID();
    // The key is drawn when the card opens, before anything is saved.
    EXPECT_GT(key, before);
    EXPECT_EQ(card.focusWidget(), static_cast<QWidget *>(card.ClientRE->keyEdit()));
    // An untouched new contact can be saved as it stands, but a follow-up needs a stored contact
    // to hang on, so "Создать" waits for the save.
    EXPECT_TRUE(card.SaveBtn->isEnabled());
    EXPECT_FALSE(card.CreateMI->isEnabled());
    // Two seconds of slack on each side cover a planned time taken when the card opened as well as
    // one cut to whole seconds.
    const QDateTime started = QDateTime::currentDateTime().addSecs(-2);
    ASSERT_TRUE(card.Save());
    const QDateTime ended = QDateTime::currentDateTime().addSecs(2);
    // In Firebird a null operand makes the whole concatenation null, so this one comparison also
    // proves that none of the six columns was left empty.
    EXPECT_EQ(
        selectOne(QStringLiteral(
                      "select CDCONTACTTYPE || '/' || CDCONTACTWHAT_PLAN || '/' || cast(DURATION_PLAN as integer) || "
                      "'/' || CDCLIENTSELF || '/' || CDCLIENT || '/' || CDCONTACTSPARENT from "
                      "CONTACTS where CDCONTACTS = %1")
                      .arg(key))
            .toString(),
        QStringLiteral("1/1/5000/1020/0/0"));
    // A DATE_PLAN of 0 counts as not filled in and becomes a null QDateTime instead of being
    // converted into a real date.
    const QDateTime planned =
        card.CardQ->FieldByName(QStringLiteral("DATE_PLAN"))->AsDateTime() > 0
            ? rtl::fromDateTime(card.CardQ->FieldByName(QStringLiteral("DATE_PLAN"))->AsDateTime())
            : QDateTime();
    EXPECT_GE(planned, started);
    EXPECT_LE(planned, ended);
    // Reread with its names, saved: nothing pending, "Создать" on.
    EXPECT_EQ(card.CardQ->FieldByName(QStringLiteral("CONTACTTYPE"))->AsString().trimmed(), QStringLiteral("Звонок"));
    EXPECT_FALSE(card.SaveBtn->isEnabled());
    EXPECT_TRUE(card.CreateMI->isEnabled());
    EXPECT_TRUE(m_card->Saved());
    m_card.reset();

    TContactCardForm &stored = openCard(key);
    // A stored contact opens on the field for what was actually done, whereas a new one opens on
    // the client.
    EXPECT_EQ(stored.focusWidget(), static_cast<QWidget *>(stored.WhatFactRE->keyEdit()));
}

TEST_F(ContactJournalTest, OrganisersAndParticipantsAreKeptApart)
{
    TContactCardForm &card = openCard(3);
    EXPECT_FALSE(card.SaveBtn->isEnabled());
    // The argument picks the side: 0 adds to OrgQ and 1 to PartQ, and the same number is stored in
    // SIDE. An organiser starts out as person 1101, a participant as 0 for nobody chosen yet.
    ASSERT_TRUE(card.AddPerson(0));
    EXPECT_EQ(intOf(*card.OrgQ, "CDCLIENTFIO"), 1101);
    EXPECT_TRUE(card.SaveBtn->isEnabled());
    EXPECT_TRUE(card.SaveMI->isEnabled());
    card.OrgQ->Post();
    // Unsaved changes are asked about before the next person; No goes on.
    answerer.answer(ui::Button::No);
    ASSERT_TRUE(card.AddPerson(1));
    EXPECT_EQ(answerer.messages().back().caption, QStringLiteral("Сохранить изменения"));
    EXPECT_EQ(answerer.messages().back().text, QStringLiteral("Сохранить"));
    EXPECT_EQ(intOf(*card.PartQ, "CDCLIENTFIO"), 0);
    // Answering No had skipped the save without dropping the organiser, so this call stores both
    // people.
    ASSERT_TRUE(card.Save());
    EXPECT_FALSE(card.SaveBtn->isEnabled());
    EXPECT_EQ(card.OrgQ->RecordCount(), 1);
    EXPECT_EQ(card.PartQ->RecordCount(), 1);
    EXPECT_EQ(intOf(*card.OrgQ, "CDCLIENTFIO"), 1101);
    EXPECT_EQ(card.OrgQ->FieldByName(QStringLiteral("CLIENT"))->AsString().trimmed(),
              QStringLiteral("Администраторов Алексей Петрович"));
    EXPECT_EQ(intOf(*card.PartQ, "CDCLIENTFIO"), 0);
    EXPECT_EQ(count(QStringLiteral("CONTACTCLIENTLIST where CDCONTACTS = 3 and SIDE = 0 and CDCLIENTFIO = 1101")), 1);
    EXPECT_EQ(count(QStringLiteral("CONTACTCLIENTLIST where CDCONTACTS = 3 and SIDE = 1 and CDCLIENTFIO = 0")), 1);

    // Yes to the question saves before the row is added.
    card.CardQ->Edit();
    card.CardQ->FieldByName(QStringLiteral("COMMENT"))->setValue(QStringLiteral("Перезвонить"));
    // The comment is still being edited and has not been posted, yet Yes must bring it into the
    // database too.
    answerer.answer(ui::Button::Yes);
    ASSERT_TRUE(card.AddPerson(1));
    EXPECT_EQ(selectOne(QStringLiteral("select COMMENT from CONTACTS where CDCONTACTS = 3")).toString(),
              QStringLiteral("Перезвонить"));
    card.PartQ->Post();
    // Cancel stays: no row is added.
    answerer.answer(ui::Button::Cancel);
    EXPECT_FALSE(card.AddPerson(1));
    // One participant came from the earlier save and one was posted just now; the cancelled call
    // adds no third.
    EXPECT_EQ(card.PartQ->RecordCount(), 2);
}

// Takes each of the card's three queries alone through edit, post and cancel. Save must be on both
// while a field is being edited and while the posted row waits in the cache, and off again once
// the changes are dropped.
TEST_F(ContactJournalTest, SaveIsOnExactlyWhileOneOfTheThreeHasChanges)
{
    TContactCardForm &card = openCard(2);
    struct Case
    {
        const char *what;
        controls::TKivQuery *query;
        const char *field;
        QVariant value;
    };
    const Case cases[] = {
        {"contact", card.CardQ, "COMMENT", QStringLiteral("Новое")},
        {"organisers", card.OrgQ, "CDSIGNCCL", 1},
        {"participants", card.PartQ, "CDSIGNCCL", 1},
    };
    EXPECT_FALSE(card.SaveBtn->isEnabled());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.query->Edit();
        c.query->FieldByName(QLatin1String(c.field))->setValue(c.value);
        EXPECT_TRUE(card.SaveBtn->isEnabled());
        EXPECT_TRUE(card.SaveMI->isEnabled());
        c.query->Post();
        EXPECT_TRUE(card.SaveBtn->isEnabled()) << "pending in the cache";
        // Also leaves the card clean for the next case, whose effect on the button could not be
        // seen otherwise.
        c.query->CancelUpdates();
        EXPECT_FALSE(card.SaveBtn->isEnabled());
        EXPECT_FALSE(card.SaveMI->isEnabled());
    }
    card.PartQ->Edit();
    card.PartQ->FieldByName(QStringLiteral("CDSIGNCCL"))->setValue(1);
    // Clicked while the participant's row is still in edit mode, so saving has to post it first.
    card.SaveBtn->click();
    EXPECT_FALSE(card.SaveBtn->isEnabled());
    EXPECT_EQ(count(QStringLiteral("CONTACTCLIENTLIST where CDCONTACTS = 2 and SIDE = 1 and CDSIGNCCL = 1")), 1);
}

TEST_F(ContactJournalTest, TheSaveIsOneTransactionAndAFailureKeepsEverythingPending)
{
    TContactCardForm &card = openCard(-1);
    const int key = m_card->ID();
    // The row of a new contact is already open for input, hence no Edit before the value is set.
    card.CardQ->FieldByName(QStringLiteral("CDCLIENT"))->setValue(4001);
    // The client just set is an unsaved change, so AddPerson will ask about it. No keeps the
    // contact out of the database until the save that is meant to fail.
    answerer.answer(ui::Button::No);
    ASSERT_TRUE(card.AddPerson(1));
    card.PartQ->FieldByName(QStringLiteral("CDCLIENTFIO"))->setValue(987654); // no such person
    card.PartQ->Post();
    EXPECT_THROW(card.Save(), std::exception);
    // The contact itself was valid. Its absence shows that it was rolled back together with the
    // bad participant.
    EXPECT_EQ(count(QStringLiteral("CONTACTS where CDCONTACTS = %1").arg(key)), 0);
    EXPECT_EQ(count(QStringLiteral("CONTACTCLIENTLIST where CDCONTACTS = %1").arg(key)), 0);
    EXPECT_TRUE(card.IsModified());
    EXPECT_TRUE(card.PartQ->UpdatesPending());
    EXPECT_TRUE(card.SaveBtn->isEnabled());

    // Correcting the one wrong field is enough: the contact and its client are still pending and
    // are stored under the same key.
    card.PartQ->Edit();
    card.PartQ->FieldByName(QStringLiteral("CDCLIENTFIO"))->setValue(4071);
    card.PartQ->Post();
    ASSERT_TRUE(card.Save());
    EXPECT_EQ(count(QStringLiteral("CONTACTS where CDCONTACTS = %1 and CDCLIENT = 4001").arg(key)), 1);
    EXPECT_EQ(
        count(QStringLiteral("CONTACTCLIENTLIST where CDCONTACTS = %1 and SIDE = 1 and CDCLIENTFIO = 4071").arg(key)),
        1);
}

TEST_F(ContactJournalTest, CodeEighteenReopensAnOpenListOnTheSavedContact)
{
    SavedProbe probe(masterdata::kNotifyContactSaved);
    TContactListForm &list = openToday();
    // The cursor is put on another contact first, so that its later move to the new one can be
    // seen.
    ASSERT_TRUE(list.ListQ->Locate(QStringLiteral("CDCONTACTS"), 1));
    // The firm matches the list's, and the planned time defaults to now, so the new contact falls
    // into the list's period and raises the count from 3 to 4.
    TContactCardForm &card = openCard(-1, 0, 1010);
    const int key = m_card->ID();
    ASSERT_TRUE(card.Save());
    // The list reacts to the notification through the event loop, so the events must run before
    // its state is checked.
    viewstest::processEvents();
    EXPECT_EQ(probe.keys, QList<int>{key});
    EXPECT_EQ(list.CountPanel->text(), QStringLiteral("Контактов: 4"));
    EXPECT_EQ(intOf(*list.ListQ, "CDCONTACTS"), key);
}

TEST_F(ContactJournalTest, FollowUpsAreListedOpenedAndCreated)
{
    TContactCardForm &card = openCard(1);
    const QString format = QStringLiteral("dd.MM.yyyy");
    // The demo follow-ups of contact 1 are dated relative to today, 7 and 14 days ahead, so the
    // expected captions have to be worked out at run time.
    const QString week = QDate::currentDate().addDays(7).toString(format);
    const QString fortnight = QDate::currentDate().addDays(14).toString(format);
    EXPECT_EQ(captions(card),
              (QStringList{week + QStringLiteral(" Встреча/Согласование цены"),
                           fortnight + QStringLiteral(" Звонок/Предложение поставки"), "-", "Создать"}));
    EXPECT_TRUE(card.CreateMI->isEnabled());

    // NextItems holds just the follow-ups, without the separator and "Создать", so index 0 is the
    // earlier one.
    card.NextItems.at(0)->trigger();
    QList<TContactCardForm *> shown = shownCards();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.front()->ContactKey(), 4);
    // Removed at once, because the next look at the shown cards again expects exactly one.
    delete shown.front();

    // A follow-up of a warehouse's contact is filed with the warehouse.
    asOwner(QStringLiteral("insert into CONTACTS (CDCONTACTS, CDCONTACTTYPE, CDCLIENTSELF, CDCLIENT, DATE_PLAN, "
                           "CDCONTACTWHAT_PLAN) values (9010, 1, 1020, 4001, current_timestamp, 1)"));
    m_card.reset();
    TContactCardForm &warehouse = openCard(9010);
    EXPECT_EQ(captions(warehouse), (QStringList{"-", "Создать"}));
    warehouse.CreateMI->trigger();
    shown = shownCards();
    ASSERT_EQ(shown.size(), 1);
    TContactCardForm *next = shown.front();
    EXPECT_EQ(next->ContactView()->cdContactsParent, 9010);
    // The firm comes from the parent contact, 1020, and not from the 1010 that the other contacts
    // here use.
    EXPECT_EQ(intOf(*next->CardQ, "CDCLIENTSELF"), 1020);
    const int key = next->ContactView()->ID();
    ASSERT_TRUE(next->Save());
    EXPECT_EQ(count(QStringLiteral("CONTACTS where CDCONTACTS = %1 and CDCONTACTSPARENT = 9010 and CDCLIENTSELF = "
                                   "1020")
                        .arg(key)),
              1);
    // Code 18 rebuilds the open card's menu.
    viewstest::processEvents();
    // The menu had no follow-ups when this card opened; the entry appears without reopening it.
    ASSERT_EQ(warehouse.NextItems.size(), 1);
    EXPECT_EQ(warehouse.NextItems.front()->data().toInt(), key);
    // Only the ending is compared, as the caption begins with the planned date. The type and
    // purpose are the defaults that a new contact receives.
    EXPECT_TRUE(warehouse.NextItems.front()->text().endsWith(QStringLiteral(" Звонок/Предложение поставки")));
    delete next;
}

TEST_F(ContactJournalTest, TheCloseQuestionsThreeAnswers)
{
    // Opens contact 3 afresh on every call and leaves its comment changed but not posted, so the
    // question must also notice an edit in progress.
    const auto edited = [this]() -> TContactCardForm & {
        TContactCardForm &card = openCard(3);
        card.CardQ->Edit();
        card.CardQ->FieldByName(QStringLiteral("COMMENT"))->setValue(QStringLiteral("Итог"));
        return card;
    };
    {
        TContactCardForm &card = edited();
        answerer.answer(ui::Button::Cancel);
        EXPECT_FALSE(card.CanClose());
        EXPECT_TRUE(card.IsModified());
        // The same card is asked again after Cancel, which shows that the refusal left both the
        // card and its changes usable.
        answerer.answer(ui::Button::No);
        EXPECT_TRUE(card.CanClose());
        m_card.reset();
        // The demo contact has no comment, so null proves that No wrote nothing.
        EXPECT_TRUE(selectOne(QStringLiteral("select COMMENT from CONTACTS where CDCONTACTS = 3")).isNull());
    }
    TContactCardForm &card = edited();
    answerer.answer(ui::Button::Yes);
    EXPECT_TRUE(card.CanClose());
    EXPECT_EQ(selectOne(QStringLiteral("select COMMENT from CONTACTS where CDCONTACTS = 3")).toString(),
              QStringLiteral("Итог"));
    // Nothing unsaved: nothing asked.
    const size_t asked = answerer.messages().size();
    // The save made by Yes left the card without changes, so it may close and the number of
    // messages stays the same.
    EXPECT_TRUE(card.CanClose());
    EXPECT_EQ(answerer.messages().size(), asked);
}

TEST_F(ContactJournalTest, AGoneContactIsRefusedAndTheListRereads)
{
    TContactListForm &list = openToday();
    // Deleted behind the open list's back, so the list still shows contact 3 until something makes
    // it reread.
    asOwner(QStringLiteral("delete from CONTACTS where CDCONTACTS = 3"));
    const int last = selectOne(QStringLiteral("select gen_id(GEN_CONTACTS, 0) from RDB$DATABASE")).toInt();
    m_card = views::TView::make<TContactCard>(QStringLiteral("ID=3"));
    try {
        m_card->CreateForm(false);
        // Without this line a card that opened normally would skip the catch block and the test
        // would pass.
        ADD_FAILURE() << "a gone contact opened";
    } catch (const std::exception &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Нет контакта с кодом 3"));
    }
    m_card.reset();
    // The failed opening makes the list reread through the event loop, which has to run before the
    // count is compared.
    viewstest::processEvents();
    EXPECT_EQ(count(QStringLiteral("CONTACTS")), 5);
    // An unchanged generator, together with the five remaining contacts, shows that the missing
    // key was not treated as a request for a new contact.
    EXPECT_EQ(selectOne(QStringLiteral("select gen_id(GEN_CONTACTS, 0) from RDB$DATABASE")).toInt(), last);
    EXPECT_EQ(list.CountPanel->text(), QStringLiteral("Контактов: 2"));
}

} // namespace
