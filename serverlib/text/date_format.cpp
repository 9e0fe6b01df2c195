#include "serverlib/text/date_format.h"

#include "serverlib/text/text_settings.h"

#include <cctype>
#include <cstdio>

namespace textudf {
namespace {

class Writer
{
public:
    Writer(const Moment &m, std::size_t maxLength)
        : m_moment(m)
        , m_max(maxLength)
    {}

    void format(std::string_view mask, int depth)
    {
        bool afterHour = false;
        std::size_t i = 0;
        while (i < mask.size() && m_out.size() < m_max) {
            const char c = mask[i];
            const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            std::size_t count = 1;
            while (i + count < mask.size()
                   && std::tolower(static_cast<unsigned char>(mask[i + count])) == static_cast<unsigned char>(lower)
                   && (lower == 'd' || lower == 'm' || lower == 'y' || lower == 'h' || lower == 'n' || lower == 's'
                       || lower == 'z' || lower == 't'))
                ++count;
            switch (lower) {
            case '"':
            case '\'': {
                const std::size_t end = mask.find(c, i + 1);
                const std::size_t stop = end == std::string_view::npos ? mask.size() : end;
                append(mask.substr(i + 1, stop - i - 1));
                i = end == std::string_view::npos ? mask.size() : end + 1;
                continue;
            }
            case 'y':
                if (count <= 2)
                    number(static_cast<int>(((m_moment.year % 100) + 100) % 100), 2);
                else
                    number(m_moment.year, 4);
                break;
            case 'm':
                if (afterHour && count <= 2)
                    number(m_moment.minute, static_cast<int>(count));
                else if (count <= 2)
                    number(m_moment.month, static_cast<int>(count));
                else if (count == 3)
                    append(TextSettings::shortMonthNames[m_moment.month - 1]);
                else
                    append(TextSettings::longMonthNames[m_moment.month - 1]);
                break;
            case 'd':
                if (count <= 2)
                    number(m_moment.day, static_cast<int>(count));
                else if (count == 3)
                    append(TextSettings::shortDayNames[m_moment.dayOfWeek - 1]);
                else if (count == 4)
                    append(TextSettings::longDayNames[m_moment.dayOfWeek - 1]);
                else if (depth < 2)
                    format(count == 5 ? TextSettings::shortDateFormat : TextSettings::longDateFormat, depth + 1);
                break;
            case 'h':
                number(twelveHour(mask.substr(i)) ? (m_moment.hour % 12 == 0 ? 12 : m_moment.hour % 12) : m_moment.hour,
                       count >= 2 ? 2 : 1);
                break;
            case 'n':
                number(m_moment.minute, count >= 2 ? 2 : 1);
                break;
            case 's':
                number(m_moment.second, count >= 2 ? 2 : 1);
                break;
            case 'z':
                number(m_moment.millisecond, count >= 3 ? 3 : 1);
                break;
            case 't':
                if (depth < 2)
                    format(count == 1 ? TextSettings::shortTimeFormat : TextSettings::longTimeFormat, depth + 1);
                break;
            case 'c':
                if (depth < 2) {
                    format(TextSettings::shortDateFormat, depth + 1);
                    if (m_moment.hour || m_moment.minute || m_moment.second || m_moment.millisecond) {
                        append(" ");
                        format(TextSettings::longTimeFormat, depth + 1);
                    }
                }
                break;
            case 'a':
                if (startsWith(mask.substr(i), "am/pm")) {
                    appendCased(m_moment.hour < 12 ? "am" : "pm", mask[i]);
                    count = 5;
                } else if (startsWith(mask.substr(i), "a/p")) {
                    appendCased(m_moment.hour < 12 ? "a" : "p", mask[i]);
                    count = 3;
                } else if (startsWith(mask.substr(i), "ampm")) {
                    count = 4; // the designators are cleared at load
                } else {
                    append(mask.substr(i, 1));
                }
                break;
            case '/':
                append(std::string_view(&TextSettings::dateSeparator, 1));
                break;
            case ':':
                append(std::string_view(&TextSettings::timeSeparator, 1));
                break;
            default:
                append(mask.substr(i, count));
                break;
            }
            afterHour = lower == 'h' || (afterHour && (lower == ' ' || lower == ':'));
            i += count;
        }
    }

    std::string take()
    {
        if (m_out.size() > m_max)
            m_out.resize(m_max);
        return std::move(m_out);
    }

private:
    static bool startsWith(std::string_view text, std::string_view prefix)
    {
        if (text.size() < prefix.size())
            return false;
        for (std::size_t i = 0; i < prefix.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
                return false;
        return true;
    }

    // An hour is written on the 12-hour clock when an AM/PM mark follows it.
    static bool twelveHour(std::string_view rest)
    {
        for (std::size_t i = 0; i < rest.size(); ++i)
            if (startsWith(rest.substr(i), "am/pm") || startsWith(rest.substr(i), "a/p"))
                return true;
        return false;
    }

    void appendCased(std::string_view text, char first)
    {
        for (char c : text)
            m_out.push_back(std::isupper(static_cast<unsigned char>(first)) ? static_cast<char>(std::toupper(c)) : c);
    }

    void append(std::string_view text)
    {
        if (m_out.size() < m_max)
            m_out.append(text.substr(0, m_max - m_out.size()));
    }

    void number(std::int64_t value, int width)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%0*lld", width, static_cast<long long>(value));
        append(text);
    }

    const Moment &m_moment;
    std::size_t m_max;
    std::string m_out;
};

} // namespace

std::string formatDateTime(std::string_view mask, const Moment &moment, std::size_t maxLength)
{
    Writer writer(moment, maxLength);
    writer.format(mask, 0);
    return writer.take();
}

std::string defaultDateTimeText(const Moment &moment)
{
    return formatDateTime("c", moment, 255);
}

} // namespace textudf
