#include "accounting/cost_posting/cost_posting_file.h"

#include <QByteArrayView>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

// Cost-posting files come from another program: any bytes, under any mask
// taken from their first bytes, must give lines or refusals, never a fault.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    accounting::CostPostingFile file;
    if (!file.setBytes(bytes))
        return 0;
    file.setMask(QString::fromLatin1(bytes.first(std::min<qsizetype>(bytes.size(), 9))));
    for (const accounting::CostPostingLine &line : file.lines()) {
        if (line.number < 1 || line.text.trimmed().isEmpty())
            __builtin_trap();
        if (line.error.isEmpty() != line.summa.has_value())
            __builtin_trap();
        if (line.summa && !std::isfinite(*line.summa))
            __builtin_trap();
        if (line.debet.size() > 4 || line.debetAnalytical.size() > 5 || line.summaText.size() > 16)
            __builtin_trap();
    }
    return 0;
}
