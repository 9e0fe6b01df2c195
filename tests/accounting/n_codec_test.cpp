/*
 * Checks how a posting code, one integer built as a sum of addends, turns into the choices of a
 * form and back. A code is decoded into TPostingCode, a click handler then puts the fields in
 * order after one was changed, and encoding gives the new integer. The handlers matter because
 * asset choices and ordinary ones exclude each other, so the changed field must be set before its
 * handler runs. The last test covers the fixed-width text of an account and its analytic.
 */
#include "accounting/economy_card_analytical.h"
#include "accounting/n_codec.h"

#include <gtest/gtest.h>

namespace {

using accounting::DecodePostingCode;
using accounting::EncodePostingCode;
using accounting::TPostingCode;

TEST(PostingCodeTest, StoredCodesDecodeToTheirControlsAndBack)
{
    struct Case
    {
        int n;
        TPostingCode code;
    };
    TPostingCode saleCredit;
    saleCredit.SumKind = 2;
    saleCredit.InvoiceKind = TPostingCode::Invoice::Credit;
    saleCredit.AutoInvoices = true;
    saleCredit.OffsetKind = TPostingCode::Offset::Credit;
    saleCredit.PayOnly = true;

    TPostingCode assetBoth;
    assetBoth.AssetKind = 8;
    assetBoth.AssetInvoice = true;

    TPostingCode everything;
    everything.InvoiceSCF = true;
    everything.Manufact = TPostingCode::Manufacturing::Debit;
    everything.AccountFromGoods = true;
    everything.InvoiceKind = TPostingCode::Invoice::PayStatement;
    everything.InsideFirm = 4;
    everything.OffsetKind = TPostingCode::Offset::Debit;
    everything.SumKind = 14;

    TPostingCode assetFromGoods;
    assetFromGoods.AssetKind = 6;
    assetFromGoods.AutoInvoices = true;
    assetFromGoods.AccountFromGoods = true;

    TPostingCode repaymentOnly;
    repaymentOnly.PayOnly = true;
    repaymentOnly.SumKind = 0;

    // Each pair is checked in both directions, so an addend lost by either function shows up. For
    // example, 30008 is asset kind 8 plus 30000 for its invoice box.
    const Case cases[] = {
        {110202, saleCredit},     {30008, assetBoth},   {11744514, everything},
        {300006, assetFromGoods}, {100, repaymentOnly},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DecodePostingCode(c.n), c.code) << c.n;
        EXPECT_EQ(EncodePostingCode(c.code), c.n) << c.n;
    }
}

TEST(PostingCodeTest, ChoosingAnAssetKindDropsEveryOrdinaryAddend)
{
    TPostingCode code = DecodePostingCode(110202);
    code.AssetKind = 9; // "Сумма износа"
    accounting::AssetControlClicked(code);
    // Of 110202 only the 100000 stays; 10000, 200 and the sum kind 2 go, and the asset kind 9 is
    // added.
    EXPECT_EQ(EncodePostingCode(code), 100009);
    EXPECT_FALSE(code.SumKind);
    EXPECT_EQ(code.OffsetKind, TPostingCode::Offset::None);
    EXPECT_FALSE(code.PayOnly);
    EXPECT_TRUE(code.AssetInvoiceEnabled);
}

TEST(PostingCodeTest, AnOrdinaryClickClearsTheAssetKindAndDisablesTheAssetInvoiceBox)
{
    TPostingCode code = DecodePostingCode(30008);
    code.SumKind = 1;
    accounting::CommonControlClicked(code);
    EXPECT_FALSE(code.AssetKind);
    EXPECT_FALSE(code.AssetInvoice);
    EXPECT_FALSE(code.AssetInvoiceEnabled);
    // Both parts of 30008 go, the kind 8 and the 30000 of its invoice box, so only the new sum
    // kind 1 is left.
    EXPECT_EQ(EncodePostingCode(code), 1);
}

TEST(PostingCodeTest, RemaindersThatAreNoKindSelectNothing)
{
    // The larger addends are taken off first, so 10003 is judged by its remainder 3, just like the
    // plain 3.
    for (const int n : {3, 4, 10003, 19}) {
        const TPostingCode code = DecodePostingCode(n);
        EXPECT_FALSE(code.SumKind) << n;
        EXPECT_FALSE(code.AssetKind) << n;
    }
}

TEST(PostingCodeTest, TheWriteOffBoxShowsCodeTwelveAndWritesThirteen)
{
    EXPECT_EQ(DecodePostingCode(12).SumKind, 12);
    EXPECT_TRUE(DecodePostingCode(12).WriteOffBook);
    EXPECT_EQ(DecodePostingCode(13).SumKind, 13);
    EXPECT_FALSE(DecodePostingCode(13).WriteOffBook);

    // Starts from an asset code, so the click must also drop the asset kind before 13 is written.
    TPostingCode code = DecodePostingCode(8);
    code.WriteOffBook = true;
    accounting::WriteOffBookClicked(code);
    EXPECT_FALSE(code.AssetKind);
    EXPECT_EQ(EncodePostingCode(code), 13);
}

TEST(PostingCodeTest, ANewLineShowsNoChoice)
{
    TPostingCode code = DecodePostingCode(7);
    code.Clear();
    EXPECT_EQ(code, TPostingCode());
    EXPECT_FALSE(code.SumKind);
    EXPECT_EQ(EncodePostingCode(code), 0);
}

TEST(AnalyticalTextTest, PadsBothPartsToTenOrLeavesItEmpty)
{
    struct Case
    {
        const char *account;
        const char *analytic;
        const char *text;
    };
    // Each part is padded on the left to ten characters: "10.01" gets five blanks and "10.01.02"
    // two. An empty account still takes its ten, a longer part is not cut, and a blank analytic
    // makes the whole text empty.
    const Case cases[] = {
        {"10.01", "10.01.02", "     10.01  10.01.02"},
        {"10.01", "", ""},
        {"10.01", "   ", ""},
        {"", "01", "                  01"},
        {"12345678901", "1234567890A", "123456789011234567890A"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(accounting::AnalyticalText(QString::fromUtf8(c.account), QString::fromUtf8(c.analytic)),
                  QString::fromUtf8(c.text))
            << c.account << "/" << c.analytic;
}

} // namespace
