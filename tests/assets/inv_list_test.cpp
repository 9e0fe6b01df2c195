/*
 * Drives the inventory card register's window against the demo database and checks what the user
 * would see and what the tables then hold. A test opens the register either modeless through its
 * entry point or in select mode for a document, fires the form's own actions and click handlers,
 * and reads the result back from the list query, the view's filter values, MoveList or EquipRef.
 * Questions the form asks are answered through the fixture's answerer, and a group card is
 * replaced by a stub view. The expected keys and counts belong to the demo data, so a change to
 * those cards changes the numbers here.
 */
#include "assets/inv_list.h"
#include "assets/inv_list_form.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_draw_conditions.h"
#include "controls/kiv_query.h"
#include "platform/data/field.h"
#include "platform/data/param.h"
#include "platform/ui/view_notify.h"
#include "tests/assets/assets_fixture.h"
#include "tests/support/demo_session.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using assetstest::AssetsTest;

// A group card standing in for the group card window: its choice is
// answered by the test.
class TestGroupCard : public views::TView
{
public:
    using TView::TView;
    [[nodiscard]] QString ViewName() const override { return QStringLiteral("Тестовая групповая карточка"); }

protected:
    // A plain form is enough, since the tests set the view's values and the modal result
    // themselves. groupCardForm() therefore has to recognise the window by its view's type and not
    // by the form's.
    std::unique_ptr<views::TViewForm> FormClass() override { return std::make_unique<views::TViewForm>(); }
};

// Opens registers, finds their windows among the open forms and reads their rows. The helpers look
// for a visible form, so a test should have one register on screen at a time.
class InvListTest : public AssetsTest
{
protected:
    void SetUp() override
    {
        AssetsTest::SetUp();
        // Registered after the base set-up, so that a row of a group card opens the stub. The
        // arguments are ignored here; the double click test registers its own maker to record
        // them.
        views::TEntryPoints::instance().RegisterView(QStringLiteral("TInvGrCardOS.Create"), [](const QVariantList &) {
            views::ViewPtr<views::TView> view = views::TView::make<TestGroupCard>(QStringLiteral("ID=0"));
            return view;
        });
    }

    // The register of the kind shown modeless.
    assets::TInvListForm &open(int kind)
    {
        // The first argument is the firm. Given as 0 it still ends up as 1010 in the list's
        // cdClientSelf, as the first test checks.
        views::TView::Show(views::TEntryPoints::instance().MakeView(QStringLiteral("TInvList"), {0, kind}));
        // Gives the first visible register and not necessarily the newest. A test that opens
        // several deletes each one before opening the next.
        return *registerForm();
    }
    static assets::TInvListForm *registerForm()
    {
        // A hidden register is passed over; with none visible the result is null.
        for (views::TViewForm *form : viewstest::openForms())
            if (auto *list = dynamic_cast<assets::TInvListForm *>(form); list && list->isVisible())
                return list;
        return nullptr;
    }
    static views::TViewForm *groupCardForm()
    {
        for (views::TViewForm *form : viewstest::openForms())
            if (form->isVisible() && dynamic_cast<TestGroupCard *>(form->View()))
                return form;
        return nullptr;
    }
    // Reads the keys in the order of the list, so a comparison with a vector checks the order too.
    // It moves the query's current row and leaves it on the first one: locate a card after this
    // call, not before.
    std::vector<int> listed(assets::TInvListForm &form)
    {
        std::vector<int> result;
        form.ListQ->First();
        for (; !form.ListQ->Eof(); form.ListQ->Next())
            result.push_back(form.ListQ->FieldByName(QStringLiteral("CDMAIN"))->AsInteger());
        form.ListQ->First();
        return result;
    }
    // Counts the document's lines straight from the table. The load tests compare the counts
    // before and after.
    int lines(int cdDocum)
    {
        return count(QStringLiteral("select 1 from MoveList where cdDocum = :D"), {{QStringLiteral("D"), cdDocum}});
    }
    // A register in select mode for the document, `answer` run on it once
    // it is shown; the choice's result.
    bool select(int cdDocum, std::function<void(assets::TInvListForm &)> answer,
                views::ViewPtr<assets::TInvList> *kept = nullptr)
    {
        views::ViewPtr<assets::TInvList> view = views::TView::make<assets::TInvList>(QStringLiteral("ID=0"), 0);
        // Posted before Select, which does not return until the choice is over: the timer fires
        // inside its event loop, when the register is already on screen. Placed after Select, the
        // answer would never reach the open window.
        QTimer::singleShot(0, [answer = std::move(answer)] {
            assets::TInvListForm *form = registerForm();
            if (!form) {
                ADD_FAILURE() << "no register shown";
                return;
            }
            answer(*form);
            // An answer that leaves the register open would keep Select waiting, so it is closed
            // here with 2, the result the form itself gives when nothing is chosen. A result the
            // answer has already set is left alone.
            if (form->ModalResult() == 0 && form->isVisible())
                form->setModalResult(2);
        });
        const bool result = view->Select(cdDocum);
        // Hands the view to a caller that wants to look at it after the choice; otherwise it is
        // released on return.
        if (kept)
            *kept = std::move(view);
        return result;
    }
    static constexpr int kRestDocum = 8508; // a demo "Начисление остатков"
};

TEST_F(InvListTest, OpensOnTheFirmsCardsInOperationWithTheSevenValues)
{
    assets::TInvListForm &form = open(0);
    // pLiq 2 keeps the cards without a liquidation date. With pGroup 0 a card is listed if it
    // belongs to no group or is the group card itself, which is why 6530 is expected below and its
    // member 6531 is not.
    const std::pair<const char *, int> params[] = {
        {"cdClientSelf", 1010}, {"cdSignInv", 0}, {"cdSignInvGr", 100}, {"pLiq", 2},
        {"pEcon", 0},           {"pConserv", 0},  {"pGroup", 0}};
    for (const auto &[name, expected] : params)
        EXPECT_EQ(form.ListQ->ParamByName(QLatin1String(name)).AsInteger(), expected) << name;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Список: Инвентарные карточки  ОС (ООО «Ромашка»)"));
    const std::vector<int> cards = listed(form);
    // The filter test gets 16 with the liquidated card 6513 let in, so 15 is that list without it.
    EXPECT_EQ(cards.size(), 15U);
    EXPECT_EQ(std::count(cards.begin(), cards.end(), 6513), 0) << "liquidated";
    EXPECT_EQ(std::count(cards.begin(), cards.end(), 6531), 0) << "a group member without Раскрыть Группы";
    EXPECT_EQ(std::count(cards.begin(), cards.end(), 6530), 1) << "the group card";
    EXPECT_EQ(std::count(cards.begin(), cards.end(), 6516), 0) << "the other firm's";
    EXPECT_EQ(form.CountPanel->text(), QStringLiteral("Позиций в списке: 15"));
    EXPECT_EQ(form.FirmPanel->text(), QStringLiteral("ООО «Ромашка»"));
}

TEST_F(InvListTest, TheBalanceCostIsShownInGroupsOfThousands)
{
    assets::TInvListForm &form = open(0);
    ASSERT_TRUE(form.ListQ->Locate(QStringLiteral("CDMAIN"), 6501)) << "the administrative building";
    const int index = form.ListGr->IndexOfField(QStringLiteral("COSTBALANS"), true);
    // The index is cast to size_t below, where a negative one would turn into a huge position, so
    // the test stops here if the column is not found.
    ASSERT_GE(index, 0);
    const data::Field *cost = form.ListQ->FieldByName(QStringLiteral("COSTBALANS"));
    // Asks the grid for the text it would paint, so the column's format is checked and not just
    // the stored number.
    QString text = form.ListGr->cellText(&form.ListGr->Columns()[size_t(index)], cost, cost->Value());
    // The thousands separator may be a no-break space (U+00A0) or a narrow one (U+202F). Both
    // become a plain blank, so the comparison holds with either.
    text.replace(QChar(0x00A0), QLatin1Char(' ')).replace(QChar(0x202F), QLatin1Char(' '));
    EXPECT_EQ(text, QStringLiteral("4 800 000,00"));
}

// The steps build on each other: each trigger acts on the filters left by the ones before it, so
// they cannot be reordered without new expected lists.
TEST_F(InvListTest, FilterItemsChangeTheList)
{
    assets::TInvListForm &form = open(0);
    assets::TInvList &view = *form.InvList();
    form.LiquidMI->trigger();
    EXPECT_EQ(view.pLiq(), 1);
    EXPECT_EQ(listed(form), (std::vector<int>{6513}));
    form.AllMI->trigger();
    EXPECT_EQ(view.pLiq(), 0);
    EXPECT_FALSE(form.LiquidMI->isChecked());
    // The checked "Все" clicked again unchecks and leaves the filter.
    form.AllMI->trigger();
    EXPECT_FALSE(form.AllMI->isChecked());
    EXPECT_EQ(view.pLiq(), 0);
    // The 15 cards of the opening list and the liquidated 6513.
    EXPECT_EQ(listed(form).size(), 16U);
    form.GroupMI->trigger();
    EXPECT_EQ(view.pGroup(), 1);
    // 16 cards and the three members that were folded into their group card make 19.
    EXPECT_EQ(listed(form).size(), 19U) << "with the group's three members";
    form.ConservMI->trigger();
    EXPECT_EQ(listed(form), (std::vector<int>{6512}));
    // Triggered a second time, the item switches its filter off again, so the list taken next
    // holds the 19 cards and not just 6512.
    form.ConservMI->trigger();
    const std::vector<int> all = listed(form);
    form.EconMI->trigger();
    EXPECT_EQ(view.pEcon(), 1);
    std::vector<int> without;
    // The expected list is worked out from EquipRef card by card, in the order of the unfiltered
    // list. The filter must thus drop the right cards and keep the order of the rest.
    for (int cdMain : all)
        if (value(QStringLiteral("select cdEconomy from EquipRef where cdMain = :M"), {{QStringLiteral("M"), cdMain}})
                .toInt()
            == 0)
            without.push_back(cdMain);
    // If no card had an operation, a filter that did nothing would pass the comparison below.
    ASSERT_LT(without.size(), all.size()) << "the demo's depreciation template is set on cards";
    EXPECT_EQ(listed(form), without);
}

// Items are looked up by object name, so the names listed in the cases must match those set on the
// form's actions.
TEST_F(InvListTest, EachKindHidesItsItems)
{
    struct Case
    {
        int kind;
        std::vector<const char *> hidden;
        std::vector<const char *> shown;
        const char *amortCaption;
    };
    const Case cases[] = {
        {0, {}, {"ConservMI", "GroupMI", "CarsMI", "CorrectTaxMI", "PrintBookMI"}, "Амортизация"},
        {1,
         {"ConservMI", "GroupMI", "CarsMI", "CorrectTaxMI", "ResetPostsMI", "CalcWearNUMI", "PrintByClassMI",
          "PrintByGroupMI", "PrintInventMI", "PrintBookMI"},
         {"EconMI", "PrintAvailMI", "PrintYearAmortMI"},
         "Амортизация"},
        {2,
         {"ConservMI", "EconMI", "CarsMI", "CorrectTaxMI", "PrintAvailMI", "PrintByClassMI", "PrintByGroupMI",
          "PrintInventMI", "PrintYearAmortMI"},
         {"GroupMI", "PrintAvailA4MI", "PrintBookMI"},
         "Обработка"},
    };
    for (const Case &c : cases) {
        assets::TInvListForm &form = open(c.kind);
        for (const char *name : c.hidden) {
            auto *item = form.findChild<QAction *>(QLatin1String(name));
            // findChild gives null for an unknown name; stopping here keeps a renamed item from
            // being dereferenced on the next line.
            ASSERT_NE(item, nullptr) << name;
            EXPECT_FALSE(item->isVisible()) << c.kind << " " << name;
        }
        for (const char *name : c.shown)
            EXPECT_TRUE(form.findChild<QAction *>(QLatin1String(name))->isVisible()) << c.kind << " " << name;
        EXPECT_EQ(form.AmortMI->title(), QString::fromUtf8(c.amortCaption)) << c.kind;
        // Demands a disabled item for kinds 1 and 2 only. For kind 0 the condition is false
        // whatever the item's state.
        EXPECT_FALSE(form.ConservMI->isEnabled() && c.kind != 0) << c.kind;
        // Both pieces carry a blank, so the caption has two between the words, as the window title
        // does: "карточек" and " ОС" are joined as "карточек  ОС".
        EXPECT_TRUE(form.HelpMI->text().endsWith(QStringLiteral("Реестр инвентарных карточек ")
                                                 + (c.kind == 0   ? QStringLiteral(" ОС")
                                                    : c.kind == 1 ? QStringLiteral(" НА")
                                                                  : QStringLiteral(" МЦ"))));
        // The next open() returns the first visible register, which would be this one if it
        // stayed.
        delete &form;
    }
}

TEST_F(InvListTest, GroupCardsAndTheirMembersAreDrawnInNavy)
{
    assets::TInvListForm &form = open(0);
    // The member 6531 is listed only with the groups unfolded, and its row is needed below.
    form.GroupMI->trigger();
    const std::vector<int> cards = listed(form);
    // The draw conditions are asked by row number, so a card's place in the list serves as its
    // row. A card that is not listed would give the number just past the last row.
    const auto rowOf = [&](int key) {
        return static_cast<int>(std::find(cards.begin(), cards.end(), key) - cards.begin());
    };
    struct Case
    {
        int cdMain;
        bool matches;
        bool bold;
    };
    // The group card is navy and bold, its member navy only, and 6504, which is neither, meets no
    // condition.
    for (const Case c : {Case{6530, true, true}, Case{6531, true, false}, Case{6504, false, false}}) {
        // Starts from a default font and black on white, so a navy text or a bold font afterwards
        // can only come from the conditions.
        QFont font;
        QColor text = Qt::black;
        QColor background = Qt::white;
        const bool matched = form.ListGr->DrawConditions().ApplyTo(font, text, background, rowOf(c.cdMain),
                                                                   QStringLiteral("Наименование"));
        EXPECT_EQ(matched, c.matches) << c.cdMain;
        // With no condition met there is no colour or font to compare.
        if (!c.matches)
            continue;
        EXPECT_EQ(text, QColor(0, 0, 0x80)) << c.cdMain;
        EXPECT_EQ(font.bold(), c.bold) << c.cdMain;
    }
}

TEST_F(InvListTest, AGroupCardChosenGivesItsMembersValuesAndCancelledKeepsTheRegisterOpen)
{
    bool stillOpen = false;
    // Both answers are given within one choice, as the point is that the same register outlives
    // the first of them.
    const bool chosen = select(0, [&](assets::TInvListForm &form) {
        ASSERT_TRUE(form.ListQ->Locate(QStringLiteral("CDMAIN"), 6530));
        // Cancelled in the group card: the register stays, nothing chosen.
        QTimer::singleShot(0, [] {
            // Set before the click for the same reason as in select(): the click does not return
            // until the group card is closed, so its answer must already be waiting.
            if (views::TViewForm *group = groupCardForm())
                group->setModalResult(2);
        });
        form.SelectMIClick();
        // Noted between the two clicks, as the second one closes the register.
        stillOpen = form.isVisible() && form.ModalResult() == 0;
        // Chosen in the group card: its member's values, the register closes.
        QTimer::singleShot(0, [] {
            views::TViewForm *group = groupCardForm();
            ASSERT_NE(group, nullptr);
            // The values go in before the modal result, which ends the group card's loop and lets
            // the register read them.
            group->View()->Values().SetValue(QStringLiteral("cdMain"), rtl::Variant(6532));
            group->View()->Values().SetValue(QStringLiteral("Obozn"), rtl::Variant(QStringLiteral("Станок токарный")));
            group->setModalResult(1);
        });
        form.SelectMIClick();
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(chosen);
}

TEST_F(InvListTest, LoadAskedYesLoadsAllNoLoadsNothingCancelStays)
{
    // The demo document's own lines go, so that every listed card is new to it.
    exec(QStringLiteral("delete from MoveList where cdDocum = :D"), {{QStringLiteral("D"), kRestDocum}});
    const int before = lines(kRestDocum);
    views::ViewPtr<assets::TInvList> view;
    int listedCards = 0;
    // Cancel: stays open; No: closes without loading.
    EXPECT_FALSE(select(kRestDocum, [&](assets::TInvListForm &form) {
        // The answer is prepared first, because the click asks the question and needs the reply
        // before it returns.
        answerer.answer(ui::Button::Cancel);
        form.SelectMIClick();
        EXPECT_EQ(form.ModalResult(), 0);
        answerer.answer(ui::Button::No);
        form.SelectMIClick();
        EXPECT_EQ(form.ModalResult(), 2);
    }));
    EXPECT_EQ(lines(kRestDocum), before);
    EXPECT_EQ(answerer.messages().back().text, QStringLiteral("Загрузить ВСЕ выбранные ОС в документ?"));

    EXPECT_TRUE(select(kRestDocum, [&](assets::TInvListForm &form) {
        // Counted while the register is open; the number is compared after it has closed.
        listedCards = form.ListQ->RecordCount();
        answerer.answer(ui::Button::Yes);
        form.SelectMIClick();
    }));
    // The document was emptied above, so each listed card adds exactly one line.
    EXPECT_EQ(lines(kRestDocum), before + listedCards);
    // Loaded again, the cards there already are skipped.
    EXPECT_TRUE(select(kRestDocum, [&](assets::TInvListForm &form) {
        answerer.answer(ui::Button::Yes);
        form.SelectMIClick();
    }));
    // The second load succeeds as a choice, yet the count is the one from the first.
    EXPECT_EQ(lines(kRestDocum), before + listedCards);
}

TEST_F(InvListTest, AFailingCardLoadsNothing)
{
    support::runAsOwner(databasePath(), QStringLiteral("create exception E_TEST_LOAD 'карточка не загружается'"));
    // Raises for card 6509 alone, so other cards can be inserted before the failure. An unchanged
    // count then shows that those lines were undone too, not merely that one card was refused.
    support::runAsOwner(databasePath(),
                        QStringLiteral("create trigger TEST_LOAD_FAIL for MoveList active before insert position 1 "
                                       "as begin if (new.cdMain = 6509) then exception E_TEST_LOAD; end"));
    // Firebird checks the right to use an exception against the trigger that raises it, so without
    // the grant a different error would come up and the text below would not match.
    support::runAsOwner(databasePath(),
                        QStringLiteral("grant usage on exception E_TEST_LOAD to trigger TEST_LOAD_FAIL"));
    const int before = lines(kRestDocum);
    QString error;
    select(kRestDocum, [&](assets::TInvListForm &form) {
        answerer.answer(ui::Button::Yes);
        // Caught inside the answer, which runs from a timer: Qt does not support exceptions
        // passing through its event loop. select() then closes the register if the failure left it
        // open.
        try {
            form.SelectMIClick();
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
    });
    EXPECT_TRUE(error.contains(QStringLiteral("карточка не загружается"))) << error.toStdString();
    EXPECT_EQ(lines(kRestDocum), before);
}

TEST_F(InvListTest, GridEditsFollowTheSetting)
{
    // Field names are compared without regard to case. An unknown field gives a default
    // description, so a misspelt name does not fail by itself.
    const auto column = [](assets::TInvListForm &form, const char *field) {
        for (const controls::TKivColumnDesc &c : form.ListGr->layoutDesc().Columns)
            if (c.FieldName.compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
                return c;
        return controls::TKivColumnDesc{};
    };
    // Reads the table and not the list's query, which could show an edit that was never saved.
    const auto life = [this] {
        return value(QStringLiteral("select UsefullTimeInMonths from EquipRef where cdMain = 6504")).toInt();
    };
    {
        // Off: read-only, and a post that still comes is dropped.
        assets::TInvListForm &form = open(0);
        EXPECT_FALSE(form.EditsApplied());
        EXPECT_TRUE(column(form, "USEFULLTIMEINMONTHS").ReadOnly);
        ASSERT_TRUE(form.ListQ->Locate(QStringLiteral("CDMAIN"), 6504));
        form.ListQ->Edit();
        form.ListQ->FieldByName(QStringLiteral("USEFULLTIMEINMONTHS"))->setValue(77);
        form.ListQ->Post();
        EXPECT_EQ(life(), 72);
        EXPECT_EQ(form.ListQ->FieldByName(QStringLiteral("CDMAIN"))->AsInteger(), 6504);
        // The dropped 77 must not linger in the grid either: the row is back to the stored 72.
        EXPECT_EQ(form.ListQ->FieldByName(QStringLiteral("USEFULLTIMEINMONTHS"))->AsInteger(), 72);
        // Deleted so that the next open() finds the form created under the new setting.
        delete &form;
    }
    // The database refuses one value (below); the trigger stands before the
    // list opens, as the list keeps its update statement prepared.
    support::runAsOwner(databasePath(), QStringLiteral("create exception E_TEST_EDIT 'срок не принят'"));
    support::runAsOwner(databasePath(),
                        QStringLiteral("create trigger TEST_EDIT_FAIL for EquipRef active before update position 1 "
                                       "as begin if (new.UsefullTimeInMonths = 999) then exception E_TEST_EDIT; end"));
    support::runAsOwner(databasePath(),
                        QStringLiteral("grant usage on exception E_TEST_EDIT to trigger TEST_EDIT_FAIL"));
    // Set before the register opens; the form created next is the one expected to apply edits.
    setOption(1010, QStringLiteral("General"), QStringLiteral("InvLstOSExclusiv"), QStringLiteral("1"));
    assets::TInvListForm &form = open(0);
    EXPECT_TRUE(form.EditsApplied());
    EXPECT_FALSE(column(form, "USEFULLTIMEINMONTHS").ReadOnly);
    // The setting does not open all columns: this one stays read-only while the useful life can be
    // edited.
    EXPECT_TRUE(column(form, "OBOZN").ReadOnly);
    ASSERT_TRUE(form.ListQ->Locate(QStringLiteral("CDMAIN"), 6504));
    form.ListQ->Edit();
    form.ListQ->FieldByName(QStringLiteral("USEFULLTIMEINMONTHS"))->setValue(77);
    form.ListQ->Post();
    EXPECT_EQ(life(), 77);
    EXPECT_EQ(form.ListQ->FieldByName(QStringLiteral("CDMAIN"))->AsInteger(), 6504);

    // A post the database refuses shows its text and keeps nothing.
    ASSERT_TRUE(form.ListQ->Locate(QStringLiteral("CDMAIN"), 6504));
    form.ListQ->Edit();
    form.ListQ->FieldByName(QStringLiteral("USEFULLTIMEINMONTHS"))->setValue(999);
    try {
        form.ListQ->Post();
        ADD_FAILURE() << "a refused edit passed";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("срок не принят"))) << e.what();
    }
    EXPECT_EQ(life(), 77);
    // After the refusal the row has no pending change and shows the last saved 77, not the 999
    // that was typed.
    EXPECT_FALSE(form.ListQ->HasChanges());
    EXPECT_EQ(form.ListQ->FieldByName(QStringLiteral("USEFULLTIMEINMONTHS"))->AsInteger(), 77);
}

TEST_F(InvListTest, SavedCardNotificationAndCopyStandOnTheCard)
{
    assets::TInvListForm &form = open(0);
    // The copy is made by the procedure directly, after the list was opened, so the notification
    // has to bring the new card into the list as well as stand on it.
    const int copied = value(QStringLiteral("select cdMainTo from CopyInvCard (6504, 0)")).toInt();
    ASSERT_NE(copied, 0);
    // Moves to the first row, so that standing on the copy afterwards is the notification's doing.
    form.ListQ->First();
    form.WMViewNotify(ui::ViewNotifyEvent(ui::WM_VIEWNOTIFY, 15, copied));
    EXPECT_EQ(form.ListQ->FieldByName(QStringLiteral("CDMAIN"))->AsInteger(), copied);

    ASSERT_TRUE(form.ListQ->Locate(QStringLiteral("CDMAIN"), 6507));
    const int rows = form.ListQ->RecordCount();
    form.CopySBtnClick();
    // The button leaves the list on the new card, so the current row gives its key. A key other
    // than 6507, one more row and the same name together show a real copy.
    const int copy = form.ListQ->FieldByName(QStringLiteral("CDMAIN"))->AsInteger();
    EXPECT_NE(copy, 6507);
    EXPECT_EQ(form.ListQ->RecordCount(), rows + 1);
    EXPECT_EQ(form.ListQ->FieldByName(QStringLiteral("OBOZN"))->AsString(), QStringLiteral("Холодильная витрина"));
    EXPECT_EQ(
        value(QStringLiteral("select count(*) from EquipCostList where cdMain = :K"), {{QStringLiteral("K"), copy}})
            .toInt(),
        0)
        << "a copy starts without history";
}

TEST_F(InvListTest, AForbiddenFirmIsRefused)
{
    // The chooser offers firm 1011 on both clicks, so the user's rights are the only difference
    // between the refusal and the change.
    views::SetFirmChooser([](int, QWidget *) -> std::optional<views::ChosenFirm> {
        return views::ChosenFirm{1011, 3, QStringLiteral("ООО «Василёк»"), QVariant(), 1004};
    });
    assets::TInvListForm &form = open(0);
    // The cashier works for ООО «Ромашка» only.
    support::openAsUser(shell::DrugDataModule->MainBase(), databasePath(), QStringLiteral("ZIR_SKLAD"),
                        QStringLiteral("кассир"));
    // Connecting as another user is followed by setting the user's key and group by hand, so that
    // the globals agree with the connection.
    shell::cdClientUserGlb = 1104;
    shell::cdClientUserGroupGlb = 102;
    form.FirmSBtnClick();
    // A refusal must leave the firm alone both in the view and in the shared StoreVars; the
    // accepted change further down must move both.
    EXPECT_EQ(form.InvList()->cdClientSelf(), 1010);
    EXPECT_EQ(shell::StoreVars->cdClientSelf(), 1010);
    EXPECT_EQ(answerer.messages().back().text, QStringLiteral("Нет прав на фирму «ООО «Василёк»»"));

    // The administrator comes second: the refused click has to start from 1010 for the unchanged
    // firm to mean anything.
    support::openAsUser(shell::DrugDataModule->MainBase(), databasePath(), QStringLiteral("ZIR_ADMIN"),
                        QStringLiteral("администратор"));
    shell::cdClientUserGlb = kAdminKey;
    shell::cdClientUserGroupGlb = 73958;
    form.FirmSBtnClick();
    EXPECT_EQ(form.InvList()->cdClientSelf(), 1011);
    EXPECT_EQ(shell::StoreVars->cdClientSelf(), 1011);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Список: Инвентарные карточки  ОС (ООО «Василёк»)"));
}

TEST_F(InvListTest, SelectModeKeepsCommandsDisabledAfterAReopen)
{
    select(0, [&](assets::TInvListForm &form) {
        for (QAbstractButton *b : {form.EditSBtn, form.NewSBtn, form.DelSBtn, form.CopySBtn, form.FirmSBtn})
            EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        EXPECT_FALSE(form.CarsMI->isEnabled());
        // Reopening the query must not bring the commands back, so the edit buttons are checked a
        // second time.
        form.ReopenAt();
        for (QAbstractButton *b : {form.EditSBtn, form.NewSBtn, form.DelSBtn, form.CopySBtn})
            EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    });
}

// A row's card opens on a double click and on Enter, as from the card
// button: a single card with the register's kind, a group card as such.
TEST_F(InvListTest, DoubleClickAndEnterOpenTheRowsCard)
{
    QList<QVariantList> opened;
    // Takes over the group card's entry from the fixture too. Each opening is recorded as the
    // entry's name followed by its arguments, so one comparison checks which card was opened and
    // with what.
    for (const char *entry : {"TInvCard.Create", "TInvGrCardOS.Create"})
        views::TEntryPoints::instance().RegisterView(QLatin1String(entry), [&opened, entry](const QVariantList &args) {
            opened << (QVariantList{QLatin1String(entry)} + args);
            views::ViewPtr<views::TView> view = views::TView::make<TestGroupCard>(QStringLiteral("ID=0"));
            return view;
        });
    assets::TInvListForm &form = open(0);
    form.show();
    // Keys sent to a window go to its focused widget, so the window is made active and the grid
    // focused before Enter is pressed.
    QApplication::setActiveWindow(&form);
    form.ListGr->setFocus();
    ASSERT_TRUE(form.ListQ->Locate(QStringLiteral("CDMAIN"), 6504));
    // The single card gets the row's key and the register's kind, here 0.
    const QVariantList card{QStringLiteral("TInvCard.Create"), 6504, 0};

    // Sent to the window and not to the grid, so the key takes the route of a real key press,
    // shortcuts included.
    QTest::keyClick(form.windowHandle(), Qt::Key_Return);
    viewstest::processEvents();
    EXPECT_EQ(opened, QList<QVariantList>{card}) << "Enter";
    EXPECT_FALSE(form.ListQ->isEditing());

    opened.clear();
    // The rectangle is in viewport coordinates, so the double click below goes to the viewport and
    // not to the grid itself.
    const QRect cell = form.ListGr->visualRect(form.ListGr->currentIndex());
    ASSERT_TRUE(cell.isValid());
    QTest::mouseDClick(form.ListGr->viewport(), Qt::LeftButton, {}, cell.center());
    viewstest::processEvents();
    EXPECT_EQ(opened, QList<QVariantList>{card}) << "double click";
    EXPECT_FALSE(form.ListQ->isEditing()) << "a double click opens the card, it does not edit the row";

    // A group card's row opens the group card.
    opened.clear();
    ASSERT_TRUE(form.ListQ->Locate(QStringLiteral("CDMAIN"), 6530));
    // Key_Enter is the keypad's key, while Key_Return above is the main one; both have to open a
    // card.
    QTest::keyClick(form.windowHandle(), Qt::Key_Enter);
    viewstest::processEvents();
    // A group card is opened with its key and false, without the register's kind.
    EXPECT_EQ(opened, (QList<QVariantList>{{QStringLiteral("TInvGrCardOS.Create"), 6530, false}}));
}

} // namespace
