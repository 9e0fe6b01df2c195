/*
 * Drives the outgoing invoice card (document type 2) against the demo database, through its data
 * sets, buttons and key handler. Settings, rights and rows are put in place by SQL first, because
 * the card is opened with openOut only after them; a test that changes them later reopens the card
 * or calls RefreshData. What the form holds is read from CardQ and ListQ, and what was stored is
 * read back by SQL, so a check shows which side it is about. Questions are answered through the
 * shared answerer, whose answer must be queued before the click that asks. The tests also share
 * the entry point and quantity dialog registries, and where they replace an entry for a while a
 * scope guard puts it back.
 */
#include "tests/documents/out_card_fixture.h"

#include "controls/db_edit.h"
#include "controls/kiv_query.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/rtl/variant.h"
#include "shell/containers/variant_map.h"
#include "tests/support/demo_session.h"
#include "tests/views/test_views.h"
#include "views/entry_points.h"
#include "views/input_n_val_form.h"
#include "views/quantity_dialogs.h"
#include "views/store_card_params.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <vector>

namespace documentstest {
namespace {

using documents::TOutCardNewForm;

// The stock card run for a choice: answers at once with one incoming line
// and keeps what it was asked with.
class ChosenIncomingLine : public views::TView
{
public:
    // The request and the answer come by value and are moved into the view, so it depends on
    // nothing of the caller's while it runs.
    ChosenIncomingLine(Token token, const QString &params, views::TStoreCardParams given, QVariantMap answer)
        : TView(token, params)
        , m_given(std::move(given))
        , m_answer(std::move(answer))
    {}

    // Outlives the views, which are gone by the time a test looks at the request. It keeps the
    // last value until the next choice, so read it only after a choice was made in the same case.
    static views::TStoreCardParams &lastGiven()
    {
        static views::TStoreCardParams given;
        return given;
    }

    [[nodiscard]] QString ViewName() const override { return QStringLiteral("Складская карточка для выбора"); }
    void StoreSelection() override
    {
        // The request is recorded when the selection is stored, not when the view is built, so
        // lastGiven shows a choice that really went through to its end.
        lastGiven() = m_given;
        // Each pair is published under its own key, so a test decides which values the chosen line
        // offers, such as cdMoveInSel and RestInSel.
        for (auto it = m_answer.cbegin(); it != m_answer.cend(); ++it)
            Values().SetValue(it.key(), rtl::Variant::fromQVariant(it.value()));
    }

protected:
    std::unique_ptr<views::TViewForm> FormClass() override
    {
        viewstest::FormScript script;
        script.onInit = [](views::TViewForm &form) {
            // The zero timer lets the initialisation finish and sets the result when the event
            // loop next runs, so the choice ends without a user. The form is also the timer's
            // context object: if it is destroyed first, Qt drops the call and the captured
            // reference is never used.
            QTimer::singleShot(0, &form, [&form] { form.setModalResult(1); });
        };
        return std::make_unique<viewstest::TestForm>(script);
    }

private:
    views::TStoreCardParams m_given;
    QVariantMap m_answer;
};

// Adds the two ways of reading that the tests compare: header sees the open card, including values
// not saved yet, while selectInt sees only what is in the database.
class OutCardFormTest : public OutCardTest
{
protected:
    static void closeCard(TOutCardNewForm *card)
    {
        // Events are processed after the close so that its pending work is done before the next
        // card is opened, often for the same document. The pointer is not to be used after this
        // call.
        card->close();
        viewstest::processEvents();
    }
    static QVariant header(TOutCardNewForm *card, const char *field) { return value(card->CardQ, field); }
    // A null converts to 0 here, so a check for 0 does not tell a cleared column from a null one.
    // Where that matters, use selectOne and isNull.
    int selectInt(const QString &sql) { return selectOne(sql).toInt(); }
};

// Opens an unsaved invoice once for each set of settings and compares the header it starts with.
TEST_F(OutCardFormTest, ANewInvoiceTakesItsDefaultsFromTheSettingsAndTheBuyer)
{
    // The rows differ so that each setting shows its effect: empty comments give an empty comment,
    // the general comment is used when the firm has none, and the comment of firm 1010 wins over
    // the general one in the last row.
    const struct
    {
        const char *state;        // DOCUMSTATEDEF/2
        const char *typePriceOut; // General/TypePriceOut
        const char *comment;      // DefaultComments/OutComment
        const char *firmComment;  // DefaultComments/OutComment_1010
        // With "1" the new header's CDGOODSOUT is the firm itself, 1010; with "0" it stays 0.
        const char *goodsOutIsFirm;
        int expectedState;
        int expectedPriceNum;
        const char *expectedComment;
        int expectedGoodsOut;
        int expectedOptions;
    } cases[] = {
        {"80", "0", "", "", "0", 80, 0, "", 0, 256},
        {"90", "3", "Отгрузка", "", "1", 90, 3, "Отгрузка", 1010, 256},
        {"80", "2", "Отгрузка", "Своя отгрузка", "0", 80, 2, "Своя отгрузка", 0, 256},
    };
    // All five settings are written for every case, the empty ones too, so nothing is left over
    // from the case before.
    for (const auto &c : cases) {
        setOption(1004, QStringLiteral("DOCUMSTATEDEF"), QStringLiteral("2"), QLatin1String(c.state));
        setOption(1004, QStringLiteral("General"), QStringLiteral("TypePriceOut"), QLatin1String(c.typePriceOut));
        setOption(1004, QStringLiteral("DefaultComments"), QStringLiteral("OutComment"), QString::fromUtf8(c.comment));
        setOption(1004, QStringLiteral("DefaultComments"), QStringLiteral("OutComment_1010"),
                  QString::fromUtf8(c.firmComment));
        setOption(1004, QStringLiteral("General"), QStringLiteral("New_Doc_GoodsOut_Is_ClientSelf"),
                  QLatin1String(c.goodsOutIsFirm));
        // The key -1 asks for a new document, so the header holds defaults only and there is no
        // row in the database to compare with.
        TOutCardNewForm *card = openOut(-1);
        ASSERT_TRUE(card);
        // Marks a failure with the state and the price kind, for instance "80/0" for the first
        // case.
        const std::string label = c.state + std::string("/") + c.typePriceOut;
        EXPECT_EQ(header(card, "CDSIGNDOCUM").toInt(), 2) << label;
        EXPECT_EQ(header(card, "CDSIGNSTATE").toInt(), c.expectedState) << label;
        // The expected buyer is the value the fixture's SetUp puts into cdClientRoznicaGlb, not a
        // setting of this test.
        EXPECT_EQ(header(card, "CDCLIENT").toInt(), 1031) << "the retail buyer";
        EXPECT_EQ(header(card, "PRICENUM").toInt(), c.expectedPriceNum) << label;
        EXPECT_EQ(header(card, "COMMENT").toString(), QString::fromUtf8(c.expectedComment)) << label;
        EXPECT_EQ(header(card, "CDGOODSOUT").toInt(), c.expectedGoodsOut) << label;
        EXPECT_EQ(header(card, "OPTIONS").toInt(), c.expectedOptions) << "the demo's VAT inside the price";
        EXPECT_EQ(header(card, "FLTEMPDIFFNU").toInt(), 1) << "indirect expenses";
        EXPECT_TRUE(card->TDiffTempMI->isChecked());
        // Only the first 24 characters are compared, exactly the length of the expected text, so
        // whatever follows them in the title does not matter.
        EXPECT_EQ(card->windowTitle().left(24), QStringLiteral("Расходная накладная-Нова"));
        closeCard(card);
    }
}

// Switches the buyer back and forth on one unsaved card, because the values of the previous buyer
// must not stay behind.
TEST_F(OutCardFormTest, TheBuyerBringsItsPriceKindAndDiscountAndAPrivateBuyerIsNamedByTheFullName)
{
    // The setting is the fallback for a buyer without a price number of its own. It is 4 so that
    // it differs from the 2 that buyer 1030 brings.
    setOption(1004, QStringLiteral("General"), QStringLiteral("TypePriceOut"), QStringLiteral("4"));
    // The stored number 3 must appear in the header as 2, since PRICENUM counts from 0 and the
    // table from 1.
    asOwner(QStringLiteral("update ClientDetailRef set cdPriceNum = 3, Discount_Percent = 2.5 where cdClient = 1030"));
    TOutCardNewForm *card = openOut(-1);
    ASSERT_TRUE(card);
    EXPECT_EQ(header(card, "PRICENUM").toInt(), 4) << "a buyer without a price number";
    // Assigning the field is enough: the price kind and the discount follow in the header at once,
    // with no save in between.
    card->CardQ->FieldByName(QStringLiteral("CDCLIENT"))->setAsInteger(1030);
    EXPECT_EQ(header(card, "PRICENUM").toInt(), 2) << "stored numbers count from 1";
    EXPECT_DOUBLE_EQ(header(card, "CUSTOM_PERCENT").toDouble(), 2.5);
    // Going back to the retail buyer must undo both values: the price kind returns to the
    // setting's 4 and the discount from 2.5 to 0.
    card->CardQ->FieldByName(QStringLiteral("CDCLIENT"))->setAsInteger(1031);
    EXPECT_EQ(header(card, "PRICENUM").toInt(), 4);
    EXPECT_DOUBLE_EQ(header(card, "CUSTOM_PERCENT").toDouble(), 0) << "the discount is the new buyer's";

    // The client sign is set before the name, so that the card already treats the buyer as a
    // private one when FIO changes and carries it into CLIENT.
    card->CardQ->FieldByName(QStringLiteral("CDSIGNCLIENT"))->setAsInteger(11);
    card->CardQ->FieldByName(QStringLiteral("FIO"))->setAsString(QStringLiteral("Петров Пётр Петрович"));
    EXPECT_EQ(header(card, "CLIENT").toString(), QStringLiteral("Петров Пётр Петрович"));
    EXPECT_FALSE(card->CustomPercentDBE->isReadOnly());
    closeCard(card);

    // The setting is changed with the card closed and then a new card is opened, so the discount
    // field is checked in the state it gets on opening.
    setOption(1004, QStringLiteral("General"), QStringLiteral("AllowManualDiscount"), QStringLiteral("0"));
    card = openOut(-1);
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->CustomPercentDBE->isReadOnly());
    closeCard(card);
}

// Checks that saving only the header is already enough for the other open windows to be told.
TEST_F(OutCardFormTest, ANewInvoiceSavedByF3ShowsInTheOpenJournalAtOnce)
{
    // A window standing in for the journal: it hears of every save.
    views::TView::Show(views::TView::make<viewstest::TestView>(QStringLiteral("NAME=Журнал")));
    viewstest::processEvents();
    viewstest::TestForm *journal = nullptr;
    // The list holds forms of several kinds; the cast picks the test form, and the assertion after
    // the loop stops the test if there was none.
    for (views::TViewForm *form : viewstest::openForms())
        if (auto *f = dynamic_cast<viewstest::TestForm *>(form))
            journal = f;
    ASSERT_TRUE(journal);
    TOutCardNewForm *card = openOut(-1);
    ASSERT_TRUE(card);
    card->CardQ->FieldByName(QStringLiteral("CDCLIENT"))->setAsInteger(1030);
    // The price list is the goods list of "Новый <F4>"; F3's plain list saves
    // the header the same way. Nothing chosen: only the header is saved.
    views::TEntryPoints::instance().RegisterCall(QStringLiteral("TPriceList.Select"),
                                                 [](const QVariantList &) -> QVariant { return QVariantMap(); });
    // Adding goods needs a saved document, so the click saves the header first. The registered
    // call returns an empty map, which means no goods were chosen, and the header stays saved
    // without a line.
    card->NewMainBtnClick();
    viewstest::processEvents();
    // An unsaved invoice has no positive key, so a key above 0 shows that the row was written.
    EXPECT_GT(header(card, "CDDOCUM").toInt(), 0) << "saved";
    // The journal is searched for this very card by its address, so the check is made while the
    // card is still open.
    EXPECT_NE(std::find(journal->changedBy.begin(), journal->changedBy.end(), card), journal->changedBy.end())
        << "the journal was told";
    closeCard(card);
}

// Follows one sale from the form to the stock: 10 units come in, 4 are sold, and 6 must remain on
// the incoming line.
TEST_F(OutCardFormTest, ASavedInvoiceKeepsItsHeaderAndItsLineIsWrittenOffTheStock)
{
    // The incoming invoice is dated three days back, so the goods are in stock before today's
    // sale. The key of its line is kept to check where the sale takes from.
    const int stocked = invoice(9401, 1, 60, 3, 10003, 10);
    TOutCardNewForm *card = openOut(-1);
    ASSERT_TRUE(card);
    card->CardQ->FieldByName(QStringLiteral("CDCLIENT"))->setAsInteger(1030);
    card->CardQ->FieldByName(QStringLiteral("CDCLIENTWILL"))->setAsInteger(1011);
    card->CardQ->FieldByName(QStringLiteral("CAR"))->setAsString(QStringLiteral("ГАЗель"));
    card->CardQ->FieldByName(QStringLiteral("CDSIGNSUPPLY"))->setAsInteger(1);
    EXPECT_EQ(card->SignSupplyCB->currentIndex(), 1) << "the combo box follows the field";
    // The choice is prepared before the click, because the click itself asks for the goods and
    // takes the prepared answer.
    chooseGoods(10003, QStringLiteral("Рис"));
    card->NewMainBtnClick();
    ASSERT_FALSE(card->ListQ->IsEmpty());
    card->ListQ->FieldByName(QStringLiteral("HOWMANYVISIBLE"))->setAsFloat(4);
    ASSERT_TRUE(card->Save());
    const int key = header(card, "CDDOCUM").toInt();
    EXPECT_EQ(selectInt(QStringLiteral("select cdClientWill from DocumRef where cdDocum = %1").arg(key)), 1011);
    // The car is read from MoveOrderRef, not from DocumRef: saving the header writes to more than
    // one table.
    EXPECT_EQ(selectOne(QStringLiteral("select Car from MoveOrderRef where cdDocum = %1").arg(key)).toString(),
              QStringLiteral("ГАЗель"));
    EXPECT_EQ(selectInt(QStringLiteral("select cdMoveParent from MoveList where cdDocum = %1").arg(key)), stocked)
        << "saved in state 80, the line takes from the firm's incoming line";
    EXPECT_DOUBLE_EQ(selectOne(QStringLiteral("select Rest from MoveList where cdMove = %1").arg(stocked)).toDouble(),
                     6);
    // A second save with nothing changed must leave the line in the card with the same quantity of
    // 4.
    card->SaveBtnClick();
    EXPECT_DOUBLE_EQ(value(card->ListQ, "HOWMANYVISIBLE").toDouble(), 4);
    closeCard(card);
}

// Sends one new invoice per case and looks for the incoming copy by its cdDocumParent. It covers
// who may receive a copy, what becomes of the number and that a second sending is refused.
TEST_F(OutCardFormTest, SendingCopiesTheInvoiceIntoTheReceivingFirmsIncomingOneOnceAndAReturnToAnyone)
{
    // An ordinary sending to 1031 is refused, also with sign 1, until employees count as firms.
    // The return in the fourth row goes through for the same buyer and keeps its number although
    // the setting is "2", which drops the number of an ordinary copy.
    const struct
    {
        int buyer;
        int buyerSign;          // the buyer's cdSignClient; 0: the demo's
        bool employeesAreFirms; // GENERAL/EMPLOYEERSAREFIRM
        bool isReturn;
        const char *numberSetting; // GENERAL/CSDOCNUMBER_OUT
        const char *message;       // the last message; empty: a copy is made
        bool numbered;             // the copy keeps the number
    } cases[] = {
        {1031, 0, false, false, "2", "Для заданного получателя копирование невозможно.", false},
        {1011, 0, false, false, "2", "", false},
        {1011, 0, false, false, "0", "", true},
        {1031, 0, false, true, "2", "", true},
        {1031, 1, false, false, "2", "Для заданного получателя копирование невозможно.", false},
        {1031, 1, true, false, "2", "", false},
    };
    // Read before the loop, because the loop overwrites this sign and cases with buyerSign 0 need
    // the original value back.
    const int retailSign = selectInt(QStringLiteral("select cdSignClient from ClientRef where cdClient = 1031"));
    int key = 9410;
    for (const auto &c : cases) {
        // A new invoice for each case keeps the copies apart: they are counted by parent, and an
        // invoice can be sent only once.
        ++key;
        invoice(key, 2, 100, 0, 10003, 2);
        asOwner(QStringLiteral("update DocumRef set cdClient = %1 where cdDocum = %2").arg(c.buyer).arg(key));
        // Written in every case, also for buyer 1011, so that the sign set by one case does not
        // reach the next.
        asOwner(QStringLiteral("update ClientRef set cdSignClient = %1 where cdClient = 1031")
                    .arg(c.buyerSign ? c.buyerSign : retailSign));
        setOption(1004, QStringLiteral("GENERAL"), QStringLiteral("CSDOCNUMBER_OUT"), QLatin1String(c.numberSetting));
        setOption(1004, QStringLiteral("GENERAL"), QStringLiteral("EMPLOYEERSAREFIRM"),
                  c.employeesAreFirms ? QStringLiteral("1") : QStringLiteral("0"));
        TOutCardNewForm *card = openOut(key);
        ASSERT_TRUE(card);
        answerer.answer(ui::Button::Yes);
        card->SendToMIClick(c.isReturn);
        const QString copies =
            QStringLiteral("select count(*) from DocumRef where cdDocumParent = %1 and cdSignDocum = 1").arg(key);
        // An empty string starts with its terminating zero, so this is true just for the cases
        // that expect a refusal.
        if (*c.message) {
            EXPECT_EQ(answerer.messageTexts().last(), QString::fromUtf8(c.message));
            EXPECT_EQ(selectInt(copies), 0);
            closeCard(card);
            continue;
        }
        // Exactly one copy must exist before its key is selected; the checks below rely on that
        // key.
        ASSERT_EQ(selectInt(copies), 1) << key;
        const int copy = selectInt(
            QStringLiteral("select cdDocum from DocumRef where cdDocumParent = %1 and cdSignDocum = 1").arg(key));
        EXPECT_EQ(selectInt(QStringLiteral("select count(*) from MoveList where cdDocum = %1").arg(copy)), 1);
        // The column must be null when the number is not kept, so an empty or new number would
        // fail as well.
        EXPECT_EQ(selectOne(QStringLiteral("select DocNumber from DocumRef where cdDocum = %1").arg(copy)).isNull(),
                  !c.numbered)
            << key;
        if (c.isReturn) {
            EXPECT_EQ(selectInt(QStringLiteral("select cdClientSelf from DocumRef where cdDocum = %1").arg(copy)), 1010)
                << "a return comes back to the firm itself";
            // The comment names the sale by number and date. The key serves as the number because
            // invoice() stores the key in DocNumber.
            EXPECT_TRUE(
                selectOne(QStringLiteral("select Comment from DocumRef where cdDocum = %1").arg(copy))
                    .toString()
                    .endsWith(QStringLiteral(" (Возврат продажи № %1 от %2)").arg(key).arg(card->HeaderDateText())));
        } else {
            EXPECT_EQ(selectInt(QStringLiteral("select cdClientSelf from DocumRef where cdDocum = %1").arg(copy)),
                      c.buyer)
                << "the buyer receives it";
        }
        // The second attempt is an ordinary sending even after a return: any copy made earlier
        // blocks it, and the count stays at 1.
        card->SendToMIClick(false);
        EXPECT_EQ(answerer.messageTexts().last(), QStringLiteral("Документ уже был отправлен."));
        EXPECT_EQ(selectInt(copies), 1);
        closeCard(card);
    }
}

// Two rules of printing: which template the discount selects, and when the print menu is enabled.
TEST_F(OutCardFormTest, TheDiscountPicksThePrintFormAndOnlyRight26PrintsOutsideState80)
{
    invoice(9421, 2, 90, 0, 10003, 1);
    TOutCardNewForm *card = openOut(9421);
    ASSERT_TRUE(card);
    // The cases close in on the border: 0.5 still prints the plain form and 0.6 the one with the
    // discount, so a small discount is treated as none.
    const struct
    {
        double discount;
        const char *form;
    } cases[] = {{0, "SimpleNaklOut2"},
                 {0.4, "SimpleNaklOut2"},
                 {0.5, "SimpleNaklOut2"},
                 {0.6, "SimpleNaklOut2Discount"},
                 {1.5, "SimpleNaklOut2Discount"}};
    // The discounts are set in one edit that is never posted. The Cancel after the loop drops
    // them, so the stored invoice keeps its own value for the checks that follow.
    card->CardQ->Edit();
    for (const auto &c : cases) {
        card->CardQ->FieldByName(QStringLiteral("CUSTOM_PERCENT"))->setAsFloat(c.discount);
        EXPECT_EQ(card->SimpleNaklTemplate(), QLatin1String(c.form)) << c.discount;
    }
    EXPECT_TRUE(card->PrintMI->isEnabled()) << "the demo administrator holds right 26";
    card->CardQ->Cancel();
    closeCard(card);

    // The right is removed while no card is open, and the reopened card shows the effect: in state
    // 90 printing is now disabled.
    asOwner(QStringLiteral("delete from ClientDoList where cdDo = 26"));
    card = openOut(9421);
    ASSERT_TRUE(card);
    EXPECT_FALSE(card->PrintMI->isEnabled());
    closeCard(card);
    // Only the state changes here and the right is still missing, so the enabled menu is due to
    // state 80 alone.
    asOwner(QStringLiteral("update DocumRef set cdSignState = 80 where cdDocum = 9421"));
    card = openOut(9421);
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->PrintMI->isEnabled());
    closeCard(card);
    // The demo journal's shipped Р-202 prints for a user without the right.
    card = openOut(119);
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->PrintMI->isEnabled()) << "Р-202 is shipped";
    closeCard(card);
}

// Takes one invoice through three situations: state 80, state 100 and locked. In each the keys F7
// and F9 must do no more than their buttons allow.
TEST_F(OutCardFormTest, LineKeysAreInertWhileTheirButtonsAreAndLinksNeedALinkableLine)
{
    invoice(9431, 2, 80, 0, 10003, 1);
    TOutCardNewForm *card = openOut(9431);
    ASSERT_TRUE(card);
    EXPECT_FALSE(card->PrcBtn->isEnabled()) << "a line in state 80 cannot be linked";
    EXPECT_FALSE(card->EditBtn->isEnabled());
    EXPECT_FALSE(card->CancelLinksBtn->isEnabled());
    // The number of messages is compared before and after the keys, since a key that reached its
    // handler could ask or report something.
    const int before = static_cast<int>(answerer.messages().size());
    for (int key : {int(Qt::Key_F7), int(Qt::Key_F9)}) {
        // KeyDown takes the key by reference and sets it to 0 once it has dealt with it, so it
        // needs a variable that can be read afterwards.
        int k = key;
        card->KeyDown(k, Qt::NoModifier);
        EXPECT_EQ(k, 0) << "the key is taken";
    }
    EXPECT_EQ(static_cast<int>(answerer.messages().size()), before) << "and nothing is asked";
    closeCard(card);

    // State 100: linkable, the link button waits for the fact lines.
    asOwner(QStringLiteral("update DocumRef set cdSignState = 100 where cdDocum = 9431"));
    card = openOut(9431);
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->EditBtn->isEnabled());
    EXPECT_TRUE(card->CancelLinksBtn->isEnabled());
    EXPECT_FALSE(card->PrcBtn->isEnabled());
    // Showing the fact lines switches FlCut to 0, and only then does the link button become
    // enabled, although the state already allows links.
    card->ShowFactLinesBtn->click();
    EXPECT_EQ(card->FlCut(), 0);
    EXPECT_TRUE(card->PrcBtn->isEnabled());
    EXPECT_EQ(card->PrcBtn->toolTip(), QStringLiteral("Связать с приходом (F9)"));
    // No stock card view is registered in this test, so the click ends in a message instead of a
    // choice. It also shows that a click that gets through leaves a message.
    card->PrcBtnClick();
    EXPECT_EQ(answerer.messageTexts().last(), QStringLiteral("Недоступно в этой версии"))
        << "until the stock card is registered";

    // Locked: the buttons and their keys do nothing either.
    asOwner(QStringLiteral("delete from ClientDoList where cdDo = 30"));
    // The lock takes both statements: right 30 is removed and the document gets UpdateState 10.
    // RefreshData then lets the open card pick them up without being reopened.
    asOwner(QStringLiteral("update DocumRef set UpdateState = 10 where cdDocum = 9431"));
    card->RefreshData();
    EXPECT_FALSE(card->EditBtn->isEnabled());
    EXPECT_FALSE(card->CancelLinksBtn->isEnabled());
    EXPECT_FALSE(card->PrcBtn->isEnabled());
    const int asked = static_cast<int>(answerer.messages().size());
    for (int key : {int(Qt::Key_F7), int(Qt::Key_F9)}) {
        int k = key;
        card->KeyDown(k, Qt::NoModifier);
    }
    // The same link button produced a message when it was enabled, so an unchanged count means
    // that F9 did not get that far.
    EXPECT_EQ(static_cast<int>(answerer.messages().size()), asked);
    closeCard(card);
}

// Builds a sale whose rows all carry links, cancels them, and expects one unlinked row for each
// line that was sold.
TEST_F(OutCardFormTest, CancellingLinksUnitesEveryOperationAndDropsEveryWantedLink)
{
    // The first receipt holds 3 units, less than the 5 that the first sale line wants from it, so
    // that line cannot be covered by this receipt alone.
    const int a = invoice(9441, 1, 60, 2, 10003, 3);
    invoice(9442, 1, 60, 1, 10003, 3);
    asOwner(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, cdSignState, cdClientSelf, cdClient, "
                           "DocDate) values (9443, 2, 80, 1010, 1030, 'TODAY')"));
    // Both lines name the first receipt as the wanted one, which fills cdMoveParentNeed.
    line(9443, 10003, 5, a);
    line(9443, 10003, 1, a);
    // The lines were inserted while the document was in state 80; it moves to 100 only now,
    // because links can be cancelled there and not in state 80.
    asOwner(QStringLiteral("update DocumRef set cdSignState = 100 where cdDocum = 9443"));
    // Gives every row an actual link as well, so both link columns hold something to be cleared.
    asOwner(QStringLiteral("update MoveList set cdMoveParent = %1 where cdDocum = 9443").arg(a));
    TOutCardNewForm *card = openOut(9443);
    ASSERT_TRUE(card);
    answerer.answer(ui::Button::Yes);
    card->CancelLinksBtnClick();
    EXPECT_EQ(selectInt(QStringLiteral("select count(*) from MoveList where cdDocum = 9443 and (cdMoveParent <> 0 or "
                                       "cdMoveParentNeed <> 0)")),
              0);
    // Two rows stand for the two lines of 5 and 1; parts left over from a split would make the
    // count larger.
    EXPECT_EQ(selectInt(QStringLiteral("select count(*) from MoveList where cdDocum = 9443")), 2);
    closeCard(card);
}

// The first click keeps the quantity as it was before the correction, and the later click must not
// replace it with the corrected one.
TEST_F(OutCardFormTest, TheCorrectionMarkTogglesAndKeepsTheFirstCopiedQuantity)
{
    invoice(9451, 2, 100, 0, 10003, 5);
    TOutCardNewForm *card = openOut(9451);
    ASSERT_TRUE(card);
    // isVisibleTo asks whether the button would show if the card did, so the answer does not
    // depend on the card being on screen.
    ASSERT_TRUE(card->CorrBtn->isVisibleTo(card)) << "right 24";
    card->ListQ->Edit();
    // A deliberately different value: after the click the 9 must be replaced by the line's
    // quantity of 5, which proves that it was copied.
    card->ListQ->FieldByName(QStringLiteral("DOCHOWMANYVISIBLE"))->setAsFloat(9);
    card->CorrBtnClick();
    EXPECT_EQ(value(card->ListQ, "CDCALC").toInt(), 100);
    EXPECT_DOUBLE_EQ(value(card->ListQ, "DOCHOWMANYVISIBLE").toDouble(), 5);
    // The quantity now differs from the kept one. The second click only takes the mark off, CDCALC
    // going from 100 to 1, and the kept 5 stays rather than becoming 4.
    card->ListQ->FieldByName(QStringLiteral("HOWMANYVISIBLE"))->setAsFloat(4);
    card->CorrBtnClick();
    EXPECT_EQ(value(card->ListQ, "CDCALC").toInt(), 1);
    EXPECT_DOUBLE_EQ(value(card->ListQ, "DOCHOWMANYVISIBLE").toDouble(), 5);
    closeCard(card);
}

// Adds a chosen item to the same invoice under different rests and settings, and checks whether a
// line appears and with what quantity.
TEST_F(OutCardFormTest, TheStockCheckRefusesGoodsWithoutRestButServicesAndTheLinkTakesTheChosenRest)
{
    invoice(9501, 2, 100, 0, 10004, 1);
    // A rest of 1e-8 counts as nothing, so goods are refused while a service of group 1 is still
    // added. In the last two rows the quantity is 1 by default, or the 6 of RestInSel when the
    // link setting is on.
    const struct
    {
        const char *what;
        double rest;
        int group;
        bool linkNeed; // GENERAL/LinkHowmanyNeed
        bool added;
        double quantity;
    } cases[] = {
        {"goods with a rest of 1e-8", 1e-8, 2, false, false, 0},
        {"a service with a rest of 1e-8", 1e-8, 1, false, true, 1},
        {"goods in stock, the default quantity", 3, 2, false, true, 1},
        {"goods in stock, the chosen line's rest", 3, 2, true, true, 6},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The stock check is switched on for every case; what varies is the rest, the group and
        // the link setting.
        setOption(1004, QStringLiteral("General"), QStringLiteral("NotInsertWithoutRest"), QStringLiteral("1"));
        setOption(1004, QStringLiteral("GENERAL"), QStringLiteral("LinkHowmanyNeed"),
                  c.linkNeed ? QStringLiteral("1") : QStringLiteral("0"));
        TOutCardNewForm *card = openOut(9501);
        ASSERT_TRUE(card);
        const int lines = card->ListQ->RecordCount();
        shell::TVariantMap values;
        values.SetValue(QStringLiteral("cdMain"), rtl::Variant(10003));
        values.SetValue(QStringLiteral("cdMSH"), rtl::Variant(796));
        values.SetValue(QStringLiteral("Obozn"), rtl::Variant(QStringLiteral("Рис")));
        values.SetValue(QStringLiteral("cdSign"), rtl::Variant(c.group));
        values.SetValue(QStringLiteral("HowManyRest"), rtl::Variant(c.rest));
        // Differs from HowManyRest on purpose: the result 6 can come only from the chosen line's
        // rest, not from the total rest of 3.
        values.SetValue(QStringLiteral("RestInSel"), rtl::Variant(6.0));
        {
            // The scope has to surround AddChosenItem and ends with the block, so the post below
            // happens outside it.
            const views::TTradeCardForm::LineInsertScope scope(*card);
            card->AddChosenItem(values, 0);
        }
        // After a refusal no line was inserted and the data set is not editing, so there is
        // nothing to post.
        if (card->ListQ->isEditing())
            card->ListQ->Post();
        EXPECT_EQ(card->ListQ->RecordCount(), lines + (c.added ? 1 : 0));
        if (c.added)
            EXPECT_DOUBLE_EQ(value(card->ListQ, "HOWMANYVISIBLE").toDouble(), c.quantity);
        else
            EXPECT_EQ(answerer.messageTexts().last(),
                      QStringLiteral("Нельзя добавлять товар, которого нет на складе!"));
        // Drops the added line, which was posted to the data set but not saved. The next case
        // therefore opens the invoice with its original lines.
        card->ListQ->CancelUpdates();
        closeCard(card);
    }
}

// Links a sale line to an incoming line with F9, checks what was asked and what was stored, and
// then removes the link with the same key.
TEST_F(OutCardFormTest, LinkingWritesTheChosenIncomingLineAndUnderLinkHowmanyNeedItsRestUnlessLess)
{
    const int stocked = invoice(9551, 1, 60, 3, 10003, 10);
    // With the setting off the quantity stays as it is. With it on, the chosen rest of 4 at a rate
    // of 2 makes a limit of 8: 0 becomes 8, 5 is below the limit and stays, and 9 is cut to 8.
    const struct
    {
        bool linkNeed; // GENERAL/LinkHowmanyNeed
        double quantity;
        double expected; // the chosen rest 4 in units of 2: 8
    } cases[] = {
        {false, 5, 5}, {false, 0, 0}, {true, 5, 5}, {true, 0, 8}, {true, 9, 8},
    };
    // Each F9 builds a new view from the parameters the card passes as the first argument, and
    // answers with the receipt created above.
    views::TEntryPoints::instance().RegisterView(views::kStoreCardEntry, [stocked](const QVariantList &args) {
        return views::TView::make<ChosenIncomingLine>(QStringLiteral("ID=-10000"),
                                                      args.value(0).value<views::TStoreCardParams>(),
                                                      QVariantMap{{QStringLiteral("cdMoveInSel"), stocked},
                                                                  {QStringLiteral("RestInSel"), 4.0},
                                                                  {QStringLiteral("AddPrmSel"), QStringLiteral("7")}});
    });
    // The registry is shared by the whole program, so the entry must go even when an assertion
    // ends the test early. Another test counts on the stock card not being registered.
    const auto unregister = qScopeGuard([] { views::TEntryPoints::instance().Unregister(views::kStoreCardEntry); });
    int key = 9560;
    for (const auto &c : cases) {
        const std::string label = std::to_string(c.linkNeed) + "/" + std::to_string(c.quantity);
        ++key;
        const int sold = invoice(key, 2, 100, 0, 10003, c.quantity);
        // The rate is written before the card is opened, so that the card reads the line with it.
        asOwner(QStringLiteral("update MoveList set MshRate = 2 where cdMove = %1").arg(sold));
        setOption(1004, QStringLiteral("GENERAL"), QStringLiteral("LinkHowmanyNeed"),
                  c.linkNeed ? QStringLiteral("1") : QStringLiteral("0"));
        TOutCardNewForm *card = openOut(key);
        ASSERT_TRUE(card) << label;
        if (!card->ShowFactLinesBtn->isChecked()) // the button's state is kept from the last card
            card->ShowFactLinesBtn->click();
        ASSERT_TRUE(card->PrcBtn->isEnabled()) << label;
        int f9 = Qt::Key_F9;
        card->KeyDown(f9, Qt::NoModifier);

        // Refers to the static copy, filled by the F9 just pressed. The checks show that the card
        // narrows the choice to its own goods, firm, date, type and state.
        const views::TStoreCardParams &given = ChosenIncomingLine::lastGiven();
        EXPECT_EQ(given.cdMain, 10003);
        EXPECT_EQ(given.cdClientSelf, 1010);
        EXPECT_EQ(given.ToDate, card->HeaderDateText());
        EXPECT_TRUE(given.UpToDate);
        EXPECT_EQ(given.cdSignDocum, 2);
        EXPECT_EQ(given.cdSignState, 100);
        // Linking writes straight to the database without a Save, so the card has no changes and
        // the query below already finds the link.
        EXPECT_FALSE(card->IsModified()) << label << ": written at once";
        data::Query q(db());
        q.setSQL(QStringLiteral("select cdMoveParentNeed, AddPrm, HowManyVisible, SummaVisible, PriceVisible "
                                "from MoveList where cdMove = %1")
                     .arg(sold));
        q.Open();
        EXPECT_EQ(q.FieldByName(QStringLiteral("CDMOVEPARENTNEED"))->AsInteger(), stocked) << label;
        EXPECT_EQ(q.FieldByName(QStringLiteral("ADDPRM"))->AsInteger(), 7) << label;
        EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("HOWMANYVISIBLE"))->AsFloat(), c.expected) << label;
        // The sum is compared with the price from the same row, so a quantity raised or cut by the
        // link must have taken the sum with it.
        EXPECT_NEAR(q.FieldByName(QStringLiteral("SUMMAVISIBLE"))->AsFloat(),
                    c.expected * q.FieldByName(QStringLiteral("PRICEVISIBLE"))->AsFloat(), 1e-6)
            << label << ": the sum follows the quantity";
        q.Close();

        // Linked now: F9 offers to unlink.
        EXPECT_EQ(card->PrcBtn->toolTip(), QStringLiteral("Отменить связь (F9)")) << label;
        answerer.answer(ui::Button::Yes);
        // The variable is set again, because the first KeyDown may have left 0 in it.
        f9 = Qt::Key_F9;
        card->KeyDown(f9, Qt::NoModifier);
        EXPECT_EQ(answerer.messageTexts().last(), QStringLiteral("Отменить связь ?"));
        EXPECT_EQ(selectInt(QStringLiteral("select cdMoveParentNeed from MoveList where cdMove = %1").arg(sold)), 0);
        closeCard(card);
    }
}

// Adds three lines in a row and follows the operation that each one starts with.
TEST_F(OutCardFormTest, ANewLineTakesTheLastPostedLinesOperationOrNone)
{
    invoice(9571, 2, 100, 0, 10004, 1);
    TOutCardNewForm *card = openOut(9571);
    ASSERT_TRUE(card);
    // Other goods each time, so that no line is merged into an earlier one.
    const auto add = [card](int cdMain) {
        shell::TVariantMap values;
        values.SetValue(QStringLiteral("cdMain"), rtl::Variant(cdMain));
        values.SetValue(QStringLiteral("cdMSH"), rtl::Variant(796));
        values.SetValue(QStringLiteral("Obozn"), rtl::Variant(QStringLiteral("Крупа")));
        values.SetValue(QStringLiteral("cdSign"), rtl::Variant(2));
        values.SetValue(QStringLiteral("HowManyRest"), rtl::Variant(5.0));
        // The scope ends with the lambda while the new line is still being edited; the caller can
        // look at it and change it before posting.
        const views::TTradeCardForm::LineInsertScope scope(*card);
        card->AddChosenItem(values, 0);
        // A failed assertion in a lambda leaves only the lambda, so the test itself goes on after
        // it.
        ASSERT_TRUE(card->ListQ->isEditing());
        ASSERT_EQ(value(card->ListQ, "CDMAIN").toInt(), cdMain);
    };
    // Key and name are compared together, since a line with the right key could still show the
    // wrong name.
    const auto operation = [card] {
        return std::make_pair(value(card->ListQ, "CDECONOMY").toInt(), value(card->ListQ, "ECONOMY").toString());
    };
    const QString sale = QStringLiteral("Реализация товаров покупателю");

    add(10003);
    EXPECT_EQ(operation(), std::make_pair(0, QStringLiteral("Нет"))) << "before any line was posted";
    // The operation becomes the pattern for the next line only through the Post that follows.
    card->ListQ->FieldByName(QStringLiteral("CDECONOMY"))->setAsInteger(2);
    card->ListQ->FieldByName(QStringLiteral("ECONOMY"))->setAsString(sale);
    card->ListQ->Post();

    add(10005);
    EXPECT_EQ(operation(), std::make_pair(2, sale)) << "the posted line's operation";
    // The inherited operation is cleared before posting. The next line must then start with 0 and
    // "Нет", not with the empty name and not with the operation used earlier.
    card->ListQ->FieldByName(QStringLiteral("CDECONOMY"))->setAsInteger(0);
    card->ListQ->FieldByName(QStringLiteral("ECONOMY"))->setAsString(QString());
    card->ListQ->Post();

    add(10006);
    EXPECT_EQ(operation(), std::make_pair(0, QStringLiteral("Нет"))) << "after a line without one";
    card->ListQ->Post();
    ASSERT_TRUE(card->Save());
    // Only the first added line keeps operation 2; the second was cleared and the third never had
    // it.
    EXPECT_EQ(selectInt(QStringLiteral("select count(*) from MoveList where cdDocum = 9571 and cdEconomy = 2")), 1);
    closeCard(card);
}

// Repeats the sending to firm 1011, but as a user without access to that firm, and expects an
// error and no trace of a copy.
TEST_F(OutCardFormTest, SendingToAFirmOutsideTheUsersRightsIsRefusedByTheDatabaseAndMakesNothing)
{
    invoice(9511, 2, 100, 0, 10003, 2);
    // Done as the owner before the connection changes to the restricted user.
    asOwner(QStringLiteral("update DocumRef set cdClient = 1011 where cdDocum = 9511"));
    // The storekeeper works for ООО «Ромашка» only.
    support::openAsUser(db(), databasePath(), QStringLiteral("ZIR_SKLAD"), QStringLiteral("кассир"));
    // These globals name the current user and group to the program. They are set apart from the
    // login, so both have to match the new connection before the card is opened.
    shell::cdClientUserGlb = 1104;
    shell::cdClientUserGroupGlb = 102;
    TOutCardNewForm *card = openOut(9511);
    ASSERT_TRUE(card);
    answerer.answer(ui::Button::Yes);
    QString refusal;
    // The exception is caught so that the database can be examined afterwards. If none is thrown,
    // the text stays empty and the check on it fails.
    try {
        card->SendToMIClick(false);
    } catch (const std::exception &e) {
        refusal = QString::fromUtf8(e.what());
    }
    EXPECT_TRUE(refusal.contains(QStringLiteral("Нет прав на фирму «ООО «Василёк»»"))) << refusal.toStdString();
    // The copy must be undone as a whole, so not even a header may remain.
    EXPECT_EQ(selectInt(QStringLiteral("select count(*) from DocumRef where cdDocumParent = 9511")), 0);
    closeCard(card);
}

// Loads first by an unknown number and then by a real one into the same invoice, which starts with
// one line and client 1030.
TEST_F(OutCardFormTest, TheOrderLoadTellsWhatItLoadedAndNamesTheOrderInTheHeader)
{
    invoice(9521, 2, 100, 0, 10003, 1);
    // The order has another client than the invoice and a contact name, so the test can see that
    // both are carried over.
    asOwner(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, cdSignState, cdClientSelf, cdClient, "
                           "DocDate, DocNumber, FIO) values (9522, 116, 0, 1010, 1011, '05.12.2026', 'З-5', "
                           "'Иванов')"));
    line(9522, 10003, 2);
    line(9522, 10004, 3);
    TOutCardNewForm *card = openOut(9521);
    ASSERT_TRUE(card);
    // Must be called before the menu handler. The handler opens a modal dialog and does not return
    // until it is closed, so the timer fires inside the dialog's own event loop, types the number
    // and presses OK.
    const auto typeNumber = [](const QString &number) {
        QTimer::singleShot(0, [number] {
            auto *form = qobject_cast<views::TInputNValForm *>(QApplication::activeModalWidget());
            ASSERT_TRUE(form) << "the number is asked for";
            EXPECT_EQ(form->windowTitle(), QStringLiteral("Загрузка из заказа"));
            form->edits().constFirst()->setText(number);
            form->OkBtn->click();
        });
    };
    // The blanks around the number must be trimmed: the message below quotes it without them.
    typeNumber(QStringLiteral(" НЕТ-1 "));
    card->LoadFromZakazMIClick();
    EXPECT_EQ(answerer.messageTexts().last(),
              QStringLiteral("Из задания на изготовление номер \"НЕТ-1\" не было загружено записей"));
    // The failed load leaves just the invoice's own line.
    EXPECT_EQ(selectInt(QStringLiteral("select count(*) from MoveList where cdDocum = 9521")), 1);

    typeNumber(QStringLiteral("З-5"));
    answerer.answer(ui::Button::Yes);
    // The Yes queued above answers the question about adding the number, which comes in the same
    // message as the count of loaded lines.
    card->LoadFromZakazMIClick();
    EXPECT_EQ(answerer.messageTexts().last(),
              QStringLiteral("Из заказы номер \"З-5\" загружено 2 записей\rДобавить номер в поле \"Документ\"?"));
    // One line was there before and two came from the order.
    EXPECT_EQ(selectInt(QStringLiteral("select count(*) from MoveList where cdDocum = 9521")), 3);
    EXPECT_EQ(selectOne(QStringLiteral("select Document from DocumRef where cdDocum = 9521")).toString(),
              QStringLiteral("зак. З-5 от 05.12.2026"));
    EXPECT_EQ(selectInt(QStringLiteral("select cdClient from DocumRef where cdDocum = 9521")), 1011)
        << "the order's client";
    // The open card has to show the new client and contact without being reopened, not just the
    // database.
    EXPECT_EQ(header(card, "CLIENT").toString(), QStringLiteral("ООО «Василёк»"));
    EXPECT_EQ(header(card, "FIO").toString(), QStringLiteral("Иванов"));
    closeCard(card);
}

// The key must follow the right in the same way as the hidden button and menu do.
TEST_F(OutCardFormTest, F11IsInertWithoutTheCorrectionRight)
{
    invoice(9531, 2, 100, 0, 10003, 5);
    asOwner(QStringLiteral("delete from ClientDoList where cdDo = 24"));
    TOutCardNewForm *card = openOut(9531);
    ASSERT_TRUE(card);
    EXPECT_FALSE(card->CorrBtn->isVisibleTo(card));
    EXPECT_FALSE(card->CorrectMI->menuAction()->isVisible());
    int key = Qt::Key_F11;
    card->KeyDown(key, Qt::NoModifier);
    EXPECT_EQ(key, 0) << "the key is taken";
    // Marking a line changes its CDCALC, so a data set that is not editing shows that the key
    // changed nothing.
    EXPECT_FALSE(card->ListQ->isEditing());
    EXPECT_NE(value(card->ListQ, "CDCALC").toInt(), 100);
    closeCard(card);
}

// Switching to the fact lines shows other rows of the document, so a line that is only in the card
// has to be saved before the switch.
TEST_F(OutCardFormTest, ShowingTheFactLinesSavesAnUnsavedLineFirstInsteadOfDroppingIt)
{
    const int stocked = invoice(9541, 1, 60, 3, 10003, 5);
    // The invoice is in state 80, in which saving writes the lines off the stock; that is what
    // gives the new line its link.
    invoice(9542, 2, 80, 0, 10004, 1);
    TOutCardNewForm *card = openOut(9542);
    ASSERT_TRUE(card);
    chooseGoods(10003, QStringLiteral("Рис"));
    card->NewMainBtnClick();
    card->ListQ->FieldByName(QStringLiteral("HOWMANYVISIBLE"))->setAsFloat(2);
    // Makes sure there is something to lose; otherwise the test would pass without checking the
    // save.
    ASSERT_TRUE(card->IsModified());
    card->ShowFactLinesBtn->click();
    EXPECT_EQ(card->FlCut(), 0);
    EXPECT_FALSE(card->IsModified());
    EXPECT_EQ(
        selectInt(
            QStringLiteral("select count(*) from MoveList where cdDocum = 9542 and cdMoveParent = %1").arg(stocked)),
        1)
        << "saved and written off";
    // Looks up the line by its receipt in the card's own data set, so it was also loaded again
    // after the save.
    EXPECT_TRUE(card->ListQ->Locate(QStringLiteral("CDMOVEPARENT"), stocked)) << "and shown among the fact lines";
    closeCard(card);
}

// Runs one sale of 7 through a correction, its cancelling, the second method and another
// cancelling, comparing the split after each step.
TEST_F(OutCardFormTest, TheCorrectionsResplitTheMarkedOperationRestoreItAndTakeTheNewestFirst)
{
    const int older = invoice(9461, 1, 60, 5, 10003, 5);
    const int newer = invoice(9462, 1, 60, 1, 10003, 4);
    asOwner(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, cdSignState, cdClientSelf, cdClient, "
                           "DocDate) values (9463, 2, 80, 1010, 1030, 'TODAY')"));
    const int sold = line(9463, 10003, 7);
    // Reads the split in the order of the row keys, so the comparison covers which receipt is
    // taken first as well as the quantities.
    const auto facts = [this] {
        std::vector<std::pair<int, double>> out;
        data::Query q(db());
        q.setSQL(QStringLiteral("select cdMoveParent, HowMany from MoveList where cdDocum = 9463 order by cdMove"));
        for (q.Open(); !q.Eof(); q.Next())
            out.emplace_back(q.Fields(0)->AsInteger(), q.Fields(1)->AsFloat());
        return out;
    };
    using Split = std::vector<std::pair<int, double>>;
    // No card is open yet: the database itself splits the 7 on insertion, taking 5 from the older
    // receipt and the missing 2 from the newer one.
    ASSERT_EQ(facts(), (Split{{older, 5}, {newer, 2}}));
    // Sets the mark on a single row of the split, yet the whole operation is corrected, since both
    // rows are replaced.
    asOwner(QStringLiteral("update MoveList set cdCalc = 100 where cdMove = %1").arg(sold));
    // An older receipt comes in later: the correction re-splits from it.
    const int oldest = invoice(9464, 1, 60, 9, 10003, 10);
    TOutCardNewForm *card = openOut(9463);
    ASSERT_TRUE(card);
    answerer.answer(ui::Button::Yes);
    card->DoCorrectMIClick();
    EXPECT_EQ(answerer.messageTexts().last(), QStringLiteral("Было скорректировано 1 записей из 1 отмеченных"));
    // The oldest receipt has 10 units, enough for all 7, so one row remains and the other receipts
    // get their goods back.
    EXPECT_EQ(facts(), (Split{{oldest, 7}}));
    EXPECT_DOUBLE_EQ(selectOne(QStringLiteral("select Rest from MoveList where cdMove = %1").arg(older)).toDouble(), 5);

    answerer.answer(ui::Button::Yes);
    card->CancelCorrectMIClick();
    EXPECT_EQ(answerer.messageTexts().last(),
              QStringLiteral("Была отменена корректировка для 1 записей из 1 отмеченных"));
    EXPECT_EQ(facts(), (Split{{older, 5}, {newer, 2}})) << "the split from before the correction";
    // Cancelling has to return the stock too: the 7 units go back and the oldest receipt is whole
    // again.
    EXPECT_DOUBLE_EQ(selectOne(QStringLiteral("select Rest from MoveList where cdMove = %1").arg(oldest)).toDouble(),
                     10);

    answerer.answer(ui::Button::Yes);
    card->DoCorrect2MIClick();
    // The newest receipt gives all its 4 units and the next one the remaining 3; the oldest is not
    // touched.
    EXPECT_EQ(facts(), (Split{{newer, 4}, {older, 3}})) << "method 2 takes the newest receipts first";
    answerer.answer(ui::Button::Yes);
    // The message counts 0 restored of 1 marked, so this second cancelling finds the mark but no
    // earlier split.
    card->CancelCorrectMIClick();
    EXPECT_EQ(answerer.messageTexts().last(),
              QStringLiteral("Была отменена корректировка для 0 записей из 1 отмеченных"))
        << "nothing kept to restore";
    closeCard(card);
}

// Writes parameters for the header and for a line, reads them by SQL and in a reopened card, and
// then clears them again.
TEST_F(OutCardFormTest, TheHeadersAndTheLinesParametersAreSavedByKindAndReadBack)
{
    invoice(9471, 2, 100, 0, 10003, 2);
    TOutCardNewForm *card = openOut(9471);
    ASSERT_TRUE(card);
    // Enabled by hand, because in Qt a click on a disabled check box does nothing.
    card->ShowInRepCB->setEnabled(true);
    card->CardQ->Edit();
    card->CardQ->FieldByName(QStringLiteral("PS0"))->setAsString(QStringLiteral("12,5"));
    card->ShowInRepCB->click();
    EXPECT_EQ(header(card, "PS1").toString(), QStringLiteral("1"));
    card->ListQ->Edit();
    card->ListQ->FieldByName(QStringLiteral("PS1"))->setAsString(QStringLiteral("партия 7"));
    card->ListQ->Post();
    ASSERT_TRUE(card->Save());
    closeCard(card);
    // The header's PS0 is stored as kind 1 and its PS1 as kind 11. Joining with a null gives null
    // in SQL, so the expected text also proves that both values exist.
    EXPECT_EQ(selectOne(QStringLiteral("select PS0 || '/' || PS1 from GET_ADDPARAMS (9471, 0, '1 11')")).toString(),
              QStringLiteral("12,5/1"));
    EXPECT_EQ(selectOne(QStringLiteral("select PS0 || '/' || PS1 from GET_ADDPARAMS (9471, 0, '11 1')")).toString(),
              QStringLiteral("1/12,5"))
        << "in the order of the kinds asked for";

    card = openOut(9471);
    ASSERT_TRUE(card);
    EXPECT_EQ(header(card, "PS0").toString(), QStringLiteral("12,5"));
    EXPECT_TRUE(card->ShowInRepCB->isChecked());
    EXPECT_EQ(value(card->ListQ, "PS1").toString(), QStringLiteral("партия 7")) << "kind 10 of the line";
    // The header's PS0 must not show up in the line, which has no such value of its own.
    EXPECT_TRUE(value(card->ListQ, "PS0").isNull());
    // Unticked: "0" is kept; a cleared value goes.
    card->ShowInRepCB->click();
    // An empty text removes the stored row, while the unticked box keeps its row with "0". That is
    // why one header row is counted below.
    card->CardQ->FieldByName(QStringLiteral("PS0"))->setAsString(QString());
    ASSERT_TRUE(card->Save());
    closeCard(card);
    EXPECT_EQ(selectInt(QStringLiteral("select count(*) from DocumParamList where cdDocum = 9471 and cdMove = 0")), 1);
    EXPECT_EQ(selectOne(QStringLiteral("select PS1 from GET_ADDPARAMS (9471, 0, '1 11')")).toString(),
              QStringLiteral("0"));
}

// Calls the reading procedure directly, without a card, with lists in good and bad form.
TEST_F(OutCardFormTest, TheKindListIsReadAsNumbersNeverAsSql)
{
    asOwner(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, cdSignState, cdClientSelf, cdClient, "
                           "DocDate) values (9481, 2, 100, 1010, 1030, 'TODAY')"));
    // The ten kinds and the ten values are parallel lists: kind 1 gets the first letter and kind
    // 11 the second, and the rest are unused.
    asOwner(QStringLiteral("execute procedure Set_AddParams(9481, 0, 1, 11, 0, 0, 0, 0, 0, 0, 0, 0, 'м', 'о', "
                           "null, null, null, null, null, null, null, null)"));
    // Values come back in the order of the list, and an unreadable entry still takes its place: "x
    // 11" leaves PS0 empty and puts kind 11 into PS1. A number too large for an integer does the
    // same.
    const struct
    {
        const char *list;
        const char *read; // PS0 | PS1 | PS2
    } cases[] = {
        {"1 11", "м|о|"}, {"11,1", "о|м|"}, {"1; delete from DocumRef", "м||"},
        {"x 11", "|о|"},  {"", "||"},       {"99999999999 1", "|м|"},
    };
    for (const auto &c : cases) {
        data::Query q(db());
        // Each null is turned into an empty text, because a single null would make the whole
        // joined result null.
        q.setSQL(QStringLiteral("select coalesce(PS0, '') || '|' || coalesce(PS1, '') || '|' || coalesce(PS2, '') "
                                "from GET_ADDPARAMS (9481, 0, :L)"));
        q.ParamByName(QStringLiteral("L")).setAsString(QLatin1String(c.list));
        q.Open();
        EXPECT_EQ(q.Fields(0)->AsString(), QString::fromUtf8(c.read)) << c.list;
    }
    // The list that contains a statement must have been read as plain text, so the document is
    // still there.
    EXPECT_EQ(selectInt(QStringLiteral("select count(*) from DocumRef where cdDocum = 9481")), 1);
}

TEST_F(OutCardFormTest, ASpiritIsSoldALineATankThroughTheTankDialogAndRefusedWithoutIt)
{
    // This setting marks item 10003 as a spirit and so sends it through the tank dialog.
    setOption(1004, QStringLiteral("SPIRTY"), QStringLiteral("10003"), QStringLiteral("1"));
    invoice(9491, 2, 100, 0, 10004, 1);
    TOutCardNewForm *card = openOut(9491);
    ASSERT_TRUE(card);
    const auto chosen = [] {
        shell::TVariantMap values;
        values.SetValue(QStringLiteral("cdMain"), rtl::Variant(10003));
        values.SetValue(QStringLiteral("cdMSH"), rtl::Variant(796));
        values.SetValue(QStringLiteral("Obozn"), rtl::Variant(QStringLiteral("Спирт")));
        values.SetValue(QStringLiteral("cdSign"), rtl::Variant(10));
        values.SetValue(QStringLiteral("HowManyRest"), rtl::Variant(100.0));
        return values;
    };
    // Counted before the first attempt, which must leave the number of lines as it was.
    const int lines = card->ListQ->RecordCount();
    {
        const views::TTradeCardForm::LineInsertScope scope(*card);
        shell::TVariantMap values = chosen();
        card->AddChosenItem(values, 0);
    }
    EXPECT_EQ(answerer.messageTexts().last(), views::QuantityDialogsMissingText());
    EXPECT_EQ(card->ListQ->RecordCount(), lines) << "nothing added without the dialog";

    QString ident;
    views::QuantityDialogs().InputSpiritByTanks = [&](double &Strength, double &Temperature, views::TTankList &Tanks,
                                                      const QString &Ident, int, const QString &) {
        ident = Ident;
        Strength = 96.2;
        Temperature = 18;
        // The second number of a tank is its volume and the third the expansion in it, so the
        // first tank's 75.33 with 0.33 gives a measured 75.
        Tanks = {{QStringLiteral("1"), 75.33, 0.33}, {QStringLiteral("2"), 50.22, 0.22}, {QStringLiteral("3"), 10, 0}};
        return true;
    };
    const auto restore = qScopeGuard([] { views::QuantityDialogs() = views::TQuantityDialogs(); });
    {
        const views::TTradeCardForm::LineInsertScope scope(*card);
        shell::TVariantMap values = chosen();
        card->AddChosenItem(values, 0);
    }
    EXPECT_EQ(ident, QStringLiteral("TOutCardForm"));
    ASSERT_TRUE(card->Save());
    data::Query q(db());
    // The tank number is stored in AddPrm; sorting by it puts the rows in the same order as the
    // arrays below.
    q.setSQL(QStringLiteral("select AddPrm, HowManyVisible, DocHowManyVisible, Comment, Gradus, Temper from MoveList "
                            "where cdDocum = 9491 and cdMain = 10003 order by AddPrm"));
    const double volumes[] = {75.33, 50.22, 10};
    const double measured[] = {75, 50, 10};
    // The expansion goes into the comment with two decimals and a comma, and a tank without
    // expansion still gets "0,00".
    const char *expansions[] = {"0,33", "0,22", "0,00"};
    int i = 0;
    for (q.Open(); !q.Eof(); q.Next(), ++i) {
        // Checked before the arrays are indexed, so a fourth row fails the test instead of reading
        // past their end.
        ASSERT_LT(i, 3);
        EXPECT_EQ(q.Fields(0)->AsInteger(), i + 1);
        EXPECT_DOUBLE_EQ(q.Fields(1)->AsFloat(), volumes[i]);
        // Compared with a tolerance, because a difference such as 75.33 less 0.33 need not be
        // exact in binary.
        EXPECT_NEAR(q.Fields(2)->AsFloat(), measured[i], 1e-9);
        EXPECT_EQ(q.Fields(3)->AsString(), QLatin1String(expansions[i]));
        EXPECT_DOUBLE_EQ(q.Fields(4)->AsFloat(), 96.2);
        EXPECT_DOUBLE_EQ(q.Fields(5)->AsFloat(), 18);
    }
    EXPECT_EQ(i, 3) << "one line a tank";
    closeCard(card);
}

} // namespace
} // namespace documentstest
