#pragma once

#include "controls/kiv_query.h"
#include "documents/in_card_new_doc.h"
#include "documents/in_card_new_form.h"
#include "platform/data/field.h"
#include "shell/services/store_vars.h"
#include "tests/views/documents_fixture.h"
#include "views/document_factory.h"
#include "views/entry_points.h"

#include <QVariantMap>

namespace documentstest {

// The demo database with the incoming invoice registered under type 1, a
// GET_PRICE answering 100 for every item (the goods' prices are their
// own tests'), and helpers that open cards as the journal opens them.
class InCardTest : public viewstest::DocumentsTest
{
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        // A new invoice's supplier, as start-up reads it from the demo settings.
        shell::cdClientStoreGlb = 1023;
        views::DocumentFactory().Register(1, views::documentClass<documents::TInCardNewDoc>());
        asOwner(QStringLiteral(
            "create or alter procedure GET_PRICE (DOCDATEIN varchar(40), CDMAININ integer, CDCLIENTSELFIN integer,"
            " CDCLIENTIN integer, CDMANUFACTURERIN integer, PRICEFIELD varchar(31), CDDOCUMIN integer,"
            " CDMOVEPRICEFROM integer) returns (PRICE double precision, ISSCF integer, CDCATEGORY integer,"
            " FLORDERPRICE integer)"
            " as begin PRICE = 100; ISSCF = 0; CDCATEGORY = null; FLORDERPRICE = 0; end"));
        asOwner(QStringLiteral("grant execute on procedure GET_PRICE to public"));
    }

    void TearDown() override
    {
        views::TEntryPoints::instance().Unregister(QStringLiteral("TPriceList.Select"));
        views::DocumentFactory().Unregister(1);
        shell::cdClientStoreGlb = 0;
        DocumentsTest::TearDown();
    }

    // The card of a document (key -1: a new one), shown as the factory shows it.
    documents::TInCardNewForm *open(int key, int mode = 0)
    {
        views::ViewPtr<views::TDocument> document = views::DocumentFactory().CreateDocument(1, mode, key);
        if (!document)
            return nullptr;
        views::TView::Show(std::move(document));
        viewstest::processEvents();
        for (views::TViewForm *form : viewstest::openForms())
            if (auto *card = qobject_cast<documents::TInCardNewForm *>(form))
                return card;
        return nullptr;
    }

    // The price-list picker answers with this item.
    void chooseGoods(int cdMain, const QString &name)
    {
        views::TEntryPoints::instance().RegisterCall(QStringLiteral("TPriceList.Select"),
                                                     [cdMain, name](const QVariantList &) -> QVariant {
                                                         QVariantMap row;
                                                         row[QStringLiteral("cdMain")] = cdMain;
                                                         row[QStringLiteral("Obozn")] = name;
                                                         row[QStringLiteral("cdMSH")] = 0;
                                                         row[QStringLiteral("NDS")] = 20;
                                                         return row;
                                                     });
    }

    // The price-list picker answers with this row and keeps the firm
    // whose price list it was asked for (0 before any question).
    void offerFromPriceList(const QVariantMap &row)
    {
        m_askedFirm = 0;
        views::TEntryPoints::instance().RegisterCall(QStringLiteral("TPriceList.Select"),
                                                     [this, row](const QVariantList &args) -> QVariant {
                                                         m_askedFirm = args.value(1).toInt();
                                                         return row;
                                                     });
    }

    int m_askedFirm = 0;

    static QVariant value(controls::TKivQuery *q, const char *field)
    {
        return q->FieldByName(QLatin1String(field))->Value();
    }
};

} // namespace documentstest
