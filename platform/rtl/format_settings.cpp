#include "platform/rtl/format_settings.h"

#include "platform/rtl/date_time.h"
#include "platform/rtl/errors.h"

#include <QDate>
#include <QTime>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace rtl {

FormatSettings FormatSettings::russian()
{
    FormatSettings s;
    s.shortMonthNames = {QStringLiteral("янв"), QStringLiteral("фев"), QStringLiteral("мар"), QStringLiteral("апр"),
                         QStringLiteral("май"), QStringLiteral("июн"), QStringLiteral("июл"), QStringLiteral("авг"),
                         QStringLiteral("сен"), QStringLiteral("окт"), QStringLiteral("ноя"), QStringLiteral("дек")};
    s.longMonthNames = {QStringLiteral("Январь"),  QStringLiteral("Февраль"), QStringLiteral("Март"),
                        QStringLiteral("Апрель"),  QStringLiteral("Май"),     QStringLiteral("Июнь"),
                        QStringLiteral("Июль"),    QStringLiteral("Август"),  QStringLiteral("Сентябрь"),
                        QStringLiteral("Октябрь"), QStringLiteral("Ноябрь"),  QStringLiteral("Декабрь")};
    s.shortDayNames = {QStringLiteral("Вс"), QStringLiteral("Пн"), QStringLiteral("Вт"), QStringLiteral("Ср"),
                       QStringLiteral("Чт"), QStringLiteral("Пт"), QStringLiteral("Сб")};
    s.longDayNames = {QStringLiteral("воскресенье"), QStringLiteral("понедельник"), QStringLiteral("вторник"),
                      QStringLiteral("среда"),       QStringLiteral("четверг"),     QStringLiteral("пятница"),
                      QStringLiteral("суббота")};
    return s;
}

FormatSettings &formatSettings()
{
    static FormatSettings settings = FormatSettings::russian();
    return settings;
}

namespace {

// A value as decimal digits: 0.d1d2d3... x 10^exponent, no trailing zeros;
// no digits means zero.
struct Decimal
{
    bool negative = false;
    std::string digits;
    int exponent = 0;

    bool isZero() const { return digits.empty(); }
};

void stripTrailingZeros(Decimal &d)
{
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty())
        d.exponent = 0;
}

// The double's 15 significant digits, which is what the user typed or the
// database stored; binary noise beyond them must not steer the rounding.
Decimal toDecimal(double value)
{
    Decimal d;
    d.negative = std::signbit(value) && value != 0.0;
    if (value == 0.0)
        return d;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(value));
    const char *p = buffer;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            d.digits.push_back(*p);
    const int exp10 = *p == 'e' ? std::atoi(p + 1) : 0;
    d.exponent = exp10 + 1;
    stripTrailingZeros(d);
    return d;
}

// Rounds half away from zero to `decimals` digits after the point.
void roundTo(Decimal &d, int decimals)
{
    if (d.isZero())
        return;
    const long keep = static_cast<long>(d.exponent) + decimals;
    if (keep < 0) {
        d.digits.clear();
        d.exponent = 0;
        return;
    }
    if (keep >= static_cast<long>(d.digits.size()))
        return;
    const bool up = d.digits[static_cast<size_t>(keep)] >= '5';
    d.digits.resize(static_cast<size_t>(keep));
    if (up) {
        long i = keep - 1;
        for (; i >= 0; --i) {
            if (d.digits[static_cast<size_t>(i)] == '9') {
                d.digits[static_cast<size_t>(i)] = '0';
            } else {
                ++d.digits[static_cast<size_t>(i)];
                break;
            }
        }
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        }
    }
    stripTrailingZeros(d);
}

QString digitsOf(const Decimal &d, long from, long to)
{
    // Digits at positions [from, to) relative to the first digit; outside
    // the stored digits they are zeros.
    QString out;
    for (long i = from; i < to; ++i)
        out += (i >= 0 && i < static_cast<long>(d.digits.size())) ? QLatin1Char(d.digits[static_cast<size_t>(i)])
                                                                  : QLatin1Char('0');
    return out;
}

QString generalFormat(double value, const FormatSettings &s)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    const Decimal d = toDecimal(value);
    if (d.isZero())
        return QStringLiteral("0");
    QString out = d.negative ? QStringLiteral("-") : QString();
    const long n = static_cast<long>(d.digits.size());
    if (d.exponent > 15 || d.exponent < -3) {
        out += QLatin1Char(d.digits[0]);
        if (n > 1)
            out += s.decimalSeparator + digitsOf(d, 1, n);
        out += QLatin1Char('E') + QString::number(d.exponent - 1);
        return out;
    }
    if (d.exponent <= 0) {
        out +=
            QLatin1Char('0') + QString(s.decimalSeparator) + QString(-d.exponent, QLatin1Char('0')) + digitsOf(d, 0, n);
        return out;
    }
    out += digitsOf(d, 0, d.exponent);
    if (n > d.exponent)
        out += s.decimalSeparator + digitsOf(d, d.exponent, n);
    return out;
}

std::vector<QStringView> splitSections(QStringView pattern)
{
    std::vector<QStringView> sections;
    qsizetype start = 0;
    QChar quote;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char(';') && sections.size() < 2) {
            sections.push_back(pattern.mid(start, i - start));
            start = i + 1;
        }
    }
    sections.push_back(pattern.mid(start));
    return sections;
}

struct Layout
{
    int intPlaceholders = 0;
    int minInt = 0;
    int fracPlaceholders = 0;
    int minFrac = 0;
    bool thousands = false;
    bool scientific = false;
    int expDigits = 0;
};

bool isExponentAt(QStringView s, qsizetype i)
{
    return (s[i] == QLatin1Char('E') || s[i] == QLatin1Char('e')) && i + 1 < s.size()
           && (s[i + 1] == QLatin1Char('+') || s[i + 1] == QLatin1Char('-'));
}

Layout parseLayout(QStringView s)
{
    Layout l;
    bool afterPoint = false;
    int zeroStart = -1;
    QChar quote;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (afterPoint) {
                ++l.fracPlaceholders;
                if (c == QLatin1Char('0'))
                    l.minFrac = l.fracPlaceholders;
            } else {
                if (c == QLatin1Char('0') && zeroStart < 0)
                    zeroStart = l.intPlaceholders;
                ++l.intPlaceholders;
            }
        } else if (c == QLatin1Char('.')) {
            afterPoint = true;
        } else if (c == QLatin1Char(',')) {
            l.thousands = true;
        } else if (isExponentAt(s, i)) {
            l.scientific = true;
            for (i += 2; i < s.size() && s[i] == QLatin1Char('0'); ++i)
                ++l.expDigits;
            break;
        }
    }
    l.minInt = zeroStart < 0 ? 0 : l.intPlaceholders - zeroStart;
    l.expDigits = std::min(l.expDigits, 4);
    return l;
}

// Emits one section with the integer and fraction digits already decided.
QString applySection(QStringView s, const Layout &l, const QString &intDigits, const QString &fracDigits,
                     const QString &exponentText, const FormatSettings &settings)
{
    QString out;
    const qsizetype total = intDigits.size();
    qsizetype emitted = 0;
    int placeholder = 0;
    int fracIndex = 0;
    bool afterPoint = false;
    bool intDone = false;
    auto emitInt = [&](qsizetype upTo) {
        for (; emitted < upTo && emitted < total; ++emitted) {
            out += intDigits[emitted];
            const qsizetype remaining = total - 1 - emitted;
            if (l.thousands && remaining > 0 && remaining % 3 == 0)
                out += settings.thousandSeparator;
        }
    };
    auto finishInt = [&] {
        if (!intDone) {
            emitInt(total);
            intDone = true;
        }
    };
    QChar quote;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out += c;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (afterPoint) {
                if (fracIndex < fracDigits.size())
                    out += fracDigits[fracIndex];
                ++fracIndex;
            } else {
                emitInt(total - (l.intPlaceholders - 1 - placeholder));
                ++placeholder;
                if (placeholder == l.intPlaceholders)
                    finishInt();
            }
        } else if (c == QLatin1Char('.')) {
            if (!afterPoint) {
                finishInt();
                afterPoint = true;
                if (!fracDigits.isEmpty())
                    out += settings.decimalSeparator;
            }
        } else if (c == QLatin1Char(',')) {
            // a flag, not a character of the result
        } else if (l.scientific && isExponentAt(s, i)) {
            finishInt();
            out += exponentText;
            for (i += 2; i < s.size() && s[i] == QLatin1Char('0'); ++i) {
            }
            --i;
        } else {
            out += c;
        }
    }
    finishInt();
    return out;
}

QString fractionDigits(const Decimal &d, const Layout &l, long pointAt)
{
    QString frac = digitsOf(d, pointAt, pointAt + l.fracPlaceholders);
    while (frac.size() > l.minFrac && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    return frac;
}

struct Formatted
{
    QString text;
    bool zero = false;
};

Formatted formatSection(QStringView s, double value, bool withMinus, const FormatSettings &settings)
{
    const Layout l = parseLayout(s);
    Decimal d = toDecimal(value);
    if (!l.scientific) {
        if (d.exponent > 18)
            return {generalFormat(value, settings), false};
        roundTo(d, l.fracPlaceholders);
        QString intDigits = d.exponent > 0 ? digitsOf(d, 0, d.exponent) : QString();
        if (intDigits.size() < l.minInt)
            intDigits.prepend(QString(l.minInt - intDigits.size(), QLatin1Char('0')));
        const QString frac = fractionDigits(d, l, d.exponent);
        QString out = applySection(s, l, intDigits, frac, QString(), settings);
        if (withMinus && !d.isZero())
            out.prepend(QLatin1Char('-'));
        return {out, d.isZero()};
    }
    const int intCount = std::max(l.intPlaceholders, 1);
    int exponent = 0;
    if (!d.isZero()) {
        roundTo(d, intCount + l.fracPlaceholders - d.exponent);
        exponent = d.exponent - intCount;
    }
    QString intDigits = digitsOf(d, 0, intCount);
    if (d.isZero())
        intDigits = QString(std::max(l.minInt, 1), QLatin1Char('0'));
    const QString frac = fractionDigits(d, l, intCount);
    // The exponent's letter and sign form as the pattern writes them.
    QString expText;
    for (qsizetype i = 0; i + 1 < s.size(); ++i) {
        if (isExponentAt(s, i)) {
            expText += s[i];
            if (exponent < 0)
                expText += QLatin1Char('-');
            else if (s[i + 1] == QLatin1Char('+'))
                expText += QLatin1Char('+');
            break;
        }
    }
    QString expDigits = QString::number(std::abs(exponent));
    if (expDigits.size() < l.expDigits)
        expDigits.prepend(QString(l.expDigits - expDigits.size(), QLatin1Char('0')));
    QString out = applySection(s, l, intDigits, frac, expText + expDigits, settings);
    if (withMinus && !d.isZero())
        out.prepend(QLatin1Char('-'));
    return {out, d.isZero()};
}

} // namespace

QString floatToStr(double value, const FormatSettings &settings)
{
    return generalFormat(value, settings);
}

QString floatToStr(double value)
{
    return floatToStr(value, formatSettings());
}

QString formatFloat(QStringView pattern, double value, const FormatSettings &settings)
{
    if (pattern.isEmpty() || !std::isfinite(value))
        return generalFormat(value, settings);
    const std::vector<QStringView> sections = splitSections(pattern);
    size_t index = 0;
    if (value < 0 && sections.size() >= 2 && !sections[1].isEmpty())
        index = 1;
    Formatted f = formatSection(sections[index], index == 1 ? -value : value, value < 0 && index == 0, settings);
    if (f.zero && sections.size() >= 3 && !sections[2].isEmpty())
        f = formatSection(sections[2], 0.0, false, settings);
    return f.text;
}

QString formatFloat(QStringView pattern, double value)
{
    return formatFloat(pattern, value, formatSettings());
}

namespace {

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

int runOf(QStringView s, qsizetype i, QChar upper)
{
    int n = 0;
    while (i + n < s.size() && s[i + n].toUpper() == upper)
        ++n;
    return n;
}

bool startsWithCI(QStringView s, qsizetype i, QLatin1StringView word)
{
    return s.mid(i).startsWith(word, Qt::CaseInsensitive);
}

bool twelveHourAhead(QStringView s, qsizetype i)
{
    const QStringView rest = s.mid(i);
    return rest.contains(QLatin1StringView("am/pm"), Qt::CaseInsensitive)
           || rest.contains(QLatin1StringView("a/p"), Qt::CaseInsensitive)
           || rest.contains(QLatin1StringView("ampm"), Qt::CaseInsensitive);
}

void appendFormatted(QString &out, QStringView s, QDate date, QTime time, const FormatSettings &st, int depth);

QString nameAt(const QStringList &names, int index)
{
    return index >= 0 && index < names.size() ? names[index] : QString();
}

void appendFormatted(QString &out, QStringView s, QDate date, QTime time, const FormatSettings &st, int depth)
{
    if (depth > 2)
        return; // a short date format that names itself must not recurse forever
    QChar lastToken;
    for (qsizetype i = 0; i < s.size();) {
        const QChar c = s[i];
        QChar token = c.toUpper();
        const bool letter = token >= QLatin1Char('A') && token <= QLatin1Char('Z');
        if (letter) {
            if (token == QLatin1Char('M') && lastToken == QLatin1Char('H'))
                token = QLatin1Char('N');
            lastToken = token;
        }
        switch (token.unicode()) {
        case 'Y': {
            const int n = runOf(s, i, QLatin1Char('Y'));
            out +=
                n <= 2 ? twoDigits(date.year() % 100) : QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
            i += n;
            break;
        }
        case 'M': {
            const int n = runOf(s, i, QLatin1Char('M'));
            if (n <= 2)
                out += n == 1 ? QString::number(date.month()) : twoDigits(date.month());
            else
                out += nameAt(n == 3 ? st.shortMonthNames : st.longMonthNames, date.month() - 1);
            i += n;
            break;
        }
        case 'D': {
            const int n = runOf(s, i, QLatin1Char('D'));
            const int dow = date.dayOfWeek() % 7; // Sunday first
            if (n <= 2)
                out += n == 1 ? QString::number(date.day()) : twoDigits(date.day());
            else if (n == 3)
                out += nameAt(st.shortDayNames, dow);
            else if (n == 4)
                out += nameAt(st.longDayNames, dow);
            else
                appendFormatted(out, n == 5 ? st.shortDateFormat : st.longDateFormat, date, time, st, depth + 1);
            i += n;
            break;
        }
        case 'H': {
            const int n = runOf(s, i, QLatin1Char('H'));
            int hour = time.hour();
            if (twelveHourAhead(s, i)) {
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            out += n == 1 ? QString::number(hour) : twoDigits(hour);
            i += n;
            break;
        }
        case 'N': {
            const int n = runOf(s, i, c.toUpper());
            out += n == 1 ? QString::number(time.minute()) : twoDigits(time.minute());
            i += n;
            break;
        }
        case 'S': {
            const int n = runOf(s, i, QLatin1Char('S'));
            out += n == 1 ? QString::number(time.second()) : twoDigits(time.second());
            i += n;
            break;
        }
        case 'Z': {
            const int n = runOf(s, i, QLatin1Char('Z'));
            out +=
                n < 3 ? QString::number(time.msec()) : QStringLiteral("%1").arg(time.msec(), 3, 10, QLatin1Char('0'));
            i += n;
            break;
        }
        case 'T': {
            const int n = runOf(s, i, QLatin1Char('T'));
            appendFormatted(out, n == 1 ? st.shortTimeFormat : st.longTimeFormat, date, time, st, depth + 1);
            i += n;
            break;
        }
        case 'C': {
            appendFormatted(out, st.shortDateFormat, date, time, st, depth + 1);
            if (time.msecsSinceStartOfDay() != 0) {
                out += QLatin1Char(' ');
                appendFormatted(out, st.longTimeFormat, date, time, st, depth + 1);
            }
            ++i;
            break;
        }
        case 'A': {
            const bool pm = time.hour() >= 12;
            if (startsWithCI(s, i, QLatin1StringView("am/pm"))) {
                const QStringView word = s.mid(pm ? i + 3 : i, 2);
                out += word;
                i += 5;
            } else if (startsWithCI(s, i, QLatin1StringView("a/p"))) {
                out += pm ? s[i + 2] : s[i];
                i += 3;
            } else if (startsWithCI(s, i, QLatin1StringView("ampm"))) {
                out += pm ? st.timePMString : st.timeAMString;
                i += 4;
            } else {
                out += c;
                ++i;
            }
            break;
        }
        case '/':
            out += st.dateSeparator;
            ++i;
            break;
        case ':':
            out += st.timeSeparator;
            ++i;
            break;
        case '\'':
        case '"': {
            qsizetype j = i + 1;
            while (j < s.size() && s[j] != c)
                out += s[j++];
            i = j + 1;
            break;
        }
        default:
            out += c;
            ++i;
        }
    }
}

int currentYear()
{
    return QDate::currentDate().year();
}

} // namespace

QString formatDateTime(QStringView pattern, double value, const FormatSettings &settings)
{
    const QDate date = dateOf(value);
    const QTime time = timeOf(value);
    if (!date.isValid())
        return {};
    QString out;
    appendFormatted(out, pattern.isEmpty() ? QStringView(u"c") : pattern, date, time, settings, 0);
    return out;
}

QString formatDateTime(QStringView pattern, double value)
{
    return formatDateTime(pattern, value, formatSettings());
}

QString dateToStr(double value)
{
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

std::optional<double> tryStrToDate(QStringView text, const FormatSettings &settings)
{
    const QStringView t = text.trimmed();
    int numbers[3] = {0, 0, 0};
    int yearDigits[3] = {0, 0, 0};
    int count = 0;
    qsizetype i = 0;
    while (count < 3) {
        int value = 0;
        int digits = 0;
        while (i < t.size() && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9')) {
            if (digits >= 4)
                return std::nullopt;
            value = value * 10 + (t[i].unicode() - '0');
            ++digits;
            ++i;
        }
        if (digits == 0)
            return std::nullopt;
        numbers[count] = value;
        yearDigits[count] = digits;
        ++count;
        if (i == t.size())
            break;
        if (t[i] != settings.dateSeparator)
            return std::nullopt;
        ++i;
        if (i == t.size())
            break; // a trailing separator, as in "01.02."
    }
    if (i != t.size() || count < 2)
        return std::nullopt;

    // The order of day, month and year follows the short date format.
    enum Order { DMY, MDY, YMD } order = DMY;
    for (const QChar c : settings.shortDateFormat) {
        const QChar u = c.toUpper();
        if (u == QLatin1Char('D')) {
            order = DMY;
            break;
        }
        if (u == QLatin1Char('M')) {
            order = MDY;
            break;
        }
        if (u == QLatin1Char('Y')) {
            order = YMD;
            break;
        }
    }
    int day = 0, month = 0, year = 0, digitsOfYear = 4;
    if (count == 2) {
        year = currentYear();
        if (order == MDY || order == YMD) {
            month = numbers[0];
            day = numbers[1];
        } else {
            day = numbers[0];
            month = numbers[1];
        }
    } else {
        switch (order) {
        case DMY:
            day = numbers[0], month = numbers[1], year = numbers[2], digitsOfYear = yearDigits[2];
            break;
        case MDY:
            month = numbers[0], day = numbers[1], year = numbers[2], digitsOfYear = yearDigits[2];
            break;
        case YMD:
            year = numbers[0], month = numbers[1], day = numbers[2], digitsOfYear = yearDigits[0];
            break;
        }
        if (year <= 99 && digitsOfYear <= 2) {
            const int window = settings.twoDigitYearCenturyWindow;
            const int start = currentYear() - std::max(window, 0);
            year += start / 100 * 100;
            if (window > 0 && year < start)
                year += 100;
        }
    }
    const QDate date(year, month, day);
    if (!date.isValid() || year < 1)
        return std::nullopt;
    return toDate(date);
}

std::optional<double> tryStrToDate(QStringView text)
{
    return tryStrToDate(text, formatSettings());
}

namespace {

template <class T>
T valueOrThrow(const std::optional<T> &value, const char *message, QStringView text)
{
    if (!value)
        throw ConvertError(QString::fromUtf8(message).arg(text));
    return *value;
}

} // namespace

double strToDate(QStringView text)
{
    return valueOrThrow(tryStrToDate(text), "'%1' - неверная дата", text);
}

std::optional<double> tryStrToFloat(QStringView text, const FormatSettings &settings)
{
    const QStringView t = text.trimmed();
    std::string c;
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        c += static_cast<char>(t[i++].unicode());
    int digits = 0;
    auto takeDigits = [&] {
        int n = 0;
        while (i < t.size() && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9')) {
            c += static_cast<char>(t[i++].unicode());
            ++n;
        }
        return n;
    };
    digits += takeDigits();
    if (i < t.size() && t[i] == settings.decimalSeparator) {
        c += '.';
        ++i;
        digits += takeDigits();
    }
    if (digits == 0)
        return std::nullopt;
    if (i < t.size() && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        c += 'e';
        ++i;
        if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
            c += static_cast<char>(t[i++].unicode());
        if (takeDigits() == 0)
            return std::nullopt;
    }
    if (i != t.size())
        return std::nullopt;
    const double value = std::strtod(c.c_str(), nullptr);
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<double> tryStrToFloat(QStringView text)
{
    return tryStrToFloat(text, formatSettings());
}

double strToFloat(QStringView text)
{
    return valueOrThrow(tryStrToFloat(text), "'%1' - неверное число", text);
}

std::optional<int> tryStrToInt(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        negative = text[i++] == QLatin1Char('-');
    int base = 10;
    if (i < text.size() && text[i] == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == QLatin1Char('0')
               && (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    if (i == text.size())
        return std::nullopt;
    unsigned long long value = 0;
    for (; i < text.size(); ++i) {
        const int digit = QChar(text[i]).isDigit() && text[i].unicode() < 128 ? text[i].unicode() - '0'
                          : base == 16 && text[i].toUpper() >= QLatin1Char('A') && text[i].toUpper() <= QLatin1Char('F')
                              ? text[i].toUpper().unicode() - 'A' + 10
                              : -1;
        if (digit < 0)
            return std::nullopt;
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
        if (value > 0xFFFFFFFFull)
            return std::nullopt;
    }
    if (base == 16) {
        // Eight hexadecimal digits fill all 32 bits: $FFFFFFFF is -1.
        const auto bits = static_cast<unsigned>(value);
        return static_cast<int>(negative ? 0u - bits : bits);
    }
    if (negative ? value > 2147483648ull : value > 2147483647ull)
        return std::nullopt;
    return negative ? static_cast<int>(-static_cast<long long>(value)) : static_cast<int>(value);
}

int strToInt(QStringView text)
{
    return valueOrThrow(tryStrToInt(text), "'%1' - неверное целое число", text);
}

} // namespace rtl
