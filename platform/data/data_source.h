#pragma once

#include "platform/data/data_set.h"

#include <QObject>
#include <QPointer>

#include <vector>

namespace data {

class DataSource;

// A listener of a data source (the original platform's data link): grids,
// data-aware edits and the detail side of master and detail. Its methods run
// synchronously inside the data set's operation, so an exception thrown here
// reaches the caller of that operation.
class DataLink
{
public:
    virtual ~DataLink();
    [[nodiscard]] DataSource *dataSource() const { return m_source; }
    void setDataSource(DataSource *source);
    [[nodiscard]] DataSet *dataSet() const;
    [[nodiscard]] bool active() const;
    [[nodiscard]] bool editing() const;

protected:
    virtual void activeChanged() {}
    virtual void dataSetChanged() {}
    virtual void dataSetScrolled(int /*distance*/) { dataSetChanged(); }
    virtual void recordChanged(Field * /*field: nullptr for the whole record*/) {}
    virtual void editingChanged() {}
    virtual void layoutChanged() { dataSetChanged(); }
    // Write the control's value into its field: the record is about to be posted.
    virtual void updateData() {}
    // After setDataSource() bound the link to another source (or to none).
    virtual void dataSourceChanged() {}

private:
    friend class DataSource;
    DataSource *m_source = nullptr;
    bool m_active = false;
    bool m_editing = false;
};

// Connects data-aware controls to a data set (the original platform's data
// source): active state, data set changed, scrolled, editing state, record
// changed with the field, and update record, both to DataLinks (synchronous)
// and as Qt signals (for widgets; their slots must not throw).
class DataSource : public QObject
{
    Q_OBJECT

public:
    explicit DataSource(QObject *parent = nullptr);
    DataSource(DataSet *dataSet, QObject *parent);
    ~DataSource() override;

    [[nodiscard]] DataSet *dataSet() const { return m_dataSet; }
    void setDataSet(DataSet *dataSet);
    [[nodiscard]] DataSetState State() const;
    // Disabled, the source passes nothing on and reads as inactive.
    [[nodiscard]] bool Enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    // A control may put the data set into edit state when the user types.
    [[nodiscard]] bool AutoEdit() const { return m_autoEdit; }
    void setAutoEdit(bool autoEdit) { m_autoEdit = autoEdit; }
    // Edit() of the data set when AutoEdit is on and it is in browse state.
    void Edit();

    // Called by the data set.
    void dataEvent(DataEvent event, Field *field, int info);

signals:
    void activeChanged(bool active);
    void dataSetChanged();
    void dataSetScrolled(int distance);
    void recordChanged(data::Field *field);
    void stateChanged(data::DataSetState state);
    void updateRecord();

private:
    friend class DataLink;
    void addLink(DataLink *link);
    void removeLink(DataLink *link);
    void refreshLinkStates();

    QPointer<DataSet> m_dataSet;
    std::vector<DataLink *> m_links;
    bool m_enabled = true;
    bool m_autoEdit = true;
    DataSetState m_lastState = DataSetState::Inactive;
};

} // namespace data
