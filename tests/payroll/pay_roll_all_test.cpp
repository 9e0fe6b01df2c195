// The employee's payroll statement "Расчет ЗП", the payslip it writes, the
// department pay window, the hours dialog and the text window.
#include "controls/db_edit.h"
#include "controls/kiv_query.h"
#include "controls/ob_db_navigator.h"
#include "desk/main_window_parts.h"
#include "payroll/base_pay.h"
#include "payroll/input_hours_form.h"
#include "payroll/pay_empl_doc.h"
#include "payroll/pay_roll_all.h"
#include "payroll/simple_memo_form.h"
#include "platform/data/error.h"
#include "platform/report/band_source.h"
#include "platform/report/report.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/format_settings.h"
#include "platform/ui/view_notify.h"
#include "shell/services/store_vars.h"
#include "tests/payroll/pay_calc_fixture.h"
#include "tests/support/demo_session.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <string>

#include <gtest/gtest.h>

namespace {

using payrolltest::PayCalcTest;

// Fixture for the payroll form tests. SetUp adds one employee and his March lines to the base
// fixture's database, open() builds the statement view over them, and the tests then press the
// form's buttons in code. Dialogs are answered through the inherited answerer, whose reply is
// given before the click because the question comes up inside it. Expected sums follow from the
// lines in SetUp, so changing one of those changes the figures in several tests.
class PayRollAllTest : public PayCalcTest
{
protected:
    // The base SetUp has to run first, since hire() and line() work on what it prepares. The four
    // lines give a salary of 30000, a premium of 25 percent, an advance of 12000 and a tax
    // allowance of 1400.
    void SetUp() override
    {
        PayCalcTest::SetUp();
        employee = hire(99011, QStringLiteral("Окладов Олег Олегович"), QStringLiteral("2029-03-01"));
        line(1000, employee, 1, 30000, march);
        line(1004, employee, 7731, 25, march, true);
        line(1016, employee, 2, 12000, march);
        line(1020, employee, 7733, 1400, march);
    }

    // The view goes before the base fixture is torn down, and so do the text windows, which are
    // top-level widgets that m_view does not hold. The previewer is static and may hold a lambda
    // that refers to a finished test's locals, so it is cleared too.
    void TearDown() override
    {
        m_view.reset();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<payroll::TSimpleMemoForm *>(w))
                delete w;
        payroll::TSimpleMemoForm::SetPreviewer(nullptr);
        PayCalcTest::TearDown();
    }

    // Builds the statement for the fixture's employee and March and returns its form. The view
    // stays in m_view, so the reference is good only until m_view is reset or open() is called
    // again.
    payroll::TPayRollAllForm &open(int firm = 1010)
    {
        m_view = payroll::TPayRollAll::Create(firm, employee, march, 0);
        EXPECT_TRUE(m_view->CreateForm(false));
        return *dynamic_cast<payroll::TPayRollAllForm *>(m_view->Form());
    }

    // Reads a total from the current row of ListQ, so the result depends on where that cursor
    // stands.
    double total(payroll::TPayRollAllForm &form, const char *field)
    {
        return form.ListQ->FieldByName(QLatin1String(field))->AsFloat();
    }

    // Key of the employee hired in SetUp; the tests use it to find his rows in PayRoll and
    // ClientDocList.
    int employee = 0;
    views::ViewPtr<payroll::TPayRollAll> m_view;
};

TEST_F(PayRollAllTest, CalculatingShowsTheRowsAndTheirTotalsInPlace)
{
    payroll::TPayRollAllForm &form = open();
    // The move in force is listed before anything is calculated.
    ASSERT_EQ(form.ListQ->RecordCount(), 1);
    EXPECT_EQ(form.ListQ->FieldByName(QStringLiteral("CDCLIENTSELF"))->AsInteger(), kDept);
    EXPECT_TRUE(form.InQ->IsEmpty());

    // The advance is calculated before the month. Its row, kind 208, is alone in OutQ now and is
    // one of the two rows there after the second calculation.
    form.WhenAvansRB->setChecked(true);
    ASSERT_TRUE(form.CalcBtnClick());
    EXPECT_TRUE(form.InQ->IsEmpty());
    ASSERT_EQ(form.OutQ->RecordCount(), 1);
    EXPECT_EQ(form.OutQ->FieldByName(QStringLiteral("CDKINDOFPAY"))->AsInteger(), 208);

    form.WhenZPRB->setChecked(true);
    ASSERT_TRUE(form.CalcBtnClick());
    EXPECT_EQ(form.InQ->RecordCount(), 2);
    EXPECT_EQ(form.OutQ->RecordCount(), 2); // the advance and the tax
    EXPECT_EQ(form.WrkQ->RecordCount(), 2); // the deduction and the second half
    // The figures follow from SetUp: 25 percent of 30000 is 7500, which makes 37500 in all. The
    // tax is 13 percent of 37500 - 1400 = 36100, that is 4693, and with the advance the sum taken
    // out is 12000 + 4693 = 16693.
    EXPECT_NEAR(total(form, "SUMMA"), 37500, 0.001);
    EXPECT_NEAR(total(form, "BASEPAYSUMM"), 30000, 0.001);
    EXPECT_NEAR(total(form, "PREMIUMSUMM"), 7500, 0.001);
    EXPECT_NEAR(total(form, "INCOMTAXSUMM"), 4693, 0.001);
    EXPECT_NEAR(total(form, "INCOMTAXLGOT"), 1400, 0.001);
    EXPECT_NEAR(total(form, "OUTSUMMITOG"), 16693, 0.001);
    // The top row shows the days and hours his salary paid: the whole
    // month by the firm's calendar, he being in force all March.
    const QString month = QStringLiteral(" from PAY_WORKDAYS(1010, '2029-03-01', '2029-03-31')");
    // The expected days come from the database's own calendar procedure, not from a constant. The
    // check for more than 15 keeps an empty calendar from passing as 0 equal to 0.
    const int days = selectOne(QStringLiteral("select Days") + month).toInt();
    ASSERT_GT(days, 15);
    EXPECT_EQ(form.ListQ->FieldByName(QStringLiteral("DAYS"))->AsInteger(), days);
    EXPECT_NEAR(form.ListQ->FieldByName(QStringLiteral("HOURS"))->AsFloat(),
                selectOne(QStringLiteral("select Hours") + month).toDouble(), 0.001);
}

TEST_F(PayRollAllTest, CalculatingNeedsTheFirmsSettingAndTheRight)
{
    // ООО «Василёк» here does not calculate its pay in the program (the
    // demo lets it).
    asOwner(
        QStringLiteral("delete from Options_Consts where upper(KeyIdent) = 'CALC_PAYROLL' and cdClientSelf = 1011"));
    // Firm 1011 has just lost its CALC_PAYROLL option, so the click must return false with a
    // message while the user still has his full rights.
    payroll::TPayRollAllForm &other = open(1011);
    answerer.answer(ui::Button::Ok);
    EXPECT_FALSE(other.CalcBtnClick());
    ASSERT_FALSE(answerer.messages().empty());
    EXPECT_EQ(answerer.messages().back().text, QStringLiteral("Нет права на расчет"));
    m_view.reset();

    payroll::TPayRollAllForm &form = open();
    // The current user is kept in globals, so switching them changes the rights of a form that is
    // already open. Both are put back below, as the last part must get past the rights check to
    // reach the database's refusal. Only EXPECT checks stand in between, so a failed one does not
    // skip the restoring.
    shell::cdClientUserGlb = 1103; // the storekeeper lacks right 1003
    shell::cdClientUserGroupGlb = 102;
    answerer.answer(ui::Button::Ok);
    EXPECT_FALSE(form.CalcBtnClick());
    EXPECT_TRUE(answerer.messages().back().text.startsWith(QStringLiteral("Нет права")));
    // The refusal has to come before anything is written: the employee has no PayRoll rows at all.
    EXPECT_EQ(count(QStringLiteral("select cdPayRoll from PayRoll where cdClient = %1").arg(employee)), 0);
    shell::cdClientUserGlb = kAdminKey;
    shell::cdClientUserGroupGlb = 73958;

    // The database's refusal is shown with its reason.
    asOwner(QStringLiteral("delete from ClientDocList where cdClient = %1 and cdSignDocum = 1000").arg(employee));
    // The deleted line, document 1000, is the salary from SetUp. Without it the calculation has
    // nothing to start from, and the reason given by the database must follow the form's own
    // prefix.
    answerer.answer(ui::Button::Ok);
    EXPECT_FALSE(form.CalcBtnClick());
    EXPECT_EQ(answerer.messages().back().text,
              QStringLiteral("Зарплата не рассчитана: Нет оклада (тарифа) сотрудника в этом периоде"));
}

TEST_F(PayRollAllTest, ARowCorrectedByHandIsWrittenAndTracedToItsDocument)
{
    // Calculated before the form is opened, so that InQ already holds the salary row when the test
    // looks for it.
    ASSERT_EQ(calc(employee, march, 1), QStringLiteral("1"));
    payroll::TPayRollAllForm &form = open();
    ASSERT_TRUE(form.InQ->Locate(QStringLiteral("CDKINDOFPAY"), 1));
    form.InQ->Edit();
    form.InQ->FieldByName(QStringLiteral("SUMMAPAY"))->setValue(31000.0);
    form.InQ->Post();
    EXPECT_TRUE(form.InQ->HasChanges());
    // Post left the change pending in the data set, as HasChanges shows; it is the navigator's
    // PostClick that brings it to the table. The query then expects both the new sum and Handle
    // equal to 1.
    form.InN->PostClick(nullptr);
    EXPECT_EQ(selectOne(QStringLiteral(
                            "select cast(SummaPay as integer) || ' ' || Handle from PayRoll where cdClient = %1 and "
                            "cdKindOfPay = 1")
                            .arg(employee))
                  .toString(),
              QStringLiteral("31000 1"));
    // The totals follow.
    EXPECT_NEAR(total(form, "BASEPAYSUMM"), 31000, 0.001);

    // A calculated row has no source line.
    ASSERT_TRUE(form.OutQ->Locate(QStringLiteral("CDKINDOFPAY"), 215));
    // EditDocument must throw for the tax row. FAIL returns from the test, so the checks after
    // this block run only if the exception came.
    try {
        form.EditDocument(form.OutQ);
        FAIL() << "a row without a source line opened something";
    } catch (const std::exception &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Код истроки исходного документа не оределн"));
    }
    // The salary row opens its document on its line.
    ASSERT_TRUE(form.InQ->Locate(QStringLiteral("CDKINDOFPAY"), 1));
    const int line = form.InQ->FieldByName(QStringLiteral("CDCLIENTDOC"))->AsInteger();
    int seenDocum = 0;
    // EditDocument does not return while its card is open, so the timer is set beforehand and
    // fires inside the modal loop. It notes the document shown and sets a modal result to end that
    // loop. If another kind of window is active, seenDocum stays 0 and the comparison below fails.
    QTimer::singleShot(50, [&] {
        if (auto *card = qobject_cast<views::TViewForm *>(QApplication::activeModalWidget())) {
            if (card->View())
                seenDocum = card->View()->ID();
            card->setModalResult(2);
        }
    });
    form.EditDocument(form.InQ);
    // CDCLIENTDOC is the key of a document line, not of the document, so the document is looked up
    // through ClientDocList.
    EXPECT_EQ(seenDocum,
              selectOne(QStringLiteral("select cdDocum from ClientDocList where cdClientDoc = %1").arg(line)).toInt());
}

TEST_F(PayRollAllTest, PeriodZeroIsThePayPeriodOfTheWorkingPeriodStart)
{
    // The 5th of March lies inside the period the fixture calls march, so passing 0 as the period
    // must give that one.
    shell::StoreVars->SetStartDate(QStringLiteral("05.03.2029"));
    views::ViewPtr<payroll::TPayRollAll> view = payroll::TPayRollAll::Create(1010, employee, 0, 0);
    EXPECT_EQ(view->cdPeriod, march);
}

TEST_F(PayRollAllTest, ThePayslipIsWrittenDoubledAndShown)
{
    ASSERT_EQ(calc(employee, march, 1), QStringLiteral("1"));
    payroll::TPayRollAllForm &form = open();
    // The format settings are shared, and the comma is set to show two things: the payslip still
    // writes sums with a point, as in 30000.00, and the comma is back in place after the call.
    rtl::formatSettings().decimalSeparator = QLatin1Char(',');
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("лист.txt"));
    answerer.answerFile(path);
    ASSERT_EQ(form.PayCalcListMIClick(), path);
    EXPECT_EQ(rtl::formatSettings().decimalSeparator, QLatin1Char(','));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QList<QByteArray> lines = bytes.split('\n');
    ASSERT_GT(lines.size(), 20);
    // The file is read undecoded, so 144 is the length of the first line in bytes, without its
    // line feed.
    EXPECT_EQ(lines[0].size(), 144);
    EXPECT_TRUE(bytes.contains("30000.00"));
    // No outside program is set: the text window shows it.
    payroll::TSimpleMemoForm *memo = nullptr;
    // The form returns only the path, so the window it opened is looked for among the
    // application's top-level widgets.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *m = qobject_cast<payroll::TSimpleMemoForm *>(w))
            memo = m;
    ASSERT_TRUE(memo);
    EXPECT_TRUE(memo->Text().contains(QStringLiteral("Расчетный листок за")));
    EXPECT_TRUE(answerer.messages().empty()); // the tax agrees with the year

    // A year's tax that differs by more than 1 is reported; by 1, not.
    const struct
    {
        double delta;
        // The two cases stand on either side of the limit. A stored tax of 4692.00 differs from
        // 4693 by exactly 1 and passes; 4691.99 differs by 1.01 and is reported.
        bool reported;
    } cases[] = {{1.00, false}, {1.01, true}};
    for (const auto &c : cases) {
        // The tax is changed in the table behind the form's back, so the click has to take the
        // stored value into account. Each pass counts from 4693 and not from the previous value,
        // which keeps the cases independent.
        asOwner(QStringLiteral("update PayRoll set SummaPay = %1 where cdClient = %2 and cdKindOfPay = 215")
                    .arg(4693 - c.delta, 0, 'f', 2)
                    .arg(employee));
        // Messages pile up over the test, so a new one shows only as growth of the list.
        const std::size_t before = answerer.messages().size();
        answerer.answerFile(path);
        answerer.answer(ui::Button::Ok);
        form.PayCalcListMIClick();
        EXPECT_EQ(answerer.messages().size() > before, c.reported) << c.delta;
        if (c.reported) {
            EXPECT_TRUE(answerer.messages().back().text.contains(
                QStringLiteral("Ошика расчета НДФЛ 13% c нач.года на сумму: 1.01")));
        }
    }

    // A text program set gets the path as one argument, blanks and all.
    QTemporaryDir scripts;
    const QString record = scripts.filePath(QStringLiteral("args"));
    const QString viewer = scripts.filePath(QStringLiteral("viewer.sh"));
    QFile script(viewer);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '%1'\n").arg(record).toUtf8());
    // Closing writes out the buffered text before the script is run; Linux also refuses to execute
    // a file that is still open for writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setOption(1010, QStringLiteral("Payroll"), QStringLiteral("TextViewer"), viewer);
    const QString spaced = dir.filePath(QStringLiteral("с пробелом.txt"));
    answerer.answerFile(spaced);
    // The tax is still 4691.99 from the last case above, so the warning about the difference comes
    // up again and needs its OK.
    answerer.answer(ui::Button::Ok);
    form.PayCalcListMIClick();
    QElapsedTimer waited;
    waited.start();
    // The viewer is a separate process, so its record is awaited for up to 10 seconds.
    while (!QFile::exists(record) && waited.elapsed() < 10000)
        QThread::msleep(20);
    // The shell creates the record by redirection before printf fills it, so the file can exist
    // and still be empty. The pause gives the text time to arrive.
    QThread::msleep(100);
    QFile args(record);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(args.readAll()), QStringLiteral("1\n") + spaced + QLatin1Char('\n'));

    // Cancel in the save question: nothing.
    answerer.answerFile(std::nullopt);
    // An empty path is how the caller learns that the save was cancelled.
    EXPECT_TRUE(form.PayCalcListMIClick().isEmpty());
}

TEST_F(PayRollAllTest, TheTextWindowPreviewsItsLines)
{
    payroll::TSimpleMemoForm memo;
    // The square brackets in the second line must reach the print as plain text and not be taken
    // for a report expression.
    memo.SetText(QStringLiteral("первая\nвторая [не выражение]"));
    QStringList printed;
    // Takes the place of the preview window and walks the report's MemoDS source row by row, as
    // printing would. An ASSERT that fails in here leaves only the lambda; the comparison after
    // the click still runs.
    payroll::TSimpleMemoForm::SetPreviewer([&printed](report::Report &r) {
        report::BandSource *source = r.findSource(QStringLiteral("MemoDS"));
        ASSERT_TRUE(source);
        for (source->first(); !source->eof(); source->next()) {
            QVariant v;
            source->fieldValue(QStringLiteral("LINE"), v);
            printed << v.toString();
        }
        EXPECT_TRUE(r.prepare());
    });
    memo.PrintSBtnClick();
    EXPECT_EQ(printed, (QStringList{QStringLiteral("первая"), QStringLiteral("вторая [не выражение]")}));
}

// The main window's window list, as its notifications reach it.
class ListingMainWindow : public QWidget
{
public:
    ListingMainWindow()
        : closeAll(menu.addAction(QStringLiteral("Закрыть все")))
        , separator(menu.addSeparator())
        , list(&menu, closeAll, separator)
    {}

    // Passes view notifications to the window list and leaves all other events to QWidget. The
    // type is compared first, which is what makes the static casts valid.
    bool event(QEvent *event) override
    {
        if (event->type() == ui::ViewNotifyEvent::eventType())
            return list.notify(static_cast<const ui::ViewNotifyEvent *>(event)->code(),
                               static_cast<const ui::ViewNotifyEvent *>(event)->payload());
        return QWidget::event(event);
    }

    // Members are initialised in the order they are declared. The menu has to come first because
    // both actions are added to it, and the list last because it takes all three.
    QMenu menu;
    QAction *closeAll;
    QAction *separator;
    shell::WindowList list;
};

TEST_F(PayRollAllTest, TheTextWindowIsListedAndClosedWithTheOthers)
{
    ListingMainWindow main;
    ui::setMainWindow(&main);
    // The QPointer turns null when the window is destroyed, which lets the test see the deletion
    // without touching a dead object.
    QPointer<payroll::TSimpleMemoForm> memo = new payroll::TSimpleMemoForm();
    memo->setAttribute(Qt::WA_DeleteOnClose);
    memo->setWindowTitle(QStringLiteral("Расчетный лист"));
    memo->show();
    // Lets posted events through, so that the list has heard of the new window before its state is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(main.closeAll->isEnabled()) << "the text window is listed";
    EXPECT_TRUE(main.list.CloseAllWindows());
    // A window with WA_DeleteOnClose is destroyed by a deferred delete, which waits for an event
    // loop. The test runs none here, so the event is sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(memo.isNull()) << "\"Закрыть все\" closes the text window";
    EXPECT_FALSE(main.closeAll->isEnabled());

    // Closed by itself: its item goes.
    memo = new payroll::TSimpleMemoForm();
    memo->setAttribute(Qt::WA_DeleteOnClose);
    memo->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(main.closeAll->isEnabled());
    memo->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(main.closeAll->isEnabled());
    // The main window is a local of this test, so the global pointer to it is cleared before it
    // goes out of scope.
    ui::setMainWindow(nullptr);
}

TEST_F(PayRollAllTest, DepartmentPaySpreadsTheFundAndKeepsTheRow)
{
    // This test starts from the period that contains today, not from March 2029, because it reads
    // a department fund of 30000 that the test itself does not enter.
    const int period =
        selectOne(QStringLiteral("select cdPeriod from PeriodRef where FromDate <= cast('TODAY' as date) and "
                                 "ToDate >= cast('TODAY' as date)"))
            .toInt();
    views::ViewPtr<payroll::TBasePay> view = payroll::TBasePay::Create(1020, period);
    ASSERT_TRUE(view->CreateForm(false));
    auto &form = *dynamic_cast<payroll::TBasePayForm *>(view->Form());
    EXPECT_NEAR(form.CardQ->FieldByName(QStringLiteral("SUMMFZP"))->AsFloat(), 30000, 0.001);
    ASSERT_GT(form.ListQ->RecordCount(), 1);
    // The last of several rows is chosen on purpose: a refresh that fell back to the first row
    // would show up as a different key.
    form.ListQ->Last();
    const int key = form.ListQ->FieldByName(QStringLiteral("CDPAYBASE"))->AsInteger();
    ASSERT_NE(key, 0);
    // Both settings must keep the current row and give a positive coefficient. The pass with
    // spreading comes last, so the sum below is taken over its result.
    for (bool spread : {false, true}) {
        form.CalcFZPCB->setChecked(spread);
        form.Button1Click();
        EXPECT_EQ(form.ListQ->FieldByName(QStringLiteral("CDPAYBASE"))->AsInteger(), key) << spread;
        EXPECT_GT(form.CardQ->FieldByName(QStringLiteral("DISTRCOEFF"))->AsFloat(), 0) << spread;
    }
    double spreadSum = 0;
    for (form.ListQ->First(); !form.ListQ->Eof(); form.ListQ->Next())
        spreadSum += form.ListQ->FieldByName(QStringLiteral("ADDPAYFZP"))->AsFloat();
    // The shares together must use up the fund of 30000; the tolerance of 0.05 leaves room for the
    // rounding of each one.
    EXPECT_NEAR(spreadSum, 30000, 0.05);
    view.reset();

    // A department without a fund: the one typed is stored; Enter without a
    // change posts nothing.
    views::ViewPtr<payroll::TBasePay> other = payroll::TBasePay::Create(kDept, march);
    ASSERT_TRUE(other->CreateForm(false));
    auto &accounting = *dynamic_cast<payroll::TBasePayForm *>(other->Form());
    accounting.CardQ->Edit();
    EXPECT_FALSE(accounting.FZPDBEEnter());
    // The same query serves three times: no row before a fund is typed, the stored value after it,
    // and the value seen by another connection.
    const QString funds =
        QStringLiteral("select ParamValDP from PeriodParamList where cdPeriod = %1 and cdParam = 200 and "
                       "cdClientSelf = %2")
            .arg(march)
            .arg(kDept);
    EXPECT_EQ(count(funds), 0);
    accounting.CardQ->Edit();
    accounting.FZPDBE->setText(QStringLiteral("5000"));
    EXPECT_TRUE(accounting.FZPDBEEnter());
    EXPECT_NEAR(selectOne(funds).toDouble(), 5000, 0.001);
    EXPECT_NEAR(accounting.CardQ->FieldByName(QStringLiteral("SUMMFZP"))->AsFloat(), 5000, 0.001);

    // As the clerk does it: the window shown, the fund typed key by key into
    // the edit and Enter pressed on the window (the window sees a key before
    // its control and moves on to the next control on Enter), the card never
    // put into editing by hand.
    ASSERT_FALSE(accounting.CardQ->isEditing());
    accounting.show();
    accounting.activateWindow();
    // Keyboard focus needs an active window, so the test stops here if the window does not become
    // active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&accounting));
    accounting.FZPDBE->setFocus();
    // With the old 5000 selected, the first digit replaces it; otherwise the new digits would be
    // added to it.
    accounting.FZPDBE->selectAll();
    // The keys go to the window handle, not to the edit, so they take the same way through the
    // window as real ones. The std::string keeps the literal's closing zero character out of the
    // loop.
    for (char digit : std::string("500000"))
        QTest::keyClick(accounting.windowHandle(), digit);
    EXPECT_EQ(accounting.FZPDBE->text(), QStringLiteral("500000"));
    QTest::keyClick(accounting.windowHandle(), Qt::Key_Return);
    EXPECT_NEAR(selectOne(funds).toDouble(), 500000, 0.001);
    EXPECT_NEAR(accounting.CardQ->FieldByName(QStringLiteral("SUMMFZP"))->AsFloat(), 500000, 0.001);
    // Stored for good: another attachment reads it.
    data::Connection reader;
    support::openAsUser(reader, databasePath(), QStringLiteral("ZIR_ADMIN"), QStringLiteral("администратор"));
    // A query on a second connection does not share the form's transaction, so finding 500000 here
    // shows that the fund was committed and not merely posted.
    data::Query q(reader);
    q.setSQL(funds);
    q.Open();
    ASSERT_FALSE(q.IsEmpty());
    EXPECT_NEAR(q.Fields(0)->AsFloat(), 500000, 0.001);
}

TEST_F(PayRollAllTest, HoursBecomeTheDaySignOfTheirText)
{
    // Parts are joined by slashes, empty ones at the end are dropped and an empty one before a
    // filled one becomes 0: 8 by day and 2 by night give 8/0/2. A decimal comma turns into a
    // point. All parts empty gives no text but is no error, unlike 8а or 25.
    const struct
    {
        const char *day, *evening, *night;
        const char *text; // null: none
        bool error;
    } cases[] = {{"8", "", "", "8", false},     {"8", "2", "", "8/2", false},    {"8", "", "2", "8/0/2", false},
                 {"", "", "7", "0/0/7", false}, {"8", "0", "1", "8/0/1", false}, {"", "", "", nullptr, false},
                 {"8а", "", "", nullptr, true}, {"25", "", "", nullptr, true},   {"7,5", "", "", "7.5", false}};
    for (const auto &c : cases) {
        QString error;
        const std::optional<QString> text = payroll::TInputHoursForm::HoursText(
            QString::fromUtf8(c.day), QString::fromUtf8(c.evening), QString::fromUtf8(c.night), &error);
        EXPECT_EQ(text.has_value(), c.text != nullptr) << c.day << "/" << c.evening << "/" << c.night;
        // Compares the texts only when both exist; a mismatch in presence has been reported by the
        // check above.
        if (text && c.text) {
            EXPECT_EQ(*text, QString::fromUtf8(c.text));
        }
        EXPECT_EQ(error == QStringLiteral("Неверное количество часов"), c.error) << c.day;
    }

    payroll::TInputHoursForm form;
    form.OKBtnClick(); // all empty: stays open, nothing chosen
    EXPECT_EQ(form.cdDaySign, 0);
    EXPECT_NE(form.result(), QDialog::Accepted);
    form.DayHE->setText(QStringLiteral("8"));
    form.DoublePayCB->setChecked(true);
    form.OKBtnClick();
    ASSERT_NE(form.cdDaySign, 0);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // The key alone proves little, so the row behind it is read back: text 8 and the double pay
    // sign 1.
    EXPECT_EQ(selectOne(QStringLiteral("select Hours_Str || ' ' || Sign_Double_Pay from PayDaySignRef where "
                                       "cdDaySign = %1")
                            .arg(form.cdDaySign))
                  .toString(),
              QStringLiteral("8 1"));
    payroll::TInputHoursForm again;
    again.DayHE->setText(QStringLiteral("8"));
    again.DoublePayCB->setChecked(true);
    again.OKBtnClick();
    // The same hours with the same sign must find the existing row and not add a second one.
    EXPECT_EQ(again.cdDaySign, form.cdDaySign);
    // The database refuses a stray text whoever sends it.
    EXPECT_THROW(selectOne(QStringLiteral("select cdDaySign from Get_Or_Create_DaySign('8а', 0)")), std::exception);

    // Cancel: false and 0.
    QTimer::singleShot(50, [] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    // Starts at -1 so that the 0 expected afterwards can only have been written by the cancelled
    // call.
    int sign = -1;
    EXPECT_FALSE(payroll::ShowInputHours(sign));
    EXPECT_EQ(sign, 0);
}

} // namespace
