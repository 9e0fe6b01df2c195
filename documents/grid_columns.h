#pragma once

#include "controls/kiv_db_grid.h"

#include <initializer_list>
#include <span>
#include <vector>

namespace documents {

// One column of a card's or list's grid as the windows of this library
// describe it: the field, its title, display format, whether it is read only
// whether it is shown (and printed) and, for a text the grid's default
// width would cut, its width in pixels (0: the grid's default).
struct GridColumn
{
    const char *field;
    const char *caption;
    const char *format;
    bool readOnly;
    bool shown;
    int width = 0;
};

[[nodiscard]] std::vector<controls::TKivColumnDesc> gridColumns(std::span<const GridColumn> columns);
[[nodiscard]] std::vector<controls::TKivColumnDesc> gridColumns(std::initializer_list<GridColumn> columns);

} // namespace documents
