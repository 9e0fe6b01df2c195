#pragma once

#include "desk/menu_commands.h"

// The short forms the main windows' command tables are written in.
namespace shell::commandrows {

using Buttons = std::vector<const char *>;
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

inline MenuCommandRow journal(const char *item, int type, const char *owner, Buttons buttons = {}, int kind = 0,
                              const char *caption = nullptr)
{
    MenuCommandRow row{.item = item, .buttons = std::move(buttons), .kind = CommandKind::Journal};
    row.type = type;
    row.journalKind = kind;
    row.caption = caption;
    row.owner = owner;
    return row;
}

inline MenuCommandRow entry(CommandKind kind, const char *item, const char *target, const char *owner, Args args = {},
                            Buttons buttons = {})
{
    MenuCommandRow row{.item = item, .buttons = std::move(buttons), .kind = kind, .target = target};
    row.args = std::move(args);
    row.owner = owner;
    return row;
}

inline MenuCommandRow view(const char *item, const char *target, const char *owner, Args args = {},
                           Buttons buttons = {})
{
    return entry(CommandKind::View, item, target, owner, std::move(args), std::move(buttons));
}

inline MenuCommandRow call(const char *item, const char *target, const char *owner, Args args = {},
                           Buttons buttons = {})
{
    return entry(CommandKind::Call, item, target, owner, std::move(args), std::move(buttons));
}

inline MenuCommandRow list(const char *item, const char *component, Args params = {}, bool modal = false)
{
    MenuCommandRow row = entry(CommandKind::List, item, component, "views", std::move(params));
    row.modal = modal;
    return row;
}

inline MenuCommandRow own(const char *item, const char *command, Buttons buttons = {})
{
    return entry(CommandKind::Shell, item, command, "shell", {}, std::move(buttons));
}

inline MenuCommandRow dropDown(const char *item, const char *menu, const char *anchor, Buttons buttons = {})
{
    MenuCommandRow row = entry(CommandKind::DropDown, item, menu, "shell", {}, std::move(buttons));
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

} // namespace shell::commandrows
