/*
 * Builds small .odt and .docx packages in memory, runs them through the template's Load, Fill and
 * Save, and compares the paragraphs that come out. FakeData answers the placeholders and steps
 * through the records; its current record is the state shared between ForEachRecord and Value. The
 * parameterised tests put the same case to both formats, mostly through fill(), which also loads
 * the saved bytes again. The last test covers packages that Load has to refuse, each with the
 * beginning of its Russian message.
 */
#include "reports/exchange/doc_template.h"

#include "tests/reports/exchange/template_packages.h"

#include <QMap>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace reportstest {
namespace {

using reports::TDocTemplate;

// Values by specification; data sets by name, each record a map of fields.
class FakeData : public reports::TTemplateData
{
public:
    // Notes the question first, then answers in order: a field of the current record, a blank for
    // a known set with no current record, a single value, and last the marker "Undefined(set)".
    // Without a dot indexOf gives -1 and left(-1) returns the whole text, so "NoDot" becomes
    // "Undefined(NoDot)".
    QString Value(const QString &Placeholder) override
    {
        asked << Placeholder;
        const int dot = int(Placeholder.indexOf(QLatin1Char('.')));
        const QString set = Placeholder.left(dot);
        // Field names are matched with their case: "QTY" is found in a record, "Qty" would give
        // the blank.
        if (const auto it = sets.find(set); it != sets.end() && current >= 0)
            return it->second.at(size_t(current)).value(Placeholder.mid(dot + 1), QStringLiteral(" "));
        if (sets.count(set))
            return QStringLiteral(" ");
        return values.value(Placeholder, QStringLiteral("Undefined(%1)").arg(set));
    }
    // Returns false for an unknown set without calling Fill, which tells the template that there
    // is nothing to repeat.
    bool ForEachRecord(const QString &Name, const std::function<void()> &Fill) override
    {
        const auto it = sets.find(Name);
        if (it == sets.end())
            return false;
        // An empty set still fills one row. The current record is -1 then, so each of its fields
        // comes out as a blank.
        if (it->second.empty())
            Fill();
        for (size_t i = 0; i < it->second.size(); ++i) {
            current = int(i);
            Fill();
        }
        // Placeholders after the table must not read the last record.
        current = -1;
        return true;
    }

    // Keyed by the whole placeholder, such as "CardQ.DOCNUMBER", while the sets below are keyed by
    // the part before the dot.
    QMap<QString, QString> values;
    std::map<QString, std::vector<QMap<QString, QString>>> sets;
    int current = -1;
    QStringList asked;
};

// The footer is set for .docx only. For .odt the header takes every paragraph of styles.xml, so a
// footer there would show up in it too.
struct Filled
{
    bool loaded = false;
    QString error;
    QStringList body;
    QStringList header;
    QStringList footer;
};

// The texts are read from the saved bytes and not from the template in memory, so Save is tested
// along with Fill. A refused load returns early with its message, and the caller has to check
// loaded before the texts.
Filled fill(bool docx, const QByteArray &bytes, FakeData &data)
{
    Filled out;
    TDocTemplate t;
    out.loaded = t.Load(bytes, docx ? QStringLiteral("t.docx") : QStringLiteral("t.odt"), &out.error);
    if (!out.loaded)
        return out;
    t.Fill(data);
    QString error;
    const QByteArray saved = t.Save(&error);
    EXPECT_FALSE(saved.isEmpty()) << error.toStdString();
    // What is saved reads back as a package of the same parts.
    TDocTemplate back;
    EXPECT_TRUE(back.Load(saved, docx ? QStringLiteral("t.docx") : QStringLiteral("t.odt"), &error))
        << error.toStdString();
    const std::optional<sys::ZipPackage> package = sys::ZipPackage::read(saved);
    // ASSERT_TRUE cannot be used in a function that returns a value, hence the check and return by
    // hand.
    EXPECT_TRUE(package.has_value());
    if (!package)
        return out;
    if (docx) {
        out.body = paragraphTexts(package->entry(QStringLiteral("word/document.xml")));
        out.header = paragraphTexts(package->entry(QStringLiteral("word/header1.xml")));
        out.footer = paragraphTexts(package->entry(QStringLiteral("word/footer1.xml")));
    } else {
        out.body = paragraphTexts(package->entry(QStringLiteral("content.xml")));
        out.header = paragraphTexts(package->entry(QStringLiteral("styles.xml")));
    }
    return out;
}

// TRAP holds text that looks like a placeholder itself. If a filled value were searched again, it
// would turn into a blank, because ListQ has no current record outside its table.
FakeData threeLines()
{
    FakeData data;
    data.values[QStringLiteral("CardQ.DOCNUMBER")] = QStringLiteral("П-101");
    data.values[QStringLiteral("CardQ.COMMENT")] = QStringLiteral("строка 1\nстрока 2");
    data.values[QStringLiteral("CardQ.TRAP")] = QStringLiteral("(_ListQ.Qty)");
    data.sets[QStringLiteral("ListQ")] = {
        {{QStringLiteral("NAME"), QStringLiteral("Гвозди")}, {QStringLiteral("QTY"), QStringLiteral("1")}},
        {{QStringLiteral("NAME"), QStringLiteral("Шурупы")}, {QStringLiteral("QTY"), QStringLiteral("2")}},
        {{QStringLiteral("NAME"), QStringLiteral("Болты")}, {QStringLiteral("QTY"), QStringLiteral("3")}}};
    return data;
}

// A table of two rows: a heading row with the single cell «Товар», then one row with the given
// cells. The heading shows whether only the marked row is repeated, as it must appear once however
// many records there are.
QString tableOf(bool docx, const QStringList &cells)
{
    QString row;
    for (const QString &c : cells)
        row += docx
                   ? QStringLiteral("<w:tc>") + paragraph(true, c) + QStringLiteral("</w:tc>")
                   : QStringLiteral("<table:table-cell>") + paragraph(false, c) + QStringLiteral("</table:table-cell>");
    const QString head = docx ? QStringLiteral("<w:tr><w:tc>") + paragraph(true, QStringLiteral("Товар"))
                                    + QStringLiteral("</w:tc></w:tr>")
                              : QStringLiteral("<table:table-row><table:table-cell>")
                                    + paragraph(false, QStringLiteral("Товар"))
                                    + QStringLiteral("</table:table-cell></table:table-row>");
    return docx ? QStringLiteral("<w:tbl>") + head + QStringLiteral("<w:tr>") + row + QStringLiteral("</w:tr></w:tbl>")
                : QStringLiteral("<table:table>") + head + QStringLiteral("<table:table-row>") + row
                      + QStringLiteral("</table:table-row></table:table>");
}

// The parameter is true for .docx and false for .odt.
class DocTemplateTest : public ::testing::TestWithParam<bool>
{};

TEST_P(DocTemplateTest, APlaceholderSplitOverThreeRunsIsFilledOnceInTheFirstRunsFormatting)
{
    const bool docx = GetParam();
    // The placeholder is cut into "(_Card", "Q.DOCNUM" and "BER)", each piece with different
    // formatting. In the .odt body the last piece stands directly in the paragraph, outside a
    // span, so the search has to join both kinds of text.
    const QString body =
        docx ? QStringLiteral("<w:p><w:r><w:rPr><w:i/></w:rPr><w:t>№ (_Card</w:t></w:r><w:r><w:rPr><w:b/></w:rPr>"
                              "<w:t>Q.DOCNUM</w:t></w:r><w:r><w:t>BER) от</w:t></w:r></w:p>")
             : QStringLiteral("<text:p><text:span text:style-name=\"I\">№ (_Card</text:span><text:span "
                              "text:style-name=\"B\">Q.DOCNUM</text:span>BER) от</text:p>");
    FakeData data = threeLines();
    TDocTemplate t;
    QString error;
    ASSERT_TRUE(t.Load(docx ? docxPackage(body) : odtPackage(body), docx ? "a.docx" : "a.odt", &error))
        << error.toStdString();
    t.Fill(data);
    const QByteArray part = t.Part(t.Parts().first());
    EXPECT_EQ(paragraphTexts(part), QStringList{QStringLiteral("№ П-101 от")});
    // One question with the joined name shows that the pieces were not asked for separately.
    EXPECT_EQ(data.asked, QStringList{QStringLiteral("CardQ.DOCNUMBER")});
    // The value sits in the first, italic run; the bold run is left empty.
    const QString xml = QString::fromUtf8(part);
    if (docx) {
        EXPECT_TRUE(xml.contains(QStringLiteral("<w:i/></w:rPr><w:t xml:space=\"preserve\">№ П-101</w:t>")))
            << xml.toStdString();
        // The emptied run stays in place with its formatting, and the text after the placeholder
        // stays in the third run.
        EXPECT_TRUE(xml.contains(QStringLiteral("<w:b/></w:rPr><w:t/>"))) << xml.toStdString();
    } else {
        EXPECT_TRUE(xml.contains(QStringLiteral("text:style-name=\"I\">№ П-101</text:span>"))) << xml.toStdString();
        EXPECT_TRUE(xml.contains(QStringLiteral("<text:span text:style-name=\"B\"/> от"))) << xml.toStdString();
    }
}

// Many placeholders in one paragraph, some alone in a run, some several to
// a run, some split over two runs, values with line breaks among them: each
// is asked once, in the paragraph's order, and lands in its place.
TEST_P(DocTemplateTest, AParagraphOfManyPlaceholdersIsFilledInOnePassInItsOrder)
{
    const bool docx = GetParam();
    const auto run = [docx](const QString &text) {
        return docx ? QStringLiteral("<w:r><w:t>%1</w:t></w:r>").arg(text)
                    : QStringLiteral("<text:span>%1</text:span>").arg(text);
    };
    FakeData data;
    QString runs;
    QStringList expected;
    QStringList asked;
    QString line;
    // The remainder by 3 picks the layout and the remainder by 7 the values with a line break. As
    // 3 and 7 share no factor, each layout meets such values: 3, 10 and 17 fall into cases 0, 1
    // and 2.
    for (int i = 0; i < 3000; ++i) {
        const QString name = QStringLiteral("CardQ.F%1").arg(i);
        asked << name;
        const bool broken = i % 7 == 3;
        data.values[name] = broken ? QStringLiteral("a%1\nb").arg(i) : QStringLiteral("v%1").arg(i);
        switch (i % 3) {
        case 0:
            runs += run(QStringLiteral("[(_%1)]").arg(name));
            break;
        case 1: // split over two runs
            // For i = 1 the name is "CardQ.F1" and the runs are "{(_Car" and "dQ.F1)}", so the cut
            // goes through the name itself.
            runs += run(QStringLiteral("{(_") + name.left(3)) + run(name.mid(3) + QStringLiteral(")}"));
            break;
        default: // two in one run with the next case-0 text after
            runs += run(QStringLiteral("(_%1)|").arg(name));
            break;
        }
        const QString value = data.values[name];
        const QString shown = i % 3 == 0   ? QStringLiteral("[%1]").arg(value)
                              : i % 3 == 1 ? QStringLiteral("{%1}").arg(value)
                                           : value + QStringLiteral("|");
        line += shown;
    }
    // All the runs form one paragraph, so one string is expected; a line break inside a value does
    // not start a new paragraph.
    expected << line;
    const QString body = docx ? QStringLiteral("<w:p>") + runs + QStringLiteral("</w:p>")
                              : QStringLiteral("<text:p>") + runs + QStringLiteral("</text:p>");
    TDocTemplate t;
    QString error;
    ASSERT_TRUE(t.Load(docx ? docxPackage(body) : odtPackage(body), docx ? "a.docx" : "a.odt", &error))
        << error.toStdString();
    t.Fill(data);
    EXPECT_EQ(paragraphTexts(t.Part(t.Parts().first())), expected);
    // Comparing the whole list catches a placeholder that is skipped, asked twice or asked out of
    // order.
    EXPECT_EQ(data.asked, asked);
}

TEST_P(DocTemplateTest, FillsBodyHeadersFootersAndRepeatsTheLinesRowPerRecord)
{
    const bool docx = GetParam();
    FakeData data = threeLines();
    // "(_#ListQ.NAME)" marks its row for repeating over ListQ, and the plain "(_ListQ.QTY)" beside
    // it reads the same record. So the row gives «Гвозди» with «1 шт.», then 2 and 3 for the
    // others. The last paragraph carries the same mark outside a table.
    const QString body = paragraph(docx, QStringLiteral("Накладная (_CardQ.DOCNUMBER)"))
                         + tableOf(docx, {QStringLiteral("(_#ListQ.NAME)"), QStringLiteral("(_ListQ.QTY) шт.")})
                         + paragraph(docx, QStringLiteral("Основание: (_CardQ.COMMENT)"))
                         + paragraph(docx, QStringLiteral("[(_CardQ.TRAP)] (_#ListQ.NAME) вне таблицы"));
    const QString header = paragraph(docx, QStringLiteral("Шапка (_CardQ.DOCNUMBER)"));
    const Filled f = fill(docx,
                          docx ? docxPackage(body, header, paragraph(true, QStringLiteral("Подвал (_CardQ.DOCNUMBER)")))
                               : odtPackage(body, header),
                          data);
    ASSERT_TRUE(f.loaded) << f.error.toStdString();
    const QStringList expected{QStringLiteral("Накладная П-101"), QStringLiteral("Товар"), QStringLiteral("Гвозди"),
                               QStringLiteral("1 шт."), QStringLiteral("Шурупы"), QStringLiteral("2 шт."),
                               QStringLiteral("Болты"), QStringLiteral("3 шт."),
                               QStringLiteral("Основание: строка 1\nстрока 2"),
                               // inserted text is not searched again; "(_#" outside a table stays
                               QStringLiteral("[(_ListQ.Qty)] (_#ListQ.NAME) вне таблицы")};
    EXPECT_EQ(f.body, expected);
    EXPECT_EQ(f.header, QStringList{QStringLiteral("Шапка П-101")});
    if (docx) {
        EXPECT_EQ(f.footer, QStringList{QStringLiteral("Подвал П-101")});
    }
}

TEST_P(DocTemplateTest, AnEmptyDataSetLeavesOneRowOfBlanksAndAMissingOneItsMarkers)
{
    const bool docx = GetParam();
    FakeData data;
    // The set is known but has no records, unlike "Missing" below, which FakeData does not know at
    // all.
    data.sets[QStringLiteral("ListQ")] = {};
    const QString body = tableOf(docx, {QStringLiteral("(_#ListQ.NAME)"), QStringLiteral("(_ListQ.QTY)")})
                         + tableOf(docx, {QStringLiteral("(_#Missing.NAME)"), QStringLiteral("x")})
                         + tableOf(docx, {QStringLiteral("(_#NoDot)")});
    const Filled f = fill(docx, docx ? docxPackage(body) : odtPackage(body), data);
    ASSERT_TRUE(f.loaded) << f.error.toStdString();
    // The empty set gives one row of two blanks. For the unknown set the row stays single, its
    // placeholder gets the marker and the plain cell "x" is kept; a name without a dot is treated
    // as an unknown set too.
    EXPECT_EQ(f.body, (QStringList{QStringLiteral("Товар"), QStringLiteral(" "), QStringLiteral(" "),
                                   QStringLiteral("Товар"), QStringLiteral("Undefined(Missing)"), QStringLiteral("x"),
                                   QStringLiteral("Товар"), QStringLiteral("Undefined(NoDot)")}));
}

TEST_P(DocTemplateTest, APartyWithoutInnOrAddressLeavesTheirLabelsOut)
{
    // The filled documents' party line: a blank value takes the text since
    // the last ", " before it, as the report forms leave empty parts out.
    const bool docx = GetParam();
    // With INN blank the text from the last ", " goes, here ", ИНН ", and the address still
    // follows with its own comma. With both blank the second ", " goes as well and only the name
    // is left.
    const QString line = QStringLiteral("Покупатель: (_CardQ.CLIENT), ИНН (_CardQ.INN), (_CardQ.ADRESSJUR)");
    // A space and an empty string both count as blank; the third case uses the empty one.
    const struct
    {
        const char *inn;
        const char *address;
        const char *expected;
    } cases[] = {
        {" ", " ", "Покупатель: Смирнов Дмитрий Андреевич"},
        {"7701234567", " ", "Покупатель: Смирнов Дмитрий Андреевич, ИНН 7701234567"},
        {"", "г. Москва, ул. Лесная, 5", "Покупатель: Смирнов Дмитрий Андреевич, г. Москва, ул. Лесная, 5"},
        {"7701234567", "г. Москва", "Покупатель: Смирнов Дмитрий Андреевич, ИНН 7701234567, г. Москва"},
    };
    for (const auto &c : cases) {
        FakeData data;
        data.values[QStringLiteral("CardQ.CLIENT")] = QStringLiteral("Смирнов Дмитрий Андреевич");
        data.values[QStringLiteral("CardQ.INN")] = QString::fromUtf8(c.inn);
        data.values[QStringLiteral("CardQ.ADRESSJUR")] = QString::fromUtf8(c.address);
        const QString body = paragraph(docx, line);
        const Filled f = fill(docx, docx ? docxPackage(body) : odtPackage(body), data);
        ASSERT_TRUE(f.loaded) << f.error.toStdString();
        EXPECT_EQ(f.body, QStringList{QString::fromUtf8(c.expected)}) << c.inn << " / " << c.address;
    }
    // A blank with no list before it stays a blank.
    FakeData data;
    // There is no ", " to cut back to, so the label stays. The blank value stands between the two
    // spaces of the template, which makes three.
    const QString body = paragraph(docx, QStringLiteral("ИНН (_CardQ.INN) КПП"));
    data.values[QStringLiteral("CardQ.INN")] = QStringLiteral(" ");
    const Filled f = fill(docx, docx ? docxPackage(body) : odtPackage(body), data);
    EXPECT_EQ(f.body, QStringList{QStringLiteral("ИНН   КПП")});
}

TEST_P(DocTemplateTest, ATemplateWithoutPlaceholdersKeepsItsPartsByteForByte)
{
    const bool docx = GetParam();
    // The text has a bracket but no "(_", so it must not be taken for a placeholder.
    const QByteArray bytes = docx ? docxPackage(paragraph(true, QStringLiteral("Просто текст (без полей)")))
                                  : odtPackage(paragraph(false, QStringLiteral("Просто текст (без полей)")));
    const std::optional<sys::ZipPackage> before = sys::ZipPackage::read(bytes);
    ASSERT_TRUE(before.has_value());
    TDocTemplate t;
    QString error;
    ASSERT_TRUE(t.Load(bytes, docx ? "a.docx" : "a.odt", &error)) << error.toStdString();
    FakeData data;
    t.Fill(data);
    const std::optional<sys::ZipPackage> after = sys::ZipPackage::read(t.Save(&error));
    ASSERT_TRUE(after.has_value()) << error.toStdString();
    // The count catches an added part, the loop a lost or changed one. The unpacked parts are
    // compared because the zip bytes around them may differ.
    EXPECT_EQ(after->names().size(), before->names().size());
    for (const QString &name : before->names())
        EXPECT_EQ(after->entry(name), before->entry(name)) << name.toStdString();
    if (!docx) {
        // OpenDocument expects this entry first in the archive, so that the file's type can be
        // read from its beginning; saving must keep the order.
        EXPECT_EQ(after->names().first(), QStringLiteral("mimetype"));
    }
}

// Names the two runs Odt and Docx in the test output instead of by number.
INSTANTIATE_TEST_SUITE_P(OdtAndDocx, DocTemplateTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "Docx" : "Odt"; });

TEST(DocTemplateRefusalTest, RefusesWhatIsNoSafeTemplateWithARussianReason)
{
    // The entries are empty, so it is their number that goes over the limit of 10000 named in the
    // message, not their size.
    sys::ZipPackage many;
    for (int i = 0; i < 100000; ++i)
        many.setEntry(QStringLiteral("f%1").arg(i), QByteArray());
    sys::ZipPackage climbing;
    // A well-formed main part, so that the name leading out of the package is the only reason to
    // refuse.
    climbing.setEntry(QStringLiteral("content.xml"), "<a/>");
    climbing.setEntry(QStringLiteral("../evil.xml"), "<a/>");
    sys::ZipPackage doctype;
    doctype.setEntry(QStringLiteral("content.xml"),
                     "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"aaaa\">]><x><text:p>&a;</text:p></x>");
    sys::ZipPackage noContent;
    noContent.setEntry(QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.text");
    // The tags are closed in the wrong order. It serves two cases: as .odt its content.xml is
    // found and fails to parse, as .docx the main part is missing before any parsing matters.
    sys::ZipPackage badXml;
    badXml.setEntry(QStringLiteral("content.xml"), "<a><b></a>");
    struct Case
    {
        const char *name;
        QByteArray bytes;
        // Only the beginning of the message is compared; what follows, such as the parser's own
        // detail, is left free.
        const char *start;
    };
    // The first case is refused for its .doc name whatever its bytes are. The second claims to be
    // .odt, and its leading bytes give the old format away. The third begins like a zip but holds
    // no archive.
    const Case cases[] = {
        {"SimpleNaklIn.doc", QByteArray("anything"),
         "Шаблон «SimpleNaklIn.doc» в формате .doc эта версия не читает: сохраните его как .odt или .docx"},
        {"old.odt", QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(512, 0), "Шаблон «old.odt» в формате .doc"},
        {"broken.odt", QByteArray("PK\x03\x04 not really a zip"), "Шаблон «broken.odt» повреждён: не zip-архив"},
        {"many.docx", many.write(), "Шаблон «many.docx» повреждён: в архиве больше 10000 файлов"},
        {"climb.odt", climbing.write(), "Шаблон «climb.odt» повреждён: недопустимое имя файла в архиве «../evil.xml»"},
        {"dtd.odt", doctype.write(), "Шаблон «dtd.odt» повреждён: часть «content.xml» не разбирается: объявление типа"},
        {"empty.odt", noContent.write(), "Шаблон «empty.odt» повреждён: нет части «content.xml»"},
        {"bad.odt", badXml.write(), "Шаблон «bad.odt» повреждён: часть «content.xml» не разбирается: строка 1"},
        {"nomain.docx", badXml.write(), "Шаблон «nomain.docx» повреждён: нет основной части документа"},
    };
    for (const Case &c : cases) {
        TDocTemplate t;
        QString error;
        EXPECT_FALSE(t.Load(c.bytes, QString::fromUtf8(c.name), &error)) << c.name;
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.start))) << c.name << ": " << error.toStdString();
        // After a refused load there is nothing to save, so the result has to be empty.
        EXPECT_TRUE(t.Save(&error).isEmpty()) << c.name;
    }
}

} // namespace
} // namespace reportstest
