/*
 * Tests price orders on the demo database at three levels: the stored procedures that look up and
 * raise prices, the order card where lines are entered and printed, and the service window that
 * changes many prices at once. The fixture seeds one order in plain SQL before each test, and its
 * helpers then call a procedure, read a stored column, or open a window and find it among the open
 * forms. Modal dialogs are answered by a callback queued beforehand, so the answer has to be armed
 * before the step that opens the dialog. Messages collect in the shared answerer, so later checks
 * in a test either search the list or count from a remembered position.
 */
#include "controls/kiv_db_grid.h"
#include "controls/kiv_print_db_grid.h"
#include "controls/kiv_query.h"
#include "documents/order_card_doc.h"
#include "documents/order_card_new_form.h"
#include "documents/order_service.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/stored_proc.h"
#include "platform/report/prepared_report.h"
#include "platform/report/report.h"
#include "platform/rtl/date_time.h"
#include "shell/services/drug_data_module.h"
#include "tests/support/error_box_hook.h"
#include "tests/views/documents_fixture.h"
#include "views/document_factory.h"
#include "views/entry_points.h"
#include "views/input_n_val_form.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace documentstest {
namespace {

constexpr int kOrder = 9501;
constexpr int kBuckwheat = 10005; // "Гречка ядрица", subgroup 1001

// The outputs of GET_PRICE in one value. The category stays an invalid QVariant when the procedure
// returns null, which keeps "no category" apart from category 0.
struct PriceAnswer
{
    double price = 0;
    int isScf = 0;
    QVariant category;
    int fromOrder = 0;
};

// Price orders on the demo database: order 9501 of firm 1010 in force from
// 10.03.2026 with the buckwheat at 77 in category 3, and the order card
// registered under 115.
class PriceOrderTest : public viewstest::DocumentsTest
{
protected:
    // The header, the start date and the price row are tied together by the same cdDocum. The
    // document date, 1 March, and the start, 10 March, differ on purpose for the checks: a look-up
    // on 9 March can tell which of the two brings the order into force.
    void SetUp() override
    {
        DocumentsTest::SetUp();
        views::DocumentFactory().Register(115, views::documentClass<documents::TOrderCardDoc>());
        asOwner(
            QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, DocNumber, DocDate, cdClientSelf, cdClient) "
                           "values (%1, 115, 'ПЦ-7', '2026-03-01', 1010, 0)")
                .arg(kOrder));
        asOwner(
            QStringLiteral("insert into MoveOrderRef (cdDocum, StartUnload) values (%1, '2026-03-10')").arg(kOrder));
        // The two prices agree at a rate of 20 percent: 77 * 100 / 120 = 64.1666, which rounds to
        // 64.17.
        asOwner(QStringLiteral("insert into PriceCatOrderList (cdDocum, cdMain, cdCategory, PriceSCF, Price) "
                               "values (%1, %2, 3, 64.17, 77)")
                    .arg(kOrder)
                    .arg(kBuckwheat));
    }

    // The price list call is registered by a single test but unregistered here for all of them, so
    // an ASSERT that leaves that test early can't pass the substitute on to the next one. The
    // fixture's own registrations go before the base class is torn down.
    void TearDown() override
    {
        views::TEntryPoints::instance().Unregister(QStringLiteral("TPriceList.Select"));
        views::DocumentFactory().Unregister(115);
        DocumentsTest::TearDown();
    }

    // Runs GET_PRICE with the date as dd.MM.yyyy text and the name of a price column. Inputs are
    // set before ExecProc and the outputs are read from the same parameter list after it.
    PriceAnswer getPrice(const QString &date, int cdMain, int firm, const QString &field)
    {
        data::StoredProc sp(db());
        sp.setStoredProcName(QStringLiteral("GET_PRICE"));
        sp.ParamByName(QStringLiteral("DOCDATEIN")).setAsString(date);
        sp.ParamByName(QStringLiteral("CDMAININ")).setAsInteger(cdMain);
        sp.ParamByName(QStringLiteral("CDCLIENTSELFIN")).setAsInteger(firm);
        // This and the other zero inputs are the same in each call, so a difference between two
        // answers comes from the date, the item, the firm or the price column.
        sp.ParamByName(QStringLiteral("CDCLIENTIN")).setAsInteger(0);
        sp.ParamByName(QStringLiteral("CDMANUFACTURERIN")).setAsInteger(0);
        sp.ParamByName(QStringLiteral("PRICEFIELD")).setAsString(field);
        sp.ParamByName(QStringLiteral("CDDOCUMIN")).setAsInteger(0);
        sp.ParamByName(QStringLiteral("CDMOVEPRICEFROM")).setAsInteger(0);
        sp.ExecProc();
        const data::Param &category = sp.ParamByName(QStringLiteral("CDCATEGORY"));
        return {sp.ParamByName(QStringLiteral("PRICE")).AsFloat(), sp.ParamByName(QStringLiteral("ISSCF")).AsInteger(),
                category.IsNull() ? QVariant() : QVariant(category.AsInteger()),
                sp.ParamByName(QStringLiteral("FLORDERPRICE")).AsInteger()};
    }

    // The firm's price-list price of a category (what an order starts from).
    double listPrice(int cdMain, int category)
    {
        data::StoredProc sp(db());
        sp.setStoredProcName(QStringLiteral("FIRM_PRICE"));
        sp.ParamByName(QStringLiteral("CDMAININ")).setAsInteger(cdMain);
        sp.ParamByName(QStringLiteral("CDCLIENTSELFIN")).setAsInteger(1010);
        sp.ParamByName(QStringLiteral("CDMANUFACTURERIN")).setAsInteger(0);
        // The category number becomes part of the column name, so category 4 asks for PRICE4. The
        // firm is fixed at 1010, the owner of the seeded order.
        sp.ParamByName(QStringLiteral("NAME")).setAsString(QStringLiteral("PRICE%1").arg(category));
        sp.ExecProc();
        return sp.ParamByName(QStringLiteral("PRICE")).AsFloat();
    }

    // Reads one column of one order line straight from the table, past the windows and their
    // datasets, so it shows what was really stored. The column name is pasted into the SQL text
    // and has to be a real column, such as PriceSCF.
    QVariant orderPrice(int cdMain, int category, const char *column = "Price", int order = kOrder)
    {
        return selectOne(QStringLiteral("select %1 from PriceCatOrderList where cdDocum = %2 and cdMain = %3 "
                                        "and cdCategory = %4")
                             .arg(QLatin1String(column))
                             .arg(order)
                             .arg(cdMain)
                             .arg(category));
    }

    // Opens the card for an existing key, or for a new order when the key is -1, and returns null
    // if no document or visible card comes of it. Callers check the result with ASSERT before
    // using it.
    documents::TOrderCardNewForm *openCard(int key)
    {
        views::ViewPtr<views::TDocument> document = views::DocumentFactory().CreateDocument(115, 0, key);
        if (!document)
            return nullptr;
        // Ownership of the document passes to Show here, so the pointer can't be used afterwards.
        // That is why the card is looked for among the open forms.
        views::TView::Show(std::move(document));
        viewstest::processEvents();
        // The visibility check matters for tests that close a card and open another: a closed card
        // that is still in the list is not taken for the new one.
        for (views::TViewForm *form : viewstest::openForms())
            if (auto *card = qobject_cast<documents::TOrderCardNewForm *>(form))
                if (card->isVisible())
                    return card;
        return nullptr;
    }

    // Returns the first service window in the list without looking at its visibility. A test that
    // opens a second one therefore has to close the first and process events before calling this
    // again.
    documents::TOrderServiceForm *openService(int order = kOrder)
    {
        documents::ShowOrderService(order, 1010, QStringLiteral("01.03.2026"));
        viewstest::processEvents();
        for (views::TViewForm *form : viewstest::openForms())
            if (auto *service = qobject_cast<documents::TOrderServiceForm *>(form))
                return service;
        return nullptr;
    }

    // The dialog "Вставка …" answered with these texts; what it showed is kept.
    void answerInsert(const QStringList &texts)
    {
        // A zero timer fires once the event loop runs again, which for a modal dialog is the
        // dialog's own loop. Each call answers one dialog, so it is repeated before every expected
        // one. The texts are captured by value because this function has returned by the time they
        // are used.
        QTimer::singleShot(0, [this, texts] {
            auto *form = qobject_cast<views::TInputNValForm *>(QApplication::activeModalWidget());
            // An ASSERT inside the lambda leaves just the lambda: the failure is recorded, but the
            // test body carries on.
            ASSERT_NE(form, nullptr);
            m_insertCaption = form->windowTitle();
            m_insertShown.clear();
            m_insertFocus = -1;
            // The presets and the focus are noted before any text is replaced, so they show the
            // dialog as the user would first see it. The focus index stays -1 if none of the edits
            // has it.
            for (int i = 0; i < form->edits().size(); ++i) {
                m_insertShown << form->edits().at(i)->text();
                if (form->focusWidget() == form->edits().at(i))
                    m_insertFocus = i;
            }
            // An empty list stands for the user pressing Cancel. What the dialog showed has been
            // recorded by then all the same.
            if (texts.isEmpty()) {
                form->CancelBtn->click();
                return;
            }
            // There must be no more texts than the dialog has edits, since at() is indexed by the
            // texts. The OK click comes after the last one because it ends the input.
            for (int i = 0; i < texts.size(); ++i)
                form->edits().at(i)->setText(texts.at(i));
            form->OkBtn->click();
        });
    }

    static QVariant value(controls::TKivQuery *q, const char *field)
    {
        return q->FieldByName(QLatin1String(field))->Value();
    }

    ui::ErrorBoxHook m_errors;
    QString m_insertCaption;
    QStringList m_insertShown;
    int m_insertFocus = -1;
};

TEST_F(PriceOrderTest, GetPriceTakesTheOrdersPriceFromItsStartDate)
{
    const double list = getPrice(QStringLiteral("09.03.2026"), kBuckwheat, 1010, QStringLiteral("PRICE3")).price;
    struct Case
    {
        const char *date;
        const char *field;
        int firm;
        bool ordered;
    };
    // Each refused case differs from an accepted one in a single respect: the date, the price
    // column or the firm. The first row lies after the document date of 1 March and before the
    // start of 10 March, so it proves that the start date decides.
    const Case cases[] = {
        {"09.03.2026", "PRICE3", 1010, false}, // the day before the start
        {"10.03.2026", "PRICE3", 1010, true},  // the start itself
        {"20.03.2026", "Price3", 1010, true},  // after it, whatever the letter case
        {"20.03.2026", "PRICE2", 1010, false}, // another category
        {"20.03.2026", "PRICEIN", 1010, false}, {"20.03.2026", "PRICE3", 1020, false}, // another firm's document
    };
    for (const Case &c : cases) {
        const PriceAnswer a = getPrice(QLatin1String(c.date), kBuckwheat, c.firm, QLatin1String(c.field));
        EXPECT_EQ(a.fromOrder, c.ordered ? 1 : 0) << c.date << " " << c.field << " " << c.firm;
        if (c.ordered) {
            EXPECT_DOUBLE_EQ(a.price, 77) << c.date;
            EXPECT_EQ(a.category, QVariant(3)) << c.date;
        } else {
            // The price isn't checked here, since it then comes from the ordinary price list and
            // depends on the demo data.
            EXPECT_TRUE(a.category.isNull()) << c.date << " " << c.field;
        }
    }
    EXPECT_DOUBLE_EQ(getPrice(QStringLiteral("09.03.2026"), kBuckwheat, 1010, QStringLiteral("PRICE3")).price, list);

    // A later order in force wins; one that starts later still does not.
    asOwner(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, DocDate, cdClientSelf) "
                           "values (9502, 115, '2026-03-15', 1010)"));
    asOwner(QStringLiteral("insert into MoveOrderRef (cdDocum, StartUnload) values (9502, '2026-03-15')"));
    asOwner(QStringLiteral("insert into PriceCatOrderList (cdDocum, cdMain, cdCategory, PriceSCF, Price) "
                           "values (9502, %1, 3, 70, 84)")
                .arg(kBuckwheat));
    // On 14 March just order 9501 has started, giving 77. On 15 March both are in force, 9501
    // since the 10th and 9502 since that very day, and the later start gives 84.
    EXPECT_DOUBLE_EQ(getPrice(QStringLiteral("14.03.2026"), kBuckwheat, 1010, QStringLiteral("PRICE3")).price, 77);
    EXPECT_DOUBLE_EQ(getPrice(QStringLiteral("15.03.2026"), kBuckwheat, 1010, QStringLiteral("PRICE3")).price, 84);

    // The demo order of 1010 is in force today.
    const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    // This look-up uses the real current date, so it relies on the demo database holding an order
    // for item 10001 in category 2 that has already started.
    const PriceAnswer demo = getPrice(today, 10001, 1010, QStringLiteral("PRICE2"));
    EXPECT_EQ(demo.fromOrder, 1);
    EXPECT_DOUBLE_EQ(demo.price, 120);
}

// A price row's 0 in a column is no price: the look-up goes on to the firm
// whose row it is under, the parent firm and the general row, so a firm row
// kept for its rests does not price a line at 0 over the general price.
TEST_F(PriceOrderTest, AFirmRowsZeroPriceLeavesThePriceToTheNextSource)
{
    constexpr int kShop = 4034; // "Магазин «Тверской»", under firm 1011
    // The item's demo rows go first, so that the three rows added below are the sole source of its
    // list price.
    asOwner(QStringLiteral("delete from MoveListHowMany where cdMain = %1").arg(kBuckwheat));
    // The arguments after the firm are Options and the first three prices. Price4 is left out of
    // the insert, which gives the case where no row has a price.
    const auto row = [this](int key, int firm, int options, double p1, double p2, double p3) {
        asOwner(
            QStringLiteral("insert into MoveListHowMany (cdMoveListHowMany, cdMain, cdClientSelf, "
                           "cdManufacturer, Options, Price1, Price2, Price3) values (%1, %2, %3, 0, %4, %5, %6, %7)")
                .arg(key)
                .arg(kBuckwheat)
                .arg(firm)
                .arg(options)
                .arg(p1)
                .arg(p2)
                .arg(p3));
    };
    // The rows run from the nearest source to the farthest: shop, its firm, general. PRICE1 finds
    // 0, 0 and then 50; PRICE2 stops at the shop's 45; PRICE3 finds 0 and then 33, so the general
    // row's 70 is never reached.
    row(990001, kShop, 0, 0, 45, 0);
    row(990002, 1011, 0, 0, 0, 33);
    // This is the one row with Options 16, and PRICE1, the one price taken from it, is the one
    // case that expects ISSCF 1. The VAT mode thus has to come from the row that supplied the
    // price.
    row(990003, 0, 16, 50, 0, 70);
    struct Case
    {
        const char *field;
        double price;
        int isScf;
    };
    const Case cases[] = {
        {"PRICE1", 50, 1}, // 0 in the shop's and its firm's rows: the general row's, without VAT
        {"PRICE2", 45, 0}, // the shop's own
        {"PRICE3", 33, 0}, // 0 in the shop's row: its firm's
        {"PRICE4", 0, 0},  // no row has one: 0, with the first row's VAT mode
    };
    for (const Case &c : cases) {
        // The procedure is called directly because listPrice() is bound to firm 1010 and drops
        // ISSCF.
        data::StoredProc sp(db());
        sp.setStoredProcName(QStringLiteral("FIRM_PRICE"));
        sp.ParamByName(QStringLiteral("CDMAININ")).setAsInteger(kBuckwheat);
        sp.ParamByName(QStringLiteral("CDCLIENTSELFIN")).setAsInteger(kShop);
        sp.ParamByName(QStringLiteral("CDMANUFACTURERIN")).setAsInteger(0);
        sp.ParamByName(QStringLiteral("NAME")).setAsString(QLatin1String(c.field));
        sp.ExecProc();
        EXPECT_DOUBLE_EQ(sp.ParamByName(QStringLiteral("PRICE")).AsFloat(), c.price) << c.field;
        EXPECT_EQ(sp.ParamByName(QStringLiteral("ISSCF")).AsInteger(), c.isScf) << c.field;
    }
    // The line's look-up goes the same way.
    EXPECT_DOUBLE_EQ(getPrice(QStringLiteral("01.02.2026"), kBuckwheat, kShop, QStringLiteral("PRICE1")).price, 50);
}

// Checks that the order's price reaches program code through the data module's GetPrice, and then
// reaches stored document lines through the repricing procedure.
TEST_F(PriceOrderTest, ANewInvoiceLineIsPricedByTheOrder)
{
    // The starting values are the opposite of what the first call must return: 0 against 77, true
    // against false, no category against 3. A call that left an output unwritten would fail the
    // checks.
    double price = 0;
    bool isScf = true;
    QVariant category;
    bool fromOrder = false;
    module->GetPrice(0, kBuckwheat, 1010, 0, 0, 0, QStringLiteral("11.03.2026"), QStringLiteral("PRICE3"), price, isScf,
                     category, &fromOrder);
    EXPECT_DOUBLE_EQ(price, 77);
    EXPECT_FALSE(isScf);
    EXPECT_EQ(category, QVariant(3));
    EXPECT_TRUE(fromOrder);
    // The same variables are reused, so fromOrder is still true from the call before. Finding it
    // false proves that the flag is cleared when no order applies.
    module->GetPrice(0, kBuckwheat, 1010, 0, 0, 0, QStringLiteral("09.03.2026"), QStringLiteral("PRICE3"), price, isScf,
                     category, &fromOrder);
    EXPECT_FALSE(fromOrder);

    // The repricing of a document's lines reads the order too.
    asOwner(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, DocDate, cdClientSelf, cdClient, MoneyRate) "
                           "values (9510, 2, '2026-03-12', 1010, 1031, 1)"));
    // The document is dated 12 March, two days after the order's start, and the line has no price
    // yet. Both rates are 1, so the order's 77 is expected unchanged.
    asOwner(QStringLiteral("insert into MoveList (cdMove, cdDocum, cdMain, cdMsh, HowManyVisible, MshRate, MoneyRate) "
                           "values (95100, 9510, %1, 166, 2, 1, 1)")
                .arg(kBuckwheat));
    asOwner(QStringLiteral("execute procedure RECALC_DOCUM_PRICES_ONE (9510, 0, 'PRICE3')"));
    EXPECT_DOUBLE_EQ(selectOne(QStringLiteral("select PriceVisible from MoveList where cdMove = 95100")).toDouble(),
                     77);
    // The category the price came from is kept in the line's CD2.
    EXPECT_EQ(selectOne(QStringLiteral("select CD2 from MoveList where cdMove = 95100")).toInt(), 3);
}

TEST_F(PriceOrderTest, AddOrderPriceRaisesALineOrMakesOneFromTheFirmsPrice)
{
    // The line already exists, so the amount is added to its price: 77 + 0.333 = 77.333, stored as
    // 77.33.
    asOwner(QStringLiteral("execute procedure ADD_ORDER_PRICE (%1, %2, 3, 0.333)").arg(kOrder).arg(kBuckwheat));
    EXPECT_DOUBLE_EQ(orderPrice(kBuckwheat, 3).toDouble(), 77.33) << "in kopecks";
    // The VAT rate is the item's own if it has one, otherwise its subgroup's, then its group's,
    // and 0 if all are null. The query repeats that order to work out the expected price without
    // VAT.
    const double rate = selectOne(QStringLiteral("select coalesce(M.NDS, SS.NDS, S.NDS, 0) from MainRef M "
                                                 "join SignSubRef SS on SS.cdSignSub = M.cdSignSub "
                                                 "join SignRef S on S.cdSign = M.cdSign where M.cdMain = %1")
                                      .arg(kBuckwheat))
                            .toDouble();
    // Half a kopeck of tolerance covers the rounding of the stored value. At a rate of 20, for
    // example, 77.33 * 100 / 120 = 64.4417 would be stored as 64.44.
    EXPECT_NEAR(orderPrice(kBuckwheat, 3, "PriceSCF").toDouble(), 77.33 * 100 / (100 + rate), 0.005);

    // The order has no line for item 10001 in category 4, so the procedure has to create one from
    // the firm's price. That price is read beforehand for comparison, and the negative amount
    // shows that prices can be lowered too.
    const double base = listPrice(10001, 4);
    asOwner(QStringLiteral("execute procedure ADD_ORDER_PRICE (%1, 10001, 4, -1.5)").arg(kOrder));
    EXPECT_NEAR(orderPrice(10001, 4).toDouble(), base - 1.5, 0.005) << "the firm's price of the category";

    // Category 8 lies just past the range of 1 to 7 that the card's dialog also keeps to.
    EXPECT_THROW(asOwner(QStringLiteral("execute procedure ADD_ORDER_PRICE (%1, 10001, 8, 1)").arg(kOrder)),
                 std::exception);
    // This is a plain insert without the procedure, so an unknown item has to be refused by the
    // table itself.
    EXPECT_THROW(asOwner(QStringLiteral("insert into PriceCatOrderList (cdDocum, cdMain, cdCategory) "
                                        "values (%1, 999999, 1)")
                             .arg(kOrder)),
                 std::exception)
        << "the goods are checked";
}

// Key -1 opens a card with no stored document behind it. The header defaults are checked before
// anything is typed, and the real key is read after Save, when the document has one.
TEST_F(PriceOrderTest, ANewOrderGetsItsHeaderAndIsKeyedWhenPosted)
{
    documents::TOrderCardNewForm *card = openCard(-1);
    ASSERT_TRUE(card);
    EXPECT_EQ(value(card->CardQ, "DOCDATE").toDouble(), rtl::toDate(QDate::currentDate()));
    EXPECT_EQ(value(card->CardQ, "CDCLIENTSELF").toInt(), shell::StoreVars->cdClientSelf());
    EXPECT_EQ(value(card->CardQ, "CDCLIENT").toInt(), 0);
    EXPECT_EQ(value(card->CardQ, "CDSIGNDOCUM").toInt(), 115);
    EXPECT_TRUE(card->SaveBtn->isEnabled());
    card->CardQ->FieldByName(QStringLiteral("DOCNUMBER"))->setAsString(QStringLiteral("ПЦ-8"));
    ASSERT_TRUE(card->Save());
    const int key = card->DocumentKey();
    EXPECT_GT(key, 0);
    EXPECT_EQ(selectOne(QStringLiteral("select DocNumber from DocumRef where cdDocum = %1").arg(key)).toString(),
              QStringLiteral("ПЦ-8"));
    // The test never enters a start date, so a value here shows that posting a new order also
    // creates its MoveOrderRef row with the date filled in.
    EXPECT_FALSE(
        selectOne(QStringLiteral("select StartUnload from MoveOrderRef where cdDocum = %1").arg(key)).isNull());
    // A disabled Save button means the card holds no unsaved changes.
    EXPECT_FALSE(card->SaveBtn->isEnabled());
    card->close();
}

TEST_F(PriceOrderTest, LinesComeOnlyFromTheAddCommandsWithoutDuplicates)
{
    documents::TOrderCardNewForm *card = openCard(kOrder);
    ASSERT_TRUE(card);
    ASSERT_EQ(card->ListQ->RecordCount(), 1);

    // Any other insert is refused silently.
    try {
        // Both outcomes are accepted, a data::Abort or a quiet return. What counts is that the
        // dataset isn't left in insert mode and that no message appears.
        card->ListQ->Append();
    } catch (const data::Abort &) {
    }
    EXPECT_FALSE(card->ListQ->isEditing());
    EXPECT_TRUE(answerer.messageTexts().isEmpty());

    // The price list's item: the category preset from the current line, the
    // cursor on the price without VAT.
    views::TEntryPoints::instance().RegisterCall(QStringLiteral("TPriceList.Select"), [](const QVariantList &) {
        // This replaces the price list window and picks the buckwheat each time, so the two clicks
        // below differ only in the category typed into the dialog.
        QVariantMap row;
        row[QStringLiteral("cdMain")] = kBuckwheat;
        row[QStringLiteral("Obozn")] = QStringLiteral("Гречка ядрица");
        return QVariant(row);
    });
    // Armed before the click because the click doesn't return until the dialog is closed. Category
    // 3 of the buckwheat is the seeded line, so this answer is a duplicate and has to be refused.
    answerInsert({QStringLiteral("3"), QStringLiteral("60"), QStringLiteral("72")});
    card->NewPriceBtn->click();
    viewstest::processEvents();
    EXPECT_EQ(m_insertCaption, QStringLiteral("Вставка Гречка ядрица"));
    EXPECT_EQ(m_insertShown.value(0), QStringLiteral("3"));
    // Index 1 is the second edit, the price without VAT: the category is already preset, so input
    // starts after it.
    EXPECT_EQ(m_insertFocus, 1);
    EXPECT_EQ(answerer.messageTexts(),
              QStringList{QStringLiteral("Запись с таким эл-м номенклатуры и типом цены уже есть")});
    EXPECT_EQ(card->ListQ->RecordCount(), 1);

    // Another category of the same item is a line of its own.
    answerInsert({QStringLiteral("5"), QStringLiteral("60"), QStringLiteral("72")});
    card->NewPriceBtn->click();
    viewstest::processEvents();
    EXPECT_EQ(card->ListQ->RecordCount(), 2);
    EXPECT_EQ(value(card->ListQ, "CDCATEGORY").toInt(), 5);
    EXPECT_DOUBLE_EQ(value(card->ListQ, "PRICE").toDouble(), 72);

    // From the goods list (F3's command) with no line chosen: the cursor on
    // the category; a category out of range is refused.
    card->ListQ->First();
    // AddItem returns false when no line is added, whether the category is refused, as 9 is here,
    // or the dialog is cancelled. The messages are searched with contains() because the earlier
    // duplicate message is still in the list.
    answerInsert({QStringLiteral("9"), QStringLiteral("1"), QStringLiteral("1")});
    EXPECT_FALSE(card->AddItem(10001, QStringLiteral("Рис круглозёрный")));
    EXPECT_TRUE(answerer.messageTexts().contains(QStringLiteral("Тип цены должен быть от 1 до 7")));
    answerInsert({});
    EXPECT_FALSE(card->AddItem(10001, QStringLiteral("Рис круглозёрный"))) << "cancelled";
    answerInsert({QStringLiteral("1"), QStringLiteral("50"), QStringLiteral("60")});
    EXPECT_TRUE(card->AddItem(10001, QStringLiteral("Рис круглозёрный")));
    ASSERT_TRUE(card->Save());
    const int key = card->DocumentKey();
    // The three lines are the buckwheat in categories 3 and 5 and item 10001 in category 1. The
    // duplicate, the refused 9 and the cancelled dialog left nothing behind.
    EXPECT_EQ(selectOne(QStringLiteral("select count(*) from PriceCatOrderList where cdDocum = %1").arg(key)).toInt(),
              3);
    card->close();
    viewstest::processEvents();

    // Reopened, the lines are there; a reopen of the lines keeps the item.
    card = openCard(kOrder);
    ASSERT_TRUE(card);
    // Two lines now share the same cdMain, so both fields are needed to find the right one. The
    // reopened list must come back to category 5 and not to the item's other line.
    ASSERT_TRUE(card->ListQ->Locate(QStringLiteral("cdMain;cdCategory"), QVariantList{kBuckwheat, 5}));
    card->ReopenLines();
    EXPECT_EQ(value(card->ListQ, "CDMAIN").toInt(), kBuckwheat);
    EXPECT_EQ(value(card->ListQ, "CDCATEGORY").toInt(), 5);
    card->close();
}

TEST_F(PriceOrderTest, ThePriceListRecalculationShowsOnlyWithItsSetting)
{
    documents::TOrderCardNewForm *card = openCard(kOrder);
    ASSERT_TRUE(card);
    EXPECT_FALSE(card->RecalcPriceListMI->isVisible());
    card->close();
    viewstest::processEvents();
    // The option changes between two openings of the card, so nothing is required here of a card
    // that is already open.
    setOption(1010, QStringLiteral("PricesCalc"), QStringLiteral("PRICESCALCMETHOD"), QStringLiteral("1"));
    card = openCard(kOrder);
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->RecalcPriceListMI->isVisible());
    card->close();
}

TEST_F(PriceOrderTest, TheListPrintsUnderTheOrdersTitleWithPageNumbers)
{
    documents::TOrderCardNewForm *card = openCard(kOrder);
    ASSERT_TRUE(card);
    QString title;
    QStringList texts;
    // The callback receives the report in place of a preview window and collects the text of each
    // page. It holds references to the local variables of this test.
    controls::TKivPrintDBGrid::setPreviewer([&](report::Report &r) {
        title = r.title();
        ASSERT_TRUE(r.prepare());
        for (int p = 0; p < r.preparedReport().pageCount(); ++p)
            texts << r.preparedReport().pageTexts(p);
    });
    card->PrintListBtn->click();
    // The previewer is static and would outlive the test along with its references to title and
    // texts, so it is reset right after the click and before any check.
    controls::TKivPrintDBGrid::setPreviewer(nullptr);
    // The title joins the order's number, its document date and its start date, which here are two
    // different days.
    EXPECT_EQ(title, QStringLiteral("Приказ №ПЦ-7 от 01.03.2026 действует с 10.03.2026"));
    const QString all = texts.join(QLatin1Char('\n'));
    EXPECT_TRUE(all.contains(QStringLiteral("Гречка ядрица"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("1"))) << "the page number";
    card->close();
}

TEST_F(PriceOrderTest, TheServiceListsTheSubgroupWithItsExcise)
{
    documents::TOrderServiceForm *service = openService();
    ASSERT_TRUE(service);
    EXPECT_EQ(service->windowTitle(), QStringLiteral("Изменить цены в приказах"));
    QStringList excise;
    // The texts are gathered in dataset order and compared as a list, so the order of the excise
    // rows is checked as well as their content.
    for (service->AkcQ->First(); !service->AkcQ->Eof(); service->AkcQ->Next())
        excise << service->AkcQ->FieldByName(QStringLiteral("AKC"))->AsString();
    EXPECT_EQ(excise, (QStringList{QStringLiteral("Не облагается"), QStringLiteral("100%"), QStringLiteral("20%")}));
    // The expected count is taken from the database by the same condition, so the check holds if
    // the demo goods change.
    EXPECT_EQ(service->ListQ->RecordCount(),
              selectOne(QStringLiteral("select count(*) from MainRef where cdMain > 0")).toInt())
        << "ORDERS_CDSIGNSUB 0: every item";
    service->ListQ->First();
    EXPECT_FALSE(service->ListQ->FieldByName(QStringLiteral("AKC"))->AsString().isEmpty());
    service->close();
    viewstest::processEvents();

    // The setting is changed with the first window closed and its events processed, so
    // openService() below finds the new window and not the old one.
    setOption(1010, QStringLiteral("Reports"), QStringLiteral("ORDERS_CDSIGNSUB"), QStringLiteral("1001"));
    service = openService();
    ASSERT_TRUE(service);
    EXPECT_EQ(service->ListQ->RecordCount(),
              selectOne(QStringLiteral("select count(*) from MainRef where cdSignSub = 1001 and cdMain > 0")).toInt());
    service->close();
}

// The item's name and the excise are read whole in both windows, not cut
// to the grid's default width.
TEST_F(PriceOrderTest, TheNamesAndTheExciseAreWideEnoughToRead)
{
    // Finds a visible column by its heading. The result of -1 for a missing or hidden column is
    // less than any text width, so such a column fails the comparison instead of passing
    // unnoticed.
    const auto widthOf = [](controls::TKivDBGrid *grid, const QString &title) {
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (!grid->isColumnHidden(c) && grid->model()->headerData(c, Qt::Horizontal).toString() == title)
                return grid->columnWidth(c);
        return -1;
    };
    documents::TOrderCardNewForm *card = openCard(kOrder);
    ASSERT_TRUE(card);
    documents::TOrderServiceForm *service = openService();
    ASSERT_TRUE(service);
    struct Case
    {
        controls::TKivDBGrid *grid;
        QString title;
        QString text;
    };
    for (const Case &c :
         {Case{card->ListGR, QStringLiteral("Обозначение"), QStringLiteral("Гречка ядрица")},
          Case{service->ListGR, QStringLiteral("Обозначение"), QStringLiteral("Автоматический выключатель 16 А")},
          Case{service->ListGR, QStringLiteral("Акциз"), QStringLiteral("Не облагается")}}) {
        SCOPED_TRACE(c.text.toStdString());
        // The width is measured in the grid's own font and must exceed the bare text, since a
        // column exactly as wide would leave no room for cell margins.
        EXPECT_GT(widthOf(c.grid, c.title), c.grid->fontMetrics().horizontalAdvance(c.text));
    }
    service->close();
    card->close();
}

TEST_F(PriceOrderTest, LoadChangesEveryListedPriceOrNone)
{
    setOption(1010, QStringLiteral("Reports"), QStringLiteral("ORDERS_CDSIGNSUB"), QStringLiteral("1001"));
    const int items = selectOne(QStringLiteral("select count(*) from MainRef where cdSignSub = 1001")).toInt();
    // With a single item, "every price or none" would prove nothing.
    ASSERT_GT(items, 1);
    documents::TOrderCardNewForm *card = openCard(kOrder);
    ASSERT_TRUE(card);

    // A text that is no number changes nothing.
    documents::TOrderServiceForm *service = openService();
    ASSERT_TRUE(service);
    // Input that can't be read gives -1, which is distinct from the 0 returned for an empty list.
    service->DeltaE->setText(QStringLiteral("5,x"));
    service->CategoryE->setText(QStringLiteral("3"));
    EXPECT_EQ(service->LoadBtnClick(), -1);
    EXPECT_DOUBLE_EQ(orderPrice(kBuckwheat, 3).toDouble(), 77);

    // A failing item (the macaroni, raised by 500) leaves every price as it
    // was, and says why.
    asOwner(QStringLiteral("create exception E_TEST_ORDER 'Тестовый отказ'"));
    // The trigger refuses one item alone, so the others can be raised without error. The
    // buckwheat, for example, may go to 577 before the macaroni fails and then has to return to
    // 77.
    asOwner(QStringLiteral("create trigger TEST_ORDER_REFUSE for PriceCatOrderList before insert or update as "
                           "begin if (new.cdMain = 10016 and new.Price >= 500) then exception E_TEST_ORDER; end"));
    asOwner(QStringLiteral("grant usage on exception E_TEST_ORDER to trigger TEST_ORDER_REFUSE"));
    service->DeltaE->setText(QStringLiteral("500"));
    // The answerer keeps the messages of the whole test, so the current count marks where those of
    // the next step begin.
    qsizetype seen = answerer.messageTexts().size();
    service->LoadBtn->click();
    viewstest::processEvents();
    EXPECT_DOUBLE_EQ(orderPrice(kBuckwheat, 3).toDouble(), 77);
    // A count of 1 shows that lines newly made for other items were undone too, not just the
    // change to the existing one.
    EXPECT_EQ(
        selectOne(QStringLiteral("select count(*) from PriceCatOrderList where cdDocum = %1").arg(kOrder)).toInt(), 1);
    const QString failure = answerer.messageTexts().mid(seen).join(QLatin1Char('\n'));
    EXPECT_FALSE(failure.contains(QStringLiteral("Изменено")));
    EXPECT_TRUE(failure.contains(QStringLiteral("Тестовый отказ"))) << failure.toStdString();

    // Rounded to kopecks, written back, every item changed, the open card
    // reloaded on its item.
    ASSERT_TRUE(card->ListQ->Locate(QStringLiteral("cdMain;cdCategory"), QVariantList{kBuckwheat, 3}));
    // The amount is rounded first, 2,346 to 2,35, and then added: 77 + 2.35 = 79.35. Adding it
    // unrounded would give 79.346, which also rounds to 79.35, so the text written back to the
    // edit is what proves the rounding.
    service->DeltaE->setText(QStringLiteral("2,346"));
    seen = answerer.messageTexts().size();
    EXPECT_EQ(service->LoadBtnClick(), items);
    EXPECT_EQ(service->DeltaE->text(), QStringLiteral("2,35")) << "in the program's own number format";
    EXPECT_EQ(answerer.messageTexts().mid(seen), QStringList{QStringLiteral("Изменено %1 цен.").arg(items)});
    EXPECT_NEAR(orderPrice(kBuckwheat, 3).toDouble(), 79.35, 1e-9);
    // The order ends up with one line per listed item: the buckwheat's was updated and the rest
    // were inserted.
    EXPECT_EQ(
        selectOne(QStringLiteral("select count(*) from PriceCatOrderList where cdDocum = %1").arg(kOrder)).toInt(),
        items);
    viewstest::processEvents();
    EXPECT_EQ(card->ListQ->RecordCount(), items);
    // The card was placed on the buckwheat before the load, so this shows that the reload returns
    // to the same item and doesn't jump to the first line.
    EXPECT_EQ(value(card->ListQ, "CDMAIN").toInt(), kBuckwheat);
    EXPECT_NEAR(value(card->ListQ, "PRICE").toDouble(), 79.35, 1e-9);
    EXPECT_FALSE(card->SaveBtn->isEnabled()) << "the reload is no change of the user's";
    seen = answerer.messageTexts().size();
    card->close();
    EXPECT_EQ(answerer.messageTexts().mid(seen), QStringList{}) << "closing asks nothing";
}

TEST_F(PriceOrderTest, AnEmptyListChangesNothingAndSaysSo)
{
    // No item is expected in this subgroup, so the list is empty. The amount and category stay as
    // the window presents them, and the load still ends normally, with 0 and a message.
    setOption(1010, QStringLiteral("Reports"), QStringLiteral("ORDERS_CDSIGNSUB"), QStringLiteral("987654"));
    documents::TOrderServiceForm *service = openService();
    ASSERT_TRUE(service);
    EXPECT_EQ(service->ListQ->RecordCount(), 0);
    EXPECT_EQ(service->LoadBtnClick(), 0);
    EXPECT_EQ(answerer.messageTexts(), QStringList{QStringLiteral("Изменено 0 цен.")});
}

} // namespace
} // namespace documentstest
