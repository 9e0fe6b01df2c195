#pragma once

#include "views/glb_rec.h"

#include <QString>
#include <QVariant>

#include <array>
#include <functional>
#include <optional>

namespace report {
class Band;
class FunctionCall;
class Module;
class Report;
struct PreparedObject;
} // namespace report

namespace shell {
class TVariantMap;
}

namespace views {
class TGlbRec;
}

namespace reports {

// The six signatory roles of printed forms (1-based cdRole) and the names
// their post, name and order document travel under.
struct SignatoryRole
{
    const char *post;
    const char *name;
    const char *order;
};
[[nodiscard]] const std::array<SignatoryRole, 6> &signatoryRoles();

// The report data module of one run: the starting window's context, the
// user functions that read it, the drill-down from the preview, the print
// record of the document and the signatories of printed forms. The module
// (of reports) it serves and the window's TGlbRec must outlive it.
class TRepDM
{
public:
    TRepDM() = default;
    TRepDM(const TRepDM &) = delete;
    TRepDM &operator=(const TRepDM &) = delete;

    // Takes the window's keys, texts and callbacks; null leaves the context
    // empty (reports started outside windows).
    void SetGlbRec(views::TGlbRec *glbRec);
    // Copies the window's keys, texts and callbacks without keeping the
    // record, for a run that may outlive the window's record.
    void TakeContext(const views::TGlbRec &glbRec);

    // Hooks a report's user functions, band, click, hover and print events
    // to this module's handlers; the run calls it for each report before it
    // is prepared. attach(module) hooks every report of a module.
    void attach(report::Report &report);
    void attach(report::Module &module);

    // Component name of the parameter description that started the run.
    QString ParamSource;
    views::TGlbRec *GlbRec = nullptr;
    std::function<bool()> TryToExit;
    std::function<bool()> SaveCard;
    std::function<void()> ReopenDocument;
    int cdDocum = 0;
    int cdMove = 0;
    int cdDocumList = 0;
    int cdMain = 0;
    QString SQLList;
    QString SQLListName;
    // The window's own period and firm for its reports; unset: the session's.
    std::optional<views::TReportContext> ReportContext;
    // Post, name and order document of each role; empty at the start.
    std::array<std::array<QString, 3>, 6> Signatories;

    // Handlers, public for the run and for tests.
    bool OnUserFunction(report::Report &report, const report::FunctionCall &call, QVariant &Val);
    [[nodiscard]] bool OnMouseOverObject(const report::PreparedObject &object) const;
    void OnObjectClick(report::Report &report, const report::PreparedObject &object);
    void OnPrintReport(report::Report &report);
    void OnBeginBand(report::Report &report, const report::Band &band);

    // How a drill-down report of the module is shown (the engine's preview).
    using ReportShower = std::function<void(report::Report &report)>;
    void setReportShower(ReportShower shower) { m_showReport = std::move(shower); }
    // How the signatories are chosen: the chooser's parameter text in, the
    // 18 values out; false on cancel. By default TSetPFSigns.
    using SignatoryChooser = std::function<bool(const QString &params, shell::TVariantMap &result)>;
    void setSignatoryChooser(SignatoryChooser chooser) { m_chooseSignatories = std::move(chooser); }

private:
    void drillDown(report::Report &report, const report::PreparedObject &object, const QString &target);
    ReportShower m_showReport;
    SignatoryChooser m_chooseSignatories;
};

} // namespace reports
