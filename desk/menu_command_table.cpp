#include "desk/menu_commands.h"

#include "desk/menu_command_rows.h"

namespace shell {

namespace {

using namespace commandrows;

// The switches of the miscellaneous payroll loads: piece-work, premium 32,
// brigadier, order premium.
Args payrollMisc(bool pieceWork, bool premium32, bool brigadier, bool orderPremium)
{
    return {firm, flag(pieceWork), flag(premium32), flag(brigadier), flag(orderPremium)};
}

std::vector<MenuCommandRow> makeTable()
{
    const char *const D = "documents";
    const char *const A = "accounting";
    const char *const P = "payroll";
    const char *const M = "masterdata";
    const char *const R = "reports";
    const CommandArg goodsList = of(ArgKind::GoodsListText);
    const CommandArg showAll = of(ArgKind::ClientShowAll);
    std::vector<MenuCommandRow> t = {
        // "Документы"
        journal("AllDocumentsItem", 0, "views", {"AllDocuments"}),
        journal("IncomeItem", 1, D, {"IncomeBtn"}),
        journal("OutcomeItem", 2, D, {"OutcomeBtn"}),
        journal("InventoryItem", 9, D, {"InventoryBtn"}),
        journal("IncomeUnitedItem", 85, D),
        journal("ActInItem", 40, D, {"ActInBtn"}),
        journal("ActOutItem", 41, D, {"ActOutBtn"}),
        journal("ProductionItem", 1, D, {"ProductionBtn"}, 1, "Изготовления"),
        journal("DisassemblyItem", 1, D, {"DisassemblyBtn"}, 2, "Разукомплектация"),
        journal("ConveyorItem", 86, D, {"ConveyorBtn"}),
        journal("WorkOrdersItem", 150, D, {"WorkOrdersBtn"}),
        journal("NeedsItem", 160, D),
        journal("BillsItem", 3, D, {"BillsBtn"}),
        journal("PurchasePlanItem", 140, D),
        journal("PurchasePlanUnitedItem", 141, D),
        journal("SalesPlanItem", 146, D),
        journal("SalesPlanUnitedItem", 147, D),
        journal("ProductionPlanItem", 142, D),
        journal("ProductionPlanUnitedItem", 143, D),
        journal("MoneyInPlanItem", 144, A),
        journal("MoneyOutPlanItem", 148, A),
        journal("StatementsItem", 45, A, {"StatementsBtn"}),
        journal("ScfInItem", 29, A, {"ScfInBtn"}),
        call("ScfJournalItem", "ShowSCFList", A, {number(28)}, {"ScfJournalBtn"}),
        journal("BankItem", 23, A, {"BankBtn"}),
        journal("PaymentOrdersItem", 5, A, {"PaymentOrdersBtn"}),
        journal("CashInItem", 21, A, {"CashInBtn"}),
        journal("CashOutItem", 22, A, {"CashOutBtn"}),
        call("CashSummaryItem", "ShowCashSummary", A),
        journal("PayStatementsItem", 63, A, {"PayStatementsBtn"}),
        journal("AdvanceReportsItem", 60, A, {"AdvanceReportsBtn"}),
        journal("BillsOfExchangeInItem", 50, A, {"BillsOfExchangeInBtn"}),
        journal("BillsOfExchangeOutItem", 49, A, {"BillsOfExchangeOutBtn"}),
        journal("ContractsOutItem", 114, D),
        journal("RequestsItem", 116, D),
        journal("ContractsInItem", 118, D),
        journal("SupplyOrdersItem", 119, D),
        journal("PriceOrdersItem", 115, D),
        journal("CreditContractItem", 145, D),
        view("TimeSheetsItem", "TTabelList", P, {}, {"TimeSheetsBtn"}),
        journal("PayrollCalcsItem", 124, P, {"PayrollCalcsBtn"}),
        dropDown("PayListItem", "PayPopupMnu", "PayListBtn", {"PayListBtn"}),
        dropDown("VacationItem", "VacationPopupMnu", "VacationBtn", {"VacationBtn"}),
        dropDown("SickListItem", "SickListPopupMnu", "SickListBtn", {"SickListBtn"}),
        journal("ReceiptsItem", 80, A, {"ReceiptsBtn"}),
        journal("PowersOfAttorneyItem", 61, A, {"PowersOfAttorneyBtn"}),
        view("ContactsItem", "TContactList", M),
        own("ExitItem", "Exit", {"Exit"}),

        // "Справочники"
        view("GoodsItem", "TMainList", M, {goodsList, number(0)}),
        view("MaterialsItem", "TMainList", M, {goodsList, number(2)}, {"Product"}),
        view("ServicesItem", "TMainList", M, {goodsList, number(1)}),
        view("GoodsGroupsItem", "TSignRef", M, {number(0)}),
        view("GoodsAttrsItem", "TAttrRef", M),
        view("UnitsItem", "TMshNew", M, {number(0), number(0)}),
        view("UnitRatiosItem", "TRecalcMsh", M, {number(0), number(0)}),
        view("GoodsGroupingItem", "TGroupMain", M),
        view("SubstitutionsItem", "TOverTypeList", M),
        view("ClientsItem", "TClientList", M, {number(0), showAll}),
        view("FirmsItem", "TClientList", M, {number(3), showAll}),
        modal(entry(CommandKind::Reference, "BanksItem", "BankRef", "views")),
        view("EmployeesItem", "TClientList", M, {number(1), number(1)}),
        list("StaffPostsItem", "StaffPostL"),
        view("ManufacturersItem", "TManufacturer", M, {number(0)}),
        list("ClientKindsItem", "SignClientL"),
        view("ClientGroupingItem", "TGroupClient", M),
        view("RegionGroupingItem", "TGroupRegion", M),
        view("AccountsPlanItem", "TBlnAccList", A, {number(0)}),
        view("AnalyticsTypesItem", "TBlnAnlTypeList", A, {number(0)}),
        view("EconomyTemplatesItem", "TEconomyList", A, {number(0), number(0)}),
        view("ShauItem", "TShauLsNew", M, {number(0)}),
        call("EconomyDefaultsItem", "ShowEconomyDefList", A),
        view("StaffItem", "TEmplList", P, {}, {"StaffBtn"}),
        list("ProfessionsItem", "ProfessKivRef"),
        list("CategoriesItem", "CategKivRef"),
        list("GradesItem", "ClassKivRef"),
        view("WorkCalendarItem", "TPayCalend", P, {}, {"WorkCalendarBtn"}),
        journal("WorkSchedulesItem", 123, P, {"SchedulesBtn"}),
        list("DayKindsItem", "DaySignL"),
        journal("StaffScheduleItem", 120, P, {"StaffScheduleBtn"}),
        list("StaffScheduleActualItem", "StaffListL", {{ArgKind::Firm, 0, "cdClientSelfIn"}}),
        list("KindOfPayItem", "KindOfPayL"),
        list("PayContainItem", "PayContainRef"),
        list("PayCalcMethodsItem", "PayCalcMetL"),
        list("DocKindOfPayItem", "SignDocKindOfPayRef"),
        list("PayFormsItem", "PayFormL"),
        list("SickPayPercentItem", "EmplSickPayPercentRef"),
        list("ScalesItem", "ScaleRef"),
        list("ScaleValuesItem", "ScaleValuesRef"),
        call("TaxConstItem", "SelectTaxConst", P),
        list("PeriodsItem", "PeriodKivL"),
        view("DocTypesItem", "TSignDocum", "views"),
        call("CurrencyRatesItem", "ShowCurrencyRates", "views"),
        call("TaxRegistersItem", "ShowRegNU", A),
        entry(CommandKind::Form, "VodkaContraItem", "VodkaProtivopokRefForm", M),
        entry(CommandKind::Form, "VodkaLookItem", "VodkaExtViewRefForm", M),
        entry(CommandKind::Form, "VodkaColorItem", "VodkaColorRefForm", M),
        list("VodkaRelishItem", "RelishL", {}, true),
        call("VodkaKindsItem", "ShowKindVodkaRef", M),

        // "Настройка"
        own("SelectPeriodItem", "SelectPeriod"),
        shownBy(entry(CommandKind::None, "SettingsItem", nullptr, "shell"), Visibility::Never),
        view("OptionsItem", "TOptConst", "shell", {of(ArgKind::ApplicationKey), of(ArgKind::Today), firm}),
        shownBy(entry(CommandKind::None, "OldOptionsItem", nullptr, "shell"), Visibility::Never),

        // "Сервис"
        entry(CommandKind::Procedure, "CorrectSmallRestsItem", "CORRECT_SMALL_RESTS", D),
        shownBy(call("SetEconDefItem", "RunSetEconDefReport", A), Visibility::Setting, "SetEconDefVis"),
        entry(CommandKind::Procedure, "RepriceItem", "REPRICE_GOODS", D),
        shownBy(call("CostPriceItem", "ShowEditCostPrice", M), Visibility::Setting, "CostPriceEdit"),
        shownBy(call("HistoryItem", "ShowUserHistory", "views"), Visibility::HistoryUser),
        shownBy(call("CopyDocumsItem", "RunCopyDocum", D), Visibility::Setting, "Copy_Docums"),
        view("PayExportItem", "TPlatExport", A),
        shownBy(call("BankImportItem", "ShowBankImport", A), Visibility::Setting, "Bank_Import"),
        call("DbfImportItem", "ShowDBFImport", R),
        own("RebuildReportsItem", "RebuildReports"),
        own("FixCursorItem", "FixCursor"),
        shownBy(call("DeleteFirmItem", "ShowDeleteClient", "shell"), Visibility::Administrators),
        shownBy(call("ReferenceExportItem", "ShowReferenceExport", R), Visibility::Administrators),
        shownBy(call("AlcPricesItem", "RunSetAlcPricesReport", M), Visibility::AlcoholMode),
        shownBy(call("LossesItem", "ExecuteCreateLosses2", M), Visibility::AlcoholMode),
        shownBy(call("BottleLossItem", "ShowBottleLossLoad", M), Visibility::AlcoholMode),
        shownBy(call("MarketOutItem", "RunCtrlOutToMarketReport", M), Visibility::AlcoholMode),
        shownBy(call("BottleMoveItem", "ShowBottleMoveReport", M), Visibility::AlcoholMode),
        shownBy(entry(CommandKind::Procedure, "MarketLoadItem", "LUMAK_LOAD_MARKET_NACLS", M), Visibility::Never),
        shownBy(entry(CommandKind::Procedure, "MarketPricesItem", "LUMAK_SET_ROZN_PRICES", M), Visibility::Never),
        modal(view("CalcPayrollItem", "TCalcPayRoll", P, {of(ArgKind::FirmOfDepartment), of(ArgKind::StartDate)})),
        call("LoadNUListItem", "LoadNUListFromFile", P, {firm}),
        call("LoadPayRollItem", "LoadPayRollFromFile", P, {firm, text("")}),
        call("LoadPayRollNalogItem", "LoadPayRollNalogFromFile", P, {firm, text("")}),
        call("LoadPrem40Item", "LoadPayRollPrem40FromFile", P, {firm}),
        call("LoadNaradItem", "LoadPayRollNaradFromFile", P, {firm}),
        call("LoadMisc32Item", "LoadPayRollMiscFromFile", P, payrollMisc(true, true, false, false)),
        call("LoadMiscOrderItem", "LoadPayRollMiscFromFile", P, payrollMisc(false, false, false, true)),
        call("LoadMiscBrigadierItem", "LoadPayRollMiscFromFile", P, payrollMisc(false, false, true, false)),
        call("LoadMiscOtherItem", "LoadPayRollMiscFromFile", P, payrollMisc(false, false, false, false)),
        call("LoadAlloChildItem", "LoadAlloChildFromFile", P, {firm}),
        call("LoadLendItem", "LoadLendFromFile", P, {firm}),
        call("LoadAlimItem", "LoadAlimFromFile", P, {firm}),
        call("LoadWritItem", "LoadWritFromFile", P, {firm}),
        call("LoadESNItem", "LoadESNFromFile", P, {firm, text("")}),
        call("LoadBrigNarTestItem", "LoadBrigNarFromFile", P, {firm, flag(true)}),
        call("LoadBrigNarItem", "LoadBrigNarFromFile", P, {firm, flag(false)}),
        call("LoadPayATZItem", "LoadPayATZFromFile", P, {firm}),

        // The main window's own, "Окна", "Справка" and the firm.
        own("CloseAllItem", "CloseAll"),
        own("MainFormItem", "MainForm"),
        own("HelpItem", "Help", {"Help"}),
        own("AboutItem", "About"),
        own("FirmSelectMI", "FirmSelect", {"FirmSelect"}),
        own(nullptr, "SelectPeriod", {"PeriodSelect"}),
        own(nullptr, "Reports", {"Reports"}),
        own(nullptr, "Relogin", {"Connect"}),
        own(nullptr, "Panels", {"Panels"}),
        view(nullptr, "TPriceList", M, {number(0), firm}, {"PriceList"}),

        // Pop-up menus and the payroll panel.
        view("AnalyticItem", "TAnalytic", R, {}, {"chart"}),
        journal("VacationStartItem", 125, P, {}, 0, "Отпуска по началу отпуска"),
        journal("VacationPayItem", 125, P, {}, 1, "Отпуска по периоду выплаты"),
        journal("SickStartItem", 126, P, {}, 0, "Больничные листы по дате начала периода нетрудоспособности"),
        journal("SickPayItem", 126, P, {}, 1, "Больничные листы по периоду выплаты"),
        journal("NarIndividualItem", 170, P),
        journal("NarBrigadeItem", 171, P),
        dropDown(nullptr, "NarPM", "NarBtn", {"NarBtn"}),
        call(nullptr, "PrimeCostToFile", P, {firm, of(ArgKind::FirmName)}, {"PrimeCostBtn"}),
    };
    // The pay-list menu: one journal a payroll document type.
    for (const PayListJournal &j : payListJournals())
        t.push_back(journal(j.name, j.type, P));
    return t;
}

} // namespace

const std::vector<PayListJournal> &payListJournals()
{
    static const std::vector<PayListJournal> journals = {
        {"Оклады и тарифы", "PayDoc1000Item", 1000},
        {"Оплата по окладу с почасовым коэффициентом", "PayDoc1028Item", 1028},
        {"Аванс плановый ", "PayDoc1016Item", 1016},
        {"Выплаты ЗП через кассу или банк", "PayDoc1024Item", 1024},
        {"Доплаты за вредность", "PayDoc1001Item", 1001},
        {"Доплаты за профмастерство", "PayDoc1002Item", 1002},
        {"Доплаты неосвобожденным бригадирам", "PayDoc1014Item", 1014},
        {"Доплата за сверхурочные", "PayDoc1015Item", 1015},
        {"Коммандировки", "PayDoc1026Item", 1026},
        {"Начисления по сдельным нарядам", "PayDoc1013Item", 1013},
        {"Начисления по путевым листам (АТЦ)", "PayDoc1027Item", 1027},
        {"Премия ИТР", "PayDoc1004Item", 1004},
        {"Премия повременщикам", "PayDoc1005Item", 1005},
        {"Премия сдельщикам", "PayDoc1006Item", 1006},
        {"Премия по приказу", "PayDoc1007Item", 1007},
        {"Премия по эффективности труда", "PayDoc1008Item", 1008},
        {"Премия за прирост объемов производства", "PayDoc1009Item", 1009},
        {"Пособия на детей", "PayDoc1003Item", 1003},
        {"Пособия в ранние сроки беременности", "PayDoc1018Item", 1018},
        {"Пособия по уходу за детьми-инвалидами", "PayDoc1019Item", 1019},
        {"Прочие начисления и удержания", "PayDoc122Item", 122},
        {"Ссуда", "PayDoc1010Item", 1010},
        {"Алименты", "PayDoc1011Item", 1011},
        {"Исполнительные листы", "PayDoc1012Item", 1012},
        {"Профвзносы", "PayDoc1017Item", 1017},
        {"Вычеты для НДФЛ", "PayDoc1020Item", 1020},
        {"Дополнительный облагаемый доход для НДФЛ", "PayDoc1021Item", 1021},
        {"Имущественные вычеты", "PayDoc1023Item", 1023},
        {"Налоговые льготы для ЕСН", "PayDoc1022Item", 1022},
        {"Страхование Н/С", "PayDoc1025Item", 1025},
    };
    return journals;
}

const MenuCommandSet &mainMenuCommands()
{
    static const MenuCommandSet set{
        .rows = makeTable(),
        .shownObjects = {{"VodkaMI", Visibility::AlcoholMode}, {"DeleteFirmSeparator", Visibility::Administrators}},
        .offeredMenus = {"DocumentsMI", "ReferencesMI", "SettingsMI", "ServiceMI"},
        .usableLoggedOut = {"ExitItem", "HelpItem", "AboutItem", "MainFormItem", "Exit", "Connect", "Panels", "Help"},
        .windowListItem = "CloseAllItem",
    };
    return set;
}

} // namespace shell
