/*
 * Exports one firm's prime cost for a chosen pay period to a semicolon-separated text file, then
 * shows the remarks and totals in a log dialog that can print them. PrimeCostToFile drives the
 * sequence: it gathers the user's choices, lets pctRun do the database work in a single
 * transaction, writes the returned lines and fills the dialog. The dialog's comments and summary
 * captions must be set before it is shown, because its print button builds the report from them.
 * The previewer used for printing is shared by the whole process and can be replaced.
 */
#include "payroll/prime_cost_txt_form.h"

#include "controls/reference_chooser.h"
#include "payroll/load_log_form.h"
#include "payroll/payroll_common.h"
#include "payroll/payslip.h"
#include "platform/data/connection.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/param.h"
#include "platform/data/query.h"
#include "platform/data/transaction.h"
#include "platform/report/memory_source.h"
#include "platform/report/module.h"
#include "platform/report/preview_window.h"
#include "platform/report/report.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/errors.h"
#include "platform/rtl/number_format.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/store_vars.h"
#include "views/reference_collector.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace payroll {

namespace {

// Returns a reference to a function-local static, so an assignment through it in SetPreviewer
// affects every form's later prints.
TPrimeCostTxtForm::Previewer &pctPreviewer()
{
    static TPrimeCostTxtForm::Previewer show = [](report::Report &r) { report::PreviewWindow::showReport(r); };
    return show;
}

// The names in square brackets are bound by PrintSBtnClick: the three variables and the source
// CommentQ with its COMMENT column. Renaming one here means renaming it there too. The masterData
// band prints once per remark, and the summary captions follow the last one.
const char kPctReport[] = R"(<module version="1">
  <report name="frReport1" tag="2" title="Себестоимость">
    <variable name="Caption" type="text"></variable>
    <variable name="SummaryCaption1" type="text"></variable>
    <variable name="SummaryCaption2" type="text"></variable>
    <page name="Page1" width="210" height="297" landscape="false"
          marginLeft="10" marginTop="10" marginRight="10" marginBottom="10">
      <band kind="reportTitle" name="ReportTitle1" height="14">
        <text name="Memo1" left="0" top="0" width="190" height="6" font="DejaVu Sans" size="10"
              bold="true">[Caption]</text>
        <text name="Memo2" left="0" top="7" width="190" height="5" font="DejaVu Sans" size="8">[DATE] [TIME]</text>
      </band>
      <band kind="masterData" name="MasterData1" height="5" source="CommentQ">
        <text name="Memo3" left="0" top="0" width="190" height="5" font="DejaVu Sans" size="8">[CommentQ.COMMENT]</text>
      </band>
      <band kind="reportSummary" name="ReportSummary1" height="12">
        <text name="Memo4" left="0" top="1" width="190" height="5" font="DejaVu Sans" size="8">[SummaryCaption1]</text>
        <text name="Memo5" left="0" top="6" width="190" height="5" font="DejaVu Sans" size="8">[SummaryCaption2]</text>
      </band>
      <band kind="pageFooter" name="PageFooter1" height="6">
        <text name="Memo6" left="0" top="0" width="190" height="5" align="right" font="DejaVu Sans"
              size="8">Стр.[PAGE#] из [TOTALPAGES]</text>
      </band>
    </page>
  </report>
</module>)";

const QString kPctLockComment = QStringLiteral("коментарии при создании файла себестоимости по з/п: ");

// What a finished run hands back to PrimeCostToFile.
struct PctResult
{
    // Starts with two heading lines, the firm and the period, followed by one line per row of the
    // procedure.
    QStringList lines;
    QStringList comments;
    // Counts procedure rows only, so it is two less than the number of lines.
    int count = 0;
    double total = 0;
};

// One transaction: the lock's row taken without waiting, the remark, the
// procedure's rows and the remarks it left (a temporary table, read before
// the commit that empties it). Whatever fails, the lock ends with it.
std::optional<PctResult> pctRun(int firm, const QString &firmName, int period, const QString &periodText, bool recalc)
{
    data::Connection &db = shell::DrugDataModule->MainBase();
    ui::DialogService &dialogs = ui::DialogService::instance();
    data::Transaction transaction(db);
    data::Query lock(db);
    // The update serves as a mutex: the changed row stays locked until this transaction ends, so a
    // second run cannot get past this statement in the meantime. It has to come before any other
    // work here.
    lock.setSQL(
        QStringLiteral("update PRIMECOST_LOCK set CDCLIENTUSER = :CDCLIENTUSER, LOCKED_AT = 'NOW' where ID = 1"));
    lock.ParamByName(QStringLiteral("CDCLIENTUSER")).setAsInteger(shell::cdClientUserGlb);
    try {
        lock.ExecSQL();
    } catch (const data::Error &e) {
        // Only a lock conflict means that another run is in progress; any other database error
        // goes on to the caller.
        if (!e.isLockConflict())
            throw;
        // Rolled back before the message, so no transaction stays open while the user reads it.
        transaction.rollback();
        dialogs.ShowMessage(QStringLiteral(
            "Сейчас процедура занята другим пользовалелем, подождите немного и повторите попытку снова"));
        // An empty optional tells the caller that the user has already been informed and there is
        // nothing to write.
        return std::nullopt;
    }
    data::Query remark(db);
    remark.setSQL(QStringLiteral("insert into TMPCOMMENT (COMMENT) values (:COMMENT)"));
    remark.ParamByName(QStringLiteral("COMMENT")).setAsString(kPctLockComment);
    // Inserted in the same transaction as the procedure call, so the query on TMPCOMMENT below
    // reads this remark back along with those the procedure adds.
    remark.ExecSQL();

    PctResult result;
    result.lines << firmName << periodText;
    dialogs.ShowWait(QStringLiteral("Идет обработка данных и их вывод в файл "));
    // From here each way out has to hide the wait window: the catch block does it for exceptions
    // and rethrows, the line after it for success.
    try {
        data::Query rows(db);
        rows.setObjectName(QStringLiteral("PrimeCostQ"));
        rows.setSQL(QStringLiteral("select CREDIT, CLIENT, DEBET, DEBET_ANL, SUMMA, CODEPAY, MAIN_OR_ADD "
                                   "from MAKE_PRIMECOST(:CDCLIENTSELF, :CDPERIOD, :RECALC)"));
        rows.ParamByName(QStringLiteral("CDCLIENTSELF")).setAsInteger(firm);
        rows.ParamByName(QStringLiteral("CDPERIOD")).setAsInteger(period);
        rows.ParamByName(QStringLiteral("RECALC")).setAsInteger(recalc ? 1 : 0);
        rows.Open();
        for (; !rows.Eof(); rows.Next()) {
            QString line;
            // Takes the seven columns in the order of the select and ends each with a semicolon,
            // the last one included. A change to the select list must be matched here and in the
            // index used for the total.
            for (int i = 0; i < 7; ++i)
                line += rows.Fields(i)->AsString() + QLatin1Char(';');
            result.lines << line;
            // Index 4 is SUMMA, the fifth column of the select.
            result.total += rows.Fields(4)->AsFloat();
            ++result.count;
        }
        rows.Close();
        data::Query comments(db);
        comments.setObjectName(QStringLiteral("CommentQ"));
        comments.setSQL(QStringLiteral("select COMMENT from TMPCOMMENT order by CDTMPCOMMENT"));
        comments.Open();
        for (; !comments.Eof(); comments.Next())
            result.comments << comments.Fields(0)->AsString();
        comments.Close();
        transaction.commit();
    } catch (...) {
        dialogs.HideWait();
        throw;
    }
    dialogs.HideWait();
    // An empty result is reported but still returned, so the caller goes on to write a file
    // holding just the two heading lines.
    if (result.count == 0)
        dialogs.ShowMessage(QStringLiteral("Данные не найдены или возникла ошибка запроса !"));
    return result;
}

} // namespace

// Builds the dialog in code. The button, the log and the layouts belong to the form through Qt's
// parent ownership, so PrintSBtn and LogMemo are valid as long as the form is and must not be
// deleted separately.
TPrimeCostTxtForm::TPrimeCostTxtForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PrimeCostTxtForm"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *panel = new QHBoxLayout();
    auto *print = new QToolButton(this);
    print->setObjectName(QStringLiteral("PrintSBtn"));
    print->setText(QStringLiteral("Печать"));
    print->setToolButtonStyle(Qt::ToolButtonTextOnly);
    PrintSBtn = print;
    panel->addWidget(print);
    panel->addStretch();
    layout->addLayout(panel);
    LogMemo = new QPlainTextEdit(this);
    LogMemo->setObjectName(QStringLiteral("LogMemo"));
    LogMemo->setReadOnly(true);
    LogMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    LogMemo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    layout->addWidget(LogMemo, 1);
    connect(print, &QToolButton::clicked, this, [this] { ui::guarded([this] { PrintSBtnClick(); }, this); });
    resize(640, 420);
    // rect().center() is half the form's own size, so subtracting it from the centre of the free
    // screen area centres the window. It depends on the resize above having been done. Without a
    // primary screen the position is left alone.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TPrimeCostTxtForm::~TPrimeCostTxtForm() = default;

void TPrimeCostTxtForm::SetPreviewer(Previewer previewer)
{
    // An empty previewer restores the standard preview window, so pctPreviewer never holds an
    // empty function.
    pctPreviewer() = previewer ? std::move(previewer) : [](report::Report &r) { report::PreviewWindow::showReport(r); };
}

// Builds the report afresh on each click from Comments, the summary captions and the window title.
// The module and the remark source are locals and the report gets only a pointer to the source, so
// a previewer must be finished with the report when it returns.
void TPrimeCostTxtForm::PrintSBtnClick()
{
    report::Module module;
    module.load(QByteArray(kPctReport));
    report::MemorySource comments({QStringLiteral("COMMENT")});
    for (const QString &c : Comments)
        comments.appendRow({c});
    // front() relies on kPctReport defining a report; it defines exactly one.
    report::Report *frReport1 = module.reports().front();
    frReport1->addSource(QStringLiteral("CommentQ"), &comments);
    // The texts go in as values: a caption with a quote stays a caption.
    frReport1->variables().set(QStringLiteral("Caption"), windowTitle());
    frReport1->variables().set(QStringLiteral("SummaryCaption1"), SummaryCaption1);
    frReport1->variables().set(QStringLiteral("SummaryCaption2"), SummaryCaption2);
    frReport1->setTitle(windowTitle());
    pctPreviewer()(*frReport1);
}

// Each refusal along the way, whether of the period, the confirmation or the file name, returns
// before pctRun takes the lock. FirmName serves as the window title, the report caption and the
// first line of the file.
void PrimeCostToFile(int cdClientSelf, const QString &FirmName)
{
    ui::DialogService &dialogs = ui::DialogService::instance();
    TPrimeCostTxtForm form;
    form.setWindowTitle(FirmName);

    // The list opens on the working period, where the month's figures are;
    // a month with no period yet opens it as before, on its first row.
    int period = 0;
    try {
        period = shell::GetPayPeriod(rtl::toDate(detail::workingPeriodStop()));
    } catch (const rtl::Error &) {
        period = 0;
    }
    QString periodText;
    bool accept = false;
    controls::ReferenceChooser *chooser = controls::ReferenceChooser::defaultChooser();
    // period works in both directions: it goes in as the row to open on and comes back as the
    // user's choice, with periodText as its caption. The collector is the fallback when no default
    // chooser is set.
    if (chooser)
        chooser->InputValue(QStringLiteral("PeriodRef"), QStringLiteral("PrimeCost"), period, periodText, accept,
                            nullptr);
    else
        views::ReferenceCollector().InputValue(QStringLiteral("PeriodRef"), QStringLiteral("PrimeCost"), period,
                                               periodText, accept, nullptr);
    if (!accept || period == 0)
        return;
    if (dialogs.Confirm(QStringLiteral("Создать файл для себестоимости за период:") + periodText) != ui::Button::Yes)
        return;
    ui::FileRequest request;
    request.save = true;
    request.caption = QStringLiteral("Файл для расчета себестоимости");
    request.filter = QStringLiteral("Текстовые файлы (*.txt)");
    request.defaultSuffix = QStringLiteral("txt");
    request.fileName = QStringLiteral("CostPrice.txt");
    const std::optional<QString> path = dialogs.AskFile(request);
    if (!path || path->isEmpty())
        return;
    // Answering no does not cancel the export; it only passes RECALC as 0 to the procedure.
    const bool recalc =
        dialogs.Confirm(QStringLiteral("Пересчитать сохраненные данные за период:") + periodText) == ui::Button::Yes;

    const std::optional<PctResult> result = pctRun(cdClientSelf, FirmName, period, periodText, recalc);
    if (!result)
        return;
    QString error;
    // The transaction was committed inside pctRun, so a failed write undoes nothing in the
    // database. The user sees the error and the log dialog is not opened.
    if (!WritePayrollFile(*path, result->lines, PayrollFileCodePage::Win1251, &error)) {
        dialogs.ErrorBox(error);
        return;
    }
    QStringList memo;
    // The blank line after each remark is for the on-screen log only; form.Comments keeps the bare
    // list, so the printed report gets no empty rows.
    for (const QString &c : result->comments)
        memo << c << QString();
    form.Comments = result->comments;
    form.SummaryCaption1 = QStringLiteral("в файл ") + *path;
    form.SummaryCaption2 = QStringLiteral(" выгружено ") + QString::number(result->count)
                           + QStringLiteral(" записей на сумму ") + rtl::floatToStr(result->total);
    memo << form.SummaryCaption1 << form.SummaryCaption2;
    form.LogMemo->setPlainText(memo.join(QLatin1Char('\n')));
    TLoadLogForm::ShowModal(form);
}

} // namespace payroll
