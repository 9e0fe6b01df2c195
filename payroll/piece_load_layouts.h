#pragma once

#include "payroll/text_table_reader.h"

#include <vector>

namespace payroll {

// The tables of the piece-work, premium and road-sheet loads.

// The order file: records "1)" order header, "2)" member, "3)" operation,
// each checked by its own columns.
[[nodiscard]] TextTableLayout BrigNarLayout();
// The piece-work accruals: number, name, code, amount, workshop, cost code,
// source document.
[[nodiscard]] TextTableLayout PayRollNaradLayout();
// The premium and other accruals; premium 32 keeps code and amount in
// columns 6 and 7, the others in 2 and 3.
[[nodiscard]] TextTableLayout PayRollMiscLayout(bool premium32);
// The road sheets: number, code, amount, cost code, name.
[[nodiscard]] TextTableLayout PayATZLayout();

[[nodiscard]] std::vector<TextTableLayout> PieceLoadLayouts();

} // namespace payroll
