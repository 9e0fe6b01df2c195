/*
 * Tests the inventory card in its three kinds, 0, 1 and 2, from opening and editing to saving,
 * closing, depreciation and printing. A card is opened through its view, changed through CardQ,
 * and the outcome is read both from the form and by SQL from the tables. Two replaceable hooks
 * keep the tests free of real dialogs: the operation dialog runner fills in and accepts or cancels
 * a dialog, and the preview entries take over a finished report. Both are global, so each is reset
 * after use, and replies to message boxes must be queued before the call that asks.
 */
#include "assets/asset_operations.h"
#include "assets/inv_card.h"
#include "assets/inv_card_form.h"
#include "assets/inv_list_form.h"
#include "controls/db_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/ob_db_navigator.h"
#include "controls/xml_node.h"
#include "platform/data/error.h"
#include "platform/report/prepared_report.h"
#include "platform/report/preview_entries.h"
#include "platform/report/report.h"
#include "platform/report/variables.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/variant.h"
#include "tests/assets/assets_fixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

using assetstest::AssetsTest;

class InvCardTest : public AssetsTest
{
protected:
    void TearDown() override
    {
        // The runner is global and may hold a lambda with references to a finished test's locals,
        // so it is dropped before the next test can call it.
        assets::SetOperationDialogRunner({});
        AssetsTest::TearDown();
    }

    // The card shown modeless; the form stays until the fixture frees it.
    assets::TInvCardForm &open(int cdMain, int kind, bool check = false)
    {
        views::ViewPtr<assets::TInvCard> card = assets::CreateInvCard(cdMain, kind);
        // The flag is set while the view is still at hand, since Show takes it over in the next
        // line.
        card->SetCheckCard(check);
        views::TView::Show(std::move(card));
        // The first visible card is returned, not the newest. A test that needs a second card
        // therefore deletes the first one before calling open() again.
        for (views::TViewForm *form : viewstest::openForms())
            if (auto *c = dynamic_cast<assets::TInvCardForm *>(form); c && c->isVisible())
                return *c;
        throw std::runtime_error("no card shown");
    }
    // EnsureEditing lets several calls follow one another without a Post between them. The row
    // stays in editing afterwards, so the test itself has to post, save or cancel it.
    static void set(assets::TInvCardForm &form, const char *field, const QVariant &v)
    {
        form.CardQ->EnsureEditing();
        form.CardQ->FieldByName(QLatin1String(field))->setValue(v);
    }
    // Counts the card's history in the table, not in the form's EquipCostListQ, so rows the form
    // has not written do not show up here.
    int history(int cdMain)
    {
        return count(QStringLiteral("select 1 from EquipCostList where cdMain = :M"), {{QStringLiteral("M"), cdMain}});
    }
    // Counts from day 1 of the current month. On 15 March 2026, -2 gives 1 January 2026 and 0
    // gives 1 March 2026.
    static QDate monthStart(int monthsFromNow)
    {
        const QDate today = QDate::currentDate();
        return QDate(today.year(), today.month(), 1).addMonths(monthsFromNow);
    }
    // The operation dialogs answered: accepted with the dates given by name.
    static void acceptDialogs(const std::map<QString, QDate> &dates = {})
    {
        // The dates are captured by value because the runner is called long after this function
        // returns, and it stays in force for later dialogs too. A name the dialog lacks is passed
        // over silently, so a misspelt one leaves that dialog's own date in place.
        assets::SetOperationDialogRunner([dates](assets::TAssetOperationDlg &dialog) {
            for (const auto &[name, date] : dates)
                if (auto *e = dialog.findChild<QDateEdit *>(name))
                    e->setDate(date);
            return true;
        });
    }
};

TEST_F(InvCardTest, EachKindKeepsItsControlsPagesCaptionsAndViewName)
{
    struct Case
    {
        int cdMain;
        int kind;
        const char *viewName;
        const char *group;
        // The repair flag stands for two pages, repairs and pledges, which come and go together.
        bool car, osGroup, economy, treasures, repair;
        const char *calcCaption;
    };
    const Case cases[] = {
        {6501, 0, "Карточка: Инвентарная карточка  ОС", "InvCardOSMain", true, true, true, true, true,
         "Начислить амортизацию"},
        {6540, 1, "Карточка: Инвентарная карточка  НА", "InvCardNAMain", false, false, true, false, false,
         "Начислить амортизацию"},
        {6550, 2, "Карточка: Инвентарная карточка  МЦ", "InvCardMCMain", false, true, false, true, false,
         "Обработать документы"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        assets::TInvCardForm &form = open(c.cdMain, c.kind);
        EXPECT_EQ(form.View()->ViewName(), QString::fromUtf8(c.viewName));
        EXPECT_EQ(form.ReportGroup(), QLatin1String(c.group));
        // isHidden is asked instead of isVisible because a control on a tab page that is not
        // current is never visible, although nobody has hidden it.
        EXPECT_EQ(!form.RowControl(QStringLiteral("ISCARCB"))->isHidden(), c.car);
        EXPECT_EQ(!form.RowControl(QStringLiteral("ISCAR2CB"))->isHidden(), c.car);
        EXPECT_EQ(!form.RowControl(QStringLiteral("CDOS_GROUPREF"))->isHidden(), c.osGroup);
        EXPECT_EQ(!form.RowControl(QStringLiteral("CDECONOMY"))->isHidden(), c.economy);
        // A page the kind does not have is missing altogether, so a null pointer is expected here
        // rather than a hidden page.
        EXPECT_EQ(form.Page(QStringLiteral("TreasuresTS")) != nullptr, c.treasures);
        EXPECT_EQ(form.Page(QStringLiteral("RepairTS")) != nullptr, c.repair);
        EXPECT_EQ(form.Page(QStringLiteral("ZalogTS")) != nullptr, c.repair);
        EXPECT_EQ(form.AmCalcBtn->text(), QString::fromUtf8(c.calcCaption));
        EXPECT_EQ(form.CorrectTaxBtn->isHidden(), c.kind == 2);
        EXPECT_EQ(form.Os6MI->isVisible(), c.kind != 2);
        // Without this the next round's open() could find this card again and compare the wrong
        // kind.
        delete &form;
    }
}

TEST_F(InvCardTest, CaptionCodePanelAndMethodLock)
{
    assets::TInvCardForm &form = open(6502, 0);
    // The title is put together from the card's key, its inventory number in brackets and its
    // name.
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Инвентарная карточка  ОС 6502:  (ОС-0002)  Здание склада"));
    EXPECT_FALSE(form.AmorPanel->isHidden()) << "in operation since 2001";
    set(form, "DATEINTRO", QDate(2001, 12, 31));
    // The two dates lie on either side of the limit: 31 December 2001 still shows the panel, 1
    // January 2002 hides it. A car shows it again whatever the date, as the check after ISCAR
    // finds.
    EXPECT_FALSE(form.AmorPanel->isHidden());
    set(form, "DATEINTRO", QDate(2002, 1, 1));
    EXPECT_TRUE(form.AmorPanel->isHidden());
    set(form, "ISCAR", QStringLiteral("Y"));
    EXPECT_FALSE(form.AmorPanel->isHidden()) << "a car by mileage";
    // The building has depreciation: its method is fixed.
    EXPECT_FALSE(form.MethodCB->isEnabled());
    // A fatal check, because the next line dereferences the control.
    ASSERT_NE(form.RowControl(QStringLiteral("COEFFICIENT")), nullptr);
    EXPECT_FALSE(form.RowControl(QStringLiteral("COEFFICIENT"))->isEnabled());
    // Drops the trial values so that the row is not left in editing when the fixture deletes the
    // form.
    form.CardQ->Cancel();
}

// No field of the card is captioned with its column's name, and the
// references without a choice read "Нет" also once another one is picked.
TEST_F(InvCardTest, CaptionsAreWordsAndEmptyReferencesReadNet)
{
    assets::TInvCardForm &form = open(6504, 0); // the compressor: no person, no supplier
    // An underscore gives away a raw column name such as F08_603, so one left in a label means
    // that the field has no caption of its own.
    for (const QLabel *label : form.findChildren<QLabel *>())
        EXPECT_FALSE(label->text().contains(QLatin1Char('_'))) << label->text().toStdString();
    // Both fields return the very same label object: the second control sits in the row of the
    // first and has no caption of its own.
    EXPECT_EQ(form.RowLabel(QStringLiteral("F08_603")), form.RowLabel(QStringLiteral("NORMAM")))
        << "beside the code's norm, under \"Норма амортизации:\"";
    auto *maf = dynamic_cast<controls::TKivDBRefEdit *>(form.RowControl(QStringLiteral("CDCLIENTMAF")));
    auto *prov = dynamic_cast<controls::TKivDBRefEdit *>(form.RowControl(QStringLiteral("CDCLIENTPROV")));
    // Both casts are checked at once and fatally, since either control would otherwise be used
    // through a null pointer below.
    ASSERT_TRUE(maf && prov);
    EXPECT_EQ(maf->textEdit()->text(), QStringLiteral("Нет"));
    EXPECT_EQ(prov->textEdit()->text(), QStringLiteral("Нет"));
    set(form, "CDCLIENT", 4033); // another department picked
    set(form, "NAME", QStringLiteral("Склад"));
    EXPECT_EQ(maf->textEdit()->text(), QStringLiteral("Нет"));
    EXPECT_EQ(prov->textEdit()->text(), QStringLiteral("Нет"));
    form.CardQ->Cancel();
}

TEST_F(InvCardTest, ANewCardTakesItsKeyAtTheFirstSaveAndOnlyThenItsLists)
{
    // The key -1 opens a card that has no row in EquipRef yet; the form supplies only defaults
    // such as today's date of introduction.
    assets::TInvCardForm &form = open(-1, 0);
    EXPECT_EQ(rtl::dateOf(form.CardQ->FieldByName(QStringLiteral("DATEINTRO"))->AsDateTime()), QDate::currentDate());
    // The sub-lists refer to their asset by cdMain, so they stay locked until the first save has
    // produced a key.
    EXPECT_FALSE(form.ConsistNav->isEnabled()) << "no asset to name yet";
    EXPECT_FALSE(form.TreasuresNav->isEnabled());
    set(form, "OBOZN", QStringLiteral("Станок новый"));
    set(form, "NAMED", QStringLiteral("ОС-0900"));
    set(form, "ISCAR", QStringLiteral("Y"));
    set(form, "COST_VIRGIN", 1500.0);
    EXPECT_TRUE(form.SaveBtn->isEnabled());
    // The fields are still in editing at this point, so the button's handler has to finish the
    // edit itself before it can write the row.
    form.SaveBtnClick();
    const int key = form.MainKey();
    ASSERT_GT(key, 0);
    EXPECT_EQ(form.Card()->ID(), key) << "the view's key follows";
    EXPECT_EQ(
        value(QStringLiteral("select cdSignInv from EquipRef where cdMain = :M"), {{QStringLiteral("M"), key}}).toInt(),
        0);
    EXPECT_EQ(
        value(QStringLiteral("select IsCar from EquipRef where cdMain = :M"), {{QStringLiteral("M"), key}}).toString(),
        QStringLiteral("Y"))
        << "what the new card showed is written with its first row";
    EXPECT_EQ(value(QStringLiteral("select Cost_Virgin from EquipRef where cdMain = :M"), {{QStringLiteral("M"), key}})
                  .toDouble(),
              1500.0);
    // The test never set this field: the firm comes from the working context, which the fixture
    // placed in 1010.
    EXPECT_EQ(value(QStringLiteral("select cdClientSelf from EquipRef where cdMain = :M"), {{QStringLiteral("M"), key}})
                  .toInt(),
              1010);
    EXPECT_TRUE(form.ConsistNav->isEnabled());
    EXPECT_TRUE(form.Card()->Saved());
    EXPECT_FALSE(form.SaveBtn->isEnabled());
}

TEST_F(InvCardTest, SubListsAreWrittenAtOnceAndHistoryRowsNeitherComeNorGo)
{
    assets::TInvCardForm &form = open(6502, 0);
    const int before = count(QStringLiteral("select 1 from EQUIP_CONSISTSList where cdMain = 6502"));
    // Only the name is entered. The row is nevertheless found under cdMain 6502, so the form fills
    // in the key of its asset.
    form.ConsistenceQ->Append();
    form.ConsistenceQ->FieldByName(QStringLiteral("NAME"))->setValue(QStringLiteral("Навес"));
    form.ConsistenceQ->Post();
    EXPECT_EQ(count(QStringLiteral("select 1 from EQUIP_CONSISTSList where cdMain = 6502")), before + 1);
    EXPECT_EQ(form.ConsistenceQ->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Навес"));
    form.RepairKivQ->Append();
    form.RepairKivQ->FieldByName(QStringLiteral("DATEREPAIR"))->setAsDateTime(rtl::toDate(QDate(2025, 5, 5)));
    form.RepairKivQ->FieldByName(QStringLiteral("SUMMA"))->setValue(900.5);
    form.RepairKivQ->Post();
    // 900.5 has an exact binary form, so comparing the sum for equality in SQL is reliable; a
    // value like 900.1 might not match.
    EXPECT_EQ(count(QStringLiteral("select 1 from EquipRepairList where cdMain = 6502 and Summa = 900.5")), 1);
    EXPECT_FALSE(form.IsModified()) << "written, nothing left to save";

    const int rows = form.EquipCostListQ->RecordCount();
    // The refusal may come as data::Abort or without an exception, and both are accepted. What
    // counts is that the rows and the Browse state are unchanged after the two attempts.
    try {
        form.EquipCostListQ->Append();
    } catch (const data::Abort &) {
    }
    try {
        form.EquipCostListQ->Delete();
    } catch (const data::Abort &) {
    }
    EXPECT_EQ(form.EquipCostListQ->RecordCount(), rows);
    EXPECT_EQ(form.EquipCostListQ->State(), data::DataSetState::Browse);
}

TEST_F(InvCardTest, DependenceOnDepreciationByKind)
{
    struct Case
    {
        int cdMain;
        int kind;
        const char *field;
        QVariant value;
        bool dependent;
    };
    // Each line changes one field of a freshly opened card. MODEL is the counterexample for kind
    // 0, and the useful life appears twice because it matters to depreciation for kind 0 but not
    // for kind 2.
    const Case cases[] = {
        {6501, 0, "CDBLNACC", QStringLiteral("08"), true},
        {6501, 0, "USEFULLTIMEINMONTHS", 200, true},
        {6501, 0, "ISCALCULATED_NU", QStringLiteral("N"), true},
        {6501, 0, "MODEL", QStringLiteral("М-1"), false},
        {6540, 1, "WEARNUSTART", 10.0, true},
        {6540, 1, "CDECONOMY", 0, true},
        {6550, 2, "USEFULLTIMEINMONTHS", 20, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        assets::TInvCardForm &form = open(c.cdMain, c.kind);
        set(form, c.field, c.value);
        EXPECT_EQ(form.Card()->AmortDependent(), c.dependent);
        // The change is only tried out: cancelling before the delete leaves the demo card as it
        // was for the next line of the table, which may open the same asset.
        form.CardQ->Cancel();
        delete &form;
    }
}

TEST_F(InvCardTest, WearInsteadOfDepreciationAndLiquidationSums)
{
    assets::TInvCardForm &form = open(6501, 0);
    // The card must start with Y, otherwise the N expected below would prove nothing.
    ASSERT_EQ(form.CardQ->FieldByName(QStringLiteral("ISCALCULATED"))->AsString(), QStringLiteral("Y"));
    set(form, "KIND_WEAR", 1);
    // Choosing wear rewrites the depreciation flag in the record itself. The check box is then
    // locked as well, so the two cannot be made to contradict each other by hand.
    EXPECT_EQ(form.CardQ->FieldByName(QStringLiteral("ISCALCULATED"))->AsString(), QStringLiteral("N"));
    EXPECT_FALSE(form.RowControl(QStringLiteral("ISCALCULATEDCB"))->isEnabled());
    // The liquidation sums stay locked as long as no liquidation type is chosen; setting
    // CDTYPELIQUID to 2 opens them at once, without a save.
    EXPECT_FALSE(form.RowControl(QStringLiteral("METAL"))->isEnabled()) << "no liquidation type";
    set(form, "CDTYPELIQUID", 2);
    EXPECT_TRUE(form.RowControl(QStringLiteral("METAL"))->isEnabled());
    EXPECT_TRUE(form.RowControl(QStringLiteral("CASHBOX"))->isEnabled());
    form.CardQ->Cancel();
}

TEST_F(InvCardTest, RequiredFieldMessagesInTheirOrder)
{
    // MissingInvCardFields works on a plain structure and a kind, so no window is needed. This one
    // has nothing missing, and the variants below each spoil a single value of it.
    assets::InvCardFields complete;
    complete.cdClient = 1021;
    complete.cdClientMaf = 4051;
    complete.Named = QStringLiteral("ОС-1");
    complete.cdEconomy = 6540;
    complete.cdEquipKind = 1;
    complete.UsefullTimeInMonths = 13;
    complete.CostBalans = 10000;
    complete.CodeOKOF = QStringLiteral("11.10");
    complete.cdBlnAcc = QStringLiteral("01");
    complete.MobSign = QStringLiteral("1");
    complete.MobGroup = QStringLiteral("2");
    EXPECT_TRUE(assets::MissingInvCardFields(complete, 0).isEmpty()) << "10000 itself passes";

    assets::InvCardFields life = complete;
    // The limit is strict. With the same life of 13 months a cost of 10000 is accepted and
    // 10000.01 is reported, so it is the cost that makes this life insufficient.
    life.CostBalans = 10000.01;
    EXPECT_EQ(assets::MissingInvCardFields(life, 0), QStringList{QStringLiteral("Не указан СПИ")});
    assets::InvCardFields account = complete;
    // An account of "0" counts as not given, just like an empty one. Only kind 0 asks for it.
    account.cdBlnAcc = QStringLiteral("0");
    EXPECT_EQ(assets::MissingInvCardFields(account, 0), QStringList{QStringLiteral("Не указан Б/С")});
    EXPECT_TRUE(assets::MissingInvCardFields(account, 1).isEmpty()) << "the account is a fixed asset's";

    const assets::InvCardFields empty;
    // The whole list is compared, so the order of the messages is fixed along with their text. The
    // useful life is not among them, since the default cost does not call for it.
    EXPECT_EQ(assets::MissingInvCardFields(empty, 0),
              (QStringList{QStringLiteral("Не выбран ЦЕХ!!!"), QStringLiteral("Не выбрано мат.ответственное лицо"),
                           QStringLiteral("Не указан инв.номер"), QStringLiteral("Не выбрана хоз.операция"),
                           QStringLiteral("Не выбран вид ОС"), QStringLiteral("Не указан код ОКОФ"),
                           QStringLiteral("Не указан Б/С"), QStringLiteral("Не указан признак МОБ"),
                           QStringLiteral("Не указана группа МОБ")}));
    // Kind 1 drops the asset kind and the account but keeps the operation; kind 2 does the reverse
    // with the operation and the asset kind. A new rule has to say for which kinds it holds.
    const QStringList intangible = assets::MissingInvCardFields(empty, 1);
    EXPECT_FALSE(intangible.contains(QStringLiteral("Не выбран вид ОС")));
    EXPECT_TRUE(intangible.contains(QStringLiteral("Не выбрана хоз.операция")));
    EXPECT_FALSE(intangible.contains(QStringLiteral("Не указан Б/С")));
    const QStringList lowValue = assets::MissingInvCardFields(empty, 2);
    EXPECT_FALSE(lowValue.contains(QStringLiteral("Не выбрана хоз.операция")));
    EXPECT_TRUE(lowValue.contains(QStringLiteral("Не выбран вид ОС")));
}

TEST_F(InvCardTest, ClosingAsksToSaveAndThenChecksTheFields)
{
    // Cancel keeps the card; No still runs the check, whose No keeps it too.
    assets::TInvCardForm &form = open(6504, 0, true);
    set(form, "NAMED", QString());
    // Replies are queued and used up in the order of the questions. Cancel on the save question
    // ends the closing there, so one reply is enough.
    answerer.answer(ui::Button::Cancel);
    EXPECT_FALSE(form.CanClose());
    // Two questions, two replies: the first No declines saving, the second declines leaving with
    // fields missing.
    answerer.answer(ui::Button::No);
    answerer.answer(ui::Button::No);
    EXPECT_FALSE(form.CanClose());
    const QString warning = answerer.messages().back().text;
    // The card has no responsible person in the demo data and its number was cleared above, so
    // these two messages come first and in the order of MissingInvCardFields.
    EXPECT_TRUE(warning.startsWith(QStringLiteral("Не выбрано мат.ответственное лицо\nНе указан инв.номер")))
        << warning.toStdString();
    EXPECT_TRUE(warning.endsWith(QStringLiteral("\n\nВЫХОДИМ???")));
    EXPECT_EQ(answerer.messages().back().caption, QStringLiteral("Предупреждение"));
    // Yes saves, then the check's Yes lets it go.
    set(form, "MODEL", QStringLiteral("К-56"));
    // The first Yes answers the save question and the second the warning, which still appears
    // because the missing fields are still missing after the save.
    answerer.answer(ui::Button::Yes);
    answerer.answer(ui::Button::Yes);
    EXPECT_TRUE(form.CanClose());
    EXPECT_EQ(value(QStringLiteral("select Model from EquipRef where cdMain = 6504")).toString(),
              QStringLiteral("К-56"));
    form.Card()->SetCheckCard(false);
    set(form, "MODEL", QStringLiteral("К-57"));
    // A single reply is queued: with the check switched off, only the save question is left.
    answerer.answer(ui::Button::No);
    EXPECT_TRUE(form.CanClose()) << "without the check nothing more is asked";
}

TEST_F(InvCardTest, AFieldEnteredWithoutAChangeClosesWithoutAQuestion)
{
    assets::TInvCardForm &form = open(6501, 0, true);
    // The row is now in editing with every value unchanged. Closing must go by changed values, not
    // by the state of the dataset, or merely clicking into a field would raise the question.
    form.CardQ->Edit(); // what a focused edit does
    const size_t asked = answerer.messages().size();
    EXPECT_TRUE(form.CanClose());
    EXPECT_EQ(answerer.messages().size(), asked);
    set(form, "MODEL", QStringLiteral("М-2"));
    answerer.answer(ui::Button::Cancel);
    EXPECT_FALSE(form.CanClose()) << "a real change is still asked about";
    form.CardQ->Cancel();
}

TEST_F(InvCardTest, DepreciationOfAMonthMakesHistoryAndPostedDocumentAndDeletionRemovesBoth)
{
    assets::TInvCardForm &form = open(6501, 0);
    const QDate month = monthStart(0);
    const int before = history(6501);
    // The end date is the last day of the month, found by going one month on and one day back: 1
    // February 2026 gives 1 March and then 28 February.
    acceptDialogs(
        {{QStringLiteral("DateWearE"), month}, {QStringLiteral("DateWearEndE"), month.addMonths(1).addDays(-1)}});
    form.AmCalcBtnClick();
    EXPECT_EQ(history(6501), before + 1);
    EXPECT_EQ(answerer.messages().back().text, QStringLiteral("Расчет завершен "));
    // The history row is dated the first of the month and carries the key of the document made
    // with it. A missing row would give 0, which the next check refuses.
    const int docum = value(QStringLiteral("select cdDocum from EquipCostList where cdMain = 6501 and CostDate = :D"),
                            {{QStringLiteral("D"), month}})
                          .toInt();
    ASSERT_NE(docum, 0);
    EXPECT_EQ(
        value(QStringLiteral("select cdSignDocum from DocumRef where cdDocum = :D"), {{QStringLiteral("D"), docum}})
            .toInt(),
        117);
    // The filter names the debit account, so each entry is counted once, and the count of 2 stands
    // for one posting in each of the two books.
    EXPECT_EQ(
        count(QStringLiteral("select 1 from EconomyPost where cdDocum = :D and cdMain = 6501 and BlnAcc = '20.01' "
                             "and Summa > 0"),
              {{QStringLiteral("D"), docum}}),
        2)
        << "the book and the tax pair, debit halves, carrying the asset";
    EXPECT_EQ(form.EquipCostListQ->RecordCount(), before + 1) << "the card shows the month";
    form.MainPC->setCurrentWidget(form.Page(QStringLiteral("PostTS")));
    // Taken before the button is pressed, because ShowAllBtn widens the same query and the test
    // only asks that it then holds more rows.
    const int shown = form.PostQ->RecordCount();
    form.ShowAllBtn->click();
    EXPECT_GT(form.PostQ->RecordCount(), shown) << "the tax pairs too";

    // No: nothing is deleted.
    acceptDialogs({{QStringLiteral("DateWearE"), month}});
    // The dialog itself is accepted both times. It is the question after it that decides, so the
    // first click must leave the history as it was.
    answerer.answer(ui::Button::No);
    form.DelAmortBtnClick();
    EXPECT_EQ(history(6501), before + 1);
    answerer.answer(ui::Button::Yes);
    form.DelAmortBtnClick();
    EXPECT_EQ(history(6501), before);
    // Looks from the month's first day onwards, so postings dated later in the month would be
    // noticed too.
    EXPECT_EQ(count(QStringLiteral("select 1 from EconomyPost where cdMain = 6501 and DocDate >= :D"),
                    {{QStringLiteral("D"), month}}),
              0);
    EXPECT_EQ(answerer.messages().back().text, QStringLiteral("Удаление завершено"));
}

TEST_F(InvCardTest, TaxCorrectionOnlyBefore2002AndItsFailureInWords)
{
    assets::TInvCardForm &later = open(6501, 0);
    // Card 6501 came into use after the limit, so the click ends in this message and no dialog
    // dates have to be prepared.
    later.CorrectTaxBtnClick();
    EXPECT_EQ(answerer.messages().back().text, QStringLiteral("ОС введено после 01.01.2002"));
    // Deleted so that the next open() cannot return this card instead of 6502.
    delete &later;

    assets::TInvCardForm &form = open(6502, 0);
    set(form, "DATEINTRO", QDate(2001, 12, 31));
    // Ends the edit so that the button works with the new date of introduction. CancelUpdates at
    // the end of the test discards what has not been written.
    form.CardQ->Post();
    acceptDialogs({{QStringLiteral("FromDateE"), monthStart(-2)}, {QStringLiteral("ToDateE"), monthStart(0)}});
    form.CorrectTaxBtnClick();
    EXPECT_EQ(answerer.messages().back().text, QStringLiteral("Расчет завершен"));
    // A period ending before it starts is refused by the database.
    acceptDialogs({{QStringLiteral("FromDateE"), monthStart(0)}, {QStringLiteral("ToDateE"), monthStart(-3)}});
    form.CorrectTaxBtnClick();
    // Only the prefix is compared, because the code that follows it comes from the database.
    EXPECT_TRUE(
        answerer.messages().back().text.startsWith(QStringLiteral("Ошибка при начислении амортизации\n\rКод ошибки: ")))
        << answerer.messages().back().text.toStdString();
    form.CardQ->CancelUpdates();
}

TEST_F(InvCardTest, TaxWearFromTheBookWearAndItsErrorShown)
{
    assets::TInvCardForm &form = open(6501, 0);
    // The expected value is the book wear of the latest history row dated no later than the
    // previous month, the same date that is given to the dialog as the calculation date.
    const double bookWear =
        value(QStringLiteral("select first 1 Wear_BU from EquipCostList where cdMain = 6501 and CostDate <= :D "
                             "order by CostDate desc"),
              {{QStringLiteral("D"), monthStart(-1)}})
            .toDouble();
    acceptDialogs({{QStringLiteral("StartDateE"), QDate(2002, 1, 1)}, {QStringLiteral("CalcDateE"), monthStart(-1)}});
    // Accepting the dialog is not enough: the calculation asks once more before it overwrites the
    // tax wear.
    answerer.answer(ui::Button::Yes);
    form.CalcWearNUBtnClick();
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select WearNUStart from EquipRef where cdMain = 6501")).toDouble(),
                     bookWear);
    // The form's own record is checked as well, since the calculation writes to the table behind
    // it and the card would otherwise go on showing the old sum.
    EXPECT_DOUBLE_EQ(form.CardQ->FieldByName(QStringLiteral("WEARNUSTART"))->AsFloat(), bookWear) << "reopened";

    // A calculation date before the start date: the error goes on to the
    // exception window instead of vanishing.
    acceptDialogs(
        {{QStringLiteral("StartDateE"), QDate(2010, 1, 1)}, {QStringLiteral("CalcDateE"), QDate(2005, 1, 1)}});
    answerer.answer(ui::Button::Yes);
    // Stays empty if nothing is thrown, and the check on the text below then fails, so a swallowed
    // error cannot pass unnoticed.
    QString error;
    try {
        form.CalcWearNUBtnClick();
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    EXPECT_TRUE(error.contains(QStringLiteral("Дата расчета раньше исходной даты"))) << error.toStdString();
}

TEST_F(InvCardTest, CancelledDialogsCallNothing)
{
    // Returning false is how the runner reports a cancelled dialog. The four operations must then
    // leave the history alone and show no message box.
    assets::SetOperationDialogRunner([](assets::TAssetOperationDlg &) { return false; });
    const int before = history(6501);
    const int asked = static_cast<int>(answerer.messages().size());
    assets::CalcAmortOne(6501, 0);
    assets::DeleteAmort(-1, -1, 6501);
    assets::ShowAmortHistory(6501);
    assets::CalcWearNU(6501, 0);
    EXPECT_EQ(history(6501), before);
    EXPECT_EQ(static_cast<int>(answerer.messages().size()), asked);
    // The history dialog with no report kind chosen shows nothing either.
    assets::SetOperationDialogRunner([](assets::TAssetOperationDlg &) { return true; });
    // This time the dialog is accepted, but none of its report kinds is checked, so there is
    // nothing to print.
    assets::ShowAmortHistory(6501);
    EXPECT_EQ(static_cast<int>(answerer.messages().size()), asked);
}

TEST_F(InvCardTest, ANewCardSavedIsListedInTheOpenRegister)
{
    // The register is opened before the card is created, so it can only show the new row if it
    // learns of the save while it is open.
    views::TView::Show(views::TEntryPoints::instance().MakeView(QStringLiteral("TInvList"), {0, 0}));
    assets::TInvListForm *list = nullptr;
    for (views::TViewForm *f : viewstest::openForms())
        if (auto *l = dynamic_cast<assets::TInvListForm *>(f); l && l->isVisible())
            list = l;
    ASSERT_NE(list, nullptr);
    const int before = list->ListQ->RecordCount();
    assets::TInvCardForm &form = open(-1, 0);
    set(form, "OBOZN", QStringLiteral("Пресс гидравлический"));
    set(form, "NAMED", QStringLiteral("ОС-0901"));
    set(form, "CDCLIENT", 4032);
    form.SaveBtnClick();
    // Lets pending events run before the register is read.
    QApplication::processEvents();
    EXPECT_EQ(list->ListQ->RecordCount(), before + 1);
    EXPECT_EQ(list->ListQ->FieldByName(QStringLiteral("CDMAIN"))->AsInteger(), form.MainKey())
        << "the register stands on the card it was told of";
}

TEST_F(InvCardTest, AFailingWriteKeepsEveryChange)
{
    assets::TInvCardForm &form = open(6502, 0);
    // The test needs a history row it can spoil, so it stops here if the card has none.
    ASSERT_FALSE(form.EquipCostListQ->IsEmpty());
    set(form, "MODEL", QStringLiteral("Модель до ошибки"));
    form.EquipCostListQ->Edit();
    // The empty value passes the Post, which only takes it into the form's pending changes; the
    // database refuses it when Save writes them.
    form.EquipCostListQ->FieldByName(QStringLiteral("KINDDELTA"))->Clear();
    form.EquipCostListQ->Post();
    EXPECT_THROW(form.Save(), std::exception) << "the history's difference kind may not be empty";
    // The card's own row is valid, yet it must not be in the table either: the card and its
    // history are written together or not at all.
    EXPECT_NE(value(QStringLiteral("select Model from EquipRef where cdMain = 6502")).toString(),
              QStringLiteral("Модель до ошибки"))
        << "the card's row went back with the failing history row";
    EXPECT_TRUE(form.IsModified());
    // The form still holds the entered text after the failure, which is what allows the corrected
    // save below to succeed without typing it again.
    EXPECT_EQ(form.CardQ->FieldByName(QStringLiteral("MODEL"))->AsString(), QStringLiteral("Модель до ошибки"));
    // Put right, the same save writes both.
    form.EquipCostListQ->Edit();
    form.EquipCostListQ->FieldByName(QStringLiteral("KINDDELTA"))->setValue(2);
    form.EquipCostListQ->Post();
    form.Save();
    EXPECT_EQ(value(QStringLiteral("select Model from EquipRef where cdMain = 6502")).toString(),
              QStringLiteral("Модель до ошибки"));
    EXPECT_EQ(count(QStringLiteral("select 1 from EquipCostList where cdMain = 6502 and KindDelta = 2")), 1);
    EXPECT_FALSE(form.IsModified());
}

TEST_F(InvCardTest, TheClassifierGroupMayFixTheMethod)
{
    // A card without history: only its group's 0 fixes its method.
    asOwner(QStringLiteral("update EquipGroupRef set CanChangeMethod = 1"));
    // Every group was just set to allow a change, so the result depends on this one alone. Group 0
    // is left out of the search.
    const int group = value(QStringLiteral("select first 1 cdEquipGroup from EquipGroupRef where cdEquipGroup <> 0 "
                                           "order by cdEquipGroup"))
                          .toInt();
    ASSERT_NE(group, 0);
    // The card must have no history, because depreciation already charged locks the method by
    // itself, as it does for the building 6502, and would hide the effect of the group.
    const int card = value(QStringLiteral("select first 1 E.cdMain from EquipRef E where E.cdSignInv = 0 and not "
                                          "exists (select 1 from EquipCostList L where L.cdMain = E.cdMain) order by "
                                          "E.cdMain"))
                         .toInt();
    ASSERT_NE(card, 0);
    asOwner(QStringLiteral("update EquipRef set cdEquipGroup = %1 where cdMain = %2").arg(group).arg(card));
    {
        assets::TInvCardForm &form = open(card, 0);
        EXPECT_TRUE(form.MethodCB->isEnabled());
        delete &form;
    }
    // Only the group's flag differs from the first opening. The form is opened afresh to read it,
    // and the earlier one is already deleted, so open() cannot return it.
    asOwner(QStringLiteral("update EquipGroupRef set CanChangeMethod = 0 where cdEquipGroup = %1").arg(group));
    assets::TInvCardForm &form = open(card, 0);
    EXPECT_FALSE(form.MethodCB->isEnabled());
    EXPECT_FALSE(form.RowControl(QStringLiteral("COEFFICIENT"))->isEnabled());
}

TEST_F(InvCardTest, PostingsAreRewrittenOnlyWithRight99)
{
    // Joins the keys of the asset's operations into one string. Rewritten operations get new keys,
    // so the string changes even when their number stays the same; the inner order by keeps it
    // comparable.
    const QString operations =
        QStringLiteral("select list(cdEconomyDocum) from (select cdEconomyDocum from EconomyDocum where cdMain = 6502 "
                       "order by cdEconomyDocum)");
    const QString before = value(operations).toString();
    // An empty list would make the later comparisons meaningless.
    ASSERT_FALSE(before.isEmpty());
    // The accountant works in ООО «Ромашка» but may not recount postings.
    support::openAsUser(db(), databasePath(), QStringLiteral("ZIR_BUH"), QStringLiteral("бухгалтер"));
    // The globals have to name the same user as the database login above; the right granted
    // further down is entered for this client, 1102.
    shell::cdClientUserGlb = 1102;
    shell::cdClientUserGroupGlb = 101;
    acceptDialogs({{QStringLiteral("FromDateE"), monthStart(-2)}, {QStringLiteral("ToDateE"), monthStart(-1)}});
    assets::ResetAssetPosts(6502, 0);
    ASSERT_FALSE(answerer.messages().empty());
    EXPECT_EQ(answerer.messages().back().text, QStringLiteral("Нет прав для пересчета проводок"));
    EXPECT_EQ(answerer.messages().back().caption, QStringLiteral("Критическая ситуация"));
    EXPECT_EQ(value(operations).toString(), before) << "nothing was written";

    // Gives the user right 99 for firm 1010, the one the work is done in. It is inserted as the
    // owner, and the same call is then repeated with everything else unchanged.
    asOwner(QStringLiteral("insert into ClientDoList (cdClient, cdDo, cdOn) values (1102, 99, 1010)"));
    const size_t asked = answerer.messages().size();
    // With the right granted the operation goes on to show a report, so the preview is replaced by
    // one that reports success without opening a window.
    report::setPreviewEntries({[](report::Report &, report::Report *, const QStringList &, const QVariantList &,
                                  const report::BeforePrepareHandler &) { return true; },
                               {}});
    assets::ResetAssetPosts(6502, 0);
    report::setPreviewEntries({});
    EXPECT_EQ(answerer.messages().size(), asked) << "no refusal";
    EXPECT_NE(value(operations).toString(), before) << "the months' operations were written anew";
}

TEST_F(InvCardTest, TaxWearStartsOn2002WithoutTheStartSetting)
{
    QDate start;
    // The runner notes the date the dialog proposes and then cancels, so nothing is calculated and
    // the same asset can be asked twice.
    assets::SetOperationDialogRunner([&start](assets::TAssetOperationDlg &dialog) {
        start = dialog.DateOf("StartDateE");
        return false;
    });
    assets::CalcWearNU(6501, 0);
    EXPECT_EQ(start, QDate(2002, 1, 1));
    // The setting is a text in the order day, month, year: 01.03.2005 has to come out as 1 March,
    // not 3 January. The next call already uses it, so the value is not remembered from the first
    // one.
    setOption(1004, QStringLiteral("General"), QStringLiteral("OSSTARTDATE"), QStringLiteral("01.03.2005"));
    assets::CalcWearNU(6501, 0);
    EXPECT_EQ(start, QDate(2005, 3, 1));
}

TEST_F(InvCardTest, TheGridsKeepTheirLayoutsPerWindowKind)
{
    controls::XmlNode node;
    {
        assets::TInvCardForm &form = open(6502, 0);
        // Three grids get a new first column width and RepairGr is left alone, so that a layout
        // loaded into the wrong grid shows up in the checks below.
        for (controls::TKivDBGrid *grid : {form.EquipCostGr, form.PostGr, form.ZalogGr}) {
            controls::GridLayoutDesc layout = grid->layoutDesc();
            layout.Columns.front().Width = 211;
            grid->applyLayoutDesc(layout);
        }
        form.SaveSettings(node);
        delete &form;
    }
    // Grids that were not touched are saved as well, each under its own name.
    for (const char *name : {"ConsistGr", "TreasuresGr", "RepairGr", "ZalogGr", "EquipCostGr", "PostGr"})
        EXPECT_NE(node.find(QLatin1String(name)), nullptr) << name;
    // Another asset of the same kind takes over the layout saved from 6502: it belongs to the kind
    // of window, not to the card.
    assets::TInvCardForm &again = open(6501, 0);
    again.LoadSettings(node);
    EXPECT_EQ(again.EquipCostGr->layoutDesc().Columns.front().Width, 211);
    EXPECT_EQ(again.PostGr->layoutDesc().Columns.front().Width, 211);
    EXPECT_EQ(again.ZalogGr->layoutDesc().Columns.front().Width, 211);
    // The untouched grid must not have picked up the width of its neighbours.
    EXPECT_NE(again.RepairGr->layoutDesc().Columns.front().Width, 211);
    delete &again;

    // An intangible asset's card has no precious materials, repairs or
    // pledges: its layout is kept without them.
    assets::TInvCardForm &intangible = open(6540, 1);
    QApplication::processEvents(); // the removed pages are gone now
    // The grid pointer is null once its page is gone, so code that walks the grids has to allow
    // for missing ones.
    EXPECT_EQ(intangible.TreasuresGr, nullptr);
    controls::XmlNode other;
    intangible.SaveSettings(other);
    EXPECT_NE(other.find(QStringLiteral("EquipCostGr")), nullptr);
    EXPECT_EQ(other.find(QStringLiteral("RepairGr")), nullptr);
}

TEST_F(InvCardTest, EntryPointsOpenTheCardByItsOwnKind)
{
    views::TEntryPoints &points = views::TEntryPoints::instance();
    // Registration is global. The fixture's TearDown takes these calls off by name, so one added
    // to the registration belongs in its list too.
    for (const char *call :
         {"ShowAmortHistory", "CalcAmortOne", "DeleteAmort", "CorrectTaxAmort", "ResetAssetPosts", "CalcWearNU"})
        EXPECT_TRUE(points.HasCall(QLatin1String(call))) << call;
    // Only the key is passed. The kind is found from the card itself, which gives 2 for asset
    // 6550.
    views::ViewPtr<views::TView> byMain = points.MakeView(QStringLiteral("TInvCard.CreateByMain"), {6550});
    auto *card = dynamic_cast<assets::TInvCard *>(byMain.get());
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->cdSignInv(), 2);
    // The property is set by name through the base view and read back through the card's own
    // accessor, so both must reach the same flag.
    byMain->SetProperty(QStringLiteral("CheckCard"), rtl::Variant(true));
    EXPECT_TRUE(card->CheckCard());
}

} // namespace

namespace {

// The prints prepared instead of shown: their page texts.
class InvCardPrintTest : public InvCardTest
{
protected:
    void SetUp() override
    {
        InvCardTest::SetUp();
        // Takes the place of the preview window: the passed names and values become global report
        // variables, the report is prepared, and the texts of its pages are kept in printed for
        // the test to search.
        report::setPreviewEntries({[this](report::Report &r, report::Report *, const QStringList &names,
                                          const QVariantList &values, const report::BeforePrepareHandler &) {
                                       report::Variables &globals = report::globalVariables();
                                       // Cleared first, so that a report cannot pick up a variable
                                       // left by the one printed before it.
                                       globals.clear();
                                       for (qsizetype i = 0; i < names.size(); ++i)
                                           globals.set(names.at(i), values.value(i));
                                       // A report that fails to prepare returns before printed is
                                       // touched. That is why the tests empty the list before each
                                       // print: old texts would otherwise pass for new ones.
                                       if (!r.prepare())
                                           return false;
                                       printed.clear();
                                       for (int p = 0; p < r.preparedReport().pageCount(); ++p)
                                           printed << r.preparedReport().pageTexts(p);
                                       return true;
                                   },
                                   {}});
    }
    void TearDown() override
    {
        // The installed lambda holds this fixture's address, so it is removed before the object
        // goes.
        report::setPreviewEntries({});
        InvCardTest::TearDown();
    }
    // The separator keeps a phrase from being found across the end of one text and the start of
    // the next.
    [[nodiscard]] bool shows(const QString &text) const { return printed.join(QLatin1Char('|')).contains(text); }
    QStringList printed;
};

TEST_F(InvCardPrintTest, EachPrintShowsItsTexts)
{
    // Within this test the name hides the fixture's history(), which counts rows. The argument
    // picks the radio button: 1 for BuhRB, 2 for NalRB, anything else for OldRB.
    const auto history = [this](int kind) {
        assets::SetOperationDialogRunner([kind](assets::TAssetOperationDlg &dialog) {
            (kind == 1 ? dialog.BuhRB : kind == 2 ? dialog.NalRB : dialog.OldRB)->setChecked(true);
            return true;
        });
        printed.clear();
        assets::ShowAmortHistory(6502);
    };
    history(1);
    EXPECT_TRUE(shows(QStringLiteral("(бухгалтерский учет)"))) << printed.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(shows(QStringLiteral("Здание склада, инв.№ ОС-0002")));
    history(2);
    EXPECT_TRUE(shows(QStringLiteral("(налоговый учет)")));
    history(3);
    EXPECT_TRUE(shows(QStringLiteral("История расчета основных средств для \"Здание склада\"")));

    assets::TInvCardForm &form = open(6502, 0);
    printed.clear();
    form.Os6MIClick();
    EXPECT_TRUE(shows(QStringLiteral("ИНВЕНТАРНАЯ КАРТОЧКА учета объекта основных средств № ОС-0002")))
        << printed.join(QLatin1Char('|')).toStdString();

    // Replaces the runner left by the history prints, which checks a report kind and sets no
    // dates.
    acceptDialogs({{QStringLiteral("FromDateE"), monthStart(-2)}, {QStringLiteral("ToDateE"), monthStart(-1)}});
    printed.clear();
    form.ResetPostBtnClick();
    EXPECT_TRUE(shows(QStringLiteral("Пересчитаны проводки за период")))
        << printed.join(QLatin1Char('|')).toStdString();
    // The report has to name the asset whose postings were recounted, not just the period.
    EXPECT_TRUE(shows(QStringLiteral("6502")));
}

} // namespace
