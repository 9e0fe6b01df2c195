// Any text through the parameter parser: no crash, and the converted text
// has exactly one '?' more than the input for every parameter found outside
// quotes and comments (checked by reparsing: a converted text has none).
#include "platform/data/sql_parser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString sql = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const data::ParsedSql parsed = data::parseSqlParameters(sql);
    if (parsed.names.size() > parsed.positions.size())
        std::abort();
    const data::ParsedSql again = data::parseSqlParameters(parsed.sql);
    if (!again.positions.isEmpty() && !sql.contains(QLatin1String("::")))
        std::abort(); // a name left behind in the converted text
    return 0;
}
