#include "shell/helpers/text_utils.h"

#include "core/code_page.h"
#include "platform/rtl/number_format.h"

#include <QList>

namespace shell {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
const QChar kBlank = QLatin1Char(' ');

} // namespace

QString HexByte(std::uint8_t b)
{
    const QChar digits[2] = {QLatin1Char(kHexDigits[b >> 4]), QLatin1Char(kHexDigits[b & 0x0F])};
    return QString(digits, 2);
}

QString HexWord(std::uint16_t w)
{
    return HexByte(static_cast<std::uint8_t>(w >> 8)) + HexByte(static_cast<std::uint8_t>(w & 0xFF));
}

QString HexLong(std::uint32_t l)
{
    return HexWord(static_cast<std::uint16_t>(l >> 16)) + QLatin1Char(':')
           + HexWord(static_cast<std::uint16_t>(l & 0xFFFF));
}

void PadLeftInPlace(QString &s, std::uint8_t w)
{
    if (s.size() < w)
        s.prepend(QString(w - s.size(), kBlank));
    else
        s = s.right(w);
}

void PadRightInPlace(QString &s, std::uint8_t w)
{
    if (s.size() < w)
        s.append(QString(w - s.size(), kBlank));
    else
        s.truncate(w);
}

QString PadRight(const QString &s, std::uint8_t w)
{
    QString out = s;
    PadRightInPlace(out, w);
    return out;
}

QString PadLeft(const QString &s, std::uint8_t w)
{
    QString out = s;
    PadLeftInPlace(out, w);
    return out;
}

QString PadCenter(const QString &s, int w)
{
    if (w < 0)
        w = 0;
    if (s.size() >= w)
        return s.left(w);
    const qsizetype front = (w - s.size()) / 2;
    return QString(front, kBlank) + s + QString(w - s.size() - front, kBlank);
}

void FillCharStr(QString &s, QChar c, std::uint8_t n)
{
    s = QString(n, c);
}

QString RepeatChar(QChar c, int n)
{
    return QString(qBound(0, n, 255), c);
}

QChar UpCaseRus(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'a' && u <= u'z')
        return QChar(u - 32);
    if (u >= u'а' && u <= u'я')
        return QChar(u - 32);
    return c;
}

QString UpperCaseRus(const QString &s)
{
    QString out = s;
    for (QChar &c : out)
        c = UpCaseRus(c);
    return out;
}

void ReplaceChar(QString &s, QChar oldChar, QChar newChar)
{
    s.replace(oldChar, newChar);
}

QString FileNameOnly(const QString &path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i)
        if (path[i] == QLatin1Char(':') || path[i] == QLatin1Char('\\') || path[i] == QLatin1Char('/'))
            return path.mid(i + 1);
    return path;
}

bool NextToken(QString &s, QString &token)
{
    qsizetype start = 0;
    while (start < s.size() && s[start] == kBlank)
        ++start;
    s.remove(0, start);
    if (s.isEmpty())
        return false;
    QChar delimiter = kBlank;
    if (s[0] == QLatin1Char('\'')) {
        s.remove(0, 1);
        delimiter = QLatin1Char('\'');
    }
    const qsizetype end = s.indexOf(delimiter);
    if (end < 0) {
        token = s;
        s.clear();
    } else {
        token = s.left(end);
        s.remove(0, end + 1);
    }
    return true;
}

bool SkipChars(const QString &s, QChar c, int &p)
{
    p = 1;
    while (p <= s.size() && s[p - 1] == c)
        ++p;
    return p <= s.size();
}

bool FindCharFrom(const QString &s, QChar c, int &p)
{
    if (p < 1)
        p = 1;
    while (p <= s.size() && s[p - 1] != c)
        ++p;
    return p <= s.size();
}

bool FindCharBack(const QString &s, QChar c, int &p)
{
    p = static_cast<int>(s.size());
    while (p > 0 && s[p - 1] != c)
        --p;
    return p > 0;
}

bool SkipCharsBack(const QString &s, QChar c, int &p)
{
    p = static_cast<int>(s.size());
    while (p > 0 && s[p - 1] == c)
        --p;
    return p > 0;
}

void TakeLine(QString &text, std::uint8_t w, const QString &spare, QString &line, bool hyphenate, bool centre)
{
    Q_UNUSED(spare);
    QString part = text.left(w + 1);
    qsizetype cut = 0;
    if (const qsizetype tilde = part.indexOf(QLatin1Char('~')); tilde >= 0) {
        part.truncate(tilde);
        cut = tilde + 1;
    } else if (part.size() < w + 1) {
        cut = text.size();
    } else if (const qsizetype blank = part.lastIndexOf(kBlank); blank >= 0) {
        part.truncate(blank);
        cut = blank + 1;
    } else if (hyphenate && w >= 2) {
        // The replaced character starts the next line.
        part.truncate(w);
        part[w - 1] = QLatin1Char('-');
        cut = w - 1;
    } else {
        part.truncate(w);
        cut = w;
    }
    // A width of 0 cannot take a character; still consume one, so that a
    // caller looping until the text is empty ends.
    if (cut == 0 && !text.isEmpty())
        cut = 1;
    text.remove(0, cut);
    line = centre ? PadCenter(part, w) : PadRight(part, w);
}

int CompareStrSign(const QString &a, const QString &b)
{
    // In the order of the 1251 bytes, as the program's texts compared; a
    // character outside the code page sorts after all of them.
    auto key = [](char32_t c) {
        const int b = core::win1251ByteOf(c);
        return b >= 0 ? static_cast<long>(b) : 256L + static_cast<long>(c);
    };
    const QList<uint> ua = a.toUcs4();
    const QList<uint> ub = b.toUcs4();
    const qsizetype n = std::min(ua.size(), ub.size());
    for (qsizetype i = 0; i < n; ++i) {
        const long ka = key(ua[i]);
        const long kb = key(ub[i]);
        if (ka != kb)
            return ka < kb ? -1 : 1;
    }
    if (ua.size() == ub.size())
        return 0;
    return ua.size() < ub.size() ? -1 : 1;
}

QString NDSTextOf(double percent, double amount)
{
    if (percent == 0 && amount == 0)
        return {};
    const QString formatted = rtl::formatFloat(u"#0.00", amount);
    const QString rub = formatted.left(formatted.size() - 3);
    const QString kop = formatted.right(2);
    QString text = QStringLiteral("В т.ч. НДС ");
    if (percent != 0)
        text += rtl::floatToStr(percent) + QStringLiteral("% ");
    return text + rub + QStringLiteral(" руб. ") + kop + QStringLiteral(" коп.");
}

} // namespace shell
