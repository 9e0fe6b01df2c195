/*
 * Prints a text whose bracketed expressions are evaluated when the object is prepared. Preparing
 * evaluates the template, picks a font size at which the widest unbreakable piece fits the box,
 * and stores that font in the prepared report. The height needed is worked out afterwards from
 * that prepared text and font. Widths and heights are measured in pixels on one shared image and
 * returned in millimetres.
 */
#include "platform/report/text_object.h"

#include "platform/report/error.h"
#include "platform/report/page_renderer.h"
#include "platform/report/prepared_report.h"
#include "platform/report/value.h"

#include <QFontMetricsF>
#include <QImage>
#include <QRegularExpression>

#include <cmath>

namespace report {

TextObject::TextObject(const QString &className)
    : ReportObject(className)
{}

// The template and the text must change together: prepare evaluates the former, while the Text
// property returns the latter. The template is built first, so if that throws, both keep their old
// values.
void TextObject::setText(const QString &text)
{
    m_template = TextTemplate(text);
    m_text = text;
}

void TextObject::setContent(const QString &content)
{
    setText(content);
}

QVariant TextObject::property(const QString &name) const
{
    if (isProperty(name, "Text") || isProperty(name, "Memo"))
        return m_text;
    if (isProperty(name, "Align"))
        return hAlignName(m_hAlign);
    if (isProperty(name, "VAlign"))
        return vAlignName(m_vAlign);
    if (isProperty(name, "Font"))
        return m_font.family;
    if (isProperty(name, "Size"))
        return m_font.size;
    if (isProperty(name, "Bold"))
        return m_font.bold;
    if (isProperty(name, "Italic"))
        return m_font.italic;
    if (isProperty(name, "Underline"))
        return m_font.underline;
    if (isProperty(name, "Color"))
        return m_color.name();
    if (isProperty(name, "WordWrap"))
        return m_wordWrap;
    if (isProperty(name, "Stretch"))
        return m_stretch;
    if (isProperty(name, "Format"))
        return m_format;
    return ReportObject::property(name);
}

bool TextObject::setProperty(const QString &name, const QVariant &value)
{
    const QString text = toText(value);
    // A real boolean is taken as it is; other values go through parseBool, which names the
    // property when it throws.
    auto flag = [&](bool &target) {
        target = value.typeId() == QMetaType::Bool ? value.toBool() : parseBool(text, name);
    };
    if (isProperty(name, "Text") || isProperty(name, "Memo")) {
        setText(text);
    } else if (isProperty(name, "Align")) {
        m_hAlign = parseHAlign(text);
    } else if (isProperty(name, "VAlign")) {
        m_vAlign = parseVAlign(text);
    } else if (isProperty(name, "Font")) {
        // A blank name restores the default family.
        m_font.family = text.trimmed().isEmpty() ? FontSpec().family : text.trimmed();
    } else if (isProperty(name, "Size")) {
        // The millimetre parser serves here for its number check and decimal comma: "9,5" gives
        // 9.5 points. The narrower range of 1..500 is tested afterwards.
        const double size = parseMillimetres(text, name);
        if (size < 1 || size > 500)
            throw Error(QStringLiteral("Неверный размер шрифта \"%1\"").arg(text));
        m_font.size = size;
    } else if (isProperty(name, "Bold")) {
        flag(m_font.bold);
    } else if (isProperty(name, "Italic")) {
        flag(m_font.italic);
    } else if (isProperty(name, "Underline")) {
        flag(m_font.underline);
    } else if (isProperty(name, "Color")) {
        const QColor c = parseColor(text);
        // An empty text or "none" parses to an invalid colour, which falls back to black.
        m_color = c.isValid() ? c : QColor(Qt::black);
    } else if (isProperty(name, "WordWrap")) {
        flag(m_wordWrap);
    } else if (isProperty(name, "Stretch")) {
        flag(m_stretch);
    } else if (isProperty(name, "Format")) {
        m_format = text;
    } else {
        return ReportObject::setProperty(name, value);
    }
    return true;
}

QStringList TextObject::propertyNames() const
{
    return ReportObject::propertyNames()
           + QStringList{QStringLiteral("Text"),     QStringLiteral("Align"),     QStringLiteral("VAlign"),
                         QStringLiteral("Font"),     QStringLiteral("Size"),      QStringLiteral("Bold"),
                         QStringLiteral("Italic"),   QStringLiteral("Underline"), QStringLiteral("Color"),
                         QStringLiteral("WordWrap"), QStringLiteral("Stretch"),   QStringLiteral("Format")};
}

void TextObject::prepare(const Evaluator &evaluator, PreparedReport &prepared, PreparedObject &out) const
{
    ReportObject::prepare(evaluator, prepared, out);
    out.kind = PreparedKind::Text;
    // The text is evaluated before the font is chosen, because the fit depends on the final text
    // and not on the template. The width in out.rect must be set by then.
    out.text = m_template.evaluate(evaluator, m_format);
    out.font = prepared.fontIndex(fittingFont(out.text, out.rect.width()));
    out.textColor = m_color;
    out.hAlign = m_hAlign;
    out.vAlign = m_vAlign;
    out.wordWrap = m_wordWrap;
}

namespace {

// Measured at the resolution of the PDF writer so that what fits here fits
// on paper.
constexpr double kMeasureDpi = 1200.0;
// About 47.24 pixels per millimetre.
constexpr double kPxPerMm = kMeasureDpi / 25.4;

QFontMetricsF measuringMetrics(const FontSpec &font)
{
    // Made on the first call and then reused. One pixel is enough, since the metrics need the
    // image's resolution, 47244 dots per metre, and not its area.
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_Mono);
        image.setDotsPerMeterX(int(std::lround(kMeasureDpi / 0.0254)));
        image.setDotsPerMeterY(int(std::lround(kMeasureDpi / 0.0254)));
        return image;
    }();
    return QFontMetricsF(PageRenderer::deviceFont(font, kPxPerMm, device.logicalDpiY()), &device);
}

} // namespace

double TextObject::textHeight(const QString &text, const FontSpec &font, double width, bool wordWrap)
{
    const QFontMetricsF metrics = measuringMetrics(font);
    // The insets on both sides are not available to the text. At least one pixel remains, so that
    // a box narrower than its insets can still be measured.
    const double innerWidth = qMax(1.0, (width - 2 * PageRenderer::kTextInset) * kPxPerMm);
    // The rectangle is tall enough not to limit the text; its width alone decides where lines
    // wrap.
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, innerWidth, 1e7), wordWrap ? Qt::TextWordWrap : 0, text);
    return bounds.height() / kPxPerMm;
}

double TextObject::textWidth(const QString &text, const FontSpec &font)
{
    const QFontMetricsF metrics = measuringMetrics(font);
    // Without the wrap flag lines break only at line breaks in the text, so this is the width of
    // the longest line.
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, 1e7, 1e7), 0, text);
    // The insets are added so that the result can be compared directly with the width of a box.
    return bounds.width() / kPxPerMm + 2 * PageRenderer::kTextInset;
}

FontSpec TextObject::fittingFont(const QString &text, double width) const
{
    // A word that cannot wrap (a 20-digit account, a long number) would be
    // cut at the frame: the font shrinks until the widest one fits.
    constexpr double kSmallest = 4.0;
    // A text that fits without wrapping needs no splitting into pieces.
    if (text.isEmpty() || width <= 0 || textWidth(text, m_font) <= width)
        return m_font;
    // With wrapping the smallest unit is a word; without it a whole line must fit.
    const QStringList pieces = m_wordWrap ? text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)
                                          : text.split(QLatin1Char('\n'));
    double widest = 0;
    for (const QString &piece : pieces)
        widest = qMax(widest, textWidth(piece, m_font));
    if (widest <= width)
        return m_font;
    FontSpec font = m_font;
    const double inset = 2 * PageRenderer::kTextInset;
    // The insets do not scale with the font, so they are taken off both widths. At size 10, with
    // 20 mm of room and a widest piece of 40 mm, the size becomes 10 * 20 / 40 * 0.98 = 4.9. With
    // 10 mm of room it would be 2.45 and is raised to 4. The 0.001 guards the division.
    font.size = qMax(kSmallest, m_font.size * qMax(0.0, width - inset) / qMax(0.001, widest - inset) * 0.98);
    return font;
}

// Call it after prepare with the same prepared report: out.font is an index into that report's
// fonts, and it names the font already shrunk to fit.
double TextObject::requiredHeight(const PreparedReport &prepared, const PreparedObject &out) const
{
    if (!m_stretch || out.text.isEmpty())
        return out.rect.height();
    const FontSpec &font = prepared.fonts().value(out.font);
    // The box grows but does not shrink below its set height; the extra 0.5 mm is slack under the
    // last line.
    return qMax(out.rect.height(), textHeight(out.text, font, out.rect.width(), m_wordWrap) + 0.5);
}

} // namespace report
