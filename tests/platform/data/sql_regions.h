// Lists of the quotes and comments of a text, found over the whole text or
// a line at a time, for tests of the lexing rule.
#pragma once

#include "platform/data/sql_lexing.h"

#include <QString>
#include <QStringList>

namespace lexingtest {

using data::SqlLex;

// The regions a scan of the whole text finds, as "kind:begin-end".
inline QStringList regionsOfText(const QString &text)
{
    QStringList found;
    for (qsizetype i = 0; i < text.size();) {
        const data::SqlRegion region = data::sqlRegionAt(text, i);
        if (region.kind == SqlLex::Code) {
            ++i;
            continue;
        }
        found << QStringLiteral("%1:%2-%3").arg(int(region.kind)).arg(region.begin).arg(region.end);
        i = region.end;
    }
    return found;
}

// The same, fed a line at a time, an open quote or block comment carried
// over the break the way a script reader does it.
inline QStringList regionsByLine(const QString &text)
{
    QStringList found;
    SqlLex open = SqlLex::Code;
    qsizetype openedAt = 0;
    qsizetype lineStart = 0;
    const auto note = [&](SqlLex kind, qsizetype begin, qsizetype end) {
        found << QStringLiteral("%1:%2-%3").arg(int(kind)).arg(begin).arg(end);
    };
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        qsizetype i = 0;
        if (open != SqlLex::Code) {
            const qsizetype close = data::sqlClosingFrom(line, 0, open);
            if (close < 0) {
                i = line.size();
            } else {
                note(open, openedAt, lineStart + close);
                open = SqlLex::Code;
                i = close;
            }
        }
        while (i < line.size()) {
            const data::SqlRegion region = data::sqlRegionAt(line, i);
            if (region.kind == SqlLex::Code) {
                ++i;
                continue;
            }
            if (region.closed || region.kind == SqlLex::LineComment)
                note(region.kind, lineStart + region.begin, lineStart + region.end);
            else
                open = region.kind, openedAt = lineStart + region.begin;
            i = region.end;
        }
        lineStart += line.size() + 1;
    }
    if (open != SqlLex::Code)
        note(open, openedAt, text.size());
    return found;
}

} // namespace lexingtest
