#pragma once

#include <optional>

namespace accounting {

// What the sum controls of a template line say, in the terms of the posting
// sum code N that the database reads: a set of switches and the sum kind,
// packed as decimal addends (10000000, 1500000 ... 100, then the kind). The
// template card shows it as radio groups and check boxes; this struct is
// those controls without the widgets, so that the encoding, the decoding and
// the exclusions between the controls are one rule in one place.
struct TPostingCode
{
    enum class Manufacturing { None, Debit, Credit };         // 1500000, 1000000
    enum class Invoice { None, Debit, Credit, PayStatement }; // 20000, 10000, 40000
    enum class Offset { None, Debit, Credit };                // 500/300, 400/200

    bool InvoiceSCF = false; // "Проводка сч-фактуры прих. ср.", 10000000
    Manufacturing Manufact = Manufacturing::None;
    bool AccountFromGoods = false; // "Счет из номенклатуры", 200000
    bool AutoInvoices = false;     // "Авто для накладных", 100000
    Invoice InvoiceKind = Invoice::None;
    bool AssetInvoice = false; // "Дебет и Кредит по накладной для ОС", 30000
    bool AssetInvoiceEnabled = true;
    int InsideFirm = 0; // 1..4: 1000..4000, 0 no choice
    Offset OffsetKind = Offset::None;
    bool PayOnly = false;         // PayCB: only on repayment
    std::optional<int> SumKind;   // 0, 1, 2, 5, 12, 13, 14
    std::optional<int> AssetKind; // 6..11, 15..18
    bool WriteOffBook = false;    // "Сумма при списании (м/л)=Учетная"

    bool operator==(const TPostingCode &) const = default;

    // Every choice cleared, nothing checked: a new line's look.
    void Clear();
};

// The sum kinds of "Сумма проводки" and of "Сумма проводки для ОС", in the
// order their radio buttons stand.
inline constexpr int kSumKinds[] = {0, 1, 2, 5, 12, 13, 14};
inline constexpr int kAssetKinds[] = {6, 10, 7, 8, 9, 11, 15, 16, 17, 18};

[[nodiscard]] bool IsSumKind(int kind);
[[nodiscard]] bool IsAssetKind(int kind);

// The code of the controls: an asset kind replaces every other addend but
// the three check boxes 30000, 100000 and 200000.
[[nodiscard]] int EncodePostingCode(const TPostingCode &code);
// The controls of a code; a remainder that is no kind selects none.
[[nodiscard]] TPostingCode DecodePostingCode(int N);

// The exclusions between the controls, run by the click handlers before
// they encode. A click of the ordinary sum controls: a choice in one of
// their radio groups clears the asset kind; the asset-invoice box goes off
// and is disabled.
void CommonControlClicked(TPostingCode &code);
// A click of the asset kinds or the asset-invoice box: with an asset kind
// the box is enabled and the ordinary choices are cleared.
void AssetControlClicked(TPostingCode &code);
// "Сумма при списании (м/л)=Учетная" checked: the asset kind goes and the
// sum kind becomes 13, the code stored codes have always given this box.
void WriteOffBookClicked(TPostingCode &code);

} // namespace accounting
