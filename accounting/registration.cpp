/*
 * Gathers the registration calls of the accounting windows into one function, so that start-up
 * needs a single call. The calls take no arguments and pass nothing to each other. What one of
 * them does can be seen in RegisterSaldoClient: it gives the view layer a name and a factory, and
 * no window is built until that factory is run.
 */
#include "accounting/registration.h"

#include "accounting/advance_card.h"
#include "accounting/bank_import_form.h"
#include "accounting/bln_acc.h"
#include "accounting/bln_acc_list.h"
#include "accounting/bln_anl_type_list.h"
#include "accounting/econ_def_card.h"
#include "accounting/economy_card.h"
#include "accounting/economy_docum.h"
#include "accounting/economy_list.h"
#include "accounting/economy_type.h"
#include "accounting/fr_sum_kassa_ved_dm.h"
#include "accounting/load_economy_form.h"
#include "accounting/pay_card_doc.h"
#include "accounting/plat_export.h"
#include "accounting/ref_card.h"
#include "accounting/reg_nu.h"
#include "accounting/saldo_client.h"
#include "accounting/scf_card_new_doc.h"
#include "accounting/scf_list.h"
#include "accounting/set_econ_def_form.h"
#include "accounting/trust_card.h"
#include "accounting/vecsel_card.h"
#include "accounting/war_card_doc.h"
#include "accounting/war_ved_str_doc.h"
#include "accounting/warrant_ved_doc.h"
#include "accounting/write_card.h"
#include "accounting/write_in_out.h"

namespace accounting {

void RegisterAccounting()
{
    // Each window of this library adds its registration here as it lands.
    RegisterBlnAnlTypeList();
    RegisterBlnAccList();
    RegisterBlnAcc();
    RegisterEconomyList();
    RegisterEconomyCard();
    RegisterEconomyDocum();
    RegisterPayCard();
    RegisterWriteCard();
    // Makes the client balance window reachable as TSaldoClient.Create, with the firm and the
    // client as its first two arguments.
    RegisterSaldoClient();
    RegisterEconomyDefs();
    RegisterSetEconDef();
    RegisterEconomyType();
    RegisterWarCard();
    RegisterWarrantVed();
    RegisterWarVedStr();
    RegisterWriteInOut();
    RegisterSCFCard();
    RegisterSCFList();
    RegisterRefCard();
    RegisterPlatExport();
    RegisterBankImport();
    RegisterAdvanceCard();
    RegisterVecselCard();
    RegisterTrustCard();
    RegisterLoadEconomy();
    RegisterRegNU();
    RegisterCashSummary();
}

} // namespace accounting
