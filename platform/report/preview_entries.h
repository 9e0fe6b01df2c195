#pragma once

#include <QStringList>
#include <QVariantList>

#include <functional>

namespace report {

class Report;
class TCrossPrintAdv;

// The two entries report-driven operations call with their own report
// variables (accounting, documents, master data, fixed assets). They sit here,
// below those callers, as hooks: until the report subsystem installs its
// preview window at start-up they answer with the engine's own window.
//
// PreviewReport clears the global variables, sets names[i] = values[i] as
// globals and drops those names from both reports' own variables, runs the
// dialog report (cancel: false, nothing shown), calls beforePrepare with the
// report before each preparation, prepares and shows it. PreviewCrossReport
// does the same for a cross-table builder. dialog may be null.
using BeforePrepareHandler = std::function<void(Report &)>;
bool PreviewReport(Report &report, Report *dialog, const QStringList &names, const QVariantList &values,
                   const BeforePrepareHandler &beforePrepare = {});
bool PreviewCrossReport(TCrossPrintAdv &cross, Report *dialog, const QStringList &names, const QVariantList &values);

struct PreviewEntries
{
    std::function<bool(Report &, Report *, const QStringList &, const QVariantList &, const BeforePrepareHandler &)>
        report;
    std::function<bool(TCrossPrintAdv &, Report *, const QStringList &, const QVariantList &)> cross;
};
// Empty members: the engine's own window again.
void setPreviewEntries(PreviewEntries entries);

} // namespace report
