/*
 * Routes a report's drill-down, given as a name with Name=Value pairs, to the code that opens the
 * matching window. Reset fills a map of openers with the built-in entries; Open looks the name up
 * and runs the entry, or shows a message and returns an empty value. The card entries look up
 * their window or call in the view framework's entry points when they run, not when they are
 * registered, so a subsystem may register later. SQL lists take a separate path through a single
 * replaceable opener.
 */
#include "reports/drill_down_targets.h"

#include "platform/report/component.h"
#include "platform/report/value.h"
#include "platform/ui/dialog_service.h"
#include "reports/sql_list_opener.h"
#include "views/document_openers.h"
#include "views/entry_points.h"
#include "views/view.h"

namespace reports {

// A linear search in report order, so with cdMain given twice the earlier value wins. An invalid
// QVariant means the name is absent, and the built-in entries pass it straight on to the
// conversions.
QVariant drillDownValue(const DrillDownParams &params, const QString &name)
{
    for (const auto &pair : params)
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
            return pair.second;
    return {};
}

QString drillDownUnavailableText(const QString &name)
{
    return QStringLiteral("Расшифровка «%1» в этой версии недоступна").arg(name);
}

// The object is built on the first call, and its constructor already adds the built-in entries, so
// a subsystem can register its own straight away without being overwritten by them later.
DrillDownTargets &DrillDownTargets::instance()
{
    static DrillDownTargets targets;
    return targets;
}

DrillDownTargets::DrillDownTargets()
{
    Reset();
}

void DrillDownTargets::Reset()
{
    // Clearing comes first, so entries registered from outside are lost and any replaced built-in
    // returns to its default.
    m_openers.clear();
    // The SQL lists of report modules are the view framework's list windows.
    m_sqlList = OpenReportSqlList;
    // The document factory and the cost-postings load are reached through
    // the view framework, which every client links.
    Register(QStringLiteral("VIEWDOCUM"), [](const DrillDownParams &p) -> QVariant {
        return views::OpenDocument(int(report::toInteger(drillDownValue(p, QStringLiteral("cdDocum")))),
                                   int(report::toInteger(drillDownValue(p, QStringLiteral("DocType")))),
                                   int(report::toInteger(drillDownValue(p, QStringLiteral("Mode")))), false);
    });
    // The stock card is master data's: its call, while registered.
    Register(QStringLiteral("SKLADCARD"), [](const DrillDownParams &p) -> QVariant {
        const views::TEntryPoints &entries = views::TEntryPoints::instance();
        const QString call = QStringLiteral("ShowMaterialCardFromReport");
        // Checked before Invoke, so a client without this call gets the message and an empty
        // value.
        if (!entries.HasCall(call)) {
            ui::DialogService::instance().InfoBox(drillDownUnavailableText(QStringLiteral("SKLADCARD")));
            return {};
        }
        // The arguments below are positional: their order and types must match what the registered
        // call expects, whatever order the report gave the pairs in.
        const auto value = [&p](const char *name) { return drillDownValue(p, QLatin1String(name)); };
        return entries.Invoke(call, {int(report::toInteger(value("cdMain"))), report::toText(value("Obozn")),
                                     int(report::toInteger(value("cdClientSelf"))), report::toText(value("FromDate")),
                                     report::toText(value("ToDate")), int(report::toInteger(value("cdMsh"))),
                                     report::toText(value("Msh")), report::toText(value("FieldKind"))});
    });
    // The client balance is the accounting's window, found through the entry
    // points; without it the drill-down says it is not in this version.
    Register(QStringLiteral("SALDOCARD"), [](const DrillDownParams &p) -> QVariant {
        const QString entry = QStringLiteral("TSaldoClient.Create");
        views::TEntryPoints &entries = views::TEntryPoints::instance();
        if (!entries.HasView(entry)) {
            ui::DialogService::instance().InfoBox(drillDownUnavailableText(QStringLiteral("SALDOCARD")));
            return {};
        }
        views::TView::Show(
            entries.MakeView(entry, {int(report::toInteger(drillDownValue(p, QStringLiteral("cdClientSelf")))),
                                     int(report::toInteger(drillDownValue(p, QStringLiteral("cdClient"))))}));
        // The window has been handed to Show; there is no result for the report, so the value is
        // empty.
        return {};
    });
    // The goods card is master data's, reached the same way.
    Register(QStringLiteral("MAINCARD"), [](const DrillDownParams &p) -> QVariant {
        const QString entry = QStringLiteral("TMainCard.Create");
        views::TEntryPoints &entries = views::TEntryPoints::instance();
        if (!entries.HasView(entry)) {
            ui::DialogService::instance().InfoBox(drillDownUnavailableText(QStringLiteral("MAINCARD")));
            return {};
        }
        views::TView::Show(
            entries.MakeView(entry, {int(report::toInteger(drillDownValue(p, QStringLiteral("cdMain")))), 0, 0}));
        return {};
    });
    Register(QStringLiteral("LOADECON"), [](const DrillDownParams &p) -> QVariant {
        return views::LoadCostPostings(int(report::toInteger(drillDownValue(p, QStringLiteral("cdDocum")))),
                                       int(report::toInteger(drillDownValue(p, QStringLiteral("cdClientSelf")))),
                                       report::toText(drillDownValue(p, QStringLiteral("DateText"))));
    });
}

void DrillDownTargets::Register(const QString &name, Opener opener)
{
    // Names are trimmed and upper-cased here and in every lookup, so " MainCard " and "MAINCARD"
    // share one entry. A new key form would have to be changed in all four methods.
    m_openers[name.trimmed().toUpper()] = std::move(opener);
}

void DrillDownTargets::Unregister(const QString &name)
{
    // Erasing a name that is not in the map does nothing.
    m_openers.erase(name.trimmed().toUpper());
}

bool DrillDownTargets::Has(const QString &name) const
{
    const auto it = m_openers.find(name.trimmed().toUpper());
    // An entry holding an empty function counts as absent, as it does in Open; calling it would
    // throw std::bad_function_call.
    return it != m_openers.end() && it->second;
}

QVariant DrillDownTargets::Open(const QString &name, const DrillDownParams &params) const
{
    const auto it = m_openers.find(name.trimmed().toUpper());
    if (it == m_openers.end() || !it->second) {
        ui::DialogService::instance().InfoBox(drillDownUnavailableText(name.trimmed().toUpper()));
        return {};
    }
    return it->second(params);
}

QVariant DrillDownTargets::OpenSqlList(const SqlListRequest &request) const
{
    // The opener can be set to empty through setSqlListOpener. The request's list may be null, and
    // the message then carries an empty name.
    if (!m_sqlList) {
        ui::DialogService::instance().InfoBox(
            drillDownUnavailableText(request.list ? request.list->name() : QString()));
        return {};
    }
    return m_sqlList(request);
}

} // namespace reports
