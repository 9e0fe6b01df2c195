#include "assets/registration.h"

#include "assets/cars_run_m.h"
#include "assets/economy_type_form.h"
#include "assets/inv_list.h"
#include "assets/reference_module.h"
#include "assets/rest_form_dlg.h"

#include <memory>

namespace assets {

namespace {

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
    if (program != Program::AssetDesk)
        return;
    RegisterInvList();
    RegisterCarsRunM();
    RegisterRestFormDlg();
    RegisterEconomyTypeForm();
}

void ReleaseAssets()
{
    dmReferenceModule = nullptr;
    referenceModule().reset();
}

views::TKivSQLList *FindAssetList(const QString &name)
{
    return dmReferenceModule ? dmReferenceModule->FindList(name) : nullptr;
}

} // namespace assets
