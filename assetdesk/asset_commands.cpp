/*
 * Describes the asset desk's whole command surface, its menu bar, pop-up menus, tool bar and kind
 * panels, as a single table of rows handed to the shared menu code. The helpers in the unnamed
 * namespace wrap the common row builders and fill in what the rows here have in common, and
 * makeTable joins their results in display order. The table is built on the first call of
 * assetDeskCommands and kept for the rest of the run. The document journals of one asset kind all
 * take their query from assetDocumentSelect and differ by document type and owner.
 */
#include "assetdesk/asset_commands.h"

#include "desk/menu_command_rows.h"

namespace assetdesk {

namespace {

using namespace shell::commandrows;
using shell::ArgKind;
using shell::CommandArg;
using shell::CommandKind;
using shell::MenuCommandRow;
using shell::ToolButton;
using shell::Visibility;

// The journal of the asset kind's documents of a type, over their own select.
MenuCommandRow assetJournal(Place at, int type, const char *owner)
{
    // Static because the row is given a bare pointer into this buffer: a local array would be gone
    // at the return and leave that pointer dangling. The text is also converted just once, and the
    // journal rows made here share it.
    static const QByteArray select = assetDocumentSelect().toUtf8();
    // The type picks the documents, so 105 and 106 give two journals over the same select. The
    // ofMenuKind wrapper ties the row to the asset kind of the menu; the act journals, 41 and 40,
    // call journal directly and so stay free of that kind and of this select.
    return ofMenuKind(journal(at, type, owner, {}, 3, select.constData()));
}

// Makes a row for a window opened by its name and without arguments. A row that needs arguments
// has to go through view, list or call instead, which take them as a list.
MenuCommandRow form(Place at, const char *name, const char *owner)
{
    return entry(CommandKind::Form, at, name, owner);
}

// The buttons by their place: the tool bar's and each asset kind's panel
// (after its title).
ToolButton tool(int position, const char *name, const char *text, const char *hint)
{
    // The position is stored with the button, so the order of the table's rows does not set it:
    // the help row comes first in the table with 4, then the firm with 2, the period with 3, the
    // exit with 5 and the panels with 1. A new button needs a number of its own here.
    return {name, "MainSBP", position, text, hint};
}
// Does for a kind's panel what tool does for the main bar, with the panel's name as a parameter.
// Positions count within one panel, so OSP, MCP and NAP each use 1 for the register, 2 for the
// documents and 3 for the reports.
ToolButton kindPanel(const char *panel, int position, const char *name, const char *text, const char *hint)
{
    return {name, panel, position, text, hint};
}

// The menu bar, the document and report pop-ups and the buttons, in the
// order they stand; a new window is one row.
std::vector<MenuCommandRow> makeTable()
{
    // Short names for the owner given with a row, which keep most rows on one line. They point to
    // string literals, so the pointers stay valid after the function returns.
    const char *const O = "assetdesk";
    const char *const D = "documents";
    const char *const M = "masterdata";
    const char *const R = "reports";
    const char *const A = "accounting";
    // Stands for the asset kind of the menu instead of a fixed number. This lets the three report
    // pop-ups share one call: RunIntoOS stands in RefMenu, RefMenuMC and RefMenuNA with this same
    // argument.
    const CommandArg kind = of(ArgKind::MenuKind);
    // The departments' list of the current firm, children included.
    MenuCommandRow departments = list(item("Справочник подразделений", "OSShopKivRefMI"), "OSShopKivRef",
                                      {{ArgKind::Firm, 0, "cdClientSelf"}, {ArgKind::Integer, 1, "ShowChild"}}, true);
    // Set on a named row because the list call above has no argument for it. It must come before
    // the return, which copies the row into the table.
    departments.captionWithFirm = true;
    // Order carries meaning: an item names no parent, so it belongs to the menu or pop-up opened
    // above it, and moving it past such a row moves it to another menu. A sub row repeats its
    // submenu's title, and the two texts must stay equal. Where one routine serves several
    // entries, the number tells them apart: RunNalReg0306 gets 3 for form 3.3.03 and 6 for form
    // 3.3.06. The kind numbers do not follow the panels' order: OSP is 0, MCP is 2 and NAP is 1,
    // both in the register rows and in the endings of the Documents and Reports commands.
    return {
        menu("Справочники", "ReferencesMI", true),
        list(item("Нормы амортизации", "OSNormAmRefMI"), "OSNormAmRef", {}, true),
        list(item("Справочник групп ОС по Классификатору", "OSGroupClassRefMI"), "OSGroupClassRef", {}, true),
        list(item("Справочник видов ОС", "OSKindRefMI"), "OSKindRef", {}, true),
        // The suppliers are listed at once, as erpdesk's client list lists
        // them: an empty list with its filter stuck on helps nobody pick one.
        modal(view(item("Справочник поставщиков", "SuppliersMI"), "TClientList", M,
                   {number(0), of(ArgKind::ClientShowAll)})),
        departments,
        view(item("Справочник изготовителей", "ManufacturersMI"), "TManufacturer", M, {number(0)}),
        list(item("Справочник ценных материалов", "OSTreasuresRefMI"), "OSTreasuresRef", {}, true),
        form(item("Справочник типов операций", "EconomyTypeFormMI"), "EconomyTypeForm", O),
        view(item("Типы документов", "DocTypesMI"), "TSignDocum", "views"),

        menu("Настройки", "SettingsMI", true),
        view(item("Реестр настроек НОВЫЙ", "OptConstMI"), "TOptConst", "shell",
             {of(ArgKind::ApplicationKey), of(ArgKind::Today), firm}),

        menu("Сервис", "ServiceMI", true),
        own(item("Перестроить меню отчетов", "RebuildReportsMI"), "RebuildReports"),
        shownBy(form(item("Загрузка карточек", "LoadFromCSVMI"), "TLoadOSForm", O), Visibility::HistoryUser),
        shownBy(call(item("Загрузка DBF", "ImpDBFMI"), "ShowDBFImport", R), Visibility::HistoryUser),

        // The window list follows the line.
        menu("Окна", "WindowsMI"),
        windowListItem(own(item("Закрыть все", "CloseAllWindowsMI"), "CloseAll")),
        separator("WSplitterMI"),

        onBar(),
        shownBy(call(item("История", "HistoryMI"), "ShowUserHistory", "views"), Visibility::HistoryUser),
        menu("Справка", "HelpMI"),
        own(item("Основные средства", "HelpOSMI"), "Help", {tool(4, "HelpContextBtn", "Справка", "Справка")}),
        own(item("О программе", "AboutMI"), "About"),
        onBar(),
        own(item("Фирма", "FirmMI"), "FirmSelect", {tool(2, "FirmSelectBtn", "Фирма", "Выбрать фирму")}),

        // The documents of the asset kind, acts of any kind.
        popup("MenuDocs"),
        assetJournal(item("Приход", "DocIncomeMI"), 1, D),
        assetJournal(item("Акт ввода в эксплуатацию", "DocIntroMI"), 105, O),
        assetJournal(item("Изменение стоимости объекта", "DocCostChangeMI"), 108, O),
        assetJournal(item("Перемещение ОС", "DocMoveMI"), 106, O),
        assetJournal(item("Перевод на консервацию", "DocConserveMI"), 109, O),
        assetJournal(item("Расконсервация", "DocDeconserveMI"), 110, O),
        assetJournal(item("Списание", "DocWriteOffMI"), 111, O),
        assetJournal(item("Продажа ОС", "DocSaleMI"), 112, O),
        assetJournal(item("Продажа ОС, не введенных в эксплуатацию", "DocSaleNewMI"), 2, D),
        assetJournal(item("Начисление остатков", "DocRestsMI"), 113, O),
        journal(item("Исходящие акты работ/услуг", "DocActOutMI"), 41, D),
        journal(item("Входящие акты работ/услуг", "DocActInMI"), 40, D),

        // The report pop-ups: the hand-made reports of fixed assets here,
        // the catalogue's generated ones added at the first show. The
        // references' reports are the catalogue's alone, popped up by no
        // control of the window.
        popup("ReferenceMenu"),
        popup("RefMenu", true),
        call(item("Износ за месяц", "WearMonthMI"), "ShowWearMonth", A, {kind}),
        call(item("Ведомость амортизации по группам и видам", "AmGrKindMI"), "RunAmGrKind", O, {kind}),
        call(item("Амортизационные отчисления по видам (за месяц)", "AmByKindMI"), "RunAmByKind", O, {kind}),
        call(item("Ведомость амортизации по счетам затрат (по подразделениям)", "AmByAccMI"), "RunAmByAcc", O, {kind}),
        call(item("Ведомость амортизации по счетам затрат", "AmortMnMI"), "RunAmortMn", O, {kind}),
        call(item("Движение амортизации ОС по счету затрат", "VedMoveAmMI"), "RunVedMoveAm", O),
        call(item("Налоговая амортизация по счету затрат по группе (СПИ)", "NalRegAllMI"), "RunNalRegAll", O),
        call(item("Приход ОС", "IntoOSMI"), "RunIntoOS", O, {kind}),
        call(item("Ведомость ввода в эксплуатацию", "IntroOSMI"), "RunIntroOS", O, {kind}),
        call(item("Перемещение ОС", "MovedOSMI"), "RunMovedOS", O),
        tagged(call(item("Свод по всем цехам", "SvodMI"), "RunSvod", O, {number(0)}), 17),
        call(item("Средняя стоимость за период", "AverCostMI"), "ShowAverCostFR", A),
        submenu("Налоговый регистр", "NalRegMI"),
        call(sub("Налоговый регистр", "форма № 3.3.02.", "NalReg02MI"), "RunNalReg02", O),
        tagged(call(sub("Налоговый регистр", "форма № 3.3.03.", "NalReg03MI"), "RunNalReg0306", O, {number(3)}), 3),
        tagged(call(sub("Налоговый регистр", "форма № 3.3.04.", "NalReg04MI"), "RunNalReg0306", O, {number(4)}), 4),
        tagged(call(sub("Налоговый регистр", "форма № 3.3.05.", "NalReg05MI"), "RunNalReg0306", O, {number(5)}), 5),
        tagged(call(sub("Налоговый регистр", "форма № 3.3.06.", "NalReg06MI"), "RunNalReg0306", O, {number(6)}), 6),
        call(sub("Налоговый регистр", "форма № 3.3.00.", "NalReg00MI"), "RunNalReg00", O),
        // Low-value assets.
        popup("RefMenuMC", true),
        call(item("Приход", "IntoMCMI"), "RunIntoOS", O, {kind}),
        call(item("Ведомость ввода в эксплуатацию", "IntroMCMI"), "RunIntroOS", O, {kind}),
        // Intangible assets.
        popup("RefMenuNA", true),
        call(item("Износ за месяц", "WearMonthNAMI"), "ShowWearMonth", A, {kind}),
        call(item("Ведомость амортизации по группам и видам", "AmGrKindNAMI"), "RunAmGrKind", O, {kind}),
        call(item("Амортизационные отчисления по видам (за месяц)", "AmByKindNAMI"), "RunAmByKind", O, {kind}),
        call(item("Ведомость амортизации по счетам затрат (по подразделениям)", "AmByAccNAMI"), "RunAmByAcc", O,
             {kind}),
        call(item("Ведомость амортизации по счетам затрат", "AmortMnNAMI"), "RunAmortMn", O, {kind}),
        call(item("Приход НА", "IntoNAMI"), "RunIntoOS", O, {kind}),
        call(item("Ведомость ввода в эксплуатацию", "IntroNAMI"), "RunIntroOS", O, {kind}),

        // Buttons alone: the tool bar's, the exit's hot key (the window's
        // own) and each kind panel's register, documents and reports.
        own(noItem, "SelectPeriod", {tool(3, "PeriodB", "Период", "Установить рабочий период")}),
        own(noItem, "Exit", {tool(5, "CloseBtn", "Выход", "Выход"), {"ExitBtn"}}),
        own(noItem, "Panels", {tool(1, "PanelsBtn", "Панели", "Панели")}),
        view(noItem, "TInvList", O, {number(0), number(0)},
             {kindPanel("OSP", 1, "OSPRegBtn", "Реестр", "РеестрОсновные средства")}),
        view(noItem, "TInvList", O, {number(0), number(2)},
             {kindPanel("MCP", 1, "MCPRegBtn", "Реестр", "РеестрОС до 10000 рублей")}),
        view(noItem, "TInvList", O, {number(0), number(1)},
             {kindPanel("NAP", 1, "NAPRegBtn", "Реестр", "РеестрНематериальные активы")}),
        own(noItem, "Documents0", {kindPanel("OSP", 2, "OSPDocsBtn", "Документы", "Документы")}),
        own(noItem, "Documents2", {kindPanel("MCP", 2, "MCPDocsBtn", "Документы", "Документы")}),
        own(noItem, "Documents1", {kindPanel("NAP", 2, "NAPDocsBtn", "Документы", "Документы")}),
        own(noItem, "Reports0", {kindPanel("OSP", 3, "OSPRepBtn", "Отчеты", "Отчеты")}),
        own(noItem, "Reports2", {kindPanel("MCP", 3, "MCPRepBtn", "Отчеты", "Отчеты")}),
        own(noItem, "Reports1", {kindPanel("NAP", 3, "NAPRepBtn", "Отчеты", "Отчеты")}),
    };
}

} // namespace

// Gives the query text alone; whoever runs it has to bind the twelve named parameters.
QString assetDocumentSelect()
{
    // The procedure takes its arguments by position, so the parameters must keep this order, while
    // the names are what the binding code sees. Two of them look alike but are separate values:
    // flShowChild and fl_ShowChild_Docs.
    return QStringLiteral("select * \r\nfrom \r\nselect_documlist_OS (:FromDate, :ToDate, :cdClientSelf, :flShowChild, "
                          ":cdSignDocum, :cdSignInv, :AddPrmInt, :fl_ShowChild_Docs, :cdClientSelfGroup, :cdMain, "
                          ":cdSignSub, :cdSign) D");
}

// Returns a reference to the one shared set, so callers get the same rows at each call and cannot
// change them.
const shell::MenuCommandSet &assetDeskCommands()
{
    // Built at the first call, and the language guards that against two threads arriving at once.
    // Building the rows finishes the static select text before this set is complete, so at exit
    // the set is destroyed first and its rows never outlive the text they were given.
    static const shell::MenuCommandSet set{.rows = makeTable()};
    return set;
}

} // namespace assetdesk
