#pragma once

#include <QList>
#include <QString>

#include <memory>

class QAbstractButton;
class QMenu;
class QMenuBar;
class QObject;
class QWidget;

namespace controls {
class XmlNode;
}

// What windows ask of the report catalogue: the report menus and panels it
// builds, the show/hide menu of a window's tool panels, the panels' stored
// visibility and running a report. The reports subsystem registers its
// catalogue; until it does, the built-in one knows no reports (the menus stay
// as the window made them) but still handles the tool panels.
namespace shell {

// Tool panels are the widgets of a window with a positive integer property
// "Tag"; their hint (tool tip) names them in the panels menu.
inline constexpr char kTagProperty[] = "Tag";
// Items a catalogue generated carry this property, so they can be removed.
inline constexpr char kReportItemProperty[] = "ReportItem";
// A report item's code beside its "Tag" (the catalogue key): four upper-case
// hexadecimal digits naming what of the report module runs. Not the tool tip.
inline constexpr char kHintProperty[] = "Hint";

class ReportCatalogue
{
public:
    virtual ~ReportCatalogue() = default;

    // Appends the group's menu reports to the menu: a pop-up menu or a
    // window's menu bar.
    virtual void BuildReportMenu(QWidget *menu, const QString &group);
    // The group's panel reports as buttons on the panel, and as items of the
    // menu when one is given.
    virtual void BuildReportPanel(QWidget *panel, const QString &group, QMenu *menu);
    // Deletes the generated report items under the menu.
    virtual void RemoveReportItems(QWidget *menu);
    // Empties the destination and copies the source's items into it, sub
    // menus included; a copied item runs the source item.
    virtual void CopyReportMenu(QMenu *source, QMenu *destination);
    // The show/hide menu of the form's tool panels ("Панели" in the main
    // menu, the panels button's popup, the hide strips) and a panel shown or
    // kept as a 1-pixel line: views/tool_panels.h.
    virtual void BuildPanelsMenu(QWidget *form, QMenuBar *mainMenu, bool hideStrips, QAbstractButton *panelsButton);
    virtual void ShowPanel(QWidget *panel);
    virtual void HidePanel(QWidget *panel);
    // Each tool panel's visibility as the value "<panel name>_Visible".
    // throws std::invalid_argument for a stored value that is not an integer
    virtual void LoadPanelsState(QWidget *form, const controls::XmlNode &node);
    virtual void SavePanelsState(QWidget *form, controls::XmlNode &node);
    // Runs the report named by the sender's "Tag" (catalogue key) and its
    // hint; errors propagate to the caller.
    virtual void ReportClick(QObject *sender);
    // Prints the sender's window through the catalogue report whose file is
    // named fileName (the ".xml" may be left off), with the window's report
    // context: the document cards' print forms. The report reads what the
    // window published in the window data-set registry. Errors propagate to
    // the caller.
    virtual void PrintTemplate(QObject *sender, const QString &fileName);
    // A report parameter control of a window's tool panel: the query it
    // refreshes, and its state kept in the window's layout. Controls that
    // are no report parameter controls ignore all three; the built-in
    // catalogue has none.
    virtual void SetParamControlQuery(QObject *control, QObject *query);
    virtual void LoadParamControlState(QObject *control, const controls::XmlNode &node);
    virtual void SaveParamControlState(QObject *control, controls::XmlNode &node);
    // The report parameter controls under the widget that show the session's
    // firm or period take them again (after the firm or period changed).
    virtual void ReloadParamBindings(QWidget *widget);
};

// The registered catalogue, or the built-in one.
[[nodiscard]] bool ReportCatalogueRegistered();
[[nodiscard]] ReportCatalogue &MenuGenerator();
// Replaces the catalogue (nullptr restores the built-in one).
void RegisterReportCatalogue(std::unique_ptr<ReportCatalogue> catalogue);

// Registers the calls through which the windows of the view layer and the
// business subsystems add and remove their report items and print their
// templates ("TMenuGenerator.BuildReportMenu", ".PrintTemplate",
// ".RemoveReportItems"); once at start-up, after the catalogue.
void RegisterReportMenuCalls();

// The form's tool panels, in the order they were made (views::ToolPanels).
[[nodiscard]] QList<QWidget *> toolPanels(QWidget *form);

} // namespace shell
