/*
 * Holds one report catalogue for the whole program and the base behaviour that applies while none
 * is registered: menu building and parameter calls do nothing, panel calls go on to the views
 * functions, and report clicks or template printing show an information box. Callers reach the
 * catalogue through MenuGenerator(), and the named entry points do the same. They look it up on
 * each call, so a catalogue may be registered before or after the entry points.
 */
#include "desk/report_menus.h"

#include "controls/layout_store.h"
#include "controls/xml_node.h"
#include "platform/ui/dialog_service.h"
#include "views/entry_points.h"
#include "views/tool_panels.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QWidget>

namespace shell {

namespace {

// Marks the sub menus made by copyItems, so that the next copy deletes those and spares other
// child menus of the destination.
constexpr char kCopiedProperty[] = "CopiedMenu";

// Returns the owning pointer by reference, so registration can replace it in place. Being local,
// the static is built on first use and does not depend on initialization order across files.
std::unique_ptr<ReportCatalogue> &registered()
{
    static std::unique_ptr<ReportCatalogue> catalogue;
    return catalogue;
}

// Recurses through sub menus. The text and state are taken once, so later changes to a source item
// show only after another copy.
void copyItems(QMenu *source, QMenu *destination)
{
    for (QAction *item : source->actions()) {
        if (item->isSeparator()) {
            destination->addSeparator();
            continue;
        }
        if (QMenu *sub = item->menu()) {
            QMenu *copy = destination->addMenu(item->text());
            copy->setObjectName(sub->objectName());
            copy->setProperty(kCopiedProperty, true);
            copyItems(sub, copy);
            continue;
        }
        QAction *copy = destination->addAction(item->text());
        copy->setObjectName(item->objectName());
        copy->setToolTip(item->toolTip());
        copy->setVisible(item->isVisible());
        copy->setEnabled(item->isEnabled());
        copy->setProperty(kTagProperty, item->property(kTagProperty));
        copy->setProperty(kHintProperty, item->property(kHintProperty));
        copy->setProperty(kReportItemProperty, item->property(kReportItemProperty));
        // The copy has no action of its own: it triggers the source item, whose handlers then run.
        // Deleting either one ends the connection.
        QObject::connect(copy, &QAction::triggered, item, &QAction::trigger);
    }
}

} // namespace

void ReportCatalogue::BuildReportMenu(QWidget *, const QString &) {}

void ReportCatalogue::SetParamControlQuery(QObject *, QObject *) {}

void ReportCatalogue::LoadParamControlState(QObject *, const controls::XmlNode &) {}

void ReportCatalogue::SaveParamControlState(QObject *, controls::XmlNode &) {}

void ReportCatalogue::ReloadParamBindings(QWidget *) {}

void ReportCatalogue::BuildReportPanel(QWidget *, const QString &, QMenu *) {}

void ReportCatalogue::RemoveReportItems(QWidget *menu)
{
    if (!menu)
        return;
    // actions() returns a list by value, so removing items inside the loop does not disturb it.
    for (QAction *item : menu->actions()) {
        if (item->property(kReportItemProperty).toBool()) {
            menu->removeAction(item);
            // An action with another parent is only taken off the menu; its owner still deletes
            // it.
            if (item->parent() == menu)
                delete item;
        }
    }
}

void ReportCatalogue::CopyReportMenu(QMenu *source, QMenu *destination)
{
    // Copying a menu onto itself would clear the source before it is read.
    if (!source || !destination || source == destination)
        return;
    // Sub menus of an earlier copy go with it.
    for (QMenu *sub : destination->findChildren<QMenu *>(Qt::FindDirectChildrenOnly))
        if (sub->property(kCopiedProperty).toBool())
            delete sub;
    // clear() does not delete sub menus, which are separate children of the destination; hence the
    // loop above.
    destination->clear();
    copyItems(source, destination);
}

void ReportCatalogue::BuildPanelsMenu(QWidget *form, QMenuBar *mainMenu, bool hideStrips, QAbstractButton *panelsButton)
{
    views::BuildPanelsMenu(form, mainMenu, hideStrips, panelsButton);
}

void ReportCatalogue::ShowPanel(QWidget *panel)
{
    views::ShowPanel(panel);
}

void ReportCatalogue::HidePanel(QWidget *panel)
{
    views::HidePanel(panel);
}

void ReportCatalogue::LoadPanelsState(QWidget *form, const controls::XmlNode &node)
{
    views::LoadPanelsState(form, node);
}

void ReportCatalogue::SavePanelsState(QWidget *form, controls::XmlNode &node)
{
    views::SavePanelsState(form, node);
}

void ReportCatalogue::ReportClick(QObject *)
{
    ui::DialogService::instance().InfoBox(QStringLiteral("Отчёты недоступны: модуль отчётов не подключён"));
}

void ReportCatalogue::PrintTemplate(QObject *, const QString &)
{
    ui::DialogService::instance().InfoBox(QStringLiteral("Отчёты недоступны: модуль отчётов не подключён"));
}

// The reference to a registered catalogue is valid only until the next registration, so fetch it
// anew rather than store it.
ReportCatalogue &MenuGenerator()
{
    static ReportCatalogue builtIn;
    return registered() ? *registered() : builtIn;
}

bool ReportCatalogueRegistered()
{
    return registered() != nullptr;
}

// Destroys the catalogue registered before; a null pointer brings back the built-in one.
void RegisterReportCatalogue(std::unique_ptr<ReportCatalogue> catalogue)
{
    registered() = std::move(catalogue);
}

QList<QWidget *> toolPanels(QWidget *form)
{
    return views::ToolPanels(form);
}

// A missing argument reads as an empty QVariant. With no arguments, for example, the object is
// null, the cast gives null and the menu calls are skipped.
void RegisterReportMenuCalls()
{
    views::TEntryPoints &entries = views::TEntryPoints::instance();
    entries.RegisterCall(QStringLiteral("TMenuGenerator.BuildReportMenu"), [](const QVariantList &args) {
        if (auto *menu = qobject_cast<QWidget *>(args.value(0).value<QObject *>()))
            MenuGenerator().BuildReportMenu(menu, args.value(1).toString());
        return QVariant();
    });
    entries.RegisterCall(QStringLiteral("TMenuGenerator.PrintTemplate"), [](const QVariantList &args) {
        MenuGenerator().PrintTemplate(args.value(0).value<QObject *>(), args.value(1).toString());
        return QVariant();
    });
    entries.RegisterCall(QStringLiteral("TMenuGenerator.RemoveReportItems"), [](const QVariantList &args) {
        if (auto *menu = qobject_cast<QWidget *>(args.value(0).value<QObject *>()))
            MenuGenerator().RemoveReportItems(menu);
        return QVariant();
    });
}

} // namespace shell
