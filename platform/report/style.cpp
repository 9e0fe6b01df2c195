/*
 * Turns the attribute texts of a report body into appearance values and back. The parsers trim the
 * text, compare words without regard to case and throw an Error quoting the original text when it
 * does not fit. The name functions return spellings that the parsers accept, so a value written
 * out can be read in again.
 */
#include "platform/report/style.h"

#include "platform/report/error.h"

#include <cmath>

namespace report {

HAlign parseHAlign(const QString &text)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("left") || t.isEmpty())
        return HAlign::Left;
    if (t == QLatin1String("right"))
        return HAlign::Right;
    if (t == QLatin1String("center") || t == QLatin1String("centre"))
        return HAlign::Center;
    if (t == QLatin1String("justify"))
        return HAlign::Justify;
    throw Error(QStringLiteral("Неверное выравнивание \"%1\"").arg(text));
}

VAlign parseVAlign(const QString &text)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("top") || t.isEmpty())
        return VAlign::Top;
    if (t == QLatin1String("center") || t == QLatin1String("centre"))
        return VAlign::Center;
    if (t == QLatin1String("bottom"))
        return VAlign::Bottom;
    throw Error(QStringLiteral("Неверное вертикальное выравнивание \"%1\"").arg(text));
}

// Parts are combined as bits: "left,top" gives 1 | 2 = 3. "none" adds nothing and clears nothing,
// so "none,left" is still 1. An empty text gives no frame, but a part made only of spaces throws.
int parseFrame(const QString &text)
{
    int frame = FrameNone;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString t = part.trimmed().toLower();
        if (t == QLatin1String("all"))
            frame |= FrameAll;
        else if (t == QLatin1String("left"))
            frame |= FrameLeft;
        else if (t == QLatin1String("top"))
            frame |= FrameTop;
        else if (t == QLatin1String("right"))
            frame |= FrameRight;
        else if (t == QLatin1String("bottom"))
            frame |= FrameBottom;
        else if (t != QLatin1String("none"))
            throw Error(QStringLiteral("Неверная рамка \"%1\"").arg(text));
    }
    return frame;
}

QString frameName(int frame)
{
    // All four bits are needed for "all"; 5, for example, gives "left,right".
    if ((frame & FrameAll) == FrameAll)
        return QStringLiteral("all");
    QStringList parts;
    if (frame & FrameLeft)
        parts << QStringLiteral("left");
    if (frame & FrameTop)
        parts << QStringLiteral("top");
    if (frame & FrameRight)
        parts << QStringLiteral("right");
    if (frame & FrameBottom)
        parts << QStringLiteral("bottom");
    return parts.isEmpty() ? QStringLiteral("none") : parts.join(QLatin1Char(','));
}

QColor parseColor(const QString &text)
{
    const QString t = text.trimmed();
    // No colour is returned as an invalid QColor, so callers must test isValid() before using the
    // result.
    if (t.isEmpty() || t.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
        return {};
    QColor c = QColor::fromString(t);
    if (!c.isValid())
        throw Error(QStringLiteral("Неверный цвет \"%1\"").arg(text));
    return c;
}

double parseMillimetres(const QString &text, const QString &what)
{
    bool ok = false;
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v) || std::fabs(v) > 10000.0)
        throw Error(QStringLiteral("Неверное значение \"%1\" свойства %2").arg(text, what));
    return v;
}

bool parseBool(const QString &text, const QString &what)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("yes"))
        return true;
    // An empty text counts as false; an unknown word throws.
    if (t == QLatin1String("false") || t == QLatin1String("0") || t == QLatin1String("no") || t.isEmpty())
        return false;
    throw Error(QStringLiteral("Неверное значение \"%1\" свойства %2").arg(text, what));
}

QString hAlignName(HAlign align)
{
    switch (align) {
    case HAlign::Right:
        return QStringLiteral("right");
    case HAlign::Center:
        return QStringLiteral("center");
    case HAlign::Justify:
        return QStringLiteral("justify");
    default:
        return QStringLiteral("left");
    }
}

QString vAlignName(VAlign align)
{
    switch (align) {
    case VAlign::Center:
        return QStringLiteral("center");
    case VAlign::Bottom:
        return QStringLiteral("bottom");
    default:
        return QStringLiteral("top");
    }
}

} // namespace report
