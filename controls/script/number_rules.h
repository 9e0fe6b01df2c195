#pragma once
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Number rules of the language: literal conversion, the floating-point
// faults that end a run, and the fixed-width number texts of its built-ins.
namespace script::numbers {

QString divisionByZeroText();
QString overflowText();
QString invalidOperationText();

// The value itself, or a ScriptError for an infinite (overflow) or NaN
// (invalid operation) result, as the platform's unmasked FPU would raise.
long double checked(long double v);

// Literals always use "." whatever the program's decimal separator is.
std::optional<long double> parseExtendedLiteral(std::string_view text);
// Decimal, or "$" followed by upper-case hexadecimal digits; nothing when it
// does not fit 32 bits (hexadecimal up to $FFFFFFFF, taken as its bits).
std::optional<std::int32_t> parseIntegerLiteral(std::string_view text);

// WRITE's form of an EXTENDED: up to 15 significant digits, "." as point.
std::string extendedText(long double v);

// Trunc and Round to 32 bits; a value outside the range is an invalid operation.
std::int32_t truncToInt(long double v);
std::int32_t roundToInt(long double v);
// RoundExt: n from -8 to 8 decimals, halves to the even neighbour.
long double roundToDigits(long double x, std::int32_t n);

// StrInt and StrExt: the number at the front of a text (leading blanks, a
// sign, "$" hexadecimal for StrInt); the conversion stops at the first
// character that does not belong to it, so "12abc" gives 12 and "abc" 0.
std::int32_t leadingInteger(std::string_view s);
long double leadingExtended(std::string_view s);

// Fixed-width texts (a width is a byte, 0-255).
std::string intToStrWidth(std::int32_t n, int width);                  // FmtInt
std::string intToStrZeroPad(std::int32_t n, int width);                // FmtIntZero
std::string floatToStrWidth(int width, int decimals, long double x);   // FmtExt
std::string floatToStrTrimmed(int width, long double x);               // FmtExtFrac
std::string floatToStrGrouped(int width, int decimals, long double x); // FmtMoney

} // namespace script::numbers
