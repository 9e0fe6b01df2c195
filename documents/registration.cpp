#include "documents/registration.h"

#include "documents/act_card_doc.h"
#include "documents/calc_need.h"

#include "documents/bill_card_new_doc.h"
#include "documents/copy_docum.h"
#include "documents/discount_card_dm.h"
#include "documents/in_card_new_doc.h"
#include "documents/in_union_doc.h"
#include "documents/in_union_move.h"
#include "documents/order_card_doc.h"
#include "documents/order_in_document.h"
#include "documents/order_new_document.h"
#include "documents/order_service.h"
#include "documents/out_card_new_doc.h"
#include "documents/pipe_create_document.h"
#include "documents/plan_document.h"
#include "documents/plan_union_document.h"
#include "documents/plan_union_move.h"
#include "documents/rev_card_new_doc.h"
#include "documents/zakaz_to_create.h"
#include "views/document_factory.h"
#include "views/document_list.h"
#include "views/entry_points.h"

namespace documents {

void RegisterDocuments()
{
    views::DocumentFactory().Register(1, views::documentClass<TInCardNewDoc>());
    views::DocumentFactory().Register(2, views::documentClass<TOutCardNewDoc>());
    views::DocumentFactory().Register(3, views::documentClass<TBillCardNewDoc>());
    views::DocumentFactory().Register(9, views::documentClass<TRevCardNewDoc>());
    views::DocumentFactory().Register(85, views::documentClass<TInUnionDoc>());
    views::DocumentFactory().Register(86, views::documentClass<TPipeCreateDocument>());
    // A combined incoming's total is its linked invoices' and acts'.
    for (const int linked : {1, 40})
        views::RegisterJournalFollows(85, linked);
    views::DocumentFactory().Register(115, views::documentClass<TOrderCardDoc>());
    views::DocumentFactory().Register(150, views::documentClass<TZakazToCreate>());
    views::DocumentFactory().Register(160, views::documentClass<TCalcNeed>());
    views::DocumentFactory().Register(116, views::documentClass<TOrderNewDocument>());
    views::DocumentFactory().Register(119, views::documentClass<TOrderInDocument>());
    views::TEntryPoints &entries = views::TEntryPoints::instance();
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
    for (const int act : {40, 41, 80, 81})
        views::DocumentFactory().Register(act, views::documentClass<TActCardDoc>());
    views::DocumentFactory().Register(140, views::documentClass<TInPlan>());
    views::DocumentFactory().Register(146, views::documentClass<TOutPlan>());
    views::DocumentFactory().Register(144, views::documentClass<TInPlanMoney>());
    views::DocumentFactory().Register(148, views::documentClass<TOutPlanMoney>());
    views::DocumentFactory().Register(142, views::documentClass<TPlanCreate>());
    views::DocumentFactory().Register(141, views::documentClass<TInPlanUnion>());
    views::DocumentFactory().Register(147, views::documentClass<TOutPlanUnion>());
    views::DocumentFactory().Register(143, views::documentClass<TPlanCreateUnion>());
    entries.RegisterCall(QStringLiteral("ShowPlanUnionMove"), [](const QVariantList &args) {
        ShowPlanUnionMove(args.value(0).toInt());
        return QVariant();
    });
    RegisterDiscountCardReader();
    // The act the copy path of a parent document made: (Mode, ID).
    views::TEntryPoints::instance().RegisterView(
        QStringLiteral("TActCardDoc.CreateCopy"), [](const QVariantList &args) -> views::ViewPtr<views::TView> {
            return TActCardDoc::CreateCopy(args.value(0, 0).toInt(), args.value(1, 0).toInt());
        });
}

} // namespace documents
