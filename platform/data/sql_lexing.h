#pragma once

#include <QStringView>

namespace data {

// What a stretch of SQL text is to the server's lexer. The one rule for every
// scanner that must not look inside quotes and comments (parameters,
// statement terminators, clause keywords).
enum class SqlLex : unsigned char {
    Code,
    Literal,      // '...'; a doubled apostrophe stays inside
    QuotedName,   // "..." (a name in dialect 3, a text in dialect 1); a doubled quote stays inside
    LineComment,  // -- up to its line break, which is not part of it
    BlockComment, // /* ... */; comments do not nest
};

[[nodiscard]] constexpr bool isSqlComment(SqlLex kind)
{
    return kind == SqlLex::LineComment || kind == SqlLex::BlockComment;
}

[[nodiscard]] constexpr bool isSqlQuote(SqlLex kind)
{
    return kind == SqlLex::Literal || kind == SqlLex::QuotedName;
}

// The quote or comment whose opening mark starts at pos, and the mark's
// length; Code and 0 when none starts there.
struct SqlOpening
{
    SqlLex kind = SqlLex::Code;
    qsizetype length = 0;
};

[[nodiscard]] inline SqlOpening sqlOpeningAt(QStringView sql, qsizetype pos)
{
    const char16_t c = sql[pos].unicode();
    const char16_t next = pos + 1 < sql.size() ? sql[pos + 1].unicode() : u'\0';
    switch (c) {
    case u'\'':
        return {SqlLex::Literal, 1};
    case u'"':
        return {SqlLex::QuotedName, 1};
    case u'-':
        return next == u'-' ? SqlOpening{SqlLex::LineComment, 2} : SqlOpening{};
    case u'/':
        return next == u'*' ? SqlOpening{SqlLex::BlockComment, 2} : SqlOpening{};
    default:
        return {};
    }
}

// Where a quote or comment of the kind, whose inside goes on at "from",
// closes: behind its closing mark, for a line comment at its line break; -1
// when it is still open at the end of sql. Text scanned a line at a time
// carries an open quote or block comment over with it and goes on from 0.
[[nodiscard]] qsizetype sqlClosingFrom(QStringView sql, qsizetype from, SqlLex kind);

// One quote or comment: [begin, end). An unclosed one runs to the end of the
// text ("closed" false).
struct SqlRegion
{
    SqlLex kind = SqlLex::Code;
    qsizetype begin = 0;
    qsizetype end = 0;
    bool closed = false;
};

// The quote or comment opening at pos; Code with end == pos when none does.
[[nodiscard]] inline SqlRegion sqlRegionAt(QStringView sql, qsizetype pos)
{
    const SqlOpening opening = sqlOpeningAt(sql, pos);
    if (opening.kind == SqlLex::Code)
        return {SqlLex::Code, pos, pos, false};
    const qsizetype close = sqlClosingFrom(sql, pos + opening.length, opening.kind);
    return {opening.kind, pos, close < 0 ? sql.size() : close, close >= 0};
}

} // namespace data
