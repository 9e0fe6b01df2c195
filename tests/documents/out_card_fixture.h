#pragma once

#include "documents/out_card_new_doc.h"
#include "documents/out_card_new_form.h"
#include "tests/documents/in_card_fixture.h"

namespace documentstest {

// The demo database with both invoice cards registered (types 1 and 2) and
// the firm's retail buyer set as start-up reads it.
class OutCardTest : public InCardTest
{
protected:
    void SetUp() override
    {
        InCardTest::SetUp();
        shell::cdClientRoznicaGlb = 1031;
        views::DocumentFactory().Register(2, views::documentClass<documents::TOutCardNewDoc>());
    }

    void TearDown() override
    {
        views::DocumentFactory().Unregister(2);
        shell::cdClientRoznicaGlb = 0;
        InCardTest::TearDown();
    }

    documents::TOutCardNewForm *openOut(int key)
    {
        views::ViewPtr<views::TDocument> document = views::DocumentFactory().CreateDocument(2, 0, key);
        if (!document)
            return nullptr;
        views::TView::Show(std::move(document));
        viewstest::processEvents();
        for (views::TViewForm *form : viewstest::openForms())
            if (auto *card = qobject_cast<documents::TOutCardNewForm *>(form))
                return card;
        return nullptr;
    }

    // An invoice of type 1 or 2 of firm 1010 for client 1030 in a state,
    // dated days ago, with one line of an item; the line's key.
    int invoice(int key, int type, int state, int daysAgo, int cdMain, double howMany)
    {
        asOwner(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, cdSignState, cdClientSelf, cdClient, "
                               "DocDate, DocNumber) values (%1, %2, %3, 1010, 1030, cast('TODAY' as date) - %4, '%1')")
                    .arg(key)
                    .arg(type)
                    .arg(state)
                    .arg(daysAgo));
        return line(key, cdMain, howMany);
    }

    int line(int document, int cdMain, double howMany, int wanted = 0)
    {
        const int key = selectOne(QStringLiteral("select gen_id(GEN_MOVELIST, 1) from rdb$database")).toInt();
        asOwner(QStringLiteral("insert into MoveList (cdMove, cdDocum, cdMain, HowManyVisible, PriceVisible, "
                               "SummaVisible, cdMoveParentNeed) values (%1, %2, %3, %4, 10, %5, %6)")
                    .arg(key)
                    .arg(document)
                    .arg(cdMain)
                    .arg(howMany)
                    .arg(howMany * 10)
                    .arg(wanted));
        return key;
    }
};

} // namespace documentstest
