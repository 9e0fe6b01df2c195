/*
 * Drives the asset group card, the depreciation document and the monthly wear list through their
 * real forms and compares the outcome with SQL run on the fixture's database. A typical test opens
 * a form, edits its queries or calls a click handler, then reads the tables back. Replies to
 * message boxes are queued before the action that asks, and parameter dialogs are answered by a
 * runner function that has to be installed beforehand. Print tests go one step further: they
 * replace the preview hook, so a report is prepared and its page texts are kept for searching. The
 * dialog runner and the preview hook outlive a single test, which is why the fixtures reset them
 * on teardown.
 */
#include "assets/asset_operations.h"
#include "assets/inv_card.h"
#include "assets/inv_gr_card.h"
#include "assets/os_amortization.h"
#include "assets/wear_month_form.h"
#include "controls/kiv_query.h"
#include "platform/data/field.h"
#include "platform/report/prepared_report.h"
#include "platform/report/preview_entries.h"
#include "platform/report/report.h"
#include "platform/report/variables.h"
#include "platform/rtl/errors.h"
#include "shell/services/register_form.h"
#include "shell/services/reopen_query.h"
#include "tests/assets/assets_fixture.h"
#include "views/document.h"

#include <QAbstractButton>
#include <QAction>
#include <QDateEdit>

#include <gtest/gtest.h>

namespace {

using assetstest::AssetsTest;

// Key of the group under test; its members are 6531, 6532 and 6533. Several SQL strings below
// spell 6530 out, so a new value here has to be carried into them too.
constexpr int kGroup = 6530;

class InvGrCardTest : public AssetsTest
{
protected:
    // The runner is global and would go on answering dialogs in the next test, so it is emptied
    // before the base fixture shuts down.
    void TearDown() override
    {
        assets::SetOperationDialogRunner({});
        AssetsTest::TearDown();
    }

    // Walks the open forms and keeps the latest match that is of type F and visible. Gives null
    // when there is none, so callers test the result before using it.
    template <class F>
    static F *shown()
    {
        // The last one shown: a test may open several.
        F *last = nullptr;
        for (views::TViewForm *form : viewstest::openForms())
            if (auto *f = dynamic_cast<F *>(form); f && f->isVisible())
                last = f;
        return last;
    }
    // Shows the card as the program would and then finds its form among the open ones. It returns
    // a reference, so a gtest ASSERT cannot be used here; the exception ends the test before a
    // null form is touched.
    assets::TInvGrCardOSForm &openGroup(bool check = false)
    {
        views::TView::Show(assets::CreateInvGrCard(kGroup, check));
        assets::TInvGrCardOSForm *form = shown<assets::TInvGrCardOSForm>();
        if (!form)
            throw std::runtime_error("no group card shown");
        return *form;
    }
    // Reads the member keys in list order by running the form's own query to its end. The cursor
    // is left there, so a test that needs a certain member afterwards has to call Locate again.
    static std::vector<int> members(assets::TInvGrCardOSForm &form)
    {
        std::vector<int> keys;
        for (form.ListQ->First(); !form.ListQ->Eof(); form.ListQ->Next())
            keys.push_back(form.ListQ->FieldByName(QStringLiteral("CDMAIN"))->AsInteger());
        return keys;
    }
    // Key of the latest document of kind 117 that has at least one posting with a nonzero
    // cdEquipCost. With no such document the empty value turns into 0, which the caller has to
    // rule out.
    int firstAmortDocument()
    {
        return value(QStringLiteral("select first 1 D.cdDocum from DocumRef D where D.cdSignDocum = 117 and exists "
                                    "(select 1 from EconomyPost P where P.cdDocum = D.cdDocum and P.cdEquipCost <> 0) "
                                    "order by D.DocDate desc"))
            .toInt();
    }
};

TEST_F(InvGrCardTest, OpensWithSaveOffAndMembersByRightAlignedNumber)
{
    // The numbers are text, and plain text order would give 10, 2, 3, that is 6531, 6532, 6533.
    // Right-aligned they sort as 2, 3, 10, hence the expected 6532, 6533, 6531. They are set
    // before the card opens, so the list is read with them.
    exec(QStringLiteral("update MainRef set Named = '10' where cdMain = 6531"));
    exec(QStringLiteral("update MainRef set Named = '2' where cdMain = 6532"));
    exec(QStringLiteral("update MainRef set Named = '3' where cdMain = 6533"));
    assets::TInvGrCardOSForm &form = openGroup();
    EXPECT_FALSE(form.SaveBtn->isEnabled());
    EXPECT_FALSE(form.SelectBtn->isEnabled());
    EXPECT_TRUE(form.EditBtn->isEnabled());
    EXPECT_EQ(members(form), (std::vector<int>{6532, 6533, 6531}));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Инвентарная карточка группового учета ОС"));
    // A change of the useful life marks the group as depreciation-relevant.
    form.CardQ->EnsureEditing();
    // One field change has to show in two places: the card's AmortDependent flag and the save
    // button, which was off after opening.
    form.CardQ->FieldByName(QStringLiteral("USEFULLTIMEINMONTHS"))->setAsInteger(96);
    EXPECT_TRUE(form.GroupCard()->AmortDependent());
    EXPECT_TRUE(form.SaveBtn->isEnabled());
}

TEST_F(InvGrCardTest, SaveWritesTheGroupAndItsMembersCommonValues)
{
    assets::TInvGrCardOSForm &form = openGroup();
    form.CardQ->EnsureEditing();
    // Both values are set on the group's own card, not on a member; the check after saving looks
    // for them in the members' rows.
    form.CardQ->FieldByName(QStringLiteral("USEFULLTIMEINMONTHS"))->setAsInteger(120);
    form.CardQ->FieldByName(QStringLiteral("CDCLIENT"))->setAsInteger(1021);
    form.ListQ->First();
    form.ListQ->Edit();
    form.ListQ->FieldByName(QStringLiteral("OBOZN"))->setAsString(QStringLiteral("Стеллаж новый"));
    form.ListQ->Post();
    // The key is taken before Save, so the later check does not depend on where the list stands
    // once saving is done.
    const int edited = form.ListQ->FieldByName(QStringLiteral("CDMAIN"))->AsInteger();
    EXPECT_TRUE(form.Save());
    EXPECT_FALSE(form.SaveBtn->isEnabled());
    // The group's own row is left out by cdMain <> 6530, so 3 means that all of 6531, 6532 and
    // 6533 took over both the useful life and the client.
    EXPECT_EQ(count(QStringLiteral("select 1 from EquipRef where cdMainGroup = 6530 and cdMain <> 6530 and "
                                   "UsefullTimeInMonths = 120 and cdClient = 1021")),
              3);
    EXPECT_EQ(value(QStringLiteral("select Obozn from MainRef where cdMain = :M"), {{QStringLiteral("M"), edited}})
                  .toString(),
              QStringLiteral("Стеллаж новый"));
}

// Removing a member asks first and takes effect in the database without a call to Save. A name
// edited on another member beforehand must survive that, and the card must cope with losing its
// members one after another.
TEST_F(InvGrCardTest, TakingOutKeepsAPendingNameAndTheOnlyMemberLeavesAnEmptyList)
{
    assets::TInvGrCardOSForm &form = openGroup();
    form.ListQ->Locate(QStringLiteral("CDMAIN"), 6531);
    form.ListQ->Edit();
    form.ListQ->FieldByName(QStringLiteral("OBOZN"))->setAsString(QStringLiteral("Переименован"));
    form.ListQ->Post();
    form.ListQ->Locate(QStringLiteral("CDMAIN"), 6532);
    // The reply is queued before the click because the question comes up inside the handler. After
    // a No all three members remain.
    answerer.answer(ui::Button::No);
    form.TakeOutBtnClick();
    EXPECT_EQ(members(form).size(), 3u);
    answerer.answer(ui::Button::Yes);
    // Counting the members ran the cursor to the end, so 6532 has to be found again or the click
    // would not act on it.
    form.ListQ->Locate(QStringLiteral("CDMAIN"), 6532);
    form.TakeOutBtnClick();
    EXPECT_EQ(members(form), (std::vector<int>{6531, 6533}));
    // A null group reference also reads as 0 here, so the check accepts either form of "belongs to
    // no group".
    EXPECT_EQ(value(QStringLiteral("select cdMainGroup from EquipRef where cdMain = 6532")).toInt(), 0);
    // Save was never called in this test: the new name of 6531 reached the table through the
    // removal of 6532.
    EXPECT_EQ(value(QStringLiteral("select Obozn from MainRef where cdMain = 6531")).toString(),
              QStringLiteral("Переименован"));
    // Takes out the two members still left, with one queued Yes for each question.
    for (int member : {6531, 6533}) {
        form.ListQ->Locate(QStringLiteral("CDMAIN"), member);
        answerer.answer(ui::Button::Yes);
        form.TakeOutBtnClick();
    }
    EXPECT_TRUE(form.ListQ->IsEmpty());
    EXPECT_FALSE(form.TakeOutBtn->isEnabled());
    // Emptying the group does not delete it or change its kind: the row 6530 is still there with
    // cdSignInv 100.
    EXPECT_EQ(value(QStringLiteral("select cdSignInv from EquipRef where cdMain = 6530")).toInt(), 100);
}

TEST_F(InvGrCardTest, DepreciationCommandsCarryTheGroupKeyAndKind)
{
    QVariantList calc, del;
    views::TEntryPoints &points = views::TEntryPoints::instance();
    // Both commands are replaced by recorders that keep the arguments they were called with, so
    // nothing is calculated or deleted and just the call itself is checked.
    points.RegisterCall(QStringLiteral("CalcAmortOne"), [&calc](const QVariantList &a) {
        calc = a;
        return QVariant();
    });
    points.RegisterCall(QStringLiteral("DeleteAmort"), [&del](const QVariantList &a) {
        del = a;
        return QVariant();
    });
    assets::TInvGrCardOSForm &form = openGroup();
    form.AmCalcMIClick();
    form.AmDelMIClick();
    // The two calls order their arguments differently: the calculation gets the key and then the
    // kind 100, the deletion gets -1, the kind and the key last.
    EXPECT_EQ(calc, (QVariantList{kGroup, 100}));
    EXPECT_EQ(del, (QVariantList{-1, 100, kGroup}));
}

TEST_F(InvGrCardTest, GroupCheckCountsThirteenMonthsWhateverTheCost)
{
    struct Case
    {
        // The rows below are filled by position: client, maf, economy, kind, months, cost,
        // expected texts. Moving a field here would silently shift the numbers in all of them.
        int client, maf, economy, kind, months;
        double cost;
        QStringList expected;
    };
    // The first row is complete and yields no text; the next four each spoil one field. The two
    // rows with 13 months differ in cost, 0 against 500000, and expect the same message. The last
    // row spoils everything and so fixes the order of the texts as well.
    const std::vector<Case> cases = {
        {1, 1, 1, 1, 60, 0, {}},
        {0, 1, 1, 1, 60, 0, {QStringLiteral("Не выбран ЦЕХ!!!")}},
        {1, 0, 1, 1, 60, 0, {QStringLiteral("Не выбрано мат.ответственное лицо")}},
        {1, 1, 0, 1, 60, 0, {QStringLiteral("Не выбрана хоз.операция")}},
        {1, 1, 1, 0, 60, 0, {QStringLiteral("Не выбран вид ОС")}},
        {1, 1, 1, 1, 13, 0, {QStringLiteral("Не указан СПИ")}},
        {1, 1, 1, 1, 13, 500000, {QStringLiteral("Не указан СПИ")}},
        {0,
         0,
         0,
         0,
         13,
         0,
         {QStringLiteral("Не выбран ЦЕХ!!!"), QStringLiteral("Не выбрано мат.ответственное лицо"),
          QStringLiteral("Не выбрана хоз.операция"), QStringLiteral("Не выбран вид ОС"),
          QStringLiteral("Не указан СПИ")}},
    };
    for (const Case &c : cases) {
        assets::InvCardFields f;
        f.cdClient = c.client;
        f.cdClientMaf = c.maf;
        f.cdEconomy = c.economy;
        f.cdEquipKind = c.kind;
        f.UsefullTimeInMonths = c.months;
        f.CostBalans = c.cost;
        // The comparison covers order as well as content. The joined texts name the failing row,
        // since a loop gives no other hint.
        EXPECT_EQ(assets::MissingGroupCardFields(f), c.expected) << c.expected.join(',').toStdString();
    }
}

TEST_F(InvGrCardTest, ClosingAsksAndChecksOnlyWithCheckCard)
{
    // The demo turns the check on for the firm; with CheckCard the 13 months warn.
    assets::TInvGrCardOSForm &form = openGroup(true);
    form.CardQ->EnsureEditing();
    form.CardQ->FieldByName(QStringLiteral("USEFULLTIMEINMONTHS"))->setAsInteger(13);
    // Cancel on the first question keeps the card open, and the 13 months have not come up yet.
    answerer.answer(ui::Button::Cancel);
    EXPECT_FALSE(form.CanClose());
    // Two replies for two questions: the first No declines saving, the second answers the warning
    // about the useful life and keeps the card open.
    answerer.answer(ui::Button::No);
    answerer.answer(ui::Button::No);
    EXPECT_FALSE(form.CanClose());
    EXPECT_EQ(answerer.messages().back().caption, QStringLiteral("Предупреждение"));
    EXPECT_EQ(answerer.messages().back().text, QStringLiteral("Не указан СПИ\n\nВЫХОДИМ???"));
    // The check's Yes lets it go.
    answerer.answer(ui::Button::No);
    // CanClose just answers whether closing is allowed and the form stays open, so the same card
    // can be asked again below.
    answerer.answer(ui::Button::Yes);
    EXPECT_TRUE(form.CanClose());
    // Without CheckCard a No closes at once.
    form.GroupCard()->SetCheckCard(false);
    // The count taken here proves that a single question follows. A warning would add a second
    // message and break asked + 1.
    const size_t asked = answerer.messages().size();
    answerer.answer(ui::Button::No);
    EXPECT_TRUE(form.CanClose());
    EXPECT_EQ(answerer.messages().size(), asked + 1);
}

TEST_F(InvGrCardTest, CreateByMainOfAGroupKeyMakesTheGroupCard)
{
    views::ViewPtr<views::TView> view =
        views::TEntryPoints::instance().MakeView(QStringLiteral("TInvCard.CreateByMain"), {kGroup});
    // The same entry point chooses the view from the key: 6530 gives the group card, 6531 the
    // single one. A cast of a null pointer is null too, so the check also fails when no view was
    // made.
    EXPECT_NE(dynamic_cast<assets::TInvGrCardOS *>(view.get()), nullptr);
    view = views::TEntryPoints::instance().MakeView(QStringLiteral("TInvCard.CreateByMain"), {6531});
    EXPECT_NE(dynamic_cast<assets::TInvCard *>(view.get()), nullptr);
}

TEST_F(InvGrCardTest, GroupPrintRowsFollowTheMembers)
{
    const Bindings today{{QStringLiteral("D"), QDate::currentDate()}};
    // Rows with N above 0 are the members, three for this group.
    EXPECT_EQ(count(QStringLiteral("select N from Print_GrInvCard(6530, :D, 0) where N > 0"), today), 3);
    // The first row carries the group's own number. Both sides are trimmed, so padding in either
    // column does not matter.
    EXPECT_EQ(value(QStringLiteral("select first 1 CardNumber from Print_GrInvCard(6530, :D, 0)"), today)
                  .toString()
                  .trimmed(),
              value(QStringLiteral("select Named from MainRef where cdMain = 6530")).toString().trimmed());
    // A key that is no group prints nothing.
    EXPECT_EQ(count(QStringLiteral("select N from Print_GrInvCard(6531, :D, 0)"), today), 0);
}

TEST_F(InvGrCardTest, AmortizationDocumentRefusesMissingKeysAndListsDebitAssetHalves)
{
    // Opens the document view for a key. A refused key surfaces as an rtl::Error thrown out of
    // this call.
    auto show = [](int key) { views::TView::Show(views::TDocument::Create<assets::TOSAmortizationCard>(0, key)); };
    EXPECT_THROW(show(0), rtl::Error);
    try {
        show(999);
        // Reached just when nothing was thrown. ADD_FAILURE records the failure without throwing,
        // so the handler below cannot swallow it.
        ADD_FAILURE() << "a gone key opened";
    } catch (const rtl::Error &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Нет документа с кодом 999"));
    }
    const int doc = firstAmortDocument();
    // Stops here on 0, because opening key 0 would throw, as shown above, and hide the real cause:
    // no suitable document in the data.
    ASSERT_NE(doc, 0);
    show(doc);
    assets::TOSAmortizationForm *form = shown<assets::TOSAmortizationForm>();
    ASSERT_NE(form, nullptr);
    // The expected rows are counted straight from the postings: sign 1 and a nonzero cdEquipCost.
    // The form's row count and total are both held against this condition.
    const int expected = count(QStringLiteral("select 1 from EconomyPost where cdDocum = :D and cdPostSign = 1 and "
                                              "cdEquipCost <> 0"),
                               {{QStringLiteral("D"), doc}});
    EXPECT_GT(expected, 0);
    EXPECT_EQ(form->ListQ->RecordCount(), expected);
    // The tolerance of 0.005 is half of the second decimal, so floating-point noise passes while a
    // difference of 0.01 fails.
    EXPECT_NEAR(form->Total(),
                value(QStringLiteral("select sum(Summa) from EconomyPost where cdDocum = :D and cdPostSign = 1 and "
                                     "cdEquipCost <> 0"),
                      {{QStringLiteral("D"), doc}})
                    .toDouble(),
                0.005);
    EXPECT_TRUE(form->InvCardBtn->isEnabled());
    // Refresh stands on the asset it stood on.
    form->ListQ->Last();
    // The list is moved to its last row first; a refresh that fell back to the first row would
    // then show up whenever there is more than one asset.
    const int at = form->ListQ->FieldByName(QStringLiteral("CDMAIN"))->AsInteger();
    form->RefreshData();
    EXPECT_EQ(form->ListQ->FieldByName(QStringLiteral("CDMAIN"))->AsInteger(), at);
    // The credit halves are there and stay out.
    EXPECT_GT(count(QStringLiteral("select 1 from EconomyPost where cdDocum = :D and cdPostSign = 0"),
                    {{QStringLiteral("D"), doc}}),
              0);
    // A document of another type lists nothing, and the card button is off.
    const int other = value(QStringLiteral("select first 1 cdDocum from DocumRef where cdSignDocum <> 117 and "
                                           "cdClientSelf <> 0 order by cdDocum"))
                          .toInt();
    show(other);
    assets::TOSAmortizationForm *empty = shown<assets::TOSAmortizationForm>();
    // The first document's form is still open, so this makes sure that the form found belongs to
    // the second document and not to the first one again.
    ASSERT_NE(empty, form);
    EXPECT_TRUE(empty->ListQ->IsEmpty());
    EXPECT_FALSE(empty->InvCardBtn->isEnabled());
    EXPECT_DOUBLE_EQ(empty->Total(), 0);
}

TEST_F(InvGrCardTest, UnwrittenTreasures)
{
    views::TEntryPoints &points = views::TEntryPoints::instance();
    // Asks through the registered entry point, by name, as other parts of the program can, instead
    // of calling a function directly.
    const auto has = [&points](int key) {
        return points.Invoke(QStringLiteral("HasUnwrittenTreasures"), {key}).toBool();
    };
    EXPECT_FALSE(has(6531)); // none
    // An empty WriteOffDate is what makes the item count as not written off; setting today's date
    // further down turns the answer back to false.
    exec(QStringLiteral("insert into Treasures2Equipment (cdTreasures2Equipment, cdMain, cdTreasures, HowMany, "
                        "WriteOffDate) values (9001, 6531, 2, 1, null)"));
    EXPECT_TRUE(has(6531));
    exec(QStringLiteral("update Treasures2Equipment set WriteOffDate = :D where cdTreasures2Equipment = 9001"),
         {{QStringLiteral("D"), QDate::currentDate()}});
    EXPECT_FALSE(has(6531));
}

TEST_F(InvGrCardTest, WearMonthTextsAndParameters)
{
    // Any day of the month will do for the title: 31 March 2024 gives "март 2024". The kind 1
    // selects the wording for intangible assets.
    EXPECT_EQ(assets::WearMonthTitle(1, QDate(2024, 3, 31)),
              QStringLiteral("Отчет по износу Нематериальных активов за март 2024"));
    EXPECT_EQ(assets::WearMonthLowPriceNote(5000), QStringLiteral("(балансовая стоимость больше 5000 руб.)"));
    EXPECT_TRUE(assets::WearMonthLowPriceNote(0).isEmpty());
    // The coefficient is 100 divided by the value, rounded to two decimals: 100 / 0.8 = 125 and
    // 100 / 3 = 33.33. Zero gives 0 instead of a division by zero.
    EXPECT_DOUBLE_EQ(assets::WearMonthCoefficient(0.8), 125);
    EXPECT_DOUBLE_EQ(assets::WearMonthCoefficient(3), 33.33);
    EXPECT_DOUBLE_EQ(assets::WearMonthCoefficient(0), 0);
    auto *form = qobject_cast<assets::TWearMonthForm *>(shell::GetRegisteredForm(QStringLiteral("WearMonthForm")));
    ASSERT_NE(form, nullptr);
    const QDate month = QDate::currentDate().addMonths(-1);
    // The -1 stands for all firms, the 0 after it sets no price limit, and the last 0 is the asset
    // kind, matched by cdSignInv = 0 in the query below.
    assets::WearMonthParams params{month, -1, 0, false, 0};
    form->SetParams(params);
    // Parameters go in first, since opening the list reads its rows by them.
    form->OpenList();
    const int rows = form->ListQ->RecordCount();
    // The form was given a day inside the month, while the cost rows are dated on the first, so
    // the query builds day 1 of the same month.
    EXPECT_EQ(rows, count(QStringLiteral("select 1 from EquipCostList H join EquipRef E on E.cdMain = H.cdMain where "
                                         "E.cdSignInv = 0 and H.CostDate = :M and H.SumAm_BU <> 0"),
                          {{QStringLiteral("M"), QDate(month.year(), month.month(), 1)}}));
    double cost = 0, am = 0, rest = 0;
    // Fills its three arguments by reference; they start at 0, so the check on am needs a real
    // sum.
    form->Totals(cost, am, rest);
    EXPECT_GT(am, 0);
    // The same registered instance keeps them.
    EXPECT_EQ(qobject_cast<assets::TWearMonthForm *>(shell::GetRegisteredForm(QStringLiteral("WearMonthForm")))
                  ->Params()
                  .DateOn,
              month);
}

// A firm's wear list takes in the assets of its departments; another
// firm's stay out, and -1 lists them all.
TEST_F(InvGrCardTest, WearMonthListsTheFirmsDepartments)
{
    const QDate month = QDate::currentDate().addMonths(-1);
    // The cost rows inserted below carry this date, while the report is asked with a day inside
    // the month, so it has to match them by month.
    const QDate first(month.year(), month.month(), 1);
    // One card in the department "Бухгалтерия" (1021, under 1010) and one of
    // another firm, each with the month's depreciation; a card's firm is
    // its department's.
    for (const auto &[key, department] : {std::pair{490001, 1021}, std::pair{490002, 1011}}) {
        exec(QStringLiteral("insert into MainRef (cdMain, Main, Obozn, Named, cdSign, cdMsh) values (:K, 'Пресс', "
                            "'Пресс', :N, 245, 796)"),
             {{QStringLiteral("K"), key}, {QStringLiteral("N"), QStringLiteral("ИН-%1").arg(key)}});
        // cdClientSelf is 0 on both cards, so the firm can be found just through cdClient: 1021
        // leads to firm 1010, and 1011 is the other firm.
        exec(QStringLiteral("insert into EquipRef (cdMain, cdSignInv, cdClientSelf, cdClient, cdAmor, CostBalans, "
                            "Cost_Virgin, UsefullTimeInMonths) values (:K, 0, 0, :F, 2, 6000, 6000, 60)"),
             {{QStringLiteral("K"), key}, {QStringLiteral("F"), department}});
        // The card key doubles as the key of the cost row, which keeps the two rows apart. The
        // figures agree: 6000 less 100 of depreciation leaves 5900.
        exec(QStringLiteral("insert into EquipCostList (cdEquipCost, cdMain, CostDate, CostBalans, SumAm, SumAm_BU, "
                            "CostRest_BU) values (:K, :K, :M, 6000, 100, 100, 5900)"),
             {{QStringLiteral("K"), key}, {QStringLiteral("M"), first}});
    }
    // Gives the number of report rows for one card under one firm. Expecting exactly 1 also
    // catches a card listed twice.
    const auto listed = [&](int firm, int key) {
        return count(QStringLiteral("select 1 from Report_Wear_Month(:D, :F, 0, 0, 0) where cdMain = :K"),
                     {{QStringLiteral("D"), month}, {QStringLiteral("F"), firm}, {QStringLiteral("K"), key}});
    };
    EXPECT_EQ(listed(1010, 490001), 1);
    EXPECT_EQ(listed(1010, 490002), 0);
    EXPECT_EQ(listed(1011, 490002), 1);
    EXPECT_EQ(listed(-1, 490001) + listed(-1, 490002), 2);
}

} // namespace

namespace {

// The prints prepared instead of shown: their page texts.
class GroupPrintTest : public InvGrCardTest
{
protected:
    // The base fixture comes first, then the hook that stands in for the preview. It hands the
    // caller's variables to the report, prepares it and collects the texts page by page.
    void SetUp() override
    {
        InvGrCardTest::SetUp();
        report::setPreviewEntries({[this](report::Report &r, report::Report *, const QStringList &names,
                                          const QVariantList &values, const report::BeforePrepareHandler &) {
                                       report::Variables &globals = report::globalVariables();
                                       // Variables from an earlier print are dropped, so a report
                                       // cannot pick up a value that its own caller did not pass.
                                       globals.clear();
                                       for (qsizetype i = 0; i < names.size(); ++i)
                                           globals.set(names.at(i), values.value(i));
                                       // A failed preparation is reported to the caller and leaves
                                       // the texts of the earlier print untouched.
                                       if (!r.prepare())
                                           return false;
                                       // Just the latest report is kept. The wear report test
                                       // relies on this when it prints twice and looks for a note
                                       // that must be gone.
                                       printed.clear();
                                       for (int p = 0; p < r.preparedReport().pageCount(); ++p)
                                           printed << r.preparedReport().pageTexts(p);
                                       return true;
                                   },
                                   {}});
    }
    void TearDown() override
    {
        // The hook holds a pointer to this fixture, so it has to be removed before the object goes
        // away.
        report::setPreviewEntries({});
        InvGrCardTest::TearDown();
    }
    // The separator keeps neighbouring texts from running together, so a searched phrase has to
    // stand inside one piece of printed text.
    [[nodiscard]] QString all() const { return printed.join(QLatin1Char('|')); }
    QStringList printed;
};

TEST_F(GroupPrintTest, GroupCardPrintsItsMembersOnTheChosenDate)
{
    // Plays the user: finds the date editor by its object name, sets 15 March 2025 and accepts by
    // returning true. It must be in place before the print command opens the dialog.
    assets::SetOperationDialogRunner([](assets::TAssetOperationDlg &dialog) {
        if (auto *e = dialog.findChild<QDateEdit *>(QStringLiteral("OnDateE")))
            e->setDate(QDate(2025, 3, 15));
        return true;
    });
    assets::TInvGrCardOSForm &form = openGroup();
    form.PrintMIClick();
    const QString text = all();
    // The phrases sample different parts of the card: its heading with the group number, the
    // chosen date, a member's name and number, and a person.
    for (const QString &expected :
         {QStringLiteral("ИНВЕНТАРНАЯ КАРТОЧКА № ОС-Г001"),
          QStringLiteral("группового учета объектов основных средств"), QStringLiteral("дата составления 15.03.2025"),
          QStringLiteral("Станок токарный"), QStringLiteral("ОС-Г001-3"), QStringLiteral("Петров Пётр Петрович")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " in " << text.toStdString();
}

TEST_F(GroupPrintTest, WearReportTitleNoteAndTotals)
{
    auto *form = qobject_cast<assets::TWearMonthForm *>(shell::GetRegisteredForm(QStringLiteral("WearMonthForm")));
    ASSERT_NE(form, nullptr);
    const QDate month = QDate::currentDate().addMonths(-1);
    // The limit of 5000 is what brings the price note onto the page, and the kind 1 decides the
    // title expected below.
    form->SetParams({month, -1, 5000, false, 1});
    form->OpenList();
    form->PrintBtnClick();
    const QString text = all();
    EXPECT_TRUE(text.contains(assets::WearMonthTitle(1, month))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("(балансовая стоимость больше 5000 руб.)")));
    EXPECT_TRUE(text.contains(QStringLiteral("Всего за месяц:")));
    // The same form is given a limit of 0 and opened again, so the second print must come without
    // the note.
    form->SetParams({month, -1, 0, false, 0});
    form->OpenList();
    form->PrintBtnClick();
    EXPECT_FALSE(all().contains(QStringLiteral("балансовая стоимость больше")));
}

} // namespace

namespace {

TEST_F(InvGrCardTest, ShowWearMonthAsksTheParametersAndKeepsThem)
{
    const QDate month = QDate::currentDate().addMonths(-1);
    // The month is captured by value because the runner is stored globally and must not depend on
    // this function's locals.
    assets::SetOperationDialogRunner([month](assets::TAssetOperationDlg &dialog) {
        if (auto *e = dialog.findChild<QDateEdit *>(QStringLiteral("DateOnE")))
            e->setDate(month);
        return true;
    });
    views::TEntryPoints &points = views::TEntryPoints::instance();
    ASSERT_TRUE(points.HasCall(QStringLiteral("ShowWearMonth")));
    // The argument 1 is the asset kind and comes from the caller, while the date comes from the
    // dialog; the form must end up with both.
    EXPECT_TRUE(points.Invoke(QStringLiteral("ShowWearMonth"), {1}).toBool());
    auto *form = qobject_cast<assets::TWearMonthForm *>(shell::GetRegisteredForm(QStringLiteral("WearMonthForm")));
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->Params().cdSignInv, 1);
    EXPECT_EQ(form->Params().DateOn, month);
    EXPECT_TRUE(form->windowTitle().startsWith(QStringLiteral("Отчет по износу Нематериальных активов")));
    // Cancelled: the list keeps what it had.
    assets::SetOperationDialogRunner([](assets::TAssetOperationDlg &) { return false; });
    EXPECT_FALSE(points.Invoke(QStringLiteral("ShowWearMonth"), {0}).toBool());
    EXPECT_EQ(form->Params().cdSignInv, 1);
}

} // namespace
