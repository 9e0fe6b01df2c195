/*
 * Reads floats and 32-bit whole numbers from text. The try functions scan by hand and return
 * nullopt unless the text is used up to its end; strToFloat and strToInt wrap them and throw
 * instead. Only the float side depends on the settings, through the decimal separator.
 */
#include "platform/rtl/number_parsing.h"

#include "platform/rtl/convert_error_p.h"

#include <QChar>

#include <cmath>
#include <cstdlib>
#include <string>

namespace rtl {

std::optional<double> tryStrToFloat(QStringView text, const FormatSettings &settings)
{
    const QStringView t = text.trimmed();
    // Collects the number in plain characters with '.' for the separator of the settings: with ','
    // the text "1,5E-3" becomes "1.5e-3".
    std::string c;
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        c += static_cast<char>(t[i++].unicode());
    int digits = 0;
    auto takeDigits = [&] {
        int n = 0;
        while (i < t.size() && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9')) {
            c += static_cast<char>(t[i++].unicode());
            ++n;
        }
        return n;
    };
    digits += takeDigits();
    if (i < t.size() && t[i] == settings.decimalSeparator) {
        c += '.';
        ++i;
        digits += takeDigits();
    }
    // Digits on either side of the separator are enough: ",5" and "5," pass, a lone sign or
    // separator does not.
    if (digits == 0)
        return std::nullopt;
    if (i < t.size() && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        c += 'e';
        ++i;
        if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
            c += static_cast<char>(t[i++].unicode());
        if (takeDigits() == 0)
            return std::nullopt;
    }
    // Whatever is left over, such as a thousands separator or a unit, makes the whole text fail.
    if (i != t.size())
        return std::nullopt;
    const double value = std::strtod(c.c_str(), nullptr);
    // A huge exponent such as "1e999" comes back from strtod as infinity.
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<double> tryStrToFloat(QStringView text)
{
    return tryStrToFloat(text, formatSettings());
}

double strToFloat(QStringView text)
{
    return valueOrThrow(tryStrToFloat(text), "'%1' - неверное число", text);
}

std::optional<int> tryStrToInt(QStringView text)
{
    // Only leading spaces are skipped; a trailing one fails in the digit loop, so callers that
    // allow it trim first.
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        negative = text[i++] == QLatin1Char('-');
    int base = 10;
    if (i < text.size() && text[i] == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == QLatin1Char('0')
               && (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    // Catches the empty text and a bare sign, "$" or "0x".
    if (i == text.size())
        return std::nullopt;
    unsigned long long value = 0;
    for (; i < text.size(); ++i) {
        // isDigit also accepts the digits of other scripts, hence the limit to codes below 128.
        const int digit = QChar(text[i]).isDigit() && text[i].unicode() < 128 ? text[i].unicode() - '0'
                          : base == 16 && text[i].toUpper() >= QLatin1Char('A') && text[i].toUpper() <= QLatin1Char('F')
                              ? text[i].toUpper().unicode() - 'A' + 10
                              : -1;
        if (digit < 0)
            return std::nullopt;
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
        // Checked after each digit, so value is at most 32 bits wide before the next
        // multiplication and cannot overflow its 64 bits.
        if (value > 0xFFFFFFFFull)
            return std::nullopt;
    }
    if (base == 16) {
        // Eight hexadecimal digits fill all 32 bits: $FFFFFFFF is -1.
        const auto bits = static_cast<unsigned>(value);
        // Negated as unsigned, where wrapping is defined: "-$10" gives -16.
        return static_cast<int>(negative ? 0u - bits : bits);
    }
    // The negative side reaches one further: "-2147483648" passes, "2147483648" does not.
    if (negative ? value > 2147483648ull : value > 2147483647ull)
        return std::nullopt;
    // Negated in 64 bits, since 2147483648 does not fit an int.
    return negative ? static_cast<int>(-static_cast<long long>(value)) : static_cast<int>(value);
}

int strToInt(QStringView text)
{
    return valueOrThrow(tryStrToInt(text), "'%1' - неверное целое число", text);
}

} // namespace rtl
