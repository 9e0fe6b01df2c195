// The VAT invoice card and its journal on the demo database: which fields
// may change, captions, the checks before a post, the paid mark, the kind of
// cost, the number copied into the base outgoing invoice, closing; the
// journal's panels, session context, ownership, storno and colours; and the
// database procedures behind them.
#include "accounting/scf_card_new_form.h"
#include "accounting/scf_list.h"
#include "controls/db_edit.h"
#include "controls/kiv_date_panel.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_draw_conditions.h"
#include "controls/kiv_query.h"
#include "masterdata/client_list_form.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/errors.h"
#include "platform/ui/view_notify.h"
#include "tests/accounting/accounting_fixture.h"
#include "views/document_factory.h"
#include "views/kiv_sql_list.h"
#include "views/kiv_sql_list_form.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using accounting::TSCFCardNewForm;
using accounting::TSCFListForm;

// Keys of demo rows in DocumRef. The numbers 28 to 32 in the remarks are values of cdSignDocum,
// the document type that is also passed to the document factory.
constexpr int kIncoming = 640;   // 29, based on П-101, the accountant's
constexpr int kPrepayment = 642; // 30, based on the cash receipt ПКО-64
constexpr int kShipment = 643;   // the outgoing invoice after the prepayment
constexpr int kStorno = 644;     // 31
constexpr int kDeleted = 645;    // 32
constexpr int kAlien = 646;      // 28 numbered "0", the storekeeper's
constexpr int kIssued = 104;     // 28 СФ-201, based on the outgoing Р-201 (103)

// Tests open a card by key through the document factory, change it through its dataset and compare
// the result with the rows read from the database.
class SCFCardTest : public accountingtest::AccountingTest
{
protected:
    // The globals are set after the base fixture. The firm's name is what the caption tests expect
    // in brackets.
    void SetUp() override
    {
        AccountingTest::SetUp();
        shell::ClientSelfGlb = QStringLiteral("ООО «Ромашка»");
        shell::cdMoneyDefaultGlb = 1;
    }

    void TearDown() override
    {
        // Takes the five invoice types out of the shared factory and clears the firm's name, so
        // neither carries over into the next test.
        for (const int type : {28, 29, 30, 31, 32})
            views::DocumentFactory().Unregister(type);
        shell::ClientSelfGlb.clear();
        AccountingTest::TearDown();
    }

    // Returns the first card found among the open forms, or null. A test that opens several in
    // turn must therefore remove the earlier one, or it may get that one back.
    static TSCFCardNewForm *card()
    {
        for (views::TViewForm *form : viewstest::openForms())
            if (auto *c = qobject_cast<TSCFCardNewForm *>(form))
                return c;
        return nullptr;
    }

    static TSCFListForm *journal()
    {
        for (views::TViewForm *form : viewstest::openForms())
            if (auto *c = qobject_cast<TSCFListForm *>(form))
                return c;
        return nullptr;
    }

    // A key of -1 opens a new document of the given type, a positive key a stored one. The
    // document is moved into Show, so the form has to be looked up afterwards instead of being
    // taken from it.
    TSCFCardNewForm *open(int key, int type = 28)
    {
        views::ViewPtr<views::TDocument> document = views::DocumentFactory().CreateDocument(type, 0, key);
        if (!document)
            return nullptr;
        views::TView::Show(std::move(document));
        viewstest::processEvents();
        return card();
    }

    // Deletes the forms instead of closing them, so a card with unsaved changes goes without the
    // question that CanClose would ask.
    static void closeAll()
    {
        for (views::TViewForm *form : viewstest::openForms())
            delete form;
        viewstest::processEvents();
    }

    // The name must be a field of CardQ, since the result is dereferenced at once.
    static data::Field &F(TSCFCardNewForm *c, const char *name) { return *c->CardQ->FieldByName(QLatin1String(name)); }

    // Imitates typing by a user: the dataset enters editing if it is not already there, and
    // nothing is posted. Several calls in a row therefore gather in one unsaved change.
    static void type(TSCFCardNewForm *c, const char *field, const QVariant &value)
    {
        if (!c->CardQ->isEditing())
            c->CardQ->Edit();
        c->CardQ->FieldByName(QLatin1String(field))->setValue(value);
    }

    // The session of an ordinary accountant, for whom another user's
    // invoice is read-only.
    void asAccountant()
    {
        // The user and the group are globals of the program, while the setting is a generator in
        // the database and so has to be changed through the owner's connection.
        shell::cdClientUserGlb = 1102;
        shell::cdClientUserGroupGlb = 101;
        asOwner(QStringLiteral("set generator OPT_CHG_ALIEN_DOCUM to 1"));
    }
};

// --- the card --------------------------------------------------------------------

TEST_F(SCFCardTest, ReadOnlyFieldsFollowTypeBaseOwnerNumberAndRight)
{
    // One row for each combination that decides the locks. A base locks the sum and the partner;
    // another user's authorship locks the date, where the type is not incoming. The number of an
    // issued invoice with a base stays open at 0, is locked at 15, and right 9 opens it again.
    const struct
    {
        const char *what;
        int key;
        const char *number; // set before opening; null keeps the row's
        int author;
        bool right9;
        bool number_ro, date_ro, sum_ro, client_ro;
    } cases[] = {
        {"incoming with a base", kIncoming, nullptr, 1102, false, false, false, true, true},
        {"issued numbered 0 of another user", kAlien, "0", 1103, false, true, true, true, true},
        {"issued with a base, numbered", kIssued, "15", 1102, false, true, false, true, true},
        {"issued with a base, numbered, right 9", kIssued, "15", 1102, true, false, false, true, true},
        {"issued with a base numbered 0", kIssued, "0", 1102, false, false, false, true, true},
        {"prepayment of the own user", kPrepayment, nullptr, 1102, false, true, false, false, false},
        {"prepayment of another user", kPrepayment, nullptr, 1103, false, true, true, false, false},
    };
    asAccountant();
    for (const auto &c : cases) {
        if (c.number)
            asOwner(QStringLiteral("update DocumRef set DocNumber = '%1' where cdDocum = %2").arg(c.number).arg(c.key));
        // The same invoices come back in several cases, so the author and the right are written
        // for each one and nothing is inherited from the case before. This happens before the card
        // opens, because the locks are compared right after opening.
        asOwner(
            QStringLiteral("update DocumRef set cdClientEmployee = %1 where cdDocum = %2").arg(c.author).arg(c.key));
        if (c.right9)
            asOwner(QStringLiteral("update or insert into ClientDoList (cdClient, cdDo, cdOn) values (1102, 9, 1010) "
                                   "matching (cdClient, cdDo, cdOn)"));
        else
            asOwner(QStringLiteral("delete from ClientDoList where cdClient = 1102 and cdDo = 9"));
        TSCFCardNewForm *form = open(c.key);
        ASSERT_TRUE(form) << c.what;
        EXPECT_EQ(F(form, "DOCNUMBER").ReadOnly(), c.number_ro) << c.what;
        EXPECT_EQ(F(form, "DOCDATE").ReadOnly(), c.date_ro) << c.what;
        EXPECT_EQ(F(form, "SUMMADOCUMVISIBLE").ReadOnly(), c.sum_ro) << c.what;
        EXPECT_EQ(F(form, "CDCLIENT").ReadOnly(), c.client_ro) << c.what;
        // The options and the kind of cost stay open in all the cases, even where the number,
        // date, sum and partner are locked.
        EXPECT_FALSE(F(form, "OPTIONS").ReadOnly()) << c.what;
        EXPECT_FALSE(F(form, "FLTEMPDIFFNU").ReadOnly()) << c.what;
        // What cannot be changed looks it: grey, not white like an edit that takes typing.
        for (controls::TDBEdit *e : form->findChildren<controls::TDBEdit *>()) {
            const data::Field *f = form->CardQ->FindField(e->dataField());
            // Skips edits bound to no data field of the row and disabled ones; for those the
            // colour says nothing about the lock.
            if (!f || f->kind() != data::FieldKind::Data || !e->isEnabled())
                continue;
            const QPalette &p = e->palette();
            // Compares both ways: a read-only edit must have the background of a button, and one
            // that can be typed in must not.
            EXPECT_EQ(p.color(QPalette::Base) == p.color(QPalette::Button), e->isReadOnly())
                << c.what << ": " << e->dataField().toStdString();
        }
        // The next case finds its form through card(), which would return this one if it were
        // still open.
        closeAll();
    }
}

// A new invoice has no number to show, so its caption says that it is new; both captions end with
// the session's firm.
TEST_F(SCFCardTest, CaptionNamesNewOrNumberAndTheCurrentFirm)
{
    TSCFCardNewForm *fresh = open(-1, 29);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->windowTitle(), QStringLiteral("Счёт-фактура-Новая (ООО «Ромашка»)"));
    closeAll();
    asOwner(QStringLiteral("update DocumRef set DocNumber = '15' where cdDocum = %1").arg(kIssued));
    TSCFCardNewForm *saved = open(kIssued);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->windowTitle(), QStringLiteral("Счёт-фактура №15 (ООО «Ромашка»)"));
    // The first 27 characters are the kind of the base document and its number, Р-201; what
    // follows in the text is left unchecked.
    EXPECT_EQ(saved->ReasonM->toPlainText().left(27), QStringLiteral("Расходная накладная № Р-201"));
    closeAll();
}

// Key 0 is not the same as -1: -1 opens a new invoice, while 0 means that no key was given.
TEST_F(SCFCardTest, AViewWithoutKeyIsRefused)
{
    // The document itself is created without complaint; the refusal comes when it is shown, and no
    // card may be left behind.
    views::ViewPtr<views::TDocument> document = views::DocumentFactory().CreateDocument(28, 0, 0);
    ASSERT_TRUE(document);
    try {
        views::TView::Show(std::move(document));
        FAIL() << "opened";
    } catch (const rtl::Error &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Не задан код документа!"));
    }
    viewstest::processEvents();
    EXPECT_EQ(card(), nullptr);
}

// One case leaves out the partner, the other the own firm. Each must give its own message and
// leave the number of stored documents as it was.
TEST_F(SCFCardTest, AMissingPartyAbortsThePostAndNothingIsSaved)
{
    const int before = selectOne(QStringLiteral("select count(*) from DocumRef")).toInt();
    const struct
    {
        int client, firm;
        const char *message;
    } cases[] = {{0, 1010, "Не определен партнер."}, {1030, 0, "Не определены собственные реквизиты."}};
    for (const auto &c : cases) {
        TSCFCardNewForm *form = open(-1, 29);
        ASSERT_TRUE(form);
        type(form, "CDCLIENT", c.client);
        type(form, "CDCLIENTSELF", c.firm);
        // The messages pile up over the cases, so the count before the save shows that a new one
        // has come and that the last is not left from the case before.
        const int asked = static_cast<int>(answerer.messages().size());
        // Starts as true, so that a save which passes quietly fails the test. A false result and
        // an exception both count as refused.
        bool saved = true;
        try {
            saved = form->SaveClick();
        } catch (const std::exception &) {
            saved = false;
        }
        EXPECT_FALSE(saved);
        ASSERT_GT(static_cast<int>(answerer.messages().size()), asked);
        EXPECT_EQ(answerer.messages().back().text, QString::fromUtf8(c.message));
        EXPECT_EQ(selectOne(QStringLiteral("select count(*) from DocumRef")).toInt(), before);
        closeAll();
    }
}

// Follows a new incoming invoice from its defaults through its first save, which is what makes the
// buttons for the base and the economy usable.
TEST_F(SCFCardTest, ANewInvoiceKeepsItsJournalsTypeAndDefaults)
{
    TSCFCardNewForm *form = open(-1, 29);
    ASSERT_TRUE(form);
    EXPECT_EQ(F(form, "FLTEMPDIFFNU").AsInteger(), 1);
    // The menu entry at index 1 stands for the stored value 1, so the mark has to agree with the
    // field.
    EXPECT_TRUE(form->TempDiffMIs[1]->isChecked());
    EXPECT_FALSE(form->BaseBtn->isEnabled()) << "unsaved";
    EXPECT_FALSE(form->EconomyBtn->isEnabled()) << "unsaved";
    EXPECT_FALSE(form->EconomyMI->isEnabled());
    type(form, "CDCLIENT", 1030);
    type(form, "DOCNUMBER", QStringLiteral("ВХ-77"));
    type(form, "SUMMADOCUMVISIBLE", 1200);
    ASSERT_TRUE(form->SaveClick());
    // Nothing was typed for the type; 29 comes from the type the card was opened with.
    EXPECT_EQ(selectOne(QStringLiteral("select cdSignDocum from DocumRef where DocNumber = 'ВХ-77'")).toInt(), 29);
    // The test types the visible sum and nothing into SummaDocum, so equal values show that the
    // save fills the second from the first.
    EXPECT_EQ(selectOne(QStringLiteral("select SummaDocum from DocumRef where DocNumber = 'ВХ-77'")).toDouble(), 1200);
    // The same form is checked without being opened again: the buttons must follow the save by
    // themselves.
    EXPECT_TRUE(form->BaseBtn->isEnabled());
    EXPECT_TRUE(form->EconomyMI->isEnabled());
    closeAll();
}

TEST_F(SCFCardTest, PaidSetsAndClearsBit32Only)
{
    // Bit 1024 is set beforehand as a witness: switching the paid mark must leave it alone.
    asOwner(QStringLiteral("update DocumRef set Options = 1024 where cdDocum = %1").arg(kIncoming));
    TSCFCardNewForm *form = open(kIncoming, 29);
    ASSERT_TRUE(form);
    EXPECT_FALSE(form->PaidMI->isChecked());
    // 1024 + 32 = 1056 after the first click, and back to 1024 after the second. The field changes
    // at once, before any save.
    for (const int expected : {1056, 1024}) {
        form->PaidMI->trigger();
        EXPECT_EQ(F(form, "OPTIONS").AsInteger(), expected);
        EXPECT_EQ(form->PaidMI->isChecked(), (expected & 32) != 0);
    }
    // A third click sets the mark again, and this time the value is saved and read from the
    // database.
    form->PaidMI->trigger();
    ASSERT_TRUE(form->SaveClick());
    EXPECT_EQ(selectOne(QStringLiteral("select Options from DocumRef where cdDocum = %1").arg(kIncoming)).toInt(),
              1056);
    closeAll();
}

TEST_F(SCFCardTest, KindOfCostTakesEachValue)
{
    TSCFCardNewForm *form = open(kIncoming, 29);
    ASSERT_TRUE(form);
    // The position in TempDiffMIs is the value written to the field. Each step chooses a different
    // entry from the one before, so a mark left behind on the old entry would be seen.
    for (const int value : {0, 2, 1}) {
        form->TempDiffMIs[value]->trigger();
        EXPECT_EQ(F(form, "FLTEMPDIFFNU").AsInteger(), value);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(form->TempDiffMIs[i]->isChecked(), i == value);
    }
    closeAll();
}

// The number goes from the invoice to its base, document 103, when both conditions hold: the
// setting is on and the number itself was changed. A notification with the base's key follows in
// that case alone.
TEST_F(SCFCardTest, AChangedNumberIsCopiedIntoTheBaseOnlyWithTheSetting)
{
    // Sees every notification posted to any window.
    struct Listener : QObject
    {
        QList<int> keys;
        // Returning false lets each event go on to its receiver, so the listener watches without
        // changing what the windows do.
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (auto *n = dynamic_cast<ui::ViewNotifyEvent *>(e); n && n->code() == accounting::kNotifyNumberCopied)
                keys << n->payload().toInt();
            return false;
        }
    };
    const struct
    {
        bool setting;
        bool changeNumber;
        const char *baseNumber;
        bool notified;
    } cases[] = {{false, true, "Р-201", false}, {true, false, "Р-201", false}, {true, true, "СФ-9", true}};
    // Right 9 is what leaves the number of a numbered invoice with a base open for typing.
    // asAccountant is not called here, so the right goes to user 1101 and not to 1102.
    asOwner(QStringLiteral("update or insert into ClientDoList (cdClient, cdDo, cdOn) values (1101, 9, 0) "
                           "matching (cdClient, cdDo, cdOn)"));
    for (const auto &c : cases) {
        // The setting is written before the card opens, so that the card works with this case's
        // value.
        setOption(1010, QStringLiteral("General"), QStringLiteral("COPYDOCNUMBERFROMSCFTOOUT"),
                  c.setting ? QStringLiteral("1") : QStringLiteral("0"));
        TSCFCardNewForm *form = open(kIssued);
        ASSERT_TRUE(form);
        Listener listener;
        qApp->installEventFilter(&listener);
        // The same text goes into the number or into the comment, so the cases differ in the field
        // changed and not in whether something was saved.
        type(form, c.changeNumber ? "DOCNUMBER" : "COMMENT", QStringLiteral("СФ-9"));
        ASSERT_TRUE(form->SaveClick());
        // The notifications are posted events and arrive during this call, so the filter has to
        // stay installed until after it.
        viewstest::processEvents();
        qApp->removeEventFilter(&listener);
        EXPECT_EQ(selectOne(QStringLiteral("select DocNumber from DocumRef where cdDocum = 103")).toString().trimmed(),
                  QString::fromUtf8(c.baseNumber));
        EXPECT_EQ(listener.keys, c.notified ? QList<int>{103} : QList<int>{});
        closeAll();
        // Both numbers are put back, since the next case expects to start from Р-201 on the base
        // and СФ-201 on the invoice.
        asOwner(QStringLiteral("update DocumRef set DocNumber = 'Р-201' where cdDocum = 103"));
        asOwner(QStringLiteral("update DocumRef set DocNumber = 'СФ-201' where cdDocum = %1").arg(kIssued));
    }
}

// Cancel keeps the card open, No closes it and drops the change, Yes saves and closes. If the save
// fails after Yes, the card must stay open with the change in it.
TEST_F(SCFCardTest, ClosingAsksAndAFailingSaveKeepsTheChanges)
{
    const struct
    {
        ui::Button answer;
        bool failingSave;
        bool closes;
        const char *stored;
    } cases[] = {{ui::Button::Cancel, false, false, "Аванс по ПКО-64"},
                 {ui::Button::No, false, true, "Аванс по ПКО-64"},
                 {ui::Button::Yes, false, true, "Исправлено"},
                 {ui::Button::Yes, true, false, "Аванс по ПКО-64"}};
    for (const auto &c : cases) {
        TSCFCardNewForm *form = open(kPrepayment, 30);
        ASSERT_TRUE(form);
        type(form, "COMMENT", QStringLiteral("Исправлено"));
        if (c.failingSave)
            type(form, "CDCLIENT", 999999); // the database refuses an unknown partner
        answerer.answer(c.answer);
        const int asked = static_cast<int>(answerer.messages().size());
        bool closes = false;
        // A failing save may come out as an exception or as a false result; for the user both mean
        // that the card did not close.
        try {
            closes = form->CanClose();
        } catch (const std::exception &) {
            closes = false;
        }
        ASSERT_GT(static_cast<int>(answerer.messages().size()), asked);
        // Takes the first message added since the count, because a failing save can add its own
        // after the question.
        EXPECT_EQ(answerer.messages().at(static_cast<size_t>(asked)).caption, QStringLiteral("Документ был изменен"));
        EXPECT_EQ(closes, c.closes) << static_cast<int>(c.answer);
        EXPECT_EQ(
            selectOne(QStringLiteral("select Comment from DocumRef where cdDocum = %1").arg(kPrepayment)).toString(),
            QString::fromUtf8(c.stored));
        if (c.failingSave) {
            EXPECT_TRUE(form->IsModified()) << "the changes stay for the user to mend";
        }
        closeAll();
        // The comment is restored after the card is gone, so the next case opens on the original
        // text.
        asOwner(QStringLiteral("update DocumRef set Comment = 'Аванс по ПКО-64' where cdDocum = %1").arg(kPrepayment));
    }
}

// --- the journal -----------------------------------------------------------------

class SCFListTest : public SCFCardTest
{
protected:
    // The type passed here does not limit the list to issued invoices: the tests below also find
    // types 29 to 32 in it.
    TSCFListForm *openJournal()
    {
        accounting::ShowSCFList(28);
        viewstest::processEvents();
        return journal();
    }

    // The session's period: this month, where the demo invoices are.
    static void thisMonth()
    {
        const QDate today = QDate::currentDate();
        // The session keeps its period as text, so the dates are written in the format the journal
        // shows.
        shell::StoreVars->SetStartDate(QDate(today.year(), today.month(), 1).toString(QStringLiteral("dd.MM.yyyy")));
        shell::StoreVars->SetStopDate(today.toString(QStringLiteral("dd.MM.yyyy")));
    }

    // Walks the journal's own dataset and leaves it on the first row. A test that needs another
    // row current has to locate it after this call.
    QList<int> keys(TSCFListForm *j)
    {
        QList<int> result;
        j->ListQ->First();
        while (!j->ListQ->Eof()) {
            result << j->ListQ->FieldByName(QStringLiteral("CDDOCUM"))->AsInteger();
            j->ListQ->Next();
        }
        j->ListQ->First();
        return result;
    }
};

// March 2024 holds no demo invoices, which shows the empty journal: a count of 0, and the commands
// that need a current row disabled.
TEST_F(SCFListTest, PanelsShowPeriodFirmAndCount)
{
    shell::StoreVars->SetStartDate(QStringLiteral("01.03.2024"));
    shell::StoreVars->SetStopDate(QStringLiteral("31.03.2024"));
    TSCFListForm *j = openJournal();
    ASSERT_TRUE(j);
    EXPECT_EQ(j->PeriodPanel->text(), QStringLiteral("с 01.03.2024 по 31.03.2024"));
    EXPECT_EQ(j->FirmPanel->text(), QStringLiteral("ООО «Ромашка»"));
    EXPECT_EQ(j->CountPanel->text(), QStringLiteral("Документов: 0"));
    EXPECT_FALSE(j->EditBtn->isEnabled());
    EXPECT_FALSE(j->DeleteBtn->isEnabled());
    EXPECT_FALSE(j->StornBtn->isEnabled());
    closeAll();
}

TEST_F(SCFListTest, ListsTheFirmsInvoicesOfThePeriodAndStornoOnlyOnPrepayments)
{
    const QDate today = QDate::currentDate();
    shell::StoreVars->SetStartDate(QDate(today.year(), today.month(), 1).toString(QStringLiteral("dd.MM.yyyy")));
    shell::StoreVars->SetStopDate(today.toString(QStringLiteral("dd.MM.yyyy")));
    TSCFListForm *j = openJournal();
    ASSERT_TRUE(j);
    const QList<int> listed = keys(j);
    // Deleted and storno invoices and another user's are listed along with the rest; the journal
    // does not leave them out.
    for (const int key : {kIssued, kIncoming, kPrepayment, kStorno, kDeleted, kAlien})
        EXPECT_TRUE(listed.contains(key)) << key;
    EXPECT_EQ(j->CountPanel->text(), QStringLiteral("Документов: %1").arg(listed.size()));
    for (const int key : listed) {
        ASSERT_TRUE(j->ListQ->Locate(QStringLiteral("CDDOCUM"), key));
        // The commands depend on the current row, so they are brought up to date explicitly after
        // each move instead of waiting for the program to be idle.
        j->UpdateActions();
        // Among all the listed invoices, the storno command is open for the prepayment and for no
        // other.
        EXPECT_EQ(j->StornBtn->isEnabled(), key == kPrepayment) << key;
    }
    closeAll();
}

// The refusal names the author, the storekeeper, so the user knows whom to ask, and the row must
// still be stored afterwards.
TEST_F(SCFListTest, AnotherUsersInvoiceIsDeletedOnlyByItsAuthor)
{
    asAccountant();
    const QDate today = QDate::currentDate();
    shell::StoreVars->SetStartDate(QDate(today.year(), today.month(), 1).toString(QStringLiteral("dd.MM.yyyy")));
    shell::StoreVars->SetStopDate(today.toString(QStringLiteral("dd.MM.yyyy")));
    TSCFListForm *j = openJournal();
    ASSERT_TRUE(j);
    ASSERT_TRUE(j->ListQ->Locate(QStringLiteral("CDDOCUM"), kAlien));
    j->DeleteClick();
    EXPECT_EQ(answerer.messages().back().text,
              QStringLiteral("Этот документ может удалять только Кладовщиков Пётр Сергеевич"));
    EXPECT_EQ(selectOne(QStringLiteral("select count(*) from DocumRef where cdDocum = %1").arg(kAlien)).toInt(), 1);
    closeAll();
}

TEST_F(SCFListTest, PeriodAndFirmChangeTheSessionsButTheSameFirmLeavesItsName)
{
    shell::StoreVars->SetStartDate(QStringLiteral("01.02.2024"));
    shell::StoreVars->SetStopDate(QStringLiteral("29.02.2024"));
    TSCFListForm *j = openJournal();
    ASSERT_TRUE(j);
    // PeriodClick opens a modal dialog and does not return until it closes. The dialog is
    // therefore filled in from a timer set beforehand, which fires inside the dialog's own event
    // loop.
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<controls::TKivDatePanel *>(QStringLiteral("FirstPanel"))
            ->SetDate(rtl::toDate(QDate(2024, 3, 1)));
        dialog->findChild<controls::TKivDatePanel *>(QStringLiteral("SecondPanel"))
            ->SetDate(rtl::toDate(QDate(2024, 3, 31)));
        dialog->findChild<QPushButton *>(QStringLiteral("OkBtn"))->click();
    });
    j->PeriodClick();
    EXPECT_EQ(shell::StoreVars->StartDate(), QStringLiteral("01.03.2024"));
    EXPECT_EQ(shell::StoreVars->StopDate(), QStringLiteral("31.03.2024"));
    EXPECT_EQ(j->PeriodPanel->text(), QStringLiteral("с 01.03.2024 по 31.03.2024"));
    // The query's parameter is checked as well as the panel, since the panel could show the new
    // period over rows of the old one.
    EXPECT_EQ(j->ListQ->ParamByName(QStringLiteral("FromDate")).Value().toDate(), QDate(2024, 3, 1));

    const struct
    {
        int firm;
        const char *name;
        const char *global; // the global firm name after the choice
    } cases[] = {{1010, "ООО «Ромашка»", "Прежнее имя"}, {1011, "ООО «Василёк»", "ООО «Василёк»"}};
    for (const auto &c : cases) {
        // Filled with a name that belongs to neither firm, so that it can be seen whether the
        // choice overwrote it.
        shell::ClientSelfGlb = QStringLiteral("Прежнее имя");
        // Separates the journal's firm from the session's: with the journal on 1011, choosing 1010
        // is a change for the journal but not for the session, so the global name must stay. The
        // second case then chooses 1011, which is new to the session, and the name follows.
        if (c.firm == 1010) {
            // The same firm as the session's, chosen in another journal.
            dynamic_cast<accounting::TSCFList *>(j->View())->cdClientSelf = 1011;
        }
        const int firm = c.firm;
        // Registered before the click because the client list opens and is answered while
        // FirmClick runs.
        accountingtest::whenShown<masterdata::TClientListForm>([firm](masterdata::TClientListForm &list) {
            list.ListQ->Locate(QStringLiteral("CDCLIENT"), firm);
            list.SelectMIClick();
        });
        j->FirmClick();
        viewstest::processEvents();
        EXPECT_EQ(shell::StoreVars->cdClientSelf(), c.firm) << c.firm;
        EXPECT_EQ(shell::ClientSelfGlb, QString::fromUtf8(c.global)) << c.firm;
        EXPECT_EQ(j->FirmPanel->text(), QString::fromUtf8(c.name)) << c.firm;
        EXPECT_EQ(j->ListQ->ParamByName(QStringLiteral("cdClientSelf")).Value().toInt(), c.firm);
    }
    closeAll();
}

// With the flag on, the journal includes the invoices of the firm's subdivisions; switching it off
// has to run the query again without them.
TEST_F(SCFListTest, TheDepartmentsSwitchReopensTheListWithItsFlag)
{
    thisMonth();
    // Issues an invoice from one subdivision of firm 1010; rows 1 keeps the insert to a single row
    // even if the firm has several.
    exec(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, DocNumber, DocDate, cdClientSelf, cdClient, "
                        "SummaDocumVisible) select 6497, 28, 'СФ-П', 'TODAY', cdClient, 1030, 10 from ClientRef "
                        "where cdClientParent = 1010 and cdSignClient = 4 rows 1"));
    TSCFListForm *j = openJournal();
    ASSERT_TRUE(j);
    EXPECT_TRUE(j->ShowChildMI->isChecked());
    EXPECT_TRUE(keys(j).contains(6497));
    j->ShowChildMI->trigger();
    // The menu entry was triggered, and the button on the toolbar must follow it.
    EXPECT_FALSE(j->ShowChildBtn->isChecked());
    EXPECT_EQ(j->ListQ->ParamByName(QStringLiteral("FlShowChild")).Value().toInt(), 0);
    EXPECT_FALSE(keys(j).contains(6497));
    // The firm's own invoice stays, so the switch removed the subdivision's row and not the whole
    // list.
    EXPECT_TRUE(keys(j).contains(kPrepayment));
    closeAll();
}

// The journal is closed and opened again between the checks, so the current row has to be kept
// outside the form.
TEST_F(SCFListTest, TheStoredRowIsCurrentAgainAndAVanishedOneLeavesTheFirst)
{
    thisMonth();
    TSCFListForm *j = openJournal();
    ASSERT_TRUE(j);
    ASSERT_TRUE(j->ListQ->Locate(QStringLiteral("CDDOCUM"), kDeleted));
    closeAll();
    j = openJournal();
    ASSERT_TRUE(j);
    EXPECT_EQ(j->ListQ->FieldByName(QStringLiteral("CDDOCUM"))->AsInteger(), kDeleted);
    closeAll();
    // The row whose key was stored disappears while the journal is closed, so the next opening
    // cannot find it.
    asOwner(QStringLiteral("delete from DocumRef where cdDocum = %1").arg(kDeleted));
    j = openJournal();
    ASSERT_TRUE(j);
    const int first = keys(j).value(0);
    EXPECT_EQ(j->ListQ->FieldByName(QStringLiteral("CDDOCUM"))->AsInteger(), first);
    closeAll();
}

// A save in a card reaches the open journal: a changed invoice shows what
// was saved, a new one is listed, counted and current.
TEST_F(SCFListTest, TheJournalFollowsSavesInTheCards)
{
    thisMonth();
    // Kept so that the demo invoice can be given its own comment back at the end.
    const QString comment =
        selectOne(QStringLiteral("select Comment from DocumRef where cdDocum = %1").arg(kIssued)).toString();
    TSCFListForm *j = openJournal();
    ASSERT_TRUE(j);
    const int before = j->ListQ->RecordCount();

    TSCFCardNewForm *form = open(kIssued);
    ASSERT_TRUE(form);
    type(form, "COMMENT", QStringLiteral("Исправлено в карточке"));
    ASSERT_TRUE(form->SaveClick());
    // The journal learns of the save through the event queue, so the events have to run before its
    // rows are compared.
    viewstest::processEvents();
    ASSERT_TRUE(j->ListQ->Locate(QStringLiteral("CDDOCUM"), kIssued));
    EXPECT_EQ(j->ListQ->FieldByName(QStringLiteral("COMMENT"))->AsString().trimmed(),
              QStringLiteral("Исправлено в карточке"));
    // card() returns the first card it finds, so this one has to go before the next is opened.
    delete form;
    viewstest::processEvents();

    form = open(-1, 29);
    ASSERT_TRUE(form);
    type(form, "CDCLIENT", 1030);
    type(form, "DOCNUMBER", QStringLiteral("ВХ-78"));
    type(form, "SUMMADOCUMVISIBLE", 1200);
    ASSERT_TRUE(form->SaveClick());
    viewstest::processEvents();
    EXPECT_EQ(j->ListQ->RecordCount(), before + 1);
    EXPECT_EQ(j->CountPanel->text(), QStringLiteral("Документов: %1").arg(before + 1));
    // There is no Locate before this check: the journal itself must have moved to the new invoice.
    EXPECT_EQ(j->ListQ->FieldByName(QStringLiteral("DOCNUMBER"))->AsString().trimmed(), QStringLiteral("ВХ-78"))
        << "the new invoice is current";
    EXPECT_EQ(j->ListQ->FieldByName(QStringLiteral("SUMMADOCUM"))->AsFloat(), 1200);
    closeAll();
    asOwner(QStringLiteral("delete from DocumRef where DocNumber = 'ВХ-78'"));
    asOwner(QStringLiteral("update DocumRef set Comment = '%1' where cdDocum = %2").arg(comment).arg(kIssued));
}

// Goes through the command three times: refused at the question, cancelled at the choice of
// shipment, and carried out. The first two must create nothing.
TEST_F(SCFListTest, StornoAsksChoosesAShipmentAndOpensTheNewStorno)
{
    thisMonth();
    // Counted in the database, so a storno written by mistake is noticed even if no card opens for
    // it.
    const auto stornos = [this] {
        return selectOne(QStringLiteral("select count(*) from DocumRef where cdSignDocum = 31")).toInt();
    };
    const int before = stornos();
    TSCFListForm *j = openJournal();
    ASSERT_TRUE(j);
    ASSERT_TRUE(j->ListQ->Locate(QStringLiteral("CDDOCUM"), kPrepayment));
    j->UpdateActions();
    ASSERT_TRUE(j->StornBtn->isEnabled());

    // No to the question: nothing is asked further.
    answerer.answer(ui::Button::No);
    j->StornClick();
    viewstest::processEvents();
    EXPECT_EQ(answerer.messages().back().text,
              QStringLiteral("Внимание !!! Создаются только \"сторн\" счета-фактуры.\nПродолжить?"));
    EXPECT_EQ(stornos(), before);

    // The choice cancelled.
    answerer.answer(ui::Button::Yes);
    accountingtest::whenShown<views::TKivSQLListForm>([](views::TKivSQLListForm &list) { list.setModalResult(2); });
    j->StornClick();
    viewstest::processEvents();
    EXPECT_EQ(stornos(), before);
    EXPECT_EQ(card(), nullptr);

    // The shipment chosen: the new storno opens with the sums negated.
    answerer.answer(ui::Button::Yes);
    accountingtest::whenShown<views::TKivSQLListForm>([](views::TKivSQLListForm &list) {
        // Checks that the list which opened is the choice of shipments before a row is taken from
        // it.
        EXPECT_EQ(list.windowTitle(), QStringLiteral("Отгрузки по предоплате"));
        ASSERT_TRUE(list.ListQ->Locate(QStringLiteral("CDDOCUM"), kShipment));
        list.SelectMIClick();
    });
    j->StornClick();
    viewstest::processEvents();
    EXPECT_EQ(stornos(), before + 1);
    TSCFCardNewForm *storn = card();
    ASSERT_TRUE(storn);
    EXPECT_EQ(F(storn, "CDSIGNDOCUM").AsInteger(), 31);
    // The parent is the chosen shipment, not the prepayment from which the command was started.
    EXPECT_EQ(F(storn, "CDDOCUMPARENT").AsInteger(), kShipment);
    // The shipment's 24000 and the 4000 of tax in it come back with the sign turned.
    EXPECT_DOUBLE_EQ(F(storn, "SUMMADOCUMVISIBLE").AsFloat(), -24000);
    EXPECT_DOUBLE_EQ(F(storn, "NDSVISIBLE").AsFloat(), -4000);
    closeAll();
}

// Asks the grid's drawing conditions directly for the colours of a row, so nothing has to be
// painted or compared as an image.
TEST_F(SCFListTest, StornoRowsAreNavyAndDeletedOnesGrey)
{
    thisMonth();
    TSCFListForm *j = openJournal();
    ASSERT_TRUE(j);
    // Keys are collected in the order of the dataset, so the position of a key in this list serves
    // as its row number below.
    const QList<int> listed = keys(j);
    const struct
    {
        int key;
        bool coloured;
        QColor text;
    } cases[] = {{kStorno, true, QColor(0, 0, 0x80)},
                 {kDeleted, true, QColor(0x80, 0x80, 0x80)},
                 {kIncoming, false, Qt::black},
                 {kPrepayment, false, Qt::black}};
    for (const auto &c : cases) {
        ASSERT_TRUE(listed.contains(c.key)) << c.key;
        QFont font;
        // The colours are passed in and changed in place, so they start as black on white for
        // every row. A row that matches no condition must come back with its text still black.
        QColor text = Qt::black;
        QColor background = Qt::white;
        EXPECT_EQ(j->ListGr->DrawConditions().ApplyTo(font, text, background, static_cast<int>(listed.indexOf(c.key)),
                                                      QStringLiteral("№ док.")),
                  c.coloured)
            << c.key;
        EXPECT_EQ(text, c.text) << c.key;
    }
    closeAll();
}

// --- the database ----------------------------------------------------------------

class SCFProceduresTest : public SCFCardTest
{};

// The demo shipment is 24000 and the prepayment has 60000 left, so the smaller amount, the whole
// shipment, is reversed.
TEST_F(SCFProceduresTest, StornoReversesTheSmallerOfShipmentAndPrepaymentRest)
{
    // The prepayment invoice is given, and the row names 641, the money document behind it; that
    // key is what the creating procedure takes as its first argument.
    EXPECT_EQ(count(QStringLiteral("select * from SELECT_OUTDOCSPREPAY(%1) where cdDocum = %2 and cdDocumMoney = 641")
                        .arg(kPrepayment)
                        .arg(kShipment)),
              1);
    // The select both creates the invoice and returns its key; 0 means that none was made.
    const int storn =
        selectOne(QStringLiteral("select CDDOCUMSTORN from CREATE_STORN_SCF_ONE(641, %1, 1, 0)").arg(kShipment))
            .toInt();
    ASSERT_GT(storn, 0);
    EXPECT_EQ(selectOne(QStringLiteral("select cdSignDocum from DocumRef where cdDocum = %1").arg(storn)).toInt(), 31);
    EXPECT_EQ(selectOne(QStringLiteral("select cdDocumParent from DocumRef where cdDocum = %1").arg(storn)).toInt(),
              kShipment);
    EXPECT_DOUBLE_EQ(
        selectOne(QStringLiteral("select SummaDocumVisible from DocumRef where cdDocum = %1").arg(storn)).toDouble(),
        -24000);
    EXPECT_DOUBLE_EQ(
        selectOne(QStringLiteral("select NDSVisible from DocumRef where cdDocum = %1").arg(storn)).toDouble(), -4000);
    // The storno is tied to both sides: its parent is the shipment, and a link leads to it from
    // the prepayment invoice.
    EXPECT_EQ(count(QStringLiteral("select * from DocumLink where cdDocumFrom = %1 and cdDocumTo = %2")
                        .arg(kPrepayment)
                        .arg(storn)),
              1);
    // The shipment is reversed whole: it leaves the choice, and a second
    // storno of it makes nothing.
    EXPECT_EQ(count(QStringLiteral("select * from SELECT_OUTDOCSPREPAY(%1) where cdDocum = %2")
                        .arg(kPrepayment)
                        .arg(kShipment)),
              0);
    // The answer is 0 and not an error, so a caller has to check the key before opening it.
    EXPECT_EQ(selectOne(QStringLiteral("select CDDOCUMSTORN from CREATE_STORN_SCF_ONE(641, %1, 1, 0)").arg(kShipment))
                  .toInt(),
              0);
}

// A shipment may carry its hour (noon here); the storno invoice against it
// is dated by the shipment's day, so the journal shows a day and a search of
// invoices by their day finds it.
TEST_F(SCFProceduresTest, AStornoIsDatedByItsShipmentsDayWithoutItsHour)
{
    // Adding 0.5 to a date gives noon of that day.
    exec(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, DocNumber, DocDate, cdClientSelf, cdClient, "
                        "SummaDocum, SummaDocumVisible) values (6498, 2, 'Р-6498', cast('TODAY' as date) + 0.5, 1010, "
                        "4008, 1200, 1200)"));
    const int storn =
        selectOne(QStringLiteral("select CDDOCUMSTORN from CREATE_STORN_SCF_ONE(641, 6498, 1, 0)")).toInt();
    ASSERT_GT(storn, 0);
    // Both dates are compared with the bare day; a value that kept the noon would not be equal to
    // it and the count would be 0.
    EXPECT_EQ(count(QStringLiteral("select * from DocumRef where cdDocum = %1 and DocDate = cast('TODAY' as date) "
                                   "and RealDate = cast('TODAY' as date)")
                        .arg(storn)),
              1);
}

// The opposite case to the demo shipment: 90000 is shipped against the 60000 left, so the storno
// stops at 60000 and uses up the prepayment.
TEST_F(SCFProceduresTest, AStornoNeverExceedsThePrepaymentsRest)
{
    // A shipment larger than what is left of the prepayment.
    exec(
        QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, DocNumber, DocDate, cdClientSelf, cdClient, "
                       "SummaDocum, SummaDocumVisible) values (6499, 2, 'Р-6499', 'TODAY', 1010, 4008, 90000, 90000)"));
    const int first =
        selectOne(QStringLiteral("select CDDOCUMSTORN from CREATE_STORN_SCF_ONE(641, 6499, 1, 0)")).toInt();
    ASSERT_GT(first, 0);
    EXPECT_DOUBLE_EQ(
        selectOne(QStringLiteral("select SummaDocumVisible from DocumRef where cdDocum = %1").arg(first)).toDouble(),
        -60000);
    // This shipment of 24000 could be reversed on its own, as an earlier test shows; the 0 comes
    // from the prepayment being used up.
    EXPECT_EQ(selectOne(QStringLiteral("select CDDOCUMSTORN from CREATE_STORN_SCF_ONE(641, %1, 1, 0)").arg(kShipment))
                  .toInt(),
              0)
        << "nothing of the prepayment is left";
}

// Calls the journal's procedure directly, without the window, with the flag as the last argument.
TEST_F(SCFProceduresTest, JournalListsTheFirmWithItsSubdivisionsOnlyWithTheFlag)
{
    exec(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, DocNumber, DocDate, cdClientSelf, cdClient, "
                        "SummaDocumVisible) select 6498, 28, 'СФ-П', 'TODAY', cdClient, 1030, 10 from ClientRef "
                        "where cdClientParent = 1010 and cdSignClient = 4 rows 1"));
    // One text serves both calls, so the flag is the single difference between the row being found
    // and not.
    const QString sql = QStringLiteral("select * from SELECT_SCF_LIST(cast('TODAY' as date) - 40, 'TODAY', 1010, %1) "
                                       "where cdDocum = 6498");
    EXPECT_EQ(count(sql.arg(1)), 1);
    EXPECT_EQ(count(sql.arg(0)), 0);
    // The reason is put together from the base document: for the prepayment it is the cash
    // receipt, and the first 31 characters reach to the start of its number.
    EXPECT_EQ(selectOne(QStringLiteral("select REASON from SELECT_SCF_LIST(cast('TODAY' as date) - 40, 'TODAY', "
                                       "1010, 0) where cdDocum = %1")
                            .arg(kPrepayment))
                  .toString()
                  .left(31),
              QStringLiteral("Приходный кассовый ордер № ПКО-"));
}

} // namespace
