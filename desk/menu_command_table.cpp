/*
 * Builds the one table from which the main menu, its pop-up menus and the buttons of the bars are
 * made, and hands it out as a shared set. The order of the rows carries meaning: an item goes
 * under the last menu or pop-up row above it, and neighbouring items naming the same sub menu
 * share it. Targets, owners and item names are plain strings, matched at run time against menus,
 * buttons and registrations. buildMenus and placeButtons turn the rows into widgets, and
 * MenuCommands then ties those widgets back to the rows by name.
 */
#include "desk/menu_commands.h"

#include "desk/menu_command_rows.h"

namespace shell {

namespace {

using namespace commandrows;

// The switches of the miscellaneous payroll loads: piece-work, premium 32,
// brigadier, order premium.
Args payrollMisc(bool pieceWork, bool premium32, bool brigadier, bool orderPremium)
{
    // The order is the contract with LoadPayRollMiscFromFile: the firm first, then the four
    // switches as the parameters stand. Four rows call that one target and differ only here. The
    // "Премия 32" row gives firm, true, true, false, false; the row for orders gives firm, false,
    // false, false, true; the row for other pay gives four times false. Swapping two switches
    // still compiles, as they are all of one type, and would start another kind of load.
    return {firm, flag(pieceWork), flag(premium32), flag(brigadier), flag(orderPremium)};
}

// The bars' buttons by their place: the tool bar's say their hint apart,
// the panels' say their caption on one line in both.
ToolButton tool(int position, const char *name, const char *text, const char *hint)
{
    // The position decides the place on the bar, not the row's place in the table: placeButtons
    // sorts by it. Exit stands early in the table with 7 and the price list near the end with 3,
    // yet the price list comes first on the bar. The numbers used here run from 1 to 11 without a
    // repeat; two equal ones would fall back to table order. The name is what MenuCommands::bind
    // looks the button up by, so it has to be unique in the window.
    return {name, "MainSBP", position, text, hint};
}
// Positions count within one bar, so 1 here does not clash with 1 on another panel. The buttons
// run from 1 for the bank to 6 for the advance reports, and all belong to rows of the sub menu
// "Деньги".
ToolButton cash(int position, const char *name, const char *text)
{
    // The second value is the object name of a QToolBar in the window. If no tool bar bears it
    // when placeButtons runs, the button is left out after a soft assert.
    return {name, "KassaP", position, text};
}
// This panel gathers buttons from several sub menus, so table order and bar order differ. The rows
// come as 1, 2, 8, 4, 7, 6, 3, 5, and sorting puts the receipts at 3 before the invoice journal at
// 4. A new button needs a number that is free on this panel, whichever sub menu its row is in.
ToolButton books(int position, const char *name, const char *text)
{
    return {name, "BuhP", position, text};
}
// The places here are spread over the rows of goods, services and production: the work orders take
// 3 although their row comes after the inventory with 4 and the conveyor with 9. Moving a row in
// the menu therefore leaves its button where it was; only the number moves it.
ToolButton store(int position, const char *name, const char *text)
{
    return {name, "StoreP", position, text};
}
// These buttons take places 1 to 11, from the documents menu, the references menu and the rows
// without an item at the end. Places 10 and 11, the piece-work orders and the cost export, exist
// as buttons only. For a row that drops a menu down, the name given here must equal the row's
// anchor, as with PayListBtn, since the menu opens under the button found by that name.
ToolButton pay(int position, const char *name, const char *text)
{
    return {name, "PaymentP", position, text};
}

// The menu bar as the users know it, its pop-up menus and the buttons, in
// the order they stand; a new window is one row.
std::vector<MenuCommandRow> makeTable()
{
    // The owner of a row is compared as text by MenuCommands::available, which singles out one
    // value, "payroll"; the others do not change whether a row is offered. Sharing one constant
    // for each owner keeps the spelling the same in every row that uses it. The comparison builds
    // a string_view from the pointer, so a row that is bound to an item or a button must not carry
    // a null owner.
    const char *const D = "documents";
    // The owner is independent of the place in the menu. "План поступления денег" stands in the
    // sub menu "Планирование" among rows owned by the documents, yet it belongs to accounting.
    // Choose it by whose window opens, not by the neighbouring rows.
    const char *const A = "accounting";
    // This value has an effect: a row with it is offered only when the payroll right of the
    // current firm is held, whatever its kind. That covers journals, views, calls and the rows of
    // the payroll pop-up menus alike. A pay window entered under another owner would be offered
    // without that check, so a new pay row must use this constant. The text has to stay equal to
    // the literal in MenuCommands::available.
    const char *const P = "payroll";
    // Besides the goods and client references this owner stands on the rows for alcohol. What
    // hides those is not the owner but a visibility rule: in the service menu each such row
    // carries its own, while in the references menu the row that opens the sub menu "Спиртные
    // напитки" carries it for the whole group.
    const char *const M = "masterdata";
    // Three rows use it: the DBF import, the export of references and the analytic report. Only
    // the last opens a view; the other two invoke registered calls, and the export is moreover
    // shown to administrators only.
    const char *const R = "reports";
    // It holds a kind, not a value: MenuCommands::argument builds the text when the window opens,
    // so a change of firm is followed without rebuilding the table. For firm 7 with no host
    // callback the text is "PriceField=;flListActive=1;cdClientSelf=7". Three rows pass it to
    // TMainList and differ in the number after it: 0 for all the goods, 2 for materials and 1 for
    // services.
    const CommandArg goodsList = of(ArgKind::GoodsListText);
    // Resolved at opening time too, from the host's callback, or to 1 when there is none. The rows
    // of clients and of firms pass it as their second argument, after 0 and 3; the row of
    // employees opens the same view with a fixed 1 in that place.
    const CommandArg showAll = of(ArgKind::ClientShowAll);
    // A sub menu lasts only while its rows are neighbours: a plain item or a separator ends it,
    // and the same caption later would open a second one. One journal type may serve several rows:
    // 126 opens by start of illness with kind 0 and by pay period with kind 1, each with its own
    // caption. A drop-down row names its pop-up menu as target, here "VacationPopupMnu", and that
    // menu's row may come later, since it is looked up only after the menus are built.
    return {
        // "Документы"
        menu("Документы", "DocumentsMI", true),
        journal(item("Все документы", "AllDocumentsItem"), 0, "views",
                {tool(1, "AllDocuments", "Документы", "Все документы")}),
        journal(sub("Логистика", "Приходы", "IncomeItem"), 1, D, {store(1, "IncomeBtn", "Приходы")}),
        journal(sub("Логистика", "Расходы", "OutcomeItem"), 2, D, {store(2, "OutcomeBtn", "Расходы")}),
        journal(sub("Логистика", "Инвентаризация", "InventoryItem"), 9, D,
                {store(4, "InventoryBtn", "Инвентаризация")}),
        journal(sub("Логистика", "Приходы объединенные", "IncomeUnitedItem"), 85, D),
        journal(sub("Услуги", "Входящие акты выполненных работ", "ActInItem"), 40, D,
                {store(6, "ActInBtn", "Входящие акты")}),
        journal(sub("Услуги", "Исходящие акты выполненных работ", "ActOutItem"), 41, D,
                {store(7, "ActOutBtn", "Исходящие акты")}),
        journal(sub("Производство", "Изготовление", "ProductionItem"), 1, D,
                {store(5, "ProductionBtn", "Изготовление")}, 1, "Изготовления"),
        journal(sub("Производство", "Разукомплектация", "DisassemblyItem"), 1, D,
                {store(8, "DisassemblyBtn", "Разукомп- лектация")}, 2, "Разукомплектация"),
        journal(sub("Производство", "Конвейерное изготовление", "ConveyorItem"), 86, D,
                {store(9, "ConveyorBtn", "Конвейерное изготовление")}),
        journal(sub("Производство", "Заказы-наряды", "WorkOrdersItem"), 150, D,
                {store(3, "WorkOrdersBtn", "Заказ-наряд")}),
        journal(sub("Производство", "Расчет потребностей изготовления", "NeedsItem"), 160, D),
        journal(sub("Планирование", "Счета", "BillsItem"), 3, D, {books(1, "BillsBtn", "Счета")}),
        journal(sub("Планирование", "План закупок", "PurchasePlanItem"), 140, D),
        journal(sub("Планирование", "План закупок объединенный", "PurchasePlanUnitedItem"), 141, D),
        journal(sub("Планирование", "План продаж", "SalesPlanItem"), 146, D),
        journal(sub("Планирование", "План продаж объединенный", "SalesPlanUnitedItem"), 147, D),
        journal(sub("Планирование", "План изготовлений", "ProductionPlanItem"), 142, D),
        journal(sub("Планирование", "План изготовлений объединенный", "ProductionPlanUnitedItem"), 143, D),
        journal(sub("Планирование", "План поступления денег", "MoneyInPlanItem"), 144, A),
        journal(sub("Планирование", "План расхода денег", "MoneyOutPlanItem"), 148, A),
        journal(sub("Бухгалтерия", "Справки", "StatementsItem"), 45, A, {books(2, "StatementsBtn", "Справки")}),
        journal(sub("Бухгалтерия", "Входящие счета-фактуры", "ScfInItem"), 29, A,
                {books(8, "ScfInBtn", "Счета-фактуры входящие ")}),
        call(sub("Бухгалтерия", "Журнал счетов-фактур", "ScfJournalItem"), "ShowSCFList", A, {number(28)},
             {books(4, "ScfJournalBtn", "Журнал счетов-фактур")}),
        journal(sub("Деньги", "Банк", "BankItem"), 23, A, {cash(1, "BankBtn", "Банк")}),
        journal(sub("Деньги", "Платежки", "PaymentOrdersItem"), 5, A, {cash(2, "PaymentOrdersBtn", "Платёжки")}),
        journal(sub("Деньги", "Касса приходы", "CashInItem"), 21, A, {cash(3, "CashInBtn", "Кассовые приходы")}),
        journal(sub("Деньги", "Касса расходы", "CashOutItem"), 22, A, {cash(4, "CashOutBtn", "Кассовые расходы")}),
        call(sub("Деньги", "Накопительная ведомость по счету", "CashSummaryItem"), "ShowCashSummary", A),
        journal(sub("Деньги", "Платежные ведомости", "PayStatementsItem"), 63, A,
                {cash(5, "PayStatementsBtn", "Платёжные ведомости")}),
        journal(sub("Деньги", "Авансовые отчёты", "AdvanceReportsItem"), 60, A,
                {cash(6, "AdvanceReportsBtn", "Авансовые отчёты")}),
        journal(sub("Деньги", "Входящие векселя", "BillsOfExchangeInItem"), 50, A,
                {books(7, "BillsOfExchangeInBtn", "Векселя входящие")}),
        journal(sub("Деньги", "Исходящие векселя", "BillsOfExchangeOutItem"), 49, A,
                {books(6, "BillsOfExchangeOutBtn", "Векселя исходящие")}),
        journal(sub("Договоры", "Договоры исходящие", "ContractsOutItem"), 114, D),
        journal(sub("Договоры", "Заявки", "RequestsItem"), 116, D),
        journal(sub("Договоры", "Договоры входящие", "ContractsInItem"), 118, D),
        journal(sub("Договоры", "Заказы поставки", "SupplyOrdersItem"), 119, D),
        journal(sub("Договоры", "Приказы об установлении отпускных цен", "PriceOrdersItem"), 115, D),
        journal(sub("Договоры", "Кредитный договор", "CreditContractItem"), 145, D),
        view(sub("Зарплата и кадры", "Табели", "TimeSheetsItem"), "TTabelList", P, {},
             {pay(1, "TimeSheetsBtn", "Табели")}),
        journal(sub("Зарплата и кадры", "Расчеты ЗП", "PayrollCalcsItem"), 124, P,
                {pay(2, "PayrollCalcsBtn", "Расчеты ЗП")}),
        dropDown(sub("Зарплата и кадры", "Н/У списком", "PayListItem"), "PayPopupMnu", "PayListBtn",
                 {pay(3, "PayListBtn", "Н/У списком")}),
        dropDown(sub("Зарплата и кадры", "Отпуск", "VacationItem"), "VacationPopupMnu", "VacationBtn",
                 {pay(4, "VacationBtn", "Отпуск")}),
        dropDown(sub("Зарплата и кадры", "Больничные листы", "SickListItem"), "SickListPopupMnu", "SickListBtn",
                 {pay(5, "SickListBtn", "Больничные листы")}),
        journal(sub("Прочее", "Квитанции", "ReceiptsItem"), 80, A, {books(3, "ReceiptsBtn", "Квитанции")}),
        journal(sub("Прочее", "Доверенности", "PowersOfAttorneyItem"), 61, A,
                {books(5, "PowersOfAttorneyBtn", "Доверенности")}),
        view(sub("Прочее", "Контакты", "ContactsItem"), "TContactList", M),
        separator(),
        loggedOutToo(withKey(own(item("Выход", "ExitItem"), "Exit", {tool(7, "Exit", "Выход", "Выход")}), Qt::Key_F10)),

        // "Справочники"
        menu("Справочники", "ReferencesMI", true),
        withKey(view(item("Номенклатура", "GoodsItem"), "TMainList", M, {goodsList, number(0)}), Qt::Key_F9),
        view(item("Товарно-материальные ценности", "MaterialsItem"), "TMainList", M, {goodsList, number(2)},
             {tool(2, "Product", "Номенклатура", "Номенклатура")}),
        view(item("Услуги", "ServicesItem"), "TMainList", M, {goodsList, number(1)}),
        view(item("Группы и подгруппы номенклатуры", "GoodsGroupsItem"), "TSignRef", M, {number(0)}),
        view(item("Параметры номенклатуры", "GoodsAttrsItem"), "TAttrRef", M),
        view(item("Единицы измерения", "UnitsItem"), "TMshNew", M, {number(0), number(0)}),
        view(item("Коэффициенты пересчёта единиц измерения", "UnitRatiosItem"), "TRecalcMsh", M,
             {number(0), number(0)}),
        view(item("Состав группировок номенклатуры", "GoodsGroupingItem"), "TGroupMain", M),
        view(item("Замены комплектующих в изготовления", "SubstitutionsItem"), "TOverTypeList", M),
        separator(),
        view(item("Клиенты", "ClientsItem"), "TClientList", M, {number(0), showAll}),
        view(item("Фирмы", "FirmsItem"), "TClientList", M, {number(3), showAll}),
        modal(entry(CommandKind::Reference, item("Справочник банков", "BanksItem"), "BankRef", "views")),
        view(item("Сотрудники/пользователи", "EmployeesItem"), "TClientList", M, {number(1), number(1)}),
        list(item("Должности", "StaffPostsItem"), "StaffPostL"),
        view(item("Изготовители", "ManufacturersItem"), "TManufacturer", M, {number(0)}),
        list(item("Типы клиентов", "ClientKindsItem"), "SignClientL"),
        view(item("Состав группировок клиентов", "ClientGroupingItem"), "TGroupClient", M),
        view(item("Состав группировок регионов", "RegionGroupingItem"), "TGroupRegion", M),
        separator(),
        view(item("План счетов", "AccountsPlanItem"), "TBlnAccList", A, {number(0)}),
        view(item("Типы аналитики", "AnalyticsTypesItem"), "TBlnAnlTypeList", A, {number(0)}),
        view(item("Шаблоны хозяйственных операций", "EconomyTemplatesItem"), "TEconomyList", A, {number(0), number(0)}),
        view(item("Шау", "ShauItem"), "TShauLsNew", M, {number(0)}),
        call(item("Хозяйственные операции по умолчанию", "EconomyDefaultsItem"), "ShowEconomyDefList", A),
        separator(),
        view(sub("Зарплата и кадры", "Штат", "StaffItem"), "TEmplList", P, {}, {pay(6, "StaffBtn", "Штат")}),
        list(sub("Зарплата и кадры", "Профессии", "ProfessionsItem"), "ProfessKivRef"),
        list(sub("Зарплата и кадры", "Категории", "CategoriesItem"), "CategKivRef"),
        list(sub("Зарплата и кадры", "Классы/разряды", "GradesItem"), "ClassKivRef"),
        view(sub("Зарплата и кадры", "Рабочий календарь", "WorkCalendarItem"), "TPayCalend", P, {},
             {pay(8, "WorkCalendarBtn", "Рабочий календарь")}),
        journal(sub("Зарплата и кадры", "Графики производственные", "WorkSchedulesItem"), 123, P,
                {pay(9, "SchedulesBtn", "Графики")}),
        list(sub("Зарплата и кадры", "Виды дней", "DayKindsItem"), "DaySignL"),
        journal(sub("Зарплата и кадры", "Штатное расписание", "StaffScheduleItem"), 120, P,
                {pay(7, "StaffScheduleBtn", "Штатное расписание")}),
        list(sub("Зарплата и кадры", "Штатное расписание актуальное", "StaffScheduleActualItem"), "StaffListL",
             {{ArgKind::Firm, 0, "cdClientSelfIn"}}),
        list(sub("Зарплата и кадры", "Начисления/Удержания", "KindOfPayItem"), "KindOfPayL"),
        list(sub("Зарплата и кадры", "Зависимости начислений/удержаний", "PayContainItem"), "PayContainRef"),
        list(sub("Зарплата и кадры", "Методы расчета", "PayCalcMethodsItem"), "PayCalcMetL"),
        list(sub("Зарплата и кадры", "Допустимые Н/У на документах", "DocKindOfPayItem"), "SignDocKindOfPayRef"),
        list(sub("Зарплата и кадры", "Виды оплаты труда", "PayFormsItem"), "PayFormL"),
        list(sub("Зарплата и кадры", "Шкала процентов оплаты больничных", "SickPayPercentItem"),
             "EmplSickPayPercentRef"),
        list(sub("Зарплата и кадры", "Виды шкал", "ScalesItem"), "ScaleRef"),
        list(sub("Зарплата и кадры", "Значения шкал", "ScaleValuesItem"), "ScaleValuesRef"),
        call(sub("Зарплата и кадры", "Параметры для ЕСН", "TaxConstItem"), "SelectTaxConst", P),
        list(item("Периоды", "PeriodsItem"), "PeriodKivL"),
        view(item("Типы документов", "DocTypesItem"), "TSignDocum", "views"),
        call(item("Курсы валют", "CurrencyRatesItem"), "ShowCurrencyRates", "views"),
        call(sub("Налоговый учёт", "Регистры (структура)", "TaxRegistersItem"), "ShowRegNU", A),
        submenu("Спиртные напитки", "VodkaMI", Visibility::AlcoholMode),
        entry(CommandKind::Form, sub("Спиртные напитки", "Противопоказания", "VodkaContraItem"),
              "VodkaProtivopokRefForm", M),
        entry(CommandKind::Form, sub("Спиртные напитки", "Внешний вид", "VodkaLookItem"), "VodkaExtViewRefForm", M),
        entry(CommandKind::Form, sub("Спиртные напитки", "Цвет", "VodkaColorItem"), "VodkaColorRefForm", M),
        list(sub("Спиртные напитки", "Вкус и запах", "VodkaRelishItem"), "RelishL", {}, true),
        call(sub("Спиртные напитки", "Виды алкогольной продукции", "VodkaKindsItem"), "ShowKindVodkaRef", M),

        // "Настройка"
        menu("Настройка", "SettingsMI", true),
        own(item("Выбрать рабочий период", "SelectPeriodItem"), "SelectPeriod"),
        shownBy(entry(CommandKind::None, item("Настройки", "SettingsItem"), nullptr, "shell"), Visibility::Never),
        view(item("Реестр настроек", "OptionsItem"), "TOptConst", "shell",
             {of(ArgKind::ApplicationKey), of(ArgKind::Today), firm}),
        shownBy(entry(CommandKind::None, item("Реестр настроек старый", "OldOptionsItem"), nullptr, "shell"),
                Visibility::Never),

        // "Сервис"
        menu("Сервис", "ServiceMI", true),
        entry(CommandKind::Procedure, item("Корректировка маленьких остатков на приходе", "CorrectSmallRestsItem"),
              "CORRECT_SMALL_RESTS", D),
        shownBy(
            call(item("Проставить хозяйственные операции по умолчанию", "SetEconDefItem"), "RunSetEconDefReport", A),
            Visibility::Setting, "SetEconDefVis"),
        entry(CommandKind::Procedure, item("Провести переоценку", "RepriceItem"), "REPRICE_GOODS", D),
        shownBy(call(item("Себестоимость", "CostPriceItem"), "ShowEditCostPrice", M), Visibility::Setting,
                "CostPriceEdit"),
        shownBy(call(item("История", "HistoryItem"), "ShowUserHistory", "views"), Visibility::HistoryUser),
        shownBy(call(item("Копирование документов", "CopyDocumsItem"), "RunCopyDocum", D), Visibility::Setting,
                "Copy_Docums"),
        view(item("Экспорт платежек (в файл)", "PayExportItem"), "TPlatExport", A),
        shownBy(call(item("Импорт из банк-клиента", "BankImportItem"), "ShowBankImport", A), Visibility::Setting,
                "Bank_Import"),
        call(item("Импорт данных из DBF", "DbfImportItem"), "ShowDBFImport", R),
        own(item("Перестроить меню отчетов", "RebuildReportsItem"), "RebuildReports"),
        own(item("Исправить курсор мыши", "FixCursorItem"), "FixCursor"),
        separator("DeleteFirmSeparator", Visibility::Administrators),
        shownBy(call(item("Удаление фирмы", "DeleteFirmItem"), "ShowDeleteClient", "shell"),
                Visibility::Administrators),
        shownBy(call(item("Выгрузка справочников", "ReferenceExportItem"), "ShowReferenceExport", R),
                Visibility::Administrators),
        shownBy(call(item("Простановка сумм на приходы спиртов", "AlcPricesItem"), "RunSetAlcPricesReport", M),
                Visibility::AlcoholMode),
        shownBy(call(item("Загрузить потери (очистной)", "LossesItem"), "ExecuteCreateLosses2", M),
                Visibility::AlcoholMode),
        shownBy(
            call(item("Ввести потери бутылок (для водочного/экспортного)", "BottleLossItem"), "ShowBottleLossLoad", M),
            Visibility::AlcoholMode),
        shownBy(call(item("Исправить расходы на фирменные магазины", "MarketOutItem"), "RunCtrlOutToMarketReport", M),
                Visibility::AlcoholMode),
        shownBy(call(item("Движение бутылок (для отпускного)", "BottleMoveItem"), "ShowBottleMoveReport", M),
                Visibility::AlcoholMode),
        shownBy(entry(CommandKind::Procedure, item("Загрузить приходы на фирменные магазины", "MarketLoadItem"),
                      "LUMAK_LOAD_MARKET_NACLS", M),
                Visibility::Never),
        shownBy(entry(CommandKind::Procedure,
                      item("Проставить цены на расходах с фирменных магазинов", "MarketPricesItem"),
                      "LUMAK_SET_ROZN_PRICES", M),
                Visibility::Never),
        separator(),
        modal(view(item("Расчет ЗП", "CalcPayrollItem"), "TCalcPayRoll", P,
                   {of(ArgKind::FirmOfDepartment), of(ArgKind::StartDate)})),
        call(item("Загрузить НУ Списком из файла...", "LoadNUListItem"), "LoadNUListFromFile", P, {firm}),
        call(item("Загрузить накопления из файла...", "LoadPayRollItem"), "LoadPayRollFromFile", P, {firm, text("")}),
        call(item("Загрузить накопления для налогов из файла", "LoadPayRollNalogItem"), "LoadPayRollNalogFromFile", P,
             {firm, text("")}),
        call(item("Загрузить накопления для премии ИТР из файла...", "LoadPrem40Item"), "LoadPayRollPrem40FromFile", P,
             {firm}),
        call(item("Загрузить начисления по сдельным нарядам из файла...", "LoadNaradItem"), "LoadPayRollNaradFromFile",
             P, {firm}),
        call(item("Загрузить начисления по сдельным нарядам из файла (Премия 32)...", "LoadMisc32Item"),
             "LoadPayRollMiscFromFile", P, payrollMisc(true, true, false, false)),
        call(item("Загрузить премию по приказам...", "LoadMiscOrderItem"), "LoadPayRollMiscFromFile", P,
             payrollMisc(false, false, false, true)),
        call(item("Загрузить сумму доплат неосвобожденным бригадирам...", "LoadMiscBrigadierItem"),
             "LoadPayRollMiscFromFile", P, payrollMisc(false, false, true, false)),
        call(item("Загрузить прочие Н/У из файла...", "LoadMiscOtherItem"), "LoadPayRollMiscFromFile", P,
             payrollMisc(false, false, false, false)),
        call(item("Загрузить пособия на детей  из файла...", "LoadAlloChildItem"), "LoadAlloChildFromFile", P, {firm}),
        call(item("Загрузить ссуду  из файла...", "LoadLendItem"), "LoadLendFromFile", P, {firm}),
        call(item("Загрузить алименты  из файла...", "LoadAlimItem"), "LoadAlimFromFile", P, {firm}),
        call(item("Загрузить исполнительные листы из файла...", "LoadWritItem"), "LoadWritFromFile", P, {firm}),
        call(item("Загрузить накопления для ЕСН из файла...", "LoadESNItem"), "LoadESNFromFile", P, {firm, text("")}),
        call(sub("Загрузить из файла бригадные наряды", "предварительный тест загружаемого файла",
                 "LoadBrigNarTestItem"),
             "LoadBrigNarFromFile", P, {firm, flag(true)}),
        call(sub("Загрузить из файла бригадные наряды", "Загрузка нарядов", "LoadBrigNarItem"), "LoadBrigNarFromFile",
             P, {firm, flag(false)}),
        call(item("Загрузить начисления по путевым листам АТЦ", "LoadPayATZItem"), "LoadPayATZFromFile", P, {firm}),

        // Filled by the report catalogue, the panels and the window list.
        menu("Отчёты", "ReportsMI"),
        menu("Панели", "PanelsMI"),
        menu("Окна", "WindowsMI"),
        windowListItem(own(item("Закрыть все", "CloseAllItem"), "CloseAll")),
        separator(),
        loggedOutToo(withKey(own(item("Основнaя форма", "MainFormItem"), "MainForm"), Qt::Key_F11, true)),
        separator("WindowsSeparator"),
        menu("Справка", "HelpMI"),
        loggedOutToo(
            withKey(own(item("Справка", "HelpItem"), "Help", {tool(10, "Help", "Справка", "Справка")}), Qt::Key_F1)),
        loggedOutToo(own(item("О программе", "AboutItem"), "About")),
        onBar(),
        own(item("Выбрать фирму", "FirmSelectMI"), "FirmSelect", {tool(4, "FirmSelect", "Фирма", "Выбрать фирму")}),

        // The pop-up menus: the reports' (the catalogue's below the line) and the payroll panel's.
        popup("ReportMnu"),
        separator(),
        view(item("Аналитический отчет", "AnalyticItem"), "TAnalytic", R, {},
             {tool(11, "chart", "Анализ", "Аналитический отчёт")}),
        popup("SickListPopupMnu"),
        journal(item("Больничные листы по дате начала периода нетрудоспособности", "SickStartItem"), 126, P, {}, 0,
                "Больничные листы по дате начала периода нетрудоспособности"),
        journal(item("Больничные листы по периоду выплаты", "SickPayItem"), 126, P, {}, 1,
                "Больничные листы по периоду выплаты"),
        popup("VacationPopupMnu"),
        journal(item("Отпуска по началу отпуска", "VacationStartItem"), 125, P, {}, 0, "Отпуска по началу отпуска"),
        journal(item("Отпуска по периоду выплаты", "VacationPayItem"), 125, P, {}, 1, "Отпуска по периоду выплаты"),
        popup("NarPM"),
        journal(item("Индивидуальные", "NarIndividualItem"), 170, P),
        journal(item("Бригадные", "NarBrigadeItem"), 171, P),
        // "Н/У списком": one journal a payroll document type.
        popup("PayPopupMnu"),
        journal(item("Оклады и тарифы", "PayDoc1000Item"), 1000, P),
        journal(item("Оплата по окладу с почасовым коэффициентом", "PayDoc1028Item"), 1028, P),
        journal(item("Аванс плановый ", "PayDoc1016Item"), 1016, P),
        journal(item("Выплаты ЗП через кассу или банк", "PayDoc1024Item"), 1024, P),
        journal(item("Доплаты за вредность", "PayDoc1001Item"), 1001, P),
        journal(item("Доплаты за профмастерство", "PayDoc1002Item"), 1002, P),
        journal(item("Доплаты неосвобожденным бригадирам", "PayDoc1014Item"), 1014, P),
        journal(item("Доплата за сверхурочные", "PayDoc1015Item"), 1015, P),
        journal(item("Коммандировки", "PayDoc1026Item"), 1026, P),
        journal(item("Начисления по сдельным нарядам", "PayDoc1013Item"), 1013, P),
        journal(item("Начисления по путевым листам (АТЦ)", "PayDoc1027Item"), 1027, P),
        journal(item("Премия ИТР", "PayDoc1004Item"), 1004, P),
        journal(item("Премия повременщикам", "PayDoc1005Item"), 1005, P),
        journal(item("Премия сдельщикам", "PayDoc1006Item"), 1006, P),
        journal(item("Премия по приказу", "PayDoc1007Item"), 1007, P),
        journal(item("Премия по эффективности труда", "PayDoc1008Item"), 1008, P),
        journal(item("Премия за прирост объемов производства", "PayDoc1009Item"), 1009, P),
        journal(item("Пособия на детей", "PayDoc1003Item"), 1003, P),
        journal(item("Пособия в ранние сроки беременности", "PayDoc1018Item"), 1018, P),
        journal(item("Пособия по уходу за детьми-инвалидами", "PayDoc1019Item"), 1019, P),
        journal(item("Прочие начисления и удержания", "PayDoc122Item"), 122, P),
        journal(item("Ссуда", "PayDoc1010Item"), 1010, P),
        journal(item("Алименты", "PayDoc1011Item"), 1011, P),
        journal(item("Исполнительные листы", "PayDoc1012Item"), 1012, P),
        journal(item("Профвзносы", "PayDoc1017Item"), 1017, P),
        journal(item("Вычеты для НДФЛ", "PayDoc1020Item"), 1020, P),
        journal(item("Дополнительный облагаемый доход для НДФЛ", "PayDoc1021Item"), 1021, P),
        journal(item("Имущественные вычеты", "PayDoc1023Item"), 1023, P),
        journal(item("Налоговые льготы для ЕСН", "PayDoc1022Item"), 1022, P),
        journal(item("Страхование Н/С", "PayDoc1025Item"), 1025, P),

        // Buttons alone.
        own(noItem, "SelectPeriod", {tool(5, "PeriodSelect", "Период", "Установить рабочий период")}),
        own(noItem, "Reports", {tool(6, "Reports", "Отчёты", "Отчёты")}),
        loggedOutToo(own(noItem, "Relogin", {tool(8, "Connect", "Вход", "Перерегистрироваться")})),
        loggedOutToo(own(noItem, "Panels", {tool(9, "Panels", "Панели", "Панели")})),
        view(noItem, "TPriceList", M, {number(0), firm}, {tool(3, "PriceList", "Прайс", "Прайс")}),
        dropDown(noItem, "NarPM", "NarBtn", {pay(10, "NarBtn", "Сдельные наряды")}),
        call(noItem, "PrimeCostToFile", P, {firm, of(ArgKind::FirmName)},
             {pay(11, "PrimeCostBtn", "Выгрузка в файл для  расчета  себест-ти")}),
    };
}

} // namespace

// The same set has to go to buildMenus, placeButtons and MenuCommands, because the last finds by
// object name what the first two created. After MenuCommands::bind the handlers refer to single
// rows by address, so the rows must be neither moved nor changed while the window lives. The
// captions are read as UTF-8, which this source has to be saved in; names are looked up as Latin-1
// and therefore stay plain ASCII.
const MenuCommandSet &mainMenuCommands()
{
    // Built on the first call and once only; a static local is initialised safely even if two
    // threads arrive together. The rows hold bare pointers to text, which is sound because what
    // this table passes in are string literals, living as long as the program. A row made from a
    // temporary string would be left pointing at freed memory.
    static const MenuCommandSet set{.rows = makeTable()};
    // A reference, so that every caller sees the same rows at the same addresses.
    return set;
}

} // namespace shell
