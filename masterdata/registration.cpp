/*
 * Calls the registration functions of the master-data windows, references and dialogs one after
 * another, so that the rest of the program can open them through the view layer. The functions
 * fill the registries themselves, and nothing is returned from here.
 */
#include "masterdata/registration.h"

#include "masterdata/attr_ref.h"
#include "masterdata/auto_list_dm.h"
#include "masterdata/client_list.h"
#include "masterdata/client_o_new.h"
#include "masterdata/contact_list.h"
#include "masterdata/drink_refs.h"
#include "masterdata/employee_card.h"
#include "masterdata/employee_full.h"
#include "masterdata/group_view.h"
#include "masterdata/kind_vodka_ref_dm.h"
#include "masterdata/main_card.h"
#include "masterdata/main_list.h"
#include "masterdata/manufacturer.h"
#include "masterdata/msh_new.h"
#include "masterdata/over_type_list.h"
#include "masterdata/price_list.h"
#include "masterdata/quantity_dialogs.h"
#include "masterdata/recalc_msh.h"
#include "masterdata/shau_ls_new.h"
#include "masterdata/sign_ref.h"
#include "masterdata/store_card_m.h"

namespace masterdata {

void RegisterMasterData()
{
    // Each window of this library adds its registration here as it lands.
    RegisterOlderListForms();
    RegisterClientList();
    RegisterClientCard();
    RegisterEmployeeCards();
    RegisterEmployeeFull();
    RegisterClientAutos();
    RegisterPriceList();
    RegisterMainList();
    RegisterMainCard();
    RegisterMshNew();
    // Its window chooses units through the reference of TMshNew, so that reference has to be
    // registered as well.
    RegisterRecalcMsh();
    RegisterSignRef();
    RegisterAttrRef();
    RegisterStoreCard();
    RegisterShauLsNew();
    RegisterManufacturer();
    RegisterGroupings();
    // Besides naming an entry point, this fills the function table of views::QuantityDialogs(),
    // which the pickers use for their dialogs.
    RegisterQuantityDialogs();
    RegisterOverTypeList();
    RegisterContactList();
    RegisterAlcohol();
}

} // namespace masterdata
