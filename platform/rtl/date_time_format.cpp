/*
 * Turns a day count into text: the value is split into calendar and clock parts, and these go to
 * the core formatter together with UTF-16 views of the names, patterns and separators. The
 * formatDateTime that takes settings does the work; the other functions supply the process-wide
 * settings, a fixed pattern or both. The text handed to the core is viewed, not copied, so the
 * pattern, the settings and the local name tables must stay alive and unchanged until the core
 * call returns.
 */
#include "platform/rtl/date_time_format.h"

#include "core/date_time_format.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/utf16_text_p.h"

#include <algorithm>
#include <array>

namespace rtl {

namespace {

using View = std::u16string_view;

// Views of one list of names, as many as the list holds up to N.
template <std::size_t N>
struct Names
{
    // Slots from count on stay empty views, and span() leaves them out.
    std::array<View, N> views;
    std::size_t count = 0;

    // The views point into the strings of the list, which must therefore outlive this object.
    // Names past N are dropped; a shorter list gives a shorter span.
    explicit Names(const QStringList &list)
    {
        count = std::min(N, static_cast<std::size_t>(list.size()));
        for (std::size_t i = 0; i < count; ++i)
            views[i] = utf16View(list[static_cast<qsizetype>(i)]);
    }
    std::span<const View> span() const { return {views.data(), count}; }
};

} // namespace

QString formatDateTime(QStringView pattern, double value, const FormatSettings &settings)
{
    const QDate date = dateOf(value);
    const QTime time = timeOf(value);
    if (!date.isValid())
        return {};
    core::DateTimeParts moment;
    moment.year = date.year();
    moment.month = date.month();
    moment.day = date.day();
    moment.hour = time.hour();
    moment.minute = time.minute();
    moment.second = time.second();
    moment.millisecond = time.msec();
    // Sunday is 7 in Qt and gives 7 % 7 + 1 = 1, Monday gives 2 and Saturday 7, the order of the
    // day-name lists.
    moment.dayOfWeek = date.dayOfWeek() % 7 + 1; // Qt counts from Monday, the masks from Sunday

    // Named locals rather than temporaries, because symbols keeps spans into their arrays.
    const Names<12> shortMonths(settings.shortMonthNames);
    const Names<12> longMonths(settings.longMonthNames);
    const Names<7> shortDays(settings.shortDayNames);
    const Names<7> longDays(settings.longDayNames);
    core::DateTimeSymbols<char16_t> symbols;
    symbols.shortDateFormat = utf16View(settings.shortDateFormat);
    symbols.longDateFormat = utf16View(settings.longDateFormat);
    symbols.shortTimeFormat = utf16View(settings.shortTimeFormat);
    symbols.longTimeFormat = utf16View(settings.longTimeFormat);
    symbols.dateSeparator = settings.dateSeparator.unicode();
    symbols.timeSeparator = settings.timeSeparator.unicode();
    symbols.timeAMString = utf16View(settings.timeAMString);
    symbols.timePMString = utf16View(settings.timePMString);
    symbols.shortMonthNames = shortMonths.span();
    symbols.longMonthNames = longMonths.span();
    symbols.shortDayNames = shortDays.span();
    symbols.longDayNames = longDays.span();
    return toQString(core::formatDateTime(pattern.isEmpty() ? View(u"c") : utf16View(pattern), moment, symbols));
}

QString formatDateTime(QStringView pattern, double value)
{
    return formatDateTime(pattern, value, formatSettings());
}

QString dateToStr(double value)
{
    // An empty shortDateFormat would arrive as an empty pattern and so be taken as "c".
    return formatDateTime(formatSettings().shortDateFormat, value);
}

QString timeToStr(double value)
{
    return formatDateTime(formatSettings().longTimeFormat, value);
}

QString dateTimeToStr(double value)
{
    return formatDateTime(u"c", value);
}

} // namespace rtl
