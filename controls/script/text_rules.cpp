/*
 * Works on the built-ins' strings: padding and cutting to a width, splitting off words and lines,
 * and arithmetic on two-digit dates. The routines keep no state; those that cut or pad in place
 * change the caller's string, so a loop can call them until it is used up. Dates are read by
 * position through field and written through dateText, and in between they are plain day or month
 * counts.
 */
#include "controls/script/text_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace script::text {

namespace {

// February has its common length here; daysInMonthYY adds the leap day.
constexpr int MonthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

size_t clampWidth(int width)
{
    return static_cast<size_t>(std::clamp(width, 0, 255));
}

// A two-digit field at a 1-based position; anything but digits counts as 0.
int field(std::string_view date, size_t position)
{
    // A position past the end reads as 0, so a short date is accepted: "1x" gives 10 and an empty
    // text gives 0.
    int v = 0;
    for (size_t i = position - 1; i < position + 1; ++i) {
        const char c = i < date.size() ? date[i] : '0';
        v = v * 10 + ((c >= '0' && c <= '9') ? c - '0' : 0);
    }
    return v;
}

std::string twoDigits(int v)
{
    char buf[3];
    // The second remainder brings negative values into 0-99: -1 becomes 99, and 105 becomes 05.
    v = ((v % 100) + 100) % 100;
    buf[0] = static_cast<char>('0' + v / 10);
    buf[1] = static_cast<char>('0' + v % 10);
    buf[2] = 0;
    return buf;
}

std::string dateText(int day, int month, int year)
{
    return twoDigits(day) + "/" + twoDigits(month) + "/" + twoDigits(year);
}

} // namespace

std::string hexLong(std::uint32_t v)
{
    // Nine characters and the closing zero fit; 0x1ABCD gives "0001:ABCD".
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04X:%04X", static_cast<unsigned>(v >> 16), static_cast<unsigned>(v & 0xFFFF));
    return buf;
}

// With width 3, "a" becomes two blanks and "a", and "abcde" becomes "cde".
void padLeftInPlace(std::string &s, int width)
{
    const size_t w = clampWidth(width);
    if (s.size() < w)
        s.insert(0, w - s.size(), ' ');
    else
        s.erase(0, s.size() - w);
}

void padRightInPlace(std::string &s, int width)
{
    const size_t w = clampWidth(width);
    if (s.size() < w)
        s.append(w - s.size(), ' ');
    else
        s.resize(w);
}

std::string padCenter(std::string_view s, std::int32_t width)
{
    const size_t w = clampWidth(width);
    if (s.size() >= w)
        return std::string(s.substr(0, w));
    // An odd blank goes behind the text: "ab" in width 5 gets one blank in front and two after.
    const size_t front = (w - s.size()) / 2;
    return std::string(front, ' ') + std::string(s) + std::string(w - s.size() - front, ' ');
}

std::string repeatChar(char c, std::int32_t count)
{
    return std::string(static_cast<size_t>(std::clamp(count, 0, 255)), c);
}

std::string fileNameOnly(std::string_view path)
{
    // "/" does not separate folders here, and a path that ends in a separator gives an empty name.
    const size_t cut = path.find_last_of(":\\");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

std::string trim(std::string_view s)
{
    size_t b = 0, e = s.size();
    // The cast keeps Windows-1251 letters from 128 up out of the cut; as signed characters they
    // would be negative and compare below the blank.
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ')
        --e;
    return std::string(s.substr(b, e - b));
}

int compareStrSign(std::string_view a, std::string_view b)
{
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Only a "*" at the end is a wildcard: "ab*" matches "ab" and "abc", while a mask without it must
// equal the text. An empty mask does not match even an empty text.
bool equalMask(std::string_view mask, std::string_view s)
{
    if (mask.empty())
        return false;
    if (mask.back() == '*') {
        const std::string_view prefix = mask.substr(0, mask.size() - 1);
        // "*" alone matches nothing.
        return !prefix.empty() && s.substr(0, prefix.size()) == prefix;
    }
    return s == mask;
}

bool nextToken(std::string &s, std::string &token)
{
    const size_t first = s.find_first_not_of(' ');
    s.erase(0, first == std::string::npos ? s.size() : first);
    if (s.empty())
        return false;
    char delimiter = ' ';
    if (s.front() == '\'') {
        delimiter = '\'';
        s.erase(0, 1);
    }
    // The closing delimiter is removed with the word. From "'a b' c" the token is "a b" and " c"
    // stays; without a closing quote the rest of the text is the word.
    const size_t end = s.find(delimiter);
    if (end == std::string::npos) {
        token = s;
        s.clear();
    } else {
        token = s.substr(0, end);
        s.erase(0, end + 1);
    }
    return true;
}

std::string takeLine(std::string &text, int width, bool hyphenate, bool centre)
{
    // The width wraps at 256 here instead of being clipped, so 300 gives 44.
    const size_t w = static_cast<size_t>(width & 0xFF);
    // One character more than the width is examined, so a word that ends exactly at the edge still
    // fits: "ab cd ef" in width 5 gives "ab cd" and leaves "ef".
    std::string part = text.substr(0, w + 1);
    size_t cut = 0;
    if (const size_t tilde = part.find('~'); tilde != std::string::npos) {
        part.resize(tilde);
        cut = tilde + 1; // the "~" itself is consumed
    } else if (part.size() < w + 1) {
        cut = text.size();
    } else if (const size_t blank = part.rfind(' '); blank != std::string::npos) {
        part.resize(blank);
        cut = blank + 1; // the blank itself is consumed, as the "~" is
    } else if (hyphenate && w > 0) {
        // "abcdefgh" in width 5 gives "abcd-" and leaves "efgh".
        part.resize(w);
        part.back() = '-';
        cut = w - 1; // the replaced character starts the next line
    } else {
        part.resize(w);
        cut = w;
    }
    if (cut == 0 && !text.empty())
        cut = 1; // a width of 0 still moves on, so a loop over the lines ends
    text.erase(0, std::min(cut, text.size()));
    if (centre)
        return padCenter(part, static_cast<std::int32_t>(w));
    padRightInPlace(part, static_cast<int>(w));
    return part;
}

int daysInMonthYY(int month, int yy)
{
    if (month < 1 || month > 12)
        return 0;
    return (month == 2 && yy % 4 == 0) ? 29 : MonthLengths[month - 1];
}

std::int32_t dateToDays(std::string_view date)
{
    // The fields are not checked. For "01/03/01" the years give 366 days, January and February 59,
    // and the first day adds nothing: 425.
    const int dd = field(date, 1), mm = field(date, 4), yy = field(date, 7);
    std::int32_t days = yy * 365 + (yy + 3) / 4; // leap days of the years before yy
    for (int m = 1; m < std::min(mm, 13); ++m)
        days += daysInMonthYY(m, yy);
    return days + dd - 1;
}

std::string daysToDate(std::int32_t days)
{
    // A hundred two-digit years are 36525 days; later days wrap like their years.
    std::int32_t n = std::max(days, 0) % 36525;
    int year = 0;
    // Day 425 loses the 366 days of year 00, then 31 and 28 days, which leaves 0 in March:
    // "01/03/01".
    while (n >= (year % 4 == 0 ? 366 : 365)) {
        n -= year % 4 == 0 ? 366 : 365;
        ++year;
    }
    int month = 1;
    while (month < 12 && n >= daysInMonthYY(month, year)) {
        n -= daysInMonthYY(month, year);
        ++month;
    }
    return dateText(n + 1, month, year);
}

std::string daysToSpan(std::int32_t days)
{
    // Uses average lengths, 365.25 days a year and a twelfth of that a month. 400 days are 1 year,
    // 1 month and 4 days: "04/01/01".
    const long double n = std::max(days, 0);
    const long double years = std::trunc(n / 365.25L);
    const long double afterYears = n - years * 365.25L;
    const long double months = std::trunc(afterYears / 30.4375L);
    const long double rest = std::trunc(afterYears - months * 30.4375L);
    // Capped because dateText would show 100 years as 00.
    const int y = static_cast<int>(std::min(years, 99.0L));
    return dateText(static_cast<int>(rest), static_cast<int>(months), y);
}

std::int32_t dateToMonthIndex(std::string_view date)
{
    // March 24 gives 24 * 12 + 3 = 291; months count from 1, so December is a multiple of 12.
    return field(date, 7) * 12 + field(date, 4);
}

std::string monthIndexToDate(std::int32_t index, bool first)
{
    std::int64_t yy = index / 12;
    std::int64_t mm = index % 12;
    // December leaves remainder 0 and belongs to the year before: 288 gives year 24, month 0,
    // corrected to 12 of year 23. Negative indexes are shifted the same way.
    if (mm <= 0) {
        mm += 12;
        --yy;
    }
    const int year = static_cast<int>(((yy % 100) + 100) % 100);
    const int month = static_cast<int>(mm);
    return dateText(first ? 1 : daysInMonthYY(month, year), month, year);
}

std::string dateToYmd(std::string_view date)
{
    if (date.empty())
        return {};
    // The test is needed because substr throws past the end; missing parts stay empty, so "05"
    // gives "//05".
    auto piece = [&](size_t from) { return from < date.size() ? std::string(date.substr(from, 2)) : std::string(); };
    return piece(6) + "/" + piece(3) + "/" + piece(0);
}

} // namespace script::text
