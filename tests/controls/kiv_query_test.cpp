/*
 * Runs the query class and its save and layout helpers against a real database, so that the SQL it
 * builds is judged by the rows the server returns. The fixture fills a table of four clients, and
 * each test sets up its own queries on the shared connection. Filters, ordering and totals are
 * read back through the query, while the effect of writes is mostly counted by a separate query.
 * The save tests also force key and procedure errors to see that a transaction is undone as a
 * whole.
 */
#include "controls/kiv_query.h"
#include "controls/layout_store.h"
#include "controls/save_data_sets.h"
#include "controls/xml_node.h"
#include "platform/data/connection.h"
#include "platform/data/stored_proc.h"
#include "tests/support/database_test.h"

#include <gtest/gtest.h>

#include <ostream>

// The printer has to sit in the namespace of QString, where Google Test finds it by
// argument-dependent lookup; otherwise a failed comparison would not print as readable text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

using controls::TKivQuery;

namespace {

// The rows are chosen for the edge cases: names in mixed case, a name with ё, a name with a quote,
// and one null amount. The amounts 1, 2 and 3 add up to 6, the starting figure of the totals
// tests.
class TKivQueryTest : public support::FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        m_db = std::make_unique<data::Connection>(QStringLiteral("KIVTEST"));
        data::ConnectionParams p;
        p.database = databasePath();
        m_db->setParams(p);
        m_db->Open();
        exec("create table clients (cdclient integer not null primary key, name varchar(40), amount double precision)");
        exec("insert into clients values (1, 'Иванов', 1)");
        exec("insert into clients values (2, 'петров', 2)");
        exec("insert into clients values (3, 'ёлкин', 3)");
        exec("insert into clients values (4, 'O''Brien', null)");
    }
    void TearDown() override { m_db.reset(); }

    // The statements hold Cyrillic literals, so the bytes are read as UTF-8.
    void exec(const char *sql) { m_db->ExecSQL(QString::fromUtf8(sql)); }
    data::Connection &db() { return *m_db; }

    // The key column of every row, in the query's order.
    static QStringList keys(TKivQuery &q)
    {
        QStringList result;
        for (q.First(); !q.Eof(); q.Next())
            result << q.FieldByName(QStringLiteral("CDCLIENT"))->AsString();
        // The walk above ends past the last row; the cursor is left on the first row, not where
        // the caller had it.
        q.First();
        return result;
    }

    // Asks the table through a query of its own, so rows that a tested query holds in its cache or
    // hides by its filter do not affect the count.
    int countRows(const char *where)
    {
        data::Query q(db());
        q.setSQL(QStringLiteral("select count(*) from clients where ") + QString::fromUtf8(where));
        q.Open();
        return q.Fields(0)->AsInteger();
    }

private:
    std::unique_ptr<data::Connection> m_db;
};

// One condition and the rows it should leave: kind is the operator's number as SetKind takes it,
// and expectedKeys lists the keys joined by commas in query order.
struct FilterCase
{
    const char *what;
    const char *field;
    int kind;
    const char *value;
    bool numeric;
    const char *expectedKeys;
};

} // namespace

TEST_F(TKivQueryTest, ConditionsFilterRowsAsTheServerCompares)
{
    TKivQuery q(db());
    // the own condition has an OR: the filter must still narrow all of it
    q.SetSQL(
        QStringLiteral("select c.cdclient, c.name, c.amount * 2, c.amount, upper(c.name),\r\n"
                       "  (select first 1 x.name from clients x where x.cdclient = c.cdclient)\r\nfrom clients c\r\n"
                       "where c.cdclient > 1 or c.cdclient = 1\r\norder by c.cdclient\r\n"));
    q.Open();
    // Expressions without an alias are numbered among themselves: AMOUNT stands fourth but takes
    // no number, so upper(c.name) is COLUMN2 and the subselect COLUMN3.
    EXPECT_EQ(q.fieldNames(), (QStringList{"CDCLIENT", "NAME", "COLUMN1", "AMOUNT", "COLUMN2", "COLUMN3"}));
    // The query's own condition holds for all four rows. As AND binds tighter than OR, a filter
    // appended without brackets would let rows 2, 3 and 4 through whatever it asked.
    q.SetFiltered(true);
    // Two rows need working out. COLUMN1 holds 2, 4, 6 and null, so comparing with 3 leaves keys 2
    // and 3, the null failing the comparison. The pattern %ов fits Иванов and петров, and the
    // expected 3,4 show that kind 10 is a negated match.
    const FilterCase cases[] = {
        {"contains, case not considered", "NAME", 6, "ив", false, "1"},
        {"lower-case yo matches as the server upper-cases it", "NAME", 6, "ёл", false, "3"},
        {"quote in the value", "NAME", 0, "o'brien", false, "4"},
        {"list with blanks around commas", "NAME", 7, "иванов , петров", false, "1,2"},
        {"not in list", "NAME", 8, "иванов,петров", false, "3,4"},
        {"starting with", "NAME", 9, "пет", false, "2"},
        {"own wildcard kept", "NAME", 10, "%ов", false, "3,4"},
        {"computed column by its analyser name", "COLUMN1", 3, "3", true, "2,3"},
        {"function column by its analyser name", "COLUMN2", 9, "П", true, "2"},
        {"subselect column by its analyser name", "COLUMN3", 9, "ив", false, "1"},
        {"field not in the select list is left out", "NOSUCH", 0, "x", false, "1,2,3,4"},
    };
    for (const FilterCase &c : cases) {
        controls::TKivConditions &conds = q.Conditions();
        // The filter stays on through the loop, so the condition is replaced as one batch; between
        // Clear and the last setter it is incomplete.
        conds.BeginUpdate();
        conds.Clear();
        controls::TKivCondition *cond = conds.Add();
        cond->SetFieldName(QString::fromUtf8(c.field));
        cond->SetIsNumeric(c.numeric);
        cond->SetKind(c.kind);
        cond->SetValue(QString::fromUtf8(c.value));
        conds.EndUpdate();
        // Nothing in the loop reopens the query, so it must come out of EndUpdate open; reading
        // keys from a closed one would tell nothing about the filter.
        ASSERT_TRUE(q.Active()) << c.what;
        EXPECT_EQ(keys(q).join(QLatin1Char(',')), QString::fromUtf8(c.expectedKeys)) << c.what;
    }
}

TEST_F(TKivQueryTest, FilterSwitchRebuildsOnceAndLeavesExecutedStatementsAlone)
{
    TKivQuery q(db());
    q.SetSQL(QStringLiteral("select c.cdclient, c.name from clients c order by c.cdclient"));
    int fired = 0;
    q.SQLFilteredChanged = [&](TKivQuery &) { ++fired; };
    controls::TKivCondition *cond = q.Conditions().Add();
    cond->SetFieldName(QStringLiteral("cdclient"));
    cond->SetIsNumeric(true);
    cond->SetValue(QStringLiteral("2"));
    q.Open();
    EXPECT_EQ(keys(q).size(), 4);
    q.SetFiltered(true);
    // Setting the value it already has must not fire the event again, hence one call and not two.
    q.SetFiltered(true);
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(q.Active());
    // The column is written as c.cdclient, as in the select list, though the condition names it
    // plain and in lower case. The where clause goes in ahead of the order by, and the value is
    // quoted even for a numeric condition.
    EXPECT_EQ(q.effectiveSQL(),
              QStringLiteral("select c.cdclient, c.name from clients c where (c.cdclient= '2')  order by c.cdclient"));
    EXPECT_EQ(keys(q), QStringList{"2"});

    // the same query reused for an update writes every row, not the filtered one
    q.Close();
    q.SetSQL(QStringLiteral("update clients c set amount = 7"));
    // The filter is still switched on here; had its condition been added to the update, the count
    // below would be 1.
    q.ExecSQL();
    EXPECT_EQ(countRows("amount = 7"), 4);
}

TEST_F(TKivQueryTest, OrderingUsesPlainColumnsOnly)
{
    TKivQuery q(db());
    q.SetSQL(QStringLiteral("select c.cdclient, c.name, c.amount + 1 more from clients c"));
    q.Open();
    controls::TKivOrderingList &o = q.Ordering();
    // An alias for the expression c.amount + 1: it is kept in the list, but gives no text to the
    // order by.
    o.Add(QStringLiteral("more"));
    o.Add(QStringLiteral("name"), true);
    // Names are matched without regard to case, so this counts as a repeat: the count stays 2 and
    // the first direction, descending, stands.
    o.Add(QStringLiteral("NAME"), false);
    EXPECT_EQ(o.Count(), 2);
    EXPECT_TRUE(o.GetDescending(1));
    EXPECT_EQ(o.GetSQLText(), QStringLiteral("upper(c.name) desc"));
    // The query was open when the ordering changed and must be open again, already sorted, without
    // a call from the test.
    EXPECT_TRUE(q.Active());
    // by upper case, descending: ПЕТРОВ, ИВАНОВ, ЁЛКИН, O'BRIEN
    EXPECT_EQ(keys(q), (QStringList{"2", "1", "3", "4"}));
}

TEST_F(TKivQueryTest, TotalsFollowOpenPostDeleteAndCancel)
{
    exec("delete from clients where cdclient = 4");
    TKivQuery q(db());
    q.SetSQL(QStringLiteral("select cdclient, name, amount from clients order by cdclient"));
    q.setRequestLive(true);
    q.Aggregates().Add(QStringLiteral("amount"));
    q.Aggregates().Add(QStringLiteral("name"));
    q.Aggregates().Add(QStringLiteral("nosuch"));
    q.Open();
    EXPECT_EQ(q.GetAggregateValue(0), 6.0);
    // A text column and a field the query lacks both total 0 instead of raising an error.
    EXPECT_EQ(q.GetAggregateValue(1), 0.0);
    EXPECT_EQ(q.GetAggregateValue(2), 0.0);

    q.Next();
    q.Edit();
    // Row 2 goes from 2 to 5, so the total is 1 + 5 + 3 = 9 before the post, and the post must not
    // add the difference a second time.
    q.FieldByName(QStringLiteral("AMOUNT"))->setAsFloat(5);
    EXPECT_EQ(q.GetAggregateValue(0), 9.0) << "the footer follows the line being edited";
    q.Post();
    EXPECT_EQ(q.GetAggregateValue(0), 9.0);
    q.First();
    // Removes the row with amount 1, leaving 5 + 3 = 8.
    q.Delete();
    EXPECT_EQ(q.GetAggregateValue(0), 8.0);
    q.Append();
    q.FieldByName(QStringLiteral("CDCLIENT"))->setAsInteger(9);
    q.FieldByName(QStringLiteral("AMOUNT"))->setAsFloat(4);
    q.Post();
    EXPECT_EQ(q.GetAggregateValue(0), 12.0);
    q.Edit();
    // The appended row goes from 4 to 100, giving 5 + 3 + 100 = 108; Cancel has to take that
    // difference out again.
    q.FieldByName(QStringLiteral("AMOUNT"))->setAsFloat(100);
    EXPECT_EQ(q.GetAggregateValue(0), 108.0);
    q.Cancel();
    EXPECT_EQ(q.GetAggregateValue(0), 12.0);
    q.Close();
    EXPECT_EQ(q.GetAggregateValue(0), 0.0);
    // Three totals were added, so index 3 is the first one out of range; unlike an unknown field
    // name, a bad index throws.
    EXPECT_THROW((void)q.GetAggregateValue(3), std::out_of_range);
}

// The totals are taken afresh from every row, a calculated field's too:
// on open without a scroll event per row (a detail reopened on each would be
// read once a row), with a pending edit counted once, and again over the
// rows a filter leaves.
TEST_F(TKivQueryTest, TotalsAreTakenAfreshFromEveryRow)
{
    TKivQuery q(db());
    q.SetSQL(QStringLiteral("select cdclient, name, amount from clients order by cdclient"));
    q.setRequestLive(true);
    // The calculated field is declared before Open, and its value exists only through the handler
    // below, so its total cannot come from a sum over the table.
    q.AddField(QStringLiteral("TWICE"), data::FieldType::Float);
    q.OnCalcFields = [](data::DataSet &set) {
        set.FieldByName(QStringLiteral("TWICE"))->setAsFloat(2 * set.FieldByName(QStringLiteral("AMOUNT"))->AsFloat());
    };
    q.Aggregates().Add(QStringLiteral("AMOUNT"));
    q.Aggregates().Add(QStringLiteral("TWICE"));
    int scrolls = 0;
    q.AfterScroll = [&scrolls](data::DataSet &) { ++scrolls; };
    q.Open();
    // The fourth row has a null amount and adds nothing to either total: 1 + 2 + 3 = 6, and twice
    // that is 12.
    EXPECT_EQ(q.GetAggregateValue(0), 6.0);
    EXPECT_EQ(q.GetAggregateValue(1), 12.0);
    // Walking the four rows with events on would go past this limit.
    EXPECT_LE(scrolls, 2);
    EXPECT_EQ(q.RecNo(), 1);

    q.Last();
    q.Edit();
    // The last row's null becomes 10 and is still unposted when the totals are taken: 6 + 10 = 16,
    // and 32 for the doubled field.
    q.FieldByName(QStringLiteral("AMOUNT"))->setAsFloat(10);
    q.CalcAggregates();
    EXPECT_EQ(q.State(), data::DataSetState::Browse);
    EXPECT_EQ(q.GetAggregateValue(0), 16.0);
    EXPECT_EQ(q.GetAggregateValue(1), 32.0);
    // Taking the totals ends the edit, keeping its value, and leaves the cursor on the first row
    // although it stood on the last.
    EXPECT_EQ(q.RecNo(), 1);

    // A filter given as text, unlike the condition list of the earlier tests; it leaves rows 1 and
    // 2, so 1 + 2 = 3 and 2 + 4 = 6.
    q.SetFilterText(QStringLiteral("cdclient < 3"));
    q.SetFiltered(true);
    EXPECT_EQ(q.GetAggregateValue(0), 3.0);
    EXPECT_EQ(q.GetAggregateValue(1), 6.0);
    q.SetFiltered(false);
    EXPECT_EQ(q.GetAggregateValue(0), 16.0);
}

TEST_F(TKivQueryTest, SaveHelpersWriteOneTransactionAndKeepTheCacheOnFailure)
{
    exec("create table lines (id integer not null primary key, cdclient integer, amount double precision)");
    exec("insert into lines values (1, 1, 10)");
    TKivQuery header(db());
    header.SetSQL(QStringLiteral("select cdclient, name from clients where cdclient = 1"));
    header.setRequestLive(true);
    TKivQuery lines(db());
    lines.SetSQL(QStringLiteral("select id, cdclient, amount from lines"));
    lines.setRequestLive(true);
    lines.setCachedUpdates(true);
    header.Open();
    lines.Open();

    bool success = false;
    // The return value tells whether there was anything to save, and success whether it went well;
    // with no changes the answer is false and true.
    EXPECT_FALSE(controls::SaveDataSets({&header, &lines}, success));
    EXPECT_TRUE(success);
    EXPECT_FALSE(db().InTransaction());

    // the second line repeats a key: its apply fails after the header's post
    header.Edit();
    header.FieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("Сидоров"));
    lines.Append();
    lines.FieldByName(QStringLiteral("ID"))->setAsInteger(2);
    lines.Post();
    lines.Append();
    lines.FieldByName(QStringLiteral("ID"))->setAsInteger(1);
    lines.Post();
    EXPECT_ANY_THROW(controls::SaveMasterDetail(header, lines));
    EXPECT_FALSE(db().InTransaction());
    EXPECT_EQ(countRows("name = 'Сидоров'"), 0);
    EXPECT_TRUE(lines.UpdatesPending());

    // mend the line and save again: everything lands, the cache is cleared;
    // the header without a cache shows the posted text the database lost, so
    // it is read again first
    header.ReopenAtKey();
    EXPECT_EQ(header.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Иванов"));
    // The line with the repeated key was appended last; giving it key 3 removes the clash.
    lines.Last();
    lines.Edit();
    lines.FieldByName(QStringLiteral("ID"))->setAsInteger(3);
    lines.Post();
    header.Edit();
    header.FieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("Смирнов"));
    EXPECT_TRUE(controls::SaveDataSets({&header, &lines}, success));
    EXPECT_TRUE(success);
    EXPECT_FALSE(lines.UpdatesPending());
    EXPECT_EQ(countRows("name = 'Смирнов'"), 1);
    data::Query check(db());
    check.setSQL(QStringLiteral("select count(*) from lines"));
    check.Open();
    // The line stored at the start plus the two that failed at first and were kept in the cache.
    EXPECT_EQ(check.Fields(0)->AsInteger(), 3);
}

TEST_F(TKivQueryTest, QueryLayoutRestoresOrderingConditionsTotalsAndFilter)
{
    TKivQuery q(db());
    // The layout is filed under the query's object name, so the query that loads it below carries
    // the same one.
    q.setObjectName(QStringLiteral("qClients"));
    q.SetSQL(QStringLiteral("select c.cdclient, c.name, c.amount from clients c"));
    q.Ordering().Add(QStringLiteral("NAME"), true);
    controls::TKivCondition *cond = q.Conditions().Add();
    cond->SetFieldName(QStringLiteral("NAME"));
    cond->SetKind(6);
    cond->SetValue(QStringLiteral("ов"));
    q.Aggregates().Add(QStringLiteral("AMOUNT"));
    q.SetFiltered(true);
    controls::XmlNode node(QStringLiteral("Grid1"));
    controls::SaveQueryLayout(node, &q);
    // a stored kind outside the operator table is ignored
    node.find(QStringLiteral("qClients"))
        ->find(QStringLiteral("CONDITIONS"))
        ->child(0)
        ->setAttribute(QStringLiteral("KIND"), 42);
    // Going through text and back checks the written form too, not just the node tree in memory.
    const std::unique_ptr<controls::XmlNode> stored = controls::XmlNode::fromXml(node.toXml());
    ASSERT_TRUE(stored);

    TKivQuery other(db());
    other.setObjectName(QStringLiteral("qClients"));
    other.SetSQL(q.SQL());
    controls::GridLayoutDesc grid;
    // Opened before loading, so the layout is applied to a live query, which has to end up open
    // with the new SQL.
    other.Open();
    controls::LoadGridLayout(*stored, grid, &other);
    EXPECT_TRUE(other.Active());
    EXPECT_TRUE(other.SQLFiltered());
    // The stored 42 is dropped and the condition keeps the kind a new one starts with, 0.
    EXPECT_EQ(other.Conditions().GetItem(0)->Kind(), 0);
    other.Conditions().GetItem(0)->SetKind(6);
    // With kind 6 set by hand the text ов fits Иванов and петров; the restored descending order
    // puts 2 before 1, and the total is 2 + 1 = 3.
    EXPECT_EQ(keys(other), (QStringList{"2", "1"}));
    EXPECT_EQ(other.GetAggregateValue(0), 3.0);
}

TEST_F(TKivQueryTest, CachedPostsApplyAtOnceAndComeBackOnTheRecord)
{
    TKivQuery q(db());
    q.setSQL(QStringLiteral("select cdclient, name, amount from clients order by cdclient"));
    q.setRequestLive(true);
    q.setCachedUpdates(true);
    // Names the field by which the record is found again after the reopen; without a key the
    // cursor could not be expected back on row 3.
    q.setKeyField(QStringLiteral("CDCLIENT"));
    q.setObOptions(static_cast<int>(controls::TKivQueryOption::kqApplyAfterPost)
                   | static_cast<int>(controls::TKivQueryOption::kqReopenAfterApply));
    // Both questions may be asked of a closed query: it counts as empty and unchanged.
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_FALSE(q.HasChanges());
    q.Open();
    q.Next();
    q.Next();
    q.Edit();
    EXPECT_TRUE(q.HasChanges());
    q.FieldByName(QStringLiteral("AMOUNT"))->setAsFloat(33);
    q.Post();
    // The post has already emptied the cache, with no separate call to apply it, and the count
    // below finds the value in the table.
    EXPECT_FALSE(q.UpdatesPending());
    EXPECT_EQ(countRows("amount = 33"), 1);
    EXPECT_EQ(q.FieldByName(QStringLiteral("CDCLIENT"))->AsInteger(), 3);
    EXPECT_FALSE(q.HasChanges());
}

// What a user would lose on closing (asked while a UserChangesOnly lives):
// a record put in edit counts only once a value differs from the stored one
// (a value typed back is none); a new record only once it differs from what
// it held when marked unchanged (the card's defaults), and without such a
// mark it always counts. Outside that question a record being edited or
// inserted is a change to save, as it always was.
TEST_F(TKivQueryTest, ARecordCountsAsChangedOnlyWhenItsValuesDiffer)
{
    // The rules must hold alike with and without cached updates.
    for (const bool cached : {false, true}) {
        TKivQuery q(db());
        q.setSQL(QStringLiteral("select cdclient, name, amount from clients order by cdclient"));
        q.setRequestLive(true);
        q.setCachedUpdates(cached);
        q.Open();
        const auto user = [&q] {
            // The guard lives until the lambda returns, so HasChanges is asked inside its scope;
            // calls made directly on q below get the wider answer.
            const TKivQuery::UserChangesOnly only;
            return q.HasChanges();
        };
        q.Edit();
        EXPECT_FALSE(user()) << cached;
        EXPECT_TRUE(q.HasChanges()) << cached << ": still one to save";
        q.FieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("Сидоров"));
        EXPECT_TRUE(user()) << cached;
        q.FieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("Иванов"));
        EXPECT_FALSE(user()) << cached << ": typed back";
        // The stored amount is 1, and null counts as different from it.
        q.FieldByName(QStringLiteral("AMOUNT"))->Clear();
        EXPECT_TRUE(user()) << cached << ": 1 emptied";
        q.Cancel();

        q.Append();
        EXPECT_TRUE(user()) << cached << ": a new record nobody marked";
        q.FieldByName(QStringLiteral("CDCLIENT"))->setAsInteger(9);
        q.FieldByName(QStringLiteral("AMOUNT"))->setAsFloat(0);
        // Takes the present values as the ones to compare with: key 9, amount 0 and a name still
        // null. Clearing the name further down returns to exactly that state.
        q.MarkUnchanged();
        EXPECT_FALSE(user()) << cached << ": the defaults only";
        EXPECT_TRUE(q.HasChanges()) << cached << ": a new record can be saved as it is";
        q.FieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("Новый"));
        EXPECT_TRUE(user()) << cached;
        q.FieldByName(QStringLiteral("NAME"))->Clear();
        EXPECT_FALSE(user()) << cached;
        q.Cancel();
        q.Append();
        EXPECT_TRUE(user()) << cached << ": the mark was the former record's";
        q.Cancel();
        // No record is being edited here, so the mark must neither fail nor make a change appear.
        q.MarkUnchanged();
        EXPECT_FALSE(user()) << cached << ": browsing";
        EXPECT_FALSE(q.HasChanges()) << cached;
    }
}

TEST_F(TKivQueryTest, ProcedureAndListSavesRollBackOnFailure)
{
    exec("create exception too_much 'Слишком много'");
    // The insert comes before the check, so for 500 the row is already written when the exception
    // is raised and only a rollback can remove it.
    exec("create procedure add_client (id integer) as begin "
         "insert into clients (cdclient, name) values (:id, 'новый'); "
         "if (id > 100) then exception too_much; end");
    data::StoredProc proc(db());
    proc.setStoredProcName(QStringLiteral("ADD_CLIENT"));
    proc.ParamByName(QStringLiteral("ID")).setAsInteger(5);
    controls::ExecProcInTransaction(proc);
    EXPECT_EQ(countRows("cdclient = 5"), 1);
    proc.ParamByName(QStringLiteral("ID")).setAsInteger(500);
    EXPECT_ANY_THROW(controls::ExecProcInTransaction(proc));
    EXPECT_FALSE(db().InTransaction());
    EXPECT_EQ(countRows("cdclient = 500"), 0);

    bool success = false;
    // An empty list is treated as nothing to save: no work done, yet a success.
    EXPECT_FALSE(controls::SaveDataSetList({}, success));
    EXPECT_TRUE(success);

    // a list posts inside its transaction too: the failing second query
    // takes the first one's write back with it
    TKivQuery first(db());
    first.setSQL(QStringLiteral("select cdclient, amount from clients where cdclient = 1"));
    first.setRequestLive(true);
    first.setCachedUpdates(true);
    TKivQuery second(db());
    second.setSQL(QStringLiteral("select cdclient, name from clients where cdclient = 2"));
    second.setRequestLive(true);
    first.Open();
    second.Open();
    first.Edit();
    // Left unposted on purpose: the save has to post it into the cache and apply it before it
    // reaches the second query.
    first.FieldByName(QStringLiteral("AMOUNT"))->setAsFloat(77);
    second.Edit();
    second.FieldByName(QStringLiteral("CDCLIENT"))->setAsInteger(1); // a repeated key
    EXPECT_ANY_THROW(controls::SaveDataSetList({&first, &second}, success));
    // The earlier call left success true, so the false read here was set by the failing save.
    EXPECT_FALSE(success);
    EXPECT_FALSE(db().InTransaction());
    EXPECT_EQ(countRows("amount = 77"), 0);
    // The value 77 is gone from the table but still waits in the cache, so the save can be
    // repeated.
    EXPECT_TRUE(first.UpdatesPending());
}
