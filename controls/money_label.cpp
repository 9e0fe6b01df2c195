/*
 * Spells a decimal amount in Russian words and shows the result as the label's caption. Text
 * enters through SetMoneyNum, which strips the thousand breaker, stores the rest and passes it to
 * Words; the setters here change one field and send the stored text down the same path again.
 * Words works on characters, not on a number, so no integer type limits the length. It rounds the
 * fraction, spells the whole part in groups of three digits and appends the fraction as figures.
 */
#include "controls/money_label.h"

#include "platform/rtl/format_settings.h"

#include <array>

namespace controls {

namespace {

// The tables are indexed by the digit itself, so 0 needs an empty entry. Each word carries its own
// trailing space, which lets Words simply append.
const std::array<const char *, 10> Hundreds = {"",         "сто ",      "двести ",  "триста ",    "четыреста ",
                                               "пятьсот ", "шестьсот ", "семьсот ", "восемьсот ", "девятьсот "};
// Entry 1 is empty because a tens digit of 1 is spelled from Teens together with the units digit.
const std::array<const char *, 10> Tens = {
    "",          "", "двадцать ", "тридцать ", "сорок ", "пятьдесят ", "шестьдесят ", "семьдесят ", "восемьдесят ",
    "девяносто "};
// Entries 1 and 2 are empty because those words depend on gender and are chosen in Words.
const std::array<const char *, 10> Units = {"",      "",       "",      "три ",    "четыре ",
                                            "пять ", "шесть ", "семь ", "восемь ", "девять "};
// Indexed by the units digit: 0 gives ten, 9 gives nineteen.
const std::array<const char *, 10> Teens = {"десять ",       "одиннадцать ", "двенадцать ",  "тринадцать ",
                                            "четырнадцать ", "пятнадцать ",  "шестнадцать ", "семнадцать ",
                                            "восемнадцать ", "девятнадцать "};
// group 2 thousands … 5 trillions: the forms after 1, after 2-4, otherwise
const std::array<std::array<const char *, 3>, 4> Scales = {{{"тысяча ", "тысячи ", "тысяч "},
                                                            {"миллион ", "миллиона ", "миллионов "},
                                                            {"миллиард ", "миллиарда ", "миллиардов "},
                                                            {"триллион ", "триллиона ", "триллионов "}}};

// Returns -1 for a character that is no digit, so callers must test the sign before using the
// result as an index.
int digit(QChar c)
{
    return c.isDigit() ? c.digitValue() : -1;
}

QString word(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// 0 after 1, 1 after 2-4, 2 otherwise (and after 11-19)
int formOf(QChar tens, QChar units)
{
    // Tested before the units digit: 12 has units 2 but takes the third form, while 22 takes the
    // second.
    if (tens == QLatin1Char('1'))
        return 2;
    const int u = digit(units);
    if (u == 1)
        return 0;
    if (u >= 2 && u <= 4)
        return 1;
    return 2;
}

// Adds one to a text of digits, carrying to the left; a carry out of the
// first digit puts a "1" in front.
void increment(QString &digits)
{
    // "1299" becomes "1300" and "99" becomes "100". Characters that are not digits are passed over
    // with the carry still pending, and an empty text becomes "1".
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] == QLatin1Char('9')) {
            digits[i] = QLatin1Char('0');
            continue;
        }
        if (digits[i].isDigit()) {
            digits[i] = QChar(digits[i].unicode() + 1);
            return;
        }
    }
    digits.prepend(QLatin1Char('1'));
}

} // namespace

TMoneyLabel::TMoneyLabel(QWidget *parent)
    : QLabel(parent)
{
    // a fixed box: reports read the caption, windows lay the label out
    setScaledContents(false);
}

void TMoneyLabel::SetMoneyNum(const QString &text)
{
    QString stripped = text;
    // A null breaker turns stripping off. The stripped text is what gets stored, so respelling it
    // later gives the same amount.
    if (!m_breaker.isNull())
        stripped.remove(m_breaker);
    m_moneyNum = stripped;
    setText(Words(stripped));
}

// Respells at once, unlike SetLowCount and the public LargeFirstLetter, which take effect at the
// next spelling.
void TMoneyLabel::SetGender(TGender gender)
{
    m_gender = gender;
    rebuild();
}

void TMoneyLabel::SetItem1(const QString &value)
{
    m_item1 = value;
    rebuild();
}

void TMoneyLabel::SetItem2To4(const QString &value)
{
    m_item2To4 = value;
    rebuild();
}

void TMoneyLabel::SetItemOver4(const QString &value)
{
    m_itemOver4 = value;
    rebuild();
}

void TMoneyLabel::SetThousandBreaker(QChar breaker)
{
    m_breaker = breaker;
    rebuild();
}

QString TMoneyLabel::Words(const QString &amount) const
{
    QString text = amount.trimmed();
    bool negative = false;
    // Accepts the typographic minus U+2212 as well as the ASCII hyphen, with or without spaces
    // after it.
    if (text.startsWith(QLatin1Char('-')) || text.startsWith(QChar(0x2212))) {
        negative = true;
        text = text.mid(1).trimmed();
    }
    // The amount must use the decimal separator of the current format settings; if it is not
    // found, the entire text counts as the whole part.
    const QChar separator = rtl::formatSettings().decimalSeparator;
    const qsizetype at = text.indexOf(separator);
    QString whole = at < 0 ? text : text.left(at);
    QString fraction = at < 0 ? QString() : text.mid(at + 1);
    // A negative LowCount acts as 0: the amount is rounded to whole units and no fraction is
    // printed.
    const int low = qMax(0, m_lowCount);

    // The fraction is rounded half away from zero to LowCount digits, so the
    // words and the figures name the same amount.
    if (fraction.size() > low) {
        // Only the first dropped digit decides, so this must be read before the truncation.
        const bool up = digit(fraction[low]) >= 5;
        fraction.truncate(low);
        if (up) {
            // Whole part and fraction are joined so that a carry can cross the separator. With two
            // digits, 9.995 gives "999", then "1000"; it grew by one character, so the split moves
            // right and yields "10" and "00".
            QString joined = whole + fraction;
            const qsizetype before = joined.size();
            increment(joined);
            const qsizetype grown = joined.size() - before;
            whole = joined.left(whole.size() + grown);
            fraction = joined.mid(whole.size());
        }
    }
    while (fraction.size() < low)
        fraction.append(QLatin1Char('0'));

    // Stays true for an empty whole part, so an empty text is spelled as zero.
    bool wholeZero = true;
    for (const QChar c : whole)
        if (digit(c) > 0)
            wholeZero = false;
    bool fractionZero = true;
    for (const QChar c : fraction)
        if (digit(c) > 0)
            fractionZero = false;

    QString result;
    // Checked after rounding, so -0.001 with two digits prints no minus.
    if (negative && !(wholeZero && fractionZero))
        result = QStringLiteral("минус ");
    if (wholeZero) {
        result += QStringLiteral("ноль ") + m_itemOver4;
    } else {
        // Leading zeros fill the first group: "1234" becomes "001234", giving group 2 "001" and
        // group 1 "234".
        QString padded = whole;
        while (padded.size() % 3 != 0)
            padded.prepend(QLatin1Char('0'));
        const int groups = int(padded.size() / 3);
        for (int g = 0; g < groups; ++g) {
            const int number = groups - g; // 1 is the units group
            const QChar h = padded[g * 3], t = padded[g * 3 + 1], u = padded[g * 3 + 2];
            const int hd = digit(h), td = digit(t), ud = digit(u);
            if (hd > 0)
                result += word(Hundreds[size_t(hd)]);
            if (td == 1) {
                if (ud >= 0)
                    result += word(Teens[size_t(ud)]);
            } else {
                if (td > 1)
                    result += word(Tens[size_t(td)]);
                // Thousands are feminine and larger scales masculine; only the units group follows
                // the label's gender.
                if (ud == 1) {
                    if (number == 2)
                        result += QStringLiteral("одна ");
                    else if (number >= 3)
                        result += QStringLiteral("один ");
                    else
                        result += m_gender == TGender::gdMale  ? QStringLiteral("один ")
                                  : m_gender == TGender::gdAvg ? QStringLiteral("одно ")
                                                               : QStringLiteral("одна ");
                } else if (ud == 2) {
                    // Masculine and neuter share one word for two, so only the feminine case is
                    // tested.
                    result += (number == 2 || (number == 1 && m_gender == TGender::gdFemale)) ? QStringLiteral("две ")
                                                                                              : QStringLiteral("два ");
                } else if (ud > 2) {
                    result += word(Units[size_t(ud)]);
                }
            }
            const int form = formOf(t, u);
            // The units group gets its unit word even when it is 000, as in "одна тысяча рублей".
            // A higher group of zeros is skipped, so 1000000 has no word for thousands. The upper
            // bound of 5 keeps the index inside Scales.
            if (number == 1) {
                result += form == 0 ? m_item1 : form == 1 ? m_item2To4 : m_itemOver4;
            } else if (number <= 5 && (hd > 0 || td > 0 || ud > 0)) {
                result += word(Scales[size_t(number - 2)][size_t(form)]);
            }
        }
    }

    if (low > 0) {
        // Never empty here, since the padding above brought it to low characters. With two
        // figures, "12" takes the third form, "21" the first and "02" the second; a single figure
        // is judged alone.
        QString figure = fraction;
        const QChar first = figure[0];
        const QChar second = figure.size() > 1 ? figure[1] : QLatin1Char('0');
        QString unit;
        if (first == QLatin1Char('1') && figure.size() > 1)
            unit = PointItemOver4;
        else {
            const int d = digit(figure.size() > 1 ? second : first);
            unit = d == 1 ? PointItem1 : (d >= 2 && d <= 4) ? PointItem2To4 : PointItemOver4;
        }
        result += QLatin1Char(' ') + figure + QLatin1Char(' ') + unit;
    }
    // Done last so that it reaches whichever word came first, including the minus.
    if (LargeFirstLetter && !result.isEmpty())
        result[0] = result[0].toUpper();
    return result;
}

} // namespace controls
