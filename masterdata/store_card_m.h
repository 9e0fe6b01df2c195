#pragma once

#include "views/store_card_params.h"
#include "views/view_list.h"

#include <QDate>
#include <QString>

#include <memory>
#include <optional>

namespace masterdata {

class TStoreCardMForm;

// The modes of the card ("Режим"): what the movement procedure shows.
struct StoreCardMode
{
    const char *radioItem;
    const char *menuItem;
    int ShowInOnly;
    int cdSignStateIn;
};
inline constexpr int kStoreCardModeCount = 8;
[[nodiscard]] const StoreCardMode &StoreCardModeAt(int mode);

// The mode a card opens in for the grid column the user came from: the
// quantities of a state their mode, "MCARD" (reports) the stock card, any
// other column the incoming lines.
[[nodiscard]] int StoreCardModeOf(const QString &FieldKind);

// A date text of the card's record: the short date format, else
// dd.mm.yyyy (a report's date); empty for anything else.
[[nodiscard]] std::optional<QDate> StoreCardDate(const QString &text);

// "Окно: Складская карточка материала": the movements of one goods item of
// a firm, its departments or a department group over a period, with the
// running rest and the current rests; run for a choice it returns one
// incoming batch. Made from a TStoreCardParams, which it copies.
class TStoreCardM : public views::TViewList
{
public:
    TStoreCardM(Token token, const QString &params, const views::TStoreCardParams &Params);

    [[nodiscard]] QString ViewName() const override { return QStringLiteral("Окно: Складская карточка материала"); }
    [[nodiscard]] int HelpContext() const override { return 1008; }
    // cdMoveInSel, RestInSel, DocDateSel, ExtendedAttrSel, AddPrmSel,
    // PriceSel, PriceSCFSel and PriceRetailSel of the current row, or of
    // the record's last choice when the list is empty.
    void StoreSelection() override;

    [[nodiscard]] views::TStoreCardParams &CardParams() { return m_params; }
    [[nodiscard]] const views::TStoreCardParams &CardParams() const { return m_params; }
    // 0 … 7, see StoreCardModeAt.
    int State = 1;
    // 0 "Учетная", 1 "С документа", 2 "Входная".
    int PriceType = 0;
    // "Любой": every date.
    bool AllPeriod = false;

    [[nodiscard]] TStoreCardMForm *CardForm() const;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;

private:
    views::TStoreCardParams m_params;
};

// The stock card's entry "TStoreCardM.Create" (one TStoreCardParams) and
// the call "ShowMaterialCardFromReport" (cdMain, Obozn, cdClientSelf,
// FromDate, ToDate, cdMsh, Msh, FieldKind) that the reports' drill-downs
// reach: the firm through GET_FIRMSTORE, the item's own unit when none is
// given, the card shown modeless.
void RegisterStoreCard();
void ShowMaterialCardFromReport(int cdMain, const QString &Obozn, int cdClientSelf, const QString &FromDate,
                                const QString &ToDate, int cdMsh, const QString &Msh, const QString &FieldKind);

} // namespace masterdata
