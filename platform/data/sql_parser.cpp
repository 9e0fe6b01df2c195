/*
 * Rewrites named parameters as question marks in one pass from left to right. Each step either
 * copies a whole quote or comment, or handles the code at the current position. For "A = :id or B
 * = :ID" the text becomes "A = ? or B = ?", positions hold ID twice and names hold id once.
 */
#include "platform/data/sql_parser.h"

#include "platform/data/sql_lexing.h"

namespace data {
namespace {

bool isNameChar(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
           || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') || c == QLatin1Char('$')
           || (c.isLetter() && c.unicode() > 127);
}

} // namespace

ParsedSql parseSqlParameters(const QString &sql)
{
    ParsedSql result;
    result.sql.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        // Tested first, so a colon inside a quote is never seen; an unclosed one is copied to the
        // end of the text.
        if (const SqlRegion region = sqlRegionAt(sql, i); region.kind != SqlLex::Code) {
            result.sql += QStringView(sql).mid(i, region.end - i);
            i = region.end;
            continue;
        }
        const QChar c = sql.at(i);
        // Must come before the name test: ::NAME becomes the plain text :NAME.
        if (c == QLatin1Char(':') && i + 1 < n && sql.at(i + 1) == QLatin1Char(':')) {
            result.sql += QLatin1Char(':');
            i += 2;
        } else if (c == QLatin1Char(':') && i + 1 < n
                   && (isNameChar(sql.at(i + 1)) || sql.at(i + 1) == QLatin1Char('"'))) {
            QString name;
            if (sql.at(i + 1) == QLatin1Char('"')) {
                // Without a closing quote the name takes the rest of the text.
                const qsizetype end = sql.indexOf(QLatin1Char('"'), i + 2);
                const qsizetype stop = end < 0 ? n : end;
                name = sql.mid(i + 2, stop - i - 2);
                i = end < 0 ? n : end + 1;
            } else {
                qsizetype j = i + 1;
                while (j < n && isNameChar(sql.at(j)))
                    ++j;
                name = sql.mid(i + 1, j - i - 1);
                i = j;
            }
            result.sql += QLatin1Char('?');
            const QString upper = name.toUpper();
            result.positions << upper;
            bool known = false;
            // The first spelling stays in names; later ones differing only in case add just a
            // position.
            for (const QString &existing : std::as_const(result.names))
                known = known || existing.toUpper() == upper;
            if (!known)
                result.names << name;
        } else {
            result.sql += c;
            ++i;
        }
    }
    return result;
}

} // namespace data
