/*
 * Turns a moment into text by walking a mask from left to right: a run of one letter becomes a
 * field, while quoted text and characters without a meaning are copied. formatDateTime sets up one
 * Writer per call, lets it format the mask at depth 0 and takes the finished text. format calls
 * itself for the regional masks found in the symbols, and each level appends to the same m_out, so
 * the length limit covers nested masks too.
 */
#include "core/date_time_format.h"

#include <charconv>

namespace core {

namespace {

template <class Char>
using View = std::basic_string_view<Char>;

// Mask letters are ASCII; no other character folds onto one.
template <class Char>
Char upperAscii(Char c)
{
    return c >= Char('a') && c <= Char('z') ? static_cast<Char>(c - 'a' + 'A') : c;
}

template <class Char>
bool startsWithAscii(View<Char> text, std::string_view word)
{
    if (text.size() < word.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (upperAscii(text[i]) != static_cast<Char>(upperAscii(word[i])))
            return false;
    return true;
}

// An hour is written on the 12-hour clock when an AM/PM mark follows it.
template <class Char>
bool twelveHourAhead(View<Char> rest)
{
    // The whole rest of the mask is searched, because in "h:nn am/pm" the minutes stand between
    // the hour and its mark.
    for (std::size_t i = 0; i < rest.size(); ++i)
        if (startsWithAscii(rest.substr(i), "am/pm") || startsWithAscii(rest.substr(i), "a/p")
            || startsWithAscii(rest.substr(i), "ampm"))
            return true;
    return false;
}

// Letters whose repetition selects a form. Other characters are taken one by one, so "//" writes
// two separators.
template <class Char>
bool countsRun(Char upper)
{
    switch (upper) {
    case 'Y':
    case 'M':
    case 'D':
    case 'H':
    case 'N':
    case 'S':
    case 'Z':
    case 'T':
        return true;
    default:
        return false;
    }
}

template <class Char>
class Writer
{
public:
    Writer(const DateTimeParts &moment, const DateTimeSymbols<Char> &symbols, std::size_t maxLength)
        : m_moment(moment)
        , m_symbols(symbols)
        , m_max(maxLength)
    {}

    void format(View<Char> mask, int depth)
    {
        // Local to each level, so an hour in the outer mask does not turn an "m" of a nested
        // format into minutes.
        Char lastLetter = 0; // 'N' where an "m" was taken for the minutes
        std::size_t i = 0;
        // The limit is tested between fields, so a single number may pass it; take cuts the
        // surplus.
        while (i < mask.size() && m_out.size() < m_max) {
            const Char c = mask[i];
            const Char upper = upperAscii(c);
            std::size_t count = 1;
            if (countsRun(upper))
                while (i + count < mask.size() && upperAscii(mask[i + count]) == upper)
                    ++count;
            const bool letter = upper >= Char('A') && upper <= Char('Z');
            // For 14:05 in March, "hh mm mm" gives "14 05 03": the first pair follows the hour,
            // and lastLetter is 'N' by the time the second is read. Three or more letters stay a
            // month name even after an hour.
            const bool minutes = upper == Char('M') && lastLetter == Char('H') && count <= 2;
            switch (upper) {
            case '"':
            case '\'': {
                // Only the same kind of quote closes the text, so "it's" keeps its apostrophe.
                // Without a closing quote the text runs to the end of the mask.
                const std::size_t end = mask.find(c, i + 1);
                append(mask.substr(i + 1, end == View<Char>::npos ? View<Char>::npos : end - i - 1));
                i = end == View<Char>::npos ? mask.size() : end + 1;
                continue;
            }
            case 'Y':
                // The second remainder keeps a year below zero within 0..99: -1 gives 99. 2005
                // gives 5, padded to "05".
                if (count <= 2)
                    number(((m_moment.year % 100) + 100) % 100, 2);
                else
                    number(m_moment.year, 4);
                break;
            case 'M':
                if (minutes)
                    number(m_moment.minute, static_cast<int>(count));
                else if (count <= 2)
                    number(m_moment.month, static_cast<int>(count));
                else
                    append(
                        nameAt(count == 3 ? m_symbols.shortMonthNames : m_symbols.longMonthNames, m_moment.month - 1));
                break;
            case 'D':
                if (count <= 2)
                    number(m_moment.day, static_cast<int>(count));
                else if (count <= 4)
                    append(
                        nameAt(count == 3 ? m_symbols.shortDayNames : m_symbols.longDayNames, m_moment.dayOfWeek - 1));
                else if (depth < 2)
                    format(count == 5 ? m_symbols.shortDateFormat : m_symbols.longDateFormat, depth + 1);
                break;
            case 'H': {
                int hour = m_moment.hour;
                // Hours 0 and 12 both become 12 on the 12-hour clock, 15 becomes 3.
                if (twelveHourAhead(mask.substr(i)))
                    hour = hour % 12 == 0 ? 12 : hour % 12;
                number(hour, count >= 2 ? 2 : 1);
                break;
            }
            case 'N':
                number(m_moment.minute, count >= 2 ? 2 : 1);
                break;
            case 'S':
                number(m_moment.second, count >= 2 ? 2 : 1);
                break;
            case 'Z':
                // 7 milliseconds give "7" for z and zz but "007" for zzz.
                number(m_moment.millisecond, count >= 3 ? 3 : 1);
                break;
            case 'T':
                // The depth test ends the recursion when a regional format names itself, such as a
                // time format that contains "t".
                if (depth < 2)
                    format(count == 1 ? m_symbols.shortTimeFormat : m_symbols.longTimeFormat, depth + 1);
                break;
            case 'C':
                if (depth < 2) {
                    format(m_symbols.shortDateFormat, depth + 1);
                    // One millisecond past midnight is enough to add the time, even if the long
                    // format shows no milliseconds.
                    if (m_moment.hour || m_moment.minute || m_moment.second || m_moment.millisecond) {
                        m_out.push_back(Char(' '));
                        format(m_symbols.longTimeFormat, depth + 1);
                    }
                }
                break;
            case 'A':
                count = amPm(mask, i);
                break;
            case '/':
                m_out.push_back(m_symbols.dateSeparator);
                break;
            case ':':
                m_out.push_back(m_symbols.timeSeparator);
                break;
            default:
                m_out.push_back(c);
                break;
            }
            // Copied letters count as well, so "h x m" ends in the month. Separators and quoted
            // text leave lastLetter alone, which lets "hh:mm" find its minutes.
            if (letter)
                lastLetter = minutes ? Char('N') : upper;
            i += count;
        }
    }

    std::basic_string<Char> take()
    {
        if (m_out.size() > m_max)
            m_out.resize(m_max);
        return std::move(m_out);
    }

private:
    // An index out of range, such as -1 for month 0, gives an empty text.
    static View<Char> nameAt(std::span<const View<Char>> names, int index)
    {
        return index >= 0 && static_cast<std::size_t>(index) < names.size() ? names[static_cast<std::size_t>(index)]
                                                                            : View<Char>();
    }

    // The AM/PM mark at i, as the mask writes it; the characters it took.
    std::size_t amPm(View<Char> mask, std::size_t i)
    {
        const bool pm = m_moment.hour >= 12;
        const View<Char> rest = mask.substr(i);
        if (startsWithAscii(rest, "am/pm")) {
            // Copied from the mask, so its case survives: at 15 h "AM/PM" writes "PM" and "am/pm"
            // writes "pm".
            append(rest.substr(pm ? 3 : 0, 2));
            return 5;
        }
        if (startsWithAscii(rest, "a/p")) {
            m_out.push_back(rest[pm ? 2 : 0]);
            return 3;
        }
        if (startsWithAscii(rest, "ampm")) {
            append(pm ? m_symbols.timePMString : m_symbols.timeAMString);
            return 4;
        }
        m_out.push_back(mask[i]);
        return 1;
    }

    void append(View<Char> text)
    {
        // number does not test the limit, so m_out may already be longer than m_max; the unsigned
        // difference would then wrap round to a huge count.
        if (m_out.size() < m_max)
            m_out.append(text.substr(0, m_max - m_out.size()));
    }

    // width is a minimum: longer numbers are written in full. The minus is not counted in it, so
    // -5 at width 4 gives "-0005".
    void number(std::int64_t value, int width)
    {
        char text[24];
        const auto end = std::to_chars(text, text + sizeof text, value < 0 ? -value : value).ptr;
        if (value < 0)
            m_out.push_back(Char('-'));
        for (auto pad = static_cast<int>(end - text); pad < width; ++pad)
            m_out.push_back(Char('0'));
        for (const char *p = text; p != end; ++p)
            m_out.push_back(static_cast<Char>(*p));
    }

    const DateTimeParts &m_moment;
    const DateTimeSymbols<Char> &m_symbols;
    std::size_t m_max;
    std::basic_string<Char> m_out;
};

} // namespace

template <class Char>
std::basic_string<Char> formatDateTime(std::basic_string_view<Char> mask, const DateTimeParts &moment,
                                       const DateTimeSymbols<Char> &symbols, std::size_t maxLength)
{
    Writer<Char> writer(moment, symbols, maxLength);
    writer.format(mask, 0);
    return writer.take();
}

// The template's body is in this file, so these instantiations are what the header's extern
// declarations link to; another character type needs its own line here.
template std::string formatDateTime(std::string_view, const DateTimeParts &, const DateTimeSymbols<char> &,
                                    std::size_t);
template std::u16string formatDateTime(std::u16string_view, const DateTimeParts &, const DateTimeSymbols<char16_t> &,
                                       std::size_t);

} // namespace core
