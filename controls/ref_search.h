#pragma once

class QString;

namespace data {
class DataSet;
}
namespace shell {
class TReopenQuery;
}

namespace controls {

// The one-field search the older grids and reference edits offer (the
// search dialog of the older base forms fills it): a caption, the field
// expression searched ("__" standing for "."), the query it narrows, and a
// modal run that answers whether the user chose a row.
class RefSearch
{
public:
    virtual ~RefSearch() = default;
    virtual void SetCaption(const QString &caption) = 0;
    virtual void SetFieldWhere(const QString &field) = 0;
    virtual void SetSrcQuery(shell::TReopenQuery *query) = 0;
    [[nodiscard]] virtual shell::TReopenQuery *SrcQuery() const = 0;
    virtual bool Execute() = 0;
};

// A list window a reference edit can read its choice from (the older list
// window): the data set of its rows.
class RefListWindow
{
public:
    virtual ~RefListWindow() = default;
    [[nodiscard]] virtual data::DataSet *refListDataSet() const = 0;
};

} // namespace controls
