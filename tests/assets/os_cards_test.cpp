// The asset document cards on the demo database: new documents' defaults,
// the save with the session's CALC_WEAR values, the header's operation onto
// the lines, appends from the register per type, the effects on the cards
// after save and delete, and the view-only cards of erpdesk.
#include "assets/inv_list.h"
#include "assets/inv_list_form.h"
#include "assets/os_cards.h"
#include "assets/os_out_card.h"
#include "controls/kiv_conditions.h"
#include "controls/kiv_query.h"
#include "controls/ob_db_navigator.h"
#include "platform/data/field.h"
#include "platform/report/prepared_report.h"
#include "platform/report/report.h"
#include "platform/report/window_data_sets.h"
#include "platform/rtl/date_time.h"
#include "platform/ui/guarded.h"
#include "reports/menu_generator.h"
#include "reports/report_functions.h"
#include "reports/report_run.h"
#include "shell/services/store_vars.h"
#include "tests/assets/os_cards_fixture.h"
#include "tests/support/error_box_hook.h"
#include "views/document_factory.h"
#include "views/document_list.h"

#include <QAbstractButton>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

#include <gtest/gtest.h>

namespace {

using assets::TOsCardFormNew;

// Some statements and expectations below spell 8506 and 8502 out, so a changed key has to be
// changed there too.
constexpr int kWriteOff = 8506; // СП-1, the loader 6513
constexpr int kMove = 8502;     // ПМ-1, the copier 6506
constexpr int kRest = 8508;     // НО-1 of ООО «Ромашка»

using assetstest::OsCardsTest;

TEST_F(OsCardsTest, NewDocumentsTakeTheJournalsDepartmentAndTheirTypesDefaults)
{
    views::ViewPtr<views::TDocumentList> journal = views::TView::make<views::TDocumentList>(QString(), 111);
    // The journal's firm is the value each new document should show as its own department.
    journal->SetFirm(1021);
    const struct
    {
        // One row per document type. A client of -1 stands for the journal's department, so type
        // 106 expects 1021 in both CDCLIENTSELF and CDCLIENT, while type 111 expects 3000.
        int type;
        const char *caption;
        int client; // -1: the department itself
    } cases[] = {
        {111, "Карточка: Списание  ОС", 3000},         {106, "Карточка: Перемещение  ОС", -1},
        {108, "Карточка: Изменение стоимости  ОС", 0}, {109, "Карточка: Консервация  ОС", 0},
        {110, "Карточка: Расконсервация  ОС", 0},      {113, "Карточка: Ввод остатков  ОС", 0},
    };
    for (const auto &c : cases) {
        // Key -1 asks for a new document; the other tests that create one use it too.
        TOsCardFormNew *form = open(c.type, -1, journal.get());
        ASSERT_TRUE(form) << c.type;
        EXPECT_EQ(form->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(H(form, "CDSIGNDOCUM").AsInteger(), c.type);
        EXPECT_EQ(H(form, "CDCLIENTSELF").AsInteger(), 1021) << c.type;
        EXPECT_EQ(H(form, "CDCLIENT").AsInteger(), c.client < 0 ? 1021 : c.client) << c.type;
        // Filling in the defaults must not count as a change of the header, or a new card would
        // start with the flag raised.
        EXPECT_EQ(form->CALC_WEAR_DOC, 0);
        closeAll();
    }
    // The document dates of IN_DOCDATEDEF; another rule leaves none.
    shell::StoreVars->SetStopDate(QStringLiteral("20.03.2024"));
    // Rules 0 and 1 both give today, rule 2 gives the stop date set just above, and rule 5 leaves
    // the date empty.
    const std::pair<const char *, QDate> dates[] = {
        {"0", QDate::currentDate()}, {"1", QDate::currentDate()}, {"2", QDate(2024, 3, 20)}, {"5", QDate()}};
    for (const auto &[rule, date] : dates) {
        // The option is written before the card opens, since the default date is taken while the
        // new document is being set up.
        setOption(1010, QStringLiteral("GENERAL"), QStringLiteral("IN_DOCDATEDEF"), QLatin1String(rule));
        TOsCardFormNew *form = open(111, -1);
        ASSERT_TRUE(form);
        const data::Field &d = H(form, "DOCDATE");
        // A null field is mapped to an invalid QDate, so that rule 5 can be compared in the same
        // way as the rest.
        EXPECT_EQ(d.IsNull() ? QDate() : rtl::dateOf(d.AsDateTime()), date) << rule;
        closeAll();
    }
    // A Mode outside 3-5 gives a kind without suffix.
    TOsCardFormNew *form = open(111, -1, nullptr, 7);
    // Mode 7 is passed explicitly here; open() otherwise uses 3.
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Карточка: Списание "));
    EXPECT_EQ(form->cdSignInv(), 4);
    closeAll();
    // Key 0 is no document.
    QString refused;
    // The refusal may arrive as an exception or as a message box, so both texts are gathered into
    // one string and searched together.
    try {
        EXPECT_EQ(open(111, 0), nullptr);
    } catch (const std::exception &e) {
        refused = QString::fromUtf8(e.what());
    }
    refused += answerer.messageTexts().join(QLatin1Char('|'));
    EXPECT_TRUE(refused.contains(QStringLiteral("Не задан код документа!"))) << refused.toStdString();
}

TEST_F(OsCardsTest, TheSaveTellsTheDatabaseWhatChangedAndResetsTheContextInEveryCase)
{
    // The table records what the session variables held at the moment a row was updated, which
    // cannot be seen after the save because they are reset by then.
    asOwner(QStringLiteral("create table TEST_CONTEXT (WHAT varchar(20), WEAR varchar(10), WEARDOC varchar(10))"));
    asOwner(QStringLiteral("grant all on TEST_CONTEXT to public"));
    asOwner(QStringLiteral("create exception E_TEST_SAVE 'строка не сохраняется'"));
    // Logs both variables for each updated line, then raises the exception if the comment is
    // 'fail'. That one value lets the test make a save fail on demand.
    asOwner(QStringLiteral("create trigger TEST_CONTEXT_LINE for MoveList active before update position 1 as begin "
                           "insert into TEST_CONTEXT values ('line', rdb$get_context('USER_SESSION', 'CALC_WEAR'), "
                           "rdb$get_context('USER_SESSION', 'CALC_WEAR_DOC')); "
                           "if (new.Comment = 'fail') then exception E_TEST_SAVE; end"));
    // The same record for the header's row, marked 'doc' so that it can be told from the lines.
    asOwner(QStringLiteral("create trigger TEST_CONTEXT_DOC for DocumRef active before update position 1 as begin "
                           "insert into TEST_CONTEXT values ('doc', rdb$get_context('USER_SESSION', 'CALC_WEAR'), "
                           "rdb$get_context('USER_SESSION', 'CALC_WEAR_DOC')); end"));
    // The triggers get rights of their own, because they fire during the card's save and not in
    // the owner's session.
    for (const char *grant : {"grant all on TEST_CONTEXT to trigger TEST_CONTEXT_LINE",
                              "grant all on TEST_CONTEXT to trigger TEST_CONTEXT_DOC",
                              "grant usage on exception E_TEST_SAVE to trigger TEST_CONTEXT_LINE"})
        asOwner(QLatin1String(grant));
    TOsCardFormNew *form = open(111, kWriteOff);
    ASSERT_TRUE(form);
    EXPECT_FALSE(form->SaveBtn->isEnabled());
    // Changing the value is enough: the flag and the Save button react while the line is still in
    // edit, before any post.
    form->ListQ->Edit();
    L(form, "SUMMABOOK").setAsFloat(1234);
    EXPECT_EQ(form->CALC_WEAR, 1);
    EXPECT_TRUE(form->SaveBtn->isEnabled());
    form->SaveBtn->click();
    // The trigger saw 1 during the update, while the checks below find both the field and the
    // session variable back at 0.
    EXPECT_EQ(value(QStringLiteral("select WEAR from TEST_CONTEXT where WHAT = 'line'")).toString(),
              QStringLiteral("1"));
    EXPECT_EQ(form->CALC_WEAR, 0);
    EXPECT_EQ(context("CALC_WEAR"), QStringLiteral("0"));
    EXPECT_FALSE(form->SaveBtn->isEnabled());
    // Makes sure that the amount itself was stored, not only that the flags went through their
    // cycle.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select SummaBook from MoveList where cdDocum = 8506")).toDouble(), 1234);

    // The date: CALC_WEAR_DOC for the header's update.
    asOwner(QStringLiteral("delete from TEST_CONTEXT"));
    // Two days back is a real change of the date; the header's flag rises to 1 without the header
    // being posted first.
    setHeader(form, "DOCDATE", rtl::toDate(QDate::currentDate().addDays(-2)));
    EXPECT_EQ(form->CALC_WEAR_DOC, 1);
    form->SaveBtn->click();
    EXPECT_EQ(value(QStringLiteral("select WEARDOC from TEST_CONTEXT where WHAT = 'doc'")).toString(),
              QStringLiteral("1"));
    EXPECT_EQ(context("CALC_WEAR_DOC"), QStringLiteral("0"));

    // A failing save keeps the changes, resets the context and, on Yes,
    // keeps the card open.
    form->ListQ->Edit();
    // This is the value the line trigger refuses.
    L(form, "COMMENT").setAsString(QStringLiteral("fail"));
    form->SaveBtn->click();
    // The reset has to happen on failure as well, otherwise the next update over this connection
    // would run with a stale 1.
    EXPECT_EQ(context("CALC_WEAR"), QStringLiteral("0"));
    EXPECT_EQ(form->CALC_WEAR, 0);
    EXPECT_TRUE(form->IsModified());
    EXPECT_TRUE(answerer.messageTexts().join(QLatin1Char('|')).contains(QStringLiteral("строка не сохраняется")));
    // On Yes CanClose tries the save again, the trigger refuses it again, and the card has to stay
    // open with the typed text intact.
    answerer.answer(ui::Button::Yes);
    EXPECT_FALSE(form->CanClose());
    EXPECT_EQ(L(form, "COMMENT").AsString(), QStringLiteral("fail"));
    // Cancel keeps it; No closes it.
    answerer.answer(ui::Button::Cancel);
    EXPECT_FALSE(form->CanClose());
    // No gives up the changes, so the card may close although nothing was stored.
    answerer.answer(ui::Button::No);
    EXPECT_TRUE(form->CanClose());
    closeAll();

    // An unchanged card closes unasked.
    const std::size_t asked = answerer.messages().size();
    form = open(111, kWriteOff);
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->CanClose());
    EXPECT_EQ(answerer.messages().size(), asked);
    closeAll();
}

TEST_F(OsCardsTest, TheHeadersOperationReachesEveryLineOnlyWhenItChanges)
{
    TOsCardFormNew *form = open(113, kRest);
    ASSERT_TRUE(form);
    ASSERT_EQ(form->ListQ->RecordCount(), 2);
    // Walks all lines to read their operation and then returns to the first, so that a following
    // Edit works on a known line.
    const auto operations = [&] {
        std::vector<int> result;
        for (form->ListQ->First(); !form->ListQ->Eof(); form->ListQ->Next())
            result.push_back(L(form, "CDECONOMY").AsInteger());
        form->ListQ->First();
        return result;
    };
    // Any operation with a positive key will do, since the lines start at 0 and only the
    // difference matters.
    const int economy = value(QStringLiteral("select first 1 cdEconomy from EconomyRef where cdEconomy > 0")).toInt();
    ASSERT_GT(economy, 0);
    // A line being edited keeps its own.
    form->ListQ->Edit();
    setHeader(form, "CDECONOMY", economy);
    EXPECT_EQ(operations(), (std::vector<int>{0, 0}));
    form->ListQ->Cancel();
    // The header already holds the new operation, so it is first set to 0; setting it again then
    // counts as a change and is passed on to both lines.
    setHeader(form, "CDECONOMY", 0);
    setHeader(form, "CDECONOMY", economy);
    EXPECT_EQ(operations(), (std::vector<int>{economy, economy}));
    // The same value again writes no line.
    form->ListQ->Edit();
    // The first line is set to 0 by hand as a marker: had the repeated header value been passed
    // on, the marker would be overwritten.
    L(form, "CDECONOMY").setAsInteger(0);
    form->ListQ->Post();
    setHeader(form, "CDECONOMY", economy);
    EXPECT_EQ(operations().front(), 0);
    closeAll();
}

TEST_F(OsCardsTest, AppendsFillTheLinesOfTheirType)
{
    // Rule 0 dates the new documents today, which the pledge check below relies on.
    setOption(1010, QStringLiteral("GENERAL"), QStringLiteral("IN_DOCDATEDEF"), QStringLiteral("0"));
    views::ViewPtr<views::TDocumentList> journal = views::TView::make<views::TDocumentList>(QString(), 111);
    journal->SetFirm(1010);
    // Write-off: cost, metal, wear; the same asset once.
    TOsCardFormNew *form = open(111, -1, journal.get());
    ASSERT_TRUE(form);
    appendChoosing(form, 6504);
    // The new line waits in insert for the user.
    ASSERT_EQ(form->ListQ->State(), data::DataSetState::Insert);
    // The helper leaves the line unposted, so each successful append in this test is followed by a
    // Post.
    form->ListQ->Post();
    ASSERT_EQ(form->ListQ->RecordCount(), 1);
    EXPECT_EQ(L(form, "CDMAIN").AsInteger(), 6504);
    EXPECT_DOUBLE_EQ(L(form, "HOWMANYVISIBLE").AsFloat(), 1);
    // The price is compared with the card's own balance cost read from the database, so the test
    // does not depend on the amount.
    EXPECT_DOUBLE_EQ(L(form, "PRICEVISIBLE").AsFloat(), card(6504, "CostBalans").toDouble());
    EXPECT_FALSE(L(form, "PRICESCFVISIBLE").IsNull());
    // The register still lets the asset be chosen; the line count staying at 1 shows that the
    // duplicate was turned away.
    appendChoosing(form, 6504);
    EXPECT_EQ(form->ListQ->RecordCount(), 1);
    // A pledge running on the date refuses the asset; one ending on it not.
    exec(QStringLiteral("insert into EquipZalog (cdEquipZalog, cdMain, DateStart, DateStop) "
                        "values (99001, 6505, '2000-01-01', null)"));
    appendChoosing(form, 6505);
    EXPECT_EQ(form->ListQ->RecordCount(), 1);
    // Compared as a whole message, so the asset's number and name after the blank line must match
    // as well.
    EXPECT_TRUE(answerer.messageTexts().contains(
        QStringLiteral("Оборудование в залоге. Списание невозможно!\r\n\r\nОС-0005  Сервер")))
        << answerer.messageTexts().join(QLatin1Char('|')).toStdString();
    // TODAY equals the document's date, which makes this the boundary case: a pledge that stops on
    // the date itself no longer blocks.
    exec(QStringLiteral("update EquipZalog set DateStop = 'TODAY' where cdMain = 6505"));
    appendChoosing(form, 6505);
    form->ListQ->Post();
    EXPECT_EQ(form->ListQ->RecordCount(), 2);
    form->SaveBtn->click();
    // Counted in the database, because the dataset would show two lines even if the save had
    // stored none.
    EXPECT_EQ(count(QStringLiteral("select 1 from MoveList where cdDocum = :D"),
                    {{QStringLiteral("D"), form->DocumentKey()}}),
              2);
    // The write-off's effect, and its undoing with the document.
    EXPECT_FALSE(card(6504, "DateLiquid").isNull());
    const int writeOff = form->DocumentKey();
    closeAll();
    // The document is deleted by plain SQL with no card open, so the undoing has to come from the
    // database. It also returns 6504 to use for the sections below.
    exec(QStringLiteral("delete from DocumRef where cdDocum = :D"), {{QStringLiteral("D"), writeOff}});
    EXPECT_TRUE(card(6504, "DateLiquid").isNull());

    // Change of cost keeps the previous life it was stored with.
    form = open(108, -1, journal.get());
    ASSERT_TRUE(form);
    appendChoosing(form, 6504);
    form->ListQ->Post();
    // The append fills CD1 with the asset's present useful life, 72 months.
    EXPECT_EQ(L(form, "CD1").AsInteger(), 72);
    form->SaveBtn->click();
    form->ListQ->Edit();
    // CD1 is overwritten with 5 on purpose: after the save the database must still hold 72, while
    // CD2 and the new price go through to the card as 90 months and 200000.
    L(form, "CD1").setAsInteger(5);
    L(form, "CD2").setAsInteger(90);
    L(form, "PRICESCFVISIBLE").setAsFloat(200000);
    form->SaveBtn->click();
    EXPECT_EQ(value(QStringLiteral("select CD1 from MoveList where cdDocum = :D"),
                    {{QStringLiteral("D"), form->DocumentKey()}})
                  .toInt(),
              72);
    EXPECT_EQ(card(6504, "UsefullTimeInMonths").toInt(), 90);
    EXPECT_DOUBLE_EQ(card(6504, "CostBalans").toDouble(), 200000);
    closeAll();

    // De-conservation offers conserved assets only.
    form = open(110, -1, journal.get());
    ASSERT_TRUE(form);
    // Starts as true so that the false expected below can only come from the register's answer.
    bool offered = true;
    appendChoosing(form, 6504, &offered);
    EXPECT_FALSE(offered);
    // Asset 6512 can be located in the same register, which shows that the list is filtered and
    // not just empty.
    appendChoosing(form, 6512, &offered);
    EXPECT_TRUE(offered);
    form->ListQ->Post();
    EXPECT_EQ(form->ListQ->RecordCount(), 1);
    closeAll();

    // Opening balances need the operation first.
    form = open(113, -1, journal.get());
    ASSERT_TRUE(form);
    const std::size_t before = answerer.messages().size();
    // No answer is queued for a register here: each click must be refused with a message before
    // one opens, which gives exactly two messages more.
    form->obDBNavigator->AppendClick(nullptr);
    form->NewListSBtn->click();
    ASSERT_EQ(answerer.messages().size(), before + 2);
    EXPECT_EQ(answerer.messages().back().text, QStringLiteral("Выберите хозяйственную операцию"));
    EXPECT_EQ(form->ListQ->RecordCount(), 0);
    closeAll();
}

TEST_F(OsCardsTest, AMoveLineWithoutOperationStaysAndItsCommentIsStored)
{
    TOsCardFormNew *form = open(106, kMove);
    ASSERT_TRUE(form);
    ASSERT_EQ(form->ListQ->RecordCount(), 1);
    // A line whose operation and group the references lack still shows.
    exec(QStringLiteral("update MoveList set CD2 = 0, cdProd = 0 where cdDocum = 8502"));
    form->ReopenLines();
    ASSERT_EQ(form->ListQ->RecordCount(), 1);
    form->ListQ->Edit();
    L(form, "COMMENT").setAsString(QStringLiteral("в бухгалтерию"));
    // The line must also be writable in this state, not only visible.
    form->SaveBtn->click();
    EXPECT_EQ(value(QStringLiteral("select Comment from MoveList where cdDocum = 8502")).toString(),
              QStringLiteral("в бухгалтерию"));
    // The move's receiving department on the card, and back after delete.
    setHeader(form, "CDCLIENTSELF", 1021);
    EXPECT_EQ(form->CALC_WEAR_DOC, 1);
    form->SaveBtn->click();
    EXPECT_EQ(card(6506, "cdClient").toInt(), 1021) << answerer.messageTexts().join(QLatin1Char('|')).toStdString();
    closeAll();
    // Only the lines are deleted, not the document, so it is the removal of the line that has to
    // set the asset's department.
    exec(QStringLiteral("delete from MoveList where cdDocum = 8502"));
    EXPECT_EQ(card(6506, "cdClient").toInt(), 1021) << "the department the demo moved it from";
}

TEST_F(OsCardsTest, ErpdeskCardsAreForViewingOnly)
{
    // Switched on before the card is opened; TearDown switches it off again for the tests that
    // follow.
    assets::SetAssetCardsViewOnly(true);
    TOsCardFormNew *form = open(111, kWriteOff);
    ASSERT_TRUE(form);
    const int lines = form->ListQ->RecordCount();
    form->obDBNavigator->AppendClick(nullptr);
    // A disabled button ignores click(), so it is enabled by hand to let the click reach the
    // handler.
    form->InvCardSB->setEnabled(true);
    form->InvCardSB->click();
    form->NewListSBtn->click();
    // Three actions, three notices: the append, the asset's card and the adding of a list. No
    // register answer is queued, so each must stop before it opens one.
    EXPECT_EQ(answerer.messageTexts().count(assets::ViewOnlyNotice()), 3)
        << answerer.messageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(form->ListQ->RecordCount(), lines);

    // A line deleted in the grid is never written: the save says why and
    // the close drops it without a question.
    const QString stored = QStringLiteral("select count(*) from MoveList where cdDocum = %1").arg(kWriteOff);
    const int before = value(stored).toInt();
    // With no stored lines to begin with, an unchanged count at the end would prove nothing.
    ASSERT_GT(before, 0);
    form->ListQ->Delete();
    // Enabled by hand for the same reason as above, so that the refusal of the save itself is
    // tested; it brings the fourth notice.
    form->SaveBtn->setEnabled(true);
    form->SaveBtn->click();
    EXPECT_EQ(answerer.messageTexts().count(assets::ViewOnlyNotice()), 4);
    closeAll();
    EXPECT_EQ(value(stored).toInt(), before);
    // The list is searched for a message with exactly this text, the question about saving
    // changes.
    EXPECT_FALSE(answerer.messageTexts().contains(QStringLiteral("Сохранить изменения")));
}

TEST_F(OsCardsTest, AddListLoadsTheFewTheRegistersSelectionShowsIntoTheNewCardSavedFirst)
{
    setOption(1010, QStringLiteral("GENERAL"), QStringLiteral("IN_DOCDATEDEF"), QStringLiteral("0"));
    views::ViewPtr<views::TDocumentList> journal = views::TView::make<views::TDocumentList>(QString(), 111);
    journal->SetFirm(1010);
    TOsCardFormNew *form = open(111, -1, journal.get());
    ASSERT_TRUE(form);
    // A document that has not been saved has no positive key yet, which lets the check below tell
    // when the header was stored.
    ASSERT_LE(form->DocumentKey(), 0);
    int listed = 0;
    // The register is narrowed to these two cards, and the whole narrowed list is loaded, not a
    // single chosen row.
    addListChoosing(form, QStringLiteral("6504, 6505"), &listed);
    EXPECT_EQ(listed, 2) << "the register narrowed by its conditions";
    const int key = form->DocumentKey();
    ASSERT_GT(key, 0) << "the header is saved before the register opens";
    // Read from the database without pressing Save: the lines are stored by the loading itself.
    EXPECT_EQ(keys(QStringLiteral("select cdMain from MoveList where cdDocum = :D order by cdMain"),
                   {{QStringLiteral("D"), key}}),
              (std::vector<int>{6504, 6505}));
    EXPECT_EQ(form->ListQ->RecordCount(), 2) << "the card shows what the server added";
    // The costs of the two assets, 180000 and 240000, add up to 420000 in the header shown.
    EXPECT_DOUBLE_EQ(H(form, "SUMMADOCUM").AsFloat(), 180000 + 240000) << "and the header it read again";
    // Filled as the append fills a write-off's line: cost, wear, metal.
    ASSERT_TRUE(form->ListQ->Locate(QStringLiteral("CDMAIN"), 6504));
    EXPECT_DOUBLE_EQ(L(form, "PRICEVISIBLE").AsFloat(), 180000);
    EXPECT_FALSE(L(form, "PRICESCFVISIBLE").IsNull());
    EXPECT_FALSE(L(form, "PRICEBASEVISIBLE").IsNull());
    // Both written off: the register's "Ликвидированные" lists them, its
    // cards in operation no longer.
    const QString listedCards = QStringLiteral("select CDMAIN from SELECT_INVLIST (1010, 0, 100, :LIQ, 0, 0, 0) "
                                               "where CDMAIN in (6504, 6505) order by CDMAIN");
    EXPECT_EQ(keys(listedCards, {{QStringLiteral("LIQ"), 1}}), (std::vector<int>{6504, 6505}));
    EXPECT_TRUE(keys(listedCards, {{QStringLiteral("LIQ"), 2}}).empty());
    // The journal's sum is the lines' balance cost.
    EXPECT_DOUBLE_EQ(
        value(QStringLiteral("select SummaDocum from DocumRef where cdDocum = :D"), {{QStringLiteral("D"), key}})
            .toDouble(),
        180000 + 240000);
    // A pledged asset in the list writes off none of it.
    exec(QStringLiteral("insert into EquipZalog (cdEquipZalog, cdMain, DateStart, DateStop) "
                        "values (99002, 6507, '2000-01-01', null)"));
    // Both cards are listed, yet only 6507 is pledged. The refusal covers the whole list, so 6503
    // must not be written off either.
    addListChoosing(form, QStringLiteral("6503, 6507"), &listed);
    EXPECT_EQ(listed, 2);
    EXPECT_TRUE(answerer.messageTexts()
                    .join(QLatin1Char('|'))
                    .contains(QStringLiteral(
                        "Оборудование в залоге. Списание невозможно!\r\n\r\nОС-0007  Холодильная витрина")))
        << answerer.messageTexts().join(QLatin1Char('|')).toStdString();
    // Still the two lines of the first load, so nothing of the second list was kept.
    EXPECT_EQ(count(QStringLiteral("select 1 from MoveList where cdDocum = :D"), {{QStringLiteral("D"), key}}), 2);
    EXPECT_TRUE(card(6503, "DateLiquid").isNull());
    closeAll();
}

TEST_F(OsCardsTest, TheJournalsSumFollowsTheLines)
{
    setOption(1010, QStringLiteral("GENERAL"), QStringLiteral("IN_DOCDATEDEF"), QStringLiteral("0"));
    views::ViewPtr<views::TDocumentList> journal = views::TView::make<views::TDocumentList>(QString(), 111);
    journal->SetFirm(1010);
    // Reads the stored sum, which is what the journal shows, and not the card's field.
    const auto sum = [this](int key) {
        return value(QStringLiteral("select SummaDocum from DocumRef where cdDocum = :D"), {{QStringLiteral("D"), key}})
            .toDouble();
    };
    // Write-off: appended, saved, a line deleted.
    TOsCardFormNew *form = open(111, -1, journal.get());
    ASSERT_TRUE(form);
    appendChoosing(form, 6504);
    form->ListQ->Post();
    form->SaveBtn->click();
    const int writeOff = form->DocumentKey();
    // One line, so the sum is the cost of 6504 alone.
    EXPECT_DOUBLE_EQ(sum(writeOff), 180000);
    EXPECT_DOUBLE_EQ(H(form, "SUMMADOCUM").AsFloat(), 180000) << "the card reads it back after the save";
    appendChoosing(form, 6505);
    form->ListQ->Post();
    form->SaveBtn->click();
    // 180000 for 6504 and 240000 for 6505 give 420000.
    EXPECT_DOUBLE_EQ(sum(writeOff), 420000);
    ASSERT_TRUE(form->ListQ->Locate(QStringLiteral("CDMAIN"), 6504));
    form->ListQ->Delete();
    form->SaveBtn->click();
    // Taking 6504 out again leaves 420000 - 180000 = 240000, so the sum follows deleted lines as
    // well as added ones.
    EXPECT_DOUBLE_EQ(sum(writeOff), 240000);
    closeAll();

    // Change of cost: the change itself.
    form = open(108, -1, journal.get());
    ASSERT_TRUE(form);
    appendChoosing(form, 6504);
    // Set while the new line is still in insert. The asset costs 180000, so the new cost of 195000
    // makes a change of 15000, and that difference is the document's sum.
    L(form, "PRICESCFVISIBLE").setAsFloat(195000);
    form->ListQ->Post();
    form->SaveBtn->click();
    EXPECT_DOUBLE_EQ(sum(form->DocumentKey()), 15000);
    closeAll();

    // The demo documents follow their lines too, and a header written with
    // a sum of its own keeps the counted one.
    const struct
    {
        // The expected sums of the demo documents; the opening balance is written as its two
        // lines, 4800000 and 3200000.
        int key;
        double sum;
    } demo[] = {{kRest, 4800000 + 3200000}, {kWriteOff, 760000}, {kMove, 65000}, {8503, 8000}};
    for (const auto &d : demo) {
        EXPECT_DOUBLE_EQ(sum(d.key), d.sum) << d.key;
        // A wrong sum of 1 is written together with a comment. The comment makes it an ordinary
        // header update, and the counted sum must still stand afterwards.
        exec(QStringLiteral("update DocumRef set SummaDocum = 1, Comment = 'сумма' where cdDocum = :D"),
             {{QStringLiteral("D"), d.key}});
        EXPECT_DOUBLE_EQ(sum(d.key), d.sum) << d.key;
    }
}

// The print forms of the report groups, run from the demo catalogue, their
// text taken from the prepared pages.
class OsCardPrintTest : public OsCardsTest
{
protected:
    void SetUp() override
    {
        OsCardsTest::SetUp();
        reports::RegisterReportFunctions();
        catalogue = std::make_unique<reports::TMenuGenerator>(cache.path());
        // Replaces the showing of a report: the report is prepared and the text of its pages is
        // kept. The texts are cleared each time, so they belong to the last report only.
        reports::setReportShower([this](report::Report &r) {
            const bool prepared = r.prepare();
            texts.clear();
            for (int p = 0; p < r.preparedReport().pageCount(); ++p)
                texts << r.preparedReport().pageTexts(p);
            return prepared;
        });
    }
    void TearDown() override
    {
        // The shower holds this fixture's pointer, so it is removed before anything it uses is
        // destroyed.
        reports::setReportShower({});
        catalogue.reset();
        OsCardsTest::TearDown();
    }

    // Thousands are set off by a no-break space.
    QString printedText() const
    {
        // Pages are joined with a bar and both kinds of no-break space become plain ones, so an
        // expected figure can be typed as "6 200,00". The stored texts stay as they are.
        return texts.join(QLatin1Char('|'))
            .replace(QChar(0x00A0), QLatin1Char(' '))
            .replace(QChar(0x202F), QLatin1Char(' '));
    }

    // Declared before the catalogue that works in its folder, so the folder is removed after the
    // catalogue is gone.
    QTemporaryDir cache;
    std::unique_ptr<reports::TMenuGenerator> catalogue;
    QStringList texts;
};

TEST_F(OsCardPrintTest, EachGroupsFormPrintsTheCardsHeaderAndLinesAsShown)
{
    const struct
    {
        int type;
        int key;
        const char *group;
        const char *file;
        // The headings stop after "от ", which leaves the date out of the comparison.
        const char *heading;
        const char *line;
        const char *figure = "";
    } cases[] = {
        {111, kWriteOff, "WriteOffCard", "asset_write_off", "АКТ О СПИСАНИИ ОСНОВНЫХ СРЕДСТВ № СП-1 от ", "Погрузчик"},
        {106, kMove, "InternalMoveCardMain", "asset_internal_move", "НАКЛАДНАЯ НА ВНУТРЕННЕЕ ПЕРЕМЕЩЕНИЕ ОС № ПМ-1 от ",
         "Копировальный аппарат"},
        {108, 8503, "OverestimationCardMain", "asset_overestimation", "АКТ ОБ ИЗМЕНЕНИИ СТОИМОСТИ ОС № ИС-1 от ",
         "Кран-балка"},
        {113, kRest, "OSRestCardMain", "asset_rest", "ВВОД ОСТАТКОВ ОСНОВНЫХ СРЕДСТВ № НО-1 от ", "Здание склада"},
        // АВ-1 brings the cupboard into use at 6 200.00; ПР-1 sells the
        // racks for 25 200.00, of which 21 000.00 without VAT.
        {105, 8500, "AktIntoOpMain", "asset_intro_act", "АКТ ВВОДА В ЭКСПЛУАТАЦИЮ № АВ-1 от ", "Шкаф для документов",
         "6 200,00"},
        {112, 8507, "OSOutCardMain", "asset_sale", "ПРОДАЖА ОСНОВНЫХ СРЕДСТВ № ПР-1 от ", "Стеллажи складские",
         "25 200,00"},
    };
    for (const auto &c : cases) {
        // Exactly one report must be linked to the group; a missing link gives 0 and a doubled one
        // more than 1.
        EXPECT_EQ(count(QStringLiteral("select G.CDON from REPORT_GROUPS G join REPORTS R on R.CDON = G.CDON "
                                       "where G.GROUPNAME = :G"),
                        {{QStringLiteral("G"), QLatin1String(c.group)}}),
                  1)
            << c.group;
        // The sale is a trade card of its own.
        QMainWindow *form = c.type == 112 ? static_cast<QMainWindow *>(open<assets::TOSOutCardNewForm>(c.type, c.key))
                                          : open(c.type, c.key);
        ASSERT_TRUE(form) << c.type;
        // Emptied first, so that pages left from the previous case cannot satisfy the checks if
        // this form prints nothing.
        texts.clear();
        catalogue->PrintTemplate(form->menuBar(), QLatin1String(c.file));
        ASSERT_FALSE(texts.isEmpty()) << c.file;
        EXPECT_TRUE(printedText().contains(QString::fromUtf8(c.heading))) << printedText().toStdString();
        EXPECT_TRUE(printedText().contains(QString::fromUtf8(c.line))) << printedText().toStdString();
        EXPECT_TRUE(printedText().contains(QString::fromUtf8(c.figure)))
            << c.figure << ": " << printedText().toStdString();
        closeAll();
        // The card offers its lines to the reports under this name. Once the card is deleted the
        // name must lead nowhere, or a later report could reach a destroyed dataset.
        EXPECT_EQ(reports::findWindowDataSet(TOsCardFormNew::ReportLinesName), nullptr) << "withdrawn with the card";
    }

    // A line being typed prints as the card shows it, and stays current.
    TOsCardFormNew *form = open(108, 8503);
    ASSERT_TRUE(form);
    form->ListQ->Edit();
    // The line is left in edit and not posted, so the printed figure has to come from the card and
    // not from the database.
    L(form, "PRICESCFVISIBLE").setAsFloat(L(form, "PRICEVISIBLE").AsFloat() + 1234.5);
    const QVariant line = L(form, "CDMOVE").Value();
    catalogue->PrintTemplate(form->menuBar(), QStringLiteral("asset_overestimation"));
    // The new cost exceeds the old by 1234.5, and the form prints that difference as "1 234,50".
    // The bars on both sides mean that it is a whole piece of text and not part of a longer
    // number.
    EXPECT_TRUE(printedText().contains(QStringLiteral("|1 234,50|"))) << printedText().toStdString();
    // Printing goes through the lines, so the key noted beforehand shows that the cursor is back
    // on the line being edited.
    EXPECT_EQ(L(form, "CDMOVE").Value(), line);
    closeAll();
}

} // namespace
