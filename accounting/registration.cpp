#include "accounting/registration.h"

#include "accounting/bln_acc_list.h"
#include "accounting/bln_anl_type_list.h"
#include "accounting/economy_card.h"
#include "accounting/economy_docum.h"
#include "accounting/economy_list.h"

namespace accounting {

void RegisterAccounting()
{
    // Each window of this library adds its registration here as it lands.
    RegisterBlnAnlTypeList();
    RegisterBlnAccList();
    RegisterEconomyList();
    RegisterEconomyCard();
    RegisterEconomyDocum();
}

} // namespace accounting
