// The goods parameters window and the list of parameters by goods group on
// the demo database.
#include "controls/kiv_query.h"
#include "masterdata/attr_form.h"
#include "platform/data/field.h"
#include "tests/masterdata/units_fixture.h"
#include "views/kiv_sql_list.h"
#include "views/kiv_sql_list_form.h"

#include <QAction>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

using masterdata::TAttrForm;
using masterdata::TAttrRef;

class AttrRefTest : public masterdatatest::UnitsTest
{
protected:
    void TearDown() override
    {
        // The windows are gathered first and deleted afterwards, so the list being walked does not
        // change. QPointer turns null if deleting one window takes another with it, which avoids a
        // double delete.
        QList<QPointer<QWidget>> lists;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (dynamic_cast<views::TKivSQLListForm *>(w))
                lists << w;
        for (const QPointer<QWidget> &list : lists)
            delete list.data();
        // The view goes after the list windows and before the base class ends the session its
        // query uses.
        m_view.reset();
        UnitsTest::TearDown();
    }

    // The form belongs to the view kept in m_view, so the returned reference is valid until that
    // view is reset. The check is EXPECT_TRUE because the ASSERT macros can't be used in a
    // function that returns a value.
    TAttrForm &open()
    {
        m_view = views::TView::make<TAttrRef>(QString());
        EXPECT_TRUE(m_view->CreateForm(false));
        return *m_view->AttrForm();
    }

    views::ViewPtr<TAttrRef> m_view;
};

TEST_F(AttrRefTest, EachPostAndDeleteIsSavedAndTheListReread)
{
    TAttrForm &form = open();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Параметры номенклатуры"));
    controls::TKivQuery &q = *form.ListQ;
    EXPECT_EQ(rows(q, "CDATTR", "ATTR"), (QStringList{QStringLiteral("1=Длина"), QStringLiteral("2=Ширина"),
                                                      QStringLiteral("3=Толщина"), QStringLiteral("4=Вес нетто")}));
    ASSERT_TRUE(q.Locate(QStringLiteral("CDATTR"), 4));
    EXPECT_EQ(q.FieldByName(QStringLiteral("MSH"))->AsString(), QStringLiteral("кг"));

    q.Append();
    q.FieldByName(QStringLiteral("ATTR"))->setAsString(QStringLiteral("Цвет"));
    q.Post();
    // The key is read after Post, from the row on which the reread list stands. The test never
    // sets it, and a new key has to lie above 1000.
    const int key = q.FieldByName(QStringLiteral("CDATTR"))->AsInteger();
    EXPECT_GT(key, 1000);
    // No pending change is left after Post, so the row was written without a separate save, and
    // the view reports itself as saved.
    EXPECT_FALSE(q.HasChanges());
    EXPECT_TRUE(m_view->Saved());
    EXPECT_EQ(selectOne(QStringLiteral("select Attr from AttrRef where cdAttr = %1").arg(key)).toString(),
              QStringLiteral("Цвет"));

    q.Edit();
    q.FieldByName(QStringLiteral("ATTR"))->setAsString(QStringLiteral("Цвет корпуса"));
    q.FieldByName(QStringLiteral("CDMSH"))->setAsInteger(0);
    q.Post();
    EXPECT_EQ(selectOne(QStringLiteral("select Attr from AttrRef where cdAttr = %1").arg(key)).toString(),
              QStringLiteral("Цвет корпуса"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("CDATTR"))->AsInteger(), key) << "reopened on the row";

    // A value is attached to the parameter directly in the database, so that the deletion below
    // can show that dependent rows are removed as well.
    asOwner(QStringLiteral("insert into AttrLIst (cdAttr, cdMain, ValueStr) values (%1, 10001, 'белый')").arg(key));
    // Delete acts on the current row, so the right one is made current first.
    ASSERT_TRUE(q.Locate(QStringLiteral("CDATTR"), key));
    q.Delete();
    EXPECT_EQ(count(QStringLiteral("select 1 as X from AttrRef where cdAttr = %1").arg(key)), 0);
    EXPECT_EQ(count(QStringLiteral("select 1 as X from AttrList where cdAttr = %1").arg(key)), 0)
        << "values go with it";

    asOwner(QStringLiteral("insert into AttrRef (cdAttr, Attr, cdMsh) values (9001, 'Объём', 112)"));
    // The row was inserted past the form, so the open set does not know it until the reread
    // command runs. The unit name found afterwards shows that the reread also brings in the joined
    // text.
    EXPECT_FALSE(q.Locate(QStringLiteral("CDATTR"), 9001));
    EXPECT_EQ(form.RereadMI->shortcut(), QKeySequence(Qt::Key_F5));
    form.RereadMI->trigger();
    EXPECT_TRUE(q.Locate(QStringLiteral("CDATTR"), 9001));
    EXPECT_EQ(q.FieldByName(QStringLiteral("MSH"))->AsString(), QStringLiteral("л"));
}

TEST_F(AttrRefTest, TheListByGoodsGroupAddsAndDeletesABinding)
{
    TAttrForm &form = open();
    EXPECT_EQ(form.SignListMI->text(), QStringLiteral("Справочник по типам номенклатуры"));
    // This list opens without blocking, so it can be searched for among the visible windows right
    // after the command, with no timer.
    form.SignListMI->trigger();
    views::TKivSQLListForm *list = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *shown = dynamic_cast<views::TKivSQLListForm *>(w); shown && shown->isVisible())
            list = shown;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Параметры по типам номенклатуры"));
    controls::TKivQuery &q = *list->ListQ;
    // The number of bindings is read from the table, so the demo may gain more of them without
    // breaking the test; at least four are expected.
    const int demoBindings = count(QStringLiteral("select * from AttrSignList"));
    EXPECT_GE(demoBindings, 4);
    EXPECT_EQ(q.RecordCount(), demoBindings) << "the demo bindings";

    // Keys and their texts are both filled in, since the row holds the two pairs. Post alone must
    // store the binding.
    q.Append();
    q.FieldByName(QStringLiteral("CDATTR"))->setAsInteger(4);
    q.FieldByName(QStringLiteral("ATTR"))->setAsString(QStringLiteral("Вес нетто"));
    q.FieldByName(QStringLiteral("CDSIGN"))->setAsInteger(11);
    q.FieldByName(QStringLiteral("SIGN"))->setAsString(QStringLiteral("Напитки"));
    q.Post();
    EXPECT_EQ(count(QStringLiteral("select 1 as X from AttrSignList where cdAttr = 4 and cdSign = 11")), 1);
    EXPECT_FALSE(q.HasChanges());

    // The search is by group alone, so it relies on group 11 having no other binding in the demo.
    // Otherwise Delete could take a different row, and the count by both keys below would show it.
    ASSERT_TRUE(q.Locate(QStringLiteral("CDSIGN"), 11));
    q.Delete();
    EXPECT_EQ(count(QStringLiteral("select 1 as X from AttrSignList where cdAttr = 4 and cdSign = 11")), 0);
    // The total is back at its starting number, so the deletion took one binding and left the
    // others.
    EXPECT_EQ(count(QStringLiteral("select * from AttrSignList")), demoBindings);
}

} // namespace
