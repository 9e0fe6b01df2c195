/*
 * Ties the goods card view to its form and to the entry point registry, and offers the goods
 * picker that other inserts call. The registered creator turns its three arguments into the "ID="
 * parameter, group and subgroup.
 */
#include "masterdata/main_card.h"

#include "masterdata/main_card_form.h"
#include "masterdata/main_list.h"
#include "platform/rtl/variant.h"
#include "views/entry_points.h"

namespace masterdata {

namespace {

TMainCard::GoodsChooser &goodsChooser()
{
    static TMainCard::GoodsChooser chooser;
    return chooser;
}

} // namespace

TMainCard::TMainCard(Token token, const QString &params, int sign, int signSub)
    : TView(token, params)
    , cdSign(sign)
    , cdSignSub(signSub)
{}

// Null when the view has no form yet or the form is of another type.
TMainCardForm *TMainCard::CardForm() const
{
    return dynamic_cast<TMainCardForm *>(Form());
}

std::unique_ptr<views::TViewForm> TMainCard::FormClass()
{
    return std::make_unique<TMainCardForm>();
}

void TMainCard::setGoodsChooser(GoodsChooser chooser)
{
    goodsChooser() = std::move(chooser);
}

// A set chooser replaces the list entirely. On the list path a key of 0 counts as no choice, and
// cdMain has then already been overwritten.
bool TMainCard::ChooseGoods(int &cdMain)
{
    if (goodsChooser())
        return goodsChooser()(cdMain);
    // The goods list of active items, run modally; its choice is in Values.
    auto list = views::TView::make<TMainList>(QStringLiteral("flListActive=1;PriceField="), 0);
    if (!list->Execute())
        return false;
    cdMain = list->Values().GetValue(QStringLiteral("cdMain")).toInt();
    return cdMain != 0;
}

void RegisterMainCard()
{
    views::TEntryPoints::instance().RegisterView(
        QStringLiteral("TMainCard.Create"), [](const QVariantList &args) -> views::ViewPtr<views::TView> {
            return views::TView::make<TMainCard>(QStringLiteral("ID=%1").arg(args.value(0).toInt()),
                                                 args.value(1).toInt(), args.value(2).toInt());
        });
}

} // namespace masterdata
