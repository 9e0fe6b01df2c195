/*
 * Checks the cross-table builder from its XML description to the printed pages. CrossModule loads
 * a small module and finds the builder in it; a test then points the column groups at QuerySource
 * objects and calls BuildTable or ShowReport. The build turns the records into row keys, columns
 * and cells, which are compared directly, through the names a report would ask for, or as printed
 * text. The groups hold plain pointers to the sources, so a source must stay alive while the
 * builder uses it.
 */
#include "platform/report/cross_print.h"

#include "platform/report/error.h"
#include "platform/report/memory_source.h"
#include "platform/report/module.h"
#include "platform/report/report.h"
#include "platform/report/user_data_set.h"
#include "platform/report/value.h"
#include "report_fixture.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <memory>
#include <stdexcept>

using namespace report;

namespace {

// Both are at midnight and show as a bare date, such as 05.03.2024. The row order expected below
// relies on d1 being the earlier.
const QDateTime d1(QDate(2024, 3, 5), QTime(0, 0));
const QDateTime d2(QDate(2024, 3, 6), QTime(0, 0));

// A data set that must be opened before it is read, as a module's query is,
// and counts how often it was opened.
class QuerySource final : public BandSource
{
public:
    QuerySource(QStringList fields, QList<QVariantList> rows)
        : m_rows(std::move(fields), std::move(rows))
    {}
    // The evaluator is not needed here. The count shows whether a set shared by several groups is
    // opened more than once.
    void open(const Evaluator &) override
    {
        ++opened;
        m_open = true;
    }
    void first() override
    {
        // A builder that forgot to open the set gets an error here instead of an empty table.
        if (!m_open)
            throw Error(QStringLiteral("набор данных закрыт"));
        m_rows.first();
        // Counts passes over the data, not records: one for each return to the first record.
        ++reads;
    }
    void next() override { m_rows.next(); }
    [[nodiscard]] bool eof() const override { return m_rows.eof(); }
    [[nodiscard]] QStringList fieldNames() const override { return m_rows.fieldNames(); }
    bool fieldValue(const QString &name, QVariant &value) const override
    {
        // From the chosen pass on, CREDIT gets a zero appended, so account 60 turns into 600.
        // Other fields and earlier passes give the stored values.
        if (changeOnRead > 0 && reads >= changeOnRead && name.compare(QLatin1String("CREDIT"), Qt::CaseInsensitive) == 0
            && m_rows.fieldValue(name, value)) {
            value = toText(value) + QStringLiteral("0"); // another account appears on a later read
            return true;
        }
        return m_rows.fieldValue(name, value);
    }
    int opened = 0;
    int reads = 0;
    // The number of the pass from which CREDIT changes; 0 leaves the data alone.
    int changeOnRead = 0;

private:
    MemorySource m_rows;
    bool m_open = false;
};

// The four records hold d1 with account 60 twice, with 10 and 3, so the record order decides which
// value stays. No record has d2 with account 62, which leaves one cell empty.
QList<QVariantList> postings(bool reversed)
{
    QList<QVariantList> rows{{d1, QStringLiteral("60"), 10.0, QStringLiteral("a")},
                             {d1, QStringLiteral("62"), 5.0, QStringLiteral("b")},
                             {d2, QStringLiteral("60"), 7.0, QStringLiteral("c")},
                             {d1, QStringLiteral("60"), 3.0, QStringLiteral("d")}};
    if (reversed)
        std::reverse(rows.begin(), rows.end());
    return rows;
}

// In the order of the values in each record of postings.
const QStringList kFields{QStringLiteral("DOCDATE"), QStringLiteral("CREDIT"), QStringLiteral("SUMMA"),
                          QStringLiteral("Note")};

// A module with a cross report over RowDS and ColDS and a builder whose
// groups the test describes; data sets are given as objects.
struct CrossModule
{
    // The first argument becomes the content of the cross element, the second the text of the data
    // cell.
    explicit CrossModule(const QString &columns, const QString &cells = QStringLiteral("[CELL]"))
    {
        // Both arguments go into one arg call, so a percent sign inside the first cannot be taken
        // for a place marker of the second. The cross band has the same left and width, 30 and 25,
        // as ColHead and Cell, the two texts that repeat for each column.
        module = reporttest::loadModule(QStringLiteral(R"x(<module version="1">
 <userdataset name="RowDS"/>
 <userdataset name="ColDS"/>
 <report name="CrossReport" tag="2">
  <page name="P" width="297" height="210">
   <band kind="masterHeader" name="H" height="7">
    <text name="DateHead" width="30" height="7">Дата</text>
    <text name="ColHead" left="30" width="25" height="7">[COLHEADER]</text>
   </band>
   <band kind="masterData" name="Rows" height="6" source="RowDS">
    <text name="RowHead" width="30" height="6">[ROWHEADER]</text>
    <text name="Cell" left="30" width="25" height="6">%2</text>
   </band>
   <band kind="cross" name="Columns" left="30" width="25" height="0" source="ColDS"/>
  </page>
 </report>
 <cross name="CrossPrint" Report="CrossReport" RowDataSet="RowDS" ColDataSet="ColDS" RowFields="DOCDATE" RowHeaderField=" DOCDATE ">
%1
 </cross>
</module>)x")
                                            .arg(columns, cells));
        // The builder belongs to the module, so this pointer is valid just as long as the module
        // is. It is null if the object is missing or of another type.
        builder = dynamic_cast<TCrossPrintAdv *>(module->find(QStringLiteral("CrossPrint")));
    }

    // Moves the counting data sets to a cell and asks the builder.
    QVariant value(const QString &name, int row, int column, bool *answered = nullptr)
    {
        // The casts rely on the userdataset elements of the description above creating UserDataSet
        // objects.
        auto *rows = static_cast<UserDataSet *>(module->find(QStringLiteral("RowDS")));
        auto *cols = static_cast<UserDataSet *>(module->find(QStringLiteral("ColDS")));
        // Both sets are rewound before stepping, so row and column count from 0 and the result
        // does not depend on the previous call.
        rows->first();
        for (int i = 0; i < row; ++i)
            rows->next();
        cols->first();
        for (int i = 0; i < column; ++i)
            cols->next();
        QVariant v;
        // Kept apart from the value because a null can be a real answer, for example for a cell
        // without a record.
        const bool ok = builder->GetValue(name, v);
        if (answered)
            *answered = ok;
        return v;
    }

    std::unique_ptr<Module> module;
    TCrossPrintAdv *builder = nullptr;
};

// Summa gets a column for each account; the other four are computed from group names and take one
// column each. The spaces around Summa in SumSec are ignored. Early names Late, which stands after
// it, so the order of the groups matters.
const QString kSumGroups = QStringLiteral(
    R"x(<column Name="Summa" DataSet="Postings" Header="Сч." HeaderField="CREDIT" ColFields="CREDIT" CellField="SUMMA" CellFields="Note;DocDate"/>
  <column Name="SumSec" Header="Итого" CellField=" Summa "/>
  <column Name="Third" Header="Треть" CellField="ROUNDEXT(Summa/3, 2)"/>
  <column Name="Early" Header="Рано" CellField="Late + 1"/>
  <column Name="Late" Header="Поздно" CellField="SumSec"/>)x");

} // namespace

// The parameter is false for the records as listed and true for the reverse order.
class CrossTableOrder : public ::testing::TestWithParam<bool>
{};

// Rows, columns and headers must come out sorted by key, not in the order of the records; just the
// value of the doubled cell may differ.
TEST_P(CrossTableOrder, TheTableIsTheSameWhateverTheRecordOrder)
{
    CrossModule m(kSumGroups);
    ASSERT_NE(m.builder, nullptr);
    QuerySource source(kFields, postings(GetParam()));
    // The object is set directly, so the name Postings in the description, which the module does
    // not contain, need not be looked up.
    m.builder->Columns[0].DataSet = &source;
    m.builder->BuildTable();

    // Four records but two different dates, so two rows, the earlier first.
    ASSERT_EQ(m.builder->Rows().size(), 2u);
    EXPECT_EQ(m.builder->Rows()[0].Text, QStringLiteral("05.03.2024"));
    EXPECT_EQ(m.builder->Rows()[1].Text, QStringLiteral("06.03.2024"));
    // Two accounts for Summa and one column for each of the four computed groups.
    ASSERT_EQ(m.builder->ColumnCount(), 6);
    QStringList headers;
    for (int c = 0; c < 6; ++c)
        headers << m.value(QStringLiteral("colheader"), 0, c).toString();
    // A header is the group's Header followed by the value of its HeaderField, if it has one:
    // "Сч." and 60 give "Сч.60".
    EXPECT_EQ(headers, (QStringList{QStringLiteral("Сч.60"), QStringLiteral("Сч.62"), QStringLiteral("Итого"),
                                    QStringLiteral("Треть"), QStringLiteral("Рано"), QStringLiteral("Поздно")}));

    const TCrossArray2d &cells = m.builder->CellValues();
    // The last record of a cell wins; values are not added.
    EXPECT_EQ(cells.At(0, 0), GetParam() ? 10.0 : 3.0);
    EXPECT_EQ(cells.At(0, 1), 5.0);
    // An empty cell reads as 0, so HasData is needed to tell it from a stored zero.
    EXPECT_EQ(cells.At(1, 1), 0.0);
    EXPECT_FALSE(m.builder->HasData(1, 1));
    EXPECT_EQ(m.value(QStringLiteral("CELL_HAS_DATA"), 1, 1), QVariant(false));
    EXPECT_EQ(m.value(QStringLiteral("CELL_HAS_DATA"), 1, 0), QVariant(true));
    EXPECT_EQ(m.value(QStringLiteral("ROWHEADER"), 1, 0).toString(), QStringLiteral("06.03.2024"));
    EXPECT_EQ(m.value(QStringLiteral("Cell"), 0, 1).toDouble(), 5.0);
    // Computed groups: the row's total, rounded through ROUNDEXT, and one
    // naming a group computed after it, which it sees as 0.
    const double first = GetParam() ? 15.0 : 8.0;
    // Summa in a formula stands for the row's sum over all its columns: 3 + 5 = 8, or 10 + 5 = 15
    // in reverse order.
    EXPECT_EQ(cells.At(0, 2), first);
    EXPECT_EQ(cells.At(1, 2), 7.0);
    // 8 / 3 is rounded to 2.67, while 15 / 3 is exactly 5.
    EXPECT_DOUBLE_EQ(cells.At(0, 3), GetParam() ? 5.0 : 2.67);
    // Late counts as 0 when Early is computed, so 0 + 1 = 1 and not 9 or 16.
    EXPECT_EQ(cells.At(0, 4), 1.0);
    EXPECT_EQ(cells.At(0, 5), first);
    // There are two rows, so index 2 is out of range and throws instead of reading as an empty
    // cell.
    EXPECT_THROW((void)cells.At(2, 0), Error);
}

INSTANTIATE_TEST_SUITE_P(RecordOrder, CrossTableOrder, ::testing::Bool());

// Mixes a group without data, one without a column key and one with a date of its own, to show
// that each still gets its column and that the rows are shared by all.
TEST(CrossTable, GroupsWithoutDataSetOrColumnKeyAndRowsOfOneGroupOnly)
{
    CrossModule m(QStringLiteral(R"x(<column Name="Empty" Header="Пусто"/>
  <column Name="All" DataSet="Postings" Header="Все" CellField="SUMMA"/>
  <column Name="Other" DataSet="Others" Header="Другое" HeaderField="CREDIT" ColFields="CREDIT" CellField="SUMMA"/>)x"));
    QuerySource postingsSet(kFields, postings(false));
    // A date that postings does not contain, so it can enter the table through the third group
    // alone.
    const QDateTime d3(QDate(2024, 3, 7), QTime(0, 0));
    QuerySource others(kFields, {{d3, QStringLiteral("50"), 1.0, QString()}});
    m.builder->Columns[1].DataSet = &postingsSet;
    m.builder->Columns[2].DataSet = &others;
    m.builder->BuildTable();

    // The group with an empty column key was opened before its rows were read.
    EXPECT_EQ(postingsSet.opened, 1);
    ASSERT_EQ(m.builder->ColumnCount(), 3);
    // The rows are the union of the dates of all groups: d1 and d2 from the postings, d3 from the
    // other set.
    ASSERT_EQ(m.builder->Rows().size(), 3u);
    const TCrossArray2d &cells = m.builder->CellValues();
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(cells.At(r, 0), 0.0) << r;
    // Every record fell into the one column, the last one of a row winning.
    EXPECT_EQ(cells.At(0, 1), 3.0);
    // d2 has a single posting, 7, so nothing is overwritten there.
    EXPECT_EQ(cells.At(1, 1), 7.0);
    // The row only the other group has: empty in the first groups.
    EXPECT_EQ(cells.At(2, 1), 0.0);
    EXPECT_FALSE(m.builder->HasData(2, 1));
    EXPECT_EQ(cells.At(2, 2), 1.0);
    EXPECT_EQ(m.value(QStringLiteral("COLHEADER"), 0, 2).toString(), QStringLiteral("Другое50"));
}

TEST(CrossTable, OneDataSetOfTwoGroupsIsOpenedOnce)
{
    CrossModule m(QStringLiteral(R"x(<column Name="A" DataSet="Postings" ColFields="CREDIT" CellField="SUMMA"/>
  <column Name="B" DataSet="Postings" CellField="SUMMA"/>)x"));
    QuerySource source(kFields, postings(false));
    m.builder->Columns[0].DataSet = &source;
    m.builder->Columns[1].DataSet = &source;
    m.builder->BuildTable();
    // Groups that point to the same object share one opening.
    EXPECT_EQ(source.opened, 1);
    // Two accounts in the first group and one column for the second, which has no column key.
    EXPECT_EQ(m.builder->ColumnCount(), 3);
}

TEST(CrossTable, CellRowAndColumnFieldValues)
{
    CrossModule m(kSumGroups);
    QuerySource source(kFields, postings(false));
    m.builder->Columns[0].DataSet = &source;
    m.builder->BuildTable();

    // CellFields are sorted without regard to case, and stay so.
    EXPECT_EQ(m.builder->Columns[0].CellFields, (QStringList{QStringLiteral("DocDate"), QStringLiteral("Note")}));
    // The cell for d1 and account 60 saw the notes a and then d; like the value, the note of the
    // last record stays.
    EXPECT_EQ(m.value(QStringLiteral("CELL_Note"), 0, 0).toString(), QStringLiteral("d"));
    EXPECT_EQ(m.value(QStringLiteral("cell_note"), 0, 1).toString(), QStringLiteral("b"));
    // A cell without a record: null; a name outside the group's fields is
    // not the builder's to answer.
    EXPECT_TRUE(isNull(m.value(QStringLiteral("CELL_Note"), 1, 1)));
    // Starts as true, so the check below proves that the call really set it to false.
    bool answered = true;
    (void)m.value(QStringLiteral("CELL_SUMMA"), 0, 0, &answered);
    // SUMMA supplies the cell's value but is not listed in CellFields, so it cannot be asked for
    // as a field.
    EXPECT_FALSE(answered);
    (void)m.value(QStringLiteral("CELL_Note"), 0, 2, &answered);
    EXPECT_FALSE(answered) << "a computed group keeps no field values";
    // ROW_: the leftmost cell with data; COL_: the first row with data.
    EXPECT_EQ(m.value(QStringLiteral("ROW_NOTE"), 1, 4).toString(), QStringLiteral("c"));
    EXPECT_EQ(m.value(QStringLiteral("ROW_NOTE"), 0, 4).toString(), QStringLiteral("d"));
    EXPECT_TRUE(isNull(m.value(QStringLiteral("ROW_SUMMA"), 0, 0)));
    EXPECT_EQ(m.value(QStringLiteral("COL_Note"), 0, 1).toString(), QStringLiteral("b"));
    // The cell at row 1 is empty, but COL_ searches the column from the top and finds b in row 0.
    EXPECT_EQ(m.value(QStringLiteral("COL_Note"), 1, 1).toString(), QStringLiteral("b"));
    // A computed column has no records, so there is no row to take a note from.
    EXPECT_TRUE(isNull(m.value(QStringLiteral("COL_Note"), 0, 2)));
    EXPECT_TRUE(isNull(m.value(QStringLiteral("COL_SUMMA"), 0, 0)));
    (void)m.value(QStringLiteral("SOMETHING"), 0, 0, &answered);
    EXPECT_FALSE(answered);
}

// Covers the search for groups by name, which ignores case for Cyrillic letters too, and the
// copying of a group.
TEST(CrossTable, GroupsByNameAndAssignment)
{
    TCrossColumns columns;
    columns.Add().Name = QStringLiteral("Сумма");
    columns.Add().Name = QStringLiteral("Итог");
    EXPECT_EQ(columns.IndexOfName(QStringLiteral("сУММА")), 0);
    EXPECT_EQ(columns.IndexOfName(QStringLiteral("ИТОГ")), 1);
    // An unknown name gives -1, not an error.
    EXPECT_EQ(columns.IndexOfName(QStringLiteral("Нет")), -1);

    QuerySource source(kFields, {});
    TCrossColumn from;
    from.Name = QStringLiteral("A");
    from.DataSet = &source;
    from.Header = QStringLiteral("Сч.");
    from.HeaderField = QStringLiteral("CREDIT");
    from.ColFields = QStringList{QStringLiteral("CREDIT")};
    // The setters trim surrounding blanks, as the comparison with SUMMA and QTY below shows.
    from.SetCellField(QStringLiteral("  SUMMA "));
    from.SetCellField2(QStringLiteral("QTY "));
    from.CellFields = QStringList{QStringLiteral("NOTE")};
    TCrossColumn to;
    from.AssignTo(to);
    EXPECT_EQ(to.Name, from.Name);
    // The pointer is copied, not the data set: both groups now read the same object.
    EXPECT_EQ(to.DataSet, &source);
    EXPECT_EQ(to.Header, from.Header);
    EXPECT_EQ(to.HeaderField, from.HeaderField);
    EXPECT_EQ(to.ColFields, from.ColFields);
    EXPECT_EQ(to.CellField(), QStringLiteral("SUMMA"));
    EXPECT_EQ(to.CellField2(), QStringLiteral("QTY"));
    EXPECT_EQ(to.CellFields, from.CellFields);
}

// Keys of any mix of kinds must have an order, since an exception in the middle of sorting would
// break the build.
TEST(CrossTable, KeyOrderNeverThrows)
{
    const QVariant null = nullValue();
    struct Case
    {
        QVariantList a, b;
        int expected;
    };
    // A null comes before 0 and equals an empty QVariant. Numbers go by value, 2 before 10, but
    // the text 2 comes after the text 10. Where the first parts are equal, the next one decides:
    // 62 after 60.
    const Case cases[] = {
        {{null}, {0}, -1},
        {{null}, {QVariant()}, 0},
        {{2}, {10}, -1},
        {{QStringLiteral("2")}, {QStringLiteral("10")}, 1}, // texts as texts
        {{d2}, {d1}, 1},
        {{5}, {QStringLiteral("abc")}, -1}, // mixed kinds by their texts
        {{d1, QStringLiteral("62")}, {d1, QStringLiteral("60")}, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CompareCrossKeys(c.a, c.b), c.expected) << toText(c.a.value(0)).toStdString();
}

// During ShowReport the builder answers its own names and passes the rest to the report's handler;
// afterwards that handler must stand alone again.
TEST(CrossTable, ReportPrintsTheTableAndGetsItsHandlerBack)
{
    // The cell text mixes a name the builder answers with one left to the report's own handler.
    CrossModule m(kSumGroups, QStringLiteral("[CELL] [CELL_Y]"));
    QuerySource source(kFields, postings(false));
    m.builder->Columns[0].DataSet = &source;
    // TargetReport is given by name in the description; this turns the name into the pointer used
    // next.
    m.builder->ResolveNames();
    Report &target = *m.builder->TargetReport;
    int ownCalls = 0;
    // Answers CELL_Y alone and counts all calls, including those for names it declines.
    target.setValueHandler([&ownCalls](const QString &name, QVariant &value) {
        ++ownCalls;
        if (name.compare(QLatin1String("CELL_Y"), Qt::CaseInsensitive) != 0)
            return false;
        value = QStringLiteral("свой");
        return true;
    });
    QStringList printed;
    // Takes the place of showing the report: it prepares the pages and keeps their texts for the
    // checks below.
    m.builder->SetShower([&printed](Report &r) {
        if (!r.prepare())
            return false;
        printed = reporttest::allTexts(r.preparedReport());
        return true;
    });
    ASSERT_TRUE(m.builder->ShowReport());
    EXPECT_TRUE(printed.contains(QStringLiteral("Сч.60")));
    EXPECT_TRUE(printed.contains(QStringLiteral("Итого")));
    EXPECT_TRUE(printed.contains(QStringLiteral("06.03.2024")));
    // The cell for the total of 05.03.2024: 3 + 5 = 8 from the builder, the second word from the
    // report's handler.
    EXPECT_TRUE(printed.contains(QStringLiteral("8 свой")));
    EXPECT_GT(ownCalls, 0);

    // Back in place: the builder's names are no longer answered.
    QVariant v;
    // Reset, so that the count of 1 below can come just from the direct call.
    ownCalls = 0;
    // With the builder's handler still in place this name would be answered.
    EXPECT_FALSE(target.valueHandler()(QStringLiteral("ROWHEADER"), v));
    EXPECT_EQ(ownCalls, 1);

    // Also when preparing fails.
    m.builder->SetShower([](Report &) -> bool { throw Error(QStringLiteral("сбой")); });
    // The exception leaves through ShowReport, which has to put the handler back on that way too.
    EXPECT_THROW(m.builder->ShowReport(), Error);
    ownCalls = 0;
    EXPECT_FALSE(target.valueHandler()(QStringLiteral("ROWHEADER"), v));
    EXPECT_EQ(ownCalls, 1);
}

// The builder goes over the data more than once, so a record may turn up whose key was not there
// when rows and columns were collected. It must stop with an error, not drop the record.
TEST(CrossTable, DataChangingBetweenTheReadsStopsTheBuild)
{
    CrossModule m(kSumGroups);
    QuerySource source(kFields, postings(false));
    source.changeOnRead = 3; // the third read (the cells) sees other accounts
    m.builder->Columns[0].DataSet = &source;
    bool shown = false;
    m.builder->SetShower([&shown](Report &) { return shown = true; });
    try {
        m.builder->ShowReport();
        FAIL() << "no error";
    } catch (const Error &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Перекрёстная таблица: запись не попала ни в одну строку или колонку "
                                              "(данные изменились, пока таблица строилась)"));
    }
    // The table is built before the shower is called, so a failed build shows nothing.
    EXPECT_FALSE(shown);
}

TEST(CrossTable, DescriptionErrorsNameWhatIsWrong)
{
    // An unknown attribute is refused while the module is loading, so the constructor itself
    // throws.
    EXPECT_THROW(CrossModule(QStringLiteral(R"x(<column Name="A" Colour="red"/>)x")), Error);
    // A data set name that does not exist passes loading; it is looked up when the table is built,
    // and the error quotes it.
    CrossModule m(QStringLiteral(R"x(<column Name="A" DataSet="Nowhere"/>)x"));
    try {
        m.builder->BuildTable();
        FAIL() << "no error";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("«Nowhere»"))) << e.message().toStdString();
    }
}

// Eleven accounts of 25 mm after the 30 mm date column do not fit on the
// 277 mm line of the page: the columns past the edge go on to a page of their
// own, with the dates again, and nothing is printed beyond the right margin.
TEST(CrossTable, ColumnsPastTheRightMarginContinueOnTheNextPageWithTheRowHeaders)
{
    CrossModule m(QStringLiteral(
        R"x(<column Name="Summa" DataSet="Postings" Header="Сч." HeaderField="CREDIT" ColFields="CREDIT" CellField="SUMMA"/>
  <column Name="SumSec" Header="Итого" CellField="Summa"/>)x"));
    // Eleven accounts on two dates. The second date has doubled amounts, 120 to 140, which cannot
    // be mistaken for the 60 to 70 of the first when texts are counted below.
    QList<QVariantList> rows;
    for (int account = 60; account <= 70; ++account) {
        rows.append({d1, QString::number(account), double(account), QString()});
        rows.append({d2, QString::number(account), double(2 * account), QString()});
    }
    QuerySource source(kFields, rows);
    m.builder->Columns[0].DataSet = &source;
    m.builder->ResolveNames();
    // Points into the report held by m, so it may be used just while m lives and the report is not
    // prepared again.
    const PreparedReport *prepared = nullptr;
    m.builder->SetShower([&prepared](Report &r) {
        if (!r.prepare())
            return false;
        prepared = &r.preparedReport();
        return true;
    });
    ASSERT_TRUE(m.builder->ShowReport());
    ASSERT_NE(prepared, nullptr);

    // 247 mm of room hold nine columns: the eleven accounts and the total
    // take two pages.
    ASSERT_EQ(prepared->pageCount(), 2);
    for (int p = 0; p < prepared->pageCount(); ++p) {
        for (const PreparedObject &o : prepared->page(p).objects) {
            // The page is 297 mm wide with margins of 10 mm; the small tolerance absorbs rounding
            // in the positions.
            EXPECT_GE(o.rect.left(), 10.0 - 1e-6) << o.text.toStdString() << " on page " << p + 1;
            EXPECT_LE(o.rect.right(), 297.0 - 10.0 + 1e-6) << o.text.toStdString() << " on page " << p + 1;
        }
        const QStringList texts = prepared->pageTexts(p);
        EXPECT_TRUE(texts.contains(QStringLiteral("05.03.2024"))) << "page " << p + 1;
        EXPECT_TRUE(texts.contains(QStringLiteral("06.03.2024"))) << "page " << p + 1;
        EXPECT_TRUE(texts.contains(QStringLiteral("Дата"))) << "page " << p + 1;
    }
    const QStringList all = reporttest::allTexts(*prepared);
    for (int account = 60; account <= 70; ++account) {
        // Exactly one of each means that no column is lost at the page break and none is printed
        // on both pages.
        EXPECT_EQ(all.count(QStringLiteral("Сч.%1").arg(account)), 1) << account;
        EXPECT_EQ(all.count(QString::number(account)), 1) << account;
        EXPECT_EQ(all.count(QString::number(2 * account)), 1) << account;
    }
    // The total column, 715 and 1430, is on the second page beside the
    // accounts that did not fit on the first.
    int page = -1;
    ASSERT_NE(reporttest::findPrinted(*prepared, QStringLiteral("Итого"), &page), nullptr);
    // Pages count from 0, so 1 is the second page.
    EXPECT_EQ(page, 1);
    ASSERT_NE(reporttest::findPrinted(*prepared, QStringLiteral("715"), &page), nullptr);
    EXPECT_EQ(page, 1);
    ASSERT_NE(reporttest::findPrinted(*prepared, QStringLiteral("1430"), &page), nullptr);
    EXPECT_EQ(page, 1);
    // The second page starts again right after the date column.
    EXPECT_DOUBLE_EQ(reporttest::findPrinted(*prepared, QStringLiteral("Сч.69"))->rect.left(), 10.0 + 30);
}
