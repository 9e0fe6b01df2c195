// Any text through the lexing rule: every quote or comment found ends at its
// first closing mark (doubled quotes inside), and reading the text a line at a
// time, an open region carried over the break, finds the same regions.
#include "platform/data/sql_lexing.h"
#include "tests/platform/data/sql_regions.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

bool endsAtFirstClosing(QStringView text, const data::SqlRegion &r)
{
    const QStringView rest = text.mid(r.begin);
    switch (r.kind) {
    case data::SqlLex::Literal:
    case data::SqlLex::QuotedName: {
        const QChar quote = text[r.begin];
        if (r.closed && text[r.end - 1] != quote)
            return false;
        QString inside = text.mid(r.begin + 1, r.end - r.begin - (r.closed ? 2 : 1)).toString();
        return !inside.replace(QString(2, quote), QString()).contains(quote);
    }
    case data::SqlLex::LineComment:
        return r.closed
                   ? text[r.end] == QLatin1Char('\n') && !text.mid(r.begin, r.end - r.begin).contains(QLatin1Char('\n'))
                   : r.end == text.size() && !rest.contains(QLatin1Char('\n'));
    case data::SqlLex::BlockComment:
        return r.closed ? r.end - r.begin >= 4 && text.mid(r.end - 2, 2) == QLatin1StringView("*/")
                              && !text.mid(r.begin + 2, r.end - r.begin - 4).contains(QLatin1StringView("*/"))
                        : r.end == text.size() && !rest.mid(2).contains(QLatin1StringView("*/"));
    case data::SqlLex::Code:
        break;
    }
    return r.end == r.begin;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    for (qsizetype i = 0; i < text.size();) {
        const data::SqlRegion region = data::sqlRegionAt(text, i);
        if (region.begin != i || region.end > text.size() || !endsAtFirstClosing(text, region))
            std::abort();
        i = region.kind == data::SqlLex::Code ? i + 1 : region.end;
    }
    if (lexingtest::regionsByLine(text) != lexingtest::regionsOfText(text))
        std::abort();
    return 0;
}
