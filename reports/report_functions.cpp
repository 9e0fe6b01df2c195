/*
 * Gives report scripts a library of functions, with the C++ helpers behind them.
 * RegisterReportFunctions adds one TfrFuncLibEx; its names method lists what it offers and call
 * receives a position in that list, so the list and the switch must agree. A case reads the
 * arguments it needs and returns a QVariant, often through a helper that queries the database,
 * reads shell globals or works on text. SetReportRunContext can give one report its own dates and
 * firm, which then win over the shell's. FunctionDescriptions holds separate help texts that play
 * no part in calling.
 */
#include "reports/report_functions.h"

#include <map>

#include "controls/grid_export.h"
#include "controls/money_label.h"
#include "core/round_to_digits.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/report/dialog_page.h"
#include "platform/report/function_call.h"
#include "platform/report/report.h"
#include "platform/report/script_exp_list.h"
#include "platform/report/value.h"
#include "platform/report/variables.h"
#include "platform/rtl/date_parsing.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/number_format.h"
#include "reports/drill_down_targets.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "shell/services/wait_window.h"

#include <QApplication>
#include <QDialog>
#include <QLocale>
#include <QWidget>

#include <algorithm>

namespace reports {

namespace {

// The position of a name here is the index that TfrFuncLibEx::call switches on: SUMMAPROP is 0,
// GETDEF is 9, Ord is 56. A name put in the middle would move each later one onto its neighbour's
// case, so add new names at the end, together with a new case. The list is built on the first call
// and shared afterwards.
const QStringList &functionNames()
{
    static const QStringList names = {
        QStringLiteral("SUMMAPROP"),
        QStringLiteral("ABS"),
        QStringLiteral("DIFFLISTS"),
        QStringLiteral("NORMLIST"),
        QStringLiteral("ROUNDEXT"),
        QStringLiteral("CHR"),
        QStringLiteral("ShowWaitForm"),
        QStringLiteral("HideWaitForm"),
        QStringLiteral("CLOSEMODAL"),
        QStringLiteral("GETDEF"),
        QStringLiteral("UserName"),
        QStringLiteral("ServerDate"),
        QStringLiteral("ServerDateTime"),
        QStringLiteral("OnlyDate"),
        QStringLiteral("GetClientParent"),
        QStringLiteral("GetReportPersonName"),
        QStringLiteral("GetReportPersonDolg"),
        QStringLiteral("Num_Str"),
        QStringLiteral("FormatDateWinAPI"),
        QStringLiteral("StartDateGlb"),
        QStringLiteral("StopDateGlb"),
        QStringLiteral("cdClientSelfGlb"),
        QStringLiteral("ClientSelfGlb"),
        QStringLiteral("DBIniReadString"),
        QStringLiteral("DBIniReadInteger"),
        QStringLiteral("DBIniReadDouble"),
        QStringLiteral("DBIniReadBool"),
        QStringLiteral("AcdDocumGlb"),
        QStringLiteral("AcdMoveGlb"),
        QStringLiteral("AcdDocumListGlb"),
        QStringLiteral("GetFullClient"),
        QStringLiteral("ATryToExit"),
        QStringLiteral("AddScriptExpLine"),
        QStringLiteral("ClearScriptExp"),
        QStringLiteral("DisableDocChange"),
        QStringLiteral("cdAccountClientSelfGlb"),
        QStringLiteral("AcdMainGlb"),
        QStringLiteral("cdAccountClientGlb"),
        QStringLiteral("AReOpenDocument"),
        QStringLiteral("cdSignInvGlb"),
        QStringLiteral("ASQLListGlb"),
        QStringLiteral("ViewDocum"),
        QStringLiteral("SQLListFieldValueGlb"),
        QStringLiteral("SQLListParamValueGlb"),
        QStringLiteral("IfNotEmpty"),
        QStringLiteral("GetReportPersonNameDate"),
        QStringLiteral("GetReportPersonDolgDate"),
        QStringLiteral("cdReportGlb"),
        QStringLiteral("LoadEcon"),
        QStringLiteral("GetcdClientUser"),
        QStringLiteral("GetcdClientUserGroup"),
        QStringLiteral("LocateList"),
        QStringLiteral("SQLListGlbReopen"),
        QStringLiteral("cdClientSelfGroupGlb"),
        QStringLiteral("bin_and"),
        QStringLiteral("GetClient"),
        QStringLiteral("Ord"),
    };
    return names;
}

// The first row of a select on DURVABASE; empty when it returns none.
QVariantList selectRow(const QString &sql, const shell::Bindings &bindings)
{
    data::Query q;
    q.setDatabaseName(shell::kMainDatabase);
    q.setSQL(sql);
    shell::bindAll(q, bindings);
    q.Open();
    QVariantList row;
    // No row gives an empty list, which callers recognise by its size. A null field is still
    // added, so positions in the list match the column order of the select.
    if (!q.IsEmpty())
        for (int i = 0; i < q.FieldCount(); ++i)
            row << q.Fields(i)->Value();
    return row;
}

// The null test comes first because a typed null, such as a null integer, would otherwise turn
// into the text "0".
QString textOf(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}

// A missing row leaves the list empty, so the one size test covers both that and a column past the
// end. Either gives an empty string, the same as a null field, and callers cannot tell the three
// apart.
QString columnText(const QString &sql, const shell::Bindings &bindings, int column)
{
    const QVariantList row = selectRow(sql, bindings);
    return column < row.size() ? textOf(row[column]) : QString();
}

// Asks the database server for the time instead of this machine; RDB$DATABASE serves as a table
// with one row. The hours in ServerDateTimeStr depend on the column arriving with a time, because
// dateTimeOf turns a plain date into midnight.
QString serverNow(const QString &format)
{
    const QVariantList row = selectRow(QStringLiteral("select cast('NOW' as date) from RDB$DATABASE"), {});
    if (row.isEmpty() || row[0].isNull())
        return {};
    return dateTimeOf(row[0]).toString(format);
}

// A client with its parent's name; the parent may be missing (key 0, or a
// row that is gone), so it is joined outer.
QVariantList clientWithParent(int cdClient)
{
    // The callers read these columns by position: 0 is the parent's key, 1 the parent's name, 2
    // the client's own name. Keep the order when changing the select. An unknown client gives no
    // row, hence their test for fewer than three values.
    return selectRow(QStringLiteral("SELECT CR.cdClientParent, CRParent.Client, CR.Client FROM ClientRef CR "
                                    "LEFT JOIN ClientRef CRParent ON CRParent.cdClient = CR.cdClientParent "
                                    "WHERE CR.cdClient = :CDCLIENT"),
                     {{QStringLiteral("CDCLIENT"), cdClient}});
}

// Finds the column by name, since the callers select * from a procedure and its column order is
// not fixed here. No row, no such column and a null value all give an empty string. Only the first
// row is read.
QString personColumn(const QString &sql, const shell::Bindings &bindings, const QString &column)
{
    data::Query q;
    q.setDatabaseName(shell::kMainDatabase);
    q.setSQL(sql);
    shell::bindAll(q, bindings);
    q.Open();
    if (q.IsEmpty())
        return {};
    const data::Field *field = q.FindField(column);
    return field ? textOf(field->Value()) : QString();
}

// The date is bound as the text the report supplied, without being parsed here. The role is text
// too, unlike in personOf, which takes numeric report and role codes and no date.
QString personByDate(int cdFirm, const QString &reportRole, const QString &dateText, const QString &column)
{
    return personColumn(QStringLiteral("select * from ReportPerson_Date_Get (:CDFIRM, :REPORTROLE, :ONDATE)"),
                        {{QStringLiteral("CDFIRM"), cdFirm},
                         {QStringLiteral("REPORTROLE"), reportRole},
                         {QStringLiteral("ONDATE"), dateText}},
                        column);
}

QString personOf(int cdFirm, int cdReport, int cdRole, const QString &column)
{
    return personColumn(QStringLiteral("select * from ReportPerson_Get (:CDFIRM, :CDREPORT, :CDROLE)"),
                        {{QStringLiteral("CDFIRM"), cdFirm},
                         {QStringLiteral("CDREPORT"), cdReport},
                         {QStringLiteral("CDROLE"), cdRole}},
                        column);
}

int intArg(const report::FunctionCall &call, int index)
{
    return int(report::toInteger(call.arg(index)));
}

QString textArg(const report::FunctionCall &call, int index)
{
    return report::toText(call.arg(index));
}

// The report's own variable hides a global one of the same name. Without a report only the globals
// are searched. On false the caller must not rely on value.
bool lookupVariable(const report::Report *report, const QString &name, QVariant &value)
{
    if (report && report->variables().lookup(name, value))
        return true;
    return report::globalVariables().lookup(name, value);
}

// Folds a missing variable and an empty one into the report's null value, so callers have a single
// case to test. GETDEF calls lookupVariable directly because it needs to tell the two apart.
QVariant variableOrNull(const report::Report *report, const QString &name)
{
    QVariant value;
    if (!lookupVariable(report, name, value) || report::isEmpty(value))
        return report::nullValue();
    return value;
}

// The window a report was started from, by the component name the run put
// into "SQLListNameGlb", and its list query "ListQ".
struct SourceWindow
{
    QWidget *window = nullptr;
    QObject *list = nullptr;
};

// Both pointers stay null when the variable is missing or blank or no window matches, and list can
// be null even when window is set. Callers therefore test list, through a cast to the class they
// need. The pointers are not owned and are looked up afresh on each call, so do not keep them.
SourceWindow sourceWindow(const report::Report *report)
{
    SourceWindow source;
    const QString name = report::toText(variableOrNull(report, QStringLiteral("SQLListNameGlb"))).trimmed();
    if (name.isEmpty())
        return source;
    // Only top-level windows are searched, without regard to case, and the first match wins. The
    // name "ListQ" below, by contrast, must match exactly.
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->objectName().compare(name, Qt::CaseInsensitive) == 0) {
            source.window = widget;
            break;
        }
    if (source.window)
        source.list = source.window->findChild<QObject *>(QStringLiteral("ListQ"));
    return source;
}

// Sets the result code on the report's current dialog or, when there is none, on the first dialog
// page that has a window. Without a report or any such window it does nothing.
void closeModal(report::Report *report, int result)
{
    if (!report)
        return;
    QDialog *dialog = report->currentDialog();
    if (!dialog)
        for (const auto &page : report->dialogs())
            if ((dialog = page->window()))
                break;
    if (dialog)
        dialog->setResult(result);
}

// Joins the two texts only when neither is blank: "No. " and "15" give "No. 15", but "No. " and an
// empty value give null, so a label does not appear without its value. Each argument is fetched
// once and kept, as fetching it is what evaluates it.
QVariant ifNotEmpty(const report::FunctionCall &call)
{
    const QVariant a = call.arg(0);
    const QVariant b = call.arg(1);
    if (report::isBlank(a) || report::isBlank(b))
        return report::nullValue();
    return report::toText(a) + report::toText(b);
}

} // namespace

// The label serves as a converter from a number to words. It is created once with the library and
// reused by each SUMMAPROP call.
TfrFuncLibEx::TfrFuncLibEx()
    : m_moneyLabel(std::make_unique<controls::TMoneyLabel>())
{}

TfrFuncLibEx::~TfrFuncLibEx() = default;

QStringList TfrFuncLibEx::names() const
{
    return functionNames();
}

namespace {

// Keyed by the report's address, without owning the report. An entry has to be removed before its
// report is destroyed, or a later report at the same address would pick up the old dates and firm.
// No lock guards the map, so set and read it from one thread.
std::map<const report::Report *, views::TReportContext> &runContexts()
{
    static std::map<const report::Report *, views::TReportContext> contexts;
    return contexts;
}

} // namespace

// Stores a copy of the context, replacing an earlier one for the same report; an empty optional
// removes the entry. Call it with a context before the run and with an empty one after it. A null
// report is ignored, so null never becomes a key.
void SetReportRunContext(const report::Report *report, const std::optional<views::TReportContext> &context)
{
    if (!report)
        return;
    if (context)
        runContexts()[report] = *context;
    else
        runContexts().erase(report);
}

// The pointer leads into the map. It survives the adding or removing of other reports, but dies
// when this report's own entry is erased, and a new SetReportRunContext changes the values behind
// it. A null result means that the report has no context of its own.
const views::TReportContext *ReportRunContext(const report::Report *report)
{
    const auto it = runContexts().find(report);
    return it == runContexts().end() ? nullptr : &it->second;
}

// Runs the function at the given position in functionNames. Arguments are evaluated when a case
// asks for them, so a case that skips an argument also skips its side effects and cost. Functions
// with nothing to return, and an index without a case, give the report's null value.
QVariant TfrFuncLibEx::call(int index, const report::FunctionCall &call, report::Report *report)
{
    const QVariant null = report::nullValue();
    switch (index) {
    case 0: { // SUMMAPROP
        const double amount = report::toNumber(call.arg(0));
        // The label is shared by all calls, so the units are set each time; otherwise those of an
        // earlier call could remain.
        controls::SetMoneyLabelUnits(*m_moneyLabel, call.argText(1));
        m_moneyLabel->SetMoneyNum(rtl::floatToStr(amount));
        return m_moneyLabel->text();
    }
    case 1:
        return std::abs(report::toNumber(call.arg(0)));
    case 2:
        return DiffListsText(textArg(call, 0), textArg(call, 1));
    case 3:
        return NormListText(textArg(call, 0));
    case 4:
        return core::RoundToDigits(report::toNumber(call.arg(0)), intArg(call, 1));
    case 5:
        // Only the low byte counts, so 65 and 321 (256 + 65) both give "A". The result is a
        // Unicode character, which means that 128 to 255 yield Latin-1 characters and not those of
        // a Cyrillic code page.
        return QString(QChar(ushort(intArg(call, 0) & 0xFF)));
    case 6:
        shell::ShowWait(textArg(call, 0));
        return null;
    case 7:
        shell::HideWait();
        return null;
    case 8:
        closeModal(report, intArg(call, 0));
        return null;
    case 9: { // GETDEF: the default is evaluated only when it is needed
        QVariant value;
        // Only a failed lookup leads to the default. A variable that exists but is empty is
        // returned as it stands.
        if (lookupVariable(report, textArg(call, 0), value))
            return value;
        return call.arg(1);
    }
    case 10:
        return CurrentUserFullName();
    case 11:
        return ServerDateStr();
    case 12:
        return ServerDateTimeStr();
    case 13:
        return OnlyDateText(textArg(call, 0));
    case 14:
        return GetClientParentName(intArg(call, 0));
    case 15:
        return ReportPersonName(intArg(call, 0), intArg(call, 1), intArg(call, 2));
    case 16:
        return ReportPersonDolg(intArg(call, 0), intArg(call, 1), intArg(call, 2));
    case 17:
        return NumStrPoint(textArg(call, 0));
    case 18: {
        // The argument may be a date value or already a number of days; both are brought to days,
        // the form FormatDateWinAPIText takes.
        const QVariant date = call.arg(0);
        const double days =
            report::isDateTime(date) ? report::dateTimeToDays(date.toDateTime()) : report::toNumber(date);
        return FormatDateWinAPIText(intArg(call, 1), textArg(call, 2), days);
    }
    // This case and the next three look for the report's own context first and use the shell's
    // values only when there is none. A context counts as a whole: an empty date in it is returned
    // and not replaced by the shell's. With neither source the dates are empty and the firm code
    // is 0.
    case 19:
        if (const views::TReportContext *own = ReportRunContext(report))
            return own->StartDate;
        return shell::StoreVars ? shell::StoreVars->StartDate() : QString();
    case 20:
        if (const views::TReportContext *own = ReportRunContext(report))
            return own->StopDate;
        return shell::StoreVars ? shell::StoreVars->StopDate() : QString();
    case 21:
        if (const views::TReportContext *own = ReportRunContext(report))
            return own->cdClientSelf;
        return shell::StoreVars ? shell::StoreVars->cdClientSelf() : 0;
    case 22:
        // The context holds only the firm's code, so its short name (kind 0) is queried on each
        // call.
        if (const views::TReportContext *own = ReportRunContext(report))
            return GetClientNameByKind(own->cdClientSelf, 0);
        return shell::ClientSelfGlb;
    case 23:
        return shell::CreateDBIni().ReadString(textArg(call, 0), textArg(call, 1), textArg(call, 2));
    case 24:
        return shell::CreateDBIni().ReadInteger(textArg(call, 0), textArg(call, 1), intArg(call, 2));
    case 25:
        return shell::CreateDBIni().ReadFloat(textArg(call, 0), textArg(call, 1), report::toNumber(call.arg(2)));
    case 26:
        return shell::CreateDBIni().ReadBool(textArg(call, 0), textArg(call, 1), report::toBool(call.arg(2)));
    case 27:
    case 28:
    case 29:
    case 36:
        return 0;
    case 30:
        return GetFullClientName(intArg(call, 0));
    case 31:
        return false;
    case 32:
        report::AddScriptExpLine(textArg(call, 0));
        return null;
    case 33:
        report::ClearScriptExp();
        return null;
    case 34:
        // Set among the global variables and not in the report, so it outlives the run; nothing in
        // these functions clears it.
        report::globalVariables().set(QStringLiteral("DisableDocChange"), true);
        return null;
    case 35:
        return shell::cdAccountClientSelfGlb.toQVariant();
    case 37:
        return shell::cdAccountClientGlb.toQVariant();
    case 38:
        return null;
    case 39:
        return shell::cdSignInvGlb;
    case 40:
        return QString();
    case 41:
        // The window is opened by a target registered under this name, and the parameter names are
        // the contract with it. Its result goes back to the report unchanged, unlike LOADECON
        // below, where an invalid result becomes 0.
        return DrillDownTargets::instance().Open(QStringLiteral("VIEWDOCUM"),
                                                 {{QStringLiteral("cdDocum"), intArg(call, 0)},
                                                  {QStringLiteral("DocType"), intArg(call, 1)},
                                                  {QStringLiteral("Mode"), intArg(call, 2)}});
    case 42: { // SQLListFieldValueGlb
        const SourceWindow source = sourceWindow(report);
        // A field can be read from any DataSet, while parameters, in the next case, need a Query.
        // The cast gives null for a null list as well, so one test covers a missing window, a
        // missing list and a list of another class.
        auto *set = qobject_cast<data::DataSet *>(source.list);
        if (!set)
            return null;
        const data::Field *field = set->FindField(textArg(call, 0));
        if (!field || field->IsNull())
            return null;
        return field->Value();
    }
    case 43: { // SQLListParamValueGlb
        const SourceWindow source = sourceWindow(report);
        auto *query = qobject_cast<data::Query *>(source.list);
        if (!query)
            return null;
        const QVariant value = query->ParamByName(textArg(call, 0)).Value();
        // An invalid QVariant is exchanged for the report's own null value, which is what the
        // other cases return for "nothing".
        return value.isValid() ? value : null;
    }
    case 44:
        return ifNotEmpty(call);
    case 45:
        return ReportPersonNameDate(intArg(call, 0), textArg(call, 1), textArg(call, 2));
    case 46:
        return ReportPersonDolgDate(intArg(call, 0), textArg(call, 1), textArg(call, 2));
    case 47:
        return shell::cdReportGlb;
    case 48: {
        const QVariant result = DrillDownTargets::instance().Open(QStringLiteral("LOADECON"),
                                                                  {{QStringLiteral("cdDocum"), intArg(call, 0)},
                                                                   {QStringLiteral("cdClientSelf"), intArg(call, 1)},
                                                                   {QStringLiteral("DateText"), textArg(call, 2)}});
        return result.isValid() ? result.toInt() : 0;
    }
    case 49:
        return shell::cdClientUserGlb;
    case 50:
        return shell::cdClientUserGroupGlb;
    case 51:
        shell::NotifyViewForms(intArg(call, 0), intArg(call, 1));
        return QString();
    case 52: { // SQLListGlbReopen
        const SourceWindow source = sourceWindow(report);
        auto *query = qobject_cast<data::Query *>(source.list);
        if (!query)
            return null;
        // The query is closed first so that the new parameter values take effect when it opens
        // again. The row the user stood on is not saved here.
        query->Close();
        for (int i = 0; i < query->params().Count(); ++i) {
            data::Param &param = query->params()[i];
            // Each parameter takes the variable of its own name, from the report first and then
            // from the globals. A missing or empty variable clears the parameter instead of
            // leaving its former value, so the report must set all that the query needs.
            const QVariant value = variableOrNull(report, param.Name());
            param.setValue(report::isNull(value) ? QVariant() : value);
        }
        query->Open();
        // A blank caption leaves the title alone. source.window needs no test, because the list
        // was found through it.
        const QVariant caption = variableOrNull(report, QStringLiteral("FormCaption"));
        if (!report::isBlank(caption))
            source.window->setWindowTitle(report::toText(caption).trimmed());
        return null;
    }
    case 53:
        return shell::StoreVars ? shell::StoreVars->cdClientGroup() : 0;
    case 54:
        // Bitwise AND, usable to test flags: 6 and 3 give 2, while 4 and 3 give 0.
        return qint64(report::toInteger(call.arg(0)) & report::toInteger(call.arg(1)));
    case 55:
        return GetClientNameByKind(intArg(call, 0), intArg(call, 1));
    case 56:
        return report::toBool(call.arg(0)) ? 1 : 0;
    default:
        return null;
    }
}

// Repeated calls do nothing, so the library is not added twice. The flag is a plain static, so
// make the first call from one thread.
void RegisterReportFunctions()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    report::FunctionLibraries::add(std::make_shared<TfrFuncLibEx>());
}

// Accepts the three forms a date may arrive in: a date with time, a date alone, which becomes
// midnight, and a number of days. An untyped null would reach the last branch as day 0, so
// serverNow tests for null beforehand.
QDateTime dateTimeOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.typeId() == QMetaType::QDate)
        return QDateTime(value.toDate(), QTime());
    return rtl::fromDateTime(value.toDouble());
}

QString ServerDateStr()
{
    return serverNow(QStringLiteral("dd.MM.yyyy"));
}

QString ServerDateTimeStr()
{
    return serverNow(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

QString CurrentUserFullName()
{
    return shell::UserFIOGlb;
}

QString OnlyDateText(const QString &Text)
{
    // The time, when there is one, follows the date after a blank.
    const QString trimmed = Text.trimmed();
    // For "dd.MM.yyyy hh:mm" the blank is at index 10 and left(10) keeps the date. Trimming has to
    // come first: a leading blank would be found at 0 and leave nothing to parse.
    const int blank = trimmed.indexOf(QLatin1Char(' '));
    const double days = rtl::strToDate(blank < 0 ? trimmed : trimmed.left(blank));
    return rtl::dateOf(days).toString(QStringLiteral("dd.MM.yyyy"));
}

// Kind 0 picks the short name, 2 the long one, and any other value the ordinary one. A column
// cannot be a bound parameter, so it is put into the SQL text; it must stay one of these literals,
// while the client code is bound. An unknown client gives an empty string.
QString GetClientNameByKind(int cdClient, int Kind)
{
    const QString column = Kind == 0   ? QStringLiteral("ClientShort")
                           : Kind == 2 ? QStringLiteral("ClientLong")
                                       : QStringLiteral("Client");
    return columnText(QStringLiteral("SELECT %1 FROM Get_Client_Info_Cash (:CDCLIENT)").arg(column),
                      {{QStringLiteral("CDCLIENT"), cdClient}}, 0);
}

// Falls back to the client's own name when the parent key is 0 or null, or when the key points to
// a row that is gone. With key 12 and no such client, for example, the join leaves row[1] null and
// row[2] is returned. An unknown client gives an empty string.
QString GetClientParentName(int cdClient)
{
    const QVariantList row = clientWithParent(cdClient);
    if (row.size() < 3)
        return {};
    if (row[0].toInt() != 0 && !row[1].isNull())
        return textOf(row[1]);
    return textOf(row[2]);
}

// Gives "Parent (Client)", or just the client's name under the same conditions as in
// GetClientParentName. Keep the two tests alike, or the functions will disagree about who has a
// parent.
QString GetFullClientName(int cdClient)
{
    const QVariantList row = clientWithParent(cdClient);
    if (row.size() < 3)
        return {};
    if (row[0].toInt() != 0 && !row[1].isNull())
        return textOf(row[1]) + QStringLiteral(" (") + textOf(row[2]) + QLatin1Char(')');
    return textOf(row[2]);
}

QString GetClientGroupName(int cdClientGroup)
{
    return columnText(QStringLiteral("select ClientGroup from ClientGroupRef where cdClientGroup = :CD"),
                      {{QStringLiteral("CD"), cdClientGroup}}, 0);
}

// This and ReportPersonDolg run the same procedure and differ only in the column they take, so
// asking for both name and post costs two queries.
QString ReportPersonName(int cdFirm, int cdReport, int cdRole)
{
    return personOf(cdFirm, cdReport, cdRole, QStringLiteral("CLIENT"));
}

QString ReportPersonDolg(int cdFirm, int cdReport, int cdRole)
{
    return personOf(cdFirm, cdReport, cdRole, QStringLiteral("DOLGNOST"));
}

QString ReportPersonNameDate(int cdFirm, const QString &ReportRole, const QString &DateText)
{
    return personByDate(cdFirm, ReportRole, DateText, QStringLiteral("CLIENT"));
}

QString ReportPersonDolgDate(int cdFirm, const QString &ReportRole, const QString &DateText)
{
    return personByDate(cdFirm, ReportRole, DateText, QStringLiteral("DOLGNOST"));
}

// Only the first comma is replaced: "1,5" becomes "1.5", but "1,234,5" becomes "1.234,5". Text
// without a comma comes back as it was, and nothing checks that it is a number.
QString NumStrPoint(const QString &Text)
{
    const int comma = Text.indexOf(QLatin1Char(','));
    if (comma < 0)
        return Text;
    return Text.left(comma) + QLatin1Char('.') + Text.mid(comma + 1);
}

// Modes 1 and 2 use the system locale's short and long forms and ignore Format. Any other mode
// uses Format, written in Qt's pattern letters, with month and day names in the system language.
// Only the date part is kept, so a time within Date does not show.
QString FormatDateWinAPIText(int Mode, const QString &Format, double Date)
{
    const QDate date = rtl::dateOf(Date);
    const QLocale locale = QLocale::system();
    if (Mode == 1)
        return locale.toString(date, QLocale::ShortFormat);
    if (Mode == 2)
        return locale.toString(date, QLocale::LongFormat);
    return locale.toString(date, Format);
}

// Blanks are removed everywhere, also inside an item: "a b, c" gives "ab" and "c". Empty items are
// kept, and an empty text gives a list with one empty item, not an empty list; callers have to
// allow for that.
QStringList SplitListText(const QString &List)
{
    QString text = List;
    text.remove(QLatin1Char(' '));
    return text.split(QLatin1Char(','));
}

namespace {

// Compares upper-case copies by the locale's rules and leaves the items themselves unchanged. The
// sort is stable, so items that differ only in case keep their order from the input.
void sortWithoutCase(QStringList &items)
{
    std::stable_sort(items.begin(), items.end(), [](const QString &a, const QString &b) {
        return QString::localeAwareCompare(a.toUpper(), b.toUpper()) < 0;
    });
}

} // namespace

// Returns the items of the first list that the second lacks, ignoring case and in sorted order:
// "c,a,B" without "b" gives "a,c". Items repeated in the first list stay repeated, as duplicates
// are removed only by NormListText.
QString DiffListsText(const QString &List1, const QString &List2)
{
    QStringList first = SplitListText(List1);
    QStringList second = SplitListText(List2);
    sortWithoutCase(first);
    sortWithoutCase(second);
    QStringList result;
    for (const QString &item : first)
        if (!second.contains(item, Qt::CaseInsensitive))
            result << item;
    return result.join(QLatin1Char(','));
}

// Sorts the list, then drops repeats and empty items. "b, a,,b" splits into b, a, an empty item
// and b; sorted, the empty one comes first, and the result is "a,b".
QString NormListText(const QString &List)
{
    if (List.isEmpty())
        return {};
    QStringList items = SplitListText(List);
    sortWithoutCase(items);
    QStringList kept;
    // Only neighbours are compared, so the sort must come first to bring equal items together. The
    // comparison minds case, unlike the sort, so "a" and "A" both stay.
    for (int i = 0; i < items.size(); ++i)
        if (i == 0 || items[i] != items[i - 1])
            kept << items[i];
    kept.removeAll(QString());
    return kept.join(QLatin1Char(','));
}

} // namespace reports

namespace reports {

// Help entries with a name, a category and a text that gives the call form, a slash and then the
// explanation. The order here is free, since call goes by functionNames alone. A new function
// therefore needs three additions: its name at the end of that list, its case, and an entry here.
// The list is built once, on first use, and returned by reference.
const QList<FunctionDescription> &FunctionDescriptions()
{
    static const QList<FunctionDescription> list = [] {
        const QString zir = QStringLiteral("Функции ЗИР");
        // Fills in the common category. fromUtf8 is needed because the texts are plain char
        // literals with Cyrillic letters in them.
        const auto d = [&](const char *name, const char *text) {
            return FunctionDescription{QString::fromUtf8(name), zir, QString::fromUtf8(text)};
        };
        QList<FunctionDescription> l;
        l << d("SummaProp", "SummaProp(<Число>)/Возвращает сумму прописью")
          << d("Abs", "Abs(<Число>)/Возвращает абсолютное значение числа.")
          << d("DiffLists",
               "DiffLists(<Строка>,<Строка>)/В аргументах функции записан списки эл-тов, раздел. пробелами. Возвращает "
               "строку-список из эл-тов, которые есть в первом списке, но отсутствуют во втором")
          << d("NormList", "NormList(<Строка>)/Возвращает список без повторов, упорядоченный по алфавиту.")
          << d("RoundExt", "RoundExt(<Число>,<Число>)/Округляет число до указанного количества знаков после запятой.")
          << d("Chr", "Chr(<Код символа>)/Возвращает символ с указанным кодом.")
          << d("ShowWaitForm", "ShowWaitForm(<Сообщение>)/Показывает окно ожидания с сообщением.")
          << d("HideWaitForm", "HideWaitForm()/Закрывает окно ожидания.")
          << d("CloseModal", "CloseModal(<Результат>)/Закрывает диалоговую страницу отчёта с указанным результатом.")
          << d("GetDef",
               "GetDef(<Имя переменной>,<Значение по умолчанию>)/Если существует глобальная переменная с именем <Имя "
               "переменной>, то возвращается ее значение.В противном случае возвращается <Значение по умолчанию>.")
          << d("UserName", "UserName()/Возвращает полное имя текущего пользователя.")
          << d("ServerDate", "ServerDate()/Возвращает текущую дату сервера.")
          << d("ServerDateTime", "ServerDateTime()/Возвращает текущие дату и время сервера.")
          << d("OnlyDate", "OnlyDate(<Строка с датой и временем>)/Возвращает дату без времени.")
          << d("GetClientParent",
               "GetClientParent(<Код клиента>, <Клиент>)/Возвращает наименование родителя клиента, а без родителя - "
               "наименование самого клиента.")
          << d("GetClient",
               "GetClient(<Код клиента>, <Тип наименования>)/Возвращает краткое (0), полное (2) или обычное "
               "наименование клиента.")
          << d("Ord", "Ord(<Значение типа Boolean>)/")
          << d("GetReportPersonName", "GetReportPersonName(<Код фирмы>, <Код отчета>, <Код роли>)/Возвращает имя "
                                      "ответственного лица в отчете.")
          << d("GetReportPersonDolg",
               "GetReportPersonDolg(<Код фирмы>, <Код отчета>, <Код роли>)/Возвращает должность ответственного лица в "
               "отчете.")
          << d("Num_Str", "Num_Str(<Строчка с вещественным числом>)/Заменяет первую запятую в числе на точку.")
          << d("FormatDateWinAPI", "FormatDateWinAPI(<Дата>, <Режим>, <Формат>)/Возвращает строку с датой в формате "
                                   "<Формат>. <Режим> = 1 - "
                                   "короткий формат даты, 2 - длинный, иначе по <Формат>у.")
          << d("StartDateGlb", "StartDateGlb()/Возвращает дату начала рабочего периода.")
          << d("StopDateGlb", "StopDateGlb()/Возвращает дату окончания рабочего периода.")
          << d("cdClientSelfGlb", "cdClientSelfGlb()/Возвращает код текущей фирмы или подразделения.")
          << d("ClientSelfGlb", "ClientSelfGlb()/Возвращает наименование текущей фирмы.")
          << d("DBIniReadString",
               "DBIniReadString(<Имя ветки>,<Имя настройки>,<Значение по умолчанию>)/Возвращает строковую настройку из "
               "базы данных.")
          << d("DBIniReadInteger", "DBIniReadInteger(<Имя ветки>,<Имя настройки>,<Значение по умолчанию>)/Возвращает "
                                   "целую настройку из базы "
                                   "данных.")
          << d("DBIniReadDouble",
               "DBIniReadDouble(<Имя ветки>,<Имя настройки>,<Значение по умолчанию>)/Возвращает вещественную настройку "
               "из базы данных.")
          << d("DBIniReadBool",
               "DBIniReadBool(<Имя ветки>,<Имя настройки>,<Значение по умолчанию>)/Возвращает логическую настройку из "
               "базы данных.");
        // Written out in full because it belongs to another category than the one d supplies.
        l << FunctionDescription{QStringLiteral("SkladCard"), QStringLiteral("Расшифровки"),
                                 QStringLiteral("SkladCard/Складская карточка.")};
        l << d("cdDocumGlb", "cdDocumGlb()/Возвращает код текущего документа окна, из которого запущен отчёт.")
          << d("cdMoveGlb", "cdMoveGlb()/Возвращает код текущей строки документа окна, из которого запущен отчёт.")
          << d("cdDocumListGlb", "cdDocumListGlb()/Возвращает код списка документов окна, из которого запущен отчёт.")
          << d("GetFullClient",
               "GetFullClient(<код клиента>)/Возвращает наименование родителя и в скобках наименование клиента.")
          << d("TryToExit",
               "TryToExit()/Инициирует диалог сохранения изменений в карточке документа. Возвращает False, если нажали "
               "отмену.")
          << d("AddScriptExpLine", "AddScriptExpLine(<строка>)/Добавляет строку в список экспорта.")
          << d("ClearScriptExp", "ClearScriptExp()/Очищает список экспорта.")
          << d("DisableDocChange",
               "DisableDocChange()/Установить запрет на изменение текущего документа после его печати.")
          << d("cdAccountClientSelfGlb", "cdAccountClientSelfGlb()/Возвращает код расчётного счёта текущей фирмы.")
          << d("cdMainGlb", "cdMainGlb()/Возвращает код текущего товара окна, из которого запущен отчёт.")
          << d("cdAccountClientGlb", "cdAccountClientGlb()/Возвращает код расчётного счёта клиента.")
          << d("ReOpenDocument", "ReOpenDocument()/Обновляет данные окна, из которого запущен отчёт.")
          << d("cdSignInvGlb", "cdSignInvGlb()/Возвращает выбранный вид основных средств.")
          << d("SQLListGlb", "SQLListGlb()/Возвращает текст запроса списка окна, из которого запущен отчёт.")
          << d("ViewDocum",
               "ViewDocum(<Код док.>, <Код типа док.>, <Нов. карточка>)/Показывает документ. Возвращает код док. при "
               "сохранении")
          << d("SQLListFieldValueGlb", "SQLListFieldValueGlb(<Имя поля>)/Возвращает значение поля текущей строки "
                                       "списка окна, из которого запущен "
                                       "отчёт.")
          << d("SQLListParamValueGlb",
               "SQLListParamValueGlb(<Имя параметра>)/Возвращает значение параметра запроса списка окна, из которого "
               "запущен отчёт.")
          << d("IfNotEmpty",
               "IfNotEmpty(<строка1>, <строка2>)/Возвращает соединение строк, если обе не пусты, иначе Null.")
          << d("GetReportPersonNameDate",
               "GetReportPersonNameDate(<Код фирмы>, <Код отчета-Код роли>, <Дата "
               "отчета>)/GetReportPersonNameDate(<Код "
               "фирмы>, <Код отчета-Код роли>, <Дата отчета>) \nВозвращает имя ответственного лица в отчете на дату "
               "отчета.")
          << d("GetReportPersonDolgDate", "GetReportPersonDolgDate(<Код фирмы>, <Код отчета-Код роли>, <Дата "
                                          "отчета>)/GetReportPersonDolgDate(<Код "
                                          "фирмы>, <Код отчета-Код роли>, <Дата отчета>) \nВозвращает должность "
                                          "ответственного лица в отчете на дату "
                                          "отчета.")
          << d("cdReportGlb", "cdReportGlb()/Возвращает код выполняемого отчёта.")
          << d("LoadEcon", "LoadEcon(<Код док.>, <Код п/р>, <Дата>)/Загрузка проводок по затратам для АА")
          << d("GetcdClientUser", "GetcdClientUser()/Возвращает код текущего пользователя.")
          << d("GetcdClientUserGroup", "GetcdClientUserGroup()/Возвращает код группы текущего пользователя.")
          << d("LocateList",
               "LocateList(<Код док.>, <Код строки>)/Устанавливает списки открытых окон на строку документа.")
          << d("SQLListGlbReopen",
               "SQLListGlbReopen()/Переоткрывает список окна, из которого запущен отчёт, с параметрами из переменных "
               "отчёта.")
          << d("cdClientSelfGroupGlb", "cdClientSelfGroupGlb()/Возвращает код текущей группы клиентов.")
          << d("bin_and", "bin_and(Int1, Int2)/Бинарное объединение");
        return l;
    }();
    return list;
}

} // namespace reports
