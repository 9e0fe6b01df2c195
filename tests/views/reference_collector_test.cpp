/*
 * Checks how the collector finds a reference by name and which windows it keeps after a choice.
 * The fixture registers ClientRefer for every case, and FakeList takes the place of an SQL list
 * with fixed answers. The helper choose() first arms a script for the list window and then calls
 * InputValue, which comes back once the script has pressed the select button. The Live counters
 * then tell how many views and forms remain: a choice with a kind and no context leaves one hidden
 * window for reuse, while a choice with a context or without a kind leaves none.
 */
#include "views/reference_collector.h"

#include "controls/ob_context.h"
#include "platform/rtl/errors.h"
#include "tests/views/test_references.h"
#include "views/sql_list_reference.h"

#include <gtest/gtest.h>

namespace {

using viewstest::ClientListForm;
using viewstest::ClientRefer;
using viewstest::Live;

// An SQL list as the collector sees it: fixed answers, records what it was told.
class FakeList : public views::TSQLListReference
{
public:
    QString ReferenceName() const override { return QStringLiteral("FakeListRef"); }
    QString ReferenceKind() const override { return kind; }
    void SetReferenceKind(const QString &k) override { kind = k; }
    void SetAskedWithoutContext(bool value) override { withoutContext = value; }
    void GetValue(int cdVal, QString &Val, bool &Accept, controls::TobContext *) override
    {
        Val = QStringLiteral("строка %1").arg(cdVal);
        Accept = true;
    }
    void InputValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *) override
    {
        // 3 here and -1 in ZeroValue are told apart from each other and from the 0 the test starts
        // with, so a result shows which method was reached.
        cdVal = 3;
        Val = QStringLiteral("выбрано");
        Accept = true;
    }
    void ZeroValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *) override
    {
        cdVal = -1;
        Val = QStringLiteral("пусто");
        Accept = true;
    }
    views::ViewPtr<views::TView> CreateView() override { return nullptr; }
    // Starts non-empty so that the collector setting it to an empty text is visible;
    // withoutContext starts false for the same reason.
    QString kind = QStringLiteral("Common");
    bool withoutContext = false;
};

class ReferenceCollectorTest : public viewstest::ReferencesFixture
{
protected:
    void SetUp() override
    {
        ReferencesFixture::SetUp();
        // The base SetUp has to run first. This registration is also the first of the two in the
        // duplicates test.
        collector().RegisterReference(views::referClass<ClientRefer>());
    }

    // The defaults are what InputValue receives, so a field that is not written keeps 0, an empty
    // text or false.
    struct Choice
    {
        int cdVal = 0;
        QString Val;
        bool Accept = false;
    };
    // A choice through the collector; `pick` moves the list before OK.
    Choice choose(const QString &kind, controls::TobContext *context, std::function<void(ClientListForm &)> pick)
    {
        // Armed before InputValue because that call does not return until the window is finished
        // with. An empty pick is allowed and accepts the row the list already stands on.
        viewstest::whenShown([pick = std::move(pick)](ClientListForm &list) {
            if (pick)
                pick(list);
            list.SelectSBtn->click();
        });
        Choice c;
        collector().InputValue(QStringLiteral("TestClientRef"), kind, c.cdVal, c.Val, c.Accept, context);
        return c;
    }
    // ASSERT_TRUE needs a function returning void. When the key is not found it leaves only this
    // helper; the script goes on and selects whatever row is current.
    static void goTo(ClientListForm &list, int key)
    {
        ASSERT_TRUE(list.ListQ->Locate(QStringLiteral("CDCLIENT"), key));
    }
};

TEST_F(ReferenceCollectorTest, UnknownNamesChangeNothingAndTheMenuSaysSo)
{
    // Starting values that no answer would produce by chance: they must come out of all three
    // calls as they went in, including accept, which stays true.
    int cdVal = 5;
    QString val = QStringLiteral("было");
    bool accept = true;
    collector().GetValue(QStringLiteral("NoSuchRef"), 1004, val, accept, nullptr);
    collector().ZeroValue(QStringLiteral("NoSuchRef"), cdVal, val, accept, nullptr);
    collector().InputValue(QStringLiteral("NoSuchRef"), QStringLiteral("K"), cdVal, val, accept, nullptr);
    EXPECT_EQ(cdVal, 5);
    EXPECT_EQ(val, QStringLiteral("было"));
    EXPECT_TRUE(accept);
    EXPECT_FALSE(collector().CreateView(QStringLiteral("NoSuchRef")));

    // The value calls pass over an unknown name in silence, but the same name asked for through
    // the menu has to give the user a message.
    collector().ShowReference(QStringLiteral("NoSuchRef"), true);
    EXPECT_EQ(answerer.messageTexts(), QStringList{QStringLiteral("Неизвестный справочник.")});
}

TEST_F(ReferenceCollectorTest, NamesAreFoundInAnyLetterCaseAndKeysAreBound)
{
    struct Case
    {
        const char *name;
        int key;
        const char *text;
        bool accept;
    };
    // The first three rows vary the letter case of the name, and the third also shows that key 0
    // reads as "Нет". The last one has a key without a record.
    const Case cases[] = {
        {"TestClientRef", 1004, "АО «Северная звезда»", true},
        {"testclientref", 1010, "ООО «Ромашка»", true},
        {"TESTCLIENTREF", 0, "Нет", true},
        {"TestClientRef", 999999, "было", false}, // no row: the text stays
    };
    for (const Case &c : cases) {
        QString val = QStringLiteral("было");
        // Seeded with the opposite of the expected result, so the collector must really write it:
        // for 1004 false has to become true, for 999999 true has to become false.
        bool accept = !c.accept;
        collector().GetValue(QString::fromUtf8(c.name), c.key, val, accept, nullptr);
        EXPECT_EQ(val, QString::fromUtf8(c.text)) << c.name << " " << c.key;
        EXPECT_EQ(accept, c.accept) << c.name << " " << c.key;
    }
}

TEST_F(ReferenceCollectorTest, ZeroValueOfAReferClassIsNoneAccepted)
{
    // All three start different from the expected 0, "Нет" and true, so each must be written by
    // the call.
    int cdVal = 7;
    QString val;
    bool accept = false;
    collector().ZeroValue(QStringLiteral("TestClientRef"), cdVal, val, accept, nullptr);
    EXPECT_EQ(cdVal, 0);
    EXPECT_EQ(val, QStringLiteral("Нет"));
    EXPECT_TRUE(accept);
}

TEST_F(ReferenceCollectorTest, DuplicatesAndListsWithoutTheirListAreRefused)
{
    try {
        collector().RegisterReference(views::referClass<ClientRefer>());
        ADD_FAILURE() << "a second registration was taken";
    } catch (const rtl::Error &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("References : На идентификатор \"TestClientRef\" уже зарегестрирован класс!!!"));
    }

    FakeList list;
    // The collector is given the address of a local object, so the list has to be removed again
    // before this test ends.
    collector().RegisterSQLList(&list);
    int cdVal = 0;
    QString val;
    bool accept = false;
    // The name is in small letters although the list reports FakeListRef, and the kind is Card, so
    // the emptied kind checked below is the collector's doing.
    collector().InputValue(QStringLiteral("fakelistref"), QStringLiteral("Card"), cdVal, val, accept, nullptr);
    EXPECT_EQ(cdVal, 3);
    EXPECT_TRUE(list.withoutContext);
    EXPECT_EQ(list.kind, QString()) << "a list chosen through the collector keeps no window under a kind";
    collector().ZeroValue(QStringLiteral("FakeListRef"), cdVal, val, accept, nullptr);
    EXPECT_EQ(val, QStringLiteral("пусто"));

    // Removing the list leaves its name known. Such a name raises an error in all three calls,
    // unlike a name that was never registered, which is passed over quietly.
    collector().RemoveSQLList(&list);
    const auto refused = [&](const std::function<void()> &ask) {
        try {
            ask();
            ADD_FAILURE() << "a list name without its list answered";
        } catch (const rtl::Error &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("References: Неверная регистрация \"FakeListRef\""));
        }
    };
    refused([&] { collector().GetValue(QStringLiteral("FakeListRef"), 1, val, accept, nullptr); });
    refused([&] { collector().ZeroValue(QStringLiteral("FakeListRef"), cdVal, val, accept, nullptr); });
    refused([&] { collector().InputValue(QStringLiteral("FakeListRef"), QString(), cdVal, val, accept, nullptr); });
}

TEST_F(ReferenceCollectorTest, ChoicesWithoutContextReuseTheHiddenWindowOfTheirKind)
{
    // The filter and the row 1011 are marks left on the window, by which the second choice can
    // recognise it.
    const Choice first = choose(QStringLiteral("Card"), nullptr, [](ClientListForm &list) {
        list.ListQ->SetFilterText(QStringLiteral("CDCLIENT >= 1010"));
        list.ListQ->SetFiltered(true);
        goTo(list, 1011);
    });
    EXPECT_TRUE(first.Accept);
    EXPECT_EQ(first.cdVal, 1011);
    EXPECT_EQ(first.Val, QStringLiteral("ООО «Василёк»"));
    EXPECT_EQ(Live::views(), 1) << "kept for the next choice";
    EXPECT_EQ(collector().InstanceCount(), 1);
    views::TRefer *kept = nullptr;
    // A kept window is filed under the reference name, an underscore and the kind, here
    // TestClientRef_Card, and is found in any letter case.
    ASSERT_TRUE(collector().FindInstance(kept, QStringLiteral("testclientref_card")));
    ClientListForm *window = static_cast<ClientRefer *>(kept)->listForm();
    EXPECT_TRUE(window->isHidden());

    int shownAt = 0;
    bool filtered = false;
    // This script only reads and moves nothing, so the result 1011 comes from the row on which the
    // first choice left the window.
    const Choice second = choose(QStringLiteral("Card"), nullptr, [&](ClientListForm &list) {
        shownAt = list.ListQ->FieldByName(QStringLiteral("CDCLIENT"))->AsInteger();
        filtered = list.ListQ->SQLFiltered();
        EXPECT_EQ(&list, window) << "the same window again";
    });
    EXPECT_EQ(shownAt, 1011);
    EXPECT_TRUE(filtered);
    EXPECT_EQ(second.cdVal, 1011);
    EXPECT_EQ(window->inits, 1) << "a kept window is not prepared twice";
    EXPECT_EQ(Live::views(), 1);

    // another kind: a window of its own
    const Choice other = choose(QStringLiteral("Journal"), nullptr, [](ClientListForm &list) { goTo(list, 1004); });
    // The Card window is still kept, hidden, beside the new one for Journal, which makes two views
    // and two forms.
    EXPECT_EQ(other.cdVal, 1004);
    EXPECT_EQ(Live::views(), 2);
    EXPECT_EQ(Live::forms(), 2);

    // Frees the Card window, so window and kept must not be used from here on. The Journal window
    // is the one still counted until the collector itself is freed.
    collector().ReleaseInstance(QStringLiteral("TestClientRef_Card"));
    EXPECT_EQ(Live::views(), 1);
    EXPECT_EQ(Live::forms(), 1);
    EXPECT_FALSE(collector().FindInstance(kept, QStringLiteral("TestClientRef_Card")));
    views::FreeReferenceCollector();
    EXPECT_EQ(Live::views(), 0) << "the collector frees what it keeps";
    EXPECT_EQ(Live::forms(), 0);
}

TEST_F(ReferenceCollectorTest, ChoicesWithAContextOpenANewWindowEachTimeAndKeepNone)
{
    // One context serves both rounds with the same kind Card that keeps a window in the case
    // above, so the context alone makes the difference.
    controls::TobContext context;
    for (int i = 0; i < 2; ++i) {
        const Choice c = choose(QStringLiteral("Card"), &context, [](ClientListForm &list) { goTo(list, 1020); });
        EXPECT_EQ(c.cdVal, 1020);
        EXPECT_EQ(Live::views(), 0);
        EXPECT_EQ(Live::forms(), 0);
        EXPECT_EQ(collector().InstanceCount(), 0);
    }
    // a kind-less choice keeps nothing either, and a cancelled one returns nothing
    viewstest::whenShown([](ClientListForm &list) { list.close(); });
    // Accept keeps its default false and Val is given a text, so a cancelled choice that wrote
    // anything would be noticed.
    Choice cancelled;
    cancelled.Val = QStringLiteral("было");
    collector().InputValue(QStringLiteral("TestClientRef"), QString(), cancelled.cdVal, cancelled.Val, cancelled.Accept,
                           nullptr);
    EXPECT_FALSE(cancelled.Accept);
    EXPECT_EQ(cancelled.Val, QStringLiteral("было"));
    EXPECT_EQ(Live::views(), 0);
}

TEST_F(ReferenceCollectorTest, AModalMenuWindowIsFreedAfterItCloses)
{
    // The script must be waiting before the modal ShowReference, which returns only when the
    // window has closed.
    viewstest::whenShown([](ClientListForm &list) { list.close(); });
    collector().ShowReference(QStringLiteral("testClientRef"), true);
    EXPECT_EQ(Live::views(), 0);
    EXPECT_EQ(Live::forms(), 0);

    // With false the call returns while the window is open, so the test looks the window up and
    // closes it itself.
    collector().ShowReference(QStringLiteral("TestClientRef"), false);
    EXPECT_EQ(Live::views(), 1);
    ClientListForm *list = viewstest::shownList();
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->Modal());
    list->close();
    // The view is counted only after events have been processed, since a closed window may be
    // freed from the event loop.
    viewstest::processEvents();
    EXPECT_EQ(Live::views(), 0);
}

} // namespace
