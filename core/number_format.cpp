/*
 * Writes a double as text in three ways: in a general form of up to 15 significant digits, with a
 * fixed number of decimals, and through a mask of up to three sections. All three take their
 * digits from Decimal, so rounding works on decimal digits. For a mask, formatNumberMask splits it
 * and picks a section by the sign and the rounded value; parseLayout counts that section's places,
 * and SectionWriter walks it again to put the digits in. Where a mask cannot serve, as for an
 * empty section or a very large number, formatGeneral takes over.
 */
#include "core/number_format.h"

#include "core/decimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace core {

namespace {

template <class Char>
using Text = std::basic_string<Char>;
template <class Char>
using View = std::basic_string_view<Char>;

template <class Char>
void appendAscii(Text<Char> &out, std::string_view ascii)
{
    for (const char c : ascii)
        out.push_back(static_cast<Char>(c));
}

template <class Char>
void appendInteger(Text<Char> &out, long value)
{
    char text[24];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    appendAscii(out, std::string_view(text, static_cast<std::size_t>(end - text)));
}

// Digits at positions [from, to) of d; zeros outside its stored digits.
template <class Char>
void appendDigits(Text<Char> &out, const Decimal &d, long from, long to)
{
    for (long i = from; i < to; ++i)
        out.push_back(static_cast<Char>(d.digitAt(i)));
}

template <class Char>
Text<Char> nonFinite(double value)
{
    Text<Char> out;
    // NaN is tested first because it compares false with 0 and would otherwise come out as "INF".
    appendAscii(out, std::isnan(value) ? "NAN" : value < 0 ? "-INF" : "INF");
    return out;
}

template <class Char>
bool isQuote(Char c)
{
    return c == Char('\'') || c == Char('"');
}

// The sign is required, so the "E" of a word such as "EUR" stays text.
template <class Char>
bool isExponentAt(View<Char> s, std::size_t i)
{
    return (s[i] == Char('E') || s[i] == Char('e')) && i + 1 < s.size()
           && (s[i + 1] == Char('+') || s[i + 1] == Char('-'));
}

// Up to three sections; a ";" inside quotes separates nothing, and the third
// section runs to the end of the mask.
template <class Char>
std::vector<View<Char>> splitSections(View<Char> mask)
{
    std::vector<View<Char>> sections;
    std::size_t start = 0;
    Char quote = 0;
    for (std::size_t i = 0; i < mask.size(); ++i) {
        const Char c = mask[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (isQuote(c)) {
            quote = c;
        } else if (c == Char(';') && sections.size() < 2) {
            sections.push_back(mask.substr(start, i - start));
            start = i + 1;
        }
    }
    // Added even when empty, so there is at least one section and sections[0] can be read without
    // a test.
    sections.push_back(mask.substr(start));
    return sections;
}

// Counts taken from one section: "#,##0.0#" has 4 places before the point with at least 1 digit, 2
// after it with at least 1, and thousands set.
struct Layout
{
    int intPlaces = 0;     // digit places before the decimal point
    int minIntDigits = 0;  // from the first "0" before the point on
    int fracPlaces = 0;    // digit places after the point
    int minFracDigits = 0; // up to the last "0" after the point
    int exponentDigits = 0;
    bool thousands = false;
    bool scientific = false;
    bool hasPlaces = false;
};

// What lies after the exponent is text, so the layout ends there.
template <class Char>
Layout parseLayout(View<Char> s)
{
    Layout l;
    bool point = false;
    int firstZero = -1;
    Char quote = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const Char c = s[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (isQuote(c)) {
            quote = c;
        } else if (c == Char('0') || c == Char('#')) {
            l.hasPlaces = true;
            if (point) {
                ++l.fracPlaces;
                if (c == Char('0'))
                    l.minFracDigits = l.fracPlaces;
            } else {
                // Each place from the first "0" on must be filled, so "#0#" asks for at least two
                // digits.
                if (c == Char('0') && firstZero < 0)
                    firstZero = l.intPlaces;
                ++l.intPlaces;
            }
        } else if (c == Char('.')) {
            point = true;
        } else if (c == Char(',')) {
            // An unquoted comma anywhere before the exponent turns grouping on; its position has
            // no effect.
            l.thousands = true;
        } else if (isExponentAt(s, i)) {
            l.scientific = true;
            for (i += 2; i < s.size() && s[i] == Char('0'); ++i)
                ++l.exponentDigits;
            break;
        }
    }
    l.minIntDigits = firstZero < 0 ? 0 : l.intPlaces - firstZero;
    // More than four zeros after the exponent sign still ask for four digits.
    l.exponentDigits = std::min(l.exponentDigits, 4);
    return l;
}

template <class Char>
void trimFraction(Text<Char> &fraction, int minDigits)
{
    while (static_cast<int>(fraction.size()) > minDigits && fraction.back() == Char('0'))
        fraction.pop_back();
}

// Writes one section of the mask over the value's digits.
template <class Char>
class SectionWriter
{
public:
    // The layout is held by reference and must outlive the writer. The members fill up during
    // write, so one writer serves one call.
    SectionWriter(View<Char> section, const Layout &layout, const NumberSymbols<Char> &symbols)
        : m_section(section)
        , m_layout(layout)
        , m_symbols(symbols)
    {}

    Text<Char> write(Decimal d, bool withMinus)
    {
        // Rounding comes before the sign is settled: -0.001 under "0.00" becomes zero and loses
        // its minus.
        prepare(d);
        m_withMinus = withMinus && !d.isZero();
        const std::size_t total = m_int.size();
        int place = 0;
        std::size_t fracIndex = 0;
        bool point = false;
        bool exponentDone = false;
        Char quote = 0;
        const View<Char> s = m_section;
        for (std::size_t i = 0; i < s.size(); ++i) {
            const Char c = s[i];
            if (quote) {
                if (c == quote)
                    quote = 0;
                else
                    m_out.push_back(c);
            } else if (isQuote(c)) {
                quote = c;
            } else if (exponentDone) {
                m_out.push_back(c);
            } else if (c == Char('0') || c == Char('#')) {
                start();
                if (!point) {
                    // Digits without a place of their own go out at the first.
                    ++place;
                    // 12345 under "#-##" gives "123-45": the first place releases all digits but
                    // the two that later places need. With fewer digits than places, the leading
                    // places release nothing.
                    emitInt(total - std::min<std::size_t>(total, static_cast<std::size_t>(m_layout.intPlaces - place)));
                } else if (fracIndex < m_frac.size()) {
                    m_out.push_back(m_frac[fracIndex++]);
                }
            } else if (c == Char('.')) {
                if (!point) {
                    start();
                    // Under ".00" no place has released the integer digits, so they go out here:
                    // 12.5 gives "12.50".
                    emitInt(total);
                    point = true;
                    // 3 under "0.##" has no fraction left after trimming and is written without a
                    // separator.
                    if (!m_frac.empty())
                        m_out.push_back(m_symbols.decimalSeparator);
                } else {
                    m_out.push_back(c); // only the first point is the decimal point: "0.00 руб."
                }
            } else if (c == Char(',')) {
                // a flag, written nowhere itself
            } else if (m_layout.scientific && isExponentAt(s, i)) {
                start();
                emitInt(total);
                m_out.push_back(c);
                // The minus is written whichever sign the mask has; a plus needs "E+".
                if (m_exponent < 0)
                    m_out.push_back(Char('-'));
                else if (s[i + 1] == Char('+'))
                    m_out.push_back(Char('+'));
                m_out += m_exponentDigits;
                for (i += 2; i < s.size() && s[i] == Char('0'); ++i) {
                }
                // The loop stops one past the last zero, and without this step the outer ++i would
                // skip that character.
                --i;
                exponentDone = true;
            } else {
                m_out.push_back(c);
            }
        }
        start();
        emitInt(total);
        return std::move(m_out);
    }

private:
    // Splits the rounded value into m_int, m_frac and m_exponentDigits. d is changed in place
    // because write then asks it whether it is zero.
    void prepare(Decimal &d)
    {
        const Layout &l = m_layout;
        if (!l.hasPlaces && !l.scientific) {
            d = Decimal::of(0.0); // text alone: no digits, no minus
            return;
        }
        long intCount = 0;
        if (l.scientific) {
            // One integer digit at least, whatever the mask.
            intCount = std::max(l.intPlaces, 1);
            if (!d.isZero()) {
                d.roundToSignificant(intCount + l.fracPlaces);
                // Read after rounding, since a carry moves the exponent: 9.996 under "0.00E+00"
                // becomes 1.00 with exponent 1.
                m_exponent = d.exponent() - static_cast<int>(intCount);
                appendDigits(m_int, d, 0, intCount);
            } else {
                m_int.assign(static_cast<std::size_t>(std::max(l.minIntDigits, 1)), Char('0'));
            }
            appendInteger(m_exponentDigits, std::abs(m_exponent));
            if (static_cast<int>(m_exponentDigits.size()) < l.exponentDigits)
                m_exponentDigits.insert(0, static_cast<std::size_t>(l.exponentDigits) - m_exponentDigits.size(),
                                        Char('0'));
        } else {
            d.roundToDecimals(l.fracPlaces);
            intCount = d.exponent();
            if (intCount > 0)
                appendDigits(m_int, d, 0, intCount);
        }
        if (static_cast<int>(m_int.size()) < l.minIntDigits)
            m_int.insert(0, static_cast<std::size_t>(l.minIntDigits) - m_int.size(), Char('0'));
        // intCount may be negative: 0.05 has exponent -1, so under "0.00" positions -1 and 0 give
        // "05", the first being a zero outside the stored digits.
        appendDigits(m_frac, d, intCount, intCount + l.fracPlaces);
        trimFraction(m_frac, l.minFracDigits);
    }

    // The minus stands right before the number, not before the text in front of it: -5 under "$0"
    // gives "$-5". It is called from several places but acts once.
    void start()
    {
        if (m_started)
            return;
        m_started = true;
        if (m_withMinus)
            m_out.push_back(Char('-'));
    }

    // Integer digits up to (not including) position upTo, grouped by three
    // when the mask asks for it.
    void emitInt(std::size_t upTo)
    {
        const std::size_t total = m_int.size();
        for (; m_emitted < upTo && m_emitted < total; ++m_emitted) {
            m_out.push_back(m_int[m_emitted]);
            // Digits still to come: in 1234567 a separator follows the 1 (six left) and the 4
            // (three left). Padding zeros count too, so 5 under "0,000" gives "0,005" when the
            // separator is a comma.
            const std::size_t remaining = total - 1 - m_emitted;
            if (m_layout.thousands && remaining > 0 && remaining % 3 == 0)
                m_out.push_back(m_symbols.thousandSeparator);
        }
    }

    View<Char> m_section;
    const Layout &m_layout;
    const NumberSymbols<Char> &m_symbols;
    Text<Char> m_int;
    Text<Char> m_frac;
    Text<Char> m_exponentDigits;
    Text<Char> m_out;
    int m_exponent = 0;
    // Integer digits already written; each emitInt call carries on from here.
    std::size_t m_emitted = 0;
    bool m_started = false;
    bool m_withMinus = false;
};

} // namespace

template <class Char>
Text<Char> formatGeneral(double value, const NumberSymbols<Char> &symbols)
{
    if (!std::isfinite(value))
        return nonFinite<Char>(value);
    const Decimal d = Decimal::of(value);
    Text<Char> out;
    // Tested before the sign, so -0.0 is written "0".
    if (d.isZero()) {
        out.push_back(Char('0'));
        return out;
    }
    if (d.negative())
        out.push_back(Char('-'));
    const long n = d.digitCount();
    const long exponent = d.exponent();
    // Plain notation covers 0.0001 (exponent -3) up to 15 integer digits; 0.00001 gives "1E-5" and
    // 1e15 gives "1E15".
    if (exponent > 15 || exponent < -3) {
        out.push_back(static_cast<Char>(d.digitAt(0)));
        if (n > 1) {
            out.push_back(symbols.decimalSeparator);
            appendDigits(out, d, 1, n);
        }
        out.push_back(Char('E'));
        appendInteger(out, exponent - 1);
        return out;
    }
    if (exponent <= 0) {
        out.push_back(Char('0'));
        out.push_back(symbols.decimalSeparator);
        appendDigits(out, d, exponent, n); // the zeros after the point come first
        return out;
    }
    // Positions past the stored digits give zeros: 1500 is stored as "15" with exponent 4.
    appendDigits(out, d, 0, exponent);
    if (n > exponent) {
        out.push_back(symbols.decimalSeparator);
        appendDigits(out, d, exponent, n);
    }
    return out;
}

template <class Char>
Text<Char> formatFixed(double value, int decimals, const NumberSymbols<Char> &symbols)
{
    if (!std::isfinite(value))
        return nonFinite<Char>(value);
    // A negative count means no decimals.
    decimals = std::clamp(decimals, 0, 400);
    Decimal d = Decimal::of(value);
    // Rounding first settles both the sign and the length: to two decimals, -0.004 gives "0.00"
    // and 999.995 gives "1000.00".
    d.roundToDecimals(decimals);
    Text<Char> out;
    if (d.negative() && !d.isZero())
        out.push_back(Char('-'));
    if (d.exponent() > 0)
        appendDigits(out, d, 0, d.exponent());
    else
        out.push_back(Char('0'));
    if (decimals > 0) {
        out.push_back(symbols.decimalSeparator);
        appendDigits(out, d, d.exponent(), static_cast<long>(d.exponent()) + decimals);
    }
    return out;
}

template <class Char>
Text<Char> formatNumberMask(double value, View<Char> mask, const NumberSymbols<Char> &symbols)
{
    if (mask.empty() || !std::isfinite(value))
        return formatGeneral(value, symbols);
    const std::vector<View<Char>> sections = splitSections(mask);
    const Decimal d = Decimal::of(value);
    std::size_t chosen = 0;
    bool withMinus = d.negative() && !d.isZero();
    // The second section supplies its own sign: -5 under "0;(0)" gives "(5)". If it is empty, the
    // first one serves with a minus.
    if (withMinus && sections.size() > 1 && !sections[1].empty()) {
        chosen = 1;
        withMinus = false;
    }
    // Zero is what the first section would show as zero.
    const Layout first = parseLayout(sections[0]);
    Decimal rounded = d;
    // A scientific section rounds to significant digits, which cannot turn a nonzero value into
    // zero.
    if (!first.scientific)
        rounded.roundToDecimals(first.fracPlaces);
    // This overrides the choice of the negative section: -0.004 under "0.00;(0.00);none" gives
    // "none".
    if (rounded.isZero() && sections.size() > 2 && !sections[2].empty()) {
        chosen = 2;
        withMinus = false;
    }
    const View<Char> section = sections[chosen];
    if (section.empty())
        return formatGeneral(value, symbols);
    const Layout layout = chosen == 0 ? first : parseLayout(section);
    // From 1e18 on (exponent 19) a section with plain places gives way to the general form;
    // text-only and scientific sections are still used.
    if (layout.hasPlaces && !layout.scientific && d.exponent() > 18)
        return formatGeneral(value, symbols);
    return SectionWriter<Char>(section, layout, symbols).write(d, withMinus);
}

// The template bodies are in this file, so these instantiations are what other code links to for
// char and char16_t.
template std::string formatGeneral(double, const NumberSymbols<char> &);
template std::u16string formatGeneral(double, const NumberSymbols<char16_t> &);
template std::string formatFixed(double, int, const NumberSymbols<char> &);
template std::u16string formatFixed(double, int, const NumberSymbols<char16_t> &);
template std::string formatNumberMask(double, std::string_view, const NumberSymbols<char> &);
template std::u16string formatNumberMask(double, std::u16string_view, const NumberSymbols<char16_t> &);

} // namespace core
