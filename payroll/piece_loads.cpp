/*
 * Loads text files of piece orders, accruals and road sheets into the payroll tables.
 * TLoadBrigNarForm creates order documents with their members and operations, while
 * TPieceAccrualForm adds lines to documents that must already exist. An entry function asks for
 * month and file, runs one load method and shows the log window. A load checks the file's debits
 * or cost codes, where it has them, before it writes the first row. The order load carries m_order
 * from row to row; the accrual loads need begin() first, which sets m_firm and m_period.
 * RegisterPieceLoads publishes the entries by name.
 */
#include "payroll/piece_loads.h"

#include "controls/kiv_date_dialog.h"
#include "payroll/load_layouts.h"
#include "payroll/piece_load_layouts.h"
#include "payroll/text_table_reader.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/param.h"
#include "platform/data/query.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/date_time_format.h"
#include "platform/ui/dialog_service.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/sql_utils.h"
#include "views/entry_points.h"

#include <utility>
#include <vector>

namespace payroll {

namespace {

// Looks only at clients directly under the given parent; when several carry the same name, the
// lowest key wins.
const char kPlWorkshopSql[] =
    "select first 1 CDCLIENT from CLIENTREF where CDCLIENTPARENT = :CDCLIENTPARENT and CDSIGNCLIENT = 4 "
    "and CLIENT = :CLIENTSELF order by CDCLIENT";
// The same search without the condition on CDSIGNCLIENT, used by the accrual loads.
const char kPlShopSql[] =
    "select first 1 CDCLIENT from CLIENTREF where CLIENT = :CLIENTSHOP and CDCLIENTPARENT = :CDCLIENTSELF "
    "order by CDCLIENT";
const char kPlInsertOrderSql[] =
    "insert into DOCUMREF (CDDOCUM, CDSIGNDOCUM, CDCLIENTSELF, DOCDATE, DOCNUMBER, CDCALC) "
    "values (:CDDOCUM, :CDSIGNDOCUM, :CDCLIENTSELF, :DOCDATE, :DOCNUMBER, :CDCALC)";
// Both the name and the number must match, trimmed on the database side. The highest key comes
// first, and findMemberEmployee takes that one when there are several.
const char kPlEmployeesSql[] = "select C.CDCLIENT from CLIENTREF C join EMPLOYEEREF E on E.CDCLIENT = C.CDCLIENT "
                               "where trim(C.CLIENT) = :CLIENT and trim(E.TABNOM) = :TABNOM order by C.CDCLIENT desc";
// The fallback by number alone; it also returns the card's name, which the user is shown for
// comparison.
const char kPlEmployeesByNumberSql[] =
    "select C.CDCLIENT, C.CLIENT from CLIENTREF C join EMPLOYEEREF E on E.CDCLIENT = C.CDCLIENT "
    "where trim(E.TABNOM) = :TABNOM order by C.CDCLIENT desc";
// The main work or a combination in force on the order's date; the main
// work (a hire or a transfer) first, the latest of it.
const char kPlOrderActivitySql[] =
    "select first 1 A.CDEMPLOYEEMOVE from GET_EMPLOYEE_ACTIVITY('2000-01-01', :TODATE, :CDCLIENTSELF, -1, :CDCLIENT) A "
    "where A.CDEMPLOYEEMOVESIGN in (1, 2, 3, 4, 5, 7) "
    "order by case when A.CDEMPLOYEEMOVESIGN in (1, 2) then 0 else A.CDEMPLOYEEMOVESIGN end, A.DATESTART desc";
const char kPlInsertMemberSql[] =
    "insert into BRIGLIST (CDDOCUM, CDCLIENT, HOURS, KTU, TARIF, SIGNBRIGADIR, CDEMPLOYEEMOVE) "
    "values (:CDDOCUM, :CDCLIENT, :HOURS, :KTU, :TARIF, :SIGNBRIGADIR, :CDEMPLOYEEMOVE)";
const char kPlBrigadierSql[] = "update DOCUMREF set CDCLIENT = :CDCLIENT where CDDOCUM = :CDDOCUM";
const char kPlIndividualSql[] = "update DOCUMREF set CDSIGNDOCUM = 170 where CDDOCUM = :CDDOCUM";
// Has no "first 1", unlike kPlKindSql, because operation() tells apart no match, one match and
// several.
const char kPlOrderKindSql[] =
    "select CDKINDOFPAY from KINDOFPAYREF where CODEPAY = :CODEPAY and CDPAYCALCMETHOD = 18 and CDVALTYPE = 1 "
    "and CDKINDOFPAY <> 981 order by CDKINDOFPAY";
const char kPlInsertOperationSql[] =
    "insert into NARLIST (CDDOCUM, OPERTARIF, NORMTIME, PRICE, HOWMANYACCEPTED, COEFF, CDKINDOFPAY, NORMHOUR, SUMMA, "
    "PREMPERCENT, SUMMAPREM, DEBET, DEBET_ANL) values (:CDDOCUM, :OPERTARIF, :NORMTIME, :PRICE, :HOWMANYACCEPTED, "
    ":COEFF, :CDKINDOFPAY, :NORMHOUR, :SUMMA, :PREMPERCENT, :SUMMAPREM, :DEBET, :DEBET_ANL)";

// A premium-32 load goes to the month's document numbered so, when there
// is one.
const char kPlDocumentSql[] =
    "select first 1 CDDOCUM from DOCUMREF where CDSIGNDOCUM = :CDSIGNDOCUM and CDCLIENTSELF = :CDCLIENTSELF "
    "and CDPERIOD = :CDPERIOD and (cast(:DOCNUMBER as varchar(30)) = '' or DOCNUMBER = :DOCNUMBER) "
    "order by case when DOCNUMBER = cast(:PREFERRED as varchar(30)) then 0 else 1 end, CDDOCUM";
// Duplicates of a code are settled without a message: the lowest key is taken.
const char kPlKindSql[] =
    "select first 1 CDKINDOFPAY from KINDOFPAYREF where CODEPAY = :CODEPAY and CDPAYCALCMETHOD in (18, 25) "
    "and CDVALTYPE = 1 order by CDKINDOFPAY";
// A CDCLIENTSHOP of 0 switches the shop condition off; any other value keeps only activities in
// that shop.
const char kPlActivitySql[] =
    "select first 1 A.CDEMPLOYEEMOVE from GET_EMPLOYEE_ACTIVITY(:FROMDATE, :TODATE, :CDCLIENTSELF, -1, :CDCLIENT) A "
    "where A.CDEMPLOYEEMOVESIGN in (1, 2, 3, 4, 5, 7) and (cast(:CDCLIENTSHOP as integer) = 0 or A.CDCLIENTWHERE = "
    ":CDCLIENTSHOP) "
    "order by A.CDEMPLOYEEMOVESIGN, A.DATESTART";
// The offsets of the month are left to their default, as every other
// column the loads do not name.
const char kPlInsertLineSql[] =
    "insert into CLIENTDOCLIST (CDDOCUM, CDSIGNDOCUM, CDCLIENT, CDVALTYPE, VALUEDP, CDKINDOFPAY, CDPERIOD, "
    "CDCLIENTSELF, DEBET, DEBET_ANL) values (:CDDOCUM, :CDSIGNDOCUM, :CDCLIENT, 1, :VALUEDP, :CDKINDOFPAY, "
    ":CDPERIOD, :CDCLIENTSELF, :DEBET, :DEBET_ANL)";

// The pay kind of the zero line that LoadATZ adds for an employee. The number is also spelled out
// in that method's log message.
constexpr int kPlRoadSheetKind = 982;

// A fixed pattern, independent of the format that rtl::dateToStr applies in plShortDay.
QString plDay(const QDate &d)
{
    return d.toString(QStringLiteral("dd.MM.yyyy"));
}

QString plShortDay(const QDate &d)
{
    return rtl::dateToStr(rtl::toDate(d));
}

// An empty text clears the parameter instead of passing an empty string. The type is set by hand
// first, since on this path no value is assigned that could supply it.
void plText(data::Param &p, const QString &text)
{
    if (text.isEmpty()) {
        p.setDataType(data::FieldType::String);
        p.Clear();
    } else {
        p.setAsString(text);
    }
}

// Reads a setting of the section PayrollLoads for the firm, as of today and not as of the month
// being loaded. The fallback is returned when there is no settings object, and is also handed to
// the lookup as its default.
QString plSetting(int firm, const char *key, const char *fallback)
{
    const QString def = QString::fromUtf8(fallback);
    if (!shell::DBIni)
        return def;
    return shell::DBIni->GetOptString(firm, 0, QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")),
                                      QStringLiteral("PayrollLoads"), QLatin1String(key), def);
}

// The month of a load other than the order load: asked after the file.
std::optional<QDate> plAskMonth(QWidget *parent)
{
    // SelectDate takes the day by reference: it goes in as today and comes back as the user's
    // choice. Any day of the month will do, as the callers use only its year and month.
    double day = rtl::toDate(QDate::currentDate());
    if (!controls::SelectDate(day, parent))
        return std::nullopt;
    return rtl::dateOf(day);
}

} // namespace

// Maps a workshop code of the file to the one in the database through a list of pairs. With the
// default "67=467;31=195", code 67 becomes 467, and 15, which is not listed, comes back unchanged.
// The first matching pair wins. Spaces around the pairs' parts are ignored, but the code passed in
// is compared as it is.
QString TranslateWorkshopCode(int cdClientSelf, const QString &code)
{
    const QString table = plSetting(cdClientSelf, "WorkshopCodes", "67=467;31=195");
    for (const QString &pair : table.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // An entry without an equals sign (-1) or with nothing before it (0) is skipped, so a
        // malformed pair does not stop the search.
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        if (eq > 0 && pair.left(eq).trimmed() == code)
            return pair.mid(eq + 1).trimmed();
    }
    return code;
}

// The code is only a name; findTransportWorkshop turns it into a client key.
QString TransportWorkshopCode(int cdClientSelf)
{
    return plSetting(cdClientSelf, "TransportWorkshop", "15").trimmed();
}

// Splits the debit after two characters: "2012" gives "20/12", "20" stays "20", and "2000" gives
// "20" because its remainder is below 1. A remainder that is not an integer, as in "20ab", gives
// none, which checkDebits uses to refuse the file.
std::optional<QString> PieceOrderDebit(const QString &column)
{
    const QString rest = column.mid(2);
    if (rest.isEmpty())
        return column.left(2);
    const std::optional<int> sub = TextTableReader::parseInteger(rest);
    if (!sub)
        return std::nullopt;
    // The remainder is put back as it was written, not as the parsed number.
    return *sub < 1 ? column.left(2) : column.left(2) + QLatin1Char('/') + rest;
}

// --- the order load ----------------------------------------------------------------

TLoadBrigNarForm::TLoadBrigNarForm(QWidget *parent)
    : TLoadLogForm(QStringLiteral("LoadBrigNarForm"), parent)
{
    setWindowTitle(QStringLiteral("загрузка нарядов из текстового файла"));
}

TLoadBrigNarForm::~TLoadBrigNarForm() = default;

// Sets both ends of the month from any day in it: 17 February 2024 gives the 1st and the 29th.
// Going to the next month's first day and back by one avoids a table of month lengths.
void TLoadBrigNarForm::setMonth(const QDate &anyDay)
{
    m_first = QDate(anyDay.year(), anyDay.month(), 1);
    m_last = m_first.addMonths(1).addDays(-1);
}

// Must run before LoadBrigNar, which dates its documents and looks up activities by m_last. The
// month is already stored when the question appears, so after a No the caller has to stop, as
// LoadBrigNarFromFile does.
bool TLoadBrigNarForm::AskBrigNarMonth()
{
    const std::optional<QDate> day = plAskMonth(this);
    if (!day)
        return false;
    setMonth(*day);
    return ui::DialogService::instance().Confirm(QStringLiteral("Загружаем наряды от ") + plShortDay(m_last)
                                                 + QLatin1Char('\n') + QStringLiteral("расчетный период с ")
                                                 + plShortDay(m_first) + QStringLiteral(" по ") + plShortDay(m_last)
                                                 + QStringLiteral(" ?"))
           == ui::Button::Yes;
}

QString TLoadBrigNarForm::orderSuffix() const
{
    return QStringLiteral(" (наряд ") + m_order.number + QLatin1Char(')');
}

// Runs through the whole file before anything is written, so one bad debit refuses the load
// instead of leaving half of it done. Only "3)" rows have a debit. An empty one passes here,
// because operation() logs it and still writes the row.
bool TLoadBrigNarForm::checkDebits()
{
    for (const TextTableRow &row : rows()) {
        if (row.text(0) != QLatin1String("3)") || row.isEmpty(11) || PieceOrderDebit(row.text(11)))
            continue;
        setFailure(
            TextTableReader::refusalText(fileName(), row.line, 11, QStringLiteral("Дебет"),
                                         QStringLiteral("«%1» не счёт: после двух знаков не число").arg(row.text(11))));
        return false;
    }
    return true;
}

// Reads and checks the file, then passes its rows in file order to header, member or operation.
// The order of the rows matters: members and operations belong to the last header before them.
bool TLoadBrigNarForm::LoadBrigNar(int cdClientSelf, const QString &path, bool TestOnly)
{
    m_firm = cdClientSelf;
    // Starts without an open order, so nothing is carried over from an earlier load by the same
    // form.
    m_order = Order();
    if (!readTable(path, BrigNarLayout()) || !checkDebits())
        return false;
    return writeRows(
        [this](const TextTableRow &row) {
            // Column 0 holds the record mark. After a header that was refused, the rows up to the
            // next "1)" are dropped without further messages, as they have no document to refer
            // to.
            const QString tag = row.text(0);
            if (tag == QLatin1String("1)"))
                header(row);
            else if (!m_order.accepted)
                return;
            else if (tag == QLatin1String("2)"))
                member(row);
            else
                operation(row);
        },
        TestOnly);
}

// Opens a new order and inserts its document. An empty number or an unknown workshop is logged and
// leaves the order unaccepted, which makes LoadBrigNar skip the rows that follow.
void TLoadBrigNarForm::header(const TextTableRow &row)
{
    // Cleared before the checks, so that a refused header cannot leave the previous order open to
    // the rows meant for this one. This also restarts the count of members.
    m_order = Order();
    m_order.number = row.text(1);
    if (m_order.number.isEmpty()) {
        log(QStringLiteral("нет номера наряда !"));
        return;
    }
    // The first two characters of the order number name the workshop: a number starting with 67 is
    // looked up as 467 under the default setting.
    const QString code = TranslateWorkshopCode(m_firm, m_order.number.left(2));
    data::Query *shopQ = statement("GetcdClientSelfQ", QString::fromLatin1(kPlWorkshopSql));
    shopQ->ParamByName(QStringLiteral("CDCLIENTPARENT")).setAsInteger(m_firm);
    shopQ->ParamByName(QStringLiteral("CLIENTSELF")).setAsString(code);
    const std::optional<int> workshop = selectInteger(*shopQ);
    if (!workshop) {
        log(QStringLiteral("Цех ") + code + QStringLiteral(" в данной фирме не найден !!!"));
        return;
    }
    // The key is fetched before the insert because BRIGLIST and NARLIST rows refer to the document
    // by it.
    m_order.cdDocum = shell::NextKey(QStringLiteral("DocumRef"));
    // U+0418 is the Cyrillic capital И. A number containing it is typed 170, as an individual
    // order, from the start; the others begin as 171 and may be changed by operation().
    m_order.type = m_order.number.contains(QChar(0x0418)) ? 170 : 171;
    data::Query *q = statement("InsertDocumRefQ", QString::fromLatin1(kPlInsertOrderSql));
    q->ParamByName(QStringLiteral("CDDOCUM")).setAsInteger(m_order.cdDocum);
    q->ParamByName(QStringLiteral("CDSIGNDOCUM")).setAsInteger(m_order.type);
    q->ParamByName(QStringLiteral("CDCLIENTSELF")).setAsInteger(*workshop);
    // An order is dated the last day of the chosen month, whatever day the user picked.
    q->ParamByName(QStringLiteral("DOCDATE")).setAsDate(rtl::toDate(m_last));
    q->ParamByName(QStringLiteral("DOCNUMBER")).setAsString(m_order.number);
    q->ParamByName(QStringLiteral("CDCALC")).setAsInteger(row.integer(2));
    q->ExecSQL();
    // Set last, so an insert that throws leaves the order unaccepted.
    m_order.accepted = true;
}

// Searches by name and number together first, and only when that finds nothing by number alone,
// asking the user about each card found. None means that no card exists under the number or that
// the user confirmed none of them.
std::optional<int> TLoadBrigNarForm::findMemberEmployee(const QString &number, const QString &name)
{
    data::Query *q = statement("GetEmployeeQ", QString::fromLatin1(kPlEmployeesSql));
    q->ParamByName(QStringLiteral("CLIENT")).setAsString(name);
    q->ParamByName(QStringLiteral("TABNOM")).setAsString(number);
    q->Close();
    q->Open();
    std::vector<int> found;
    for (; !q->Eof(); q->Next())
        found.push_back(q->Fields(0)->AsInteger());
    q->Close();
    // Two cards are reported but do not stop the row: the first one, with the highest key, is
    // used.
    if (found.size() > 1)
        log(QStringLiteral("!!! У сотрудника две карточки ! ") + number + QLatin1Char(' ') + name + orderSuffix());
    if (!found.empty())
        return found.front();
    // The number alone: the user says which card is this employee's.
    data::Query *byNumber = statement("GetEmployeeQ1", QString::fromLatin1(kPlEmployeesByNumberSql));
    byNumber->ParamByName(QStringLiteral("TABNOM")).setAsString(number);
    byNumber->Close();
    byNumber->Open();
    // The cards are collected and the query closed before the first question, so no cursor stays
    // open while a dialog waits for the user.
    std::vector<std::pair<int, QString>> candidates;
    for (; !byNumber->Eof(); byNumber->Next())
        candidates.emplace_back(byNumber->Fields(0)->AsInteger(), byNumber->Fields(1)->AsString());
    byNumber->Close();
    std::optional<int> chosen;
    // The loop does not end at a Yes: every candidate is asked about, and a later Yes replaces an
    // earlier one.
    for (const auto &[key, client] : candidates) {
        const ui::Button answer = ui::DialogService::instance().MessageBox(
            QStringLiteral("Подтверждение"),
            QStringLiteral("TabN ") + number + QStringLiteral(" - ") + name + QLatin1Char('\n') + client
                + QLatin1Char('\n') + QStringLiteral("Одно и то же ?"),
            ui::MessageKind::Confirmation, {ui::Button::Yes, ui::Button::No}, ui::Button::Yes);
        if (answer == ui::Button::Yes)
            chosen = key;
    }
    return chosen;
}

// Adds one worker to the open order. The row is written only when both the employee and an
// activity up to the end of the month are found.
void TLoadBrigNarForm::member(const TextTableRow &row)
{
    // Counted before the checks, so a member who cannot be found still counts. An order of two
    // with one unknown worker therefore stays a brigade order in operation().
    ++m_order.members;
    const QString number = row.text(1);
    const QString name = row.text(2);
    const std::optional<int> employee = findMemberEmployee(number, name);
    if (!employee)
        log(QStringLiteral("Сотрудник не найден ") + number + QLatin1Char(' ') + name + orderSuffix());
    std::optional<int> move;
    if (employee) {
        data::Query *q = statement("GetEmployeeActQ", QString::fromLatin1(kPlOrderActivitySql));
        q->ParamByName(QStringLiteral("TODATE")).setAsDate(rtl::toDate(m_last));
        q->ParamByName(QStringLiteral("CDCLIENTSELF")).setAsInteger(m_firm);
        q->ParamByName(QStringLiteral("CDCLIENT")).setAsInteger(*employee);
        move = selectInteger(*q);
    }
    // An unknown employee arrives here too, since the lookup above was skipped, and so gets a
    // second message. Past this point both values are set, which is what allows *employee and
    // *move below.
    if (!move) {
        log(QStringLiteral("!!! Не найдено исполнение на основную раьоту для сотрудника ! ") + number + QLatin1Char(' ')
            + name + QStringLiteral(" с ") + plShortDay(m_first) + QStringLiteral(" по ") + plShortDay(m_last)
            + orderSuffix());
        return;
    }
    data::Query *q = statement("InsertBrigListQ", QString::fromLatin1(kPlInsertMemberSql));
    q->ParamByName(QStringLiteral("CDDOCUM")).setAsInteger(m_order.cdDocum);
    q->ParamByName(QStringLiteral("CDCLIENT")).setAsInteger(*employee);
    q->ParamByName(QStringLiteral("HOURS")).setAsFloat(row.number(3));
    q->ParamByName(QStringLiteral("KTU")).setAsFloat(row.number(4));
    q->ParamByName(QStringLiteral("TARIF")).setAsFloat(row.number(5));
    q->ParamByName(QStringLiteral("SIGNBRIGADIR")).setAsInteger(row.integer(6));
    q->ParamByName(QStringLiteral("CDEMPLOYEEMOVE")).setAsInteger(*move);
    q->ExecSQL();
    // The brigadier also becomes the client of the order document. If several rows are marked, the
    // last one stays.
    if (row.text(6) == QLatin1String("1")) {
        data::Query *u = statement("UpDateDocumRefQ", QString::fromLatin1(kPlBrigadierSql));
        u->ParamByName(QStringLiteral("CDCLIENT")).setAsInteger(*employee);
        u->ParamByName(QStringLiteral("CDDOCUM")).setAsInteger(m_order.cdDocum);
        u->ExecSQL();
    }
}

// Adds one operation to the open order and settles the order's type. It counts on the members
// standing before the operations in the file, since the number of members is judged here. A
// missing debit or pay kind is logged, but the row is still written.
void TLoadBrigNarForm::operation(const TextTableRow &row)
{
    // A brigade of one is an individual order.
    if (m_order.members == 1 && m_order.type == 171) {
        data::Query *u = statement("UpDateSignDocumQ", QString::fromLatin1(kPlIndividualSql));
        u->ParamByName(QStringLiteral("CDDOCUM")).setAsInteger(m_order.cdDocum);
        u->ExecSQL();
        // Remembering the new type keeps the update from running again for the order's further
        // operations.
        m_order.type = 170;
    }
    // Stays empty when the file gives no debit, and plText then clears the parameter. A debit that
    // PieceOrderDebit cannot read has already been refused by checkDebits.
    QString debit;
    if (row.isEmpty(11))
        log(QStringLiteral("Не задан дебет наряд ") + m_order.number);
    else
        debit = PieceOrderDebit(row.text(11)).value_or(QString()).trimmed();
    const QString code = row.text(6);
    data::Query *kindQ = statement("GetcdKindOfPayQ", QString::fromLatin1(kPlOrderKindSql));
    kindQ->ParamByName(QStringLiteral("CODEPAY")).setAsString(code);
    kindQ->Close();
    kindQ->Open();
    std::vector<int> kinds;
    for (; !kindQ->Eof(); kindQ->Next())
        kinds.push_back(kindQ->Fields(0)->AsInteger());
    kindQ->Close();
    if (kinds.empty())
        log(QStringLiteral("Не нашли в справочнике вид оплаты ") + code + orderSuffix());
    else if (kinds.size() > 1)
        log(QStringLiteral("Не однозначно определили в справочнике вид оплаты ") + code + orderSuffix());
    data::Query *q = statement("InsertNarListQ", QString::fromLatin1(kPlInsertOperationSql));
    q->ParamByName(QStringLiteral("CDDOCUM")).setAsInteger(m_order.cdDocum);
    // Pairs each numeric parameter with its file column. Column 6 is left out because it holds the
    // pay kind's code, which needs a lookup.
    const std::pair<const char *, int> numbers[] = {{"OPERTARIF", 1},       {"NORMTIME", 2},    {"PRICE", 3},
                                                    {"HOWMANYACCEPTED", 4}, {"COEFF", 5},       {"NORMHOUR", 7},
                                                    {"SUMMA", 8},           {"PREMPERCENT", 9}, {"SUMMAPREM", 10}};
    for (const auto &[name, column] : numbers)
        q->ParamByName(QLatin1String(name)).setAsFloat(row.number(column));
    // With several matches the lowest key is written, following the query's order; with none, 0.
    // Both cases were logged above, so the operation can be corrected afterwards.
    q->ParamByName(QStringLiteral("CDKINDOFPAY")).setAsInteger(kinds.empty() ? 0 : kinds.front());
    plText(q->ParamByName(QStringLiteral("DEBET")), debit);
    plText(q->ParamByName(QStringLiteral("DEBET_ANL")), row.text(12));
    q->ExecSQL();
}

// --- the accrual loads ---------------------------------------------------------------

TPieceAccrualForm::TPieceAccrualForm(QWidget *parent)
    : TLoadPayRollForm(parent)
{}

TPieceAccrualForm::~TPieceAccrualForm() = default;

// Gives the document type whose lines LoadMisc fills. Other leaves the switch instead of
// returning, so 122 is also the answer for a value outside the enum.
int TPieceAccrualForm::MiscTargetType(MiscMode mode)
{
    switch (mode) {
    case MiscMode::Premium32:
        return 1013;
    case MiscMode::OrderPremium:
        return 1007;
    case MiscMode::Brigadier:
        return 1014;
    case MiscMode::Other:
        break;
    }
    return 122;
}

// The tests are in order of precedence. Prem32 counts only together with Narad: both give
// Premium32 even if PremOrder is set, while Prem32 alone gives Other. PremOrder goes before
// BusyBrigadir when both are set.
TPieceAccrualForm::MiscMode TPieceAccrualForm::MiscModeOf(bool Narad, bool Prem32, bool PremOrder, bool BusyBrigadir)
{
    if (Narad && Prem32)
        return MiscMode::Premium32;
    if (PremOrder)
        return MiscMode::OrderPremium;
    if (BusyBrigadir)
        return MiscMode::Brigadier;
    return MiscMode::Other;
}

// Has to succeed before the other methods are used: findDocument, findActivity, noActivity and
// insertLine read m_period, and several of them m_firm. An unknown period is shown to the user at
// once, and the load then ends without a failure text.
bool TPieceAccrualForm::begin(int cdClientSelf, const QDate &month)
{
    m_firm = cdClientSelf;
    const std::optional<Period> period = findPeriod(month.year(), month.month());
    if (!period) {
        ui::DialogService::instance().ShowMessage(QStringLiteral("Период не найден!"));
        return false;
    }
    m_period = *period;
    return true;
}

// Finds a document of the firm and the current period. An empty number accepts any number; for
// type 1013 the one numbered PREM32 is then preferred, otherwise the lowest key is taken. With a
// number given, only that number matches.
std::optional<int> TPieceAccrualForm::findDocument(int type, const QString &number)
{
    data::Query *q = statement("GetDocumentQ", QString::fromLatin1(kPlDocumentSql));
    q->ParamByName(QStringLiteral("CDSIGNDOCUM")).setAsInteger(type);
    q->ParamByName(QStringLiteral("CDCLIENTSELF")).setAsInteger(m_firm);
    q->ParamByName(QStringLiteral("CDPERIOD")).setAsInteger(m_period.cdPeriod);
    q->ParamByName(QStringLiteral("DOCNUMBER")).setAsString(number);
    q->ParamByName(QStringLiteral("PREFERRED")).setAsString(type == 1013 ? QStringLiteral("PREM32") : QString());
    const std::optional<int> key = selectInteger(*q);
    // A key of 0 counts as not found. LoadNarad depends on this, using 0 as its mark for "no
    // document".
    if (key && *key == 0)
        return std::nullopt;
    return key;
}

std::optional<int> TPieceAccrualForm::findKind(const QString &code)
{
    data::Query *q = statement("GetKindOfPayQ", QString::fromLatin1(kPlKindSql));
    q->ParamByName(QStringLiteral("CODEPAY")).setAsString(code);
    return selectInteger(*q);
}

// Looks for an activity between the given day and the end of the period. cdClientSelf is the unit
// searched, a workshop or the whole firm; shop narrows the result further, and 0 leaves it open.
std::optional<int> TPieceAccrualForm::findActivity(int cdClient, int cdClientSelf, const QDate &from, int shop)
{
    data::Query *q = statement("GetEmployeeActQ", QString::fromLatin1(kPlActivitySql));
    q->ParamByName(QStringLiteral("FROMDATE")).setAsDate(rtl::toDate(from));
    q->ParamByName(QStringLiteral("TODATE")).setAsDate(rtl::toDate(m_period.toDate));
    q->ParamByName(QStringLiteral("CDCLIENTSELF")).setAsInteger(cdClientSelf);
    q->ParamByName(QStringLiteral("CDCLIENT")).setAsInteger(cdClient);
    q->ParamByName(QStringLiteral("CDCLIENTSHOP")).setAsInteger(shop);
    return selectInteger(*q);
}

// Checks that the employee worked in the period or the month before it and returns the key of the
// pay kind. The activity serves only as a check and is not handed back. What is missing is logged
// here, so callers simply drop the row on none.
std::optional<int> TPieceAccrualForm::workshopRowKind(int cdClient, int cdWorkshop, int shop, const QString &number,
                                                      const QString &name, const QString &code)
{
    // A month before the period: the earnings of the month before are paid in it.
    const QDate from = m_period.fromDate.addMonths(-1);
    std::optional<int> move = findActivity(cdClient, cdWorkshop, from, shop);
    // An employee without an activity in the workshop is looked up in the whole firm. A shop other
    // than 0 still applies to this second search.
    if (!move)
        move = findActivity(cdClient, m_firm, from, shop);
    if (!move) {
        log(noActivity(number, name));
        return std::nullopt;
    }
    const std::optional<int> kind = findKind(code);
    if (!kind)
        log(QStringLiteral("Вид оплаты отсутствует  ") + code);
    return kind;
}

QString TPieceAccrualForm::noActivity(const QString &number, const QString &name) const
{
    return QStringLiteral("!!! Не найдено исполнение для сотрудника ! ") + number + QLatin1Char(' ') + name
           + QStringLiteral(" с ") + plDay(m_period.fromDate) + QStringLiteral(" по ") + plDay(m_period.toDate);
}

// Writes one accrual line into the current period, so begin() must have run. The value type is
// fixed at 1 in the statement. Database errors are not handled here: LoadNarad and LoadATZ catch
// data::Error around the call, LoadMisc does not.
void TPieceAccrualForm::insertLine(const Line &line)
{
    data::Query *q = statement("InsertCDLQ", QString::fromLatin1(kPlInsertLineSql));
    q->ParamByName(QStringLiteral("CDDOCUM")).setAsInteger(line.cdDocum);
    q->ParamByName(QStringLiteral("CDSIGNDOCUM")).setAsInteger(line.cdSignDocum);
    q->ParamByName(QStringLiteral("CDCLIENT")).setAsInteger(line.cdClient);
    q->ParamByName(QStringLiteral("VALUEDP")).setAsFloat(line.value);
    q->ParamByName(QStringLiteral("CDKINDOFPAY")).setAsInteger(line.cdKindOfPay);
    q->ParamByName(QStringLiteral("CDPERIOD")).setAsInteger(m_period.cdPeriod);
    q->ParamByName(QStringLiteral("CDCLIENTSELF")).setAsInteger(line.cdClientSelf);
    plText(q->ParamByName(QStringLiteral("DEBET")), line.debet);
    plText(q->ParamByName(QStringLiteral("DEBET_ANL")), line.debetAnl);
    q->ExecSQL();
}

// Checks the cost codes of the whole file before the first insert and stops at the first bad one,
// naming its line, column and the part that is not a number. Empty codes pass. The column differs
// by table: 5 for the piece-work accruals, 3 for the road sheets.
bool TPieceAccrualForm::checkCostCodes(int column)
{
    for (const TextTableRow &row : rows()) {
        QString bad;
        if (row.isEmpty(column) || SplitCostCode(row.text(column), &bad))
            continue;
        setFailure(TextTableReader::refusalText(fileName(), row.line, column, QStringLiteral("ШПЗ"),
                                                QStringLiteral("«%1» не номер субсчёта").arg(bad)));
        return false;
    }
    return true;
}

// Distributes the accruals of one file over three documents of type 1013, chosen row by row by the
// source column. The period and the documents are checked before the file is read, and the cost
// codes before the first row is written.
bool TPieceAccrualForm::LoadNarad(int cdClientSelf, const QString &path, const QDate &month)
{
    if (!begin(cdClientSelf, month))
        return false;
    std::vector<std::pair<QString, int>> documents;
    // All three documents must exist, even if the file turns out to use only one of them.
    for (const char *number : {"ITOGNARB", "APPEND", "PREM32"}) {
        const std::optional<int> key = findDocument(1013, QLatin1String(number));
        if (!key) {
            ui::DialogService::instance().ShowMessage(
                QStringLiteral("Документ c номером %1 не найден!").arg(QLatin1String(number)));
            return false;
        }
        documents.emplace_back(QLatin1String(number), *key);
    }
    if (!readTable(path, PayRollNaradLayout()) || !checkCostCodes(5))
        return false;
    return writeRows([&](const TextTableRow &row) {
        const QString number = row.text(0);
        const QString name = row.text(1);
        const QString code = row.text(2);
        // Text for the log message only; the inserted value is read separately as a number.
        const QString amount = row.isEmpty(3) ? QStringLiteral("0") : row.text(3);
        const QString shopCode = TranslateWorkshopCode(m_firm, row.text(4));
        const QString source = row.text(6);
        const std::optional<int> employee = findEmployee(number, name);
        data::Query *shopQ = statement("GetcdClientShopQ", QString::fromLatin1(kPlShopSql));
        shopQ->ParamByName(QStringLiteral("CLIENTSHOP")).setAsString(shopCode);
        shopQ->ParamByName(QStringLiteral("CDCLIENTSELF")).setAsInteger(m_firm);
        const std::optional<int> shop = selectInteger(*shopQ);
        // Tested before the employee, so a row lacking both gets only the workshop's message.
        if (!shop) {
            log(QStringLiteral("В данном предприятии цех ") + shopCode + QStringLiteral(" не найден !"));
            return;
        }
        if (!employee) {
            log(QStringLiteral("Сотрудник не найден ") + number + QLatin1Char(' ') + name);
            return;
        }
        // The workshop is passed as the unit to search, with 0 as the shop filter. If that finds
        // nothing, an activity anywhere in the firm is enough.
        const std::optional<int> kind = workshopRowKind(*employee, *shop, 0, number, name, code);
        if (!kind)
            return;
        // A code that cannot be split has already stopped the load in checkCostCodes, so an empty
        // CostCode can come only from an empty column.
        const CostCode cost = SplitCostCode(row.text(5)).value_or(CostCode());
        // The source must equal one of the three document numbers exactly. Any other text leaves
        // 0, and the row is logged and skipped.
        int document = 0;
        for (const auto &[docNumber, key] : documents)
            if (docNumber == source)
                document = key;
        if (document == 0) {
            log(QStringLiteral("!!! не оговоренный тип документа: ") + source);
            return;
        }
        try {
            insertLine({document, 1013, *employee, row.number(3), *kind, *shop, cost.account, cost.analytic});
        } catch (const data::Error &) {
            // The failed statement alone is undone; the rest of the file goes on.
            log(QStringLiteral("!!! не записалось сумма:") + amount + QStringLiteral("; источник: ") + source
                + QStringLiteral("; цех: ") + shopCode + QStringLiteral("; вид оплаты: ") + code
                + QStringLiteral("; Дебет: ") + cost.account + QStringLiteral("; аналитика: ") + cost.analytic
                + QStringLiteral("; на Сотрудника ") + number + QLatin1Char(' ') + name);
        }
    });
}

// Puts the whole file into one document, whose type follows from the mode. Only Premium32 changes
// the layout of the file; the other modes share one.
bool TPieceAccrualForm::LoadMisc(int cdClientSelf, const QString &path, const QDate &month, MiscMode mode)
{
    if (!begin(cdClientSelf, month))
        return false;
    const int type = MiscTargetType(mode);
    const std::optional<int> document = findDocument(type, QString());
    if (!document) {
        ui::DialogService::instance().ShowMessage(QStringLiteral("Документ не найден!"));
        return false;
    }
    const bool premium32 = mode == MiscMode::Premium32;
    if (!readTable(path, PayRollMiscLayout(premium32)))
        return false;
    // Must agree with PayRollMiscLayout, which places the code in column 6 or 2 and the amount
    // right after it.
    const int codeColumn = premium32 ? 6 : 2;
    return writeRows([&](const TextTableRow &row) {
        const QString number = row.text(0);
        const QString name = row.text(1);
        const QString code = row.text(codeColumn);
        const std::optional<int> employee = findEmployee(number, name);
        if (!employee) {
            log(QStringLiteral("Сотрудник не найден ") + number + QLatin1Char(' ') + name);
            return;
        }
        // Searches the whole firm without a shop filter and from the first day of the period, so
        // unlike workshopRowKind it does not accept an activity that ended the month before.
        if (!findActivity(*employee, m_firm, m_period.fromDate, 0)) {
            log(noActivity(number, name));
            return;
        }
        // Rows with another code are passed over without a message in a premium-32 file. The test
        // follows the employee checks, so such a row can still be logged for an unknown employee.
        if (premium32 && code != QLatin1String("32"))
            return;
        const std::optional<int> kind = findKind(code);
        if (!kind) {
            log(QStringLiteral("Вид оплаты отсутствует  ") + code);
            return;
        }
        // The amount is in column 7 for premium 32 and in column 3 otherwise. The line is booked
        // on the firm itself, and its two debit fields stay empty.
        insertLine({*document, type, *employee, row.number(codeColumn + 1), *kind, m_firm, {}, {}});
    });
}

// Takes the firm as a parameter because it is called before begin() has set m_firm. A missing
// workshop is shown in a message box, so the caller only has to stop.
std::optional<int> TPieceAccrualForm::findTransportWorkshop(int cdClientSelf)
{
    const QString code = TransportWorkshopCode(cdClientSelf);
    data::Query *q = statement("GetcdClientShopQ", QString::fromLatin1(kPlShopSql));
    q->ParamByName(QStringLiteral("CLIENTSHOP")).setAsString(code);
    q->ParamByName(QStringLiteral("CDCLIENTSELF")).setAsInteger(cdClientSelf);
    const std::optional<int> shop = selectInteger(*q);
    if (!shop || *shop == 0) {
        ui::DialogService::instance().ShowMessage(QStringLiteral("В данном предприятии цех ") + code
                                                  + QStringLiteral(" не найден !"));
        return std::nullopt;
    }
    return shop;
}

// Loads the road sheets into the period's document of type 1027. An accepted row gives a line with
// its amount, and the first row of a run of the same number also gives a zero line of kind 982.
bool TPieceAccrualForm::LoadATZ(int cdClientSelf, int cdWorkshop, const QString &path, const QDate &month)
{
    if (!begin(cdClientSelf, month))
        return false;
    const std::optional<int> document = findDocument(1027, QString());
    if (!document) {
        ui::DialogService::instance().ShowMessage(QStringLiteral("Документ не найден!"));
        return false;
    }
    if (!readTable(path, PayATZLayout()) || !checkCostCodes(3))
        return false;
    // Starts without a value, which equals no number, so the first row that gets that far is
    // always marked.
    std::optional<QString> lastNumber;
    return writeRows([&](const TextTableRow &row) {
        const QString number = row.text(0);
        const QString code = row.text(1);
        const QString amount = row.isEmpty(2) ? QStringLiteral("0") : row.text(2);
        const QString name = row.text(4);
        const std::optional<int> employee = findEmployee(number, name);
        if (!employee) {
            log(QStringLiteral("Сотрудник не найден ") + number + QLatin1Char(' ') + name);
            return;
        }
        // The workshop is passed both as the unit and as the shop filter, so even the search
        // through the whole firm accepts only activities in this workshop.
        const std::optional<int> kind = workshopRowKind(*employee, cdWorkshop, cdWorkshop, number, name, code);
        if (!kind)
            return;
        const CostCode cost = SplitCostCode(row.text(3)).value_or(CostCode());
        try {
            // A failure here is logged and the row goes on, so the employee's zero line is still
            // attempted.
            insertLine({*document, 1027, *employee, row.number(2), *kind, cdWorkshop, cost.account, cost.analytic});
        } catch (const data::Error &) {
            log(QStringLiteral("!!! не записалось сумма:") + amount + QStringLiteral("; вид оплаты: ") + code
                + QStringLiteral("; Дебет: ") + cost.account + QStringLiteral("; аналитика: ") + cost.analytic
                + QStringLiteral("; на Сотрудника ") + number + QLatin1Char(' ') + name);
        }
        // The first sheet of each run of the employee's sheets marks him.
        if (lastNumber == number)
            return;
        // Compares with the previous accepted row only: the numbers 00101, 00101, 00205, 00101
        // give three zero lines, the last one for 00101 again. The number is stored before the
        // insert, so a failed insert is not tried again on the next row of the run.
        lastNumber = number;
        try {
            insertLine({*document, 1027, *employee, 0, kPlRoadSheetKind, cdWorkshop, {}, {}});
        } catch (const data::Error &) {
            log(QStringLiteral("!!! не записалось начисление с кодом 982 на Сотрудника ") + number + QLatin1Char(' ')
                + name);
        }
    });
}

// --- the entries ---------------------------------------------------------------------

void LoadBrigNarFromFile(int cdClientSelf, bool TestOnly)
{
    // The month is asked and confirmed before the file here, while the accrual entries ask for the
    // file first.
    TLoadBrigNarForm form;
    if (!form.AskBrigNarMonth())
        return;
    const std::optional<QString> path = form.askSourceFile();
    if (!path)
        return;
    // The result is not needed: the log window opens either way and also serves to show why a file
    // was refused.
    form.LoadBrigNar(cdClientSelf, *path, TestOnly);
    TLoadLogForm::ShowModal(form);
}

void LoadPayRollNaradFromFile(int cdClientSelf)
{
    TPieceAccrualForm form;
    form.setObjectName(QStringLiteral("Load1013Form"));
    form.setWindowTitle(QStringLiteral("Load1013Form"));
    const std::optional<QString> path = form.askSourceFile();
    if (!path)
        return;
    const std::optional<QDate> month = plAskMonth(&form);
    if (!month)
        return;
    // A load that stopped on a missing period or document has already shown its own message and
    // left no failure text, so the window stays closed. A refused cost code does leave one, and
    // the window opens to show it.
    if (form.LoadNarad(cdClientSelf, *path, *month) || !form.failure().isEmpty())
        TLoadLogForm::ShowModal(form);
}

void LoadPayRollMiscFromFile(int cdClientSelf, bool Narad, bool Prem32, bool PremOrder, bool BusyBrigadir)
{
    TPieceAccrualForm form;
    const std::optional<QString> path = form.askSourceFile();
    if (!path)
        return;
    const std::optional<QDate> month = plAskMonth(&form);
    if (!month)
        return;
    // The four switches are reduced to one mode here, so the load itself never sees contradictory
    // combinations.
    const TPieceAccrualForm::MiscMode mode = TPieceAccrualForm::MiscModeOf(Narad, Prem32, PremOrder, BusyBrigadir);
    if (form.LoadMisc(cdClientSelf, *path, *month, mode) || !form.failure().isEmpty())
        TLoadLogForm::ShowModal(form);
}

void LoadPayATZFromFile(int cdClientSelf)
{
    TPieceAccrualForm form;
    // The workshop is looked up first, so that the user is not asked for a file and a month when
    // the configured workshop does not exist.
    const std::optional<int> workshop = form.findTransportWorkshop(cdClientSelf);
    if (!workshop)
        return;
    const std::optional<QString> path = form.askSourceFile();
    if (!path)
        return;
    const std::optional<QDate> month = plAskMonth(&form);
    if (!month)
        return;
    if (form.LoadATZ(cdClientSelf, *workshop, *path, *month) || !form.failure().isEmpty())
        TLoadLogForm::ShowModal(form);
}

namespace {

using PlCall = views::TEntryPoints::Call;

// QList::value gives an invalid QVariant for an index past the end, and that reads as false. A
// call with fewer arguments therefore has its missing switches off.
bool plFlag(const QVariantList &args, int index)
{
    return args.value(index).toBool();
}

// The menu passes the session's firm first, then the switches.
const std::vector<std::pair<const char *, PlCall>> &plEntries()
{
    // Built once, on first use. Registering and unregistering walk this same list, so an entry
    // added here is covered by both.
    static const std::vector<std::pair<const char *, PlCall>> entries = {
        {"LoadBrigNarFromFile",
         [](const QVariantList &a) {
             LoadBrigNarFromFile(a.value(0).toInt(), plFlag(a, 1));
             return QVariant();
         }},
        {"LoadPayRollNaradFromFile",
         [](const QVariantList &a) {
             LoadPayRollNaradFromFile(a.value(0).toInt());
             return QVariant();
         }},
        // The menu's switches come as piece-work, premium 32, brigadier,
        // order premium.
        {"LoadPayRollMiscFromFile",
         [](const QVariantList &a) {
             // Index 4 stands before 3 on purpose, as the function takes the order premium before
             // the brigadier. With switches 1, 0, 0, 1 after the firm, Narad and PremOrder are
             // set, and MiscModeOf gives OrderPremium.
             LoadPayRollMiscFromFile(a.value(0).toInt(), plFlag(a, 1), plFlag(a, 2), plFlag(a, 4), plFlag(a, 3));
             return QVariant();
         }},
        {"LoadPayATZFromFile",
         [](const QVariantList &a) {
             LoadPayATZFromFile(a.value(0).toInt());
             return QVariant();
         }},
    };
    return entries;
}

} // namespace

// Makes the loads callable by name through the shared TEntryPoints instance.
void RegisterPieceLoads()
{
    for (const auto &[name, call] : plEntries())
        views::TEntryPoints::instance().RegisterCall(QLatin1String(name), call);
}

// Removes the same names again, so that the registry no longer holds calls into this code.
void UnregisterPieceLoads()
{
    for (const auto &entry : plEntries())
        views::TEntryPoints::instance().Unregister(QLatin1String(entry.first));
}

} // namespace payroll
