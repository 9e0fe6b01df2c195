/*
 * Prints the incoming and outgoing invoice cards' forms through the report catalogue and checks
 * the words on the prepared pages. The fixture routes the print command to a menu generator and
 * puts a shower in place of the preview; the shower prepares the report and keeps its page texts
 * in texts, where printed() and the joined-string searches look. A test arranges its documents
 * first, then opens the card, triggers a menu action and reads texts. Several tests also check
 * that the card's data sets can no longer be found under their TradeCard names once the print has
 * ended or failed.
 */
#include "tests/documents/out_card_fixture.h"

#include "platform/report/prepared_report.h"
#include "platform/report/report.h"
#include "platform/rtl/errors.h"
#include "reports/menu_generator.h"
#include "reports/report_functions.h"
#include "reports/report_run.h"

#include <QAction>
#include <QTemporaryDir>

#include <memory>

namespace documentstest {
namespace {

using documents::TInCardNewForm;

// The print forms run from the demo catalogue through the cards' "Печать"
// menus, their text taken from the prepared pages instead of the preview.
class InCardPrintTest : public OutCardTest
{
protected:
    void SetUp() override
    {
        OutCardTest::SetUp();
        reports::RegisterReportFunctions();
        catalogue = std::make_unique<reports::TMenuGenerator>(cache.path());
        // Calls made by this name end in the test's own generator. The arguments are an object and
        // the form's name, in that order; value() past the end of the list yields an empty
        // QVariant, so a missing argument arrives as a null pointer or an empty name.
        views::TEntryPoints::instance().RegisterCall(
            QStringLiteral("TMenuGenerator.PrintTemplate"), [this](const QVariantList &args) {
                catalogue->PrintTemplate(args.value(0).value<QObject *>(), args.value(1).toString());
                return QVariant();
            });
        reports::setReportShower([this](report::Report &r) {
            const bool prepared = r.prepare();
            // Cleared for each report, so texts describes the last one shown and not a mix. The
            // pages are read after prepare(), whose result goes back to the caller as the shower's
            // answer.
            texts.clear();
            for (int p = 0; p < r.preparedReport().pageCount(); ++p)
                texts << r.preparedReport().pageTexts(p);
            return prepared;
        });
    }
    void TearDown() override
    {
        // Both callbacks hold this, so they go before the fixture does, and the entry point goes
        // before the generator that its lambda dereferences.
        reports::setReportShower({});
        views::TEntryPoints::instance().Unregister(QStringLiteral("TMenuGenerator.PrintTemplate"));
        catalogue.reset();
        OutCardTest::TearDown();
    }

    // Looks within one page text at a time and ignores case: a phrase that the report splits over
    // two texts, such as a caption and the cell beside it, is not found.
    bool printed(const QString &text) const
    {
        for (const QString &t : texts)
            if (t.contains(text, Qt::CaseInsensitive))
                return true;
        return false;
    }

    // Declared before catalogue, which is given its path: members are destroyed in reverse order,
    // so the directory outlives its user.
    QTemporaryDir cache;
    std::unique_ptr<reports::TMenuGenerator> catalogue;
    QStringList texts;
};

TEST_F(InCardPrintTest, TheSimpleInvoicePrintsTheCardsHeaderLinesVatByRateAndTotalInWords)
{
    TInCardNewForm *card = open(100);
    ASSERT_NE(card, nullptr);
    ASSERT_NE(card->SimpleNaklMI, nullptr);
    EXPECT_EQ(card->SimpleNaklMI->text(), QStringLiteral("Простая накладная"));
    EXPECT_EQ(card->SimpleNaklMI->data().toString(), QStringLiteral("SimpleNaklIn"));
    const QString number = value(card->CardQ, "DOCNUMBER").toString().trimmed();
    const QString client = value(card->CardQ, "CLIENT").toString();
    // The card is put on its last line before printing, so a print that walked the lines and
    // stayed on the first would change the CDMOVE compared at the end.
    card->ListQ->Last();
    const QVariant currentLine = value(card->ListQ, "CDMOVE");
    // An edit not yet saved prints as the card shows it.
    card->CardQ->Edit();
    card->CardQ->FieldByName(QStringLiteral("COMMENT"))->setAsString(QStringLiteral("Счёт № 5 от поставщика"));

    card->SimpleNaklMI->trigger();

    ASSERT_FALSE(texts.isEmpty()) << "the report was not shown";
    EXPECT_TRUE(printed(QStringLiteral("ТОВАРНАЯ НАКЛАДНАЯ № ") + number + QStringLiteral(" от ")))
        << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(printed(QStringLiteral("Поставщик: ") + client));
    EXPECT_TRUE(printed(QStringLiteral("Получатель: ") + value(card->CardQ, "CLIENTSELF").toString()));
    EXPECT_TRUE(printed(QStringLiteral("Основание: Счёт № 5 от поставщика")));
    EXPECT_TRUE(printed(QStringLiteral("ХП-01")));
    EXPECT_TRUE(printed(QStringLiteral("НДС 20 %:")));
    EXPECT_TRUE(printed(QStringLiteral("Итого:")));
    // 2 500.00 + 10 000.00, the journal's sum, VAT inside at 20 %.
    EXPECT_TRUE(printed(QStringLiteral("Всего на сумму: Двенадцать тысяч пятьсот")))
        << texts.join(QLatin1Char('|')).toStdString();
    // 12 500.00 with 20 % inside holds 12 500 * 20 / 120 = 2 083.33 of VAT; the check stops at the
    // whole roubles.
    EXPECT_TRUE(printed(QStringLiteral("в том числе НДС: Две тысячи восемьдесят три")));
    // The card's line is current again, and nothing stays published.
    EXPECT_EQ(value(card->ListQ, "CDMOVE"), currentLine);
    EXPECT_EQ(reports::findWindowDataSet(QStringLiteral("TradeCard.ListQ")), nullptr);
}

// A manufacturing document prints its parties under the card's captions:
// the firm is the maker, the goods go from the components' warehouse to the
// products' one; no supplier and no receiver.
TEST_F(InCardPrintTest, AManufacturingDocumentPrintsTheMakerAndItsWarehouses)
{
    // Written before open(), so that the card loads its header with both warehouses: the goods
    // leave 1021 and enter 1022.
    asOwner(QStringLiteral("update DocumRef set cdGoodsOut = 1021, cdGoodsIn = 1022 where cdDocum = 7801"));
    TInCardNewForm *card = open(7801, 1);
    ASSERT_NE(card, nullptr);
    const QString maker = value(card->CardQ, "CLIENTSELF").toString();
    const QString components = value(card->CardQ, "GOODSOUT").toString();
    const QString products = value(card->CardQ, "GOODSIN").toString();
    // With an empty name the searches below would be for the bare captions and would pass without
    // showing that a warehouse was printed.
    ASSERT_FALSE(components.isEmpty());
    ASSERT_FALSE(products.isEmpty());

    card->SimpleNaklMI->trigger();

    ASSERT_FALSE(texts.isEmpty()) << "the report was not shown";
    const std::string all = texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(printed(QStringLiteral("Изготовитель: ") + maker)) << all;
    EXPECT_TRUE(printed(QStringLiteral("Склад компл.: ") + components)) << all;
    EXPECT_TRUE(printed(QStringLiteral("склад издел.: ") + products)) << all;
    EXPECT_FALSE(printed(QStringLiteral("Получатель:"))) << all;
    EXPECT_FALSE(printed(QStringLiteral("Поставщик:"))) << all;
}

TEST_F(InCardPrintTest, TheOutgoingInvoicePrintsItsContractWithItsLines)
{
    // The contract is itself a DocumRef row, to which the invoice points through cdDocumDog. Its
    // number Д-17 differs from the invoice's 9602, so the printed basis shows which row it came
    // from.
    asOwner(QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, cdSignState, cdClientSelf, cdClient, "
                           "DocDate, DocNumber) values (9601, 114, 0, 1010, 1030, '05.11.2026', 'Д-17')"));
    invoice(9602, 2, 80, 0, 10003, 3);
    asOwner(QStringLiteral("update DocumRef set cdDocumDog = 9601 where cdDocum = 9602"));
    auto *card = qobject_cast<documents::TOutCardNewForm *>(openOut(9602));
    ASSERT_NE(card, nullptr);
    card->SimpleNaklOut2MI->trigger();
    ASSERT_FALSE(texts.isEmpty()) << "the report was not shown";
    EXPECT_TRUE(printed(QStringLiteral("РАСХОДНАЯ НАКЛАДНАЯ № 9602 от ")))
        << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(printed(QStringLiteral(", договор № Д-17 от 05.11.2026")))
        << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(reports::findWindowDataSet(QStringLiteral("TradeCard.DogovorQ")), nullptr);
    card->close();
    viewstest::processEvents();

    // Without a contract the basis names none.
    asOwner(QStringLiteral("update DocumRef set cdDocumDog = 0 where cdDocum = 9602"));
    card = openOut(9602);
    ASSERT_NE(card, nullptr);
    card->SimpleNaklOut2MI->trigger();
    // texts is not cleared between the two prints. Had the second report not been shown, the first
    // one's pages with their contract would still be here and fail this check.
    EXPECT_FALSE(printed(QStringLiteral("договор №")));
    card->close();
    viewstest::processEvents();
}

// Each print form of the outgoing invoice's menu prints the card's line and
// its sum (3 kg at 10.00); the bar-code form the goods' bar code beside it.
TEST_F(InCardPrintTest, EachOutgoingInvoiceFormPrintsTheLinesAndTheirSum)
{
    invoice(9603, 2, 80, 0, 10003, 3);
    auto *card = qobject_cast<documents::TOutCardNewForm *>(openOut(9603));
    ASSERT_NE(card, nullptr);
    const struct
    {
        // The action's object name, and words that must stand together in one page text; for the
        // bar-code form this puts the code in the same text as the goods' name.
        const char *item, *line;
    } cases[] = {
        {"SimpleNaklOut2MI", "Рис круглозёрный длиннозёрный"},
        {"SimpleNaklOutMI", "Рис круглозёрный длиннозёрный"},
        {"SimpleNaklOutBarCodeMI", "Рис круглозёрный длиннозёрный 460001070"},
    };
    for (const auto &c : cases) {
        auto *item = card->findChild<QAction *>(QLatin1String(c.item));
        ASSERT_NE(item, nullptr) << c.item;
        // Without this, a form that showed nothing would pass on the pages of the form before it.
        texts.clear();
        item->trigger();
        ASSERT_FALSE(texts.isEmpty()) << c.item << ": the report was not shown";
        const std::string all = texts.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(printed(QStringLiteral("РАСХОДНАЯ НАКЛАДНАЯ № 9603 от "))) << c.item << ": " << all;
        EXPECT_TRUE(printed(QString::fromUtf8(c.line))) << c.item << ": " << all;
        EXPECT_TRUE(printed(QStringLiteral("30,00"))) << c.item << ": " << all;
    }
    card->close();
    viewstest::processEvents();
}

// An outgoing invoice with a discount prints the discounted form: each line
// at its base price and its discount, the sums by VAT rate and the total in
// the columns they head. 3 kg at 10.00 less 10 % at 20 % VAT (30.00, 3.00
// off, 27.00 with 4.50 VAT) and 2 kg at 50.00 less 10 % at 10 % VAT (100.00,
// 10.00 off, 90.00 with 8.18 VAT): 130.00 before the discount, 13.00 off,
// 117.00 with 12.68 VAT.
TEST_F(InCardPrintTest, TheDiscountFormPrintsBaseSumsDiscountsAndTheirTotals)
{
    invoice(9604, 2, 80, 0, 10003, 3);
    line(9604, 10004, 2);
    asOwner(QStringLiteral("update DocumRef set Custom_Percent = 10 where cdDocum = 9604"));
    // The right-hand sides read the row as it was before the update, so VAT is 30.00 * 0.9 / 6 =
    // 4.50, a sixth of the discounted 27.00.
    asOwner(QStringLiteral("update MoveList set PriceBaseVisible = PriceVisible, PriceVisible = PriceVisible * 0.9, "
                           "SummaVisible = SummaVisible * 0.9, Nds_P = 20, SummNdsVisible = SummaVisible * 0.9 / 6 "
                           "where cdDocum = 9604"));
    // Comes second because the update above touches both lines. The VAT is 90 * 10 / 110 = 8.18.
    asOwner(QStringLiteral("update MoveList set PriceBaseVisible = 50, PriceVisible = 45, SummaVisible = 90, "
                           "Nds_P = 10, SummNdsVisible = 8.18 where cdDocum = 9604 and cdMain = 10004"));
    auto *card = qobject_cast<documents::TOutCardNewForm *>(openOut(9604));
    ASSERT_NE(card, nullptr);
    card->SimpleNaklOut2MI->trigger();
    ASSERT_FALSE(texts.isEmpty()) << "the report was not shown";
    const std::string all = texts.join(QLatin1Char('|')).toStdString();
    // The joined texts keep the page's order, so a run like 30,00|3,00|4,50|27,00 proves
    // neighbouring cells: base sum, discount, VAT and discounted sum. A right number under the
    // wrong heading breaks the run.
    for (const char *part : {"Скидка 10 %", "Сумма без скидки", "30,00|3,00|4,50|27,00", "100,00|10,00|8,18|90,00",
                             "НДС 20 %:|30,00|3,00|4,50|27,00", "НДС 10 %:|100,00|10,00|8,18|90,00",
                             "Итого:|130,00|13,00|12,68|117,00", "Сто семнадцать рублей"})
        EXPECT_NE(all.find(part), std::string::npos) << part << "\n" << all;
    EXPECT_NE(all.find("|Основание: Скидка 10 %|"), std::string::npos) << "no basis, no full stop before the discount";
    card->close();
    viewstest::processEvents();
}

TEST_F(InCardPrintTest, AFormMissingFromTheCatalogueIsNamedInTheError)
{
    TInCardNewForm *card = open(100);
    ASSERT_NE(card, nullptr);
    try {
        card->PrintTemplate(card->SimpleNaklMI, QStringLiteral("NoSuchForm"));
        FAIL() << "printed a form the catalogue lacks";
    } catch (const rtl::Error &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("Печатная форма «NoSuchForm» не найдена в каталоге отчётов"));
    }
    // A print that throws must withdraw the card's data sets as a finished one does.
    EXPECT_EQ(reports::findWindowDataSet(QStringLiteral("TradeCard.CardQ")), nullptr);
}

} // namespace
} // namespace documentstest
