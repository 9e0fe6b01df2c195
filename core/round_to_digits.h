#pragma once

namespace core {

// Rounds value to digits decimals the way every money and quantity figure of
// the system is rounded, clients and server libraries alike:
//   digits 0..8   the integer part stays, only the fraction is rounded
//                 (so RoundToDigits(2.5, 0) is 2 and RoundToDigits(3.5, 0) is 3);
//   digits -8..-1 the whole value is rounded to tens, hundreds, ...;
//   other digits  the value comes back unchanged.
// Halves go to the even neighbour. NaN and infinities come back unchanged.
[[nodiscard]] double RoundToDigits(double value, int digits) noexcept;

} // namespace core
