/*
 * Runs the main window: menus, tool bar, department panels, status bar, reports, and the change of
 * period, firm or user. The constructor builds the controls and binds the commands; the first show
 * calls FormShow, which sets the period, builds the report menus and restores the layout.
 * m_loggedIn decides through EnableControls what may be used, while StoreVars and the session
 * globals hold the period and firm shown in the caption and status bar. m_layout is null until the
 * first show is done and again after closing, when the layout has been stored.
 */
#include "desk/main_menu_form.h"

#include "controls/glyphs.h"
#include "controls/kiv_date_dialog.h"
#include "controls/layout_store.h"
#include "controls/ob_speed_button.h"
#include "controls/xml_node.h"
#include "core/installation_settings.h"
#include "desk/exception_hook.h"
#include "desk/main_window_parts.h"
#include "desk/menu_commands.h"
#include "desk/report_menus.h"
#include "desk/startup.h"
#include "platform/rtl/date_parsing.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/date_time_format.h"
#include "platform/system/help.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "platform/ui/view_notify.h"
#include "shell/helpers/code_page_text.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/installation.h"
#include "shell/services/kiv_memento_list.h"
#include "shell/services/log_file.h"
#include "shell/services/store_vars.h"
#include "views/entry_points.h"
#include "views/kiv_sql_list.h"
#include "views/reference_collector.h"
#include "views/show_help.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QRegularExpression>
#include <QStatusBar>
#include <QStyleFactory>
#include <QToolBar>
#include <QToolButton>

#include <stdexcept>

namespace shell {

namespace {

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// A caption laid out for two lines of a narrow button ("Разукомп- лектация",
// "для  расчета") shown on one: the break hyphen and the doubled blanks go.
QString oneLineCaption(const QString &caption)
{
    // "Разукомп- лектация" becomes "Разукомплектация", while a hyphen with no blank after it, as
    // in "кол-во", stays. Without the Unicode option \w would not match Cyrillic letters.
    QString text = caption;
    static const QRegularExpression breakHyphen(QStringLiteral("(\\w)- (\\w)"),
                                                QRegularExpression::UseUnicodePropertiesOption);
    text.replace(breakHyphen, QStringLiteral("\\1\\2"));
    return text.simplified();
}

// Alt alone puts the menu bar into keyboard mode, as desktop programs do;
// the stock style of Linux leaves that off.
class AltNavigationStyle : public QProxyStyle
{
public:
    // A new style object is created by name because QProxyStyle takes ownership of its base;
    // handing it the application's own style would tie that style's life to this one.
    AltNavigationStyle()
        : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
    {}
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *data) const override
    {
        if (hint == SH_MenuBar_AltKeyNavigation)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

// The first letter of each caption not taken by one before it becomes its
// accelerator, so that Alt and that letter open the menu.
void assignMnemonics(const QList<QAction *> &items)
{
    QString used;
    for (QAction *item : items) {
        QString text = item->text();
        if (item->isSeparator() || text.isEmpty() || text.contains(QLatin1Char('&')))
            continue;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar letter = text.at(i).toLower();
            // Letters are compared in lower case. "Файл" followed by "Финансы" gives "&Файл" and
            // "Ф&инансы"; a caption whose letters are all taken stays without an accelerator.
            if (!letter.isLetter() || used.contains(letter))
                continue;
            used += letter;
            text.insert(i, QLatin1Char('&'));
            item->setText(text);
            break;
        }
    }
}

// A status bar panel: as wide as its text, the text cut with "…" when the
// window is too narrow for it, never drawn over its neighbour.
class StatusPanel : public QLabel
{
public:
    using QLabel::QLabel;
    // A minimum width of zero lets the layout squeeze the panel below its text; paintEvent then
    // shortens the text.
    QSize minimumSizeHint() const override { return QSize(0, QLabel::minimumSizeHint().height()); }
    QSize sizeHint() const override
    {
        // The hint must exceed what paintEvent takes off, or text would be cut even with room to
        // spare: with margin 0, text 80 wide asks for 92 and is drawn in 88.
        return QSize(fontMetrics().horizontalAdvance(text()) + 2 * margin() + 12, QLabel::sizeHint().height());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QRect area = contentsRect().adjusted(margin() + 2, 0, -margin() - 2, 0);
        painter.drawText(area, Qt::AlignVCenter | Qt::AlignLeft,
                         fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
    }
};

QString dateText(const QDate &date)
{
    return rtl::dateToStr(rtl::toDate(date));
}

QDate textDate(const QString &text)
{
    const std::optional<double> value = rtl::tryStrToDate(text);
    // Text that is no date gives an invalid QDate, which UpdateCaption checks before using it.
    return value ? rtl::dateOf(*value) : QDate();
}

void dropDown(QMenu *menu, QWidget *button)
{
    // popup() returns at once, with the menu's corner at the button's lower left. A null menu or
    // button is ignored, so callers can pass the result of a lookup directly.
    if (menu && button)
        menu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

// The buttons placed on a tool bar, without the bar's own overflow button.
QList<QAbstractButton *> panelButtons(QToolBar *bar)
{
    QList<QAbstractButton *> buttons = bar->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly);
    // Qt adds its overflow button as a direct child of the bar as well, so it can only be told
    // apart by its object name. Its enabled state is left to Qt.
    buttons.removeIf([](QAbstractButton *b) { return b->objectName() == QLatin1String("qt_toolbar_ext_button"); });
    return buttons;
}

} // namespace

TMainMenuForm::TMainMenuForm(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainMenuForm"));
    setWindowTitle(QStringLiteral("ЗИР: Организация"));
    // The order of these four calls matters: createPanels puts buttons on the tool bar that
    // createToolBar makes and looks one of them up there, and createCommands binds to the finished
    // items and buttons.
    createMenus();
    createToolBar();
    createPanels();
    createCommands();
    // A window that switches the session's firm asks for the caption anew;
    // the report panels' firm follows the same switch.
    views::TEntryPoints::instance().RegisterCall(QStringLiteral("MainWindow.ReInitCaption"),
                                                 [this](const QVariantList &) {
                                                     UpdateCaption();
                                                     MenuGenerator().ReloadParamBindings(this);
                                                     return QVariant();
                                                 });

    auto *bar = statusBar();
    bar->setObjectName(QStringLiteral("MainBar"));
    bar->setSizeGripEnabled(false);
    // Each panel as wide as its text, the user's taking what is left.
    for (int i = 0; i < 4; ++i) {
        m_panels[i] = new StatusPanel(bar);
        m_panels[i]->setObjectName(QStringLiteral("MainBarPanel%1").arg(i));
        bar->addWidget(m_panels[i], i == 3 ? 1 : 0);
    }
    ui::setMainWindow(this);
    resize(900, 600);
}

// The registered call captures this window, so it has to go before the window does, or a later
// call would reach a destroyed object. The main window pointer is cleared only if it still names
// this one.
TMainMenuForm::~TMainMenuForm()
{
    views::TEntryPoints::instance().Unregister(QStringLiteral("MainWindow.ReInitCaption"));
    if (ui::mainWindow() == this)
        ui::setMainWindow(nullptr);
}

void TMainMenuForm::createCommands()
{
    // The host gets functions, not values, so that the commands see the login state and the two
    // flags as they are when asked. Both flags are loaded only later, in FormShow.
    MenuCommandHost host;
    host.loggedIn = [this] { return m_loggedIn; };
    host.clientShowAll = [this] { return flClientShowDef; };
    host.goodsActiveOnly = [this] { return flMainShowDef; };
    m_commands = new MenuCommands(*this, mainMenuCommands(), std::move(host));
    // Buttons are looked up by object name when the command runs. One that is absent gives null,
    // and dropDown then does nothing.
    const auto button = [this](const char *name) { return MainSBP->findChild<QAbstractButton *>(QLatin1String(name)); };
    const std::pair<const char *, std::function<void()>> own[] = {
        {"Exit", [this] { close(); }},
        {"SelectPeriod", [this] { SelectPeriodClick(); }},
        {"RebuildReports", [this] { RebuildReportMenus(); }},
        {"FixCursor",
         [] {
             while (QApplication::overrideCursor())
                 QApplication::restoreOverrideCursor();
         }},
        {"CloseAll", [this] { (void)CloseAllWindows(); }},
        {"MainForm", [this] { ShowMainForm(); }},
        {"Help", [this] { showHelp(); }},
        {"About", [this] { showAbout(); }},
        {"FirmSelect", [this] { FirmSelectClick(); }},
        {"Relogin", [this] { ReloginClick(); }},
        {"Reports", [this, button] { dropDown(ReportMnu, button("Reports")); }},
        {"Panels",
         [this, button] {
             auto *tool = qobject_cast<QToolButton *>(button("Panels"));
             // The button's own menu is preferred when it has one; otherwise the menu bar's panels
             // menu opens under the button.
             dropDown(tool && tool->menu() ? tool->menu() : PanelsMI, button("Panels"));
         }},
    };
    for (const auto &[name, command] : own)
        m_commands->setShellCommand(QLatin1String(name), command);
    m_commands->bind();
}

void TMainMenuForm::showAbout()
{
    // The about box once its unit registers it; until then a short word.
    if (views::TEntryPoints::instance().HasCall(QStringLiteral("TAboutBox"))) {
        (void)views::TEntryPoints::instance().Invoke(QStringLiteral("TAboutBox"), {});
        return;
    }
    ui::DialogService::instance().InfoBox(QStringLiteral("ЗИР: Организация\n") + m_panels[0]->text());
}

// Each service may be left empty and is tested before use. Without choosePeriod the built-in
// dialog serves, without startup the firm and option steps are skipped, and without connectDialog
// a re-login ends logged out. They should be set before the first show, since FormShow already
// uses them.
void TMainMenuForm::setServices(MainWindowServices services)
{
    m_services = std::move(services);
}

void TMainMenuForm::createMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));
    // The menus and items come from the command table and are found below by object name, so
    // renaming one in the table breaks its lookup here.
    buildMenus(*this, mainMenuCommands());
    const auto menu = [this](const char *name) { return findChild<QMenu *>(QLatin1String(name)); };
    const auto item = [this](const char *name) { return findChild<QAction *>(QLatin1String(name)); };

    ReportsMI = menu("ReportsMI");
    // Recent reports go above this mark, the catalogue's menu below it.
    m_reportsMark = ReportsMI->addSeparator();
    // storeLayout finds the end of the recent reports by this tag, so no recent report may carry
    // -1 itself.
    m_reportsMark->setProperty(kTagProperty, -1);
    PanelsMI = menu("PanelsMI");
    WindowsMI = menu("WindowsMI");
    m_closeAll = item("CloseAllItem");
    m_windowsSeparator = item("WindowsSeparator");
    m_windows = new WindowList(WindowsMI, m_closeAll, m_windowsSeparator);
    ReportMnu = menu("ReportMnu");

    PeriodPM = new QMenu(this);
    PeriodPM->setObjectName(QStringLiteral("PeriodPM"));
    const char *const quarters[] = {"I квартал", "II квартал", "III квартал", "IV квартал", "Весь год"};
    // Tags 1 to 4 are the quarters and 5 the whole year; PeriodPMClick computes the dates from
    // them, so captions and tags must stay in step.
    for (int tag = 1; tag <= 5; ++tag) {
        QAction *quarter = PeriodPM->addAction(u(quarters[tag - 1]));
        quarter->setProperty(kTagProperty, tag);
        connect(quarter, &QAction::triggered, this, [this, tag] { ui::guarded([&] { PeriodPMClick(tag); }, this); });
    }

    // A disabled item says why when the pointer rests on it.
    for (QMenu *each : findChildren<QMenu *>())
        each->setToolTipsVisible(true);
    assignMnemonics(bar->actions());
    bar->setStyle(new AltNavigationStyle);
    // setStyle() does not take ownership, so the bar is made the style's parent and deletes it
    // along with itself.
    bar->style()->setParent(bar);
}

QAbstractButton *TMainMenuForm::addButton(QToolBar *bar, const QString &name, const QString &text, const QString &hint)
{
    auto *button = new controls::TobSpeedButton(bar);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(hint);
    // The picture of the same name alone; a button without one shows its text.
    if (!name.isEmpty() && controls::hasGlyph(name))
        button->GlyphParams().SetBmpName(name);
    else
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(button);
    return button;
}

void TMainMenuForm::createToolBar()
{
    MainSBP = new QToolBar(this);
    MainSBP->setObjectName(QStringLiteral("MainSBP"));
    MainSBP->setMovable(false);
    MainSBP->setFloatable(false);
    MainSBP->setFixedHeight(28);
    MainSBP->toggleViewAction()->setVisible(false);
    // Otherwise a right click on the bars would bring up the main window's own menu for hiding and
    // showing tool bars.
    setContextMenuPolicy(Qt::NoContextMenu);
    addToolBar(Qt::TopToolBarArea, MainSBP);
}

QToolBar *TMainMenuForm::makePanel(const char *name, int tag, const QString &hint)
{
    // The break starts a new row, so each panel lies below the one made before it, and the order
    // of the calls in createPanels is the order on screen.
    addToolBarBreak(Qt::TopToolBarArea);
    auto *panel = new QToolBar(this);
    panel->setObjectName(QLatin1String(name));
    panel->setProperty(kTagProperty, tag);
    panel->setToolTip(hint);
    panel->setWindowTitle(hint);
    panel->setMovable(false);
    panel->setFloatable(false);
    panel->toggleViewAction()->setVisible(false);
    addToolBar(Qt::TopToolBarArea, panel);
    // Showing, hiding or a new height of one panel changes the height of the whole strip, so each
    // of these leads to PanelsResize.
    connect(panel, &QToolBar::visibilityChanged, this, [this] { PanelsResize(); });
    RefitOnHeightChange(panel, [this] { PanelsResize(); });
    return panel;
}

void TMainMenuForm::createPanels()
{
    // Top to bottom: the tool bar, cash, accounting, warehouse, payroll, quick reports.
    KassaP = makePanel("KassaP", 4, QStringLiteral("Кассовые операции"));
    BuhP = makePanel("BuhP", 3, QStringLiteral("Бухгалтерский учёт"));
    StoreP = makePanel("StoreP", 2, QStringLiteral("Складской учёт"));
    PaymentP = makePanel("PaymentP", 5, QStringLiteral("Зарплата и кадры"));
    QuickRepStartP = makePanel("QuickRepStartP", 1, QStringLiteral("Быстрый запуск отчетов"));

    // The tool bar's buttons and the panels', each in its place.
    placeButtons(*this, mainMenuCommands(), [this](QToolBar *bar, const ToolButton &button) {
        const QString text = oneLineCaption(u(button.text));
        return addButton(bar, QLatin1String(button.name), text, button.hint ? u(button.hint) : text);
    });
    // The right click on this button is handled in eventFilter. The command table must place a
    // button of this name on the tool bar, because the result is used without a check.
    MainSBP->findChild<QAbstractButton *>(QStringLiteral("PeriodSelect"))->installEventFilter(this);
}

QAction *TMainMenuForm::mainFormItem() const
{
    return WindowsMI->findChild<QAction *>(QStringLiteral("MainFormItem"));
}

QString TMainMenuForm::unavailableHint()
{
    return views::notAvailableText();
}

bool TMainMenuForm::hasCommand(const QObject *item)
{
    // Items the window did not make from its tables (the report catalogue's,
    // the window list) bring their own commands.
    const QVariant marked = item->property(kCommandAvailableProperty);
    return !marked.isValid() || marked.toBool();
}

// Works from coarse to fine: first all top-level menus and panel buttons, then the table's
// commands through refresh(), then the help and panels menus, which stay open even when logged
// out. Later steps override earlier ones, so the order must stay. m_loggedIn is set first because
// the command host and showSession read it.
void TMainMenuForm::EnableControls(bool enabled)
{
    m_loggedIn = enabled;
    // The service commands follow what the database of this login declares.
    if (enabled)
        m_commands->readDeclaredProcedures();
    for (QAction *item : menuBar()->actions())
        item->setEnabled(enabled && hasCommand(item));
    // Logged out, no panel offers anything: the payroll and quick-report
    // panels go with the others.
    for (QToolBar *bar : {MainSBP, StoreP, BuhP, KassaP, PaymentP, QuickRepStartP}) {
        for (QAbstractButton *b : panelButtons(bar))
            b->setEnabled(enabled && hasCommand(b));
    }
    // The table's items and buttons: available and, logged out, only the
    // exit, help, about, panels and re-login commands.
    m_commands->refresh();
    // The help menu carries two of those, the panels menu its own.
    findChild<QMenu *>(QStringLiteral("HelpMI"))->menuAction()->setEnabled(true);
    PanelsMI->menuAction()->setEnabled(true);
    m_windows->updateSeparator();
    showSession();
}

void TMainMenuForm::showSession()
{
    UpdateCaption();
    m_panels[3]->setText(m_loggedIn ? UserFIOGlb : QString());
}

void TMainMenuForm::SetPeriod(const QDate &start, const QDate &stop)
{
    const QString startText = dateText(start);
    const QString stopText = dateText(stop);
    // Without StoreVars the period appears in the status bar but is kept nowhere. The dates are
    // stored as text in the form that textDate reads back.
    if (StoreVars) {
        StoreVars->SetStartDate(startText);
        StoreVars->SetStopDate(stopText);
    }
    m_panels[2]->setText(QStringLiteral("Рабочий период с ") + startText + QStringLiteral(" по ") + stopText);
}

QString TMainMenuForm::captionFor(const QDate &today, const QString &firm, const QString &databasePath)
{
    return mainCaption(QStringLiteral("ЗИР: Организация - "), today, firm, databasePath);
}

void TMainMenuForm::UpdateCaption()
{
    // Logged out, the window names no firm.
    setWindowTitle(m_loggedIn ? captionFor(QDate::currentDate(), ClientSelfGlb, DatabasePathGlb)
                              : QStringLiteral("ЗИР: Организация"));
    if (!StoreVars)
        return;
    // The period is read back from StoreVars, so one changed elsewhere reaches the status bar
    // here. SetPeriod then writes the same dates again, which changes nothing.
    const QDate start = textDate(StoreVars->StartDate());
    const QDate stop = textDate(StoreVars->StopDate());
    // A context without a period yet keeps the status bar as it is.
    if (start.isValid() && stop.isValid())
        SetPeriod(start, stop);
}

bool TMainMenuForm::CloseAllWindows()
{
    return m_windows->CloseAllWindows();
}

void TMainMenuForm::ShowMainForm()
{
    focusWindow(this);
}

void TMainMenuForm::showHelp()
{
    views::ShowHelp(sys::kHelpContents, 0);
}

void TMainMenuForm::SelectPeriodClick()
{
    QDate start = StoreVars ? textDate(StoreVars->StartDate()) : QDate();
    QDate stop = StoreVars ? textDate(StoreVars->StopDate()) : QDate();
    const auto choose =
        m_services.choosePeriod ? m_services.choosePeriod : [](QWidget *parent, QDate &from, QDate &to) {
            // The dialog works on numbers, so the dates are converted both ways. They are written
            // back only after it was accepted, and a cancelled dialog leaves the period alone.
            double first = rtl::toDate(from), last = rtl::toDate(to);
            if (!controls::SelectPeriod(first, last, parent))
                return false;
            from = rtl::dateOf(first);
            to = rtl::dateOf(last);
            return true;
        };
    // A chooser changes the two dates in place and returns true when they are to be used. Without
    // StoreVars it starts from invalid dates.
    if (choose(this, start, stop))
        SetPeriod(start, stop);
}

void TMainMenuForm::PeriodPMClick(int tag)
{
    const int year = QDate::currentDate().year();
    // The last day is found as one month on and one day back, which suits any month length. Tag 2
    // starts at month 2 * 3 - 2 = 4, so 1 April; its end is 1 June, then 1 July, then 30 June. The
    // year is always the current one, and other tags do nothing.
    if (tag >= 1 && tag <= 4)
        SetPeriod(QDate(year, tag * 3 - 2, 1), QDate(year, tag * 3, 1).addMonths(1).addDays(-1));
    else if (tag == 5)
        SetPeriod(QDate(year, 1, 1), QDate(year, 12, 31));
}

void TMainMenuForm::FirmSelectClick()
{
    StartupServices *services = m_services.startup ? m_services.startup() : nullptr;
    if (!services)
        return;
    // The present firm is passed along, or 0 without StoreVars. When no firm is chosen, nothing
    // has been changed yet.
    const std::optional<FirmChoice> choice = ChooseAllowedFirm(*services, StoreVars ? StoreVars->cdClientSelf() : 0);
    if (!choice)
        return;
    if (StoreVars)
        StoreVars->SetcdClientSelf(choice->cdClient);
    cdSignClientSelfGlb = choice->cdSignClient;
    ClientSelfGlb = choice->Client;
    cdAccountClientSelfGlb = rtl::Variant::fromQVariant(choice->cdAccount);
    cdClientSelfParentGlb = choice->cdClientParent;
    // Whatever shows the firm's bank, account or department firm must show the firm now worked for,
    // the one whose account the documents and the export use.
    const MainAccount account = services->getMainAccount(choice->cdClient);
    // A firm chosen without an account, whether null or 0, takes the one of its main account.
    if (choice->cdAccount.isNull() || choice->cdAccount.toInt() == 0)
        cdAccountClientSelfGlb = rtl::Variant::fromQVariant(account.cdAccount);
    AccountGlb = account.account;
    BankGlb = account.bank;
    if (StoreVars)
        StoreVars->SetcdClientFirm(choice->cdClient);
    // Comes after the globals are set, because the caption is built from ClientSelfGlb.
    UpdateCaption();
    // The firm shown by the report panels' controls is the one now worked for.
    MenuGenerator().ReloadParamBindings(this);
}

// Ends one session and starts another in the same window. If a window refuses to close, the old
// user stays logged in; if the login is given up or no firm is found, the main window is left with
// its commands disabled. The old user's layout must be stored before the user key changes, or it
// would be saved as the new user's.
void TMainMenuForm::ReloginClick()
{
    if (!CloseAllWindows())
        return;
    // The layouts belong to the user leaving, this window's own included:
    // they are written under that user's key and forgotten even when
    // writing fails, never carried over.
    if (m_layout)
        storeLayout();
    try {
        // A failed save is reported but does not stop the change of user.
        KivMementoList().SaveAll();
    } catch (const std::exception &e) {
        ExceptionHook::instance().handle(e, this);
    }
    KivMementoList().Clear();
    // Disabled before the dialog opens, so that leaving it without a login needs no further
    // clean-up.
    EnableControls(false);
    if (!m_services.connectDialog || !m_services.connectDialog())
        return;
    // The new user is named only once the session has a firm.
    KivMementoList().setUserKey(cdClientUserGlb);
    // Without a layout the window has not been shown yet, and FormShow will read the new user's
    // layout itself.
    if (m_layout) {
        // RestoreLayout only adds reports, so the old user's must go first or both lists would
        // stand in the menu.
        removeRecentReports();
        try {
            // Loads under the user key set just above, so that call has to stay ahead of this one.
            readLayout();
        } catch (const std::exception &e) {
            ExceptionHook::instance().handle(e, this);
        }
    }
    // The new user gets the firm and its settings as a start would give them.
    if (StartupServices *services = m_services.startup ? m_services.startup() : nullptr) {
        if (!ReloadWorkingContext(*services, startupGlobals())) {
            // A session without a firm is no session: it ends here.
            if (m_services.logout)
                m_services.logout();
            ui::DialogService::instance().WarningBox(
                QStringLiteral("Фирма не выбрана: войдите снова и выберите фирму, с которой работаете"));
            return;
        }
    }
    // Last, so that the caption, the status bar and the commands are refreshed with the new user
    // and firm already in place.
    EnableControls(true);
}

QAction *TMainMenuForm::InsertRecentReport(const QString &caption, int tag, const QString &hint)
{
    auto *item = new QAction(caption, ReportsMI);
    item->setProperty(kTagProperty, tag);
    item->setProperty(kHintProperty, hint);
    // Goes to the top, so the report inserted last is listed first. In an empty menu value(0) is
    // null and insertAction then appends.
    ReportsMI->insertAction(ReportsMI->actions().value(0), item);
    connect(item, &QAction::triggered, this,
            [item, this] { ui::guarded([item] { MenuGenerator().ReportClick(item); }, this); });
    return item;
}

void TMainMenuForm::copyReportsMenu()
{
    // The recent reports stay above the mark, whatever the copy does to the rest.
    QList<QAction *> recentItems;
    for (QAction *item : ReportsMI->actions()) {
        if (item == m_reportsMark.data())
            break;
        recentItems << item;
        ReportsMI->removeAction(item);
        // The window holds the items meanwhile, so that a copy which deletes the menu's children
        // cannot take them along.
        item->setParent(this);
    }
    MenuGenerator().CopyReportMenu(ReportMnu, ReportsMI);
    // The pointer is null once the mark was deleted, and the mark may also have been taken out of
    // the menu. Either way a new one is made; a surviving one is only lifted out to be placed
    // again.
    if (!m_reportsMark || !ReportsMI->actions().contains(m_reportsMark.data())) {
        m_reportsMark = new QAction(ReportsMI);
        m_reportsMark->setSeparator(true);
        m_reportsMark->setProperty(kTagProperty, -1);
    } else {
        ReportsMI->removeAction(m_reportsMark);
    }
    // The mark goes to the top first, then the recent items in front of it in their old order:
    // with A and B recent and X and Y copied, the menu reads A, B, mark, X, Y.
    ReportsMI->insertAction(ReportsMI->actions().value(0), m_reportsMark);
    ReportsMI->insertActions(m_reportsMark, recentItems);
    for (QAction *item : recentItems)
        item->setParent(ReportsMI);
}

// The catalogue's items are removed before each build, or they would appear twice. ReportMnu has
// to be finished before copyReportsMenu, which copies from it; the recent reports survive the
// rebuild.
void TMainMenuForm::RebuildReportMenus()
{
    ReportCatalogue &catalogue = MenuGenerator();
    catalogue.RemoveReportItems(ReportMnu);
    catalogue.BuildReportMenu(ReportMnu, QStringLiteral("ReportMnu"));
    catalogue.RemoveReportItems(menuBar());
    catalogue.BuildReportMenu(menuBar(), QStringLiteral("ReportMain"));
    copyReportsMenu();
}

void TMainMenuForm::FormShow()
{
    const QDate today = QDate::currentDate();
    // Opens with the month so far: on 17 May the period is 1 to 17 May, replacing any period
    // StoreVars held.
    SetPeriod(QDate(today.year(), today.month(), 1), today);
    m_panels[3]->setText(m_loggedIn ? UserFIOGlb : QString());
    // Stays 0, and is shown as such, when there is no StoreVars or it lists no version under the
    // application's name.
    rtl::Variant version(0);
    if (StoreVars) {
        const QString app = qApp && !qApp->objectName().isEmpty() ? qApp->objectName() : QStringLiteral("ZIR");
        (void)StoreVars->Versions.Find(app, version);
    }
    m_panels[0]->setText(QStringLiteral("вер. ") + version.toString());
    if (m_services.loadOwnFirmName)
        m_services.loadOwnFirmName();
    if (StartupServices *services = m_services.startup ? m_services.startup() : nullptr) {
        const int firm = StoreVars ? StoreVars->cdClientSelf() : 0;
        flClientShowDef =
            services->getOptInteger(firm, QStringLiteral("General"), QStringLiteral("flClientShowDef"), 1);
        flMainShowDef = services->getOptInteger(firm, QStringLiteral("General"), QStringLiteral("flMainShowDef"), 1);
    }

    ReportCatalogue &catalogue = MenuGenerator();
    // ReportMnu is built first because both the quick-report panel and the reports menu are filled
    // from it.
    catalogue.BuildReportMenu(ReportMnu, QStringLiteral("ReportMnu"));
    catalogue.BuildReportMenu(menuBar(), QStringLiteral("ReportMain"));
    catalogue.BuildReportPanel(QuickRepStartP, QStringLiteral("ReportMnu"), ReportMnu);
    copyReportsMenu();
    catalogue.BuildPanelsMenu(this, menuBar(), true, MainSBP->findChild<QAbstractButton *>(QStringLiteral("Panels")));

    // Must follow the building above: restoring inserts recent reports into the finished menu and
    // sets the state of panels that have to exist. It also sets m_layout, which keeps later shows
    // from running FormShow again.
    readLayout();
}

void TMainMenuForm::readLayout()
{
    // An empty layout is in place before anything is loaded, so absent or unreadable text leads to
    // the defaults, and m_layout is set even if loading throws.
    m_layout = std::make_unique<controls::XmlNode>(QStringLiteral("MainMenuForm"));
    QString body;
    // Without a database name nothing is loaded and the window starts with the empty layout.
    if (!KivMementoList().DatabaseName().isEmpty())
        body = KivMementoList().Load(GetLayoutName());
    if (!body.isEmpty()) {
        // The parser gets Windows-1251 bytes, matching the conversion back to text in storeLayout.
        if (std::unique_ptr<controls::XmlNode> read = controls::XmlNode::fromXml(toWin1251(body)))
            m_layout = std::move(read);
        else
            WriteLog(QStringLiteral("Раскладка главного окна не прочитана: сохранённый текст не XML"));
    }
    RestoreLayout(*m_layout);
}

void TMainMenuForm::removeRecentReports()
{
    // actions() returns a copy of the list, so items can be removed while the loop runs. The mark
    // itself stays, as copyReportsMenu and storeLayout rely on it.
    for (QAction *item : ReportsMI->actions()) {
        if (item == m_reportsMark.data())
            break;
        ReportsMI->removeAction(item);
        delete item;
    }
}

void TMainMenuForm::RestoreLayout(controls::XmlNode &root)
{
    ClientSelfFilterGlb = controls::ReadXmlInt(root, QStringLiteral("LastClientSelfFilter"), 0);
    if (const controls::XmlNode *reports = root.find(QStringLiteral("CashReports"))) {
        for (int i = 0; i < reports->childCount(); ++i) {
            const controls::XmlNode *entry = reports->child(i);
            const int tag = strToInt(entry->attribute(QStringLiteral("Tag")));
            // Each entry goes above the one before, so the last one read ends on top. storeLayout
            // writes them in reverse for this reason.
            InsertRecentReport(entry->attribute(QStringLiteral("Caption")), tag,
                               entry->attribute(QStringLiteral("Hint")));
        }
    }
    RestoreWindowSize(this, root);
    MenuGenerator().LoadPanelsState(this, root);
}

// Nothing is stored for a window that was never shown or is closed already. Dropping the layout
// makes the next show run FormShow again.
void TMainMenuForm::FormClose()
{
    if (!m_layout)
        return;
    storeLayout();
    m_layout.reset();
}

void TMainMenuForm::storeLayout()
{
    controls::XmlNode &root = *m_layout;
    // The tree is written afresh each time; without clearing, a second save in the same session
    // would add a second list of reports.
    root.clearChildren();
    controls::XmlNode *reports = root.add(QStringLiteral("CashReports"));
    const QList<QAction *> items = ReportsMI->actions();
    qsizetype mark = 0;
    // An item without the tag property reads as 0, so only the mark stops the search.
    while (mark < items.size() && items.at(mark)->property(kTagProperty).toInt() != -1)
        ++mark;
    // Written from the bottom up. With A, B, C above the mark, mark is 3 and the entries are C, B,
    // A; restoring puts each on top of the last, which gives A, B, C again.
    for (qsizetype k = mark - 1; k >= 0; --k) {
        const QAction *item = items.at(k);
        controls::XmlNode *entry = reports->add(QStringLiteral("CashRep%1").arg(k));
        entry->setAttribute(QStringLiteral("Caption"), item->text());
        entry->setAttribute(QStringLiteral("Tag"), item->property(kTagProperty).toInt());
        entry->setAttribute(QStringLiteral("Hint"), item->property(kHintProperty).toString());
    }
    SaveWindowSize(this, root);
    controls::WriteXmlInt(root, QStringLiteral("LastClientSelfFilter"), ClientSelfFilterGlb);
    MenuGenerator().SavePanelsState(this, root);
    KivMementoList().Store(GetLayoutName(), fromWin1251(root.toXml()));
}

bool TMainMenuForm::FormCloseQuery()
{
    // The question comes first: if it is answered with no, && stops there and no window is closed.
    return ConfirmProgramClose() && CloseAllWindows();
}

void TMainMenuForm::PanelsResize()
{
    // Fitting the strip can change the panels' heights or the window's size, and both lead back
    // here; the flag stops that recursion.
    if (m_resizing)
        return;
    m_resizing = true;
    FitStripHeight(this, {QuickRepStartP, MainSBP, StoreP, BuhP, KassaP, PaymentP});
    m_resizing = false;
}

void TMainMenuForm::FormActivate()
{
    // What the settings, the user and the registered windows allow now.
    m_commands->refresh();
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

bool TMainMenuForm::event(QEvent *event)
{
    if (event->type() != ui::ViewNotifyEvent::eventType())
        return QMainWindow::event(event);
    const auto *notify = static_cast<ui::ViewNotifyEvent *>(event);
    if (notify->message() == ui::WM_VIEWNOTIFY) {
        // Code 16 brings this window to the front; other codes go to the window list with their
        // payload. An event with a different message is accepted and dropped.
        if (notify->code() == 16)
            ShowMainForm();
        else
            m_windows->notify(notify->code(), notify->payload());
    }
    event->accept();
    return true;
}

void TMainMenuForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // A window also gets show events when it is restored or shown again, and m_layout keeps the
    // start-up work to the first. The guard keeps an exception from passing through Qt's event
    // loop.
    if (!m_layout)
        ui::guarded([this] { FormShow(); }, this);
}

void TMainMenuForm::closeEvent(QCloseEvent *event)
{
    // Starts as false, so an exception while asking leaves the window open. One while storing the
    // layout is reported, and the window closes all the same.
    bool close = false;
    ui::guarded([&] { close = FormCloseQuery(); }, this);
    if (!close) {
        event->ignore();
        return;
    }
    ui::guarded([this] { FormClose(); }, this);
    event->accept();
}

void TMainMenuForm::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // The event comes both when the window gains and when it loses activation; only gaining it
    // matters here.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        // The caption, and the period written along with it, are left alone while a wait notice is
        // up.
        if (!ui::DialogService::instance().isWaiting())
            UpdateCaption();
        ui::guarded([this] { FormActivate(); }, this);
    }
}

void TMainMenuForm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    PanelsResize();
}

bool TMainMenuForm::eventFilter(QObject *watched, QEvent *event)
{
    // The type is checked before the cast, which is valid only for mouse events. Returning true
    // swallows the press, so a right click opens the quarters menu and never reaches the button.
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
        if (auto *button = qobject_cast<QWidget *>(watched);
            button && button->objectName() == QLatin1String("PeriodSelect")) {
            dropDown(PeriodPM, button);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace shell
