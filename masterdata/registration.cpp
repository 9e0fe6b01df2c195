#include "masterdata/registration.h"

#include "masterdata/client_list.h"

namespace masterdata {

void RegisterMasterData()
{
    // Each window of this library adds its registration here as it lands.
    RegisterClientList();
}

} // namespace masterdata
