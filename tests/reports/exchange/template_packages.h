/*
 * Builds tiny .odt and .docx files in memory and reads the paragraph texts back out of a filled
 * XML part. The two builders wrap the caller's body, header and footer markup in just enough
 * package parts for a template to be opened, and paragraph() makes markup that suits either body.
 * After the code under test has filled a package, paragraphTexts() turns one of its parts into
 * plain strings to compare. Markup is inserted as given, so callers must pass well-formed, already
 * escaped XML.
 */
#pragma once

#include "platform/system/zip_package.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

// Small word-processor packages for the template tests, and the texts of a
// filled part's paragraphs (line breaks as "\n").
namespace reportstest {

// The body and header may use the four prefixes declared here; any other would be undeclared and
// make the part unreadable. The page header goes into styles.xml, because OpenDocument keeps it
// with the master page and not in content.xml. A template filler therefore has two parts to
// process.
inline QByteArray odtPackage(const QString &body, const QString &header = {})
{
    const QString ns = QStringLiteral("xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                                      "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
                                      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
                                      "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\"");
    sys::ZipPackage p;
    p.setEntry(QStringLiteral("META-INF/manifest.xml"), "<?xml version=\"1.0\"?><m/>");
    p.setEntry(QStringLiteral("content.xml"),
               (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content ") + ns
                + QStringLiteral("><office:body><office:text>") + body
                + QStringLiteral("</office:text></office:body></office:document-content>"))
                   .toUtf8());
    p.setEntry(QStringLiteral("styles.xml"),
               (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-styles ") + ns
                + QStringLiteral("><office:master-styles><style:master-page style:name=\"Standard\"><style:header>")
                + header
                + QStringLiteral("</style:header></style:master-page></office:master-styles></office:document-styles>"))
                   .toUtf8());
    p.setEntry(QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.text");
    return p.write();
}

// Header and footer are parts of their own and are written even when empty, so the relationships
// below never point at a missing entry.
inline QByteArray docxPackage(const QString &body, const QString &header = {}, const QString &footer = {})
{
    const QString w = QStringLiteral("xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"");
    sys::ZipPackage p;
    p.setEntry(QStringLiteral("[Content_Types].xml"), "<?xml version=\"1.0\"?><Types/>");
    p.setEntry(QStringLiteral("_rels/.rels"),
               "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
               "relationships\"><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
               "2006/relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>");
    // The two targets are written differently on purpose of coverage: header1.xml is relative to
    // the word folder, /word/footer1.xml starts at the package root. Both lead into word/, so a
    // reader has to resolve either form.
    p.setEntry(QStringLiteral("word/_rels/document.xml.rels"),
               "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
               "relationships\"><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
               "2006/relationships/header\" Target=\"header1.xml\"/><Relationship Id=\"rId2\" "
               "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer\" "
               "Target=\"/word/footer1.xml\"/></Relationships>");
    p.setEntry(QStringLiteral("word/document.xml"),
               (QStringLiteral("<?xml version=\"1.0\"?><w:document ") + w + QStringLiteral("><w:body>") + body
                + QStringLiteral("</w:body></w:document>"))
                   .toUtf8());
    p.setEntry(QStringLiteral("word/header1.xml"), (QStringLiteral("<?xml version=\"1.0\"?><w:hdr ") + w
                                                    + QStringLiteral(">") + header + QStringLiteral("</w:hdr>"))
                                                       .toUtf8());
    p.setEntry(QStringLiteral("word/footer1.xml"), (QStringLiteral("<?xml version=\"1.0\"?><w:ftr ") + w
                                                    + QStringLiteral(">") + footer + QStringLiteral("</w:ftr>"))
                                                       .toUtf8());
    return p.write();
}

// One paragraph of the format holding text (a run for .docx).
inline QString paragraph(bool docx, const QString &text)
{
    // The text is placed without escaping, so an ampersand or angle bracket must arrive as an
    // entity.
    return docx ? QStringLiteral("<w:p><w:r><w:t>%1</w:t></w:r></w:p>").arg(text)
                : QStringLiteral("<text:p>%1</text:p>").arg(text);
}

// Returns one string per outermost paragraph, empty ones included. Elements are matched by their
// written prefix, so the part must use text: or w: as the builders do. Malformed XML ends the loop
// early, and the paragraphs finished until then are returned without any sign of the error.
inline QStringList paragraphTexts(const QByteArray &xml)
{
    QStringList texts;
    QXmlStreamReader r(xml);
    int inParagraph = 0;
    bool inDocxText = false;
    QString current;
    while (!r.atEnd()) {
        r.readNext();
        const QString name = r.qualifiedName().toString();
        if (r.isStartElement()) {
            if (name == QLatin1String("text:p") || name == QLatin1String("w:p")) {
                // A depth and not a flag, because a paragraph can sit inside another, for example
                // in a text box. Only the outermost one clears the buffer, so the inner text joins
                // the outer string.
                if (inParagraph++ == 0)
                    current.clear();
            } else if (name == QLatin1String("text:line-break") || name == QLatin1String("w:br")) {
                current += QLatin1Char('\n');
            } else if (name == QLatin1String("w:t")) {
                inDocxText = true;
            }
        } else if (r.isEndElement()) {
            // The depth drops only when the name matches, since the decrement stands last in the
            // condition. The string is added once the outermost paragraph closes.
            if ((name == QLatin1String("text:p") || name == QLatin1String("w:p")) && --inParagraph == 0)
                texts << current;
            else if (name == QLatin1String("w:t"))
                inDocxText = false;
        } else if (r.isCharacters() && inParagraph > 0) {
            // In a .docx part only characters inside w:t count, which leaves out indentation and
            // field codes. A part without any w: element is taken as .odt, where all characters
            // within the paragraph belong to it. The text is appended because the reader may
            // deliver it in several pieces.
            if (inDocxText || !xml.contains("<w:"))
                current += r.text();
        }
    }
    return texts;
}

} // namespace reportstest
