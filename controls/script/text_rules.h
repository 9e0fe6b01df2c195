#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Text and two-digit date rules of the language's built-ins, on
// Windows-1251 bytes. Widths and counts are bytes (0-255) where noted.
namespace script::text {

std::string hexLong(std::uint32_t v); // "HHHH:LLLL"

void padLeftInPlace(std::string &s, int width);  // right-aligns, cutting from the front
void padRightInPlace(std::string &s, int width); // left-aligns, cutting at the end
std::string padCenter(std::string_view s, std::int32_t width);
std::string repeatChar(char c, std::int32_t count); // count clipped to 0..255
std::string fileNameOnly(std::string_view path);    // after the last ":" or "\"
std::string trim(std::string_view s);               // blanks and control characters
int compareStrSign(std::string_view a, std::string_view b);
bool equalMask(std::string_view mask, std::string_view s);

// Cuts the next word off the front of s: blanks skipped; a word starting
// with a quote runs to the next quote, else to the next blank. False when
// nothing is left.
bool nextToken(std::string &s, std::string &token);
// Cuts the next line of at most width characters off the front of text: a
// break at "~", else at the last blank, else a cut (marked "-" when
// hyphenate); the line is centred in width or left-aligned in it.
std::string takeLine(std::string &text, int width, bool hyphenate, bool centre);

// Dates "dd/mm/yy" of the years 00-99 (every year divisible by 4 is leap).
// Day 0 is 01/01/00; the two routines are each other's inverse.
std::int32_t dateToDays(std::string_view date);
std::string daysToDate(std::int32_t days);
std::string daysToSpan(std::int32_t days);
std::int32_t dateToMonthIndex(std::string_view date);
std::string monthIndexToDate(std::int32_t index, bool first);
std::string dateToYmd(std::string_view date);
int daysInMonthYY(int month, int yy);

} // namespace script::text
