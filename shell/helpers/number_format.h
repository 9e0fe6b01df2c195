#pragma once

#include <QString>

#include <cstdint>

// Fixed-width number texts of the reports and the script language: the
// decimal point is always ".", a number too wide for its field shows as a
// row of the letter X. Rounding is half away from zero on the value's 15
// significant digits.
namespace shell {

// Empty text gives 0 and true; other text that is not a whole number false.
bool TryStrToIntEmpty(const QString &s, int &n);
bool TryStrToWordEmpty(const QString &s, std::uint16_t &n);

// n right-aligned in w characters with the leading blanks made "0" (a minus
// sign stays where it stood: -7 in 4 gives "00-7").
[[nodiscard]] QString IntToStrZeroPad(int n, std::uint8_t w);
// 0 gives w blanks; a number wider than w gives w letters X.
[[nodiscard]] QString IntToStrWidth(int n, std::uint8_t w);
// x with d decimals right-aligned in w; w letters X when wider.
[[nodiscard]] QString FloatToStrWidth(int w, int d, double x);
// 0 gives w blanks; x with w decimals without trailing zeros (and without a
// bare point), right-aligned in w or cut to w; w letters X when its whole
// part is wider than w.
[[nodiscard]] QString FloatToStrTrimmed(std::uint8_t w, double x);
// x with d decimals and "," between groups of three digits, right-aligned in
// w; w letters X when wider.
[[nodiscard]] QString FloatToStrGrouped(int w, int d, double x);

} // namespace shell
