#include "controls/kiv_query.h"
#include "payroll/empl_pay_card.h"
#include "platform/data/field.h"
#include "platform/ui/view_notify.h"
#include "tests/payroll/payroll_fixture.h"
#include "tests/support/scripted_answerer.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDate>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

using payroll::TEmplPayCardForm;
using payrolltest::PayrollTest;

class CodeRecorder : public views::TViewForm
{
public:
    void WMViewNotify(const ui::ViewNotifyEvent &Message) override
    {
        codes.push_back(Message.code());
        payloads.push_back(Message.payload().toInt());
    }
    std::vector<int> codes;
    std::vector<int> payloads;
};

class EmplPayCardTest : public PayrollTest
{
protected:
    void SetUp() override
    {
        PayrollTest::SetUp();
        // The demo's documents are of the current month.
        shell::StoreVars->SetStopDate(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    }

    void TearDown() override
    {
        if (m_view)
            m_view.reset();
        PayrollTest::TearDown();
    }

    TEmplPayCardForm &open(int employee, int firm, int self = 1010)
    {
        shell::TStoreVars context;
        context.Assign(*shell::StoreVars);
        context.SetcdClientSelf(self);
        context.SetcdClientFirm(firm);
        m_view = payroll::TEmplPayCard::Create(employee, &context);
        EXPECT_TRUE(m_view->CreateForm(false));
        return *dynamic_cast<TEmplPayCardForm *>(m_view->Form());
    }

    static std::vector<int> moves(TEmplPayCardForm &c)
    {
        std::vector<int> keys;
        for (c.MoveListQ->First(); !c.MoveListQ->Eof(); c.MoveListQ->Next())
            keys.push_back(c.MoveListQ->FieldByName(QStringLiteral("CDEMPLOYEEMOVE"))->AsInteger());
        c.MoveListQ->First();
        return keys;
    }

    views::ViewPtr<payroll::TEmplPayCard> m_view;
};

TEST_F(EmplPayCardTest, TheAppointmentsFollowTheFirmAndTheMoveSignNewestFirst)
{
    // 7701 also works in the other firm; 7706 was released from a
    // combination (sign 9) and took an external part-time job (sign 10).
    asOwner(QStringLiteral("insert into EmployeeMove (cdEmployeeMove, cdEmployee, cdClientSelf, cdEmployeeMoveType, "
                           "FromDate, cdStaffPost, cdClientWhere, Tarif, TabNom, Cause) "
                           "values (7790, 7701, 1011, 4, '2024-05-01', 2, 1022, 10000, '0100', 'Приказ № 5-к')"));
    asOwner(QStringLiteral("insert into EmployeeMoveTypeRef (cdEmployeeMoveType, EmployeeMoveType, "
                           "cdEmployeeMoveSign) values (10, 'Приём по внешнему совместительству', 10)"));
    asOwner(QStringLiteral("insert into EmployeeMove (cdEmployeeMove, cdEmployee, cdClientSelf, cdEmployeeMoveType, "
                           "FromDate, cdStaffPost, cdClientWhere, Tarif, TabNom, Cause) "
                           "values (7791, 7706, 1011, 10, '2025-03-01', 2, 1022, 15000, '0105', 'Приказ № 21-к')"));
    const struct
    {
        int employee;
        int firm;
        std::vector<int> keys;
    } cases[] = {{7701, 1010, {7701}}, {7701, 1004, {7790, 7701}}, {7706, 1011, {7791, 7724, 7706}}};
    for (const auto &k : cases) {
        TEmplPayCardForm &c = open(k.employee, k.firm);
        EXPECT_EQ(moves(c), k.keys) << k.employee << " " << k.firm;
        m_view.reset();
    }
    TEmplPayCardForm &c = open(7701, 1010);
    EXPECT_EQ(c.windowTitle(), QStringLiteral("Карточка сотрудника по расчету З/П ((1010) ООО «Ромашка»)"));
}

TEST_F(EmplPayCardTest, TheMonthsKindsOfPayShowTheSalaryAndATypedValueBecomesALine)
{
    TEmplPayCardForm &c = open(7701, 1010);
    ASSERT_TRUE(c.PayRollQ->Active());
    EXPECT_EQ(c.MonthCB->currentIndex() + 1, QDate::currentDate().month());
    ASSERT_TRUE(c.PayRollQ->Locate(QStringLiteral("CDKINDOFPAY"), 1));
    EXPECT_DOUBLE_EQ(c.PayRollQ->FieldByName(QStringLiteral("SUMMA_CLIENTDOC"))->AsFloat(), 35000);
    // A kind allowed on the salary documents without a line shows 0; a value
    // typed there becomes a line of the firm's document of that type.
    ASSERT_TRUE(c.PayRollQ->Locate(QStringLiteral("CDKINDOFPAY"), 7730));
    EXPECT_EQ(c.PayRollQ->FieldByName(QStringLiteral("CDCLIENTDOC"))->AsInteger(), 0);
    c.PayRollQ->Edit();
    c.PayRollQ->FieldByName(QStringLiteral("SUMMA_CLIENTDOC"))->setAsFloat(1234.5);
    c.SaveMIClick();
    EXPECT_EQ(selectOne(QStringLiteral("select count(*) from ClientDocList L join DocumRef D on D.cdDocum = L.cdDocum "
                                       "where L.cdClient = 7701 and L.cdKindOfPay = 7730 and L.ValueDP = 1234.5 "
                                       "and D.cdSignDocum = 1000 and D.DocNumber = 'Из карточки' "
                                       "and D.cdClientSelf = 1010"))
                  .toInt(),
              1);
    ASSERT_TRUE(c.PayRollQ->Locate(QStringLiteral("CDKINDOFPAY"), 7730));
    EXPECT_NE(c.PayRollQ->FieldByName(QStringLiteral("CDCLIENTDOC"))->AsInteger(), 0);

    // The premium of an engineer lands in the line of "Премия ИТР".
    m_view.reset();
    TEmplPayCardForm &e = open(7703, 1010);
    ASSERT_TRUE(e.PayRollQ->Locate(QStringLiteral("CDKINDOFPAY"), 7731));
    const int line = e.PayRollQ->FieldByName(QStringLiteral("CDCLIENTDOC"))->AsInteger();
    ASSERT_NE(line, 0);
    e.PayRollQ->Edit();
    e.PayRollQ->FieldByName(QStringLiteral("SUMMA_CLIENTDOC"))->setAsFloat(25);
    e.PayRollQ->Post();
    EXPECT_EQ(selectOne(QStringLiteral("select L.ValueDP || '/' || D.cdSignDocum from ClientDocList L "
                                       "join DocumRef D on D.cdDocum = L.cdDocum where L.cdClientDoc = %1")
                            .arg(line))
                  .toString(),
              QStringLiteral("25/1004"));

    // December asks month 12; rows are never added or removed here.
    e.MonthCB->setCurrentIndex(11);
    EXPECT_EQ(e.PayRollQ->ParamByName(QStringLiteral("AMonth")).AsInteger(), 12);
    e.YearE->setValue(2001);
    EXPECT_EQ(e.PayRollQ->ParamByName(QStringLiteral("AYear")).AsInteger(), 2001);
    EXPECT_TRUE(e.PayRollQ->Active());
    const int rows = e.PayRollQ->RecordCount();
    e.PayRollQ->Append();
    EXPECT_EQ(e.PayRollQ->RecordCount(), rows);
}

TEST_F(EmplPayCardTest, ASavedCorrectionIsAnnouncedAndTheCloseQuestionDecides)
{
    CodeRecorder listener;
    ui::ScriptedAnswerer &answers = answerer;
    TEmplPayCardForm &c = open(7701, 1010);
    c.MoveListQ->Edit();
    c.MoveListQ->FieldByName(QStringLiteral("DEBET"))->setAsString(QStringLiteral("44"));
    c.MoveListQ->Post();
    EXPECT_TRUE(c.SaveBtn->isEnabled());
    answers.answer(ui::Button::Cancel);
    EXPECT_FALSE(c.CanClose());
    c.SaveMIClick();
    viewstest::processEvents();
    EXPECT_EQ(selectOne(QStringLiteral("select Debet from EmployeeMove where cdEmployeeMove = 7701")).toString(),
              QStringLiteral("44"));
    ASSERT_FALSE(listener.codes.empty());
    EXPECT_EQ(listener.codes.back(), payroll::kNotifyEmployeePayCard);
    EXPECT_EQ(listener.payloads.back(), 7701);
    EXPECT_TRUE(c.CanClose());

    c.MoveListQ->Edit();
    c.MoveListQ->FieldByName(QStringLiteral("DEBET"))->setAsString(QStringLiteral("20"));
    c.MoveListQ->Post();
    answers.answer(ui::Button::No);
    EXPECT_TRUE(c.CanClose());
    EXPECT_EQ(answers.messages().back().text, QStringLiteral("Сохранить изменения"));
    EXPECT_EQ(answers.messages().back().caption, QStringLiteral("Справочник был изменен"));
}

TEST_F(EmplPayCardTest, ACopyAsksFirstAndReturnsOnTheCopy)
{
    ui::ScriptedAnswerer &answers = answerer;
    // No appointment of 7701 in the other firm: nothing to copy, nothing asked.
    TEmplPayCardForm &none = open(7701, 1011);
    ASSERT_TRUE(none.MoveListQ->IsEmpty());
    none.CopySBtnClick();
    EXPECT_TRUE(answers.messages().empty());
    m_view.reset();

    TEmplPayCardForm &c = open(7701, 1010);
    answers.answer(ui::Button::Yes);
    c.CopySBtnClick();
    ASSERT_EQ(answers.messages().size(), 1u);
    EXPECT_EQ(answers.messages().front().text, QStringLiteral("Скопирвать запись перемещенеия сотрудника"));
    const int copy = c.MoveListQ->FieldByName(QStringLiteral("CDEMPLOYEEMOVE"))->AsInteger();
    EXPECT_NE(copy, 7701);
    EXPECT_EQ(
        selectOne(QStringLiteral("select FromDate from EmployeeMove where cdEmployeeMove = %1").arg(copy)).toDate(),
        QDate::currentDate());
    EXPECT_EQ(moves(c).size(), 2u);
}

} // namespace
