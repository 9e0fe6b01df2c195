/*
 * Brings four text tables into the payroll: the accrual and deduction list, child allowances,
 * loans and alimony. A load asks for the month and the file, reads the table by its layout, and
 * then handles the rows one by one inside the base form's transaction, where they become document
 * lines or updates of employee data. The list load chooses a document for each part of a row,
 * while the other three write to a single document found beforehand. The firm and the month are
 * kept in the form and must be set before any lookup, as documents, activity and staff moves are
 * searched by them. A row that cannot be matched is logged and passed over, and the load goes on.
 */
#include "payroll/load_nu_list_form.h"

#include "controls/kiv_date_dialog.h"
#include "core/round_to_digits.h"
#include "payroll/text_table_reader.h"
#include "platform/data/error.h"
#include "platform/data/param.h"
#include "platform/data/query.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/date_time_format.h"
#include "platform/ui/dialog_service.h"

#include <map>

namespace payroll {

namespace {

// Name and personnel number must both match, apart from spaces around the stored values; among
// several matches the highest CDCLIENT is taken.
const char kNuEmployeeSql[] =
    "select first 1 C.CDCLIENT from CLIENTREF C join EMPLOYEEREF E on E.CDCLIENT = C.CDCLIENT "
    "where trim(C.CLIENT) = :CLIENT and trim(E.TABNOM) = :TABNOM order by C.CDCLIENT desc";
// The document of the month is the one dated its first day (at any time of it).
const char kNuDocumentSql[] =
    "select first 1 CDDOCUM, CDPERIOD from DOCUMREF where CDSIGNDOCUM = :CDSIGNDOCUM "
    "and CDCLIENTSELF = :CDCLIENTSELF and DOCDATE >= :DAYSTART and DOCDATE < :DAYEND order by CDDOCUM";
// The parameter names are the ones insertLine fills, so a column added here needs a value there.
const char kNuInsertSql[] =
    "insert into CLIENTDOCLIST (CDDOCUM, CDSIGNDOCUM, CDCLIENT, CDVALTYPE, VALUEDP, CDKINDOFPAY, CDPERIOD, "
    "CDCLIENTSELF, FROMDATE, TODATE, RECIEVER, ADDRESS, DOCUMENT_NUMBER) values (:CDDOCUM, :CDSIGNDOCUM, "
    ":CDCLIENT, :CDVALTYPE, :VALUEDP, :CDKINDOFPAY, :CDPERIOD, :CDCLIENTSELF, :FROMDATE, :TODATE, :RECIEVER, "
    ":ADDRESS, :DOCUMENT_NUMBER)";
// Where several kinds share a code, the one with the lowest key is taken.
const char kNuKindSql[] = "select first 1 CDKINDOFPAY from KINDOFPAYREF where CODEPAY = :CODEPAY order by CDKINDOFPAY";
// Has no "first 1" on purpose: the callers need to know whether there is one move or several.
const char kNuStaffSql[] =
    "select CDEMPLOYEEMOVE from STAFF_EMPLOYEE_LIST where CDCLIENTFIRM = :CDCLIENTSELF and CDCLIENT = :CDCLIENT";
const char kNuPayFormSql[] = "update EMPLOYEEMOVE set CDPAYFORM = :CDPAYFORM where CDEMPLOYEEMOVE = :CDEMPLOYEEMOVE";
const char kNuTaxDateSql[] = "update EMPLOYEEREF set TAXLGOTDATE = :TAXLGOTDATE where CDCLIENT = :CDCLIENT";
const char kNuAccSql[] = "update EMPLOYEEREF set FL_ACCBANK_PAYMENT = :FL_ACCBANK_PAYMENT, ACCMAESTRO = :ACCMAESTRO "
                         "where CDCLIENT = :CDCLIENT";
// Main work or a combination, the main work first: the activity answers the
// move in force, and a transfer (2) is the main work after it.
const char kNuActivitySql[] =
    "select first 1 A.CDEMPLOYEEMOVE from GET_EMPLOYEE_ACTIVITY(:FROMDATE, :TODATE, :CDCLIENTSELF, -1, :CDCLIENT) A "
    "join EMPLOYEEMOVETYPEREF T on T.CDEMPLOYEEMOVETYPE = A.CDEMPLOYEEMOVETYPE "
    "where T.CDEMPLOYEEMOVESIGN in (1, 2, 3, 4, 5, 7) order by T.CDEMPLOYEEMOVESIGN, A.FROMDATE";
const char kNuSpzSql[] =
    "update EMPLOYEEMOVE set DEBET = :ACC, DEBET_ANL = :ANL where CDEMPLOYEEMOVE = :CDEMPLOYEEMOVE";

// No employee has more dependants than this; a larger count is a typing
// error that would write that many lines.
constexpr int kNuMaxDependants = 99;

QString nuMonthText(const QDate &day)
{
    return rtl::dateToStr(rtl::toDate(day));
}

// A missing date is stored as null; the type is set before clearing so that the null is still a
// date parameter.
void nuDate(data::Param &p, const std::optional<QDate> &day)
{
    if (day)
        p.setAsDate(rtl::toDate(*day));
    else {
        p.setDataType(data::FieldType::Date);
        p.Clear();
    }
}

// An empty cell is stored as null, not as an empty string.
void nuText(data::Param &p, const QString &text)
{
    if (text.isEmpty()) {
        p.setDataType(data::FieldType::String);
        p.Clear();
    } else {
        p.setAsString(text);
    }
}

} // namespace

TLoadNUListForm::TLoadNUListForm(QWidget *parent)
    : TLoadLogForm(QStringLiteral("LoadNUListForm"), parent)
{}

TLoadNUListForm::~TLoadNUListForm() = default;

// Any day of the month will do: 17 March becomes 1 March. The period and document searches rely on
// m_month being a first day.
void TLoadNUListForm::setMonth(const QDate &anyDay)
{
    m_month = QDate(anyDay.year(), anyDay.month(), 1);
}

QString TLoadNUListForm::FromDate() const
{
    return nuMonthText(m_month);
}

// One month forward and one day back gives the last day whatever the month's length: from 1 April
// to 1 May, then to 30 April. The text serves the question and the log; findActivity computes its
// own end of period.
QString TLoadNUListForm::ToDate() const
{
    return nuMonthText(m_month.addMonths(1).addDays(-1)) + QStringLiteral(" 23:59:59");
}

// Starts from today's date. A cancelled date dialog leaves m_month as it was; the confirmation
// comes after the month is set, because its text is made from it.
bool TLoadNUListForm::AskLoadMonth()
{
    double day = rtl::toDate(QDate::currentDate());
    if (!controls::SelectDate(day, this))
        return false;
    setMonth(rtl::dateOf(day));
    return ui::DialogService::instance().Confirm(QStringLiteral("Загружаем в документ от ") + FromDate()
                                                 + QLatin1Char('\n') + QStringLiteral("расчетный период с ")
                                                 + FromDate() + QStringLiteral(" по ") + ToDate()
                                                 + QStringLiteral(" ?"))
           == ui::Button::Yes;
}

// Each answer switches one part, and none of them cancels the load, so the result is true in every
// case.
bool TLoadNUListForm::askQuestions(NUListParts &parts)
{
    // Every question is paired with the member it sets, so text and part stay together when the
    // order changes.
    const std::pair<const char *, bool NUListParts::*> questions[] = {
        {"Грузим оклады и тарифные ставки?", &NUListParts::basePay},
        {"Грузим аванс?", &NUListParts::advance},
        {"Грузим членство в профсоюзах?", &NUListParts::unionFee},
        {"Грузим % по профмастерству?", &NUListParts::skill},
        {"Грузим % по вредности?", &NUListParts::harmful},
        {"Грузим % премии повременщиков?", &NUListParts::premiumTime},
        {"Грузим % премии сдельщиков?", &NUListParts::premiumPiece},
        {"Грузим cdPayForm", &NUListParts::payForm},
        {"Грузим ШПЗ", &NUListParts::costAccount},
        {"Грузим налоговые вычеты", &NUListParts::taxDeductions},
        {"Счета сбербанка", &NUListParts::bankCard},
    };
    for (const auto &[text, part] : questions) {
        const ui::Button answer = ui::DialogService::instance().MessageBox(
            QStringLiteral("Запрос"), QString::fromUtf8(text), ui::MessageKind::Confirmation,
            {ui::Button::Yes, ui::Button::No}, ui::Button::Yes);
        // Only an explicit Yes switches the part on.
        parts.*part = answer == ui::Button::Yes;
    }
    return true;
}

void TLoadNUListForm::showLog()
{
    ShowModal(*this);
}

// Needs m_firm and m_month. The sign is carried along in the target because every inserted line
// repeats it next to the document's key and period.
std::optional<TLoadNUListForm::Target> TLoadNUListForm::findDocument(int cdSignDocum)
{
    data::Query *q = statement("GetDocumentQ", QString::fromLatin1(kNuDocumentSql));
    q->ParamByName(QStringLiteral("CDSIGNDOCUM")).setAsInteger(cdSignDocum);
    q->ParamByName(QStringLiteral("CDCLIENTSELF")).setAsInteger(m_firm);
    q->ParamByName(QStringLiteral("DAYSTART")).setAsDateTime(rtl::toDate(m_month));
    // The end is exclusive, so a document dated the first at 23:59 is found and one dated the
    // second at 0:00 is not.
    q->ParamByName(QStringLiteral("DAYEND")).setAsDateTime(rtl::toDate(m_month.addDays(1)));
    q->Close();
    q->Open();
    std::optional<Target> t;
    if (!q->IsEmpty())
        t = Target{q->Fields(0)->AsInteger(), q->Fields(1)->AsInteger(), cdSignDocum};
    q->Close();
    return t;
}

// Works for all four tables because each has the personnel number in column 1 and the name in
// column 2.
std::optional<int> TLoadNUListForm::findEmployee(const TextTableRow &row)
{
    data::Query *q = statement("GetEmployeeQ", QString::fromLatin1(kNuEmployeeSql));
    q->ParamByName(QStringLiteral("CLIENT")).setAsString(row.text(2));
    q->ParamByName(QStringLiteral("TABNOM")).setAsString(row.text(1));
    return selectInteger(*q);
}

// The list load uses the answer only as a test that the employee has a suitable move in the month;
// the moves it updates come from staffMoves.
std::optional<int> TLoadNUListForm::findActivity(int cdClient)
{
    data::Query *q = statement("GetEmployeeActQ", QString::fromLatin1(kNuActivitySql));
    q->ParamByName(QStringLiteral("FROMDATE")).setAsDateTime(rtl::toDate(m_month));
    q->ParamByName(QStringLiteral("TODATE"))
        .setAsDateTime(rtl::toDateTime(m_month.addMonths(1).addDays(-1).endOfDay().addMSecs(-999)));
    q->ParamByName(QStringLiteral("CDCLIENTSELF")).setAsInteger(m_firm);
    q->ParamByName(QStringLiteral("CDCLIENT")).setAsInteger(cdClient);
    return selectInteger(*q);
}

// Returns all the moves so that the caller can update when there is exactly one and otherwise
// leave the choice to the user.
std::vector<int> TLoadNUListForm::staffMoves(int cdClient)
{
    data::Query *q = statement("GetcdEmployeeMoveQ", QString::fromLatin1(kNuStaffSql));
    q->ParamByName(QStringLiteral("CDCLIENTSELF")).setAsInteger(m_firm);
    q->ParamByName(QStringLiteral("CDCLIENT")).setAsInteger(cdClient);
    q->Close();
    q->Open();
    std::vector<int> moves;
    for (; !q->Eof(); q->Next())
        moves.push_back(q->Fields(0)->AsInteger());
    q->Close();
    return moves;
}

// The prepared query is reused from line to line and keeps its parameters, so every one is set on
// each call, the optional ones to null. Otherwise the address or end date of one employee would
// pass to the next.
void TLoadNUListForm::insertLine(const Target &target, int cdClient, const Line &line)
{
    data::Query *q = statement("InsertQ", QString::fromLatin1(kNuInsertSql));
    q->ParamByName(QStringLiteral("CDDOCUM")).setAsInteger(target.cdDocum);
    q->ParamByName(QStringLiteral("CDSIGNDOCUM")).setAsInteger(target.cdSignDocum);
    q->ParamByName(QStringLiteral("CDCLIENT")).setAsInteger(cdClient);
    q->ParamByName(QStringLiteral("CDVALTYPE")).setAsInteger(line.cdValType);
    q->ParamByName(QStringLiteral("VALUEDP")).setAsFloat(line.value);
    q->ParamByName(QStringLiteral("CDKINDOFPAY")).setAsInteger(line.cdKindOfPay);
    // The period is that of the document found, not one worked out from the load month.
    q->ParamByName(QStringLiteral("CDPERIOD")).setAsInteger(target.cdPeriod);
    q->ParamByName(QStringLiteral("CDCLIENTSELF")).setAsInteger(m_firm);
    nuDate(q->ParamByName(QStringLiteral("FROMDATE")), line.fromDate);
    nuDate(q->ParamByName(QStringLiteral("TODATE")), line.toDate);
    nuText(q->ParamByName(QStringLiteral("RECIEVER")), line.reciever);
    nuText(q->ParamByName(QStringLiteral("ADDRESS")), line.address);
    nuText(q->ParamByName(QStringLiteral("DOCUMENT_NUMBER")), line.documentNumber);
    q->ExecSQL();
}

// Runs over all rows before anything is written, so one bad code refuses the whole file. An empty
// cell passes, as such a row sets no account.
bool TLoadNUListForm::checkCostCodes()
{
    for (const TextTableRow &row : rows()) {
        QString bad;
        // For "20AB1234" the refusal quotes "AB", the piece that is no number, rather than the
        // whole code.
        if (!row.isEmpty(8) && !SplitCostCode(row.text(8), &bad)) {
            setFailure(TextTableReader::refusalText(fileName(), row.line, 8, QStringLiteral("ШПЗ"),
                                                    QStringLiteral("«%1» не целое число").arg(bad)));
            return false;
        }
    }
    return true;
}

// Three conditions come first: the employee is known, has a move in the month, and has a pay
// system. Failing one ends the row with a remark. After that the parts are independent of one
// another, so a missing document or an unclear move costs only its own part.
void TLoadNUListForm::processListRow(const NUListParts &parts, const TextTableRow &row)
{
    const QString number = row.text(1);
    const QString name = row.text(2);
    const QString who = number + QLatin1Char(' ') + name;
    // Kept as text because the remarks below quote it even when the part was declined and the
    // column was never checked as a number.
    const QString payForm = row.text(17);
    const std::optional<int> employee = findEmployee(row);
    if (!employee) {
        log(QStringLiteral("Сотрудник не найден ") + who + QStringLiteral(" (cdPayForm = ") + payForm
            + QLatin1Char(')'));
        return;
    }
    // Required whatever parts were answered, so an employee without a move in the month gets no
    // update at all.
    if (!findActivity(*employee)) {
        log(QStringLiteral("!!! Не найдено исполнение для сотрудника ! ") + who + QStringLiteral(" (cdPayForm = ")
            + payForm + QLatin1Char(')') + QStringLiteral(" с ") + FromDate() + QStringLiteral(" по ") + ToDate());
        return;
    }
    // Also required for every part, though only the base pay uses the value.
    if (row.isEmpty(13)) {
        log(QStringLiteral("!!! У сотрудника не определена система оплаты труда ! ") + who);
        return;
    }
    const int category = row.integer(12);
    const QString paySystem = row.text(13);
    // Looks the document up by its sign and runs the write at once if it exists; otherwise it logs
    // the given text. The search is repeated for each row, so a missing document leaves one remark
    // per row concerned.
    const auto withDocument = [&](int sign, const char *missing, const std::function<void(const Target &)> &write) {
        const std::optional<Target> target = findDocument(sign);
        if (!target) {
            log(QString::fromUtf8(missing));
            return;
        }
        write(*target);
    };
    // Makes a line without dates, recipient, address or document number; insertLine stores those
    // as nulls.
    const auto line = [](int kind, int valType, double value) {
        Line l;
        l.cdKindOfPay = kind;
        l.cdValType = valType;
        l.value = value;
        return l;
    };

    // Runs for every row that got this far, even with both cells empty: the account then becomes
    // null and the flag 0. Only a cell of exactly "*" sets the flag to 1.
    if (parts.bankCard) {
        data::Query *q = statement("SetAccQ", QString::fromLatin1(kNuAccSql));
        q->ParamByName(QStringLiteral("CDCLIENT")).setAsInteger(*employee);
        nuText(q->ParamByName(QStringLiteral("ACCMAESTRO")), row.text(19));
        q->ParamByName(QStringLiteral("FL_ACCBANK_PAYMENT")).setAsInteger(row.text(18) == QLatin1String("*") ? 1 : 0);
        q->ExecSQL();
    }
    // The document is searched only when at least one of the three rates is filled, which keeps
    // needless remarks out of the log.
    if (parts.basePay && !(row.isEmpty(14) && row.isEmpty(15) && row.isEmpty(16))) {
        withDocument(1000, "Документ по окладам, надбавкам и ставкам не найден", [&](const Target &t) {
            // Each filled column gives a line of its own. For category 4 with pay system "6",
            // columns 14, 15 and 16 are written as kinds 116, 249 and 251.
            for (int column = 14; column <= 16; ++column) {
                if (!row.isEmpty(column))
                    insertLine(t, *employee,
                               line(NUListBasePayKind(column, category, paySystem), 1, row.number(column)));
            }
            // Reached only when column 15 or 16 was filled, so the remark means that the other
            // rates were loaded without column 14.
            if (row.isEmpty(14))
                log(QStringLiteral("Оклад сотрудника не определен ") + who);
        });
    }
    if (parts.advance && !row.isEmpty(7))
        withDocument(1016, "Документ по авансу не найден",
                     [&](const Target &t) { insertLine(t, *employee, line(208, 1, row.number(7))); });
    // Here it is the empty cell that writes a line, of kind 228 with value 1; a filled cell writes
    // nothing.
    if (parts.unionFee && row.isEmpty(3))
        withDocument(1017, "Документ по профвзносам не найден",
                     [&](const Target &t) { insertLine(t, *employee, line(228, 0, 1)); });
    // Skill, and likewise harmful conditions below, go in with the per cent as the file gives it,
    // unlike the premium.
    if (parts.skill && !row.isEmpty(9))
        withDocument(1002, "Документ на доплату за профмастерство не найден",
                     [&](const Target &t) { insertLine(t, *employee, line(169, 0, row.number(9))); });
    if (parts.harmful && !row.isEmpty(11))
        withDocument(1001, "Документ на доплату на вредность не найден",
                     [&](const Target &t) { insertLine(t, *employee, line(165, 0, row.number(11))); });
    // The premium is stored as a fraction with two decimals: 40 in the file becomes 0.4.
    const double premium = core::RoundToDigits(row.number(10) * 0.01, 2);
    // Category 4 takes the premium of document 1005 and category 5 that of 1006, both as kind 382;
    // other categories get no premium line. A row therefore writes one at most, even with both
    // parts answered.
    if (parts.premiumTime && category == 4 && !row.isEmpty(10))
        withDocument(1005, "Документ % премии повременщикам не найден",
                     [&](const Target &t) { insertLine(t, *employee, line(382, 1, premium)); });
    if (parts.premiumPiece && category == 5 && !row.isEmpty(10))
        withDocument(1006, "Документ % премии сдельщикам не найден",
                     [&](const Target &t) { insertLine(t, *employee, line(382, 1, premium)); });
    // The form of pay is kept on the employee's move, and the row does not say which move is
    // meant. It is set only when there is exactly one; with none or several the log tells the
    // user.
    if (parts.payForm && !payForm.isEmpty()) {
        const std::vector<int> moves = staffMoves(*employee);
        if (moves.size() == 1) {
            data::Query *q = statement("UpDateStaffEmplListQ", QString::fromLatin1(kNuPayFormSql));
            q->ParamByName(QStringLiteral("CDPAYFORM")).setAsInteger(row.integer(17));
            q->ParamByName(QStringLiteral("CDEMPLOYEEMOVE")).setAsInteger(moves.front());
            q->ExecSQL();
        } else if (moves.empty()) {
            log(QStringLiteral("!!! Нет записей в STAFF_EMPLOYEE_LIST на ") + who + QStringLiteral(" (cdPayForm = ")
                + payForm + QLatin1Char(')'));
        } else {
            log(QStringLiteral("!!! Проставте cdPayForm = ") + payForm
                + QStringLiteral(" вручную !!! Несколько записей в STAFF_EMPLOYEE_LIST на Сотрудника ") + who);
        }
    }
    // Follows the same rule of exactly one move as the form of pay.
    if (parts.costAccount && !row.isEmpty(8)) {
        const QString code = row.text(8);
        const std::vector<int> moves = staffMoves(*employee);
        if (moves.size() == 1) {
            // checkCostCodes has already refused files with a code that does not split, so the
            // empty default is never stored.
            const CostCode cost = SplitCostCode(code).value_or(CostCode{});
            data::Query *q = statement("UpDateSPZ_Q", QString::fromLatin1(kNuSpzSql));
            q->ParamByName(QStringLiteral("ACC")).setAsString(cost.account);
            q->ParamByName(QStringLiteral("ANL")).setAsString(cost.analytic);
            q->ParamByName(QStringLiteral("CDEMPLOYEEMOVE")).setAsInteger(moves.front());
            try {
                // The engine undoes the failed statement alone; the rest of
                // the transaction stands.
                q->ExecSQL();
            } catch (const data::Error &) {
                // The error is caught here so that it does not reach writeRows, which would roll
                // the whole load back; the row goes on to its next part.
                log(QStringLiteral("!!! Не проставился счет: ") + cost.account + QStringLiteral(" аналитика: ")
                    + cost.analytic + QStringLiteral(" на Сотрудника ") + who);
            }
        } else if (moves.empty()) {
            log(QStringLiteral("!!! Нет записей в STAFF_EMPLOYEE_LIST на ") + who + QStringLiteral(" (ШПЗ = ") + code
                + QLatin1Char(')'));
        } else {
            log(QStringLiteral("!!! Проставте ШПЗ = ") + code
                + QStringLiteral(" вручную !!! Несколько записей в STAFF_EMPLOYEE_LIST на Сотрудника ") + who);
        }
    }
    // Code "7" only sets a date on the employee, whereas codes "3" and "5" and the two counts
    // write document lines. The date and the counts can come from the same row.
    if (parts.taxDeductions) {
        const QString code = row.text(6);
        if (code == QLatin1String("7")) {
            data::Query *q = statement("UpDateTaxLgotDateQ", QString::fromLatin1(kNuTaxDateSql));
            // The deduction runs from the start of the load month's year.
            q->ParamByName(QStringLiteral("TAXLGOTDATE")).setAsDate(rtl::toDate(QDate(m_month.year(), 1, 1)));
            q->ParamByName(QStringLiteral("CDCLIENT")).setAsInteger(*employee);
            q->ExecSQL();
        }
        // Without one of these nothing would be written, so the document is not searched and its
        // absence not logged.
        if (code == QLatin1String("3") || code == QLatin1String("5") || !row.isEmpty(4) || !row.isEmpty(5)) {
            withDocument(1020, "Документ по налоговым льготам не найден", [&](const Target &t) {
                // Each of the two codes gives a single line of kind 380, with 500 for "3" and 3000
                // for "5".
                if (code == QLatin1String("3"))
                    insertLine(t, *employee, line(380, 1, 500));
                else if (code == QLatin1String("5"))
                    insertLine(t, *employee, line(380, 1, 3000));
                // A count becomes that many separate lines, whose value tells the column it came
                // from. With 2 in column 4 and 1 in column 5, three lines of kind 378 are written,
                // with values 1, 1 and 2.
                for (int i = 0; i < row.integer(4); ++i)
                    insertLine(t, *employee, line(378, 1, 1));
                for (int i = 0; i < row.integer(5); ++i)
                    insertLine(t, *employee, line(378, 1, 2));
            });
        }
    }
}

// False means that the month or the file was not chosen, and no window is shown. True means only
// that the log was shown; a refused or failed load answers true as well, and failure() holds the
// reason.
bool TLoadNUListForm::LoadNUList(int cdClientSelf)
{
    m_firm = cdClientSelf;
    if (!AskLoadMonth())
        return false;
    const std::optional<QString> path = askSourceFile();
    if (!path)
        return false;
    NUListParts parts;
    // The questions must precede the reading, because the answers decide which columns are checked
    // as numbers.
    askQuestions(parts);
    // The steps stop at the first refusal, so rows are written only after the read and the checks
    // have passed. A check runs only for an answered part, since otherwise its column is not used.
    if (readTable(*path, NUListLayout(parts)) && (!parts.costAccount || checkCostCodes())
        && (!parts.taxDeductions || checkDependants()))
        writeRows([&](const TextTableRow &row) { processListRow(parts, row); });
    showLog();
    return true;
}

// processListRow writes one line per unit of these counts, so the limit has to be enforced before
// the first row is written: 99 passes, 100 or -1 refuses the file.
bool TLoadNUListForm::checkDependants()
{
    for (const TextTableRow &row : rows()) {
        for (int column : {4, 5}) {
            if (row.integer(column) < 0 || row.integer(column) > kNuMaxDependants) {
                setFailure(TextTableReader::refusalText(
                    fileName(), row.line, column, column == 4 ? QStringLiteral("Вычеты 1") : QStringLiteral("Вычеты 2"),
                    QStringLiteral("«%1» не число вычетов от 0 до %2").arg(row.text(column)).arg(kNuMaxDependants)));
                return false;
            }
        }
    }
    return true;
}

// The common course of the three loads that write to a single document; the caller gives the
// document's sign, the layout and the handling of one row. The result means the same as that of
// LoadNUList.
bool TLoadNUListForm::singleDocumentLoad(int cdClientSelf, int cdSignDocum, const TextTableLayout &layout,
                                         const std::function<void(const Target &, const TextTableRow &)> &each)
{
    m_firm = cdClientSelf;
    if (!AskLoadMonth())
        return false;
    const std::optional<QString> path = askSourceFile();
    if (!path)
        return false;
    // One search serves all rows. Without the document the file is not even read, and the log
    // shows just that remark.
    const std::optional<Target> target = findDocument(cdSignDocum);
    if (!target)
        log(QStringLiteral("Документ не найден"));
    else if (readTable(*path, layout))
        writeRows([&](const TextTableRow &row) { each(*target, row); });
    showLog();
    return true;
}

// Each row gives at most one line, with the start date of column 5 and no end date.
bool TLoadNUListForm::LoadAlloChild(int cdClientSelf)
{
    return singleDocumentLoad(cdClientSelf, 1003, AlloChildLayout(), [this](const Target &t, const TextTableRow &row) {
        // A row without an amount is passed over before the lookups, so neither an unknown kind
        // nor an unknown employee is reported for it.
        if (row.isEmpty(4))
            return;
        data::Query *kindQ = statement("GetcdKindOfPayQ", QString::fromLatin1(kNuKindSql));
        kindQ->ParamByName(QStringLiteral("CODEPAY")).setAsString(row.text(3));
        // The file gives a pay code while the line needs the key, hence the lookup for each row.
        const std::optional<int> kind = selectInteger(*kindQ);
        if (!kind) {
            log(QStringLiteral("Не нашли в справочнике вид оплаты ") + row.text(3));
            return;
        }
        const std::optional<int> employee = findEmployee(row);
        if (!employee) {
            log(QStringLiteral("Сотрудник не найден ") + row.text(1) + QLatin1Char(' ') + row.text(2));
            return;
        }
        Line l;
        l.cdKindOfPay = *kind;
        l.value = row.number(4);
        l.fromDate = row.date(5);
        insertLine(t, *employee, l);
    });
}

// One row can give up to four lines, one for each filled amount, all with the same start and end
// dates.
bool TLoadNUListForm::LoadLend(int cdClientSelf)
{
    return singleDocumentLoad(cdClientSelf, 1010, LendLayout(), [this](const Target &t, const TextTableRow &row) {
        // The employee is looked up before the amounts are examined, so an unknown one is logged
        // even when the row has no amounts.
        const std::optional<int> employee = findEmployee(row);
        if (!employee) {
            log(QStringLiteral("Сотрудник не найден ") + row.text(1) + QLatin1Char(' '));
            return;
        }
        // Pairs of file column and kind of pay. A row with only columns 4 and 7 filled gives two
        // lines, of kinds 282 and 281.
        const std::pair<int, int> amounts[] = {{4, 282}, {5, 235}, {6, 279}, {7, 281}};
        for (const auto &[column, kind] : amounts) {
            if (row.isEmpty(column))
                continue;
            Line l;
            l.cdKindOfPay = kind;
            l.value = row.number(column);
            l.fromDate = row.date(3);
            l.toDate = row.date(8);
            insertLine(t, *employee, l);
        }
    });
}

// A row gives up to two lines: the per cent withheld and the direction. With 25 and "03" they are
// kind 217 with value 25 and kind 324 with value 100; with 100 and "01" there is only kind 317
// with value 100.
bool TLoadNUListForm::LoadAlim(int cdClientSelf)
{
    return singleDocumentLoad(cdClientSelf, 1011, AlimLayout(), [this](const Target &t, const TextTableRow &row) {
        const std::optional<int> employee = findEmployee(row);
        if (!employee) {
            log(QStringLiteral("Сотрудник не найден ") + row.text(1) + QLatin1Char(' '));
            return;
        }
        if (row.isEmpty(4))
            return;
        // Both lines are made from this one object, so they share the document number, recipient,
        // address and end date; no start date is set.
        Line l;
        l.documentNumber = row.text(3);
        l.reciever = row.text(8);
        l.address = row.text(9);
        l.toDate = row.date(6);
        // 100 per cent is no sum of its own: the direction's line says it.
        if (row.number(4) != 100) {
            l.cdKindOfPay = 217;
            l.cdValType = 1;
            l.value = row.number(4);
            insertLine(t, *employee, l);
        }
        // An empty direction is no error: the row ends here without a remark, keeping the per cent
        // line if there was one.
        if (row.isEmpty(5))
            return;
        const int kind = AlimDirectionKind(row.text(5));
        // The per cent line may already be inserted at this point and stays; only the direction's
        // line is left out.
        if (kind == 0) {
            log(QStringLiteral("Не определено направление ") + row.text(5) + QStringLiteral(" Сотрудник не найден ")
                + row.text(1) + QLatin1Char(' '));
            return;
        }
        // Only kind, value type and value are replaced for the second line, so the value type must
        // be put back to 0 after the first one set it to 1.
        l.cdKindOfPay = kind;
        l.cdValType = 0;
        l.value = 100;
        insertLine(t, *employee, l);
    });
}

// The form lives only for this call, which lasts until the log window is closed; its prepared
// queries go with it. The three functions below work the same way.
void LoadNUListFromFile(int cdClientSelf)
{
    TLoadNUListForm form;
    form.LoadNUList(cdClientSelf);
}

void LoadAlloChildFromFile(int cdClientSelf)
{
    TLoadNUListForm form;
    form.LoadAlloChild(cdClientSelf);
}

void LoadLendFromFile(int cdClientSelf)
{
    TLoadNUListForm form;
    form.LoadLend(cdClientSelf);
}

void LoadAlimFromFile(int cdClientSelf)
{
    TLoadNUListForm form;
    form.LoadAlim(cdClientSelf);
}

} // namespace payroll
