#pragma once

#include "views/view.h"

#include <QString>

#include <functional>
#include <memory>

namespace views {
class TViewForm;
}

namespace masterdata {

class TMainCardForm;

// The goods card: one nomenclature item with its prices, composition by
// versions, co-write-offs, parameters, loss norms, unit coefficients,
// planning parameters and descriptions, all saved in one transaction.
// "ID=" the item's key; -1 makes a new item in group cdSign, subgroup
// cdSignSub.
class TMainCard : public views::TView
{
public:
    TMainCard(Token token, const QString &params, int cdSign = 0, int cdSignSub = 0);

    [[nodiscard]] QString ViewName() const override { return QStringLiteral("Карточка: Карточка номенклатуры"); }
    [[nodiscard]] int HelpContext() const override { return 1009; }

    [[nodiscard]] TMainCardForm *CardForm() const;
    void SetMainKey(int key) { setID(key); }

    int cdSign = 0;
    int cdSignSub = 0;

    // The goods picker of the composition, co-write-off and loss-norm
    // inserts: true and the chosen key on OK. The goods list by default;
    // tests put their own.
    using GoodsChooser = std::function<bool(int &cdMain)>;
    static void setGoodsChooser(GoodsChooser chooser);
    [[nodiscard]] static bool ChooseGoods(int &cdMain);

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

// "TMainCard.Create" (cdMain, cdSign, cdSignSub).
void RegisterMainCard();

} // namespace masterdata
