/*
 * Drives the client list window through its buttons, menu items and keys, and checks the query,
 * the commands and the choice that result. Tests of the window alone use prepare, which creates it
 * through its view without showing it. Tests of a modal choice queue their steps with whenShown
 * and then make the blocking call. The filter hook and the print previewer are static, so each
 * must be cleared before the locals its lambda captures are used again.
 */
#include "views/view_list_form.h"

#include "controls/kiv_db_grid.h"
#include "controls/kiv_print_db_grid.h"
#include "controls/ob_db_navigator.h"
#include "controls/ob_speed_button.h"
#include "controls/xml_node.h"
#include "platform/report/report.h"
#include "tests/views/test_references.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using viewstest::ClientListForm;
using viewstest::ClientRefer;
using viewstest::Live;

class ViewListFormTest : public viewstest::ReferencesFixture
{
protected:
    // A list window prepared the way the view prepares it, not shown.
    ClientListForm &prepare(bool selectMode)
    {
        // The fixture keeps the view, so the returned reference stays good until TearDown releases
        // it. CreateForm runs Init, which leaves the query open.
        m_view = views::TView::make<ClientRefer>(QString());
        EXPECT_TRUE(m_view->CreateForm(selectMode));
        return *m_view->listForm();
    }
    void TearDown() override
    {
        // The view goes before the base teardown, which expects no live view. The hook is shared
        // by all queries and may capture a test's locals, so it must not outlast the test.
        m_view.reset();
        controls::TKivQuery::setEditConditionsHook(nullptr);
        ReferencesFixture::TearDown();
    }
    // Each command has a button and a menu item, and both must be enabled or disabled together.
    static void expectEnabled(const ClientListForm &list, bool filter, bool filterOn, bool print, bool select,
                              const char *where)
    {
        EXPECT_EQ(list.FilterSBtn->isEnabled(), filter) << where;
        EXPECT_EQ(list.FilterOnSBtn->isEnabled(), filterOn) << where;
        EXPECT_EQ(list.PrintSBtn->isEnabled(), print) << where;
        EXPECT_EQ(list.SelectSBtn->isEnabled(), select) << where;
        EXPECT_EQ(list.FilterMI->isEnabled(), filter) << where;
        EXPECT_EQ(list.FilterOnMI->isEnabled(), filterOn) << where;
        EXPECT_EQ(list.PrintListMI->isEnabled(), print) << where;
        EXPECT_EQ(list.SelectMI->isEnabled(), select) << where;
    }

    views::ViewPtr<ClientRefer> m_view;
};

TEST_F(ViewListFormTest, CommandsFollowTheRowsTheFilterAndTheMode)
{
    ClientListForm &list = prepare(true);
    EXPECT_EQ(list.MainMI->title(), QStringLiteral("Список"));
    EXPECT_TRUE(list.DataSets().contains(list.ListQ));
    // no filter window: only switching the filter is offered
    expectEnabled(list, false, true, true, true, "rows, select mode");
    // The hook's presence is what enables the filter command; its result matters only when it is
    // called.
    controls::TKivQuery::setEditConditionsHook([](controls::TKivQuery &) { return false; });
    // Installing the hook doesn't notify the window, so the commands are refreshed by hand.
    list.UpdateActions();
    expectEnabled(list, true, true, true, true, "rows, with a filter window");
    list.SetSelectMode(false);
    expectEnabled(list, true, true, true, false, "rows, browsing");

    // No client has a negative key, so the filter leaves no rows. Setting the text alone doesn't
    // apply it; the command below does.
    list.ListQ->SetFilterText(QStringLiteral("CDCLIENT < 0"));
    list.FilterOnMI->trigger(); // Ctrl+F2
    EXPECT_TRUE(list.ListQ->SQLFiltered());
    EXPECT_TRUE(list.FilterOnMI->isChecked());
    EXPECT_TRUE(list.FilterOnSBtn->isChecked());
    expectEnabled(list, true, true, false, false, "no rows, filter on");
    list.FilterOnSBtn->click();
    EXPECT_FALSE(list.ListQ->SQLFiltered());
    EXPECT_FALSE(list.FilterOnMI->isChecked());
    EXPECT_FALSE(list.FilterOnSBtn->isChecked());

    list.ListQ->Close();
    // Closing the query is enough to update the commands, with no call to UpdateActions here.
    expectEnabled(list, false, false, false, false, "closed, filter off");
}

TEST_F(ViewListFormTest, TheNavigatorFollowsTheList)
{
    ClientListForm &list = prepare(false);
    using B = controls::TobNavigateBtn;
    controls::TobDBNavigator &nav = *list.ListDBN;
    EXPECT_EQ(nav.DataSource(), list.ListDS);
    EXPECT_TRUE(nav.ConfirmDelete());
    EXPECT_FALSE(nav.Buttons().contains(B::btInsert));
    EXPECT_FALSE(nav.Buttons().contains(B::btEditSpeed));
    EXPECT_EQ(nav.button(B::btAppend)->toolTip(), QStringLiteral("Добавить строку в конец списка"));
    EXPECT_EQ(list.EditNavBtn, nav.button(B::btEdit));
    // A query just opened stands on its first row, so there is nothing to go back to.
    EXPECT_FALSE(nav.button(B::btFirst)->isEnabled()) << "at the first row";
    EXPECT_TRUE(nav.button(B::btNext)->isEnabled());
    nav.button(B::btLast)->click();
    EXPECT_TRUE(list.ListQ->Eof());
    EXPECT_FALSE(nav.button(B::btPost)->isEnabled());
    nav.button(B::btEdit)->click();
    // The button must change the state of the window's own query, as the two share one data
    // source.
    EXPECT_EQ(list.ListQ->State(), data::DataSetState::Edit);
    EXPECT_TRUE(nav.button(B::btCancel)->isEnabled());
    nav.button(B::btCancel)->click();
    EXPECT_EQ(list.ListQ->State(), data::DataSetState::Browse);
}

TEST_F(ViewListFormTest, PrintPopsItsMenuAtTheButtonAndPrintsTheListUnderItsCaption)
{
    ClientListForm &list = prepare(false);
    list.show();
    QString title;
    int shown = 0;
    // The previewer takes the report in place of a preview window. It captures locals by
    // reference, so it is reset before the test ends.
    controls::TKivPrintDBGrid::setPreviewer([&](report::Report &r) {
        title = r.title();
        ++shown;
    });
    const QPoint pointer = QCursor::pos();
    list.PrintListMI->trigger(); // Ctrl+P
    QMenu *menu = list.PrintGrid->PrintMenu();
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->pos(), list.PrintSBtn->mapToGlobal(QPoint(0, 0)));
    EXPECT_EQ(QCursor::pos(), pointer) << "the pointer stays";
    // The second item prints in landscape, as the check below shows.
    menu->actions().at(1)->trigger();
    // Triggering an action from code doesn't close its menu, so it is hidden here; the later check
    // that it is not visible depends on this.
    menu->hide();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(list.PrintGrid->Landscape());
    EXPECT_EQ(title, QStringLiteral("Клиенты"));
    controls::TKivPrintDBGrid::setPreviewer(nullptr);

    list.ListQ->SetFilterText(QStringLiteral("CDCLIENT < 0"));
    list.ListQ->SetFiltered(true);
    list.UpdateActions();
    EXPECT_FALSE(list.PrintSBtn->isEnabled());
    // Called directly because Qt ignores trigger on a disabled action; this reaches the handler's
    // own check for an empty list.
    list.PrintListMIClick();
    EXPECT_FALSE(menu->isVisible()) << "an empty list prints nothing";
    list.close();
}

TEST_F(ViewListFormTest, FilterAsksTheFilterWindowAndOpensTheQuery)
{
    ClientListForm &list = prepare(false);
    int asked = 0;
    // Stands in for the filter window: it sets a filter, closes the query and confirms with true,
    // so the window has to open the query again.
    controls::TKivQuery::setEditConditionsHook([&](controls::TKivQuery &q) {
        ++asked;
        q.SetFilterText(QStringLiteral("CDCLIENT = 1010"));
        q.SetFiltered(true);
        q.Close();
        return true;
    });
    list.UpdateActions();
    list.FilterMI->trigger(); // F2
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(list.ListQ->Active()) << "a confirmed filter on a closed query opens it";
    EXPECT_TRUE(list.FilterOnSBtn->isChecked());
    // CDCLIENT is the key, so the filter matches a single row.
    EXPECT_EQ(list.ListQ->RecordCount(), 1);
}

TEST_F(ViewListFormTest, EnterChoosesInAModalSelectListUnlessARowIsEdited)
{
    // Queued first, since InputValue below returns only after the window has closed.
    viewstest::whenShown([](ClientListForm &list) {
        list.ListQ->Locate(QStringLiteral("CDCLIENT"), 1010);
        list.ListGr->setFocus();
        list.ListQ->Edit();
        // Sent to the native window, so the key takes the route of real input to the focused grid.
        QTest::keyClick(list.windowHandle(), Qt::Key_Return);
        EXPECT_TRUE(list.isVisible()) << "an edited row keeps the window";
        // The first Enter may or may not have ended the edit; the second must meet a row that
        // isn't being edited.
        if (list.ListQ->isEditing())
            list.ListQ->Cancel();
        QTest::keyClick(list.windowHandle(), Qt::Key_Return);
        // Without this close a failed choice would leave the modal loop running and hang the test.
        if (list.isVisible()) {
            ADD_FAILURE() << "Enter did not choose";
            list.close();
        }
    });
    auto view = views::TView::make<ClientRefer>(QString());
    // The starting values differ from the expected ones, so they can only pass if the choice
    // filled them in.
    int cdVal = 0;
    QString val;
    bool accept = false;
    view->InputValue(cdVal, val, accept, nullptr);
    EXPECT_TRUE(accept);
    EXPECT_EQ(cdVal, 1010);
    EXPECT_EQ(val, QStringLiteral("ООО «Ромашка»"));
}

TEST_F(ViewListFormTest, EnterInAModelessListNeitherChoosesNorCloses)
{
    collector().RegisterReference(views::referClass<ClientRefer>());
    // False opens the list modeless, so the call returns at once and the test can drive the window
    // itself.
    collector().ShowReference(QStringLiteral("TestClientRef"), false);
    ClientListForm *list = viewstest::shownList();
    ASSERT_NE(list, nullptr);
    list->ListGr->setFocus();
    QTest::keyClick(list->windowHandle(), Qt::Key_Return);
    viewstest::processEvents();
    EXPECT_TRUE(list->isVisible());
    // Zero means that no choice was made.
    EXPECT_EQ(list->ModalResult(), 0);
    list->close();
    viewstest::processEvents();
}

TEST_F(ViewListFormTest, DoubleClickChoosesInSelectModeAndEditsOtherwise)
{
    ClientListForm &list = prepare(false);
    // In browse mode the double click starts an edit instead of storing a selection.
    list.ListGRDblClick();
    EXPECT_EQ(list.ListQ->State(), data::DataSetState::Edit) << "the navigator's edit";
    list.ListQ->Cancel();

    viewstest::whenShown([](ClientListForm &shown) {
        shown.ListGRDblClick();
        if (shown.isVisible()) {
            ADD_FAILURE() << "the double click did not choose";
            shown.close();
        }
    });
    // Nothing moves the query in this window, so the choice takes the first row in key order.
    auto chooser = views::TView::make<ClientRefer>(QStringLiteral("ID=3"));
    EXPECT_TRUE(chooser->Execute());
    EXPECT_EQ(chooser->Values().GetValue(QStringLiteral("cdVal")).toInt(), 0) << "the first row, key 0";
}

TEST_F(ViewListFormTest, GridLayoutSurvivesSaveAndLoad)
{
    ClientListForm &list = prepare(false);
    // Sets several fields away from their defaults, so a field lost in saving or loading shows up
    // when the whole description is compared.
    controls::TKivColumnDesc name;
    name.FieldName = QStringLiteral("CLIENT");
    name.Width = 222;
    name.TitleCaption = QStringLiteral("Наименование");
    name.Kind = controls::ColumnKind::Reference;
    name.Reference = QStringLiteral("TestClientRef");
    name.Context = QStringLiteral("ClientCtx");
    list.ListGr->SetColumns({name});
    list.ListQ->Ordering().Add(QStringLiteral("CLIENT"), true);
    controls::XmlNode node(QStringLiteral("FORM"));
    node.add(QStringLiteral("STALE"));
    list.SaveSettings(node);
    EXPECT_EQ(node.find(QStringLiteral("STALE")), nullptr) << "the old children go first";

    // A second window with its own ID loads the node, so the settings can't come from the first
    // window's state.
    auto other = views::TView::make<ClientRefer>(QStringLiteral("ID=2"));
    ASSERT_TRUE(other->CreateForm(false));
    ClientListForm &again = *other->listForm();
    again.LoadSettings(node);
    ASSERT_EQ(again.ListGr->Columns().size(), 1u);
    EXPECT_EQ(again.ListGr->Columns().front(), name);
    EXPECT_EQ(again.ListQ->Ordering().Count(), 1);
    EXPECT_EQ(again.geometry().size(), list.geometry().size());
}

} // namespace
