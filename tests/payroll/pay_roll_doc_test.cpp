// The payroll statement card "Расчет ЗП" (type 124) and the social-tax
// constants.
#include "controls/db_edit.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "payroll/pay_roll_all.h"
#include "payroll/pay_roll_doc.h"
#include "payroll/payroll_run.h"
#include "payroll/tax_const_ref.h"
#include "platform/ui/wait_form.h"
#include "shell/helpers/code_page_text.h"
#include "shell/services/store_vars.h"
#include "tests/payroll/pay_calc_fixture.h"
#include "tests/support/demo_session.h"
#include "views/document_factory.h"
#include "views/kiv_sql_list.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using payrolltest::PayCalcTest;

// Drives the statement card through real windows on the fixture's database. calculatedStatement
// hires one employee, runs the calculation and returns the key of the statement it left; open
// registers the type, has the factory make the document and finds the shown form, whose fields H
// then reads or sets. Answers to dialogs are queued in answerer before the call that asks. At the
// end the windows are deleted before the type is unregistered, and the base fixture is torn down
// last.
class PayRollDocTest : public PayCalcTest
{
protected:
    void TearDown() override
    {
        for (views::TViewForm *form : viewstest::openForms())
            delete form;
        viewstest::processEvents();
        payroll::UnregisterPayRollDoc();
        PayCalcTest::TearDown();
    }

    payroll::TPayRollForm *open(int key)
    {
        // One test may call open several times, as the rights test does, so registration has to
        // bear repeating. A key of -1 asks for a new statement, a positive key for a stored one.
        payroll::RegisterPayRollDoc();
        views::ViewPtr<views::TDocument> doc = views::DocumentFactory().CreateDocument(124, 124, key);
        EXPECT_TRUE(doc);
        views::TView::Show(std::move(doc));
        viewstest::processEvents();
        // The document was moved into Show, so the card has to be looked up among the open forms.
        // Null means that it did not open, which the rights test takes as the refusal.
        for (views::TViewForm *form : viewstest::openForms())
            if (auto *card = qobject_cast<payroll::TPayRollForm *>(form))
                return card;
        return nullptr;
    }

    // The statement of the accounting department, calculated for one employee.
    int calculatedStatement()
    {
        const int employee = hire(99031, QStringLiteral("Ведомостев Виктор Викторович"), QStringLiteral("2029-03-01"));
        line(1000, employee, 1, 30000, march);
        // The run gets a connection of its own, opened as administrator, so the rights of the user
        // played by the test have no part in the calculation. It must commit before the key can be
        // looked up by type, department and period.
        data::Connection own;
        support::openAsUser(own, databasePath(), QStringLiteral("ZIR_ADMIN"), QStringLiteral("администратор"));
        payroll::TPayrollRun run(own);
        EXPECT_TRUE(run.Run({1010, march, QDate(2029, 3, 1), 0, 2}).committed);
        return selectOne(QStringLiteral("select cdDocum from DocumRef where cdSignDocum = 124 and cdClientSelf = %1 "
                                        "and cdPeriod = %2")
                             .arg(kDept)
                             .arg(march))
            .toInt();
    }

    static data::Field &H(payroll::TPayRollForm *c, const char *name)
    {
        // The field is dereferenced at once, so the name must be a column of the card's query. The
        // reference serves both reading and setting.
        return *c->CardQ->FieldByName(QLatin1String(name));
    }
};

TEST_F(PayRollDocTest, ANewStatementTakesTheWorkingPeriodAndStaysOpenUntilSaved)
{
    // The stop date sets the working period: 31.03.2029 lies in the period march, which the new
    // card must take over by itself.
    shell::StoreVars->SetStopDate(QStringLiteral("31.03.2029"));
    payroll::TPayRollForm *card = open(-1);
    ASSERT_TRUE(card);
    EXPECT_EQ(H(card, "CDCLIENTSELF").AsInteger(), shell::StoreVars->cdClientSelf());
    EXPECT_EQ(H(card, "CDPERIOD").AsInteger(), march);
    EXPECT_TRUE(H(card, "PERIOD").AsString().startsWith(QStringLiteral("с ")));
    // Nothing calculated: firm, period and date stay editable.
    EXPECT_TRUE(card->ClientSelfRE->isEnabled());
    EXPECT_FALSE(card->DocDateDBE->isReadOnly());
    EXPECT_TRUE(card->IsModified());

    // The firm proposed by the card is replaced by the department before saving. Save then gives
    // the card a positive key, by which the row is read back from the table.
    H(card, "CDCLIENTSELF").setAsInteger(kDept);
    H(card, "DOCNUMBER").setAsString(QStringLiteral("Р-1"));
    ASSERT_TRUE(card->Save());
    const int key = card->DocumentKey();
    EXPECT_GT(key, 0);
    EXPECT_EQ(selectOne(QStringLiteral("select DocNumber || '/' || cdSignDocum || '/' || cdClientSelf from DocumRef "
                                       "where cdDocum = %1")
                            .arg(key))
                  .toString(),
              QStringLiteral("Р-1/124/%1").arg(kDept));
    EXPECT_FALSE(card->IsModified());
}

TEST_F(PayRollDocTest, ACalculatedStatementShowsItsTotalsAndLocksItsHeader)
{
    const int docum = calculatedStatement();
    payroll::TPayRollForm *card = open(docum);
    ASSERT_TRUE(card);
    ASSERT_EQ(card->ListQ->RecordCount(), 1);
    EXPECT_NEAR(card->ListQ->FieldByName(QStringLiteral("BASEPAYSUMM"))->AsFloat(), 30000, 0.001);
    // One calculated line is enough to lock firm, period and date. The document number can still
    // be edited, and the next step relies on that.
    EXPECT_FALSE(card->ClientSelfRE->isEnabled());
    EXPECT_FALSE(card->cdPeriodKivRE->isEnabled());
    EXPECT_TRUE(card->DocDateDBE->isReadOnly());
    // A changed number asks on closing; No drops it.
    card->CardQ->Edit();
    H(card, "DOCNUMBER").setAsString(QStringLiteral("Другой"));
    // No lets the card close. The number is then read from the table, not from the card, to show
    // that nothing was written.
    answerer.answer(ui::Button::No);
    EXPECT_TRUE(card->CanClose());
    EXPECT_EQ(answerer.messageTexts().last(), QStringLiteral("Сохранить изменения?"));
    EXPECT_NE(selectOne(QStringLiteral("select DocNumber from DocumRef where cdDocum = %1").arg(docum)).toString(),
              QStringLiteral("Другой"));
}

// Pay is confidential: without the payroll right of the department the
// statement and an employee's breakdown stay closed with the reason, for the
// cashier (a right to the firm) and the storekeeper alike; the accountant,
// who holds the right for the firm, opens both.
TEST_F(PayRollDocTest, WithoutThePayrollRightTheStatementAndTheBreakdownStayClosed)
{
    // The statement is calculated once, before the user changes, so all three users meet the same
    // document.
    const int docum = calculatedStatement();
    const struct
    {
        const char *group;
        const char *login;
        int key;
        int userGroup;
        bool opens;
    } users[] = {
        {"ZIR_SKLAD", "кассир", 1104, 102, false},
        {"ZIR_SKLAD", "кладовщик", 1103, 102, false},
        {"ZIR_BUH", "бухгалтер", 1102, 101, true},
    };
    const QString closed =
        QStringLiteral("Расчёт зарплаты закрыт: нет права «Изменение расчёта зарплаты» на «Бухгалтерия».");
    for (const auto &u : users) {
        // The database login and both shell globals change together, so that the connection and
        // the program agree on who is working.
        support::openAsUser(module->MainBase(), databasePath(), QString::fromUtf8(u.group), QString::fromUtf8(u.login));
        shell::cdClientUserGlb = u.key;
        shell::cdClientUserGroupGlb = u.userGroup;
        // Messages pile up over the rounds; the count taken here lets mid(asked) pick out what
        // this user was told.
        const qsizetype asked = answerer.messageTexts().size();
        EXPECT_EQ(open(docum) != nullptr, u.opens) << u.login;
        views::TView::Show(payroll::TPayRollAll::Create(kDept, 99031, march, docum));
        viewstest::processEvents();
        bool breakdown = false;
        for (views::TViewForm *form : viewstest::openForms())
            breakdown = breakdown || qobject_cast<payroll::TPayRollAllForm *>(form);
        EXPECT_EQ(breakdown, u.opens) << u.login;
        // A refused user reads the same reason twice, once for the statement and once for the
        // breakdown.
        const QStringList told = u.opens ? QStringList() : QStringList{closed, closed};
        EXPECT_EQ(answerer.messageTexts().mid(asked), told) << u.login;
        // A card left open would be found by open in the next round and would hide a refusal.
        for (views::TViewForm *form : viewstest::openForms())
            delete form;
        viewstest::processEvents();
    }
}

TEST_F(PayRollDocTest, TheBreakdownHonoursTheFirmsHiddenSalaries)
{
    const int docum = calculatedStatement();
    // The option is set for firm 1010, while the statement belongs to the department: the firm's
    // setting has to reach it.
    setOption(1010, QStringLiteral("Display_Modes"), QStringLiteral("HIDE_SALARY_PARAMS"), QStringLiteral("1"));
    payroll::TPayRollForm *card = open(docum);
    ASSERT_TRUE(card);
    answerer.answer(ui::Button::Ok);
    EXPECT_FALSE(card->PayRollAllClick());
    EXPECT_EQ(answerer.messageTexts().last(),
              QStringLiteral("Карточка сотрудника по расчету З/П закрыта для просмотра"));
}

TEST_F(PayRollDocTest, TheComparisonFileHoldsTheStatementsSums)
{
    const int docum = calculatedStatement();
    payroll::TPayRollForm *card = open(docum);
    ASSERT_TRUE(card);
    const QString path = QDir(QDir::tempPath()).filePath(QStringLiteral("payrun-compare-%1.txt").arg(docum));
    answerer.answerFile(path);
    ASSERT_EQ(card->OutToFileMIClick(), path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file is compared as raw bytes, because both its Windows-1251 encoding and its CRLF line
    // ends are part of the format.
    const QByteArray bytes = file.readAll();
    file.remove();
    EXPECT_TRUE(bytes.startsWith(shell::toWin1251(QStringLiteral("ТЕКСТОВЫЙ ФАЙЛ ИТОГОВЫХ РАСЧЕТОВ по Бухгалтерия "
                                                                 "цеху\r\n"))));
    // The decimal separator follows the session, so 30000 may stand as 30000,00 or as 30000.00.
    EXPECT_TRUE(bytes.contains(QByteArrayLiteral(";30000,00;\r\n")) || bytes.contains(";30000.00;\r\n"));
    EXPECT_TRUE(bytes.endsWith(QByteArrayLiteral(";\r\n")));
}

TEST_F(PayRollDocTest, TheTaxConstantsListTheDemosBands)
{
    std::unique_ptr<views::TKivSQLList> list = payroll::TaxConstList();
    EXPECT_EQ(list->FormCaption(), QStringLiteral("Справочник констант для ЕСН"));
    EXPECT_EQ(count(QStringLiteral("select cdPayTaxConst from PayTaxConstRef")), 9);
    EXPECT_TRUE(list->SaveAfterPost());
}

// A payslip whose tax check finds a difference warns, and the warning is not
// hidden under the wait window of the printing.
TEST_F(PayRollDocTest, APayslipsWarningComesUpAboveTheWaitWindow)
{
    const int docum = calculatedStatement();
    // Overwriting the calculated amount of kind 215 with 100 makes it differ from what the
    // payslip's check works out, which brings up the warning.
    asOwner(QStringLiteral("update PayRoll set Handle = 1, SummaPay = 100 where cdDocum = %1 and cdKindOfPay = 215")
                .arg(docum));
    payroll::TPayRollForm *card = open(docum);
    ASSERT_TRUE(card);
    struct Watching : ui::ScriptedAnswerer
    {
        std::vector<bool> waitInSight;
        ui::Button message(const ui::MessageRequest &request) override
        {
            ui::DialogService &dialogs = ui::DialogService::instance();
            // The state is taken at the moment of the question, before the base class answers it;
            // after the call the wait window would be gone in either case.
            QWidget *wait = dialogs.isWaiting() ? dialogs.waitForm() : nullptr;
            waitInSight.push_back(wait && wait->isVisible());
            return ScriptedAnswerer::message(request);
        }
    } watching;
    const QString path = QDir(QDir::tempPath()).filePath(QStringLiteral("payslip-warn-%1.txt").arg(docum));
    watching.answerFile(path);
    ASSERT_EQ(card->PayCalcListMIClick(0), path);
    QFile::remove(path);
    // Exactly one message came, so waitInSight holds one entry, and false means the wait window
    // was out of sight while the warning stood.
    ASSERT_EQ(watching.messages().size(), 1u);
    EXPECT_TRUE(watching.messages().front().text.contains(QStringLiteral("Ошика расчета НДФЛ 13%")));
    EXPECT_EQ(watching.waitInSight, std::vector<bool>{false});
    EXPECT_FALSE(ui::DialogService::instance().isWaiting());
}

} // namespace
