#include "shell/helpers/number_format.h"

#include "platform/rtl/format_settings.h"
#include "platform/rtl/number_format.h"
#include "platform/rtl/number_parsing.h"
#include "shell/helpers/text_utils.h"

#include <algorithm>
#include <cmath>

namespace shell {

namespace {

// x with d decimals and a point, as the fixed-width formats write it.
QString fixed(double x, int d)
{
    static const rtl::FormatSettings point = [] {
        rtl::FormatSettings s = rtl::FormatSettings::russian();
        s.decimalSeparator = QLatin1Char('.');
        return s;
    }();
    d = std::clamp(d, 0, 18);
    const QString pattern = d == 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(d, QLatin1Char('0'));
    return rtl::formatFloat(pattern, x, point);
}

QString rightAligned(const QString &s, int w)
{
    if (w <= 0)
        return s;
    if (s.size() > w)
        return QString(w, QLatin1Char('X'));
    return QString(w - s.size(), QLatin1Char(' ')) + s;
}

} // namespace

bool TryStrToIntEmpty(const QString &s, int &n)
{
    if (s.isEmpty()) {
        n = 0;
        return true;
    }
    const auto v = rtl::tryStrToInt(s);
    if (!v)
        return false;
    n = *v;
    return true;
}

bool TryStrToWordEmpty(const QString &s, std::uint16_t &n)
{
    int v = 0;
    if (!TryStrToIntEmpty(s, v) || v < 0 || v > 0xFFFF)
        return false;
    n = static_cast<std::uint16_t>(v);
    return true;
}

QString IntToStrZeroPad(int n, std::uint8_t w)
{
    QString s = QString::number(n);
    if (s.size() < w)
        s.prepend(QString(w - s.size(), QLatin1Char('0')));
    return s;
}

QString IntToStrWidth(int n, std::uint8_t w)
{
    if (n == 0)
        return QString(w, QLatin1Char(' '));
    return rightAligned(QString::number(n), w);
}

QString FloatToStrWidth(int w, int d, double x)
{
    return rightAligned(fixed(x, d), w);
}

QString FloatToStrTrimmed(std::uint8_t w, double x)
{
    if (x == 0.0)
        return QString(w, QLatin1Char(' '));
    QString s = fixed(x, w);
    const qsizetype point = s.indexOf(QLatin1Char('.'));
    if ((point < 0 ? s.size() : point) > w)
        return QString(w, QLatin1Char('X'));
    if (point >= 0) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    if (s.size() < w)
        PadLeftInPlace(s, w);
    else
        PadRightInPlace(s, w);
    return s;
}

QString FloatToStrGrouped(int w, int d, double x)
{
    QString s = fixed(x, d);
    qsizetype at = s.indexOf(QLatin1Char('.'));
    if (at < 0)
        at = s.size();
    for (at -= 3; at > 0 && s[at - 1].isDigit(); at -= 3)
        s.insert(at, QLatin1Char(','));
    return rightAligned(s, w);
}

} // namespace shell
