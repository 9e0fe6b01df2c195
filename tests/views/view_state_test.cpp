/*
 * Checks that a view's window layout and its own nodes come back in a later session, for the same
 * user and view name. Views read their state from the shared memento store while being made and
 * have written it back by the time they are gone. endSession then pushes the cache to the table
 * and empties it, so the next view has to read the database. Two tests put bodies straight into
 * the store instead, to see what unreadable text and a failed making do to it.
 */
#include "views/view.h"

#include "controls/xml_node.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "shell/services/kiv_memento_list.h"
#include "tests/support/database_test.h"
#include "tests/views/test_views.h"
#include "views/view_form.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace {

using views::TView;
using viewstest::FormScript;
using viewstest::TestForm;
using viewstest::TestView;

// A view that keeps a node of its own in the stored state.
class RememberingView : public TestView
{
public:
    using TestView::TestView;

    // Without a FILTER node the filter stays as it was, empty on a new view. The value is there as
    // soon as make returns, so this runs on the complete object: a call from a base constructor
    // would not reach the override.
    void LoadState(controls::XmlNode &xml) override
    {
        TestView::LoadState(xml);
        if (const controls::XmlNode *n = xml.find(QStringLiteral("FILTER")))
            filter = n->attribute(QStringLiteral("Text"));
    }
    void SaveState(controls::XmlNode &xml) override
    {
        TestView::SaveState(xml);
        xml.findOrAdd(QStringLiteral("FILTER"))->setAttribute(QStringLiteral("Text"), filter);
    }

    QString filter;
};

// A question that cannot be asked (the box fails).
class FailingAnswerer : public ui::DialogAnswerer
{
public:
    ui::Button message(const ui::MessageRequest &) override { throw std::runtime_error("no display"); }
    std::optional<QString> input(const ui::InputRequest &) override { return std::nullopt; }
};

// The per-user blob store on a copy of the test database, written the way
// the program ends: SaveAll, then the cache is dropped.
class ViewStateTest : public support::DatabaseTest, protected viewstest::ViewsFixture
{
protected:
    void SetUp() override
    {
        setUpViews();
        data::ConnectionParams params;
        params.database = databasePath();
        m_db.setParams(params);
        m_db.Open();
        // Rows that came with the database copy would otherwise be loaded as layouts and mix with
        // what the tests store.
        m_db.ExecSQL(QStringLiteral("delete from obj$repository"));
        store().setDatabaseName(m_db.name());
        useUser(1101);
    }
    void TearDown() override
    {
        // The windows go first: whatever their views store on the way out is then dropped by Clear
        // and does not reach the next test through the shared store.
        tearDownViews();
        store().Clear();
        store().setDatabaseName(QString());
        store().setUserKey(0);
    }

    static shell::TKivMementoList &store() { return shell::KivMementoList(); }

    // What the program does at the end of a session and at the next login.
    void endSession()
    {
        // SaveAll has to come first, since Clear drops bodies that are not written yet.
        store().SaveAll();
        store().Clear();
    }
    void useUser(int key) { store().setUserKey(key); }

    QString storedBody(const QString &name, int user)
    {
        data::Query q(m_db);
        q.setSQL(QStringLiteral("select Body from obj$repository where Name = :N and cdClientUser = :U"));
        q.ParamByName(QStringLiteral("N")).setAsString(name);
        q.ParamByName(QStringLiteral("U")).setAsInteger(user);
        q.Open();
        return q.IsEmpty() ? QStringLiteral("<none>") : q.Fields(0)->AsString();
    }

    // Opens the card modeless, gives it a geometry and closes it.
    void openAndClose(const QRect &geometry)
    {
        ASSERT_TRUE(TView::Show(TView::make<TestView>(QStringLiteral("NAME=Окно: Карточка;ID=1"))));
        views::TViewForm *form = viewstest::openForms().back();
        form->setGeometry(geometry);
        ASSERT_TRUE(form->close());
        // The closed window is freed only by a posted event, so events run before the caller ends
        // the session.
        viewstest::processEvents();
    }

    // Reads the restored geometry without showing a window: the script cancels init, but the form
    // is already built and stays with the view.
    QRect openedGeometry()
    {
        auto view = TView::make<TestView>(QStringLiteral("NAME=Окно: Карточка;ID=1"), viewstest::cancellingInit());
        view->CreateForm(false);
        return view->Form()->geometry();
    }

    data::Connection m_db{QStringLiteral("VIEWS_STATE_TEST")};
};

TEST_F(ViewStateTest, WindowLayoutIsKeptPerUser)
{
    const QRect first(40, 50, 420, 300);
    const QRect second(70, 80, 500, 260);
    openAndClose(first);
    endSession();
    const QString body = storedBody(QStringLiteral("Окно: Карточка"), 1101);
    EXPECT_TRUE(body.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"Win1251\"?>"))) << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("<FORM><SIZE Left=\"40\" Top=\"50\" Width=\"420\" Height=\"300\"/>")))
        << body.toStdString();

    useUser(1102);
    EXPECT_NE(openedGeometry(), first) << "another user does not see the first one's layout";
    openAndClose(second);
    endSession();

    useUser(1101);
    EXPECT_EQ(openedGeometry(), first);
    // Cleared without SaveAll: whatever reading the first user's layout left in the cache must not
    // answer for the second user.
    store().Clear();
    useUser(1102);
    EXPECT_EQ(openedGeometry(), second);
}

TEST_F(ViewStateTest, ModalWindowSavesItsLayoutAndTheViewItsOwnNodes)
{
    {
        auto view = TView::make<RememberingView>(QStringLiteral("NAME=Выбор;ID=0"));
        EXPECT_TRUE(view->filter.isEmpty());
        // The ampersand has to be escaped in the XML and the Cyrillic text and quotes have to
        // survive the stored encoding, so the value tests more than plain letters would.
        view->filter = QStringLiteral("Ромашка & «Василёк»");
        // Queued before ShowModal blocks, so it runs inside the modal loop, when the form exists;
        // setModalResult then ends that loop.
        QTimer::singleShot(0, [&] {
            view->Form()->setGeometry(30, 30, 333, 222);
            view->Form()->setModalResult(1);
        });
        EXPECT_EQ(view->ShowModal(), 1);
    }
    endSession();
    auto view = TView::make<RememberingView>(QStringLiteral("NAME=Выбор;ID=0"));
    EXPECT_EQ(view->filter, QStringLiteral("Ромашка & «Василёк»"));
    const controls::XmlNode *size = view->GetFormNode().find(QStringLiteral("SIZE"));
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->attribute(QStringLiteral("Width")), QStringLiteral("333"));
}

TEST_F(ViewStateTest, UnreadableStoredStateStartsEmpty)
{
    // The first body is no XML at all; the second parses, but its Left is not a number. Both must
    // end at the design size of 560 by 254.
    for (const char *body : {"not xml at all <", "<ROOT><FORM><SIZE Left=\"x\"/></FORM></ROOT>"}) {
        store().Store(QStringLiteral("Выбор"), QString::fromUtf8(body));
        auto view = TView::make<RememberingView>(QStringLiteral("NAME=Выбор;ID=0"));
        EXPECT_TRUE(view->filter.isEmpty()) << body;
        EXPECT_TRUE(view->CreateForm(false)) << "a layout that does not read leaves the design size: " << body;
        EXPECT_EQ(view->Form()->size(), QSize(560, 254)) << body;
    }
}

TEST_F(ViewStateTest, ViewWithoutANameKeepsNoState)
{
    auto view = TView::make<TestView>(QStringLiteral("ID=4;NAME="));
    // Freed before the count is read, because a view may store its state up to its end.
    view.reset();
    EXPECT_EQ(store().count(), 0);
}

TEST_F(ViewStateTest, ValuesFromFieldsGiveEmptyTextOrZeroForNull)
{
    data::Query q(m_db);
    q.setSQL(QStringLiteral("select cast(null as varchar(10)) S, cast(null as date) D, cast(null as integer) I, "
                            "cast(null as double precision) F, cast('Ромашка' as varchar(10)) T, 17 K "
                            "from rdb$database"));
    q.Open();
    auto view = TView::make<TestView>(QStringLiteral("NAME=Выбор;ID=0"));
    for (const char *field : {"S", "D", "I", "F", "T", "K"})
        view->SetValueFromField(q, QString::fromLatin1(field));
    shell::TVariantMap &v = view->Values();
    // A null varchar still gives a String variant, not a null one, so callers can use the value
    // without asking first.
    EXPECT_EQ(v.GetValue(QStringLiteral("S")).type(), rtl::Variant::Type::String);
    EXPECT_EQ(v.GetValue(QStringLiteral("S")).toString(), QString());
    EXPECT_EQ(v.GetValue(QStringLiteral("D")).toString(), QString());
    EXPECT_EQ(v.GetValue(QStringLiteral("I")).toInt(), 0);
    EXPECT_TRUE(v.GetValue(QStringLiteral("F")).isNumeric());
    EXPECT_EQ(v.GetValue(QStringLiteral("T")).toString(), QStringLiteral("Ромашка"));
    EXPECT_EQ(v.GetValue(QStringLiteral("K")).toInt(), 17);
}

TEST_F(ViewStateTest, ViewThatFailsWhileBeingMadeLeavesTheStoredStateAlone)
{
    // MARK is there to show an overwrite: if the half-made view saved its own state while being
    // freed, the node would be lost and the text would differ.
    const QString stored = QStringLiteral("<ROOT><FORM/><MARK/></ROOT>");
    store().Store(QStringLiteral("Приходы"), stored);
    ASSERT_TRUE(TView::Show(TView::make<TestView>(QStringLiteral("NAME=Приходы;ID=0"))));
    m_storeVars.SetcdClientSelf(1011); // the second opening asks, and asking fails
    FailingAnswerer failing;
    ui::DialogService::instance().setAnswerer(&failing);
    EXPECT_THROW((void)TView::make<TestView>(QStringLiteral("NAME=Приходы;ID=0")), std::runtime_error);
    // The service holds a pointer to a local object, so the fixture's answerer goes back before
    // the test ends.
    ui::DialogService::instance().setAnswerer(&answerer);
    EXPECT_EQ(viewstest::Live::views(), 1);
    EXPECT_EQ(store().Load(QStringLiteral("Приходы")), stored);
}

} // namespace
