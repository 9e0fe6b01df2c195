#pragma once

#include "assets/asset_card_view.h"

namespace assets {

class TInvCardForm;

// The inventory card of one asset (cdMain; -1 or a key without a row starts
// a new one) of one kind (0 fixed, 1 intangible, 2 low-value): identity,
// depreciation parameters, make-up, precious materials, repairs, pledges,
// liquidation, the monthly history and the postings, with the asset
// operations on its pages. A caller reads "AmortDependent" among the values
// to learn whether a change touches depreciation.
class TInvCard : public TAssetCardView
{
public:
    TInvCard(Token token, const QString &params, int Kind);

    [[nodiscard]] int cdMain() const { return ID(); }
    [[nodiscard]] int cdSignInv() const { return m_cdSignInv; }
    // The first save of a new card draws its key.
    void SetKey(int cdMain) { setID(cdMain); }

    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override { return 1580; }
    void StoreSelection() override;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;

private:
    int m_cdSignInv = 0;
};

// TInvCard.Create(cdMain, kind) and TInvCard.CreateByMain(cdMain), the card
// of a stored asset by its own kind. throws data::Error
[[nodiscard]] views::ViewPtr<TInvCard> CreateInvCard(int cdMain, int cdSignInv);
[[nodiscard]] views::ViewPtr<TInvCard> CreateInvCardByMain(int cdMain);

// The required-field check of a card row (GENERAL/CHECKINVCARD): the
// messages in their order, empty when nothing is missing.
struct InvCardFields
{
    int cdClient = 0;
    int cdClientMaf = 0;
    QString Named;
    int cdEconomy = 0;
    int cdEquipKind = 0;
    int UsefullTimeInMonths = 0;
    double CostBalans = 0;
    QString CodeOKOF;
    QString cdBlnAcc;
    QString MobSign;
    QString MobGroup;
};
[[nodiscard]] QStringList MissingInvCardFields(const InvCardFields &Card, int Kind);

// Registers the views "TInvCard.Create" and "TInvCard.CreateByMain".
void RegisterInvCard();

} // namespace assets
