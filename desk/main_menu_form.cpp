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

const QString kWindowsSeparator = QStringLiteral("WindowsSeparator");

// The menu bar as the users know it. Items whose commands belong to other
// subsystems are listed without a command until those arrive.
struct MenuLine
{
    const char *caption;
    const char *submenu; // the sub menu of the current top-level menu, or none
    const char *name;    // object name, or none
    bool hidden;
    bool topLevel = false;
    bool isSubmenu = false;
};

const MenuLine kMenuLines[] = {
    {"Документы", nullptr, "DocumentsMI", false, true},
    {"Все документы", nullptr, "AllDocumentsItem", false},
    {"Приходы", "Логистика", "IncomeItem", false},
    {"Расходы", "Логистика", "OutcomeItem", false},
    {"Инвентаризация", "Логистика", "InventoryItem", false},
    {"Приходы объединенные", "Логистика", "IncomeUnitedItem", false},
    {"Входящие акты выполненных работ", "Услуги", "ActInItem", false},
    {"Исходящие акты выполненных работ", "Услуги", "ActOutItem", false},
    {"Изготовление", "Производство", "ProductionItem", false},
    {"Разукомплектация", "Производство", "DisassemblyItem", false},
    {"Конвейерное изготовление", "Производство", "ConveyorItem", false},
    {"Заказы-наряды", "Производство", "WorkOrdersItem", false},
    {"Расчет потребностей изготовления", "Производство", "NeedsItem", false},
    {"Счета", "Планирование", "BillsItem", false},
    {"План закупок", "Планирование", "PurchasePlanItem", false},
    {"План закупок объединенный", "Планирование", "PurchasePlanUnitedItem", false},
    {"План продаж", "Планирование", "SalesPlanItem", false},
    {"План продаж объединенный", "Планирование", "SalesPlanUnitedItem", false},
    {"План изготовлений", "Планирование", "ProductionPlanItem", false},
    {"План изготовлений объединенный", "Планирование", "ProductionPlanUnitedItem", false},
    {"План поступления денег", "Планирование", "MoneyInPlanItem", false},
    {"План расхода денег", "Планирование", "MoneyOutPlanItem", false},
    {"Справки", "Бухгалтерия", "StatementsItem", false},
    {"Входящие счета-фактуры", "Бухгалтерия", "ScfInItem", false},
    {"Журнал счетов-фактур", "Бухгалтерия", "ScfJournalItem", false},
    {"Банк", "Деньги", "BankItem", false},
    {"Платежки", "Деньги", "PaymentOrdersItem", false},
    {"Касса приходы", "Деньги", "CashInItem", false},
    {"Касса расходы", "Деньги", "CashOutItem", false},
    {"Накопительная ведомость по счету", "Деньги", "CashSummaryItem", false},
    {"Платежные ведомости", "Деньги", "PayStatementsItem", false},
    {"Авансовые отчёты", "Деньги", "AdvanceReportsItem", false},
    {"Входящие векселя", "Деньги", "BillsOfExchangeInItem", false},
    {"Исходящие векселя", "Деньги", "BillsOfExchangeOutItem", false},
    {"Договоры исходящие", "Договоры", "ContractsOutItem", false},
    {"Заявки", "Договоры", "RequestsItem", false},
    {"Договоры входящие", "Договоры", "ContractsInItem", false},
    {"Заказы поставки", "Договоры", "SupplyOrdersItem", false},
    {"Приказы об установлении отпускных цен", "Договоры", "PriceOrdersItem", false},
    {"Кредитный договор", "Договоры", "CreditContractItem", false},
    {"Табели", "Зарплата и кадры", "TimeSheetsItem", false},
    {"Расчеты ЗП", "Зарплата и кадры", "PayrollCalcsItem", false},
    {"Н/У списком", "Зарплата и кадры", "PayListItem", false},
    {"Отпуск", "Зарплата и кадры", "VacationItem", false},
    {"Больничные листы", "Зарплата и кадры", "SickListItem", false},
    {"Квитанции", "Прочее", "ReceiptsItem", false},
    {"Доверенности", "Прочее", "PowersOfAttorneyItem", false},
    {"Контакты", "Прочее", "ContactsItem", false},
    {"-", nullptr, nullptr, false},
    {"Выход", nullptr, "ExitItem", false},
    {"Справочники", nullptr, "ReferencesMI", false, true},
    {"Номенклатура", nullptr, "GoodsItem", false},
    {"Товарно-материальные ценности", nullptr, "MaterialsItem", false},
    {"Услуги", nullptr, "ServicesItem", false},
    {"Группы и подгруппы номенклатуры", nullptr, "GoodsGroupsItem", false},
    {"Параметры номенклатуры", nullptr, "GoodsAttrsItem", false},
    {"Единицы измерения", nullptr, "UnitsItem", false},
    {"Коэффициенты пересчёта единиц измерения", nullptr, "UnitRatiosItem", false},
    {"Состав группировок номенклатуры", nullptr, "GoodsGroupingItem", false},
    {"Замены комплектующих в изготовления", nullptr, "SubstitutionsItem", false},
    {"-", nullptr, nullptr, false},
    {"Клиенты", nullptr, "ClientsItem", false},
    {"Фирмы", nullptr, "FirmsItem", false},
    {"Справочник банков", nullptr, "BanksItem", false},
    {"Сотрудники/пользователи", nullptr, "EmployeesItem", false},
    {"Должности", nullptr, "StaffPostsItem", false},
    {"Изготовители", nullptr, "ManufacturersItem", false},
    {"Типы клиентов", nullptr, "ClientKindsItem", false},
    {"Состав группировок клиентов", nullptr, "ClientGroupingItem", false},
    {"Состав группировок регионов", nullptr, "RegionGroupingItem", false},
    {"-", nullptr, nullptr, false},
    {"План счетов", nullptr, "AccountsPlanItem", false},
    {"Типы аналитики", nullptr, "AnalyticsTypesItem", false},
    {"Шаблоны хозяйственных операций", nullptr, "EconomyTemplatesItem", false},
    {"Шау", nullptr, "ShauItem", false},
    {"Хозяйственные операции по умолчанию", nullptr, "EconomyDefaultsItem", false},
    {"-", nullptr, nullptr, false},
    {"Штат", "Зарплата и кадры", "StaffItem", false},
    {"Профессии", "Зарплата и кадры", "ProfessionsItem", false},
    {"Категории", "Зарплата и кадры", "CategoriesItem", false},
    {"Классы/разряды", "Зарплата и кадры", "GradesItem", false},
    {"Рабочий календарь", "Зарплата и кадры", "WorkCalendarItem", false},
    {"Графики производственные", "Зарплата и кадры", "WorkSchedulesItem", false},
    {"Виды дней", "Зарплата и кадры", "DayKindsItem", false},
    {"Штатное расписание", "Зарплата и кадры", "StaffScheduleItem", false},
    {"Штатное расписание актуальное", "Зарплата и кадры", "StaffScheduleActualItem", false},
    {"Начисления/Удержания", "Зарплата и кадры", "KindOfPayItem", false},
    {"Зависимости начислений/удержаний", "Зарплата и кадры", "PayContainItem", false},
    {"Методы расчета", "Зарплата и кадры", "PayCalcMethodsItem", false},
    {"Допустимые Н/У на документах", "Зарплата и кадры", "DocKindOfPayItem", false},
    {"Виды оплаты труда", "Зарплата и кадры", "PayFormsItem", false},
    {"Шкала процентов оплаты больничных", "Зарплата и кадры", "SickPayPercentItem", false},
    {"Виды шкал", "Зарплата и кадры", "ScalesItem", false},
    {"Значения шкал", "Зарплата и кадры", "ScaleValuesItem", false},
    {"Параметры для ЕСН", "Зарплата и кадры", "TaxConstItem", false},
    {"Периоды", nullptr, "PeriodsItem", false},
    {"Типы документов", nullptr, "DocTypesItem", false},
    {"Курсы валют", nullptr, "CurrencyRatesItem", false},
    {"Регистры (структура)", "Налоговый учёт", "TaxRegistersItem", false},
    {"Спиртные напитки", nullptr, "VodkaMI", true, false, true},
    {"Противопоказания", "Спиртные напитки", "VodkaContraItem", false},
    {"Внешний вид", "Спиртные напитки", "VodkaLookItem", false},
    {"Цвет", "Спиртные напитки", "VodkaColorItem", false},
    {"Вкус и запах", "Спиртные напитки", "VodkaRelishItem", false},
    {"Виды алкогольной продукции", "Спиртные напитки", "VodkaKindsItem", false},
    {"Настройка", nullptr, "SettingsMI", false, true},
    {"Выбрать рабочий период", nullptr, "SelectPeriodItem", false},
    {"Настройки", nullptr, "SettingsItem", true},
    {"Реестр настроек", nullptr, "OptionsItem", false},
    {"Реестр настроек старый", nullptr, "OldOptionsItem", true},
    {"Сервис", nullptr, "ServiceMI", false, true},
    {"Корректировка маленьких остатков на приходе", nullptr, "CorrectSmallRestsItem", false},
    {"Проставить хозяйственные операции по умолчанию", nullptr, "SetEconDefItem", true},
    {"Провести переоценку", nullptr, "RepriceItem", false},
    {"Себестоимость", nullptr, "CostPriceItem", true},
    {"История", nullptr, "HistoryItem", true},
    {"Копирование документов", nullptr, "CopyDocumsItem", true},
    {"Экспорт платежек (в файл)", nullptr, "PayExportItem", false},
    {"Импорт из банк-клиента", nullptr, "BankImportItem", true},
    {"Импорт данных из DBF", nullptr, "DbfImportItem", false},
    {"Перестроить меню отчетов", nullptr, "RebuildReportsItem", false},
    {"Исправить курсор мыши", nullptr, "FixCursorItem", false},
    {"-", nullptr, "DeleteFirmSeparator", true},
    {"Удаление фирмы", nullptr, "DeleteFirmItem", true},
    {"Выгрузка справочников", nullptr, "ReferenceExportItem", true},
    {"Простановка сумм на приходы спиртов", nullptr, "AlcPricesItem", true},
    {"Загрузить потери (очистной)", nullptr, "LossesItem", true},
    {"Ввести потери бутылок (для водочного/экспортного)", nullptr, "BottleLossItem", true},
    {"Исправить расходы на фирменные магазины", nullptr, "MarketOutItem", true},
    {"Движение бутылок (для отпускного)", nullptr, "BottleMoveItem", true},
    {"Загрузить приходы на фирменные магазины", nullptr, "MarketLoadItem", true},
    {"Проставить цены на расходах с фирменных магазинов", nullptr, "MarketPricesItem", true},
    {"-", nullptr, nullptr, false},
    {"Расчет ЗП", nullptr, "CalcPayrollItem", false},
    {"Загрузить НУ Списком из файла...", nullptr, "LoadNUListItem", false},
    {"Загрузить накопления из файла...", nullptr, "LoadPayRollItem", false},
    {"Загрузить накопления для налогов из файла", nullptr, "LoadPayRollNalogItem", false},
    {"Загрузить накопления для премии ИТР из файла...", nullptr, "LoadPrem40Item", false},
    {"Загрузить начисления по сдельным нарядам из файла...", nullptr, "LoadNaradItem", false},
    {"Загрузить начисления по сдельным нарядам из файла (Премия 32)...", nullptr, "LoadMisc32Item", false},
    {"Загрузить премию по приказам...", nullptr, "LoadMiscOrderItem", false},
    {"Загрузить сумму доплат неосвобожденным бригадирам...", nullptr, "LoadMiscBrigadierItem", false},
    {"Загрузить прочие Н/У из файла...", nullptr, "LoadMiscOtherItem", false},
    {"Загрузить пособия на детей  из файла...", nullptr, "LoadAlloChildItem", false},
    {"Загрузить ссуду  из файла...", nullptr, "LoadLendItem", false},
    {"Загрузить алименты  из файла...", nullptr, "LoadAlimItem", false},
    {"Загрузить исполнительные листы из файла...", nullptr, "LoadWritItem", false},
    {"Загрузить накопления для ЕСН из файла...", nullptr, "LoadESNItem", false},
    {"предварительный тест загружаемого файла", "Загрузить из файла бригадные наряды", "LoadBrigNarTestItem", false},
    {"Загрузка нарядов", "Загрузить из файла бригадные наряды", "LoadBrigNarItem", false},
    {"Загрузить начисления по путевым листам АТЦ", nullptr, "LoadPayATZItem", false},
};

// Buttons of the tool panels: object name and caption. Their commands are
// rows of the command table, shared with the menu items of the same meaning.
struct PanelButton
{
    const char *name;
    const char *caption;
};
const PanelButton kCashButtons[] = {{"BankBtn", "Банк"},
                                    {"PaymentOrdersBtn", "Платёжки"},
                                    {"CashInBtn", "Кассовые приходы"},
                                    {"CashOutBtn", "Кассовые расходы"},
                                    {"PayStatementsBtn", "Платёжные ведомости"},
                                    {"AdvanceReportsBtn", "Авансовые отчёты"}};
const PanelButton kAccountingButtons[] = {{"BillsBtn", "Счета"},
                                          {"StatementsBtn", "Справки"},
                                          {"ReceiptsBtn", "Квитанции"},
                                          {"ScfJournalBtn", "Журнал счетов-фактур"},
                                          {"PowersOfAttorneyBtn", "Доверенности"},
                                          {"BillsOfExchangeOutBtn", "Векселя исходящие"},
                                          {"BillsOfExchangeInBtn", "Векселя входящие"},
                                          {"ScfInBtn", "Счета-фактуры входящие "}};
const PanelButton kStoreButtons[] = {{"IncomeBtn", "Приходы"},
                                     {"OutcomeBtn", "Расходы"},
                                     {"WorkOrdersBtn", "Заказ-наряд"},
                                     {"InventoryBtn", "Инвентаризация"},
                                     {"ProductionBtn", "Изготовление"},
                                     {"ActInBtn", "Входящие акты"},
                                     {"ActOutBtn", "Исходящие акты"},
                                     {"DisassemblyBtn", "Разукомп- лектация"},
                                     {"ConveyorBtn", "Конвейерное изготовление"}};
const PanelButton kPayrollButtons[] = {{"TimeSheetsBtn", "Табели"},
                                       {"PayrollCalcsBtn", "Расчеты ЗП"},
                                       {"PayListBtn", "Н/У списком"},
                                       {"VacationBtn", "Отпуск"},
                                       {"SickListBtn", "Больничные листы"},
                                       {"StaffBtn", "Штат"},
                                       {"StaffScheduleBtn", "Штатное расписание"},
                                       {"WorkCalendarBtn", "Рабочий календарь"},
                                       {"SchedulesBtn", "Графики"},
                                       {"NarBtn", "Сдельные наряды"},
                                       {"PrimeCostBtn", "Выгрузка в файл для  расчета  себест-ти"}};

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// A caption laid out for two lines of a narrow button ("Разукомп- лектация",
// "для  расчета") shown on one: the break hyphen and the doubled blanks go.
QString oneLineCaption(const QString &caption)
{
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
    QSize minimumSizeHint() const override { return QSize(0, QLabel::minimumSizeHint().height()); }
    QSize sizeHint() const override
    {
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
    return value ? rtl::dateOf(*value) : QDate();
}

void dropDown(QMenu *menu, QWidget *button)
{
    if (menu && button)
        menu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

// The buttons placed on a tool bar, without the bar's own overflow button.
QList<QAbstractButton *> panelButtons(QToolBar *bar)
{
    QList<QAbstractButton *> buttons = bar->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly);
    buttons.removeIf([](QAbstractButton *b) { return b->objectName() == QLatin1String("qt_toolbar_ext_button"); });
    return buttons;
}

} // namespace

TMainMenuForm::TMainMenuForm(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainMenuForm"));
    setWindowTitle(QStringLiteral("ЗИР: Организация"));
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

TMainMenuForm::~TMainMenuForm()
{
    views::TEntryPoints::instance().Unregister(QStringLiteral("MainWindow.ReInitCaption"));
    if (ui::mainWindow() == this)
        ui::setMainWindow(nullptr);
}

void TMainMenuForm::createCommands()
{
    MenuCommandHost host;
    host.loggedIn = [this] { return m_loggedIn; };
    host.clientShowAll = [this] { return flClientShowDef; };
    host.goodsActiveOnly = [this] { return flMainShowDef; };
    m_commands = new MenuCommands(*this, mainMenuCommands(), std::move(host));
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

void TMainMenuForm::setServices(MainWindowServices services)
{
    m_services = std::move(services);
}

void TMainMenuForm::createMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));
    QMenu *top = nullptr;
    QMenu *sub = nullptr;
    QString subName;
    for (const MenuLine &line : kMenuLines) {
        const QString caption = u(line.caption);
        if (line.topLevel) {
            top = bar->addMenu(caption);
            top->setObjectName(QLatin1String(line.name));
            sub = nullptr;
            subName.clear();
            continue;
        }
        QMenu *into = top;
        if (line.isSubmenu || line.submenu) {
            const QString wanted = line.isSubmenu ? caption : u(line.submenu);
            if (!sub || subName != wanted) {
                sub = top->addMenu(wanted);
                subName = wanted;
                if (line.name)
                    sub->setObjectName(QLatin1String(line.name));
                sub->menuAction()->setVisible(!line.hidden);
            }
            if (line.isSubmenu)
                continue;
            into = sub;
        } else {
            sub = nullptr;
            subName.clear();
        }
        QAction *item = caption == QLatin1String("-") ? into->addSeparator() : into->addAction(caption);
        if (line.name)
            item->setObjectName(QLatin1String(line.name));
        item->setVisible(!line.hidden);
    }

    const auto tableItem = [bar](const char *name) { return bar->findChild<QAction *>(QLatin1String(name)); };
    tableItem("ExitItem")->setShortcut(QKeySequence(Qt::Key_F10));
    tableItem("GoodsItem")->setShortcut(QKeySequence(Qt::Key_F9));

    ReportsMI = bar->addMenu(QStringLiteral("Отчёты"));
    ReportsMI->setObjectName(QStringLiteral("ReportsMI"));
    // Recent reports go above this mark, the catalogue's menu below it.
    m_reportsMark = ReportsMI->addSeparator();
    m_reportsMark->setProperty(kTagProperty, -1);
    PanelsMI = bar->addMenu(QStringLiteral("Панели"));
    PanelsMI->setObjectName(QStringLiteral("PanelsMI"));

    WindowsMI = bar->addMenu(QStringLiteral("Окна"));
    WindowsMI->setObjectName(QStringLiteral("WindowsMI"));
    m_closeAll = WindowsMI->addAction(QStringLiteral("Закрыть все"));
    m_closeAll->setObjectName(QStringLiteral("CloseAllItem"));
    WindowsMI->addSeparator();
    QAction *mainForm = WindowsMI->addAction(QStringLiteral("Основнaя форма"));
    mainForm->setObjectName(QStringLiteral("MainFormItem"));
    mainForm->setShortcut(QKeySequence(Qt::Key_F11));
    mainForm->setShortcutContext(Qt::ApplicationShortcut);
    m_windowsSeparator = WindowsMI->addSeparator();
    m_windowsSeparator->setObjectName(kWindowsSeparator);
    m_windows = new WindowList(WindowsMI, m_closeAll, m_windowsSeparator);

    QMenu *help = bar->addMenu(QStringLiteral("Справка"));
    help->setObjectName(QStringLiteral("HelpMI"));
    QAction *contents = help->addAction(QStringLiteral("Справка"));
    contents->setObjectName(QStringLiteral("HelpItem"));
    contents->setShortcut(QKeySequence(Qt::Key_F1));
    QAction *about = help->addAction(QStringLiteral("О программе"));
    about->setObjectName(QStringLiteral("AboutItem"));

    QAction *firm = bar->addAction(QStringLiteral("Выбрать фирму"));
    firm->setObjectName(QStringLiteral("FirmSelectMI"));

    ReportMnu = new QMenu(this);
    ReportMnu->setObjectName(QStringLiteral("ReportMnu"));
    ReportMnu->addSeparator();
    QAction *analytic = ReportMnu->addAction(QStringLiteral("Аналитический отчет"));
    analytic->setObjectName(QStringLiteral("AnalyticItem"));

    PeriodPM = new QMenu(this);
    PeriodPM->setObjectName(QStringLiteral("PeriodPM"));
    const char *const quarters[] = {"I квартал", "II квартал", "III квартал", "IV квартал", "Весь год"};
    for (int tag = 1; tag <= 5; ++tag) {
        QAction *item = PeriodPM->addAction(u(quarters[tag - 1]));
        item->setProperty(kTagProperty, tag);
        connect(item, &QAction::triggered, this, [this, tag] { ui::guarded([&] { PeriodPMClick(tag); }, this); });
    }

    const auto popup = [this](const char *name, std::initializer_list<std::pair<const char *, const char *>> items) {
        auto *menu = new QMenu(this);
        menu->setObjectName(QLatin1String(name));
        for (const auto &[itemName, caption] : items)
            menu->addAction(u(caption))->setObjectName(QLatin1String(itemName));
        return menu;
    };
    popup("SickListPopupMnu", {{"SickStartItem", "Больничные листы по дате начала периода нетрудоспособности"},
                               {"SickPayItem", "Больничные листы по периоду выплаты"}});
    popup("VacationPopupMnu",
          {{"VacationStartItem", "Отпуска по началу отпуска"}, {"VacationPayItem", "Отпуска по периоду выплаты"}});
    popup("NarPM", {{"NarIndividualItem", "Индивидуальные"}, {"NarBrigadeItem", "Бригадные"}});
    QMenu *pay = popup("PayPopupMnu", {});
    for (const PayListJournal &journal : payListJournals())
        pay->addAction(u(journal.caption))->setObjectName(QLatin1String(journal.name));

    // A disabled item says why when the pointer rests on it.
    for (QMenu *menu : findChildren<QMenu *>())
        menu->setToolTipsVisible(true);
    assignMnemonics(bar->actions());
    bar->setStyle(new AltNavigationStyle);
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
    setContextMenuPolicy(Qt::NoContextMenu);
    addToolBar(Qt::TopToolBarArea, MainSBP);

    struct Btn
    {
        const char *name;
        const char *hint;
        const char *text;
    };
    const Btn buttons[] = {
        {"AllDocuments", "Все документы", "Документы"},
        {"Product", "Номенклатура", "Номенклатура"},
        {"PriceList", "Прайс", "Прайс"},
        {"FirmSelect", "Выбрать фирму", "Фирма"},
        {"PeriodSelect", "Установить рабочий период", "Период"},
        {"Reports", "Отчёты", "Отчёты"},
        {"Exit", "Выход", "Выход"},
        {"Connect", "Перерегистрироваться", "Вход"},
        {"Panels", "Панели", "Панели"},
        {"Help", "Справка", "Справка"},
        {"chart", "Аналитический отчёт", "Анализ"},
    };
    for (const Btn &b : buttons)
        addButton(MainSBP, QLatin1String(b.name), u(b.text), u(b.hint));

    MainSBP->findChild<QAbstractButton *>(QStringLiteral("PeriodSelect"))->installEventFilter(this);
}

QToolBar *TMainMenuForm::makePanel(const char *name, int tag, const QString &hint)
{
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
    connect(panel, &QToolBar::visibilityChanged, this, [this] { PanelsResize(); });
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

    const auto fill = [this](QToolBar *panel, const auto &buttons) {
        for (const PanelButton &b : buttons)
            addButton(panel, QLatin1String(b.name), oneLineCaption(u(b.caption)), oneLineCaption(u(b.caption)));
    };
    fill(KassaP, kCashButtons);
    fill(BuhP, kAccountingButtons);
    fill(StoreP, kStoreButtons);
    fill(PaymentP, kPayrollButtons);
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
            double first = rtl::toDate(from), last = rtl::toDate(to);
            if (!controls::SelectPeriod(first, last, parent))
                return false;
            from = rtl::dateOf(first);
            to = rtl::dateOf(last);
            return true;
        };
    if (choose(this, start, stop))
        SetPeriod(start, stop);
}

void TMainMenuForm::PeriodPMClick(int tag)
{
    const int year = QDate::currentDate().year();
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
    if (choice->cdAccount.isNull() || choice->cdAccount.toInt() == 0)
        cdAccountClientSelfGlb = rtl::Variant::fromQVariant(account.cdAccount);
    AccountGlb = account.account;
    BankGlb = account.bank;
    if (StoreVars)
        StoreVars->SetcdClientFirm(choice->cdClient);
    UpdateCaption();
    // The firm shown by the report panels' controls is the one now worked for.
    MenuGenerator().ReloadParamBindings(this);
}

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
        KivMementoList().SaveAll();
    } catch (const std::exception &e) {
        ExceptionHook::instance().handle(e, this);
    }
    KivMementoList().Clear();
    EnableControls(false);
    if (!m_services.connectDialog || !m_services.connectDialog())
        return;
    // The new user is named only once the session has a firm.
    KivMementoList().setUserKey(cdClientUserGlb);
    if (m_layout) {
        removeRecentReports();
        try {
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
    EnableControls(true);
}

QAction *TMainMenuForm::InsertRecentReport(const QString &caption, int tag, const QString &hint)
{
    auto *item = new QAction(caption, ReportsMI);
    item->setProperty(kTagProperty, tag);
    item->setProperty(kHintProperty, hint);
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
        item->setParent(this);
    }
    MenuGenerator().CopyReportMenu(ReportMnu, ReportsMI);
    if (!m_reportsMark || !ReportsMI->actions().contains(m_reportsMark.data())) {
        m_reportsMark = new QAction(ReportsMI);
        m_reportsMark->setSeparator(true);
        m_reportsMark->setProperty(kTagProperty, -1);
    } else {
        ReportsMI->removeAction(m_reportsMark);
    }
    ReportsMI->insertAction(ReportsMI->actions().value(0), m_reportsMark);
    ReportsMI->insertActions(m_reportsMark, recentItems);
    for (QAction *item : recentItems)
        item->setParent(ReportsMI);
}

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
    SetPeriod(QDate(today.year(), today.month(), 1), today);
    m_panels[3]->setText(m_loggedIn ? UserFIOGlb : QString());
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
    catalogue.BuildReportMenu(ReportMnu, QStringLiteral("ReportMnu"));
    catalogue.BuildReportMenu(menuBar(), QStringLiteral("ReportMain"));
    catalogue.BuildReportPanel(QuickRepStartP, QStringLiteral("ReportMnu"), ReportMnu);
    copyReportsMenu();
    catalogue.BuildPanelsMenu(this, menuBar(), true, MainSBP->findChild<QAbstractButton *>(QStringLiteral("Panels")));

    readLayout();
}

void TMainMenuForm::readLayout()
{
    m_layout = std::make_unique<controls::XmlNode>(QStringLiteral("MainMenuForm"));
    QString body;
    if (!KivMementoList().DatabaseName().isEmpty())
        body = KivMementoList().Load(GetLayoutName());
    if (!body.isEmpty()) {
        if (std::unique_ptr<controls::XmlNode> read = controls::XmlNode::fromXml(toWin1251(body)))
            m_layout = std::move(read);
        else
            WriteLog(QStringLiteral("Раскладка главного окна не прочитана: сохранённый текст не XML"));
    }
    RestoreLayout(*m_layout);
}

void TMainMenuForm::removeRecentReports()
{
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
            InsertRecentReport(entry->attribute(QStringLiteral("Caption")), tag,
                               entry->attribute(QStringLiteral("Hint")));
        }
    }
    RestoreWindowSize(this, root);
    MenuGenerator().LoadPanelsState(this, root);
}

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
    root.clearChildren();
    controls::XmlNode *reports = root.add(QStringLiteral("CashReports"));
    const QList<QAction *> items = ReportsMI->actions();
    qsizetype mark = 0;
    while (mark < items.size() && items.at(mark)->property(kTagProperty).toInt() != -1)
        ++mark;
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
    return ConfirmProgramClose() && CloseAllWindows();
}

void TMainMenuForm::PanelsResize()
{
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
    if (!m_layout)
        ui::guarded([this] { FormShow(); }, this);
}

void TMainMenuForm::closeEvent(QCloseEvent *event)
{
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
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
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
