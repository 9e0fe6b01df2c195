/*
 * Holds the pages of a laid-out report, searches and lists their texts, and writes and reads them
 * as XML. Objects name their font by its index in one list shared by all pages, so that list's
 * order has to survive saving: save writes the fonts ahead of the pages, and load checks an
 * object's index against the fonts read up to then. load fills a separate report and moves it over
 * this one as its last step, so a load that throws leaves the current pages, fonts and export
 * lines as they were.
 */
#include "platform/report/prepared_report.h"

#include "platform/report/error.h"

#include <QBuffer>
#include <QIODevice>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

namespace report {

PreparedPage &PreparedReport::addPage(QSizeF size, bool landscape)
{
    PreparedPage page;
    page.size = size;
    page.landscape = landscape;
    m_pages.append(page);
    // The reference points into m_pages, so use it only until the list changes, for instance
    // through the next addPage or clear.
    return m_pages.last();
}

void PreparedReport::clear()
{
    m_pages.clear();
    // Indexes handed out by fontIndex lose their meaning here; that is harmless to the pages,
    // which go at the same time.
    m_fonts.clear();
    m_scriptLines.clear();
}

int PreparedReport::fontIndex(const FontSpec &font)
{
    // Reports use a handful of fonts: a linear search beats hashing here.
    for (int i = 0; i < m_fonts.size(); ++i)
        if (m_fonts[i] == font)
            return i;
    // New fonts go to the end, so indexes already stored in objects stay valid.
    m_fonts.append(font);
    return int(m_fonts.size()) - 1;
}

bool PreparedReport::findText(const QString &text, int &page, int &object) const
{
    if (text.isEmpty())
        return false;
    // A negative page starts at the very first object. Otherwise the search begins one past the
    // given object: (2, 4) looks at object 5 of page 2 first, and (2, -1) at object 0. Passing a
    // hit back in therefore finds the next one.
    int p = qMax(page, 0), o = page < 0 ? 0 : object + 1;
    // The object index returns to 0 only on moving to another page, so the first page is searched
    // from its starting point and later ones from their top.
    for (; p < m_pages.size(); ++p, o = 0) {
        const auto &objects = m_pages[p].objects;
        for (; o < objects.size(); ++o) {
            if (objects[o].kind == PreparedKind::Text && objects[o].text.contains(text, Qt::CaseInsensitive)) {
                page = p;
                object = o;
                return true;
            }
        }
    }
    // page and object are written only on a hit, so the caller's position is unchanged here.
    return false;
}

QStringList PreparedReport::pageTexts(int page) const
{
    if (page < 0 || page >= m_pages.size())
        return {};
    // Pointers into the page itself, never into a copy of it.
    QList<const PreparedObject *> texts;
    for (const PreparedObject &o : m_pages[page].objects)
        if (o.kind == PreparedKind::Text && !o.text.isEmpty())
            texts << &o;
    // Tops no more than 0.01 mm apart compare as the same row, and the left edge decides: 10.000
    // and 10.004 share a row, 10.00 and 10.02 do not. Objects equal in both keep their order on
    // the page.
    std::stable_sort(texts.begin(), texts.end(), [](const PreparedObject *a, const PreparedObject *b) {
        if (qAbs(a->rect.top() - b->rect.top()) > 0.01)
            return a->rect.top() < b->rect.top();
        return a->rect.left() < b->rect.left();
    });
    QStringList out;
    for (const PreparedObject *o : texts)
        out << o->text;
    return out;
}

namespace {

// These names become the element names in the saved file, so kindFromName has to know each one. A
// kind added to the enum needs a case in both functions, or it is saved as text.
const char *kindName(PreparedKind kind)
{
    switch (kind) {
    case PreparedKind::Line:
        return "line";
    case PreparedKind::Rect:
        return "rect";
    case PreparedKind::RoundRect:
        return "roundrect";
    case PreparedKind::Picture:
        return "picture";
    case PreparedKind::CheckBox:
        return "checkbox";
    default:
        return "text";
    }
}

// Unlike kindName it has no default: an unknown element throws, and load turns that into an error
// with the line number.
PreparedKind kindFromName(QStringView name)
{
    if (name == QLatin1String("line"))
        return PreparedKind::Line;
    if (name == QLatin1String("rect"))
        return PreparedKind::Rect;
    if (name == QLatin1String("roundrect"))
        return PreparedKind::RoundRect;
    if (name == QLatin1String("picture"))
        return PreparedKind::Picture;
    if (name == QLatin1String("checkbox"))
        return PreparedKind::CheckBox;
    if (name == QLatin1String("text"))
        return PreparedKind::Text;
    throw Error(QStringLiteral("Неизвестный объект \"%1\" в сохранённом отчёте").arg(name));
}

// A missing or empty attribute gives the fallback, while text that is not a number throws. A font
// without a size thus gets 10, but size="big" ends the load.
double number(const QXmlStreamAttributes &a, const char *name, double fallback = 0)
{
    const QStringView v = a.value(QLatin1String(name));
    if (v.isEmpty())
        return fallback;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        throw Error(QStringLiteral("Неверное число \"%1\" в сохранённом отчёте").arg(v));
    return d;
}

} // namespace

// Write failures do not stop the loop; the writer remembers them and the result tells of them at
// the end, so callers have to check it.
bool PreparedReport::save(QIODevice &device) const
{
    QXmlStreamWriter w(&device);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("prepared-report"));
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    for (const FontSpec &f : m_fonts) {
        w.writeEmptyElement(QStringLiteral("font"));
        w.writeAttribute(QStringLiteral("family"), f.family);
        w.writeAttribute(QStringLiteral("size"), QString::number(f.size));
        // The style is up to three letters run together: bold and underline give "bu", a plain
        // font gives an empty string. load looks for each letter on its own.
        w.writeAttribute(QStringLiteral("style"), QStringLiteral("%1%2%3")
                                                      .arg(f.bold ? QStringLiteral("b") : QString())
                                                      .arg(f.italic ? QStringLiteral("i") : QString())
                                                      .arg(f.underline ? QStringLiteral("u") : QString()));
    }
    for (const PreparedPage &p : m_pages) {
        w.writeStartElement(QStringLiteral("page"));
        // QString::number keeps six significant digits by default, here and for the coordinates
        // below: 123.45678 is saved as 123.457.
        w.writeAttribute(QStringLiteral("width"), QString::number(p.size.width()));
        w.writeAttribute(QStringLiteral("height"), QString::number(p.size.height()));
        w.writeAttribute(QStringLiteral("landscape"), p.landscape ? QStringLiteral("1") : QStringLiteral("0"));
        for (const PreparedObject &o : p.objects) {
            w.writeStartElement(QLatin1String(kindName(o.kind)));
            w.writeAttribute(QStringLiteral("x"), QString::number(o.rect.x()));
            w.writeAttribute(QStringLiteral("y"), QString::number(o.rect.y()));
            w.writeAttribute(QStringLiteral("w"), QString::number(o.rect.width()));
            w.writeAttribute(QStringLiteral("h"), QString::number(o.rect.height()));
            if (!o.name.isEmpty())
                w.writeAttribute(QStringLiteral("name"), o.name);
            if (!o.tag.isEmpty())
                w.writeAttribute(QStringLiteral("tag"), o.tag);
            w.writeAttribute(QStringLiteral("font"), QString::number(o.font));
            // HexArgb keeps the alpha channel, which the default colour name would drop.
            w.writeAttribute(QStringLiteral("color"), o.textColor.name(QColor::HexArgb));
            // An invalid fill means transparent. It is saved by leaving the attribute out, and
            // load then keeps the default invalid colour.
            if (o.fillColor.isValid())
                w.writeAttribute(QStringLiteral("fill"), o.fillColor.name(QColor::HexArgb));
            w.writeAttribute(QStringLiteral("frame"), QString::number(o.frame));
            w.writeAttribute(QStringLiteral("frameWidth"), QString::number(o.frameWidth));
            w.writeAttribute(QStringLiteral("frameColor"), o.frameColor.name(QColor::HexArgb));
            if (o.radius > 0)
                w.writeAttribute(QStringLiteral("radius"), QString::number(o.radius));
            w.writeAttribute(QStringLiteral("align"), hAlignName(o.hAlign));
            w.writeAttribute(QStringLiteral("valign"), vAlignName(o.vAlign));
            w.writeAttribute(QStringLiteral("wrap"), o.wordWrap ? QStringLiteral("1") : QStringLiteral("0"));
            if (o.kind == PreparedKind::CheckBox)
                w.writeAttribute(QStringLiteral("checked"), o.checked ? QStringLiteral("1") : QStringLiteral("0"));
            for (const QString &param : o.params)
                w.writeTextElement(QStringLiteral("param"), param);
            if (o.kind == PreparedKind::Picture && !o.image.isNull()) {
                // The picture is embedded as PNG, which is lossless, so the saved report needs no
                // other files.
                QByteArray png;
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                o.image.save(&buffer, "PNG");
                w.writeTextElement(QStringLiteral("image"), QString::fromLatin1(png.toBase64()));
            }
            if (!o.text.isEmpty())
                w.writeTextElement(QStringLiteral("text"), o.text);
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    // The manual CSV export of a loaded report saves these again.
    for (const QString &line : m_scriptLines)
        w.writeTextElement(QStringLiteral("export-line"), line);
    w.writeEndElement();
    w.writeEndDocument();
    return !w.hasError();
}

void PreparedReport::load(QIODevice &device)
{
    PreparedReport loaded;
    QXmlStreamReader r(&device);
    // Throws in every case, so the code after a call may rely on the check before it. The line
    // number is read when the error is raised and shows where the reader stands.
    auto fail = [&r](const QString &what) {
        throw Error(
            QStringLiteral("Файл не является сохранённым отчётом (строка %1): %2").arg(r.lineNumber()).arg(what));
    };
    // readNextStartElement returns false both for broken XML and for a missing element, so the
    // message depends on whether the reader holds an error.
    if (!r.readNextStartElement() || r.name() != QLatin1String("prepared-report"))
        fail(r.hasError() ? r.errorString() : QStringLiteral("нет элемента prepared-report"));
    // Errors thrown while converting values know nothing of the file; the catch below passes their
    // message through fail to add the line.
    try {
        while (r.readNextStartElement()) {
            if (r.name() == QLatin1String("font")) {
                FontSpec f;
                const auto a = r.attributes();
                f.family = a.value(QLatin1String("family")).toString();
                // Sizes are forced into a usable range instead of being refused: 0 becomes 1 and
                // 900 becomes 500.
                f.size = qBound(1.0, number(a, "size", 10), 500.0);
                const QString style = a.value(QLatin1String("style")).toString();
                f.bold = style.contains(QLatin1Char('b'));
                f.italic = style.contains(QLatin1Char('i'));
                f.underline = style.contains(QLatin1Char('u'));
                loaded.m_fonts.append(f);
                // Moves on to the font's end tag. Without it the next readNextStartElement would
                // meet that tag, return false and end the outer loop early.
                r.skipCurrentElement();
            } else if (r.name() == QLatin1String("page")) {
                const auto a = r.attributes();
                // This reference into loaded stays valid through the inner loop, because no other
                // page is added until this one is read.
                PreparedPage &page = loaded.addPage(QSizeF(qBound(1.0, number(a, "width", 210), 10000.0),
                                                           qBound(1.0, number(a, "height", 297), 10000.0)),
                                                    a.value(QLatin1String("landscape")) == QLatin1String("1"));
                while (r.readNextStartElement()) {
                    PreparedObject o;
                    o.kind = kindFromName(r.name());
                    const auto oa = r.attributes();
                    o.rect = QRectF(number(oa, "x"), number(oa, "y"), number(oa, "w"), number(oa, "h"));
                    o.name = oa.value(QLatin1String("name")).toString();
                    o.tag = oa.value(QLatin1String("tag")).toString();
                    o.font = int(number(oa, "font"));
                    o.textColor = QColor::fromString(oa.value(QLatin1String("color")));
                    if (oa.hasAttribute(QLatin1String("fill")))
                        o.fillColor = QColor::fromString(oa.value(QLatin1String("fill")));
                    // The mask drops bits that stand for no known frame side.
                    o.frame = int(number(oa, "frame")) & FrameAll;
                    o.frameWidth = qBound(0.0, number(oa, "frameWidth", 0.2), 50.0);
                    o.frameColor = QColor::fromString(oa.value(QLatin1String("frameColor")));
                    o.radius = qBound(0.0, number(oa, "radius"), 1000.0);
                    o.hAlign = parseHAlign(oa.value(QLatin1String("align")).toString());
                    o.vAlign = parseVAlign(oa.value(QLatin1String("valign")).toString());
                    // A missing wrap attribute means on, hence the comparison with "0"; a missing
                    // checked attribute means off, hence "1". Both match the defaults in
                    // PreparedObject.
                    o.wordWrap = oa.value(QLatin1String("wrap")) != QLatin1String("0");
                    o.checked = oa.value(QLatin1String("checked")) == QLatin1String("1");
                    // Children may come in any order. The loop stops at the object's own end tag,
                    // which leaves the reader ready for the next object of the page.
                    while (r.readNextStartElement()) {
                        if (r.name() == QLatin1String("param"))
                            o.params << r.readElementText();
                        else if (r.name() == QLatin1String("text"))
                            o.text = r.readElementText();
                        else if (r.name() == QLatin1String("image"))
                            o.image.loadFromData(QByteArray::fromBase64(r.readElementText().toLatin1()), "PNG");
                        else
                            r.skipCurrentElement();
                    }
                    // With three fonts read, index 7 becomes 0. With none read each index becomes
                    // 0, which the default font added below makes valid.
                    if (o.font < 0 || o.font >= loaded.m_fonts.size())
                        o.font = 0;
                    page.objects.append(o);
                }
            } else if (r.name() == QLatin1String("export-line")) {
                loaded.m_scriptLines << r.readElementText();
            } else {
                r.skipCurrentElement();
            }
        }
    } catch (const Error &e) {
        fail(e.message());
    }
    // Malformed or cut-off XML also makes readNextStartElement return false, so the loops above
    // end as if the file were complete. This check tells the two apart and has to come before the
    // result is taken over.
    if (r.hasError())
        fail(r.errorString());
    // Objects may hold index 0 even when the file lists no fonts, so there has to be at least one.
    if (loaded.m_fonts.isEmpty())
        loaded.m_fonts.append(FontSpec());
    *this = std::move(loaded);
}

} // namespace report
