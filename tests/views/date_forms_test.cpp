/*
 * Checks the dialogs that ask for a date or a period, in their plain form, with an accounting type
 * and with a department, and the amount field they use. Execute blocks until the dialog closes, so
 * a test first queues its actions with whenShown and then calls Execute. The dialogs come mostly
 * from the form registry, which hands out one shared instance per name, so DateFormsTest registers
 * them anew for each test and frees them afterwards. The firm choice and the period start are
 * supplied by functions that a test can replace.
 */
#include "controls/kiv_date_edit.h"
#include "platform/rtl/date_time.h"
#include "shell/services/register_form.h"
#include "shell/services/store_vars.h"
#include "tests/views/test_views.h"
#include "views/client_hooks.h"
#include "views/combo_edit.h"
#include "views/currency_edit.h"
#include "views/enter_date_form.h"
#include "views/enter_date_w_client_form.h"
#include "views/enter_date_w_type_form.h"
#include "views/registration.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

using views::TEnterDateForm;
using views::TEnterDateWClientForm;
using views::TEnterDateWTypeForm;

// Dates are compared as doubles, the type that Execute and the date edits work with.
double day(int y, int m, int d)
{
    return rtl::toDate(QDate(y, m, d));
}

// Runs `body` on the dialog once its modal showing runs, then presses the
// button named (OKBtn or CancelBtn).
void whenShown(const char *button, std::function<void(TEnterDateForm &)> body = {})
{
    // Has to be queued before Execute, whose event loop then fires the timer. The body is moved
    // into the timer's function because it outlives this call, and locals it refers to must live
    // until Execute returns.
    QTimer::singleShot(0, [button, body = std::move(body)] {
        // The cast also lets the derived dialogs through. With no date dialog on top, the test is
        // marked as failed and nothing is clicked.
        auto *form = qobject_cast<TEnterDateForm *>(QApplication::activeModalWidget());
        if (!form) {
            ADD_FAILURE() << "no date dialog shown";
            return;
        }
        if (body)
            body(*form);
        form->findChild<QPushButton *>(QLatin1String(button))->click();
    });
}

class DateFormsTest : public ::testing::Test, protected viewstest::ViewsFixture
{
protected:
    void SetUp() override
    {
        setUpViews();
        // The registry is emptied before RegisterViews, so that a test starts with newly
        // registered forms.
        shell::resetFormRegistry();
        views::RegisterViews();
        // The department dialog shows this name and sign when it opens.
        shell::ClientSelfGlb = QStringLiteral("ООО «Ромашка»");
        shell::cdSignClientSelfGlb = 3;
    }
    void TearDown() override
    {
        // The forms are freed by name, so this has to come before the registry is reset.
        for (const char *name : {"EnterDateForm", "EnterDateWTypeForm", "EnterDateWClientForm"})
            shell::FreeRegisteredForm(QLatin1String(name));
        shell::resetFormRegistry();
        // A chooser set by a test may refer to that test's local variables, so it must not outlive
        // the test.
        views::SetFirmChooser({});
        views::SetPeriodStartSource({});
        tearDownViews();
    }

    template <class Form>
    Form &fetch(const char *name)
    {
        // A missing form and one of another class both end in the exception, since a reference
        // cannot be null. A second fetch of the same name returns the same object with the values
        // it was left with.
        auto *form = qobject_cast<Form *>(shell::GetRegisteredForm(QLatin1String(name)));
        if (!form)
            throw std::runtime_error(std::string("not registered: ") + name);
        return *form;
    }
};

// What Execute answers for each way of closing the dialog.
TEST_F(DateFormsTest, ExecuteAnswersByPanelAndButton)
{
    struct Case
    {
        const char *name;
        bool showPanel;
        const char *button;
        bool result;
        double date1; // expected afterwards
        double date2;
    };
    // The starting dates differ from those in the edits, so an untouched variable can be told from
    // a written one.
    const double before1 = day(2020, 1, 1);
    const double before2 = day(2020, 2, 2);
    const double single = day(2024, 3, 15);
    const double start = day(2024, 1, 1);
    const double stop = day(2024, 1, 31);
    const Case cases[] = {
        {"single date, OK", false, "OKBtn", true, single, before2},
        {"period, OK", true, "OKBtn", true, start, stop},
        {"single date, Cancel", false, "CancelBtn", false, before1, before2},
        {"period, Cancel", true, "CancelBtn", false, before1, before2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TEnterDateForm form;
        // The panel's visibility selects the mode. Hidden, OK writes DateE to date1 and leaves
        // date2 alone; shown, OK writes 2024-01-01 and 2024-01-31 from the two period edits. All
        // three edits are filled each time, so reading the wrong one would show.
        form.Panel->setVisible(c.showPanel);
        form.DateE->SetDate(single);
        form.StartDateEdit->SetDate(start);
        form.StopDateEdit->SetDate(stop);
        double date1 = before1;
        double date2 = before2;
        whenShown(c.button);
        EXPECT_EQ(form.Execute(date1, date2), c.result);
        EXPECT_EQ(date1, c.date1);
        EXPECT_EQ(date2, c.date2);
    }
}

TEST_F(DateFormsTest, NewDateFormShowsTodayWithThePeriodHidden)
{
    auto &form = fetch<TEnterDateForm>("EnterDateForm");
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Ввод даты"));
    EXPECT_EQ(form.DateE->GetDate(), rtl::toDate(QDate::currentDate()));
    // isHidden tells whether the panel itself was hidden; isVisible would be false for it in any
    // case while the dialog is not on screen.
    EXPECT_TRUE(form.Panel->isHidden());
    form.SetTexts(QStringLiteral("Оборотная ведомость"), QStringLiteral("На дату"));
    EXPECT_EQ(form.Head->text(), QStringLiteral("Оборотная ведомость"));
    EXPECT_EQ(form.DateLabel1->text(), QStringLiteral("На дату"));
    // OK takes any date without a check.
    double date1 = 0;
    double date2 = 0;
    whenShown("OKBtn");
    EXPECT_TRUE(form.Execute(date1, date2));
    EXPECT_EQ(date1, rtl::toDate(QDate::currentDate()));
}

TEST_F(DateFormsTest, TypeFormStartsAccountingAndAReusedInstanceKeepsItsValues)
{
    auto &form = fetch<TEnterDateWTypeForm>("EnterDateWTypeForm");
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Ввод параметров"));
    EXPECT_EQ(form.TypeIndex(), 1);
    EXPECT_EQ(form.TypeRG->title(), QStringLiteral("Тип учета"));
    // The static cast holds because the dialog on screen is the one fetched above.
    whenShown("OKBtn", [](TEnterDateForm &shown) {
        auto &typed = static_cast<TEnterDateWTypeForm &>(shown);
        typed.SetTypeIndex(0);
        typed.MinValueEdt->SetValue(1500.5);
        typed.MaxValueEdt->SetValue(20000);
        typed.LiqCB->setChecked(true);
        typed.DateE->SetDate(day(2024, 5, 1));
    });
    double date1 = 0;
    double date2 = 0;
    ASSERT_TRUE(form.Execute(date1, date2));
    // The registry must return the same object, still holding what was entered while it was shown.
    auto &again = fetch<TEnterDateWTypeForm>("EnterDateWTypeForm");
    ASSERT_EQ(&again, &form);
    EXPECT_EQ(again.TypeIndex(), 0);
    EXPECT_EQ(again.MinValueEdt->Value(), 1500.5);
    EXPECT_EQ(again.MaxValueEdt->Value(), 20000);
    EXPECT_TRUE(again.LiqCB->isChecked());
    EXPECT_EQ(again.DateE->GetDate(), day(2024, 5, 1));
    EXPECT_FALSE(again.chkGroupMAF->isChecked());
}

TEST_F(DateFormsTest, CurrencyEditShowsTheFirmsSeparatorsAndRefusesText)
{
    views::TCurrencyEdit edit;
    // The value is rounded to two decimals for display, with a no-break space between groups of
    // thousands and a comma before the decimals.
    edit.SetValue(1234567.891);
    EXPECT_EQ(edit.text(), QStringLiteral("1\u00a0234\u00a0567,89"));
    edit.SetValue(-5);
    EXPECT_EQ(edit.text(), QStringLiteral("-5,00"));
    // Setting the text does not commit it; editingFinished, emitted by hand here, does. Text that
    // is no number leaves the value at -5.
    edit.setText(QStringLiteral("не число"));
    emit edit.editingFinished();
    EXPECT_EQ(edit.Value(), -5);
    edit.setText(QStringLiteral("12\u00a0345,5"));
    emit edit.editingFinished();
    EXPECT_EQ(edit.Value(), 12345.5);
}

// The department dialog starts on the current firm and the period start at
// every showing; the firm choice changes the department on OK only.
TEST_F(DateFormsTest, ClientFormResetsAtShowingAndTakesOnlyAChosenDepartment)
{
    auto &form = fetch<TEnterDateWClientForm>("EnterDateWClientForm");
    // The list's type is spelled out because the members are pointers to different widget classes.
    for (QWidget *hidden :
         std::initializer_list<QWidget *>{form.Label3, form.MaxValueEdt, form.TypeRG, form.chkGroupMAF})
        EXPECT_TRUE(hidden->isHidden()) << hidden->objectName().toStdString();
    for (QWidget *shown : std::initializer_list<QWidget *>{form.Label2, form.MinValueEdt, form.LiqCB, form.DateE,
                                                           form.ZeroAmCB, form.ceStore})
        EXPECT_FALSE(shown->isHidden()) << shown->objectName().toStdString();

    std::optional<views::ChosenFirm> answer;
    int asked = 0;
    int askedOn = -1;
    // Returns whatever answer holds at the time of the call, so the test can change the user's
    // reply between two clicks. An empty answer means that the list was closed without a choice.
    views::SetFirmChooser([&](int current, QWidget *) {
        ++asked;
        askedOn = current;
        return answer;
    });

    // A snapshot of the dialog's state, taken while it is open and checked after Execute returns.
    struct Seen
    {
        int cdClient;
        int cdSignClient;
        QString name;
        QString text;
        double date;
    };
    const auto seen = [&] {
        return Seen{form.cdClient, form.cdSignClient, form.ClientName, form.ceStore->Text(), form.DateE->GetDate()};
    };
    Seen atShow{};
    Seen afterCancel{};
    Seen afterOk{};
    whenShown("OKBtn", [&](TEnterDateForm &) {
        atShow = seen();
        answer.reset(); // the user closes the list without a choice
        form.ceStoreButtonClick();
        afterCancel = seen();
        answer = views::ChosenFirm{1022, 4, QStringLiteral("Отдел продаж"), QVariant(), 1011};
        // The second choice goes through the edit's own button, which also shows that the button
        // is connected to the handler called directly above.
        form.ceStore->button()->click();
        afterOk = seen();
    });
    double date1 = 0;
    double date2 = 0;
    ASSERT_TRUE(form.Execute(date1, date2));
    EXPECT_EQ(asked, 2);
    // This is the code passed at the second call, still 1010 because the cancelled choice changed
    // nothing.
    EXPECT_EQ(askedOn, 1010);
    EXPECT_EQ(atShow.cdClient, 1010);
    EXPECT_EQ(atShow.cdSignClient, 3);
    EXPECT_EQ(atShow.name, QStringLiteral("ООО «Ромашка»"));
    EXPECT_EQ(atShow.text, QStringLiteral("ООО «Ромашка»"));
    EXPECT_EQ(atShow.date, day(2026, 12, 1)); // the working period's start
    EXPECT_EQ(afterCancel.cdClient, 1010);
    EXPECT_EQ(afterCancel.cdSignClient, 3);
    EXPECT_EQ(afterCancel.name, atShow.name);
    EXPECT_EQ(afterCancel.text, atShow.text);
    EXPECT_EQ(afterOk.cdClient, 1022);
    EXPECT_EQ(afterOk.cdSignClient, 4);
    EXPECT_EQ(afterOk.name, QStringLiteral("Отдел продаж"));
    EXPECT_EQ(afterOk.text, QStringLiteral("Отдел продаж"));
    EXPECT_EQ(form.ceStore->Hint(), QStringLiteral("Отдел продаж"));
    EXPECT_EQ(form.cdClient, 1022);

    // Shown again: the current firm, and the fixed-asset period start when
    // that client gives one.
    views::SetPeriodStartSource([] { return QDate(2025, 7, 1); });
    Seen second{};
    whenShown("CancelBtn", [&](TEnterDateForm &) { second = seen(); });
    EXPECT_FALSE(form.Execute(date1, date2));
    // The first showing left 1022 in the form, so 1010 proves that the department is set anew.
    EXPECT_EQ(second.cdClient, 1010);
    EXPECT_EQ(second.text, QStringLiteral("ООО «Ромашка»"));
    EXPECT_EQ(second.date, day(2025, 7, 1));
}

// The handler is called without showing the dialog. The exception must come through, and the
// department's fields may be assigned only after the chooser has returned.
TEST_F(DateFormsTest, ClientFormKeepsItsDepartmentWhenTheChoiceFails)
{
    auto &form = fetch<TEnterDateWClientForm>("EnterDateWClientForm");
    form.cdClient = 1020;
    form.ClientName = QStringLiteral("Склад «Центральный»");
    views::SetFirmChooser([](int, QWidget *) -> std::optional<views::ChosenFirm> {
        throw std::runtime_error("список фирм не открылся");
    });
    EXPECT_THROW(form.ceStoreButtonClick(), std::runtime_error);
    EXPECT_EQ(form.cdClient, 1020);
    EXPECT_EQ(form.ClientName, QStringLiteral("Склад «Центральный»"));
}

TEST_F(DateFormsTest, RegisteredNamesAreFoundInAnyLetterCase)
{
    QWidget *form = shell::GetRegisteredForm(QStringLiteral("enterdatewclientform"));
    ASSERT_NE(form, nullptr);
    EXPECT_NE(qobject_cast<TEnterDateWClientForm *>(form), nullptr);
    EXPECT_EQ(shell::GetRegisteredForm(QStringLiteral("ENTERDATEWCLIENTFORM")), form);
    EXPECT_EQ(form, views::EnterDateWClientForm.data());
    // A second registration adds nothing.
    views::RegisterViews();
    int named = 0;
    // Counts just the date dialogs, so other registered forms do not affect the result.
    for (const auto &entry : shell::registeredForms()->ListForm())
        named += entry.name.startsWith(QLatin1String("EnterDate")) ? 1 : 0;
    EXPECT_EQ(named, 3);
}

TEST_F(DateFormsTest, FetchingTheActiveDialogRaises)
{
    auto &form = fetch<TEnterDateForm>("EnterDateForm");
    std::string error;
    whenShown("CancelBtn", [&](TEnterDateForm &shown) {
        // Made active explicitly, as the refusal depends on the form being the active one.
        QApplication::setActiveWindow(&shown);
        // Caught inside the callback, because an exception must not travel through Qt's event
        // loop.
        try {
            (void)shell::GetRegisteredForm(QStringLiteral("EnterDateForm"));
        } catch (const std::runtime_error &e) {
            error = e.what();
        }
    });
    double date1 = 0;
    double date2 = 0;
    (void)form.Execute(date1, date2);
    EXPECT_EQ(error, "Форма уже активна !!!");
}

} // namespace
