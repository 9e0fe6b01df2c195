/*
 * Passes named values to a report or a cross table and shows the result, either through an
 * installed handler or through the engine's own window. With no handler set, the values go into
 * the global variables first, then the dialog report is prepared, then the main one.
 */
#include "platform/report/preview_entries.h"

#include "platform/report/cross_print.h"
#include "platform/report/preview_window.h"
#include "platform/report/report.h"
#include "platform/report/variables.h"

#include <QApplication>

namespace report {

namespace {

PreviewEntries &entries()
{
    // Built on the first call, so handlers can be installed even while other static objects are
    // still being constructed.
    static PreviewEntries current;
    return current;
}

} // namespace

void setPreviewEntries(PreviewEntries replacement)
{
    // Both handlers are replaced together: one left empty in the replacement falls back to the
    // engine's own window.
    entries() = std::move(replacement);
}

bool PreviewReport(Report &report, Report *dialog, const QStringList &names, const QVariantList &values,
                   const BeforePrepareHandler &beforePrepare)
{
    // An installed handler takes over the whole job, so the global variables are not touched here.
    if (entries().report)
        return entries().report(report, dialog, names, values, beforePrepare);
    Variables &globals = globalVariables();
    globals.clear();
    for (qsizetype i = 0; i < names.size(); ++i) {
        // value(i) yields an invalid QVariant past the end of the list: names {A, B} with values
        // {1} set B to an invalid value.
        globals.set(names.at(i), values.value(i));
        report.variables().remove(names.at(i));
        if (dialog)
            dialog->variables().remove(names.at(i));
    }
    // When the dialog is the report itself, showReport prepares it, so it is not prepared twice.
    if (dialog && dialog != &report && !dialog->prepare())
        return false;
    if (beforePrepare)
        beforePrepare(report);
    return PreviewWindow::showReport(report, QApplication::activeWindow());
}

bool PreviewCrossReport(TCrossPrintAdv &cross, Report *dialog, const QStringList &names, const QVariantList &values)
{
    if (entries().cross)
        return entries().cross(cross, dialog, names, values);
    cross.ResolveNames();
    Variables &globals = globalVariables();
    globals.clear();
    for (qsizetype i = 0; i < names.size(); ++i) {
        globals.set(names.at(i), values.value(i));
        if (dialog)
            dialog->variables().remove(names.at(i));
    }
    if (dialog && dialog != cross.TargetReport && !dialog->prepare())
        return false;
    for (const QString &name : names)
        if (cross.TargetReport)
            cross.TargetReport->variables().remove(name);
    return cross.ShowReport();
}

} // namespace report
