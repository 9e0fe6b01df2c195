// The line and header calculators against the database's procedures: the
// demo rules, and a recording Calc_Visible that keeps what it was asked.
#include "platform/rtl/errors.h"
#include "tests/views/documents_fixture.h"
#include "tests/views/line_sets.h"
#include "views/docum_visible_calculator.h"
#include "views/visible_calculator.h"

#include <gtest/gtest.h>

namespace {

using views::TVisibleCalculator;
using viewstest::num;
using viewstest::put;

// Calc_Visible with the same signature, giving its inputs back and keeping
// in the session the type it was asked and how often.
const QString kRecordingCalcVisible = QStringLiteral(R"(
ALTER PROCEDURE CALC_VISIBLE (
  OPTIONS INTEGER, CDCALCTYPE INTEGER,
  DISCOUNT_IN DOUBLE PRECISION, DOCHOWMANY_IN DOUBLE PRECISION, HOWMANY_IN DOUBLE PRECISION,
  PRICE_IN DOUBLE PRECISION, PRICEBASE_IN DOUBLE PRECISION, PRICESCF_IN DOUBLE PRECISION,
  NDS_IN DOUBLE PRECISION, NDS_P_IN DOUBLE PRECISION, SUMMNDS_IN DOUBLE PRECISION,
  SUMMASCF_IN DOUBLE PRECISION, SUMMA_IN DOUBLE PRECISION, PRICERETAIL_IN DOUBLE PRECISION,
  AKC_IN DOUBLE PRECISION, SUMMAAKC_IN DOUBLE PRECISION,
  CDCLIENTSELF INTEGER, DOCDATE DATE)
RETURNS (
  DISCOUNT DOUBLE PRECISION, DOCHOWMANYVISIBLE DOUBLE PRECISION, HOWMANYVISIBLE DOUBLE PRECISION,
  PRICEVISIBLE DOUBLE PRECISION, PRICEBASEVISIBLE DOUBLE PRECISION, PRICESCFVISIBLE DOUBLE PRECISION,
  NDSVISIBLE DOUBLE PRECISION, NDS_P DOUBLE PRECISION, SUMMNDSVISIBLE DOUBLE PRECISION,
  SUMMASCFVISIBLE DOUBLE PRECISION, SUMMAVISIBLE DOUBLE PRECISION, PRICERETAILVISIBLE DOUBLE PRECISION,
  AKCVISIBLE DOUBLE PRECISION, SUMMAAKCVISIBLE DOUBLE PRECISION)
AS
DECLARE N INTEGER;
BEGIN
  N = RDB$SET_CONTEXT('USER_SESSION', 'CALCTYPE', CDCALCTYPE);
  N = RDB$SET_CONTEXT('USER_SESSION', 'CALCFIRM', CDCLIENTSELF);
  N = RDB$SET_CONTEXT('USER_SESSION', 'CALCDATE', CAST(CAST(DOCDATE AS DATE) - CAST('TODAY' AS DATE) AS INTEGER));
  /* dialect 1: integer sums are doubles, kept as integers here */
  N = RDB$SET_CONTEXT('USER_SESSION', 'CALLS',
        CAST(COALESCE(CAST(RDB$GET_CONTEXT('USER_SESSION', 'CALLS') AS DOUBLE PRECISION), 0) + 1 AS INTEGER));
  DISCOUNT = DISCOUNT_IN; DOCHOWMANYVISIBLE = DOCHOWMANY_IN; HOWMANYVISIBLE = HOWMANY_IN;
  PRICEVISIBLE = PRICE_IN; PRICEBASEVISIBLE = PRICEBASE_IN; PRICESCFVISIBLE = PRICESCF_IN;
  NDSVISIBLE = NDS_IN; NDS_P = NDS_P_IN; SUMMNDSVISIBLE = SUMMNDS_IN; SUMMASCFVISIBLE = SUMMASCF_IN;
  SUMMAVISIBLE = SUMMA_IN; PRICERETAILVISIBLE = PRICERETAIL_IN; AKCVISIBLE = AKC_IN;
  SUMMAAKCVISIBLE = SUMMAAKC_IN;
  SUSPEND;
END)");

// Fixture for the calculator tests. A test that calls record() swaps the demo Calc_Visible for the
// recording one and then checks what was asked through context() and calls(); the tests that leave
// it out check the numbers the demo rules give.
class CalculatorTest : public viewstest::DocumentsTest
{
protected:
    // The replacement returns its inputs unchanged, so after this call any value that differs from
    // what was typed was worked out by the calculator and not by the procedure. Its notes live in
    // USER_SESSION, which Firebird keeps per connection, so they can only be read on the
    // connection that ran the procedure.
    void record() { asOwner(kRecordingCalcVisible); }
    int context(const char *name)
    {
        // A context variable that was never set reads as NULL, and toInt() turns that into 0, so
        // calls() is 0 until the procedure first runs.
        return selectOne(QStringLiteral("select cast(rdb$get_context('USER_SESSION', '%1') as integer) from jobs_empty")
                             .arg(QLatin1String(name)))
            .toInt();
    }
    int calls() { return context("CALLS"); }

    // One line in units of 1 (шт), ratio 1, being edited.
    void editLine(data::MemDataSet &lines)
    {
        // The tests call this before they create the calculator, so these assignments reach no
        // handler and add nothing to calls(). The row is posted and then reopened, which leaves it
        // in edit state for the assignments that follow.
        lines.Append();
        put(lines, "cdMsh", 1);
        put(lines, "cdMshMain", 1);
        put(lines, "MshRate", 1);
        put(lines, "HowManyVisible", 2);
        put(lines, "PriceVisible", 10);
        lines.Post();
        lines.Edit();
    }
};

// Walks through the watched fields on one line and checks the type that reaches CDCALCTYPE. The
// types do not follow the field order: Options shares 3 with HowManyVisible, and the unit and
// ratio fields share 6 with PriceSCFVisible, so a new field needs its own row here.
TEST_F(CalculatorTest, EachWatchedFieldSendsItsCalcType)
{
    record();
    data::MemDataSet lines;
    viewstest::makeLines(lines);
    editLine(lines);
    TVisibleCalculator calc(lines);
    const struct
    {
        const char *field;
        QVariant value;
        int calcType;
    } cases[] = {
        {"Options", 4, 3},
        {"Discount", 5, 1},
        {"DocHowManyVisible", 3, 2},
        {"HowManyVisible", 3, 3},
        {"PriceVisible", 11, 4},
        {"PriceBaseVisible", 12, 5},
        {"PriceSCFVisible", 13, 6},
        {"NDSVisible", 1, 7},
        {"NDS_P", 20, 8},
        {"SummNDSVisible", 2, 9},
        {"SummaSCFVisible", 30, 10},
        {"SummaVisible", 33, 13},
        {"PriceRetailVisible", 15, 14},
        {"AKCVisible", 1, 11},
        {"SummaAKCVisible", 3, 12},
        {"cdMsh", 1, 6},
        {"Gradus", 40, 6},
        {"Temper", 20, 6},
        {"cdMshMain", 1, 6},
        {"MshRate", 1, 6},
        {"cdMain", 5, 6},
    };
    // The counter is compared after each assignment, so it has to rise by exactly one per row.
    // cdMsh, cdMshMain and MshRate are assigned the 1 they already hold and must still cause a
    // call.
    int expectedCalls = 0;
    for (const auto &c : cases) {
        put(lines, c.field, c.value);
        EXPECT_EQ(context("CALCTYPE"), c.calcType) << c.field;
        EXPECT_EQ(calls(), ++expectedCalls) << c.field << ": one select, write-back runs none";
    }
    EXPECT_EQ(context("CALCFIRM"), 1004);
    // The procedure stores DOCDATE minus today in days, so the check holds whatever day the test
    // runs; yesterday would give -1.
    EXPECT_EQ(context("CALCDATE"), 0) << "today";
}

// The ratio in force, X, comes from Howmany / HowManyVisible, and K is the typed ratio divided by
// X. Visible quantities are divided by K and prices multiplied by it, so the line's value is kept.
TEST_F(CalculatorTest, TypedRatioConvertsAgainstTheBaseQuantity)
{
    record();
    data::MemDataSet lines;
    viewstest::makeLines(lines);
    lines.Append();
    put(lines, "cdMsh", 2);
    put(lines, "cdMshMain", 1);
    put(lines, "Howmany", 24);
    put(lines, "HowManyVisible", 2);
    put(lines, "DocHowManyVisible", 2);
    put(lines, "PriceVisible", 120);
    put(lines, "PriceBaseVisible", 120);
    put(lines, "PriceSCFVisible", 100);
    TVisibleCalculator calc(lines);

    put(lines, "MshRate", 12); // X = 24 / 2 = 12: K = 1
    EXPECT_DOUBLE_EQ(num(lines, "HowManyVisible"), 2);
    EXPECT_DOUBLE_EQ(num(lines, "PriceVisible"), 120);
    EXPECT_DOUBLE_EQ(num(lines, "MshRate"), 12);

    // X is still 24 / 2 = 12, so K = 24 / 12: the quantity goes from 2 to 1 and the prices from
    // 120 to 240 and from 100 to 200.
    put(lines, "MshRate", 24); // K = 2
    EXPECT_DOUBLE_EQ(num(lines, "HowManyVisible"), 1);
    EXPECT_DOUBLE_EQ(num(lines, "DocHowManyVisible"), 1);
    EXPECT_DOUBLE_EQ(num(lines, "PriceVisible"), 240);
    EXPECT_DOUBLE_EQ(num(lines, "PriceBaseVisible"), 240);
    EXPECT_DOUBLE_EQ(num(lines, "PriceSCFVisible"), 200);
    EXPECT_DOUBLE_EQ(num(lines, "Howmany"), 24) << "the base quantity is the server's";
}

// Runs on the demo procedure, with the ratios taken from the database. A refused unit or ratio
// must throw before the quantity or price is touched.
TEST_F(CalculatorTest, UnitChangeTakesTheDatabaseRatioAndRefusesNone)
{
    data::MemDataSet lines;
    viewstest::makeLines(lines);
    editLine(lines);
    TVisibleCalculator calc(lines);

    // The quantity 2 becomes 2 / 12 and the price 10 becomes 120, so the sum stays 20.
    put(lines, "cdMsh", 2); // шт -> упак: 12
    EXPECT_DOUBLE_EQ(num(lines, "MshRate"), 12);
    EXPECT_DOUBLE_EQ(num(lines, "HowManyVisible"), 2.0 / 12);
    EXPECT_DOUBLE_EQ(num(lines, "PriceVisible"), 120);

    const double quantity = num(lines, "HowManyVisible");
    try {
        put(lines, "cdMsh", 3); // кг from шт: no ratio
        ADD_FAILURE() << "a ratio of 0 was taken";
    } catch (const rtl::Error &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Неверный коэффициент пересчета: 0"));
    }
    EXPECT_DOUBLE_EQ(num(lines, "HowManyVisible"), quantity) << "the line is left as it was";
    EXPECT_DOUBLE_EQ(num(lines, "PriceVisible"), 120);
    // The exception must also clear the busy state. The typed ratio of 0 that follows shows that
    // the calculator still reacts and refuses it in the same way.
    EXPECT_FALSE(calc.Busy());

    EXPECT_THROW(put(lines, "MshRate", 0), rtl::Error);
    EXPECT_DOUBLE_EQ(num(lines, "HowManyVisible"), quantity);

    // The order of the units matters: 2 to 1 gives 1/12, where the change from 1 to 2 above gave
    // 12. A result of 0 means that no ratio was found, which is the value the unit change refuses.
    EXPECT_DOUBLE_EQ(views::GetMshRatio(1, 1, 0, 0, 0), 1);
    EXPECT_DOUBLE_EQ(views::GetMshRatio(2, 1, 0, 0, 0), 1.0 / 12) << "the inverse";
    EXPECT_DOUBLE_EQ(views::GetMshRatio(4, 3, 7, 0, 0), 1000);
    EXPECT_DOUBLE_EQ(views::GetMshRatio(1, 3, 7, 0, 0), 0);
}

// The wanted fields are worked out locally: 3 * 10 = 30, and a typed sum of 45 gives the price 45
// / 3 = 15. The recording procedure is installed only so that calls() can prove it was never run.
TEST_F(CalculatorTest, WantedValuesNeedNoServer)
{
    record();
    data::MemDataSet lines;
    viewstest::makeLines(lines);
    editLine(lines);
    TVisibleCalculator calc(lines);
    put(lines, "Howmany_Want", 3);
    put(lines, "Price_Want", 10);
    EXPECT_DOUBLE_EQ(num(lines, "Summa_Want"), 30);
    put(lines, "Summa_Want", 45);
    EXPECT_DOUBLE_EQ(num(lines, "Price_Want"), 15);
    // With a quantity of 0 no price can be derived, so the typed 45 is put back to 0 and the price
    // keeps its 15.
    put(lines, "Howmany_Want", 0);
    put(lines, "Summa_Want", 45);
    EXPECT_DOUBLE_EQ(num(lines, "Summa_Want"), 0);
    EXPECT_DOUBLE_EQ(num(lines, "Price_Want"), 15);
    EXPECT_EQ(calls(), 0);
}

// The data set has just three of the fields. Fields() gives a null pointer for an absent one, so
// code that uses it must check first.
TEST_F(CalculatorTest, MissingFieldsCountAsZeroAndAreNotWritten)
{
    data::MemDataSet lines;
    viewstest::makeLines(
        lines, {QStringLiteral("HowManyVisible"), QStringLiteral("PriceVisible"), QStringLiteral("SummaVisible")});
    lines.Append();
    put(lines, "PriceVisible", 10);
    TVisibleCalculator calc(lines);
    EXPECT_EQ(calc.Fields(TVisibleCalculator::Options), nullptr);
    put(lines, "HowManyVisible", 3);
    EXPECT_DOUBLE_EQ(num(lines, "SummaVisible"), 30) << "the demo rule: quantity times price";
    put(lines, "SummaVisible", 45);
    EXPECT_DOUBLE_EQ(num(lines, "PriceVisible"), 15);
    // Unlike the wanted values, the visible sum is not reset when the quantity is 0; only the
    // price is left alone.
    put(lines, "HowManyVisible", 0);
    put(lines, "SummaVisible", 45);
    EXPECT_DOUBLE_EQ(num(lines, "SummaVisible"), 45) << "quantity 0: the sum stays as typed";
    EXPECT_DOUBLE_EQ(num(lines, "PriceVisible"), 15);
}

TEST_F(CalculatorTest, InactiveOrGoneCalculatorLeavesOnlyTheOtherHandlers)
{
    record();
    data::MemDataSet lines;
    viewstest::makeLines(lines);
    editLine(lines);
    int own = 0;
    // This handler is independent of the calculator and counts every assignment to the field, the
    // calculator's own write-back included.
    const int handler =
        lines.FieldByName(QStringLiteral("HowManyVisible"))->addChangeHandler([&own](data::Field &) { ++own; });
    {
        // The inner scope destroys the calculator while the data set lives on, so the assignment
        // after it shows whether the destructor detached its handlers.
        TVisibleCalculator calc(lines);
        calc.setActive(false);
        put(lines, "HowManyVisible", 5);
        EXPECT_EQ(own, 1);
        EXPECT_EQ(calls(), 0);
        calc.setActive(true);
        put(lines, "HowManyVisible", 6);
        EXPECT_EQ(calls(), 1);
        EXPECT_EQ(own, 3) << "the write-back assigns it once more";
    }
    put(lines, "HowManyVisible", 7);
    EXPECT_EQ(calls(), 1) << "its handler went with it";
    EXPECT_EQ(own, 4);
    // The handler holds a reference to own, which is destroyed before lines, so it is removed
    // while both still exist.
    lines.FieldByName(QStringLiteral("HowManyVisible"))->removeChangeHandler(handler);
}

// Slot 2 is the document sum and slot 3 the VAT taken out of it: 120 * 20 / 120 = 20. Renaming a
// slot moves both the watching and the writing to the new field.
TEST_F(CalculatorTest, HeaderSlotsCanBeRenamed)
{
    data::MemDataSet header;
    // Comparing with a QByteArray compares the text; two plain char pointers would compare
    // addresses.
    for (const char *n : {"Options", "SummaDocumVisible", "SummaDocum", "NDSVisible", "NDS", "NDS_P"})
        header.AddField(QLatin1String(n),
                        n == QByteArray("Options") ? data::FieldType::Integer : data::FieldType::Float,
                        data::FieldKind::Data);
    header.Open();
    header.Append();
    put(header, "NDS_P", 20);
    views::TDocumVisibleCalculator calc(header);
    put(header, "SummaDocumVisible", 120);
    EXPECT_DOUBLE_EQ(num(header, "NDSVisible"), 20);

    calc.SetFieldName(2, QStringLiteral("SummaDocum"));
    calc.SetFieldName(3, QStringLiteral("NDS"));
    // Were the old field still watched, this would write 240 * 20 / 120 = 40 as the VAT. The
    // renamed pair then gives 600 * 20 / 120 = 100.
    put(header, "SummaDocumVisible", 240);
    EXPECT_DOUBLE_EQ(num(header, "NDSVisible"), 20) << "the old field is no longer watched";
    put(header, "SummaDocum", 600);
    EXPECT_DOUBLE_EQ(num(header, "NDS"), 100);
    put(header, "NDS", 7);
    EXPECT_DOUBLE_EQ(num(header, "NDS"), 7) << "typed VAT stays";
    EXPECT_EQ(calc.FieldNames(2), QStringLiteral("SummaDocum"));
}

} // namespace
