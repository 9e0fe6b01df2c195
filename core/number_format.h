#pragma once

#include <string>
#include <string_view>

// The platform's number texts, written once for the clients (UTF-16, char16_t)
// and the server libraries (Windows-1251 bytes, char). Digits come from the
// value's 15 significant decimal digits and round half away from zero on that
// decimal form (see core/decimal.h). Only ASCII characters have a meaning in a
// mask; every other character is copied as it stands.
namespace core {

template <class Char>
struct NumberSymbols
{
    Char decimalSeparator;
    Char thousandSeparator;
};

// The shortest general text, up to 15 significant digits, no trailing zeros;
// the exponent form below 0.0001 and from 1E15 on: "12,5", "1E15", "1,5E-7",
// and "NAN", "INF", "-INF".
template <class Char>
[[nodiscard]] std::basic_string<Char> formatGeneral(double value, const NumberSymbols<Char> &symbols);

// Fixed point with `decimals` (0..400) decimals: "-1234,50".
template <class Char>
[[nodiscard]] std::basic_string<Char> formatFixed(double value, int decimals, const NumberSymbols<Char> &symbols);

// The platform's number mask: "0" and "#" digit places, "." the decimal
// separator (written only when a fraction digit follows), "," anywhere
// before the exponent groups the integer digits by three, "E+" "E-" "e+" "e-"
// and up to four "0" the exponent, quoted text ('…' or "…") copied, and up to
// three sections "positive;negative;zero". The negative section shows the
// value without its minus; the zero section is taken when the first section
// would show zero. An empty mask or chosen section gives formatGeneral, a
// section without digit places only its text. The minus of the first section
// stands before the first digit, after any leading text. Beyond 18 integer
// digits a fixed section gives way to formatGeneral.
template <class Char>
[[nodiscard]] std::basic_string<Char> formatNumberMask(double value, std::basic_string_view<Char> mask,
                                                       const NumberSymbols<Char> &symbols);

extern template std::string formatGeneral(double, const NumberSymbols<char> &);
extern template std::u16string formatGeneral(double, const NumberSymbols<char16_t> &);
extern template std::string formatFixed(double, int, const NumberSymbols<char> &);
extern template std::u16string formatFixed(double, int, const NumberSymbols<char16_t> &);
extern template std::string formatNumberMask(double, std::string_view, const NumberSymbols<char> &);
extern template std::u16string formatNumberMask(double, std::u16string_view, const NumberSymbols<char16_t> &);

} // namespace core
