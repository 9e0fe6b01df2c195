#include "serverlib/text/number_format.h"

#include "serverlib/text/text_settings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace textudf {
namespace {

// value = 0.d1d2d3... x 10^exponent; no trailing zero digits; zero has none.
struct Decimal
{
    std::string digits;
    int exponent = 0;
    bool negative = false;

    [[nodiscard]] bool zero() const { return digits.empty(); }
};

Decimal decimalOf(double value)
{
    Decimal d;
    d.negative = std::signbit(value);
    if (value == 0.0)
        return d;
    char text[64];
    std::snprintf(text, sizeof text, "%.14e", std::fabs(value));
    // "d.dddddddddddddde+XX"
    d.digits.push_back(text[0]);
    const char *p = text + 2;
    while (*p >= '0' && *p <= '9')
        d.digits.push_back(*p++);
    d.exponent = (*p == 'e' ? std::atoi(p + 1) : 0) + 1;
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

void stripZeros(Decimal &d)
{
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
}

// Keeps `keep` leading digits, rounding half away from zero.
void keepDigits(Decimal &d, long keep)
{
    if (keep >= static_cast<long>(d.digits.size()))
        return;
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    const bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
    d.digits.resize(static_cast<std::size_t>(keep));
    if (up) {
        long i = keep - 1;
        for (; i >= 0; --i) {
            char &c = d.digits[static_cast<std::size_t>(i)];
            if (c == '9') {
                c = '0';
            } else {
                ++c;
                break;
            }
        }
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        }
    }
    stripZeros(d);
}

void roundToDecimals(Decimal &d, int decimals)
{
    if (!d.zero())
        keepDigits(d, static_cast<long>(d.exponent) + decimals);
}

// The integer digits of d ("" for a value below one).
std::string integerDigits(const Decimal &d)
{
    std::string s;
    for (int i = 0; i < d.exponent; ++i)
        s.push_back(static_cast<std::size_t>(i) < d.digits.size() ? d.digits[static_cast<std::size_t>(i)] : '0');
    return s;
}

// count decimals of d.
std::string fractionDigits(const Decimal &d, int count)
{
    std::string s;
    for (int i = 0; i < count; ++i) {
        const long at = static_cast<long>(d.exponent) + i;
        s.push_back(at >= 0 && at < static_cast<long>(d.digits.size()) ? d.digits[static_cast<std::size_t>(at)] : '0');
    }
    return s;
}

std::string decimalText(int n)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", n);
    return text;
}

std::string nonFinite(double value)
{
    if (std::isnan(value))
        return "NAN";
    return value < 0 ? "-INF" : "INF";
}

struct Section
{
    std::string_view text;
    int intPlaces = 0;     // digit places before the decimal point
    int minIntDigits = 0;  // from the first "0" before the point
    int fracPlaces = 0;    // digit places after the point
    int minFracDigits = 0; // up to the last "0" after the point
    bool thousands = false;
    bool scientific = false;
    int exponentDigits = 0;
    bool hasPlaces = false;
};

Section parseSection(std::string_view text)
{
    Section s;
    s.text = text;
    bool point = false;
    int firstZero = -1;
    char quote = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            if (c == quote)
                quote = 0;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
        } else if ((c == 'E' || c == 'e') && i + 1 < text.size() && (text[i + 1] == '+' || text[i + 1] == '-')) {
            if (s.scientific)
                continue;
            s.scientific = true;
            std::size_t j = i + 2;
            while (j < text.size() && text[j] == '0' && s.exponentDigits < 4) {
                ++s.exponentDigits;
                ++j;
            }
            i = j - 1;
        } else if (s.scientific) {
            continue;
        } else if (c == '0' || c == '#') {
            s.hasPlaces = true;
            if (point) {
                ++s.fracPlaces;
                if (c == '0')
                    s.minFracDigits = s.fracPlaces;
            } else {
                if (c == '0' && firstZero < 0)
                    firstZero = s.intPlaces;
                ++s.intPlaces;
            }
        } else if (c == '.') {
            point = true;
        } else if (c == ',') {
            s.thousands = true;
        }
    }
    s.minIntDigits = firstZero < 0 ? 0 : s.intPlaces - firstZero;
    return s;
}

std::vector<std::string_view> splitSections(std::string_view mask)
{
    std::vector<std::string_view> sections;
    char quote = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < mask.size(); ++i) {
        const char c = mask[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';' && sections.size() < 2) {
            sections.push_back(mask.substr(start, i - start));
            start = i + 1;
        }
    }
    sections.push_back(mask.substr(start));
    return sections;
}

std::string applySection(const Section &s, Decimal d, bool withMinus)
{
    std::string intText;
    std::string fracText;
    std::string exponentText;
    if (s.scientific) {
        const int leading = s.intPlaces > 0 ? s.intPlaces : 0;
        int exponent = 0;
        if (!d.zero()) {
            keepDigits(d, leading + s.fracPlaces > 0 ? leading + s.fracPlaces : 1);
            exponent = d.exponent - leading;
            d.exponent = leading;
        }
        intText = integerDigits(d);
        fracText = fractionDigits(d, s.fracPlaces);
        const char sign = exponent < 0 ? '-' : '+';
        std::string digits = decimalText(exponent < 0 ? -exponent : exponent);
        while (static_cast<int>(digits.size()) < s.exponentDigits)
            digits.insert(digits.begin(), '0');
        exponentText = digits;
        exponentText.insert(exponentText.begin(), sign);
    } else {
        roundToDecimals(d, s.fracPlaces);
        intText = integerDigits(d);
        fracText = fractionDigits(d, s.fracPlaces);
    }
    while (static_cast<int>(intText.size()) < s.minIntDigits)
        intText.insert(intText.begin(), '0');
    while (static_cast<int>(fracText.size()) > s.minFracDigits && fracText.back() == '0')
        fracText.pop_back();
    if (d.zero())
        withMinus = false;

    std::string out;
    const int extra = static_cast<int>(intText.size()) - s.intPlaces; // digits without a place of their own
    int intIndex = 0;                                                 // next integer digit place
    std::size_t fracIndex = 0;
    bool started = false;
    bool point = false;
    const auto emitInt = [&](int from, int to) {
        for (int j = from; j < to; ++j) {
            if (j < 0)
                continue;
            out.push_back(intText[static_cast<std::size_t>(j)]);
            const int remaining = static_cast<int>(intText.size()) - j - 1;
            if (s.thousands && remaining > 0 && remaining % 3 == 0)
                out.push_back(TextSettings::thousandSeparator);
        }
    };
    const auto start = [&] {
        if (started)
            return;
        started = true;
        if (withMinus)
            out.push_back('-');
        emitInt(0, extra);
    };
    char quote = 0;
    bool exponentDone = false;
    for (std::size_t i = 0; i < s.text.size(); ++i) {
        const char c = s.text[i];
        if (quote) {
            if (c == quote)
                quote = 0;
            else
                out.push_back(c);
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
        } else if (!exponentDone && (c == 'E' || c == 'e') && i + 1 < s.text.size()
                   && (s.text[i + 1] == '+' || s.text[i + 1] == '-')) {
            start();
            exponentDone = true;
            out.push_back(c);
            if (exponentText[0] == '-' || s.text[i + 1] == '+')
                out.push_back(exponentText[0]);
            out.append(exponentText, 1);
            std::size_t j = i + 2;
            for (int k = 0; k < s.exponentDigits; ++k)
                ++j;
            i = j - 1;
        } else if ((c == '0' || c == '#') && !exponentDone) {
            start();
            if (!point) {
                const int j = extra + intIndex;
                if (extra < 0 && j < 0) {
                    ++intIndex;
                    continue;
                }
                emitInt(j, j + 1);
                ++intIndex;
            } else if (fracIndex < fracText.size()) {
                out.push_back(fracText[fracIndex++]);
            }
        } else if (c == '.' && !point && !exponentDone) {
            start();
            point = true;
            if (!fracText.empty())
                out.push_back(TextSettings::decimalSeparator);
        } else if (c == ',' && !exponentDone) {
            // a flag, written nowhere itself
        } else {
            out.push_back(c);
        }
    }
    return out;
}

} // namespace

std::string formatFixed(double value, int decimals)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    decimals = decimals < 0 ? 0 : (decimals > 400 ? 400 : decimals);
    Decimal d = decimalOf(value);
    roundToDecimals(d, decimals);
    std::string out;
    if (d.negative && !d.zero())
        out.push_back('-');
    const std::string whole = integerDigits(d);
    out += whole.empty() ? "0" : whole;
    if (decimals > 0) {
        out.push_back(TextSettings::decimalSeparator);
        out += fractionDigits(d, decimals);
    }
    return out;
}

std::string formatGeneral(double value)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    const Decimal d = decimalOf(value);
    if (d.zero())
        return "0";
    std::string out;
    if (d.negative)
        out.push_back('-');
    if (d.exponent > 15 || d.exponent < -3) {
        out.push_back(d.digits[0]);
        if (d.digits.size() > 1) {
            out.push_back(TextSettings::decimalSeparator);
            out.append(d.digits, 1);
        }
        out += "E" + decimalText(d.exponent - 1);
        return out;
    }
    const std::string whole = integerDigits(d);
    out += whole.empty() ? "0" : whole;
    const int decimals = static_cast<int>(d.digits.size()) - d.exponent;
    if (decimals > 0) {
        out.push_back(TextSettings::decimalSeparator);
        out += fractionDigits(d, decimals);
    }
    return out;
}

std::string formatMask(double value, std::string_view mask)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    const auto sections = splitSections(mask);
    const Decimal d = decimalOf(value);
    std::string_view chosen = sections[0];
    bool withMinus = d.negative && !d.zero();
    if (d.negative && !d.zero() && sections.size() > 1 && !sections[1].empty()) {
        chosen = sections[1];
        withMinus = false;
    }
    // A value that the first section would show as zero takes the zero section.
    const Section first = parseSection(sections[0]);
    Decimal rounded = d;
    if (!first.scientific)
        roundToDecimals(rounded, first.fracPlaces);
    if (rounded.zero() && sections.size() > 2 && !sections[2].empty()) {
        chosen = sections[2];
        withMinus = false;
    }
    if (chosen.empty())
        return formatGeneral(value);
    const Section section = parseSection(chosen);
    // Beyond 18 integer digits fixed notation gives way to the general text.
    if (!section.hasPlaces && !section.scientific)
        return applySection(section, d, false);
    if (!section.scientific && d.exponent > 18)
        return formatGeneral(value);
    return applySection(section, d, withMinus);
}

} // namespace textudf
