#include "reports/report_run.h"

#include "platform/report/cross_print.h"
#include "platform/report/error.h"
#include "platform/report/preview_window.h"
#include "platform/report/report.h"
#include "platform/report/variables.h"
#include "platform/report/window_data_sets.h"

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
    if (preparer)
        preparers().push_back(std::move(preparer));
}

void clearRunPreparers()
{
    preparers().clear();
}

void prepareForRun(report::Report &report, const views::TGlbRec &context)
{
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
    return dataSetLookup() ? dataSetLookup()(qualifiedName) : report::WindowDataSets::instance().find(qualifiedName);
}

bool PreviewModuleReport(report::Report &printed, report::Report *dialog, const QStringList &names,
                         const QVariantList &values, const std::function<void(report::Report &)> &beforePrepare)
{
    report::Variables &globals = report::globalVariables();
    for (qsizetype i = 0; i < names.size(); ++i) {
        globals.set(names.at(i), values.value(i));
        printed.variables().remove(names.at(i));
        if (dialog)
            dialog->variables().remove(names.at(i));
    }
    if (dialog && dialog != &printed && !dialog->prepare())
        return false;
    if (beforePrepare)
        beforePrepare(printed);
    return showReport(printed);
}

bool PreviewModuleCrossReport(report::Component &builder, report::Report *dialog, const QStringList &names,
                              const QVariantList &values)
{
    auto *cross = dynamic_cast<report::TCrossPrintAdv *>(&builder);
    if (!cross)
        throw report::Error(QStringLiteral("Компонент %1 не является перекрёстным отчётом").arg(builder.name()));
    cross->ResolveNames();
    report::Variables &globals = report::globalVariables();
    for (qsizetype i = 0; i < names.size(); ++i) {
        globals.set(names.at(i), values.value(i));
        cross->TargetReport->variables().remove(names.at(i));
        if (dialog)
            dialog->variables().remove(names.at(i));
    }
    if (dialog && dialog != cross->TargetReport && !dialog->prepare())
        return false;
    cross->SetShower([](report::Report &report) { return showReport(report); });
    return cross->ShowReport();
}

} // namespace reports
