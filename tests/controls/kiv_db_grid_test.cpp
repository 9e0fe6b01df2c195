/*
 * Drives the grid control with key presses, mouse clicks and direct calls against a small scratch
 * database, then checks the outcome in the query's record, the model, the painted pixels and the
 * recorded dialog messages. GridTest opens the connection, creates three people, and builds a
 * query and an unattached grid. openGrid() then opens the query, attaches and shows the grid and
 * loads the rows, so tests adjust descriptions or options before or after it depending on what
 * they check. Row positions and totals asserted later rest on those three rows and on their order.
 */
#include "controls/grid_delegate.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/ob_context.h"
#include "controls/xml_node.h"
#include "platform/data/connection.h"
#include "platform/data/data_set_model.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/rtl/date_time.h"
#include "platform/ui/dialog_service.h"
#include "tests/support/database_test.h"
#include "tests/support/error_box_hook.h"
#include "tests/support/scripted_answerer.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

#include <ostream>

// GoogleTest finds PrintTo by argument-dependent lookup, so the function must stand in QString's
// own namespace. The macros open that namespace when Qt is built inside one and expand to nothing
// otherwise. Without it a failed comparison would not print its strings as quoted readable text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

using controls::ColumnKind;
using controls::TKivColumnDesc;
using controls::TKivDBGrid;
using controls::TKivQuery;

namespace {

// Builds a description with what the tests usually need; the caller changes the other members on
// the returned copy. Text goes through fromUtf8 because the captions are Cyrillic literals. The
// width of 90 is a plain starting value, which tests about widths replace with their own.
TKivColumnDesc column(const char *field, const char *title = "", bool visible = true)
{
    TKivColumnDesc c;
    c.FieldName = QString::fromUtf8(field);
    c.TitleCaption = QString::fromUtf8(title);
    c.Visible = visible;
    c.Width = 90;
    return c;
}

// Shared fixture. Its helpers fall into three groups: openGrid() brings the parts together, the
// click and key helpers send real Qt events so that the grid's own handlers run, and current(),
// ordering() and count() read the results back. The helpers that take a field name need an open
// query, since they look the field up in it.
class GridTest : public support::FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        m_db = std::make_unique<data::Connection>(QStringLiteral("GRIDTEST"));
        data::ConnectionParams p;
        p.database = databasePath();
        m_db->setParams(p);
        m_db->Open();
        // The check on amount lets a test store a value the database is sure to refuse: 5000
        // breaks "amount < 1000", while null passes. The three rows carry a positive, a zero and a
        // null amount, and the flags 0, 1 and null, so that the zero, null and total rules can be
        // told apart.
        exec("create table people (id integer not null primary key, name varchar(40), amount double precision,"
             " flag smallint, born date, check (amount is null or amount < 1000))");
        exec("insert into people values (1, 'Иванов', 10, 0, '2024-03-05')");
        exec("insert into people values (2, 'Петров', 0, 1, null)");
        exec("insert into people values (3, 'Сидоров', null, null, null)");
        query = std::make_unique<TKivQuery>(*m_db);
        // The computed column twice is there to be a field that no ordering can be built on. There
        // is no "order by" here, so tests that need a certain order after adding rows set their
        // own SQL.
        query->SetSQL(QStringLiteral("select id, name, amount, flag, born, amount * 2 as twice from people"));
        query->setKeyField(QStringLiteral("ID"));
        query->setRequestLive(true);
        grid = std::make_unique<TKivDBGrid>();
        grid->resize(700, 300);
    }
    void TearDown() override
    {
        // The order matters: the grid holds a plain pointer to the query, and the query was built
        // on the connection. Left to the destructor, the members would go in reverse order of
        // declaration, which would destroy m_db first, so they are released here by hand.
        grid.reset();
        query.reset();
        m_db.reset();
    }

    void exec(const char *sql) { m_db->ExecSQL(QString::fromUtf8(sql)); }
    // Counts through a separate query on the same connection, so the answer comes from the table
    // itself and not from the rows the grid's query has loaded. That makes it a check on whether a
    // delete really reached the database.
    [[nodiscard]] int count(const char *table) const
    {
        data::Query q(*m_db);
        q.setSQL(QStringLiteral("select count(*) from ") + QString::fromUtf8(table));
        q.Open();
        return q.Fields(0)->AsInteger();
    }
    // Opens the query before attaching it, so that its fields exist when the grid builds its
    // columns. Processing events lets the view lay itself out, which the click helpers need for
    // their coordinates. It may be called again after the SQL was changed on a closed query.
    void openGrid()
    {
        query->Open();
        grid->setQuery(query.get());
        grid->show();
        QCoreApplication::processEvents();
        // every row in the model, however far the view has fetched yet
        while (grid->dataModel()->canFetchMore({}))
            grid->dataModel()->fetchMore({});
    }
    // Gives the column's place in the model, which is also the header's logical index. It does not
    // change when columns are moved or hidden; where a column stands on screen comes from the
    // header's visualIndex() instead.
    [[nodiscard]] int modelColumn(const char *field) const
    {
        return grid->dataModel()->columnOf(query->FieldByName(QString::fromUtf8(field)));
    }
    void selectColumn(const char *field) { grid->setSelectedColumn(modelColumn(field)); }
    [[nodiscard]] QString current(const char *field = "NAME") const
    {
        return query->FieldByName(QString::fromUtf8(field))->AsString();
    }
    // Clicks the middle of the title, away from the section borders where a press would start a
    // resize. sectionViewportPosition() takes horizontal scrolling into account, so the point is
    // right for the header's viewport. The section must be visible, or it has no width to click
    // in.
    void clickTitle(const char *field, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QHeaderView *header = grid->horizontalHeader();
        const int logical = modelColumn(field);
        const QPoint at(header->sectionViewportPosition(logical) + header->sectionSize(logical) / 2, 5);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers, at);
    }
    // Clicks the NAME cell of a row, counted from 0 in the model. NAME must be visible and the row
    // within the viewport, because visualRect() of a hidden cell gives no usable point.
    void clickRow(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QRect cell = grid->visualRect(grid->dataModel()->index(row, modelColumn("NAME")));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, cell.center());
    }
    // Sends one key press per character straight to the grid, so no keyboard focus is needed. The
    // key code is Key_unknown, as for letters outside the Latin keys, so the grid can learn the
    // letter from the event's text alone.
    void type(const QString &text)
    {
        for (const QChar c : text) {
            QKeyEvent event(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(grid.get(), &event);
        }
    }
    // A real keyboard delivers Backspace and Space with a text as well as a code, so both are
    // given one here. Code that looks at either part of the event then behaves as it does for a
    // user. Other keys carry no text, and no release event follows the press.
    void key(Qt::Key code, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QString text = code == Qt::Key_Backspace ? QStringLiteral("\b")
                             : code == Qt::Key_Space   ? QStringLiteral(" ")
                                                       : QString();
        QKeyEvent event(QEvent::KeyPress, code, modifiers, text);
        QApplication::sendEvent(grid.get(), &event);
    }
    // Writes the query's ordering as one string in order of priority, such as "NAME, ID desc" for
    // NAME ascending and then ID descending. An empty string means that no ordering is set.
    [[nodiscard]] QString ordering() const
    {
        QStringList parts;
        for (int i = 0; i < query->Ordering().Count(); ++i)
            parts << query->Ordering().GetFieldName(i) + (query->Ordering().GetDescending(i) ? " desc" : "");
        return parts.join(", ");
    }

    std::unique_ptr<TKivQuery> query;
    std::unique_ptr<TKivDBGrid> grid;
    // Stands in for the user at message boxes: answer() queues the reply to a coming question, and
    // messages() keeps what was shown. Tests compare the number of messages before and after a
    // step, so an unexpected box is noticed too.
    ui::ScriptedAnswerer answers;
    ui::ErrorBoxHook errors; // what the shell's hook would show

private:
    std::unique_ptr<data::Connection> m_db;
};

} // namespace

// Checks how descriptions map to view columns. Fields are matched by name without regard to case,
// the order of the descriptions becomes the visual order, and a field with no description is
// hidden. A description naming no field, like NOSUCH, is passed over.
TEST_F(GridTest, ColumnsFollowTheirDescriptions)
{
    openGrid();
    // without descriptions every field shows
    for (int c = 0; c < grid->dataModel()->columnCount(); ++c)
        EXPECT_FALSE(grid->isColumnHidden(c));

    auto name = column("name", "Фамилия");
    name.Width = 120;
    auto amount = column("AMOUNT", "Сумма");
    amount.ReadOnly = true;
    auto flag = column("FLAG", "Флаг");
    flag.Kind = ColumnKind::Boolean;
    auto born = column("BORN", "Дата");
    born.Kind = ColumnKind::PickList;
    born.PickList = QStringList{QStringLiteral("a"), QStringLiteral("b")};
    grid->SetColumns({name, column("ID", "Код", false), amount, flag, born, column("NOSUCH")});

    QHeaderView *header = grid->horizontalHeader();
    EXPECT_TRUE(grid->isColumnHidden(modelColumn("ID")));
    EXPECT_TRUE(grid->isColumnHidden(modelColumn("TWICE")));
    // NAME is the second field of the query but the first description, so it comes to visual place
    // 0. AMOUNT gets place 1 and not 2, although the hidden ID is described between them: hidden
    // columns take no place among the shown ones.
    EXPECT_EQ(header->visualIndex(modelColumn("NAME")), 0);
    EXPECT_EQ(header->visualIndex(modelColumn("AMOUNT")), 1);
    EXPECT_EQ(grid->columnWidth(modelColumn("NAME")), 120);
    EXPECT_EQ(grid->columnOfModel(modelColumn("NAME"))->TitleCaption, QStringLiteral("Фамилия"));
    // The second argument limits the search to visible columns. ID is the second description, so
    // it is found at index 1 when hidden ones count and gives -1 when they do not.
    EXPECT_EQ(grid->IndexOfField(QStringLiteral("id"), false), 1);
    EXPECT_EQ(grid->IndexOfField(QStringLiteral("id"), true), -1);

    // read-only and Boolean columns get no cell editor; a pick list gets its values
    QWidget parent;
    QStyleOptionViewItem option;
    auto *delegate = grid->itemDelegate();
    // Makes the index anew at each call from the field name. The editors created from these
    // indexes get the local parent widget, which deletes them at the end of the test.
    const auto at = [&](const char *field) { return grid->dataModel()->index(0, modelColumn(field)); };
    EXPECT_EQ(delegate->createEditor(&parent, option, at("AMOUNT")), nullptr);
    EXPECT_EQ(delegate->createEditor(&parent, option, at("FLAG")), nullptr);
    EXPECT_NE(delegate->createEditor(&parent, option, at("NAME")), nullptr);
    auto *box = qobject_cast<QComboBox *>(delegate->createEditor(&parent, option, at("BORN")));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->count(), 2);
    EXPECT_EQ(box->itemText(1), QStringLiteral("b"));

    // hiding a column takes it out
    name.Visible = false;
    // The new list replaces the old one whole. NAME is described but not visible, so AMOUNT moves
    // up to visual place 0, and the fields left out of the list are hidden again.
    grid->SetColumns({name, amount});
    EXPECT_TRUE(grid->isColumnHidden(modelColumn("NAME")));
    EXPECT_EQ(header->visualIndex(modelColumn("AMOUNT")), 0);
    grid->grab(); // painting all kinds of cells must not fail
    EXPECT_EQ(grid->drawErrorCount(), 0);
}

TEST_F(GridTest, RowsComeInWhileTheLastOneShowsEvenWithTheFirstFieldHidden)
{
    // The view asks for more rows only where its last row's first model
    // column shows; a hidden key field first must not stop it at one row.
    for (int id = 4; id <= 40; ++id)
        exec(QStringLiteral("insert into people (id, name) values (%1, 'x')").arg(id).toUtf8().constData());
    // Does the steps of openGrid() by hand, because that helper fetches all rows itself and would
    // hide a view that stops asking. Here the rows must arrive through the view's own requests.
    query->Open();
    grid->setQuery(query.get());
    grid->SetColumns({column("ID", "Код", false), column("NAME", "Фамилия")});
    // Tall enough to hold all 40 rows, the three of the fixture and the 37 added, so the last
    // loaded row stays in sight and the view has a reason to go on fetching. Several rounds of
    // events follow, since one batch can lead to the next request.
    grid->resize(400, 2000);
    grid->show();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(grid->dataModel()->rowCount(), 40);
}

// Pins down the order of the rules for a cell's text: null is always empty, a zero is empty unless
// kdgShowZeroes is set, and only then does the display format apply. So 0.0 with the format "0.00"
// still gives nothing, while 2.5 gives "2,50" with a decimal comma.
TEST_F(GridTest, CellTextsFollowZeroRuleAndDisplayFormat)
{
    openGrid();
    const auto *amount = query->FieldByName(QStringLiteral("AMOUNT"));
    const auto *born = query->FieldByName(QStringLiteral("BORN"));
    const auto *name = query->FieldByName(QStringLiteral("NAME"));
    auto dated = column("BORN");
    dated.DisplayFormat = QStringLiteral("dd.mm.yyyy");
    auto textDated = column("NAME");
    textDated.DisplayFormat = QStringLiteral("dd.mm.yyyy");
    auto money = column("AMOUNT");
    money.DisplayFormat = QStringLiteral("0.00");
    // A null column stands for a field without a description, where no format is known. The case
    // that puts a date format on the text field NAME expects the text unchanged, because a date
    // format has no say over a value that is not a date.
    struct Case
    {
        const TKivColumnDesc *column;
        const data::Field *field;
        QVariant value;
        bool showZeroes;
        const char *expected;
    } cases[] = {
        {nullptr, amount, 0.0, false, ""},
        {nullptr, amount, 0.0, true, "0"},
        {nullptr, amount, QVariant(), true, ""},
        {&money, amount, 0.0, false, ""},
        {&money, amount, 2.5, false, "2,50"},
        {&dated, born, QDate(2024, 3, 5), false, "05.03.2024"},
        {&textDated, name, QStringLiteral("Иванов"), false, "Иванов"},
    };
    for (const Case &c : cases) {
        // Sets the whole option word for each case, so that no case inherits the zero rule of the
        // one before it.
        grid->setObOptions(c.showZeroes ? controls::kdgShowZeroes : 0);
        EXPECT_EQ(grid->cellText(c.column, c.field, c.value), QString::fromUtf8(c.expected)) << c.expected;
    }
}

// Follows one total through the life of the rows. It starts at 10 from the amounts 10, 0 and null,
// becomes 234.5 when the first row is posted with that value, and falls to 0 when that row is
// deleted. The footer appears only once the query has an aggregate.
TEST_F(GridTest, FooterShowsTotalsThatFollowPostAndDelete)
{
    openGrid();
    EXPECT_FALSE(grid->FooterShown());
    EXPECT_FALSE(grid->footer()->isVisible());

    // The aggregate is added while the query is closed, so the next opening counts it from the
    // first row on. The grid stays attached and picks up the reopened query by itself.
    query->Close();
    query->Aggregates().Add(QStringLiteral("AMOUNT"));
    query->Open();
    auto amount = column("AMOUNT");
    grid->SetColumns({column("NAME"), amount});
    EXPECT_TRUE(grid->FooterShown());
    EXPECT_TRUE(grid->footer()->isVisible());
    EXPECT_EQ(grid->footerText(amount), QStringLiteral("10"));
    EXPECT_EQ(grid->footerText(column("NAME")), QString());

    query->Edit();
    query->FieldByName(QStringLiteral("AMOUNT"))->setAsFloat(234.5);
    query->Post();
    EXPECT_EQ(grid->footerText(amount), QStringLiteral("234,5"));
    // footerText() formats by the description handed to it, not by the copy the grid keeps, so
    // changing the local one is enough and SetColumns() need not be called again.
    amount.DisplayFormat = QStringLiteral("0.00");
    EXPECT_EQ(grid->footerText(amount), QStringLiteral("234,50"));
    // The cursor still stands on the row just posted, so this removes the 234.5. What remains is a
    // zero and a null, whose sum the footer shows as "0" and does not leave blank.
    query->Delete();
    amount.DisplayFormat.clear();
    EXPECT_EQ(grid->footerText(amount), QStringLiteral("0"));
    grid->footer()->grab();
    EXPECT_EQ(grid->drawErrorCount(), 0);

    grid->SetFooterVisible(false);
    EXPECT_FALSE(grid->footer()->isVisible());
}

// A plain click takes a column through ascending, descending and no ordering. With Ctrl the
// clicked column goes through the same cycle behind those already ordered by, which keep their
// place. The query is reopened on the way, so the current row afterwards is the first in the new
// order.
TEST_F(GridTest, TitleClicksCycleTheOrderingAndReopen)
{
    openGrid();
    grid->SetColumns({column("NAME", "Фамилия"), column("ID", "Код"), column("TWICE", "Двойная")});
    clickTitle("NAME");
    EXPECT_EQ(ordering(), QStringLiteral("NAME"));
    EXPECT_TRUE(query->effectiveSQL().contains(QStringLiteral("order by"), Qt::CaseInsensitive));
    clickTitle("NAME");
    EXPECT_EQ(ordering(), QStringLiteral("NAME desc"));
    EXPECT_EQ(current(), QStringLiteral("Сидоров")); // reopened in the new order
    clickTitle("NAME");
    EXPECT_EQ(ordering(), QString());

    // Starts again from no ordering: NAME goes in alone, then three Ctrl clicks add ID ascending,
    // turn it to descending and take it out. NAME must come through all three untouched.
    clickTitle("NAME");
    clickTitle("ID", Qt::ControlModifier);
    EXPECT_EQ(ordering(), QStringLiteral("NAME, ID"));
    clickTitle("ID", Qt::ControlModifier);
    EXPECT_EQ(ordering(), QStringLiteral("NAME, ID desc"));
    grid->horizontalHeader()->grab();
    clickTitle("ID", Qt::ControlModifier);
    EXPECT_EQ(ordering(), QStringLiteral("NAME"));

    // a computed column cannot be ordered by
    clickTitle("TWICE");
    // The refused click leaves the earlier ordering as it was and does not clear it, and the user
    // gets one message, which names the column by its title and not by its field name.
    EXPECT_EQ(ordering(), QStringLiteral("NAME"));
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_EQ(answers.messages().front().text,
              QStringLiteral("К сожалению, нельзя упорядочить по столбцу \"Двойная\""));

    grid->setDontClickSort(true);
    clickTitle("ID");
    EXPECT_EQ(ordering(), QStringLiteral("NAME"));
}

TEST_F(GridTest, FailedSaveBeforeOrderingKeepsOrderingAndEdits)
{
    // With cached updates Post() only keeps the change in memory, so the value that breaks the
    // check is not refused until something saves it. The title click is what does so, since the
    // query must be saved before it can be reopened in a new order.
    query->setCachedUpdates(true);
    openGrid();
    query->Edit();
    query->FieldByName(QStringLiteral("AMOUNT"))->setAsFloat(5000); // breaks the check
    query->Post();
    const QString sql = query->effectiveSQL();
    clickTitle("NAME");
    // The failed save must stop the whole action: no ordering is set, the SQL is the same as
    // before, and the typed 5000 is still pending, so the user can correct it instead of losing
    // it.
    EXPECT_EQ(ordering(), QString());
    EXPECT_EQ(query->effectiveSQL(), sql);
    EXPECT_TRUE(query->UpdatesPending());
    EXPECT_EQ(query->FieldByName(QStringLiteral("AMOUNT"))->AsFloat(), 5000.0);
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_EQ(answers.messages().front().kind, ui::MessageKind::Error);
}

// A date cell is typed as a date: its editor shows the date's text, a bare
// number or a day its month has not is refused under the column's name with
// the cell's date kept, a real date is taken and an emptied cell clears it.
TEST_F(GridTest, ADateCellTakesOnlyADate)
{
    grid->SetColumns({column("NAME"), column("BORN", "Дата рожд.")});
    openGrid();
    QAbstractItemDelegate *delegate = grid->itemDelegate();
    const QModelIndex cell = grid->dataModel()->index(0, modelColumn("BORN"));
    // Plays one whole visit to the cell: creates the editor, fills it from the cell, replaces the
    // text and commits it through the delegate. Returns what the editor showed before the new text
    // went in. The cell index stays valid throughout because the rows are not reloaded.
    const auto typeInto = [&](const QString &text) {
        std::unique_ptr<QWidget> editor(delegate->createEditor(grid->viewport(), QStyleOptionViewItem(), cell));
        auto *line = qobject_cast<QLineEdit *>(editor.get());
        EXPECT_NE(line, nullptr) << "a text editor, not a number's";
        if (!line)
            return QString();
        delegate->setEditorData(line, cell);
        const QString shown = line->text();
        line->setText(text);
        delegate->setModelData(line, grid->dataModel(), cell);
        return shown;
    };
    const double born = rtl::toDate(QDate(2024, 3, 5));
    // Types the very date that is already there, so the returned text shows how the editor
    // presents a date, and the cell's value stays the one the refusals below are compared with.
    EXPECT_EQ(typeInto(QStringLiteral("05.03.2024")), QStringLiteral("05.03.2024"));
    const struct
    {
        const char *typed;
    } refused[] = {{"50"}, {"31.02.2026"}, {"завтра"}};
    // For every refused text exactly one message is expected, quoting what was typed and naming
    // the column by its title. The stored date is compared after each, so a text that was partly
    // understood, such as the day 31 in February, cannot slip in as another date.
    for (const auto &c : refused) {
        const size_t before = answers.messages().size();
        typeInto(QString::fromUtf8(c.typed));
        ASSERT_EQ(answers.messages().size(), before + 1) << c.typed;
        EXPECT_EQ(answers.messages().back().text,
                  QStringLiteral("'%1' не является правильной датой (Дата рожд.)").arg(QString::fromUtf8(c.typed)));
        EXPECT_DOUBLE_EQ(query->FieldByName(QStringLiteral("BORN"))->AsDateTime(), born) << c.typed;
    }
    typeInto(QStringLiteral("17.12.2026"));
    EXPECT_DOUBLE_EQ(query->FieldByName(QStringLiteral("BORN"))->AsDateTime(), rtl::toDate(QDate(2026, 12, 17)));
    typeInto(QString());
    EXPECT_TRUE(query->FieldByName(QStringLiteral("BORN"))->IsNull());
    query->Cancel();
}

// Typing looks first for a value beginning with the text and, failing that, for one containing it,
// without regard to case. The test walks through what extends the text, what is ignored, what
// shortens it and what ends the search.
TEST_F(GridTest, IncrementalSearchFollowsTheKeyRules)
{
    openGrid();
    grid->SetIncSearch(true);
    EXPECT_FALSE(grid->Editing());
    selectColumn("NAME");
    auto &search = grid->IncSearchParams();

    // A small letter finds "Сидоров", and the query's record, the model's current row and the
    // view's current index must all have moved to row 2 together. A plain arrow key then ends the
    // search and clears its text.
    type(QStringLiteral("с"));
    EXPECT_EQ(current(), QStringLiteral("Сидоров"));
    EXPECT_EQ(grid->dataModel()->currentRow(), 2);
    EXPECT_EQ(grid->currentIndex().row(), 2);
    key(Qt::Key_Up);
    EXPECT_EQ(search.searchText(), QString());

    // Puts the cursor back on the first row, so that the next find starts from a known place. Of
    // the three names "Петров" and "Сидоров" contain "ров", and the one that comes first is taken.
    query->First();
    type(QStringLiteral("ров"));
    EXPECT_EQ(current(), QStringLiteral("Петров")); // none begins with it: the first containing it
    // Shift+Down cycles through the rows containing the text and wraps
    key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(current(), QStringLiteral("Сидоров"));
    key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(current(), QStringLiteral("Петров"));
    // Going backwards wraps as well: from "Петров", the first match, Shift+Up leads to the last
    // one.
    key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(current(), QStringLiteral("Сидоров"));
    grid->grab(); // highlighted occurrences draw
    EXPECT_EQ(grid->drawErrorCount(), 0);
    type(QStringLiteral("щ")); // no value contains it: dropped, cursor stays
    EXPECT_EQ(search.searchText(), QStringLiteral("ров"));
    EXPECT_EQ(current(), QStringLiteral("Сидоров"));
    type(QStringLiteral("!")); // not a search key
    EXPECT_EQ(search.searchText(), QStringLiteral("ров"));

    // the text stays until Backspace takes its last letter
    EXPECT_FALSE(search.timer().isActive());
    key(Qt::Key_Backspace);
    EXPECT_EQ(search.searchText(), QStringLiteral("ро"));
    key(Qt::Key_Backspace);
    key(Qt::Key_Backspace);
    EXPECT_EQ(search.searchText(), QString());
    EXPECT_FALSE(search.matched());

    // a mouse press ends it too
    type(QStringLiteral("и"));
    EXPECT_EQ(current(), QStringLiteral("Иванов"));
    clickRow(1);
    EXPECT_EQ(search.searchText(), QString());

    // with editing back on typing goes to the cell, not the search
    grid->setEditing(true);
    type(QStringLiteral("с"));
    EXPECT_EQ(search.searchText(), QString());
}

TEST_F(GridTest, CtrlClicksMarkRowsByKey)
{
    exec("insert into people (id, name) values (4, 'Без ключа')");
    // Turns the key of the added record into null, so that one row has no identity. "order by 2"
    // sorts by name, which puts that record at row 0, followed by keys 1, 2 and 3 at the rows of
    // the same number.
    query->SetSQL(QStringLiteral("select case when id = 4 then null else id end as id, name from people order by 2"));
    query->setKeyField(QStringLiteral("ID"));
    openGrid();
    grid->setObOptions(controls::kdgMultySelect);
    clickRow(2, Qt::ControlModifier);
    clickRow(1, Qt::ControlModifier);
    // Row 2 was clicked before row 1, yet the keys come out as 1, 2, so the list does not follow
    // the order of clicks. Marks are held by key value, and for that reason the row with a null
    // key can never take one.
    EXPECT_EQ(grid->SelectedKeys(), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_TRUE(grid->isRowMarkedAt(1));
    EXPECT_FALSE(grid->isRowMarkedAt(3));
    grid->grab();
    clickRow(1, Qt::ControlModifier);
    EXPECT_EQ(grid->SelectedKeys(), QStringList{QStringLiteral("2")});
    clickRow(0, Qt::ControlModifier); // the null key is never marked
    EXPECT_EQ(grid->SelectedKeys(), QStringList{QStringLiteral("2")});
    // A click without Ctrl drops all marks at once, those of other rows included.
    clickRow(3);
    EXPECT_TRUE(grid->SelectedKeys().isEmpty());
}

// Space on a Boolean cell puts the record into edit by itself and flips the value, 0 to 1 and
// back. On an empty query there is no record to flip, so the toggle starts a new one and sets it
// to 1. A read-only column refuses, which shows in the false result.
TEST_F(GridTest, SpaceTogglesBooleanCellsAndInsertsIntoAnEmptyQuery)
{
    auto flag = column("FLAG");
    flag.Kind = ColumnKind::Boolean;
    grid->SetColumns({column("NAME"), flag});
    openGrid();
    selectColumn("FLAG");
    key(Qt::Key_Space);
    EXPECT_EQ(query->FieldByName(QStringLiteral("FLAG"))->AsInteger(), 1);
    key(Qt::Key_Space);
    EXPECT_EQ(query->FieldByName(QStringLiteral("FLAG"))->AsInteger(), 0);
    query->Cancel();

    query->Close();
    // No id is below 0, so this opens with no rows while the fields are the same, and the
    // descriptions set earlier still apply.
    query->SetSQL(QStringLiteral("select id, name, flag from people where id < 0"));
    openGrid();
    selectColumn("FLAG");
    EXPECT_TRUE(grid->ToggleBooleanCell());
    EXPECT_EQ(query->State(), data::DataSetState::Insert);
    EXPECT_EQ(query->FieldByName(QStringLiteral("FLAG"))->AsInteger(), 1);
    query->Cancel();

    flag.ReadOnly = true;
    grid->SetColumns({column("NAME"), flag});
    selectColumn("FLAG");
    EXPECT_FALSE(grid->ToggleBooleanCell());
}

namespace {

// Answers like the reference collector: code 7 "Семь" on a choice, nothing
// on a clear; records what it was asked.
class TestReference : public controls::ReferenceChooser
{
public:
    // Records the request before anything else, in the form "people/choose:0:Иванов", that is
    // name, action, code and text as they were on entry. The code and text are filled in even when
    // the choice is declined, so a caller that ignores accept would be caught writing them. The
    // parameter hides the member of the same name, hence this->accept.
    void InputValue(const QString &name, const QString &, int &code, QString &text, bool &accept,
                    controls::TobContext *) override
    {
        asked << name + "/choose:" + QString::number(code) + ":" + text;
        if (during)
            during();
        code = 7;
        text = QStringLiteral("Семь");
        accept = this->accept;
    }
    // Clearing follows the same path with code 0 and an empty text, and is recorded as "/clear:",
    // so a test can tell the two actions apart.
    void ZeroValue(const QString &name, int &code, QString &text, bool &accept, controls::TobContext *) override
    {
        asked << name + "/clear:" + QString::number(code) + ":" + text;
        code = 0;
        text = QString();
        accept = this->accept;
    }
    // Looks up the text of a code without any dialog and without recording the call. It knows 7
    // and 8; for any other code it returns early and leaves text and accept as the caller set
    // them, which stands for an unknown code.
    void GetValue(const QString &, int code, QString &text, bool &accept, controls::TobContext *) override
    {
        if (code != 7 && code != 8)
            return;
        text = code == 7 ? QStringLiteral("Семь") : QStringLiteral("Восемь");
        accept = true;
    }
    void ReleaseInstance(const QString &name) override { released << name; }
    QStringList asked;
    QStringList released;
    bool accept = true;
    // Runs while the choice is open, as the window shown then may.
    std::function<void()> during;
};

} // namespace

// A reference column shows a text in its own field and keeps the code in another one, here NAME
// and FLAG. The test reaches the choice by each of its ways, the editor's buttons, the Space key
// and direct calls, and checks that both fields change together or not at all.
TEST_F(GridTest, ReferenceColumnsChooseAndClearThroughTheReference)
{
    TestReference reference;
    grid->setReferenceChooser(&reference);
    auto ref = column("NAME");
    ref.Kind = ColumnKind::Reference;
    ref.Reference = QStringLiteral("people");
    ref.KeyFieldName = QStringLiteral("FLAG");
    grid->SetColumns({ref, column("FLAG")});
    openGrid();
    selectColumn("NAME");
    // the cell editor: text only typed with direct input, clear and choose buttons
    QWidget parent;
    const QModelIndex cell = grid->dataModel()->index(0, modelColumn("NAME"));
    auto *editor = qobject_cast<QLineEdit *>(grid->itemDelegate()->createEditor(&parent, QStyleOptionViewItem(), cell));
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isReadOnly());
    auto *clear = editor->findChild<QAction *>(QStringLiteral("clearReference"));
    auto *choose = editor->findChild<QAction *>(QStringLiteral("chooseReference"));
    ASSERT_TRUE(clear && choose);
    // Triggering the action is what a click on the button does. The choice must show up in the
    // open editor at once, and clearing must write both fields of the record: an empty name and
    // the code 0.
    choose->trigger();
    EXPECT_EQ(editor->text(), QStringLiteral("Семь"));
    clear->trigger();
    EXPECT_EQ(current(), QString());
    EXPECT_EQ(current("FLAG"), QStringLiteral("0"));
    query->Cancel();
    // A choice that ends the cell's editing, the view deleting its editor
    // meanwhile, writes the row and leaves the gone editor alone.
    auto *owner = new QWidget;
    // The QPointer turns null when the editor is destroyed, which is how the test knows that it is
    // gone. The editor belongs to owner, so deleting owner deletes it as well.
    const QPointer<QLineEdit> dropped =
        qobject_cast<QLineEdit *>(grid->itemDelegate()->createEditor(owner, QStyleOptionViewItem(), cell));
    ASSERT_FALSE(dropped.isNull());
    // Runs inside InputValue(), while the choice made from the editor's own button is still on the
    // stack. When the call returns, the editor no longer exists, and the chosen code must still
    // reach the record.
    reference.during = [owner] { delete owner; };
    dropped->findChild<QAction *>(QStringLiteral("chooseReference"))->trigger();
    EXPECT_TRUE(dropped.isNull());
    EXPECT_EQ(current("FLAG"), QStringLiteral("7"));
    reference.during = nullptr;
    query->Cancel();
    reference.asked.clear();

    // Space on a reference cell opens the choice without an editor. The Cancel() before it has
    // brought back the stored values, so the reference is asked with code 0 and the name "Иванов".
    key(Qt::Key_Space);
    EXPECT_EQ(reference.asked, QStringList{QStringLiteral("people/choose:0:Иванов")});
    EXPECT_EQ(current("FLAG"), QStringLiteral("7"));
    EXPECT_EQ(current(), QStringLiteral("Семь"));
    EXPECT_TRUE(grid->ChooseReference(ref, true));
    EXPECT_EQ(current("FLAG"), QStringLiteral("0"));
    EXPECT_EQ(current(), QString());

    reference.accept = false; // a declined choice leaves the record alone
    query->Cancel();
    // A declined choice must not even put the record into edit: the query is still browsing, so
    // nothing is left for the user to post or cancel.
    EXPECT_FALSE(grid->ChooseReference(ref, false));
    EXPECT_EQ(current(), QStringLiteral("Иванов"));
    EXPECT_EQ(query->State(), data::DataSetState::Browse);

    // With this flag only the code is written and the text of the record stays. The result is FLAG
    // 7 beside the old name "Иванов".
    ref.RefValNoUse = true;
    reference.accept = true;
    EXPECT_TRUE(grid->ChooseReference(ref, false));
    EXPECT_EQ(current("FLAG"), QStringLiteral("7"));
    EXPECT_EQ(current(), QStringLiteral("Иванов"));

    // a key changed in code brings its text; an unknown code leaves the text
    ref.RefValNoUse = false;
    // The grid follows changes of the key field by the descriptions it holds, so the local change
    // has to be handed over before the field is written. The record is still in edit from the last
    // choice, which is what lets the fields be set directly.
    grid->SetColumns({ref, column("FLAG")});
    query->FieldByName(QStringLiteral("FLAG"))->setAsInteger(8);
    EXPECT_EQ(current(), QStringLiteral("Восемь"));
    query->FieldByName(QStringLiteral("FLAG"))->setAsInteger(99);
    EXPECT_EQ(current(), QStringLiteral("Восемь"));
    query->FieldByName(QStringLiteral("FLAG"))->setAsInteger(7);
    EXPECT_EQ(current(), QStringLiteral("Семь"));
    // The four are the Space key, the clearing, the declined choice and the one that wrote the
    // code alone. Looking up the text of a code set by the program goes through GetValue(), which
    // records nothing.
    EXPECT_EQ(reference.asked.size(), 4); // writing the chosen key asked nothing more

    // A reference without its key field cannot keep a code. The call reports this as an exception
    // that names the field, and reaching the line after it counts as a failure.
    ref.KeyFieldName = QStringLiteral("NOSUCH");
    try {
        grid->ChooseReference(ref, false);
        ADD_FAILURE() << "no error for a missing key field";
    } catch (const data::Error &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Не найдено ключевое поле: NOSUCH"));
    }
}

TEST_F(GridTest, ReferenceColumnsWriteTheirContextsFieldList)
{
    TestReference reference;
    grid->setReferenceChooser(&reference);
    // The context is a child of the grid and is found from there by its object name, so the name
    // in the description must match it exactly.
    auto *context = new controls::TobContext(grid.get());
    context->setObjectName(QStringLiteral("PeopleCtx"));
    context->Values().SetValue(QStringLiteral("Sum"), 55);
    // An entry reads as target field, then the name of a value of the context: "AMOUNT=Sum" puts
    // 55 into AMOUNT after an accepted choice. The entry for NOSUCH names no field of the query
    // and must be passed over without stopping the choice.
    context->SetFieldList({QStringLiteral("AMOUNT=Sum"), QStringLiteral("NOSUCH=Sum")});
    auto ref = column("NAME");
    ref.Kind = ColumnKind::Reference;
    ref.Reference = QStringLiteral("people");
    ref.KeyFieldName = QStringLiteral("FLAG");
    ref.Context = QStringLiteral("PeopleCtx");
    grid->SetColumns({ref, column("FLAG"), column("AMOUNT")});
    openGrid();
    EXPECT_TRUE(grid->ChooseReference(ref, false));
    EXPECT_EQ(current("FLAG"), QStringLiteral("7"));
    EXPECT_EQ(current(), QStringLiteral("Семь"));
    EXPECT_EQ(current("AMOUNT"), QStringLiteral("55"));
    query->Cancel();

    // "Owner.Name": a context of an application object, found when the window has none
    QObject module;
    module.setObjectName(QStringLiteral("CatalogueDM"));
    controls::RegisterApplicationObject(&module);
    // Moves the context from the grid to the module, which now owns it and deletes it at the end
    // of the test. From here on the grid has no context of its own, so the name with a dot can be
    // found only through the registered object. The value 66 tells this choice from the one
    // before.
    context->setParent(&module);
    context->setObjectName(QStringLiteral("ClientCtx"));
    context->Values().SetValue(QStringLiteral("Sum"), 66);
    ref.Context = QStringLiteral("CatalogueDM.ClientCtx");
    grid->SetColumns({ref, column("FLAG"), column("AMOUNT")});
    EXPECT_EQ(controls::FindContextByName(grid.get(), ref.Context), context);
    EXPECT_TRUE(grid->ChooseReference(ref, false));
    EXPECT_EQ(current("AMOUNT"), QStringLiteral("66"));
    query->Cancel();
    // The registered module is a local object, so it has to be taken out before it goes out of
    // scope. The lookup must then give null and not the context that is still alive.
    controls::UnregisterApplicationObject(&module);
    EXPECT_EQ(controls::FindContextByName(grid.get(), ref.Context), nullptr);
    // The chooser is local too and ends before TearDown() runs, while the grid still calls
    // ReleaseInstance() on it when it is destroyed. Resetting the grid here keeps that call within
    // the chooser's lifetime and lets the test see it.
    grid.reset(); // releases its reference windows while the reference lives
    EXPECT_TRUE(reference.released.contains(QStringLiteral("people_")));
}

namespace {
// A global, because Qt's message handler is a plain function pointer and cannot carry any state of
// the test.
int g_gridWarnings = 0;
// Counts the warnings of the grid's own logging category and swallows everything else while it is
// installed. Other messages therefore cannot disturb the count.
void countGridWarnings(QtMsgType type, const QMessageLogContext &context, const QString &)
{
    if (type == QtWarningMsg && context.category && QByteArray(context.category) == "erp.grid")
        ++g_gridWarnings;
}
} // namespace

TEST_F(GridTest, FailingCellDrawingShowsMarksAndLogsOnce)
{
    openGrid();
    // An exception from this rule would otherwise pass through Qt's paint code. The grid has to
    // catch it for each cell, draw its mark there and go on with the next one.
    grid->onRowColors = [](TKivDBGrid &, int, const QString &, QColor &, QColor &, QFont &) -> bool {
        throw std::runtime_error("rule failed");
    };
    g_gridWarnings = 0;
    // The old handler is kept and put back after the two paints, so later tests log as usual.
    // Across both paints there are more than three drawing errors but one warning: the log is
    // written at the first failure and not repeated on each repaint. No message box may appear, as
    // that would itself cause painting.
    const QtMessageHandler previous = qInstallMessageHandler(countGridWarnings);
    grid->grab();
    grid->grab();
    qInstallMessageHandler(previous);
    EXPECT_GT(grid->drawErrorCount(), 3);
    EXPECT_EQ(g_gridWarnings, 1);
    EXPECT_TRUE(answers.messages().empty());
}

// The filter "id > 1" leaves two of the three rows. The mark is drawn in the indicator, the view's
// vertical header, so it counts as shown only while a filter is on and that header is visible.
TEST_F(GridTest, FilterMarkFollowsTheFilterAndTheIndicator)
{
    openGrid();
    EXPECT_FALSE(grid->FilterMarkShown());
    query->SetFilterText(QStringLiteral("id > 1"));
    query->SetFiltered(true);
    EXPECT_TRUE(grid->FilterMarkShown());
    EXPECT_EQ(grid->dataModel()->rowCount(), 2);
    grid->grab();
    grid->verticalHeader()->hide();
    EXPECT_FALSE(grid->FilterMarkShown());
}

TEST_F(GridTest, DraggedAndResizedColumnsUpdateTheirDescriptions)
{
    openGrid();
    grid->SetColumns({column("NAME"), column("ID", "", false), column("AMOUNT")});
    QHeaderView *header = grid->horizontalHeader();
    // Moves AMOUNT from visual place 1 to the front as a user's drag would. The grid listens to
    // the header and reorders its descriptions, where the hidden ID has no visible place of its
    // own and follows its neighbour NAME.
    header->moveSection(header->visualIndex(modelColumn("AMOUNT")), 0);
    QStringList names;
    for (const auto &c : grid->Columns())
        names << c.FieldName;
    EXPECT_EQ(names, (QStringList{"AMOUNT", "NAME", "ID"})); // the hidden one stays after NAME
    header->resizeSection(modelColumn("NAME"), 150);
    // NAME is at index 1 after the move, so this also shows that the new width went to the column
    // that was resized and not to the one now in its old place.
    EXPECT_EQ(grid->Columns()[1].Width, 150);
}

// Enter leaves a changed record in edit unless kdgPostOnReturnPress is set. The second half turns
// on automatic stopping of the search, where a typed letter has to start the timer at 2000
// milliseconds.
TEST_F(GridTest, KeysPostEditsAndAutoStopArmsTheTimer)
{
    auto flag = column("FLAG");
    flag.Kind = ColumnKind::Boolean;
    grid->SetColumns({column("NAME"), flag});
    openGrid();
    selectColumn("FLAG");
    // a double-click toggles a Boolean cell instead of opening an editor
    const QRect cell = grid->visualRect(grid->dataModel()->index(0, modelColumn("FLAG")));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(query->FieldByName(QStringLiteral("FLAG"))->AsInteger(), 1);
    key(Qt::Key_Return);
    EXPECT_EQ(query->State(), data::DataSetState::Edit); // posting on Enter is off
    grid->setObOptions(controls::kdgPostOnReturnPress | controls::kdgShowZeroes);
    key(Qt::Key_Return);
    EXPECT_EQ(query->State(), data::DataSetState::Browse);

    grid->SetIncSearch(true);
    grid->IncSearchParams().SetAutoStopSearch(true);
    selectColumn("NAME");
    type(QStringLiteral("п"));
    EXPECT_EQ(current(), QStringLiteral("Петров"));
    EXPECT_TRUE(grid->IncSearchParams().timer().isActive());
    EXPECT_EQ(grid->IncSearchParams().timer().interval(), 2000);
}

namespace {

// Additional fields that have nothing to save and merely supply a key name, which is the one thing
// the key test needs from them.
class NamedAddFields : public controls::AdditionalFields
{
public:
    explicit NamedAddFields(QString key)
        : m_key(std::move(key))
    {}
    [[nodiscard]] bool Modified() const override { return false; }
    void Save() override {}
    void setModified(bool) override {}
    [[nodiscard]] QString KeyName() const override { return m_key; }

private:
    QString m_key;
};

} // namespace

// The grid keeps its own option word and derives the view's settings from it. The two may differ:
// a search or a Boolean column stops the view from editing, but only the search removes dgEditing
// from the word itself.
TEST_F(GridTest, OptionsFollowSearchAndTheBooleanColumn)
{
    using namespace controls;
    EXPECT_EQ(grid->Options(), kDefaultGridOptions);
    TKivColumnDesc flag = column("FLAG");
    flag.Kind = ColumnKind::Boolean;
    grid->SetColumns({column("ID"), column("NAME"), flag});
    openGrid();

    // incremental search takes dgEditing away and gives it back, even to
    // options that had none before
    grid->SetIncSearch(true);
    EXPECT_EQ(grid->Options() & dgEditing, 0);
    EXPECT_TRUE(grid->searchTyping());
    // Takes out a flag that the search has already removed, so the word holds no trace of it.
    // Ending the search still has to set dgEditing, which shows that it is given back outright and
    // not restored from an earlier state.
    grid->SetOptions(grid->Options() & ~dgEditing);
    grid->SetIncSearch(false);
    EXPECT_NE(grid->Options() & dgEditing, 0);
    EXPECT_FALSE(grid->searchTyping());

    // on a Boolean column the view edits nothing while the grid's copy keeps dgEditing
    selectColumn("FLAG");
    EXPECT_NE(grid->Options() & dgEditing, 0);
    EXPECT_FALSE(grid->viewEditing());
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    selectColumn("NAME");
    EXPECT_TRUE(grid->viewEditing());
    EXPECT_NE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);

    // titles, indicator, resizing and row selection reach the view
    grid->SetOptions(dgEditing | dgRowSelect);
    EXPECT_TRUE(grid->horizontalHeader()->isHidden());
    EXPECT_TRUE(grid->verticalHeader()->isHidden());
    EXPECT_EQ(grid->horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    EXPECT_EQ(grid->selectionBehavior(), QAbstractItemView::SelectRows);
    grid->SetOptions(kDefaultGridOptions);
    EXPECT_FALSE(grid->horizontalHeader()->isHidden());
    EXPECT_FALSE(grid->verticalHeader()->isHidden());
    EXPECT_EQ(grid->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    grid->SetOptions(kDefaultGridOptions); // the same mode again, and titles made anew, keep it
    query->Close();
    query->Open();
    EXPECT_EQ(grid->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    grid->SetOptions(kDefaultGridOptions & ~dgColumnResize);
    EXPECT_EQ(grid->horizontalHeader()->sectionResizeMode(1), QHeaderView::Fixed);

    // word wrap is only kept
    EXPECT_FALSE(grid->WordWrap());
    grid->SetWordWrap(true);
    EXPECT_TRUE(grid->WordWrap());
}

// By default a double-click puts the current record into edit. The test takes away the conditions
// one after the other: the setting, the absence of a handler, a query that can be changed, and a
// record to edit.
TEST_F(GridTest, DoubleClickEditsByDefault)
{
    using namespace controls;
    // A grid on its own, with no query attached, because the setting has no meaning without one
    // and must still be readable.
    TKivDBGrid loose;
    EXPECT_FALSE(loose.EditByDefault()); // no query: reads false

    openGrid();
    EXPECT_TRUE(grid->EditByDefault());
    grid->SetOptions(kDefaultGridOptions & ~dgEditing); // no in-place editor in the way
    // Double-clicks the row of "Петров", which is not the first, so a later check on the current
    // name also shows that the click moved the cursor before the edit began.
    const auto doubleClick = [&] {
        const QRect cell = grid->visualRect(grid->dataModel()->index(1, modelColumn("NAME")));
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    };

    grid->SetEditByDefault(false);
    doubleClick();
    EXPECT_FALSE(query->isEditing());

    grid->SetEditByDefault(true);
    int handled = 0;
    grid->onDblClick = [&](TKivDBGrid &) { ++handled; };
    doubleClick();
    EXPECT_EQ(handled, 1);
    EXPECT_FALSE(query->isEditing()); // the handler replaces the edit state

    grid->onDblClick = nullptr;
    doubleClick();
    EXPECT_TRUE(query->isEditing());
    EXPECT_EQ(current(), QStringLiteral("Петров"));
    query->Cancel();

    query->setReadOnly(true); // a read-only query is never put into edit
    doubleClick();
    EXPECT_FALSE(query->isEditing());

    // an empty query gets no record from a double-click
    query->Close();
    query->setReadOnly(false);
    query->SetSQL(QStringLiteral("select id, name from people where id < 0"));
    openGrid();
    // Makes sure the query could take a new record. Otherwise the state Browse below might come
    // from a query that refuses changes and would prove nothing about the empty grid.
    ASSERT_TRUE(query->CanModify());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 5));
    EXPECT_EQ(query->State(), data::DataSetState::Browse);
    EXPECT_TRUE(query->IsEmpty());
    EXPECT_EQ(grid->dataModel()->rowCount(), 0);
}

TEST_F(GridTest, KeyNameFallsBackToTheAdditionalFields)
{
    // The blanks around the name must be trimmed, since the key has to match a field. The query's
    // own key field is emptied first, because it would take precedence.
    NamedAddFields fields(QStringLiteral(" ID "));
    query->setKeyField(QString());
    openGrid();
    EXPECT_EQ(grid->GetKeyName(), QString());
    query->setAddFields(&fields);
    EXPECT_EQ(grid->GetKeyName(), QStringLiteral("ID"));
    EXPECT_EQ(grid->GetRowKey().toInt(), 1);
    query->setKeyField(QStringLiteral("NAME")); // the query's own key wins
    EXPECT_EQ(grid->GetKeyName(), QStringLiteral("NAME"));
    // The query outlives this local object by the rest of TearDown(), so it must let go of the
    // pointer before the test ends.
    query->setAddFields(nullptr);
}

// Keeps a layout, changes every part of it that a user can reach, and brings it back. Restoring
// before anything was kept returns false.
TEST_F(GridTest, DefaultLayoutComesBackAfterTheUserChangedIt)
{
    using namespace controls;
    EXPECT_FALSE(grid->RestoreDefaultLayout()); // nothing kept yet
    grid->SetColumns({column("ID", "Код"), column("NAME", "Имя")});
    openGrid();
    grid->StoreLayout();
    // A copy by value, taken right after storing. Comparing it with the description after the
    // restore covers the parts not checked one by one below.
    const GridLayoutDesc kept = grid->layoutDesc();

    // From here each change touches another part: order, width, title and visibility of the
    // columns, the search, the lines, the grid's further options and the query's ordering. The
    // search matters in particular, because it also takes dgEditing away, which must be there
    // again afterwards.
    TKivColumnDesc wide = column("NAME", "Фамилия");
    wide.Width = 250;
    grid->SetColumns({wide, column("ID", "Код", false)});
    grid->SetIncSearch(true);
    grid->SetOptions(grid->Options() & ~dgRowLines & ~dgColLines);
    grid->setObOptions(0);
    query->Ordering().Add(QStringLiteral("NAME"), true);

    ASSERT_TRUE(grid->RestoreDefaultLayout());
    EXPECT_EQ(grid->layoutDesc(), kept);
    ASSERT_EQ(grid->Columns().size(), 2U);
    EXPECT_EQ(grid->Columns()[0].FieldName, QStringLiteral("ID"));
    EXPECT_EQ(grid->Columns()[1].TitleCaption, QStringLiteral("Имя"));
    EXPECT_FALSE(grid->IncSearch());
    EXPECT_NE(grid->Options() & dgEditing, 0);
    EXPECT_EQ(ordering(), QString());
    EXPECT_TRUE(query->Active());
}

TEST_F(GridTest, CtrlDeleteAsksFirstAndAFailedDeleteKeepsTheRow)
{
    using namespace controls;
    // The foreign key makes the database refuse to delete person 1, which gives a failing delete
    // that does not depend on the grid at all.
    exec("create table visits (person integer references people(id))");
    exec("insert into visits values (1)"); // Иванов cannot be deleted
    query->SetSQL(QStringLiteral("select id, name from people order by id"));
    openGrid();
    const auto rowsLeft = [&] { return count("people"); };
    // The cases run one after another on the same rows, so their order and row numbers belong
    // together. Row 2 is deleted in the third case and row 1 in the fourth, after which a single
    // row is left. A case inserted between them would shift the rows of those that follow.
    struct Case
    {
        const char *what;
        bool confirm;
        ui::Button answer; // None: no question expected
        int row;
        bool deleted;
    } cases[] = {
        {"cancelled", true, ui::Button::Cancel, 1, false},
        {"refused by the database", false, ui::Button::None, 0, false},
        {"without the question", false, ui::Button::None, 2, true},
        {"confirmed", true, ui::Button::Ok, 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        grid->SetOptions(c.confirm ? kDefaultGridOptions : kDefaultGridOptions & ~dgConfirmDelete);
        // Needed in each round, as Locate() at the end of the last one may have moved the cursor.
        // The name is read before the delete, since it is the only way to look for the record
        // afterwards.
        grid->dataModel()->moveToRow(c.row);
        const QString name = current();
        const int before = rowsLeft();
        const size_t asked = answers.messages().size();
        // A reply is queued only where a question is expected, so one left over cannot answer the
        // question of a later case.
        if (c.answer != ui::Button::None)
            answers.answer(c.answer);
        key(Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(rowsLeft(), c.deleted ? before - 1 : before);
        // The table and the model are compared with each other as well: a refused delete must not
        // leave the grid showing one row less than the database has.
        EXPECT_EQ(grid->dataModel()->rowCount(), rowsLeft());
        EXPECT_EQ(query->Locate(QStringLiteral("NAME"), name), !c.deleted);
        const auto &messages = answers.messages();
        if (c.confirm) {
            ASSERT_EQ(messages.size(), asked + 1);
            EXPECT_EQ(messages.back().text, QStringLiteral("Удалить запись?"));
            EXPECT_EQ(messages.back().kind, ui::MessageKind::Confirmation);
        } else if (!c.deleted) {
            ASSERT_EQ(messages.size(), asked + 1);
            EXPECT_EQ(messages.back().kind, ui::MessageKind::Error);
        } else
            EXPECT_EQ(messages.size(), asked);
    }

    key(Qt::Key_Delete); // Delete alone deletes nothing
    EXPECT_EQ(rowsLeft(), 1);
}

TEST_F(GridTest, LeavingTheGridCancelsAnUntouchedNewRecord)
{
    using namespace controls;
    // The grid needs a window with a second control in it, since leaving is noticed through a
    // change of focus inside that window. The other control is placed at 310, just below the 300
    // pixels of the grid.
    QWidget window;
    grid->setParent(&window);
    auto *other = new QLineEdit(&window);
    other->move(0, 310);
    window.resize(700, 340);
    openGrid();
    window.show();
    window.activateWindow();
    // Focus events arrive only in an active window, so the test waits for the window system before
    // it goes on.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QLineEdit elsewhere; // a control of another window
    elsewhere.show();

    // A new record is dropped on leaving only if it has no value yet, the option is on and the
    // focus stays within the window. Every case but the first breaks one of these conditions, and
    // there the record must keep its state.
    struct Case
    {
        const char *what;
        bool option;
        bool insert;
        bool touch;
        QWidget *target;
        bool cancelled;
    } cases[] = {
        {"untouched new record", true, true, false, other, true},
        {"new record with a value", true, true, true, other, false},
        {"edited record", true, false, false, other, false},
        {"option off", false, true, false, other, false},
        {"another window", true, true, false, &elsewhere, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        grid->SetOptions(c.option ? kDefaultGridOptions : kDefaultGridOptions & ~dgCancelOnExit);
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        grid->setFocus();
        ASSERT_TRUE(grid->hasFocus());
        if (c.insert)
            query->Insert();
        else
            query->Edit();
        if (c.touch)
            query->FieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("Новиков"));
        // the grid's own cell editor is no leaving
        grid->edit(grid->dataModel()->index(grid->dataModel()->currentRow(), modelColumn("NAME")));
        // Opening the cell editor takes the focus away from the grid itself but not from its child
        // widgets. The record must still be in insert or edit here, or no new record could ever be
        // typed into.
        EXPECT_TRUE(query->isEditing());
        if (c.target == &elsewhere) {
            elsewhere.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
        }
        c.target->setFocus();
        QCoreApplication::processEvents();
        EXPECT_EQ(query->State(), c.cancelled ? data::DataSetState::Browse
                                  : c.insert  ? data::DataSetState::Insert
                                              : data::DataSetState::Edit);
        query->Cancel();
        EXPECT_EQ(grid->dataModel()->rowCount(), 3);
    }
    // Both the window and the fixture's pointer would delete the grid. It is taken out of the
    // window before that goes out of scope, which leaves the fixture as the sole owner.
    grid->setParent(nullptr);
}

TEST_F(GridTest, ShiftArrowsMarkRowsWithMultiSelect)
{
    using namespace controls;
    exec("insert into people (id, name) values (4, 'Козлов')");
    exec("insert into people (id, name) values (5, 'Лебедев')");
    query->SetSQL(QStringLiteral("select id, name from people order by id"));
    openGrid();
    // The first steps run on the ID column, and the search is switched on only at the end, so
    // Shift with an arrow is first a matter of marking and not of searching.
    selectColumn("ID");
    const auto marks = [&] { return grid->SelectedKeys().join(QLatin1Char(',')); };

    // without the option Shift+Down only moves
    key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(current("ID"), QStringLiteral("2"));
    EXPECT_EQ(marks(), QString());
    key(Qt::Key_Up);

    grid->SetOptions(grid->Options() | dgMultiSelect);
    // Each step gives the key, the current row after it and the marks after it. The steps build on
    // each other: the first Shift+Down on row 1 marks both 1 and 2, the next adds 3, and going up
    // unmarks the row that is left until the starting row alone remains.
    struct Step
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char *row;
        const char *marks;
    } steps[] = {
        {Qt::Key_Down, Qt::ShiftModifier, "2", "1,2"},
        {Qt::Key_Down, Qt::ShiftModifier, "3", "1,2,3"},
        {Qt::Key_Up, Qt::ShiftModifier, "2", "1,2"}, // back towards the start unmarks
        {Qt::Key_Up, Qt::ShiftModifier, "1", "1"},
        {Qt::Key_Up, Qt::ShiftModifier, "1", "1"}, // nothing above the first row
        {Qt::Key_Shift, Qt::NoModifier, "1", "1"}, // released: the next run starts anew
        {Qt::Key_Down, Qt::NoModifier, "2", "1"},  // a plain move keeps the marks
        {Qt::Key_Down, Qt::ShiftModifier, "3", "1,2,3"},
        {Qt::Key_Down, Qt::ShiftModifier, "4", "1,2,3,4"},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.row);
        // key() sends presses only, so letting go of Shift has to be sent as an event of its own.
        // It closes the run: after a plain move to row 2, the next Shift+Down starts there, marks
        // 2 and 3, and leaves the mark on 1 from before.
        if (s.key == Qt::Key_Shift) {
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
            QApplication::sendEvent(grid.get(), &release);
        } else
            key(s.key, s.modifiers);
        EXPECT_EQ(current("ID"), QString::fromLatin1(s.row));
        EXPECT_EQ(marks(), QString::fromLatin1(s.marks));
    }

    // one set of marks with Ctrl+click, drawn in the selection colours
    clickRow(4, Qt::ControlModifier);
    EXPECT_EQ(marks(), QStringLiteral("1,2,3,4,5"));
    EXPECT_TRUE(grid->marksShown());
    const QImage image = grid->viewport()->grab().toImage();
    const QRect marked = grid->visualRect(grid->dataModel()->index(1, modelColumn("NAME")));
    // Takes a pixel in the lower left corner of the cell, where no text is drawn, so the colour is
    // that of the background. The row is marked but not the current one, which keeps the view's
    // own drawing of the current cell out of it.
    EXPECT_EQ(image.pixelColor(marked.left() + 1, marked.bottom() - 1), grid->SelectionParams().BgColor);

    // Shift+Down steps through the matches of a search instead
    clickRow(0);
    EXPECT_EQ(marks(), QString());
    grid->SetIncSearch(true);
    selectColumn("NAME");
    // All names but "Лебедев" contain "ов", so there is another match to step to. The marks must
    // stay empty, because during a search the same keys belong to the search even with multiple
    // selection on.
    type(QStringLiteral("ов"));
    const QString found = current();
    key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_NE(current(), found);
    EXPECT_TRUE(current().contains(QStringLiteral("ов")));
    EXPECT_EQ(marks(), QString());
}

TEST_F(GridTest, WordWrapDrawsTextOverTwoLineRows)
{
    exec("update people set name = 'Иванов Сидоров' where id = 1");
    query->SetSQL(QStringLiteral("select id, name from people order by id"));
    // At 70 pixels the two words of the first name do not fit side by side, so wrapping has to put
    // the second one on a line of its own. The current column is set to ID, which keeps the
    // marking of the current cell out of the pixels counted here.
    auto name = column("NAME");
    name.Width = 70;
    grid->SetColumns({column("ID"), name});
    openGrid();
    selectColumn("ID");
    const int oneLine = grid->rowHeight(0);
    const int lineSpacing = grid->fontMetrics().lineSpacing();
    // pixels unlike the background in the second text line of the first NAME cell
    const auto secondLine = [&](const QColor &colour) {
        const QImage image = grid->viewport()->grab().toImage();
        const QRect cell = grid->visualRect(grid->dataModel()->index(0, modelColumn("NAME")));
        int found = 0;
        for (int y = cell.top() + 2 + lineSpacing; y < std::min(cell.bottom(), cell.top() + 2 + 2 * lineSpacing); ++y)
            for (int x = cell.left() + 2; x < cell.right() - 1; ++x)
                found += colour.isValid() ? image.pixelColor(x, y) == colour
                                          : image.pixelColor(x, y) != grid->palette().color(QPalette::Base);
        return found;
    };
    EXPECT_EQ(secondLine(QColor()), 0);

    grid->SetWordWrap(true);
    EXPECT_GE(grid->rowHeight(0), 2 * lineSpacing + 4);
    ASSERT_EQ(grid->dataModel()->rowCount(), 3);
    EXPECT_EQ(grid->rowHeight(2), grid->rowHeight(0)); // one height for all rows
    EXPECT_GT(secondLine(QColor()), 0);

    // occurrences of a search are highlighted on the wrapped lines too
    grid->SetIncSearch(true);
    selectColumn("NAME");
    // The search goes to "Сидоров", which begins with the text, but the counted cell is that of
    // "Иванов Сидоров". Its second line holds the same letters and must be highlighted although it
    // is not the current row.
    type(QStringLiteral("сид"));
    EXPECT_EQ(current(), QStringLiteral("Сидоров"));
    EXPECT_GT(secondLine(grid->IncSearchParams().BgColor()), 0);
    EXPECT_EQ(grid->drawErrorCount(), 0);

    grid->SetWordWrap(false);
    EXPECT_EQ(grid->rowHeight(0), oneLine);
}

// The titles' sizes are kept from one layout to the next: what they are
// measured by (the font, the style, the caption) changing still shows.
TEST_F(GridTest, TitlesAreMeasuredAgainWhenTheirFontStyleOrCaptionChanges)
{
    grid->SetColumns({column("ID"), column("NAME", "Фамилия")});
    openGrid();
    QHeaderView *titles = grid->horizontalHeader();
    const int name = modelColumn("NAME");
    // The hint is asked for once before anything changes, so that the grid has a size to keep. A
    // later answer equal to this one when something did change would mean that the kept size was
    // used.
    const int before = titles->sectionSizeHint(name);
    ASSERT_GT(before, 0);

    QFont big = titles->font();
    big.setPointSizeF(big.pointSizeF() * 3);
    titles->setFont(big);
    EXPECT_GT(titles->sectionSizeHint(name), 2 * before);
    // Going back to the first font must give the first size again, so that a kept size is tied to
    // what it was measured with and not merely thrown away once.
    titles->setFont(grid->font());
    EXPECT_EQ(titles->sectionSizeHint(name), before);

    // Adds exactly 30 pixels to a header section and leaves the rest to the base style, so the
    // expected hint can be given as a number and does not depend on the platform's style.
    struct WideTitles : QProxyStyle
    {
        QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                               const QWidget *widget) const override
        {
            QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
            if (type == CT_HeaderSection)
                result.rwidth() += 30;
            return result;
        }
    };
    auto *style = new WideTitles;
    // setStyle() does not take ownership of a style. The grid as parent deletes it if the test
    // does not come to its own delete below.
    style->setParent(grid.get());
    titles->setStyle(style);
    EXPECT_EQ(titles->sectionSizeHint(name), before + 30);
    titles->setStyle(nullptr);
    delete style; // and its sizes with it
    EXPECT_EQ(titles->sectionSizeHint(name), before);

    query->FieldByName(QStringLiteral("NAME"))->setDisplayLabel(QStringLiteral("Фамилия, имя и отчество полностью"));
    EXPECT_GT(titles->sectionSizeHint(name), before);
}

// A grid deleted while its query lives lets go of it whole: the query opens,
// moves and totals its rows afterwards without reaching the grid.
TEST_F(GridTest, AGridDeletedBeforeItsQueryLeavesTheQueryWhole)
{
    query->Aggregates().setItems({QStringLiteral("AMOUNT")});
    openGrid();
    // Makes sure the grid was registered with the query in the first place, otherwise the empty
    // list after its deletion would say nothing.
    ASSERT_EQ(query->Grids().size(), 1u);
    grid.reset();
    EXPECT_TRUE(query->Grids().empty());
    // Moving, closing and opening are what the query reports to its grids, so each of these calls
    // would reach a grid that was still listed. The total is counted again on opening and must be
    // 10, from 10, 0 and null.
    query->Last();
    query->First();
    query->Close();
    query->Open();
    EXPECT_EQ(query->RecordCount(), 3);
    EXPECT_DOUBLE_EQ(query->GetAggregateValue(0), 10.0);
}

TEST_F(GridTest, RowsAreOneLineHighWhateverTheStylesHeaderHeight)
{
    // a style whose header rows are twice a line: the grid's rows stay one line of text high
    struct TallHeaders : QProxyStyle
    {
        int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
        {
            // 60 pixels is far above the height of a line of text, so row heights taken from the
            // style would fail the comparison with the font's line spacing plus 4.
            if (metric == PM_HeaderDefaultSectionSizeVertical)
                return 60;
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    };
    auto *style = new TallHeaders;
    style->setParent(grid.get());
    grid->setStyle(style);
    grid->SetColumns({column("ID"), column("NAME")});
    openGrid();
    const int line = grid->fontMetrics().lineSpacing();
    EXPECT_EQ(grid->rowHeight(0), line + 4);
    EXPECT_EQ(grid->rowHeight(2), grid->rowHeight(0));
    grid->SetWordWrap(true);
    EXPECT_EQ(grid->rowHeight(0), 2 * line + 4);
}

// The label of a field is taken from its column's title only while the field has none of its own.
// A field without a label reports its name, as BORN does here, since no column describes it.
TEST_F(GridTest, FieldsWithoutCaptionsAreCalledAsTheirColumnsTitles)
{
    // so that a refusal of the engine names what the user sees
    auto name = column("NAME");
    name.TitleCaption = QStringLiteral("Фамилия");
    auto amount = column("AMOUNT");
    amount.TitleCaption = QStringLiteral("Сумма");
    query->Open();
    // Set before the grid is attached, because attaching is the moment at which the titles are
    // handed to the fields.
    query->FieldByName(QStringLiteral("AMOUNT"))->setDisplayLabel(QStringLiteral("Сумма долга"));
    grid->SetColumns({column("ID"), name, amount});
    grid->setQuery(query.get());
    EXPECT_EQ(query->FieldByName(QStringLiteral("NAME"))->DisplayLabel(), QStringLiteral("Фамилия"));
    EXPECT_EQ(query->FieldByName(QStringLiteral("AMOUNT"))->DisplayLabel(), QStringLiteral("Сумма долга"))
        << "a caption of the program's own stays";
    EXPECT_EQ(query->FieldByName(QStringLiteral("BORN"))->DisplayLabel(), QStringLiteral("BORN"));
}

// A right-aligned figure that is simply clipped loses its leading digits: "16 473,60" in a cell as
// wide as "473,60" would read as another, believable sum. The text is therefore cut at its end and
// marked with an ellipsis.
TEST_F(GridTest, NarrowCellsEndInAnEllipsisInsteadOfLosingTheirFirstDigits)
{
    const QFont font = grid->font();
    const QFontMetrics metrics(font);
    const int line = metrics.height();
    // Widths are measured from pieces of the texts and not written as numbers, so the cases hold
    // for whatever font the machine has. The last member tells whether the text must come back
    // unchanged.
    const struct
    {
        QString text;
        int width;
        int height;
        bool wrap;
        bool whole;
    } cases[] = {
        {QStringLiteral("16\u00a0473,60"), metrics.horizontalAdvance(QStringLiteral("473,60")), line, false, false},
        {QStringLiteral("01.12.2024"), metrics.horizontalAdvance(QStringLiteral("1.2024")), line, false, false},
        {QStringLiteral("473,60"), 200, line, false, true},
        // at the very width of the text it shows whole, a pixel less it is cut
        {QStringLiteral("16\u00a0473,60"), metrics.horizontalAdvance(QStringLiteral("16\u00a0473,60")), line, false,
         true},
        {QStringLiteral("16\u00a0473,60"), metrics.horizontalAdvance(QStringLiteral("16\u00a0473,60")) - 1, line, false,
         false},
        // a tab expands where it is drawn: such a text is laid out, not summed
        {QStringLiteral("473,60\t\t\t\t\t\t\t\t1"), 3 * metrics.horizontalAdvance(QStringLiteral("473,60")), line,
         false, false},
        {QStringLiteral("Доска обрезная 25x150 сорт первый"),
         metrics.horizontalAdvance(QStringLiteral("Доска обрезная")), 2 * line, true, false},
        {QStringLiteral("Доска обрезная"), 300, 2 * line, true, true},
    };
    for (const auto &c : cases) {
        const QString shown = controls::fittedCellText(font, c.text, QRect(0, 0, c.width, c.height), c.wrap);
        if (c.whole) {
            EXPECT_EQ(shown, c.text);
            continue;
        }
        ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << c.text.toStdString() << " -> " << shown.toStdString();
        // Takes off the ellipsis and turns line breaks back into blanks. What is left must be the
        // beginning of the original, which fails if characters were dropped at the front or in the
        // middle.
        QString kept = shown.chopped(1);
        kept.replace(QLatin1Char('\n'), QLatin1Char(' '));
        EXPECT_TRUE(c.text.startsWith(kept.trimmed())) << "the text is cut at its end: " << shown.toStdString();
        for (const QString &part : shown.split(QLatin1Char('\n')))
            EXPECT_LE(metrics.horizontalAdvance(part), c.width) << part.toStdString();
        // Every line must fit the width and the number of lines must fit the height, so a wrapped
        // text cannot run on below the cell's edge.
        EXPECT_LE(shown.count(QLatin1Char('\n')) + 1, c.height / line) << "no more lines than the cell holds";
    }
}

// Columns of figures and dates start at the width the program gave and are widened until the title
// and the values fit. Text columns are not, and a width that a user or a stored layout chose is
// left alone even if it is too narrow.
TEST_F(GridTest, DefaultWidthsOfFiguresFitTheirValuesAndAChosenWidthWins)
{
    // Multiplied by 10000 this gives 9876500, which with the format ",0.00" is far wider than the
    // 30 pixels set below. The factor lies in the query, so the check on the table's amount is not
    // broken.
    exec("update people set amount = 987.65 where id = 1");
    query->SetSQL(QStringLiteral("select id, name, amount * 10000 as big, born from people order by id"));
    auto big = column("BIG", "Сумма в рублях");
    big.Width = 30;
    big.Alignment = controls::ColumnAlignment::Right;
    big.DisplayFormat = QStringLiteral(",0.00");
    auto born = column("BORN", "Дата");
    born.Width = 30;
    auto name = column("NAME", "Наименование");
    name.Width = 30;
    grid->SetColumns({column("ID"), name, big, born});
    openGrid();
    // The widest of the title and all cell texts of a column, each measured in the font it is
    // drawn with. Cell texts go through cellText() with the grid's own description, so the format
    // and its separators count. The column must be wider than this, since the drawing needs
    // margins besides.
    const auto widest = [&](const char *field) {
        int width = grid->horizontalHeader()->fontMetrics().horizontalAdvance(grid->titleCaptionOf(modelColumn(field)));
        const int index = grid->IndexOfField(QString::fromUtf8(field), true);
        for (int row = 0; row < grid->dataModel()->rowCount(); ++row)
            width = std::max(
                width, grid->fontMetrics().horizontalAdvance(grid->cellText(
                           &grid->Columns()[size_t(index)], query->FieldByName(QString::fromUtf8(field)),
                           grid->dataModel()->data(grid->dataModel()->index(row, modelColumn(field)), Qt::EditRole))));
        return width;
    };
    for (const char *field : {"BIG", "BORN"}) {
        EXPECT_GT(grid->columnWidth(modelColumn(field)), widest(field)) << field;
        EXPECT_EQ(grid->Columns()[size_t(grid->IndexOfField(QString::fromUtf8(field), true))].Width,
                  grid->columnWidth(modelColumn(field)))
            << "the description keeps the fitted width, so a stored layout does too";
    }
    EXPECT_EQ(grid->columnWidth(modelColumn("NAME")), 30) << "a text column keeps its width";

    // A width the user chose stays when the rows come again.
    grid->horizontalHeader()->resizeSection(modelColumn("BIG"), 40);
    query->Close();
    query->Open();
    EXPECT_EQ(grid->columnWidth(modelColumn("BIG")), 40);

    // So does a stored layout's, and the program's own default fits again.
    controls::GridLayoutDesc stored = grid->layoutDesc();
    stored.Columns[3].Width = 35;
    grid->applyLayoutDesc(stored);
    EXPECT_EQ(grid->columnWidth(modelColumn("BORN")), 35);
    stored.Columns[3].Width = 30;
    grid->applyLayoutDesc(stored);
    EXPECT_GT(grid->columnWidth(modelColumn("BORN")), widest("BORN"));
}

TEST_F(GridTest, AFittedFigureColumnShowsItsWidestValueWhereverItStands)
{
    // The widest text first, among many as long as it, last, a sign or a
    // separator its only difference, a total wider than every row.
    const struct
    {
        const char *name;
        std::vector<double> values;
        bool totalled;
    } cases[] = {
        {"widest first", {9999.99, 1000.01, 1111.11, 1000.1, 1011.11}, false},
        {"widest among equals", {1111.11, 1111.11, 4444.44, 1111.11, 1111.11, 1111.11}, false},
        {"widest last", {1.5, 22.25, 333.75, 4444.5, 55555.25}, false},
        {"the minus", {4444.44, -4444.44, 4444.44}, false},
        {"thousands", {999.99, 1000, 999.99}, false},
        {"the minus under a total", {4444.44, -4444.44, 4444.44}, true},
        {"only the total", {900, 900, 900, 900}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString sql;
        // Makes a query out of the numbers alone: each value becomes a select from rdb$database,
        // Firebird's table of one row, with its position as ID, joined by "union all" so that
        // equal values are kept. Two decimals in plain notation give a decimal point, as SQL
        // needs.
        for (std::size_t i = 0; i < c.values.size(); ++i)
            sql += (sql.isEmpty() ? QString() : QStringLiteral(" union all "))
                   + QStringLiteral("select %1 id, cast(%2 as double precision) v from rdb$database")
                         .arg(i)
                         .arg(c.values[i], 0, 'f', 2);
        auto figures = std::make_unique<TKivQuery>(*query->connection());
        figures->SetSQL(sql);
        if (c.totalled)
            figures->Aggregates().setItems({QStringLiteral("V")});
        // Declared after the query, so it is destroyed before it if the case ends early. The
        // explicit reset at the end of the loop keeps the same order.
        auto view = std::make_unique<TKivDBGrid>();
        view->resize(300, 200);
        auto v = column("V", "С");
        v.Width = 10;
        v.DisplayFormat = QStringLiteral(",0.00");
        view->SetColumns({column("ID"), v});
        figures->Open();
        view->setQuery(figures.get());
        const int logical = view->dataModel()->columnOf(figures->FieldByName(QStringLiteral("V")));
        // Refers to the description held by the grid and not to the local one, because the fitted
        // width and the format in use are found there.
        const controls::TKivColumnDesc &fitted = view->Columns()[1];
        int widest = 0;
        for (int row = 0; row < view->dataModel()->rowCount(); ++row)
            widest =
                std::max(widest, view->fontMetrics().horizontalAdvance(view->cellText(
                                     &fitted, figures->FieldByName(QStringLiteral("V")),
                                     view->dataModel()->data(view->dataModel()->index(row, logical), Qt::EditRole))));
        // The total is drawn in the footer's own font, so it is measured with that and not with
        // the font of the cells.
        if (c.totalled)
            widest = std::max(widest, QFontMetrics(view->FooterFont()).horizontalAdvance(view->footerText(fitted)));
        EXPECT_GT(view->columnWidth(logical), widest);
        view.reset();
    }
}

// A grid may either use its parent's fonts or have its own, and the kept layout must tell the two
// apart. In the first case no font is stored, and restoring removes one set meanwhile. In the
// second the font and the text colour come back as they were.
TEST_F(GridTest, DefaultLayoutKeepsTheGridsOwnFonts)
{
    using namespace controls;
    openGrid();
    QHeaderView *titles = grid->horizontalHeader();
    const QFont inherited = grid->font();
    QFont big(QStringLiteral("DejaVu Sans"), 20);
    big.setBold(true);
    big.setItalic(false);

    // a grid on its parent's fonts keeps none and comes back to them
    grid->StoreLayout();
    EXPECT_EQ(grid->defaultLayout().find(QStringLiteral("GRIDFONT")), nullptr);
    grid->setFont(big);
    titles->setFont(big);
    EXPECT_GE(grid->rowHeight(0), QFontMetrics(big).lineSpacing() + 4); // rows follow the font
    ASSERT_TRUE(grid->RestoreDefaultLayout());
    // Equal fonts alone would not be enough: Qt sets this attribute when a widget gets a font of
    // its own, and such a widget would no longer follow its parent.
    EXPECT_FALSE(grid->testAttribute(Qt::WA_SetFont));
    EXPECT_FALSE(titles->testAttribute(Qt::WA_SetFont));
    EXPECT_EQ(grid->font(), inherited);
    EXPECT_TRUE(grid->layoutDesc().ParentFont);

    // its own fonts and colours are kept as they were set up
    QFont data(QStringLiteral("DejaVu Sans"), 11);
    data.setItalic(true);
    grid->setFont(data);
    QPalette red = grid->palette();
    red.setColor(QPalette::Text, QColor(255, 0, 0));
    grid->setPalette(red);
    titles->setFont(big);
    grid->StoreLayout();
    const XmlNode *stored = grid->defaultLayout().find(QStringLiteral("GRIDFONT"));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->text(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(stored->attribute(QStringLiteral("Size")), QStringLiteral("11"));
    // The style is a row of 0 and 1 flags. The italic data font gives a 1 in second place, and the
    // bold title font below gives it in first place.
    EXPECT_EQ(stored->attribute(QStringLiteral("Style")), QStringLiteral("0100"));
    // Pure red, with 255 in the red part alone, is stored as the number 255, so red is the lowest
    // byte of the stored colour.
    EXPECT_EQ(stored->attribute(QStringLiteral("Color")), QStringLiteral("255"));
    ASSERT_NE(grid->defaultLayout().find(QStringLiteral("GRIDTITLEFONT")), nullptr);
    EXPECT_EQ(grid->defaultLayout().find(QStringLiteral("GRIDTITLEFONT"))->attribute(QStringLiteral("Style")),
              QStringLiteral("1000"));
    const GridLayoutDesc kept = grid->layoutDesc();

    // A default font and palette take the widgets' own settings away, so what is found after the
    // restore can only have come from the kept layout.
    grid->setFont(QFont());
    grid->setPalette(QPalette());
    titles->setFont(QFont());
    ASSERT_TRUE(grid->RestoreDefaultLayout());
    EXPECT_EQ(grid->font().pointSize(), 11);
    EXPECT_TRUE(grid->font().italic());
    EXPECT_EQ(grid->palette().color(QPalette::Text), QColor(255, 0, 0));
    EXPECT_EQ(titles->font().pointSize(), 20);
    EXPECT_TRUE(titles->font().bold());
    EXPECT_EQ(grid->layoutDesc(), kept);
}

// Opening an editor and leaving it without typing must not touch the record. This is most delicate
// for nulls, as an editor shows them as empty and could hand back a zero or an empty text in their
// place.
TEST_F(GridTest, AnUnchangedCellEditorWritesNothing)
{
    openGrid();
    grid->dataModel()->moveToRow(2); // Сидоров: amount and date are null
    QWidget parent;
    auto *delegate = grid->itemDelegate();
    for (const char *name : {"AMOUNT", "BORN", "NAME"}) {
        SCOPED_TRACE(name);
        const QModelIndex cell = grid->dataModel()->index(2, modelColumn(name));
        QWidget *editor = delegate->createEditor(&parent, QStyleOptionViewItem(), cell);
        ASSERT_NE(editor, nullptr);
        delegate->setEditorData(editor, cell);
        delegate->setModelData(editor, grid->dataModel(), cell);
        // Checked for each editor in turn, because a record put into edit without a change would
        // later be posted or ask to be cancelled. Of the three fields NAME alone has a value in
        // this row, and the nulls of the other two must survive.
        EXPECT_FALSE(query->isEditing());
        EXPECT_EQ(query->FieldByName(QString::fromLatin1(name))->IsNull(), QByteArray(name) != "NAME");
        delete editor;
    }
    // a typed value is written
    const QModelIndex cell = grid->dataModel()->index(2, modelColumn("NAME"));
    auto *line = qobject_cast<QLineEdit *>(delegate->createEditor(&parent, QStyleOptionViewItem(), cell));
    ASSERT_NE(line, nullptr);
    delegate->setEditorData(line, cell);
    // The counterpart to the loop: the same calls with a changed text must put the record into
    // edit and write the value, so the earlier result does not come from an editor that never
    // writes.
    line->setText(QStringLiteral("Смирнов"));
    delegate->setModelData(line, grid->dataModel(), cell);
    EXPECT_EQ(query->State(), data::DataSetState::Edit);
    EXPECT_EQ(current(), QStringLiteral("Смирнов"));
    query->Cancel();
}
