#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QAbstractButton;
class QAction;
class QMainWindow;
class QMenu;
class QToolBar;

namespace views {
class TKivSQLList;
}

namespace shell {

// How a command of the main window opens what it opens.
enum class CommandKind {
    Journal,   // the document journal of a type, with a kind and a caption
    View,      // a view made by a named entry of views::TEntryPoints
    List,      // an SQL list of the reference catalogue, by component name
    Reference, // a reference of the reference collector, by name
    Form,      // a form of the form registry, shown modally and freed
    Call,      // an entry procedure of views::TEntryPoints
    Procedure, // a question, then a stored procedure the database declares
    DropDown,  // a pop-up menu dropped at a button's lower left corner
    Shell,     // one of the main window's own commands
    None,      // an item kept in the menu that does nothing
};

// A value a command passes, read when it runs.
enum class ArgKind {
    Integer,  // the row's number
    Bool,     // the row's number as a flag
    Text,     // the row's text
    Firm,     // the context's current firm
    FirmName, // ClientSelfGlb
    FirmOfDepartment,
    ClientShowAll, // the main window's show-all flag of client lists
    GoodsListText, // "PriceField=;flListActive=<0|1>;cdClientSelf=<firm>"
    Today,
    StartDate, // the working period's dates
    StopDate,
    ApplicationKey, // the settings object's application key
    MenuKind,       // the window's current kind (assetdesk: the asset kind of the last kind button)
};

struct CommandArg
{
    ArgKind kind = ArgKind::Integer;
    int number = 0;
    const char *text = nullptr;
};

// When an item is shown; availability is a separate matter.
enum class Visibility {
    Always,
    Never,          // kept in the menu the users know, hidden for good
    HistoryUser,    // the installation's history user only
    Setting,        // "General"/<setting> of the firm
    Administrators, // members of the administrators' group
    AlcoholMode,    // VodkaModeGlb
};

// Where a row stands in the window's menus. Item rows are commands; the
// others lay the menus out around them, in the table's order.
enum class MenuPlace {
    Item,      // an item of the menu above (in its sub menu, if named), or buttons alone
    Menu,      // a menu of the bar: the rows below are its items
    Popup,     // a pop-up menu of the window: the rows below are its items
    OnBar,     // the rows below sit on the bar itself
    Submenu,   // names a sub menu of the menu above and rules its visibility; its items follow
    Separator, // a line in the menu above
};

// A button that runs a row: its bar, its place there and what it says.
struct ToolButton
{
    const char *name;          // object name (stored layouts and tests find it by it)
    const char *bar = nullptr; // the tool bar or panel; none: the window makes the button itself
    int position = 0;          // its place on the bar, from 1 at the left
    const char *text = nullptr;
    const char *hint = nullptr; // none: the text
    // Where only the object name matters.
    operator const char *() const { return name; }
};

// One row of a main window's table: a command, the menu item and the
// buttons that run it and where they stand; or a line of the menus' layout.
struct MenuCommandRow
{
    const char *item;                  // the item's object name, or none
    std::vector<ToolButton> buttons{}; // tool-bar and panel buttons running the same action
    CommandKind kind;
    const char *target = nullptr;         // class, list, reference, form, call, procedure, pop-up or shell name
    int type = 0;                         // journal: the document type
    int journalKind = 0;                  // journal: the kind
    const char *journalCaption = nullptr; // journal: the caption, or its select text
    std::vector<CommandArg> args{};       // view and call arguments; list parameters (with text as name)
    bool modal = false;
    Visibility visibility = Visibility::Always;
    const char *setting = nullptr; // Visibility::Setting
    const char *owner = "shell";   // the subsystem of the target
    const char *anchor = nullptr;  // DropDown: the button the menu drops from
    bool plusMenuKind = false;     // journal: the window's current kind added to the kind
    bool captionWithFirm = false;  // list: its design caption, a blank and the firm's name

    // The menus' layout.
    MenuPlace place = MenuPlace::Item;
    const char *caption = nullptr; // the item's or the menu's caption
    const char *submenu = nullptr; // Item: the caption of the sub menu it sits in
    const char *name = nullptr;    // Menu, Popup, Submenu, Separator: the object name
    int key = 0;                   // the item's shortcut (a Qt::Key)
    bool keyEverywhere = false;    // the shortcut works in every window of the program
    int tag = 0;                   // the item's Tag, when not 0
    bool usableLoggedOut = false;  // the item and buttons work while nobody is logged in
    bool windowList = false; // the item the window list enables ("Закрыть все"), whatever its command says
    bool offersSubmenus = false; // Menu, Popup: a sub menu is offered when one of its items is
};

// One main window's commands and menus.
struct MenuCommandSet
{
    std::vector<MenuCommandRow> rows;
};

// What a main window tells its commands when they run or are offered; an
// empty member gives the default in brackets.
struct MenuCommandHost
{
    std::function<bool()> loggedIn{};       // (always)
    std::function<int()> clientShowAll{};   // ArgKind::ClientShowAll (1)
    std::function<int()> goodsActiveOnly{}; // flListActive of ArgKind::GoodsListText (1)
    std::function<int()> menuKind{};        // ArgKind::MenuKind and MenuCommandRow::plusMenuKind (0)
};

// erpdesk's main window, written once; every item and button belongs to one row.
[[nodiscard]] const MenuCommandSet &mainMenuCommands();
[[nodiscard]] inline const std::vector<MenuCommandRow> &menuCommandTable()
{
    return mainMenuCommands().rows;
}

// Makes the menus of a set on the window, in the table's order: the menus
// of its bar, their items and sub menus, and its pop-up menus (children of
// the window).
void buildMenus(QMainWindow &window, const MenuCommandSet &set);
// Puts the set's buttons on the window's bars (found by their object
// names), each bar's in the order of their positions; make makes one.
using ButtonMaker = std::function<QAbstractButton *(QToolBar *bar, const ToolButton &button)>;
void placeButtons(QMainWindow &window, const MenuCommandSet &set, const ButtonMaker &make);

// The commands of a main window over its command set: each item and
// button runs its row; a row whose target is not registered (view, call,
// list, reference, form) or not declared by the database (procedures) is
// disabled with the tool tip views::notAvailableText(). Availability and
// visibility are evaluated at each activation, never when the menu is built.
class MenuCommands : public QObject
{
    Q_OBJECT

public:
    using ListResolver = std::function<views::TKivSQLList *(const QString &componentName)>;

    MenuCommands(QMainWindow &window, const MenuCommandSet &set, MenuCommandHost host = {});
    ~MenuCommands() override;

    // Where SQL lists are found by component name (the reference catalogue);
    // none: among the reference collector's lists, by object name.
    static void setListResolver(ListResolver resolver);
    [[nodiscard]] static const ListResolver &listResolver();

    // The main window's own commands by name.
    void setShellCommand(const QString &name, std::function<void()> command);

    // Connects every item and button of the table to its row.
    void bind();
    // Visibility and availability anew, at each activation.
    void refresh();
    // Availability alone, each time a menu opens.
    void refreshAvailability();
    // The procedures of the service commands that the database declares;
    // after each login.
    void readDeclaredProcedures();
    void setDeclaredProcedures(const QSet<QString> &upperCaseNames) { m_procedures = upperCaseNames; }

    [[nodiscard]] bool available(const MenuCommandRow &row) const;
    [[nodiscard]] bool shown(const MenuCommandRow &row) const;
    // The row that runs an object (item or button), or null.
    [[nodiscard]] const MenuCommandRow *rowOf(const QObject *object) const;
    // Runs a row as its item would; an unavailable or hidden one says so.
    void run(const MenuCommandRow &row);

    // The arguments as the command passes them now.
    [[nodiscard]] QVariantList arguments(const MenuCommandRow &row) const;

private:
    [[nodiscard]] bool shown(Visibility visibility, const char *setting) const;
    void open(const MenuCommandRow &row);
    void runProcedure(const MenuCommandRow &row);
    void showForm(const QString &name);
    [[nodiscard]] QVariant argument(const CommandArg &arg) const;
    void markAvailable(QObject *object, bool available);

    [[nodiscard]] bool usableLoggedOut(const QObject *object) const;
    // The payroll right (1003) of the current firm, asked once a refresh.
    [[nodiscard]] bool payrollRight() const;
    [[nodiscard]] bool loggedIn() const { return !m_host.loggedIn || m_host.loggedIn(); }

    QMainWindow &m_window;
    const MenuCommandSet &m_set;
    MenuCommandHost m_host;
    std::map<QString, std::function<void()>> m_shell;
    // The window's items and buttons (children of the window, which owns
    // this object) and the rows they run.
    struct Binding
    {
        QObject *object = nullptr;
        const MenuCommandRow *row = nullptr;
    };
    std::map<const QObject *, Binding> m_rows;
    QSet<QString> m_procedures;
    mutable std::optional<bool> m_payrollRight;
};

// The property that marks an object of the table and whether its command is
// available now.
inline constexpr const char *kCommandAvailableProperty = "erpCommand";

} // namespace shell
