/*
 * Serves one report run by answering the functions its scripts call, reacting to its print and
 * band events, and opening cards, lists or other reports when a printed object is clicked. The
 * window's keys and callbacks are taken first through SetGlbRec or TakeContext, then attach hooks
 * each report's events to the handlers here. Most handlers work from that shared context and from
 * report variables, looked up in the report first and then among the engine's globals. Signatories
 * links two handlers: OnBeginBand fills it when the summary band starts, and OnUserFunction reads
 * it by the same role and part indexes.
 */
#include "reports/rep_dm.h"

#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/report/band.h"
#include "platform/report/component.h"
#include "platform/report/error.h"
#include "platform/report/function_call.h"
#include "platform/report/module.h"
#include "platform/report/param_memo.h"
#include "platform/report/preview_window.h"
#include "platform/report/query_component.h"
#include "platform/report/report.h"
#include "platform/report/text_template.h"
#include "platform/report/value.h"
#include "platform/report/variables.h"
#include "reports/drill_down_targets.h"
#include "reports/report_functions.h"
#include "reports/set_pf_signs.h"
#include "shell/containers/variant_map.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/glb_rec.h"

#include <QDateTime>
#include <QLoggingCategory>

// Used when a drill-down refuses a statement, so these warnings can be filtered by this category
// name.
Q_LOGGING_CATEGORY(lcRepDM, "erp.reports.repdm")

namespace reports {

// The row order is part of the contract. The row index is also the first index of Signatories and
// of the prefixes table in OnUserFunction, so a row moved here alone would print one role's
// signature under another.
const std::array<SignatoryRole, 6> &signatoryRoles()
{
    static const std::array<SignatoryRole, 6> roles = {{
        {"DirectorDolg", "DirectorName", "DirectorOrd"},
        {"BookKeepDolg", "BookKeepName", "BookKeepOrd"},
        {"AllowDolg", "AllowName", "AllowOrd"},
        {"GaveOutDolg", "GaveOutName", "GaveOutOrd"},
        {"PutDolg", "PutName", "PutOrd"},
        {"GetDolg", "GetName", "GetOrd"},
    }};
    return roles;
}

namespace {

// A line Name=Value split at its first "=".
QPair<QString, QString> splitLine(const QString &line)
{
    // Only the first "=" separates, so a value may contain more of them: "SQL=select a where b=1"
    // gives the name "SQL" and the value "select a where b=1". A line without "=" becomes a name
    // with an empty value.
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return {line, QString()};
    return {line.left(eq), line.mid(eq + 1)};
}

// Keeps the order of the lines and any repeated names. Names are not trimmed here.
DrillDownParams paramsOf(const QStringList &lines)
{
    DrillDownParams params;
    for (const QString &line : lines) {
        const auto [name, value] = splitLine(line);
        params.append({name, value});
    }
    return params;
}

// A report variable as an integer; missing or no number counts as 0.
int variableInt(const report::Report &report, const QString &name)
{
    QVariant value;
    // The report's own variable hides a global one of the same name, as in variableValue below.
    if (!report.variables().lookup(name, value) && !report::globalVariables().lookup(name, value))
        return 0;
    bool ok = false;
    // Goes through text so that numbers typed with a decimal comma count too: "3,7" becomes "3.7",
    // parses as 3.7 and is cut to 3 by the cast below, not rounded.
    const double number = report::toText(value).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    // Booleans are decided by type, since their text need not parse as a number.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    return ok ? int(number) : 0;
}

// The result stays an invalid QVariant when neither the report nor the globals know the name.
QVariant variableValue(const report::Report &report, const QString &name)
{
    QVariant value;
    if (!report.variables().lookup(name, value))
        report::globalVariables().lookup(name, value);
    return value;
}

// Gives dates as text with the day first, so 5 March 2024 becomes "05.03.2024". A value that is
// not a date passes through as its plain text, which lets a report keep the period in a string
// variable.
QString variableDate(const report::Report &report, const QString &name)
{
    const QVariant value = variableValue(report, name);
    if (report::isDateTime(value))
        return value.toDateTime().toString(QStringLiteral("dd.MM.yyyy"));
    return report::toText(value);
}

// SETPROPERTY: the text converted to the kind of the property's value.
void setComponentProperty(report::Component &component, const QString &property, const QString &text)
{
    // The statement of a query and the lines of a string holder are reached through their own
    // accessors, so both are handled before the general property lookup.
    if (auto *query = dynamic_cast<report::QueryComponent *>(&component);
        query && property.compare(QStringLiteral("SQL"), Qt::CaseInsensitive) == 0) {
        query->setSql(text);
        return;
    }
    if (component.kind() == report::ComponentKind::StringHolder
        && (property.compare(QStringLiteral("Strings"), Qt::CaseInsensitive) == 0
            || property.compare(QStringLiteral("Lines"), Qt::CaseInsensitive) == 0)) {
        // The whole text replaces the old lines, one line for each "\n"-separated piece.
        component.lines() = text.split(QLatin1Char('\n'));
        return;
    }
    // Only a property the component already has can be set; an unknown name is ignored, not added.
    // The type of its current value then picks the conversion, so a script passing text does not
    // change the property's type.
    QVariant current;
    if (!component.properties().lookup(property, current))
        return;
    switch (current.typeId()) {
    case QMetaType::Bool:
        // Booleans are set by the value's name.
        if (text.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
            component.properties().set(property, true);
        else if (text.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0)
            component.properties().set(property, false);
        // Text other than True or False, such as "1", leaves the property as it was.
        return;
    case QMetaType::Int:
    case QMetaType::LongLong:
        component.properties().set(property, report::toInteger(text));
        return;
    case QMetaType::Double:
        component.properties().set(property, report::toNumber(text));
        return;
    case QMetaType::QString:
        component.properties().set(property, text);
        return;
    case QMetaType::QStringList:
        component.properties().set(property, text.split(QLatin1Char('\n')));
        return;
    // Values of other types have no conversion from text here and stay unchanged.
    default:
        return;
    }
}

// A line "SQL=" replaces a list's statement only when the report wrote it
// as it stands: a bracketed expression would put printed row data into SQL.
bool plainSqlLine(const report::ParamMemo *memo)
{
    // Without a memo there is no template to check, so the answer is no.
    if (!memo)
        return false;
    // Reads the params of the memo in the report's design, not those carried by the printed
    // object, because only the design still shows whether a value is written with an expression.
    for (const QString &line : memo->params()) {
        const auto [name, value] = splitLine(line);
        if (name.trimmed().compare(QStringLiteral("SQL"), Qt::CaseInsensitive) != 0)
            continue;
        try {
            return !report::TextTemplate(value).hasExpressions();
        } catch (const report::Error &) {
            // A value that cannot be parsed as a template is treated like one with expressions.
            return false;
        }
    }
    return false;
}

// Used when no chooser was set. Runs the TSetPFSigns view on the parameter text and, if it is
// accepted, copies the 18 values (6 roles with 3 names each) into the result; on cancel the result
// is left untouched.
bool defaultChooser(const QString &params, shell::TVariantMap &result)
{
    auto view = views::TView::make<TSetPFSigns>(params);
    if (!view->Execute())
        return false;
    for (const SignatoryRole &role : signatoryRoles())
        for (const char *name : {role.post, role.name, role.order})
            result.SetValue(QLatin1String(name), view->Values().GetValue(QLatin1String(name)));
    return true;
}

} // namespace

// A given record is both remembered in GlbRec and copied from. With null the callbacks are emptied
// and the keys set to 0, which the handlers read as "no window": TRYTOEXIT and SAVECARD answer
// false, and OnPrintReport records nothing.
void TRepDM::SetGlbRec(views::TGlbRec *glbRec)
{
    GlbRec = glbRec;
    if (!glbRec) {
        TryToExit = nullptr;
        SaveCard = nullptr;
        ReopenDocument = nullptr;
        cdDocum = cdMove = cdDocumList = cdMain = 0;
        SQLList.clear();
        SQLListName.clear();
        return;
    }
    TakeContext(*glbRec);
}

// Takes values, so later changes to the record are not seen here. GlbRec is left alone, which is
// why this call suits a run that outlives the record.
void TRepDM::TakeContext(const views::TGlbRec &glbRec)
{
    TryToExit = glbRec.TryToExit;
    SaveCard = glbRec.SaveCard;
    ReopenDocument = glbRec.ReopenDocument;
    cdDocum = glbRec.cdDocum;
    cdMove = glbRec.cdMove;
    cdDocumList = glbRec.cdDocumList;
    cdMain = glbRec.cdMain;
    SQLList = glbRec.SQLList;
    SQLListName = glbRec.SQLListName;
    ReportContext = glbRec.ReportContext;
}

// Call it after SetGlbRec or TakeContext: the report context is handed over at this point, while
// the keys and callbacks are read when an event arrives.
void TRepDM::attach(report::Report &report)
{
    report::Report *r = &report;
    SetReportRunContext(r, ReportContext);
    // The handlers capture this object and the report by address, so both must stay alive and in
    // place for as long as the report can raise these events.
    report.setUserFunction(
        [this, r](const report::FunctionCall &call, QVariant &result) { return OnUserFunction(*r, call, result); });
    report.setBeginBandHandler([this, r](const report::Band &band) { OnBeginBand(*r, band); });
    report.setObjectClickHandler([this, r](const report::PreparedObject &object) { OnObjectClick(*r, object); });
    report.setMouseOverObjectHandler(
        [this](const report::PreparedObject &object) { return OnMouseOverObject(object); });
    report.setPrintHandler([this, r] { OnPrintReport(*r); });
}

void TRepDM::attach(report::Module &module)
{
    // Hooks the reports the module lists at this moment; one added later needs its own attach.
    for (report::Report *report : module.reports())
        attach(*report);
}

// Returns true when the name belongs to this module, even if the call had nothing to act on, and
// false for other names. Val is set only by functions that have an answer; commands such as
// QUERYOPEN leave it as it came.
bool TRepDM::OnUserFunction(report::Report &report, const report::FunctionCall &call, QVariant &Val)
{
    // Names are compared in upper case, so scripts may write them in any case.
    const QString name = call.name().toUpper();
    report::Module *module = report.module();
    // Finds the component named by an argument. A report outside a module gives null, and the
    // functions that use it then do nothing.
    const auto component = [&](int index) -> report::Component * {
        return module ? module->find(report::toText(call.arg(index))) : nullptr;
    };
    // The cast yields null both for a missing component and for one that is not a query, so the
    // callers need a single check.
    const auto query = [&]() { return dynamic_cast<report::QueryComponent *>(component(0)); };

    if (name == QLatin1String("SHOWMCARD")) {
        // Opens the same target as a SKLADCARD click in drillDown, but takes its values from
        // report variables. Obozn comes from the variable OboznP, and cdMsh and Msh are passed as
        // 0 and an empty text.
        DrillDownTargets::instance().Open(
            QStringLiteral("SKLADCARD"),
            {{QStringLiteral("cdMain"), variableValue(report, QStringLiteral("cdMain"))},
             {QStringLiteral("Obozn"), variableValue(report, QStringLiteral("OboznP"))},
             {QStringLiteral("cdClientSelf"), variableValue(report, QStringLiteral("cdClientSelf"))},
             {QStringLiteral("cdMsh"), 0},
             {QStringLiteral("Msh"), QString()},
             {QStringLiteral("FromDate"), variableDate(report, QStringLiteral("FromDate"))},
             {QStringLiteral("ToDate"), variableDate(report, QStringLiteral("ToDate"))},
             {QStringLiteral("FieldKind"), QStringLiteral("MCARD")}});
        return true;
    }
    if (name == QLatin1String("SHOWDETAIL")) {
        report::Component *list = component(0);
        if (!list || list->kind() != report::ComponentKind::SqlList)
            return true;
        SqlListRequest request;
        request.list = list;
        request.hasUniqueId = true;
        request.uniqueId = int(report::toInteger(call.arg(1)));
        const QVariant caption = variableValue(report, QStringLiteral("FormCaption"));
        if (!report::isBlank(caption))
            request.caption = report::toText(caption);
        // Passes on all variables, globals first and the report's own after them. A name present
        // in both appears twice, the report's value last.
        for (const report::Variables *vars : {&report::globalVariables(), &report.variables()})
            for (int i = 0; i < vars->count(); ++i)
                request.params.append({vars->nameAt(i), vars->valueAt(i)});
        QVariant selectBtn;
        // The list is modal only when it has SelectBtnEnabled and that is true; a missing property
        // means not modal.
        request.modal =
            list->properties().lookup(QStringLiteral("SelectBtnEnabled"), selectBtn) && report::toBool(selectBtn);
        const QVariant result = DrillDownTargets::instance().OpenSqlList(request);
        // Only a modal list has an answer for the script, and an invalid result counts as false.
        // Otherwise Val is not touched.
        if (request.modal)
            Val = result.isValid() ? result.toBool() : false;
        return true;
    }
    if (name == QLatin1String("QUERYSETPARAM")) {
        if (auto *q = query())
            q->setParam(report::toText(call.arg(1)), report::toText(call.arg(2)));
        return true;
    }
    if (name == QLatin1String("QUERYOPEN")) {
        if (auto *q = query())
            q->open(report.evaluator());
        return true;
    }
    if (name == QLatin1String("QUERYEXECSQL")) {
        if (auto *q = query())
            q->execSql(report.evaluator());
        return true;
    }
    if (name == QLatin1String("QUERYCLOSE")) {
        if (auto *q = query())
            q->close();
        return true;
    }
    if (name == QLatin1String("SETPROPERTY")) {
        if (report::Component *c = component(0))
            setComponentProperty(*c, report::toText(call.arg(1)), report::toText(call.arg(2)));
        return true;
    }
    if (name == QLatin1String("GETPARAM")) {
        // ParamSource names the component that holds the parameter lines. If it is empty, not
        // found or not a string holder, the script gets an empty string, not an error.
        report::Component *holder = module && !ParamSource.isEmpty() ? module->find(ParamSource) : nullptr;
        Val = holder && holder->kind() == report::ComponentKind::StringHolder
                  ? holder->lineValue(report::toText(call.arg(0)))
                  : QString();
        return true;
    }
    if (name == QLatin1String("TRYTOEXIT")) {
        // Without a window callback the answer is false, so a script cannot take a missing window
        // for consent.
        Val = TryToExit ? TryToExit() : false;
        return true;
    }
    if (name == QLatin1String("SAVECARD")) {
        Val = SaveCard ? SaveCard() : false;
        return true;
    }
    if (name == QLatin1String("REOPENDOCUMENT")) {
        if (ReopenDocument)
            ReopenDocument();
        return true;
    }
    // Built on each call, so it gives the keys as they are now, not as they were at attach.
    const std::pair<const char *, QVariant> context[] = {
        {"CDDOCUMGLB", cdDocum}, {"CDMOVEGLB", cdMove},   {"CDDOCUMLISTGLB", cdDocumList},
        {"CDMAINGLB", cdMain},   {"SQLLISTGLB", SQLList}, {"SQLLISTNAMEGLB", SQLListName},
    };
    for (const auto &[key, value] : context)
        if (name == QLatin1String(key)) {
            Val = value;
            return true;
        }
    // The prefixes follow the rows of signatoryRoles and the suffixes the order post, name, order
    // document. For example REPGAVEOUTNAME matches role 3 and part 1 and returns
    // Signatories[3][1], which OnBeginBand fills from "GaveOutName".
    static const char *const prefixes[6] = {"REPDIRECTOR", "REPBOOKKEEP", "REPALLOW", "REPGAVEOUT", "REPPUT", "REPGET"};
    static const char *const suffixes[3] = {"DOLG", "NAME", "ORD"};
    for (int role = 0; role < 6; ++role)
        for (int part = 0; part < 3; ++part)
            if (name == QLatin1String(prefixes[role]) + QLatin1String(suffixes[part])) {
                Val = Signatories[role][part];
                return true;
            }
    return false;
}

// Uses the same test as OnObjectClick, so an object reacts to the mouse exactly when a click on it
// goes on to drillDown.
bool TRepDM::OnMouseOverObject(const report::PreparedObject &object) const
{
    return !object.tag.trimmed().isEmpty();
}

void TRepDM::OnObjectClick(report::Report &report, const report::PreparedObject &object)
{
    const QString target = object.tag.trimmed().toUpper();
    if (target.isEmpty())
        return;
    drillDown(report, object, target);
}

// Tries the four fixed card names first, then a component of the module with the target's name. A
// component named like a card is therefore not reached by a click.
void TRepDM::drillDown(report::Report &report, const report::PreparedObject &object, const QString &target)
{
    const auto *memo = dynamic_cast<const report::ParamMemo *>(report.findObject(object.name));
    // The values are those of the clicked object, so two printed rows of one memo can open
    // different cards.
    const DrillDownParams lines = memo ? paramsOf(object.params) : DrillDownParams{};
    const auto value = [&](const char *name) { return drillDownValue(lines, QLatin1String(name)); };
    const bool card = target == QLatin1String("SKLADCARD") || target == QLatin1String("VIEWDOCUM")
                      || target == QLatin1String("SALDOCARD") || target == QLatin1String("MAINCARD");
    // The cards take their keys from the memo's lines. Stopping here names the object and the
    // target, where going on would open a card without keys.
    if (card && !memo)
        throw report::Error(
            QStringLiteral("Объект «%1» не содержит параметров расшифровки «%2».").arg(object.name, target));

    DrillDownTargets &targets = DrillDownTargets::instance();
    if (target == QLatin1String("SKLADCARD")) {
        // A store takes precedence over the firm: idStore 12 with idFirm 5 opens the card for 12,
        // while idStore 0 opens it for 5.
        const qint64 store = report::toInteger(value("idStore"));
        targets.Open(target, {{QStringLiteral("cdMain"), value("cdMain")},
                              {QStringLiteral("Obozn"), value("Obozn")},
                              {QStringLiteral("cdClientSelf"), store != 0 ? value("idStore") : value("idFirm")},
                              {QStringLiteral("cdMsh"), value("cdMsh")},
                              {QStringLiteral("Msh"), value("Msh")},
                              {QStringLiteral("FromDate"), value("FromDate")},
                              {QStringLiteral("ToDate"), value("ToDate")}});
        return;
    }
    if (target == QLatin1String("VIEWDOCUM")) {
        targets.Open(target, {{QStringLiteral("cdDocum"), value("cdDocum")},
                              {QStringLiteral("DocType"), 0},
                              {QStringLiteral("Mode"), 0}});
        return;
    }
    if (target == QLatin1String("SALDOCARD")) {
        targets.Open(target, {{QStringLiteral("cdClientSelf"), value("cdClientSelf")},
                              {QStringLiteral("cdClient"), value("cdClient")}});
        return;
    }
    if (target == QLatin1String("MAINCARD")) {
        targets.Open(target, {{QStringLiteral("cdMain"), value("cdMain")}});
        return;
    }
    report::Module *module = report.module();
    report::Component *component = module ? module->find(target) : nullptr;
    // A tag that names neither a card nor a component does nothing when clicked.
    if (!component)
        return;
    if (component->kind() == report::ComponentKind::SqlList) {
        SqlListRequest request;
        request.list = component;
        const bool sqlAllowed = plainSqlLine(memo);
        // FormCaption and SQL steer the list itself and are kept out of its parameters; the other
        // lines are passed on in their order. When the statement is refused, the list is still
        // opened, without a replacement statement in the request.
        for (const auto &[name, v] : lines) {
            if (name.compare(QStringLiteral("FormCaption"), Qt::CaseInsensitive) == 0)
                request.caption = v.toString();
            else if (name.compare(QStringLiteral("SQL"), Qt::CaseInsensitive) == 0) {
                if (sqlAllowed)
                    request.sql = v.toString();
                else
                    qCWarning(lcRepDM) << "drill-down" << target << "of" << object.name
                                       << ": SQL built from printed values refused";
            } else
                request.params.append({name, v});
        }
        targets.OpenSqlList(request);
        return;
    }
    if (component->kind() == report::ComponentKind::Report) {
        auto &other = static_cast<report::Report &>(*component);
        // The other report must see only the clicked lines as its globals. The guard is created
        // before the clear, so the caller's variables come back at the end of this block, also
        // when showing throws; the new ones last only until the showing call returns.
        report::GlobalVariablesGuard saved;
        report::globalVariables().clear();
        for (const auto &[name, v] : lines)
            report::globalVariables().set(name, v.toString());
        // Uses the shower given by setReportShower, or the engine's preview window if there is
        // none.
        if (m_showReport)
            m_showReport(other);
        else
            report::PreviewWindow::showReport(other);
    }
}

void TRepDM::OnPrintReport(report::Report &report)
{
    Q_UNUSED(report);
    bool disable = false;
    QVariant flag;
    if (report::globalVariables().lookup(QStringLiteral("DisableDocChange"), flag)) {
        disable = report::toBool(flag);
        // The flag holds for one print: it is removed once read, even if no document follows, so
        // the next print sends FLAG 0 unless the variable is set again.
        report::globalVariables().remove(QStringLiteral("DisableDocChange"));
    }
    // Only a run started for a document has a print to record.
    if (cdDocum <= 0)
        return;
    // The window shows the document's new state even when recording failed.
    struct Reopen
    {
        const std::function<void()> &reopen;
        ~Reopen()
        {
            if (reopen)
                reopen();
        }
    } reopenAfterwards{ReopenDocument};
    // The guard object above must exist before this call, because its destructor does the
    // reopening on both the normal and the throwing way out.
    shell::ExecSQLStatement(QStringLiteral("execute procedure Document_Print (:CDDOCUM, :FLAG)"),
                            {{QStringLiteral("CDDOCUM"), cdDocum}, {QStringLiteral("FLAG"), disable ? 1 : 0}});
}

// Asks for the signatories just as the summary band begins, so they are in place for the REP...
// functions called from that band on. Bands laid out earlier in the first pass read empty strings.
void TRepDM::OnBeginBand(report::Report &report, const report::Band &band)
{
    if (band.kind() != report::BandKind::ReportSummary)
        return;
    // A missing or non-numeric SignsToAsk counts as 0, so forms that do not define it never bring
    // up the chooser.
    const int signsToAsk = variableInt(report, QStringLiteral("SignsToAsk"));
    if (signsToAsk <= 0)
        return;
    const int signsFromClient = variableInt(report, QStringLiteral("SignsFromClient"));
    // Starting values for a run without a document: the session's firm, or 0 when there are no
    // session variables, no client, and today's date.
    int firm = shell::StoreVars ? shell::StoreVars->cdClientSelf() : 0;
    int client = 0;
    QDate date = QDate::currentDate();
    if (cdDocum > 0) {
        data::Query q;
        q.setDatabaseName(shell::kMainDatabase);
        q.setSQL(QStringLiteral("select cdClientSelf, cdClient, DocDate from DocumRef where cdDocum = :CDDOCUM"));
        shell::bindAll(q, {{QStringLiteral("CDDOCUM"), cdDocum}});
        q.Open();
        // A found document replaces the firm and the client, and the date too unless its DocDate
        // is null. If no row is found, the starting values stay.
        if (!q.IsEmpty()) {
            firm = q.Fields(0)->Value().toInt();
            client = q.Fields(1)->Value().toInt();
            if (!q.Fields(2)->Value().isNull())
                date = dateTimeOf(q.Fields(2)->Value()).date();
        }
    }
    const QString params = PFSignsParamText(firm, signsFromClient, client, shell::cdReportGlb, date, signsToAsk);
    shell::TVariantMap result;
    const bool chosen = m_chooseSignatories ? m_chooseSignatories(params, result) : defaultChooser(params, result);
    if (!chosen) {
        // The user closed the chooser: he does not want the form printed
        // with signatures he has not agreed to.
        report.stop();
        return;
    }
    // Reached only after the choice was accepted, so a cancelled chooser leaves Signatories as it
    // was. Each value is fetched by name and stored by index, which the REP... functions use
    // later.
    const auto &roles = signatoryRoles();
    for (int role = 0; role < 6; ++role) {
        const char *names[3] = {roles[role].post, roles[role].name, roles[role].order};
        for (int part = 0; part < 3; ++part)
            Signatories[role][part] = result.GetValue(QLatin1String(names[part])).toString();
    }
}

} // namespace reports
