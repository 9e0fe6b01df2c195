/*
 * Asks for a year and a last month, collects one employee's data from the database and writes it
 * into a copy of a stored .xlsx form. ShowNdfl2 runs the steps in a fixed order: questions,
 * checks, template, queries into Ndfl2Data, FillNdfl2, cells, file. FillNdfl2 decides which cell
 * gets what; the code here only loads its input and carries out its result. Nothing reaches the
 * disk before FillNdfl2 has returned without an error, and each early exit returns an empty path.
 */
#include "payroll/ndfl2_statement.h"

#include "payroll/ndfl2.h"
#include "payroll/payroll_common.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/rtl/date_parsing.h"
#include "platform/system/excel.h"
#include "platform/system/xlsx_template.h"
#include "platform/ui/dialog_service.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <cmath>

namespace payroll {

namespace {

// Day 0 is 30.12.1899 and the fraction is the time of day, which floor drops: 2.5 gives
// 01.01.1900.
QDate dayDate(double days)
{
    return QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(days)));
}

// The SQL text must be set before the parameters are bound, and both before Open. The caller owns
// the query. The data module must exist: ShowNdfl2 checks it before the first call.
std::unique_ptr<data::Query> open(const QString &sql, const shell::Bindings &bindings)
{
    auto q = std::make_unique<data::Query>(shell::DrugDataModule->MainBase());
    q->setSQL(sql);
    shell::bindAll(*q, bindings);
    q->Open();
    return q;
}

// An empty result and an unknown column both give an empty string, so an employee without a
// passport row doesn't stop the statement. A misspelt column name therefore shows up as a blank
// value, not as an error.
QString text(const data::Query &q, const char *field)
{
    const data::Field *f = q.IsEmpty() ? nullptr : q.FindField(QLatin1String(field));
    return f ? f->AsString().trimmed() : QString();
}

// A new file of the folder, never one written before.
QString newFileName(const QString &folder, const QString &stem)
{
    // The first try is the bare stem, then "stem-1", "stem-2" and so on until a name is free.
    for (int n = 0;; ++n) {
        const QString path = folder + QLatin1Char('/') + stem + (n == 0 ? QString() : QStringLiteral("-%1").arg(n))
                             + QStringLiteral(".xlsx");
        if (!QFile::exists(path))
            return path;
    }
}

} // namespace

QString Ndfl2Folder()
{
    // Only builds the path; ShowNdfl2 creates the folder when it has a workbook to store.
    return sys::spreadsheetFolder() + QStringLiteral("/2ndfl");
}

QString ShowNdfl2(const Ndfl2Employee &employee)
{
    ui::DialogService &dialogs = ui::DialogService::instance();
    // The start of the working period only supplies the proposed year and month; the user may type
    // over both.
    const QDate start = detail::workingPeriodStart();
    QString year = QString::number(start.year());
    if (!dialogs.InputQuery(QStringLiteral("Задайте год"), QStringLiteral("Год:"), year))
        return {};
    QString month = QString::number(start.month());
    if (!dialogs.InputQuery(QStringLiteral("По какой месяц включительно"), QStringLiteral("Месяц"), month))
        return {};
    // Year and month appear here as typed; they are checked after the answer.
    const QString question = QStringLiteral("Показать 2НДФЛ \rтаб.№ ") + employee.tabNom + QLatin1Char(' ')
                             + employee.client + QLatin1Char('\r') + employee.clientFirm + QStringLiteral("\r за ")
                             + year + QStringLiteral(" год  по ") + month + QStringLiteral(" месяц (включительно)?");
    if (dialogs.MessageBox(QStringLiteral("Контрольное подтверждение"), question, ui::MessageKind::Confirmation,
                           {ui::Button::Yes, ui::Button::No}, ui::Button::No)
        != ui::Button::Yes)
        return {};
    // "3" becomes "03". The procedures below get this two-digit text, the query for the withheld
    // tax gets it as a number.
    const QString stopMonth = Ndfl2Month(month);
    bool yearOk = false;
    const int curYear = year.trimmed().toInt(&yearOk);
    if (stopMonth.isEmpty()) {
        dialogs.ErrorBox(kNdfl2MonthError);
        return {};
    }
    // Both bounds are accepted, so the year has four digits in the queries and in the file name.
    if (!yearOk || curYear < 1900 || curYear > 2999) {
        dialogs.ErrorBox(QStringLiteral("Ошибка! Неправильно задан год !!!"));
        return {};
    }
    if (!shell::DrugDataModule)
        return {};
    shell::HourglassOn();
    // The destructor takes the hourglass off on each way out, also when a query throws.
    struct Restore
    {
        ~Restore() { shell::HourglassOff(); }
    } restore;

    auto load = open(QStringLiteral("select * from OutFormRef where cdOutForm = :cdOutForm"),
                     {{QStringLiteral("cdOutForm"), 6}});
    // A missing form row and an empty template end in the same empty array, and so in the same
    // message.
    const QByteArray templ =
        load->IsEmpty() ? QByteArray() : load->FieldByName(QStringLiteral("OUTFORMTEMPLATE"))->AsBytes();
    if (templ.isEmpty()) {
        dialogs.ErrorBox(QStringLiteral("Нет шаблона формы 2 НДФЛ (выходная форма 6)"));
        return {};
    }
    sys::TXlsxTemplate sheet;
    QString why;
    if (!sheet.Load(templ, &why)) {
        // The old format is recognised by comparing the whole message, so the wording must stay
        // the same on both sides.
        dialogs.ErrorBox(why == sys::oldSpreadsheetTemplateText(QStringLiteral("формы"))
                             ? QStringLiteral("Шаблон формы 2 НДФЛ хранится в формате, который эта версия не "
                                              "читает (нужен .xlsx)")
                             : QStringLiteral("Шаблон формы 2 НДФЛ не читается: ") + why);
        return {};
    }

    Ndfl2Data data;
    data.today = QDate::currentDate();
    data.firmName = employee.clientFirm;
    data.name = employee.client;
    auto firm = open(QStringLiteral("select * from GET_CLIENT_INFO( :cdclientfirm, 0)"),
                     {{QStringLiteral("cdclientfirm"), employee.cdClientFirm}});
    data.firmInn = text(*firm, "INN");
    data.firmKpp = text(*firm, "KPP");
    data.firmOkato = text(*firm, "OKATO");
    auto person = open(QStringLiteral("select * from NALDECL_PASPORT( :cdclient)"),
                       {{QStringLiteral("cdclient"), employee.cdClient}});
    data.inn = text(*person, "INN");
    // Without a row or a date dateBorn stays empty. A stored 29221 becomes "01.01.1980".
    if (!person->IsEmpty() && !person->FieldByName(QStringLiteral("DATEBORN"))->IsNull())
        data.dateBorn = dayDate(person->FieldByName(QStringLiteral("DATEBORN"))->AsDateTime())
                            .toString(QStringLiteral("dd.MM.yyyy"));
    data.cdPsp = person->IsEmpty() ? 0 : person->FieldByName(QStringLiteral("CDPSP"))->AsInteger();
    data.pspSerial = text(*person, "PSPSERIAL");
    data.pspSerialChar = text(*person, "PSPSERIALCHAR");
    data.pspNum = text(*person, "PSPNUM");
    data.wrtIndex = text(*person, "WRTINDEX");
    data.wrtRegion = text(*person, "CDWRTREGION");
    data.wrtDistrict = text(*person, "WRTDISTRICT");
    data.wrtCity = text(*person, "WRTCITY");
    data.wrtExurb = text(*person, "WRTEXURB");
    data.wrtStreet = text(*person, "WRTSTREET");
    data.wrtHouse = text(*person, "WRTHOUSE");
    data.wrtBuilding = text(*person, "WRTBULDING");
    data.wrtFlat = text(*person, "WRTFLAT");
    // Shared by the income and deduction queries, so that both cover the same months. Year and
    // month are bound as text.
    const shell::Bindings yearArgs = {{QStringLiteral("cdclient"), employee.cdClient},
                                      {QStringLiteral("cdclientfirm"), employee.cdClientFirm},
                                      {QStringLiteral("curyear"), QString::number(curYear)},
                                      {QStringLiteral("stopmonth"), stopMonth}};
    auto incomes = open(
        QStringLiteral("select * from select_tax_incoms( :cdclient, :cdclientfirm, :curyear,  :stopmonth)"), yearArgs);
    for (; !incomes->Eof(); incomes->Next())
        data.incomes.push_back({incomes->FieldByName(QStringLiteral("NMONTH"))->AsInteger(),
                                incomes->FieldByName(QStringLiteral("CDTAXCODE"))->AsInteger(),
                                incomes->FieldByName(QStringLiteral("INCOMS_SUMMA"))->AsFloat(),
                                incomes->FieldByName(QStringLiteral("CODE_DEDUCT"))->AsInteger(),
                                incomes->FieldByName(QStringLiteral("DEDUCT_SUMMA"))->AsFloat()});
    auto deductions = open(
        QStringLiteral("select * from select_tax_deduct( :cdclient, :cdclientfirm, :curyear,  :stopmonth)"), yearArgs);
    for (; !deductions->Eof(); deductions->Next())
        data.deductions.push_back({deductions->FieldByName(QStringLiteral("CODE_DEDUCT"))->AsInteger(),
                                   deductions->FieldByName(QStringLiteral("DEDUCT_SUMMA"))->AsFloat()});
    // The tax withheld over the one-month periods of the year up to the month.
    QVariant withheld;
    // For 2024 and "03" the period start must lie between 01.01.2024 and 01.03.2024. A payment
    // counts when its firm is the chosen one or has it as parent in ClientRef.
    shell::SelectValue(QStringLiteral("select sum(P.SummaPay) from PayRoll P where P.cdKindOfPay = 215 and "
                                      "P.cdClient = :cdClient and P.OneMonth = 1 and P.DateStart between :Start "
                                      "and :Stop and (P.cdClientSelf = :Firm or exists (select 1 from ClientRef "
                                      "S where S.cdClient = P.cdClientSelf and S.cdClientParent = :Firm))"),
                       withheld,
                       {{QStringLiteral("cdClient"), employee.cdClient},
                        {QStringLiteral("Firm"), employee.cdClientFirm},
                        {QStringLiteral("Start"), QDate(curYear, 1, 1)},
                        {QStringLiteral("Stop"), QDate(curYear, stopMonth.toInt(), 1)}});
    // The sum over no rows is null and converts to 0, so no payments means nothing withheld.
    data.withheld = withheld.toDouble();

    const Ndfl2Result result = FillNdfl2(data);
    // An error ends here, before a folder or file is created; taxDiffers only leads to a warning
    // later.
    if (!result.error.isEmpty()) {
        dialogs.ErrorBox(result.error);
        return {};
    }
    for (const Ndfl2Cell &cell : result.cells) {
        if (cell.number)
            sheet.SetNumber(cell.row, cell.column, *cell.number);
        else
            sheet.SetText(cell.row, cell.column, cell.text);
    }
    const QByteArray bytes = sheet.Save(&why);
    const QString folder = Ndfl2Folder();
    // mkpath also succeeds for a folder that exists. It isn't tried when Save gave no bytes, and
    // then the message carries Save's reason instead of the folder.
    if (bytes.isEmpty() || !QDir().mkpath(folder)) {
        dialogs.ErrorBox(QStringLiteral("Справка 2 НДФЛ не записана: ") + (bytes.isEmpty() ? why : folder));
        return {};
    }
    // Also narrows a folder that was there already, which mkpath leaves as it is.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Client 17 and year 2024 give "2ndfl-17-2024-20240305-101500"; a second statement in the same
    // second gets "-1" from newFileName.
    const QString path =
        newFileName(folder, QStringLiteral("2ndfl-%1-%2-%3")
                                .arg(employee.cdClient)
                                .arg(curYear)
                                .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"))));
    QFile file(path);
    // Owner-only from the start: the file holds passport and INN data.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner)
        || file.write(bytes) != bytes.size() || !file.flush()) {
        file.remove();
        dialogs.ErrorBox(QStringLiteral("Файл ") + path + QStringLiteral(" не записан"));
        return {};
    }
    // Closed before the spreadsheet program is started, so that it finds a complete file that is
    // no longer held open.
    file.close();
    if (result.taxDiffers)
        dialogs.WarningBox(kNdfl2TaxWarning);
    // A failed start is only reported: the file is written, so its path is still returned.
    if (!sys::OpenSpreadsheet(path))
        dialogs.ErrorBox(QStringLiteral("Не удалось открыть файл ") + path);
    return path;
}

} // namespace payroll
