/*
 * Turns the bytes of a fixed-column text into a list of sliced lines, each carrying either its sum
 * or an error text. setBytes decodes and hands over to setText; setText and setMask each store
 * their input and rerun rebuild over the whole stored text, so they may be called in either order
 * and as often as needed. A line that cannot be read raises nothing and stays in the list, so
 * whoever uses the list has to look at each line's error.
 */
#include "accounting/cost_posting/cost_posting_file.h"

#include "shell/helpers/code_page_text.h"

#include <cmath>

namespace accounting {

namespace {

struct CostPostingSlice
{
    int from; // 1-based, inclusive
    int to;
};

constexpr CostPostingSlice kCostCode{1, 2};
constexpr CostPostingSlice kCostDebet{3, 6};
constexpr CostPostingSlice kCostAnalytical{7, 11};
constexpr CostPostingSlice kCostCredit{12, 15};
constexpr CostPostingSlice kCostPack{16, 19};
constexpr CostPostingSlice kCostSumma{20, 35};

// The 1-based inclusive range becomes mid's zero-based start and length: the debit slice {3, 6}
// reads mid(2, 4).
QString costSlice(const QString &text, CostPostingSlice s)
{
    return text.mid(s.from - 1, s.to - s.from + 1).trimmed();
}

} // namespace

bool CostPostingFile::setBytes(QByteArrayView bytes)
{
    // Checked before decoding, so a refused file leaves the earlier text and lines in place.
    if (bytes.size() > kMaxBytes)
        return false;
    setText(shell::fromWin1251(bytes));
    return true;
}

void CostPostingFile::setText(const QString &text)
{
    m_text = text;
    rebuild();
}

void CostPostingFile::setMask(const QString &mask)
{
    m_mask = mask;
    rebuild();
}

QStringList CostPostingFile::texts() const
{
    QStringList out;
    out.reserve(m_lines.size());
    for (const CostPostingLine &line : m_lines)
        out << line.text;
    return out;
}

QStringList CostPostingFile::SplitLines(const QString &text)
{
    QStringList out;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        out << text.mid(start, i - start);
        // CR followed by LF is one break. Counted as two, it would add an empty line after each
        // real one and throw off the numbers in the error texts.
        if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // A file's last line break ends its last line; it does not begin another.
    if (start < n)
        out << text.mid(start);
    return out;
}

bool CostPostingFile::MatchesMask(const QString &line, const QString &mask)
{
    const qsizetype n = std::min<qsizetype>(mask.size(), kMaskLength);
    for (qsizetype k = 0; k < n; ++k) {
        const QChar m = mask.at(k);
        if (m == QLatin1Char(' '))
            continue;
        // k is zero-based, so the first mask character meets index 2, which is position 3, the
        // start of the debit account. Nine characters reach position 11, the end of the debit
        // analytic account. A non-blank mask character beyond the line's end is a mismatch.
        const qsizetype at = k + 2;
        if (at >= line.size() || line.at(at) != m)
            return false;
    }
    return true;
}

std::optional<double> CostPostingFile::ParseSum(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    if (t.at(0) == QLatin1Char('-') || t.at(0) == QLatin1Char('+'))
        ++i;
    bool separator = false;
    int digits = 0;
    QByteArray plain;
    plain.reserve(t.size());
    if (i > 0)
        plain += char(t.at(0).unicode());
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            plain += char(c.unicode());
            ++digits;
        } else if ((c == QLatin1Char(',') || c == QLatin1Char('.')) && !separator) {
            separator = true;
            plain += '.';
        } else {
            return std::nullopt;
        }
    }
    // A sign or separator alone is no number, but ",5" has a digit and reads as 0.5.
    if (digits == 0)
        return std::nullopt;
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The checks run in order and the first failure sets the error. A control character or a short
// line returns before slicing, so its fields stay empty; a bad sum is found last, with the other
// fields already filled.
CostPostingLine CostPostingFile::ReadLine(const QString &text, int number)
{
    CostPostingLine line;
    line.number = number;
    line.text = text;
    // A tab or another control character would shift every later position:
    // the line is refused rather than read at the wrong columns.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).unicode() < 0x20) {
            line.error = QStringLiteral("Строка %1, позиция %2: недопустимый символ").arg(number).arg(i + 1);
            return line;
        }
    }
    // The sum is the last field and right-aligned: a line cut inside it
    // would read as a smaller sum (1234.56 cut at 34 reads 1234.5).
    if (text.size() < kCostSumma.to) {
        // Each arg() fills every place of the lowest marker left, so 35 goes into both %3 places
        // and 20 into %4.
        line.error = QStringLiteral("Строка %1: %2 символов вместо %3, строка обрезана (сумма в позициях %4-%3)")
                         .arg(number)
                         .arg(text.size())
                         .arg(kCostSumma.to)
                         .arg(kCostSumma.from);
        return line;
    }
    line.code = costSlice(text, kCostCode);
    line.debet = costSlice(text, kCostDebet);
    line.debetAnalytical = costSlice(text, kCostAnalytical);
    line.credit = costSlice(text, kCostCredit);
    line.pack = costSlice(text, kCostPack);
    line.summaText = costSlice(text, kCostSumma);
    line.summa = ParseSum(line.summaText);
    if (!line.summa) {
        const QString why =
            line.summaText.isEmpty() ? QStringLiteral("пусто") : QStringLiteral("«%1» — не число").arg(line.summaText);
        line.error = QStringLiteral("Строка %1, позиции %2-%3 (сумма): %4")
                         .arg(number)
                         .arg(kCostSumma.from)
                         .arg(kCostSumma.to)
                         .arg(why);
    }
    return line;
}

void CostPostingFile::rebuild()
{
    m_lines.clear();
    const QStringList all = SplitLines(m_text);
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QString &text = all.at(i);
        // Skipped lines still advance i, so with a blank second line the next one is reported as
        // 3, as an editor shows it.
        if (text.trimmed().isEmpty())
            continue;
        // A line cut short is kept whatever the mask: its account may be
        // the one the mask asks for, and dropping it would load the file
        // without it, silently. Kept, it refuses the file with its number.
        if (!m_mask.trimmed().isEmpty() && text.size() >= kCostSumma.to && !MatchesMask(text, m_mask))
            continue;
        m_lines << ReadLine(text, int(i + 1));
    }
}

} // namespace accounting
