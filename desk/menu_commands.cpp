/*
 * Creates the menus and buttons from a set of rows, then decides for each whether it is shown and
 * enabled, and opens what it stands for. buildMenus and placeButtons must run first, as
 * MenuCommands::bind finds their widgets by object name and connects them to the rows. From then
 * on refresh settles visibility and refreshAvailability the enabling, the latter again whenever a
 * menu opens. A click goes through run, which checks the row anew, and open, which branches by the
 * kind of command. The list resolver is shared by all instances; shell commands and the procedures
 * found in the database belong to one.
 */
#include "desk/menu_commands.h"

#include "core/installation_settings.h"
#include "core/soft_assert.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/rtl/date_parsing.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/date_time_format.h"
#include "platform/rtl/errors.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/installation.h"
#include "shell/services/log_file.h"
#include "shell/services/register_form.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/document_list.h"
#include "views/entry_points.h"
#include "views/kiv_sql_list.h"
#include "views/l_form.h"
#include "views/reference_collector.h"
#include "views/sign_docum.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QToolBar>

#include <algorithm>
#include <string_view>

namespace shell {

namespace {

// A button's own hint, kept while its tool tip says it is unavailable.
const char *const kSavedToolTipProperty = "erpHint";

// A function-local static, so the resolver can be set before a MenuCommands exists and regardless
// of the order in which other statics are built.
MenuCommands::ListResolver &resolverSlot()
{
    // Starts empty, and an empty function tests false, which is how findList knows to use the
    // reference collector instead.
    static MenuCommands::ListResolver resolver;
    return resolver;
}

// A null pointer gives a null string instead of a crash, so rows may leave their caption, name,
// target or anchor unset.
QString u(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// True asks for the start of the working period, false for its end. Missing store variables and
// text that is no date both give a null QDate, so callers can't tell the two apart.
QDate contextDate(bool start)
{
    if (!StoreVars)
        return {};
    // The period is kept as text; it is parsed to a day number first and only then turned into a
    // QDate.
    const std::optional<double> value = rtl::tryStrToDate(start ? StoreVars->StartDate() : StoreVars->StopDate());
    return value ? rtl::dateOf(*value) : QDate();
}

// Zero stands for no firm, as long as the store variables are not there yet.
int currentFirm()
{
    return StoreVars ? StoreVars->cdClientSelf() : 0;
}

// Leaves by exception, so code after a call may rely on the condition checked before it, such as a
// non-null list. The handlers made in bind run inside ui::guarded for this reason.
[[noreturn]] void notAvailable()
{
    throw rtl::Error(QStringLiteral("{*") + views::notAvailableText() + QStringLiteral("*}"));
}

// An SQL list by component name: the resolver set at start-up; without one,
// the lists the reference collector knows, by their object names.
views::TKivSQLList *findList(const QString &componentName)
{
    // A resolver that is set has the last word: when it returns null the collector is not asked.
    if (resolverSlot())
        return resolverSlot()(componentName);
    const views::TReferenceCollector *collector = views::existingReferenceCollector();
    // Without a collector no list is known, and the command stays greyed.
    if (!collector)
        return nullptr;
    // The collector holds references of several classes; the cast passes over those that are not
    // SQL lists. Names are compared without regard to case, and the first match wins.
    for (views::TSQLListReference *reference : collector->SQLLists) {
        auto *list = dynamic_cast<views::TKivSQLList *>(reference);
        if (list && list->objectName().compare(componentName, Qt::CaseInsensitive) == 0)
            return list;
    }
    return nullptr;
}

// Looks only at the names, without creating the form, so it can be asked each time a menu opens.
bool formRegistered(const QString &name)
{
    const TRegisterForm *forms = registeredForms();
    if (!forms)
        return false;
    for (const TRegisterForm::Entry &entry : forms->ListForm()) {
        if (entry.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// A missing collector counts as not registered.
bool referenceRegistered(const QString &name)
{
    const views::TReferenceCollector *collector = views::existingReferenceCollector();
    return collector && collector->IndexOf(name) >= 0;
}

// The date as the procedures take it: a typed date parameter.
void bindDate(data::Query &q, const QString &name, const QDate &date)
{
    // A null date from contextDate is passed on unchecked.
    q.ParamByName(name).setAsDate(rtl::toDate(date));
}

// Callers go on only when the answer equals Yes, so whatever else comes back counts as a refusal.
ui::Button ask(const QString &caption, const QString &text, ui::Button defaultButton = ui::Button::None)
{
    return ui::DialogService::instance().MessageBox(caption, text, ui::MessageKind::Confirmation,
                                                    {ui::Button::Yes, ui::Button::No}, defaultButton);
}

// Expects the query to stand on a row; a result without an ICount column gives an empty text.
QString countText(const data::Query &q)
{
    const data::Field *count = q.FieldByName(QStringLiteral("ICount"));
    return count ? count->AsString() : QString();
}

// Ends a local event loop when the watched window hides or closes.
class HideWatcher : public QObject
{
public:
    // Keeps a reference, so the loop must outlive the watcher; showForm declares the loop first,
    // and locals are destroyed in reverse order.
    explicit HideWatcher(QEventLoop &loop)
        : m_loop(loop)
    {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Both are needed: a window may be hidden without being closed. Quitting twice does no
        // harm.
        if (event->type() == QEvent::Hide || event->type() == QEvent::Close)
            m_loop.quit();
        // The event is only observed; passing it on lets the window do its own work on it.
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop &m_loop;
};

} // namespace

// The window becomes the QObject parent and deletes this object with itself. Nothing is connected
// yet; that waits for bind, when the menus and buttons exist.
MenuCommands::MenuCommands(QMainWindow &window, const MenuCommandSet &set, MenuCommandHost host)
    : QObject(&window)
    , m_window(window)
    , m_set(set)
    , m_host(std::move(host))
{}

MenuCommands::~MenuCommands() = default;

// Replaces the resolver for all instances; an empty function brings the collector back. Items
// already greyed stay so until the next refresh.
void MenuCommands::setListResolver(ListResolver resolver)
{
    resolverSlot() = std::move(resolver);
}

// May be empty, so test it before calling.
const MenuCommands::ListResolver &MenuCommands::listResolver()
{
    return resolverSlot();
}

// A second command under the same name replaces the first. The item named after it is enabled only
// at the next refresh, or when a menu next opens.
void MenuCommands::setShellCommand(const QString &name, std::function<void()> command)
{
    m_shell[name] = std::move(command);
}

// An object that was never bound has no row and answers false.
bool MenuCommands::usableLoggedOut(const QObject *object) const
{
    const MenuCommandRow *row = rowOf(object);
    return row && row->usableLoggedOut;
}

// To be called once, after buildMenus and placeButtons: a second call would connect each widget
// again and run its command twice for one click.
void MenuCommands::bind()
{
    // The view framework's own windows of the menu, under the names the
    // menu knows them by; a subsystem may replace them with its own.
    views::TEntryPoints &entries = views::TEntryPoints::instance();
    // The check comes first so that a view registered earlier by a subsystem is kept.
    if (!entries.HasView(QStringLiteral("TSignDocum")))
        entries.RegisterView(QStringLiteral("TSignDocum"), [](const QVariantList &) -> views::ViewPtr<views::TView> {
            // The arguments are ignored: the document types open without any.
            return views::TView::make<views::TSignDocum>(QString());
        });
    if (!entries.HasCall(QStringLiteral("ShowCurrencyRates")))
        entries.RegisterCall(QStringLiteral("ShowCurrencyRates"), [](const QVariantList &) {
            views::ShowCurrencyRates();
            // The window has no result to give; open discards it in any case.
            return QVariant();
        });
    for (const MenuCommandRow &row : m_set.rows) {
        // Rows of menus, separators and lone buttons have no item, but they may still have
        // buttons, handled below.
        if (row.item) {
            // Pop-up menus are the window's children, the rest the bar's.
            QAction *item = m_window.findChild<QAction *>(QLatin1String(row.item));
            // An item that can't be found leaves its row unbound, and binding goes on with the
            // next row.
            SOFT_ASSERT(item, continue);
            // The entry keeps the row's address, so m_set.rows must not grow or be reordered
            // afterwards. The object's address is the key by which rowOf finds the row again.
            m_rows[item] = {item, &row};
            item->setProperty(kCommandAvailableProperty, false);
            // The row is captured by reference, for the same reason. The guard is needed because
            // run throws when a command is not available, and an exception must not escape from a
            // slot into Qt's event loop.
            connect(item, &QAction::triggered, this, [this, &row] { ui::guarded([&] { run(row); }, &m_window); });
        }
        // One row may have several buttons; each gets an entry of its own and runs the same
        // command as the item.
        for (const ToolButton &place : row.buttons) {
            auto *button = m_window.findChild<QAbstractButton *>(QLatin1String(place.name));
            SOFT_ASSERT(button, continue);
            m_rows[button] = {button, &row};
            // Saved before the first refresh, since markAvailable overwrites the tool tip and
            // later rebuilds it from this copy.
            button->setProperty(kSavedToolTipProperty, button->toolTip());
            button->setProperty(kCommandAvailableProperty, false);
            connect(button, &QAbstractButton::clicked, this,
                    [this, &row] { ui::guarded([&] { run(row); }, &m_window); });
        }
    }
    // What a menu offers is decided when it opens, as subsystems may have
    // registered their windows since.
    for (QMenu *menu : m_window.findChildren<QMenu *>())
        connect(menu, &QMenu::aboutToShow, this, [this] { ui::guarded([this] { refreshAvailability(); }, &m_window); });
    // Until this call everything bound counts as not available; it sets the first real state.
    refresh();
}

// Keeps two conditions apart: whether the command can run at all, and whether the session allows
// it now. The tool tip speaks of the first only, so a command greyed for want of a login does not
// claim to be unavailable.
void MenuCommands::markAvailable(QObject *object, bool isAvailable)
{
    // Stored without the session, so that code which enables controls on login can combine the two
    // itself.
    object->setProperty(kCommandAvailableProperty, isAvailable);
    const bool session = loggedIn() || usableLoggedOut(object);
    if (auto *item = qobject_cast<QAction *>(object)) {
        // An available item gets an empty tip; for a QAction Qt then shows its text instead.
        item->setToolTip(isAvailable ? QString() : views::notAvailableText());
        // "Закрыть все" follows the window list as well.
        if (const MenuCommandRow *row = rowOf(object); row && row->windowList)
            return;
        // Top-level items are the session's business (EnableControls).
        if (!m_window.menuBar()->actions().contains(item))
            item->setEnabled(isAvailable && session);
        else
            item->setEnabled(isAvailable && loggedIn());
    } else if (auto *button = qobject_cast<QAbstractButton *>(object)) {
        // Always built from the saved hint, never from the current tip, or the notice would be
        // added again at each refresh. The hint "Банк" becomes "Банк" with the notice on a second
        // line; without a hint the notice stands alone.
        const QString hint = button->property(kSavedToolTipProperty).toString();
        button->setToolTip(isAvailable      ? hint
                           : hint.isEmpty() ? views::notAvailableText()
                                            : hint + QLatin1Char('\n') + views::notAvailableText());
        // Disabled, not hidden: the visibility rules are applied to menu items only.
        button->setEnabled(isAvailable && session);
    }
}

// Does visibility first and enabling last. Call it after a login, a change of firm or a change of
// the known procedures.
void MenuCommands::refresh()
{
    // The settings are read here, once an activation, not each time a menu opens.
    for (const auto &[key, binding] : m_rows) {
        // Entries for buttons fail the cast and are passed over.
        if (auto *item = qobject_cast<QAction *>(binding.object))
            item->setVisible(shown(*binding.row));
    }
    // The sub menus and separators the table shows by a rule of their own.
    for (const MenuCommandRow &row : m_set.rows) {
        // Items were handled above. A row without a name can't be looked up, and one that is
        // always shown needs no change.
        if (row.place == MenuPlace::Item || !row.name || row.visibility == Visibility::Always)
            continue;
        // A menu is tried first, then an action: "VodkaMI" is a sub menu, hidden through its menu
        // action, and "DeleteFirmSeparator" is a separator, which is an action itself.
        const bool visible = shown(row);
        if (auto *menu = m_window.findChild<QMenu *>(QLatin1String(row.name)))
            menu->menuAction()->setVisible(visible);
        else if (auto *item = m_window.findChild<QAction *>(QLatin1String(row.name)))
            item->setVisible(visible);
    }
    refreshAvailability();
}

// Runs each time a menu opens, so it must stay cheap: the settings are left to refresh, and the
// payroll right is read at most once in a pass.
void MenuCommands::refreshAvailability()
{
    // Forgets the answer of the last pass, as the firm or the user may have changed since.
    m_payrollRight.reset();
    // All items come before the sub menus, because the walk below reads whether they are enabled.
    for (const auto &[key, binding] : m_rows)
        markAvailable(binding.object, available(*binding.row));
    // A sub menu of the table is offered when one of its items is.
    const std::function<bool(QMenu *)> offers = [&offers](QMenu *menu) {
        // Stays false for a menu with nothing but separators, which is then greyed.
        bool any = false;
        for (QAction *item : menu->actions()) {
            if (item->isSeparator())
                continue;
            // Goes down first: the entry of a sub menu is enabled by what it contains, and only
            // then counted for the menu above.
            if (QMenu *sub = item->menu()) {
                const bool offered = offers(sub);
                item->setEnabled(offered);
                item->setToolTip(offered ? QString() : views::notAvailableText());
            }
            // No early exit once one is found, or the sub menus further down would keep their old
            // state.
            any = any || item->isEnabled();
        }
        return any;
    };
    // Only rows marked for it are walked; menus filled from elsewhere keep the state given there.
    for (const MenuCommandRow &row : m_set.rows) {
        if (!row.offersSubmenus)
            continue;
        // The result for the top menu itself is dropped: only the sub menus inside it are greyed.
        if (auto *top = m_window.findChild<QMenu *>(QLatin1String(row.name)))
            (void)offers(top);
    }
}

// Pay is confidential: the payroll windows are offered to the holders of the
// payroll right of the current firm only, as the database writes pay for
// them only.
bool MenuCommands::payrollRight() const
{
    // Remembered until the next reset, so the many payroll rows of one pass cost one question to
    // the database.
    if (!m_payrollRight) {
        // Without a login or a connection there is nobody to ask and the answer is true;
        // markAvailable greys by the session on its own.
        bool held = true;
        if (loggedIn() && DrugDataModule && DrugDataModule->MainBase().Connected()) {
            try {
                held = HasFirmRight(1003, currentFirm());
            } catch (const std::exception &) {
                // A failed question counts as no right: pay is not offered on a doubt.
                held = false;
            }
        }
        m_payrollRight = held;
    }
    return *m_payrollRight;
}

// Answers from the registrations as they are at this moment and opens nothing. It does not
// consider the login or the visibility rule.
bool MenuCommands::available(const MenuCommandRow &row) const
{
    // Comes before the kinds, so that it also holds for journals, which are otherwise always
    // available.
    if (std::string_view(row.owner) == "payroll" && !payrollRight())
        return false;
    const QString target = u(row.target);
    switch (row.kind) {
    case CommandKind::Journal:
        // The journal is generic: a type whose card is missing answers its
        // New and Edit with the factory's message.
        return true;
    case CommandKind::View:
        return views::TEntryPoints::instance().HasView(target);
    case CommandKind::Call:
        return views::TEntryPoints::instance().HasCall(target);
    case CommandKind::List:
        // The same lookup as in open, so what is offered is what will be shown.
        return findList(target) != nullptr;
    case CommandKind::Reference:
        return referenceRegistered(target);
    case CommandKind::Form:
        return formRegistered(target);
    case CommandKind::Procedure:
        // Compared in upper case, as readDeclaredProcedures stores the names. Until that has run
        // the set is empty and these commands are greyed.
        return m_procedures.contains(target.toUpper());
    case CommandKind::Shell:
        return m_shell.count(target) > 0;
    // Offered when at least one item of the menu is. For "PayPopupMnu" all the items are payroll
    // journals, so the right of the firm decides for the whole button.
    case CommandKind::DropDown: {
        const QMenu *menu = m_window.findChild<QMenu *>(target);
        if (!menu)
            return false;
        for (const QAction *item : menu->actions()) {
            // Separators and unbound items have no row and are skipped. The call recurses, so a
            // pop-up menu must not contain a drop-down row that leads back to itself.
            if (const MenuCommandRow *inner = rowOf(item); inner && available(*inner))
                return true;
        }
        return false;
    }
    case CommandKind::None:
        return false;
    }
    // Reached only by a value outside the enumeration.
    return false;
}

bool MenuCommands::shown(const MenuCommandRow &row) const
{
    return shown(row.visibility, row.setting);
}

bool MenuCommands::shown(Visibility visibility, const char *setting) const
{
    switch (visibility) {
    case Visibility::Always:
        return true;
    case Visibility::Never:
        return false;
    case Visibility::HistoryUser: {
        // The change history is one user's tool, named by the installation.
        bool ok = false;
        // The installation may name another user; text that is no number makes ok false and hides
        // the item from everybody.
        const int user =
            QString::fromStdString(installationSettings().value("Menu", "HistoryUser", "60381")).toInt(&ok);
        return ok && cdClientUserGlb == user;
    }
    case Visibility::Setting:
        // Without the settings, or without an entry for this key, the item stays hidden: such
        // commands have to be switched on.
        return DBIni && DBIni->ReadBool(QStringLiteral("General"), u(setting), false);
    case Visibility::Administrators:
        // The deletion window refuses everyone else anyway.
        return isAdminGroup();
    case Visibility::AlcoholMode:
        return VodkaModeGlb;
    }
    return false;
}

// Null for anything bind did not connect, so callers must test it.
const MenuCommandRow *MenuCommands::rowOf(const QObject *object) const
{
    const auto it = m_rows.find(object);
    return it == m_rows.end() ? nullptr : it->second.row;
}

// Evaluated when a command opens, not when the table is built, so firm, dates and host choices are
// those of the click.
QVariant MenuCommands::argument(const CommandArg &arg) const
{
    switch (arg.kind) {
    case ArgKind::Integer:
        return arg.number;
    case ArgKind::Bool:
        // Any number but zero is true.
        return arg.number != 0;
    case ArgKind::Text:
        return u(arg.text);
    case ArgKind::Firm:
        return currentFirm();
    case ArgKind::FirmName:
        return ClientSelfGlb;
    case ArgKind::FirmOfDepartment:
        return StoreVars ? StoreVars->cdClientFirm() : 0;
    case ArgKind::ClientShowAll:
        // The host's callbacks are optional; each has a fixed value in its place, here 1.
        return m_host.clientShowAll ? m_host.clientShowAll() : 1;
    case ArgKind::GoodsListText:
        // The receiver takes one text of name=value pairs. Host value 0 and firm 12 give
        // "PriceField=;flListActive=0;cdClientSelf=12".
        return QStringLiteral("PriceField=;flListActive=%1;cdClientSelf=%2")
            .arg(m_host.goodsActiveOnly ? m_host.goodsActiveOnly() : 1)
            .arg(currentFirm());
    case ArgKind::Today:
        return QDate::currentDate();
    case ArgKind::StartDate:
        // An unset period arrives as a null date inside the variant, not as a missing argument.
        return contextDate(true);
    case ArgKind::StopDate:
        return contextDate(false);
    case ArgKind::ApplicationKey:
        return DBIni ? DBIni->GetApplication() : QStringLiteral("ZOBRAN");
    case ArgKind::MenuKind:
        return m_host.menuKind ? m_host.menuKind() : 0;
    }
    return {};
}

// The order of the row is kept: the registered views and calls take their arguments by position.
QVariantList MenuCommands::arguments(const MenuCommandRow &row) const
{
    QVariantList values;
    for (const CommandArg &arg : row.args)
        values << argument(arg);
    return values;
}

void MenuCommands::run(const MenuCommandRow &row)
{
    // Registrations change while the program runs: the item is decided now.
    // An item shown to one user only asks again: hiding alone would leave
    // the service user's command to anyone who reaches it another way.
    const bool forUser = row.visibility == Visibility::HistoryUser || row.visibility == Visibility::Administrators;
    // The right is asked again for each click, not taken from the last time a menu opened.
    m_payrollRight.reset();
    if (!available(row) || (forUser && !shown(row))) {
        // Before the exception, so that the menu already shows the new state when the user reads
        // the message.
        refresh();
        notAvailable();
    }
    open(row);
}

// Relies on run having checked the row just before. It may still find a target gone, and each
// branch deals with that in its own way.
void MenuCommands::open(const MenuCommandRow &row)
{
    const QString target = u(row.target);
    switch (row.kind) {
    case CommandKind::Journal: {
        // The host's menu kind is added only for rows that ask for it. A row with kind 2 and a
        // menu kind of 3 opens kind 5; without the mark, or without the callback, it opens kind 2.
        const int kind = row.journalKind + (row.plusMenuKind && m_host.menuKind ? m_host.menuKind() : 0);
        views::ShowDocumentList(row.type, kind, u(row.journalCaption));
        return;
    }
    case CommandKind::View: {
        // The factory may decline by returning null, in which case the command ends without a
        // message.
        views::ViewPtr<views::TView> view = views::TEntryPoints::instance().MakeView(target, arguments(row));
        if (!view)
            return;
        // A modal view is still owned here and goes when this block ends; otherwise ownership
        // passes to Show, and the pointer must not be used afterwards.
        if (row.modal)
            (void)view->ShowModal();
        else
            views::TView::Show(std::move(view));
        return;
    }
    case CommandKind::Call:
        (void)views::TEntryPoints::instance().Invoke(target, arguments(row));
        return;
    case CommandKind::List: {
        // The list is a shared object, so parameters set here stay on it until set again. The row
        // of the current staff list has the argument Firm with the text "cdClientSelfIn": the text
        // names the parameter, and the value is the current firm. The value is computed from a
        // copy without the text, so that the name is not taken for it.
        views::TKivSQLList *list = findList(target);
        if (!list)
            notAvailable();
        // A list parameter names itself in the argument's text.
        for (const CommandArg &arg : row.args)
            list->SetParam(u(arg.text), argument(CommandArg{arg.kind, arg.number, nullptr}));
        // The catalogue keeps one list object: its design caption is put back.
        const QString designCaption = list->FormCaption();
        // Always starts from the design caption, so firm names do not pile up over repeated
        // openings.
        if (row.captionWithFirm)
            list->SetFormCaption(designCaption + QLatin1Char(' ') + ClientSelfGlb);
        // A guard, so that the caption comes back also when showing the list throws. For a list
        // that is not modal this happens as soon as Show returns, not when its window closes.
        const auto restore = qScopeGuard([&] { list->SetFormCaption(designCaption); });
        if (row.modal)
            list->ShowModal();
        else
            list->Show();
        return;
    }
    case CommandKind::Reference:
        views::ReferenceCollector().ShowReference(target, row.modal);
        return;
    case CommandKind::Form:
        showForm(target);
        return;
    case CommandKind::Procedure:
        runProcedure(row);
        return;
    case CommandKind::Shell:
        // Throws if the name is missing, which run has ruled out.
        m_shell.at(target)();
        return;
    case CommandKind::DropDown: {
        // QMenu::popup returns at once; the chosen item then starts its own command through its
        // own connection.
        auto *menu = m_window.findChild<QMenu *>(target);
        // May be null, for instance when the panel has no such button; the menu then opens at the
        // pointer.
        QWidget *button = m_window.findChild<QAbstractButton *>(u(row.anchor));
        if (!menu)
            return;
        // At the button's lower left corner; with its panel hidden, where the pointer is.
        menu->popup(button && button->isVisible() ? button->mapToGlobal(QPoint(0, button->height())) : QCursor::pos());
        return;
    }
    case CommandKind::None:
        return;
    }
}

// Shows the form modally by whichever way its class offers and frees it afterwards. Control
// returns only when the user is done with it.
void MenuCommands::showForm(const QString &name)
{
    // A guarded pointer, because a form may delete itself while it is shown; it turns null then,
    // and the tests below rely on that.
    QPointer<QWidget> form = GetRegisteredForm(name);
    if (!form)
        notAvailable();
    // A list form of the older kind is shown without its select button:
    // from the menu there is nothing to choose for.
    if (auto *list = qobject_cast<views::TLForm *>(form.data())) {
        (void)views::TLForm::ShowModalNoSelect(*list);
    } else if (auto *dialog = qobject_cast<QDialog *>(form.data())) {
        dialog->exec();
    } else {
        // A plain widget has no exec, so modality and waiting are supplied here. Qt applies the
        // modality when a window is shown, hence before show.
        form->setWindowModality(Qt::ApplicationModal);
        QEventLoop loop;
        HideWatcher watcher(loop);
        form->installEventFilter(&watcher);
        // A form deleted without a hide or close event reaching the watcher would otherwise leave
        // the loop running for ever.
        connect(form, &QObject::destroyed, &loop, &QEventLoop::quit);
        form->show();
        // A form that closed itself while being shown has already sent its event, and a quit
        // before exec is lost: entering the loop then would never end.
        if (form->isVisible())
            loop.exec();
        // Only if the form survived its own closing.
        if (form)
            form->removeEventFilter(&watcher);
    }
    // A form that deleted itself is not freed a second time.
    if (form)
        FreeRegisteredForm(name);
}

// Fills the set that available consults for procedure commands. It does not refresh the menu, so a
// refresh has to follow for the items to change.
void MenuCommands::readDeclaredProcedures()
{
    // Cleared before the connection is tested: without a database nothing from an earlier one may
    // stay on offer.
    m_procedures.clear();
    data::Connection *db = FindDatabase(kMainDatabase);
    if (!db || !db->Connected())
        return;
    // Only the procedures that rows of this set name are kept, not the whole catalogue.
    QStringList wanted;
    for (const MenuCommandRow &row : m_set.rows) {
        if (row.kind == CommandKind::Procedure)
            wanted << u(row.target).toUpper();
    }
    try {
        data::Query q(*db);
        // The system table of the database lists the stored procedures, so a command whose
        // procedure this database lacks stays greyed.
        q.setSQL(QStringLiteral("select rdb$procedure_name from rdb$procedures"));
        q.Open();
        for (; !q.Eof(); q.Next()) {
            // Names in the system tables may come padded with blanks to the full column width;
            // untrimmed they would match nothing.
            const QString name = q.Fields(0)->AsString().trimmed().toUpper();
            if (wanted.contains(name))
                m_procedures.insert(name);
        }
    } catch (const std::exception &e) {
        // The commands stay greyed: better than offering what may not run.
        WriteLog(QStringLiteral("Процедуры сервисных команд не прочитаны: ") + QString::fromUtf8(e.what()));
    }
}

// Each known name has its own question, statement and closing message, so a new procedure row
// needs a branch here as well: a name that matches none does nothing. Errors of the database pass
// through to the caller.
void MenuCommands::runProcedure(const MenuCommandRow &row)
{
    const QString name = u(row.target).toUpper();
    // Firm and dates are read once, before the question, so that what the user confirms is what
    // gets bound, even if the context changes while the dialog is open.
    const int firm = currentFirm();
    const QDate start = contextDate(true);
    const QDate stop = contextDate(false);
    const auto dateText = [](const QDate &date) { return rtl::dateToStr(rtl::toDate(date)); };
    // Shared by the branches and by periodRun, which leaves it open for the code that reads the
    // count.
    data::Query q;
    q.setDatabaseName(kMainDatabase);
    if (name == QLatin1String("CORRECT_SMALL_RESTS")) {
        // The firm's own setting decides whether its branches are included; it goes both into the
        // question and into the Mode parameter, as 1 or 0.
        const bool withChildren = DBIni && DBIni->ShowChildFirmsInReports(firm);
        const QString mode =
            withChildren ? QStringLiteral("с ее подразделениями") : QStringLiteral("без подразделений");
        // No is the default button here, so a hasty Enter does not start the correction.
        if (ask(QStringLiteral("Подтверждение"),
                QStringLiteral("Корректировать маленькие остатки на приходах по фирме \"") + ClientSelfGlb
                    + QStringLiteral("\" ") + mode + QStringLiteral(" ?"),
                ui::Button::No)
            != ui::Button::Yes)
            return;
        {
            // Restored on an error as well, before the exception window shows it.
            Hourglass hourglass;
            q.setSQL(QStringLiteral("execute procedure correct_small_rests(:cdClientSelf, :Mode)"));
            q.ParamByName(QStringLiteral("cdClientSelf")).setAsInteger(firm);
            q.ParamByName(QStringLiteral("Mode")).setAsInteger(withChildren ? 1 : 0);
            // The procedure returns no rows, so it is executed, not opened.
            q.ExecSQL();
        }
        // Outside the block above, so that the hourglass is gone before the message appears.
        ui::DialogService::instance().InfoBox(QStringLiteral("Операция успешно завершена"));
        return;
    }
    if (name == QLatin1String("REPRICE_GOODS")) {
        if (ask(QStringLiteral("Переоценка"), QStringLiteral("Провести переоценку на ") + ClientSelfGlb
                                                  + QStringLiteral(" на ") + dateText(stop) + QStringLiteral("?"))
            != ui::Button::Yes)
            return;
        {
            // Covers only the database work; the block ends it before the result is shown.
            Hourglass hourglass;
            q.setSQL(QStringLiteral("select ICount from reprice_goods(:StopDate, :cdClientSelf, 1)"));
            bindDate(q, QStringLiteral("StopDate"), stop);
            q.ParamByName(QStringLiteral("cdClientSelf")).setAsInteger(firm);
            // The work happens in a selectable procedure, so opening the select is what runs it;
            // the row it returns carries the count.
            q.Open();
        }
        // No row at all is taken as failure, while a row with 0 is reported as 0 positions.
        if (!q.Active() || q.IsEmpty())
            ui::DialogService::instance().InfoBox(QStringLiteral("При проведении переоценки прозошла ошибка."));
        else
            ui::DialogService::instance().InfoBox(QStringLiteral("Переоценено ") + countText(q)
                                                  + QStringLiteral(" позиций номенклатуры."));
        return;
    }
    // The two loads of the firm's shops: a question over the working
    // period, then a select over the period and the firm.
    const auto periodRun = [&](const QString &question, const QString &sql) {
        // False means the user refused and no query was run. After true the query is open and the
        // caller may read it.
        if (ask(QStringLiteral("Диалог"), question + ClientSelfGlb + QStringLiteral(" c ") + dateText(start)
                                              + QStringLiteral(" по ") + dateText(stop) + QStringLiteral(" ? "))
            != ui::Button::Yes)
            return false;
        // Ends with the lambda, before the caller shows its message.
        Hourglass hourglass;
        q.setSQL(sql);
        // Both statements must name their parameters FromDate, ToDate and cdClientSelf, as they
        // are bound here for the two alike.
        bindDate(q, QStringLiteral("FromDate"), start);
        bindDate(q, QStringLiteral("ToDate"), stop);
        q.ParamByName(QStringLiteral("cdClientSelf")).setAsInteger(firm);
        q.Open();
        return true;
    };
    if (name == QLatin1String("LUMAK_LOAD_MARKET_NACLS")) {
        if (!periodRun(QStringLiteral("Загрузить приходы на "),
                       QStringLiteral("select ICount from LUMAK_LOAD_MARKET_NACLS(:FromDate, :ToDate, :cdClientSelf) "
                                      "order by ICount")))
            return;
        // The rows are ordered by ICount ascending, so the last one has the highest number, which
        // is the one reported.
        q.Last();
        if (q.Active() && !q.IsEmpty())
            ui::DialogService::instance().InfoBox(QStringLiteral("Загружено ") + countText(q)
                                                  + QStringLiteral(" приходов на ") + ClientSelfGlb);
        else
            ui::DialogService::instance().InfoBox(QStringLiteral("При загрузке произошла ошибка."));
        return;
    }
    // Here an empty result is a valid outcome, reported as 0 lines, unlike the load above, which
    // takes it for an error.
    if (name == QLatin1String("LUMAK_SET_ROZN_PRICES")) {
        if (!periodRun(QStringLiteral("Проставить розничные цены на "),
                       QStringLiteral("select * from LUMAK_SET_ROZN_PRICES (:FromDate, :ToDate, :cdClientSelf) "
                                      "order by ICount")))
            return;
        // No row: no line got a price.
        const QString count = q.IsEmpty() ? QStringLiteral("0") : countText(q);
        ui::DialogService::instance().InfoBox(QStringLiteral("Проставлена цена на ") + count
                                              + QStringLiteral(" строках."));
    }
}

// Walks the rows once, remembering the open menu and sub menu, so each row is placed by those
// before it. Only creates and names; nothing reacts to a click until MenuCommands::bind. Not to be
// called twice for one window, or the menus would appear twice.
void buildMenus(QMainWindow &window, const MenuCommandSet &set)
{
    QMenuBar *bar = window.menuBar();
    QMenu *menu = nullptr; // none: the bar itself
    QMenu *sub = nullptr;
    QString subCaption;
    // Called wherever the open sub menu must not take further items; the caption goes too, so a
    // later match can't revive it.
    const auto endSubmenu = [&] {
        sub = nullptr;
        subCaption.clear();
    };
    for (const MenuCommandRow &row : set.rows) {
        const QString caption = u(row.caption);
        // Whatever has a rule of its own starts hidden and stays so until MenuCommands::refresh
        // has evaluated it.
        const bool shownAtFirst = row.visibility == Visibility::Always;
        switch (row.place) {
        case MenuPlace::Menu:
            menu = bar->addMenu(caption);
            menu->setObjectName(u(row.name));
            endSubmenu();
            continue;
        case MenuPlace::Popup:
            // A child of the window and not of the bar, so it never shows there and appears only
            // when a drop-down row opens it.
            menu = new QMenu(&window);
            menu->setObjectName(u(row.name));
            endSubmenu();
            continue;
        case MenuPlace::OnBar:
            // Items after this row go straight on the bar, until the next menu or pop-up row.
            menu = nullptr;
            endSubmenu();
            continue;
        case MenuPlace::Submenu:
            // A sub menu needs a menu to stand in; one that comes first, or right after an OnBar
            // row, is skipped.
            SOFT_ASSERT(menu, continue);
            sub = menu->addMenu(caption);
            // Remembered so that the items that follow with the same sub menu caption join this
            // one, with its name and visibility, instead of opening another.
            subCaption = caption;
            sub->setObjectName(u(row.name));
            sub->menuAction()->setVisible(shownAtFirst);
            continue;
        case MenuPlace::Separator: {
            SOFT_ASSERT(menu, continue);
            // The line goes into the menu itself, so it also closes the sub menu open before it.
            endSubmenu();
            QAction *line = menu->addSeparator();
            // Most lines have no name and can't be found later; a name is needed only where the
            // line must be shown or hidden.
            line->setObjectName(u(row.name));
            line->setVisible(shownAtFirst);
            continue;
        }
        case MenuPlace::Item:
            break;
        }
        // Such a row leaves the open sub menu as it is.
        if (!row.item)
            continue; // buttons alone
        QAction *item = nullptr;
        if (row.submenu) {
            SOFT_ASSERT(menu, continue);
            // Consecutive items of one sub menu share it.
            if (!sub || subCaption != u(row.submenu)) {
                // A sub menu made this way gets no object name; one that has to be hidden by a
                // rule needs a row of its own before its items.
                subCaption = u(row.submenu);
                sub = menu->addMenu(subCaption);
            }
            item = sub->addAction(caption);
        } else {
            // A plain item ends the run: the same sub menu caption further down would create a
            // second sub menu.
            endSubmenu();
            item = menu ? menu->addAction(caption) : bar->addAction(caption);
        }
        // The link to the row: bind finds the action by this name, so two items must not share
        // one.
        item->setObjectName(u(row.item));
        item->setVisible(shownAtFirst);
        if (row.key != 0)
            item->setShortcut(QKeySequence(row.key));
        // Lets the key work from the program's other windows too; by default a shortcut acts only
        // in the window the action belongs to.
        if (row.keyEverywhere)
            item->setShortcutContext(Qt::ApplicationShortcut);
        if (row.tag != 0)
            item->setProperty("Tag", row.tag);
    }
}

// Collects the buttons of all rows first and makes them afterwards, because their order on a bar
// is not that of the table. Must run before bind, which expects the buttons to exist.
void placeButtons(QMainWindow &window, const MenuCommandSet &set, const ButtonMaker &make)
{
    // Pointers into the set, valid during this call, as the set is not changed meanwhile.
    std::vector<const ToolButton *> placed;
    for (const MenuCommandRow &row : set.rows) {
        for (const ToolButton &button : row.buttons) {
            if (button.bar)
                placed.push_back(&button);
        }
    }
    // One sort serves all bars: buttons of different bars mix in the list, but within each the
    // positions ascend. Equal positions keep the order of the table.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const ToolButton *a, const ToolButton *b) { return a->position < b->position; });
    for (const ToolButton *button : placed) {
        auto *bar = window.findChild<QToolBar *>(QLatin1String(button->bar));
        // A bar the window lacks costs only its own buttons; the others are still made.
        SOFT_ASSERT(bar, continue);
        // The maker must give the button the name from the row, or bind will not find it.
        make(bar, *button);
    }
}

} // namespace shell
