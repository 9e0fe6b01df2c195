/*
 * Reads and writes the texts in which the working period is kept, and supplies its first and last
 * day as dates. The session dates go through parsePeriodText, so they accept the same spellings as
 * other period texts and fall back to today when nothing can be read.
 */
#include "masterdata/alcohol_common.h"

#include "platform/data/param.h"
#include "platform/rtl/date_time.h"
#include "shell/services/store_vars.h"

#include <QStringList>

namespace masterdata {

std::optional<QDateTime> parsePeriodText(const QString &text)
{
    const QString t = text.trimmed();
    // Each format must match the whole text, and the first match wins. The one-digit forms admit
    // "5.3.2024 9:05"; a text without a time gives midnight.
    static const QStringList formats = {QStringLiteral("dd.MM.yyyy HH:mm:ss.zzz"),
                                        QStringLiteral("dd.MM.yyyy HH:mm:ss"),
                                        QStringLiteral("dd.MM.yyyy HH:mm"),
                                        QStringLiteral("d.M.yyyy H:mm:ss"),
                                        QStringLiteral("d.M.yyyy H:mm"),
                                        QStringLiteral("dd.MM.yyyy"),
                                        QStringLiteral("d.M.yyyy"),
                                        QStringLiteral("dd.MM.yy")};
    for (const QString &f : formats) {
        QDateTime d = QDateTime::fromString(t, f);
        if (d.isValid()) {
            // Qt reads a two-digit year as 19xx. Years before 1950 are moved on a century, so
            // "05.03.24" becomes 2024 while "05.03.60" stays 1960.
            if (f == QStringLiteral("dd.MM.yy") && d.date().year() < 1950)
                d = d.addYears(100);
            return d;
        }
    }
    return std::nullopt;
}

QString periodEndText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.contains(QLatin1Char(':')))
        return t;
    return t + QStringLiteral(" 23:59:59");
}

QDateTime wholeDayEnd(QDate day)
{
    return QDateTime(day, QTime(23, 59, 59, 999));
}

namespace {

// Any time in the session's text is dropped.
QDate alcSessionDate(bool start)
{
    if (!shell::StoreVars)
        return QDate::currentDate();
    const std::optional<QDateTime> d =
        parsePeriodText(start ? shell::StoreVars->StartDate() : shell::StoreVars->StopDate());
    return d ? d->date() : QDate::currentDate();
}

} // namespace

QDate sessionStartDate()
{
    return alcSessionDate(true);
}

QDate sessionStopDate()
{
    return alcSessionDate(false);
}

QString dateText(QDate day)
{
    return day.toString(QStringLiteral("dd.MM.yyyy"));
}

// The last digit picks the word form, except that 11 to 14 take the last one: 1 and 21 give
// "расход", 2 and 22 "расхода", 0, 5, 11 and 12 "расходов".
QString lossesCreatedText(int count)
{
    const int last = count % 10;
    const int lastTwo = count % 100;
    if (last == 1 && lastTwo != 11)
        return QStringLiteral("Создан %1 расход на потери").arg(count);
    if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14))
        return QStringLiteral("Создано %1 расхода на потери").arg(count);
    return QStringLiteral("Создано %1 расходов на потери").arg(count);
}

void bindDateTime(data::Param &param, const QDateTime &value)
{
    param.setValue(rtl::toDateTime(value), data::FieldType::DateTime);
}

} // namespace masterdata
