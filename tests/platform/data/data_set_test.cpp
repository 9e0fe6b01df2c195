// The data-set state machine, its events and their order, navigation,
// bookmarks, Locate, filtering, calculated and look-up fields, on a data set
// filled in code.
#include "platform/data/data_source.h"
#include "platform/data/error.h"
#include "platform/data/mem_data_set.h"
#include "platform/data/update_object.h"
#include "platform/rtl/date_time.h"

#include <QDate>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using data::DataSet;
using data::FieldKind;
using data::FieldType;

// Exercises a data set filled in code, so no database is needed. Each test starts on the first of
// three records whose IDs 1, 2 and 3 equal their record numbers. Until a test inserts or deletes
// something, id() therefore also tells where the cursor stands, and the checks after a move, a
// cancel or a failed call rely on that. The tests share nothing, because the framework builds a
// new fixture for each of them.
class DataSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ds.AddField(QStringLiteral("ID"), FieldType::Integer, FieldKind::Data);
        ds.AddField(QStringLiteral("NAME"), FieldType::String, FieldKind::Data, 20);
        ds.AddField(QStringLiteral("PRICE"), FieldType::Float, FieldKind::Data);
        // The fields are defined before opening and the records appended after it, since a data
        // set of this kind opens empty.
        ds.Open();
        ds.AppendRecord({1, QStringLiteral("Хлеб"), 10.0});
        ds.AppendRecord({2, QStringLiteral("молоко"), 20.0});
        ds.AppendRecord({3, QStringLiteral("Масло"), 30.0});
        // Appending moves the cursor, and the tests count on starting at ID 1.
        ds.First();
    }

    // Records every event under its name, and the state at the time.
    void recordEvents()
    {
        // Makes a handler that adds its own name to events. It keeps only the pointer to the name,
        // which is enough because string literals live as long as the program.
        const auto rec = [this](const char *name) { return [this, name](DataSet &) { events.push_back(name); }; };
        ds.BeforeOpen = rec("BeforeOpen");
        ds.AfterOpen = rec("AfterOpen");
        ds.BeforeClose = rec("BeforeClose");
        ds.AfterClose = rec("AfterClose");
        ds.BeforeInsert = rec("BeforeInsert");
        ds.AfterInsert = rec("AfterInsert");
        ds.BeforeEdit = rec("BeforeEdit");
        ds.AfterEdit = rec("AfterEdit");
        ds.BeforePost = rec("BeforePost");
        ds.AfterPost = rec("AfterPost");
        ds.BeforeCancel = rec("BeforeCancel");
        ds.AfterCancel = rec("AfterCancel");
        ds.BeforeDelete = rec("BeforeDelete");
        ds.AfterDelete = rec("AfterDelete");
        ds.BeforeScroll = rec("BeforeScroll");
        ds.AfterScroll = rec("AfterScroll");
        ds.OnNewRecord = rec("OnNewRecord");
        events.clear();
    }

    // Reads the ID of the current record, so a changed result means that the cursor moved or the
    // record was edited.
    int id() const { return ds.FieldByName(QStringLiteral("ID"))->AsInteger(); }
    data::Field &field(const char *name) { return *ds.FieldByName(QString::fromLatin1(name)); }

    data::MemDataSet ds;
    std::vector<std::string> events;
};

using Events = std::vector<std::string>;

// The steps form one continuous run on the same data set, each starting where the one before it
// stopped: "post" needs the edit state left by "edit", and "cancel" needs the pending insert.
// Reordering or removing a step changes what the later ones see.
TEST_F(DataSetTest, EventsFireInTheOriginalOrder)
{
    recordEvents();
    struct Step
    {
        const char *what;
        std::function<void()> run;
        Events expected;
    };
    // The cursor goes from record 1 to 2, where the price is edited and an insert is begun and
    // cancelled. The append then makes record 4, which "delete" removes again. An insert scrolls
    // because the cursor goes to a new record, so the scroll pair is interleaved with the insert
    // pair, while a cancelled insert reports no scroll.
    const std::vector<Step> steps = {
        {"next", [&] { ds.Next(); }, {"BeforeScroll", "AfterScroll"}},
        {"edit", [&] { ds.Edit(); }, {"BeforeEdit", "AfterEdit"}},
        {"post",
         [&] {
             field("PRICE").setAsFloat(25);
             ds.Post();
         },
         {"BeforePost", "AfterPost"}},
        {"insert", [&] { ds.Insert(); }, {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}},
        {"cancel", [&] { ds.Cancel(); }, {"BeforeCancel", "AfterCancel"}},
        {"append and post",
         [&] {
             ds.Append();
             field("ID").setAsInteger(4);
             ds.Post();
         },
         {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll", "BeforePost", "AfterPost"}},
        {"delete", [&] { ds.Delete(); }, {"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}},
        {"scroll with a pending edit posts it first",
         [&] {
             ds.Edit();
             field("PRICE").setAsFloat(1);
             ds.Prior();
         },
         {"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost", "BeforeScroll", "AfterScroll"}},
        {"close", [&] { ds.Close(); }, {"BeforeClose", "AfterClose"}},
        {"open", [&] { ds.Open(); }, {"BeforeOpen", "AfterOpen"}}, // a data set in code opens empty: no scroll
    };
    // Clearing first leaves only the events of this step, and comparing whole lists catches extra
    // and missing events as well as a wrong order.
    for (const Step &step : steps) {
        events.clear();
        step.run();
        EXPECT_EQ(events, step.expected) << step.what;
    }
}

// An Abort thrown in an event reaches the caller, and the data set stays as it was before the
// operation. Record 2 is used so that a cursor wrongly sent back to the first record would show.
TEST_F(DataSetTest, SilentAbortInBeforeEventsCancelsTheOperation)
{
    ds.Next();
    ds.BeforeInsert = [](DataSet &) { data::abortSilently(); };
    EXPECT_THROW(ds.Insert(), data::Abort);
    EXPECT_EQ(ds.State(), data::DataSetState::Browse);
    EXPECT_EQ(id(), 2);

    ds.BeforeDelete = [](DataSet &) { data::abortSilently(); };
    EXPECT_THROW(ds.Delete(), data::Abort);
    EXPECT_EQ(ds.RecordCount(), 3);

    // The refused delete left the cursor on record 2, whose price is 20. The refused post keeps
    // the typed 99 in the edit state, and only Cancel() brings 20 back.
    ds.Edit();
    field("PRICE").setAsFloat(99);
    ds.BeforePost = [](DataSet &) { data::abortSilently(); };
    EXPECT_THROW(ds.Post(), data::Abort);
    EXPECT_EQ(ds.State(), data::DataSetState::Edit); // the user's typing is kept
    EXPECT_DOUBLE_EQ(field("PRICE").AsFloat(), 99);
    ds.Cancel();
    EXPECT_DOUBLE_EQ(field("PRICE").AsFloat(), 20);

    // The BeforeInsert handler set above would stop the insert before OnNewRecord is reached. With
    // it removed, the abort comes when the insert is already under way, so the data set has to
    // leave the insert state and return to record 2.
    ds.BeforeInsert = nullptr;
    ds.OnNewRecord = [](DataSet &) { data::abortSilently(); };
    EXPECT_THROW(ds.Insert(), data::Abort);
    EXPECT_EQ(ds.State(), data::DataSetState::Browse);
    EXPECT_EQ(id(), 2);
}

// Bof and Eof tell that a move ran into an end, not merely that the cursor is on the first or last
// record.
TEST_F(DataSetTest, NavigationKeepsBeginAndEndOfData)
{
    EXPECT_TRUE(ds.Bof());
    EXPECT_FALSE(ds.Eof());
    ds.Prior();
    EXPECT_TRUE(ds.Bof());
    EXPECT_EQ(id(), 1);
    // MoveBy returns the distance really moved: from record 1 only two of the five steps are
    // possible, so it gives 2, stops on record 3 and sets Eof.
    EXPECT_EQ(ds.MoveBy(5), 2);
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(id(), 3);
    EXPECT_EQ(ds.RecNo(), 3);
    ds.Next();
    EXPECT_EQ(id(), 3);
    // One successful step back is enough to clear Eof.
    EXPECT_EQ(ds.MoveBy(-1), -1);
    EXPECT_FALSE(ds.Eof());
    ds.setRecNo(1);
    EXPECT_EQ(id(), 1);
    int walked = 0;
    // Eof turns true only when Next() fails to leave record 3, so the body still runs for the last
    // record and the count is 3. Were Eof set on arriving there, the usual loop would miss it.
    for (ds.First(); !ds.Eof(); ds.Next())
        ++walked;
    EXPECT_EQ(walked, 3);

    // With no records both ends are reached at once and the record number is 0. Reading a field
    // still works and gives null, while deleting is an error.
    data::MemDataSet empty;
    empty.AddField(QStringLiteral("X"), FieldType::Integer, FieldKind::Data);
    empty.Open();
    EXPECT_TRUE(empty.Bof());
    EXPECT_TRUE(empty.Eof());
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.RecNo(), 0);
    EXPECT_THROW(empty.Delete(), data::Error);
    EXPECT_TRUE(empty.Fields(0)->IsNull());
    empty.Edit(); // on an empty data set, edit starts an insert
    EXPECT_EQ(empty.State(), data::DataSetState::Insert);
}

// A cancelled insert goes back to the record it started from. A posted one takes that record's
// place: inserted at position 2, ID 9 becomes record 2 and the former record 2 follows it.
TEST_F(DataSetTest, InsertGoesBeforeTheCurrentRecordAndCancelReturns)
{
    ds.Next();
    ds.Insert();
    EXPECT_EQ(ds.State(), data::DataSetState::Insert);
    EXPECT_TRUE(field("ID").IsNull());
    ds.Cancel();
    EXPECT_EQ(id(), 2);
    ds.Insert();
    field("ID").setAsInteger(9);
    ds.Post();
    EXPECT_EQ(id(), 9);
    EXPECT_EQ(ds.RecNo(), 2);
    ds.Next();
    EXPECT_EQ(id(), 2);
}

// One handler is set with setOnChange, and more are added beside it with addChangeHandler, whose
// result is the key for removing that handler again.
TEST_F(DataSetTest, FieldsKeepOldValueRunChangeHandlersInOrderAndRefuseBadInput)
{
    std::vector<int> order;
    field("PRICE").setOnChange([&](data::Field &) { order.push_back(1); });
    const int second = field("PRICE").addChangeHandler([&](data::Field &) { order.push_back(2); });
    field("PRICE").addChangeHandler([&](data::Field &) { order.push_back(3); });
    field("PRICE").removeChangeHandler(second);
    // Outside an edit a write is refused before any handler runs; otherwise order would hold more
    // than 1 and 3 below.
    EXPECT_THROW(field("PRICE").setAsFloat(1), data::Error); // browse state
    ds.Edit();
    // Text is read with a decimal comma, so "12,5" becomes 12.5, while OldValue() keeps the 10
    // from before the edit.
    field("PRICE").setAsString(QStringLiteral("12,5"));
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
    EXPECT_DOUBLE_EQ(field("PRICE").AsFloat(), 12.5);
    EXPECT_DOUBLE_EQ(field("PRICE").OldValue().toDouble(), 10);
    // Text that can't be converted leaves the value alone, so the ID is still 1.
    EXPECT_THROW(field("ID").setAsString(QStringLiteral("не число")), data::Error);
    EXPECT_EQ(id(), 1);
    field("ID").setReadOnly(true);
    EXPECT_THROW(field("ID").setAsInteger(5), data::Error);
    // A required field may be emptied while editing; the check comes at Post(). Its failure keeps
    // the edit state, so the user can fill in the field or cancel.
    field("NAME").setRequired(true);
    field("NAME").Clear();
    EXPECT_THROW(ds.Post(), data::Error);
    EXPECT_EQ(ds.State(), data::DataSetState::Edit);
    ds.Cancel();
    EXPECT_EQ(field("NAME").AsString(), QStringLiteral("Хлеб"));
}

// The format is written with a comma for grouping and a point for decimals, but the text shows a
// no-break space and a comma. Thus 1234567.891 is cut to two decimals as 1 234 567,89 with the
// quoted text behind it. With "0.##" the unused second decimal is dropped, giving 2,5, and a null
// gives empty text, not a zero.
TEST_F(DataSetTest, DisplayTextFollowsTheFormat)
{
    field("PRICE").setDisplayFormat(QStringLiteral("#,##0.00 'руб.'"));
    ds.Edit();
    field("PRICE").setAsFloat(1234567.891);
    EXPECT_EQ(field("PRICE").DisplayText(), QStringLiteral("1\u00A0234\u00A0567,89 руб."));
    field("PRICE").setDisplayFormat(QStringLiteral("0.##"));
    field("PRICE").setAsFloat(2.5);
    EXPECT_EQ(field("PRICE").DisplayText(), QStringLiteral("2,5"));
    field("PRICE").Clear();
    EXPECT_EQ(field("PRICE").DisplayText(), QString());
}

// A bookmark belongs to its record, so it survives moves but not the deletion of that record.
// Locate moves the cursor on success only, and Lookup reads from another record without moving at
// all.
TEST_F(DataSetTest, BookmarksAndLocate)
{
    ds.Next();
    const data::Bookmark mark = ds.GetBookmark();
    ds.Last();
    ds.GotoBookmark(mark);
    EXPECT_EQ(id(), 2);

    // For several keys, separated by semicolons, values is a list in the same order; for one key
    // it is a plain value.
    struct LocateCase
    {
        const char *keys;
        QVariant values;
        data::LocateOptions options;
        int found; // 0: not found
    };
    // Without options the whole text must match, including its case; a partial key matches the
    // beginning. With two keys both must match in one record, so ID 2 with price 30 finds nothing.
    // The text "10" is converted and finds the price 10.0, while a word sought in a number field
    // is simply not found and raises no error.
    const std::vector<LocateCase> cases = {
        {"NAME", QStringLiteral("Масло"), 0, 3},
        {"NAME", QStringLiteral("МОЛОКО"), 0, 0},
        {"NAME", QStringLiteral("МОЛОКО"), data::LocateCaseInsensitive, 2},
        {"NAME", QStringLiteral("Мас"), 0, 0},
        {"NAME", QStringLiteral("мас"), data::LocateCaseInsensitive | data::LocatePartialKey, 3},
        {"ID;PRICE", QVariantList{2, 20.0}, 0, 2},
        {"ID;PRICE", QVariantList{2, 30.0}, 0, 0},
        {"PRICE", QStringLiteral("10"), 0, 1},
        {"ID", QStringLiteral("нет"), 0, 0},
    };
    for (const LocateCase &c : cases) {
        // Each search starts from record 2, so a failed one is seen to leave the cursor there, and
        // a hit on record 1 shows that the search isn't limited to the records ahead.
        ds.First();
        ds.Next();
        const bool found = ds.Locate(QString::fromLatin1(c.keys), c.values, c.options);
        EXPECT_EQ(found, c.found != 0) << c.keys << " " << c.values.toString().toStdString();
        EXPECT_EQ(id(), c.found ? c.found : 2) << "a failed Locate must not move";
    }
    EXPECT_EQ(ds.Lookup(QStringLiteral("ID"), 3, QStringLiteral("NAME")).toString(), QStringLiteral("Масло"));
    EXPECT_EQ(id(), 2);
    // The cursor is still on record 2, the one the bookmark was taken from.
    ds.Delete();
    EXPECT_FALSE(ds.BookmarkValid(mark));
    EXPECT_THROW(ds.GotoBookmark(mark), data::Error);
}

// Setting the handler alone hides nothing; setFiltered() puts it to work. Prices 20 and 30 pass
// the limit of 15, so the cursor leaves the hidden record 1 for record 2, and Locate can't find ID
// 1 although it is still stored.
TEST_F(DataSetTest, FilterHidesRecordsUntilSwitchedOff)
{
    ds.setOnFilterRecord([](DataSet &d) { return d.FieldByName(QStringLiteral("PRICE"))->AsFloat() > 15; });
    EXPECT_EQ(ds.RecordCount(), 3); // not filtered yet
    ds.setFiltered(true);
    EXPECT_EQ(ds.RecordCount(), 2);
    EXPECT_EQ(id(), 2);
    EXPECT_FALSE(ds.Locate(QStringLiteral("ID"), 1));
    ds.setFiltered(false);
    EXPECT_EQ(ds.RecordCount(), 3);
}

// Neither kind of field is given a value by AppendRecord: one is computed by OnCalcFields, the
// other fetched from a second data set.
TEST_F(DataSetTest, CalculatedAndLookupFieldsFollowTheRecord)
{
    data::MemDataSet units;
    units.AddField(QStringLiteral("CODE"), FieldType::Integer, FieldKind::Data);
    units.AddField(QStringLiteral("UNIT"), FieldType::String, FieldKind::Data, 10);
    units.Open();
    units.AppendRecord({1, QStringLiteral("шт")});
    units.AppendRecord({2, QStringLiteral("кг")});

    // The new fields are added while the data set is closed. It opens empty again, so the records
    // are appended anew, with values for the three stored fields only.
    ds.Close();
    ds.AddField(QStringLiteral("DOUBLED"), FieldType::Float, FieldKind::Calculated);
    data::Field *unit = ds.AddField(QStringLiteral("UNITNAME"), FieldType::String, FieldKind::Lookup, 10);
    // The arguments are the data set to search, the key field here, the key field there and the
    // field to fetch. ID 1 finds CODE 1 and gives its UNIT; ID 3 has no match and gives null.
    unit->setLookup(&units, QStringLiteral("ID"), QStringLiteral("CODE"), QStringLiteral("UNIT"));
    int calcRuns = 0;
    // Writing a calculated field is allowed inside this event, even in browse state; the same
    // write from outside is refused further down.
    ds.OnCalcFields = [&](DataSet &d) {
        ++calcRuns;
        d.FieldByName(QStringLiteral("DOUBLED"))->setAsFloat(d.FieldByName(QStringLiteral("PRICE"))->AsFloat() * 2);
    };
    ds.Open();
    ds.AppendRecord({1, QStringLiteral("a"), 1.5});
    ds.AppendRecord({2, QStringLiteral("b"), 4.0});
    ds.AppendRecord({3, QStringLiteral("c"), 5.0});
    ds.First();
    EXPECT_DOUBLE_EQ(field("DOUBLED").AsFloat(), 3.0);
    EXPECT_EQ(field("UNITNAME").AsString(), QStringLiteral("шт"));
    ds.Next();
    EXPECT_EQ(field("UNITNAME").AsString(), QStringLiteral("кг"));
    ds.Next();
    EXPECT_TRUE(field("UNITNAME").IsNull());
    ds.Edit();
    field("PRICE").setAsFloat(7);
    EXPECT_DOUBLE_EQ(field("DOUBLED").AsFloat(), 14.0); // recalculated while editing
    EXPECT_THROW(field("DOUBLED").setAsFloat(1), data::Error);
    ds.Cancel();
    // valueAt counts rows from 0, unlike RecNo. Row 0 has the price 1.5 and gives 3.0, and the
    // current record must afterwards still give its own 5.0 * 2 = 10.0, so computing another row
    // may not disturb it.
    EXPECT_DOUBLE_EQ(ds.valueAt(0, field("DOUBLED")).toDouble(), 3.0); // another row, for a grid
    EXPECT_DOUBLE_EQ(field("DOUBLED").AsFloat(), 10.0);
    EXPECT_GT(calcRuns, 0);
    ds.Close();
    EXPECT_NE(ds.FindField(QStringLiteral("DOUBLED")), nullptr); // run-time fields stay
}

// The handler's action decides what follows a failed write: Retry writes again, and Abort ends the
// post with an Abort exception.
TEST_F(DataSetTest, PostErrorEventMayRetryOrAbort)
{
    // a post whose write of the record fails once
    int failures = 1;
    data::MemDataSet failing;
    failing.AddField(QStringLiteral("X"), FieldType::Integer, FieldKind::Data);
    failing.Open();
    class Once : public data::UpdateObject
    {
    public:
        int *left;
        void Apply(data::UpdateKind) override
        {
            // The counter drops on every call, so with 1 the first write fails and the next one
            // passes. It is reached through a pointer so that the test can set it to 1 again
            // later.
            if ((*left)-- > 0)
                throw data::Error(QStringLiteral("сбой"));
        }
    } once;
    once.left = &failures;
    once.setDataSet(&failing);
    int asked = 0;
    failing.OnPostError = [&](DataSet &, const std::exception &, data::DataAction &action) {
        ++asked;
        action = data::DataAction::Retry;
    };
    // AppendRecord posts by itself: the write fails, the handler asks for a retry, the second
    // write succeeds. One question and one record show that the retry neither asks again nor
    // stores the record twice.
    failing.AppendRecord({5});
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(failing.RecordCount(), 1);

    failures = 1;
    failing.OnPostError = [&](DataSet &, const std::exception &, data::DataAction &action) {
        action = data::DataAction::Abort;
    };
    failing.Append();
    failing.Fields(0)->setAsInteger(6);
    // The record isn't stored, and the data set stays in the insert state with the typed value
    // pending.
    EXPECT_THROW(failing.Post(), data::Abort);
    EXPECT_EQ(failing.State(), data::DataSetState::Insert);
}

// Counts each kind of notice separately, so a test can tell a scroll from a change of the whole
// data set.
class CountingLink : public data::DataLink
{
public:
    int changed = 0, scrolled = 0, records = 0, updates = 0, activations = 0;

protected:
    void activeChanged() override { ++activations; }
    void dataSetChanged() override { ++changed; }
    void dataSetScrolled(int) override { ++scrolled; }
    void recordChanged(data::Field *) override { ++records; }
    void updateData() override { ++updates; }
};

// Notices go from the data set through the data source to the link. Calls to DisableControls()
// nest, and each needs its own EnableControls().
TEST_F(DataSetTest, DataSourceNotifiesLinksAndDisableControlsHoldsThemBack)
{
    data::DataSource source(&ds, nullptr);
    CountingLink link;
    link.setDataSource(&source);
    EXPECT_TRUE(link.active());
    ds.Next();
    EXPECT_EQ(link.scrolled, 1);
    ds.Edit();
    field("PRICE").setAsFloat(3);
    EXPECT_GE(link.records, 1);
    ds.Post();
    EXPECT_EQ(link.updates, 1); // controls write their values before the post

    // The two counters are added together because the test doesn't care which notice ends the
    // pause, only that a walk over all records results in exactly one.
    const int before = link.changed + link.scrolled;
    ds.DisableControls();
    ds.DisableControls();
    for (ds.First(); !ds.Eof(); ds.Next()) {
    }
    ds.EnableControls();
    EXPECT_EQ(link.changed + link.scrolled, before) << "still disabled once";
    ds.EnableControls();
    EXPECT_EQ(link.changed + link.scrolled, before + 1) << "one change when enabled again";

    ds.Close();
    EXPECT_FALSE(link.active());
    EXPECT_EQ(link.activations, 2); // on linking, and on closing
}

// A date typed as text into a date field is a date or refused, naming the
// field: a bare number is no day of 1900, a day the month has not is no
// date, an emptied text takes the date away.
TEST(DateFieldTextTest, OnlyADateIsTakenAndTheRefusalNamesTheField)
{
    data::MemDataSet set;
    set.AddField(QStringLiteral("DOCDATE"), FieldType::DateTime, FieldKind::Data);
    set.AddField(QStringLiteral("FITDATE"), FieldType::Date, FieldKind::Data);
    set.Open();
    set.FieldByName(QStringLiteral("DOCDATE"))->setDisplayLabel(QStringLiteral("Дата"));
    set.FieldByName(QStringLiteral("FITDATE"))->setDisplayLabel(QStringLiteral("Годен до"));
    set.AppendRecord({rtl::toDate(QDate(2026, 12, 1)), rtl::toDate(QDate(2026, 12, 1))});
    set.Edit();
    // The list holds a bare number, days and months that don't exist and a plain word, with both a
    // date-and-time field and a date-only field among the targets.
    const struct
    {
        const char *field, *label, *text;
    } refused[] = {{"DOCDATE", "Дата", "50"},
                   {"DOCDATE", "Дата", "31.02.2026"},
                   {"FITDATE", "Годен до", "50"},
                   {"FITDATE", "Годен до", "30.13.2026"},
                   {"DOCDATE", "Дата", "завтра"}};
    for (const auto &c : refused) {
        data::Field &f = *set.FieldByName(QLatin1String(c.field));
        try {
            f.setAsString(QString::fromUtf8(c.text));
            // Reached only if the text was accepted. It records a failure without throwing, so the
            // remaining cases still run.
            ADD_FAILURE() << c.field << " took " << c.text;
        } catch (const data::Error &e) {
            // The message names the field by its display label, which the user sees, and not by
            // its field name.
            EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("\"%1\" не является правильной датой (%2)")
                                                       .arg(QString::fromUtf8(c.text), QString::fromUtf8(c.label)));
        }
        EXPECT_EQ(f.AsDateTime(), rtl::toDate(QDate(2026, 12, 1))) << c.text << ": the value stays";
    }
    data::Field &date = *set.FieldByName(QStringLiteral("DOCDATE"));
    date.setAsString(QStringLiteral("28.02.2026"));
    EXPECT_EQ(date.AsDateTime(), rtl::toDate(QDate(2026, 2, 28)));
    date.setAsString(QStringLiteral("28.02.2026 10:30"));
    // The time is kept as a part of the day: 10:30 is 10.5 / 24 = 0.4375. The sum is a
    // floating-point number, so it is compared with a small tolerance.
    EXPECT_NEAR(date.AsDateTime(), rtl::toDate(QDate(2026, 2, 28)) + 10.5 / 24, 1e-9);
    // A date-only field accepts the same kind of text but drops the time.
    set.FieldByName(QStringLiteral("FITDATE"))->setAsString(QStringLiteral("01.03.2026 10:30"));
    EXPECT_EQ(set.FieldByName(QStringLiteral("FITDATE"))->AsDateTime(), rtl::toDate(QDate(2026, 3, 1)));
    // Blanks alone count as emptied text.
    date.setAsString(QStringLiteral("  "));
    EXPECT_TRUE(date.IsNull());
}

} // namespace

// The typed readers take a stored row's values from its bytes: every field
// of a row of each storage, nulls and an empty text among them, reads as the
// conversions of the field's value give it, on rows before and after
// others, and an edited record reads its edit, not the row it was read as.
TEST(StoredRowReadersTest, EachStorageReadsAsItsValueConverts)
{
    data::MemDataSet set;
    set.AddField(QStringLiteral("ID"), FieldType::Integer, FieldKind::Data);
    set.AddField(QStringLiteral("BIG"), FieldType::BigInt, FieldKind::Data);
    set.AddField(QStringLiteral("NAME"), FieldType::String, FieldKind::Data, 20);
    set.AddField(QStringLiteral("PRICE"), FieldType::Float, FieldKind::Data);
    set.AddField(QStringLiteral("FLAG"), FieldType::Boolean, FieldKind::Data);
    set.Open();
    set.AppendRecord({7, 5000000000LL, QStringLiteral("Хлеб"), 2.5, true});
    set.AppendRecord({QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
    set.AppendRecord({-3, -1LL, QString(""), -0.5, false});
    // Rows are counted from 1, as in setRecNo. Row 2 is all nulls, which read as empty text and
    // zero, and row 3 has an empty name that isn't null, so only IsNull() tells the two names
    // apart. Halves round away from zero: 2.5 reads as 3 and -0.5 as -1.
    const struct
    {
        int row;
        const char *field;
        bool null;
        const char *text; // nullptr: not a figure read as text here
        qlonglong integer;
        double number;
    } cases[] = {
        {1, "ID", false, "7", 7, 7},
        {1, "BIG", false, "5000000000", 5000000000LL, 5e9},
        {1, "NAME", false, "Хлеб", 0, 0},
        {1, "PRICE", false, nullptr, 3, 2.5},
        {2, "ID", true, "", 0, 0},
        {2, "BIG", true, "", 0, 0},
        {2, "NAME", true, "", 0, 0},
        {2, "PRICE", true, "", 0, 0},
        {2, "FLAG", true, "", 0, 0},
        {3, "ID", false, "-3", -3, -3},
        {3, "BIG", false, "-1", -1, -1},
        {3, "NAME", false, "", 0, 0},
        {3, "PRICE", false, nullptr, -1, -0.5},
    };
    for (const auto &c : cases) {
        set.setRecNo(c.row);
        const data::Field &f = *set.FieldByName(QLatin1String(c.field));
        const std::string where = std::to_string(c.row) + " " + c.field;
        EXPECT_EQ(f.IsNull(), c.null) << where;
        if (c.text) {
            EXPECT_EQ(f.AsString(), QString::fromUtf8(c.text)) << where;
        }
        // The names aren't numbers, so their zeros in the table are only fillers.
        if (QLatin1String(c.field) != QLatin1String("NAME")) {
            EXPECT_EQ(f.AsLargeInt(), c.integer) << where;
            // The cast expects a value too big for an int to keep its low 32 bits: 5000000000 -
            // 4294967296 = 705032704.
            EXPECT_EQ(f.AsInteger(), static_cast<int>(c.integer)) << where;
            EXPECT_DOUBLE_EQ(f.AsFloat(), c.number) << where;
        }
    }
    set.setRecNo(1);
    EXPECT_TRUE(set.FieldByName(QStringLiteral("FLAG"))->AsBoolean());
    // The edit replaces one value and clears another, since both must hide the stored row until
    // Cancel() uncovers it again.
    set.Edit();
    set.FieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("Батон"));
    set.FieldByName(QStringLiteral("ID"))->Clear();
    EXPECT_EQ(set.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Батон"));
    EXPECT_TRUE(set.FieldByName(QStringLiteral("ID"))->IsNull());
    set.Cancel();
    EXPECT_EQ(set.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Хлеб"));
    EXPECT_EQ(set.FieldByName(QStringLiteral("ID"))->AsInteger(), 7);
}
