#pragma once

#include "desk/menu_commands.h"

// The short forms the main windows' tables are written in: a row is where
// its item stands (caption, object name, sub menu), what it runs and its
// buttons; the layout rows (menu, popup, submenu, separator) stand between.
namespace shell::commandrows {

using Buttons = std::vector<ToolButton>;
using Args = std::vector<CommandArg>;

inline constexpr CommandArg number(int n)
{
    return {ArgKind::Integer, n, nullptr};
}
inline constexpr CommandArg flag(bool on)
{
    return {ArgKind::Bool, on ? 1 : 0, nullptr};
}
inline constexpr CommandArg text(const char *t)
{
    return {ArgKind::Text, 0, t};
}
inline constexpr CommandArg of(ArgKind kind)
{
    return {kind, 0, nullptr};
}
inline constexpr CommandArg firm = of(ArgKind::Firm);

// Where a row's item stands: its caption and object name, in the menu above
// or in one of its sub menus.
struct Place
{
    const char *caption;
    const char *name;
    const char *submenu;
};
inline constexpr Place item(const char *caption, const char *name)
{
    return {caption, name, nullptr};
}
inline constexpr Place sub(const char *submenu, const char *caption, const char *name)
{
    return {caption, name, submenu};
}
// A row run by its buttons alone.
inline constexpr Place noItem{nullptr, nullptr, nullptr};

inline MenuCommandRow entry(CommandKind kind, Place at, const char *target, const char *owner, Args args = {},
                            Buttons buttons = {})
{
    MenuCommandRow row{.item = at.name, .buttons = std::move(buttons), .kind = kind, .target = target};
    row.args = std::move(args);
    row.owner = owner;
    row.caption = at.caption;
    row.submenu = at.submenu;
    return row;
}

inline MenuCommandRow journal(Place at, int type, const char *owner, Buttons buttons = {}, int kind = 0,
                              const char *caption = nullptr)
{
    MenuCommandRow row = entry(CommandKind::Journal, at, nullptr, owner, {}, std::move(buttons));
    row.type = type;
    row.journalKind = kind;
    row.journalCaption = caption;
    return row;
}

inline MenuCommandRow view(Place at, const char *target, const char *owner, Args args = {}, Buttons buttons = {})
{
    return entry(CommandKind::View, at, target, owner, std::move(args), std::move(buttons));
}

inline MenuCommandRow call(Place at, const char *target, const char *owner, Args args = {}, Buttons buttons = {})
{
    return entry(CommandKind::Call, at, target, owner, std::move(args), std::move(buttons));
}

inline MenuCommandRow list(Place at, const char *component, Args params = {}, bool modal = false)
{
    MenuCommandRow row = entry(CommandKind::List, at, component, "views", std::move(params));
    row.modal = modal;
    return row;
}

inline MenuCommandRow own(Place at, const char *command, Buttons buttons = {})
{
    return entry(CommandKind::Shell, at, command, "shell", {}, std::move(buttons));
}

inline MenuCommandRow dropDown(Place at, const char *menu, const char *anchor, Buttons buttons = {})
{
    MenuCommandRow row = entry(CommandKind::DropDown, at, menu, "shell", {}, std::move(buttons));
    row.anchor = anchor;
    return row;
}

inline MenuCommandRow shownBy(MenuCommandRow row, Visibility visibility, const char *setting = nullptr)
{
    row.visibility = visibility;
    row.setting = setting;
    return row;
}

inline MenuCommandRow modal(MenuCommandRow row)
{
    row.modal = true;
    return row;
}

// A journal whose kind is counted from the window's current kind.
inline MenuCommandRow ofMenuKind(MenuCommandRow row)
{
    row.plusMenuKind = true;
    return row;
}

// The item's shortcut; everywhere: in every window of the program.
inline MenuCommandRow withKey(MenuCommandRow row, int key, bool everywhere = false)
{
    row.key = key;
    row.keyEverywhere = everywhere;
    return row;
}

inline MenuCommandRow tagged(MenuCommandRow row, int tag)
{
    row.tag = tag;
    return row;
}

// Usable while nobody is logged in: leaving, help, logging in again.
inline MenuCommandRow loggedOutToo(MenuCommandRow row)
{
    row.usableLoggedOut = true;
    return row;
}

// "Закрыть все": the window list enables it, whatever its command says.
inline MenuCommandRow windowListItem(MenuCommandRow row)
{
    row.windowList = true;
    return row;
}

// The layout rows.
inline MenuCommandRow layout(MenuPlace place, const char *caption, const char *name,
                             Visibility visibility = Visibility::Always)
{
    MenuCommandRow row{.item = nullptr, .kind = CommandKind::None};
    row.place = place;
    row.caption = caption;
    row.name = name;
    row.visibility = visibility;
    return row;
}
// offersSubmenus: a sub menu of it is offered when one of its items is.
inline MenuCommandRow menu(const char *caption, const char *name, bool offersSubmenus = false)
{
    MenuCommandRow row = layout(MenuPlace::Menu, caption, name);
    row.offersSubmenus = offersSubmenus;
    return row;
}
inline MenuCommandRow popup(const char *name, bool offersSubmenus = false)
{
    MenuCommandRow row = layout(MenuPlace::Popup, nullptr, name);
    row.offersSubmenus = offersSubmenus;
    return row;
}
inline MenuCommandRow onBar()
{
    return layout(MenuPlace::OnBar, nullptr, nullptr);
}
inline MenuCommandRow submenu(const char *caption, const char *name, Visibility visibility = Visibility::Always)
{
    return layout(MenuPlace::Submenu, caption, name, visibility);
}
inline MenuCommandRow separator(const char *name = nullptr, Visibility visibility = Visibility::Always)
{
    return layout(MenuPlace::Separator, nullptr, name, visibility);
}

} // namespace shell::commandrows
