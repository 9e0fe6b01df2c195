// Data-aware tool-bar buttons, the navigator and the radio group on a real
// query: enabling by action, the actions, the edit toggle, glyphs.
#include "controls/glyphs.h"
#include "controls/image_list.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/ob_db_navigator.h"
#include "controls/ob_radio_group.h"
#include "controls/ob_speed_button.h"
#include "platform/data/connection.h"
#include "platform/data/data_source.h"
#include "platform/ui/dialog_service.h"
#include "tests/support/database_test.h"
#include "tests/support/scripted_answerer.h"

#include <QImage>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using controls::TKivQuery;
using controls::TobDBNavigator;
using controls::TobNavigateBtn;
using controls::TobNavigateButtonSet;
using controls::TobSBAction;
using controls::TobSpeedButton;

namespace {

// Gives each test a live query over three goods rows, with one data source and a parent form for
// the buttons. The members depend on each other in the order connection, query, source, form, and
// are torn down in reverse.
class ButtonsTest : public support::FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        m_db = std::make_unique<data::Connection>(QStringLiteral("BUTTONSTEST"));
        data::ConnectionParams p;
        p.database = databasePath();
        m_db->setParams(p);
        m_db->Open();
        m_db->ExecSQL(QStringLiteral("create table goods (id integer not null primary key, name varchar(40))"));
        // The single arg replaces both %1 places, so i = 2 inserts (2, 'g2').
        for (int i = 1; i <= 3; ++i)
            m_db->ExecSQL(QStringLiteral("insert into goods values (%1, 'g%1')").arg(i));
        query = std::make_unique<TKivQuery>(*m_db);
        query->SetSQL(QStringLiteral("select id, name from goods order by id"));
        query->setKeyField(QStringLiteral("ID"));
        // Without a live request the query counts as read-only and the editing buttons stay
        // disabled, as the last case of the enabling test shows.
        query->setRequestLive(true);
        source = std::make_unique<data::DataSource>(query.get(), nullptr);
        form = std::make_unique<QWidget>();
    }
    void TearDown() override
    {
        // The form goes first because it owns the buttons made by button(), and those refer to the
        // source, which in turn refers to the query.
        form.reset();
        source.reset();
        query.reset();
        m_db.reset();
    }

    TobSpeedButton *button(TobSBAction action)
    {
        // The form is the Qt parent and deletes the button, so tests keep plain pointers. A shared
        // parent also matters for the edit toggle, which allows one pressed button per parent.
        auto *b = new TobSpeedButton(form.get());
        b->DataAware().SetAction(action);
        b->DataAware().SetDataSource(source.get());
        return b;
    }
    int rows()
    {
        // Counts with a query of its own, so the result shows what is in the table and not what
        // the tested query holds in its buffer.
        data::Query q(*m_db);
        q.setSQL(QStringLiteral("select count(*) from goods"));
        q.Open();
        return q.Fields(0)->AsInteger();
    }

    std::unique_ptr<data::Connection> m_db;
    std::unique_ptr<TKivQuery> query;
    std::unique_ptr<data::DataSource> source;
    std::unique_ptr<QWidget> form;
};

TEST_F(ButtonsTest, EnablingFollowsTheDataSetByAction)
{
    // The order of this array fixes the meaning of each digit in the strings below, so a new
    // action belongs at the end or the strings have to be rewritten.
    const TobSBAction actions[] = {TobSBAction::sbaFirst,  TobSBAction::sbaPrior,   TobSBAction::sbaNext,
                                   TobSBAction::sbaLast,   TobSBAction::sbaInsert,  TobSBAction::sbaEdit,
                                   TobSBAction::sbaPost,   TobSBAction::sbaRefresh, TobSBAction::sbaDelete,
                                   TobSBAction::sbaCancel, TobSBAction::sbaAppend};
    std::vector<TobSpeedButton *> buttons;
    for (TobSBAction a : actions)
        buttons.push_back(button(a));
    const auto state = [&] {
        QString s;
        for (TobSpeedButton *b : buttons)
            s += b->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    };
    // First Prior Next Last Insert Edit Post Refresh Delete Cancel Append
    EXPECT_EQ(state(), QStringLiteral("00000000000")) << "closed";
    // On the first row First and Prior are off, while Post and Cancel wait for an edit.
    query->Open();
    EXPECT_EQ(state(), QStringLiteral("00111101101")) << "first row";
    query->Last();
    EXPECT_EQ(state(), QStringLiteral("11001101101")) << "last row";
    // Compared with the last row only three digits change: Edit goes off, Post and Cancel come on.
    // The moves, Insert and Delete do not depend on the edit state.
    query->Edit();
    EXPECT_EQ(state(), QStringLiteral("11001011111")) << "editing";
    // The edit is dropped before closing, so the next case starts from a plain closed query.
    query->Cancel();
    query->Close();
    // No id is below 0, so the set is open but empty. The four moves and Delete are off, while
    // Insert, Edit, Refresh and Append stay on.
    query->SetSQL(QStringLiteral("select id, name from goods where id < 0"));
    query->Open();
    EXPECT_EQ(state(), QStringLiteral("00001101001")) << "empty set";
    // a journal's query nobody edits: it moves and is reread, nothing more
    query->Close();
    query->SetSQL(QStringLiteral("select id, name from goods order by id"));
    query->setRequestLive(false);
    query->Open();
    EXPECT_EQ(state(), QStringLiteral("00110001000")) << "read-only";
}

TEST_F(ButtonsTest, AnInvisibleButtonCatchesUpOnceShown)
{
    TobSpeedButton *next = button(TobSBAction::sbaNext);
    query->Open();
    ASSERT_TRUE(next->isEnabled());
    next->hide();
    // Next has nothing to do on the last row, yet the hidden button keeps its old state. It is
    // brought up to date by being shown, so code must not rely on isEnabled of a hidden button.
    query->Last();
    EXPECT_TRUE(next->isEnabled()) << "hidden buttons ignore the data events";
    next->show();
    EXPECT_FALSE(next->isEnabled());
}

TEST_F(ButtonsTest, DeleteAsksOnlyWithConfirmDeleteAndNoKeepsTheRow)
{
    ui::ScriptedAnswerer answers;
    TobSpeedButton *del = button(TobSBAction::sbaDelete);
    int clicks = 0;
    del->OnClick = [&] { ++clicks; };
    query->Open();
    del->DataAware().SetConfirmDelete(true);
    // Exactly one answer is queued, for the one question expected in this test.
    answers.answer(ui::Button::No);
    del->click();
    ASSERT_EQ(answers.messages().size(), 1u);
    EXPECT_EQ(answers.messages()[0].caption, QStringLiteral("Подтверждение действия"));
    EXPECT_EQ(answers.messages()[0].text, QStringLiteral("Удалить запись?"));
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(clicks, 1) << "a declined delete still runs OnClick";

    // The next click finds no queued answer and the message count stays at 1, so the delete went
    // through without a question. The row count falls from 3 to 2.
    del->DataAware().SetConfirmDelete(false);
    del->click();
    EXPECT_EQ(answers.messages().size(), 1u);
    EXPECT_EQ(rows(), 2);
}

TEST_F(ButtonsTest, EditSpeedEditsAndPostsAndIsNeverDownTwiceOnOneParent)
{
    TobSpeedButton *a = button(TobSBAction::sbaEditSpeed);
    query->Open();
    // The first click starts the edit and presses the button; the second one posts and releases
    // it. A new query then reads the name, so the post is known to have reached the table.
    a->click();
    EXPECT_TRUE(a->Down());
    EXPECT_EQ(query->State(), data::DataSetState::Edit);
    query->FieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("changed"));
    a->click();
    EXPECT_FALSE(a->Down());
    EXPECT_EQ(query->State(), data::DataSetState::Browse);
    data::Query q(*m_db);
    q.setSQL(QStringLiteral("select name from goods where id = 1"));
    q.Open();
    EXPECT_EQ(q.Fields(0)->AsString(), QStringLiteral("changed"));

    // The toggle follows the state of the query and not just its own clicks, so an edit started
    // from code presses it too.
    query->Edit();
    EXPECT_TRUE(a->Down()) << "entering edit elsewhere presses the toggle";

    // The second button works on a different query and source but has the same parent form. That
    // alone is enough for the two toggles to exclude each other.
    TKivQuery other(*m_db);
    other.SetSQL(QStringLiteral("select id, name from goods"));
    other.setRequestLive(true);
    data::DataSource otherSource(&other, nullptr);
    auto *b = new TobSpeedButton(form.get());
    b->DataAware().SetAction(TobSBAction::sbaEditSpeed);
    b->DataAware().SetDataSource(&otherSource);
    other.Open();
    b->click();
    EXPECT_TRUE(b->Down());
    EXPECT_FALSE(a->Down()) << "one down at a time in group 999";
    // Ends the edit that the click on b started, while its query and source still exist.
    other.Cancel();
    // The form would delete b only in TearDown, after the local otherSource is gone, so it is
    // deleted here while its source is alive.
    delete b;
}

TEST_F(ButtonsTest, OnClickRunsBeforeOrAfterTheActionAndNotAfterAFailure)
{
    TobSpeedButton *next = button(TobSBAction::sbaNext);
    query->Open();
    int seenRow = 0;
    // Records the row that is current when OnClick runs. By default the action comes first, so a
    // click on row 1 moves to row 2 and the handler sees 2.
    next->OnClick = [&] { seenRow = query->FieldByName(QStringLiteral("ID"))->AsInteger(); };
    next->click();
    EXPECT_EQ(seenRow, 2);
    // With the order turned round the handler sees the row being left. seenRow alone would read 2
    // if OnClick had not run at all, since it already held that value.
    next->SetOnClickBeforeDBAction(true);
    next->click();
    EXPECT_EQ(seenRow, 2) << "OnClick ran on row 2, then the move to 3";

    TobSpeedButton *post = button(TobSBAction::sbaPost);
    bool clicked = false;
    post->OnClick = [&] { clicked = true; };
    query->Edit();
    query->FieldByName(QStringLiteral("ID"))->setAsInteger(1); // duplicate key
    // Click() is called directly and not Qt's click(), because Qt does not support exceptions that
    // leave a slot through its signal delivery.
    EXPECT_THROW(post->Click(), std::exception);
    // A failed action ends the click, so code placed in OnClick may assume that the post
    // succeeded.
    EXPECT_FALSE(clicked);
}

TEST_F(ButtonsTest, CancelMakesTheRegisteredGridsCancelTheEdit)
{
    controls::TKivDBGrid grid;
    // setQuery also enters the grid in the query's Grids(), which is the list that the cancel
    // button works through.
    grid.setQuery(query.get());
    query->Open();
    ASSERT_EQ(query->Grids().size(), 1u);
    TobSpeedButton *cancel = button(TobSBAction::sbaCancel);
    query->Edit();
    query->FieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("lost"));
    // The edit was started on the query and not in the grid, and cancelling must still bring back
    // the stored name g1.
    cancel->click();
    EXPECT_EQ(query->State(), data::DataSetState::Browse);
    EXPECT_EQ(query->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("g1"));
    // Detaching removes the grid from the query's list, so the query keeps no pointer to a grid
    // that is about to go.
    grid.setQuery(nullptr);
    EXPECT_TRUE(query->Grids().empty());
}

TEST_F(ButtonsTest, GlyphsComeByNameOrFromAnImageListThatMayGo)
{
    // Some names differ only in case, such as "insert" and "inserT", so the lookup has to ignore
    // it.
    for (const char *name : {"Save",
                             "Edit",
                             "Delete",
                             "refresh",
                             "insert",
                             "inserT",
                             "erase",
                             "New",
                             "First",
                             "Prior",
                             "NextList",
                             "Last",
                             "Cancel",
                             "Refresh",
                             "FilterSelect",
                             "ApplyFilter",
                             "Print",
                             "Confirm",
                             "Copy",
                             "view",
                             "DeleteAll",
                             "SmallCross",
                             "DefaultOrdering",
                             "PersonSelect",
                             "FirmSelect",
                             "FirmSelectAll",
                             "PeriodSelect",
                             "Product",
                             "PriceList",
                             "Reports",
                             "Exit",
                             "Connect",
                             "Panels",
                             "Help",
                             "chart",
                             "EditChart",
                             "3d",
                             "BACK",
                             "FORW",
                             "KIVDBGRIDDOWN",
                             "KIVDBGRIDUP",
                             "OK",
                             "Abort",
                             "BBOK",
                             "BBCANCEL",
                             "BBHELP",
                             "BBYES",
                             "BBNO",
                             "BBCLOSE",
                             "BBABORT",
                             "BBRETRY",
                             "BBIGNORE",
                             "BBALL"})
        EXPECT_FALSE(controls::glyphByName(QString::fromLatin1(name)).isNull()) << name;
    // The cast to void discards the result on purpose, since only the exception matters here.
    EXPECT_THROW((void)controls::glyphByName(QStringLiteral("NoSuchGlyph")), controls::GlyphNotFound);

    // The button lives on the stack with the form as parent. It is destroyed before the form and
    // leaves the form's child list then, so it is not deleted twice.
    TobSpeedButton b(form.get());
    b.GlyphParams().SetBmpName(QStringLiteral("Save"));
    const QImage save = b.glyph().toImage();
    b.GlyphParams().SetBmpName(QStringLiteral("   "));
    EXPECT_EQ(b.glyph().toImage(), save) << "a blank name keeps the glyph";
    // Lower case names the same picture, so the image kept in save stays valid for the fallback
    // checks below.
    b.GlyphParams().SetBmpName(QStringLiteral("save"));

    auto list = std::make_unique<controls::TImageList>();
    QPixmap red(16, 16);
    red.fill(Qt::red);
    list->Add(red);
    // A list takes precedence over the name. No image number has been set yet, and the single
    // picture at index 0 is used.
    b.GlyphParams().SetImageList(list.get());
    EXPECT_EQ(b.glyph().toImage(), red.toImage());
    b.GlyphParams().SetImageNum(5);
    EXPECT_EQ(b.glyph().toImage(), save) << "a bad index falls back to the name";
    // Makes the index valid again, so that the fallback after the reset can only come from the
    // missing list.
    b.GlyphParams().SetImageNum(0);
    // The button does not own the list and has to notice its end: ImageList() turns null instead
    // of dangling, and the glyph is taken from the name again.
    list.reset();
    EXPECT_EQ(b.GlyphParams().ImageList(), nullptr);
    EXPECT_EQ(b.glyph().toImage(), save) << "a freed list falls back to the name";
}

TEST_F(ButtonsTest, NavigatorLaysOutItsChosenButtons)
{
    TobDBNavigator nav(form.get());
    // A new navigator has room for twelve buttons of 24 pixels, 288 in all.
    EXPECT_EQ(nav.width(), 12 * 24);
    // Four buttons of 24 pixels make 96. The others are not destroyed but get width 0, so button()
    // still returns them.
    nav.SetButtons({TobNavigateBtn::btFirst, TobNavigateBtn::btPrior, TobNavigateBtn::btNext, TobNavigateBtn::btLast});
    EXPECT_EQ(nav.width(), 96);
    EXPECT_EQ(nav.button(TobNavigateBtn::btDelete)->width(), 0);
    // Widths below 20 are raised to 20, so the four buttons take 80 pixels and not 40.
    nav.SetBtnWidth(10);
    EXPECT_EQ(nav.BtnWidth(), 20);
    EXPECT_EQ(nav.width(), 80);
    EXPECT_EQ(nav.button(TobNavigateBtn::btNext)->toolTip(), QStringLiteral("Следующая строка"));
}

TEST_F(ButtonsTest, NavigatorDeleteAsksOnlyWhenToldAndOutsideDoDBActionOnlyRaisesDeleteClick)
{
    ui::ScriptedAnswerer answers;
    TobDBNavigator nav(form.get());
    nav.SetDataSource(source.get());
    query->Open();
    TobSpeedButton *del = nav.button(TobNavigateBtn::btDelete);
    ASSERT_TRUE(del->isEnabled());
    TobSpeedButton *sender = nullptr;
    // Keeps the button passed to the handler, which shows both that the event was raised and which
    // button raised it.
    nav.DeleteClick = [&](TobSpeedButton *b) { sender = b; };

    nav.SetConfirmDelete(true);
    answers.answer(ui::Button::No);
    del->click();
    EXPECT_EQ(answers.messageTexts(), QStringList{QStringLiteral("Удалить запись?")});
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(sender, del);

    // Leaving a button out of DoDBAction hands the work to the handler: the click asks nothing and
    // deletes nothing, but DeleteClick is still raised.
    nav.SetDoDBAction(TobNavigateButtonSet::all().without(TobNavigateBtn::btDelete));
    // Cleared because the first click already stored del; otherwise the next check would pass
    // without a second event.
    sender = nullptr;
    del->click();
    EXPECT_EQ(answers.messages().size(), 1u) << "no action, no question";
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(sender, del);

    // With the action back and the confirmation off, the same button deletes at once and two rows
    // remain.
    nav.SetDoDBAction(TobNavigateButtonSet::all());
    nav.SetConfirmDelete(false);
    del->click();
    EXPECT_EQ(rows(), 2);
}

TEST(RadioGroupTest, ResetClearsTheChoiceAndRaisesOnClickEvenWithoutOne)
{
    controls::TobRadioGroup group;
    group.SetItems({QStringLiteral("Дебет"), QStringLiteral("Кредит")});
    int clicks = 0;
    group.OnClick = [&] { ++clicks; };
    EXPECT_EQ(group.ResetButton()->toolTip(), QStringLiteral("Сбросить выбор"));
    EXPECT_EQ(group.ResetButton()->size(), QSize(8, 8));
    // Choosing an item from code raises no OnClick, which is why the count is exactly 1 after the
    // reset that follows.
    group.SetItemIndex(1);
    group.ResetButton()->click();
    EXPECT_EQ(group.ItemIndex(), -1);
    EXPECT_EQ(clicks, 1);
    // Nothing is chosen any more, yet the event is raised again, so a handler must cope with
    // ItemIndex -1 and with repeated resets.
    group.ResetButton()->click();
    EXPECT_EQ(clicks, 2);
}

} // namespace
