#pragma once

#include <QString>

namespace controls {

class TKivDBGrid;
struct TKivColumnDesc;

// The grid's column of the field named FieldName (any letter case), visible
// or not; null when the grid has none. The pointer lives until the grid's
// columns are set again.
[[nodiscard]] const TKivColumnDesc *FindGridColumn(const TKivDBGrid &Grid, const QString &FieldName);

} // namespace controls
