#pragma once

namespace jobsudf {

// Rounding to a number of decimals by the rule the server libraries share:
// only the fraction is rounded for digits 0..8, the whole value for -8..-1,
// halves to the even neighbour; other digit counts leave the value alone.
// Stands in for core::RoundToDigits until that lands; same contract.
[[nodiscard]] double RoundToDigits(double value, int digits) noexcept;

} // namespace jobsudf
