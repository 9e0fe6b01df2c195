#pragma once

#include "platform/data/data_source.h"

#include <QPointer>
#include <QTableWidget>

#include <memory>

class QMenu;

namespace controls {

class TKivQuery;
class TobAdditionalFields;

// A two-column table of a grid query's additional fields: names in the
// first column, values to edit in the second. Bound to a data source, it
// registers with that source's grid query and reloads whenever the data set
// opens or closes; an edit makes the query's additional fields modified, so
// that the window saves them with its rows. "Настройки" in its menu opens
// the editor of the field definitions.
class TobAddFieldList : public QTableWidget
{
    Q_OBJECT

public:
    explicit TobAddFieldList(QWidget *parent = nullptr);
    ~TobAddFieldList() override;

    [[nodiscard]] data::DataSource *DataSource() const { return m_source; }
    void SetDataSource(data::DataSource *source);
    [[nodiscard]] TKivQuery *query() const;
    // The query's destructor tells its lists while it is still a query: its
    // data set's own destructor notifies them again, when it no longer is one.
    void ForgetQuery(const TKivQuery *query);

    // throws what reading the definitions throws
    void Reload();
    // Whether this list made the last change (then it is not reloaded by it).
    [[nodiscard]] bool ListModified() const { return m_listModified; }
    void ClearListModified() { m_listModified = false; }
    // Writes the value of row (from 1) as an edit of its cell does.
    void setRowValue(int row, const QString &value);

    QMenu *InternalPopupMenu = nullptr;

signals:
    // The user changed a value: the window may show unsaved changes.
    void valuesChanged();

private:
    class Link;
    void cellEdited(int row, int column);
    [[nodiscard]] TobAdditionalFields *fields() const;

    QPointer<data::DataSource> m_source;
    QPointer<TKivQuery> m_query;
    std::unique_ptr<Link> m_link;
    bool m_listModified = false;
    bool m_loading = false;
};

} // namespace controls
