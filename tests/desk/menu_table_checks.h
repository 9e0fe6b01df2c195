#pragma once

// What every main window's menu table must hold, checked on the table and
// on the window built from it; each check lists what breaks it, so that a
// failure names the rows.
#include "accounting/registration.h"
#include "assets/registration.h"
#include "controls/forms/kiv_filter_edit.h"
#include "desk/menu_commands.h"
#include "desk/report_menus.h"
#include "desk/settings_registration.h"
#include "documents/registration.h"
#include "masterdata/registration.h"
#include "reports/menu_generator.h"
#include "views/catalogue/ref_module.h"
#include "views/document_list.h"
#include "views/filter_form.h"
#include "views/reference_collector.h"
#include "views/registration.h"

#include <QAbstractButton>
#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace menutest {

using Faults = std::vector<std::string>;

// What a program's main registers before its window opens, for as long as
// this lives: the subsystems both clients share, the asset windows of the
// program, then its own (own) and the lists its menu opens by name.
class ProgramRegistrations
{
public:
    ProgramRegistrations(assets::Program program, const std::function<void()> &own,
                         shell::MenuCommands::ListResolver lists)
    {
        views::InstallReferenceCollector();
        views::RegisterDocumentJournal();
        views::RegisterViews();
        views::InstallFilterDialog();
        masterdata::RegisterMasterData();
        documents::RegisterDocuments();
        accounting::RegisterAccounting();
        assets::RegisterAssets(program);
        own();
        shell::RegisterSettingsWindows();
        controls::InstallFilterEditor();
        reports::InstallReportCatalogue();
        m_catalogue = std::make_unique<views::TRefModule>();
        shell::MenuCommands::setListResolver(std::move(lists));
    }
    ~ProgramRegistrations()
    {
        shell::MenuCommands::setListResolver({});
        m_catalogue.reset();
        shell::RegisterReportCatalogue(nullptr);
        assets::ReleaseAssets();
        views::FreeReferenceCollector();
    }
    ProgramRegistrations(const ProgramRegistrations &) = delete;
    ProgramRegistrations &operator=(const ProgramRegistrations &) = delete;

private:
    std::unique_ptr<views::TRefModule> m_catalogue;
};

inline std::string nameOf(const shell::MenuCommandRow &row)
{
    if (row.item)
        return row.item;
    if (!row.buttons.empty())
        return row.buttons.front().name;
    if (row.name)
        return row.name;
    return std::string("(") + (row.target ? row.target : "?") + ")";
}

// Command rows whose command the window cannot run: a view, call, list,
// reference or form nobody registered, a shell command the window does not
// set, a pop-up without a runnable item. The service procedures are the
// installation database's to declare and the kept items run nothing: both
// are left out.
inline Faults unresolvedRows(const shell::MenuCommandSet &set, const shell::MenuCommands &commands)
{
    Faults faults;
    for (const shell::MenuCommandRow &row : set.rows) {
        if (row.place != shell::MenuPlace::Item || row.kind == shell::CommandKind::Procedure
            || row.kind == shell::CommandKind::None)
            continue;
        if (!commands.available(row))
            faults.push_back(nameOf(row) + " -> " + (row.target ? row.target : "?"));
    }
    return faults;
}

// Object names given twice in the table (items, menus, separators, buttons):
// the window would find one of them by the other's name.
inline Faults repeatedNames(const shell::MenuCommandSet &set)
{
    std::map<std::string, int> count;
    for (const shell::MenuCommandRow &row : set.rows) {
        for (const char *name : {row.item, row.name}) {
            if (name)
                ++count[name];
        }
        for (const shell::ToolButton &button : row.buttons)
            ++count[button.name];
    }
    Faults faults;
    for (const auto &entry : count) {
        if (entry.second > 1)
            faults.push_back(entry.first);
    }
    return faults;
}

// Captions met twice among the items of one menu or sub menu of the
// window (two sub menus of one caption included), separators aside.
inline Faults repeatedCaptions(QMainWindow &window)
{
    Faults faults;
    const auto check = [&faults](const QString &where, const QList<QAction *> &items) {
        std::set<QString> seen;
        for (const QAction *item : items) {
            if (item->isSeparator())
                continue;
            if (!seen.insert(item->text()).second)
                faults.push_back(where.toStdString() + ": " + item->text().toStdString());
        }
    };
    check(QStringLiteral("bar"), window.menuBar()->actions());
    for (const QMenu *menu : window.findChildren<QMenu *>())
        check(menu->objectName().isEmpty() ? menu->title() : menu->objectName(), menu->actions());
    return faults;
}

// Bars whose buttons' positions in the table are not 1, 2, ... n, and bars
// whose buttons stand on the window in another order than their positions.
inline Faults misplacedButtons(const shell::MenuCommandSet &set, QMainWindow &window)
{
    std::map<std::string, std::vector<std::pair<int, std::string>>> bars;
    for (const shell::MenuCommandRow &row : set.rows) {
        for (const shell::ToolButton &button : row.buttons) {
            if (button.bar)
                bars[button.bar].push_back({button.position, button.name});
        }
    }
    Faults faults;
    for (auto &[bar, buttons] : bars) {
        std::sort(buttons.begin(), buttons.end());
        std::vector<std::string> wanted;
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            if (buttons[i].first != int(i) + 1)
                faults.push_back(bar + ": " + buttons[i].second + " at " + std::to_string(buttons[i].first)
                                 + ", wanted " + std::to_string(i + 1));
            wanted.push_back(buttons[i].second);
        }
        const auto *toolBar = window.findChild<QToolBar *>(QString::fromStdString(bar));
        if (!toolBar) {
            faults.push_back(bar + ": no such bar");
            continue;
        }
        std::vector<std::string> standing;
        for (QAction *action : toolBar->actions()) {
            if (auto *button = qobject_cast<QAbstractButton *>(toolBar->widgetForAction(action)))
                standing.push_back(button->objectName().toStdString());
        }
        if (standing != wanted)
            faults.push_back(bar + ": the buttons stand in another order");
    }
    return faults;
}

} // namespace menutest
