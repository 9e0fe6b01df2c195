/*
 * Drives the act card as a user would and compares what its header and line queries hold with the
 * rows that reach the demo database. The fixture registers one document class under four types; a
 * helper creates the document, hands it to Show and looks the form up among the open ones. A test
 * then edits CardQ and ListQ, presses the card's buttons, saves and selects the result back.
 * Options and direct table updates must be in place before the card they concern is opened, and
 * answers to questions and lists before the call that raises them.
 */
#include "controls/db_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "documents/act_card_doc.h"
#include "documents/act_card_form.h"
#include "platform/data/field.h"
#include "platform/rtl/date_time.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/store_vars.h"
#include "tests/documents/in_card_fixture.h"
#include "tests/views/test_views.h"
#include "views/document_factory.h"
#include "views/entry_points.h"
#include "views/visible_calculator.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTimer>

namespace documentstest {
namespace {

using documents::TActCardDoc;
using documents::TActCardForm;

// The goods list as the act's "Новый <F3>" runs it: answers with a service
// at VAT 20 and its planned cost, and keeps what it was made with.
class ActServiceChoice : public viewstest::TestView
{
public:
    using TestView::TestView;
    // The view is made by a registered factory, so the test has no instance to ask. A
    // function-local static lets the factory write the arguments and the test read them
    // afterwards; the factory's next call overwrites the list.
    static QVariantList &asked()
    {
        static QVariantList args;
        return args;
    }
    // Hands the choice back through named values. The test finds them again on the new line:
    // cdMain as CDMAIN 10292, NDS as NDS_P 20 and PricePlanOutLay as PRICEBASEVISIBLE 90.
    void StoreSelection() override
    {
        Values().SetValue(QStringLiteral("cdMain"), 10292);
        Values().SetValue(QStringLiteral("Obozn"), QStringLiteral("Сборка мебели"));
        Values().SetValue(QStringLiteral("NDS"), 20);
        Values().SetValue(QStringLiteral("PricePlanOutLay"), 90);
    }
};

// The demo database with the act card under its four types and the
// price answer of 100 the invoice fixture gives.
class ActCardTest : public InCardTest
{
protected:
    void SetUp() override
    {
        InCardTest::SetUp();
        for (const int type : {40, 41, 80, 81})
            views::DocumentFactory().Register(type, views::documentClass<TActCardDoc>());
        // A global the header takes its currency from; the tests expect CDMONEY 1 both on a new
        // act and on a copy.
        shell::cdMoneyDefaultGlb = 1;
    }

    // The factory outlives a single test, so the list of types here has to match the one in SetUp;
    // a type left out would stay registered for the tests that follow.
    void TearDown() override
    {
        for (const int type : {40, 41, 80, 81})
            views::DocumentFactory().Unregister(type);
        InCardTest::TearDown();
    }

    // Finds the card by its class. Events are processed first so that a form just shown is in
    // place. The first match wins, so a test closes one card before opening the next, or it could
    // get the older one. Null means no act card is open.
    static TActCardForm *shown()
    {
        viewstest::processEvents();
        for (views::TViewForm *form : viewstest::openForms())
            if (auto *card = qobject_cast<TActCardForm *>(form))
                return card;
        return nullptr;
    }

    // Opens an act through the factory, with key -1 for a new one. Null comes back when no
    // document is made or no act card shows up, which is why the tests assert the pointer first.
    // The document is moved into Show and must not be touched here afterwards.
    TActCardForm *openAct(int type, int key)
    {
        views::ViewPtr<views::TDocument> document = views::DocumentFactory().CreateDocument(type, 0, key);
        if (!document)
            return nullptr;
        views::TView::Show(std::move(document));
        return shown();
    }

    // An act the copy path made, as OpenChildAct shows it.
    TActCardForm *openCopy(int key, int kind)
    {
        views::ViewPtr<TActCardDoc> act = TActCardDoc::CreateCopy(0, key);
        // Both properties are set while the helper still owns the act, because Show takes it over
        // and the form is to open with the kind known and the defaults filled.
        act->SetProperty(QStringLiteral("ActKind"), rtl::Variant(kind));
        act->SetProperty(QStringLiteral("FillDefaults"), rtl::Variant(true));
        views::TView::Show(std::move(act));
        return shown();
    }

    // Closed without saving what it holds.
    void closeCard(TActCardForm *card)
    {
        // The question about unsaved changes is expected just when the save button is enabled. The
        // No has to be given before close(), which raises that question; the events after it let
        // the form go, so that shown() does not find it again.
        if (card->SaveBtn->isEnabled())
            answerer.answer(ui::Button::No);
        card->close();
        viewstest::processEvents();
    }

    static QVariant header(TActCardForm *card, const char *field) { return value(card->CardQ, field); }
    int selectInt(const QString &sql) { return selectOne(sql).toInt(); }
    int outgoingAct() { return selectInt(QStringLiteral("select cdDocum from DocumRef where DocNumber = 'АУ-1'")); }

    // Enters edit only if the query is not in it yet, so several changes in a row share one edit.
    // Nothing is posted here: the value waits for Save() or Cancel().
    static void setHeader(TActCardForm *card, const char *field, const QVariant &v)
    {
        if (!card->CardQ->isEditing())
            card->CardQ->Edit();
        card->CardQ->FieldByName(QLatin1String(field))->setValue(v);
    }
};

// Opens a new act of each type and checks the header against the settings it is built from. The
// price kind differs between neighbouring cases, so a value left over from the case before would
// be noticed: 40 expects PRICENUM 0, 41 expects 3, 80 expects 2 and 81 is back at 0.
TEST_F(ActCardTest, ANewActTakesItsTypeFirmCurrencyVatPriceKindAndCalculationFlags)
{
    const struct
    {
        int type;
        const char *typePriceOut;
    } cases[] = {{40, "0"}, {41, "3"}, {80, "2"}, {81, "0"}};
    // Computed for the own firm and today rather than written as a number, so the test holds
    // whatever flags the demo firm has.
    const int flags = shell::GetPriceCalcFlags(shell::StoreVars->cdClientSelf(), rtl::toDate(QDate::currentDate()));
    for (const auto &c : cases) {
        // Set before openAct, because a new act takes the price kind from the option when it is
        // created.
        setOption(1004, QStringLiteral("General"), QStringLiteral("TypePriceOut"), QLatin1String(c.typePriceOut));
        TActCardForm *card = openAct(c.type, -1);
        ASSERT_TRUE(card) << c.type;
        EXPECT_EQ(header(card, "CDSIGNDOCUM").toInt(), c.type);
        EXPECT_EQ(header(card, "CDCLIENTSELF").toInt(), shell::StoreVars->cdClientSelf()) << c.type;
        EXPECT_EQ(header(card, "CDMONEY").toInt(), 1) << c.type;
        EXPECT_EQ(header(card, "NDS_P").toDouble(), 20) << "constants/nds of the demo";
        EXPECT_EQ(header(card, "PRICENUM").toInt(), QByteArray(c.typePriceOut).toInt()) << c.type;
        EXPECT_EQ(header(card, "OPTIONS").toInt(), flags) << "the firm's price-calculation flags";
        // Two bits of OPTIONS drive the check marks: 128 this one and 256 the next. Flags of 256
        // alone would leave flCalcWONDSMI unchecked and flNDSIncludeMI checked.
        EXPECT_EQ(card->flCalcWONDSMI->isChecked(), (flags & 128) != 0) << c.type;
        EXPECT_EQ(card->flNDSIncludeMI->isChecked(), (flags & 256) != 0) << c.type;
        EXPECT_TRUE(card->CalcVisibleMnu->isChecked());
        // The compared text is 15 characters long, so whatever the title adds after it does not
        // matter.
        EXPECT_EQ(card->windowTitle().left(15), QStringLiteral("Акт услуг/работ"));
        closeCard(card);
    }
}

TEST_F(ActCardTest, TheHeadersSumAndVatShowAsMoney)
{
    // АУ-1 of the demo: 3 600 with 20 % VAT inside, 3 600 x 20 / 120 = 600.
    TActCardForm *card = openAct(41, outgoingAct());
    ASSERT_TRUE(card);
    // Compares the edits' texts, not the fields, so the display format is covered as well: two
    // decimals after a comma and no separator between thousands.
    EXPECT_EQ(card->SummaDBE->text(), QStringLiteral("3600,00"));
    EXPECT_EQ(card->NdsDBE->text(), QStringLiteral("600,00"));
    closeCard(card);
}

// Runs the copy path on act 109 for both kinds. Each fills the VAT rate, currency and date; a
// receipt then has its visible sums zeroed and keeps its comment, while a write-off gets a comment
// of its own.
TEST_F(ActCardTest, TheCopyPathFillsTheDefaultsAndZeroesAReceiptOrNamesAWriteOff)
{
    const int key = 109;
    for (const int kind : {TActCardDoc::kReceipt, TActCardDoc::kWriteOff}) {
        // Seeds values that differ from the expected ones before each pass: rate 0 must become 20,
        // the sums 5 and 1 must become 0 on a receipt, and the old comment shows whether it was
        // replaced.
        asOwner(QStringLiteral("update DocumRef set NDS_P = 0, Comment = 'было', SummaDocumVisible = 5,"
                               " NDSVisible = 1 where cdDocum = %1")
                    .arg(key));
        TActCardForm *card = openCopy(key, kind);
        ASSERT_TRUE(card);
        EXPECT_TRUE(card->CardQ->isEditing()) << "the defaults wait to be saved";
        EXPECT_EQ(header(card, "NDS_P").toDouble(), 20);
        EXPECT_EQ(header(card, "CDMONEY").toInt(), 1);
        EXPECT_EQ(card->HeaderDateText(), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
        if (kind == TActCardDoc::kReceipt) {
            EXPECT_EQ(header(card, "SUMMADOCUMVISIBLE").toDouble(), 0);
            EXPECT_EQ(header(card, "NDSVISIBLE").toDouble(), 0);
            EXPECT_EQ(header(card, "COMMENT").toString(), QStringLiteral("было"));
        } else {
            EXPECT_EQ(header(card, "COMMENT").toString(), QStringLiteral("Акт на списание"));
        }
        // Drops the defaults, which were not posted, before the card closes and the next pass
        // writes the row again.
        card->CardQ->Cancel();
        closeCard(card);
    }
}

TEST_F(ActCardTest, AnActWithoutClientIsNotSavedAndAContractKeepsItsClient)
{
    TActCardForm *card = openAct(41, -1);
    ASSERT_TRUE(card);
    // The count taken before the refused save proves that no header row slipped in, which the
    // return value alone would not show.
    const int before = selectInt(QStringLiteral("select count(*) from DocumRef"));
    setHeader(card, "CDCLIENT", 0);
    EXPECT_FALSE(card->Save());
    EXPECT_EQ(answerer.messageTexts().last(), QStringLiteral("Не определен партнер!"));
    EXPECT_EQ(selectInt(QStringLiteral("select count(*) from DocumRef")), before);
    closeCard(card);

    asOwner(QStringLiteral("update DocumRef set cdDocumDog = 117 where cdDocum = 109"));
    card = openAct(40, 109);
    ASSERT_TRUE(card);
    card->CardQ->Edit();
    // The assignment itself throws, before there is anything to post, and the field keeps 1031.
    // The edit is still open after that, hence the Cancel() below.
    EXPECT_THROW(card->CardQ->FieldByName(QStringLiteral("CDCLIENT"))->setAsInteger(1030), std::exception);
    EXPECT_EQ(header(card, "CDCLIENT").toInt(), 1031) << "the contract's client stays";
    card->CardQ->Cancel();
    closeCard(card);
}

TEST_F(ActCardTest, PriceListLinesAreServicesOfTheFirmAndTakeTheHeadersOptions)
{
    TActCardForm *card = openAct(40, 110);
    ASSERT_TRUE(card);
    QVariantList asked;
    // Takes the place of the price list and answers at once with one service. The lambda keeps the
    // arguments through a reference, so asked must be alive when the click makes the call.
    views::TEntryPoints::instance().RegisterCall(QStringLiteral("TPriceList.Select"),
                                                 [&asked](const QVariantList &args) -> QVariant {
                                                     asked = args;
                                                     QVariantMap row;
                                                     row[QStringLiteral("cdMain")] = 10292;
                                                     row[QStringLiteral("Obozn")] = QStringLiteral("Сборка мебели");
                                                     row[QStringLiteral("cdMSH")] = 0;
                                                     row[QStringLiteral("NDS")] = 20;
                                                     return row;
                                                 });
    const int lines = card->ListQ->RecordCount();
    card->NewMainBtnClick();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked.at(0).toInt(), 1) << "services only";
    EXPECT_EQ(asked.at(1).toInt(), 1021) << "the act's firm";
    ASSERT_TRUE(card->ListQ->isEditing()) << "the new line";
    // The click leaves the line in edit. Posting it puts it into ListQ, where it is counted and
    // compared; the select after Save() then shows that it reached MoveList as well.
    card->ListQ->Post();
    EXPECT_EQ(card->ListQ->RecordCount(), lines + 1);
    EXPECT_EQ(value(card->ListQ, "OPTIONS").toInt(), header(card, "OPTIONS").toInt());
    EXPECT_TRUE(card->Save());
    EXPECT_EQ(selectInt(QStringLiteral("select count(*) from MoveList where cdDocum = 110")), lines + 1);
    closeCard(card);
}

// One trigger must change OPTIONS, and a second must give the starting value back in the header
// and on the lines. Which bits a switch changes is left open; the test asks just that the value
// differs.
TEST_F(ActCardTest, FlippingASwitchTwiceRestoresTheHeaderAndEveryLine)
{
    TActCardForm *card = openAct(40, 109);
    ASSERT_TRUE(card);
    // Guards the loop over the lines: with an empty list it would check nothing and still succeed.
    ASSERT_EQ(card->ListQ->RecordCount(), 2);
    const int options = header(card, "OPTIONS").toInt();
    for (QAction *item : {card->CalcVisibleMnu, card->flSummaBookNDSMI, card->flCalcWONDSMI, card->flNDSIncludeMI}) {
        item->trigger();
        EXPECT_NE(header(card, "OPTIONS").toInt(), options) << item->objectName().toStdString();
        item->trigger();
        EXPECT_EQ(header(card, "OPTIONS").toInt(), options) << item->objectName().toStdString();
        for (card->ListQ->First(); !card->ListQ->Eof(); card->ListQ->Next())
            EXPECT_EQ(value(card->ListQ, "OPTIONS").toInt(), options);
    }
    EXPECT_TRUE(card->CalcVisibleMnu->isChecked());
    EXPECT_TRUE(card->LineCalculator->Active());
    closeCard(card);
}

// The report mark depends on the act's type and the firm's option, and travels as PS0. The test
// follows it from the click through Save() to Get_Docum with '11', then back into a card opened
// afresh.
TEST_F(ActCardTest, TheReportMarkShowsOnOutgoingActsOfAFirmThatShowsItAndIsSavedAsParameter11)
{
    setOption(1004, QStringLiteral("VELNOR"), QStringLiteral("SHOWINREPCB"), QStringLiteral("1"));
    TActCardForm *in = openAct(40, 109);
    ASSERT_TRUE(in);
    // isVisibleTo asks about the box relative to its form, so the result does not depend on the
    // window being on screen.
    EXPECT_FALSE(in->ShowInRepCB->isVisibleTo(in));
    closeCard(in);

    const int key = outgoingAct();
    TActCardForm *card = openAct(41, key);
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->ShowInRepCB->isVisibleTo(card));
    EXPECT_EQ(card->ShowInRepCB->text(), QStringLiteral("НЕ ВКЛ в отчет"));
    card->ShowInRepCB->click();
    EXPECT_EQ(header(card, "PS0").toString(), QStringLiteral("1"));
    EXPECT_TRUE(card->Save());
    closeCard(card);
    EXPECT_EQ(selectOne(QStringLiteral("select PS0 from Get_Docum(%1, '11')").arg(key)).toString(),
              QStringLiteral("1"));

    // Done while the card is closed, so the next opening loads the parent. With one, the caption
    // gains "(Ш)" and the parent button is enabled; the box being checked shows that the saved PS0
    // was read back.
    asOwner(QStringLiteral("update DocumRef set cdDocumParent = 109 where cdDocum = %1").arg(key));
    card = openAct(41, key);
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->ShowInRepCB->isChecked());
    EXPECT_EQ(card->ShowInRepCB->text(), QStringLiteral("НЕ ВКЛ в отчет(Ш)"));
    EXPECT_TRUE(card->ParentBtn->isEnabled());
    closeCard(card);

    // With manual discounts switched off, both places to type one become read-only: the header's
    // per cent edit and the lines' DISCOUNT column.
    setOption(1004, QStringLiteral("General"), QStringLiteral("AllowManualDiscount"), QStringLiteral("0"));
    card = openAct(41, key);
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->CustomPercentDBE->isReadOnly());
    EXPECT_TRUE(card->ListQ->FieldByName(QStringLiteral("DISCOUNT"))->ReadOnly());
    closeCard(card);
}

// The act's text is stored in DocumBlob, apart from the header row, yet one Save() writes both.
// The second half checks that changing the page saves too, without a call to Save().
TEST_F(ActCardTest, TheTextIsSavedWithTheHeaderAndAPageSwitchSaves)
{
    TActCardForm *card = openAct(41, -1);
    ASSERT_TRUE(card);
    setHeader(card, "CDCLIENT", 1030);
    card->ActTextM->setPlainText(QStringLiteral("Уборка территории"));
    EXPECT_TRUE(card->SaveBtn->isEnabled());
    EXPECT_TRUE(card->Save());
    const int key = header(card, "CDDOCUM").toInt();
    ASSERT_GT(key, 0);
    EXPECT_EQ(selectOne(QStringLiteral("select Info from DocumBlob where cdDocum = %1").arg(key)).toString(),
              QStringLiteral("Уборка территории"));

    setHeader(card, "COMMENT", QStringLiteral("по договору"));
    // Goes to a page that is not current, 0 to 1 or another to 0, because QTabWidget signals no
    // change when the index stays the same.
    card->PageControl->setCurrentIndex(card->PageControl->currentIndex() == 0 ? 1 : 0);
    viewstest::processEvents();
    EXPECT_EQ(selectOne(QStringLiteral("select Comment from DocumRef where cdDocum = %1").arg(key)).toString(),
              QStringLiteral("по договору"));
    EXPECT_FALSE(card->SaveBtn->isEnabled());
    closeCard(card);
}

// Header, text and lines are saved as one unit. One line is made to fail, and the counts of
// DocumRef and DocumBlob must then be what they were just before the save.
TEST_F(ActCardTest, AFailingLineLeavesNeitherHeaderNorText)
{
    TActCardForm *card = openAct(41, -1);
    ASSERT_TRUE(card);
    setHeader(card, "CDCLIENT", 1030);
    card->ActTextM->setPlainText(QStringLiteral("не сохранится"));
    chooseGoods(10292, QStringLiteral("Сборка мебели"));
    card->NewMainBtnClick();
    ASSERT_TRUE(card->ListQ->isEditing()) << "the new line";
    // A key another line holds: the database refuses the line.
    card->ListQ->FieldByName(QStringLiteral("CDMOVE"))
        ->setAsInteger(selectInt(QStringLiteral("select min(cdMove) from MoveList")));
    const int headers = selectInt(QStringLiteral("select count(*) from DocumRef"));
    const int texts = selectInt(QStringLiteral("select count(*) from DocumBlob"));
    EXPECT_ANY_THROW(card->Save());
    EXPECT_EQ(selectInt(QStringLiteral("select count(*) from DocumRef")), headers);
    EXPECT_EQ(selectInt(QStringLiteral("select count(*) from DocumBlob")), texts);
    // The refused line is still in edit, so it is dropped before the card is closed.
    card->ListQ->Cancel();
    closeCard(card);
}

// Feeds raw reader data into ReceiveData. A track that begins with ";" and holds 123456 gives 7
// per cent on the outgoing act; digits without that mark give nothing, and neither does the good
// track on act 109 of type 40.
TEST_F(ActCardTest, ACardOnAnOutgoingActSetsItsDiscountAndOtherActsIgnoreIt)
{
    const int key = outgoingAct();
    // The order of the rows matters: the first two use the same act, and the one expecting 0 has
    // to run before the discount of 7 is stored.
    const struct
    {
        int type;
        int key;
        const char *track;
        double expected;
    } cases[] = {
        {41, key, "123456789", 0},
        {41, key, ";123456??", 7},
        {40, 109, ";123456??", 0},
    };
    for (const auto &c : cases) {
        TActCardForm *card = openAct(c.type, c.key);
        ASSERT_TRUE(card);
        // The buffer goes on after the track with a zero byte and more text; the expected 7 shows
        // that this tail does not spoil the track.
        card->ReceiveData(card, QByteArray(c.track) + QByteArray(1, '\0') + QByteArray("garbage"));
        EXPECT_EQ(header(card, "CUSTOM_PERCENT").toDouble(), c.expected) << c.track;
        EXPECT_FALSE(card->CardQ->isEditing()) << "posted at once";
        EXPECT_TRUE(card->Save() || !card->IsModified());
        closeCard(card);
    }
    EXPECT_EQ(selectOne(QStringLiteral("select Custom_Percent from DocumRef where cdDocum = %1").arg(key)).toDouble(),
              7);
}

// АУ-1: 2 × 1 800,00 with 20 % VAT inside. A 7 % card makes each line
// 1 800 × 0,93 = 1 674,00, the line 3 348,00 with VAT 558,00, and the act's
// sum follows; a service added afterwards is sold at the same 7 %.
TEST_F(ActCardTest, TheCardsDiscountReachesTheLinesAndTheActsSum)
{
    const int key = outgoingAct();
    TActCardForm *card = openAct(41, key);
    ASSERT_TRUE(card);
    card->ReceiveData(card, QByteArray(";123456??"));
    ASSERT_EQ(header(card, "CUSTOM_PERCENT").toDouble(), 7);
    card->ListQ->First();
    EXPECT_NEAR(value(card->ListQ, "DISCOUNT").toDouble(), 7, 1e-9);
    EXPECT_NEAR(value(card->ListQ, "PRICEVISIBLE").toDouble(), 1674, 0.005);
    EXPECT_NEAR(value(card->ListQ, "SUMMAVISIBLE").toDouble(), 3348, 0.005);
    // VAT is the part inside the sum: 3 348 x 20 / 120 = 558.
    EXPECT_NEAR(value(card->ListQ, "SUMMNDSVISIBLE").toDouble(), 558, 0.005);
    ASSERT_TRUE(card->Save());
    EXPECT_NEAR(
        selectOne(QStringLiteral("select sum(SummaVisible) from MoveList where cdDocum = %1").arg(key)).toDouble(),
        3348, 0.005);
    EXPECT_NEAR(selectOne(QStringLiteral("select SummaDocum from DocumRef where cdDocum = %1").arg(key)).toDouble(),
                3348, 0.005);

    chooseGoods(10292, QStringLiteral("Сборка мебели"));
    card->NewMainBtnClick();
    ASSERT_TRUE(card->ListQ->isEditing()) << "the new line";
    EXPECT_NEAR(value(card->ListQ, "DISCOUNT").toDouble(), 7, 1e-9);
    card->ListQ->Cancel();
    closeCard(card);
}

TEST_F(ActCardTest, NamedCardsRefuseTheCardOfAnotherClient)
{
    setOption(1004, QStringLiteral("DISCOUNTCARDREADER"), QStringLiteral("IsNamedCards"), QStringLiteral("1"));
    const int key = outgoingAct();
    // Gives the act a client who does not own card 123456, before the card form loads it. The
    // mismatch brings a message and leaves the discount at 0.
    asOwner(QStringLiteral("update DocumRef set cdClient = 4071 where cdDocum = %1").arg(key));
    TActCardForm *card = openAct(41, key);
    ASSERT_TRUE(card);
    card->ReceiveData(card, QByteArray(";123456??"));
    EXPECT_EQ(answerer.messageTexts().last(),
              QStringLiteral("Ошибка! Карточка \"123456\" не принадлежит клиенту \"Морозова Елена Сергеевна\""));
    EXPECT_EQ(header(card, "CUSTOM_PERCENT").toDouble(), 0);
    closeCard(card);
}

// The journal lists the header's SUMMADOCUM, which the card does not write:
// the database keeps it following the lines. A new act takes its firm's
// next number, and the delivery panel's transport sum is the header's own,
// not the lines' base sum.
TEST_F(ActCardTest, ANewActIsNumberedItsJournalSumFollowsItsLinesAndTheTransportSumIsItsOwn)
{
    TActCardForm *card = openAct(41, -1);
    ASSERT_TRUE(card);
    setHeader(card, "CDCLIENT", 1030);
    chooseGoods(10292, QStringLiteral("Сборка мебели"));
    card->NewMainBtnClick();
    ASSERT_TRUE(card->ListQ->isEditing()) << "the new line";
    card->ListQ->FieldByName(QStringLiteral("HOWMANYVISIBLE"))->setAsFloat(3);
    card->ListQ->FieldByName(QStringLiteral("PRICEVISIBLE"))->setAsFloat(250);
    card->ListQ->FieldByName(QStringLiteral("PRICEBASEVISIBLE"))->setAsFloat(250);
    card->ListQ->Post();
    // Read from the line and used as the expected journal sum, so the two are compared with each
    // other; the check above zero keeps a pair of zeros from passing.
    const double lines = value(card->ListQ, "SUMMAVISIBLE").toDouble();
    ASSERT_GT(lines, 0);
    ASSERT_TRUE(card->Save());
    const int key = header(card, "CDDOCUM").toInt();
    ASSERT_GT(key, 0);
    // Selects anew on each call, so the same lambda reads the row after the first save, after the
    // second and after the lines are deleted.
    const auto stored = [this, key](const char *column) {
        return selectOne(
            QStringLiteral("select %1 from DocumRef where cdDocum = %2").arg(QLatin1String(column)).arg(key));
    };
    EXPECT_EQ(stored("DOCNUMBER").toString().trimmed(), QStringLiteral("АУ-2"));
    EXPECT_DOUBLE_EQ(stored("SUMMADOCUM").toDouble(), lines) << "the journal's sum";
    const auto shownBase = [this, key] {
        return selectOne(QStringLiteral("select SummaBase from Get_Docum(%1, '11')").arg(key)).toDouble();
    };
    EXPECT_DOUBLE_EQ(shownBase(), 0) << "nothing typed for the transport company";

    // The saved line is changed, not replaced: 4 x 250 = 1 000 must become the journal's sum,
    // while the 150 typed into the header goes to the base sum and stays out of that total.
    card->ListQ->Edit();
    card->ListQ->FieldByName(QStringLiteral("HOWMANYVISIBLE"))->setAsFloat(4);
    card->ListQ->Post();
    setHeader(card, "SUMMABASE", 150);
    ASSERT_TRUE(card->Save());
    EXPECT_DOUBLE_EQ(stored("SUMMADOCUM").toDouble(), 1000);
    EXPECT_DOUBLE_EQ(shownBase(), 150);
    EXPECT_EQ(stored("DOCNUMBER").toString().trimmed(), QStringLiteral("АУ-2")) << "numbered once";
    closeCard(card);

    // A line a script writes counts too.
    asOwner(QStringLiteral("delete from MoveList where cdDocum = %1").arg(key));
    // The card is closed by this time, so the sum going to 0 is the work of the database.
    EXPECT_DOUBLE_EQ(stored("SUMMADOCUM").toDouble(), 0);
}

// "Новый <F3>": the goods list of the act's firm, type and state in kind 1;
// the first line takes the service's VAT (no line before it, "NDS_Prev" -1),
// the next one the rate of the line the user stood on.
TEST_F(ActCardTest, TheGoodsListsServiceTakesItsVatFirstAndThenThePreviousLinesRate)
{
    // Replaces the goods list: the factory notes the arguments and passes the first one, the
    // parameter string, on to the view after ID=0.
    views::TEntryPoints::instance().RegisterView(QStringLiteral("TMainList"), [](const QVariantList &args) {
        ActServiceChoice::asked() = args;
        return views::TView::make<ActServiceChoice>(QStringLiteral("ID=0;") + args.value(0).toString());
    });
    TActCardForm *card = openAct(41, -1);
    ASSERT_TRUE(card);
    setHeader(card, "CDCLIENT", 1030);
    // Must come before the click, since the list is opened and confirmed within it.
    viewstest::confirmModalList();
    card->NewBtnClick();
    ASSERT_EQ(ActServiceChoice::asked().size(), 2);
    EXPECT_EQ(ActServiceChoice::asked().at(0).toString(),
              QStringLiteral("PriceField=;flListActive=1;cdClientSelf=%1;cdSignDocum=41;cdSignState=%2")
                  .arg(header(card, "CDCLIENTSELF").toInt())
                  .arg(header(card, "CDSIGNSTATE").toInt()));
    EXPECT_EQ(ActServiceChoice::asked().at(1).toInt(), 1);
    ASSERT_TRUE(card->ListQ->isEditing()) << "the new line";
    EXPECT_EQ(value(card->ListQ, "CDMAIN").toInt(), 10292);
    EXPECT_DOUBLE_EQ(value(card->ListQ, "NDS_P").toDouble(), 20);
    EXPECT_DOUBLE_EQ(value(card->ListQ, "PRICEBASEVISIBLE").toDouble(), 90);
    // A rate of 10 tells the two sources apart: the list will offer 20 again, so a 10 on the next
    // line has to come from the line before.
    card->ListQ->FieldByName(QStringLiteral("NDS_P"))->setAsFloat(10);
    card->ListQ->Post();
    viewstest::confirmModalList();
    answerer.answer(ui::Button::Yes); // the same service again: a new line
    card->NewBtnClick();
    ASSERT_TRUE(card->ListQ->isEditing());
    EXPECT_DOUBLE_EQ(value(card->ListQ, "NDS_P").toDouble(), 10) << "the rate of the line before";
    card->ListQ->Cancel();
    // TearDown removes the document types and not this entry, so the test takes it out itself.
    views::TEntryPoints::instance().Unregister(QStringLiteral("TMainList"));
    closeCard(card);
}

// A new act's look-ups show what the act holds: its type's default state
// for the firm (none unless the firm sets one) and no payment state, with
// the type's payment states listed.
TEST_F(ActCardTest, ANewActShowsItsStateAndItsPaymentState)
{
    TActCardForm *card = openAct(41, -1);
    ASSERT_TRUE(card);
    EXPECT_EQ(header(card, "CDSIGNSTATE").toInt(), 0);
    EXPECT_EQ(card->SignStateCB->currentText(), QStringLiteral("Нет"));
    EXPECT_EQ(card->SignStateMoneyCB->currentText(), QStringLiteral("Нет"));
    EXPECT_GT(card->SignStateMoneyCB->count(), 1) << "the payment states are listed";
    closeCard(card);

    // The option's name is the act's type and its value the state, so this concerns type 41 and
    // shows on the act opened next.
    setOption(1004, QStringLiteral("DOCUMSTATEDEF"), QStringLiteral("41"), QStringLiteral("60"));
    card = openAct(41, -1);
    ASSERT_TRUE(card);
    EXPECT_EQ(header(card, "CDSIGNSTATE").toInt(), 60);
    EXPECT_EQ(card->SignStateCB->currentText(), QStringLiteral("Обычный"));
    closeCard(card);
}

// The price list answers with the item's row and no VAT of its own (it
// lists none): the service takes the act's rate.
TEST_F(ActCardTest, AServiceFromThePriceListTakesTheActsVat)
{
    // The row has no NDS entry, unlike the price list answer used for act 110 earlier, so the
    // line's rate has to come from elsewhere.
    views::TEntryPoints::instance().RegisterCall(QStringLiteral("TPriceList.Select"), [](const QVariantList &) {
        QVariantMap row;
        row[QStringLiteral("cdMain")] = 10292;
        row[QStringLiteral("Obozn")] = QStringLiteral("Сборка мебели");
        row[QStringLiteral("cdMsh")] = 356;
        row[QStringLiteral("Msh")] = QStringLiteral("усл");
        row[QStringLiteral("cdSign")] = 1;
        row[QStringLiteral("cdSignSub")] = 102;
        row[QStringLiteral("cdMoveInSel")] = 0;
        row[QStringLiteral("PricePlanOutLay")] = 0;
        return QVariant(row);
    });
    // Covers a new act and a stored one: -1 opens type 41 and needs a client, 110 opens type 40
    // and keeps the client it has.
    for (const int key : {-1, 110}) {
        TActCardForm *card = openAct(key == -1 ? 41 : 40, key);
        ASSERT_TRUE(card);
        if (key == -1)
            setHeader(card, "CDCLIENT", 1030);
        // Asserted first, as the line's 20 below means something just when the act's own rate is
        // known to be 20.
        ASSERT_DOUBLE_EQ(header(card, "NDS_P").toDouble(), 20);
        card->NewMainBtnClick();
        ASSERT_TRUE(card->ListQ->isEditing()) << key;
        EXPECT_DOUBLE_EQ(value(card->ListQ, "NDS_P").toDouble(), 20) << key;
        card->ListQ->Cancel();
        closeCard(card);
    }
}

} // namespace
} // namespace documentstest
