/*
 * Checks the Variant value type: its two kinds of nothing, conversions to int and text, equality
 * across types and the exchange with QVariant. Failed conversions throw, VariantError for null and
 * ConvertError for unusable values.
 */
#include "platform/rtl/variant.h"

#include "platform/rtl/errors.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

using rtl::Variant;

TEST(VariantTest, EmptyAndNullDiffer)
{
    const Variant empty;
    const Variant null = Variant::null();
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_FALSE(empty.isNull());
    EXPECT_TRUE(null.isNull());
    EXPECT_FALSE(empty == null);
    EXPECT_TRUE(null == Variant::null());

    EXPECT_EQ(empty.toInt(), 0);
    EXPECT_EQ(empty.toString(), QString());
    // An empty variant converts to 0 or empty text, but null refuses both. varToStr is the call
    // that accepts null.
    EXPECT_THROW((void)null.toInt(), rtl::VariantError);
    EXPECT_THROW((void)null.toString(), rtl::VariantError);
    EXPECT_EQ(rtl::varToStr(null), QString());
}

TEST(VariantTest, IntegerConversions)
{
    struct Case
    {
        Variant value;
        int expected;
    };
    // Text is rounded like a number and may use a comma or a point: "12,5" goes to the even 12,
    // "13.5" to 14. True is -1.
    const Case cases[] = {
        {Variant(7), 7},       {Variant(2.5), 2}, // halves go to the even neighbour
        {Variant(3.5), 4},     {Variant(-2.5), -2},   {Variant(true), -1},   {Variant("12"), 12},
        {Variant(" 12 "), 12}, {Variant("12,5"), 12}, {Variant("13.5"), 14},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.value.toInt(), c.expected) << c.value.toString().toStdString();

    EXPECT_THROW((void)Variant("abc").toInt(), rtl::ConvertError);
    EXPECT_THROW((void)Variant(1e10).toInt(), rtl::ConvertError);
    EXPECT_THROW((void)Variant(std::nan("")).toInt(), rtl::ConvertError);
}

TEST(VariantTest, TextAndEquality)
{
    EXPECT_EQ(Variant(12.5).toString(), QStringLiteral("12,5"));
    EXPECT_EQ(Variant(false).toString(), QStringLiteral("False"));
    EXPECT_EQ(Variant::fromDateTime(36526.5).toString(), QStringLiteral("01.01.2000 12:00:00"));
    EXPECT_TRUE(Variant(5) == Variant(5.0));
    EXPECT_TRUE(Variant("5") == Variant(5));
    EXPECT_FALSE(Variant("a") == Variant("A"));
    // Empty converts to 0 yet does not equal 0.
    EXPECT_FALSE(Variant(0) == Variant());
}

TEST(VariantTest, QVariantRoundTrip)
{
    EXPECT_TRUE(Variant::fromQVariant(QVariant()).isNull());
    EXPECT_TRUE(Variant::fromQVariant(QVariant(QMetaType::fromType<int>())).isNull());
    EXPECT_EQ(Variant::fromQVariant(QVariant(42)).type(), Variant::Type::Int);
    EXPECT_EQ(Variant::fromQVariant(QVariant(QStringLiteral("x"))).toString(), QStringLiteral("x"));
    EXPECT_TRUE(Variant::null().toQVariant().isNull());
    // Empty becomes an invalid QVariant, which fromQVariant reads as null, so emptiness does not
    // survive the round trip.
    EXPECT_FALSE(Variant().toQVariant().isValid());
    const Variant dt = Variant::fromQVariant(QVariant(QDateTime(QDate(2000, 1, 1), QTime(12, 0))));
    EXPECT_EQ(dt.type(), Variant::Type::DateTime);
    EXPECT_DOUBLE_EQ(dt.toDouble(), 36526.5);
}

} // namespace
