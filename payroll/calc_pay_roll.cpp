/*
 * Lets a clerk calculate a whole firm's pay for one period, mark the results as paid, correct them
 * and write the bank and advance files. Create stores the firm and start date on the view; the
 * window's Init turns the date into a period, and the actions read both back from the view, so
 * Init has to succeed first. A calculation goes from a menu item's tag to runCalculation, which
 * works on a second database connection in a worker thread, then to SetPayed and, for an advance,
 * to WriteAdvanceAnalysis.
 */
#include "payroll/calc_pay_roll.h"

#include "payroll/gauge_form.h"
#include "payroll/payroll_common.h"
#include "payroll/payroll_files.h"
#include "payroll/payslip.h"
#include "payroll/simple_memo_form.h"
#include "platform/data/error.h"
#include "platform/data/query.h"
#include "platform/rtl/date_parsing.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/errors.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/sql_utils.h"
#include "views/entry_points.h"
#include "views/kiv_sql_list.h"

#include <QAction>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QTime>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <thread>

namespace payroll {

namespace {

// One watcher is shared by every window of this class. It is built on first use and returned by
// reference, so SetGaugeWatcher can replace it in place.
TCalcPayRollForm::GaugeWatcher &calcGaugeWatcher()
{
    static TCalcPayRollForm::GaugeWatcher watcher;
    return watcher;
}

// The tag travels in the action's data and is read back by the click handler, so its meaning
// depends on the menu: which sums to export for the bank, what to calculate, or whether to fix (1)
// or release (0).
QAction *calcItem(QMenu *menu, const char *name, const char *caption, int tag)
{
    QAction *a = menu->addAction(QString::fromUtf8(caption));
    a->setObjectName(QLatin1String(name));
    a->setData(tag);
    return a;
}

QLabel *calcBoldLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("background: #cdeffe; padding: 3px;"));
    return label;
}

} // namespace

// --- the view ---------------------------------------------------------------------

TCalcPayRoll::TCalcPayRoll(Token token, const QString &params, int Mode)
    : TDocument(token, params, Mode)
{}

// The fields are filled after construction and must be set before the window's Init, which reads
// them. A start date that is neither a QDate nor readable text leaves StartDate as it was; Init
// then refuses to go on if that is not a valid date.
views::ViewPtr<TCalcPayRoll> TCalcPayRoll::Create(int cdClientFirm, const QVariant &startDate)
{
    views::ViewPtr<TCalcPayRoll> view = TDocument::Create<TCalcPayRoll>(0, 0);
    view->cdClientFirm = cdClientFirm;
    // A real QDate is taken directly, because its text form would be ISO and would depend on the
    // string parser accepting that.
    if (startDate.typeId() == QMetaType::QDate) {
        view->StartDate = startDate.toDate();
    } else if (const std::optional<double> day = rtl::tryStrToDate(startDate.toString())) {
        view->StartDate = rtl::dateOf(*day);
    }
    return view;
}

std::unique_ptr<views::TViewForm> TCalcPayRoll::FormClass()
{
    return std::make_unique<TCalcPayRollForm>();
}

// --- the window -------------------------------------------------------------------

void TCalcPayRollForm::SetGaugeWatcher(GaugeWatcher watcher)
{
    // The watcher is consulted at each run, so a change takes effect from the next calculation; an
    // empty one switches watching off.
    calcGaugeWatcher() = std::move(watcher);
}

// Builds the menus and two empty labels only. Nothing here may depend on the firm or the period,
// which become known in Init.
TCalcPayRollForm::TCalcPayRollForm(QWidget *parent)
    : TViewForm(parent)
{
    setObjectName(QStringLiteral("CalcPayRollForm"));
    setWindowTitle(QStringLiteral("Расчет ЗП"));
    HelpMI->setText(QStringLiteral("Ведомость начисления ЗП"));
    resize(720, 220);

    QMenu *file = menuBar()->addMenu(QStringLiteral("Файл"));
    file->setObjectName(QStringLiteral("FileMI"));
    ExportAdvanceToBankFileMI =
        calcItem(file, "ExportAdvanceToBankFileMI", "Выгрузить аванс в файл для банка на всю организацию...", 0);
    Export73ToBankFileMI = calcItem(file, "Export73ToBankFileMI",
                                    "Выгрузить премию по эффективноститруда в файл для банка на всю организацию...", 1);
    N6 = calcItem(file, "N6", "Выгрузить ЗП за вторую половину для банка", 2);
    // The three exports share one handler and differ only in their tag. The lambda copies the
    // pointer a, since the loop variable is gone by the time the item is clicked.
    for (QAction *a : {ExportAdvanceToBankFileMI, Export73ToBankFileMI, N6})
        connect(a, &QAction::triggered, this,
                [this, a] { ui::guarded([this, a] { ExportAdvanceToBankFileMIClick(a); }, this); });

    QMenu *print = menuBar()->addMenu(QStringLiteral("Печать"));
    print->setObjectName(QStringLiteral("PrintMI"));
    calcItem(print, "PayCalcListSubDivMI", "Расчетные листы по всему подразделению", 1)->setEnabled(false);

    QMenu *calc = menuBar()->addMenu(QStringLiteral("Расчет"));
    calc->setObjectName(QStringLiteral("CalcMI"));
    CalcAdvanceWholeFirmMI = calcItem(calc, "CalcAdvanceWholeFirmMI", "Рассчитать аванс по всей организации", 1016);
    calc->addSeparator();
    CalcPremEffectWholeFirmMI = calcItem(calc, "CalcPremEffectWholeFirmMI",
                                         "Рассчитать премию по эффективности труда по всей организации", 1008);
    calc->addSeparator();
    CalcWholeFirmMI = calcItem(calc, "CalcWholeFirmMI", "Рассчитать все по всей организации", 0);
    calc->addSeparator();
    CalcWholeFirmSdelPremMI = calcItem(calc, "CalcWholeFirmSdelPremMI", "Расчитать премию по сдельным нарядам", 1013);
    calc->addSeparator();
    CalcWholeFirm40PremMI =
        calcItem(calc, "CalcWholeFirm40PremMI", "Расчитать премию ИТР(40) по всей организации", 1004);
    // These tags (1016, 1008, 0, 1013, 1004) go unchanged into the run's request, and
    // CalcWholeFirmMIClick also picks the fixing question by them.
    for (QAction *a : {CalcAdvanceWholeFirmMI, CalcPremEffectWholeFirmMI, CalcWholeFirmMI, CalcWholeFirmSdelPremMI,
                       CalcWholeFirm40PremMI})
        connect(a, &QAction::triggered, this, [this, a] { ui::guarded([this, a] { CalcWholeFirmMIClick(a); }, this); });

    QMenu *advance = menuBar()->addMenu(QStringLiteral("Аванс и премия по эффективности труда"));
    advance->setObjectName(QStringLiteral("AdvanceMI"));
    AdvanceShowFullMI = calcItem(advance, "AdvanceShowFullMI", "Корректировка Аванса по всей организации", 1);
    advance->addSeparator();
    PayAdvanceFullMI = calcItem(advance, "PayAdvanceFullMI", "Фиксировать аванс по всей организации", 1);
    CancelAdvanceFullMI = calcItem(advance, "CancelAdvanceFullMI", "Отменить фиксацию аванса по всей организации", 0);
    advance->addSeparator();
    Pay73FullMI = calcItem(advance, "Pay73FullMI", "Фиксировать премию по эффективности труда по всей организации", 1);
    Cancel73FullMI =
        calcItem(advance, "Cancel73FullMI", "Отменить фиксацию премии по эффективности труда по всей организации", 0);
    advance->addSeparator();
    Show73FullMI =
        calcItem(advance, "Show73FullMI", "Корректировка выплаты премии по эффективности труда по всей организации", 0);
    QMenu *second = menuBar()->addMenu(QStringLiteral("Зарплата (2-я половина)"));
    second->setObjectName(QStringLiteral("SecondHalfMI"));
    PayRollFullMI = calcItem(second, "PayRollFullMI", "Выдача зарплаты второй половины по всей организации", 0);
    second->addSeparator();
    PayZPFullMI = calcItem(second, "PayZPFullMI", "Фиксировать ЗП по всей организации", 1);
    CamcelZPFullMI = calcItem(second, "CamcelZPFullMI", "Отменить фиксацию ЗП по всей организации", 0);
    // Fixing needs two values: the number here is the S of SetPayed, and the action's own tag is
    // its Fix. CancelAdvanceFullMI, for example, has S 1016 and tag 0, so it releases the fixed
    // advance.
    const std::pair<QAction *, int> fixes[] = {{PayAdvanceFullMI, 1016}, {CancelAdvanceFullMI, 1016},
                                               {Pay73FullMI, 1008},      {Cancel73FullMI, 1008},
                                               {PayZPFullMI, 0},         {CamcelZPFullMI, 0}};
    // The init-captures a = a and s = s are needed because C++17 does not let a lambda capture
    // structured bindings by name.
    for (const auto &[a, s] : fixes)
        connect(a, &QAction::triggered, this,
                [this, a = a, s = s] { ui::guarded([this, a, s] { PayedMIClick(a, s); }, this); });

    connect(AdvanceShowFullMI, &QAction::triggered, this,
            [this] { ui::guarded([this] { ShowCustomPayed(1016, QStringLiteral("Выплата аванса")); }, this); });
    connect(Show73FullMI, &QAction::triggered, this, [this] {
        ui::guarded(
            [this] { ShowCustomPayed(1008, QStringLiteral("Корректировка выплаты премии по эффективности труда")); },
            this);
    });
    connect(PayRollFullMI, &QAction::triggered, this,
            [this] { ui::guarded([this] { ShowCustomPayed(1024, PayRollFullMI->text()); }, this); });
    buildPremiumMenus();

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    ClientFirmL = calcBoldLabel(central, "ClientFirmL");
    PeriodL = calcBoldLabel(central, "PeriodL");
    layout->addWidget(ClientFirmL);
    layout->addWidget(PeriodL);
    layout->addStretch();
    setCentralWidget(central);
}

TCalcPayRollForm::~TCalcPayRollForm() = default;

// Gives null when there is no view or it is of another class, which is why the callers test the
// result before using it.
TCalcPayRoll *TCalcPayRollForm::CalcView() const
{
    return dynamic_cast<TCalcPayRoll *>(View());
}

// Access is checked before the base Init, so a refused user gets no further than Cancel. The firm
// and period texts put in the labels here are reused in the confirmation of a calculation.
void TCalcPayRollForm::Init(bool SelectMode, bool &Cancel)
{
    // Every employee's pay of the firm.
    if (TCalcPayRoll *view = CalcView(); view && !detail::PayWindowAllowed(view->cdClientFirm)) {
        Cancel = true;
        return;
    }
    TViewForm::Init(SelectMode, Cancel);
    if (Cancel)
        return;
    TCalcPayRoll *view = CalcView();
    if (!view)
        return;
    QString name;
    shell::GetClientName(view->cdClientFirm, name);
    ClientFirmL->setText(name);
    // An invalid start date and a date without a period both end as 0 and raise the error below.
    // Going on with 0 would leave the later queries and updates filtering by a period that does
    // not exist.
    view->cdPeriod = view->StartDate.isValid() ? shell::GetPayPeriod(rtl::toDate(view->StartDate)) : 0;
    if (view->cdPeriod == 0)
        throw rtl::Error(QStringLiteral("Код периода не определен."));
    QString period;
    shell::GetPeriodText(view->cdPeriod, period);
    PeriodL->setText(period);
    // The reports of the window ("Расчетная ведомость") print the window's
    // firm and period: it has no document of its own.
    if (shell::DrugDataModule) {
        data::Query q(shell::DrugDataModule->MainBase());
        q.setSQL(QStringLiteral("select FromDate, ToDate from PeriodRef where cdPeriod = :P"));
        q.ParamByName(QStringLiteral("P")).setAsInteger(view->cdPeriod);
        q.Open();
        // Without a row for the period the report context is left as it was.
        if (!q.IsEmpty())
            GlbRec().ReportContext = views::TReportContext{
                rtl::dateOf(q.Fields(0)->AsDateTime()).toString(QStringLiteral("dd.MM.yyyy")),
                rtl::dateOf(q.Fields(1)->AsDateTime()).toString(QStringLiteral("dd.MM.yyyy")), view->cdClientFirm};
        q.Close();
    }
    GlbRec().SetcdDocum(0);
    // The reports must be added before the resize below, which measures the finished menu bar.
    // With a hint of 900 the window grows from 720 to 916; with a hint of 600 it stays at 720, as
    // it is never made narrower.
    detail::addPayrollReports(menuBar(), SpeedBtnPanel);
    // Wide enough for its menu bar, the reports' and the window's own menus
    // with it: none of them behind the extension.
    resize(std::max(width(), menuBar()->sizeHint().width() + 16), height());
}

// Runs the calculation in a worker thread while a local event loop keeps the gauge and its cancel
// button alive. The call still blocks its caller until the worker has ended, so the locals and the
// request captured by reference stay valid for the thread. Success, cancelling and errors are told
// apart by the returned result.
PayrollRunResult TCalcPayRollForm::runCalculation(const PayrollRunRequest &request)
{
    data::Connection &main = shell::DrugDataModule->MainBase();
    // The run's own attachment: the same login, and the session's user with
    // a ticket of its own, so that the database checks the same rights.
    data::Connection db;
    db.setParams(main.params());
    db.Open();
    const views::TEntryPoints &entries = views::TEntryPoints::instance();
    // The entry is optional: if nothing has registered it, the run goes on with the login
    // parameters alone.
    if (entries.HasCall(QStringLiteral("ShareSessionUser")))
        entries.Invoke(QStringLiteral("ShareSessionUser"),
                       {QVariant::fromValue<QObject *>(&main), QVariant::fromValue<QObject *>(&db)});

    // The order of declaration matters: locals are destroyed in reverse, so the gauge, whose
    // OnCancel refers to run, goes before run, and run goes before the connection it was given.
    TPayrollRun run(db);
    TGaugeForm gauge(this);
    gauge.Start(QString(), 1);
    // Called from the window's thread while Run is busy in the worker, so Cancel has to remain
    // callable from another thread.
    gauge.OnCancel = [&run] { run.Cancel(); };
    gauge.show();
    // A second run or a fixing must not start inside this one.
    menuBar()->setEnabled(false);
    // Gives the menu back and ends the hourglass on leaving the function, by return or by
    // exception.
    struct Restore
    {
        QWidget *bar;
        ~Restore()
        {
            bar->setEnabled(true);
            shell::HourglassOff();
        }
    } restore{menuBar()};
    shell::HourglassOn();

    QEventLoop loop;
    PayrollRunResult result;
    // The worker must not touch widgets, which belong to the window's thread. Each progress report
    // is therefore queued to the gauge, with text and numbers copied because the callback's
    // arguments may be gone when it is handled.
    std::thread worker([&] {
        result = run.Run(request, [&gauge](const QString &text, int position, int maximum) {
            QMetaObject::invokeMethod(
                &gauge,
                [&gauge, text, position, maximum] {
                    gauge.Gauge->setRange(0, maximum);
                    gauge.Gauge->setValue(position);
                    gauge.SetText(text);
                },
                Qt::QueuedConnection);
        });
        // Queued rather than called directly: a run that ends before loop.exec() starts would
        // otherwise lose its quit and leave the loop waiting forever. Posted after the progress
        // reports, it is also handled after them.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // Called with the worker already started and the loop not yet running, so the watcher has to
    // return before the loop can begin handling queued progress.
    if (calcGaugeWatcher())
        calcGaugeWatcher()(gauge, run);
    loop.exec();
    // The result is written by the worker, so it may be read only after the join.
    worker.join();
    // What the worker posted last (its progress) must not reach a gauge gone.
    QCoreApplication::removePostedEvents(&gauge);
    gauge.hide();
    // The outcome of the run is already settled here; a failure to close the connection is dropped
    // so that it does not replace that result.
    try {
        db.Close();
    } catch (const std::exception &) {
    }
    return result;
}

// Returns true only after a committed run. A missing right, a declined confirmation or a cancelled
// run gives false, and a run that failed raises an error.
bool TCalcPayRollForm::CalcWholeFirmMIClick(QAction *item)
{
    TCalcPayRoll *view = CalcView();
    if (!view || !item)
        return false;
    ui::DialogService &dialogs = ui::DialogService::instance();
    if (!detail::displayHidden("CALC_PAYROLL", view->cdClientFirm)) {
        dialogs.ErrorBox(QStringLiteral("Нет права на расчет"));
        return false;
    }
    if (!shell::CheckFirmRight(1003, view->cdClientFirm, true))
        return false;
    const QString question = item->text() + QLatin1Char('\r') + ClientFirmL->text() + QLatin1Char('\r')
                             + QStringLiteral("за период ") + PeriodL->text() + QStringLiteral("  ?");
    if (dialogs.MessageBox(QStringLiteral("Контрольное подтверждение"), question, ui::MessageKind::Confirmation,
                           {ui::Button::Yes, ui::Button::No}, ui::Button::No)
        != ui::Button::Yes)
        return false;
    // This question picks the mode and does not stop the run: Yes gives flags 2, any other answer
    // 3.
    const int flags = dialogs.Confirm(QStringLiteral("Полный расчет?")) == ui::Button::Yes ? 2 : 3;
    // Started after the questions, so the time reported leaves out the clerk's thinking time.
    QElapsedTimer elapsed;
    elapsed.start();
    const int tag = item->data().toInt();

    PayrollRunRequest request;
    request.cdClientFirm = view->cdClientFirm;
    request.cdPeriod = view->cdPeriod;
    request.startDate = view->StartDate;
    request.tag = tag;
    request.flags = flags;
    const PayrollRunResult result = runCalculation(request);
    // Tested before committed, because a cancelled run is the clerk's own choice and gets a plain
    // message instead of an exception.
    if (result.cancelled) {
        dialogs.InfoBox(QStringLiteral("Расчет прерван, изменения отменены"));
        return false;
    }
    if (!result.committed)
        throw data::Error(result.error.isEmpty() ? QStringLiteral("Расчет прерван, изменения отменены") : result.error);

    // The elapsed milliseconds are added to midnight to format them as a time: 3725000 ms shows as
    // 01:02:05. A QTime wraps at 24 hours.
    LastErrorCaption = QStringLiteral("Сотрудники, на которых не расчитана ЗП из-за ошибок")
                       + QStringLiteral(" Время расчета ")
                       + QTime(0, 0).addMSecs(static_cast<int>(elapsed.elapsed())).toString(QStringLiteral("hh:mm:ss"));
    // Employees may be left out of a run that was still committed. Two names give three lines:
    // each name, then the total of 2.
    LastErrorText = result.notCalculated.join(QLatin1Char('\n'));
    if (!result.notCalculated.isEmpty())
        LastErrorText += QStringLiteral("\nНе рассчитано сотрудников: %1").arg(result.notCalculated.size());
    LastErrorShown = !result.notCalculated.isEmpty();
    if (LastErrorShown) {
        // The memo has no parent and deletes itself on close. Its destroyed signal ends the wait
        // loop, so the pointer must not be used after wait.exec().
        auto *memo = new TSimpleMemoForm();
        memo->setObjectName(QStringLiteral("ErrorListForm"));
        memo->setAttribute(Qt::WA_DeleteOnClose);
        memo->setWindowModality(Qt::ApplicationModal);
        memo->setWindowTitle(LastErrorCaption);
        memo->SetText(LastErrorText);
        // The list is modal: the fixing question comes once it is closed.
        QEventLoop wait;
        connect(memo, &QObject::destroyed, &wait, &QEventLoop::quit);
        memo->show();
        wait.exec();
    }

    // Tags other than 1008 and 1016, that is 0, 1013 and 1004, offer to fix the pay with S 0. The
    // answer does not affect what follows: the calculation is already committed.
    if (tag == 1008)
        SetPayed(QStringLiteral("Фиксировать премию по эффективности?"), 1008, 1);
    else if (tag == 1016)
        SetPayed(QStringLiteral("Фиксировать аванс?"), 1016, 1);
    else
        SetPayed(QStringLiteral("Фиксировать ЗП?"), 0, 1);
    if (tag == 1016) {
        dialogs.ShowWait(QStringLiteral("Идет анализ созданного аванса"));
        // Takes the wait message down even if writing the analysis throws.
        struct Hide
        {
            ~Hide() { ui::DialogService::instance().HideWait(); }
        } hide;
        const shell::Hourglass hourglass;
        WriteAdvanceAnalysis();
    }
    return true;
}

// Returns the number of rows changed, or -1 if nothing was attempted: no view, a declined question
// or a missing right. An empty Question skips the confirmation.
int TCalcPayRollForm::SetPayed(const QString &Question, int S, int Fix)
{
    TCalcPayRoll *view = CalcView();
    if (!view)
        return -1;
    if (!Question.isEmpty() && ui::DialogService::instance().Confirm(Question) != ui::Button::Yes)
        return -1;
    if (!shell::CheckFirmRight(1003, view->cdClientFirm, true))
        return -1;
    // S 0 fixes the pay: all but the advance, the efficiency premium, leave
    // and sick leave, which are paid apart; with it the firm pass's tax and
    // second half, which come from no line of a document (the bank file of
    // the second half lists the fixed ones).
    const int excluded[4] = {S != 0 ? -1 : 1016, S != 0 ? -1 : 1008, S != 0 ? -1 : 125, S != 0 ? -1 : 126};
    data::Query q(shell::DrugDataModule->MainBase());
    // For S 1016 the excluded codes are all -1 and the equality with S selects the advance;
    // leaving 1016 among them would cancel that match. For S 0 the equality is bypassed and the
    // four real codes are kept out.
    q.setSQL(QStringLiteral(
        "update PayRoll R set R.Payed = :Payed_New where R.cdPeriod = :cdPeriod and R.cdClientFirm = :cdClientFirm "
        "and R.Payed = :Payed_Old and (exists (select 1 from ClientDocList L where L.cdClientDoc = R.cdClientDoc "
        "and L.cdSignDocum not in (:cdSignDocum1, :cdSignDocum2, :cdSignDocum3, :cdSignDocum4) "
        "and (L.cdSignDocum = :S or :S = 0)) or (:S = 0 and R.cdKindOfPay in (215, 943) and not exists (select 1 "
        "from ClientDocList L where L.cdClientDoc = R.cdClientDoc)))"));
    // Only rows in the opposite state are touched: fixing takes Payed from 0 to 1, releasing from
    // 1 to 0. Repeating a fix therefore changes no row already fixed, and the count covers real
    // changes only.
    q.ParamByName(QStringLiteral("Payed_New")).setAsInteger(Fix == 1 ? 1 : 0);
    q.ParamByName(QStringLiteral("Payed_Old")).setAsInteger(Fix == 1 ? 0 : 1);
    q.ParamByName(QStringLiteral("cdPeriod")).setAsInteger(view->cdPeriod);
    q.ParamByName(QStringLiteral("cdClientFirm")).setAsInteger(view->cdClientFirm);
    for (int i = 0; i < 4; ++i)
        q.ParamByName(QStringLiteral("cdSignDocum%1").arg(i + 1)).setAsInteger(excluded[i]);
    q.ParamByName(QStringLiteral("S")).setAsInteger(S);
    int rows = 0;
    detail::inOwnTransaction(q.connection(), [&] {
        q.ExecSQL();
        rows = q.RowsAffected();
    });
    return rows;
}

// The menu text becomes the question, and the action's tag decides between fixing and releasing.
int TCalcPayRollForm::PayedMIClick(QAction *item, int S)
{
    return SetPayed(item->text() + QLatin1Char('?'), S, item->data().toInt());
}

// Returns the path written, or an empty string if no file was chosen; a failed write raises an
// error. The item's tag (0, 1 or 2) tells ReadBankSums which sums to collect.
QString TCalcPayRollForm::ExportAdvanceToBankFileMIClick(QAction *item)
{
    TCalcPayRoll *view = CalcView();
    if (!view || !item)
        return QString();
    const std::optional<QString> path = AskPayrollOutputFile(item->text());
    if (!path)
        return QString();
    const QStringList lines = BankFileLines(ReadBankSums(view->cdClientFirm, view->cdPeriod, item->data().toInt()));
    QString error;
    if (!WritePayrollFile(*path, lines, &error))
        throw rtl::Error(error);
    return *path;
}

// Writes the advance file without asking for a name: the folder comes from the settings, with
// "transfer" in the user's home directory as the default, also when no settings are loaded. The
// file name is built from the folder, the firm and today's date.
QString TCalcPayRollForm::WriteAdvanceAnalysis()
{
    TCalcPayRoll *view = CalcView();
    if (!view)
        return QString();
    const QString folder = shell::DBIni
                               ? shell::DBIni->ReadString(QStringLiteral("Payroll"), QStringLiteral("AdvanceFolder"),
                                                          QDir::home().filePath(QStringLiteral("transfer")))
                               : QDir::home().filePath(QStringLiteral("transfer"));
    // mkpath also succeeds when the folder already exists, so only a real failure stops here.
    if (!QDir().mkpath(folder))
        throw rtl::Error(QStringLiteral("Не удалось создать папку ") + folder);
    const QString path = AdvanceFileName(folder, view->cdClientFirm, QDate::currentDate());
    QString error;
    if (!WritePayrollFile(path, AdvanceFileLines(ReadAdvanceAnalysis(view->cdClientFirm, view->cdPeriod)),
                          PayrollFileCodePage::Win1251, &error))
        throw rtl::Error(error);
    // Without a desktop (the tests) there is nothing to open it with.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    return path;
}

// Builds the correction list for one kind of document and hands its ownership to the caller.
// Without a view it gets firm 0 and period 0 and is read-only.
std::unique_ptr<views::TKivSQLList> TCalcPayRollForm::CustomPayedL(int cdSignDocum, const QString &caption)
{
    TCalcPayRoll *view = CalcView();
    auto list = std::make_unique<views::TKivSQLList>();
    list->SetFormCaption(caption);
    list->SetMementoID(caption);
    list->SetSQL({QStringLiteral("select * from Select_Payroll_SignDocum (:cdClientSelf, :cdSignDocum, :cdPeriod)")});
    list->SetParam(QStringLiteral("cdClientSelf"), view ? view->cdClientFirm : 0);
    list->SetParam(QStringLiteral("cdSignDocum"), cdSignDocum);
    list->SetParam(QStringLiteral("cdPeriod"), view ? view->cdPeriod : 0);
    list->SetModifySQL({QStringLiteral(
        "update PayRoll set Payed = :Payed, SummaPay = :SummaPay, Debet = :Debet, Debet_Anl = :Debet_Anl, "
        "Credit = :Credit, Credit_Anl = :Credit_Anl, cdKindOfPay = :cdKindOfPay where cdPayRoll = :OLD_cdPayRoll")});
    list->SetKeyField(QStringLiteral("cdPayRoll"));
    list->SetDefaultOrderingList({QStringLiteral("TabNom")});
    list->SetEditBtnEnabled(true);
    list->SetEditBtnCaption(QStringLiteral("Редактировать"));
    list->SetSaveBtnEnabled(true);
    list->SetSaveAfterPost(true);
    // Corrections change calculated pay: the firm's right to change it.
    list->SetReadOnly(!view || !shell::HasFirmRight(1003, view->cdClientFirm));
    // The handler holds this window's pointer, so the list must not outlive the window.
    list->OnNewBtnClick = [this, cdSignDocum](controls::TKivQuery &q, QObject *) {
        ui::guarded([this, &q, cdSignDocum] { CustomPayedLNewBtnClick(q, cdSignDocum); }, this);
    };
    controls::TKivColumnDesc flag = detail::editColumn("Payed", "Выплачено", 60);
    flag.Kind = controls::ColumnKind::Boolean;
    controls::TKivColumnDesc bank = detail::column("fl_AccBank_Payment", "Выплата через банк", 60);
    bank.Kind = controls::ColumnKind::Boolean;
    controls::TKivColumnDesc sum = detail::editColumn("SummaPay", "Сумма", 80);
    sum.DisplayFormat = QStringLiteral("0.00");
    controls::TKivColumnDesc base = detail::editColumn("SummaBase", "Начислено", 80);
    base.DisplayFormat = QStringLiteral("0.00");
    list->SetColumns({detail::column("cdPayRoll", "Код", 50, false), detail::column("TabNom", "Таб №", 50),
                      detail::column("Employee", "Сотрудник", 200), detail::editColumn("Int_CodePay", "Код Н/У", 50),
                      detail::column("KindOfPay", "Вид Н/У", 150), sum, flag, base, bank,
                      detail::column("AccMaestro", "Карточка MAESTRO", 100),
                      detail::column("ClientSelf", "Подразделение", 120), detail::column("Uchastok", "Участок", 100),
                      detail::editColumn("Debet", "Дебет", 60), detail::editColumn("Debet_Anl", "Дебет аналитика", 80),
                      detail::editColumn("Credit", "Кредит", 60),
                      detail::editColumn("Credit_Anl", "Кредит аналитика", 80),
                      detail::column("cdKindOfPay", "Идентификатор Н/У", 50, false)});
    return list;
}

// The temporary owns the list, which is destroyed as soon as ShowModal returns.
void TCalcPayRollForm::ShowCustomPayed(int cdSignDocum, const QString &caption)
{
    CustomPayedL(cdSignDocum, caption)->ShowModal();
}

// Makes the view creatable by name with the firm and start date as arguments. A missing argument
// does not fail here: value() yields an empty variant, so the firm becomes 0 and no date is set.
void RegisterCalcPayRoll()
{
    views::TEntryPoints::instance().RegisterView(QStringLiteral("TCalcPayRoll"), [](const QVariantList &args) {
        return views::ViewPtr<views::TView>(TCalcPayRoll::Create(args.value(0).toInt(), args.value(1)));
    });
}

void UnregisterCalcPayRoll()
{
    // The name must match the one given at registration.
    views::TEntryPoints::instance().Unregister(QStringLiteral("TCalcPayRoll"));
}

} // namespace payroll
