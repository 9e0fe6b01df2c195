#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// The process-wide number and date conventions of the original platform's
// run-time library. Patterns use that platform's syntax: "m" is the month
// ("mm" right after an hour means the minutes), "n" the minutes, "/" and ":"
// the separators below, quoted text is copied; number patterns use "0", "#",
// ".", "," and "E+". number_format.h and date_time_format.h write with them,
// number_parsing.h and date_parsing.h read with them.
namespace rtl {

struct FormatSettings
{
    QString shortDateFormat = QStringLiteral("dd.mm.yyyy");
    QString longDateFormat = QStringLiteral("d mmmm yyyy 'г.'");
    QString shortTimeFormat = QStringLiteral("h:nn");
    QString longTimeFormat = QStringLiteral("h:nn:ss");
    QChar dateSeparator = QLatin1Char('.');
    QChar timeSeparator = QLatin1Char(':');
    QChar decimalSeparator = QLatin1Char(',');
    QChar thousandSeparator = QChar(0x00A0);
    QString timeAMString;
    QString timePMString;
    QStringList shortMonthNames; // 12 names, January first
    QStringList longMonthNames;
    QStringList shortDayNames; // 7 names, Sunday first
    QStringList longDayNames;
    // A two-digit year falls within the hundred years that start this many
    // years before the current one: with 50, in 2026 "76" is 1976, "75" 2075.
    // 0 takes the current century.
    int twoDigitYearCenturyWindow = 50;

    // The Russian defaults the clients start with.
    static FormatSettings russian();
};

// The one instance the program uses; read and changed on the user-interface
// thread only (the settings loaded from the database change it at start-up).
[[nodiscard]] FormatSettings &formatSettings();

} // namespace rtl
