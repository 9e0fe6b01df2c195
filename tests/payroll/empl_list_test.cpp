/*
 * Checks the staff list window against a demo database: what the list procedure returns, how the
 * window follows the chosen firm, and who may delete an employee. Further tests cover saving an
 * edited row, looking employees up by key or personnel number, and opening the employee card. Most
 * tests open the window through the fixture, call its click handlers directly and then read the
 * result back with SQL. Questions and messages go through a scripted answerer, so an answer has to
 * be given before the click that asks for it.
 */
#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/ob_context.h"
#include "masterdata/employee_full.h"
#include "payroll/empl_list.h"
#include "platform/data/error.h"
#include "platform/ui/view_notify.h"
#include "tests/payroll/payroll_fixture.h"
#include "tests/support/demo_session.h"
#include "views/entry_points.h"
#include "views/view_form.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>

#include <functional>

#include <gtest/gtest.h>

namespace {

using payrolltest::PayrollTest;

class EmplListTest : public PayrollTest
{
protected:
    // Creates the view, keeps it in m_view and returns its form. Tests use the form for clicks and
    // queries and m_view to change the firm.
    payroll::TEmplListForm &open()
    {
        m_view = views::TView::make<payroll::TEmplList>(QString());
        EXPECT_TRUE(m_view->CreateForm(false));
        return *dynamic_cast<payroll::TEmplListForm *>(m_view->Form());
    }

    void TearDown() override
    {
        // The view goes before the base fixture is taken down, so that it is not left holding
        // queries on a session that has ended.
        m_view.reset();
        PayrollTest::TearDown();
    }

    // Returns the key of the client with exactly this name. A name that is not found should give
    // 0, which the deletion test rules out before it goes on.
    int employeeByName(const char *name)
    {
        return selectOne(
                   QStringLiteral("select cdClient from ClientRef where Client = '%1'").arg(QString::fromUtf8(name)))
            .toInt();
    }

    views::ViewPtr<payroll::TEmplList> m_view;
};

TEST_F(EmplListTest, TheListCountsEachFirmsStaffByMode)
{
    const int dismissed =
        selectOne(QStringLiteral("select M.cdClient from EmployeeMove M where M.cdEmployeeMoveType = 3")).toInt();
    // Key 0 would make the checks for the dismissed employee below meaningless, so the test stops
    // here.
    ASSERT_NE(dismissed, 0);
    const struct
    {
        // Firm 0 asks for the employees outside the staff of a firm. The dismissed employee
        // therefore changes sides with the mode: mode 1 leaves him out of 1010 and puts him under
        // 0, while mode 101 keeps him in 1010 and out of 0.
        int firm;
        int mode;
        bool listsDismissed;
    } cases[] = {{1010, 1, false},  {1010, 101, true}, {1011, 1, false}, {1004, 1, false},
                 {1004, 101, true}, {0, 1, true},      {0, 101, false}};
    for (const auto &c : cases) {
        const QString select =
            QStringLiteral("select cdClient from SELECT_EMPLOYEELIST(%1, %2)").arg(c.firm).arg(c.mode);
        // The list must have rows, or the absence of the dismissed employee would prove nothing.
        EXPECT_GT(count(select), 0) << c.firm << " " << c.mode;
        // The count must be exactly 1 where he is listed, so a duplicate row fails as well.
        EXPECT_EQ(count(select + QStringLiteral(" where cdClient = %1").arg(dismissed)), c.listsDismissed ? 1 : 0)
            << c.firm << " " << c.mode;
    }
    // Every employee is once in the staff of a firm (or all) or outside it.
    EXPECT_EQ(count(QStringLiteral("select cdClient from SELECT_EMPLOYEELIST(1004, 101)"))
                  + count(QStringLiteral("select cdClient from SELECT_EMPLOYEELIST(0, 101)")),
              count(QStringLiteral("select cdClient from ClientRef where cdSignClient = 1")));
    // The release from a combination leaves the main job in force.
    const int combined =
        selectOne(QStringLiteral("select cdClient from EmployeeMove where cdEmployeeMoveType = 9")).toInt();
    EXPECT_EQ(
        selectOne(
            QStringLiteral("select MOVESIGNDESC from SELECT_EMPLOYEELIST(1004, 1) where cdClient = %1").arg(combined))
            .toString(),
        QStringLiteral("Приём"));
}

TEST_F(EmplListTest, TheWindowShowsTheFirmItsCountAndCaption)
{
    payroll::TEmplListForm &form = open();
    // The expected count is asked from the procedure with the same firm and mode 1, not written as
    // a number, so the test holds when the demo staff changes.
    const int staff = count(QStringLiteral("select cdClient from SELECT_EMPLOYEELIST(1010, 1)"));
    EXPECT_EQ(form.StatusPanel2->text(), QStringLiteral("Сотрудников %1").arg(staff));
    EXPECT_EQ(form.StatusPanel1->text(), QStringLiteral("ООО «Ромашка»"));
    // The caption names the staff's firm: a firm itself, not the holding
    // above it; a department its firm.
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Штат ООО «Ромашка»"));
    // For department 1022 the two texts part: the caption goes up to the firm, while the status
    // panel names the department itself.
    m_view->SetFirm(1022);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Штат ООО «Василёк»"));
    EXPECT_EQ(form.StatusPanel1->text(), QStringLiteral("Отдел продаж"));
    m_view->SetFirm(1010);
    // The button sets the firm to 0, so the count now comes from the employees outside the staff,
    // again in mode 1.
    form.ShowNoFirmSubBClick();
    EXPECT_EQ(m_view->cdClientSelf(), 0);
    EXPECT_TRUE(form.ShowNoFirmSubB->isChecked());
    EXPECT_EQ(
        form.StatusPanel2->text(),
        QStringLiteral("Сотрудников %1").arg(count(QStringLiteral("select cdClient from SELECT_EMPLOYEELIST(0, 1)"))));
}

TEST_F(EmplListTest, TheFirmSwitchMovesTheSessionAndARefusedFirmChangesNothing)
{
    payroll::TEmplListForm &form = open();
    views::ChosenFirm vasilek{1011, 3, QStringLiteral("ООО «Василёк»"), QVariant(3), 1004};
    // The chooser supplies the firm that a user would pick, so the click runs through without a
    // selection window.
    views::SetFirmChooser([&](int, QWidget *) { return std::optional<views::ChosenFirm>(vasilek); });
    ASSERT_TRUE(form.FirmSBtnClick());
    // The chosen firm is held in three places: the session's variables, the global firm name and
    // the view. A switch is complete only when all of them agree with the panel.
    EXPECT_EQ(shell::StoreVars->cdClientSelf(), 1011);
    EXPECT_EQ(shell::ClientSelfGlb, QStringLiteral("ООО «Василёк»"));
    EXPECT_EQ(m_view->cdClientSelf(), 1011);
    EXPECT_EQ(form.StatusPanel1->text(), QStringLiteral("ООО «Василёк»"));

    // The storekeeper has no right to the accounting firm's parent.
    support::openAsUser(shell::DrugDataModule->MainBase(), databasePath(), QStringLiteral("ZIR_SKLAD"),
                        QStringLiteral("кладовщик"));
    // The user and group keys are globals that the login call is not given, so they are set by
    // hand to match the new user.
    shell::cdClientUserGlb = 1103;
    shell::cdClientUserGroupGlb = 102;
    views::ChosenFirm refused{1004, 3, QStringLiteral("АО «Северная звезда»"), QVariant(1), 0};
    views::SetFirmChooser([&](int, QWidget *) { return std::optional<views::ChosenFirm>(refused); });
    // A false result means that no switch was made. Session, global name and view must all still
    // hold 1011, so a switch that was only half carried out fails here.
    EXPECT_FALSE(form.FirmSBtnClick());
    EXPECT_EQ(shell::StoreVars->cdClientSelf(), 1011);
    EXPECT_EQ(shell::ClientSelfGlb, QStringLiteral("ООО «Василёк»"));
    EXPECT_EQ(m_view->cdClientSelf(), 1011);
}

TEST_F(EmplListTest, DeletionNeedsTheRightAndAnEmployeeWithoutHistory)
{
    // An employee with a payroll row is refused, by the procedure too.
    const int paid = employeeByName("Белов Борис Олегович");
    const int free = employeeByName("Гусева Дарья Алексеевна");
    ASSERT_NE(paid, 0);
    ASSERT_NE(free, 0);
    // The payroll row takes its firm and employee from the employee's own move, so its keys fit
    // the demo data.
    asOwner(QStringLiteral("insert into PayRoll (cdClientSelf, cdClient, cdKindOfPay, DateStart, SummaPay) "
                           "select M.cdClientSelf, M.cdClient, 1, '01.01.2025', 1000 from EmployeeMove M "
                           "where M.cdClient = %1")
                .arg(paid));
    // The procedure is called without the window first, to show that the database itself refuses
    // and that the rule does not rest on the button.
    EXPECT_THROW(asOwner(QStringLiteral("execute procedure DELETE_EMPLOYEE %1").arg(paid)), std::exception);
    EXPECT_EQ(count(QStringLiteral("select cdClient from ClientRef where cdClient = %1").arg(paid)), 1);

    payroll::TEmplListForm &form = m_view ? *dynamic_cast<payroll::TEmplListForm *>(m_view->Form()) : open();
    // Firm 1004 is shown so that both employees can be found in one list.
    m_view->SetFirm(1004);
    // Without right 1003 nothing is asked and nothing goes: the session's
    // proven user decides, as the database does.
    const auto sessionOf = [&](const char *group, const char *login, int key, int userGroup) {
        // Logging in again replaces the session under the open window. The user keys have to
        // follow the login, and the list is opened again so that it reads as the new user.
        support::openAsUser(shell::DrugDataModule->MainBase(), databasePath(), QString::fromUtf8(group),
                            QString::fromUtf8(login));
        shell::cdClientUserGlb = key;
        shell::cdClientUserGroupGlb = userGroup;
        form.ListQ->Open();
    };
    sessionOf("ZIR_SKLAD", "кладовщик", 1103, 102);
    // The delete button works on the current row, so the employee must be found first; a failed
    // search would aim it at someone else.
    ASSERT_TRUE(form.ListQ->Locate(QStringLiteral("CDCLIENT"), free));
    // No answer is prepared here, because a user without the right should be turned away before
    // the question.
    EXPECT_FALSE(form.DelSBtnClick());
    EXPECT_EQ(count(QStringLiteral("select cdClient from ClientRef where cdClient = %1").arg(free)), 1);

    sessionOf("ZIR_ADMIN", "администратор", kAdminKey, 73958);
    // The Yes is for the confirmation that the click below asks for.
    answerer.answer(ui::Button::Yes);
    ASSERT_TRUE(form.ListQ->Locate(QStringLiteral("CDCLIENT"), free));
    EXPECT_TRUE(form.DelSBtnClick());
    EXPECT_EQ(count(QStringLiteral("select cdClient from ClientRef where cdClient = %1").arg(free)), 0);
    // The employee's moves go with him, so no move is left pointing at a missing client.
    EXPECT_EQ(count(QStringLiteral("select cdEmployeeMove from EmployeeMove where cdClient = %1").arg(free)), 0);

    answerer.answer(ui::Button::Yes);
    ASSERT_TRUE(form.ListQ->Locate(QStringLiteral("CDCLIENT"), paid));
    // The right is held and the question is answered with Yes, so only the payroll row can stop
    // this deletion. The error reaches the caller and the client row stays.
    EXPECT_THROW(form.DelSBtnClick(), std::exception);
    EXPECT_EQ(count(QStringLiteral("select cdClient from ClientRef where cdClient = %1").arg(paid)), 1);
}

TEST_F(EmplListTest, AnEditedSectionIsSavedIntoTheMove)
{
    payroll::TEmplListForm &form = open();
    const int who = employeeByName("Бухгалтерова Мария Ивановна");
    ASSERT_TRUE(form.ListQ->Locate(QStringLiteral("CDCLIENT"), who));
    // The move's key is kept before editing, since the edited fields belong to the EmployeeMove
    // row and are read back there by this key.
    const int move = form.ListQ->FieldByName(QStringLiteral("CDEMPLOYEEMOVE"))->AsInteger();
    form.ListQ->Edit();
    form.ListQ->FieldByName(QStringLiteral("CDUCHASTOK"))->setValue(3212);
    form.ListQ->FieldByName(QStringLiteral("CDPAYGRAPH"))->setValue(2);
    form.ListQ->Post();
    // The database is read only after both steps: Post ends the edit of the row, then the button
    // saves.
    form.SaveSBtnClick();
    EXPECT_EQ(
        selectOne(QStringLiteral("select cdUchastok from EmployeeMove where cdEmployeeMove = %1").arg(move)).toInt(),
        3212);
    EXPECT_EQ(
        selectOne(QStringLiteral("select cdPayGraph from EmployeeMove where cdEmployeeMove = %1").arg(move)).toInt(),
        2);
    // Only the section's key was set. Its name has to follow in the list, or the grid would show
    // the old section beside the new key.
    EXPECT_EQ(form.ListQ->FieldByName(QStringLiteral("UCHASTOK"))->AsString(),
              QStringLiteral("Участок расчёта зарплаты"));

    // The section and the debit account are chosen within the row's
    // department, and the account brings its analytic back.
    const int department = form.ListQ->FieldByName(QStringLiteral("CDCLIENTWHERE"))->AsInteger();
    // A department of 0 would make the comparison with the column contexts below prove nothing.
    ASSERT_NE(department, 0);
    for (const controls::TKivColumnDesc &c : form.ListGr->layoutDesc().Columns) {
        if (c.FieldName != QStringLiteral("UCHASTOK") && c.FieldName != QStringLiteral("DEBET"))
            continue;
        // A column names its context by a string, which is resolved against the grid. A name that
        // finds nothing stops the test before the pointer is used.
        controls::TobContext *context = controls::FindContextByName(form.ListGr, c.Context);
        ASSERT_TRUE(context) << c.FieldName.toStdString();
        // The context's firm is the department of the current row, so the choice narrows to that
        // department and not to the firm of the window.
        EXPECT_EQ(context->GetValue(QStringLiteral("cdClientSelf")).toInt(), department);
        if (c.FieldName == QStringLiteral("DEBET")) {
            // The pair ties a field of the row to a field of the chosen account: picking an
            // account fills DEBET_ANL from its Analytic.
            EXPECT_EQ(context->FieldList(), QStringList{QStringLiteral("DEBET_ANL=Analytic")});
        }
    }
}

// "Код банк.карты": the employee's bank account where he has one, else the
// card account his pay goes to; nothing for one with neither.
TEST_F(EmplListTest, TheBankCardCodeIsTheAccountElseTheCardAccount)
{
    // Reads the code through the list procedure, as the grid would, so the choice between the two
    // accounts is tested where it is made.
    const auto account = [this](int client) {
        return selectOne(
                   QStringLiteral("select Account from Select_EmployeeList(1010, 1) where cdClient = %1").arg(client))
            .toString();
    };
    // Bank accounts are removed first, so that only the card account is left to be shown.
    asOwner(QStringLiteral("delete from Account where cdClient = 1102"));
    asOwner(QStringLiteral("update EmployeeRef set AccMaestro = '67620000001102' where cdClient = 1102"));
    EXPECT_EQ(account(1102), QStringLiteral("67620000001102"));
    asOwner(QStringLiteral("insert into Account (cdAccount, cdClient, Account, cdAccountSign) values "
                           "(89700, 1102, '40817810000000001102', 1)"));
    // The card account is still filled in here, which shows that the bank account takes precedence
    // and does not merely fill a gap.
    EXPECT_EQ(account(1102), QStringLiteral("40817810000000001102"));
    asOwner(QStringLiteral("delete from Account where cdClient = 1102"));
    asOwner(QStringLiteral("update EmployeeRef set AccMaestro = NULL where cdClient = 1102"));
    // With neither account the column is null, which turns into an empty string.
    EXPECT_EQ(account(1102), QString());
}

TEST_F(EmplListTest, TheReferencesFindByKeyAndByNumber)
{
    const int who = employeeByName("Бухгалтерова Мария Ивановна");
    QString text;
    bool accepted = false;
    // Without a context no firm limits the search, so the key alone is enough to find the name.
    payroll::TEmplList::GetValue(who, text, accepted, nullptr);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(text, QStringLiteral("Бухгалтерова Мария Ивановна"));
    controls::TobContext other;
    // A firm in the context narrows the search: the same key is now refused, because she is not on
    // the staff of 1011.
    other.Values().SetValue(QStringLiteral("cdClientSelf"), 1011);
    payroll::TEmplList::GetValue(who, text, accepted, &other);
    EXPECT_FALSE(accepted) << "not of ООО «Василёк»";

    controls::TobContext context;
    // The number is compared by value, so 12 finds the stored 0012. The employee's key and the
    // number as stored are written back into the context.
    payroll::TEmplListTabNom::GetValue(12, text, accepted, &context);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(context.Values().GetValue(QStringLiteral("cdClient")).toInt(), who);
    EXPECT_EQ(context.Values().GetValue(QStringLiteral("TabNom")).toString(), QStringLiteral("0012"))
        << "the number as stored";
    // Number 0 means that no employee is chosen. It is accepted and empties the result; the
    // context filled by the lookup above is used again, so values left over would show.
    payroll::TEmplListTabNom::GetValue(0, text, accepted, &context);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(context.Values().GetValue(QStringLiteral("cdClient")).toInt(), 0);
    EXPECT_TRUE(context.Values().GetValue(QStringLiteral("TabNom")).toString().isEmpty());

    // Two employees share number 123.
    asOwner(QStringLiteral("update EmployeeRef set TabNom = '123' where cdClient in (%1, %2)")
                .arg(who)
                .arg(employeeByName("Белов Борис Олегович")));
    answerer.answer(ui::Button::Ok);
    payroll::TEmplListTabNom::GetValue(123, text, accepted, &context);
    // With two matches neither is picked: the lookup refuses and names the number in its message.
    EXPECT_FALSE(accepted);
    ASSERT_FALSE(answerer.messages().empty());
    EXPECT_EQ(answerer.messages().back().text,
              QStringLiteral("Существует более одного сотрудника с табельным номером123"));

    // The dismissed only with Full_Mode 1.
    const int dismissed =
        selectOne(QStringLiteral("select M.cdClient from EmployeeMove M where M.cdEmployeeMoveType = 3")).toInt();
    // The stored number is text with possible leading zeros, while the lookup takes an integer.
    const int number = selectOne(QStringLiteral("select TabNom from EmployeeRef where cdClient = %1").arg(dismissed))
                           .toString()
                           .toInt();
    // Each lookup gets a fresh context, so the key found by an earlier one cannot pass for a
    // result.
    controls::TobContext narrow;
    payroll::TEmplListTabNom::GetValue(number, text, accepted, &narrow);
    EXPECT_FALSE(accepted);
    controls::TobContext wide;
    wide.Values().SetValue(QStringLiteral("Full_Mode"), 1);
    payroll::TEmplListTabNom::GetValue(number, text, accepted, &wide);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(wide.Values().GetValue(QStringLiteral("cdClient")).toInt(), dismissed);
}

TEST_F(EmplListTest, HiddenCardsAreSaidSoAndASavedEmployeeIsFoundAgain)
{
    payroll::TEmplListForm &form = open();
    // No employee card is registered in this test, so the button is disabled and its tooltip says
    // why.
    EXPECT_FALSE(form.EditSBtn->isEnabled()) << "the employee card comes with its own part";
    EXPECT_TRUE(form.EditSBtn->toolTip().contains(views::notAvailableText()));
    const struct
    {
        const char *key;
        std::function<void()> click;
        const char *message;
    } cases[] = {{"HIDE_FULL_EMPL_CARD", [&] { form.EditSBtnClick(); }, "Карточка сотрудника закрыта для просмотра"},
                 {"HIDE_SALARY_PARAMS", [&] { form.PayEmplCardBtnClick(); },
                  "Карточка сотрудника по расчету З/П закрыта для просмотра"},
                 {"HIDE_SALARY_PARAMS", [&] { form.PayRollAllClick(); },
                  "Карточка сотрудника по расчету З/П закрыта для просмотра"}};
    // Each setting is switched on for one click and off again, so that a case sees only its own.
    // The handlers are called directly, which works even where the button is disabled.
    for (const auto &c : cases) {
        setOption(1010, QStringLiteral("Display_Modes"), QLatin1String(c.key), QStringLiteral("1"));
        answerer.answer(ui::Button::Ok);
        c.click();
        ASSERT_FALSE(answerer.messages().empty()) << c.key;
        EXPECT_EQ(answerer.messages().back().text, QString::fromUtf8(c.message)) << c.key;
        setOption(1010, QStringLiteral("Display_Modes"), QLatin1String(c.key), QStringLiteral("0"));
    }
    // Without the setting the card's absence is said instead.
    answerer.answer(ui::Button::Ok);
    // The same click now gives the other message, which shows that the hiding setting is checked
    // before the card's absence.
    form.EditSBtnClick();
    EXPECT_EQ(answerer.messages().back().text, views::notAvailableText());

    // Code 5 with an employee: reopened on that employee.
    const int who = employeeByName("Миронова Марина Сергеевна");
    // The cursor is put at the top, so that the row found below is the work of the notification
    // and not of an earlier step.
    form.ListQ->First();
    asOwner(QStringLiteral("update ClientRef set Client = 'Миронова-Петрова Марина Сергеевна' where cdClient = %1")
                .arg(who));
    // The name was changed in the database, behind the window. The form has to read the list again
    // to show it, and then return to the employee whose key the message carries.
    form.WMViewNotify(ui::ViewNotifyEvent(ui::WM_VIEWNOTIFY, views::kNotifyClientSaved, who));
    EXPECT_EQ(form.ListQ->FieldByName(QStringLiteral("CDCLIENT"))->AsInteger(), who);
    EXPECT_EQ(form.ListQ->FieldByName(QStringLiteral("CLIENT"))->AsString(),
              QStringLiteral("Миронова-Петрова Марина Сергеевна"));
}

TEST_F(EmplListTest, TheEmployeeButtonsOpenTheFullCard)
{
    // The card is registered before the window opens, so that its buttons come up enabled, unlike
    // in the test above.
    masterdata::RegisterEmployeeFull();
    payroll::TEmplListForm &form = open();
    EXPECT_TRUE(form.EditSBtn->isEnabled());
    EXPECT_TRUE(form.NewSBtn->isEnabled());
    const int who = employeeByName("Егоров Евгений Маркович");
    ASSERT_TRUE(form.ListQ->Locate(QStringLiteral("CDCLIENT"), who));
    // The click hands back no card, so open ones are looked for among the application's top-level
    // windows.
    const auto cards = [] {
        QList<masterdata::TEmployeeCard *> found;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *card = dynamic_cast<masterdata::TEmployeeCard *>(w))
                found << card;
        return found;
    };
    form.EditSBtnClick();
    // Exactly one card must be open, and the check must stop the test, because taking the front of
    // an empty list is invalid.
    ASSERT_EQ(cards().size(), 1);
    masterdata::TEmployeeCard *card = cards().front();
    EXPECT_EQ(card->ClientKey(), who);
    EXPECT_EQ(card->CardQ->FieldByName(QStringLiteral("CLIENT"))->AsString(),
              QStringLiteral("Егоров Евгений Маркович"));
    // The first card is removed so that the single card counted after the next click is the new
    // one.
    delete card;
    form.NewSBtnClick();
    ASSERT_EQ(cards().size(), 1);
    // Key -1 marks a card for an employee who is not saved yet.
    EXPECT_EQ(cards().front()->ClientKey(), -1);
    delete cards().front();
    // The registry is shared by the whole process. Leaving the card in it would enable the buttons
    // in later tests that expect them disabled.
    views::TEntryPoints::instance().Unregister(QStringLiteral("TEmployeeFull"));
}

} // namespace
