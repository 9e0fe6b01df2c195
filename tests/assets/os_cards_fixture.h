/*
 * Drives the asset document cards through their real windows and datasets. open() shows a document
 * and hands back the visible card of the wanted class; H, L and setHeader then work on that card's
 * CardQ and ListQ. The choosing helpers queue a zero-delay timer before they start the click, so
 * the answer runs while the click is still waiting on the register. card() takes the first visible
 * match, so tests call closeAll() before they open another card of the same class.
 */
#pragma once

#include "assets/inv_list_form.h"
#include "assets/os_card_form.h"
#include "assets/os_cards.h"
#include "controls/kiv_conditions.h"
#include "controls/kiv_query.h"
#include "platform/data/field.h"
#include "platform/ui/guarded.h"
#include "tests/assets/assets_fixture.h"
#include "tests/support/error_box_hook.h"
#include "views/document_factory.h"

#include <QTimer>

#include <type_traits>

#include <gtest/gtest.h>

namespace assetstest {

// The asset document cards opened through the factory, with the register
// answering their choices.
class OsCardsTest : public assetstest::AssetsTest
{
protected:
    void TearDown() override
    {
        // The factory and the view-only switch are shared beyond one test, so both are put back
        // before the base fixture goes down.
        for (const int type : {105, 106, 108, 109, 110, 111, 112, 113})
            views::DocumentFactory().Unregister(type);
        assets::SetAssetCardsViewOnly(false);
        AssetsTest::TearDown();
    }

    template <class Card = assets::TOsCardFormNew>
    static Card *card()
    {
        // The cast gives null for windows of other classes, and hidden forms are passed over;
        // callers assert on a null result.
        for (views::TViewForm *form : viewstest::openForms())
            if (auto *c = qobject_cast<Card *>(form); c && c->isVisible())
                return c;
        return nullptr;
    }

    template <class Card = assets::TOsCardFormNew>
    Card *open(int type, int key, views::TView *journal = nullptr, int mode = 3)
    {
        views::ViewPtr<views::TDocument> document = views::DocumentFactory().CreateDocument(type, mode, key);
        if (!document)
            return nullptr;
        // The journal has to be attached before Show, because a new card takes its department from
        // it.
        if (journal)
            document->setOwnerList(journal);
        // Ownership moves into Show, so the card is afterwards looked up among the open windows.
        views::TView::Show(std::move(document));
        viewstest::processEvents();
        return card<Card>();
    }

    static void closeAll()
    {
        // Deletes the document forms directly instead of going through CanClose(); the other views
        // stay open.
        for (views::TViewForm *form : viewstest::openForms())
            if (qobject_cast<views::TDocumentForm *>(form))
                delete form;
        viewstest::processEvents();
    }

    template <class Card>
    static data::Field &H(Card *c, const char *name)
    {
        return *c->CardQ->FieldByName(QLatin1String(name));
    }
    template <class Card>
    static data::Field &L(Card *c, const char *name)
    {
        return *c->ListQ->FieldByName(QLatin1String(name));
    }

    template <class Card>
    static void setHeader(Card *c, const char *field, const QVariant &value)
    {
        // Edit is entered only once, so several header changes gather in one edit; nothing is
        // posted here.
        if (!c->CardQ->isEditing())
            c->CardQ->Edit();
        c->CardQ->FieldByName(QLatin1String(field))->setValue(value);
    }

    // The register the card shows for a choice; a failure when none.
    static assets::TInvListForm *shownRegister()
    {
        // The failure is non-fatal because a fatal assertion needs a void function; the callers
        // return on null.
        for (views::TViewForm *form : viewstest::openForms())
            if (auto *l = dynamic_cast<assets::TInvListForm *>(form); l && l->isVisible())
                return l;
        ADD_FAILURE() << "no register shown";
        return nullptr;
    }

    // The navigator's append with the register answering: the card cdMain
    // chosen, or the choice cancelled for 0.
    template <class Card>
    static void appendChoosing(Card *c, int cdMain, bool *offered = nullptr)
    {
        // Queued first because the click below returns only after the register closes. The pointer
        // offered is captured as it is, so its target must outlive the call.
        QTimer::singleShot(0, [cdMain, offered] {
            assets::TInvListForm *list = shownRegister();
            if (!list)
                return;
            // A card the register does not list counts as not offered, and the choice is then
            // cancelled with result 2.
            const bool found = cdMain > 0 && list->ListQ->Locate(QStringLiteral("CDMAIN"), cdMain);
            if (offered)
                *offered = found;
            if (found)
                list->SelectMIClick();
            else
                list->setModalResult(2);
        });
        // The branch not taken is not instantiated, so a card class needs only the append method
        // of its own branch.
        if constexpr (std::is_base_of_v<assets::TOsCardFormNew, Card>)
            c->obDBNavigatorAppendClick();
        else
            c->ListNVAppendClick();
    }

    // "Добавить список" with the register answering: the list narrowed by
    // its selection conditions to the cards named, then loaded (Yes).
    template <class Card>
    void addListChoosing(Card *c, const QString &cards, int *listed = nullptr)
    {
        QTimer::singleShot(0, [this, cards, listed] {
            assets::TInvListForm *list = shownRegister();
            if (!list)
                return;
            // The register keeps its last conditions with its layout.
            list->ListQ->Conditions().Clear();
            // The condition is filled in before filtering is switched on, and the rows are counted
            // after that.
            controls::TKivCondition *condition = list->ListQ->Conditions().Add();
            condition->SetFieldName(QStringLiteral("CDMAIN"));
            condition->SetKind(7); // "список содержит"
            condition->SetValue(cards);
            condition->SetIsNumeric(true);
            list->ListQ->SetFiltered(true);
            if (listed)
                *listed = list->ListQ->RecordCount();
            // The answer must be queued before the selection below asks its question.
            answerer.answer(ui::Button::Yes);
            // As the register's button runs it: a refusal is shown, and the
            // register stays open until it is closed.
            ui::guarded([list] { list->SelectMIClick(); }, list);
            // Result 0 means the register is still open after a refusal; without closing it here
            // NewListSBtnClick would keep waiting.
            if (list->ModalResult() == 0)
                list->setModalResult(2);
        });
        c->NewListSBtnClick();
    }

    QVariant card(int cdMain, const char *column)
    {
        // A column name cannot be a bound parameter, so it is put into the text, while the key is
        // bound.
        return value(QStringLiteral("select %1 from EquipRef where cdMain = :M").arg(QLatin1String(column)),
                     {{QStringLiteral("M"), cdMain}});
    }

    QString context(const char *name)
    {
        // USER_SESSION variables belong to one connection, so this sees the card's values only
        // when read over the same connection.
        return value(QStringLiteral("select rdb$get_context('USER_SESSION', '%1') from rdb$database")
                         .arg(QLatin1String(name)))
            .toString();
    }

    ui::ErrorBoxHook errorHook;
};

} // namespace assetstest
