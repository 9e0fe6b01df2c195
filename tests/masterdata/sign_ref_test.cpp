// The goods groups and subgroups window and its references on the demo
// database: keys, the master-detail save, the deletion questions and what a
// deletion leaves behind, the choice of a subgroup and the VAT context.
#include "controls/kiv_query.h"
#include "controls/ob_context.h"
#include "masterdata/sign_form.h"
#include "platform/data/field.h"
#include "shell/services/store_vars.h"
#include "tests/masterdata/units_fixture.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using masterdata::TSignForm;
using masterdata::TSignRef;

class SignRefTest : public masterdatatest::UnitsTest
{
protected:
    void TearDown() override
    {
        m_view.reset();
        shell::VodkaModeGlb = false;
        UnitsTest::TearDown();
    }

    TSignForm &open(int cdSign = 0)
    {
        m_view.reset();
        m_view = views::TView::make<TSignRef>(QString(), cdSign);
        EXPECT_TRUE(m_view->CreateForm(false));
        return *m_view->SignForm();
    }

    static std::vector<int> keys(data::DataSet &set, const char *key)
    {
        std::vector<int> out;
        for (set.First(); !set.Eof(); set.Next())
            out.push_back(set.FieldByName(QLatin1String(key))->AsInteger());
        return out;
    }

    // A group G with two subgroups (G*10+1, G*10+2), an item in each and,
    // when asked, no items at all.
    void makeGroup(int g, bool withItems = true)
    {
        asOwner(QStringLiteral("insert into SignRef (cdSign, Sign) values (%1, 'Тест %1')").arg(g));
        for (int s : {1, 2}) {
            asOwner(QStringLiteral("insert into SignSubRef (cdSignSub, cdSign, SignSub) values (%1, %2, 'Подгр %1')")
                        .arg(g * 10 + s)
                        .arg(g));
            if (withItems)
                asOwner(QStringLiteral("insert into MainRef (cdMain, Obozn, cdSign, cdSignSub) values (%1, 'Тов %1', "
                                       "%2, %3)")
                            .arg(g * 100 + s)
                            .arg(g)
                            .arg(g * 10 + s));
        }
        asOwner(QStringLiteral("insert into AttrSignList (cdAttr, cdSign) values (1, %1)").arg(g));
    }

    int itemsIn(int g) { return count(QStringLiteral("select 1 as X from MainRef where cdSign = %1").arg(g)); }
    int subgroupsOf(int g) { return count(QStringLiteral("select 1 as X from SignSubRef where cdSign = %1").arg(g)); }
    int groups(int g) { return count(QStringLiteral("select 1 as X from SignRef where cdSign = %1").arg(g)); }

    views::ViewPtr<TSignRef> m_view;
};

TEST_F(SignRefTest, TheAlcoholGroupsShowOnlyInTheAlcoholMode)
{
    const std::vector<int> alcohol{189, 200, 215, 218, 400};
    for (const bool mode : {false, true}) {
        shell::VodkaModeGlb = mode;
        TSignForm &form = open();
        const std::vector<int> listed = keys(*form.ListQ, "CDSIGN");
        for (int g : alcohol)
            EXPECT_EQ(std::count(listed.begin(), listed.end(), g), mode ? 1 : 0) << g << " mode " << mode;
        EXPECT_EQ(std::count(listed.begin(), listed.end(), 0), 0);
        EXPECT_EQ(std::count(listed.begin(), listed.end(), 10), 1);
    }
}

TEST_F(SignRefTest, NewGroupsAndSubgroupsGetTheirKeysAndTheWindowIsSavedFirst)
{
    TSignForm &form = open();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Группы и подгруппы номенклатуры"));
    EXPECT_FALSE(form.SaveBtn->isEnabled());
    form.ListQ->Append();
    form.ListQ->FieldByName(QStringLiteral("SIGN"))->setAsString(QStringLiteral("Новая группа"));
    form.ListQ->Post();
    const int group = form.ListQ->FieldByName(QStringLiteral("CDSIGN"))->AsInteger();
    EXPECT_GT(group, 1000);
    EXPECT_TRUE(form.SaveBtn->isEnabled());
    EXPECT_EQ(groups(group), 0) << "not yet saved";

    form.SignSubQ->Append();
    EXPECT_EQ(groups(group), 1) << "inserting a subgroup saved the window first";
    EXPECT_EQ(form.ListQ->FieldByName(QStringLiteral("CDSIGN"))->AsInteger(), group);
    form.SignSubQ->FieldByName(QStringLiteral("SIGNSUB"))->setAsString(QStringLiteral("Новая подгруппа"));
    form.SignSubQ->Post();
    const int sub = form.SignSubQ->FieldByName(QStringLiteral("CDSIGNSUB"))->AsInteger();
    EXPECT_GT(sub, 5000) << "past the demo subgroups";
    EXPECT_EQ(form.SignSubQ->FieldByName(QStringLiteral("CDSIGN"))->AsInteger(), group) << "the current group";
    form.SaveBtn->click();
    EXPECT_EQ(
        count(QStringLiteral("select 1 as X from SignSubRef where cdSignSub = %1 and cdSign = %2").arg(sub).arg(group)),
        1);
    EXPECT_FALSE(form.SaveBtn->isEnabled());
    EXPECT_EQ(form.SignSubQ->FieldByName(QStringLiteral("CDSIGNSUB"))->AsInteger(), sub) << "back on the subgroup";
}

TEST_F(SignRefTest, AGroupGoesOnlyAfterEveryQuestionIsAnsweredYesAndOnlyWithTheSave)
{
    const auto Y = ui::Button::Yes;
    const auto N = ui::Button::No;
    const struct Case
    {
        const char *what;
        bool withItems;
        std::vector<ui::Button> answers;
        int questions;
        bool save; // false: the window is closed unsaved
        bool gone;
    } cases[] = {
        {"unused, no question", false, {}, 0, true, true},
        {"used, No", true, {N}, 1, true, false},
        {"used, Yes, subgroups No", true, {Y, N}, 2, true, false},
        {"Yes and Yes, closed unsaved", true, {Y, Y}, 2, false, false},
        {"Yes and Yes, saved", true, {Y, Y}, 2, true, true},
    };
    int g = 9000;
    for (const Case &c : cases) {
        ++g;
        makeGroup(g, c.withItems);
        if (!c.withItems) // an unused group without subgroups: nothing to ask
            asOwner(QStringLiteral("delete from SignSubRef where cdSign = %1").arg(g));
        const int items = itemsIn(g);
        TSignForm &form = open(g);
        ASSERT_EQ(form.ListQ->FieldByName(QStringLiteral("CDSIGN"))->AsInteger(), g) << c.what;
        const size_t asked = answerer.messages().size();
        for (ui::Button b : c.answers)
            answerer.answer(b);
        form.DeleteSignClick();
        EXPECT_EQ(static_cast<int>(answerer.messages().size() - asked), c.questions) << c.what;
        const bool deleted = !form.ListQ->Locate(QStringLiteral("CDSIGN"), g);
        if (c.save) {
            EXPECT_TRUE(form.Save()) << c.what;
        } else {
            answerer.answer(N);
            EXPECT_TRUE(form.CanClose()) << c.what;
            m_view.reset();
        }
        EXPECT_EQ(deleted, c.gone || !c.save) << c.what;
        EXPECT_EQ(groups(g), c.gone ? 0 : 1) << c.what;
        EXPECT_EQ(itemsIn(g), c.gone ? 0 : items) << c.what;
        EXPECT_EQ(subgroupsOf(g), c.gone ? 0 : (c.withItems ? 2 : 0)) << c.what;
        EXPECT_EQ(count(QStringLiteral("select 1 as X from AttrSignList where cdSign = %1").arg(g)), c.gone ? 0 : 1)
            << c.what;
        if (c.gone && c.withItems) {
            EXPECT_EQ(count(QStringLiteral("select 1 as X from MainRef where cdMain in (%1, %2) and cdSign = 0 and "
                                           "cdSignSub = 0")
                                .arg(g * 100 + 1)
                                .arg(g * 100 + 2)),
                      2)
                << c.what;
        }
    }
}

TEST_F(SignRefTest, ASubgroupGoesWithTheSaveAndItsItemsStayInTheGroup)
{
    makeGroup(9001);
    TSignForm &form = open(9001);
    ASSERT_TRUE(form.SignSubQ->Locate(QStringLiteral("CDSIGNSUB"), 90011));
    answerer.answer(ui::Button::No);
    form.DeleteSignSubClick();
    EXPECT_EQ(answerer.messageTexts(), QStringList{QStringLiteral("Подгруппа используется. Продолжить удаление ?")});
    EXPECT_TRUE(form.SignSubQ->Locate(QStringLiteral("CDSIGNSUB"), 90011)) << "kept on No";
    EXPECT_FALSE(form.IsModified());

    answerer.answer(ui::Button::Yes);
    answerer.answer(ui::Button::Yes);
    form.DeleteSignSubClick();
    EXPECT_EQ(answerer.messageTexts().last(), QStringLiteral("Удалить запись?"));
    EXPECT_EQ(count(QStringLiteral("select 1 as X from MainRef where cdSignSub = 90011")), 1) << "not before the save";
    form.SaveBtn->click();
    EXPECT_EQ(count(QStringLiteral("select 1 as X from SignSubRef where cdSignSub = 90011")), 0);
    EXPECT_EQ(selectOne(QStringLiteral("select cdSignSub from MainRef where cdMain = 900101")).toInt(), 0);
    EXPECT_EQ(selectOne(QStringLiteral("select cdSign from MainRef where cdMain = 900101")).toInt(), 9001);
    EXPECT_EQ(subgroupsOf(9001), 1);
}

TEST_F(SignRefTest, ClosingWithChangesAsksToSaveThem)
{
    TSignForm &form = open(10);
    EXPECT_TRUE(form.CanClose()) << "nothing to ask";
    EXPECT_TRUE(answerer.messages().empty());
    form.ListQ->Edit();
    form.ListQ->FieldByName(QStringLiteral("SIGN"))->setAsString(QStringLiteral("Продукты"));
    form.ListQ->Post();
    EXPECT_TRUE(form.SaveBtn->isEnabled());
    EXPECT_TRUE(form.SaveMI->isEnabled());
    answerer.answer(ui::Button::Cancel);
    EXPECT_FALSE(form.CanClose());
    answerer.answer(ui::Button::Yes);
    EXPECT_TRUE(form.CanClose());
    ASSERT_EQ(answerer.messages().size(), 2u);
    EXPECT_EQ(answerer.messages().back().caption, QStringLiteral("Справочник был изменен"));
    EXPECT_EQ(answerer.messages().back().text, QStringLiteral("Сохранить изменения"));
    EXPECT_EQ(selectOne(QStringLiteral("select Sign from SignRef where cdSign = 10")).toString(),
              QStringLiteral("Продукты"));
}

TEST_F(SignRefTest, ASubgroupOfAnotherGroupIsRefusedThroughAnEditBoundToAGroup)
{
    controls::TobContext context;
    context.Values().SetValue(QStringLiteral("cdSign"), 10);
    whenShown<TSignForm>([](TSignForm &form) {
        EXPECT_EQ(form.ListQ->FieldByName(QStringLiteral("CDSIGN"))->AsInteger(), 10);
        form.ListQ->Locate(QStringLiteral("CDSIGN"), 11);
        form.SelectSBtn->click();
    });
    int key = 1001;
    QString text;
    bool accept = false;
    try {
        views::ReferenceCollector().InputValue(QStringLiteral("SignSubRef"), QString(), key, text, accept, &context);
        ADD_FAILURE() << "no error";
    } catch (const std::exception &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Выбрана неверная подгруппа!!!"));
    }
    EXPECT_EQ(key, 1001);

    // Within the group the choice is the subgroup, with its VAT rate.
    asOwner(QStringLiteral("update SignSubRef set NDS = 10 where cdSignSub = 1002"));
    whenShown<TSignForm>([](TSignForm &form) {
        form.SignSubQ->Locate(QStringLiteral("CDSIGNSUB"), 1002);
        form.SelectSBtn->click();
    });
    views::ReferenceCollector().InputValue(QStringLiteral("SignSubRef"), QString(), key, text, accept, &context);
    EXPECT_TRUE(accept);
    EXPECT_EQ(key, 1002);
    EXPECT_EQ(text, QStringLiteral("Молочные продукты"));
    EXPECT_EQ(context.Values().GetValue(QStringLiteral("NDS")).toDouble(), 10);
}

TEST_F(SignRefTest, AGroupChoiceGivesItsVatToTheContextAndATextLookUpZero)
{
    controls::TobContext context;
    whenShown<TSignForm>([](TSignForm &form) {
        form.ListQ->Locate(QStringLiteral("CDSIGN"), 11);
        form.SelectSBtn->click();
    });
    int key = 0;
    QString text;
    bool accept = false;
    views::ReferenceCollector().InputValue(QStringLiteral("SignRef"), QString(), key, text, accept, &context);
    EXPECT_TRUE(accept);
    EXPECT_EQ(key, 11);
    EXPECT_EQ(text, QStringLiteral("Напитки"));
    EXPECT_EQ(context.Values().GetValue(QStringLiteral("NDS")).toDouble(), 20);

    views::ReferenceCollector().GetValue(QStringLiteral("SignRef"), 10, text, accept, &context);
    EXPECT_EQ(text, QStringLiteral("Продукты питания"));
    EXPECT_EQ(context.Values().GetValue(QStringLiteral("NDS")).toDouble(), 0);
    EXPECT_EQ(context.Values().Count(), 1);

    // A subgroup text with a group: only that group's subgroups are found.
    context.Values().SetValue(QStringLiteral("cdSign"), 10);
    text = QStringLiteral("?");
    views::ReferenceCollector().GetValue(QStringLiteral("SignSubRef"), 1101, text, accept, &context);
    EXPECT_FALSE(accept);
    EXPECT_EQ(text, QStringLiteral("?"));
    views::ReferenceCollector().GetValue(QStringLiteral("SignSubRef"), 1101, text, accept, nullptr);
    EXPECT_TRUE(accept);
    EXPECT_EQ(text, QStringLiteral("Соки и воды"));
}

} // namespace
