#include "assetdesk/start_os_sr.h"

#include "controls/kiv_date_dialog.h"
#include "controls/xml_node.h"
#include "core/installation_settings.h"
#include "platform/rtl/date_parsing.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/date_time_format.h"
#include "platform/rtl/format_settings.h"
#include "platform/system/help.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "platform/ui/view_notify.h"
#include "shell/app/main_window_parts.h"
#include "shell/app/report_menus.h"
#include "shell/app/startup.h"
#include "shell/helpers/code_page_text.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/installation.h"
#include "shell/services/kiv_memento_list.h"
#include "shell/services/log_file.h"
#include "shell/services/session_user.h"
#include "shell/services/store_vars.h"
#include "views/client_hooks.h"
#include "views/document_list.h"
#include "views/entry_points.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QLabel>
#include <QMenuBar>
#include <QShortcut>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

namespace assetdesk {

namespace {

const QString kLayoutName = QStringLiteral("MainFormOS");
const QString kDocumentSelect =
    QStringLiteral("select * \r\nfrom \r\nselect_documlist_OS (:FromDate, :ToDate, :cdClientSelf, :flShowChild, "
                   ":cdSignDocum, :cdSignInv, :AddPrmInt, :fl_ShowChild_Docs, :cdClientSelfGroup, :cdMain, "
                   ":cdSignSub, :cdSign) D");

struct DocumentItem
{
    const char *caption;
    int type;
    bool act; // journal kind 0 and no select of its own
};

const DocumentItem kDocumentItems[] = {
    {"Приход", 1, false},
    {"Акт ввода в эксплуатацию", 105, false},
    {"Изменение стоимости объекта", 108, false},
    {"Перемещение ОС", 106, false},
    {"Перевод на консервацию", 109, false},
    {"Расконсервация", 110, false},
    {"Списание", 111, false},
    {"Продажа ОС", 112, false},
    {"Продажа ОС, не введенных в эксплуатацию", 2, false},
    {"Начисление остатков", 113, false},
    {"Исходящие акты работ/услуг", 41, true},
    {"Входящие акты работ/услуг", 40, true},
};

// Items whose windows come with later parts of the program: listed as the
// users know them, greyed with the usual tool tip.
void addLater(QMenu *menu, const QString &caption, const QString &name = QString())
{
    QAction *item = menu->addAction(caption);
    item->setObjectName(name);
    item->setEnabled(false);
    item->setToolTip(views::notAvailableText());
}

// The installation names the one service user (shared with erpdesk's history item).
bool isServiceUser()
{
    bool ok = false;
    const int user =
        QString::fromStdString(shell::installationSettings().value("Menu", "HistoryUser", "60381")).toInt(&ok);
    return ok && shell::cdClientUserGlb == user;
}

QString dateText(const QDate &date)
{
    return rtl::dateToStr(rtl::toDate(date));
}

std::optional<double> textDate(const QString &text)
{
    return rtl::tryStrToDate(text);
}

} // namespace

TStartOs_Sr::TStartOs_Sr(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("StartOs_Sr"));
    setWindowTitle(QStringLiteral("Учет основных средств"));
    createMenus();
    createBars();
    // F10 closes, as the hot button of the hidden panel does.
    auto *exit = new QShortcut(QKeySequence(Qt::Key_F10), this);
    exit->setObjectName(QStringLiteral("ExitBtn"));
    exit->setContext(Qt::ApplicationShortcut);
    connect(exit, &QShortcut::activated, this, &QWidget::close);
    // The date dialogs start from this window's period.
    views::SetPeriodStartSource([this] { return m_start; });
    ui::setMainWindow(this);
}

TStartOs_Sr::~TStartOs_Sr()
{
    views::SetPeriodStartSource({});
    if (ui::mainWindow() == this)
        ui::setMainWindow(nullptr);
}

void TStartOs_Sr::createMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenuOS"));
    QMenu *refs = bar->addMenu(QStringLiteral("Справочники"));
    for (const char *caption :
         {"Нормы амортизации", "Справочник групп ОС по Классификатору", "Справочник видов ОС", "Справочник поставщиков",
          "Справочник подразделений", "Справочник изготовителей", "Справочник ценных материалов", "Типы документов"})
        addLater(refs, QString::fromUtf8(caption));
    QMenu *settings = bar->addMenu(QStringLiteral("Настройки"));
    addLater(settings, QStringLiteral("Реестр настроек НОВЫЙ"));
    QMenu *service = bar->addMenu(QStringLiteral("Сервис"));
    QAction *rebuild = service->addAction(QStringLiteral("Перестроить меню отчетов"));
    rebuild->setObjectName(QStringLiteral("RebuildReportsMI"));
    connect(rebuild, &QAction::triggered, this, [this] { ui::guarded([this] { RebuildReportMenus(); }, this); });
    addLater(service, QStringLiteral("Загрузка карточек"), QStringLiteral("LoadFromCSVMI"));
    addLater(service, QStringLiteral("Загрузка DBF"), QStringLiteral("ImpDBFMI"));

    WindowsMI = bar->addMenu(QStringLiteral("Окна"));
    WindowsMI->setObjectName(QStringLiteral("WindowsMI"));
    QAction *closeAll = WindowsMI->addAction(QStringLiteral("Закрыть все"));
    closeAll->setObjectName(QStringLiteral("CloseAllWindowsMI"));
    connect(closeAll, &QAction::triggered, this, [this] { (void)CloseAllWindows(); });
    QAction *separator = WindowsMI->addSeparator();
    separator->setObjectName(QStringLiteral("WSplitterMI"));
    m_windows = new shell::WindowList(WindowsMI, closeAll, separator);

    QAction *history = bar->addAction(QStringLiteral("История"));
    history->setObjectName(QStringLiteral("HistoryMI"));
    connect(history, &QAction::triggered, this, [this] {
        // Hidden from others; checked again in case it is reached anyway.
        if (!isServiceUser())
            return;
        ui::guarded(
            [] {
                if (views::TEntryPoints::instance().HasCall(QStringLiteral("ShowUserHistory")))
                    (void)views::TEntryPoints::instance().Invoke(QStringLiteral("ShowUserHistory"), {});
            },
            this);
    });

    QMenu *help = bar->addMenu(QStringLiteral("Справка"));
    QAction *contents = help->addAction(QStringLiteral("Основные средства"));
    contents->setObjectName(QStringLiteral("HelpOSMI"));
    connect(contents, &QAction::triggered, this, [] { sys::CallHtmlHelp(15, 1501); });
    QAction *about = help->addAction(QStringLiteral("О программе"));
    connect(about, &QAction::triggered, this, [] { sys::CallHtmlHelp(15, 1500); });

    QAction *firm = bar->addAction(QStringLiteral("Фирма"));
    firm->setObjectName(QStringLiteral("FirmMI"));
    connect(firm, &QAction::triggered, this, [this] { ui::guarded([this] { FirmSelectClick(); }, this); });

    MenuDocs = new QMenu(this);
    MenuDocs->setObjectName(QStringLiteral("MenuDocs"));
    for (const DocumentItem &item : kDocumentItems) {
        QAction *action = MenuDocs->addAction(QString::fromUtf8(item.caption));
        const int type = item.type;
        connect(action, &QAction::triggered, this, [this, type] { openDocuments(type); });
    }
    RefMenu = new QMenu(this);
    RefMenu->setObjectName(QStringLiteral("RefMenu"));
    RefMenuMC = new QMenu(this);
    RefMenuMC->setObjectName(QStringLiteral("RefMenuMC"));
    RefMenuNA = new QMenu(this);
    RefMenuNA->setObjectName(QStringLiteral("RefMenuNA"));
    ReferenceMenu = new QMenu(this);
    ReferenceMenu->setObjectName(QStringLiteral("ReferenceMenu"));
    // The hand-made reports come with the asset report modules.
    for (QMenu *menu : {RefMenu, RefMenuNA})
        addLater(menu, QStringLiteral("Износ за месяц"));
    addLater(RefMenu, QStringLiteral("Приход ОС"));
    addLater(RefMenuMC, QStringLiteral("Приход"));
    addLater(RefMenuNA, QStringLiteral("Приход НА"));
    for (QMenu *menu : {RefMenu, RefMenuMC, RefMenuNA})
        addLater(menu, QStringLiteral("Ведомость ввода в эксплуатацию"));
}

QToolBar *TStartOs_Sr::makePanel(const char *name, int tag, int kind, const QString &title, const QString &hint,
                                 QMenu *reports)
{
    addToolBarBreak();
    auto *panel = new QToolBar(this);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setProperty("Tag", tag);
    panel->setToolTip(hint);
    panel->setWindowTitle(hint);
    panel->setMovable(false);
    addToolBar(Qt::TopToolBarArea, panel);
    auto *label = new QLabel(title, panel);
    label->setMinimumWidth(180);
    panel->addWidget(label);
    QAction *registry = panel->addAction(QStringLiteral("Реестр"));
    registry->setEnabled(false);
    registry->setToolTip(views::notAvailableText());
    QAction *documents = panel->addAction(QStringLiteral("Документы"));
    documents->setObjectName(QString::fromLatin1(name) + QStringLiteral("Docs"));
    connect(documents, &QAction::triggered, this, [this, kind] {
        chooseKind(kind);
        MenuDocs->popup(QCursor::pos());
    });
    QAction *reportsItem = panel->addAction(QStringLiteral("Отчеты"));
    reportsItem->setObjectName(QString::fromLatin1(name) + QStringLiteral("Reports"));
    connect(reportsItem, &QAction::triggered, this, [this, kind, reports] {
        chooseKind(kind);
        reports->popup(QCursor::pos());
    });
    connect(panel, &QToolBar::visibilityChanged, this, [this] { PanelsResize(); });
    return panel;
}

void TStartOs_Sr::createBars()
{
    QStatusBar *status = statusBar();
    status->setObjectName(QStringLiteral("MainBar"));
    for (int i = 0; i < 4; ++i) {
        m_panels[i] = new QLabel(status);
        m_panels[i]->setObjectName(QStringLiteral("MainBarPanel%1").arg(i));
        status->addWidget(m_panels[i], i == 2 ? 1 : 0);
    }
    m_panels[1]->setText(QStringLiteral("REG"));

    MainSBP = addToolBar(QStringLiteral("MainSBP"));
    MainSBP->setObjectName(QStringLiteral("MainSBP"));
    MainSBP->setMovable(false);
    QAction *firm = MainSBP->addAction(QStringLiteral("Фирма"));
    firm->setObjectName(QStringLiteral("FirmSelectBtn"));
    firm->setToolTip(QStringLiteral("Выбрать фирму"));
    connect(firm, &QAction::triggered, this, [this] { ui::guarded([this] { FirmSelectClick(); }, this); });
    QAction *period = MainSBP->addAction(QStringLiteral("Период"));
    period->setObjectName(QStringLiteral("PeriodB"));
    period->setToolTip(QStringLiteral("Установить рабочий период"));
    connect(period, &QAction::triggered, this, [this] { ui::guarded([this] { SelectPeriodClick(); }, this); });
    QAction *help = MainSBP->addAction(QStringLiteral("Справка"));
    help->setObjectName(QStringLiteral("HelpContextBtn"));
    connect(help, &QAction::triggered, this, [] { sys::CallHtmlHelp(15, 1501); });
    QAction *close = MainSBP->addAction(QStringLiteral("Выход"));
    close->setObjectName(QStringLiteral("CloseBtn"));
    connect(close, &QAction::triggered, this, &QWidget::close);

    OSP = makePanel("OSP", 1, 0, QStringLiteral("Основные средства  "), QStringLiteral("Основные средства"), RefMenu);
    MCP =
        makePanel("MCP", 2, 2, QStringLiteral("ОС до 10000 рублей  "), QStringLiteral("ОС до 10000 рублей"), RefMenuMC);
    NAP = makePanel("NAP", 3, 1, QStringLiteral("Нематериальные активы  "), QStringLiteral("Нематериальные активы"),
                    RefMenuNA);
}

QString TStartOs_Sr::captionFor(const QDate &today, const QString &firm, const QString &databasePath)
{
    return shell::mainCaption(QStringLiteral("ЗИР: Учет основных средств - "), today, firm, databasePath);
}

void TStartOs_Sr::ReInitCaption()
{
    setWindowTitle(captionFor(QDate::currentDate(), shell::ClientSelfGlb, shell::DatabasePathGlb));
    if (shell::StoreVars) {
        const auto start = textDate(shell::StoreVars->StartDate());
        const auto stop = textDate(shell::StoreVars->StopDate());
        if (start && stop)
            SetPeriod(rtl::dateOf(*start), rtl::dateOf(*stop));
    }
}

void TStartOs_Sr::SetPeriod(const QDate &start, const QDate &stop)
{
    m_start = start;
    m_stop = stop;
    if (shell::StoreVars) {
        shell::StoreVars->SetStartDate(dateText(start));
        shell::StoreVars->SetStopDate(dateText(stop));
    }
    m_panels[2]->setText(QStringLiteral("Рабочий период: ") + dateText(start) + QStringLiteral(" - ") + dateText(stop));
}

bool TStartOs_Sr::CloseAllWindows()
{
    return m_windows->CloseAllWindows();
}

void TStartOs_Sr::chooseKind(int kind)
{
    m_menuAssetKind = kind;
    shell::cdSignInvGlb = kind;
}

void TStartOs_Sr::openDocuments(int type)
{
    const bool act = type == 40 || type == 41;
    ui::guarded(
        [&] { views::ShowDocumentList(type, act ? 0 : m_menuAssetKind + 3, act ? QString() : kDocumentSelect); }, this);
}

void TStartOs_Sr::RebuildReportMenus()
{
    shell::ReportCatalogue &catalogue = shell::MenuGenerator();
    const std::pair<QMenu *, const char *> menus[] = {
        {RefMenu, "ReportMnuOS"}, {RefMenuMC, "ReportMnuMC"}, {RefMenuNA, "ReportMnuNA"}};
    for (const auto &[menu, group] : menus) {
        catalogue.RemoveReportItems(menu);
        catalogue.BuildReportMenu(menu, QString::fromLatin1(group));
    }
}

void TStartOs_Sr::SelectPeriodClick()
{
    double start = rtl::toDate(m_start);
    double stop = rtl::toDate(m_stop);
    if (controls::SelectPeriod(start, stop, this))
        SetPeriod(rtl::dateOf(start), rtl::dateOf(stop));
}

void TStartOs_Sr::FirmSelectClick()
{
    shell::StartupServices *services = m_startup ? m_startup() : nullptr;
    if (!services)
        return;
    // The shared choice takes only a firm the user may work with.
    const std::optional<shell::FirmChoice> choice =
        shell::ChooseAllowedFirm(*services, shell::StoreVars ? shell::StoreVars->cdClientSelf() : 0);
    if (!choice)
        return;
    if (shell::StoreVars)
        shell::StoreVars->SetcdClientSelf(choice->cdClient);
    shell::cdSignClientSelfGlb = choice->cdSignClient;
    shell::ClientSelfGlb = choice->Client;
    shell::cdAccountClientSelfGlb = rtl::Variant::fromQVariant(choice->cdAccount);
    shell::cdClientSelfParentGlb = choice->cdClientParent;
    ReInitCaption();
}

void TStartOs_Sr::FormShow()
{
    rtl::formatSettings().shortDateFormat = QStringLiteral("dd.mm.yyyy");
    const QDate today = QDate::currentDate();
    SetPeriod(QDate(today.year(), today.month(), 1), today);
    m_panels[3]->setText(shell::UserFIOGlb);
    rtl::Variant version(0);
    if (shell::StoreVars)
        (void)shell::StoreVars->Versions.Find(QStringLiteral("OS"), version);
    m_panels[0]->setText(QStringLiteral("вер. ") + version.toString());
    const bool service = isServiceUser();
    for (const char *name : {"HistoryMI", "LoadFromCSVMI", "ImpDBFMI"}) {
        if (QAction *item = findChild<QAction *>(QString::fromLatin1(name)))
            item->setVisible(service);
    }
    ReInitCaption();
    shell::ReportCatalogue &catalogue = shell::MenuGenerator();
    catalogue.BuildPanelsMenu(this, menuBar(), true, nullptr);
    m_layout = std::make_unique<controls::XmlNode>(kLayoutName);
    QString body;
    if (!shell::KivMementoList().DatabaseName().isEmpty())
        body = shell::KivMementoList().Load(kLayoutName);
    if (!body.isEmpty()) {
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
    if (m_resizing)
        return;
    m_resizing = true;
    shell::FitStripHeight(this, {MainSBP, OSP, MCP, NAP});
    m_resizing = false;
}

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
    if (!m_layout)
        ui::guarded([this] { FormShow(); }, this);
}

void TStartOs_Sr::closeEvent(QCloseEvent *event)
{
    bool close = false;
    ui::guarded([&] { close = shell::ConfirmProgramClose() && CloseAllWindows(); }, this);
    if (!close) {
        event->ignore();
        return;
    }
    ui::guarded([this] { FormClose(); }, this);
    event->accept();
}

void TStartOs_Sr::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !ui::DialogService::instance().isWaiting())
        ReInitCaption();
}

void TStartOs_Sr::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    PanelsResize();
}

} // namespace assetdesk
