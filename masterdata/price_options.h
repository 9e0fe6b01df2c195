#pragma once

#include "views/view.h"

#include <QString>

#include <array>
#include <memory>
#include <vector>

namespace controls {
struct TKivColumnDesc;
}

namespace masterdata {

// One price column of the price list that a column set may show, and the
// stem of its setting key in section Prices ("Price4Box" + the set's number).
struct PriceColumnKey
{
    const char *field;
    const char *keyStem;
};

// The nine columns in the order the sets list them: Price1..Price7, PriceIn,
// PriceInAverage.
[[nodiscard]] const std::array<PriceColumnKey, 9> &PriceColumnKeys();
// The setting key of column `column` (an index into PriceColumnKeys) in
// column set `set` (1..3), for example "Price4Box2".
[[nodiscard]] QString PriceBoxKey(int column, int set);
// Whether the column belongs to the set for the firm as of today; a missing
// setting (or no database) says it does.
[[nodiscard]] bool PriceColumnInSet(int firm, int column, int set);
// Shows the price columns of a grid's columns that the firm's set names, at
// their width of 45, and hides the other price columns; the rest stay.
void ApplyPriceColumnSet(std::vector<controls::TKivColumnDesc> &columns, int firm, int set);

// The small settings window of the price list: which price columns each of
// its three column sets (Ctrl+1, Ctrl+2, Ctrl+3) shows, kept per firm.
class TPriceOptions : public views::TView
{
public:
    TPriceOptions(Token token, const QString &params, int cdClientSelf);

    [[nodiscard]] int cdClientSelf() const { return m_cdClientSelf; }
    // A different firm renews an open window's caption.
    void SetcdClientSelf(int value);

    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override { return 1054; }

    // The window caption for a firm: "Настройки прайс-листа (<name>)", or
    // the bare caption when the firm has no name.
    [[nodiscard]] static QString CaptionFor(int cdClientSelf);

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;

private:
    int m_cdClientSelf = 0;
};

} // namespace masterdata
