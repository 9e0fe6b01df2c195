/*
 * Tests the SQL list windows: a TKivSQLList describes the statements, parameters and captions, and
 * a TKivSQLListForm shows the rows through its query ListQ. A window comes about in three ways:
 * prepare() builds one through a TKivSQLView without showing it, a modal choice is driven by a
 * callback queued beforehand, and the menu or ShowCurrencyRates opens one by itself. Results are
 * then read from the form or, with separate statements, from the database. The tests also touch
 * state wider than one window, such as the number format, the report variables and the collector,
 * and put back or unregister what would outlast them.
 */
#include "views/kiv_sql_list.h"

#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/layout_store.h"
#include "controls/reference_chooser.h"
#include "controls/xml_node.h"
#include "desk/main_menu_form.h"
#include "platform/data/connection.h"
#include "platform/data/data_set_model.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/report/variables.h"
#include "platform/report/window_data_sets.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/format_settings.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "tests/support/scripted_answerer.h"
#include "tests/views/test_references.h"
#include "views/kiv_sql_list_form.h"
#include "views/kiv_sql_view.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

using views::TKivSQLList;
using views::TKivSQLListForm;
using views::TKivSQLView;

// The visible SQL list window of a modal choice, null when none.
TKivSQLListForm *shownSQLList()
{
    // Windows built by prepare() are not shown, so the visibility test keeps them from being taken
    // for the modal one. The first match wins.
    for (views::TViewForm *form : viewstest::openForms())
        if (auto *list = dynamic_cast<TKivSQLListForm *>(form); list && list->isVisible())
            return list;
    return nullptr;
}

// Runs `body` on the list window once its modal showing runs.
void whenSQLListShown(std::function<void(TKivSQLListForm &)> body)
{
    // Must be called before the call that opens the modal window: that call does not return until
    // the window closes, and it is the window's own event loop that runs this timer. The body
    // therefore has to end the choice itself, or the caller waits on.
    QTimer::singleShot(0, [body = std::move(body)] {
        if (TKivSQLListForm *list = shownSQLList())
            body(*list);
        else
            ADD_FAILURE() << "no list window shown";
    });
}

// The whole statement becomes one list element, decoded as UTF-8, however many adjacent literals
// it was written in.
QStringList lines(const char *sql)
{
    return {QString::fromUtf8(sql)};
}

// Holds one view at a time and gives the tests direct access to the database beside the window, so
// that an effect can be checked apart from what the form reports.
class SqlListTest : public viewstest::ReferencesFixture
{
protected:
    void TearDown() override
    {
        // The window goes first, so that none of this test's views is alive while the base class
        // tears down.
        m_view.reset();
        ReferencesFixture::TearDown();
    }
    // The window of the list, prepared as the view prepares it, not shown.
    TKivSQLListForm &prepare(TKivSQLList &list, bool selectMode = false)
    {
        // The view receives the address of the list, so the list must live as long as the form is
        // used. Assigning to m_view releases the view of an earlier call, which ends the life of
        // any form reference that call returned.
        m_view = views::TView::make<TKivSQLView>(QStringLiteral("ID=0"), &list);
        EXPECT_TRUE(m_view->CreateForm(selectMode));
        return *dynamic_cast<TKivSQLListForm *>(m_view->Form());
    }
    static void exec(const QString &sql) { shell::ExecSQLStatement(sql); }
    // A statement with a body of its own (no parameters to bind).
    static void execDDL(const QString &sql)
    {
        data::Query q;
        q.setDatabaseName(shell::kMainDatabase);
        // A procedure body contains names such as :CDDOCUM that belong to the procedure. With
        // parameter checking on, they would be taken for query parameters and the statement would
        // not reach the server as written.
        q.setParamCheck(false);
        q.setSQL(sql);
        q.ExecSQL();
    }
    static QVariant value(const QString &sql)
    {
        QVariant v;
        shell::SelectValue(sql, v);
        return v;
    }

    // Rate rows of a currency of the test's own, which the rate window edits.
    static void rateList(TKivSQLList &list, bool saveAfterPost)
    {
        list.SetSQL(lines("select cdMoneyRate, cdMoney, Rate, DateMoneyRate from MoneyRate where cdMoney = :cdMoney"));
        list.SetInsertSQL(lines("insert into MoneyRate (cdMoneyRate, cdMoney, Rate, DateMoneyRate) values "
                                "(:cdMoneyRate, :cdMoney, :Rate, :DateMoneyRate)"));
        // The OLD_ prefix binds the key as it was read, so the row is found even if the key field
        // has been edited since.
        list.SetModifySQL(lines("update MoneyRate set Rate = :Rate where cdMoneyRate = :OLD_cdMoneyRate"));
        list.SetDeleteSQL(lines("delete from MoneyRate where cdMoneyRate = :OLD_cdMoneyRate"));
        list.SetReadOnly(false);
        list.SetKeyField(QStringLiteral("cdMoneyRate"));
        list.SetSaveAfterPost(saveAfterPost);
        // Three kinds of default: a generator expression with blanks round the name, the value of
        // a list parameter, and a subquery. In the second, the left cdMoney is the field and the
        // right one the parameter, which makes 2 in a new row.
        list.SetDefaultValues({QStringLiteral(" cdMoneyRate = next value for GEN_MONEYRATE "),
                               QStringLiteral("cdMoney=cdMoney"),
                               QStringLiteral("Rate=(select 2.5 from RDB$Database)")});
        // The one parameter serves twice: it limits the rows to currency 2 and fills the default
        // of cdMoney.
        list.SetParam(QStringLiteral("cdMoney"), 2);
    }

    // Owns the current window. A form reference from prepare() is good until this is reset or
    // assigned again.
    views::ViewPtr<TKivSQLView> m_view;
};

// Names are compared without regard to case, and a repeated name replaces its line in place. So
// "Sum=12.5" becomes "sum=7", still first and in the newest spelling.
TEST_F(SqlListTest, SetParamStoresOneTextLinePerName)
{
    rtl::FormatSettings &settings = rtl::formatSettings();
    const QChar separator = settings.decimalSeparator;
    // With a comma as separator a locale-bound conversion would give "12,5". The stored text must
    // keep the point, since it serves as an SQL value.
    settings.decimalSeparator = QLatin1Char(',');
    TKivSQLList list;
    list.SetParam(QStringLiteral("Sum"), 12.5);
    EXPECT_EQ(list.Params(), QStringList{QStringLiteral("Sum=12.5")});
    EXPECT_EQ(settings.decimalSeparator, QLatin1Char(',')) << "the separator stays";
    list.SetParam(QStringLiteral("sum"), 7);
    // An empty value is kept as the line "Empty=" rather than dropped, and setting it a second
    // time adds no second line.
    list.SetParam(QStringLiteral("Empty"), QString());
    list.SetParam(QStringLiteral("Empty"), QString());
    list.SetParam(QStringLiteral("Date"), QDate(2026, 3, 4));
    EXPECT_EQ(list.Params(),
              (QStringList{QStringLiteral("sum=7"), QStringLiteral("Empty="), QStringLiteral("Date=2026-03-04")}));
    list.SetParam(QStringLiteral("Empty"), QStringLiteral("x"));
    // The new value takes the old line's place at index 1, so the date after it does not move.
    EXPECT_EQ(list.Params().at(1), QStringLiteral("Empty=x"));
    // formatSettings() hands out a shared object, so the comma would otherwise stay in force for
    // the tests that run after this one.
    settings.decimalSeparator = separator;
}

// Splits the members in two groups: what describes the list and its window is copied, while what
// ties a list to its place as a reference, together with its parameters, stays at the defaults.
TEST_F(SqlListTest, AssignCopiesTheDescriptionButNotTheReferenceAnswers)
{
    TKivSQLList source;
    TKivSQLList other;
    int calls = 0;
    source.SetSQL(lines("select 1 from RDB$Database"));
    source.SetKeyField(QStringLiteral("K"));
    source.SetViewKind(views::TViewKind::vkSQLList);
    source.SetViewList(&other);
    source.ReportGroup = QStringLiteral("G");
    source.OnNewBtnClick = [&](controls::TKivQuery &, QObject *) { ++calls; };
    source.OnPrintBtnClick = [&](QObject *) { ++calls; };
    // The handler and the values set below are given non-default contents so that an empty or zero
    // member in the copy proves Assign left it out.
    source.OnGetValue = [&](int, QString &, bool &, controls::TobContext *) { ++calls; };
    source.HelpID = 12;
    source.ReferenceNameValue = QStringLiteral("Ref");
    source.SetUniqueID(5);
    source.SetParam(QStringLiteral("P"), 1);

    TKivSQLList copy;
    copy.Assign(source);
    EXPECT_EQ(copy.SQL(), source.SQL());
    EXPECT_EQ(copy.KeyField(), QStringLiteral("K"));
    EXPECT_EQ(copy.ViewKind(), views::TViewKind::vkSQLList);
    // The pointer itself is copied, so both lists drill down into the same third list.
    EXPECT_EQ(copy.ViewList(), &other);
    EXPECT_EQ(copy.ReportGroup, QStringLiteral("G"));
    EXPECT_TRUE(copy.OnNewBtnClick && copy.OnPrintBtnClick);
    EXPECT_FALSE(copy.OnGetValue);
    EXPECT_EQ(copy.HelpID, 0);
    EXPECT_TRUE(copy.ReferenceName().isEmpty());
    EXPECT_EQ(copy.UniqueID(), 0);
    EXPECT_TRUE(copy.Params().isEmpty());

    QObject notAList;
    // An object of the wrong type is ignored, whereas null is a real value and clears the link.
    copy.SetViewList(&notAList);
    EXPECT_EQ(copy.ViewList(), &other) << "a non-list keeps the old value";
    copy.SetViewList(nullptr);
    EXPECT_EQ(copy.ViewList(), nullptr);
}

// Filter fields and values pair up by position. The empty first name cancels "ignored", and the
// second pair asks for cdClient = 1010, which 900001 meets and 900002, with client 1011, does not.
TEST_F(SqlListTest, DocumentListBindsItsValuesAndFiltersTheTypes)
{
    exec(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, DocNumber, DocDate, cdClientSelf, cdClient, "
                        "SummaDocum) values (900001, 1, 'П-1', '2026-03-05', 1020, 1010, 100)"));
    exec(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, DocNumber, DocDate, cdClientSelf, cdClient, "
                        "SummaDocum) values (900002, 40, 'А-1', '2026-03-06', 1010, 1011, 50)"));
    exec(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, DocNumber, DocDate, cdClientSelf, cdClient, "
                        "SummaDocum) values (900003, 117, 'Н-1', '2026-03-06', 1010, 1011, 50)"));
    // Makes 900002 the source end of a link, which the last case of unlinked documents depends on.
    exec(QStringLiteral("insert into DocumLink (cdDocumFrom, cdDocumTo) values (900002, 900003)"));

    TKivSQLList list;
    list.SetupDocumentList(QStringLiteral("Приходы"), 1010, QStringLiteral("01.03.2026"), QStringLiteral("31.03.2026"),
                           {1, 40}, {QString(), QStringLiteral("cdClient")},
                           {QStringLiteral("ignored"), QStringLiteral("1010")}, false);
    // The layout key is built from the document types, so {1, 40} and an empty set keep separate
    // layouts. An empty set also leaves the type condition out of the statement instead of writing
    // an empty "in ()".
    EXPECT_EQ(list.MementoID(), QStringLiteral("DocumListFiltered_1_40"));
    EXPECT_TRUE(list.SQL().join(QString()).contains(QStringLiteral("D.cdSignDocum in (1, 40)")));
    EXPECT_EQ(list.Aggregates(), QStringList{QStringLiteral("SummaDocum")});
    EXPECT_EQ(list.DefaultOrderingList().value(0), QStringLiteral("DocDate"));
    // Dates arrive as day.month.year text and are stored in ISO order: 01.03.2026 becomes
    // 2026-03-01.
    EXPECT_EQ(list.ParamText(QStringLiteral("StartDate")), QStringLiteral("2026-03-01"));
    EXPECT_FALSE(list.IsEmpty()) << "document 900001 of a department of firm 1010, client 1010";

    TKivSQLList obrien;
    // Spliced into the statement, the apostrophe would end the string literal and break the SQL.
    // Bound as a value it merely matches no document number.
    obrien.SetupDocumentList(QStringLiteral("x"), 1010, QStringLiteral("01.03.2026"), QStringLiteral("31.03.2026"), {},
                             {QStringLiteral("DocNumber")}, {QStringLiteral("O'Brien")}, false);
    EXPECT_EQ(obrien.MementoID(), QStringLiteral("DocumListFiltered"));
    EXPECT_FALSE(obrien.SQL().join(QString()).contains(QStringLiteral("in (")));
    EXPECT_TRUE(obrien.IsEmpty()) << "the apostrophe is a value, not SQL";

    TKivSQLList unlinked;
    // The closing true asks for documents that are not the source of a link. 900002 fits the type,
    // the period and the firm, so the link alone keeps it out.
    unlinked.SetupDocumentList(QStringLiteral("x"), 1010, QStringLiteral("01.03.2026"), QStringLiteral("31.03.2026"),
                               {40}, {}, {}, true);
    EXPECT_TRUE(unlinked.IsEmpty()) << "900002 is the source of a link";

    TKivSQLList bad;
    // A column name cannot be bound as a value is, so a name that carries an expression has to end
    // in an exception.
    EXPECT_ANY_THROW(bad.SetupDocumentList(QStringLiteral("x"), 1010, QString(), QString(), {},
                                           {QStringLiteral("1=1 or D.cdDocum")}, {QStringLiteral("1")}, false));
}

// The choice and the journal share one period rule: the stop date counts to
// its end, the day after it not at all.
TEST_F(SqlListTest, DocumentChoiceTakesThePeriodAsTheJournalDoes)
{
    // The three documents sit on the edges of the period: an afternoon on the last day, midnight
    // of the day after, and midnight of the first day. A plain comparison with the stop date at
    // midnight would lose the first of them.
    exec(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, DocNumber, DocDate, cdClientSelf, cdClient, "
                        "SummaDocum) values (900011, 1, 'ПЕРИОД-1', '2026-03-31 15:30', 1010, 1011, 10)"));
    exec(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, DocNumber, DocDate, cdClientSelf, cdClient, "
                        "SummaDocum) values (900012, 1, 'ПЕРИОД-2', '2026-04-01', 1010, 1011, 10)"));
    exec(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, DocNumber, DocDate, cdClientSelf, cdClient, "
                        "SummaDocum) values (900013, 1, 'ПЕРИОД-3', '2026-03-01', 1010, 1011, 10)"));
    for (const char *number : {"ПЕРИОД-1", "ПЕРИОД-2", "ПЕРИОД-3"}) {
        TKivSQLList choice;
        choice.SetupDocumentList(QStringLiteral("x"), 1010, QStringLiteral("01.03.2026"), QStringLiteral("31.03.2026"),
                                 {1}, {QStringLiteral("DocNumber")}, {QString::fromUtf8(number)}, false);
        QVariant found;
        // The journal's side of the comparison: the same dates and firm go to the stored
        // procedure, and the document is picked by its number, as in the choice.
        shell::SelectValue(QStringLiteral("select count(*) from SELECT_DOCUMLIST ('2026-03-01', '2026-03-31', "
                                          "1010, 0, 1, 0, 0, 0, 0, 0, 0) where DOCNUMBER = :N"),
                           found, {{QStringLiteral("N"), QString::fromUtf8(number)}});
        const bool inJournal = found.toInt() > 0;
        EXPECT_EQ(!choice.IsEmpty(), inJournal) << number;
        // Agreement alone would also hold if both sides made the same mistake, so the expected
        // answer is pinned as well: the first and third documents are in, the second is out.
        EXPECT_EQ(inJournal, QString::fromUtf8(number) != QStringLiteral("ПЕРИОД-2")) << number;
    }
}

// The statement has no cdVal or Val column to return, yet the choice counts as accepted. The
// chosen row is still to be had from Values() and from the report variables.
TEST_F(SqlListTest, DefaultChoiceGivesZeroWithoutValueFields)
{
    TKivSQLList list;
    list.SetSQL(lines("select cdClient from ClientRef where cdClient = 1010"));
    whenSQLListShown([](TKivSQLListForm &form) { form.SelectMIClick(); });
    // Starts at -1 so that the 0 checked below must have been written by the choice.
    int cdVal = -1;
    QString val;
    bool accept = false;
    list.InputValue(cdVal, val, accept, nullptr);
    EXPECT_TRUE(accept);
    EXPECT_EQ(cdVal, 0);
    EXPECT_EQ(val, QStringLiteral("0"));
    EXPECT_EQ(list.Values().GetValue(QStringLiteral("cdClient")).toInt(), 1010);
    // The report variable is named by List_ and the column name in upper case.
    EXPECT_EQ(report::globalVariables().get(QStringLiteral("List_CDCLIENT")).toInt(), 1010);
}

// Runs the same reference twice, since a window or an instance left over from the first choice
// would show up in the second.
TEST_F(SqlListTest, ChoicesThroughTheCollectorMakeAWindowEachAndFreeIt)
{
    TKivSQLList list;
    list.ReferenceNameValue = QStringLiteral("TestSqlListRef");
    list.ReferenceKindValue = QStringLiteral("kind");
    // The aliases cdVal and Val name the columns that the choice hands back as code and text.
    list.SetSQL(lines("select cdClient as cdVal, Client as Val from ClientRef where cdClient = 1011"));
    collector().RegisterSQLList(&list);
    std::vector<TKivSQLListForm *> seen;
    for (int i = 0; i < 2; ++i) {
        whenSQLListShown([&seen](TKivSQLListForm &form) {
            // The addresses are kept merely to be counted. The windows are gone by the time the
            // size is read, so they must not be followed.
            seen.push_back(&form);
            form.SelectMIClick();
        });
        int cdVal = 0;
        QString val;
        bool accept = false;
        collector().InputValue(QStringLiteral("TestSqlListRef"), QStringLiteral("k"), cdVal, val, accept, nullptr);
        EXPECT_TRUE(accept);
        EXPECT_EQ(cdVal, 1011);
        // The kind set on the list and the one passed with the call are both gone afterwards, so
        // the next choice starts without one.
        EXPECT_TRUE(list.ReferenceKind().isEmpty());
        // Closing finishes through the event queue, so pending events have to run before the open
        // windows are counted.
        viewstest::processEvents();
        EXPECT_EQ(viewstest::openForms().size(), 0u) << "the window went after the choice";
    }
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(collector().InstanceCount(), 0);
    // The collector was given the address of a local list, which has to be withdrawn before the
    // list goes out of scope.
    collector().RemoveSQLList(&list);
}

// The buttons follow from the statements, the read-only flag, the view kind and the handler taken
// together. A missing insert statement turns off New unless a handler stands in for it, and a
// read-only list keeps Edit when its rows open documents.
TEST_F(SqlListTest, CapabilitiesFollowTheStatementsAndHandlers)
{
    struct Case
    {
        const char *name;
        bool readOnly;
        bool insert;
        bool newHandler;
        views::TViewKind kind;
        bool newOn, editOn, delOn;
    } const cases[] = {
        {"read-only", true, true, false, views::TViewKind::vkNone, false, false, false},
        {"no insert", false, false, false, views::TViewKind::vkNone, false, true, true},
        {"new handler", false, false, true, views::TViewKind::vkNone, true, true, true},
        {"read-only document", true, false, false, views::TViewKind::vkDocument, false, true, false},
    };
    for (const Case &c : cases) {
        TKivSQLList list;
        rateList(list, false);
        // rateList() supplies all the statements, so a case without an insert has to take this one
        // away again before the form is built.
        if (!c.insert)
            list.SetInsertSQL({});
        list.SetReadOnly(c.readOnly);
        list.SetViewKind(c.kind);
        int handled = 0;
        if (c.newHandler)
            list.OnNewBtnClick = [&handled](controls::TKivQuery &, QObject *) { ++handled; };
        TKivSQLListForm &form = prepare(list);
        EXPECT_EQ(form.NewSBtn->isEnabled(), c.newOn) << c.name;
        EXPECT_EQ(form.EditSBtn->isEnabled(), c.editOn) << c.name;
        EXPECT_EQ(form.DelSBtn->isEnabled(), c.delOn) << c.name;
        EXPECT_FALSE(form.SaveSBtn->isEnabled()) << c.name;
        // The grid's own insert (a down key past the last row).
        const int rows = form.ListQ->RecordCount();
        // A refused insert may end in Abort, which is the silent way out and no failure. Catching
        // it lets the checks on the state and the row count run.
        try {
            form.ListQ->Append();
        } catch (const data::Abort &) {
        }
        // The condition is false in all four cases: either the insert statement is missing or the
        // list is read-only. No blank row may open even though the call goes past the button.
        EXPECT_EQ(form.ListQ->isEditing(), c.insert && !c.readOnly) << c.name;
        if (form.ListQ->isEditing())
            form.ListQ->Cancel();
        EXPECT_EQ(form.ListQ->RecordCount(), rows) << c.name;
        // With a handler, the query's own insert is turned into a call of it, once, instead of a
        // new row.
        EXPECT_EQ(handled, c.newHandler ? 1 : 0) << c.name;
        // The view must go before the end of the loop body, because it works with this round's
        // list, and the handler refers to this round's counter.
        m_view.reset();
    }
}

// A caption that begins with a quote is computed as an expression over the parameters, so 'Клиент:
// '+cdClient with 17 gives "Клиент: 17". Text without quotes is shown as it stands.
TEST_F(SqlListTest, CaptionCountAndOrderingFollowTheDescription)
{
    TKivSQLList list;
    list.SetSQL(lines("select cdSignClient, SignClient from SignClientRef where cdSignClient < 5"));
    list.SetFormCaption(QStringLiteral(" 'Клиент: '+cdClient"));
    list.SetParam(QStringLiteral("cdClient"), 17);
    // Blanks round an entry are dropped and a trailing "desc" turns the direction, so the highest
    // key, 4, comes first.
    list.SetDefaultOrderingList({QStringLiteral(" cdSignClient desc "), QStringLiteral("SignClient")});
    TKivSQLListForm &form = prepare(list);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Клиент: 17"));
    EXPECT_EQ(form.StatusPanel->text(), QStringLiteral("Количество строк: 5"));
    EXPECT_EQ(form.ListQ->Fields(0)->AsInteger(), 4) << "descending first";
    // Stands for a sort chosen by the user: one ascending key in place of the two defaults. The
    // restore must bring back both keys and the descending direction, not just the row order.
    form.ListQ->Ordering().Clear();
    form.ListQ->Ordering().Add(QStringLiteral("SignClient"));
    form.ListQ->Ordering().Apply();
    form.RestoreDefaultOrderingBtnClick();
    form.ListQ->First();
    EXPECT_EQ(form.ListQ->Fields(0)->AsInteger(), 4);
    EXPECT_EQ(form.ListQ->Ordering().Count(), 2);
    EXPECT_TRUE(form.ListQ->Ordering().GetDescending(0));

    TKivSQLList plain;
    plain.SetSQL(lines("select 1 as A from RDB$Database"));
    plain.SetFormCaption(QStringLiteral("Просто текст"));
    // prepare() builds the new view before it releases the old one, so without this reset both
    // windows would exist for a moment.
    m_view.reset();
    EXPECT_EQ(prepare(plain).windowTitle(), QStringLiteral("Просто текст"));
}

// Follows a new row from its defaults to the commit. The key is drawn from the generator while the
// row is still being typed, which is what lets the window find the same row again after the save.
TEST_F(SqlListTest, NewRowTakesItsDefaultsAndSaveAfterPostCommits)
{
    TKivSQLList list;
    rateList(list, true);
    TKivSQLListForm &form = prepare(list);
    const int before = value(QStringLiteral("select count(*) from MoneyRate where cdMoney = 2")).toInt();
    form.NewBtnClick();
    ASSERT_EQ(form.ListQ->State(), data::DataSetState::Insert);
    const int key = form.ListQ->FieldByName(QStringLiteral("CDMONEYRATE"))->AsInteger();
    EXPECT_GT(key, 0) << "from the generator, blanks round '=' trimmed";
    EXPECT_EQ(form.ListQ->FieldByName(QStringLiteral("CDMONEY"))->AsInteger(), 2) << "the parameter";
    EXPECT_DOUBLE_EQ(form.ListQ->FieldByName(QStringLiteral("RATE"))->AsFloat(), 2.5);
    // No default covers the date, so it is filled by hand before the post.
    form.ListQ->FieldByName(QStringLiteral("DATEMONEYRATE"))->setValue(QDate(2019, 5, 5));
    form.ListQ->Post();
    EXPECT_FALSE(form.ListQ->HasChanges()) << "saved at once";
    EXPECT_EQ(form.ListQ->FieldByName(QStringLiteral("CDMONEYRATE"))->AsInteger(), key) << "reread on the key";

    // Another connection sees the row: it was committed.
    data::Connection second;
    // A separate connection has its own transaction and sees committed rows alone, so a count
    // raised by one proves more than the window's own view of its data.
    data::ConnectionParams params;
    params.database = databasePath();
    second.setParams(params);
    second.Open();
    data::Query q(second);
    q.setSQL(QStringLiteral("select count(*) from MoneyRate where cdMoney = 2"));
    q.Open();
    EXPECT_EQ(q.Fields(0)->AsInteger(), before + 1);
    // The lookup is for 1 June 2019 and the new rate is dated 5 May 2019, so the rate in force is
    // an earlier one that still holds.
    EXPECT_DOUBLE_EQ(views::SelectMoneyRate(2, rtl::toDate(QDate(2019, 6, 1))), 2.5);
}

// SaveAfterPost is off here, so a deletion stays pending in the window. That is what gives the
// reread something to lose and makes it ask.
TEST_F(SqlListTest, RereadAndDeleteAskFirst)
{
    ui::ScriptedAnswerer answers;
    TKivSQLList list;
    rateList(list, false);
    TKivSQLListForm &form = prepare(list);
    const int rows = form.ListQ->RecordCount();
    ASSERT_GT(rows, 0);

    // An answer has to be queued before the click, as the question is put and answered within the
    // call.
    answers.answer(ui::Button::No);
    form.DelBtnClick();
    EXPECT_EQ(form.ListQ->RecordCount(), rows);
    answers.answer(ui::Button::Yes);
    form.DelBtnClick();
    EXPECT_EQ(form.ListQ->RecordCount(), rows - 1);
    ASSERT_EQ(answers.messages().size(), 2u);
    EXPECT_EQ(answers.messages()[0].caption, QStringLiteral("Подтверждение действия"));
    EXPECT_EQ(answers.messages()[0].text, QStringLiteral("Удалить запись?"));

    // A deleted row is pending: rereading would lose it.
    answers.answer(ui::Button::No);
    form.ReopenQBtnClick();
    EXPECT_TRUE(form.ListQ->HasChanges());
    EXPECT_EQ(answers.messages().back().text, QStringLiteral("Внимание! Все изменения будут утеряны. Продолжить?"));
    answers.answer(ui::Button::Yes);
    form.ReopenQBtnClick();
    EXPECT_FALSE(form.ListQ->HasChanges());
    // The deletion never reached the database, so the reread brings the row back: from rows - 1 to
    // rows.
    EXPECT_EQ(form.ListQ->RecordCount(), rows);
    EXPECT_EQ(answers.messages().size(), 4u);
    // Two deletions and two rereads have asked four questions. This fifth call finds no changes
    // and must leave the count at 4.
    form.ReopenQBtnClick();
    EXPECT_EQ(answers.messages().size(), 4u) << "nothing to lose, no question";
}

// The path of the key is: saved as text with the layout, stored under the list's memento ID, then
// looked up when the next window for that ID opens.
TEST_F(SqlListTest, WindowReopensOnTheStoredKey)
{
    exec(QStringLiteral("insert into MoneyRef (cdMoney, Money) values (42, 'Тестовая')"));
    TKivSQLList list;
    list.SetSQL(lines("select cdMoney, Money from MoneyRef order by cdMoney"));
    list.SetKeyField(QStringLiteral("cdMoney"));
    // Both windows are built from this list and so share the ID. Without one in common the second
    // could not find the first one's layout.
    list.SetMementoID(QStringLiteral("SqlListTestKey"));
    {
        TKivSQLListForm &form = prepare(list);
        ASSERT_TRUE(form.ListQ->Locate(QStringLiteral("CDMONEY"), 42));
        controls::XmlNode node(QStringLiteral("FORM"));
        form.SaveSettings(node);
        EXPECT_EQ(controls::ReadXmlString(node, QStringLiteral("KeyField"), QString()), QStringLiteral("42"));
        EXPECT_TRUE(node.find(QStringLiteral("ListGR")));
        // The form enters its rows in the report registry under a name, and the same name goes
        // into the record handed to reports, so a report can find this window's data.
        EXPECT_TRUE(report::WindowDataSets::instance().find(form.ReportDataSetName()));
        EXPECT_EQ(form.GlbRec().SQLList, form.ReportDataSetName());
    }
    // The order matters: the layout is written on closing, pending events finish the close, and
    // releasing the view stores the result. Only then can a new window read it.
    m_view->CloseForm(); // writes the layout
    viewstest::processEvents();
    m_view.reset(); // stores it under the layout key
    TKivSQLListForm &again = prepare(list);
    // The statement sorts by cdMoney, so without the stored key the window would stand on the
    // lowest code and not on 42.
    EXPECT_EQ(again.ListQ->FieldByName(QStringLiteral("CDMONEY"))->AsInteger(), 42);

    // A report reading the rows leaves the window on its row.
    {
        // For as long as this object lives the grid is cut off from the query. First() really
        // moves the query, and the end of the scope puts it back on 42 and lets the grid follow
        // again.
        report::WindowDataSetUse use(again.ReportDataSetName());
        ASSERT_TRUE(use.dataSet());
        use.dataSet()->First();
        EXPECT_TRUE(again.ListQ->ControlsDisabled());
    }
    EXPECT_FALSE(again.ListQ->ControlsDisabled());
    EXPECT_EQ(again.ListQ->FieldByName(QStringLiteral("CDMONEY"))->AsInteger(), 42);
}

// A list whose view kind is another list opens that list on Edit. The detail's :cdClient has the
// name of the master's column, which ties it to a client.
TEST_F(SqlListTest, SecondDrillDownFocusesTheFirst)
{
    TKivSQLList detail;
    detail.SetSQL(lines("select cdClient, Client from ClientRef where cdClientParent = :cdClient"));
    detail.SetMementoID(QStringLiteral("SqlListTestDetail"));
    TKivSQLList master;
    master.SetSQL(lines("select cdClient from ClientRef where cdClient in (1010, 1011) order by cdClient"));
    master.SetViewKind(views::TViewKind::vkSQLList);
    master.SetViewList(&detail);
    TKivSQLListForm &form = prepare(master);
    form.EditBtnClick();
    viewstest::processEvents();
    auto details = [] {
        int n = 0;
        // Counts the master as well: it was prepared but never shown, and still belongs to the
        // open forms. Hence 2 after the first drill-down.
        for (views::TViewForm *f : viewstest::openForms())
            if (f->windowTitle().isEmpty() || dynamic_cast<TKivSQLListForm *>(f))
                ++n;
        return n;
    };
    EXPECT_EQ(details(), 2) << "the master and one drill-down";
    // Moving to the other client first shows that a different master row does not earn a second
    // window either.
    form.ListQ->Next();
    form.EditBtnClick();
    viewstest::processEvents();
    EXPECT_EQ(details(), 2) << "the open drill-down took the focus";
}

// The procedure is replaced by one that writes its arguments to a table, so whether it ran, and
// with what, can be read back by a query.
TEST_F(SqlListTest, CopyPaymentOrderRunsOnlyWhenAnswered)
{
    execDDL(QStringLiteral("create table TEST_BANKCOPY (CDDOCUM integer, DATEPLAT date, DOCNUMBER varchar(30))"));
    execDDL(QStringLiteral("create or alter procedure WRITEBANKCOPYPLAT (CDDOCUM integer, DATEPLAT date, DOCNUMBER "
                           "varchar(30)) as begin insert into TEST_BANKCOPY values (:CDDOCUM, :DATEPLAT, "
                           ":DOCNUMBER); end"));
    ui::ScriptedAnswerer answers;
    QString number = QStringLiteral("12");
    // An empty optional plays the cancelled dialog: the function reports false and the procedure
    // must not run.
    answers.answerInput(std::nullopt);
    EXPECT_FALSE(views::CopyPaymentOrderByNumber(7, number));
    EXPECT_EQ(value(QStringLiteral("select count(*) from TEST_BANKCOPY")).toInt(), 0);
    EXPECT_EQ(answers.inputs().at(0).caption, QStringLiteral("Копирование с платежки"));
    // Blanks are a valid answer, unlike a cancel. They are trimmed to an empty number, which goes
    // back to the caller through the reference and to the procedure together with a null date.
    answers.answerInput(QStringLiteral("   "));
    EXPECT_TRUE(views::CopyPaymentOrderByNumber(7, number));
    EXPECT_TRUE(number.isEmpty());
    EXPECT_EQ(value(QStringLiteral("select count(*) from TEST_BANKCOPY where CDDOCUM = 7 and DOCNUMBER = '' and "
                                   "DATEPLAT is null"))
                  .toInt(),
              1);
}

} // namespace

namespace {

// Goes the whole way a user does, from the menu item to a saved rate, and opens the window a
// second time to show that the rate came from the database and not from memory.
TEST_F(SqlListTest, CurrencyRatesFromTheMainMenuEditAndKeepARate)
{
    ui::ScriptedAnswerer answers;
    shell::TMainMenuForm main;
    QAction *item = main.menuBar()->findChild<QAction *>(QStringLiteral("CurrencyRatesItem"));
    ASSERT_TRUE(item);
    ASSERT_TRUE(item->isEnabled());
    // Searches afresh at each call, because a closed window is freed and a pointer kept from
    // before the close would dangle.
    const auto rates = [] {
        for (views::TViewForm *form : viewstest::openForms())
            if (auto *list = dynamic_cast<TKivSQLListForm *>(form); list && list->isVisible())
                return list;
        return static_cast<TKivSQLListForm *>(nullptr);
    };
    item->trigger();
    viewstest::processEvents();
    TKivSQLListForm *form = rates();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Курсы валют"));
    EXPECT_TRUE(form->NewSBtn->isEnabled());
    form->resize(700, 360);
    form->NewBtnClick();
    ASSERT_EQ(form->ListQ->State(), data::DataSetState::Insert);
    EXPECT_GT(form->ListQ->FieldByName(QStringLiteral("CDMONEYRATE"))->AsInteger(), 0);
    form->ListQ->FieldByName(QStringLiteral("CDMONEY"))->setValue(3);
    form->ListQ->FieldByName(QStringLiteral("RATE"))->setValue(77.75);
    form->ListQ->FieldByName(QStringLiteral("DATEMONEYRATE"))->setValue(QDate(2018, 2, 1));
    form->ListQ->Post();
    // Posting ends the edit of the row but leaves it pending, which is what enables Save. Save
    // then writes it and clears the changes.
    EXPECT_TRUE(form->SaveSBtn->isEnabled());
    form->SaveBtnClick();
    EXPECT_FALSE(form->ListQ->HasChanges());
    form->close();
    viewstest::processEvents();
    EXPECT_FALSE(rates()) << "closing frees the window and its list";

    item->trigger();
    viewstest::processEvents();
    // The earlier pointer refers to the freed window, so it is replaced before any further use.
    form = rates();
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->ListQ->Locate(QStringLiteral("RATE"), 77.75));
    // The code 3 was typed without a name. The reread row carries the name that belongs to it.
    EXPECT_EQ(form->ListQ->FieldByName(QStringLiteral("MONEY"))->AsString(), QStringLiteral("Евро"));
    // A picture is saved if the environment variable names a file; an ordinary run skips this.
    if (const QByteArray path = qgetenv("SQLLIST_SCREENSHOT"); !path.isEmpty())
        form->grab().save(QString::fromLocal8Bit(path));
    form->close();
    viewstest::processEvents();
}

// Answers every choice of "MoneyRef" with the euro and counts them.
class EuroChooser : public controls::ReferenceChooser
{
public:
    void GetValue(const QString &, int, QString &, bool &, controls::TobContext *) override {}
    void InputValue(const QString &name, const QString &, int &code, QString &text, bool &accept,
                    controls::TobContext *) override
    {
        // Counted before the name is tested, so a request for some other reference would also
        // raise the number, though it leaves the caller's values untouched.
        ++choices;
        if (name != QLatin1String("MoneyRef"))
            return;
        code = 3;
        text = QStringLiteral("Евро");
        accept = true;
    }
    void ZeroValue(const QString &, int &, QString &, bool &, controls::TobContext *) override {}
    void ReleaseInstance(const QString &) override {}
    int choices = 0;
};

// A rate may not be posted without its currency, and a refused post must cost the user nothing.
// The test goes from the refusal through three ways of opening the chooser to a post that
// succeeds.
TEST_F(SqlListTest, ANewRateTakesItsCurrencyFromTheChooserAndIsRefusedWithoutOne)
{
    ui::ScriptedAnswerer answers;
    views::ShowCurrencyRates();
    viewstest::processEvents();
    TKivSQLListForm *form = shownSQLList();
    ASSERT_TRUE(form);
    EuroChooser euro;
    // The grid keeps this pointer to a local object, so it is set back to null at the end, before
    // the window closes.
    form->ListGr->setReferenceChooser(&euro);
    const int before = value(QStringLiteral("select count(*) from MoneyRate")).toInt();

    form->NewBtnClick();
    ASSERT_EQ(form->ListQ->State(), data::DataSetState::Insert);
    form->ListQ->FieldByName(QStringLiteral("RATE"))->setValue(81.5);
    form->ListQ->FieldByName(QStringLiteral("DATEMONEYRATE"))->setValue(QDate(2019, 3, 1));
    try {
        form->ListQ->Post();
        // Reached when Post does not throw. Recording the failure throws nothing itself, so the
        // handler below does not swallow it.
        ADD_FAILURE() << "a rate without its currency was posted";
    } catch (const std::exception &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("{*Укажите валюту*}"));
    }
    EXPECT_EQ(form->ListQ->State(), data::DataSetState::Insert) << "the row stays to be mended";
    EXPECT_DOUBLE_EQ(form->ListQ->FieldByName(QStringLiteral("RATE"))->AsFloat(), 81.5) << "the typed rate is kept";

    // F4 (the window's edit command), Alt+Down and a double click in the
    // currency column each open the chooser.
    const int money = form->ListGr->dataModel()->columnOf(form->ListQ->FieldByName(QStringLiteral("MONEY")));
    ASSERT_GE(money, 0);
    // The edit command acts on the selected column, so the currency column has to be chosen first
    // for it to open the chooser.
    form->ListGr->setSelectedColumn(money);
    form->EditMI->trigger();
    EXPECT_EQ(euro.choices, 1);
    // One choice fills two fields: the code that is stored and the name that is shown.
    EXPECT_EQ(form->ListQ->FieldByName(QStringLiteral("CDMONEY"))->AsInteger(), 3);
    EXPECT_EQ(form->ListQ->FieldByName(QStringLiteral("MONEY"))->AsString(), QStringLiteral("Евро"));
    QKeyEvent altDown(QEvent::KeyPress, Qt::Key_Down, Qt::AltModifier);
    // sendEvent delivers the key before it returns, so the event can live on the stack and the
    // count is up to date on the next line.
    QCoreApplication::sendEvent(form->ListGr, &altDown);
    EXPECT_EQ(euro.choices, 2);
    form->ListGr->onDblClick(*form->ListGr);
    EXPECT_EQ(euro.choices, 3);
    // Three choices later the rate typed before the refused post is still in the row, so the
    // chooser writes to the currency fields without resetting the rest.
    EXPECT_DOUBLE_EQ(form->ListQ->FieldByName(QStringLiteral("RATE"))->AsFloat(), 81.5);

    // The same row that was refused now passes, and the count grows by exactly one: the failed
    // attempt left nothing behind.
    form->ListQ->Post();
    form->SaveBtnClick();
    EXPECT_EQ(value(QStringLiteral("select count(*) from MoneyRate")).toInt(), before + 1);
    EXPECT_EQ(value(QStringLiteral("select cdMoney from MoneyRate where Rate = 81.5")).toInt(), 3);
    form->ListGr->setReferenceChooser(nullptr);
    form->close();
    viewstest::processEvents();
}

} // namespace
