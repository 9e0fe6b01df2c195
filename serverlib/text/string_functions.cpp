// String and version-suffix functions of the text libraries.
#include "serverlib/text/textudf_exports.h"

#include "core/upcase_1251.h"
#include "serverlib/text/number_format.h"
#include "serverlib/text/text_results.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

using namespace textudf;
using udf::argText;
using udf::argValue;
using udf::guarded;

namespace {

// The texts that were short strings of the platform keep their 255 characters.
constexpr std::size_t ShortStringLength = 255;

// Matching is byte by byte and case-sensitive. A byte that is not listed survives SCHDEL; among
// the digits these are 4 and 9, and the blank is not listed either.
constexpr std::string_view SchDelSet =
    "12356780qwertuiopasdghjklzcvbnmWERTYUOPASDGHJKLXCVBN"
    "\xE9\xF6\xF3\xEA\xE5\xE3\xF8\xF9\xE7\xF5\xFB\xE2\xE0\xEF\xEE\xEB\xE4\xE6\xFD\xF7\xF1\xEC\xE8\xF2\xFC\xE1\xFE"
    "\xC9\xD6\xD3\xCA\xC5\xC3\xD8\xD9\xC7\xD5\xDA\xD4\xDB\xC2\xC0\xCF\xD0\xCE\xCB\xC6\xDD\xDF\xD7\xD1\xCC\xC8\xD2\xDC"
    "\xC1\xDE.,*-+/";

// Turns the set into a lookup table at compile time, so SCHDEL needs one array read per character.
// The cast to unsigned char matters here and there: where char is signed, bytes above 0x7F would
// become negative indexes.
constexpr std::array<bool, 256> schDelTable()
{
    std::array<bool, 256> table{};
    for (char c : SchDelSet)
        table[static_cast<unsigned char>(c)] = true;
    return table;
}

// Skips leading delimiters, stores the word up to the next one if word is not null, and returns
// what follows the whole run of delimiters. "  ab  cd" with a blank gives the word "ab" and the
// rest "cd". A zero delim means no delimiter: the whole text is the word and the rest is empty.
std::string_view firstWordRest(std::string_view s, char delim, std::string_view *word)
{
    std::size_t i = 0;
    if (delim)
        while (i < s.size() && s[i] == delim)
            ++i;
    std::size_t end = delim ? s.find(delim, i) : std::string_view::npos;
    if (end == std::string_view::npos)
        end = s.size();
    if (word)
        *word = s.substr(i, end - i);
    while (end < s.size() && s[end] == delim)
        ++end;
    return s.substr(end);
}

// The hyphen's place alone decides: "AB-012" and "AB-xyz" both have a suffix, and "-012" is a
// suffix with nothing before it.
bool hasSuffix(std::string_view s)
{
    return s.size() > 3 && s[s.size() - 4] == '-';
}

// Gives 0 both for a missing suffix and for one parseInt rejects, so "AB", "AB-000" and "AB-xyz"
// look the same to the caller.
std::int32_t suffixNumber(std::string_view s)
{
    if (!hasSuffix(s))
        return 0;
    return parseInt(s.substr(s.size() - 3)).value_or(0);
}

// Three digits are a minimum, not a limit: 7 gives "-007" and 1234 gives "-1234". Zero stands for
// no suffix and gives an empty text.
std::string suffixText(std::uint32_t n)
{
    if (n == 0)
        return {};
    char text[16];
    std::snprintf(text, sizeof text, "%u", n);
    std::string digits = text;
    while (digits.size() < 3)
        digits.insert(digits.begin(), '0');
    return "-" + digits;
}

} // namespace

char *ACATSTR(const char *s1, const char *s2) noexcept
{
    auto &out = textResult();
    // The sink gets the short string limit instead of the buffer's full capacity.
    udf::TextSink sink(out.data, ShortStringLength);
    sink.append(argText(s1));
    sink.append(argText(s2));
    return out.data;
}

char *ACOPYSTR(const char *s, const int *from, const int *count) noexcept
{
    // A start below 1 is read as 1, so the skip computed from it cannot be negative.
    const std::int64_t start = argValue(from) < 1 ? 1 : argValue(from);
    const int n = argValue(count);
    if (!s || n < 0)
        return textOut({});
    // Only the bytes up to the end of the piece are read, never the whole
    // argument: the result holds at most TextResultSize - 1 of them anyway.
    const std::size_t skip = static_cast<std::size_t>(start - 1);
    const std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(n), TextResult::capacity);
    // For "abcdef" from 3, count 2, skip and take are both 2, length is 4 and the piece is "cd". A
    // start beyond the end makes length at most skip, which gives an empty text.
    const std::size_t length = strnlen(s, skip + take);
    if (length <= skip)
        return textOut({});
    return textOut(std::string_view(s + skip, length - skip));
}

char *ADELSTR(const char *s, const int *from, const int *count) noexcept
{
    std::string_view text = argText(s).substr(0, ShortStringLength);
    const int start = argValue(from);
    const int n = argValue(count);
    auto &out = textResult();
    udf::TextSink sink(out);
    // A start outside the text or a count below 1 deletes nothing, yet the result is still cut to
    // 255 characters.
    if (start < 1 || static_cast<std::size_t>(start) > text.size() || n < 1) {
        sink.append(text);
        return out.data;
    }
    sink.append(text.substr(0, static_cast<std::size_t>(start - 1)));
    // Added as std::size_t, so a very large count cannot overflow int. For "abcdef" from 2, count
    // 3, after is 4 and the result is "aef".
    const std::size_t after = static_cast<std::size_t>(start - 1) + static_cast<std::size_t>(n);
    if (after < text.size())
        sink.append(text.substr(after));
    return out.data;
}

int APOSSTR(const char *sub, const char *s) noexcept
{
    // Positions count from 1, which leaves 0 free to mean not found; an empty needle also gives 0.
    const std::string_view needle = argText(sub);
    if (needle.empty())
        return 0;
    const std::size_t at = argText(s).find(needle);
    return at == std::string_view::npos || at >= 0x7FFFFFFF ? 0 : static_cast<int>(at + 1);
}

int ALENSTR(const char *s) noexcept
{
    const std::size_t n = s ? std::strlen(s) : 0;
    return n > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(n);
}

int AStrToInt(const char *s) noexcept
{
    // Text that is not a whole 32-bit number gives 0, the same as a real "0": "12a" is not read as
    // 12.
    return parseInt(argText(s)).value_or(0);
}

char *AFIRSTWORD(const char *s, const char *delim) noexcept
{
    std::string_view word;
    // Just the first character of delim counts. The emptiness test comes before delim[0] is read,
    // and an empty delim makes the whole text the first word.
    firstWordRest(argText(s), argText(delim).empty() ? '\0' : delim[0], &word);
    return textOut(word);
}

char *ADELFIRSTWORD(const char *s, const char *delim) noexcept
{
    return textOut(firstWordRest(argText(s), argText(delim).empty() ? '\0' : delim[0], nullptr));
}

char *ATRIM(const char *s) noexcept
{
    std::string_view text = argText(s);
    const std::size_t first = text.find_first_not_of(' ');
    // A text of blanks alone has to leave here, because the length computed below needs a first
    // non-blank character. Tabs and line breaks are not trimmed.
    if (first == std::string_view::npos)
        return textOut({});
    return textOut(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

char *AALIGNRIGHT(const char *s, const int *width) noexcept
{
    const std::string_view text = argText(s);
    const int w = argValue(width);
    const std::size_t n = w < 0 ? 0
                                : (static_cast<std::size_t>(w) > TextResult::capacity ? TextResult::capacity
                                                                                      : static_cast<std::size_t>(w));
    // A text that is too long loses its left end: "12345" at width 3 gives "345". AALIGNLEFT keeps
    // "123" instead.
    if (text.size() >= n)
        return textOut(text.substr(text.size() - n));
    auto &out = textResult();
    udf::TextSink sink(out);
    sink.append(' ', n - text.size());
    sink.append(text);
    return out.data;
}

char *AALIGNLEFT(const char *s, const int *width) noexcept
{
    const std::string_view text = argText(s);
    const int w = argValue(width);
    const std::size_t n = w < 0 ? 0
                                : (static_cast<std::size_t>(w) > TextResult::capacity ? TextResult::capacity
                                                                                      : static_cast<std::size_t>(w));
    if (text.size() >= n)
        return textOut(text.substr(0, n));
    auto &out = textResult();
    udf::TextSink sink(out);
    sink.append(text);
    sink.append(' ', n - text.size());
    return out.data;
}

char *AUPCASESTR(const char *s) noexcept
{
    auto &out = textResult();
    // The upper-casing works on the copy in the result buffer, so the caller's argument stays
    // unchanged, and its length is measured there because the copy may be shorter.
    out.assign(argText(s));
    core::upCase1251InPlace(out.data, std::strlen(out.data));
    return out.data;
}

char *CHR(const int *code) noexcept
{
    auto &out = charResult();
    // The low eight bits decide, so 321 gives the same character as 65. Code 0 gives an empty
    // text, since its byte is the terminator.
    out.data[0] = static_cast<char>(static_cast<unsigned>(argValue(code)) & 0xFF);
    out.data[1] = '\0';
    return out.data;
}

char *SCHDEL(const char *s) noexcept
{
    static constexpr auto removed = schDelTable();
    auto &out = textResult();
    std::size_t n = 0;
    for (char c : argText(s)) {
        // The limit counts kept characters, not those read, and leaves room for the terminator.
        if (n == TextResult::capacity)
            break;
        if (!removed[static_cast<unsigned char>(c)])
            out.data[n++] = c;
    }
    out.data[n] = '\0';
    return out.data;
}

char *ANDSStr(const char *text, const double *vatRate, const double *vatSum, const int *flatten,
              const int *appendVat) noexcept
{
    return guarded<char *>(textOut({}), [&]() -> char * {
        std::string work(argText(text).substr(0, TextResult::capacity));
        // Flattening makes one line of the text: a carriage return becomes a blank and a line feed
        // is dropped, so a CR LF pair gives one blank, not two.
        if (argValue(flatten) == 1) {
            std::string flat;
            flat.reserve(work.size());
            for (char c : work) {
                if (c == '\r')
                    flat.push_back(' ');
                else if (c != '\n')
                    flat.push_back(c);
            }
            work.swap(flat);
        }
        const double rate = argValue(vatRate);
        const double sum = argValue(vatSum);
        if (argValue(appendVat) == 1 && (rate != 0 || sum != 0)) {
            // The mask ends in a point and two decimals, and the cuts below rely on it: 1234.5
            // becomes "1234.50", whose first part is "1234" and last part "50".
            const std::string amount = formatMask(sum, "#0.00");
            const std::string_view roubles =
                std::string_view(amount).substr(0, amount.size() >= 3 ? amount.size() - 3 : 0);
            const std::string_view kopecks =
                std::string_view(amount).substr(amount.size() >= 2 ? amount.size() - 2 : 0);
            work += " \xC2 \xF2.\xF7. \xCD\xC4\xD1 "; // " В т.ч. НДС "
            if (rate != 0) {
                work += formatGeneral(rate);
                work += "% ";
            }
            work.append(roubles);
            work += " \xF0\xF3\xE1. "; // " руб. "
            work.append(kopecks);
            work += " \xEA\xEE\xEF."; // " коп."
        }
        // The cut to the buffer's size comes last, so after a very long text the VAT note is what
        // gets shortened.
        return textOut(work);
    });
}

char *AGenIsp(const std::uint16_t *n) noexcept
{
    return guarded<char *>(textOut({}), [&] { return textOut(suffixText(argValue(n))); });
}

int AGetIsp(const char *s) noexcept
{
    return suffixNumber(argText(s));
}

char *ADelIsp(const char *s) noexcept
{
    const std::string_view text = argText(s);
    return textOut(hasSuffix(text) ? text.substr(0, text.size() - 4) : text);
}

// Takes the suffix off, rebuilds it from its number and compares. "AB-012" gives 1; "AB-x12" and
// "AB-000" give 0, because number 0 rebuilds as no suffix. A text without any suffix also gives 1.
int ATestIsp(const char *s) noexcept
{
    return guarded<int>(0, [&] {
        const std::string_view text = argText(s);
        std::string rebuilt(hasSuffix(text) ? text.substr(0, text.size() - 4) : text);
        // The suffix number passes through AGenIsp's 16-bit argument.
        rebuilt += suffixText(static_cast<std::uint16_t>(suffixNumber(text)));
        return rebuilt == text ? 1 : 0;
    });
}
