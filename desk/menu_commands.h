#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>
#include <map>
#include <vector>

class QAbstractButton;
class QAction;
class QMainWindow;
class QMenu;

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

// One action of the main window: the menu items and buttons (by object
// name) that run it, what it opens and the subsystem that owns its target.
struct MenuCommandRow
{
    const char *item;                    // the menu or pop-up item, or none
    std::vector<const char *> buttons{}; // tool-bar and panel buttons running the same action
    CommandKind kind;
    const char *target = nullptr;   // class, list, reference, form, call, procedure, pop-up or shell name
    int type = 0;                   // journal: the document type
    int journalKind = 0;            // journal: the kind
    const char *caption = nullptr;  // journal: the caption, or its select text
    std::vector<CommandArg> args{}; // view and call arguments; list parameters (with text as name)
    bool modal = false;
    Visibility visibility = Visibility::Always;
    const char *setting = nullptr; // Visibility::Setting
    const char *owner = "shell";   // the subsystem of the target
    const char *anchor = nullptr;  // DropDown: the button the menu drops from
    bool plusMenuKind = false;     // journal: the window's current kind added to the kind
    bool captionWithFirm = false;  // list: its design caption, a blank and the firm's name
};

// Objects without a command whose visibility the table rules: the alcohol
// sub menu, the separator before the firm deletion.
struct MenuShownObject
{
    const char *name;
    Visibility visibility;
};

// One main window's commands: its rows and what the window keeps beside them.
struct MenuCommandSet
{
    std::vector<MenuCommandRow> rows;
    std::vector<MenuShownObject> shownObjects{};
    // Menus (object names) whose sub menus are offered when one of their items is.
    std::vector<const char *> offeredMenus{};
    // Items and buttons usable while nobody is logged in.
    std::vector<const char *> usableLoggedOut{};
    // The item the window list enables ("Закрыть все"), whatever its command says.
    const char *windowListItem = nullptr;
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
[[nodiscard]] inline const std::vector<MenuShownObject> &menuShownObjects()
{
    return mainMenuCommands().shownObjects;
}
// The pay-list menu: each item opens the journal of one payroll document type.
struct PayListJournal
{
    const char *caption;
    const char *name;
    int type;
};
[[nodiscard]] const std::vector<PayListJournal> &payListJournals();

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
};

// The property that marks an object of the table and whether its command is
// available now.
inline constexpr const char *kCommandAvailableProperty = "erpCommand";

} // namespace shell
