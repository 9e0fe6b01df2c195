/*
 * Paints one prepared page through a QPainter, turning millimetres into device pixels with a
 * single scale factor. The report's fonts are first converted into a list that text objects refer
 * to by index. Objects are then drawn in page order, so later ones cover earlier ones. The loop
 * remembers the last font and text colour it set, and a branch that sets another pen must reset
 * the remembered colour.
 */
#include "platform/report/page_renderer.h"

#include "platform/report/prepared_report.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

namespace report {

QFont PageRenderer::deviceFont(const FontSpec &fontSpec, double pixelsPerMm, double deviceDpi)
{
    QFont font(fontSpec.family);
    // Point size on this device such that the text is fontSpec.size points on paper.
    font.setPointSizeF(qMax(0.1, fontSpec.size * pixelsPerMm * 25.4 / deviceDpi));
    font.setBold(fontSpec.bold);
    font.setItalic(fontSpec.italic);
    font.setUnderline(fontSpec.underline);
    // Hinting fits glyphs to the pixel grid, which would make text widths vary with the scale.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

namespace {

int alignmentFlags(const PreparedObject &o)
{
    int flags = 0;
    switch (o.hAlign) {
    case HAlign::Right:
        flags |= Qt::AlignRight;
        break;
    case HAlign::Center:
        flags |= Qt::AlignHCenter;
        break;
    case HAlign::Justify:
        flags |= Qt::AlignJustify;
        break;
    default:
        flags |= Qt::AlignLeft;
    }
    switch (o.vAlign) {
    case VAlign::Center:
        flags |= Qt::AlignVCenter;
        break;
    case VAlign::Bottom:
        flags |= Qt::AlignBottom;
        break;
    default:
        flags |= Qt::AlignTop;
    }
    if (o.wordWrap)
        flags |= Qt::TextWordWrap;
    return flags;
}

} // namespace

void PageRenderer::render(QPainter &painter, const PreparedReport &report, int pageIndex, double s, int highlightObject)
{
    if (pageIndex < 0 || pageIndex >= report.pageCount())
        return;
    const PreparedPage &page = report.page(pageIndex);
    // A painter without a device gets 96 dpi, so the font division still has a usable divisor.
    const double dpi = painter.device() ? painter.device()->logicalDpiY() : 96.0;
    QList<QFont> fonts;
    fonts.reserve(report.fonts().size());
    for (const FontSpec &fontSpec : report.fonts())
        fonts << deviceFont(fontSpec, s, dpi);
    int currentFont = -1;
    QColor currentPen;

    painter.save();
    for (int i = 0; i < page.objects.size(); ++i) {
        const PreparedObject &o = page.objects[i];
        const QRectF r(o.rect.x() * s, o.rect.y() * s, o.rect.width() * s, o.rect.height() * s);
        // At least one device pixel: a 0.1 mm frame at 4 pixels per mm would otherwise be 0.4
        // wide.
        const double penWidth = qMax(1.0, o.frameWidth * s);
        switch (o.kind) {
        case PreparedKind::Line:
            painter.setPen(QPen(o.frameColor, penWidth));
            painter.drawLine(r.topLeft(), r.bottomRight());
            // An invalid colour means the pen is no longer a text pen, so the next text sets its
            // own instead of inheriting this one.
            currentPen = QColor();
            break;
        case PreparedKind::Rect:
        case PreparedKind::RoundRect: {
            painter.setPen(o.frame ? QPen(o.frameColor, penWidth) : QPen(Qt::NoPen));
            painter.setBrush(o.fillColor.isValid() ? QBrush(o.fillColor) : QBrush(Qt::NoBrush));
            if (o.kind == PreparedKind::Rect)
                painter.drawRect(r);
            else
                painter.drawRoundedRect(r, o.radius * s, o.radius * s);
            // Without this reset, a later check box or text frame drawn with drawRect would be
            // filled too.
            painter.setBrush(Qt::NoBrush);
            currentPen = QColor();
            break;
        }
        case PreparedKind::Picture:
            if (!o.image.isNull())
                painter.drawImage(r, o.image);
            break;
        case PreparedKind::CheckBox: {
            // The box is a centred square on the shorter side: in a 10 by 4 pixel cell it is 4
            // wide and starts 3 from the left.
            const double side = qMin(r.width(), r.height());
            const QRectF box(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
            painter.setPen(QPen(o.frameColor, penWidth));
            painter.drawRect(box);
            if (o.checked) {
                QPainterPath tick;
                tick.moveTo(box.left() + side * 0.2, box.top() + side * 0.55);
                tick.lineTo(box.left() + side * 0.42, box.top() + side * 0.78);
                tick.lineTo(box.left() + side * 0.82, box.top() + side * 0.22);
                painter.setPen(QPen(o.textColor, qMax(1.0, side * 0.12)));
                painter.drawPath(tick);
            }
            currentPen = QColor();
            break;
        }
        case PreparedKind::Text: {
            if (o.fillColor.isValid())
                painter.fillRect(r, o.fillColor);
            // Painted after the fill and before the text, and half transparent, so both remain
            // visible. The default index of -1 matches no object.
            if (i == highlightObject)
                painter.fillRect(r, QColor(255, 230, 0, 120));
            if (!o.text.isEmpty()) {
                // A font index outside the list leaves the painter's font as it is.
                if (o.font != currentFont && o.font >= 0 && o.font < fonts.size()) {
                    painter.setFont(fonts[o.font]);
                    currentFont = o.font;
                }
                if (o.textColor != currentPen) {
                    painter.setPen(o.textColor);
                    currentPen = o.textColor;
                }
                const double inset = kTextInset * s;
                // text that does not fit stays inside its frame
                painter.save();
                // Intersecting keeps a clip set by the caller. Font and pen were set before the
                // save, so the restore leaves them matching the remembered values.
                painter.setClipRect(r, Qt::IntersectClip);
                painter.drawText(r.adjusted(inset, 0, -inset, 0), alignmentFlags(o), o.text);
                painter.restore();
            }
            if (o.frame) {
                painter.setPen(QPen(o.frameColor, penWidth));
                currentPen = QColor();
                // The comparison needs all four sides; a plain bit test would also pass for one.
                if ((o.frame & FrameAll) == FrameAll) {
                    painter.drawRect(r);
                } else {
                    if (o.frame & FrameLeft)
                        painter.drawLine(r.topLeft(), r.bottomLeft());
                    if (o.frame & FrameTop)
                        painter.drawLine(r.topLeft(), r.topRight());
                    if (o.frame & FrameRight)
                        painter.drawLine(r.topRight(), r.bottomRight());
                    if (o.frame & FrameBottom)
                        painter.drawLine(r.bottomLeft(), r.bottomRight());
                }
            }
            break;
        }
        }
    }
    painter.restore();
}

} // namespace report
