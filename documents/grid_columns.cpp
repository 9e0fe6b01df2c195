/*
 * Turns short column tables into the grid's own column descriptions, keeping their order; the
 * initializer-list overload only wraps its list in a span for the other one.
 */
#include "documents/grid_columns.h"

namespace documents {

std::vector<controls::TKivColumnDesc> gridColumns(std::span<const GridColumn> columns)
{
    std::vector<controls::TKivColumnDesc> descs;
    for (const GridColumn &c : columns) {
        controls::TKivColumnDesc d;
        d.FieldName = QLatin1String(c.field);
        d.TitleCaption = QString::fromUtf8(c.caption);
        d.DisplayFormat = QLatin1String(c.format);
        d.ReadOnly = c.readOnly;
        d.Visible = c.shown;
        d.Printable = c.shown;
        // A width of 0 leaves the default that the description already carries.
        if (c.width > 0)
            d.Width = c.width;
        descs.push_back(d);
    }
    return descs;
}

std::vector<controls::TKivColumnDesc> gridColumns(std::initializer_list<GridColumn> columns)
{
    return gridColumns(std::span<const GridColumn>(columns.begin(), columns.size()));
}

} // namespace documents
