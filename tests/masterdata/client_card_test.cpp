/*
 * Exercises the client card against a real database, checking both what the form shows and what
 * ends up in the tables. A test opens a card by key, edits its queries field by field, calls the
 * form's own handlers in place of mouse clicks, and then reads the tables with plain SQL.
 * Questions the form asks are answered by a scripted answerer, so a reply has to be queued before
 * the call that raises the question. The fixture holds one card at a time, and a form reference
 * belongs to the card it came from. The last test differs: it drives a modal vehicle list from
 * timers while the call that opened it is still waiting.
 */
#include "controls/kiv_query.h"
#include "controls/ob_additional_fields.h"
#include "masterdata/auto_list_dm.h"
#include "masterdata/auto_num_edit_form.h"
#include "masterdata/client_o_new.h"
#include "masterdata/client_o_new_form.h"
#include "masterdata/client_parent_boxes.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/transaction.h"
#include "platform/ui/view_notify.h"
#include "shell/services/store_vars.h"
#include "tests/masterdata/saved_probe.h"
#include "tests/views/logged_in_test.h"
#include "views/entry_points.h"
#include "views/kiv_sql_list_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <ostream>

// Readable failures of text comparisons.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

using masterdata::TClientONew;
using masterdata::TClientONewForm;

// Each test gets its own login and its own card. Data a test changes through asOwner has to be in
// place before the card that should see it is opened.
class ClientCardTest : public viewstest::LoggedInTest
{
protected:
    void SetUp() override
    {
        logIn(kAdmin);
        masterdata::RegisterClientCard();
        masterdata::RegisterClientAutos();
    }

    // The order matters: the card and its queries go first, while the session they work on still
    // exists, and the logout comes last.
    void TearDown() override
    {
        m_view.reset();
        // The editor is a hook outside the fixture, so a substitute left in place would answer for
        // the real dialog in later tests.
        masterdata::setAutoNumberEditor(nullptr);
        logOut();
    }

    // Opens the card of a stored client, or of a new one when the key is -1. For a new client the
    // kind becomes its sign, so open(-1, 2) is stored with CDSIGNCLIENT 2. Each call replaces
    // m_view, so a reference from an earlier call must not be used afterwards.
    TClientONewForm &open(int key, int kind = 0, int parent = 0)
    {
        m_view = views::TView::make<TClientONew>(QStringLiteral("ID=%1").arg(key), kind, parent);
        EXPECT_TRUE(m_view->CreateForm(false));
        return *dynamic_cast<TClientONewForm *>(m_view->Form());
    }

    // Changes a field as typing would, so the form's reactions to that field run inside this call.
    // Edit is called just when the row is not being edited yet, which lets several calls in a row
    // build up one edit. Nothing is posted here; that is left to Post or to the form's save.
    static void set(controls::TKivQuery &q, const char *field, const QVariant &value)
    {
        if (!q.isEditing())
            q.Edit();
        q.FieldByName(QLatin1String(field))->setValue(value);
    }

    // Returns the first value of the query as a number, so it also serves to read keys and flags.
    // A NULL comes back as 0 and cannot be told from a stored zero.
    int count(const QString &sql) { return selectOne(sql).toInt(); }
    QString text(const QString &sql) { return selectOne(sql).toString(); }

    // Takes one right away from the logged-in user for the rest of the test, so cases that need
    // the right must run before this call.
    void withoutRight(int right)
    {
        asOwner(QStringLiteral("delete from CLIENTDOLIST where CDCLIENT = 1101 and CDDO = %1").arg(right));
    }

    // Owns the open card and, through it, the form that open() hands out by reference.
    views::ViewPtr<TClientONew> m_view;
};

// The length counts separators as well as digits: "12-34/5678" has eight digits but ten characters
// and passes, while nine plain digits fail. The undefined text must match in case, and an empty
// text is not a substitute for it.
TEST(ClientCardInn, ValidTextsAreNotDefinedOrTenOfDigitsHyphensSlashes)
{
    const struct
    {
        const char *inn;
        bool valid;
    } cases[] = {{"Не определен", true}, {"1234567890", true},  {"12-34/5678", true}, {"123456789012", true},
                 {"123456789", false},   {"12345678a0", false}, {"", false},          {"не определен", false}};
    for (const auto &c : cases)
        EXPECT_EQ(masterdata::IsValidInn(QString::fromUtf8(c.inn)), c.valid) << c.inn;
}

// Zero is neither a stored client nor the -1 of a new one. The view is made by hand because open()
// expects the form to be created.
TEST_F(ClientCardTest, KeyZeroDoesNotOpen)
{
    m_view = views::TView::make<TClientONew>(QStringLiteral("ID=0"));
    EXPECT_THROW(m_view->CreateForm(false), std::exception);
}

// A missing name is a refusal by return value with one message, not an exception. The key stays
// -1, so the card still counts as new and can be completed and saved again.
TEST_F(ClientCardTest, NewClientWithoutNameIsNotPosted)
{
    const int before = count(QStringLiteral("select count(*) from CLIENTREF"));
    TClientONewForm &form = open(-1, 2);
    EXPECT_FALSE(form.Save());
    EXPECT_EQ(answerer.messageTexts(), QStringList{QStringLiteral("Ошибка! Не задано наименование")});
    EXPECT_EQ(form.ClientKey(), -1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from CLIENTREF")), before);
}

TEST_F(ClientCardTest, NewClientIsSavedWithCompletedNamesOneDetailRowAndItsBigComment)
{
    // The probe has to exist before the save, or it would miss the notification.
    SavedProbe probe(views::kNotifyClientSaved);
    TClientONewForm &form = open(-1, 2);
    // The name is 120 characters long, beyond both shorter names, so the cut is visible: CLIENT
    // receives the first 100 characters and CLIENTSHORT the first 40.
    const QString name = QString(120, QChar(0x42F));
    set(*form.CardQ, "CLIENTLONG", name);
    set(*form.CardQ, "INN", QStringLiteral("7799000111"));
    set(*form.CardQ, "COMMENT_BIG", QStringLiteral("Большое примечание"));
    form.SaveBtnClick();
    const int key = form.ClientKey();
    // The demo clients used here have keys of four digits, so a key above 10000 shows that a new
    // one was given out.
    ASSERT_GT(key, 10000);
    // Lets queued events be delivered before the probe is read.
    QApplication::processEvents();
    EXPECT_EQ(probe.keys, QList<int>{key});
    const QString where = QStringLiteral(" where CDCLIENT = %1").arg(key);
    EXPECT_EQ(text(QStringLiteral("select CLIENT from CLIENTREF") + where), name.left(100));
    EXPECT_EQ(text(QStringLiteral("select CLIENTSHORT from CLIENTREF") + where), name.left(40));
    EXPECT_EQ(count(QStringLiteral("select CDSIGNCLIENT from CLIENTREF") + where), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from CLIENTDETAILREF") + where), 1);
    EXPECT_EQ(text(QStringLiteral("select COMMENT_BIG from CLIENTDETAILREF") + where),
              QStringLiteral("Большое примечание"));
    // Just COMMENT_BIG was typed; the save puts the same text into COMMENT too.
    EXPECT_EQ(text(QStringLiteral("select COMMENT from CLIENTDETAILREF") + where),
              QStringLiteral("Большое примечание"));
    EXPECT_EQ(text(QStringLiteral("select INN from CLIENTDETAILREF") + where), QStringLiteral("7799000111"));
    EXPECT_FALSE(form.IsModified());
}

TEST_F(ClientCardTest, DuplicateNameYesCreatesNoShowsTheExistingCancelKeepsTheCardNew)
{
    // Each row gives the reply to the duplicate question, how many clients of that name it adds,
    // and where the card stands afterwards.
    const struct
    {
        ui::Button answer;
        int added;
        int key; // -1 new, 0 a new key, else that client
    } cases[] = {{ui::Button::Yes, 1, 0}, {ui::Button::No, 0, 4001}, {ui::Button::Cancel, 0, -1}};
    const QString named = QStringLiteral("select count(*) from CLIENTREF where CLIENT = 'ООО «Торговый дом Волга»'");
    for (const auto &c : cases) {
        // Counted afresh in each pass, because the Yes pass stores one more client of this name
        // and so raises the starting count for the next two.
        const int before = count(named);
        TClientONewForm &form = open(-1, 2);
        set(*form.CardQ, "CLIENT", QStringLiteral("ООО «Торговый дом Волга»"));
        // The question is asked inside SaveBtnClick, so the reply must be waiting by then.
        answerer.answer(c.answer);
        form.SaveBtnClick();
        EXPECT_EQ(count(named), before + c.added);
        if (c.key == 0)
            EXPECT_GT(form.ClientKey(), 10000);
        else
            EXPECT_EQ(form.ClientKey(), c.key);
        // Checks that the card's row has moved to the existing client too, not just the key the
        // form reports.
        if (c.key == 4001) {
            EXPECT_EQ(form.CardQ->FieldByName(QStringLiteral("CDCLIENT"))->AsInteger(), 4001);
        }
        m_view.reset();
    }
    // One question per pass: no reply leads to a second one.
    EXPECT_EQ(answerer.messages().size(), 3u);
    EXPECT_EQ(answerer.messages().front().caption, QStringLiteral("Дублирование наименования"));
}

// This value has ten digits and so passes as a valid INN, yet it changes the client's sign. The
// change is visible as soon as the field is set, without a save.
TEST_F(ClientCardTest, InnOfNoInnGivesSignElevenWithoutLookingUp)
{
    TClientONewForm &form = open(4002);
    set(*form.CardQ, "INN", QStringLiteral("1000000000"));
    EXPECT_EQ(form.CardQ->FieldByName(QStringLiteral("CDSIGNCLIENT"))->AsInteger(), 11);
    EXPECT_TRUE(answerer.messages().empty());
}

// The same duplicate is tried three ways: with right 18 it is accepted silently, without it a
// stored client gets its old INN back, and a new client is asked whether to open the existing
// card.
TEST_F(ClientCardTest, DuplicateInnIsRefusedOnAStoredClientAndAskedOnANewOne)
{
    const QString volgaInn = text(QStringLiteral("select INN from CLIENTDETAILREF where CDCLIENT = 4001"));
    // With an empty INN the steps below would not be testing a duplicate at all.
    ASSERT_FALSE(volgaInn.isEmpty());
    // With right 18 a duplicate is taken as typed.
    {
        TClientONewForm &form = open(4002);
        set(*form.CardQ, "INN", volgaInn);
        EXPECT_EQ(form.CardQ->FieldByName(QStringLiteral("INN"))->AsString(), volgaInn);
        EXPECT_TRUE(answerer.messages().empty());
        m_view.reset();
    }
    // Comes after the first block, which depends on the right, and before the next card is opened.
    withoutRight(18);
    {
        TClientONewForm &form = open(4002);
        // Remembers the stored INN. The short name is then edited before the duplicate is typed,
        // to show that the refusal puts back the INN alone and keeps the other edit.
        const QString own = form.CardQ->FieldByName(QStringLiteral("INN"))->AsString();
        set(*form.CardQ, "CLIENTSHORT", QStringLiteral("Правка"));
        set(*form.CardQ, "INN", volgaInn);
        EXPECT_EQ(form.CardQ->FieldByName(QStringLiteral("INN"))->AsString(), own);
        EXPECT_EQ(form.ClientKey(), 4002);
        EXPECT_EQ(form.CardQ->FieldByName(QStringLiteral("CLIENTSHORT"))->AsString(), QStringLiteral("Правка"));
        EXPECT_EQ(answerer.messageTexts().last(),
                  QStringLiteral("ИНН уже указан у клиента «ООО «Торговый дом Волга»»"));
        m_view.reset();
    }
    {
        TClientONewForm &form = open(-1, 2);
        // After No the field falls back to the undefined text, not to an empty one, which would
        // not pass as valid.
        answerer.answer(ui::Button::No);
        set(*form.CardQ, "INN", volgaInn);
        EXPECT_EQ(form.CardQ->FieldByName(QStringLiteral("INN"))->AsString(), QStringLiteral("Не определен"));
        answerer.answer(ui::Button::Yes);
        set(*form.CardQ, "INN", volgaInn);
        // Runs what the field change may have left in the event queue, so the key is read after
        // the card has moved to client 4001.
        QApplication::processEvents();
        EXPECT_EQ(form.ClientKey(), 4001);
        EXPECT_EQ(form.CardQ->FieldByName(QStringLiteral("CDCLIENT"))->AsInteger(), 4001);
        EXPECT_TRUE(answerer.messageTexts().last().startsWith(
            QStringLiteral("Клиент с таким ИНН уже есть: «ООО «Торговый дом Волга»». Открыть его карточку?")));
    }
}

// Nine digits bring a message as soon as they are typed, but the text stays in the field; it is
// the save that stops on it. Unlike a missing name, this makes Save throw, so a caller must expect
// both kinds of refusal.
TEST_F(ClientCardTest, InvalidInnIsRefusedOnSaveAndNothingIsWritten)
{
    TClientONewForm &form = open(4002);
    const QString before = text(QStringLiteral("select INN from CLIENTDETAILREF where CDCLIENT = 4002"));
    set(*form.CardQ, "INN", QStringLiteral("123456789"));
    EXPECT_EQ(answerer.messageTexts().last(), QStringLiteral("Пустой или неверный INN"));
    EXPECT_THROW(form.Save(), std::exception);
    EXPECT_EQ(text(QStringLiteral("select INN from CLIENTDETAILREF where CDCLIENT = 4002")), before);
    // The card stays modified after the failed save, so the user can correct the INN and save
    // again.
    EXPECT_TRUE(form.IsModified());
}

TEST_F(ClientCardTest, TabsFollowTheSign)
{
    // A firm (1010) and its subdivision (1020) get the stock and numbering tabs. A unit (3212)
    // does not, although it belongs to a firm, and is treated here like the outside client 4001.
    const struct
    {
        int key;
        bool firm;
    } cases[] = {{4001, false}, {1010, true}, {1020, true}, {3212, false}};
    for (const auto &c : cases) {
        TClientONewForm &form = open(c.key);
        const QTabWidget *tabs = form.PageControl;
        EXPECT_EQ(tabs->isTabVisible(tabs->indexOf(form.RestTS)), c.firm) << c.key;
        EXPECT_EQ(tabs->isTabVisible(tabs->indexOf(form.AutoNumTS)), c.firm) << c.key;
        // isVisibleTo asks whether the control would show if the form were shown, so the answer
        // does not depend on the window being on screen.
        EXPECT_EQ(form.DefaultFirmCB->isVisibleTo(&form), c.firm) << c.key;
        EXPECT_EQ(form.ClientOptionsP->isVisibleTo(&form), !c.firm) << c.key;
        EXPECT_FALSE(tabs->isTabVisible(tabs->indexOf(form.VodkaTS))) << c.key;
        // A subdivision chooses just its firm. A unit chooses a firm first and then a subdivision
        // of it, so it needs both boxes.
        EXPECT_EQ(form.ParentBoxes->ParentCB->isVisibleTo(&form), c.key == 1020 || c.key == 3212) << c.key;
        EXPECT_EQ(form.ParentBoxes->FirmCB->isVisibleTo(&form), c.key == 3212) << c.key;
        m_view.reset();
    }
    // Set before the card is opened, so that the form is built with it. It is a global, hence the
    // reset at the end of the test; otherwise later cards would show the tab too.
    shell::VodkaModeGlb = true;
    TClientONewForm &form = open(4001);
    EXPECT_TRUE(form.PageControl->isTabVisible(form.PageControl->indexOf(form.VodkaTS)));
    shell::VodkaModeGlb = false;
}

TEST_F(ClientCardTest, ASubdivisionHangsUnderAFirmAndAUnitUnderASubdivisionOfTheChosenFirm)
{
    // Reads the client keys kept behind the visible names, in the order of the box.
    const auto items = [](const QComboBox &box) {
        QList<int> keys;
        for (int i = 0; i < box.count(); ++i)
            keys << box.itemData(i).toInt();
        return keys;
    };
    {
        TClientONewForm &form = open(1020); // Склад «Центральный» of ООО «Ромашка»
        const QComboBox &parents = *form.ParentBoxes->ParentCB;
        EXPECT_TRUE(items(parents).contains(1010));
        EXPECT_TRUE(items(parents).contains(1011));
        EXPECT_FALSE(items(parents).contains(1020)) << "firms only";
        EXPECT_EQ(parents.currentData().toInt(), 1010);
        m_view.reset();
    }
    // Builds the expected list from the database in the order of the names. Lists are compared
    // element by element, so the order in the box is checked along with its contents.
    const auto parentsOf = [this](int firm) {
        QList<int> keys;
        data::Query q(db());
        q.setSQL(
            QStringLiteral("select cdClient from ClientRef where cdSignClient = 4 and cdClientParent = %1 order by "
                           "Client")
                .arg(firm));
        for (q.Open(); !q.Eof(); q.Next())
            keys << q.Fields(0)->AsInteger();
        return keys;
    };
    TClientONewForm &form = open(3212); // a unit of the firm's accounts department
    QComboBox &firms = *form.ParentBoxes->FirmCB;
    QComboBox &parents = *form.ParentBoxes->ParentCB;
    // The unit stores just its direct parent, 1021; the firm 1010 shown in the first box is found
    // one level higher.
    EXPECT_EQ(firms.currentData().toInt(), 1010);
    EXPECT_EQ(items(parents), parentsOf(1010));
    EXPECT_EQ(parents.currentData().toInt(), 1021);
    // Filling and positioning the boxes on opening must not count as an edit, or closing an
    // untouched card would ask to save.
    EXPECT_FALSE(form.IsModified());
    // Qt sends activated when a user picks an entry, not when code sets the index, so the test
    // emits it with the row of firm 1011.
    emit firms.activated(firms.findData(1011));
    EXPECT_TRUE(form.IsModified()) << "taking up the firm box edits the card";
    EXPECT_EQ(items(parents), parentsOf(1011));
    EXPECT_TRUE(items(parents).contains(1023));
    EXPECT_EQ(parents.currentIndex(), -1) << "the unit's subdivision is not the chosen firm's";
    // The demo's units have no INN yet.
    set(*form.CardQ, "INN", QStringLiteral("Не определен"));
    emit parents.activated(parents.findData(1023));
    form.SaveBtnClick();
    EXPECT_EQ(count(QStringLiteral("select CDCLIENTPARENT from CLIENTREF where CDCLIENT = 3212")), 1023);
    // The firm box agrees with the saved parent: 1023 lies under 1011.
    EXPECT_EQ(form.ParentBoxes->FirmCB->currentData().toInt(), 1011);
}

// The set of extra fields follows the client's sign. For a stored client the kind passed to open()
// makes no difference, 0 giving the same table as 2 or 3; for a new client the kind decides. A
// unit uses the firms' set, although it lacks the firms' tabs.
TEST_F(ClientCardTest, TheUserDefinedFieldsAreTheClientsOrTheFirms)
{
    // Defines one extra field for firms and none for outside clients, which gives the counts 1 and
    // 0 below. It must be stored before the cards are opened.
    asOwner(QStringLiteral("insert into OPTIONS_CONSTS (APPLICATION, SECTION, KEYIDENT, VALSTR, CDCLIENTSELF, "
                           "CDCLIENTUSER, DATESTART, OPTIONSCODE) values ('ZOBRAN', 'ADDFIELDS', 'CLIENTREF_Фирмы', "
                           "'Код в холдинге', 1004, 0, '2000-01-01', 1)"));
    const struct
    {
        int key;
        int kind;
        const char *table;
        int fields;
    } cases[] = {{4001, 2, "CLIENTREF_Клиенты", 0}, {4001, 0, "CLIENTREF_Клиенты", 0}, {1010, 3, "CLIENTREF_Фирмы", 1},
                 {1010, 0, "CLIENTREF_Фирмы", 1},   {3212, 0, "CLIENTREF_Фирмы", 1},   {-1, 4, "CLIENTREF_Фирмы", 1}};
    for (const auto &c : cases) {
        TClientONewForm &form = open(c.key, c.kind);
        EXPECT_EQ(form.CardQ->OwnAddFields()->Table(), QString::fromUtf8(c.table)) << c.key << " " << c.kind;
        EXPECT_EQ(form.CardQ->OwnAddFields()->Count(), c.fields) << c.key << " " << c.kind;
        m_view.reset();
    }
}

TEST_F(ClientCardTest, AnOutsideClientWithAParentLosesItAndAsksToSave)
{
    // Gives client 4006 a parent behind the form's back, a state that the card corrects on
    // opening.
    asOwner(QStringLiteral("update CLIENTREF set CDCLIENTPARENT = 1010 where CDCLIENT = 4006"));
    TClientONewForm &form = open(4006);
    EXPECT_EQ(form.CardQ->FieldByName(QStringLiteral("CDCLIENTPARENT"))->AsInteger(), 0);
    // The correction is made in the card alone and marks it modified; the table changes when the
    // user agrees to save on closing.
    EXPECT_TRUE(form.IsModified());
    answerer.answer(ui::Button::Yes);
    EXPECT_TRUE(form.CanClose());
    EXPECT_EQ(answerer.messages().back().caption, QStringLiteral("Клиент был изменен"));
    // A cleared parent may be 0 or NULL here, since count() reads both as 0.
    EXPECT_EQ(count(QStringLiteral("select CDCLIENTPARENT from CLIENTREF where CDCLIENT = 4006")), 0);
}

TEST_F(ClientCardTest, DefaultFirmIsTheSharedSettingOfAllFirms)
{
    {
        TClientONewForm &form = open(1011);
        EXPECT_FALSE(form.DefaultFirmCB->isChecked());
        form.DefaultFirmCB->setChecked(true);
        views::TCloseAction action = views::TCloseAction::Free;
        // Ticking the box does not store anything the test relies on; closing the form is the step
        // that should write the setting.
        form.FormClose(action);
        m_view.reset();
    }
    // The setting is read under client 1004, not under the firm whose card was used. Its value is
    // the key of the chosen firm, so there is one default for all firms.
    EXPECT_EQ(shell::DBIni->GetOptInteger(1004, 0, QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")),
                                          QStringLiteral("GENERAL"), QStringLiteral("cdClient"), 0),
              1011);
    TClientONewForm &form = open(1011);
    EXPECT_TRUE(form.DefaultFirmCB->isChecked());
}

// A wrong length is a warning, not a refusal: the account is posted and saved as typed.
TEST_F(ClientCardTest, AccountOfNineteenDigitsWarnsAndIsSavedAndABankFillsItsFields)
{
    TClientONewForm &form = open(4003);
    form.AccountQ->Append();
    set(*form.AccountQ, "ACCOUNT", QStringLiteral("4070281000000000123"));
    set(*form.AccountQ, "CDBANK", 3);
    // The bank's details are filled in when CDBANK is set, before the row is posted.
    EXPECT_EQ(form.AccountQ->FieldByName(QStringLiteral("BIK"))->AsString(), QStringLiteral("044030790"));
    EXPECT_EQ(form.AccountQ->FieldByName(QStringLiteral("BANK"))->AsString(), QStringLiteral("ПАО «Невский банк»"));
    EXPECT_FALSE(form.AccountQ->FieldByName(QStringLiteral("CITY"))->AsString().isEmpty());
    form.AccountQ->Post();
    EXPECT_EQ(answerer.messageTexts(), QStringList{QStringLiteral("Внимание. Длина счета равна 19")});
    form.SaveBtnClick();
    EXPECT_EQ(count(QStringLiteral("select count(*) from ACCOUNT where CDCLIENT = 4003 and ACCOUNT = "
                                   "'4070281000000000123' and CDBANK = 3")),
              1);
}

// The keys 4001 and 4002 in the account queries are two accounts, both belonging to client 4001.
// The first step makes sure that at least one document names the account that is about to
// disappear.
TEST_F(ClientCardTest, MergingAccountsMovesTheDocumentsAndEndsMergeMode)
{
    asOwner(QStringLiteral("update DOCUMREF set CDACCOUNTCLIENT = 4002 where CDDOCUM = (select min(CDDOCUM) from "
                           "DOCUMREF)"));
    // The demo's own documents may name either account already.
    const int named = count(QStringLiteral("select count(*) from DOCUMREF where CDACCOUNTCLIENT in (4001, 4002)"));
    TClientONewForm &form = open(4001);
    // The current row at the moment merge mode starts is the account to be removed; the row chosen
    // next is the one that stays.
    ASSERT_TRUE(form.AccountQ->Locate(QStringLiteral("CDACCOUNT"), 4002));
    form.UnionAccountsClick();
    EXPECT_TRUE(form.MergeMode());
    EXPECT_EQ(form.UnionAccountsMI->text(), QStringLiteral("Отменить объединение"));
    EXPECT_EQ(answerer.messageTexts().last(),
              QStringLiteral("Двойным щелчком мыши выберите счёт, с которым необходимо объединить счёт "
                             "\"АО «Тверской банк»\""));
    ASSERT_TRUE(form.AccountQ->Locate(QStringLiteral("CDACCOUNT"), 4001));
    answerer.answer(ui::Button::Yes);
    // Stands in for the double click that the message asks for. In merge mode it takes the current
    // row as the target and asks for confirmation, so the reply is queued first.
    form.AccountChosen();
    const QStringList texts = answerer.messageTexts();
    // The confirmation is the last message but one, as the report of success follows it.
    EXPECT_EQ(texts.at(texts.size() - 2),
              QStringLiteral("Действительно объединить \"АО «Тверской банк»\" и \"ПАО «Первый банк»\" (счет \"АО "
                             "«Тверской банк»\" будет удален из базы счетов) ?"));
    EXPECT_EQ(texts.last(), QStringLiteral("Объединение счетов успешно проведено"));
    EXPECT_FALSE(form.MergeMode());
    EXPECT_EQ(form.UnionAccountsMI->text(), QStringLiteral("Объединить с ..."));
    EXPECT_EQ(count(QStringLiteral("select count(*) from ACCOUNT where CDACCOUNT = 4002")), 0);
    // Documents that named either account now all name 4001, so their number equals the earlier
    // count for both together.
    EXPECT_EQ(count(QStringLiteral("select count(*) from DOCUMREF where CDACCOUNTCLIENT = 4001")), named);
    EXPECT_EQ(form.AccountQ->FieldByName(QStringLiteral("CDACCOUNT"))->AsInteger(), 4001);
}

// Checks the rule in the database procedure itself, without the form: accounts 4001 and 4003 have
// different owners, and an account cannot be merged with itself.
TEST_F(ClientCardTest, AccountsOfTwoClientsOrOneTwiceAreNotMerged)
{
    for (const QString &sql : {QStringLiteral("execute procedure UNION_ACCOUNTS(4001, 4003)"),
                               QStringLiteral("execute procedure UNION_ACCOUNTS(4001, 4001)")}) {
        // Each call gets its own transaction, which ends without a commit at the close of the
        // pass, so one failure does not carry over to the next.
        data::Transaction tr(db());
        data::Query q(db());
        q.setSQL(sql);
        EXPECT_THROW(q.ExecSQL(), std::exception) << sql.toStdString();
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from ACCOUNT where CDACCOUNT in (4001, 4003)")), 2);
}

// OPTIONS starts at 2, binary 10. Setting the flag gives 3, binary 11, and clearing it gives 2
// again, so the neighbouring bit survives both changes.
TEST_F(ClientCardTest, HiddenFlagTogglesBitZeroOfOptions)
{
    TClientONewForm &form = open(1010);
    ASSERT_TRUE(form.ClientsRestQ->Locate(QStringLiteral("CDCLIENTSREST"), 2));
    set(*form.ClientsRestQ, "OPTIONS", 2);
    set(*form.ClientsRestQ, "FLUNVISIBLE", 1);
    EXPECT_EQ(form.ClientsRestQ->FieldByName(QStringLiteral("OPTIONS"))->AsInteger(), 3);
    set(*form.ClientsRestQ, "FLUNVISIBLE", 0);
    EXPECT_EQ(form.ClientsRestQ->FieldByName(QStringLiteral("OPTIONS"))->AsInteger(), 2);
    form.SaveBtnClick();
    EXPECT_EQ(count(QStringLiteral("select OPTIONS from CLIENTSRESTLIST where CDCLIENTSREST = 2")), 2);
}

TEST_F(ClientCardTest, AFailingStockOrderInsertWritesNothingAndKeepsTheEdits)
{
    TClientONewForm &form = open(1010);
    set(*form.CardQ, "PHONE", QStringLiteral("+7 000"));
    form.ClientsRestQ->Append();
    set(*form.ClientsRestQ, "CDCLIENTREST", 999999); // no such client
    // Post succeeds even with a client that does not exist, since the row is still held in the
    // query. The database first sees it in Save, which is where the error appears.
    form.ClientsRestQ->Post();
    EXPECT_THROW(form.Save(), std::exception);
    // The phone was valid but is not stored either: the card and its stock rows are written
    // together or not at all.
    EXPECT_NE(text(QStringLiteral("select PHONE from CLIENTDETAILREF where CDCLIENT = 1010")),
              QStringLiteral("+7 000"));
    EXPECT_EQ(form.CardQ->FieldByName(QStringLiteral("PHONE"))->AsString(), QStringLiteral("+7 000"));
    // The failed save must not discard the pending row, or the user would have to enter it again.
    EXPECT_TRUE(form.ClientsRestQ->HasChanges());
    EXPECT_TRUE(form.IsModified());
    EXPECT_EQ(count(QStringLiteral("select count(*) from CLIENTSRESTLIST where CDCLIENTSELF = 1010")), 3);
}

TEST_F(ClientCardTest, AutoNumbersAreAddedEditedAndDeletedByYear)
{
    TClientONewForm &form = open(1010);
    const QString year = QString::number(QDate::currentDate().year());
    // The demo numbers some of the firm's document types this year already.
    const int demoRows =
        count(QStringLiteral("select count(*) from DOCUM_AUTONUMBERS where CDCLIENT = 1010 and START_YEAR = ") + year);
    // The steps below edit and delete the firm's row for document type 1, so the test needs the
    // demo's rows to be there.
    ASSERT_GE(demoRows, 2);
    EXPECT_EQ(form.AutoNumQ->RecordCount(), demoRows);
    // Replaces the dialog. Adding comes with choose set and receives type 5 and number 7; editing
    // keeps its type and receives number 50.
    masterdata::setAutoNumberEditor([](int &type, int &number, const QString &, bool choose, QString &lit) {
        if (choose)
            type = 5;
        // Checks the incoming values in both modes. When adding, type has just become 5 and number
        // is still 0, so both sides are true; when editing type 1, both are false.
        EXPECT_EQ(choose, type == 5 && number == 0);
        number = choose ? 7 : 50;
        lit = QStringLiteral("ПП");
        return true;
    });
    form.AutoNumAdd();
    EXPECT_EQ(form.AutoNumQ->FieldByName(QStringLiteral("CDSIGNDOCUM"))->AsInteger(), 5);
    // The row is in the table without SaveBtnClick, so numbering rows do not wait for the card's
    // save.
    EXPECT_EQ(count(QStringLiteral("select NUMBER from DOCUM_AUTONUMBERS where CDCLIENT = 1010 and CDSIGNDOCUM = 5 "
                                   "and START_YEAR = ")
                    + year),
              7);
    ASSERT_TRUE(form.AutoNumQ->Locate(QStringLiteral("CDSIGNDOCUM"), 1));
    form.AutoNumEdit();
    EXPECT_EQ(form.AutoNumQ->FieldByName(QStringLiteral("CDSIGNDOCUM"))->AsInteger(), 1);
    EXPECT_EQ(form.AutoNumQ->FieldByName(QStringLiteral("NUMBER"))->AsInteger(), 50);
    // Deletes the current row, type 1. One row was added and one removed, so the count is back at
    // demoRows although the rows differ.
    form.AutoNumDelete();
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from DOCUM_AUTONUMBERS where CDCLIENT = 1010 and START_YEAR = ") + year),
        demoRows);
    // Changing the year reloads the list, and the demo has no rows of this firm for the year
    // before.
    form.YearE->setValue(QDate::currentDate().year() - 1);
    EXPECT_TRUE(form.AutoNumQ->IsEmpty());
}

// The dialog is used without being shown. OkClick returns whether the input was accepted: a
// missing type is refused first, then "12x", which is not a number throughout. With the choose
// flag off, as for an existing row, the type button is disabled.
TEST_F(ClientCardTest, AutoNumberDialogRefusesWithoutTypeOrWithANonNumber)
{
    masterdata::TAutoNumEditForm dialog;
    dialog.setValues(0, 0, QString(), true, QString());
    EXPECT_FALSE(dialog.OkClick());
    dialog.setType(2, QStringLiteral("Расходная накладная"));
    dialog.NumberE->setText(QStringLiteral("12x"));
    EXPECT_FALSE(dialog.OkClick());
    dialog.NumberE->setText(QStringLiteral("12"));
    dialog.LitE->setText(QStringLiteral("Р-"));
    EXPECT_TRUE(dialog.OkClick());
    EXPECT_EQ(dialog.Number(), 12);
    EXPECT_EQ(dialog.cdSignDocum(), 2);
    dialog.setValues(1, 5, QStringLiteral("Приходная накладная"), false, QString());
    EXPECT_FALSE(dialog.TypeBtn->isEnabled());
}

TEST_F(ClientCardTest, ANewInvoiceTakesTheFirmsNextNumberAndARolledBackOneLeavesTheCounter)
{
    // Leaves DOCNUMBER out of the insert, so any number found later was given by the database.
    const auto insert = [this](int key, int firm) {
        data::Query q(db());
        q.setSQL(QStringLiteral("insert into DOCUMREF (CDDOCUM, CDSIGNDOCUM, DOCDATE, CDCLIENTSELF, CDCLIENT) values "
                                "(:K, 2, 'NOW', :F, 4001)"));
        q.ParamByName(QStringLiteral("K")).setAsInteger(key);
        q.ParamByName(QStringLiteral("F")).setAsInteger(firm);
        q.ExecSQL();
    };
    const QString year = QString::number(QDate::currentDate().year());
    const QString counter =
        QStringLiteral("select NUMBER from DOCUM_AUTONUMBERS where CDCLIENT = 1010 and CDSIGNDOCUM = 2 "
                       "and START_YEAR = ")
        + year;
    // Reads the last number given out, not a number of rows. If it is 12, the first invoice below
    // gets 13 and the second 14.
    const int last = count(counter);
    // The demo's counter stands after every demo document's number.
    EXPECT_EQ(
        count(
            QStringLiteral("select count(*) from DOCUMREF where CDSIGNDOCUM = 2 and DOCNUMBER = 'Р-%1'").arg(last + 1)),
        0);
    {
        data::Transaction tr(db());
        insert(990001, 1010);
        tr.commit();
    }
    EXPECT_EQ(text(QStringLiteral("select DOCNUMBER from DOCUMREF where CDDOCUM = 990001")),
              QStringLiteral("Р-%1").arg(last + 1));
    {
        data::Transaction tr(db());
        insert(990002, 1020); // a subdivision numbers by its firm
        // Read inside the open transaction, where the number is already assigned but not yet
        // committed.
        EXPECT_EQ(text(QStringLiteral("select DOCNUMBER from DOCUMREF where CDDOCUM = 990002")),
                  QStringLiteral("Р-%1").arg(last + 2));
    }
    // The second transaction ended without a commit, so its step of the counter is undone along
    // with the invoice and the number can be given out again.
    EXPECT_EQ(count(counter), last + 1);
    data::Transaction tr(db());
    insert(990003, 1011); // no row for this firm: no number
    // Uses selectOne because text() would turn a NULL into an empty string and hide the
    // difference.
    EXPECT_TRUE(selectOne(QStringLiteral("select DOCNUMBER from DOCUMREF where CDDOCUM = 990003")).isNull());
}

TEST_F(ClientCardTest, TheDocumentHeaderGivesTheCardsDetailColumns)
{
    // Not committed, so the invoice made for this test disappears with the transaction.
    data::Transaction tr(db());
    data::Query insert(db());
    // The firm sells to itself, so both sides read the demo's complete card.
    insert.setSQL(QStringLiteral("insert into DOCUMREF (CDDOCUM, CDSIGNDOCUM, DOCDATE, DOCNUMBER, CDCLIENTSELF, "
                                 "CDCLIENT) values (990010, 2, 'NOW', 'ГД-1', 1010, 1010)"));
    insert.ExecSQL();
    data::Query header(db());
    header.setSQL(QStringLiteral("select * from GET_DOCUM(990010)"));
    header.Open();
    // Columns ending in SELF describe the selling side and their plain counterparts the buyer.
    // With 1010 on both sides, OKONHSELF and OKONH must agree.
    const struct
    {
        const char *column;
        const char *value;
    } cases[] = {
        {"OKONHSELF", "71100"},
        {"OKPOSELF", "12345678"},
        {"MAINACCOUNTERFIO", "Счётова Г. В."},
        {"OKONH", "71100"},
        {"MASTERINN", "770100201120"},
        {"CDSALER", "1010"},
        {"AUTOPRICEFACTOR", "5"},
        {"COMMENT_BIG", "Основная торговая фирма группы. Склады: «Центральный», «Южный»; магазин «На Садовой»."},
        {"OPT_LIC_NUMBER", "ОП-77-0001"},
        {"ROZN_LIC_WHODISTR", "Департамент торговли г. Москвы"},
        {"AKC_LIC_SER", "АС"},
        {"AKC_LIC_WHODISTR", "Управление ФНС по г. Москве"}};
    // Values are trimmed, so padding at the end of a column does not count as a difference.
    for (const auto &c : cases)
        EXPECT_EQ(header.FieldByName(QLatin1String(c.column))->AsString().trimmed(), QString::fromUtf8(c.value))
            << c.column;
    // Just the beginning is compared, so a time printed after the date does not matter.
    EXPECT_TRUE(header.FieldByName(QStringLiteral("AKC_LIC_DATE"))->AsString().startsWith(QStringLiteral("01.03.2027")))
        << header.FieldByName(QStringLiteral("AKC_LIC_DATE"))->AsString().toStdString();
}

TEST_F(ClientCardTest, MembershipsBothWaysWithTheirRelations)
{
    TClientONewForm &form = open(4008);
    ASSERT_EQ(form.ClientlistInSelfQ->RecordCount(), 1);
    EXPECT_EQ(form.ClientlistInSelfQ->FieldByName(QStringLiteral("CLIENT"))->AsString(),
              QStringLiteral("ООО «Магазин у дома»"));
    EXPECT_EQ(form.ClientListRelationInSelfQ->FieldByName(QStringLiteral("RELATION"))->AsString(),
              QStringLiteral("Франчайзи"));
    // The membership is saved before its relation is added, because the relation row refers to the
    // key of the membership, which is read back from the table after the first save.
    form.ClientlistSelfToQ->Append();
    set(*form.ClientlistSelfToQ, "CDCLIENT1", 4010);
    form.ClientlistSelfToQ->Post();
    form.SaveBtnClick();
    const int list = count(QStringLiteral("select CDCLIENTLIST from CLIENTLIST where CDCLIENT1 = 4010 and CDCLIENT2 = "
                                          "4008"));
    ASSERT_GT(list, 0);
    // Makes the new membership the current row, so that the relation appended next belongs to it.
    ASSERT_TRUE(form.ClientlistSelfToQ->Locate(QStringLiteral("CDCLIENTLIST"), list));
    form.ClientListRelationSelfToQ->Append();
    set(*form.ClientListRelationSelfToQ, "CDRELATION", 10);
    form.ClientListRelationSelfToQ->Post();
    form.SaveBtnClick();
    EXPECT_EQ(count(QStringLiteral("select count(*) from CLIENTLISTRELATION where CDCLIENTLIST = %1 and CDRELATION "
                                   "= 10")
                        .arg(list)),
              1);
    m_view.reset();
    // Looks at the same row from the other side: 4010 was added from the card of 4008 and now
    // lists 4008 among its own memberships.
    TClientONewForm &other = open(4010);
    EXPECT_EQ(other.ClientlistInSelfQ->FieldByName(QStringLiteral("CDCLIENT2"))->AsInteger(), 4008);
}

TEST_F(ClientCardTest, APhotoIsStoredAndAFileThatIsNoPictureIsRefused)
{
    QTemporaryDir dir;
    const QString bmp = dir.filePath(QStringLiteral("photo.bmp"));
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(bmp, "BMP"));
    // The text file also has the bmp extension, so it can be told from a picture by its content
    // alone.
    const QString textFile = dir.filePath(QStringLiteral("note.bmp"));
    QFile f(textFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    TClientONewForm &form = open(4005);
    // The photo is read back from the table straight away, without a save of the card.
    form.LoadPhoto(bmp);
    const QByteArray stored =
        selectOne(QStringLiteral("select PHOTO from CLIENTDETAILREF where CDCLIENT = 4005")).toByteArray();
    EXPECT_FALSE(QImage::fromData(stored).isNull());
    // Written out in full instead of EXPECT_THROW because the text of the exception is checked as
    // well.
    try {
        form.LoadPhoto(textFile);
        ADD_FAILURE() << "a text file was taken";
    } catch (const std::exception &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Файл не является рисунком: note.bmp"));
    }
    // A refused file must leave the photo stored before it unchanged, byte for byte.
    EXPECT_EQ(selectOne(QStringLiteral("select PHOTO from CLIENTDETAILREF where CDCLIENT = 4005")).toByteArray(),
              stored);
}

TEST_F(ClientCardTest, TheEntryPointOpensTheCardOfAClient)
{
    // Opens the card by its registered name, with the key as the first argument. The view is
    // local, so it is gone before TearDown logs out.
    views::ViewPtr<views::TView> view =
        views::TEntryPoints::instance().MakeView(QStringLiteral("TClientONew.Create"), {4001, 0});
    ASSERT_TRUE(view->CreateForm(false));
    auto *form = dynamic_cast<TClientONewForm *>(view->Form());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Клиент: ООО «Торговый дом Волга»"));
    EXPECT_EQ(form->AccountQ->FieldByName(QStringLiteral("CDACCOUNTSIGN"))->AsInteger(), 1);
}

} // namespace

namespace {

// The vehicle list shown modally and not yet answered; null when none.
views::TKivSQLListForm *shownAutoList()
{
    // The caller gets no pointer to the list while it is open, so the test looks for it among the
    // application's top-level windows.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *form = dynamic_cast<views::TKivSQLListForm *>(w);
            form && form->isVisible() && form->Modal() && form->ModalResult() == 0)
            return form;
    return nullptr;
}

TEST_F(ClientCardTest, AVehicleIsChosenThroughSelectClientAuto)
{
    asOwner(QStringLiteral("insert into AUTOLIST (CDAUTOLIST, CDCLIENT, STATENUMBER, MARKMODEL, PRICE, DRIVER) values "
                           "(50, 4011, 'Е777КХ77', 'ЗИЛ-130', 2500.5, 'Белов К. С.')"));
    int rows = 0;
    // Looks for the list and, if it is not up yet, tries again after 10 ms. Starting at 300 tries,
    // it waits about three seconds before failing.
    const std::function<void(int)> choose = [&](int tries) {
        views::TKivSQLListForm *list = shownAutoList();
        if (!list && tries > 0) {
            // tries is captured by value because this call has returned by the time the timer
            // fires. The rest is captured by reference and lives in the test body, which is still
            // waiting in Invoke.
            QTimer::singleShot(10, [&, tries] { choose(tries - 1); });
            return;
        }
        ASSERT_NE(list, nullptr);
        // Counted here, while the list is open, and compared after the call has returned.
        rows = list->ListQ->RecordCount();
        ASSERT_TRUE(list->ListQ->Locate(QStringLiteral("CDAUTOLIST"), 50));
        list->SelectMIClick();
    };
    // Must be scheduled before Invoke, which does not return until the list is answered; the timer
    // fires in the event loop of the modal list.
    QTimer::singleShot(0, [&] { choose(300); });
    const QVariantMap chosen =
        views::TEntryPoints::instance().Invoke(QStringLiteral("SelectClientAuto"), {4011}).toMap();
    // The vehicle inserted above and two from the demo data for client 4011.
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(chosen.value(QStringLiteral("MarkModel")).toString(), QStringLiteral("ЗИЛ-130"));
    EXPECT_EQ(chosen.value(QStringLiteral("StateNumber")).toString(), QStringLiteral("Е777КХ77"));
    EXPECT_EQ(chosen.value(QStringLiteral("Driver")).toString(), QStringLiteral("Белов К. С."));
    EXPECT_DOUBLE_EQ(chosen.value(QStringLiteral("Price")).toDouble(), 2500.5);
}

} // namespace
