/*
 * Runs the group, manufacturer and substitution forms against a test database. Each case that
 * needs a form opens its view through one fixture, moves the form's queries or calls its click
 * handlers, and then compares what the queries show with what direct SQL finds in the tables.
 * Replies to questions are given to answerer before the click that asks, and a reference's choice
 * is put in a static slot before the handler that reads it. Rules kept by the database itself are
 * tried with asOwner, which bypasses the forms, and are recognised by the error text.
 */
#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "masterdata/group_form.h"
#include "masterdata/group_view.h"
#include "masterdata/manufacturer.h"
#include "masterdata/manufacturer_form.h"
#include "masterdata/over_type_list.h"
#include "masterdata/over_type_list_form.h"
#include "masterdata/shau_ls_new.h"
#include "masterdata/shau_ls_new_form.h"
#include "platform/data/field.h"
#include "tests/masterdata/client_list_fixture.h"
#include "views/refer.h"
#include "views/reference_collector.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

#include <optional>

namespace {

// The region reference of these cases: a choice answers what the case
// put in `next` (nothing: cancelled).
class TestRegionRef : public views::TRefer
{
public:
    using TRefer::TRefer;
    [[nodiscard]] static QString ReferenceName() { return QStringLiteral("RegionRef"); }
    // A function-local static, so one slot serves the whole process and outlives a test; TearDown
    // has to empty it. Reading does not use it up: two clicks in a row get the same key.
    static std::optional<int> &next()
    {
        static std::optional<int> key;
        return key;
    }
    void InputValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *) override
    {
        // An empty slot gives Accept false with key 0, a slot holding 0 gives Accept true with key
        // 0. The two must stay apart, because the caller has to cope with both.
        Accept = next().has_value();
        cdVal = next().value_or(0);
        Val = QStringLiteral("регион");
    }
};

// The goods reference of these cases, answering like the region one.
class TestGoodsRef : public views::TRefer
{
public:
    using TRefer::TRefer;
    [[nodiscard]] static QString ReferenceName() { return QStringLiteral("MainRef"); }
    // A slot of its own, so a case can set the goods choice without touching the region one.
    static std::optional<int> &next()
    {
        static std::optional<int> key;
        return key;
    }
    void InputValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *) override
    {
        Accept = next().has_value();
        cdVal = next().value_or(0);
        // The text carries the key, so 10118 reads "товар 10118". It is filled in for a cancelled
        // choice too, where the key is 0.
        Val = QStringLiteral("товар %1").arg(cdVal);
    }
};

// Holds one open view at a time and registers both test references before every case, so that the
// forms' choices are answered without a window.
class ReferencesTest : public masterdatatest::ClientListTest
{
protected:
    void SetUp() override
    {
        ClientListTest::SetUp();
        views::ReferenceCollector().RegisterReference(views::referClass<TestRegionRef>());
        views::ReferenceCollector().RegisterReference(views::referClass<TestGoodsRef>());
    }

    void TearDown() override
    {
        // The view is let go first, while the session and database of the base fixture are still
        // up. The slots are emptied next, so no choice leaks into the following case.
        m_view.reset();
        TestRegionRef::next().reset();
        TestGoodsRef::next().reset();
        ClientListTest::TearDown();
    }

    // V is the view class and F must be the class of the form it creates, because the cast is
    // dereferenced directly. The arguments go to the view's constructor after an empty string. The
    // returned reference is good only as long as m_view holds this view, so a second open ends it.
    template <class V, class F, class... Args>
    F &open(Args... args)
    {
        m_view = views::TView::make<V>(QString(), args...);
        EXPECT_TRUE(m_view->CreateForm(false));
        return *dynamic_cast<F *>(m_view->Form());
    }

    // Reads one field of every row from the first to the last; an empty query gives an empty list.
    // It leaves the query at its end, so a test that needs a certain row must Locate it
    // afterwards.
    static QStringList column(controls::TKivQuery &q, const char *field)
    {
        QStringList list;
        for (q.First(); !q.Eof(); q.Next())
            list << q.FieldByName(QLatin1String(field))->AsString();
        return list;
    }

    // Also used to fetch single keys, not just counts. A null result reads as 0.
    int count(const QString &sql) { return selectOne(sql).toInt(); }

    views::ViewPtr<views::TView> m_view;
};

TEST_F(ReferencesTest, RegionMembersComeOnlyThroughTheirReference)
{
    auto &form = open<masterdata::TGroupRegion, masterdata::TGroupForm>();
    ASSERT_TRUE(form.ListQ->Locate(QStringLiteral("REGIONGROUP"), QStringLiteral("Северо-Запад")));
    const int group = form.ListQ->FieldByName(QStringLiteral("CDREGIONGROUP"))->AsInteger();
    // The comparison covers the order as well: 4 comes before 5.
    EXPECT_EQ(column(*form.MembersQ, "CDREGION"), (QStringList{QStringLiteral("4"), QStringLiteral("5")}));
    const QString members = QStringLiteral("select count(*) from RegionGroupList where cdRegionGroup = %1").arg(group);

    // Cancelled, and the "none" region: nothing is added.
    for (const std::optional<int> choice : {std::optional<int>(), std::optional<int>(0)}) {
        // Both choices go through the same click: the first comes back with Accept false, the
        // second is accepted with key 0. The stored count must stay at the 2 members found above.
        TestRegionRef::next() = choice;
        form.AddMemberClick();
        EXPECT_EQ(count(members), 2);
    }
    TestRegionRef::next() = 6;
    form.AddMemberClick();
    // 2 members and the accepted region 6 make 3, and the query is left standing on the new row.
    EXPECT_EQ(count(members), 3);
    EXPECT_EQ(form.MembersQ->FieldByName(QStringLiteral("CDREGION"))->AsInteger(), 6);
    // The same region twice is the database's error, and the list stays right.
    EXPECT_THROW(form.AddMemberClick(), std::exception);
    // The slot still held 6, so the second click tried the same pair again. 3 rows after the
    // exception mean that the refused row was not left behind in the query.
    EXPECT_EQ(column(*form.MembersQ, "CDREGION").size(), 3);
}

// The refusal is tried first, on a group with 2 members; then the same group is emptied and
// deleted.
TEST_F(ReferencesTest, AGroupWithMembersIsKeptUntilItIsEmpty)
{
    auto &form = open<masterdata::TGroupRegion, masterdata::TGroupForm>();
    ASSERT_TRUE(form.ListQ->Locate(QStringLiteral("REGIONGROUP"), QStringLiteral("Северо-Запад")));
    const int group = form.ListQ->FieldByName(QStringLiteral("CDREGIONGROUP"))->AsInteger();
    const QString exists = QStringLiteral("select count(*) from RegionGroupRef where cdRegionGroup = %1").arg(group);
    answerer.answer(ui::Button::Yes);
    form.DeleteGroupClick();
    EXPECT_EQ(count(exists), 1);
    // Message 0 is the question answered with Yes, message 1 the refusal. value(1) gives an empty
    // string if there was no second message, so the check fails without an index out of range.
    EXPECT_EQ(answerer.messageTexts().value(1), QStringLiteral("В группе есть элементы, удалите их из группы"));

    // One call for each of the 2 members; a third row would make the IsEmpty check below fail.
    form.DeleteMemberClick();
    form.DeleteMemberClick();
    EXPECT_TRUE(form.MembersQ->IsEmpty());
    answerer.answer(ui::Button::Yes);
    form.DeleteGroupClick();
    EXPECT_EQ(count(exists), 0);
}

TEST_F(ReferencesTest, ANewGroupHasItsKeyAtOnceAndAFailedWriteIsShown)
{
    auto &form = open<masterdata::TGroupMain, masterdata::TGroupForm>();
    form.ListQ->Append();
    // The key is read before Post, so it must have been given by Append and not by the write.
    EXPECT_GT(form.ListQ->FieldByName(QStringLiteral("CDMAINGROUP"))->AsInteger(), 0);
    form.ListQ->FieldByName(QStringLiteral("MAINGROUP"))->setValue(QStringLiteral("Бытовая химия"));
    form.ListQ->Post();
    EXPECT_EQ(count(QStringLiteral("select count(*) from MainGroupRef where MainGroup = 'Бытовая химия'")), 1);

    // A name longer than the column: refused, told, and read again.
    form.ListQ->Edit();
    form.ListQ->FieldByName(QStringLiteral("MAINGROUP"))->setValue(QString(150, QLatin1Char('x')));
    EXPECT_THROW(form.ListQ->Post(), std::exception);
    // The failed Post must not leave the 150-character name pending, or a later save would run
    // into the same refusal.
    EXPECT_FALSE(form.ListQ->HasChanges());
    // The stored name is back in the list, which shows that the rows were read again after the
    // refusal.
    EXPECT_TRUE(column(*form.ListQ, "MAINGROUP").contains(QStringLiteral("Бытовая химия")));
}

TEST_F(ReferencesTest, ThingGroupsTakeAKeyAndKeepTheUsedOnes)
{
    auto &form = open<masterdata::TShauLsNew, masterdata::TShauLsNewForm>(0);
    // Groups with key 0 or below are left out of the list, so the SQL count leaves them out too.
    EXPECT_EQ(column(*form.ListQ, "THINGGROUP").size(),
              count(QStringLiteral("select count(*) from ThingGroupRef where cdThingGroup > 0")));
    form.ListQ->Append();
    form.ListQ->FieldByName(QStringLiteral("THINGGROUP"))->setValue(QStringLiteral("Посуда"));
    form.ListQ->Post();
    // Found again by name, so that the key read next belongs to the new group wherever the list
    // has put it.
    ASSERT_TRUE(form.ListQ->Locate(QStringLiteral("THINGGROUP"), QStringLiteral("Посуда")));
    const int key = form.ListQ->FieldByName(QStringLiteral("CDTHINGGROUP"))->AsInteger();
    EXPECT_GT(key, 0);

    // The key of another group: refused and shown, the list as it was.
    const int other = count(QStringLiteral("select min(cdThingGroup) from ThingGroupRef where cdThingGroup > 0"));
    form.ListQ->Edit();
    form.ListQ->FieldByName(QStringLiteral("CDTHINGGROUP"))->setValue(other);
    EXPECT_THROW(form.ListQ->Post(), std::exception);
    // The new group is still stored under its old key, so the refused change of key altered
    // nothing.
    EXPECT_EQ(count(QStringLiteral("select count(*) from ThingGroupRef where cdThingGroup = %1").arg(key)), 1);

    // A group an operation names stays.
    asOwner(
        QStringLiteral("update EconomyDocum set cdThingGroup = %1 where cdEconomyDocum = (select min(cdEconomyDocum) "
                       "from EconomyDocum)")
            .arg(other));
    try {
        asOwner(QStringLiteral("delete from ThingGroupRef where cdThingGroup = %1").arg(other));
        // FAIL records the failure and returns from the test; it is not an exception the catch
        // below could take for the expected refusal.
        FAIL() << "deleted";
    } catch (const std::exception &e) {
        // The text is compared because any other database error would land in this catch as well.
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("Группа ШАУ используется, удалить её нельзя")));
    }
}

// The number given to open is the item. Its list must hold its own manufacturers and those stored
// with cdMain 0, but not those of other items.
TEST_F(ReferencesTest, AnItemsManufacturersIncludeTheCommonOnes)
{
    auto &form = open<masterdata::TManufacturer, masterdata::TManufacturerF>(10042);
    const QStringList names = column(*form.ListQ, "MANUFACTOBOZN");
    EXPECT_TRUE(names.contains(QStringLiteral("Вода «Родник» 0,5 л")));
    EXPECT_FALSE(names.contains(QStringLiteral("Вода «Родник» 1,5 л")));
    // Equal sizes rule out both a missing row and a surplus one, which the two name checks above
    // would not notice.
    EXPECT_EQ(count(QStringLiteral("select count(*) from ManufacturerRef where cdManufacturer > 0 and cdMain in (0, "
                                   "10042)")),
              names.size());
    QString text;
    bool accept = false;
    // Looks a manufacturer up by key without any form. accept starts as false, so a true value
    // must come from the call.
    masterdata::TManufacturer::GetValue(
        count(QStringLiteral("select cdManufacturer from ManufacturerRef where cdMain = 10042")), text, accept,
        nullptr);
    EXPECT_TRUE(accept);
    EXPECT_FALSE(text.isEmpty());
}

// Goes through the merge twice on the same pair: refused with No, which must change nothing, then
// confirmed with Yes. The row current at UnionMIClick is the one merged away, and the row
// double-clicked later is the one that stays.
TEST_F(ReferencesTest, MergeAsksAndMovesTheLinesOrLeavesAll)
{
    auto &form = open<masterdata::TManufacturer, masterdata::TManufacturerF>(10042);
    const int own = count(QStringLiteral("select cdManufacturer from ManufacturerRef where cdMain = 10042"));
    const int common = count(QStringLiteral("select min(cdManufacturer) from ManufacturerRef where cdMain = 0 and "
                                            "cdManufacturer > 0"));
    // The %1 is left open here and filled in later with either key.
    const QString lines = QStringLiteral("select count(*) from MoveList where cdManufacturer = %1");
    // The second water delivery came from the item's own manufacturer.
    asOwner(QStringLiteral("update MoveList set cdManufacturer = %1 where cdDocum = 7102").arg(own));
    // Without a line under the own manufacturer, the count of 0 after the merge would prove
    // nothing.
    ASSERT_GT(count(lines.arg(own)), 0);

    ASSERT_TRUE(form.ListQ->Locate(QStringLiteral("CDMANUFACTURER"), own));
    answerer.answer(ui::Button::Ok);
    form.UnionMIClick();
    EXPECT_TRUE(form.MergeMode());
    // The same row: no question, the mode stays.
    form.ListDblClick();
    EXPECT_TRUE(form.MergeMode());
    ASSERT_TRUE(form.ListQ->Locate(QStringLiteral("CDMANUFACTURER"), common));
    answerer.answer(ui::Button::No);
    form.ListDblClick();
    // A refusal also ends the merge mode, which is why the second attempt has to start again from
    // UnionMIClick.
    EXPECT_FALSE(form.MergeMode());
    EXPECT_EQ(count(QStringLiteral("select count(*) from ManufacturerRef where cdManufacturer = %1").arg(own)), 1);

    ASSERT_TRUE(form.ListQ->Locate(QStringLiteral("CDMANUFACTURER"), own));
    answerer.answer(ui::Button::Ok);
    form.UnionMIClick();
    ASSERT_TRUE(form.ListQ->Locate(QStringLiteral("CDMANUFACTURER"), common));
    // One double click uses both answers: Yes for the question, then Ok for the message that
    // reports success. They must be given in this order.
    answerer.answer(ui::Button::Yes);
    answerer.answer(ui::Button::Ok);
    form.ListDblClick();
    EXPECT_EQ(count(QStringLiteral("select count(*) from ManufacturerRef where cdManufacturer = %1").arg(own)), 0);
    // No line names the old manufacturer any more, while the common one has lines, so they were
    // moved and not deleted.
    EXPECT_EQ(count(lines.arg(own)), 0);
    EXPECT_GT(count(lines.arg(common)), 0);
    EXPECT_TRUE(answerer.messageTexts().contains(QStringLiteral("Объединение изготовителей успешно проведено")));
    // The figures follow the lines.
    EXPECT_EQ(count(QStringLiteral("select count(*) from MoveListHowMany where cdManufacturer = %1").arg(own)), 0);
}

// Tries two rules of the database without a form: a manufacturer named by a movement line cannot
// be deleted, and one cannot be merged into itself.
TEST_F(ReferencesTest, AUsedManufacturerIsKept)
{
    const int own = count(QStringLiteral("select cdManufacturer from ManufacturerRef where cdMain = 10042"));
    asOwner(QStringLiteral("update MoveList set cdManufacturer = %1 where cdDocum = 7102").arg(own));
    try {
        asOwner(QStringLiteral("delete from ManufacturerRef where cdManufacturer = %1").arg(own));
        FAIL() << "deleted";
    } catch (const std::exception &e) {
        EXPECT_TRUE(
            QString::fromUtf8(e.what()).contains(QStringLiteral("Изготовитель используется, объедините его с другим")));
    }
    try {
        // A single arg fills both places of %1, so the procedure gets the same key twice.
        asOwner(QStringLiteral("execute procedure UNION_MANUFACTURERS(%1, %1)").arg(own));
        FAIL() << "merged with itself";
    } catch (const std::exception &) {
    }
}

TEST_F(ReferencesTest, SubstitutionsListTheSessionFirmsSubdivisionsAndFollowTheRows)
{
    auto &form = open<masterdata::TOverTypeList, masterdata::TOverTypeListF>();
    const QStringList subdivisions = column(*form.ListQ, "CLIENTSELF");
    EXPECT_TRUE(subdivisions.contains(QStringLiteral("Цех фасовки")))
        << subdivisions.join(QLatin1Char(',')).toStdString();
    EXPECT_FALSE(subdivisions.contains(QStringLiteral("ООО «Ромашка»"))); // the firm itself is no subdivision
    // Moving through the subdivisions reopens both lists under the grids.
    for (form.ListQ->First(); !form.ListQ->Eof(); form.ListQ->Next())
        if (form.ListQ->FieldByName(QStringLiteral("CDCLIENTSELF"))->AsInteger() == 4032)
            break;
    // The loop leaves by break on subdivision 4032, so being at the end here means that it was not
    // found.
    ASSERT_FALSE(form.ListQ->Eof());
    EXPECT_EQ(form.WhatQ->RecordCount(), 2);
    ASSERT_TRUE(form.WhatQ->Locate(QStringLiteral("CDMAIN1"), 10043));
    // The third list hangs on the second: these are the 2 substitutes of component 10043 within
    // subdivision 4032.
    EXPECT_EQ(form.OverQ->RecordCount(), 2);
    form.ListQ->First();
    // The first subdivision has no substitutes. Going from 2 rows to 0 shows that the list was
    // read again and does not still hold those of 4032.
    EXPECT_EQ(form.OverQ->RecordCount(), 0);
}

TEST_F(ReferencesTest, AReplacedComponentLivesByItsSubstitutes)
{
    auto &form = open<masterdata::TOverTypeList, masterdata::TOverTypeListF>();
    ASSERT_TRUE(form.ListQ->Locate(QStringLiteral("CDCLIENTSELF"), 4032));
    const QString stored = QStringLiteral("select count(*) from OverTypeList where cdMain1 = 10118");
    // Added without a substitute: shown until the save, then gone.
    TestGoodsRef::next() = 10118;
    form.AddWhatClick();
    // 2 stored components and the one just added make 3, although nothing has been written yet.
    EXPECT_EQ(form.WhatQ->RecordCount(), 3);
    EXPECT_EQ(form.WhatQ->FieldByName(QStringLiteral("CDMAIN1"))->AsInteger(), 10118);
    form.SaveBtnClick();
    EXPECT_EQ(form.WhatQ->RecordCount(), 2);
    EXPECT_FALSE(form.WhatQ->Locate(QStringLiteral("CDMAIN1"), 10118));
    EXPECT_EQ(count(stored), 0);

    // With one it stays.
    form.AddWhatClick();
    // The slot has to change between the two clicks: AddWhatClick took 10118 as the replaced
    // component, and AddOverClick now takes 10042 as its substitute.
    TestGoodsRef::next() = 10042;
    form.AddOverClick();
    EXPECT_TRUE(form.SaveBtn->isEnabled());
    form.SaveBtnClick();
    EXPECT_EQ(count(stored), 1);
    EXPECT_TRUE(form.WhatQ->Locate(QStringLiteral("CDMAIN1"), 10118));
    EXPECT_EQ(form.OverQ->RecordCount(), 1);
    // Reads the subdivision itself and not a count: the saved row must belong to 4032, the row
    // current in the first list.
    EXPECT_EQ(count(QStringLiteral("select cdClientSelf from OverTypeList where cdMain1 = 10118")), 4032);
}

TEST_F(ReferencesTest, AnotherFirmReopensTheListsOnTheirRows)
{
    // The packing shop moves under a department of its own, which is then
    // the firm chosen: its one department is the shop.
    asOwner(QStringLiteral("insert into ClientRef (cdClient, Client, ClientShort, cdSignClient, cdClientParent) "
                           "values (90300, 'Производство', 'Производство', 4, 1010)"));
    // The new department has to be inserted before the shop can point to it, and both changes come
    // before open so that the form reads them.
    asOwner(QStringLiteral("update ClientRef set cdClientParent = 90300 where cdClient = 4032"));
    auto &form = open<masterdata::TOverTypeList, masterdata::TOverTypeListF>();
    // The rows are found from the top list down, because moving in an upper list reopens the ones
    // below it and would lose their position.
    ASSERT_TRUE(form.ListQ->Locate(QStringLiteral("CDCLIENTSELF"), 4032));
    ASSERT_TRUE(form.WhatQ->Locate(QStringLiteral("CDMAIN1"), 10043));
    ASSERT_TRUE(form.OverQ->Locate(QStringLiteral("CDMAIN2"), 10045));
    // m_view is held as the base view type, and SetcdClientSelf belongs to the concrete one.
    auto *view = dynamic_cast<masterdata::TOverTypeList *>(m_view.get());
    ASSERT_NE(view, nullptr);
    view->SetcdClientSelf(90300);
    form.ReopenAll();
    EXPECT_EQ(form.ListQ->RecordCount(), 1);
    EXPECT_EQ(form.ListQ->FieldByName(QStringLiteral("CDCLIENTSELF"))->AsInteger(), 4032);
    // Both lower lists were reopened and still stand on the rows found before, 10043 and 10045.
    EXPECT_EQ(form.WhatQ->FieldByName(QStringLiteral("CDMAIN1"))->AsInteger(), 10043);
    EXPECT_EQ(form.OverQ->FieldByName(QStringLiteral("CDMAIN2"))->AsInteger(), 10045);
}

TEST_F(ReferencesTest, AManufacturerTheDatabaseRefusesIsShownAndReadAgain)
{
    auto &form = open<masterdata::TManufacturer, masterdata::TManufacturerF>(10042);
    const int rows = form.ListQ->RecordCount();
    form.ListQ->Edit();
    form.ListQ->FieldByName(QStringLiteral("MANUFACTOBOZN"))->setValue(QString(250, QLatin1Char('x')));
    EXPECT_THROW(form.ListQ->Post(), std::exception);
    // The refused edit must be gone from the query, with as many rows as before and no overlong
    // name in the table.
    EXPECT_FALSE(form.ListQ->HasChanges());
    EXPECT_EQ(form.ListQ->RecordCount(), rows);
    EXPECT_EQ(count(QStringLiteral("select count(*) from ManufacturerRef where char_length(ManufactObozn) > 200")), 0);
}

} // namespace
