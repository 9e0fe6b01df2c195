#include "accounting/registration.h"

namespace accounting {

void RegisterAccounting()
{
    // Each window of this library adds its registration here as it lands.
}

} // namespace accounting
