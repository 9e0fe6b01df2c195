/*
 * Keeps the program-wide hooks of a report run and passes reports on to the preview window. The
 * preparers, the replacement shower and the data set lookup each live in a function-local static,
 * built at first use, so the setters work even during static initialization.
 */
#include "reports/report_run.h"

#include "platform/report/cross_print.h"
#include "platform/report/error.h"
#include "platform/report/preview_window.h"
#include "platform/report/report.h"
#include "platform/report/window_data_sets.h"
#include "reports/preview_adv_form.h"

#include <QApplication>

#include <vector>

namespace reports {

namespace {

std::vector<RunPreparer> &preparers()
{
    static std::vector<RunPreparer> list;
    return list;
}

ReportShower &shower()
{
    static ReportShower current;
    return current;
}

WindowDataSetLookup &dataSetLookup()
{
    static WindowDataSetLookup lookup;
    return lookup;
}

} // namespace

void addRunPreparer(RunPreparer preparer)
{
    // Empty functions are dropped because prepareForRun calls its entries untested, and calling an
    // empty std::function throws.
    if (preparer)
        preparers().push_back(std::move(preparer));
}

void clearRunPreparers()
{
    preparers().clear();
}

void prepareForRun(report::Report &report, const views::TGlbRec &context)
{
    // A preparer must not add or clear preparers from here: changing the vector would invalidate
    // this loop's iterators.
    for (const RunPreparer &preparer : preparers())
        preparer(report, context);
}

void setReportShower(ReportShower replacement)
{
    shower() = std::move(replacement);
}

bool showReport(report::Report &report)
{
    if (shower())
        return shower()(report);
    return report::PreviewWindow::showReport(report, QApplication::activeWindow());
}

void setWindowDataSetLookup(WindowDataSetLookup lookup)
{
    dataSetLookup() = std::move(lookup);
}

data::DataSet *findWindowDataSet(const QString &qualifiedName)
{
    // A lookup that is set replaces the registry outright: its null is returned without asking
    // WindowDataSets.
    return dataSetLookup() ? dataSetLookup()(qualifiedName) : report::WindowDataSets::instance().find(qualifiedName);
}

bool reportShowerReplaced()
{
    return bool(shower());
}

bool PreviewModuleReport(report::Report &printed, report::Report *dialog, const QStringList &names,
                         const QVariantList &values, const std::function<void(report::Report &)> &beforePrepare)
{
    return PreviewAdvModuleReport(printed, dialog, names, values, beforePrepare);
}

bool PreviewModuleCrossReport(report::Component &builder, report::Report *dialog, const QStringList &names,
                              const QVariantList &values)
{
    // The type is checked first, so a wrong component fails by name before the dialog report is
    // involved.
    auto *cross = dynamic_cast<report::TCrossPrintAdv *>(&builder);
    if (!cross)
        throw report::Error(QStringLiteral("Компонент %1 не является перекрёстным отчётом").arg(builder.name()));
    return PreviewAdvModuleCrossReport(*cross, dialog, names, values);
}

} // namespace reports
