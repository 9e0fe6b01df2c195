// The goods line of the trade cards: duplicates, units, prices, the
// business operation and the one recalculation at the end.
#include "platform/rtl/errors.h"
#include "shell/containers/variant_map.h"
#include "tests/views/documents_fixture.h"
#include "tests/views/line_sets.h"
#include "views/visible_calculator.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

using viewstest::num;
using viewstest::put;

// Drives AddGoodsLine on a real card of the test document, with in-memory tables for lines and
// header and a map for the picked goods. Tests change the map, the card or the options and then
// read the current line.
class GoodsLineTest : public viewstest::DocumentsTest
{
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        // The factory creates documents by registered code, so code 1 has to be registered before
        // CreateDocument asks for it.
        m_registration = std::make_unique<Registration>(std::initializer_list<int>{1});
        doc = views::DocumentFactory().CreateDocument(1, 0, 900);
        // The form must exist before its pointer is taken. The document owns it, and card is only
        // a borrowed pointer.
        ASSERT_TRUE(doc->CreateForm(false));
        card = doc->DocumentForm();
        viewstest::makeLines(lines);
        for (const char *n : {"cdMoney", "cdClient", "cdClientSelf", "cdClientParent", "cdClientSelfParent"})
            header.AddField(QLatin1String(n), data::FieldType::Integer, data::FieldKind::Data);
        header.AddField(QStringLiteral("MoneyRate"), data::FieldType::Float, data::FieldKind::Data);
        header.AddField(QStringLiteral("DocDate"), data::FieldType::DateTime, data::FieldKind::Data);
        header.Open();
        // The values go in by position, in the order the fields were added: currency 1, the four
        // client codes, the rate and the date.
        header.AppendRecord({1, 1030, 1010, 0, 1004, 1.0, 46357.0});
        item.SetText(QStringLiteral("cdMain=7;cdMSH=1;MSH=шт;cdSign=1;Obozn=Б-1;NDS_Prev=-1;NDS=20"));
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the borrowed pointer, the document, its registration, and last
        // the base with the database and settings.
        card = nullptr;
        doc.reset();
        m_registration.reset();
        DocumentsTest::TearDown();
    }

    // Adds the current item with defaults that suit most tests: quantity 2, duplicate check on,
    // and no unit named by the caller. The fixed 55 must come back in cdMoveParentNeed.
    void add(double price, int cdMsh = 0, bool check = true, double howMany = 2, bool invoicePrice = false)
    {
        card->AddGoodsLine(lines, header, item, price, 55, check, invoicePrice, cdMsh, howMany, 0, 0);
    }
    // AddGoodsLine leaves its line in editing, so the edit is finished first and the line is
    // counted as a stored record.
    int rows()
    {
        lines.CheckBrowseMode();
        return lines.RecordCount();
    }

    std::unique_ptr<Registration> m_registration;
    views::ViewPtr<views::TDocument> doc;
    views::TDocumentForm *card = nullptr;
    data::MemDataSet lines;
    data::MemDataSet header;
    shell::TVariantMap item;
};

// Traces where each value comes from: the goods map, the header, the arguments, or the card for
// the business operation. The code cdSign is translated on the way: 1 becomes 2 in cdSignMove, and
// 3 becomes 0.
TEST_F(GoodsLineTest, NewLineTakesTheItemTheHeaderAndNoOperation)
{
    add(10);
    EXPECT_TRUE(lines.isEditing()) << "left for the user to go on typing";
    EXPECT_EQ(lines.FieldByName(QStringLiteral("cdMain"))->AsInteger(), 7);
    EXPECT_EQ(lines.FieldByName(QStringLiteral("cdSignMove"))->AsInteger(), 2) << "cdSign 1";
    EXPECT_EQ(lines.FieldByName(QStringLiteral("MSH"))->AsString(), QStringLiteral("шт"));
    EXPECT_EQ(lines.FieldByName(QStringLiteral("Obozn"))->AsString(), QStringLiteral("Б-1"));
    EXPECT_EQ(lines.FieldByName(QStringLiteral("cdMoveParentNeed"))->AsInteger(), 55);
    EXPECT_EQ(lines.FieldByName(QStringLiteral("cdMoney"))->AsInteger(), 1);
    EXPECT_DOUBLE_EQ(num(lines, "NDS_P"), 20);
    EXPECT_DOUBLE_EQ(num(lines, "MshRate"), 1);
    EXPECT_DOUBLE_EQ(num(lines, "HowManyVisible"), 2);
    EXPECT_DOUBLE_EQ(num(lines, "PriceVisible"), 10);
    EXPECT_DOUBLE_EQ(num(lines, "PriceBaseVisible"), 10);
    EXPECT_EQ(lines.FieldByName(QStringLiteral("cdEconomy"))->AsInteger(), 0);
    EXPECT_EQ(lines.FieldByName(QStringLiteral("Economy"))->AsString(), QStringLiteral("Нет"));

    item.SetValue(QStringLiteral("cdSign"), 3);
    // Another item code, so that the duplicate check, which is on by default, raises no question
    // here.
    item.SetValue(QStringLiteral("cdMain"), 8);
    // The operation set on the card replaces the 0 and "Нет" that the first line got.
    card->cdEconomy = 12;
    card->Economy = QStringLiteral("Поступление товара");
    add(10);
    EXPECT_EQ(lines.FieldByName(QStringLiteral("cdSignMove"))->AsInteger(), 0);
    EXPECT_EQ(lines.FieldByName(QStringLiteral("cdEconomy"))->AsInteger(), 12);
    EXPECT_EQ(lines.FieldByName(QStringLiteral("Economy"))->AsString(), QStringLiteral("Поступление товара"));
    EXPECT_EQ(rows(), 2);
}

// Answers are queued before the call that asks. No merges into the existing line, Cancel leaves
// everything alone, and Yes adds a line.
TEST_F(GoodsLineTest, TheSameItemTwiceAsksWhatToDo)
{
    add(10);
    answerer.answer(ui::Button::No);
    // Merging adds the quantities, 2 + 3 = 5, but the price is replaced by the new 12, not
    // averaged.
    add(12, 0, true, 3);
    EXPECT_EQ(answerer.messageTexts(), QStringList{QStringLiteral("Новая запись?")});
    EXPECT_EQ(rows(), 1);
    EXPECT_DOUBLE_EQ(num(lines, "HowManyVisible"), 5) << "the quantity added to the first line";
    EXPECT_DOUBLE_EQ(num(lines, "PriceVisible"), 12);

    answerer.answer(ui::Button::Cancel);
    add(10);
    EXPECT_EQ(rows(), 1) << "Cancel does nothing";

    answerer.answer(ui::Button::Yes);
    add(10);
    EXPECT_EQ(rows(), 2);

    add(10, 0, false);
    EXPECT_EQ(rows(), 3) << "no check, no question";
    // The three questions so far are those answered No, Cancel and Yes.
    EXPECT_EQ(answerer.messages().size(), 3u);

    // Set for firm 1010, the one the test works in. It suppresses the question even though the
    // check is requested.
    setOption(1010, QStringLiteral("General"), QStringLiteral("DEFINE"), QStringLiteral("DUBL_IN_NACL"));
    add(10);
    EXPECT_EQ(rows(), 4);
    EXPECT_EQ(answerer.messages().size(), 3u) << "with DUBL_IN_NACL every choice is a line of its own";
}

TEST_F(GoodsLineTest, AnotherUnitConvertsThePriceOnceAndAZeroRatioIsRefused)
{
    lines.Close();
    card->LineCalculator = std::make_unique<views::TVisibleCalculator>(lines);
    lines.Open();
    int recalcs = 0;
    // The sum depends on quantity, price and unit, so counting its changes shows whether setting
    // those fields one by one triggered extra recalculations.
    lines.FieldByName(QStringLiteral("SummaVisible"))->addChangeHandler([&](data::Field &) { ++recalcs; });

    // The price of 10 is for one шт and unit 2 holds 12 of them, so the line's price is 120 and
    // its sum 2 * 120 = 240.
    add(10, 2);
    EXPECT_DOUBLE_EQ(num(lines, "MshRate"), 12);
    EXPECT_DOUBLE_EQ(num(lines, "PriceVisible"), 120);
    EXPECT_DOUBLE_EQ(num(lines, "PriceBaseVisible"), 120);
    EXPECT_EQ(lines.FieldByName(QStringLiteral("MSH"))->AsString(), QStringLiteral("упаковка"));
    EXPECT_EQ(lines.FieldByName(QStringLiteral("cdMSHMAIN"))->AsInteger(), 1);
    EXPECT_EQ(recalcs, 1) << "one recalculation, at the end";
    EXPECT_DOUBLE_EQ(num(lines, "SummaVisible"), 240) << "the price's recalculation (field 5)";
    EXPECT_TRUE(card->LineCalculator->Active()) << "restored";

    try {
        // Unit 3 has no ratio to the goods' unit. The call must throw, drop the half-filled line
        // and switch the calculator back on, while the first line stays.
        add(10, 3);
        ADD_FAILURE() << "no ratio from шт to кг";
    } catch (const rtl::Error &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Неверный коэффициент пересчета: 0"));
    }
    EXPECT_FALSE(lines.isEditing()) << "the new line is cancelled";
    EXPECT_EQ(lines.RecordCount(), 1);
    EXPECT_TRUE(card->LineCalculator->Active()) << "restored on failure too";
    // The calculator works on lines, so it is dropped as soon as the test is done with it.
    card->LineCalculator.reset();
}

// A pick that names no unit (a price list row, a reference choice) is in
// the goods' own unit at ratio 1, and a later change of a unit-watched
// field on such a line converts nothing and refuses nothing.
TEST_F(GoodsLineTest, APickWithoutAUnitTakesTheGoodsOwnUnitAtRatioOne)
{
    lines.Close();
    card->LineCalculator = std::make_unique<views::TVisibleCalculator>(lines);
    lines.Open();
    // Clearing removes the cdMSH and MSH entries from SetUp; otherwise the pick would still name a
    // unit.
    item.Clear();
    item.SetText(QStringLiteral("cdMain=10011;cdSign=10;Obozn=Сахар-песок;NDS_Prev=-1;NDS=20"));
    add(10);
    ASSERT_TRUE(lines.isEditing());
    // The unit is looked up from goods 10011 in the demo database, as neither the map nor the call
    // names one. Line unit and main unit are equal, which gives the ratio 1 and leaves the price
    // at 10.
    EXPECT_EQ(lines.FieldByName(QStringLiteral("cdMSH"))->AsInteger(), 166);
    EXPECT_EQ(lines.FieldByName(QStringLiteral("cdMSHMAIN"))->AsInteger(), 166);
    EXPECT_EQ(lines.FieldByName(QStringLiteral("MSH"))->AsString(), QStringLiteral("кг"));
    EXPECT_DOUBLE_EQ(num(lines, "MshRate"), 1);
    EXPECT_DOUBLE_EQ(num(lines, "PriceVisible"), 10);

    // A line written without any unit: the calculator takes the goods' own.
    put(lines, "cdMSH", 0);
    put(lines, "cdMSHMAIN", 0);
    // Gradus is a watched field, so changing it starts the calculator while both unit codes are 0.
    // It fills in unit 166 again and must leave the quantity of 2 and the price of 10 as they
    // were.
    EXPECT_NO_THROW(put(lines, "Gradus", 40));
    EXPECT_EQ(lines.FieldByName(QStringLiteral("cdMSH"))->AsInteger(), 166);
    EXPECT_DOUBLE_EQ(num(lines, "MshRate"), 1);
    EXPECT_DOUBLE_EQ(num(lines, "HowManyVisible"), 2);
    EXPECT_DOUBLE_EQ(num(lines, "PriceVisible"), 10);
    card->LineCalculator.reset();
}

} // namespace
