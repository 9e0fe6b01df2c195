#include "masterdata/registration.h"

#include "masterdata/attr_ref.h"
#include "masterdata/client_list.h"
#include "masterdata/drink_refs.h"
#include "masterdata/main_list.h"
#include "masterdata/msh_new.h"
#include "masterdata/price_list.h"
#include "masterdata/quantity_dialogs.h"
#include "masterdata/recalc_msh.h"
#include "masterdata/sign_ref.h"

namespace masterdata {

void RegisterMasterData()
{
    // Each window of this library adds its registration here as it lands.
    RegisterOlderListForms();
    RegisterClientList();
    RegisterPriceList();
    RegisterMainList();
    RegisterMshNew();
    RegisterRecalcMsh();
    RegisterSignRef();
    RegisterAttrRef();
    RegisterQuantityDialogs();
}

} // namespace masterdata
