/*
 * Connects the document cards to the view layer. RegisterDocuments gives the document factory a
 * card class for each type number and gives the entry points named calls, which are reached by
 * string and take their arguments as a variant list. Registering and unregistering types both walk
 * the table built by documentCards(), while the named entries are taken back through the separate
 * list kDocumentEntries. A new card therefore needs one table row, but a new named entry needs its
 * registration and its name in that list.
 */
#include "documents/registration.h"

#include "documents/act_card_doc.h"
#include "documents/calc_need.h"

#include "documents/bill_card_new_doc.h"
#include "documents/copy_docum.h"
#include "documents/credit_contract.h"
#include "documents/discount_card_dm.h"
#include "documents/in_card_new_doc.h"
#include "documents/in_contract.h"
#include "documents/in_union_doc.h"
#include "documents/in_union_move.h"
#include "documents/order_card_doc.h"
#include "documents/order_in_document.h"
#include "documents/order_new_document.h"
#include "documents/order_service.h"
#include "documents/out_card_new_doc.h"
#include "documents/out_contract.h"
#include "documents/pipe_create_document.h"
#include "documents/plan_document.h"
#include "documents/plan_union_document.h"
#include "documents/plan_union_move.h"
#include "documents/rev_card_new_doc.h"
#include "documents/zakaz_to_create.h"
#include "views/document_factory.h"
#include "views/document_list.h"
#include "views/entry_points.h"

#include <vector>

namespace documents {

namespace {

// One table row; cls is a plain pointer obtained from documentClass, and nothing here frees it.
struct DocumentCard
{
    int type;
    const views::TDocumentClass *cls;
};

// Every document type this subsystem opens, in one table, so that what is
// registered is exactly what UnregisterDocuments takes back.
std::vector<DocumentCard> documentCards()
{
    std::vector<DocumentCard> cards = {
        {1, views::documentClass<TInCardNewDoc>()},
        {2, views::documentClass<TOutCardNewDoc>()},
        {3, views::documentClass<TBillCardNewDoc>()},
        {9, views::documentClass<TRevCardNewDoc>()},
        {85, views::documentClass<TInUnionDoc>()},
        {86, views::documentClass<TPipeCreateDocument>()},
        {115, views::documentClass<TOrderCardDoc>()},
        {150, views::documentClass<TZakazToCreate>()},
        {160, views::documentClass<TCalcNeed>()},
        {116, views::documentClass<TOrderNewDocument>()},
        {119, views::documentClass<TOrderInDocument>()},
        {140, views::documentClass<TInPlan>()},
        {146, views::documentClass<TOutPlan>()},
        {144, views::documentClass<TInPlanMoney>()},
        {148, views::documentClass<TOutPlanMoney>()},
        {142, views::documentClass<TPlanCreate>()},
        {141, views::documentClass<TInPlanUnion>()},
        {147, views::documentClass<TOutPlanUnion>()},
        {143, views::documentClass<TPlanCreateUnion>()},
        {114, views::documentClass<TOutContractDocument>()},
        {118, views::documentClass<TInContractDocument>()},
        {145, views::documentClass<TInCreidtContract>()},
    };
    // The four act types share one card class, so types 40 and 81 both open a TActCardDoc.
    for (const int act : {40, 41, 80, 81})
        cards.push_back({act, views::documentClass<TActCardDoc>()});
    return cards;
}

// These names must match the strings given to RegisterCall and RegisterView letter for letter,
// since the name is the one thing Unregister receives.
const char *const kDocumentEntries[] = {"ShowInUnionMove", "ShowOrderService", "RunCopyDocum", "ShowPlanUnionMove",
                                        "TActCardDoc.CreateCopy"};

} // namespace

void RegisterDocuments()
{
    for (const DocumentCard &card : documentCards())
        views::DocumentFactory().Register(card.type, card.cls);
    // A combined incoming's total is its linked invoices' and acts'.
    for (const int linked : {1, 40})
        views::RegisterJournalFollows(85, linked);
    views::TEntryPoints &entries = views::TEntryPoints::instance();
    // QVariantList::value gives an invalid QVariant past the end of the list and toInt turns that
    // into 0, so a call without arguments reaches ShowInUnionMove with 0 instead of failing.
    entries.RegisterCall(QStringLiteral("ShowInUnionMove"), [](const QVariantList &args) {
        ShowInUnionMove(args.value(0).toInt());
        return QVariant();
    });
    // (cdDocum, cdClientSelf, date text): the price order's service window.
    entries.RegisterCall(QStringLiteral("ShowOrderService"), [](const QVariantList &args) {
        ShowOrderService(args.value(0).toInt(), args.value(1).toInt(), args.value(2).toString());
        return QVariant();
    });
    // "Сервис" / "Копирование документов".
    entries.RegisterCall(QStringLiteral("RunCopyDocum"), [](const QVariantList &) {
        RunCopyDocum();
        return QVariant();
    });
    entries.RegisterCall(QStringLiteral("ShowPlanUnionMove"), [](const QVariantList &args) {
        ShowPlanUnionMove(args.value(0).toInt());
        return QVariant();
    });
    RegisterDiscountCardReader();
    // The act the copy path of a parent document made: (Mode, ID).
    entries.RegisterView(QStringLiteral("TActCardDoc.CreateCopy"),
                         [](const QVariantList &args) -> views::ViewPtr<views::TView> {
                             // Unlike the calls above, this entry hands a view back to its caller;
                             // a missing Mode or ID arrives as 0.
                             return TActCardDoc::CreateCopy(args.value(0, 0).toInt(), args.value(1, 0).toInt());
                         });
}

void UnregisterDocuments()
{
    // The table is built anew here; its rows are constants, so the type numbers equal those used
    // at registration.
    for (const DocumentCard &card : documentCards())
        views::DocumentFactory().Unregister(card.type);
    for (const char *name : kDocumentEntries)
        views::TEntryPoints::instance().Unregister(QLatin1String(name));
}

} // namespace documents
