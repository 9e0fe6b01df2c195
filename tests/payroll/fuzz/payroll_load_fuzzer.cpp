#include "payroll/load_layouts.h"
#include "payroll/text_table_reader.h"

#include <QByteArrayView>

#include <cstddef>
#include <cstdint>

// The payroll loads read tables made by other programs: any bytes under any
// layout give checked rows or a refusal, never a fault. The first byte picks
// the layout, so one target covers them all.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    static const std::vector<payroll::TextTableLayout> layouts = payroll::AllLoadLayouts();
    const payroll::TextTableLayout &layout = layouts[data[0] % layouts.size()];
    const QByteArrayView bytes(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1));
    payroll::TextTableReader reader;
    if (reader.read(bytes, QStringLiteral("fuzz.txt"), layout)) {
        for (const payroll::TextTableRow &row : reader.rows()) {
            // Every column the layout names was checked: its typed reading holds.
            for (const payroll::TextTableColumn &column : layout.columns) {
                if (!column.tag.isEmpty() && row.text(0) != column.tag)
                    continue;
                if (column.index >= row.columns.size())
                    __builtin_trap();
                const QString text = row.text(column.index);
                if (text.isEmpty())
                    continue;
                if ((column.kind == payroll::TextColumnKind::Number && !payroll::TextTableReader::parseNumber(text))
                    || (column.kind == payroll::TextColumnKind::Integer
                        && !payroll::TextTableReader::parseInteger(text))
                    || (column.kind == payroll::TextColumnKind::Date && !payroll::TextTableReader::parseDate(text)))
                    __builtin_trap();
            }
            (void)payroll::SplitCostCode(row.text(8));
        }
    } else if (reader.errorString().isEmpty()) {
        __builtin_trap();
    }
    return 0;
}
