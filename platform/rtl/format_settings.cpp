/*
 * Builds the Russian defaults and holds the one settings object used where a caller passes none.
 */
#include "platform/rtl/format_settings.h"

namespace rtl {

FormatSettings FormatSettings::russian()
{
    // Patterns, separators and the two-digit-year window keep their member initialisers; only the
    // name lists, which start empty, are filled here.
    FormatSettings s;
    s.shortMonthNames = {QStringLiteral("янв"), QStringLiteral("фев"), QStringLiteral("мар"), QStringLiteral("апр"),
                         QStringLiteral("май"), QStringLiteral("июн"), QStringLiteral("июл"), QStringLiteral("авг"),
                         QStringLiteral("сен"), QStringLiteral("окт"), QStringLiteral("ноя"), QStringLiteral("дек")};
    s.longMonthNames = {QStringLiteral("Январь"),  QStringLiteral("Февраль"), QStringLiteral("Март"),
                        QStringLiteral("Апрель"),  QStringLiteral("Май"),     QStringLiteral("Июнь"),
                        QStringLiteral("Июль"),    QStringLiteral("Август"),  QStringLiteral("Сентябрь"),
                        QStringLiteral("Октябрь"), QStringLiteral("Ноябрь"),  QStringLiteral("Декабрь")};
    // Sunday must come first, because the date formatter numbers the days from Sunday as 1.
    s.shortDayNames = {QStringLiteral("Вс"), QStringLiteral("Пн"), QStringLiteral("Вт"), QStringLiteral("Ср"),
                       QStringLiteral("Чт"), QStringLiteral("Пт"), QStringLiteral("Сб")};
    s.longDayNames = {QStringLiteral("воскресенье"), QStringLiteral("понедельник"), QStringLiteral("вторник"),
                      QStringLiteral("среда"),       QStringLiteral("четверг"),     QStringLiteral("пятница"),
                      QStringLiteral("суббота")};
    return s;
}

FormatSettings &formatSettings()
{
    // Built on the first call. Callers get a reference, so a change made through it shows in later
    // formatting and parsing.
    static FormatSettings settings = FormatSettings::russian();
    return settings;
}

} // namespace rtl
