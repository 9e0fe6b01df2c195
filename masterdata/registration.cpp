#include "masterdata/registration.h"

#include "masterdata/client_list.h"
#include "masterdata/drink_refs.h"

namespace masterdata {

void RegisterMasterData()
{
    // Each window of this library adds its registration here as it lands.
    RegisterOlderListForms();
    RegisterClientList();
}

} // namespace masterdata
