#include "masterdata/registration.h"

namespace masterdata {

void RegisterMasterData()
{
    // Each window of this library adds its registration here as it lands.
}

} // namespace masterdata
