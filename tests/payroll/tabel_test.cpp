/*
 * Drives the time sheet list, the sheet card and the schedule window through their own handlers,
 * then checks both what the windows show and what the database holds. A test prepares rows by
 * direct SQL, opens a window with a fixture helper, calls click handlers as plain methods, and
 * reads the result back with a query. Dialogs are replaced by hooks or by answers handed to the
 * answerer, which have to be set before the call that asks. Most cases share one March 2009
 * fixture, whose period, firm and dates live in global store variables. The last case uses the pay
 * calculation fixture to tie worked days to the salary.
 */
#include "controls/db_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/kiv_ref_edit.h"
#include "payroll/input_hours_form.h"
#include "payroll/pay_tabel.h"
#include "payroll/schedule.h"
#include "payroll/tabel_list.h"
#include "platform/data/data_set_model.h"
#include "platform/data/field.h"
#include "shell/services/sql_utils.h"
#include "tests/payroll/pay_calc_fixture.h"
#include "tests/payroll/payroll_fixture.h"
#include "tests/support/demo_session.h"
#include "tests/support/scripted_answerer.h"
#include "views/catalogue/ref_module.h"
#include "views/client_hooks.h"
#include "views/document_factory.h"
#include "views/entry_points.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

using payroll::TPayTabelForm;
using payroll::TScheduleForm;

// The time sheets' windows and procedures in March 2009, a month of its own
// (no calendar: Monday to Friday of eight hours, 22 working days), in
// ООО «Ромашка» and its central warehouse (1020).
class TabelTest : public payrolltest::PayrollTest
{
protected:
    // A key for the PeriodRef row that SetUp inserts; helpers and expectations share it, so the
    // row and this constant must change together.
    static constexpr int kMarch2009 = 20090;
    // The default department of sheet() and move(), so a test that names no department gets sheets
    // and employees that belong together.
    static constexpr int kStore = 1020;

    // The base fixture is set up first, because the inserts below need its database session. The
    // store variables come last and have to be in place before a test opens a window: the list
    // takes its firm and dates from them, and a new sheet its firm.
    void SetUp() override
    {
        PayrollTest::SetUp();
        m_catalogue = std::make_unique<views::TRefModule>();
        asOwner(QStringLiteral("insert into PeriodRef (cdPeriod, FromDate, ToDate, Name) "
                               "values (%1, '2009-03-01', '2009-03-31', 'Март 2009')")
                    .arg(kMarch2009));
        // Key 12 is the sign the tests write when they need a value no fill would produce: a day
        // that reads back as "К" can only have come from the test's own write or copy.
        asOwner(
            QStringLiteral("insert into PayDaySignRef (cdDaySign, DaySign, Name) values (12, 'К', 'Командировка')"));
        // These dates match the inserted period. The list's status bar prints them, and a new
        // sheet ends up dated on the stop date, 31.03.2009.
        shell::StoreVars->SetStartDate(QStringLiteral("01.03.2009"));
        shell::StoreVars->SetStopDate(QStringLiteral("31.03.2009"));
        shell::StoreVars->SetcdClientSelf(1010);
    }

    // Windows go before the registrations and the catalogue, and the base fixture goes last, so
    // nothing that may still use the database outlives it.
    void TearDown() override
    {
        // The views held by the fixture are released before the loop, which then deletes whatever
        // forms are still open, such as schedules handed over to TView::Show.
        m_card.reset();
        m_list.reset();
        for (views::TViewForm *form : viewstest::openForms())
            delete form;
        // Lets events still pending after the deletions run while the catalogue and the session
        // exist.
        viewstest::processEvents();
        payroll::UnregisterTabelList();
        payroll::UnregisterSchedule();
        m_catalogue.reset();
        PayrollTest::TearDown();
    }

    // Inserts a bare sheet header, without lines, and returns the key it was given so that a call
    // can be nested, as in line(sheet(9032), ...). The key must be unused in the test.
    int sheet(int key, int dept = kStore, const char *date = "2009-03-31")
    {
        // QString::arg replaces every occurrence of a marker, so %1 serves both as key and in the
        // number: sheet(9001) is numbered Т9001.
        asOwner(QStringLiteral("insert into PayTabelRef (cdPayTabel, cdClientSelf, cdPeriod, DocNumber, DocDate, Name) "
                               "values (%1, %2, %3, 'Т%1', '%4', 'Тест')")
                    .arg(key)
                    .arg(dept)
                    .arg(kMarch2009)
                    .arg(QLatin1String(date)));
        return key;
    }

    // Records a personnel move directly. The tests use type 1 for a hire and type 2 for a
    // transfer; dept is where the employee works from that day, while the firm stays 1010. The
    // employee's key doubles as the personnel number.
    void move(int key, int employee, int type, const char *day, int dept = kStore)
    {
        asOwner(QStringLiteral("insert into EmployeeMove (cdEmployeeMove, cdClient, cdClientSelf, cdEmployeeMoveType, "
                               "DateStart, cdClientWhere, Tarif, TabNom, Cause) values (%1, %2, 1010, %3, '%4', %5, "
                               "30000, '%2', 'Приказ')")
                    .arg(key)
                    .arg(employee)
                    .arg(type)
                    .arg(QLatin1String(day))
                    .arg(dept));
    }

    // A line of the sheet written as a fill would, every day a sign.
    int line(int sheetKey, int employee, bool manual)
    {
        // The procedure is selectable and returns the new line's key, so this select also writes.
        // The last argument is the manual flag, which decides whether a later fill may drop or
        // re-mark the line.
        return selectOne(QStringLiteral("select CDTABEL from CREATE_TABELLIST_ONE(%1, %2, '2009-03-01', '2009-03-31', "
                                        "0, %3)")
                             .arg(sheetKey)
                             .arg(employee)
                             .arg(manual ? 1 : 0))
            .toInt();
    }

    // Opens the card of an existing sheet, or of a new one when key is -1. Returns null if the
    // form can't be created or has another type, so callers assert on it; an exception from the
    // opening passes through to the test.
    TPayTabelForm *openCard(int key)
    {
        // The view stays in m_card, which tests read afterwards, for instance for the key a save
        // has assigned. A second call replaces the view, so an earlier card pointer must not be
        // used after it.
        m_card = payroll::TPayTabel::Create(key);
        if (!m_card->CreateForm(false))
            return nullptr;
        return dynamic_cast<TPayTabelForm *>(m_card->Form());
    }

    // A new schedule shown as its journal shows it.
    static TScheduleForm *openSchedule()
    {
        // Kind 123 is the schedule and the key -1 asks for a new document; a real key would load
        // that document instead.
        views::ViewPtr<views::TDocument> doc = views::DocumentFactory().CreateDocument(123, 0, -1);
        if (!doc)
            return nullptr;
        // Show takes the view over, so no pointer to it remains here and the form has to be looked
        // up among the open ones. The first schedule found is returned, so a test should open one
        // at a time.
        views::TView::Show(std::move(doc));
        viewstest::processEvents();
        for (views::TViewForm *form : viewstest::openForms())
            if (auto *c = qobject_cast<TScheduleForm *>(form))
                return c;
        return nullptr;
    }

    // Moves the grid to the column of a day, which is how the card knows the day to write to or
    // copy into. The assertion inside is fatal for this helper only: on failure it returns and the
    // calling test goes on.
    static void selectDay(TPayTabelForm *card, int day)
    {
        // Sign columns carry two digits, so day 7 is looked up as DS07.
        const data::Field *f = card->LinesQ->FindField(QStringLiteral("DS%1").arg(day, 2, 10, QLatin1Char('0')));
        ASSERT_TRUE(f);
        card->ListG->setSelectedColumn(card->ListG->dataModel()->columnOf(f));
    }

    // Reads a day's sign from the database, not from the card, so it proves that a change was
    // stored. Day 7 of a line is its column D07, a sign key, translated by the join; a day without
    // a sign gives "-".
    QString day(int cdTabel, int d)
    {
        return selectOne(QStringLiteral("select coalesce(S.DaySign, '-') from PayTabelList L left join PayDaySignRef S "
                                        "on S.cdDaySign = L.D%1 where L.cdTabel = %2")
                             .arg(d, 2, 10, QLatin1Char('0'))
                             .arg(cdTabel))
            .toString();
    }

    // Counts a sheet's stored lines. The optional condition is appended as it is, so it must begin
    // with "and".
    int lines(int sheetKey, const QString &where = QString())
    {
        return count(
            QStringLiteral("select cdTabel from PayTabelList where cdPayTabel = %1 %2").arg(sheetKey).arg(where));
    }

    std::unique_ptr<views::TRefModule> m_catalogue;
    // Held by the fixture so that the card outlives openCard and is released in TearDown even when
    // a fatal assertion ends the test early.
    views::ViewPtr<payroll::TPayTabel> m_card;
    views::ViewPtr<payroll::TTabelList> m_list;
};

TEST_F(TabelTest, TheListShowsTheFirmsSheetsOfThePeriodAndSwitchesTheFirm)
{
    // Two sheets belong to departments of firm 1010 and one to firm 1011; none belongs to 1010
    // itself. That is why the list shows 2 with subdivisions and 0 without.
    sheet(9001);
    sheet(9002, 1021);
    sheet(9003, 1011);
    m_list = views::TView::make<payroll::TTabelList>(QString());
    ASSERT_TRUE(m_list->CreateForm(false));
    auto *form = dynamic_cast<payroll::TTabelListForm *>(m_list->Form());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->StatusPanel0->text(), QStringLiteral("C 01.03.2009 по 31.03.2009"));
    // The firm's subdivisions are shown while the box is on.
    EXPECT_EQ(form->ListQ->RecordCount(), 2);
    form->ShowChildCB->setChecked(false);
    // In Qt setChecked doesn't emit clicked, so the handler is called by hand after each change of
    // the box.
    form->ShowChildCBClick();
    EXPECT_EQ(form->ListQ->RecordCount(), 0);
    form->ShowChildCB->setChecked(true);
    form->ShowChildCBClick();

    views::ChosenFirm vasilek{1011, 3, QStringLiteral("ООО «Василёк»"), QVariant(3), 1004};
    // Stands in for the firm selection dialog. The lambda captures the firm by reference, so the
    // local has to live until the button has been handled.
    views::SetFirmChooser([&](int, QWidget *) { return std::optional<views::ChosenFirm>(vasilek); });
    ASSERT_TRUE(form->FirmBtnClick());
    // The choice reaches beyond the window: the global firm key and name change along with the
    // list, and other windows opened later start from them.
    EXPECT_EQ(shell::StoreVars->cdClientSelf(), 1011);
    EXPECT_EQ(shell::ClientSelfGlb, QStringLiteral("ООО «Василёк»"));
    EXPECT_EQ(form->StatusPanel1->text(), QStringLiteral("ООО «Василёк»"));
    EXPECT_EQ(form->ListQ->RecordCount(), 1);

    // A firm the user has no right to changes nothing: the storekeeper's.
    m_list.reset();
    // The list is released before the session changes user, and the user and group globals are set
    // before a new list is made, so that the list is built entirely under the storekeeper's
    // rights.
    support::openAsUser(db(), databasePath(), QStringLiteral("ZIR_SKLAD"), QStringLiteral("кладовщик"));
    shell::cdClientUserGlb = 1103;
    shell::cdClientUserGroupGlb = 102;
    m_list = views::TView::make<payroll::TTabelList>(QString());
    ASSERT_TRUE(m_list->CreateForm(false));
    form = dynamic_cast<payroll::TTabelListForm *>(m_list->Form());
    ASSERT_TRUE(form);
    views::ChosenFirm refused{1004, 3, QStringLiteral("АО «Северная звезда»"), QVariant(1), 0};
    views::SetFirmChooser([&](int, QWidget *) { return std::optional<views::ChosenFirm>(refused); });
    EXPECT_FALSE(form->FirmBtnClick());
    // The refusal must leave both places alone: the global firm and the list's own copy keep 1011
    // from the earlier switch.
    EXPECT_EQ(shell::StoreVars->cdClientSelf(), 1011);
    EXPECT_EQ(m_list->cdClientSelf, 1011);
}

// The storekeeper works in Склад «Центральный», a warehouse of ООО «Ромашка»:
// the list opens on the warehouse (its sheets, its name in the status bar),
// the caption naming the firm it belongs to.
TEST_F(TabelTest, TheListOpensOnTheMainWindowsFirmAWarehouseToo)
{
    sheet(9031, 1020);
    sheet(9032, 1021);
    // Overrides the firm chosen in SetUp; it must precede the making of the list, which takes its
    // firm at that moment.
    shell::StoreVars->SetcdClientSelf(1020);
    m_list = views::TView::make<payroll::TTabelList>(QString());
    ASSERT_TRUE(m_list->CreateForm(false));
    auto *form = dynamic_cast<payroll::TTabelListForm *>(m_list->Form());
    ASSERT_TRUE(form);
    EXPECT_EQ(m_list->cdClientSelf, 1020);
    EXPECT_EQ(form->StatusPanel1->text(), QStringLiteral("Склад «Центральный»"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Табели ООО «Ромашка»"));
    // Sheet 9032 belongs to department 1021 and must not appear. The count is asserted fatally
    // because the next line reads the current row.
    ASSERT_EQ(form->ListQ->RecordCount(), 1);
    EXPECT_EQ(form->ListQ->FieldByName(QStringLiteral("CDPAYTABEL"))->AsInteger(), 9031);
}

TEST_F(TabelTest, ANewSheetTakesItsKeyAndThePeriodsEndAndDeletingTheLastLeavesTheFirst)
{
    // gen_id with a step of 0 reads the generator without advancing it, so the key assigned on
    // saving has to be greater than this value.
    const int before = selectOne(QStringLiteral("select gen_id(GEN_PAYTABELREF, 0) from rdb$database")).toInt();
    TPayTabelForm *card = openCard(-1);
    ASSERT_TRUE(card);
    // A new sheet has no key of its own until it is saved; -1 stands for that state.
    EXPECT_EQ(card->SheetKey(), -1);
    card->CardQ->FieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("Новый табель"));
    ASSERT_TRUE(card->Save());
    const int key = m_card->cdPayTabel;
    EXPECT_GT(key, before);
    // Checks in one string that the save filled in date, period and firm, none of which the test
    // typed. Firebird's extract gives numbers without leading zeros, hence 31.3.2009.
    EXPECT_EQ(
        selectOne(QStringLiteral("select extract(day from DocDate) || '.' || extract(month from DocDate) || '.' || "
                                 "extract(year from DocDate) || ' ' || cdPeriod || ' ' || cdClientSelf from "
                                 "PayTabelRef where cdPayTabel = %1")
                      .arg(key))
            .toString(),
        QStringLiteral("31.3.2009 %1 1010").arg(kMarch2009));

    sheet(9011);
    sheet(9012);
    m_list = views::TView::make<payroll::TTabelList>(QString());
    ASSERT_TRUE(m_list->CreateForm(false));
    auto *form = dynamic_cast<payroll::TTabelListForm *>(m_list->Form());
    const int rows = form->ListQ->RecordCount();
    // The sheet saved above plus the two inserted here. With fewer rows, deleting the last one
    // would not show where the cursor goes.
    ASSERT_GE(rows, 3);
    form->ListQ->Last();
    const int last = form->ListQ->FieldByName(QStringLiteral("CDPAYTABEL"))->AsInteger();
    // The confirmation is asked inside DelBtnClick, so the answer has to be ready before the call.
    answerer.answer(ui::Button::Yes);
    ASSERT_TRUE(form->DelBtnClick());
    EXPECT_EQ(count(QStringLiteral("select cdPayTabel from PayTabelRef where cdPayTabel = %1").arg(last)), 0);
    EXPECT_EQ(form->ListQ->RecordCount(), rows - 1);
    // After the last row is gone the cursor must stand on a real row: not past the end, and with a
    // key that isn't 0, or the next command would have no sheet to act on.
    EXPECT_FALSE(form->ListQ->Eof());
    EXPECT_NE(form->ListQ->FieldByName(QStringLiteral("CDPAYTABEL"))->AsInteger(), 0);
}

TEST_F(TabelTest, RefreshAddsAHireDropsATransferAndKeepsAManualLine)
{
    const int key = sheet(9021);
    TPayTabelForm *card = openCard(key);
    ASSERT_TRUE(card);
    // Taken before any moves are entered, so the later check is relative: the hire and the manual
    // line add two, while the transferred employee's line is added and dropped again.
    const int first = card->LinesQ->RecordCount();
    move(9101, 7701, 1, "2009-03-10");
    // Employee 7703 was hired in 2008 but moved to department 1021 on 1 February, before the
    // sheet's month, so he has no day in its department and his line must go.
    move(9102, 7703, 1, "2008-01-01");
    move(9103, 7703, 2, "2009-02-01", 1021);
    const int gone = line(key, 7703, false);
    const int manual = line(key, 7705, true);
    card->FillMissingClick();
    EXPECT_EQ(lines(key, QStringLiteral("and cdEmployee = 7701")), 1);
    EXPECT_EQ(lines(key, QStringLiteral("and cdTabel = %1").arg(gone)), 0);
    EXPECT_EQ(lines(key, QStringLiteral("and cdTabel = %1").arg(manual)), 1);
    EXPECT_EQ(card->LinesQ->RecordCount(), first + 2);
    EXPECT_EQ(card->CountL->text(), QStringLiteral("Записей в табеле %1").arg(first + 2));
    // The hire's days before his first are none, his working days "Я", a
    // Saturday "В".
    const int hire = selectOne(QStringLiteral("select cdTabel from PayTabelList where cdPayTabel = %1 and cdEmployee = "
                                              "7701")
                                   .arg(key))
                         .toInt();
    EXPECT_EQ(day(hire, 9), QStringLiteral("-"));
    EXPECT_EQ(day(hire, 10), QStringLiteral("Я"));
    EXPECT_EQ(day(hire, 14), QStringLiteral("В"));
    // From the 10th: four working days in that week, two full weeks of five, then the 30th and
    // 31st, so 4 + 5 + 5 + 2 = 16.
    EXPECT_EQ(selectOne(QStringLiteral("select Busy from PayTabelList where cdTabel = %1").arg(hire)).toInt(), 16);
    // What chose the employees is fixed once the sheet has them.
    EXPECT_FALSE(card->cdClientSelfKivDBRE->isEnabled());
    EXPECT_FALSE(card->PeriodKivDBRE->isEnabled());
    EXPECT_FALSE(card->SmenaE->isEnabled());
}

// A fill marks the leave and sick days of the lines it keeps, whenever the
// absence was entered; compensations, reversals and lines made by hand are
// left as they are.
TEST_F(TabelTest, AFillMarksTheLeaveAndSickDaysOfTheLinesItKeeps)
{
    const int key = sheet(9041);
    move(9111, 7701, 1, "2009-01-01");
    const int manual = line(key, 7705, true);
    // Enters one absence as a document plus its detail row, both under the same key. Type 125 is
    // written as leave and anything else as a sick list. The options argument becomes Options for
    // leave but the reversal flag for a sick list, where compensation isn't used.
    const auto absence = [this](int doc, int type, int employee, const char *from, const char *to, int options,
                                int compensation) {
        asOwner(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, cdSignState, DocNumber, DocDate, "
                               "cdClientSelf, cdClient, cdPeriod) values (%1, %2, 171, '%1', '%3', 1010, %4, %5)")
                    .arg(doc)
                    .arg(type)
                    .arg(QLatin1String(from))
                    .arg(employee)
                    .arg(kMarch2009));
        if (type == 125)
            asOwner(QStringLiteral("insert into EmployeeRelax (cdEmployeeRelax, cdClient, cdClientSelf, cdDocum, "
                                   "cdPeriod, MainRelax, RelaxDateStart, RelaxDateStop, cdPayDaySign, Options, "
                                   "FL_Compensation) values (%1, %2, 1010, %1, %3, 4, '%4', '%5', 4, %6, %7)")
                        .arg(doc)
                        .arg(employee)
                        .arg(kMarch2009)
                        .arg(QLatin1String(from), QLatin1String(to))
                        .arg(options)
                        .arg(compensation));
        else
            asOwner(QStringLiteral("insert into Employee_Sick_List (cdEmployee_Sick_List, cdDocum, cdClient, "
                                   "cdClientSelf, cdPeriod, FromDate, ToDate, FL_Storn) values (%1, %1, %2, 1010, "
                                   "%3, '%4', '%5', %6)")
                        .arg(doc)
                        .arg(employee)
                        .arg(kMarch2009)
                        .arg(QLatin1String(from), QLatin1String(to))
                        .arg(options));
    };
    // Starts in February, so only its part inside the month, the 1st to the 3rd, may be marked.
    absence(99401, 125, 7701, "2009-02-25", "2009-03-03", 0, 0);
    absence(99402, 125, 7701, "2009-03-10", "2009-03-13", 0, 0);
    absence(99403, 126, 7701, "2009-03-20", "2009-03-22", 0, 0);
    // From here on the entries must leave no mark: a leave with its option set, a reversed sick
    // list, a compensation, and a leave of the employee whose line is manual.
    absence(99404, 125, 7701, "2009-03-25", "2009-03-26", 1, 0);
    absence(99405, 126, 7701, "2009-03-27", "2009-03-27", 1, 0);
    absence(99406, 125, 7701, "2009-03-30", "2009-03-31", 0, 2);
    absence(99407, 125, 7705, "2009-03-10", "2009-03-13", 0, 0);
    // The first pass creates the line of 7701 and the second meets it already there, so the signs
    // have to come out the same for a new line and for a kept one.
    for (int pass = 0; pass < 2; ++pass)
        asOwner(QStringLiteral("execute procedure FillTabel %1").arg(key));
    const int hired =
        selectOne(QStringLiteral("select cdTabel from PayTabelList where cdPayTabel = %1 and cdEmployee = "
                                 "7701")
                      .arg(key))
            .toInt();
    ASSERT_NE(hired, 0);
    const struct
    {
        int day;
        const char *sign;
    } days[] = {{1, "ОТ"}, {3, "ОТ"}, {4, "Я"},  {9, "Я"},  {10, "ОТ"}, {13, "ОТ"}, {14, "В"},
                {20, "Б"}, {22, "Б"}, {23, "Я"}, {25, "Я"}, {27, "Я"},  {30, "Я"}};
    // The days are picked at the edges of each absence and just outside them, so an interval that
    // is off by one shows up: the 3rd is leave and the 4th is worked.
    for (const auto &d : days)
        EXPECT_EQ(day(hired, d.day), QString::fromUtf8(d.sign)) << d.day;
    // 22 working days less two of the leave from February, four of the
    // March one and one of the certificate (its weekend was off anyway).
    EXPECT_EQ(selectOne(QStringLiteral("select Busy from PayTabelList where cdTabel = %1").arg(hired)).toInt(), 15);
    EXPECT_EQ(day(manual, 10), QStringLiteral("Я"));
}

TEST_F(TabelTest, DaysAreWrittenTypedCopiedAndTheSickSignIsRefused)
{
    const int key = sheet(9031);
    const int a = line(key, 7701, true);
    const int b = line(key, 7703, true);
    // This line is on another sheet and gets the same sign in day 4 later on, to show that copying
    // a day stops at the sheet's border.
    const int other = line(sheet(9032), 7705, true);
    TPayTabelForm *card = openCard(key);
    ASSERT_TRUE(card);
    card->LinesQ->Locate(QStringLiteral("CDTABEL"), a);
    selectDay(card, 7);
    EXPECT_EQ(card->CurrentDay(), 7);
    // SetKey chooses the sign as if picked in the editor; WriteBtnClick then combines it with the
    // selected column and the current line.
    card->DaySignRE->SetKey(12);
    EXPECT_TRUE(card->WriteBtnClick());
    EXPECT_EQ(day(a, 7), QStringLiteral("К"));
    // Writing reloads nothing the user would notice: the cursor must still be on the same line,
    // because the next write goes to the current one.
    EXPECT_EQ(card->LinesQ->FieldByName(QStringLiteral("CDTABEL"))->AsInteger(), a);

    // The sick sign is refused before anything is stored, so day 7 keeps the "К" written above.
    card->DaySignRE->SetKey(5);
    EXPECT_FALSE(card->WriteBtnClick());
    EXPECT_EQ(day(a, 7), QStringLiteral("К"));
    ASSERT_FALSE(answerer.messages().empty());
    EXPECT_EQ(answerer.messages().back().text, QStringLiteral("Тип дней \"Б\" проставляется только из больничных."));

    // F4: the hours typed become the day's sign.
    card->InputHours = [](int &sign) {
        payroll::TInputHoursForm form;
        form.DayHE->setText(QStringLiteral("8"));
        form.NightHE->setText(QStringLiteral("2"));
        form.OKBtnClick();
        sign = form.cdDaySign;
        return sign != 0;
    };
    selectDay(card, 3);
    EXPECT_TRUE(card->InputHoursClick());
    // The sign reads day/evening/night, so 8 day hours and 2 night hours with no evening ones give
    // 8/0/2. The line's night hours follow from it.
    EXPECT_EQ(day(a, 3), QStringLiteral("8/0/2"));
    EXPECT_EQ(selectOne(QStringLiteral("select NightHours from PayTabelList where cdTabel = %1").arg(a)).toDouble(),
              2.0);

    // Day 5 from day 4 on every line of this sheet only; other answers run
    // nothing.
    asOwner(QStringLiteral("update PayTabelList set D04 = 12 where cdTabel in (%1, %2, %3)").arg(a).arg(b).arg(other));
    selectDay(card, 5);
    // Below the month's range, above it, and not a number at all. Day 5, a Thursday, keeps its "Я"
    // each time.
    for (const char *answer : {"0", "32", "x"}) {
        answerer.answerInput(QString::fromLatin1(answer));
        card->CopyDayBtnClick();
        EXPECT_EQ(day(a, 5), QStringLiteral("Я")) << answer;
    }
    answerer.answerInput(QStringLiteral("4"));
    card->CopyDayBtnClick();
    ASSERT_FALSE(answerer.inputs().empty());
    EXPECT_EQ(answerer.inputs().back().caption, QStringLiteral("Копировать в день 05"));
    EXPECT_EQ(answerer.inputs().back().prompt, QStringLiteral("С дня"));
    // The recorded value is the one the prompt proposed, not the one answered: for day 5 it is the
    // day before, 4.
    EXPECT_EQ(answerer.inputs().back().value, QStringLiteral("4"));
    EXPECT_EQ(day(a, 5), QStringLiteral("К"));
    EXPECT_EQ(day(b, 5), QStringLiteral("К"));
    EXPECT_EQ(day(other, 5), QStringLiteral("Я"));
    // Copying into day 1 proposes day 1.
    selectDay(card, 1);
    // No answer at all, as when the prompt is dismissed; only the proposal is of interest. The day
    // before would be 0, which isn't a day.
    answerer.answerInput(std::nullopt);
    card->CopyDayBtnClick();
    EXPECT_EQ(answerer.inputs().back().value, QStringLiteral("1"));
}

TEST_F(TabelTest, ALineCopyRunsOnceAndIsDisarmedWhenItFails)
{
    const int key = sheet(9041);
    const int target = line(key, 7701, true);
    const int source = line(key, 7703, true);
    // Gives the source line a mark the target lacks, so that day 2 shows whether the copy took
    // place and in which direction.
    asOwner(QStringLiteral("update PayTabelList set D02 = 12 where cdTabel = %1").arg(source));
    TPayTabelForm *card = openCard(key);
    ASSERT_TRUE(card);
    card->LinesQ->Locate(QStringLiteral("CDTABEL"), target);
    // The line current at this moment becomes the target. The button then waits, and the next
    // double click in the grid names the source, so moving the cursor in between must not change
    // the target.
    card->CopyLineBtnClick();
    EXPECT_EQ(card->CopyLineBtn->text(), QStringLiteral("Отменить копирование строки..."));
    EXPECT_TRUE(card->CopyLineHlpL->text().startsWith(QStringLiteral("Чтобы скопировать в строку Егоров")));
    card->LinesQ->Locate(QStringLiteral("CDTABEL"), source);
    card->ClientGDblClick();
    EXPECT_EQ(day(target, 2), QStringLiteral("К"));
    EXPECT_EQ(card->CopyLineBtn->text(), QStringLiteral("Копировать строку..."));

    // The source gone meanwhile: the copy fails and the button is disarmed.
    card->LinesQ->Locate(QStringLiteral("CDTABEL"), target);
    card->CopyLineBtnClick();
    card->LinesQ->Locate(QStringLiteral("CDTABEL"), source);
    // Deletes the line behind the card's back: the grid still shows it, so the double click
    // proceeds and the failure comes from the copy itself.
    asOwner(QStringLiteral("delete from PayTabelList where cdTabel = %1").arg(source));
    EXPECT_THROW(card->ClientGDblClick(), std::exception);
    // The armed state has to be cleared even though an exception passed through; otherwise the
    // next double click would start the copy again.
    EXPECT_EQ(card->CopyLineBtn->text(), QStringLiteral("Копировать строку..."));
    EXPECT_TRUE(card->CopyLineHlpL->text().isEmpty());
    card->ClientGDblClick(); // disarmed: nothing
}

TEST_F(TabelTest, TheCountTakesEverySectionAndAnAddedEmployeeIsManual)
{
    const int key = sheet(9051);
    move(9111, 7701, 1, "2009-01-10");
    move(9112, 7703, 1, "2009-01-10");
    // Puts one of the two hires into a section. A count that looked only at employees without a
    // section would miss him.
    asOwner(QStringLiteral("update EmployeeMove set cdUchastok = 3211 where cdEmployeeMove = 9112"));
    TPayTabelForm *card = openCard(key);
    ASSERT_TRUE(card);
    // Passing -1 as the section takes all of them. The number is queried and not fixed, since
    // other employees may be active in the department; the two hires only give the lower bound.
    const int expected = count(QStringLiteral("select distinct cdEmployee from Get_Employee_Activity('2009-03-01', "
                                              "'2009-03-31', %1, -1, 0)")
                                   .arg(kStore));
    EXPECT_GE(expected, 2);
    EXPECT_EQ(card->CountBtnClick(), expected);
    EXPECT_EQ(answerer.messages().back().text, QStringLiteral("Сотрудников в подразделении %1").arg(expected));
    // A section counts its own only.
    EXPECT_EQ(count(QStringLiteral("select distinct cdEmployee from Get_Employee_Activity('2009-03-01', '2009-03-31', "
                                   "%1, 3211, 0)")
                        .arg(kStore)),
              1);

    // Replaces the employee selection window; returning an empty optional would mean that nobody
    // was chosen.
    card->ChooseEmployee = [] { return std::optional<int>(7707); };
    card->AddEmplBtnClick();
    EXPECT_EQ(lines(key, QStringLiteral("and cdEmployee = 7707 and Fl_Manual = 1")), 1);
    // A fill keeps him though he works elsewhere.
    card->FillMissingClick();
    EXPECT_EQ(lines(key, QStringLiteral("and cdEmployee = 7707")), 1);
}

TEST_F(TabelTest, TheShiftIsSavedAndClosingAsksAboutChanges)
{
    const int key = sheet(9061);
    TPayTabelForm *card = openCard(key);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->SmenaE->dataField(), QStringLiteral("SMENA"));
    // Each case says what is answered to the save question, whether the card may then close, the
    // shift typed, and the shift expected in the database. The Yes case stands last because it is
    // the one that stores something; the others rely on an empty stored value.
    const struct
    {
        ui::Button answer;
        bool closes;
        const char *shift;
        const char *stored;
    } cases[] = {
        {ui::Button::Cancel, false, "1", ""}, {ui::Button::No, true, "2", ""}, {ui::Button::Yes, true, "3", "3"}};
    for (const auto &c : cases) {
        card->CardQ->Edit();
        card->CardQ->FieldByName(QStringLiteral("SMENA"))->setAsString(QLatin1String(c.shift));
        answerer.answer(c.answer);
        // CanClose only asks and saves; it doesn't close the window, so one card can serve all
        // three cases.
        EXPECT_EQ(card->CanClose(), c.closes) << c.shift;
        EXPECT_EQ(
            selectOne(QStringLiteral("select coalesce(Smena, '') from PayTabelRef where cdPayTabel = %1").arg(key))
                .toString(),
            QLatin1String(c.stored));
        EXPECT_EQ(answerer.messages().back().text, QStringLiteral("Сохранить изменения?"));
        EXPECT_EQ(answerer.messages().back().caption, QStringLiteral("Документ был изменен"));
        // Cancel keeps the edit pending. It is dropped here, both the open edit and the cached
        // update, so the next case starts from the stored values.
        if (!c.closes) {
            card->CardQ->Cancel();
            card->CardQ->CancelUpdates();
        }
    }
}

TEST_F(TabelTest, AClosedSheetLocksTheCardAndTheDatabaseRefusesItsChanges)
{
    const int key = sheet(9071);
    const int a = line(key, 7701, true);
    TPayTabelForm *card = openCard(key);
    ASSERT_TRUE(card);
    // A checked item means the sheet may be edited. The click changes the state on the card, and
    // only the save makes it binding in the database.
    EXPECT_TRUE(card->UpdateAbleMI->isChecked());
    card->UpdateAbleMIClick();
    ASSERT_TRUE(card->Save());
    EXPECT_FALSE(card->UpdateAbleMI->isChecked());
    for (QAbstractButton *b :
         {card->WriteBtn, card->CopyDayBtn, card->CopyLineBtn, card->FillMissing, card->AddEmplBtn})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    card->LinesQ->Locate(QStringLiteral("CDTABEL"), a);
    // Calls the write directly, past the disabled buttons, since a key or another caller could
    // reach it too.
    EXPECT_FALSE(card->WriteDay(4, 12));
    EXPECT_EQ(day(a, 4), QStringLiteral("Я"));
    // Plain statements that bypass the card altogether: changing a line, deleting the sheet and
    // filling it. Each must be stopped by the database with the same message.
    for (const QString &sql : {QStringLiteral("update PayTabelList set D04 = 12 where cdTabel = %1").arg(a),
                               QStringLiteral("execute procedure TabelDelete(%1)").arg(key),
                               QStringLiteral("execute procedure FillTabel(%1)").arg(key)}) {
        try {
            shell::ExecSQLStatement(sql);
            // Reached only if the statement went through; without it a missing exception would
            // pass unnoticed.
            ADD_FAILURE() << sql.toStdString();
        } catch (const std::exception &e) {
            EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QStringLiteral("Табель закрыт для редактирования")), -1)
                << e.what();
        }
    }
    // Opened again it is checked off and changes nothing.
    card->UpdateAbleMIClick();
    ASSERT_TRUE(card->Save());
    EXPECT_TRUE(card->WriteDay(4, 12));
}

TEST_F(TabelTest, ASheetDeletedMeanwhileIsNotOpenedAsANewOne)
{
    const int key = sheet(9081);
    asOwner(QStringLiteral("delete from PayTabelRef where cdPayTabel = %1").arg(key));
    // Stays empty if nothing is thrown, which makes the comparison below fail, so the exception
    // itself is checked as well as its text.
    QString error;
    try {
        openCard(key);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    EXPECT_EQ(error, QStringLiteral("Нет табеля с кодом %1").arg(key));
    // An insert under the old key would bring the deleted sheet back, so the absence of the row is
    // checked too.
    EXPECT_EQ(count(QStringLiteral("select cdPayTabel from PayTabelRef where cdPayTabel = %1").arg(key)), 0);
}

TEST_F(TabelTest, TheSheetsTotalsFollowItsSignsAndCalendar)
{
    // A calendar of the sheet's own: the 8th of March a holiday.
    asOwner(
        QStringLiteral("insert into CalendarRef (cdCalendar, Name, cdClientSelf, CalendarYear, BaseCalendar) values "
                       "(9009, 'Календарь 2009', 1010, 2009, 0)"));
    // With the matching clause the statement works whether or not the new calendar already has a
    // row for that day. Kind 3 with zero hours on the 9th is what the totals below treat as the
    // holiday.
    asOwner(QStringLiteral("update or insert into CalendarList (cdCalendar, CalendarDate, cdDayKind, Hours) values "
                           "(9009, '2009-03-09', 3, 0) matching (cdCalendar, CalendarDate)"));
    const int key = sheet(9091);
    // The calendar is set before the line is created, so everything computed for the line sees it.
    asOwner(QStringLiteral("update PayTabelRef set cdCalendar = 9009 where cdPayTabel = %1").arg(key));
    const int a = line(key, 7701, true);
    // Signs made of hours are created on demand, so their keys aren't known beforehand and are put
    // into the update below.
    const int evening = selectOne(QStringLiteral("select cdDaySign from Get_Or_Create_DaySign('8/2/1', 0)")).toInt();
    const int seven = selectOne(QStringLiteral("select cdDaySign from Get_Or_Create_DaySign('7', 0)")).toInt();
    // Every day off: then five days of eight, one of 8/2/1, one of seven and
    // the holiday worked at eight.
    QStringList sets;
    // Builds "D01 = 2, D02 = 2, ..." up to D31, clearing the signs the line was created with so
    // that they don't enter the totals.
    for (int d = 1; d <= 31; ++d)
        sets << QStringLiteral("D%1 = 2").arg(d, 2, 10, QLatin1Char('0'));
    asOwner(
        QStringLiteral("update PayTabelList set %1 where cdTabel = %2").arg(sets.join(QStringLiteral(", "))).arg(a));
    asOwner(QStringLiteral("update PayTabelList set D02 = 1, D03 = 1, D04 = 1, D05 = 1, D06 = 1, D10 = %1, D11 = %2, "
                           "D09 = 1 where cdTabel = %3")
                .arg(evening)
                .arg(seven)
                .arg(a));
    // Worked days are 5 + 1 + 1 = 7 and their hours 5 * 8 + 8 + 7 = 55. The holiday is counted
    // apart as 1 day of 8 hours, and 8/2/1 gives 2 evening hours and 1 night hour. After the
    // totals come the day kind of the 9th and two signs.
    EXPECT_EQ(
        selectOne(QStringLiteral("select cast(Busy as integer) || '/' || cast(BusyHours as integer) || '/' || "
                                 "cast(BusyHolidays as integer) || '/' || cast(BusyHoliHours as integer) || '/' || "
                                 "cast(EveningHours as integer) || '/' || cast(NightHours as integer) || ' ' || "
                                 "cdDayKind09 || ' ' || DS10 || ' ' || DS02 from Get_Tabel(%1)")
                      .arg(key))
            .toString(),
        QStringLiteral("7/55/1/8/2/1 3 8/2/1 Я"));
}

TEST_F(TabelTest, TheScheduleMakesBrigadeDaysAndSetsADaySign)
{
    TScheduleForm *card = openSchedule();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->ShownMonth(), 3);
    EXPECT_EQ(card->CardQ->FieldByName(QStringLiteral("CDPERIOD"))->AsInteger(), kMarch2009);

    int asked = 0;
    // Counts how often the brigade is asked for, besides supplying 8201.
    card->ChooseBrigade = [&asked] {
        ++asked;
        return std::optional<int>(8201);
    };
    ASSERT_TRUE(card->NewLineBClick());
    // The first line of a new schedule is made without asking for a brigade. It also saves the
    // document, since the days need a document key to belong to.
    EXPECT_EQ(asked, 0);
    const int key = card->DocumentKey();
    ASSERT_GT(key, 0);
    EXPECT_EQ(selectOne(QStringLiteral("select extract(month from DocDate) || ' ' || cdSignDocum from DocumRef where "
                                       "cdDocum = %1")
                            .arg(key))
                  .toString(),
              QStringLiteral("3 123"));
    ASSERT_TRUE(card->NewLineBClick());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(card->ListQ->RecordCount(), 2);
    // One row for the day numbers and one per brigade line. Row 0 is therefore the heading, and
    // column 0 is day 1.
    EXPECT_EQ(card->ListInfoG->rowCount(), 3);
    EXPECT_EQ(card->ListInfoG->item(0, 0)->text(), QStringLiteral("1"));
    // No calendar of 2009: Sunday the 1st off, Monday the 2nd of eight hours.
    const TScheduleForm::DayCellParts sunday = TScheduleForm::SplitCell(card->ListInfoG->item(1, 0)->text());
    const TScheduleForm::DayCellParts monday = TScheduleForm::SplitCell(card->ListInfoG->item(1, 1)->text());
    EXPECT_EQ(sunday.kind, QString());
    EXPECT_EQ(sunday.sign, QStringLiteral("В"));
    EXPECT_EQ(monday.sign, QStringLiteral("Я"));
    // A cell packs day kind, key of the stored day and sign, joined by underscores. Without a
    // calendar the kind is empty, so the text starts with an underscore.
    EXPECT_EQ(card->ListInfoG->item(1, 1)->text(), QStringLiteral("_%1_Я").arg(monday.key));
    EXPECT_EQ(card->ListQ->FieldByName(QStringLiteral("SUMMDAYS"))->AsInteger(), 22);

    // "Записать" on Sunday: the sign and its hours.
    card->ListInfoG->setCurrentCell(1, 0);
    card->DaySignRE->SetKey(1);
    EXPECT_TRUE(card->SetDaySignBClick());
    // The key taken from the cell leads straight to the stored row. Sunday was off, and now holds
    // sign 1 with its 8 hours.
    EXPECT_EQ(selectOne(QStringLiteral("select cdPayDaySign || ' ' || cast(Hours as integer) from PayGraphList where "
                                       "cdPayGraphList = %1")
                            .arg(sunday.key))
                  .toString(),
              QStringLiteral("1 8"));
    // The day numbers' row and a cell without a day do nothing.
    card->ListInfoG->setCurrentCell(0, 3);
    EXPECT_FALSE(card->SetDaySignBClick());
    // February 2009 has 28 days, so column 29, which would be day 30, has no stored day behind it.
    ASSERT_TRUE(card->ShownMonthRGClick(2));
    card->ChooseBrigade = [] { return std::optional<int>(); };
    ASSERT_TRUE(card->NewLineBClick());
    card->ListInfoG->setCurrentCell(1, 29);
    EXPECT_FALSE(card->SetDaySignBClick());

    // A second run for the same brigade and month is refused.
    EXPECT_THROW(selectOne(QStringLiteral("select Res from Create_PayGraph(%1, 2, 0)").arg(key)), std::exception);
}

TEST_F(TabelTest, TheScheduleFollowsItsKindsCycleOrTheCalendarAndAsksBeforeTheMonthChanges)
{
    asOwner(
        QStringLiteral("insert into CalendarRef (cdCalendar, Name, cdClientSelf, CalendarYear, BaseCalendar) values "
                       "(9019, 'Календарь 2009', 1010, 2009, 1)"));
    asOwner(QStringLiteral("update or insert into CalendarList (cdCalendar, CalendarDate, cdDayKind, Hours) values "
                           "(9019, '2009-03-01', 0, 0) matching (cdCalendar, CalendarDate)"));
    // Removes a single day from the calendar, to separate a day without a calendar row from one
    // whose kind is 0.
    asOwner(QStringLiteral("delete from CalendarList where cdCalendar = 9019 and CalendarDate = '2009-03-02'"));
    TScheduleForm *card = openSchedule();
    ASSERT_TRUE(card);
    card->CardQ->FieldByName(QStringLiteral("CDPAYGRAPH"))->setAsInteger(2); // "11,11,0,0"
    ASSERT_TRUE(card->NewLineBClick());
    QStringList signs;
    for (int d = 0; d < 5; ++d)
        signs << TScheduleForm::SplitCell(card->ListInfoG->item(1, d)->text()).sign;
    // The cycle has four entries and starts on the 1st: two days of 11 hours, two days off, and
    // the 5th starts over with 11.
    EXPECT_EQ(signs.join(QLatin1Char(',')), QStringLiteral("11,11,В,В,11"));
    // The calendar's kind of the 1st; the 2nd has no calendar row and shows
    // uncoloured, yet is there.
    EXPECT_EQ(TScheduleForm::SplitCell(card->ListInfoG->item(1, 0)->text()).kind, QStringLiteral("0"));
    EXPECT_EQ(TScheduleForm::SplitCell(card->ListInfoG->item(1, 1)->text()).kind, QString());
    EXPECT_FALSE(TScheduleForm::SplitCell(card->ListInfoG->item(1, 1)->text()).key.isEmpty());

    // A changed brigade line: Cancel keeps the month, No drops the change.
    card->ListQ->Edit();
    card->ListQ->FieldByName(QStringLiteral("CDBRIGADE"))->setAsInteger(8202);
    answerer.answer(ui::Button::Cancel);
    EXPECT_FALSE(card->ShownMonthRGClick(4));
    EXPECT_EQ(card->ShownMonth(), 3);
    // The edit survived the Cancel, so the same change is still pending and the question comes
    // again.
    answerer.answer(ui::Button::No);
    EXPECT_TRUE(card->ShownMonthRGClick(4));
    EXPECT_EQ(card->ShownMonth(), 4);
    EXPECT_EQ(count(QStringLiteral("select cdPayGraphList from PayGraphList where cdDocum = %1 and cdBrigade = 8202")
                        .arg(card->DocumentKey())),
              0);
    // A posted change renames the brigade of all its days.
    ASSERT_TRUE(card->ShownMonthRGClick(3));
    card->ListQ->Edit();
    card->ListQ->FieldByName(QStringLiteral("CDBRIGADE"))->setAsInteger(8202);
    card->ListQ->Post();
    // One stored row for each day of March, so all 31 must carry the new brigade.
    EXPECT_EQ(count(QStringLiteral("select cdPayGraphList from PayGraphList where cdDocum = %1 and cdBrigade = 8202")
                        .arg(card->DocumentKey())),
              31);
}

TEST_F(TabelTest, AScheduleWithoutAPeriodIsRefusedAndAMissingOneIsNamed)
{
    TScheduleForm *card = openSchedule();
    ASSERT_TRUE(card);
    // Both sources of a date are emptied, the period and the start date, so the schedule has no
    // month it could belong to.
    card->CardQ->FieldByName(QStringLiteral("CDPERIOD"))->setAsInteger(0);
    card->CardQ->FieldByName(QStringLiteral("FROMDATE"))->Clear();
    EXPECT_THROW(card->Save(), std::exception);
    // The failed save may or may not have given the card a key. If it did, no document row may
    // remain under it.
    EXPECT_EQ(card->DocumentKey() > 0
                  ? count(QStringLiteral("select cdDocum from DocumRef where cdDocum = %1").arg(card->DocumentKey()))
                  : 0,
              0);
    views::ViewPtr<views::TDocument> missing = views::DocumentFactory().CreateDocument(123, 0, 987654);
    // Creating the document object with an unknown key doesn't fail yet; the refusal comes when
    // its form is created and the row is looked for.
    EXPECT_THROW(missing->CreateForm(false), std::exception);
}

// The pay of a month follows the days the sheet shows worked.
class TabelPayCalcTest : public payrolltest::PayCalcTest
{
protected:
    // Needed here as well, because this fixture doesn't derive from TabelTest; the registrations
    // go before the base fixture is taken down.
    void TearDown() override
    {
        payroll::UnregisterTabelList();
        payroll::UnregisterSchedule();
        PayCalcTest::TearDown();
    }
};

TEST_F(TabelPayCalcTest, TheSalaryFollowsTheSheetsWorkedDays)
{
    const int e = hire(99101, QStringLiteral("Табельный Сотрудник"), QStringLiteral("2029-01-01"));
    line(1000, e, 1, 42000, march);
    // No sheet exists yet, so the month is paid in full. This is the reference for the two
    // calculations that follow.
    EXPECT_EQ(calc(e, march, 1), QStringLiteral("1"));
    EXPECT_EQ(rows(e, march)[1], 42000);

    asOwner(QStringLiteral("insert into PayTabelRef (cdPayTabel, cdClientSelf, cdPeriod, DocNumber, DocDate) values "
                           "(9201, %1, %2, '1', '2029-03-31')")
                .arg(kDept)
                .arg(march));
    asOwner(QStringLiteral("execute procedure FillTabel 9201"));
    // March 2029 has 22 weekdays, and with the 8th a holiday 21 remain. The salary is unchanged as
    // long as all of them are worked.
    ASSERT_EQ(
        selectOne(QStringLiteral("select Busy from PayTabelList where cdPayTabel = 9201 and cdEmployee = %1").arg(e))
            .toInt(),
        21);
    EXPECT_EQ(calc(e, march, 1), QStringLiteral("1"));
    EXPECT_EQ(rows(e, march)[1], 42000);
    // Five of the 21 working days worked (the 8th a holiday).
    QStringList off;
    // From the 9th on every day becomes an off day, which leaves the 1st, 2nd, 5th, 6th and 7th as
    // worked.
    for (int d = 9; d <= 31; ++d)
        off << QStringLiteral("D%1 = 2").arg(d, 2, 10, QLatin1Char('0'));
    asOwner(QStringLiteral("update PayTabelList set %1 where cdPayTabel = 9201 and cdEmployee = %2")
                .arg(off.join(QStringLiteral(", ")))
                .arg(e));
    ASSERT_EQ(
        selectOne(QStringLiteral("select Busy from PayTabelList where cdPayTabel = 9201 and cdEmployee = %1").arg(e))
            .toInt(),
        5);
    EXPECT_EQ(calc(e, march, 1), QStringLiteral("1"));
    // The pay is in proportion to the days worked: 42000 / 21 * 5 = 10000.
    EXPECT_EQ(rows(e, march)[1], 10000);
}

} // namespace
