/*
 * Runs the asset operations that other windows start by name or directly. Each operation builds a
 * TAssetOperationDlg on the stack, passes it to run(), reads the answers back by object name, and
 * then calls a stored procedure or previews a report. The dialog is shown modally unless
 * SetOperationDialogRunner has installed a substitute, which is shared by the whole program. A
 * cancelled dialog returns before any SQL runs. RegisterAssetOperations publishes the operations
 * as entry points, where a missing argument becomes -1.
 */
#include "assets/asset_operations.h"

#include "assets/asset_common.h"
#include "platform/data/query.h"
#include "platform/report/data_query_executor.h"
#include "platform/report/module.h"
#include "platform/report/preview_entries.h"
#include "platform/report/report.h"
#include "platform/rtl/date_parsing.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/errors.h"
#include "platform/ui/dialog_service.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/store_vars.h"
#include "views/entry_points.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include <memory>

namespace assets {

namespace {

// Holds the substitute runner in a function-local static, returned by reference so that
// SetOperationDialogRunner can replace it. An empty function means none is installed.
OperationDialogRunner &runner()
{
    static OperationDialogRunner value;
    return value;
}

// The single gate between filling a dialog and acting on it: the operations go on only when this
// returns true.
bool run(TAssetOperationDlg &dialog)
{
    if (runner())
        return runner()(dialog);
    return dialog.exec() == QDialog::Accepted;
}

// The working period's start or end, today when no period is set.
QDate periodDate(bool stop)
{
    // The settings keep the dates as text. Missing settings and text that does not parse both fall
    // through to today's date.
    if (shell::StoreVars)
        if (const std::optional<double> d =
                rtl::tryStrToDate(stop ? shell::StoreVars->StopDate() : shell::StoreVars->StartDate()))
            return rtl::dateOf(*d);
    return QDate::currentDate();
}

void informed(const QString &text)
{
    ui::DialogService::instance().MessageBox(QStringLiteral("Информация"), text, ui::MessageKind::Information,
                                             {ui::Button::Ok});
}

// No is the default button, and any answer other than Yes counts as refusal, so closing the box
// does not start the operation.
bool confirmed(const QString &text)
{
    return ui::DialogService::instance().MessageBox(QStringLiteral("Подтвердите действие"), text,
                                                    ui::MessageKind::Confirmation, {ui::Button::Yes, ui::Button::No},
                                                    ui::Button::No)
           == ui::Button::Yes;
}

using Values = std::vector<std::pair<QString, QVariant>>;

} // namespace

// Builds the fixed frame: heading, an empty body layout, then the buttons. Rows added later go
// into m_body and so land between the heading and the buttons, in the order of the Add calls.
TAssetOperationDlg::TAssetOperationDlg(const QString &caption, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    Heading = new QLabel(this);
    Heading->setObjectName(QStringLiteral("Heading"));
    Heading->setWordWrap(true);
    // Hidden until SetHeading is called, so a dialog without a heading leaves no gap at the top.
    Heading->hide();
    layout->addWidget(Heading);
    m_body = new QVBoxLayout;
    layout->addLayout(m_body);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OkBtn"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelBtn"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // The title whole beside the title bar's buttons, in the bold face
    // window managers draw it in.
    QFont bold = font();
    bold.setBold(true);
    // The caption's width in bold plus four title bar heights for the buttons. With a 150 pixel
    // caption and a 24 pixel bar the minimum is 150 + 4 * 24 = 246.
    setMinimumWidth(QFontMetrics(bold).horizontalAdvance(caption)
                    + 4 * style()->pixelMetric(QStyle::PM_TitleBarHeight));
}

void TAssetOperationDlg::SetHeading(const QString &text)
{
    Heading->setText(text);
    // Undoes the hide() of the constructor; on a dialog not yet shown, the label appears together
    // with it.
    Heading->show();
}

// The name becomes the editor's object name and is the key DateOf searches by, so it must be
// unique within the dialog and spelled the same in both calls. The dialog owns the returned
// editor.
QDateEdit *TAssetOperationDlg::AddDate(const char *name, const QString &label, const QDate &value)
{
    auto *row = new QFormLayout;
    auto *edit = new QDateEdit(value, this);
    edit->setObjectName(QLatin1String(name));
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    edit->setCalendarPopup(true);
    row->addRow(label, edit);
    m_body->addLayout(row);
    return edit;
}

// Takes over the control: reparenting makes the dialog delete it, so the caller must not delete it
// or use it after the dialog is gone.
void TAssetOperationDlg::AddRow(const QString &label, QWidget *control)
{
    auto *row = new QFormLayout;
    control->setParent(this);
    row->addRow(label, control);
    m_body->addLayout(row);
}

// The returned box belongs to the dialog and can be read until the dialog is destroyed; CalcWearNU
// reads it after the dialog has closed.
QCheckBox *TAssetOperationDlg::AddCheck(const char *name, const QString &caption)
{
    auto *box = new QCheckBox(caption, this);
    box->setObjectName(QLatin1String(name));
    m_body->addWidget(box);
    return box;
}

// The three buttons share the dialog as parent, so Qt's auto-exclusive behaviour makes them one
// group. None is checked here, which is why RepType can answer 0 after OK.
void TAssetOperationDlg::AddReportKinds()
{
    BuhRB = new QRadioButton(QStringLiteral("Бухгалтерский учет"), this);
    BuhRB->setObjectName(QStringLiteral("BuhRB"));
    NalRB = new QRadioButton(QStringLiteral("Налоговый учет"), this);
    NalRB->setObjectName(QStringLiteral("NalRB"));
    OldRB = new QRadioButton(QStringLiteral("Старый отчет"), this);
    OldRB->setObjectName(QStringLiteral("OldRB"));
    for (QRadioButton *b : {BuhRB, NalRB, OldRB})
        m_body->addWidget(b);
}

int TAssetOperationDlg::RepType() const
{
    // The pointers stay null until AddReportKinds is called, so a dialog without report kinds
    // answers 0 instead of dereferencing them.
    if (BuhRB && BuhRB->isChecked())
        return 1;
    if (NalRB && NalRB->isChecked())
        return 2;
    if (OldRB && OldRB->isChecked())
        return 3;
    return 0;
}

QDate TAssetOperationDlg::DateOf(const char *name) const
{
    const auto *edit = findChild<QDateEdit *>(QLatin1String(name));
    // A name that no date editor carries gives a null date, not an error, so a misspelled name
    // would reach the database as an empty value.
    return edit ? edit->date() : QDate();
}

// Passing an empty function brings the modal dialog back.
void SetOperationDialogRunner(OperationDialogRunner value)
{
    runner() = std::move(value);
}

// Makes the file-local run() available to the other asset sources, so that their dialogs obey the
// same substitute runner; the monthly calculation in the reports uses it.
bool RunOperationDialog(TAssetOperationDlg &dialog)
{
    return run(dialog);
}

// Loads the report file from the resources, looks for the report by its exact, case-sensitive name
// and previews it without a parameter dialog. names and values are matched by position and must
// have the same length. A name not found in the file throws rtl::Error.
bool PreviewAssetReport(const QString &file, const QString &report, const QStringList &names,
                        const QVariantList &values)
{
    // The module is local and owns the reports, so it has to outlive the preview call made inside
    // the loop.
    report::Module module;
    module.setQueryExecutor(std::make_shared<report::DataQueryExecutor>(detail::mainBase()));
    module.loadFile(QStringLiteral(":/assets/reports/") + file);
    for (report::Report *r : module.reports())
        if (r->name() == report)
            return report::PreviewReport(*r, nullptr, names, values);
    throw rtl::Error(QStringLiteral("Нет отчета ") + report);
}

void ShowAmortHistory(int cdMain)
{
    TAssetOperationDlg dialog(QStringLiteral("Установка параметров"));
    dialog.setObjectName(QStringLiteral("AmHistDlgFR"));
    dialog.SetHeading(QStringLiteral("Выбор отчета"));
    dialog.AddReportKinds();
    if (!run(dialog))
        return;
    // Indexed by RepType minus one, so the order must follow the radio buttons: kind 2, the tax
    // accounting button, picks reports[1], "AmortHistNalfr".
    static const char *const reports[] = {"AmortHistBuhfr", "AmortHistNalfr", "AmortHistOldFR"};
    const int kind = dialog.RepType();
    // OK without a chosen kind gives 0 and ends quietly here; without this check the index would
    // be -1.
    if (kind < 1 || kind > 3)
        return;
    PreviewAssetReport(QStringLiteral("amort_history.xml"), QLatin1String(reports[kind - 1]),
                       {QStringLiteral("cdMain")}, {cdMain});
}

// Recalculates depreciation for one asset over the chosen dates, which start out as the working
// period. The dates are passed just as picked, not moved to the first of the month as the monthly
// calculation does. A database error leaves through execSql, so the completion message appears
// only after success.
void CalcAmortOne(int cdMain, int cdSignInv)
{
    TAssetOperationDlg dialog(QStringLiteral("Начисление амортизации"));
    dialog.setObjectName(QStringLiteral("AmCalcOneDlgFR"));
    dialog.AddDate("DateWearE", QStringLiteral("С"), periodDate(false));
    dialog.AddDate("DateWearEndE", QStringLiteral("По"), periodDate(true));
    if (!run(dialog))
        return;
    // The firm goes in as -1, so the asset is not restricted to the session's firm.
    detail::execSql(QStringLiteral("execute procedure WEAR_CALCULATEANDUPDATE (:DTWEAR, :DTWEAREND, :CDMAIN, "
                                   ":CDSIGNINV, :CDCLIENTSELF)"),
                    {{QStringLiteral("DTWEAR"), dialog.DateOf("DateWearE")},
                     {QStringLiteral("DTWEAREND"), dialog.DateOf("DateWearEndE")},
                     {QStringLiteral("CDMAIN"), cdMain},
                     {QStringLiteral("CDSIGNINV"), cdSignInv},
                     {QStringLiteral("CDCLIENTSELF"), -1}});
    informed(QStringLiteral("Расчет завершен "));
}

// Asks twice, first for the starting month and then for a confirmation, before anything is
// deleted. The parameters run firm, kind, asset, unlike the other operations, which begin with the
// asset; the registered call passes its arguments in this same order.
void DeleteAmort(int cdClientSelf, int cdSignInv, int cdMain)
{
    TAssetOperationDlg dialog(QStringLiteral("Удаление амортизации"));
    dialog.setObjectName(QStringLiteral("AmDeleteDlgFR"));
    dialog.AddDate("DateWearE", QStringLiteral("Удалить с указанного месяца"), periodDate(true));
    if (!run(dialog))
        return;
    if (!confirmed(QStringLiteral("Вы уверены, что хотите удалить амортизацию?")))
        return;
    ui::DialogService &dialogs = ui::DialogService::instance();
    // The wait text while the deletion runs, not before the question.
    dialogs.ShowWait(QStringLiteral("Идет удаление. Ждите!"));
    try {
        // Every row fetched: each is a deletion.
        const std::unique_ptr<data::Query> cut =
            detail::openQuery(QStringLiteral("select cdMain_S from WEAR_DELETE (:DTWEAR, :CDMAIN, :CDSIGNINV, "
                                             ":CDCLIENTSELF)"),
                              {{QStringLiteral("DTWEAR"), dialog.DateOf("DateWearE")},
                               {QStringLiteral("CDMAIN"), cdMain},
                               {QStringLiteral("CDSIGNINV"), cdSignInv},
                               {QStringLiteral("CDCLIENTSELF"), cdClientSelf}});
    } catch (...) {
        // ShowWait has to be matched on the failing path too, or the wait text would stay on
        // screen while the caller reports the error. The exception is passed on unchanged.
        dialogs.HideWait();
        throw;
    }
    // The wait text is removed before the completion message opens.
    dialogs.HideWait();
    informed(QStringLiteral("Удаление завершено"));
}

// Handles failure itself: the error text is shown in a message box and the function returns
// normally, so the caller cannot tell a failed run from a finished or cancelled one.
void CorrectTaxAmort(int cdMain)
{
    TAssetOperationDlg dialog(QStringLiteral("Внимание!"));
    dialog.setObjectName(QStringLiteral("CorrNalAmDlgFR"));
    dialog.SetHeading(QStringLiteral("Перерасчет налоговой амортизации"));
    dialog.AddDate("FromDateE", QStringLiteral("С"), periodDate(false));
    dialog.AddDate("ToDateE", QStringLiteral("По"), periodDate(true));
    if (!run(dialog))
        return;
    try {
        detail::execSql(QStringLiteral("execute procedure RECALC_SUMAMDED_OLD_OS (:cdMain, :MINDATE, :MAXDATE)"),
                        {{QStringLiteral("cdMain"), cdMain},
                         {QStringLiteral("MINDATE"), dialog.DateOf("FromDateE")},
                         {QStringLiteral("MAXDATE"), dialog.DateOf("ToDateE")}});
    } catch (const std::exception &e) {
        ui::DialogService::instance().MessageBox(QString(),
                                                 QStringLiteral("Ошибка при начислении амортизации\n\rКод ошибки: ")
                                                     + QString::fromUtf8(e.what()),
                                                 ui::MessageKind::Information, {ui::Button::Ok});
        // Leaves before the completion message, so the user does not see both.
        return;
    }
    informed(QStringLiteral("Расчет завершен"));
}

// Runs the procedure first and opens the report only if it returned rows. The rows themselves are
// not handed over: the report receives the same two dates, asset and kind as its globals.
void ResetAssetPosts(int cdMain, int cdSignInv)
{
    TAssetOperationDlg dialog(QStringLiteral("Установка параметров"));
    dialog.setObjectName(QStringLiteral("frResetPostDlg"));
    dialog.SetHeading(QStringLiteral("Пересчет проводок за период"));
    dialog.AddDate("FromDateE", QStringLiteral("Начальный месяц"), QDate(2003, 1, 1));
    dialog.AddDate("ToDateE", QStringLiteral("Конечный месяц"), periodDate(false));
    if (!run(dialog))
        return;
    // Read once into locals, so the procedure and the report are certain to get the same period.
    const QDate from = dialog.DateOf("FromDateE");
    const QDate to = dialog.DateOf("ToDateE");
    std::unique_ptr<data::Query> rows =
        detail::openQuery(QStringLiteral("select * from TMP_RESETPOST_OS (:FROMDATE, :TODATE, :CDMAIN, :cdSignInv)"),
                          {{QStringLiteral("FROMDATE"), from},
                           {QStringLiteral("TODATE"), to},
                           {QStringLiteral("CDMAIN"), cdMain},
                           {QStringLiteral("cdSignInv"), cdSignInv}});
    // An empty answer is taken as missing rights, so an error box replaces the report.
    if (rows->IsEmpty()) {
        ui::DialogService::instance().MessageBox(QStringLiteral("Критическая ситуация"),
                                                 QStringLiteral("Нет прав для пересчета проводок"),
                                                 ui::MessageKind::Error, {ui::Button::Ok});
        return;
    }
    PreviewAssetReport(
        QStringLiteral("reset_posts.xml"), QStringLiteral("frResetPost"),
        {QStringLiteral("FromDate"), QStringLiteral("ToDate"), QStringLiteral("cdMain"), QStringLiteral("cdSignInv")},
        {from, to, cdMain, cdSignInv});
}

// Calculates wear for tax accounting from a system start date and a calculation date, after a
// confirmation. The firm is the session's, which is 0 without a session, not the -1 that
// CalcAmortOne passes.
void CalcWearNU(int cdMain, int cdSignInv)
{
    // The start date comes from the settings. Absent settings and an absent key both give
    // "01.01.2002", and text that does not parse gives the same day further down.
    const QString start = shell::DBIni ? shell::DBIni->ReadString(
                              QStringLiteral("General"), QStringLiteral("OSSTARTDATE"), QStringLiteral("01.01.2002"))
                                       : QStringLiteral("01.01.2002");
    const std::optional<double> startDate = rtl::tryStrToDate(start);
    TAssetOperationDlg dialog(QStringLiteral("Установка парметров"));
    dialog.setObjectName(QStringLiteral("CalcWearNUfr"));
    dialog.SetHeading(QStringLiteral("Расчет износа в НУ"));
    dialog.AddDate("StartDateE", QStringLiteral("Исходная дата: укажите месяц начала работы в системе \"Вирта\""),
                   startDate ? rtl::dateOf(*startDate) : QDate(2002, 1, 1));
    dialog.AddDate("CalcDateE", QStringLiteral("Дата расчета: укажите год начала расчета в НУ (01.01.YYYY)"),
                   QDate(2002, 1, 1));
    QCheckBox *before =
        dialog.AddCheck("CalcBeforeCB", QStringLiteral("Вычисление износа в БУ через период ДО даты расчета"));
    if (!run(dialog))
        return;
    if (!confirmed(QStringLiteral("Произвести расчет?")))
        return;
    // The procedure is run by opening a select on it; the result rows are not read, and completing
    // without an exception counts as success.
    const std::unique_ptr<data::Query> done =
        detail::openQuery(QStringLiteral("select Res from CALC_WEAR_NU (:STARTDATE, :cdMain, :CDSIGNINV, "
                                         ":CDCLIENTSELF, :CALCDATE, :FLCALCBEFORE) order by Res"),
                          {{QStringLiteral("STARTDATE"), dialog.DateOf("StartDateE")},
                           {QStringLiteral("cdMain"), cdMain},
                           {QStringLiteral("CDSIGNINV"), cdSignInv},
                           {QStringLiteral("CDCLIENTSELF"), detail::sessionFirm()},
                           {QStringLiteral("CALCDATE"), dialog.DateOf("CalcDateE")},
                           {QStringLiteral("FLCALCBEFORE"), before->isChecked() ? 1 : 0}});
    informed(QStringLiteral("Расчет завершен"));
}

// Publishes the operations under their function names. The wrappers return an empty QVariant,
// since the operations have no result.
void RegisterAssetOperations()
{
    views::TEntryPoints &points = views::TEntryPoints::instance();
    // A missing argument becomes -1, which the operations take as all: DeleteAmort called with the
    // single argument 5 runs as firm 5, kind -1, asset -1. An argument that is not a number
    // converts to 0 instead.
    const auto arg = [](const QVariantList &args, int i) { return args.value(i, -1).toInt(); };
    points.RegisterCall(QStringLiteral("ShowAmortHistory"), [arg](const QVariantList &args) {
        ShowAmortHistory(arg(args, 0));
        return QVariant();
    });
    points.RegisterCall(QStringLiteral("CalcAmortOne"), [arg](const QVariantList &args) {
        CalcAmortOne(arg(args, 0), arg(args, 1));
        return QVariant();
    });
    points.RegisterCall(QStringLiteral("DeleteAmort"), [arg](const QVariantList &args) {
        DeleteAmort(arg(args, 0), arg(args, 1), arg(args, 2));
        return QVariant();
    });
    points.RegisterCall(QStringLiteral("CorrectTaxAmort"), [arg](const QVariantList &args) {
        CorrectTaxAmort(arg(args, 0));
        return QVariant();
    });
    points.RegisterCall(QStringLiteral("ResetAssetPosts"), [arg](const QVariantList &args) {
        ResetAssetPosts(arg(args, 0), arg(args, 1));
        return QVariant();
    });
    points.RegisterCall(QStringLiteral("CalcWearNU"), [arg](const QVariantList &args) {
        CalcWearNU(arg(args, 0), arg(args, 1));
        return QVariant();
    });
}

} // namespace assets
