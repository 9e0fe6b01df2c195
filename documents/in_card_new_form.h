#pragma once

#include "documents/trade_card_form.h"

#include <QVariantMap>

#include <functional>

class QAction;

namespace shell {
class TVariantMap;
}

namespace documents {

// The incoming invoice card: the header of Get_Docum with the delivery row,
// the lines of Get_OutCard_MoveList, the defaults of a new document, the
// lock item "Редактируемый" and the calculation switches of the "Состояние"
// menu (bits 1, 128, 256 and 1024 of OPTIONS, copied into every line), new
// lines from the goods and price lists reached through the entry points
// "TMainList.Choose" and "TPriceList.Choose".
class TInCardNewForm : public TTradeCardForm
{
    Q_OBJECT

public:
    explicit TInCardNewForm(QWidget *parent = nullptr);
    ~TInCardNewForm() override;

    [[nodiscard]] QString KindCaption() const override;
    void Init(bool SelectMode, bool &Cancel) override;

    // The switches' menu items follow the header.
    void RefreshStateMenus();
    // Toggles one of the bits 1, 128, 256 or 1024 in the header and lines.
    void ToggleOption(int Bit);
    void UpdateAbleMIClick();
    // Adds the goods item of a choice (its row's values) as a priced line.
    void AddChosenItem(shell::TVariantMap &Values, int cdMoveParent);

    QAction *UpdateAbleMI = nullptr;
    QAction *flSummaBookNDSMI = nullptr;
    QAction *flCalcWONDSMI = nullptr;
    QAction *flNDSIncludeMI = nullptr;
    QAction *CalcVisibleMnu = nullptr;
    // The default goods group (setting General/SignDef).
    int SignDef = 0;

protected:
    void NewLine() override;
    void NewLineFromPriceList() override;
    void CardQAfterInsert() override;
    void CardQAfterOpen() override;
    void ListQAfterOpen() override;
    void ListQAfterInsert() override;
    void DSDataChange(data::DataSource *Source) override;

private:
    [[nodiscard]] int Kind() const;
    [[nodiscard]] QString HeaderDateText() const;
    [[nodiscard]] double PreviousVat() const;
    // Saves the header, asks Choose for an item (empty: none chosen) and
    // adds it as a line.
    void AddChosen(const std::function<QVariantMap()> &Choose);
    // The goods list's parameter text for this header.
    [[nodiscard]] QString GoodsListParams(const QString &PriceField);
};

} // namespace documents
