/*
 * Checks that printing a document card through a text template fills the placeholders from the
 * card's own components, in both .odt and .docx. A test writes a template into a temporary folder,
 * opens a card over a small invoice and prints by template name or through the card's menu. The
 * fixture replaces the process-wide folders and opener with its own, so no editor starts and the
 * path of the filled copy lands in a list. The tests then read that copy as a package and compare
 * its paragraphs with what the card shows.
 */
#include "tests/documents/out_card_fixture.h"

#include "platform/data/mem_data_set.h"
#include "platform/rtl/number_format.h"
#include "reports/exchange/print_to_word.h"
#include "tests/reports/exchange/template_packages.h"

#include <QAction>
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <memory>

namespace documentstest {
namespace {

using documents::TInCardNewForm;

// A demo template's parts as the build packs them.
QByteArray demoTemplate(const QString &name)
{
    // The demo template is kept unpacked, as a folder named like the finished file, so its parts
    // are gathered recursively and keyed by their path relative to that folder. Hidden files are
    // included because a name such as "_rels/.rels" counts as hidden on Unix, and a .docx without
    // that part is not a valid package.
    const QDir root(QStringLiteral(ERP_DEMO_EXTDOCS "/") + name);
    sys::ZipPackage package;
    QDirIterator it(root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and this
        // function has to return bytes.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        package.setEntry(root.relativeFilePath(f.fileName()), f.readAll());
    }
    return package.write();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A failed open records the failure and ends just this helper; the calling test carries on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The card's "В текстовый редактор" with ExtDocs and the documents folder
// in temporary folders; what the opener was given is kept.
class InCardWordTest : public OutCardTest
{
protected:
    void SetUp() override
    {
        OutCardTest::SetUp();
        m_extDocs = shell::ExtDocsPath;
        shell::ExtDocsPath = extDocs.path();
        reports::setWordDocumentsFolder(documents.path() + QStringLiteral("/documents"));
        // The opener captures this fixture, which is gone after the test, so TearDown has to clear
        // it.
        reports::setWordDocumentOpener([this](const QString &path) {
            opened << path;
            return true;
        });
        reports::RegisterPrintToWord();
    }
    void TearDown() override
    {
        // Undoes SetUp before the base class takes down its own part. The entry point, the opener
        // and both folders are process-wide and would otherwise reach the next test.
        views::TEntryPoints::instance().Unregister(QStringLiteral("TMenuGenerator.PrintToWord"));
        reports::setWordDocumentOpener({});
        reports::setWordDocumentsFolder({});
        shell::ExtDocsPath = m_extDocs;
        OutCardTest::TearDown();
    }

    // Invoice 9701 of three lines, the first of 1234.50.
    TInCardNewForm *threeLines()
    {
        // The last argument is the quantity: 123.45 pieces make the 1234.50. The lines of 2 and 3
        // pieces add 50 between them, which gives the total of 1284.50 expected by the tests. The
        // cursor then goes to the first line, because plain field placeholders read the current
        // row. A card that did not open comes back as null for the test to assert on.
        invoice(9701, 1, 60, 0, 10001, 123.45);
        line(9701, 10002, 2);
        line(9701, 10003, 3);
        TInCardNewForm *card = open(9701);
        if (card)
            card->ListQ->First();
        return card;
    }

    // The body's paragraphs of the last filled copy.
    QStringList filledBody(bool docx) const
    {
        // Takes the newest path in the list, so something must have been printed before. A copy
        // that cannot be read as a package gives an empty list.
        const std::optional<sys::ZipPackage> p = sys::ZipPackage::read(readFile(opened.last()));
        if (!p)
            return {};
        return reportstest::paragraphTexts(
            p->entry(docx ? QStringLiteral("word/document.xml") : QStringLiteral("content.xml")));
    }

    struct Case
    {
        const char *placeholder;
        QString expected;
    };

    // Each placeholder a paragraph of a template of both formats, filled
    // over the card: the paragraphs must read as expected.
    template <size_t N>
    void expectFilled(TInCardNewForm *card, const Case (&cases)[N])
    {
        // Runs the whole table once as .odt and once as .docx. With one paragraph per case,
        // paragraph i of the result belongs to case i; the size check secures this before the
        // texts are compared.
        for (const bool docx : {false, true}) {
            QString body;
            // The placeholder goes into XML, so it is escaped first: "&recordcount" has to be
            // written as "&amp;recordcount".
            for (const Case &c : cases)
                body += reportstest::paragraph(docx, QString::fromUtf8(c.placeholder).toHtmlEscaped());
            // Both files go before the new one is written, because the print call names just
            // "Cases" without an extension. An .odt left over from the first round could otherwise
            // be taken in place of the .docx.
            QFile::remove(extDocs.path() + QStringLiteral("/Cases.odt"));
            QFile::remove(extDocs.path() + QStringLiteral("/Cases.docx"));
            writeFile(extDocs.path() + (docx ? QStringLiteral("/Cases.docx") : QStringLiteral("/Cases.odt")),
                      docx ? reportstest::docxPackage(body) : reportstest::odtPackage(body));
            reports::PrintHintToWord(card, QStringLiteral("Cases"));
            ASSERT_FALSE(opened.isEmpty());
            const QStringList texts = filledBody(docx);
            ASSERT_EQ(texts.size(), qsizetype(N)) << (docx ? "docx" : "odt");
            for (size_t i = 0; i < N; ++i)
                EXPECT_EQ(texts.at(qsizetype(i)), cases[i].expected)
                    << (docx ? "docx " : "odt ") << cases[i].placeholder << " gave "
                    << texts.at(qsizetype(i)).toStdString();
        }
    }

    QTemporaryDir extDocs;
    QTemporaryDir documents;
    QStringList opened;

private:
    QString m_extDocs;
};

TEST_F(InCardWordTest, PlaceholdersTakeTheCardsComponentsInBothFormats)
{
    TInCardNewForm *card = threeLines();
    ASSERT_NE(card, nullptr);
    // The part of a placeholder before the dot is matched against component names, so these
    // objects become named children of the card. The card owns and deletes them.
    auto *empty = new QLabel(card);
    empty->setObjectName(QStringLiteral("EmptyL"));
    auto *memo = new QPlainTextEdit(card);
    memo->setObjectName(QStringLiteral("InfoMemo"));
    memo->setPlainText(QStringLiteral("первая\nвторая"));
    (new data::MemDataSet(card))->setObjectName(QStringLiteral("PlainQ"));
    const data::Field *summa = card->ListQ->FieldByName(QStringLiteral("SUMMAVISIBLE"));
    ASSERT_DOUBLE_EQ(summa->AsFloat(), 1234.5);
    // Money totals read as the card's totals: two decimals, grouped.
    const QString total = QStringLiteral("1\u00A0284,50");
    // A bare field name reads the current row, "$" totals the column over the lines and "@" spells
    // the current row's amount in words. With the cursor on line one, SUMMAVISIBLE therefore gives
    // 1234.50 in words but 1284.50 as a total. Empty values come out as one space. A wrong name
    // leaves a marker such as "Undefined(Missing)", except after "@", where it gives a space too.
    const Case cases[] = {
        {"(_ListQ.&recordcount)", QStringLiteral("3")},
        {"(_ListQ.&other)", QStringLiteral(" ")},
        {"(_NoDot)", QStringLiteral("FieldMissed")},
        {"(_Missing.X)", QStringLiteral("Undefined(Missing)")},
        {"(_PlainQ.X)", QStringLiteral("NotAQueryOrLabel(PlainQ)")},
        {"(_ListQ.NOFIELD)", QStringLiteral("UndefinedField(NOFIELD)")},
        {"(_ListQ.$NOFIELD)", QStringLiteral("UndefinedField(NOFIELD)")},
        {"(_EmptyL.Caption)", QStringLiteral(" ")},
        {"(_InfoMemo.Lines)", QStringLiteral("первая\nвторая")},
        {"(_ListQ.@SUMMAVISIBLE)", QStringLiteral("Одна тысяча двести тридцать четыре рубля 50 копеек")},
        {"(_ListQ.@NOFIELD)", QStringLiteral(" ")},
        {"(_ListQ.$SUMMAVISIBLE)", total},
        {"(_CardQ.COMMENT)", QStringLiteral(" ")},
        {"(_CardQ.DOCNUMBER)", QStringLiteral("9701")},
    };
    expectFilled(card, cases);
    // The lines are where the user left them, and the card's queries stay open.
    EXPECT_EQ(card->ListQ->RecNo(), 1);
    EXPECT_TRUE(card->CardQ->Active());
}

// 300 items for 31 000,00 with 20 % VAT in it: price 103,333..., VAT
// 5 166,666...; the document carries the figures the card shows.
TEST_F(InCardWordTest, MoneyQuantitiesAndDatesGoIntoTheDocumentAsTheCardShowsThem)
{
    // The returned key is that of the invoice's line, which the update uses as cdMove. The literal
    // is 31000.0 because many databases divide integers without a fraction, which would make the
    // price 103. The update comes before open() so that the card loads these figures.
    const int key = invoice(9702, 1, 60, 0, 10001, 300);
    asOwner(QStringLiteral("update MoveList set PriceVisible = 31000.0 / 300, SummaVisible = 31000, "
                           "SummNdsVisible = 31000.0 * 20 / 120 where cdMove = %1")
                .arg(key));
    TInCardNewForm *card = open(9702);
    ASSERT_NE(card, nullptr);
    card->ListQ->First();
    // The card must hold the unrounded values, or the two decimals expected below would say
    // nothing about formatting.
    ASSERT_NEAR(card->ListQ->FieldByName(QStringLiteral("PRICEVISIBLE"))->AsFloat(), 103.3333333, 1e-6);
    ASSERT_NEAR(card->ListQ->FieldByName(QStringLiteral("SUMMNDSVISIBLE"))->AsFloat(), 5166.6666667, 1e-6);
    const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    // The same VAT is expected in two forms: "5166,67" as a field in the line grid's pattern, and
    // as a total with a no-break space after the thousands.
    const Case cases[] = {
        // Line fields in the patterns of the card's line grid.
        {"(_ListQ.PRICEVISIBLE)", QStringLiteral("103,33")},
        {"(_ListQ.SUMMNDSVISIBLE)", QStringLiteral("5166,67")},
        {"(_ListQ.HOWMANYVISIBLE)", QStringLiteral("300,0000")},
        // Totals as the card's totals.
        {"(_ListQ.$SUMMAVISIBLE)", QStringLiteral("31\u00A0000,00")},
        {"(_ListQ.$SUMMNDSVISIBLE)", QStringLiteral("5\u00A0166,67")},
        // The date as the card's date edit shows it, no time.
        {"(_CardQ.DOCDATE)", today},
    };
    expectFilled(card, cases);
}

TEST_F(InCardWordTest, TheEditorMenuFillsTheDemoTemplateIntoANewPrivateFileEachTime)
{
    const QByteArray demo = demoTemplate(QStringLiteral("SimpleNaklIn.odt"));
    const QString file = extDocs.path() + QStringLiteral("/SimpleNaklIn.odt");
    writeFile(file, demo);
    TInCardNewForm *card = threeLines();
    ASSERT_NE(card, nullptr);
    ASSERT_NE(card->EditorMI, nullptr);
    EXPECT_EQ(card->EditorMI->title(), QStringLiteral("В текстовый редактор"));
    // findChild sees just the actions that have the menu as an ancestor. A menu can also list an
    // action that belongs to another object, so the loop below searches the listed actions as
    // well.
    auto *item = card->EditorMI->findChild<QAction *>(QStringLiteral("SimpleNaklMIEditor"));
    if (!item)
        for (QAction *a : card->EditorMI->actions())
            if (a->objectName() == QLatin1String("SimpleNaklMIEditor"))
                item = a;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("Простая накладная"));
    card->RefreshEditorMenu();
    EXPECT_TRUE(item->isEnabled());

    // Two prints of one template must give two files, so that a second print leaves the first copy
    // as the user may have edited it.
    item->trigger();
    item->trigger();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_NE(opened.at(0), opened.at(1));
    for (const QString &path : opened) {
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("SimpleNaklIn-"))) << path.toStdString();
        EXPECT_TRUE(path.endsWith(QStringLiteral(".odt")));
        // Qt reports the current user's rights beside the owner's, so both pairs of flags are
        // expected. With no group or other flag set, the file mode is 0600.
        EXPECT_EQ(QFile::permissions(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser)
            << path.toStdString();
    }
    EXPECT_EQ(readFile(file), demo) << "the template itself was written";
    const QStringList texts = filledBody(false);
    EXPECT_TRUE(texts.first().startsWith(QStringLiteral("Приходная накладная № 9701 от ")))
        << texts.first().toStdString();
    // The header row, then one row per line: the items' names stand in order.
    const qsizetype rice = texts.indexOf(QStringLiteral("Рис круглозёрный"));
    ASSERT_GE(rice, 0) << texts.join(QLatin1Char('|')).toStdString();
    // A table cell gives one paragraph and a row has eight cells, so the next line's name stands
    // eight places on. indexOf compares whole strings, hence the longer names that begin alike are
    // not found by mistake.
    EXPECT_EQ(texts.at(rice + 8), QStringLiteral("Рис круглозёрный пропаренный"));
    EXPECT_FALSE(texts.join(QString()).contains(QStringLiteral("(_")));

    // Without the template the item is off and says what is missing.
    QFile::remove(file);
    card->RefreshEditorMenu();
    EXPECT_FALSE(item->isEnabled());
    EXPECT_EQ(item->toolTip(),
              QStringLiteral("Шаблон не установлен: ") + extDocs.path() + QStringLiteral("/SimpleNaklIn.odt"));
}

TEST_F(InCardWordTest, TheOutgoingDocxTemplateFillsItsBodyHeaderAndFooterOverTheCard)
{
    writeFile(extDocs.path() + QStringLiteral("/SimpleNaklOut2.docx"),
              demoTemplate(QStringLiteral("SimpleNaklOut2.docx")));
    TInCardNewForm *card = threeLines();
    ASSERT_NE(card, nullptr);
    reports::PrintHintToWord(card, QStringLiteral("SimpleNaklOut2"));
    ASSERT_EQ(opened.size(), 1);
    // The package is read here rather than through filledBody, because the footer and the header
    // are parts of their own beside the body.
    const std::optional<sys::ZipPackage> p = sys::ZipPackage::read(readFile(opened.last()));
    ASSERT_TRUE(p.has_value());
    const QStringList body = reportstest::paragraphTexts(p->entry(QStringLiteral("word/document.xml")));
    EXPECT_TRUE(body.first().startsWith(QStringLiteral("Расходная накладная № 9701 от ")))
        << body.first().toStdString();
    // Three rows of lines after the header row, and the count in the totals.
    const qsizetype third = body.indexOf(QStringLiteral("Рис круглозёрный длиннозёрный"));
    // The third line's name marks its row; the quantity stands two cells further on.
    ASSERT_GE(third, 0) << body.join(QLatin1Char('|')).toStdString();
    // The quantity as the card's line grid shows it.
    EXPECT_EQ(body.at(third + 2), QStringLiteral("3,0000"));
    // The count and the amount in words share one paragraph: 1234.50 and the 50 of the other two
    // lines make 1284.50.
    EXPECT_TRUE(body.contains(QStringLiteral("Всего наименований 3 на сумму Одна тысяча двести восемьдесят четыре "
                                             "рубля 50 копеек")))
        << body.join(QLatin1Char('|')).toStdString();
    const QString footer = reportstest::paragraphTexts(p->entry(QStringLiteral("word/footer1.xml"))).join(QString());
    EXPECT_EQ(footer, QStringLiteral("Расходная накладная № 9701"));
    EXPECT_FALSE(reportstest::paragraphTexts(p->entry(QStringLiteral("word/header1.xml")))
                     .join(QString())
                     .contains(QStringLiteral("(_")));
}

TEST_F(InCardWordTest, AnOldDocTemplateIsRefusedWithItsName)
{
    // The name ends in .docx but the content is of the old format, so the refusal has to come from
    // the bytes and not from the extension.
    writeFile(extDocs.path() + QStringLiteral("/Old.docx"),
              QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(600, 0));
    TInCardNewForm *card = threeLines();
    ASSERT_NE(card, nullptr);
    try {
        reports::PrintHintToWord(card, QStringLiteral("Old"));
        FAIL() << "an old template was filled";
    } catch (const std::exception &e) {
        EXPECT_EQ(
            QString::fromUtf8(e.what()),
            QStringLiteral("Шаблон «Old.docx» в формате .doc эта версия не читает: сохраните его как .odt или .docx"));
    }
    EXPECT_TRUE(opened.isEmpty());
}

} // namespace
} // namespace documentstest
