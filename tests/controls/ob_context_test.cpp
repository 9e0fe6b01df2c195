/*
 * Checks how a TobContext answers GetValue for a name: first from an item, an expression worked
 * out on the current record of its data set, then from the directly set values when the item
 * yields nothing. The fixture supplies one open record and a helper that adds items bound to it.
 * Further tests cover the naming rule of the item list, the copying of context values into fields,
 * and storing items as text and binding them to a data set again.
 */
#include "controls/ob_context.h"

#include "platform/data/field.h"
#include "platform/data/mem_data_set.h"
#include "platform/rtl/errors.h"

#include <gtest/gtest.h>

namespace {

using controls::TobContext;

// One goods line: price, quantity, a code that may be null.
class ContextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // StoredItemsFindTheirOwnersDataSetAgain needs this name: items are stored with the object
        // name of their data set, not a pointer.
        lines.setObjectName(QStringLiteral("LinesQ"));
        lines.AddField(QStringLiteral("PRICE"), data::FieldType::Float, data::FieldKind::Data);
        lines.AddField(QStringLiteral("QTY"), data::FieldType::Integer, data::FieldKind::Data);
        lines.AddField(QStringLiteral("CODE"), data::FieldType::Integer, data::FieldKind::Data);
        lines.AddField(QStringLiteral("NAME"), data::FieldType::String, data::FieldKind::Data, 40);
        lines.Open();
        lines.AppendRecord({2.5, 4, 5, QStringLiteral("Гвозди")});
    }
    controls::TobContextItem &item(const QString &name, const QString &expression)
    {
        controls::TobContextItem &added = context.Items().Add(name);
        added.SetDataSet(&lines);
        added.SetExpression(expression);
        return added;
    }

    // Declared before the context, so it is destroyed after it and outlives the items that refer
    // to it.
    data::MemDataSet lines;
    TobContext context;
};

TEST_F(ContextTest, ItemsComeBeforeDirectValuesAndEmptyItemsFallBack)
{
    item(QStringLiteral("Amount"), QStringLiteral("PRICE*QTY"));
    EXPECT_DOUBLE_EQ(context.GetValue(QStringLiteral("AMOUNT")).toDouble(), 10.0);

    item(QStringLiteral("Code"), QStringLiteral("CODE"));
    context.Values().SetValue(QStringLiteral("Code"), 3);
    EXPECT_EQ(context.GetValue(QStringLiteral("code")).toInt(), 5) << "the item wins over the direct value";

    lines.Edit();
    lines.FieldByName(QStringLiteral("CODE"))->Clear();
    EXPECT_EQ(context.GetValue(QStringLiteral("Code")).toInt(), 3) << "a null item falls back";

    context.Values().SetValue(QStringLiteral("Direct"), QStringLiteral("только так"));
    EXPECT_EQ(context.GetValue(QStringLiteral("Direct")).toString(), QStringLiteral("только так"));
    EXPECT_TRUE(context.GetValue(QStringLiteral("Nothing")).isEmpty());
}

TEST_F(ContextTest, ItemsOnlySeeFieldsOfAnOpenDataSetAtARecord)
{
    item(QStringLiteral("Missing"), QStringLiteral("NOSUCH"));
    context.Values().SetValue(QStringLiteral("Missing"), 7);
    EXPECT_EQ(context.GetValue(QStringLiteral("Missing")).toInt(), 7) << "a missing field gives no value";

    item(QStringLiteral("Qty"), QStringLiteral("QTY"));
    // The fallback 1 differs from the record's quantity of 4, so getting 1 proves that the item
    // gave nothing.
    context.Values().SetValue(QStringLiteral("Qty"), 1);
    lines.EmptyDataSet();
    EXPECT_EQ(context.GetValue(QStringLiteral("Qty")).toInt(), 1) << "no record";
    lines.Close();
    EXPECT_EQ(context.GetValue(QStringLiteral("Qty")).toInt(), 1) << "a closed data set";
}

TEST_F(ContextTest, NamesAreUniqueAndFoundInAnyLetterCase)
{
    context.Items().Add(QStringLiteral("Price"));
    EXPECT_NE(context.Items().Find(QStringLiteral("price")), nullptr);
    EXPECT_EQ(context.Items().GetName(0), QStringLiteral("PRICE"));
    EXPECT_EQ(context.Items().Find(QStringLiteral("cost")), nullptr);
    try {
        context.Items().Add(QStringLiteral("pRiCe"));
        ADD_FAILURE() << "a second item of one name";
    } catch (const rtl::Error &error) {
        EXPECT_STREQ(error.what(), "Попытка дублирования в TobContextItems.Add");
    }
    EXPECT_EQ(context.Items().Count(), 1);
}

TEST_F(ContextTest, FieldListWritesValuesOrTheNameAndSkipsMissingFields)
{
    context.Values().SetValue(QStringLiteral("Kind"), 42);
    // The right side is looked up in the context: Kind gives 42, while "Без вида" is no name there
    // and is written as it stands. Blanks around the equals sign and the letter case of the field
    // name make no difference.
    context.SetFieldList(
        {QStringLiteral("CODE = Kind"), QStringLiteral("name=Без вида"), QStringLiteral("NOSUCH=Kind")});
    lines.Edit();
    controls::ApplyContextToFields(lines, context);
    EXPECT_EQ(lines.FieldByName(QStringLiteral("CODE"))->AsInteger(), 42);
    EXPECT_EQ(lines.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Без вида"));
}

TEST_F(ContextTest, StoredItemsFindTheirOwnersDataSetAgain)
{
    QObject owner;
    auto *stored = new TobContext(&owner);
    // The stored texts name the data set only, so it has to be among the owner's children for the
    // second context to find it again in Loaded.
    lines.setParent(&owner);
    controls::TobContextItem &amount = stored->Items().Add(QStringLiteral("Amount"));
    amount.SetDataSet(&lines);
    amount.SetExpression(QStringLiteral("PRICE*QTY"));
    const QStringList texts = stored->Items().WriteItems();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("AMOUNT"), QStringLiteral("LinesQ"), QStringLiteral("PRICE*QTY")}));

    auto *read = new TobContext(&owner);
    read->Items().ReadItems(texts);
    read->Loaded();
    EXPECT_DOUBLE_EQ(read->GetValue(QStringLiteral("Amount")).toDouble(), 10.0);
    // The owner deletes its children when it goes out of scope, and lines is a fixture member, not
    // a heap object, so it must leave the owner first.
    lines.setParent(nullptr);
}

} // namespace
