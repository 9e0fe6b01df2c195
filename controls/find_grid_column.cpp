/*
 * Turns a field name into a pointer into the grid's own column list, by way of the grid's index
 * lookup.
 */
#include "controls/find_grid_column.h"

#include "controls/kiv_db_grid.h"

namespace controls {

const TKivColumnDesc *FindGridColumn(const TKivDBGrid &Grid, const QString &FieldName)
{
    const int index = Grid.IndexOfField(FieldName, false);
    return index < 0 ? nullptr : &Grid.Columns()[static_cast<size_t>(index)];
}

} // namespace controls
