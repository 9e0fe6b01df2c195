/*
 * Connects the asset windows with the rest of the program at start-up and disconnects them at
 * shutdown. The reference module is made first and published through a global pointer, then the
 * windows and calls are registered, with a larger set for the asset desk. Release undoes those
 * registrations that have an undo call and frees the module last.
 */
#include "assets/registration.h"

#include "assets/asset_operations.h"
#include "assets/asset_reports.h"
#include "assets/cars_run_m.h"
#include "assets/economy_type_form.h"
#include "assets/filter_table_form.h"
#include "assets/inv_card.h"
#include "assets/inv_gr_card.h"
#include "assets/inv_list.h"
#include "assets/os_amortization.h"
#include "assets/os_cards.h"
#include "assets/reference_module.h"
#include "assets/rest_form_dlg.h"
#include "assets/wear_month_form.h"
#include "views/client_hooks.h"

#include <memory>

namespace assets {

namespace {

// A function-local static, so the holder is constructed on first use and doesn't depend on the
// initialisation order of other source files.
std::unique_ptr<TdmReferenceModule> &referenceModule()
{
    static std::unique_ptr<TdmReferenceModule> module;
    return module;
}

} // namespace

void RegisterAssets(Program program)
{
    std::unique_ptr<TdmReferenceModule> &module = referenceModule();
    if (!module) {
        module = std::make_unique<TdmReferenceModule>();
        dmReferenceModule = module.get();
    }
    // Both programs open inventory cards and run the asset operations.
    RegisterInvCard();
    RegisterInvGrCard();
    RegisterOSAmortization();
    RegisterAssetOperations();
    RegisterAssetCards(program);
    if (program != Program::AssetDesk)
        return;
    RegisterInvList();
    RegisterCarsRunM();
    RegisterRestFormDlg();
    RegisterEconomyTypeForm();
    RegisterWearMonthForm();
    RegisterAssetReports();
    // The editor's first argument is ignored: the same filter table form opens whatever is passed.
    views::SetFilterTableEditor([](const QString &, QWidget *parent) { return ShowFilterTableForm(parent); });
}

void ReleaseAssets()
{
    UnregisterAssetReports();
    UnregisterWearMonthForm();
    UnregisterOSAmortization();
    UnregisterInvGrCard();
    views::SetFilterTableEditor({});
    // Cleared before the module is destroyed, so FindAssetList answers null from here on instead
    // of following a dangling pointer.
    dmReferenceModule = nullptr;
    referenceModule().reset();
}

views::TKivSQLList *FindAssetList(const QString &name)
{
    return dmReferenceModule ? dmReferenceModule->FindList(name) : nullptr;
}

} // namespace assets
