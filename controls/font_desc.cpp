/*
 * Converts fonts and colours between Qt's types and the plain values a layout stores, in both
 * directions; fontOf leaves the description's colour aside, so a caller gets it through colorOf.
 */
#include "controls/font_desc.h"

#include <QFontInfo>

namespace controls {

int colorValue(const QColor &color)
{
    // Red takes the low byte: red 255, green 128, blue 0 gives 255 + 128 * 256 = 33023.
    return color.red() | color.green() << 8 | color.blue() << 16;
}

QColor colorOf(int value)
{
    if (value < 0)
        return {};
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

FontDesc fontDesc(const QFont &font, const QColor &color)
{
    FontDesc desc;
    desc.name = font.family();
    // A font sized in pixels reports -1 points, so its size is taken from the resolved font.
    desc.size = font.pointSize() > 0 ? font.pointSize() : QFontInfo(font).pointSize();
    desc.color = colorValue(color);
    desc.bold = font.bold();
    desc.italic = font.italic();
    desc.underline = font.underline();
    desc.strikeOut = font.strikeOut();
    return desc;
}

QFont fontOf(const FontDesc &desc)
{
    QFont font(desc.name);
    if (desc.size > 0)
        font.setPointSize(desc.size);
    font.setBold(desc.bold);
    font.setItalic(desc.italic);
    font.setUnderline(desc.underline);
    font.setStrikeOut(desc.strikeOut);
    return font;
}

} // namespace controls
