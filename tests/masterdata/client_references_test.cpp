/*
 * Checks the names through which other windows look up, clear and choose clients, what those calls
 * leave in a context, the view entry of the list and the parser of its menu setting. The names are
 * registered by the fixture's logIn, and the tests reach them through ReferenceCollector and
 * TEntryPoints, not through the list classes. A context keeps its values between calls, so several
 * tests plant an extra value first and look at whether the call replaced the content or left it
 * alone.
 */
#include "controls/ob_context.h"
#include "tests/masterdata/client_list_fixture.h"
#include "views/entry_points.h"

#include <gtest/gtest.h>

namespace {

using masterdatatest::ClientListTest;

class ClientReferencesTest : public ClientListTest
{
protected:
    // Asks the reference for the text of a key. The outputs are cleared first because tests reuse
    // the same variables, and the answer to an earlier key could otherwise pass for this one.
    // Without a context only the text and the acceptance are of interest.
    static void lookUp(const char *ref, int cdVal, QString &text, bool &accepted,
                       controls::TobContext *context = nullptr)
    {
        text.clear();
        accepted = false;
        views::ReferenceCollector().GetValue(QLatin1String(ref), cdVal, text, accepted, context);
    }
};

TEST_F(ClientReferencesTest, EachNameAnswersItsOwnClients)
{
    struct Case
    {
        const char *ref;
        int key;
        bool accepted;
        const char *text;
    };
    // The same key gets different answers by name. Key 0 is accepted by ClientRef and
    // ClientOutManRef but not by EmployeeRef. FirmRef takes firm 1010 and its subdivision 1020 but
    // not the outside client 1030, and ClientManRef takes both the outside person 1031 and the
    // user 1102.
    const Case cases[] = {
        {"ClientRef", 0, true, "Нет"},
        {"ClientRef", 1030, true, "ООО «Поставка плюс»"},
        {"ClientRef", 987654, false, ""},
        {"FirmRef", 1004, true, "Все фирмы"},
        {"FirmRef", 1010, true, "ООО «Ромашка»"},
        {"FirmRef", 1020, true, "Склад «Центральный»"},
        {"FirmRef", 1030, false, ""},
        {"FirmRef", 1101, false, ""},
        {"EmployeeRef", 1101, true, "Администраторов Алексей Петрович"},
        {"EmployeeRef", 1031, false, ""},
        {"EmployeeRef", 0, false, ""},
        {"ClientOutManRef", 1031, true, "Смирнов Дмитрий Андреевич"},
        {"ClientOutManRef", 0, true, "Нет"},
        {"ClientManRef", 1031, true, "Смирнов Дмитрий Андреевич"},
        {"ClientManRef", 1102, true, "Бухгалтерова Мария Ивановна"},
        {"ClientManRef", 1030, false, ""},
    };
    for (const Case &c : cases) {
        QString text;
        bool accepted = false;
        lookUp(c.ref, c.key, text, accepted);
        EXPECT_EQ(accepted, c.accepted) << c.ref << " " << c.key;
        // The text is compared only for accepted keys; what a refused look-up leaves in it is not
        // part of the rule.
        if (c.accepted) {
            EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.ref << " " << c.key;
        }
    }
}

TEST_F(ClientReferencesTest, AnEmployeeIsAFirmOnlyWhenTheOrganisationSaysSo)
{
    // The option is stored under 1004, the key FirmRef shows as all firms, and it turns employee
    // 1101, refused in the table above, into an accepted firm.
    setOption(1004, QStringLiteral("GENERAL"), QStringLiteral("EMPLOYEERSAREFIRM"), QStringLiteral("1"));
    QString text;
    bool accepted = false;
    lookUp("FirmRef", 1101, text, accepted);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(text, QStringLiteral("Администраторов Алексей Петрович"));
    lookUp("FirmRef", 1030, text, accepted);
    EXPECT_FALSE(accepted) << "an outside client stays no firm";
}

TEST_F(ClientReferencesTest, ALookUpPutsTheMainAccountIntoTheContext)
{
    controls::TobContext context;
    QString text;
    bool accepted = false;
    // Its own main account.
    lookUp("ClientRef", 1030, text, accepted, &context);
    EXPECT_EQ(context.Values().GetValue(QStringLiteral("cdAccount")).toInt(), 4);
    EXPECT_EQ(context.Values().GetValue(QStringLiteral("Account")).toString(), QStringLiteral("40702810600000000004"));
    // A subdivision without accounts has its firm's.
    lookUp("ClientRef", 1020, text, accepted, &context);
    EXPECT_EQ(context.Values().GetValue(QStringLiteral("cdAccount")).toInt(), 2);
    // Without a main account the context stays as it was.
    context.Values().SetValue(QStringLiteral("Marker"), 7);
    // Client 1031 is accepted, yet the context is not touched: account 2 from the look-up of 1020
    // is still there. A caller that reuses a context cannot take its account for that of the
    // client just looked up.
    lookUp("ClientRef", 1031, text, accepted, &context);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(context.Values().GetValue(QStringLiteral("Marker")).toInt(), 7);
    EXPECT_EQ(context.Values().GetValue(QStringLiteral("cdAccount")).toInt(), 2);
    // Key 0 and all firms: no account.
    for (const char *ref : {"ClientRef", "FirmRef"}) {
        // Planted again for each name, because the look-up is expected to replace the whole
        // content.
        context.Values().SetValue(QStringLiteral("Marker"), 7);
        lookUp(ref, QLatin1String(ref) == QLatin1String("FirmRef") ? 1004 : 0, text, accepted, &context);
        // The count is checked besides the values so that entries left from earlier look-ups would
        // show.
        EXPECT_EQ(context.Values().Count(), 3) << ref;
        EXPECT_EQ(context.Values().GetValue(QStringLiteral("cdAccount")).toInt(), 0) << ref;
        EXPECT_TRUE(context.Values().GetValue(QStringLiteral("Bank")).toString().isEmpty()) << ref;
    }
    // The employees' reference leaves the context alone.
    context.Values().SetValue(QStringLiteral("Marker"), 8);
    lookUp("EmployeeRef", 1101, text, accepted, &context);
    EXPECT_EQ(context.Values().GetValue(QStringLiteral("Marker")).toInt(), 8);
}

// ZeroValue sets both the key and the text. FirmRef stands for all firms with key 1004 instead of
// 0, and EmployeeRef accepts its empty value here although GetValue refuses key 0 for it.
TEST_F(ClientReferencesTest, TheEmptyValueOfEachName)
{
    controls::TobContext context;
    for (const auto &[ref, expectedKey, expectedText] :
         {std::tuple{"ClientRef", 0, "Нет"}, std::tuple{"FirmRef", 1004, "Все фирмы"},
          std::tuple{"EmployeeRef", 0, "Нет"}, std::tuple{"ClientManRef", 0, "Нет"}}) {
        // Starts from a key that none of the references should return, so a call that leaves it
        // unchanged fails.
        int cdVal = 55;
        QString text;
        bool accepted = false;
        views::ReferenceCollector().ZeroValue(QLatin1String(ref), cdVal, text, accepted, &context);
        EXPECT_TRUE(accepted) << ref;
        EXPECT_EQ(cdVal, expectedKey) << ref;
        EXPECT_EQ(text, QString::fromUtf8(expectedText)) << ref;
    }
}

TEST_F(ClientReferencesTest, AChoiceWithAContextWritesItsTenValues)
{
    controls::TobContext context;
    context.Values().SetValue(QStringLiteral("Stale"), 1);
    // Queued before InputValue, which shows the list modally and returns only after a row has been
    // selected.
    masterdatatest::whenListShown([](masterdata::TClientListForm &list) {
        ASSERT_TRUE(list.ListQ->Locate(QStringLiteral("CDCLIENT"), 1030));
        list.SelectMIClick();
    });
    int cdVal = 0;
    QString text;
    bool accepted = false;
    views::ReferenceCollector().InputValue(QStringLiteral("ClientRef"), QString(), cdVal, text, accepted, &context);
    ASSERT_TRUE(accepted);
    EXPECT_EQ(cdVal, 1030);
    EXPECT_EQ(text, QStringLiteral("ООО «Поставка плюс»"));
    const shell::TVariantMap &values = context.Values();
    // The choice replaces the content of the context instead of adding to it: exactly ten values
    // remain and Stale is gone.
    EXPECT_EQ(values.Count(), 10);
    rtl::Variant stale;
    EXPECT_FALSE(values.Find(QStringLiteral("Stale"), stale));
    // Uses Find, which reports a missing name separately, so a value that was not written cannot
    // pass as an empty one.
    const auto value = [&values](const char *name) {
        rtl::Variant v;
        EXPECT_TRUE(values.Find(QLatin1String(name), v)) << name;
        return v.toString();
    };
    EXPECT_EQ(value("cdAccount"), QStringLiteral("4"));
    EXPECT_EQ(value("Account"), QStringLiteral("40702810600000000004"));
    EXPECT_EQ(value("Bank"), QStringLiteral("ПАО «Первый банк»"));
    EXPECT_EQ(value("City"), QStringLiteral("Москва"));
    EXPECT_EQ(value("cdSignClient"), QStringLiteral("2"));
    EXPECT_EQ(value("cdClientParent"), QStringLiteral("0"));
    // Client 1030 has no parent, so cdClientGR1 and ClientGR1 name the client itself.
    EXPECT_EQ(value("cdClientGR1"), QStringLiteral("1030"));
    EXPECT_EQ(value("ClientGR1"), QStringLiteral("ООО «Поставка плюс»"));
    EXPECT_EQ(value("cdClient"), QStringLiteral("1030"));
    EXPECT_EQ(value("Client"), QStringLiteral("ООО «Поставка плюс»"));
}

TEST_F(ClientReferencesTest, TheEntryOpensTheKindItIsGiven)
{
    ASSERT_TRUE(views::TEntryPoints::instance().HasView(QStringLiteral("TClientList")));
    // The arguments go by position: 3 becomes the kind and 1 the show-all setting.
    views::ViewPtr<views::TView> view = views::TEntryPoints::instance().MakeView(QStringLiteral("TClientList"), {3, 1});
    auto *list = dynamic_cast<masterdata::TClientList *>(view.get());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Kind(), 3);
    EXPECT_EQ(list->ShowAll(), 1);
    EXPECT_EQ(list->ViewName(), QStringLiteral("Справочник: Фирмы"));
}

// Needs no fixture, since the parser works on the text alone without a login or a database.
TEST(ClientTypeMenuTest, TheSettingChoosesAndOrdersTheEntries)
{
    struct Case
    {
        const char *setting;
        std::vector<int> numbers;
    };
    // Numbers keep the order of the setting, and a repeated one counts once, at its first place:
    // "1,2,3,4,5,1" gives five entries. Spaces and blank parts are skipped, so " 2 , ,3" gives 2
    // and 3. Parts that name no entry are dropped, and "x, 9, 0" leaves an empty list.
    const Case cases[] = {
        {"5,1", {5, 1}}, {"x, 9, 0", {}}, {"", {1, 2, 3, 4, 5}}, {" 2 , ,3", {2, 3}}, {"1,2,3,4,5,1", {1, 2, 3, 4, 5}},
    };
    for (const Case &c : cases) {
        std::vector<int> numbers;
        for (const masterdata::ClientTypeEntry &entry : masterdata::ParseClientTypeMenu(QString::fromUtf8(c.setting)))
            numbers.push_back(entry.number);
        EXPECT_EQ(numbers, c.numbers) << c.setting;
    }
    const auto entries = masterdata::ParseClientTypeMenu(QStringLiteral("5,1"));
    EXPECT_EQ(entries.at(0).caption, QStringLiteral("Сотрудник"));
    EXPECT_EQ(entries.at(1).caption, QStringLiteral("Внешний клиент (юридическое лицо)"));
}

} // namespace
