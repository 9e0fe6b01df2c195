/*
 * Checks an employee's pay card against the demo database. The card holds two editable lists that
 * save differently: posting a line of the month's kinds of pay writes it at once, while a posted
 * appointment waits for the save button. The tests cover which appointments are shown, which
 * document a typed amount lands in, the refusal of a missing date, the question on closing and the
 * copying of an appointment. The fixture opens the card for a given employee and firm; where a
 * test opens several, it resets the view in between.
 */
#include "controls/kiv_query.h"
#include "payroll/empl_pay_card.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/rtl/date_time.h"
#include "platform/ui/view_notify.h"
#include "tests/payroll/payroll_fixture.h"
#include "tests/support/scripted_answerer.h"
#include "views/catalogue/ref_module.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDate>
#include <QSpinBox>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// A date the database returns, as a day (it comes as days since 1899-12-30).
QDate epcDayOf(const QVariant &v)
{
    // A value that is already a date is used as it is, and another is taken as a day count: 45292,
    // for example, is 2024-01-01.
    return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime ? v.toDate()
                                                                                : rtl::dateOf(v.toDouble());
}

using payroll::TEmplPayCardForm;
using payrolltest::PayrollTest;

// Receives view notifications as a form would and keeps them, so that a test can see what the card
// announced.
class CodeRecorder : public views::TViewForm
{
public:
    void WMViewNotify(const ui::ViewNotifyEvent &Message) override
    {
        codes.push_back(Message.code());
        payloads.push_back(Message.payload().toInt());
    }
    // The two vectors grow together: the payload of a code is at the same index.
    std::vector<int> codes;
    std::vector<int> payloads;
};

class EmplPayCardTest : public PayrollTest
{
protected:
    void SetUp() override
    {
        PayrollTest::SetUp();
        // The catalogue is made once the base fixture is up and before a card is opened.
        m_catalogue = std::make_unique<views::TRefModule>();
        // The demo's documents are of the current month.
        shell::StoreVars->SetStopDate(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    }

    void TearDown() override
    {
        // The view goes first, then the catalogue, then the base fixture, the reverse of how they
        // were made. Left to the destructor, the members would go in reverse order of declaration,
        // and the catalogue would vanish under an open card.
        if (m_view)
            m_view.reset();
        m_catalogue.reset();
        PayrollTest::TearDown();
    }

    TEmplPayCardForm &open(int employee, int firm, int self = 1010)
    {
        // The firm is changed in a copy of the session's variables, so the session itself stays on
        // its own firm. The argument firm decides whose appointments are listed.
        shell::TStoreVars context;
        context.Assign(*shell::StoreVars);
        context.SetcdClientSelf(self);
        context.SetcdClientFirm(firm);
        m_view = payroll::TEmplPayCard::Create(employee, &context);
        EXPECT_TRUE(m_view->CreateForm(false));
        return *dynamic_cast<TEmplPayCardForm *>(m_view->Form());
    }

    // Returns the keys of the appointments in the order shown. The walk ends on the first row, so
    // a caller that needs the current row has to read it beforehand.
    static std::vector<int> moves(TEmplPayCardForm &c)
    {
        std::vector<int> keys;
        for (c.MoveListQ->First(); !c.MoveListQ->Eof(); c.MoveListQ->Next())
            keys.push_back(c.MoveListQ->FieldByName(QStringLiteral("CDEMPLOYEEMOVE"))->AsInteger());
        c.MoveListQ->First();
        return keys;
    }

    views::ViewPtr<payroll::TEmplPayCard> m_view;
    std::unique_ptr<views::TRefModule> m_catalogue;
};

TEST_F(EmplPayCardTest, TheAppointmentsFollowTheFirmAndTheMoveSignNewestFirst)
{
    // 7701 also works in the other firm; 7706 was released from a
    // combination (sign 9) and took an external part-time job (sign 10).
    asOwner(QStringLiteral("insert into EmployeeMove (cdEmployeeMove, cdClient, cdClientSelf, cdEmployeeMoveType, "
                           "DateStart, cdStaffPost, cdClientWhere, Tarif, TabNom, Cause) "
                           "values (97790, 7701, 1011, 4, '2024-05-01', 2, 1022, 10000, '0100', 'Приказ № 5-к')"));
    // The move type is added before the move that refers to it.
    asOwner(QStringLiteral("insert into EmployeeMoveTypeRef (cdEmployeeMoveType, EmployeeMoveType, "
                           "cdEmployeeMoveSign) values (10, 'Приём по внешнему совместительству', 10)"));
    asOwner(QStringLiteral("insert into EmployeeMove (cdEmployeeMove, cdClient, cdClientSelf, cdEmployeeMoveType, "
                           "DateStart, cdStaffPost, cdClientWhere, Tarif, TabNom, Cause) "
                           "values (97791, 7706, 1011, 10, '2025-03-01', 2, 1022, 15000, '0105', 'Приказ № 21-к')"));
    const auto has = [](const std::vector<int> &keys, int key) {
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    };
    const std::vector<int> own = moves(open(7701, 1010));
    m_view.reset();
    const std::vector<int> all = moves(open(7701, 1004));
    m_view.reset();
    EXPECT_TRUE(has(own, 7701));
    EXPECT_FALSE(has(own, 97790));
    // One more row than for firm 1010 alone, and that row must be 97790: firm 1004 takes in the
    // appointments of both firms.
    EXPECT_EQ(all.size(), own.size() + 1);
    EXPECT_TRUE(has(all, 97790));
    const std::vector<int> signs = moves(open(7706, 1011));
    m_view.reset();
    EXPECT_EQ(signs, (std::vector<int>{97791, 7724, 7706})); // newest first; 7725 is sign 9
    // The caption carries the firm's key as well as its name.
    TEmplPayCardForm &c = open(7701, 1010);
    EXPECT_EQ(c.windowTitle(), QStringLiteral("Карточка сотрудника по расчету З/П ((1010) ООО «Ромашка»)"));
}

TEST_F(EmplPayCardTest, TheMonthsKindsOfPayShowTheSalaryAndATypedValueBecomesALine)
{
    TEmplPayCardForm &c = open(7709, 1010);
    ASSERT_TRUE(c.PayRollQ->Active());
    // The box counts months from 0, so the current month is its index plus 1.
    EXPECT_EQ(c.MonthCB->currentIndex() + 1, QDate::currentDate().month());
    ASSERT_TRUE(c.PayRollQ->Locate(QStringLiteral("CDKINDOFPAY"), 1));
    EXPECT_DOUBLE_EQ(c.PayRollQ->FieldByName(QStringLiteral("SUMMA_CLIENTDOC"))->AsFloat(), 95000);
    // A kind allowed on the salary documents without a line shows 0; a value
    // typed there becomes a line of the firm's document of that type.
    ASSERT_TRUE(c.PayRollQ->Locate(QStringLiteral("CDKINDOFPAY"), 7730));
    // A line key of 0 says that the row is only an offer: the kind is allowed, but no document
    // line stands behind it yet.
    EXPECT_EQ(c.PayRollQ->FieldByName(QStringLiteral("CDCLIENTDOC"))->AsInteger(), 0);
    c.PayRollQ->Edit();
    c.PayRollQ->FieldByName(QStringLiteral("SUMMA_CLIENTDOC"))->setAsFloat(1234.5);
    EXPECT_TRUE(c.SaveBtn->isEnabled()) << "a value being typed is saved by the button";
    // The edit has not been posted, so the save has to post it before it can write.
    c.SaveMIClick();
    EXPECT_FALSE(c.SaveBtn->isEnabled()) << "the value is written";
    // A count of exactly 1 shows that the amount was written once, for the right firm and in a
    // document of type 1000 that bears the card's own number.
    EXPECT_EQ(selectOne(QStringLiteral("select count(*) from ClientDocList L join DocumRef D on D.cdDocum = L.cdDocum "
                                       "where L.cdClient = 7709 and L.cdKindOfPay = 7730 and L.ValueDP = 1234.5 "
                                       "and D.cdSignDocum = 1000 and D.DocNumber = 'Из карточки' "
                                       "and D.cdClientSelf = 1010"))
                  .toInt(),
              1);
    // The row is looked up again after the save and must now carry the key of the line created for
    // it.
    ASSERT_TRUE(c.PayRollQ->Locate(QStringLiteral("CDKINDOFPAY"), 7730));
    EXPECT_NE(c.PayRollQ->FieldByName(QStringLiteral("CDCLIENTDOC"))->AsInteger(), 0);

    // The premium of an engineer lands in the line of "Премия ИТР".
    m_view.reset();
    // The card is opened anew, so its rows are read from the database and hold nothing from the
    // edit above.
    TEmplPayCardForm &e = open(7709, 1010);
    ASSERT_TRUE(e.PayRollQ->Locate(QStringLiteral("CDKINDOFPAY"), 7731));
    // The line's key is kept, so that the amount is checked in that very line and not in a new
    // one.
    const int line = e.PayRollQ->FieldByName(QStringLiteral("CDCLIENTDOC"))->AsInteger();
    ASSERT_NE(line, 0);
    e.PayRollQ->Edit();
    e.PayRollQ->FieldByName(QStringLiteral("SUMMA_CLIENTDOC"))->setAsFloat(25);
    // Post alone is enough here: the amount is read from the database straight after, without the
    // save button.
    e.PayRollQ->Post();
    EXPECT_DOUBLE_EQ(
        selectOne(QStringLiteral("select ValueDP from ClientDocList where cdClientDoc = %1").arg(line)).toDouble(), 25);
    EXPECT_EQ(selectOne(QStringLiteral("select D.cdSignDocum from ClientDocList L join DocumRef D on D.cdDocum = "
                                       "L.cdDocum where L.cdClientDoc = %1")
                            .arg(line))
                  .toInt(),
              1004);

    // A salary typed for a month without one goes to the salary document,
    // whose journal shows it, though other documents list the kind too.
    e.MonthCB->setCurrentIndex(0);
    ASSERT_TRUE(e.PayRollQ->Locate(QStringLiteral("CDKINDOFPAY"), 1));
    EXPECT_EQ(e.PayRollQ->FieldByName(QStringLiteral("CDCLIENTDOC"))->AsInteger(), 0);
    EXPECT_EQ(e.PayRollQ->FieldByName(QStringLiteral("SIGNDOCUM"))->AsString(), QStringLiteral("Оклады и тарифы"));
    e.PayRollQ->Edit();
    e.PayRollQ->FieldByName(QStringLiteral("SUMMA_CLIENTDOC"))->setAsFloat(96000);
    e.PayRollQ->Post();
    // The document types of all matching lines are joined into one string, so the plain 1000 also
    // proves that there is a single line. A second one in a document of type 1004 would add its
    // own number to the string.
    EXPECT_EQ(selectOne(QStringLiteral("select list(D.cdSignDocum) from ClientDocList L join DocumRef D on D.cdDocum = "
                                       "L.cdDocum where L.cdClient = 7709 and L.cdKindOfPay = 1 and L.ValueDP = 96000"))
                  .toString(),
              QStringLiteral("1000"));

    // December asks month 12; rows are never added or removed here.
    e.MonthCB->setCurrentIndex(11);
    EXPECT_EQ(e.PayRollQ->ParamByName(QStringLiteral("AMonth")).AsInteger(), 12);
    // Changing the year has to put the new value into the query and leave it open, just as
    // changing the month does.
    e.YearE->setValue(2001);
    EXPECT_EQ(e.PayRollQ->ParamByName(QStringLiteral("AYear")).AsInteger(), 2001);
    EXPECT_TRUE(e.PayRollQ->Active());
    const int rows = e.PayRollQ->RecordCount();
    // The rows come from the kinds of pay, not from the user, so an added row is refused with
    // Abort and the count stays as it was.
    EXPECT_THROW(e.PayRollQ->Append(), data::Abort);
    EXPECT_EQ(e.PayRollQ->RecordCount(), rows);
}

TEST_F(EmplPayCardTest, AnAppointmentWithoutItsDateIsRefusedNamingTheField)
{
    TEmplPayCardForm &c = open(7709, 1010);
    const QVariant before = selectOne(QStringLiteral("select DateStart from EmployeeMove where cdEmployeeMove = 7709"));
    c.MoveListQ->Edit();
    // What a date the grid could not read (31.02.2026) leaves.
    c.MoveListQ->FieldByName(QStringLiteral("DATESTART"))->Clear();
    // The text of the error is part of the check, so the exception is caught by hand. The failure
    // line is reached only if the post goes through.
    try {
        c.MoveListQ->Post();
        ADD_FAILURE() << "an appointment without its date was posted";
    } catch (const std::exception &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Не задана или неверна дата назначения (поле «Дата»)"));
    }
    // A refused post leaves the row in edit, so the edit is dropped before the stored date is
    // compared.
    c.MoveListQ->Cancel();
    EXPECT_EQ(selectOne(QStringLiteral("select DateStart from EmployeeMove where cdEmployeeMove = 7709")), before);
}

TEST_F(EmplPayCardTest, ASavedCorrectionIsAnnouncedAndTheCloseQuestionDecides)
{
    // The listener exists before the card, so it is there when the save is announced.
    CodeRecorder listener;
    ui::ScriptedAnswerer &answers = answerer;
    TEmplPayCardForm &c = open(7709, 1010);
    // A correction being edited asks on closing; Cancel stays.
    c.MoveListQ->Edit();
    c.MoveListQ->FieldByName(QStringLiteral("DEBET"))->setAsString(QStringLiteral("44"));
    EXPECT_TRUE(c.SaveBtn->isEnabled());
    answers.answer(ui::Button::Cancel);
    // Cancel keeps the card open and the edit alive, which is why the same edit can be posted
    // further down.
    EXPECT_FALSE(c.CanClose());
    EXPECT_EQ(answers.messages().back().text, QStringLiteral("Сохранить изменения"));
    EXPECT_EQ(answers.messages().back().caption, QStringLiteral("Справочник был изменен"));
    // A posted correction waits for the save, which stays lit; the save
    // writes and announces it.
    c.MoveListQ->Post();
    EXPECT_TRUE(c.SaveBtn->isEnabled());
    EXPECT_TRUE(c.SaveMI->isEnabled());
    // The posted value is still held by the card alone; the database has the old one until the
    // save.
    EXPECT_NE(selectOne(QStringLiteral("select Debet from EmployeeMove where cdEmployeeMove = 7709")).toString(),
              QStringLiteral("44"));
    c.SaveMIClick();
    EXPECT_EQ(selectOne(QStringLiteral("select Debet from EmployeeMove where cdEmployeeMove = 7709")).toString(),
              QStringLiteral("44"));
    EXPECT_FALSE(c.SaveBtn->isEnabled());
    // The announcement arrives through the event queue, so the queue has to run before the
    // listener is looked at.
    viewstest::processEvents();
    ASSERT_FALSE(listener.codes.empty());
    EXPECT_EQ(listener.codes.back(), payroll::kNotifyEmployeePayCard);
    // In the demo data 7709 is both the employee the card was opened for and the key of the move
    // that was edited.
    EXPECT_EQ(listener.payloads.back(), 7709);
    // Nothing is left unsaved, so the card may close, and no answer is prepared for a question.
    EXPECT_TRUE(c.CanClose());

    c.MoveListQ->Edit();
    c.MoveListQ->FieldByName(QStringLiteral("DEBET"))->setAsString(QStringLiteral("20"));
    answers.answer(ui::Button::No);
    // No lets the card close without saving. The edit itself is still open and is cancelled by
    // hand, after which the database must keep the 44 saved before.
    EXPECT_TRUE(c.CanClose());
    c.MoveListQ->Cancel();
    EXPECT_EQ(selectOne(QStringLiteral("select Debet from EmployeeMove where cdEmployeeMove = 7709")).toString(),
              QStringLiteral("44"));
}

TEST_F(EmplPayCardTest, ACopyAsksFirstAndReturnsOnTheCopy)
{
    ui::ScriptedAnswerer &answers = answerer;
    // No appointment of 7701 in the other firm: nothing to copy, nothing asked.
    TEmplPayCardForm &none = open(7701, 1011);
    // The list must be empty for this case to mean anything: the click has no row to work on and
    // has to return before the question.
    ASSERT_TRUE(none.MoveListQ->IsEmpty());
    none.CopySBtnClick();
    EXPECT_TRUE(answers.messages().empty());
    m_view.reset();

    TEmplPayCardForm &c = open(7709, 1010);
    answers.answer(ui::Button::Yes);
    c.CopySBtnClick();
    ASSERT_EQ(answers.messages().size(), 1u);
    EXPECT_EQ(answers.messages().front().text, QStringLiteral("Скопирвать запись перемещенеия сотрудника"));
    // The cursor must be on the copy after the click. Its key is read now, because moves() below
    // goes back to the first row.
    const int copy = c.MoveListQ->FieldByName(QStringLiteral("CDEMPLOYEEMOVE"))->AsInteger();
    EXPECT_NE(copy, 7709);
    // The copy starts today and does not take over the start date of its original.
    EXPECT_EQ(
        epcDayOf(selectOne(QStringLiteral("select DateStart from EmployeeMove where cdEmployeeMove = %1").arg(copy))),
        QDate::currentDate());
    // The original and its copy are both listed, so the click added one row and replaced none.
    EXPECT_EQ(moves(c).size(), 2u);
}

} // namespace
