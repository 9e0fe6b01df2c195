#include "accounting/registration.h"

#include "accounting/economy_docum.h"

namespace accounting {

void RegisterAccounting()
{
    // Each window of this library adds its registration here as it lands.
    RegisterEconomyDocum();
}

} // namespace accounting
