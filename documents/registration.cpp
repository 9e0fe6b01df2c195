#include "documents/registration.h"

namespace documents {

void RegisterDocuments()
{
    // Each card of this library adds its registration here as it lands.
}

} // namespace documents
