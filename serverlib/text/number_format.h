#pragma once

#include <string>
#include <string_view>

namespace textudf {

// Number texts as the platform writes them, with TextSettings' separators;
// the rules are core/number_format.h's, shared with the clients. Digits come
// from the value's 15 significant decimal digits and round half away from
// zero on that decimal form (so 1.005 to two decimals is 1.01).

// Fixed point with decimals (0..400) decimals: "-1234.50".
[[nodiscard]] std::string formatFixed(double value, int decimals);
// The shortest general text, up to 15 significant digits: "12.5", "1E20",
// "1.5E-7", "NAN", "INF".
[[nodiscard]] std::string formatGeneral(double value);
// The platform's number mask (see core::formatNumberMask): "0" and "#" digit
// places, "." decimal point, "," thousands separators, "E+" "E-" "e+" "e-"
// exponent, quoted literals, ";" between the sections for positive, negative
// and zero values.
[[nodiscard]] std::string formatMask(double value, std::string_view mask);

} // namespace textudf
