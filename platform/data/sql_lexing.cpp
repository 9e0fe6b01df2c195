/*
 * Finds the end of a quote or comment that is already open, so scanners can jump over it.
 */
#include "platform/data/sql_lexing.h"

#include <QString>

namespace data {

namespace {

// A doubled quote character is the character itself, so only a single one
// closes.
qsizetype quoteClosingFrom(QStringView sql, qsizetype from, char16_t quote)
{
    const qsizetype n = sql.size();
    // In it''s' the pair at 2 and 3 is skipped by going on from 4; the single quote at 5 closes,
    // giving 6.
    for (qsizetype i = sql.indexOf(QChar(quote), from); i >= 0; i = sql.indexOf(QChar(quote), i + 2)) {
        if (i + 1 >= n || sql[i + 1].unicode() != quote)
            return i + 1;
    }
    return -1;
}

} // namespace

qsizetype sqlClosingFrom(QStringView sql, qsizetype from, SqlLex kind)
{
    switch (kind) {
    case SqlLex::Literal:
        return quoteClosingFrom(sql, from, u'\'');
    case SqlLex::QuotedName:
        return quoteClosingFrom(sql, from, u'"');
    case SqlLex::LineComment:
        return sql.indexOf(QLatin1Char('\n'), from);
    case SqlLex::BlockComment: {
        const qsizetype at = sql.indexOf(QLatin1StringView("*/"), from);
        return at < 0 ? -1 : at + 2;
    }
    case SqlLex::Code:
        break;
    }
    return from;
}

} // namespace data
