#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <utility>
#include <vector>

namespace data {
class DataSet;
}
namespace report {
class Component;
class Report;
} // namespace report
namespace views {
class TGlbRec;
}

// What a report run lets others add: the preparers that hook a report's
// handlers before it runs, the window that shows it and the windows' data
// sets (drill-down targets: drill_down_targets.h).
namespace reports {

// Called for every report of a freshly read module before the run, with the
// window's report context; the report data module hooks its functions, print
// hook and drill-down here. Preparers run in the order they were added.
using RunPreparer = std::function<void(report::Report &, const views::TGlbRec &)>;
void addRunPreparer(RunPreparer preparer);
void clearRunPreparers();
void prepareForRun(report::Report &report, const views::TGlbRec &context);

// Prepares the report and shows it; false when its preparation was cancelled.
// The engine's modal preview window unless replaced (tests, the worker).
using ReportShower = std::function<bool(report::Report &)>;
void setReportShower(ReportShower shower); // empty: the preview window again
bool showReport(report::Report &report);
// True while a shower replaces the preview window: the report run's windows
// then hand the report to it instead of showing themselves.
[[nodiscard]] bool reportShowerReplaced();

// A window's data set by qualified name ("<form>.frListDS"): the data sets
// the windows register. Until the SQL-list windows publish theirs, the lookup
// is whatever the program sets; null: not known.
using WindowDataSetLookup = std::function<data::DataSet *(const QString &qualifiedName)>;
void setWindowDataSetLookup(WindowDataSetLookup lookup);
[[nodiscard]] data::DataSet *findWindowDataSet(const QString &qualifiedName);

// The report run's entries into the program's preview window
// (TPreviewAdvForm): the names are set as global variables and dropped from
// both reports' own variables, the dialog report asks first (cancel ends the
// run: false), then the report is prepared and shown with "Параметры", which
// calls the hook before preparing again. dialog may be null.
bool PreviewModuleReport(report::Report &printed, report::Report *dialog, const QStringList &names,
                         const QVariantList &values, const std::function<void(report::Report &)> &beforePrepare);

// Runs a module's cross-table builder as PreviewModuleReport runs a report;
// "Параметры" rebuilds the table. Throws report::Error for a component that
// is no builder.
bool PreviewModuleCrossReport(report::Component &builder, report::Report *dialog, const QStringList &names,
                              const QVariantList &values);

} // namespace reports
