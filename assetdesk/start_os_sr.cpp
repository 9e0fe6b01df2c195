/*
 * Builds and runs the main window of the fixed-asset program. The constructor makes the menus,
 * bars, hidden period edits and commands in that order, and the first show runs FormShow, which
 * sets the default period, fills the status bar and restores the stored layout. The working period
 * lives in two date edits and in StoreVars: SetPeriod writes both, ReInitCaption reads StoreVars
 * back. The asset kind chosen by a panel button is kept by chooseKind and read by the menu
 * commands. A non-null m_layout marks the time between FormShow and FormClose, which stores the
 * layout and clears it.
 */
#include "assetdesk/start_os_sr.h"

#include "assetdesk/asset_commands.h"

#include "controls/hot_button.h"
#include "controls/kiv_date_dialog.h"
#include "controls/xml_node.h"
#include "desk/about_box.h"
#include "desk/main_window_parts.h"
#include "desk/menu_commands.h"
#include "desk/report_menus.h"
#include "desk/startup.h"
#include "platform/rtl/date_parsing.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/date_time_format.h"
#include "platform/rtl/format_settings.h"
#include "platform/system/help.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "platform/ui/view_notify.h"
#include "shell/helpers/code_page_text.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/installation.h"
#include "shell/services/kiv_memento_list.h"
#include "shell/services/log_file.h"
#include "shell/services/session_user.h"
#include "shell/services/store_vars.h"
#include "views/client_hooks.h"
#include "views/entry_points.h"
#include "views/show_help.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDateEdit>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

namespace assetdesk {

namespace {

// Serves both as the root node's name and as the key the layout is loaded and stored under, so a
// changed name would no longer find layouts saved before.
const QString kLayoutName = QStringLiteral("MainFormOS");

QMenu *addMenu(QMenuBar *bar, const char *name, const QString &caption)
{
    QMenu *menu = bar->addMenu(caption);
    menu->setObjectName(QLatin1String(name));
    return menu;
}

// Writes a date by the rtl format settings. FormShow sets the short date format before its first
// SetPeriod, so the text put into StoreVars and the text read back by textDate follow one format.
QString dateText(const QDate &date)
{
    return rtl::dateToStr(rtl::toDate(date));
}

// Empty when the text is no date; ReInitCaption then leaves the period as it is.
std::optional<double> textDate(const QString &text)
{
    return rtl::tryStrToDate(text);
}

} // namespace

// The order of the four steps matters: buttons and menus must exist under their object names
// before createCommands binds commands to them, and the date edits must exist before the period
// source is handed out below.
TStartOs_Sr::TStartOs_Sr(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("StartOs_Sr"));
    setWindowTitle(QStringLiteral("Учет основных средств"));
    createMenus();
    createBars();
    createHiddenPanels();
    createCommands();
    // A strip across the top of the screen until a stored layout says
    // otherwise; without a window manager "maximized" changes nothing.
    if (const QScreen *screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        setGeometry(area.left(), area.top(), area.width(), sizeHint().height());
    }
    // The date dialogs start from this window's period.
    views::SetPeriodStartSource([this] { return StartDateE->date(); });
    // Registered for code that needs a main window without knowing this class; the destructor
    // takes it back.
    ui::setMainWindow(this);
    // A register that changes the working firm has the caption follow it.
    views::TEntryPoints::instance().RegisterCall(QStringLiteral("MainWindow.ReInitCaption"),
                                                 [this](const QVariantList &) {
                                                     ReInitCaption();
                                                     return QVariant();
                                                 });
}

// The period source and the entry point hold lambdas that capture this window, so both go before
// it does; a later call would otherwise reach a destroyed object. The main window pointer is
// cleared only while it still points here, so that a window registered since then keeps its place.
TStartOs_Sr::~TStartOs_Sr()
{
    views::SetPeriodStartSource({});
    views::TEntryPoints::instance().Unregister(QStringLiteral("MainWindow.ReInitCaption"));
    if (ui::mainWindow() == this)
        ui::setMainWindow(nullptr);
}

// The command table builds the menus, and the members are then looked up by object name. A name
// changed in the table but not here leaves its member null.
void TStartOs_Sr::createMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenuOS"));
    shell::buildMenus(*this, assetDeskCommands());
    const auto menu = [this](const char *name) { return findChild<QMenu *>(QLatin1String(name)); };
    WindowsMI = menu("WindowsMI");
    m_windows = new shell::WindowList(WindowsMI, findChild<QAction *>(QStringLiteral("CloseAllWindowsMI")),
                                      findChild<QAction *>(QStringLiteral("WSplitterMI")));
    MenuDocs = menu("MenuDocs");
    ReferenceMenu = menu("ReferenceMenu");
    RefMenu = menu("RefMenu");
    RefMenuMC = menu("RefMenuMC");
    RefMenuNA = menu("RefMenuNA");
}

// The object name is what later lookups by findChild depend on. The bar takes the button over with
// addWidget, so nobody else deletes it.
QAbstractButton *TStartOs_Sr::addButton(QToolBar *bar, const QString &name, const QString &text, const QString &hint)
{
    auto *button = new QToolButton(bar);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(hint);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(button);
    return button;
}

QToolBar *TStartOs_Sr::makePanel(const char *name, int tag, const QString &title, const QString &hint)
{
    // Starts a new row, so that each panel has its own strip under the previous one.
    addToolBarBreak();
    auto *panel = new QToolBar(this);
    panel->setObjectName(QLatin1String(name));
    // Marks the bar as a panel for the panels menu. It is a number of the panel, not the asset
    // kind.
    panel->setProperty("Tag", tag);
    panel->setToolTip(hint);
    panel->setWindowTitle(hint);
    panel->setMovable(false);
    addToolBar(Qt::TopToolBarArea, panel);
    auto *label = new QLabel(title, panel);
    label->setMinimumWidth(180);
    panel->addWidget(label);
    // Its buttons (the command table's) follow the title. The panel's asset
    // kind goes with their commands; a Tag would make them panels to the
    // panels menu.
    connect(panel, &QToolBar::visibilityChanged, this, [this] { PanelsResize(); });
    // A changed panel height or visibility changes the height of the whole strip, so both lead to
    // PanelsResize.
    shell::RefitOnHeightChange(panel, [this] { PanelsResize(); });
    return panel;
}

void TStartOs_Sr::createBars()
{
    QStatusBar *status = statusBar();
    status->setObjectName(QStringLiteral("MainBar"));
    // Cells from the left: version, a fixed text, working period, user. Only cell 2, the period,
    // has a stretch factor and takes the free width.
    for (int i = 0; i < 4; ++i) {
        m_panels[i] = new QLabel(status);
        m_panels[i]->setObjectName(QStringLiteral("MainBarPanel%1").arg(i));
        status->addWidget(m_panels[i], i == 2 ? 1 : 0);
    }
    m_panels[1]->setText(QStringLiteral("REG"));

    MainSBP = addToolBar(QStringLiteral("MainSBP"));
    MainSBP->setObjectName(QStringLiteral("MainSBP"));
    MainSBP->setMovable(false);

    // The tags 1, 2, 3 run in display order and differ from the asset kinds 0, 2, 1 used by
    // chooseKind: the intangible panel has tag 3, while its buttons choose kind 1.
    OSP = makePanel("OSP", 1, QStringLiteral("Основные средства  "), QStringLiteral("Основные средства"));
    MCP = makePanel("MCP", 2, QStringLiteral("ОС до 10000 рублей  "), QStringLiteral("ОС до 10000 рублей"));
    NAP = makePanel("NAP", 3, QStringLiteral("Нематериальные активы  "), QStringLiteral("Нематериальные активы"));
    // Called back for the buttons of the command table. A button without a hint shows its own text
    // as the tooltip.
    shell::placeButtons(*this, assetDeskCommands(), [this](QToolBar *bar, const shell::ToolButton &button) {
        const QString text = QString::fromUtf8(button.text);
        return addButton(bar, QLatin1String(button.name), text, button.hint ? QString::fromUtf8(button.hint) : text);
    });
}

void TStartOs_Sr::createHiddenPanels()
{
    // Never shown: the exit's hot button (F10 closes the program wherever
    // the focus is on this window), the period's date edits and the firm label.
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->hide();
    auto *exit = new controls::THotButton(panel);
    exit->setObjectName(QStringLiteral("ExitBtn"));
    exit->setText(QStringLiteral("Выход"));
    exit->SetHotKey(QStringLiteral("F10"));
    // Both edits start at today; FormShow replaces that with the default period.
    for (QDateEdit **edit : {&StartDateE, &StopDateE}) {
        *edit = new QDateEdit(QDate::currentDate(), panel);
        (*edit)->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    StartDateE->setObjectName(QStringLiteral("StartDateE"));
    StopDateE->setObjectName(QStringLiteral("StopDateE"));
    // Keeps the session in step when an edit is changed directly. StoreVars is tested on every
    // call, because the window can exist before it does.
    connect(StartDateE, &QDateEdit::dateChanged, this, [](const QDate &date) {
        if (shell::StoreVars)
            shell::StoreVars->SetStartDate(dateText(date));
    });
    connect(StopDateE, &QDateEdit::dateChanged, this, [](const QDate &date) {
        if (shell::StoreVars)
            shell::StoreVars->SetStopDate(dateText(date));
    });
    CurrentClientLb = new QLabel(panel);
    CurrentClientLb->setObjectName(QStringLiteral("CurrentClientLb"));
    auto *picture = new QLabel(QStringLiteral("Учет основных средств"), this);
    picture->setObjectName(QStringLiteral("Panel4"));
    picture->hide();
}

void TStartOs_Sr::createCommands()
{
    // The kind is passed as a function, not a value, so that a command sees the kind chosen last
    // rather than the one at construction.
    m_commands = new shell::MenuCommands(*this, assetDeskCommands(), {.menuKind = [this] { return m_menuAssetKind; }});
    const std::pair<const char *, std::function<void()>> own[] = {
        {"Exit", [this] { close(); }},
        {"SelectPeriod", [this] { SelectPeriodClick(); }},
        {"RebuildReports", [this] { RebuildReportMenus(); }},
        {"CloseAll", [this] { (void)CloseAllWindows(); }},
        {"Help", [] { views::ShowHelp(sys::kHelpContext, 1501); }},
        // The same box as erpdesk's: a desktop without a browser still answers.
        {"About", [this] { shell::ShowAboutBox(this); }},
        {"FirmSelect", [this] { FirmSelectClick(); }},
        {"Panels",
         [this] {
             // The panels menu belongs to the tool button when it has one, otherwise to the menu
             // bar. It opens under the button's lower edge, or at the mouse when there is no
             // button; before either menu exists the command does nothing.
             auto *button = findChild<QToolButton *>(QStringLiteral("PanelsBtn"));
             QMenu *menu = button && button->menu() ? button->menu() : PanelsMI;
             if (menu)
                 menu->popup(button ? button->mapToGlobal(QPoint(0, button->height())) : QCursor::pos());
         }},
        {"Documents0", [this] { popUpAtMouse(0, MenuDocs); }},
        {"Documents2", [this] { popUpAtMouse(2, MenuDocs); }},
        {"Documents1", [this] { popUpAtMouse(1, MenuDocs); }},
        {"Reports0", [this] { popUpAtMouse(0, RefMenu); }},
        {"Reports2", [this] { popUpAtMouse(2, RefMenuMC); }},
        {"Reports1", [this] { popUpAtMouse(1, RefMenuNA); }},
    };
    // The window's own commands are registered first and bound afterwards together with the rest
    // of the table.
    for (const auto &[name, command] : own)
        m_commands->setShellCommand(QLatin1String(name), command);
    m_commands->bind();
}

// The kind is set before the availability is refreshed, so that the items are judged for the panel
// just pressed. popup returns at once, and the kind has to stay set afterwards for the item the
// user then picks.
void TStartOs_Sr::popUpAtMouse(int kind, QMenu *menu)
{
    chooseKind(kind);
    m_commands->refreshAvailability();
    menu->popup(QCursor::pos());
}

// Depends on its arguments alone, so a caption can be had without a window or a session.
QString TStartOs_Sr::captionFor(const QDate &today, const QString &firm, const QString &databasePath)
{
    return shell::mainCaption(QStringLiteral("ЗИР: Учет основных средств - "), today, firm, databasePath);
}

// Also takes over a period that another window has put into StoreVars. Both dates must be
// readable; with one missing or malformed the shown period stays unchanged.
void TStartOs_Sr::ReInitCaption()
{
    setWindowTitle(captionFor(QDate::currentDate(), shell::ClientSelfGlb, shell::DatabasePathGlb));
    CurrentClientLb->setText(shell::ClientSelfGlb);
    if (shell::StoreVars) {
        const auto start = textDate(shell::StoreVars->StartDate());
        const auto stop = textDate(shell::StoreVars->StopDate());
        if (start && stop)
            SetPeriod(rtl::dateOf(*start), rtl::dateOf(*stop));
    }
}

void TStartOs_Sr::SetPeriod(const QDate &start, const QDate &stop)
{
    StartDateE->setDate(start);
    StopDateE->setDate(stop);
    // Written here as well as in the dateChanged handlers: Qt sends no signal when an edit already
    // holds the date, and StoreVars would then keep an older value.
    if (shell::StoreVars) {
        shell::StoreVars->SetStartDate(dateText(start));
        shell::StoreVars->SetStopDate(dateText(stop));
    }
    m_panels[2]->setText(QStringLiteral("Рабочий период: ") + dateText(start) + QStringLiteral(" - ") + dateText(stop));
}

QDate TStartOs_Sr::periodStart() const
{
    return StartDateE->date();
}

// False means that the windows were not all closed, and closeEvent then keeps the program open.
bool TStartOs_Sr::CloseAllWindows()
{
    return m_windows->CloseAllWindows();
}

// The two copies must change together: the menu commands read the member, code outside this window
// the global.
void TStartOs_Sr::chooseKind(int kind)
{
    m_menuAssetKind = kind;
    shell::cdSignInvGlb = kind;
}

void TStartOs_Sr::RebuildReportMenus()
{
    shell::ReportCatalogue &catalogue = shell::MenuGenerator();
    const std::pair<QMenu *, const char *> menus[] = {
        {RefMenu, "ReportMnuOS"}, {RefMenuMC, "ReportMnuMC"}, {RefMenuNA, "ReportMnuNA"}};
    for (const auto &[menu, group] : menus) {
        // The old report items go first, since building again on top of them would list the
        // reports twice.
        catalogue.RemoveReportItems(menu);
        catalogue.BuildReportMenu(menu, QString::fromLatin1(group));
    }
}

void TStartOs_Sr::SelectPeriodClick()
{
    double start = rtl::toDate(StartDateE->date());
    double stop = rtl::toDate(StopDateE->date());
    // The dialog gets both dates by reference and the period is applied only when it returns true,
    // so a cancelled choice changes nothing.
    if (controls::SelectPeriod(start, stop, this))
        SetPeriod(rtl::dateOf(start), rtl::dateOf(stop));
}

void TStartOs_Sr::FirmSelectClick()
{
    // No services means no login yet, and there is no list of firms to choose from.
    shell::StartupServices *services = m_startup ? m_startup() : nullptr;
    if (!services)
        return;
    // The shared choice takes only a firm the user may work with.
    const std::optional<shell::FirmChoice> choice =
        shell::ChooseAllowedFirm(*services, shell::StoreVars ? shell::StoreVars->cdClientSelf() : 0);
    if (!choice)
        return;
    // The whole session is switched to the new firm before ReInitCaption, which reads the firm's
    // name and the period from it.
    if (shell::StoreVars)
        shell::StoreVars->SetcdClientSelf(choice->cdClient);
    shell::cdSignClientSelfGlb = choice->cdSignClient;
    shell::ClientSelfGlb = choice->Client;
    shell::cdAccountClientSelfGlb = rtl::Variant::fromQVariant(choice->cdAccount);
    shell::cdClientSelfParentGlb = choice->cdClientParent;
    ReInitCaption();
}

// Runs at the first show, and again if the window is shown after FormClose, because that resets
// m_layout. Steps that must not be repeated, such as adding the panels menu, check for themselves.
void TStartOs_Sr::FormShow()
{
    // Comes first, because SetPeriod below already writes dates as text.
    rtl::formatSettings().shortDateFormat = QStringLiteral("dd.mm.yyyy");
    const QDate today = QDate::currentDate();
    // The default period runs from the first of the month to today: on 17 May it is 01.05 to
    // 17.05.
    SetPeriod(QDate(today.year(), today.month(), 1), today);
    m_panels[3]->setText(shell::UserFIOGlb);
    // Starts as 0, which is what the version cell shows when there is no StoreVars.
    rtl::Variant version(0);
    if (shell::StoreVars)
        (void)shell::StoreVars->Versions.Find(QStringLiteral("OS"), version);
    m_panels[0]->setText(QStringLiteral("вер. ") + version.toString());
    // The service user's items among them: shown by the command rows.
    m_commands->refresh();
    ReInitCaption();
    shell::ReportCatalogue &catalogue = shell::MenuGenerator();
    // "Панели" goes last, after "Фирма".
    if (!PanelsMI)
        PanelsMI = addMenu(menuBar(), "PanelsMI", QStringLiteral("Панели"));
    catalogue.BuildPanelsMenu(this, menuBar(), true, findChild<QAbstractButton *>(QStringLiteral("PanelsBtn")));
    // An empty layout is in place before the stored one is tried, so a first start or an
    // unreadable text still leaves a node to restore from and to save into later.
    m_layout = std::make_unique<controls::XmlNode>(kLayoutName);
    QString body;
    if (!shell::KivMementoList().DatabaseName().isEmpty())
        body = shell::KivMementoList().Load(kLayoutName);
    if (!body.isEmpty()) {
        // The stored text is converted to Windows-1251 before it is read as XML; FormClose
        // converts back the same way, and the two must stay a pair.
        if (std::unique_ptr<controls::XmlNode> read = controls::XmlNode::fromXml(shell::toWin1251(body)))
            m_layout = std::move(read);
        else
            shell::WriteLog(QStringLiteral("Раскладка главного окна не прочитана: сохранённый текст не XML"));
    }
    shell::RestoreWindowSize(this, *m_layout);
    catalogue.LoadPanelsState(this, *m_layout);
    catalogue.BuildReportMenu(RefMenu, QStringLiteral("ReportMnuOS"));
    catalogue.BuildReportMenu(RefMenuMC, QStringLiteral("ReportMnuMC"));
    catalogue.BuildReportMenu(RefMenuNA, QStringLiteral("ReportMnuNA"));
    catalogue.BuildReportMenu(ReferenceMenu, QStringLiteral("ReferMnuOS"));
}

// Without a layout the window was not shown, and storing now would replace the user's saved layout
// with nothing. The old nodes are cleared so that only the present state is written.
void TStartOs_Sr::FormClose()
{
    if (!m_layout)
        return;
    controls::XmlNode &root = *m_layout;
    root.clearChildren();
    shell::SaveWindowSize(this, root);
    shell::MenuGenerator().SavePanelsState(this, root);
    if (!shell::KivMementoList().DatabaseName().isEmpty())
        shell::KivMementoList().Store(kLayoutName, shell::fromWin1251(root.toXml()));
    m_layout.reset();
}

void TStartOs_Sr::PanelsResize()
{
    // Fitting the strip can resize the window, which comes back here through resizeEvent; the flag
    // stops that loop.
    if (m_resizing)
        return;
    m_resizing = true;
    shell::FitStripHeight(this, {MainSBP, OSP, MCP, NAP});
    m_resizing = false;
}

// Takes the notifications child windows send and passes them to the window list. The cast is valid
// only after the type check above it. A notification with another message number is accepted
// without any action.
bool TStartOs_Sr::event(QEvent *event)
{
    if (event->type() != ui::ViewNotifyEvent::eventType())
        return QMainWindow::event(event);
    const auto *notify = static_cast<ui::ViewNotifyEvent *>(event);
    // Code 16 (bring the main window forward) is erpdesk's alone.
    if (notify->message() == ui::WM_VIEWNOTIFY)
        m_windows->notify(notify->code(), notify->payload());
    event->accept();
    return true;
}

void TStartOs_Sr::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Qt sends a show event each time the window is shown; the test keeps FormShow to one run
    // until FormClose.
    if (!m_layout)
        ui::guarded([this] { FormShow(); }, this);
}

void TStartOs_Sr::closeEvent(QCloseEvent *event)
{
    // Stays false unless the user confirms and all windows close, so a refusal or an error on the
    // way keeps the program open. The windows are not touched before the confirmation.
    bool close = false;
    ui::guarded([&] { close = shell::ConfirmProgramClose() && CloseAllWindows(); }, this);
    if (!close) {
        event->ignore();
        return;
    }
    // Guarded apart from the closing itself, so that trouble with storing the layout is handled
    // before the event is accepted.
    ui::guarded([this] { FormClose(); }, this);
    event->accept();
}

void TStartOs_Sr::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // The event comes on losing activation too, hence the check for the active window. While a
    // dialog is waiting the refresh is skipped, so that the session and the commands are not
    // reread under it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !ui::DialogService::instance().isWaiting())
        ui::guarded(
            [this] {
                ReInitCaption();
                m_commands->refresh();
            },
            this);
}

void TStartOs_Sr::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    PanelsResize();
}

} // namespace assetdesk
