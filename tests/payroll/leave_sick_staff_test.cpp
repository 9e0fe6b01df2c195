/*
 * Drives the leave, sick-list and staff-schedule cards on a demo database, then checks what the
 * pay calculation makes of such absences. In the first half a card is opened through the document
 * factory and edited mostly through its dataset fields, so the form's own reactions run; SQL run
 * as owner prepares rows, and queries read back what a save wrote. The working dates and firm are
 * shared state in shell::StoreVars and must be set before a card opens. The second half uses no
 * forms: it writes documents straight into the tables, runs the calculation and compares amounts
 * by kind-of-pay code.
 */
#include "controls/db_edit.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/ob_context.h"
#include "desk/report_menus.h"
#include "payroll/leave_card.h"
#include "payroll/sick_list_card.h"
#include "payroll/staff_list_card.h"
#include "platform/data/field.h"
#include "platform/rtl/date_time.h"
#include "reports/menu_generator.h"
#include "shell/services/store_vars.h"
#include "tests/payroll/pay_calc_fixture.h"
#include "tests/payroll/payroll_fixture.h"
#include "tests/support/scripted_answerer.h"
#include "views/catalogue/ref_module.h"
#include "views/document_factory.h"
#include "views/document_list.h"
#include "views/entry_points.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using payroll::TPayLeaveForm;
using payroll::TPaySickListForm;
using payroll::TStaffListForm;

// The leave, certificate and staff schedule cards on the demo database,
// working in ООО «Ромашка» in March 2009, a month of its own.
class AbsenceCardsTest : public payrolltest::PayrollTest
{
protected:
    // Keys of the two PeriodRef rows that SetUp inserts. Tests compare a card's CDPERIOD with them
    // and write them into documents of their own.
    static constexpr int kMarch2009 = 20090;
    static constexpr int kApril2009 = 20091;

    void SetUp() override
    {
        // The base fixture comes first: the inserts below already go through its asOwner().
        PayrollTest::SetUp();
        m_catalogue = std::make_unique<views::TRefModule>();
        asOwner(QStringLiteral("insert into PeriodRef (cdPeriod, FromDate, ToDate, Name) values "
                               "(%1, '2009-03-01', '2009-03-31', 'Март 2009')")
                    .arg(kMarch2009));
        asOwner(QStringLiteral("insert into PeriodRef (cdPeriod, FromDate, ToDate, Name) values "
                               "(%1, '2009-04-01', '2009-04-30', 'Апрель 2009')")
                    .arg(kApril2009));
        // A new card takes its firm from here, and these values outlive a card, so each test
        // starts from the same March range and firm 1010 whatever the one before it chose.
        shell::StoreVars->SetStartDate(QStringLiteral("01.03.2009"));
        shell::StoreVars->SetStopDate(QStringLiteral("31.03.2009"));
        shell::StoreVars->SetcdClientSelf(1010);
    }

    void TearDown() override
    {
        // The journal is released first, then the forms still open, and the events they leave
        // behind are handled while the registrations below still stand.
        m_journal.reset();
        for (views::TViewForm *form : viewstest::openForms())
            delete form;
        viewstest::processEvents();
        // The three card types are unregistered once their forms are gone, and the catalogue is
        // dropped before the base fixture takes its own state down.
        payroll::UnregisterPayLeave();
        payroll::UnregisterPaySickList();
        payroll::UnregisterStaffList();
        m_catalogue.reset();
        PayrollTest::TearDown();
    }

    // Finds a card by its form class, as showing a document returns no form to the test. With two
    // cards of one class open it gives the first in the list, so tests close one before opening
    // the next. The result is null when there is none; the caller does not own it, closeAll() or
    // TearDown deletes it.
    template <class Form>
    static Form *card()
    {
        for (views::TViewForm *form : viewstest::openForms())
            if (auto *c = qobject_cast<Form *>(form))
                return c;
        return nullptr;
    }

    // Opens a document the way the program does, through the factory and Show(), and returns its
    // form. Key -1 asks for a new document, a positive one for a stored document. A journalKind of
    // 0 or more also gives the document an owner list. Null means that the factory made nothing or
    // that no form of the class Form is open, so callers assert on the result.
    template <class Form>
    Form *open(int type, int key, int journalKind = -1)
    {
        views::ViewPtr<views::TDocument> doc = views::DocumentFactory().CreateDocument(type, 0, key);
        if (!doc)
            return nullptr;
        if (journalKind >= 0) {
            // The document gets a bare pointer, so the fixture keeps the list alive. The next
            // open() with a journal replaces it, one more reason to close the earlier card first.
            m_journal = views::TView::make<views::TDocumentList>(QString(), type);
            doc->setOwnerList(m_journal.get());
        }
        // Ownership passes to the view here and doc is empty afterwards; from now on the test
        // reaches the card through its form.
        views::TView::Show(std::move(doc));
        viewstest::processEvents();
        return card<Form>();
    }

    // Deletes the forms outright instead of closing them, so edits left unsaved by a test raise no
    // question. The journal is left in place.
    static void closeAll()
    {
        for (views::TViewForm *form : viewstest::openForms())
            delete form;
        viewstest::processEvents();
    }

    // Reaches a column of a card's query by name. The result is dereferenced unchecked, so the
    // name must be one the query has. Setting a value through the reference is how the tests play
    // the user's input.
    static data::Field &F(controls::TKivQuery *q, const char *name) { return *q->FieldByName(QLatin1String(name)); }

    int rows(const QString &sql) { return count(sql); }

    // Held for the whole test, since cards may be opened at any point of it.
    std::unique_ptr<views::TRefModule> m_catalogue;
    // Owner list of the card last opened with a journal; empty when open() was called without one.
    views::ViewPtr<views::TDocumentList> m_journal;
};

// Each of the demo's payroll firms has its kinds of leave and sick pay: a
// new card of ООО «Василёк» is not left without them.
TEST_F(AbsenceCardsTest, ANewLeaveTakesItsKindsFromBothJournalsAndItsPayPeriodFromItsDate)
{
    // Both firms are expected to give the same codes, so a firm left without its settings fails
    // under its own number, which is streamed into the message.
    for (int firm : {1010, 1011}) {
        shell::StoreVars->SetcdClientSelf(firm);
        for (int kind : {0, 1}) {
            TPayLeaveForm *c = open<TPayLeaveForm>(125, -1, kind);
            ASSERT_TRUE(c) << firm << "/" << kind;
            EXPECT_EQ(F(c->CardQ, "CDCLIENTSELF").AsInteger(), firm) << kind;
            // A leave keeps its main kind of pay in the header's CDRENDER, while the kinds for the
            // next month and for the additional days sit in its own row: 301, 302 and 303.
            EXPECT_EQ(F(c->CardQ, "CDRENDER").AsInteger(), 301) << firm;
            EXPECT_EQ(F(c->ListQ, "CDKINDOFPAY_NEXT").AsInteger(), 302) << firm;
            EXPECT_EQ(F(c->ListQ, "CDKINDOFPAY_OVERNORM").AsInteger(), 303) << firm;
            EXPECT_EQ(F(c->ListQ, "CDPAYDAYSIGN").AsInteger(), 4);
            // With no employee chosen yet the name reads "Нет" and is not empty.
            EXPECT_EQ(F(c->CardQ, "CLIENT").AsString(), QStringLiteral("Нет"));
            EXPECT_EQ(F(c->CardQ, "CDPERIOD").AsInteger(), kMarch2009);
            closeAll();
        }
        TPaySickListForm *sick = open<TPaySickListForm>(126, -1, 0);
        ASSERT_TRUE(sick) << firm;
        // A certificate splits the same way: the main kind 401 in the header, and 402, 403 and 404
        // for the previous month, the next month and the days paid from profit in its row.
        EXPECT_EQ(F(sick->CardQ, "CDRENDER").AsInteger(), 401) << firm;
        EXPECT_EQ(F(sick->ListQ, "CDKINDOFPAY_PREV").AsInteger(), 402) << firm;
        EXPECT_EQ(F(sick->ListQ, "CDKINDOFPAY_NEXT").AsInteger(), 403) << firm;
        EXPECT_EQ(F(sick->ListQ, "CDKINDOFPAY_PROFIT").AsInteger(), 404) << firm;
        closeAll();
    }
}

// The cards are named by their forms, not by their document types' names
// ("Приказ об отпуске"), new or stored.
TEST_F(AbsenceCardsTest, TheCardsKeepTheirOwnCaptions)
{
    for (int key : {-1, 89001}) {
        TPayLeaveForm *leave = open<TPayLeaveForm>(125, key, 0);
        ASSERT_TRUE(leave) << key;
        EXPECT_EQ(leave->windowTitle(), QStringLiteral("Отпуск сотрудника")) << key;
        closeAll();
    }
    for (int key : {-1, 89003}) {
        TPaySickListForm *sick = open<TPaySickListForm>(126, key, 0);
        ASSERT_TRUE(sick) << key;
        EXPECT_EQ(sick->windowTitle(), QStringLiteral("Больничный лист")) << key;
        closeAll();
    }
}

// The demo catalogue's cost postings load is one of the reports every
// document card gets; it acts on a document's postings, which a leave or a
// certificate does not have. An accrual document's card keeps it, and the
// absence cards keep their own groups' reports.
TEST_F(AbsenceCardsTest, TheAbsenceCardsOfferNoCostPostingsLoad)
{
    // The generator is given this directory's path, so the catalogue is withdrawn at the end of
    // the test, while the directory still exists.
    QTemporaryDir cache;
    shell::RegisterReportMenuCalls();
    shell::RegisterReportCatalogue(std::make_unique<reports::TMenuGenerator>(cache.path()));
    const auto items = [](QWidget *menu) {
        QStringList texts;
        // A std::function, because the lambda has to call itself by name. It adds a submenu's
        // title first and then its items, so the flat list finds a report at whatever depth it
        // hangs.
        const std::function<void(const QList<QAction *> &)> walk = [&](const QList<QAction *> &actions) {
            for (QAction *a : actions) {
                texts << a->text();
                if (a->menu())
                    walk(a->menu()->actions());
            }
        };
        walk(menu->actions());
        return texts;
    };
    const QString load = QStringLiteral("Загрузка проводок по затратам");
    const struct
    {
        int type;
        bool offersLoad;
        // Null where the card's own report group is not checked.
        const char *own;
    } cases[] = {
        {125, false, "Отпуск сотрудника"},
        {126, false, "Больничный лист"},
        {1004, true, nullptr},
    };
    for (const auto &c : cases) {
        // The base type is enough here, as the test needs just the menu bar; the branches differ
        // because card() looks a form up by its exact class.
        views::TViewForm *form = nullptr;
        if (c.type == 125)
            form = open<TPayLeaveForm>(c.type, -1, 0);
        else if (c.type == 126)
            form = open<TPaySickListForm>(c.type, -1, 0);
        else
            form = open<payroll::TPayCardForm>(c.type, -1, 0);
        ASSERT_TRUE(form) << c.type;
        const QStringList texts = items(form->menuBar());
        // contains() compares whole texts, so a longer title that includes this one does not
        // count. The joined list shows the full menu on a failure.
        EXPECT_EQ(texts.contains(load), c.offersLoad) << c.type << ": " << texts.join(QLatin1Char('|')).toStdString();
        if (c.own) {
            EXPECT_TRUE(texts.contains(QString::fromUtf8(c.own))) << c.type;
        }
        closeAll();
    }
    // The catalogue and the entry point table are shared by the whole program and TearDown does
    // not touch them, so the test takes back its registrations by hand; otherwise later cards
    // would open with these report menus.
    shell::RegisterReportCatalogue(nullptr);
    for (const char *call :
         {"TMenuGenerator.BuildReportMenu", "TMenuGenerator.PrintTemplate", "TMenuGenerator.RemoveReportItems"})
        views::TEntryPoints::instance().Unregister(QLatin1String(call));
}

// A card just opened, new or stored, or just saved, has nothing of the
// user's to save: closing it asks nothing until something is typed.
TEST_F(AbsenceCardsTest, ACardJustOpenedOrSavedClosesWithoutAQuestion)
{
    ui::ScriptedAnswerer answerer;
    ui::DialogService::instance().setAnswerer(&answerer);
    const struct
    {
        int type;
        int key;
    } cases[] = {{125, -1}, {125, 89002}, {126, -1}, {126, 89003}};
    for (const auto &c : cases) {
        payroll::TAbsenceCardForm *card =
            c.type == 125 ? static_cast<payroll::TAbsenceCardForm *>(open<TPayLeaveForm>(c.type, c.key, 0))
                          : open<TPaySickListForm>(c.type, c.key, 0);
        ASSERT_TRUE(card) << c.type << "/" << c.key;
        const std::string label = std::to_string(c.type) + "/" + std::to_string(c.key);
        payrolltest::expectNothingToSaveUntilTyped(*card, answerer, "COMMENT", QStringLiteral("Приказ 9"), label);
        // Counted after the helper, which types into the card and may have been asked about it.
        // From here on the number must not grow.
        const qsizetype asked = answerer.messageTexts().size();
        // A new card has no employee and its save would be refused, so its typed comment is
        // dropped with Cancel; the stored ones can really be saved.
        if (c.key > 0) {
            // Saved, it is as stored again.
            card->SaveMIClick();
            EXPECT_FALSE(card->SaveBtn->isEnabled()) << label;
            EXPECT_TRUE(card->CanClose()) << label;
            EXPECT_EQ(answerer.messageTexts().size(), asked) << label;
        } else {
            card->CardQ->Cancel();
        }
        closeAll();
    }
}

// Writing FL_COMPENSATION into a row under edit makes the form rewrite the kinds of pay, the
// caption and the visible fields. Type 1 puts 304 in all three kinds, while type 0 gives 301, 302
// and 303. Loading a stored row with the same value must change the caption and leave the kinds
// alone.
TEST_F(AbsenceCardsTest, TheCalculationTypeResetsTheKindsOnlyWhileTheRowIsEdited)
{
    TPayLeaveForm *c = open<TPayLeaveForm>(125, -1, 0);
    ASSERT_TRUE(c);
    // Type 0 comes last, so the card has to restore 301, 302 and 303 after 305; placed first it
    // would pass by merely keeping what a new card starts with.
    const struct
    {
        int type;
        int kind;
        bool additional;
        const char *caption;
    } cases[] = {{1, 304, false, "Последний рабочий день"},
                 {2, 305, true, "Дата приказа о компенсации"},
                 {0, 301, true, "Период отпуска"}};
    // Given before the loop so that type 1, the first case, has additional days to clear.
    F(c->ListQ, "ADDRELAX").setAsInteger(5);
    for (const auto &k : cases) {
        F(c->ListQ, "FL_COMPENSATION").setAsInteger(k.type);
        EXPECT_EQ(F(c->CardQ, "CDRENDER").AsInteger(), k.kind) << k.type;
        EXPECT_EQ(F(c->ListQ, "CDKINDOFPAY_NEXT").AsInteger(), k.type == 0 ? 302 : k.kind);
        EXPECT_EQ(F(c->ListQ, "CDKINDOFPAY_OVERNORM").AsInteger(), k.type == 0 ? 303 : k.kind);
        // isHidden() tells whether the widget itself was hidden, whatever its parents' state, so
        // the check does not depend on the form being on screen.
        EXPECT_EQ(c->AddVacDaysE->isHidden(), !k.additional);
        EXPECT_EQ(c->RelaxPeriodGB->title(), QString::fromUtf8(k.caption));
        if (k.type == 1) {
            EXPECT_TRUE(F(c->ListQ, "ADDRELAX").IsNull());
        }
    }

    // A stored leave of type 2 whose kinds differ from the settings keeps
    // them on opening.
    asOwner(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, cdSignState, DocDate, cdClientSelf, cdClient, "
                           "cdPeriod, cdRender) values (89501, 125, 171, '2009-03-10', 1010, 1102, %1, 7730)")
                .arg(kMarch2009));
    // The kinds 7730 differ from the 305 that choosing type 2 would set. If opening the card ran
    // the same reaction as an edit, the checks below would read 305.
    asOwner(QStringLiteral("insert into EmployeeRelax (cdEmployeeRelax, cdClient, cdClientSelf, cdDocum, cdPeriod, "
                           "MainRelax, RelaxDateStart, RelaxDateStop, FL_Compensation, cdKindOfPay_Next, "
                           "cdKindOfPay_OverNorm) values (89501, 1102, 1010, 89501, %1, 3, '2009-03-10', "
                           "'2009-03-12', 2, 7730, 7730)")
                .arg(kMarch2009));
    // The new card must go first, or card() could return it in place of the stored one.
    closeAll();
    c = open<TPayLeaveForm>(125, 89501);
    ASSERT_TRUE(c);
    EXPECT_EQ(F(c->CardQ, "CDRENDER").AsInteger(), 7730);
    EXPECT_EQ(F(c->ListQ, "CDKINDOFPAY_NEXT").AsInteger(), 7730);
    EXPECT_EQ(c->RelaxPeriodGB->title(), QStringLiteral("Дата приказа о компенсации"));
    // Opening must not count as a change: a disabled button shows that the card wrote nothing into
    // its own fields that would need saving.
    EXPECT_FALSE(c->SaveBtn->isEnabled());
}

// Takes one new leave through two refused saves, a successful one and a later save that has to
// rebuild a missing row. The same card is used throughout, so a refusal must leave it fit for
// correction and another save.
TEST_F(AbsenceCardsTest, ALeaveIsSavedWithItsMoveOrderRowAndNeverWithoutItsEmployee)
{
    TPayLeaveForm *c = open<TPayLeaveForm>(125, -1, 0);
    ASSERT_TRUE(c);
    F(c->ListQ, "RELAXDATESTART").setAsDateTime(rtl::toDate(QDate(2009, 3, 23)));
    F(c->ListQ, "RELAXDATESTOP").setAsDateTime(rtl::toDate(QDate(2009, 4, 5)));
    F(c->ListQ, "MAINRELAX").setAsInteger(14);
    // The header's date follows the first day of the leave; after the save the same 23 March is
    // looked for in DocumRef.
    EXPECT_EQ(rtl::dateOf(F(c->CardQ, "DOCDATE").AsDateTime()), QDate(2009, 3, 23));
    // No employee: refused, nothing written.
    EXPECT_THROW(c->Save(), std::exception);
    // Searched by start date and not by document key, so a row written under whatever key would be
    // found.
    EXPECT_EQ(rows(QStringLiteral("select * from EmployeeRelax where RelaxDateStart = '2009-03-23'")), 0);

    F(c->CardQ, "CDCLIENT").setAsInteger(1102);
    // A leave that ends before it starts is refused, naming its dates.
    F(c->ListQ, "RELAXDATESTOP").setAsDateTime(rtl::toDate(QDate(2009, 3, 1)));
    // The message is part of what is checked, hence a catch in place of EXPECT_THROW; ADD_FAILURE
    // covers the case where nothing is thrown.
    try {
        c->Save();
        ADD_FAILURE() << "a leave ending before it starts was saved";
    } catch (const std::exception &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("Отпуск кончается раньше, чем начинается: с 23.03.2009 по 01.03.2009"));
    }
    EXPECT_EQ(rows(QStringLiteral("select * from EmployeeRelax where RelaxDateStart = '2009-03-23'")), 0);
    // The refused save may have left the row either posted or still under edit. A field takes a
    // value only in an editing state, so the row is reopened when it is in Browse.
    if (c->ListQ->State() == data::DataSetState::Browse)
        c->ListQ->Edit();
    F(c->ListQ, "RELAXDATESTOP").setAsDateTime(rtl::toDate(QDate(2009, 4, 5)));
    // Saved through the menu item this time, so the action's connection is covered along with the
    // save itself.
    c->SaveMI->trigger();
    const int key = c->DocumentKey();
    ASSERT_GT(key, 0);
    // The test never sets this number, so the 3 has to be filled in on the way to the table.
    EXPECT_EQ(selectOne(QStringLiteral("select AvgPayMonthNum from EmployeeRelax where cdDocum = %1").arg(key)).toInt(),
              3);
    // The header's main kind of pay must reach the leave's own row as well; there it is called
    // cdKindOfPay.
    EXPECT_EQ(selectOne(QStringLiteral("select cdKindOfPay from EmployeeRelax where cdDocum = %1").arg(key)).toInt(),
              301);
    // The move order row ends with the last day of the leave, 5 April.
    EXPECT_EQ(
        rows(QStringLiteral("select * from MoveOrderRef where cdDocum = %1 and StopUnLoad = '2009-04-05'").arg(key)),
        1);
    EXPECT_EQ(rows(QStringLiteral("select * from DocumRef where cdDocum = %1 and DocDate = '2009-03-23'").arg(key)), 1);

    // A document that lost its MoveOrderRef row is saved again, the row made.
    asOwner(QStringLiteral("delete from MoveOrderRef where cdDocum = %1").arg(key));
    // The saved row is back in Browse and needs Edit() before a change. The change from 14 to 13
    // days gives the save something to write and later shows that the leave was updated together
    // with the row made anew.
    c->ListQ->Edit();
    F(c->ListQ, "MAINRELAX").setAsInteger(13);
    c->SaveBtnClick();
    EXPECT_EQ(rows(QStringLiteral("select * from MoveOrderRef where cdDocum = %1").arg(key)), 1);
    EXPECT_EQ(selectOne(QStringLiteral("select MainRelax from EmployeeRelax where cdDocum = %1").arg(key)).toInt(), 13);
}

// A leave order or a certificate deleted as the journals delete it takes its
// rows with it; the employee card's own rows (no document) stay.
TEST_F(AbsenceCardsTest, ADeletedLeaveOrCertificateTakesItsRowsWithIt)
{
    const QString ownRows = QStringLiteral("select * from EmployeeRelax where cdDocum = 0");
    const int own = rows(ownRows);
    const struct
    {
        int docum;
        const char *table;
    } cases[] = {{89002, "EmployeeRelax"}, {89003, "Employee_Sick_List"}};
    for (const auto &c : cases) {
        const QString itsRows =
            QStringLiteral("select * from %1 where cdDocum = %2").arg(QLatin1String(c.table)).arg(c.docum);
        // Without rows beforehand, the zero count after the deletion would prove nothing.
        ASSERT_GT(rows(itsRows), 0) << c.table;
        asOwner(QStringLiteral("execute procedure DocumDelete(%1)").arg(c.docum));
        EXPECT_EQ(rows(QStringLiteral("select * from DocumRef where cdDocum = %1").arg(c.docum)), 0) << c.table;
        EXPECT_EQ(rows(itsRows), 0) << c.table;
    }
    EXPECT_EQ(rows(ownRows), own);
}

// A personnel number typed into the employee's code and Enter finds the
// employee, as the choice through "…" does; a number nobody holds is not kept.
TEST_F(AbsenceCardsTest, APersonnelNumberTypedInTheCodeFindsTheEmployee)
{
    // The code and name are read from the database, so the test holds for whatever number the demo
    // gives employee 1102.
    const QString number = selectOne(QStringLiteral("select TabNom from EmployeeRef where cdClient = 1102")).toString();
    const QString name = selectOne(QStringLiteral("select Client from ClientRef where cdClient = 1102")).toString();
    ASSERT_FALSE(number.trimmed().isEmpty());
    const auto type = [](controls::TKivDBRefEdit *e, const QString &text) {
        // Typed as the user types: a read-only box takes nothing.
        e->keyEdit()->selectAll();
        QTest::keyClick(e->keyEdit(), Qt::Key_Backspace);
        QTest::keyClicks(e->keyEdit(), text);
        QTest::keyClick(e->keyEdit(), Qt::Key_Return);
    };
    for (int kind : {125, 126}) {
        payroll::TAbsenceCardForm *form =
            kind == 125 ? static_cast<payroll::TAbsenceCardForm *>(open<TPayLeaveForm>(kind, -1, 0))
                        : open<TPaySickListForm>(kind, -1, 0);
        ASSERT_TRUE(form) << kind;
        controls::TKivDBRefEdit *e = form->EmployeeE;
        controls::TKivQuery *card = form->CardQ;
        // toInt() drops blanks and leading zeros: a number stored as "0007" would be typed as "7".
        // The search must match it all the same, and the card must then show the stored form.
        type(e, QString::number(number.trimmed().toInt()));
        EXPECT_EQ(F(card, "CDCLIENT").AsInteger(), 1102) << kind;
        EXPECT_EQ(F(card, "TABNOM").AsString().trimmed(), number.trimmed()) << kind;
        EXPECT_EQ(e->textEdit()->text(), name) << kind;
        // A failed search brings back the previous employee; it neither clears the box nor leaves
        // the typed digits standing beside another person's name.
        type(e, QStringLiteral("987654"));
        EXPECT_EQ(F(card, "CDCLIENT").AsInteger(), 1102) << kind;
        EXPECT_EQ(e->keyEdit()->text().trimmed(), number.trimmed()) << kind;
        closeAll();
    }
}

// Two kinds of incomplete data are told apart. A header whose references lead nowhere still opens
// as the stored document it is, while a key with no header at all is an error that names the key.
TEST_F(AbsenceCardsTest, ACardOfAMissingNameOpensAsItselfAndAKeyWithoutHeaderIsNamed)
{
    // A card saved with an employee who has no EmployeeRef row.
    asOwner(QStringLiteral("insert into ClientRef (cdClient, Client, cdSignClient, cdClientParent) values (89600, "
                           "'Без карточки', 1, 1010)"));
    // Makes sure that client 89600 has no employee row, whatever the insert above brought with it.
    asOwner(QStringLiteral("delete from EmployeeRef where cdClient = 89600"));
    // The header names that client and the kind of pay 999999, and the test inserts no sick-list
    // row for it, so the card has little besides the header to open from.
    asOwner(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, cdSignState, DocDate, cdClientSelf, cdClient, "
                           "cdPeriod, cdRender) values (89601, 126, 171, '2009-03-02', 1010, 89600, %1, 999999)")
                .arg(kMarch2009));
    TPaySickListForm *c = open<TPaySickListForm>(126, 89601);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->DocumentKey(), 89601);
    // A reference that finds nothing must not make the card take itself for a new one, or a save
    // could write a second header.
    EXPECT_TRUE(c->HeaderStored());
    closeAll();
    // Making the document stands outside the try block: the factory is expected to accept an
    // unknown key, and the refusal comes from CreateForm().
    views::ViewPtr<views::TDocument> missing = views::DocumentFactory().CreateDocument(125, 0, 987654);
    try {
        missing->CreateForm(false);
        ADD_FAILURE() << "a key without its header opened";
    } catch (const std::exception &e) {
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QStringLiteral("Нет документа с кодом 987654")), -1);
    }
}

// Value 0 hides nothing, 1 hides the kind of pay, the state, the period and the calculation type,
// and 2 hides the first two of these and leaves the period and the type in view.
TEST_F(AbsenceCardsTest, TheFirmsHiddenSalaryParametersHideWhatTheyName)
{
    const struct
    {
        const char *value;
        bool kindsShown;
        bool periodShown;
    } cases[] = {{"0", true, true}, {"1", false, false}, {"2", false, true}};
    for (const auto &k : cases) {
        // The option is written before the card opens, and each value gets a card of its own, so
        // the test does not ask an open card to follow a changed option.
        setOption(1010, QStringLiteral("Display_Modes"), QStringLiteral("HIDE_SALARY_PARAMS"),
                  QString::fromUtf8(k.value));
        TPayLeaveForm *c = open<TPayLeaveForm>(125, -1, 0);
        ASSERT_TRUE(c);
        EXPECT_EQ(!c->KindOfPayE->isHidden(), k.kindsShown) << k.value;
        EXPECT_EQ(!c->SignStateRG->isHidden(), k.kindsShown) << k.value;
        EXPECT_EQ(!c->PeriodGB->isHidden(), k.periodShown) << k.value;
        EXPECT_EQ(!c->CompensationRG->isHidden(), k.periodShown) << k.value;
        closeAll();
    }
}

// State 172 is calculated and 171 is not. The state and the reversal box stay enabled on a locked
// card, as the state is the way back to editing.
TEST_F(AbsenceCardsTest, ACalculatedLeaveOrCertificateLocksAllButItsState)
{
    TPayLeaveForm *c = open<TPayLeaveForm>(125, 89001);
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->EmployeeE->isEnabled());
    EXPECT_FALSE(c->KindOfPayE->isEnabled());
    EXPECT_TRUE(c->RelaxDateStartE->isReadOnly());
    EXPECT_FALSE(c->CompensationRG->isEnabled());
    EXPECT_TRUE(c->SignStateRG->isEnabled());
    EXPECT_TRUE(c->StornoCB->isEnabled());
    // Back to "Не рассчитан": the card opens editable again.
    c->SignStateButtons->button(171)->click();
    // The fields are checked on the same form after the save, so the lock has to be lifted without
    // reopening the card.
    c->SaveBtnClick();
    EXPECT_TRUE(c->EmployeeE->isEnabled());
    EXPECT_FALSE(c->RelaxDateStartE->isReadOnly());
    closeAll();

    // Changed in the table while no card is open, so the certificate must take its lock from the
    // stored state and not from a click.
    asOwner(QStringLiteral("update DocumRef set cdSignState = 172 where cdDocum = 89003"));
    TPaySickListForm *s = open<TPaySickListForm>(126, 89003);
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->CalcDaysBtn->isEnabled());
    EXPECT_TRUE(s->FromDateE->isReadOnly());
}

// Writing KIND resets the main, previous and next kinds of pay and decides which fields show,
// while the profit kind stays 404 throughout.
TEST_F(AbsenceCardsTest, ACertificatesKindSetsItsKindsOfPayPercentAndFamily)
{
    TPaySickListForm *c = open<TPaySickListForm>(126, -1, 0);
    ASSERT_TRUE(c);
    EXPECT_EQ(F(c->CardQ, "CDRENDER").AsInteger(), 401);
    EXPECT_EQ(F(c->ListQ, "CDPAYDAYSIGN").AsInteger(), 5);
    // The order makes each step a visible change: kind 2 moves away from the initial 401, kind 1
    // has to bring 401 to 403 back, kind 3 shows the percent and the family fields, and kind 0
    // hides the family again but keeps the percent.
    const struct
    {
        int kind;
        int main;
        int prev;
        int next;
        bool percent;
        bool family;
    } cases[] = {{2, 411, 412, 413, false, false},
                 {1, 401, 402, 403, false, false},
                 {3, 401, 402, 403, true, true},
                 {0, 401, 402, 403, true, false}};
    for (const auto &k : cases) {
        F(c->ListQ, "KIND").setAsInteger(k.kind);
        EXPECT_EQ(F(c->CardQ, "CDRENDER").AsInteger(), k.main) << k.kind;
        EXPECT_EQ(F(c->ListQ, "CDKINDOFPAY_PREV").AsInteger(), k.prev);
        EXPECT_EQ(F(c->ListQ, "CDKINDOFPAY_NEXT").AsInteger(), k.next);
        EXPECT_EQ(F(c->ListQ, "CDKINDOFPAY_PROFIT").AsInteger(), 404);
        EXPECT_EQ(!c->Percent_Main_E->isHidden(), k.percent);
        EXPECT_EQ(!c->FamilyE->isHidden(), k.family);
        EXPECT_EQ(!c->CareDaysL->isHidden(), k.family);
    }
    // The first day of illness sets the header's date, as the first day of a leave does.
    F(c->ListQ, "FROMDATE").setAsDateTime(rtl::toDate(QDate(2009, 3, 16)));
    EXPECT_EQ(rtl::dateOf(F(c->CardQ, "DOCDATE").AsDateTime()), QDate(2009, 3, 16));
}

// The certificate's four kinds of pay are read whole: each caption, code
// and name side by side, none over the next, the name box as wide as the
// name, and the kind clear of its days.
TEST_F(AbsenceCardsTest, TheCertificatesKindsOfPayShowTheirCaptionsCodesAndNamesWhole)
{
    TPaySickListForm *c = open<TPaySickListForm>(126, -1, 0);
    ASSERT_TRUE(c);
    // The geometry is read after the form is shown and its events are handled, when the layouts
    // have placed the widgets.
    c->show();
    viewstest::processEvents();
    // Each kind of pay is paired with the box of its days, which it must not cover.
    const std::pair<controls::TKivDBRefEdit *, QWidget *> kinds[] = {{c->KindOfPayE, c->DaysMainE},
                                                                     {c->KindOfPayPrevE, c->DaysPrevE},
                                                                     {c->KindOfPayNextE, c->DaysNextE},
                                                                     {c->KindOfPayProfitE, c->DaysProfitE}};
    for (const auto &[e, days] : kinds) {
        const QString what = e->objectName();
        ASSERT_FALSE(e->textEdit()->text().isEmpty()) << what.toStdString();
        const QRect label = e->captionLabel()->geometry();
        const QRect key = e->keyEdit()->geometry();
        const QRect text = e->textEdit()->geometry();
        // A label narrower than its size hint would cut its caption.
        EXPECT_GE(label.width(), e->captionLabel()->sizeHint().width()) << what.toStdString();
        EXPECT_GE(label.left(), 0) << what.toStdString();
        EXPECT_LE(label.right(), key.left()) << what.toStdString();
        EXPECT_LE(key.right(), text.left()) << what.toStdString();
        // The button rectangles and the children's geometry are both in the editor's own
        // coordinates, so they can be compared directly and the second button checked against the
        // editor's width.
        EXPECT_LE(text.right(), e->ButtonRect(1).left()) << what.toStdString();
        EXPECT_LE(e->ButtonRect(2).right(), e->width()) << what.toStdString();
        const QFontMetrics fm(e->textEdit()->font());
        // The box must exceed the drawn text by at least 8 pixels: a name 120 pixels wide needs a
        // box of 128.
        EXPECT_GE(text.width(), fm.horizontalAdvance(e->textEdit()->text()) + 8) << what.toStdString();
        // geometry() is relative to the parent, so this comparison relies on the editor and its
        // days box having the same one.
        EXPECT_FALSE(e->geometry().intersects(days->geometry())) << what.toStdString();
        EXPECT_LE(e->geometry().right(), e->parentWidget()->contentsRect().right()) << what.toStdString();
    }
    // Starts at 1 because each editor is compared with the one before it: three comparisons for
    // four editors.
    for (int i = 1; i < 4; ++i)
        EXPECT_FALSE(kinds[i - 1].first->geometry().intersects(kinds[i].first->geometry())) << i;
}

// The card shows care days separately for the year the certificate begins in and the year it ends
// in, here 12 for 2024 and 10 for 2025, so days of one year are not charged to the other.
TEST_F(AbsenceCardsTest, CareDaysAreCountedByYear)
{
    TPaySickListForm *c = open<TPaySickListForm>(126, 89003);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->FromYearL->text(), QStringLiteral("2024"));
    EXPECT_EQ(c->FromYearDaysL->text(), QStringLiteral("12"));
    EXPECT_EQ(c->ToYearL->text(), QStringLiteral("2025"));
    EXPECT_EQ(c->ToYearDaysL->text(), QStringLiteral("10"));
    // toInt() turns null into 0 as well, so this holds whether the procedure answers a year
    // without care days with a zero or with nothing.
    EXPECT_EQ(selectOne(QStringLiteral("select Days from SickList_Care_Days(7701, 7702, 2008)")).toInt(), 0);
}

// Counting works on the stored certificate, so the button saves first. When that save fails, the
// exception must stop the count before anything is written.
TEST_F(AbsenceCardsTest, CountingTheDaysSavesFirstAndCountsNothingAfterAFailedSave)
{
    TPaySickListForm *c = open<TPaySickListForm>(126, -1, 0);
    ASSERT_TRUE(c);
    F(c->ListQ, "FROMDATE").setAsDateTime(rtl::toDate(QDate(2009, 2, 26)));
    F(c->ListQ, "TODATE").setAsDateTime(rtl::toDate(QDate(2009, 4, 2)));
    // Without an employee the save fails: nothing is counted or written.
    EXPECT_THROW(c->CalcDaysBtnClick(), std::exception);
    // Looked up by the start date, which finds a row under whatever key the failed save might have
    // used.
    EXPECT_EQ(rows(QStringLiteral("select * from Employee_Sick_List where FromDate = '2009-02-26'")), 0);
    F(c->CardQ, "CDCLIENT").setAsInteger(1102);
    ASSERT_TRUE(c->CalcDaysBtnClick());
    // 3 days of February, all 31 of March, 2 of April; an illness begins
    // with three days paid from profit, taken from February.
    EXPECT_EQ(F(c->ListQ, "DAYS_PREV").AsInteger(), 0);
    // From 26 February to 2 April there are 36 days, and the four counts add up to them: 0 + 3 +
    // 31 + 2. Marking the illness as continued, below, moves the three profit days back to the
    // previous month and leaves the sum as it was.
    EXPECT_EQ(F(c->ListQ, "DAYS_PROFIT").AsInteger(), 3);
    EXPECT_EQ(F(c->ListQ, "DAYS_MAIN").AsInteger(), 31);
    EXPECT_EQ(F(c->ListQ, "DAYS_NEXT").AsInteger(), 2);
    EXPECT_EQ(rows(QStringLiteral("select * from DocumRef where cdDocum = %1 and DocDate = '2009-02-26'")
                       .arg(c->DocumentKey())),
              1);

    // Continued, or of another kind: no profit days.
    c->ListQ->Edit();
    // The count above saved the row, hence the Edit() before this change.
    F(c->ListQ, "FL_CONTINUE").setAsInteger(1);
    ASSERT_TRUE(c->CalcDaysBtnClick());
    EXPECT_EQ(F(c->ListQ, "DAYS_PROFIT").AsInteger(), 0);
    EXPECT_EQ(F(c->ListQ, "DAYS_PREV").AsInteger(), 3);
}

// Journal kind 1 selects by the period that pays a document, and kind 0 by the document's own
// date. The four documents are set crosswise, so each combination of type and kind must list
// exactly one of them.
TEST_F(AbsenceCardsTest, JournalsByPayPeriodListWhatThePeriodPaysAndTheOthersWhatItsDatesHold)
{
    // Dated outside March and paid in it, dated in March and paid in April.
    struct Doc
    {
        int key;
        int type;
        const char *date;
        int period;
    };
    const Doc docs[] = {{89801, 125, "2009-04-06", kMarch2009},
                        {89802, 126, "2009-02-25", kMarch2009},
                        {89803, 125, "2009-03-16", kApril2009},
                        {89804, 126, "2009-03-20", kApril2009}};
    for (const Doc &d : docs)
        asOwner(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, cdSignState, DocNumber, DocDate, "
                               "cdClientSelf, cdClient, cdPeriod) values (%1, %2, 171, 'Ж', '%3', 1010, 1102, %4)")
                    .arg(d.key)
                    .arg(d.type)
                    .arg(QLatin1String(d.date))
                    .arg(d.period));
    // Asks for one key at a time, so the result comes in ascending order whatever order the
    // procedure returns. The limits 89801 to 89804 keep the demo's own documents out of the
    // comparison.
    const auto listed = [this](int type, int kind) {
        QList<int> keys;
        const QString sql = QStringLiteral("select cdDocum from Select_DocumList ('2009-03-01', '2009-03-31', 1010, "
                                           "0, %1, %2, 0, 0, 0, 0, 0) where cdDocum between 89801 and 89804")
                                .arg(type)
                                .arg(kind);
        for (int key = 89801; key <= 89804; ++key)
            if (count(sql + QStringLiteral(" and cdDocum = %1").arg(key)) > 0)
                keys << key;
        return keys;
    };
    // 89801 is dated 6 April but paid in March, so the March journal by period lists it; 89803 is
    // dated 16 March and paid in April, so it appears by date alone.
    EXPECT_EQ(listed(125, 1), QList<int>{89801});
    EXPECT_EQ(listed(126, 1), QList<int>{89802});
    EXPECT_EQ(listed(125, 0), QList<int>{89803});
    EXPECT_EQ(listed(126, 0), QList<int>{89804});

    // The journal the menu opens asks the same.
    views::ShowDocumentList(125, 1, QStringLiteral("Отпуска по периоду выплаты"));
    viewstest::processEvents();
    views::TDocumentListForm *journal = card<views::TDocumentListForm>();
    ASSERT_TRUE(journal);
    // Locate() returns false for a row that the journal does not hold, so the pair shows that the
    // form passes its kind on to the selection.
    EXPECT_TRUE(journal->ListQ->Locate(QStringLiteral("CDDOCUM"), 89801));
    EXPECT_FALSE(journal->ListQ->Locate(QStringLiteral("CDDOCUM"), 89803));
}

// A merge takes two clicks on one button: the first marks the current line as the wrong one, the
// second, on another line, merges the marked line into it. WrongMark() holds the marked cdStaff,
// or 0 when there is none, and CorrBtnClick() returns true only for a finished merge in the cases
// here.
TEST_F(AbsenceCardsTest, StaffLinesAreMergedByMarkAndAFailingMergeKeepsTheMark)
{
    const int doc = selectOne(QStringLiteral("select cdDocum from StaffList where cdStaff = 1")).toInt();
    ASSERT_GT(doc, 0);
    asOwner(QStringLiteral("update EmployeeMove set cdStaffList = 2 where cdEmployeeMove = 1"));
    TStaffListForm *c = open<TStaffListForm>(120, doc);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->CorrBtn->text(), QStringLiteral("Не верное занчение"));
    ASSERT_TRUE(c->ListQ->Locate(QStringLiteral("CDSTAFF"), 2));
    EXPECT_FALSE(c->CorrBtnClick());
    EXPECT_EQ(c->WrongMark(), 2);
    EXPECT_EQ(c->CorrBtn->text(), QStringLiteral("Объединить"));
    // The marked line itself: nothing.
    EXPECT_FALSE(c->CorrBtnClick());
    // A right line deleted meanwhile: the merge fails, the mark stays.
    asOwner(QStringLiteral("insert into StaffList (cdStaff, cdClientSelf, cdClient, cdStaffPost, cdDocum, StaffQty) "
                           "values (89700, 1010, 1021, 1, %1, 1)")
                .arg(doc));
    // The line was inserted behind the card's back and has to be read before it can be located.
    c->RefreshData();
    ASSERT_TRUE(c->ListQ->Locate(QStringLiteral("CDSTAFF"), 2));
    c->CorrBtnClick();
    ASSERT_TRUE(c->ListQ->Locate(QStringLiteral("CDSTAFF"), 89700));
    // The card still lists the line that the table has just lost, so the failure arises inside the
    // merge itself.
    asOwner(QStringLiteral("delete from StaffList where cdStaff = 89700"));
    EXPECT_THROW(c->CorrBtnClick(), std::exception);
    // The mark survives the failure, so the user can pick another right line without marking the
    // wrong one again.
    EXPECT_EQ(c->WrongMark(), 2);
    ASSERT_TRUE(c->ListQ->Locate(QStringLiteral("CDSTAFF"), 1));
    ASSERT_TRUE(c->CorrBtnClick());
    EXPECT_EQ(c->WrongMark(), 0);
    EXPECT_EQ(c->CorrBtn->text(), QStringLiteral("Не верное занчение"));
    EXPECT_EQ(rows(QStringLiteral("select * from StaffList where cdStaff = 2")), 0);
    EXPECT_DOUBLE_EQ(selectOne(QStringLiteral("select StaffQty from StaffList where cdStaff = 1")).toDouble(), 3);
    // The move must follow the merge, or it would point at a line that no longer exists.
    EXPECT_EQ(selectOne(QStringLiteral("select cdStaffList from EmployeeMove where cdEmployeeMove = 1")).toInt(), 1);
    // The cursor stays on the surviving line.
    EXPECT_EQ(F(c->ListQ, "CDSTAFF").AsInteger(), 1);
}

// Post() and Delete() on the grid change the card's own copy of the lines; the tables change with
// Save() alone. The test counts rows after each step to keep the two apart.
TEST_F(AbsenceCardsTest, AStaffCardWritesItsHeaderAndLinesOnlyOnSave)
{
    const int before = rows(QStringLiteral("select * from DocumRef where cdSignDocum = 120"));
    TStaffListForm *c = open<TStaffListForm>(120, -1, 0);
    ASSERT_TRUE(c);
    c->ListQ->Append();
    F(c->ListQ, "CDCLIENT").setAsInteger(1021);
    F(c->ListQ, "CDSTAFFPOST").setAsInteger(1);
    c->ListQ->Post();
    // The card has its key as soon as it has a line, before the header exists in DocumRef, so
    // lines can refer to it early.
    const int key = c->DocumentKey();
    ASSERT_GT(key, 0);
    EXPECT_EQ(rows(QStringLiteral("select * from DocumRef where cdSignDocum = 120")), before);
    EXPECT_EQ(rows(QStringLiteral("select * from StaffList where cdDocum = %1").arg(key)), 0);

    // A section's subdivision overrides the one typed.
    c->ListQ->Edit();
    F(c->ListQ, "CDCLIENT").setAsInteger(1020);
    // The section's subdivision reaches the form through this context, filled here by hand. It
    // must be in place before CDUCHASTOK is set, as that assignment replaces the typed 1020 with
    // 1021.
    c->obContextList->Values().SetValue(QStringLiteral("cdClientSelf"), rtl::Variant(1021));
    c->obContextList->Values().SetValue(QStringLiteral("ClientSelf"), rtl::Variant(QStringLiteral("Бухгалтерия")));
    F(c->ListQ, "CDUCHASTOK").setAsInteger(3212);
    EXPECT_EQ(F(c->ListQ, "CDCLIENT").AsInteger(), 1021);
    c->ListQ->Post();
    // FAIL reports the message and also leaves the test, so the later checks do not run on a card
    // that was not saved.
    try {
        ASSERT_TRUE(c->Save());
    } catch (const std::exception &e) {
        FAIL() << e.what();
    }
    EXPECT_EQ(rows(QStringLiteral("select * from StaffList where cdDocum = %1 and cdClient = 1021").arg(key)), 1);

    // A line without a subdivision is refused and stays in the grid.
    c->ListQ->Append();
    F(c->ListQ, "CDSTAFFPOST").setAsInteger(1);
    try {
        c->ListQ->Post();
        ADD_FAILURE() << "a line without a subdivision was posted";
    } catch (const std::exception &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Не задано подразделение строки штатного расписания"));
    }
    // Drops the refused line, so that the deletion below falls on the saved one.
    c->ListQ->Cancel();

    // A deleted line goes with the save alone.
    c->ListQ->Delete();
    EXPECT_EQ(rows(QStringLiteral("select * from StaffList where cdDocum = %1").arg(key)), 1);
    ASSERT_TRUE(c->Save());
    EXPECT_EQ(rows(QStringLiteral("select * from StaffList where cdDocum = %1").arg(key)), 0);
}

// The current schedule is the firm's latest document of type 120 dated no later than today, with
// the greater key winning on equal dates.
TEST_F(AbsenceCardsTest, TheActualStaffListIsTheFirmsLatestScheduleAndTheFactCountsTheMovesRates)
{
    const QString actual = QStringLiteral(
        "select S.cdStaff from StaffList S where S.cdClientSelf = 1010 and S.cdDocum = (select first 1 D.cdDocum from "
        "DocumRef D where D.cdSignDocum = 120 and D.cdClientSelf = 1010 and D.DocDate <= 'TODAY' order by "
        "D.DocDate desc, D.cdDocum desc)");
    const int demo = rows(actual);
    EXPECT_GT(demo, 0);
    // A schedule dated 2099 has the greatest date but lies ahead of 'TODAY', so it must be passed
    // over; the count of current lines stays as it was.
    asOwner(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, DocDate, cdClientSelf) values (89800, 120, "
                           "'2099-01-01', 1010)"));
    asOwner(QStringLiteral("insert into StaffList (cdStaff, cdClientSelf, cdClient, cdStaffPost, cdDocum) values "
                           "(89801, 1010, 1021, 1, 89800)"));
    EXPECT_EQ(rows(actual), demo);
    // Иванов's move (post 1 in 1021) is in force: one rate in fact.
    EXPECT_DOUBLE_EQ(selectOne(QStringLiteral("select FactQty from StaffList_FactQty(1021, 0, 1, 'TODAY')")).toDouble(),
                     1);
}

} // namespace

namespace {

// Leave and sick pay in the calculation of March 2029: an employee of
// ООО «Ромашка»'s accounting paid 29 300 in each of the three months before.
class AbsencePayTest : public payrolltest::PayCalcTest
{
protected:
    // Code of the hired employee, set in SetUp and used by each document and calculation below.
    int employee = 0;

    void SetUp() override
    {
        PayCalcTest::SetUp();
        employee = hire(99201, QStringLiteral("Отпускной Сотрудник"), QStringLiteral("2027-01-01"));
        // The salary under kind of pay 1: untouched by an absence, r[1] comes to 42 000.
        line(1000, employee, 1, 42000, march);
        // Past pay is written without a document. Each month's period is found by its first day,
        // so PeriodRef must already hold these three months.
        for (const char *month : {"2028-12-01", "2029-01-01", "2029-02-01"})
            asOwner(QStringLiteral("insert into PayRoll (cdPayRoll, cdDocum, cdPeriod, cdClientSelf, cdClientFirm, "
                                   "cdClient, cdKindOfPay, DateStart, SummaPay) values (gen_id(gen_payroll, 1), 0, "
                                   "(select cdPeriod from PeriodRef where FromDate = '%1'), %2, 1010, %3, 1, '%1', "
                                   "29300)")
                        .arg(QLatin1String(month))
                        .arg(kDept)
                        .arg(employee));
    }

    // Writes a leave straight into the tables in state 171, one key serving both the header and
    // the row. The day counts are stored as given and not derived from the dates, so the caller
    // must keep them consistent. Type 0 takes kinds 301, 302 and 303, any other type 304 in all
    // places, which fits the type 1 used here. Options 1 makes it a reversal.
    void leave(int key, const char *start, const char *stop, int main, int add, int type = 0, int options = 0)
    {
        asOwner(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, cdSignState, DocDate, cdClientSelf, "
                               "cdClient, cdPeriod, cdRender) values (%1, 125, 171, '%2', 1010, %3, %4, %5)")
                    .arg(key)
                    .arg(QLatin1String(start))
                    .arg(employee)
                    .arg(march)
                    .arg(type == 0 ? 301 : 304));
        // arg() fills the lowest-numbered marker still left, so the calls must stay in the order
        // of the numbers. %1 occurs twice and puts the key into both cdEmployeeRelax and cdDocum.
        asOwner(QStringLiteral("insert into EmployeeRelax (cdEmployeeRelax, cdClient, cdClientSelf, cdDocum, cdPeriod, "
                               "MainRelax, AddRelax, RelaxDateStart, RelaxDateStop, cdKindOfPay, cdKindOfPay_Next, "
                               "cdKindOfPay_OverNorm, FL_Compensation, Options) values (%1, %2, 1010, %1, %3, %4, %5, "
                               "'%6', '%7', %8, %9, %10, %11, %12)")
                    .arg(key)
                    .arg(employee)
                    .arg(march)
                    .arg(main)
                    .arg(add)
                    .arg(QLatin1String(start))
                    .arg(QLatin1String(stop))
                    .arg(type == 0 ? 301 : 304)
                    .arg(type == 0 ? 302 : 304)
                    .arg(type == 0 ? 303 : 304)
                    .arg(type)
                    .arg(options));
    }
};

// The leave covers 16 calendar days, 14 main and 2 additional. The main days are used up first: 25
// to 31 March takes 7, 1 to 7 April the other 7, and 8 and 9 April are the additional ones.
TEST_F(AbsencePayTest, ALeaveAcrossTwoMonthsIsPaidByWhereItsDaysFallAndTheSalaryLosesItsWorkingDays)
{
    leave(99301, "2029-03-25", "2029-04-09", 14, 2);
    EXPECT_EQ(calc(employee, march, 1), QStringLiteral("1"));
    std::map<int, double> r = rows(employee, march);
    // 87 900 over 3 × 29.3 days: 1 000 a day; 7 days of March, 7 of April
    // and 2 additional.
    EXPECT_DOUBLE_EQ(r[301], 7000);
    // operator[] gives 0 for a kind that was not paid at all, so a missing line fails the
    // comparison like a wrong amount.
    EXPECT_DOUBLE_EQ(r[302], 7000);
    EXPECT_DOUBLE_EQ(r[303], 2000);
    // March 26-30 are five of its 21 working days.
    EXPECT_DOUBLE_EQ(r[1], 32000);
    // The calculation also moves the document from state 171 to 172, the state in which its card
    // opens locked.
    EXPECT_EQ(selectOne(QStringLiteral("select cdSignState from DocumRef where cdDocum = 99301")).toInt(), 172);
}

TEST_F(AbsencePayTest, ACompensationGoesUnderItsKindAndAReversalPaysNegative)
{
    // The compensation is for 10 days but is dated to a single one: the amount follows the day
    // count, 10 at 1 000, and not the span of dates.
    leave(99302, "2029-03-30", "2029-03-30", 10, 0, 1);
    leave(99303, "2029-03-01", "2029-03-03", 3, 0, 0, 1);
    EXPECT_EQ(calc(employee, march, 1), QStringLiteral("1"));
    std::map<int, double> r = rows(employee, march);
    EXPECT_DOUBLE_EQ(r[304], 10000);
    // The reversal of three days takes back 3 at 1 000 under the ordinary leave kind. Its dates
    // include working days of March, yet the salary below stays whole.
    EXPECT_DOUBLE_EQ(r[301], -3000);
    // Neither takes working days from the salary.
    EXPECT_DOUBLE_EQ(r[1], 42000);
}

// The certificate falls wholly within March, so its five days split between profit and the main
// kind, with nothing for the neighbouring months.
TEST_F(AbsencePayTest, AFiveDayIllnessPaysThreeDaysFromProfit)
{
    asOwner(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, cdSignState, DocDate, cdClientSelf, cdClient, "
                           "cdPeriod, cdRender) values (99401, 126, 171, '2029-03-12', 1010, %1, %2, 401)")
                .arg(employee)
                .arg(march));
    // The row is stored without day counts; the procedure below works them out from the dates and
    // has to run before the calculation, which pays by them.
    asOwner(QStringLiteral("insert into Employee_Sick_List (cdDocum, cdClient, cdClientSelf, cdPeriod, cdKindOfPay, "
                           "FromDate, ToDate, Kind, cdKindOfPay_Prev, cdKindOfPay_Next, cdKindOfPay_Profit, "
                           "Percent_Main) values (99401, %1, 1010, %2, 401, '2029-03-12', '2029-03-16', 0, 402, 403, "
                           "404, 80)")
                .arg(employee)
                .arg(march));
    asOwner(QStringLiteral("execute procedure Set_SickList_Days 99401"));
    EXPECT_EQ(selectOne(QStringLiteral("select Days_Profit from Employee_Sick_List where cdDocum = 99401")).toInt(), 3);
    EXPECT_EQ(selectOne(QStringLiteral("select Days_Main from Employee_Sick_List where cdDocum = 99401")).toInt(), 2);
    EXPECT_EQ(calc(employee, march, 1), QStringLiteral("1"));
    std::map<int, double> r = rows(employee, march);
    // 87 900 over 730 days at 80 per cent.
    const double day = 87900.0 / 730 * 0.8;
    // A day comes to about 96.33, so three days give 288.99 and two give 192.66. The tolerance of
    // 0.01 leaves room for rounding.
    EXPECT_NEAR(r[404], 3 * day, 0.01);
    EXPECT_NEAR(r[401], 2 * day, 0.01);
    // 12 to 16 March 2029 are five working days, which leaves 16 of the month's 21, that is 32
    // 000.
    EXPECT_DOUBLE_EQ(r[1], 42000.0 * 16 / 21);
}

} // namespace
