/*
 * Asks for a period, an account and a firm, then shows the account's debit statement followed by
 * its credit statement. TSumKassaVedDialog yields a CashSummaryParams; TfrSumKassaVedDM::Prepare
 * turns it into turnovers, an opening and a closing balance, and keeps them as two parallel lists
 * of variable names and values. ShowDebit hands these lists to the preview and records the page
 * count, and ShowCredit puts them into the report globals together with that count. The order is
 * therefore Prepare, ShowDebit, ShowCredit. The report layout comes from a resource loaded in the
 * constructor, which also adds the column totals.
 */
#include "accounting/fr_sum_kassa_ved_dm.h"

#include "accounting/accounting_common.h"
#include "controls/kiv_ref_edit.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/param.h"
#include "platform/data/query.h"
#include "platform/report/data_query_executor.h"
#include "platform/report/error.h"
#include "platform/report/format.h"
#include "platform/report/module.h"
#include "platform/report/preview_entries.h"
#include "platform/report/report.h"
#include "platform/report/user_data_set.h"
#include "platform/report/variables.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/date_time_format.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/store_vars.h"
#include "views/entry_points.h"

#include <QDateEdit>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace accounting {

namespace {

// Today stands in both when there are no stored variables and when the stored date is not valid,
// so the dialog's date edits get a usable date either way.
QDate cashSummaryStoreDate(bool stop)
{
    if (!shell::StoreVars)
        return QDate::currentDate();
    const QVariant d = detail::sessionDate(stop ? shell::StoreVars->StopDate() : shell::StoreVars->StartDate());
    return d.isValid() ? d.toDate() : QDate::currentDate();
}

// One connection serves the report's own queries and those of Prepare. shell::DrugDataModule must
// exist by the time this is called.
data::Connection &cashSummaryBase()
{
    return shell::DrugDataModule->MainBase();
}

} // namespace

// The value is rounded before the letter is chosen. For example, -12.5 gives "К " with 12.5, while
// -0.004 rounds to 0 and so gets "Д ", as does an exact zero.
QString CashSummarySaldoText(double value)
{
    const double rounded = std::round(std::abs(value) * 100) / 100;
    // Money as every other sum of the statement prints it ("#,##0.00"), beside which it stands.
    const QString number = report::formatFloat(QStringLiteral("#,##0.00"), rounded);
    // A balance that rounds to nothing is no credit balance.
    return (value < 0 && rounded > 0 ? QStringLiteral("К ") : QStringLiteral("Д ")) + number;
}

// The column index may be -1, which the constructor's value handler passes when the table has no
// column data set; the result is then 0. The sum is rounded once at the end, so the small binary
// errors of adding doubles do not reach the printed total.
double CashSummaryColumnTotal(const report::TCrossArray2d &cells, int column)
{
    if (column < 0 || column >= cells.Columns())
        return 0;
    double total = 0;
    for (int row = 0; row < cells.Rows(); ++row)
        total += cells.At(row, column);
    return std::round(total * 100) / 100;
}

TSumKassaVedDialog::TSumKassaVedDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SumKassaVed1D"));
    setWindowTitle(QStringLiteral("Накопительная ведомость по счету"));
    auto *grid = new QGridLayout(this);
    const auto date = [this](const char *name, const QDate &value) {
        auto *e = new QDateEdit(value, this);
        e->setObjectName(QLatin1String(name));
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        return e;
    };
    FromDE = date("FromDE", cashSummaryStoreDate(false));
    ToDE = date("ToDE", cashSummaryStoreDate(true));
    BlnAccE = new QLineEdit(this);
    BlnAccE->setObjectName(QStringLiteral("BlnAccE"));
    // "50" appears twice because it covers two cases: a setting that is absent, and no settings
    // object at all.
    BlnAccE->setText(shell::DBIni ? shell::DBIni->ReadString(QStringLiteral("General"),
                                                             QStringLiteral("KassaVed1BlnAccDef"), QStringLiteral("50"))
                                  : QStringLiteral("50"));
    FirmE = new controls::TKivRefEdit(this);
    FirmE->setObjectName(QStringLiteral("FirmE"));
    FirmE->SetReferenceName(QStringLiteral("FirmRef"));
    FirmE->SetKey(detail::sessionFirm());
    const auto label = [this](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    grid->addWidget(label(QStringLiteral("С "), FromDE), 0, 0);
    grid->addWidget(FromDE, 0, 1);
    grid->addWidget(label(QStringLiteral("по "), ToDE), 0, 2);
    grid->addWidget(ToDE, 0, 3);
    grid->addWidget(label(QStringLiteral("Счет "), BlnAccE), 1, 0);
    grid->addWidget(BlnAccE, 1, 1);
    grid->addWidget(label(QStringLiteral("Фирма"), FirmE), 2, 0);
    grid->addWidget(FirmE, 2, 1, 1, 3);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OkBtn"));
    ok->setDefault(true);
    QPushButton *cancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(buttons, 3, 0, 1, 4);
    // Wide enough for the whole caption beside the title bar's buttons: the window manager elides it otherwise.
    setMinimumWidth(std::max(sizeHint().width(), fontMetrics().horizontalAdvance(windowTitle()) + 160));
}

// The firm travels twice: its key goes to the queries, its text only to the report variable
// ClientSelf. The account is trimmed because it is compared and bound as a string, where a stray
// space would matter.
CashSummaryParams TSumKassaVedDialog::params() const
{
    CashSummaryParams p;
    p.fromDate = FromDE->date();
    p.toDate = ToDE->date();
    p.blnAcc = BlnAccE->text().trimmed();
    p.cdClientSelf = FirmE->Key();
    p.clientSelf = FirmE->Text();
    return p;
}

TfrSumKassaVedDM::TfrSumKassaVedDM()
    : m_module(std::make_unique<report::Module>())
{
    // Gives the report body the same database that Prepare reads, so the tables and the summary
    // figures come from one source.
    m_module->setQueryExecutor(std::make_shared<report::DataQueryExecutor>(cashSummaryBase()));
    m_module->loadFile(QStringLiteral(":/accounting/reports/cash_summary.xml"));
    for (const char *name : {"DebetCross", "CreditCross"}) {
        // The handler set below captures this table by reference, so it must not run after
        // m_module has released its objects.
        report::TCrossPrintAdv &table = cross(name);
        table.ResolveNames();
        // "ColTurn": the total of the column the summary row is printed under, each account its own.
        if (report::Report *target = table.TargetReport) {
            // The handler already in place is kept and asked for every name other than "ColTurn";
            // replacing it outright would lose the values it supplies. An empty previous handler
            // counts as "name not known".
            report::Report::ValueHandler previous = target->valueHandler();
            target->setValueHandler([&table, previous](const QString &n, QVariant &value) {
                if (n.compare(QLatin1String("ColTurn"), Qt::CaseInsensitive) == 0) {
                    // The position of the column data set tells which column is being printed at
                    // the moment of the call, so the total is worked out anew for each one.
                    value = CashSummaryColumnTotal(table.CellValues(),
                                                   table.ColDataSet ? table.ColDataSet->position() : -1);
                    return true;
                }
                return previous && previous(n, value);
            });
        }
    }
}

TfrSumKassaVedDM::~TfrSumKassaVedDM() = default;

// Throws when the name is absent from the layout or belongs to an object of another class, so
// callers can use the reference without a check. The names in code and in the XML must stay equal.
report::TCrossPrintAdv &TfrSumKassaVedDM::cross(const char *name) const
{
    auto *c = dynamic_cast<report::TCrossPrintAdv *>(m_module->find(QLatin1String(name)));
    if (!c)
        throw report::Error(QStringLiteral("Нет таблицы %1 в отчете").arg(QLatin1String(name)));
    return *c;
}

void TfrSumKassaVedDM::SetShower(report::TCrossPrintAdv::Shower shower)
{
    // The first table takes a copy and the last one the moved original; swapping the copy and the
    // move would leave the second table with a moved-from shower.
    cross("DebetCross").SetShower(shower);
    cross("CreditCross").SetShower(std::move(shower));
}

// Reads all figures at once and must run before either statement is shown: ShowDebit and
// ShowCredit use only the lists filled here.
void TfrSumKassaVedDM::Prepare(const CashSummaryParams &params)
{
    m_params = params;
    data::Connection &db = cashSummaryBase();
    const auto bind = [&](data::Query &q) {
        q.ParamByName(QStringLiteral("FromDate")).setAsDate(rtl::toDate(params.fromDate));
        q.ParamByName(QStringLiteral("ToDate")).setAsDate(rtl::toDate(params.toDate));
        q.ParamByName(QStringLiteral("cdClientSelf")).setAsInteger(params.cdClientSelf);
        q.ParamByName(QStringLiteral("BlnAcc")).setAsString(params.blnAcc);
    };
    // A procedure name cannot be a bound parameter, so it is put into the text; the callers pass
    // fixed literals, and the user's input goes through bind. A sum without grouping returns one
    // row even when there was no turnover.
    const auto total = [&](const QString &procedure) {
        data::Query q(db);
        q.setSQL(
            QStringLiteral("select sum(SUMMA) from %1 (:FromDate, :ToDate, :cdClientSelf, :BlnAcc)").arg(procedure));
        bind(q);
        q.Open();
        return q.IsEmpty() ? 0.0 : q.Fields(0)->AsFloat();
    };
    m_debetTurn = total(QStringLiteral("report_Kassa_VED1"));
    m_creditTurn = total(QStringLiteral("report_Kassa_JRN1"));

    data::Query name(db);
    name.setSQL(QStringLiteral("select BLNACCNAMED from Select_BlnAcc_List(:cdClientSelf, :FromDate, :ToDate) "
                               "where BLNACC = :BLNACC"));
    name.ParamByName(QStringLiteral("cdClientSelf")).setAsInteger(params.cdClientSelf);
    name.ParamByName(QStringLiteral("FromDate")).setAsDate(rtl::toDate(params.fromDate));
    name.ParamByName(QStringLiteral("ToDate")).setAsDate(rtl::toDate(params.toDate));
    name.ParamByName(QStringLiteral("BLNACC")).setAsString(params.blnAcc);
    name.Open();
    // An account that the list does not contain for this firm and period gives an empty name, and
    // the statement goes on without it.
    m_blnAccNamed = name.IsEmpty() ? QString() : name.Fields(0)->AsString().trimmed();

    // The balance as of the period's start.
    data::Query saldo(db);
    saldo.setSQL(QStringLiteral(
        "select SUMMDEBET, SUMMCREDIT from CALCULATE_SALDO_IN_M (:TODATEIN, :CDCLIENTSELFIN, :BLNACCIN, 0, 0, 0, 1, "
        "0, 0, 1, 0)"));
    saldo.ParamByName(QStringLiteral("TODATEIN")).setAsDate(rtl::toDate(params.fromDate));
    saldo.ParamByName(QStringLiteral("CDCLIENTSELFIN")).setAsInteger(params.cdClientSelf);
    saldo.ParamByName(QStringLiteral("BLNACCIN")).setAsString(params.blnAcc);
    saldo.Open();
    // Debit minus credit, so a credit balance is negative, the sign CashSummarySaldoText expects.
    // With debit 100 and credit 250 the opening balance is -150.
    m_saldoIn = saldo.IsEmpty() ? 0.0 : saldo.Fields(0)->AsFloat() - saldo.Fields(1)->AsFloat();

    const QString server =
        rtl::dateTimeToStr(rtl::toDateTime(QDateTime::currentDateTime())); // the server shares our clock
    // Names and values are matched by position, 15 in each list; a variable added to one needs its
    // value at the same place in the other.
    m_names = {QStringLiteral("FromDate"),     QStringLiteral("ToDate"),       QStringLiteral("BlnAcc"),
               QStringLiteral("BlnAccNamed"),  QStringLiteral("cdClientSelf"), QStringLiteral("ClientSelf"),
               QStringLiteral("CurUser"),      QStringLiteral("SrvDateTime"),  QStringLiteral("SaldoIn"),
               QStringLiteral("DebetTurn"),    QStringLiteral("CreditTurn"),   QStringLiteral("SaldoInText"),
               QStringLiteral("SaldoOutText"), QStringLiteral("LastPage"),     QStringLiteral("DefaultVal")};
    // The closing balance is opening plus debit turnover minus credit turnover: -150 + 400 - 50
    // gives 200, printed with "Д ". LastPage is 0 here, which is right for the debit statement, as
    // no pages come before it.
    m_values = {params.fromDate,
                params.toDate,
                params.blnAcc,
                m_blnAccNamed,
                params.cdClientSelf,
                params.clientSelf,
                shell::UserFIOGlb,
                server,
                m_saldoIn,
                m_debetTurn,
                m_creditTurn,
                CashSummarySaldoText(m_saldoIn),
                CashSummarySaldoText(m_saldoIn + m_debetTurn - m_creditTurn),
                0,
                0};
}

// Runs over the names and takes the value at the same index, so m_values must not be the shorter
// list.
void TfrSumKassaVedDM::setGlobals()
{
    report::Variables &globals = report::globalVariables();
    for (qsizetype i = 0; i < m_names.size(); ++i)
        globals.set(m_names.at(i), m_values.at(i));
}

bool TfrSumKassaVedDM::ShowDebit()
{
    report::TCrossPrintAdv &debit = cross("DebetCross");
    const bool shown = report::PreviewCrossReport(debit, nullptr, m_names, m_values);
    // The count is taken after the preview, when the pages have been prepared, and whatever the
    // preview returned. Without a target report it is 0.
    m_lastPage = debit.TargetReport ? debit.TargetReport->preparedReport().pageCount() : 0;
    return shown;
}

bool TfrSumKassaVedDM::ShowCredit()
{
    setGlobals();
    // Must follow setGlobals, which writes LastPage as 0 from the lists. After a debit statement
    // of 3 pages the value is 3.
    report::globalVariables().set(QStringLiteral("LastPage"), m_lastPage);
    return cross("CreditCross").ShowReport();
}

void ShowCashSummary()
{
    TSumKassaVedDialog dialog;
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The module lives for this one run, so no figures carry over to the next. The credit
    // statement follows whatever ShowDebit returns, but must come second because it needs the
    // debit's page count.
    TfrSumKassaVedDM dm;
    dm.Prepare(dialog.params());
    dm.ShowDebit();
    dm.ShowCredit();
}

void RegisterCashSummary()
{
    // The call takes no arguments and returns an empty value; the parameters come from the dialog.
    views::TEntryPoints::instance().RegisterCall(QStringLiteral("ShowCashSummary"), [](const QVariantList &) {
        ShowCashSummary();
        return QVariant();
    });
}

} // namespace accounting
