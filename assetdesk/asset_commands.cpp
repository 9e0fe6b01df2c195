#include "assetdesk/asset_commands.h"

#include "desk/menu_command_rows.h"

namespace assetdesk {

namespace {

using namespace shell::commandrows;
using shell::ArgKind;
using shell::CommandArg;
using shell::CommandKind;
using shell::MenuCommandRow;
using shell::Visibility;

// The journal of the asset kind's documents of a type, over their own select.
MenuCommandRow assetJournal(const char *item, int type, const char *owner)
{
    static const QByteArray select = assetDocumentSelect().toUtf8();
    return ofMenuKind(journal(item, type, owner, {}, 3, select.constData()));
}

MenuCommandRow form(const char *item, const char *name, const char *owner)
{
    return entry(CommandKind::Form, item, name, owner);
}

std::vector<MenuCommandRow> makeTable()
{
    const char *const O = "assetdesk";
    const char *const D = "documents";
    const char *const M = "masterdata";
    const char *const R = "reports";
    const char *const A = "accounting";
    const CommandArg kind = of(ArgKind::MenuKind);
    // The departments' list of the current firm, children included.
    MenuCommandRow departments = list("OSShopKivRefMI", "OSShopKivRef",
                                      {{ArgKind::Firm, 0, "cdClientSelf"}, {ArgKind::Integer, 1, "ShowChild"}}, true);
    departments.captionWithFirm = true;
    return {
        // "Справочники"
        list("OSNormAmRefMI", "OSNormAmRef", {}, true),
        list("OSGroupClassRefMI", "OSGroupClassRef", {}, true),
        list("OSKindRefMI", "OSKindRef", {}, true),
        // The suppliers are listed at once, as erpdesk's client list lists
        // them: an empty list with its filter stuck on helps nobody pick one.
        modal(view("SuppliersMI", "TClientList", M, {number(0), of(ArgKind::ClientShowAll)})),
        departments,
        view("ManufacturersMI", "TManufacturer", M, {number(0)}),
        list("OSTreasuresRefMI", "OSTreasuresRef", {}, true),
        form("EconomyTypeFormMI", "EconomyTypeForm", O),
        view("DocTypesMI", "TSignDocum", "views"),

        // "Настройки", "Сервис", "Окна", "История", "Справка", "Фирма"
        view("OptConstMI", "TOptConst", "shell", {of(ArgKind::ApplicationKey), of(ArgKind::Today), firm}),
        own("RebuildReportsMI", "RebuildReports"),
        shownBy(form("LoadFromCSVMI", "TLoadOSForm", O), Visibility::HistoryUser),
        shownBy(call("ImpDBFMI", "ShowDBFImport", R), Visibility::HistoryUser),
        own("CloseAllWindowsMI", "CloseAll"),
        shownBy(call("HistoryMI", "ShowUserHistory", "views"), Visibility::HistoryUser),
        own("HelpOSMI", "Help", {"HelpContextBtn"}),
        own("AboutMI", "About"),
        own("FirmMI", "FirmSelect", {"FirmSelectBtn"}),

        // The tool bar and the kind panels.
        own(nullptr, "SelectPeriod", {"PeriodB"}),
        own(nullptr, "Exit", {"CloseBtn", "ExitBtn"}),
        own(nullptr, "Panels", {"PanelsBtn"}),
        view(nullptr, "TInvList", O, {number(0), number(0)}, {"OSPRegBtn"}),
        view(nullptr, "TInvList", O, {number(0), number(2)}, {"MCPRegBtn"}),
        view(nullptr, "TInvList", O, {number(0), number(1)}, {"NAPRegBtn"}),
        own(nullptr, "Documents0", {"OSPDocsBtn"}),
        own(nullptr, "Documents2", {"MCPDocsBtn"}),
        own(nullptr, "Documents1", {"NAPDocsBtn"}),
        own(nullptr, "Reports0", {"OSPRepBtn"}),
        own(nullptr, "Reports2", {"MCPRepBtn"}),
        own(nullptr, "Reports1", {"NAPRepBtn"}),

        // "MenuDocs": the journals of the asset kind, acts of any kind.
        assetJournal("DocIncomeMI", 1, D),
        assetJournal("DocIntroMI", 105, O),
        assetJournal("DocCostChangeMI", 108, O),
        assetJournal("DocMoveMI", 106, O),
        assetJournal("DocConserveMI", 109, O),
        assetJournal("DocDeconserveMI", 110, O),
        assetJournal("DocWriteOffMI", 111, O),
        assetJournal("DocSaleMI", 112, O),
        assetJournal("DocSaleNewMI", 2, D),
        assetJournal("DocRestsMI", 113, O),
        journal("DocActOutMI", 41, D),
        journal("DocActInMI", 40, D),

        // "RefMenu": the hand-made reports of fixed assets.
        call("WearMonthMI", "ShowWearMonth", A, {kind}),
        call("AmGrKindMI", "RunAmGrKind", O, {kind}),
        call("AmByKindMI", "RunAmByKind", O, {kind}),
        call("AmByAccMI", "RunAmByAcc", O, {kind}),
        call("AmortMnMI", "RunAmortMn", O, {kind}),
        call("VedMoveAmMI", "RunVedMoveAm", O),
        call("NalRegAllMI", "RunNalRegAll", O),
        call("IntoOSMI", "RunIntoOS", O, {kind}),
        call("IntroOSMI", "RunIntroOS", O, {kind}),
        call("MovedOSMI", "RunMovedOS", O),
        call("SvodMI", "RunSvod", O, {number(0)}),
        call("AverCostMI", "ShowAverCostFR", A),
        call("NalReg02MI", "RunNalReg02", O),
        call("NalReg03MI", "RunNalReg0306", O, {number(3)}),
        call("NalReg04MI", "RunNalReg0306", O, {number(4)}),
        call("NalReg05MI", "RunNalReg0306", O, {number(5)}),
        call("NalReg06MI", "RunNalReg0306", O, {number(6)}),
        call("NalReg00MI", "RunNalReg00", O),
        // "RefMenuMC": low-value assets.
        call("IntoMCMI", "RunIntoOS", O, {kind}),
        call("IntroMCMI", "RunIntroOS", O, {kind}),
        // "RefMenuNA": intangible assets.
        call("WearMonthNAMI", "ShowWearMonth", A, {kind}),
        call("AmGrKindNAMI", "RunAmGrKind", O, {kind}),
        call("AmByKindNAMI", "RunAmByKind", O, {kind}),
        call("AmByAccNAMI", "RunAmByAcc", O, {kind}),
        call("AmortMnNAMI", "RunAmortMn", O, {kind}),
        call("IntoNAMI", "RunIntoOS", O, {kind}),
        call("IntroNAMI", "RunIntroOS", O, {kind}),
    };
}

} // namespace

QString assetDocumentSelect()
{
    return QStringLiteral("select * \r\nfrom \r\nselect_documlist_OS (:FromDate, :ToDate, :cdClientSelf, :flShowChild, "
                          ":cdSignDocum, :cdSignInv, :AddPrmInt, :fl_ShowChild_Docs, :cdClientSelfGroup, :cdMain, "
                          ":cdSignSub, :cdSign) D");
}

const shell::MenuCommandSet &assetDeskCommands()
{
    static const shell::MenuCommandSet set{
        .rows = makeTable(),
        .offeredMenus = {"ReferencesMI", "SettingsMI", "ServiceMI", "RefMenu", "RefMenuMC", "RefMenuNA"},
        .windowListItem = "CloseAllWindowsMI",
    };
    return set;
}

} // namespace assetdesk
