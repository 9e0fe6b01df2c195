/*
 * Packs the sum controls of a posting template line into one integer and unpacks it by subtracting
 * addends from the largest down. Both directions use the same constants, while the thousands and
 * hundreds are written out in each, so a change to one direction has to be made in the other. The
 * click functions work on the same struct before it is encoded and settle conflicts, such as an
 * ordinary choice standing beside an asset kind.
 */
#include "accounting/n_codec.h"

#include <algorithm>
#include <iterator>

namespace accounting {

namespace {

constexpr int kInvoiceSCF = 10000000;
constexpr int kManufactDebit = 1500000;
constexpr int kManufactCredit = 1000000;
constexpr int kAccountFromGoods = 200000;
constexpr int kAutoInvoices = 100000;
constexpr int kPayStatementDebit = 40000;
constexpr int kAssetInvoice = 30000;
constexpr int kInvoiceDebit = 20000;
constexpr int kInvoiceCredit = 10000;

// Takes the part off when the code holds it.
bool take(int &c, int part)
{
    // A negative code fails this test for every part, so decoding one switches nothing on.
    if (c < part)
        return false;
    c -= part;
    return true;
}

} // namespace

void TPostingCode::Clear()
{
    *this = TPostingCode();
}

bool IsSumKind(int kind)
{
    return std::find(std::begin(kSumKinds), std::end(kSumKinds), kind) != std::end(kSumKinds);
}

bool IsAssetKind(int kind)
{
    return std::find(std::begin(kAssetKinds), std::end(kAssetKinds), kind) != std::end(kAssetKinds);
}

int EncodePostingCode(const TPostingCode &code)
{
    int n = 0;
    if (code.AssetKind) {
        n = *code.AssetKind;
    } else {
        if (code.InvoiceSCF)
            n += kInvoiceSCF;
        if (code.Manufact == TPostingCode::Manufacturing::Debit)
            n += kManufactDebit;
        else if (code.Manufact == TPostingCode::Manufacturing::Credit)
            n += kManufactCredit;
        switch (code.InvoiceKind) {
        case TPostingCode::Invoice::PayStatement:
            n += kPayStatementDebit;
            break;
        case TPostingCode::Invoice::Debit:
            n += kInvoiceDebit;
            break;
        case TPostingCode::Invoice::Credit:
            n += kInvoiceCredit;
            break;
        case TPostingCode::Invoice::None:
            break;
        }
        // A value outside 1 to 4 adds nothing; 5 would give 5000, which decoding splits into 4000
        // and 1000.
        if (code.InsideFirm >= 1 && code.InsideFirm <= 4)
            n += code.InsideFirm * 1000;
        switch (code.OffsetKind) {
        case TPostingCode::Offset::Debit:
            // PayOnly selects a different addend instead of adding its own 100, because a credit
            // offset of 400 plus 100 would read back as the debit 500.
            n += code.PayOnly ? 300 : 500;
            break;
        case TPostingCode::Offset::Credit:
            n += code.PayOnly ? 200 : 400;
            break;
        case TPostingCode::Offset::None:
            if (code.PayOnly)
                n += 100;
            break;
        }
        // No kind and kind 0 add the same nothing, so a cleared struct encodes to 0 and decodes
        // with SumKind 0.
        if (code.SumKind)
            n += *code.SumKind;
    }
    if (code.AssetInvoice)
        n += kAssetInvoice;
    if (code.AutoInvoices)
        n += kAutoInvoices;
    if (code.AccountFromGoods)
        n += kAccountFromGoods;
    return n;
}

// For example 11523502 loses 10000000, 1500000, 20000, 3000 and 500 in turn, and the remaining 2
// is the sum kind.
TPostingCode DecodePostingCode(int N)
{
    TPostingCode code;
    int c = N;
    code.InvoiceSCF = take(c, kInvoiceSCF);
    // The larger part goes first: tested the other way round, 1500000 would become a credit with
    // 500000 left over.
    if (take(c, kManufactDebit))
        code.Manufact = TPostingCode::Manufacturing::Debit;
    else if (take(c, kManufactCredit))
        code.Manufact = TPostingCode::Manufacturing::Credit;
    code.AccountFromGoods = take(c, kAccountFromGoods);
    code.AutoInvoices = take(c, kAutoInvoices);
    if (take(c, kPayStatementDebit))
        code.InvoiceKind = TPostingCode::Invoice::PayStatement;
    // This has to stand between 40000 and 20000, or 30000 would be split into a debit and a credit
    // invoice.
    code.AssetInvoice = take(c, kAssetInvoice);
    if (take(c, kInvoiceDebit))
        code.InvoiceKind = TPostingCode::Invoice::Debit;
    if (take(c, kInvoiceCredit))
        code.InvoiceKind = TPostingCode::Invoice::Credit;
    for (int inside = 4; inside >= 1; --inside)
        if (take(c, inside * 1000))
            code.InsideFirm = inside;
    if (take(c, 500))
        code.OffsetKind = TPostingCode::Offset::Debit;
    if (take(c, 400))
        code.OffsetKind = TPostingCode::Offset::Credit;
    if (take(c, 300)) {
        code.OffsetKind = TPostingCode::Offset::Debit;
        code.PayOnly = true;
    }
    if (take(c, 200)) {
        code.OffsetKind = TPostingCode::Offset::Credit;
        code.PayOnly = true;
    }
    if (take(c, 100))
        code.PayOnly = true;
    // The two kind lists share no value, so the order of these tests does not matter.
    if (IsSumKind(c)) {
        code.SumKind = c;
        code.WriteOffBook = c == 12;
    } else if (IsAssetKind(c)) {
        code.AssetKind = c;
    }
    return code;
}

void CommonControlClicked(TPostingCode &code)
{
    // SumKind is tested for presence, so kind 0 counts as a choice too.
    const bool ordinaryChoice = code.SumKind || code.InvoiceKind != TPostingCode::Invoice::None
                                || code.OffsetKind != TPostingCode::Offset::None
                                || code.Manufact != TPostingCode::Manufacturing::None || code.InsideFirm != 0;
    if (ordinaryChoice)
        code.AssetKind.reset();
    // Left on beside a debit invoice, the box would give 20000 + 30000 = 50000, which decoding
    // takes apart as 40000 and 10000.
    code.AssetInvoice = false;
    code.AssetInvoiceEnabled = false;
}

void AssetControlClicked(TPostingCode &code)
{
    if (!code.AssetKind)
        return;
    code.AssetInvoiceEnabled = true;
    code.SumKind.reset();
    code.InsideFirm = 0;
    code.OffsetKind = TPostingCode::Offset::None;
    code.InvoiceKind = TPostingCode::Invoice::None;
    code.PayOnly = false;
    code.WriteOffBook = false;
}

void WriteOffBookClicked(TPostingCode &code)
{
    if (!code.WriteOffBook)
        return;
    code.AssetKind.reset();
    code.SumKind = 13;
}

} // namespace accounting
