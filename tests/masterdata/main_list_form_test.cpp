// The goods list window on the demo database: the caption, the criteria,
// line entry into a test header and line set, the choice result, copy,
// merge, delete, the recalculations' rights and the goods card's
// notification.
#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/ob_context.h"
#include "masterdata/main_list.h"
#include "masterdata/main_list_form.h"
#include "masterdata/msh_new.h"
#include "masterdata/msh_new_form.h"
#include "platform/data/field.h"
#include "platform/data/mem_data_set.h"
#include "platform/rtl/number_format.h"
#include "platform/system/help.h"
#include "platform/ui/view_notify.h"
#include "tests/masterdata/client_list_fixture.h"
#include "views/entry_points.h"
#include "views/quantity_dialogs.h"
#include "views/tool_panels.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QTest>
#include <QToolBar>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using masterdata::TMainList;
using masterdata::TMainListForm;

// Fixture for the goods list tests: it seeds a handful of items with keys from 90001 on top of the
// demo data, opens the list window through the view class and reads keys back from the list's
// query. Expected prices, rates and rests in the tests come from the rows inserted in SetUp, so
// changing one of those figures shifts several tests at once.
class MainListTest : public masterdatatest::ClientListTest
{
protected:
    // The figures are chosen to be told apart: group 9001 has ratio 10 and VAT 10, subgroup 9101
    // overrides the ratio with 50, and item 90002 has a VAT of its own, 20. Document 99001 brings
    // in 10, 4 and 2 pieces of the first three items. The fill procedure is executed after the
    // lines exist, because the rests and prices the list shows are to be derived from them.
    void SetUp() override
    {
        ClientListTest::SetUp();
        masterdata::RegisterMainList();
        // Items of groups of their own; 90004 a service, 90006 without rest.
        for (const char *sql : {
                 "insert into signref (cdsign, sign, ratio1, nds) values (9001, 'Тест: крепёж', 10, 10)",
                 "insert into signsubref (cdsignsub, cdsign, signsub, ratio1) values (9101, 9001, 'Болты', 50)",
                 "insert into signsubref (cdsignsub, cdsign, signsub) values (9102, 9001, 'Гайки')",
                 "insert into mainref (cdmain, obozn, cdsign, cdsignsub, articul, plantcode, barcode, cdmsh) values "
                 "(90001, 'Болт М8 тестовый', 9001, 9101, 'АРТ-1', 'ЗН-77', '4600000000011', 796)",
                 "insert into mainref (cdmain, obozn, cdsign, cdsignsub, articul, barcode, cdmsh, nds) values "
                 "(90002, 'Гайка М8 тестовая', 9001, 9102, 'АРТ-2', '4600000000028', 796, 20)",
                 "insert into mainref (cdmain, obozn, cdsign, cdsignsub, articul, cdmsh) values (90003, "
                 "'Шайба O''Bri\"en тестовая', 9001, 9102, 'O''Bri\"en', 796)",
                 "insert into mainref (cdmain, obozn, cdsign, cdmsh) values (90004, 'Монтаж тестовый', 1, 356)",
                 "insert into mainref (cdmain, obozn, cdsign, cdsignsub, cdmsh) values (90006, 'Винт тестовый', "
                 "9001, 9102, 796)",
                 "insert into mshkref (cdmshfrom, cdmshto, cdmain, ratio) values (796, 839, 90001, 2.5)",
                 "insert into documref (cddocum, cdsigndocum, cdsignstate, cdclientself, cdclient, docdate) values "
                 "(99001, 1, 60, 1010, 1030, '2026-12-01')",
                 "insert into movelist (cddocum, cdmain, howmany, price, summa) values (99001, 90001, 10, 100, 1000)",
                 "insert into movelist (cddocum, cdmain, howmany, price, summa) values (99001, 90002, 4, 50, 200)",
                 "insert into movelist (cddocum, cdmain, howmany, price, summa) values (99001, 90003, 2, 5, 10)",
                 "execute procedure movelisthowmany_fill(90001, 1010, 0, 0)",
                 "execute procedure movelisthowmany_fill(90002, 1010, 0, 0)",
                 "execute procedure movelisthowmany_fill(90003, 1010, 0, 0)",
             })
            asOwner(QString::fromUtf8(sql));
    }

    // Closes the window while its registrations still exist, then undoes what a test left in
    // process-wide state: the quantity dialogs and the entry points.
    // TheRecalculationsNeedTheirRights calls this by hand as well and the framework calls it again
    // at the end, so each step has to stand being run twice.
    void TearDown() override
    {
        m_main.reset();
        views::QuantityDialogs() = views::TQuantityDialogs();
        for (const char *name : {"TMainList", "TMainList.LineEntry", "TMainCard.Create"})
            views::TEntryPoints::instance().Unregister(QLatin1String(name));
        ClientListTest::TearDown();
    }

    // Opens a fresh window and hands out a reference into it. The view stays owned by m_main, so a
    // second call destroys the earlier window and leaves references from the first call dangling.
    // The data sets are passed lines first and header second, the reverse of the
    // TMainListLineEntry constructor.
    TMainListForm &openList(const QString &params = QStringLiteral("cdClientSelf=1010"), int kind = 0,
                            bool select = false, data::DataSet *lines = nullptr, data::DataSet *header = nullptr)
    {
        m_main.reset();
        m_main = views::TView::make<TMainList>(params, kind, nullptr, lines, header);
        // An EXPECT rather than an ASSERT, since gtest's fatal assertions cannot be used in a
        // function that returns a value.
        EXPECT_TRUE(m_main->CreateForm(select));
        return *m_main->MainForm();
    }

    // Walks the whole query and leaves its cursor past the last row. A test that cares about the
    // current row has to check CurrentKey before calling this, or locate its row again afterwards.
    static std::vector<int> keys(TMainListForm &list)
    {
        std::vector<int> out;
        controls::TKivQuery &q = *list.ListQ;
        for (q.First(); !q.Eof(); q.Next())
            out.push_back(q.FieldByName(QStringLiteral("CDMAIN"))->AsInteger());
        return out;
    }

    // Drops the demo database's own items, whose keys lie below 90000, and sorts the rest, so the
    // comparison depends neither on the demo data nor on the display order. It moves the cursor
    // just as keys does.
    static std::vector<int> testKeys(TMainListForm &list)
    {
        std::vector<int> all = keys(list);
        std::vector<int> out;
        std::copy_if(all.begin(), all.end(), std::back_inserter(out), [](int k) { return k >= 90000; });
        std::sort(out.begin(), out.end());
        return out;
    }

    // Sole holder of the open view; resetting it ends the life of the form that openList returned.
    views::ViewPtr<TMainList> m_main;
};

TEST_F(MainListTest, TheCaptionNamesTheFirmTheSearchAndTheToggles)
{
    TMainListForm &list = openList();
    list.Search(2, QStringLiteral("болт"));
    // Both toggles start switched on and together make 3; with both off the query's Options
    // parameter drops to 0, as checked at the end.
    ASSERT_EQ(list.ListOptions(), 3);
    QString firm;
    shell::GetFullClientName(1010, firm);
    // The expected caption is built from the same lookup, so an empty name could match on both
    // sides; this check makes sure that a real name was found.
    EXPECT_TRUE(firm.contains(QStringLiteral("Ромашка")));
    EXPECT_EQ(list.windowTitle(),
              QStringLiteral("Номенклатура (") + firm
                  + QStringLiteral(") (Обозначение содержит \"болт\"), по цепочке, по изготовителям"));
    // The setters must rebuild the caption and the query parameter at once, as no new search
    // follows.
    list.SetUseChain(false);
    list.SetManufacturers(false);
    EXPECT_EQ(list.windowTitle(),
              QStringLiteral("Номенклатура (") + firm + QStringLiteral(") (Обозначение содержит \"болт\")"));
    EXPECT_EQ(list.ListQ->ParamByName(QStringLiteral("Options")).Value().toInt(), 0);
}

TEST_F(MainListTest, EachCriterionSelectsItsItems)
{
    struct Case
    {
        int tag;
        QString text;
        std::vector<int> keys;
    };
    // The tag picks the criterion: 1 the item key, 2 the name, 3 the article, 4 the plant code, 5
    // the group, 6 the subgroup, 7 the barcode. Names, articles and plant codes match on a part of
    // the text and ignore case, so "арт-" finds АРТ-1 and АРТ-2. The texts with an apostrophe and
    // a double quote must reach the database intact. Item 90004 appears under the name but not
    // under group 9001, because its group is 1.
    const Case cases[] = {
        {1, QStringLiteral("90002"), {90002}},
        {2, QStringLiteral("ТЕСТОВ"), {90001, 90002, 90003, 90004, 90006}},
        {2, QStringLiteral("o'bri\"en"), {90003}},
        {3, QStringLiteral("арт-"), {90001, 90002}},
        {3, QStringLiteral("O'Bri\"en"), {90003}},
        {4, QStringLiteral("зн-7"), {90001}},
        {5, QStringLiteral("9001"), {90001, 90002, 90003, 90006}},
        {6, QStringLiteral("9102"), {90002, 90003, 90006}},
        {7, QStringLiteral("4600000000028"), {90002}},
    };
    TMainListForm &list = openList();
    for (const Case &c : cases) {
        list.Search(c.tag, c.text);
        EXPECT_EQ(testKeys(list), c.keys) << c.tag << " " << c.text.toStdString();
        EXPECT_EQ(list.TagLast(), c.tag);
    }
    // Kind 1 shows the services only, kind 2 everything else.
    TMainListForm &services = openList(QStringLiteral("cdClientSelf=1010"), 1);
    // The list reference above is dead by now, since openList replaced its window. The text
    // matches five of the seeded items, and kind 1 leaves 90004 of them.
    services.Search(2, QStringLiteral("тестов"));
    EXPECT_EQ(testKeys(services), (std::vector<int>{90004}));
    EXPECT_TRUE(services.windowTitle().startsWith(QStringLiteral("Услуги и тарифы (")));
}

TEST_F(MainListTest, TheGroupOfTheParameterTextFiltersAndTheLastRowIsKept)
{
    // A group given in the parameter text acts like a search by group: the last tag becomes 5
    // although Search was never called.
    TMainListForm &list = openList(QStringLiteral("cdClientSelf=1010;cdSignDef=9001"));
    EXPECT_EQ(list.TagLast(), 5);
    EXPECT_EQ(testKeys(list), (std::vector<int>{90001, 90002, 90003, 90006}));
    TMainListForm &positioned = openList(QStringLiteral("cdClientSelf=1010;cdMainDef=90002"));
    // Read straight after opening, before anything moves the cursor, so the position is the one
    // cdMainDef asked for.
    EXPECT_EQ(positioned.CurrentKey(), 90002);
}

// A header and a line set as a document card hands them over.
class LineEntryTest : public MainListTest
{
protected:
    // Builds both sets in memory, so picks can be checked without saving a document. Fields are
    // added before Open, and the header gets its one record while the lines start empty.
    void SetUp() override
    {
        MainListTest::SetUp();
        using data::FieldKind;
        using data::FieldType;
        for (const auto &[name, type] :
             std::vector<std::pair<const char *, FieldType>>{{"CDSIGNDOCUM", FieldType::Integer},
                                                             {"CDCLIENT", FieldType::Integer},
                                                             {"CDCLIENTSELF", FieldType::Integer},
                                                             {"CDDOCUM", FieldType::Integer},
                                                             {"DOCDATE", FieldType::DateTime},
                                                             {"MONEYRATE", FieldType::Float},
                                                             {"CUSTOM_PERCENT", FieldType::Float}})
            header.AddField(QLatin1String(name), type, FieldKind::Data);
        for (const auto &[name, type] :
             std::vector<std::pair<const char *, FieldType>>{{"CDMAIN", FieldType::Integer},
                                                             {"CDMSH", FieldType::Integer},
                                                             {"CDMSHMAIN", FieldType::Integer},
                                                             {"NDS_P", FieldType::Float},
                                                             {"CDSIGN", FieldType::Integer},
                                                             {"CDSIGNMOVE", FieldType::Integer},
                                                             {"OBOZN", FieldType::String},
                                                             {"MSH", FieldType::String},
                                                             {"MSHRATE", FieldType::Float},
                                                             {"GRADUS", FieldType::Float},
                                                             {"TEMPER", FieldType::Float},
                                                             {"HOWMANYVISIBLE", FieldType::Float},
                                                             {"DOCHOWMANYVISIBLE", FieldType::Float},
                                                             {"PRICEVISIBLE", FieldType::Float},
                                                             {"PRICEBASEVISIBLE", FieldType::Float},
                                                             {"PRICESCFVISIBLE", FieldType::Float},
                                                             {"CDMOVEPARENTNEED", FieldType::Integer},
                                                             {"CDECONOMY", FieldType::Integer},
                                                             {"ECONOMY", FieldType::String},
                                                             {"ADDPRM", FieldType::String},
                                                             {"COMMENT", FieldType::String},
                                                             {"DISCOUNT", FieldType::Float}})
            lines.AddField(QLatin1String(name), type, FieldKind::Data, type == FieldType::String ? 100 : 0);
        header.Open();
        // The values go in by position and must follow the order of the AddField calls above:
        // document sign 1, client 1030, own firm 1010, document key 0, the date, money rate 1 and
        // custom percent 5. A field inserted in the middle of that list shifts everything after
        // it.
        header.AppendRecord({1, 1030, 1010, 0, QDateTime(QDate(2026, 12, 10), QTime()), 1.0, 5.0});
        lines.Open();
    }

    // Opens the list for choosing, tied to the two sets, with the seeded items in view so that
    // pickItem can find them. The extra text is appended as it is and therefore has to begin with
    // its own semicolon.
    TMainListForm &openEntry(const QString &extra = QString())
    {
        TMainListForm &list = openList(QStringLiteral("cdClientSelf=1010;flListActive=1;PriceField=Price1") + extra, 0,
                                       true, &lines, &header);
        list.Search(2, QStringLiteral("тестов"));
        return list;
    }

    // Goes through the double click handler, the path a user's pick takes. A failed ASSERT leaves
    // only this helper, so the calling test runs on and its own checks fail too.
    void pickItem(TMainListForm &list, int key)
    {
        ASSERT_TRUE(list.ListQ->Locate(QStringLiteral("CDMAIN"), key)) << key;
        list.ListGRDblClickHandler();
    }

    // Reads the current line, so the result depends on where the last pick, Locate or First left
    // the cursor.
    double lineValue(const char *name) { return lines.FieldByName(QLatin1String(name))->AsFloat(); }
    // A pick may leave its line still in edit state; posting it first makes the count include it.
    // Some tests call this only for the posting.
    int lineCount()
    {
        if (lines.isEditing())
            lines.Post();
        return lines.RecordCount();
    }

    // These members belong to the derived fixture and are destroyed before m_main in the base.
    // That is harmless only because TearDown resets m_main earlier, while the sets that the window
    // points to still exist.
    data::MemDataSet header;
    data::MemDataSet lines;
};

TEST_F(LineEntryTest, APickWritesACompleteLine)
{
    TMainListForm &list = openEntry();
    ASSERT_TRUE(list.AdvancedMode());
    // The main window is never shown in this test, so the panel is asked whether it would be
    // visible relative to its form; isVisible would be false in any case.
    EXPECT_TRUE(list.DocumListP->isVisibleTo(&list));
    pickItem(list, 90001);
    ASSERT_EQ(lineCount(), 1);
    EXPECT_EQ(lines.FieldByName(QStringLiteral("OBOZN"))->AsString(), QStringLiteral("Болт М8 тестовый"));
    EXPECT_EQ(lines.FieldByName(QStringLiteral("CDMSH"))->AsInteger(), 796);
    EXPECT_EQ(lines.FieldByName(QStringLiteral("MSH"))->AsString(), QStringLiteral("шт"));
    EXPECT_DOUBLE_EQ(lineValue("HOWMANYVISIBLE"), 1);
    // The subgroup's ratio 50 % over the incoming 100; the group's VAT.
    EXPECT_DOUBLE_EQ(lineValue("PRICEVISIBLE"), 150);
    EXPECT_DOUBLE_EQ(lineValue("NDS_P"), 10);
    EXPECT_EQ(lines.FieldByName(QStringLiteral("ECONOMY"))->AsString(), QStringLiteral("Нет"));
    // A later line takes the current line's rate, whatever its item's.
    pickItem(list, 90002);
    ASSERT_EQ(lineCount(), 2);
    // Item 90002 has a rate of 20 in its own record, yet its line gets 10, the rate of the line
    // picked just before.
    EXPECT_DOUBLE_EQ(lineValue("NDS_P"), 10);
}

// Follows the unit column's whole path: the column names its reference and its context, the
// context reads the item from the current line, and the unit list opened with that context is
// filtered by the item.
TEST_F(LineEntryTest, TheLinesUnitColumnOffersTheUnitsAllowedForTheLinesItem)
{
    TMainListForm &list = openEntry();
    pickItem(list, 90001);
    pickItem(list, 90002);
    // Called for its side effect: it posts the second line, so that Locate below works on two
    // stored lines.
    lineCount();
    const auto columns = list.ListKivGrid->Columns();
    const auto unit = std::find_if(columns.begin(), columns.end(),
                                   [](const controls::TKivColumnDesc &c) { return c.FieldName == "MSH"; });
    ASSERT_NE(unit, columns.end());
    EXPECT_EQ(unit->Reference, QStringLiteral("MshMayRef"));
    EXPECT_EQ(unit->KeyFieldName, QStringLiteral("CDMSH"));
    controls::TobContext *context = controls::FindContextByName(list.ListKivGrid, unit->Context);
    ASSERT_NE(context, nullptr);
    const struct
    {
        int item;
        QStringList units;
    } cases[] = {{90001, {QStringLiteral("упак=10"), QStringLiteral("шт=1"), QStringLiteral("компл=2.5")}},
                 {90002, {QStringLiteral("упак=10"), QStringLiteral("шт=1")}}};
    for (const auto &c : cases) {
        // Moving the line cursor is all that changes between the rounds; the same context object
        // must then report the other item.
        ASSERT_TRUE(lines.Locate(QStringLiteral("CDMAIN"), c.item));
        EXPECT_EQ(context->GetValue(QStringLiteral("cdMain")).toInt(), c.item) << "the line's item";
        views::ViewPtr<views::TRefer> units = masterdata::TMshMay::CreateForInput(796, QString(), false, context);
        ASSERT_TRUE(units->CreateForm(true));
        auto *form = dynamic_cast<masterdata::TMshNewForm *>(units->Form());
        ASSERT_NE(form, nullptr);
        // Each unit is written as name=ratio in the order of the list. The 2.5 comes from the row
        // seeded for 90001 alone, so 90002 must not offer that unit. QString::number uses a point
        // whatever the locale, which keeps the expected text fixed.
        QStringList shown;
        for (form->ListQ->First(); !form->ListQ->Eof(); form->ListQ->Next())
            shown << form->ListQ->FieldByName(QStringLiteral("MSH"))->AsString() + QLatin1Char('=')
                         + QString::number(form->ListQ->FieldByName(QStringLiteral("RATIO"))->AsFloat());
        EXPECT_EQ(shown, c.units) << c.item;
    }
}

TEST_F(LineEntryTest, ASecondPickOfAnItemAsksWhetherToMerge)
{
    TMainListForm &list = openEntry();
    pickItem(list, 90001);
    struct Case
    {
        ui::Button answer;
        int lines;
        double firstQuantity;
    };
    // The rounds build on each other, starting from one line with quantity 1. Yes appends a second
    // line and leaves the first at 1; No adds the piece to the first line, 1 + 1 = 2, and keeps
    // two lines; Cancel changes nothing.
    const Case cases[] = {{ui::Button::Yes, 2, 1}, {ui::Button::No, 2, 2}, {ui::Button::Cancel, 2, 2}};
    for (const Case &c : cases) {
        answerer.answer(c.answer);
        pickItem(list, 90001);
        EXPECT_EQ(answerer.messages().back().text, QStringLiteral("Новая запись?"));
        EXPECT_EQ(lineCount(), c.lines);
        lines.First();
        EXPECT_DOUBLE_EQ(lineValue("HOWMANYVISIBLE"), c.firstQuantity);
    }
    // With duplicates allowed a second line is always appended.
    setOption(1010, QStringLiteral("General"), QStringLiteral("DEFINE"), QStringLiteral("DUBL_IN_NACL"));
    // The option was set while the window was already open, so it has to take effect at the next
    // pick. Comparing the message count before and after shows that no question was asked, which
    // the line count alone would not prove.
    const size_t asked = answerer.messages().size();
    pickItem(list, 90001);
    EXPECT_EQ(lineCount(), 3);
    EXPECT_EQ(answerer.messages().size(), asked);
}

TEST_F(LineEntryTest, AnotherUnitScalesThePriceAndAUnitWithoutRatioIsRefused)
{
    TMainListForm &list = openEntry();
    list.ListQ->Locate(QStringLiteral("CDMAIN"), 90001);
    // Uses the line entry object directly, because a double click in the list offers no way to
    // name another unit. The header goes first here and the lines second.
    masterdata::TMainListLineEntry entry(header, lines, nullptr);
    // The item is taken from the query's current row, hence the Locate before. Unit 839 holds 2.5
    // of the item's own unit, so the price of 100 passed last becomes 100 * 2.5 = 250; the list's
    // own price of 150 plays no part.
    ASSERT_TRUE(entry.AddOrMerge(*list.ListQ, 0, 0, 1, 839, false, false, 0, 100));
    EXPECT_DOUBLE_EQ(lineValue("MSHRATE"), 2.5);
    EXPECT_DOUBLE_EQ(lineValue("PRICEVISIBLE"), 250);
    EXPECT_EQ(lines.FieldByName(QStringLiteral("MSH"))->AsString(), QStringLiteral("компл"));
    // A try block instead of EXPECT_THROW, since the message text matters as well. There is no
    // ratio between 796 and 166, which is reported as 0.
    try {
        entry.AddOrMerge(*list.ListQ, 0, 0, 1, 166, false, false, 0, 100);
        FAIL() << "a unit without a ratio was accepted";
    } catch (const std::exception &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Неверный коэффициент пересчета: 0"));
    }
    // Must come before lineCount, which would post a half-written line and so hide that the
    // refused call had left one open.
    EXPECT_FALSE(lines.isEditing());
    EXPECT_EQ(lineCount(), 1);
}

TEST_F(LineEntryTest, WithoutRestOnlyServicesAreAdded)
{
    // Set before the window opens, and confirmed by the assertion after it, so the refusal below
    // cannot be mistaken for another cause.
    setOption(1010, QStringLiteral("General"), QStringLiteral("NotInsertWithoutRest"), QStringLiteral("1"));
    TMainListForm &list = openEntry();
    ASSERT_TRUE(list.NotInsertWithoutRest());
    pickItem(list, 90006);
    // value(0) yields an empty string when there was no message, so a missing refusal fails the
    // comparison instead of reading past the end of the list.
    EXPECT_EQ(answerer.messageTexts().value(0), QStringLiteral("Нельзя добавлять товар, которого нет на складе!"));
    EXPECT_EQ(lineCount(), 0);
    // Item 90004 has no rest either; it is accepted because it belongs to the services, and its
    // line is marked with movement sign 2 accordingly.
    pickItem(list, 90004);
    ASSERT_EQ(lineCount(), 1);
    EXPECT_EQ(lines.FieldByName(QStringLiteral("CDSIGNMOVE"))->AsInteger(), 2);
}

TEST_F(LineEntryTest, AskedQuantityAndPriceAndACancelledAnswerAddsNothing)
{
    setOption(1010, QStringLiteral("General"), QStringLiteral("AdvancedMainListAskHowmany"), QStringLiteral("1"));
    setOption(1010, QStringLiteral("General"), QStringLiteral("AdvancedMainListAskPrice"), QStringLiteral("1"));
    TMainListForm &list = openEntry();
    ASSERT_TRUE(list.AskHowmany() && list.AskPrice());
    // Answers are consumed in the order they are queued: the quantity is asked first, then the
    // price. The typed 77 is written as it stands, in place of the price from the list.
    answerer.answerInput(QStringLiteral("3"));
    answerer.answerInput(QStringLiteral("77"));
    pickItem(list, 90002);
    ASSERT_EQ(lineCount(), 1);
    EXPECT_DOUBLE_EQ(lineValue("HOWMANYVISIBLE"), 3);
    EXPECT_DOUBLE_EQ(lineValue("PRICEVISIBLE"), 77);
    // An empty optional stands for a dialog closed without an answer. It meets the first question,
    // and the pick must then leave the single existing line alone.
    answerer.answerInput(std::nullopt);
    pickItem(list, 90001);
    EXPECT_EQ(lineCount(), 1);
}

TEST_F(LineEntryTest, ASpiritAddsALinePerTankOfTheDialog)
{
    // Received in decalitres, kept in litres.
    asOwner(QStringLiteral("update mainref set cdmsh = 112 where cdmain = 90002"));
    // Sets up the conversion for this item: one of unit 112 makes 10 of unit 28. The option that
    // follows names the item by its key and gives 28 as the unit for its lines, which is why CDMSH
    // is expected to be 28 and not 112.
    asOwner(QStringLiteral("insert into mshkref (cdmshfrom, cdmshto, cdmain, ratio) values (112, 28, 90002, 10)"));
    setOption(1010, QStringLiteral("SPIRTY"), QStringLiteral("90002"), QStringLiteral("28"));
    TMainListForm &list = openEntry();
    // First without an installed dialog: the pick must tell the user and add nothing, rather than
    // fall back to the ordinary line with quantity 1.
    pickItem(list, 90002);
    EXPECT_EQ(answerer.messageTexts().value(0),
              QStringLiteral("Ввод количества для этой номенклатуры в этой версии недоступен"));
    EXPECT_EQ(lineCount(), 0);

    QString ident;
    views::QuantityDialogs().InputSpiritByTanks2 = [&ident](double &strength, double &temperature,
                                                            views::TTankList &tanks, const QString &id, int,
                                                            const QString &) {
        ident = id;
        strength = 96.2;
        temperature = 18.5;
        // Each tank carries its name, a quantity and a difference. The first gives a line with
        // quantity 100.4, document quantity 100.4 - 0.4 = 100 and the 0.4 as its comment; the
        // second tank gives a line of its own.
        tanks = {{QStringLiteral("1"), 100.4, 0.4}, {QStringLiteral("2"), 50.2, 0.2}};
        return true;
    };
    pickItem(list, 90002);
    EXPECT_EQ(ident, QStringLiteral("TInCardForm"));
    ASSERT_EQ(lineCount(), 2);
    lines.First();
    EXPECT_EQ(lines.FieldByName(QStringLiteral("ADDPRM"))->AsString(), QStringLiteral("1"));
    EXPECT_EQ(lines.FieldByName(QStringLiteral("CDMSH"))->AsInteger(), 28);
    EXPECT_DOUBLE_EQ(lineValue("HOWMANYVISIBLE"), 100.4);
    // Compared with a tolerance because 100.4 and 0.4 have no exact binary form, so their
    // difference need not be exactly 100.
    EXPECT_NEAR(lineValue("DOCHOWMANYVISIBLE"), 100.0, 1e-9);
    EXPECT_DOUBLE_EQ(lineValue("GRADUS"), 96.2);
    EXPECT_DOUBLE_EQ(lineValue("TEMPER"), 18.5);
    // The expected text goes through the same formatter, so the check does not depend on which
    // decimal separator is in force.
    EXPECT_EQ(lines.FieldByName(QStringLiteral("COMMENT"))->AsString(), rtl::formatFloat(u"0.00", 0.4));
    lines.Next();
    EXPECT_EQ(lines.FieldByName(QStringLiteral("ADDPRM"))->AsString(), QStringLiteral("2"));
}

// The same question decides both ways: No keeps the window open and the lines in place, Yes lets
// it close. Because the first attempt changes nothing, the second one has to ask again.
TEST_F(LineEntryTest, LeavingWithUnsavedLinesAsks)
{
    TMainListForm &list = openEntry();
    pickItem(list, 90001);
    answerer.answer(ui::Button::No);
    EXPECT_FALSE(list.CanClose());
    answerer.answer(ui::Button::Yes);
    EXPECT_TRUE(list.CanClose());
    EXPECT_EQ(answerer.messages().back().text, QStringLiteral("При выходе все изменения будут потеряны. Продолжить?"));
}

TEST_F(MainListTest, TheChoiceResultFollowsTheRowOrTheChosenMovement)
{
    TMainListForm &list = openList(QStringLiteral("cdClientSelf=1010"), 0, true);
    list.Search(1, QStringLiteral("90001"));
    // Copies the current row into the view's value map. The reference taken on the next line is
    // read again after later calls, so StoreSelection has to refill that same map and not replace
    // it.
    m_main->StoreSelection();
    shell::TVariantMap &values = m_main->Values();
    EXPECT_EQ(values.GetValue(QStringLiteral("cdMain")).toInt(), 90001);
    EXPECT_EQ(values.GetValue(QStringLiteral("Obozn")).toString(), QStringLiteral("Болт М8 тестовый"));
    EXPECT_DOUBLE_EQ(values.GetValue(QStringLiteral("Price1")).toDouble(), 150);
    EXPECT_DOUBLE_EQ(values.GetValue(QStringLiteral("NDS")).toDouble(), 10);
    EXPECT_EQ(values.GetValue(QStringLiteral("cdMoveInSel")).toInt(), 0);

    // With a chosen movement the prices follow its price by the base code.
    struct Case
    {
        int options;
        double price1;
    };
    // The movement's prices are 40, 20 and 60, and the item's markup is 50 %. Code 0 starts from
    // MovePrice, 40 * 1.5 = 60; code 16 from MovePriceSCF, 20 * 1.5 = 30; code 4 from
    // MovePriceRetail, 60 * 1.5 = 90. Code 2 ignores the chosen movement and keeps the row's 150.
    const Case cases[] = {{0, 60}, {16, 30}, {4, 90}, {2, 150}};
    for (const Case &c : cases) {
        asOwner(QStringLiteral("update movelisthowmany set options = %1 where cdmain = 90001 and cdclientself = 1010")
                    .arg(c.options));
        // The base code is read from the list's row, so the query has to be refreshed after the
        // update. The stock choice is filled in afterwards, anew in each round.
        list.RefreshData();
        TMainList::StockChoice &stock = m_main->Stock();
        stock.cdMoveInSel = 1;
        stock.MovePrice = 40;
        stock.MovePriceSCF = 20;
        stock.MovePriceRetail = 60;
        m_main->StoreSelection();
        EXPECT_DOUBLE_EQ(values.GetValue(QStringLiteral("Price1")).toDouble(), c.price1) << c.options;
    }

    // No item has this key, so the list is empty. The map must then be overwritten with key 0 and
    // a question mark instead of keeping the item of the previous call.
    list.Search(1, QStringLiteral("123456789"));
    m_main->StoreSelection();
    EXPECT_EQ(values.GetValue(QStringLiteral("cdMain")).toInt(), 0);
    EXPECT_EQ(values.GetValue(QStringLiteral("Obozn")).toString(), QStringLiteral("?"));
}

TEST_F(MainListTest, MoneyColumnsShowTwoDecimalsAndQuantitiesTheirOwn)
{
    // The values are picked to expose the format: 12.5 needs a padded zero, 1234.5 a thousands
    // separator, 3.14159 rounding to 3,14, while the rest of 2.5 must stay 2,5 without padding.
    asOwner(QStringLiteral("update movelisthowmany set price1 = 12.5, price2 = 1234.5, pricein = 3.14159, howmanyrest ="
                           " 2.5 where cdmain = 90001 and cdclientself = 1010"));
    TMainListForm &list = openList();
    list.Search(1, QStringLiteral("90001"));
    ASSERT_EQ(list.CurrentKey(), 90001);
    struct Case
    {
        const char *field;
        const char *shown;
    };
    // The separator in the second case is a no-break space, which looks like an ordinary one in a
    // failure message but does not compare equal to it.
    for (const Case &c : {Case{"PRICE1", "12,50"}, Case{"PRICE2", "1\u00A0234,50"}, Case{"PRICEIN", "3,14"},
                          Case{"HOWMANYREST", "2,5"}}) {
        EXPECT_EQ(masterdatatest::shownText(*list.ListGr, *list.ListQ, c.field), QString::fromUtf8(c.shown)) << c.field;
    }
    const int price = list.ListGr->IndexOfField(QStringLiteral("PRICE1"), false);
    EXPECT_EQ(list.ListGr->Columns().at(static_cast<size_t>(price)).Alignment, controls::ColumnAlignment::Right);
}

TEST_F(MainListTest, ColumnSetsShowThePricesTheFirmsSettingsName)
{
    // The digit at the end of the option names is the number of the column set, so both settings
    // concern set 2 only. They are written before the window opens.
    setOption(1010, QStringLiteral("Prices"), QStringLiteral("Price4Box2"), QStringLiteral("0"));
    setOption(1010, QStringLiteral("Prices"), QStringLiteral("PriceInAverageBox2"), QStringLiteral("0"));
    TMainListForm &list = openList();
    // A hidden column counts as width 0 whatever width it still holds. A field the grid lacks
    // would give a negative index, which turns into a huge one in the cast and makes at() throw
    // instead of reading a wrong column.
    const auto width = [&list](const char *field) {
        const int index = list.ListGr->IndexOfField(QLatin1String(field), false);
        const controls::TKivColumnDesc &c = list.ListGr->Columns().at(static_cast<size_t>(index));
        return c.Visible ? c.Width : 0;
    };
    struct Case
    {
        int set;
        const char *field;
        int width;
    };
    // Set 2 comes first and set 1 last on purpose: switching back must bring PRICE4 and
    // PRICEINAVERAGE out again at 45, which also shows that the settings for set 2 do not reach
    // set 1.
    for (const Case &c : {Case{2, "PRICE4", 0}, Case{2, "PRICEINAVERAGE", 0}, Case{2, "PRICE3", 45},
                          Case{2, "OBOZN", 260}, Case{1, "PRICE4", 45}, Case{1, "PRICEINAVERAGE", 45}}) {
        // Sets are numbered from 1, the menu items from 0.
        list.ColumnSetMI[c.set - 1]->trigger();
        // A shown figure column may be wider than the set's width: the grid
        // widens it to fit its values.
        if (c.width == 0) {
            EXPECT_EQ(width(c.field), 0) << c.set << " " << c.field;
        } else {
            EXPECT_GE(width(c.field), c.width) << c.set << " " << c.field;
        }
    }
}

TEST_F(MainListTest, CopyWithAndWithoutTheComposition)
{
    // Gives 90001 a composition of one row; without it the copy would have no reason to ask.
    asOwner(QStringLiteral("insert into specref (cdmain1, cdmain2, howmany) values (90001, 90002, 2)"));
    TMainListForm &list = openList();
    list.Search(2, QStringLiteral("болт м8"));
    for (const ui::Button answer : {ui::Button::No, ui::Button::Yes}) {
        // Needed in both rounds, as the copy made in the first one becomes the current row and has
        // the same name as its source.
        list.ListQ->Locate(QStringLiteral("CDMAIN"), 90001);
        answerer.answer(answer);
        list.CopyMIClick();
        EXPECT_EQ(answerer.messages().back().text, QStringLiteral("Номенклатура содержит состав. Копировать состав?"));
        const int copy = list.CurrentKey();
        EXPECT_NE(copy, 90001);
        EXPECT_EQ(list.ListQ->FieldByName(QStringLiteral("OBOZN"))->AsString(), QStringLiteral("Болт М8 тестовый"));
        // Counts the composition rows that belong to the new key: none after No, the one copied
        // row after Yes.
        EXPECT_EQ(selectOne(QStringLiteral("select count(*) from specref where cdmain1 = %1").arg(copy)).toInt(),
                  answer == ui::Button::Yes ? 1 : 0);
    }
    // A copy the criterion does not show.
    list.Search(1, QStringLiteral("90002"));
    // The search is by key and the copy gets a new one, so it can never match 90002. Item 90002 is
    // only a component and has no composition itself, so no answer needs to be queued.
    try {
        list.CopyMIClick();
        FAIL() << "the hidden copy went unnoticed";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("Не найдена скопированная номенклатура!")));
    }
}

// Merging takes two steps: the command remembers the current item as the one to give up, then a
// double click on another row names the one to keep. While the mode is on, a double click no
// longer means a choice, copying is disabled and the menu item turns into the way out.
TEST_F(MainListTest, MergeAsksNamingBothAndKeepsTheSecond)
{
    TMainListForm &list = openList();
    list.Search(2, QStringLiteral("тестов"));
    list.ListQ->Locate(QStringLiteral("CDMAIN"), 90006);
    // Answers the notice shown when the mode starts; it is message 0, which is why the question
    // and the success text are checked at 1 and 2.
    answerer.answer(ui::Button::Ok);
    list.UnionMIClick();
    ASSERT_TRUE(list.UnionMode());
    EXPECT_FALSE(list.CopySBtn->isEnabled());
    EXPECT_EQ(list.UnionMI->text(), QStringLiteral("Отменить объединение"));
    list.ListGRDblClickHandler(); // the same item: ignored
    EXPECT_TRUE(list.UnionMode());
    list.ListQ->Locate(QStringLiteral("CDMAIN"), 90002);
    answerer.answer(ui::Button::Yes);
    list.ListGRDblClickHandler();
    EXPECT_FALSE(list.UnionMode());
    // Fatal, because the indexed reads below would run past the end of a shorter list.
    ASSERT_GE(answerer.messages().size(), 3u);
    EXPECT_EQ(answerer.messages()[1].text,
              QStringLiteral("Действительно объединить \"Винт тестовый\" и \"Гайка М8 тестовая\" (номенклатурв "
                             "\"Винт тестовый\" будет удалена из базы)?"));
    EXPECT_EQ(answerer.messages()[2].text, QStringLiteral("Объединение номенклатуры успешно проведено"));
    EXPECT_EQ(list.CurrentKey(), 90002);
    EXPECT_EQ(testKeys(list), (std::vector<int>{90001, 90002, 90003, 90004}));
}

TEST_F(MainListTest, DeleteAsksAgainForARestAndMovesToTheNeighbour)
{
    // The rest lies with firm 1011 while the list is open for 1010, so the second question shows
    // that the stock of other firms counts too.
    asOwner(QStringLiteral("insert into movelisthowmany (cdmain, cdclientself, howmanyrest) values (90006, 1011, 3)"));
    TMainListForm &list = openList();
    list.Search(6, QStringLiteral("9102"));
    list.ListQ->Locate(QStringLiteral("CDMAIN"), 90006);
    answerer.answer(ui::Button::Yes);
    answerer.answer(ui::Button::No);
    list.DelMIClick();
    EXPECT_EQ(answerer.messageTexts(), (QStringList{QStringLiteral("Вы действительно хотите удалить товар?"),
                                                    QStringLiteral("Ненулевой остаток - удалить?")}));
    for (const ui::MessageRequest &question : answerer.messages())
        EXPECT_EQ(question.caption, QStringLiteral("Подтверждение")) << question.text.toStdString();
    // Checked before testKeys, which moves the cursor; for the same reason the row is located
    // again before the next attempt.
    EXPECT_EQ(list.CurrentKey(), 90006);
    EXPECT_EQ(testKeys(list), (std::vector<int>{90002, 90003, 90006}));
    list.ListQ->Locate(QStringLiteral("CDMAIN"), 90006);
    answerer.answer(ui::Button::Yes);
    answerer.answer(ui::Button::Yes);
    list.DelMIClick();
    // The rows run Винт, Гайка, Шайба by name, so the row after the deleted 90006 is 90002.
    EXPECT_EQ(list.CurrentKey(), 90002) << "the next row";
    EXPECT_EQ(testKeys(list), (std::vector<int>{90002, 90003}));

    // The only row: its neighbour is itself, so the list reopens empty.
    list.Search(1, QStringLiteral("90002"));
    // Takes the item off its document lines, since an item still used there cannot be deleted, as
    // the end of this test shows with 90001.
    asOwner(QStringLiteral("delete from movelist where cdmain = 90002"));
    answerer.answer(ui::Button::Yes);
    answerer.answer(ui::Button::Yes);
    list.DelMIClick();
    EXPECT_TRUE(list.ListQ->IsEmpty());
    // An item on document lines stays with them.
    list.Search(1, QStringLiteral("90001"));
    answerer.answer(ui::Button::Yes);
    answerer.answer(ui::Button::Yes);
    // Both questions are answered with Yes, so it is the delete itself that fails; the error must
    // reach the caller and the document line must survive.
    EXPECT_THROW(list.DelMIClick(), std::exception);
    EXPECT_EQ(selectOne(QStringLiteral("select count(*) from movelist where cdmain = 90001")).toInt(), 1);
}

TEST_F(MainListTest, DeleteAllAsksForEveryRowAndKeepsRests)
{
    // Lines gone while the figures still show a rest: the documents' stock
    // trigger, which would refill the rest, stays out of the delete.
    asOwner(QStringLiteral("alter trigger movelist_stock inactive"));
    asOwner(QStringLiteral("delete from movelist where cdmain = 90003"));
    asOwner(QStringLiteral("alter trigger movelist_stock active"));
    TMainListForm &list = openList();
    list.Search(5, QStringLiteral("9001"));
    // Болт (rest, on lines), Винт (No), Гайка (rest), Шайба (rest, lines gone).
    answerer.answer(ui::Button::Yes);
    // One answer per row in the order of the list, after the Yes to the question about the whole
    // list: 1 + 4 = 5 messages. Nothing goes in this round, as three rows have a rest and the
    // fourth is declined. Here a rest keeps the item even after a Yes, unlike the single delete,
    // which asks a second time.
    for (const ui::Button b : {ui::Button::Yes, ui::Button::No, ui::Button::Yes, ui::Button::Yes})
        answerer.answer(b);
    list.DelAllMIClick();
    EXPECT_EQ(answerer.messageTexts().value(0),
              QStringLiteral("Вы действительно хотите удалить весь список номенклатуры?"));
    EXPECT_EQ(answerer.messages().size(), 5u);
    EXPECT_EQ(testKeys(list), (std::vector<int>{90001, 90002, 90003, 90006}));
    // With the rest at 0 and its lines already gone, nothing holds 90003 any longer. The list has
    // to be refreshed so that it sees the new figure.
    asOwner(QStringLiteral("update movelisthowmany set howmanyrest = 0 where cdmain = 90003"));
    list.RefreshData();
    // The first Yes is for the whole list, the other four for the rows in order, so the last Yes
    // falls on Шайба, 90003, and only that item disappears.
    for (const ui::Button b : {ui::Button::Yes, ui::Button::No, ui::Button::No, ui::Button::No, ui::Button::Yes})
        answerer.answer(b);
    list.DelAllMIClick();
    EXPECT_EQ(testKeys(list), (std::vector<int>{90001, 90002, 90006}));
}

TEST_F(MainListTest, TheRecalculationsRecomputePricesAndRests)
{
    // Plants wrong figures that the commands must replace: the price 1 with 100 * 1.5 = 150 and
    // the rest 99 with the 10 pieces of the document line.
    asOwner(QStringLiteral("update movelisthowmany set price1 = 1, howmanyrest = 99 where cdmain = 90001"));
    TMainListForm &list = openList();
    list.SetUseChain(false);
    list.SetManufacturers(false);
    // The commands work on the whole selected list, so narrowing it to one key keeps the demo
    // items out of the recalculation.
    list.Search(1, QStringLiteral("90001"));
    answerer.answer(ui::Button::Yes);
    list.PricesRecalcMIClick();
    EXPECT_EQ(answerer.messages().back().text, QStringLiteral("Выполнить пересчет цен по всему выбранному списку?"));
    // Read from the query without a refresh here, so the command has to reload the list itself
    // after computing.
    EXPECT_DOUBLE_EQ(list.ListQ->FieldByName(QStringLiteral("PRICE1"))->AsFloat(), 150);
    answerer.answer(ui::Button::Yes);
    list.RestRecalcMIClick();
    EXPECT_DOUBLE_EQ(list.ListQ->FieldByName(QStringLiteral("HOWMANYREST"))->AsFloat(), 10);
}

TEST_F(MainListTest, TheRecalculationsNeedTheirRights)
{
    // Ends the session that SetUp started, so that the test can log in as another user. The entry
    // points are unregistered along with it, hence the second RegisterMainList before the window
    // can be opened.
    TearDown();
    logIn(kCashier);
    masterdata::RegisterMainList();
    TMainListForm &list = openList();
    for (auto command : {&TMainListForm::PricesRecalcMIClick, &TMainListForm::RestRecalcMIClick}) {
        // Exactly one more message may appear: the refusal. A confirmation question before it
        // would make the difference two.
        const size_t before = answerer.messages().size();
        (list.*command)();
        ASSERT_EQ(answerer.messages().size(), before + 1);
        EXPECT_EQ(answerer.messages().back().text, QStringLiteral("Нет права на эту операцию для выбранной фирмы."));
    }
}

TEST_F(MainListTest, TheGoodsCardsNotificationReopensOnItsItem)
{
    TMainListForm &list = openList();
    list.Search(2, QStringLiteral("тестов"));
    asOwner(QStringLiteral("insert into mainref (cdmain, obozn, cdsign) values (90007, 'Заклёпка тестовая', 9001)"));
    // The item was inserted after the list had been read, so it can only become current if the
    // notification makes the list query again. Its name contains the searched text; otherwise the
    // criterion would hide it.
    list.WMViewNotify(ui::ViewNotifyEvent(0, 6, 90007));
    EXPECT_EQ(list.CurrentKey(), 90007);
}

// The buttons depend on whether the card's entry point is registered: they start disabled and
// UpdateActions looks again. The test plays the card itself and records the arguments it is opened
// with.
TEST_F(MainListTest, TheCardCommandsWaitForTheirWindows)
{
    TMainListForm &list = openList();
    EXPECT_FALSE(list.NewSBtn->isEnabled());
    EXPECT_FALSE(list.StoreCardSBtn->isEnabled());
    std::vector<QVariantList> opened;
    // The view is a stub with a different name for each opening. The lambda refers to the local
    // vector, so the entry must be gone before another test could call it; TearDown unregisters
    // it.
    views::TEntryPoints::instance().RegisterView(QStringLiteral("TMainCard.Create"), [&opened](const QVariantList &a) {
        opened.push_back(a);
        return views::TView::make<viewstest::TestView>(QStringLiteral("ID=-1;NAME=card")
                                                       + QString::number(opened.size()));
    });
    list.UpdateActions();
    ASSERT_TRUE(list.NewSBtn->isEnabled());
    list.Search(1, QStringLiteral("90002"));
    list.EditMIClick();
    ASSERT_EQ(opened.size(), 1u);
    // The card receives the item, its group and its subgroup, in that order.
    EXPECT_EQ(opened[0], (QVariantList{90002, 9001, 9102}));
}

} // namespace

namespace {

// "Основная" is the tool bar with the list's buttons, "Фильтрация" the
// search panel: both hide to a line and come back.
TEST_F(MainListTest, ThePanelsMenuHidesTheButtonsAndTheSearch)
{
    TMainListForm &form = openList();
    QStringList captions;
    for (QWidget *panel : views::ToolPanels(&form))
        captions << panel->toolTip();
    // Sorted so that the check does not depend on the order in which the panels are found.
    captions.sort();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Основная"), QStringLiteral("Фильтрация")}));
    auto *buttons = form.findChild<QToolBar *>(QStringLiteral("SpeedBtnBar"));
    ASSERT_NE(buttons, nullptr);
    views::HidePanel(buttons);
    EXPECT_FALSE(views::PanelShown(buttons));
    // Hiding must also disable the bar; being out of sight alone would not stop its actions.
    EXPECT_FALSE(buttons->isEnabled()) << "its buttons out of reach";
    views::ShowPanel(buttons);
    EXPECT_TRUE(views::PanelShown(buttons));
}

} // namespace

namespace {

// Both the help folder and the opener are global to the process. The opener is replaced so that
// the address is recorded instead of being shown, and returning true reports it as handled.
TEST_F(MainListTest, F1OpensTheGoodsPage)
{
    sys::setHelpFolder(QStringLiteral(ERP_ERPDESK_HELP));
    QList<QUrl> opened;
    sys::setHelpOpener([&](const QUrl &url) {
        opened << url;
        return true;
    });
    TMainListForm &list = openList();
    list.show();
    // The window is shown and activated because key handling may depend on the active window. The
    // result of the wait is dropped on purpose: some platforms never report activation, and the
    // key press is sent to the form directly.
    QApplication::setActiveWindow(&list);
    (void)QTest::qWaitForWindowActive(&list);
    QTest::keyClick(&list, Qt::Key_F1);
    // Restored before the first assertion, because a failing ASSERT leaves the test at once and
    // would leave behind an opener that refers to a dead local list.
    sys::setHelpOpener({});
    sys::setHelpFolder(QString());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.front().toLocalFile(), QStringLiteral(ERP_ERPDESK_HELP "/topic-1007.html"));
}

} // namespace
