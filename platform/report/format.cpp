#include "platform/report/format.h"

#include "platform/report/value.h"

#include <QLocale>

#include <cmath>

namespace report {

FormatSettings &formatSettings()
{
    static FormatSettings settings;
    return settings;
}

namespace {

// Splits a float pattern into its sections, honouring quoted literals.
QStringList splitSections(const QString &pattern)
{
    QStringList sections;
    QString current;
    QChar quote;
    for (const QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            current += c;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            current += c;
        } else if (c == QLatin1Char(';')) {
            sections << current;
            current.clear();
        } else {
            current += c;
        }
    }
    sections << current;
    return sections;
}

QString groupDigits(const QString &digits)
{
    QString out;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += formatSettings().thousandSeparator;
        out += digits[i];
    }
    return out;
}

QString applySection(const QString &section, double value)
{
    // Pass 1: describe the placeholders.
    int intZeros = 0, fracZeros = 0, fracHashes = 0;
    bool grouping = false, seenPoint = false, seenDigit = false;
    int firstPlaceholder = -1, lastPlaceholder = -1;
    QChar quote;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            continue;
        }
        const bool placeholder = c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('.')
            || (c == QLatin1Char(',') && seenDigit);
        if (!placeholder)
            continue;
        if (firstPlaceholder < 0)
            firstPlaceholder = i;
        lastPlaceholder = i;
        if (c == QLatin1Char('.')) {
            if (!seenPoint)
                seenPoint = true;
        } else if (c == QLatin1Char(',')) {
            if (!seenPoint)
                grouping = true;
        } else {
            seenDigit = true;
            if (seenPoint) {
                if (c == QLatin1Char('0'))
                    ++fracZeros;
                else
                    ++fracHashes;
            } else if (c == QLatin1Char('0')) {
                ++intZeros;
            }
        }
    }

    auto literal = [](const QString &text) {
        QString out;
        QChar q;
        for (const QChar c : text) {
            if (!q.isNull()) {
                if (c == q)
                    q = QChar();
                else
                    out += c;
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                q = c;
            } else {
                out += c;
            }
        }
        return out;
    };

    if (firstPlaceholder < 0)
        return literal(section);

    const int decimals = qMin(fracZeros + fracHashes, 18);
    QString number = QString::number(std::fabs(value), 'f', decimals);
    QString intPart = number, fracPart;
    const int point = int(number.indexOf(QLatin1Char('.')));
    if (point >= 0) {
        intPart = number.left(point);
        fracPart = number.mid(point + 1);
    }
    while (fracPart.size() > fracZeros && fracPart.endsWith(QLatin1Char('0')))
        fracPart.chop(1);
    if (intPart == QLatin1String("0") && intZeros == 0)
        intPart.clear();
    while (intPart.size() < intZeros)
        intPart.prepend(QLatin1Char('0'));
    if (grouping)
        intPart = groupDigits(intPart);
    QString body = intPart;
    if (!fracPart.isEmpty())
        body += formatSettings().decimalSeparator + fracPart;
    if (body.isEmpty())
        body = QStringLiteral("0");
    return literal(section.left(firstPlaceholder)) + body + literal(section.mid(lastPlaceholder + 1));
}

} // namespace

QString floatToText(double value)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? QStringLiteral("NAN") : (value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF"));
    QString text = QString::number(value, 'g', 15);
    if (text.contains(QLatin1Char('e'))) {
        text = text.toUpper();
    }
    text.replace(QLatin1Char('.'), formatSettings().decimalSeparator);
    return text;
}

QString formatFloat(const QString &pattern, double value)
{
    if (pattern.isEmpty() || !std::isfinite(value))
        return floatToText(value);
    const QStringList sections = splitSections(pattern);
    const QString section = sections.value(0);
    const bool negative = value < 0;
    auto hasNonZeroDigit = [](const QString &text) {
        for (const QChar c : text)
            if (c.isDigit() && c != QLatin1Char('0'))
                return true;
        return false;
    };
    // The zero section applies to a value that the first section shows as zero.
    if (sections.size() >= 3 && !hasNonZeroDigit(applySection(section, std::fabs(value))))
        return applySection(sections[2], 0.0);
    if (value == 0.0 && sections.size() >= 3)
        return applySection(sections[2], 0.0);
    if (negative && sections.size() >= 2 && !sections[1].isEmpty())
        return applySection(sections[1], value);
    QString out = applySection(section, value);
    if (negative) {
        // A negative value that rounds to zero shows no sign.
        if (hasNonZeroDigit(out))
            out.prepend(QLatin1Char('-'));
    }
    return out;
}

QString formatDateTime(const QString &pattern, const QDateTime &value)
{
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    const QDate date = value.date();
    const QTime time = value.time();
    QString out;
    const int n = int(pattern.size());
    bool lastWasHour = false;
    for (int i = 0; i < n;) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int end = int(pattern.indexOf(c, i + 1));
            out += pattern.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? n : end + 1;
            continue;
        }
        const QChar lc = c.toLower();
        int run = 1;
        while (i + run < n && pattern[i + run].toLower() == lc)
            ++run;
        if (lc == QLatin1Char('d')) {
            if (run == 1)
                out += QString::number(date.day());
            else if (run == 2)
                out += QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0'));
            else if (run == 3)
                out += russian.dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else
                out += russian.dayName(date.dayOfWeek(), QLocale::LongFormat);
            lastWasHour = false;
        } else if (lc == QLatin1Char('m')) {
            if (lastWasHour && run <= 2) {
                out += run == 1 ? QString::number(time.minute())
                                : QStringLiteral("%1").arg(time.minute(), 2, 10, QLatin1Char('0'));
            } else if (run == 1) {
                out += QString::number(date.month());
            } else if (run == 2) {
                out += QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0'));
            } else if (run == 3) {
                out += russian.standaloneMonthName(date.month(), QLocale::ShortFormat);
            } else {
                out += russian.monthName(date.month(), QLocale::LongFormat);
            }
            lastWasHour = false;
        } else if (lc == QLatin1Char('y')) {
            if (run <= 2)
                out += QStringLiteral("%1").arg(date.year() % 100, 2, 10, QLatin1Char('0'));
            else
                out += QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
        } else if (lc == QLatin1Char('h')) {
            out += run == 1 ? QString::number(time.hour()) : QStringLiteral("%1").arg(time.hour(), 2, 10, QLatin1Char('0'));
            lastWasHour = true;
            i += run;
            continue;
        } else if (lc == QLatin1Char('n')) {
            out += run == 1 ? QString::number(time.minute())
                            : QStringLiteral("%1").arg(time.minute(), 2, 10, QLatin1Char('0'));
        } else if (lc == QLatin1Char('s')) {
            out += run == 1 ? QString::number(time.second())
                            : QStringLiteral("%1").arg(time.second(), 2, 10, QLatin1Char('0'));
        } else if (lc == QLatin1Char('z')) {
            out += run >= 3 ? QStringLiteral("%1").arg(time.msec(), 3, 10, QLatin1Char('0')) : QString::number(time.msec());
        } else if (c == QLatin1Char('/')) {
            out += QString(run, formatSettings().dateSeparator);
        } else if (c == QLatin1Char(':')) {
            out += QString(run, formatSettings().timeSeparator);
        } else {
            out += pattern.mid(i, run);
        }
        if (lc != QLatin1Char(' ') && lc != QLatin1Char(':'))
            lastWasHour = lastWasHour && lc == QLatin1Char('h');
        i += run;
    }
    return out;
}

QString formatValue(const QVariant &value, const QString &pattern)
{
    if (pattern.isEmpty())
        return toText(value);
    if (isNumeric(value))
        return formatFloat(pattern, value.toDouble());
    if (value.typeId() == QMetaType::QDateTime)
        return formatDateTime(pattern, value.toDateTime());
    if (value.typeId() == QMetaType::QDate)
        return formatDateTime(pattern, QDateTime(value.toDate(), QTime(0, 0)));
    return toText(value);
}

} // namespace report
