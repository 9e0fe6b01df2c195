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

// A window's data set by qualified name ("<form>.frListDS"): the data sets
// the windows register. Until the SQL-list windows publish theirs, the lookup
// is whatever the program sets; null: not known.
using WindowDataSetLookup = std::function<data::DataSet *(const QString &qualifiedName)>;
void setWindowDataSetLookup(WindowDataSetLookup lookup);
[[nodiscard]] data::DataSet *findWindowDataSet(const QString &qualifiedName);

// The dialog report asks first (cancel ends the run: false); the names are
// set as global variables and dropped from both reports' own variables, so
// the dialog's answers reach the printed report. The hook, when set, runs
// after the dialog and before the printed report is prepared. dialog may be
// null (no dialog partner).
bool PreviewModuleReport(report::Report &printed, report::Report *dialog, const QStringList &names,
                         const QVariantList &values, const std::function<void(report::Report &)> &beforePrepare);

// Runs a module's cross-table builder as PreviewModuleReport runs a report:
// the names set as globals and dropped from the dialog's and the builder's
// report's variables, the dialog first (cancel ends: false), then the table is
// built and its report shown through showReport. Throws report::Error for a
// component that is no builder.
bool PreviewModuleCrossReport(report::Component &builder, report::Report *dialog, const QStringList &names,
                              const QVariantList &values);

} // namespace reports
