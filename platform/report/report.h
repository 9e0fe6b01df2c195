#pragma once

#include "platform/report/band.h"
#include "platform/report/component.h"
#include "platform/report/dialog_page.h"
#include "platform/report/evaluator.h"
#include "platform/report/prepared_report.h"
#include "platform/report/variables.h"

#include <QHash>

#include <functional>
#include <memory>
#include <vector>

class QDialog;

namespace report {

class BandSource;
struct ReportRun;

// A band report (the original engine's report component): dialog pages that
// ask parameters, report pages with bands over data sources, its own
// variables, and the events the program hooks (value handler, user function,
// band begin, object click and hover, print). prepare() lays the bands out
// into prepared pages.
//
// Names in its expressions resolve in this order: the system values PAGE#,
// TOTALPAGES, LINE# (record number in the band), DATE and TIME;
// "Object.Property" of a report object or dialog control; "Source.Field" of a
// data source; the report's own variables; the global variables; a field of
// the data bands being printed, innermost first; the value handler chain.
// Calls go to SUM, COUNT, AVG, MIN and MAX (in footers and the summary: over
// the records of their data band; a second argument may name the data band),
// "Object.Method", the registered function libraries, the user-function
// handler, and the evaluator's built-ins.
class Report final : public Component
{
public:
    using ValueHandler = std::function<bool(const QString &name, QVariant &value)>;
    using UserFunction = std::function<bool(const FunctionCall &call, QVariant &result)>;
    using BandHandler = std::function<void(const Band &band)>;
    using ObjectHandler = std::function<void(const PreparedObject &object)>;
    using HoverHandler = std::function<bool(const PreparedObject &object)>; // true: hand cursor
    using PrintHandler = std::function<void()>;
    using SourceResolver = std::function<BandSource *(const QString &name)>;
    // Called while preparing with the number of pages finished so far.
    using PagesHandler = std::function<void(int pagesReady)>;

    explicit Report(Module *module = nullptr);
    ~Report() override;

    [[nodiscard]] const QString &title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }

    [[nodiscard]] std::vector<std::unique_ptr<ReportPage>> &pages() { return m_pages; }
    [[nodiscard]] const std::vector<std::unique_ptr<ReportPage>> &pages() const { return m_pages; }
    [[nodiscard]] std::vector<std::unique_ptr<DialogPage>> &dialogs() { return m_dialogs; }
    [[nodiscard]] const std::vector<std::unique_ptr<DialogPage>> &dialogs() const { return m_dialogs; }
    [[nodiscard]] Variables &variables() { return m_variables; }
    [[nodiscard]] const Variables &variables() const { return m_variables; }
    // Drops pages, dialogs and variables; name, tag and title stay (menus need only those).
    void clearForMenu();

    // Data sources by name, not owned; the resolver (the module's) answers
    // names not added here.
    void addSource(const QString &name, BandSource *source);
    void setSourceResolver(SourceResolver resolver) { m_sourceResolver = std::move(resolver); }
    [[nodiscard]] BandSource *findSource(const QString &name) const;

    // The value handler chain: a handler installed with setValueHandler
    // replaces the current one, which it may keep (valueHandler()) and pass
    // unknown names on to.
    [[nodiscard]] ValueHandler valueHandler() const { return m_valueHandler; }
    void setValueHandler(ValueHandler handler) { m_valueHandler = std::move(handler); }
    void setUserFunction(UserFunction handler) { m_userFunction = std::move(handler); }
    void setBeginBandHandler(BandHandler handler) { m_beginBand = std::move(handler); }
    void setObjectClickHandler(ObjectHandler handler) { m_objectClick = std::move(handler); }
    void setMouseOverObjectHandler(HoverHandler handler) { m_mouseOver = std::move(handler); }
    // The handlers installed now, for one installed in front to pass on to.
    [[nodiscard]] ObjectHandler objectClickHandler() const { return m_objectClick; }
    [[nodiscard]] HoverHandler mouseOverObjectHandler() const { return m_mouseOver; }
    void setPrintHandler(PrintHandler handler) { m_print = std::move(handler); }
    void setDialogRunner(DialogPage::Runner runner) { m_dialogRunner = std::move(runner); }
    // A preview showing the pages while the rest are laid out: called after
    // the first page is finished and then at most every kPagesInterval ms
    // (the handler lets the event loop run; it may call stop()). The pages
    // finished so far are preparedReport()'s; a copy taken in the handler
    // stays valid.
    static constexpr int kPagesInterval = 50;
    void setPagesHandler(PagesHandler handler) { m_pagesHandler = std::move(handler); }
    [[nodiscard]] bool isPreparing() const { return m_run != nullptr; }

    // Runs the dialog pages, then lays out the report pages. False when a
    // dialog was cancelled or stop() was called; throws report::Error for a
    // fault in the report (a bad expression, a missing data source).
    //
    // TOTALPAGES takes a second pass only where a condition, a filter or a
    // script reads it: a text object's own "[TOTALPAGES]" keeps that bracket
    // while its pages are laid out and is filled in with the total once the
    // last page is finished, so such reports are laid out once.
    bool prepare();
    void stop() { m_stopRequested = true; }
    [[nodiscard]] const PreparedReport &preparedReport() const { return m_prepared; }
    [[nodiscard]] PreparedReport &preparedReport() { return m_prepared; }
    void setPreparedReport(PreparedReport prepared) { m_prepared = std::move(prepared); }

    // Evaluates in the report's context (variables, objects, the record being printed).
    [[nodiscard]] QVariant evaluate(const QString &text) const;
    [[nodiscard]] const Evaluator &evaluator() const { return m_evaluator; }
    // Assigns as a script does: "Object.Property", else the report's variable
    // when it has one, else the global variable.
    void assign(const QString &target, const QVariant &value);

    [[nodiscard]] ReportObject *findObject(const QString &name) const;
    [[nodiscard]] DialogControl *findControl(const QString &name) const;
    // The dialog page window being shown, else null.
    [[nodiscard]] QDialog *currentDialog() const;
    // 1-based number of the page being prepared (0 outside prepare).
    [[nodiscard]] int pageNumber() const;

    // Called by the preview for the program's events.
    void objectClicked(const PreparedObject &object) const;
    [[nodiscard]] bool mouseOverObject(const PreparedObject &object) const;
    void printed() const;

    // The report's own resolution of a name and a call, in the order above:
    // for evaluators of the program's own that fall back on the report's.
    bool resolveName(const QString &name, QVariant &value) const;
    bool resolveFunction(const FunctionCall &call, QVariant &result);

private:
    friend struct ReportRun;

    QString m_title;
    std::vector<std::unique_ptr<ReportPage>> m_pages;
    std::vector<std::unique_ptr<DialogPage>> m_dialogs;
    Variables m_variables;
    QHash<QString, BandSource *> m_sources; // upper-cased name
    SourceResolver m_sourceResolver;
    ValueHandler m_valueHandler;
    UserFunction m_userFunction;
    BandHandler m_beginBand;
    ObjectHandler m_objectClick;
    HoverHandler m_mouseOver;
    PrintHandler m_print;
    DialogPage::Runner m_dialogRunner;
    PagesHandler m_pagesHandler;
    Evaluator m_evaluator;
    PreparedReport m_prepared;
    ReportRun *m_run = nullptr;                   // the preparation in progress
    QHash<QString, ReportObject *> m_objectIndex; // upper-cased name, filled while preparing
    bool m_stopRequested = false;
};

} // namespace report
