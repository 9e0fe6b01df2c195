/*
 * Shows the buffered records of a data set as a Qt table and keeps views in step with it. Data set
 * events arrive at the nested Link, which sends structural changes to rebuild(), scrolls to
 * followCursor() and field changes to recordChanged(). Columns and row count are cached and
 * altered only between Qt's begin and end calls, while cell values are read from the data set when
 * asked for. Failures in moving, reading, editing or fetching are caught and handed to report().
 */
#include "platform/data/data_set_model.h"

#include "core/soft_assert.h"
#include "platform/data/data_set.h"
#include "platform/data/data_source.h"
#include "platform/data/error.h"

#include <QtDebug>

#include <algorithm>

namespace data {

namespace {
constexpr int FetchStep = 256;
}

class DataSetModel::Link final : public DataLink
{
public:
    explicit Link(DataSetModel &model)
        : m_model(model)
    {}

protected:
    void activeChanged() override { m_model.rebuild(); }
    void dataSetChanged() override { m_model.rebuild(); }
    void layoutChanged() override { m_model.rebuild(); }
    // The inherited version would call dataSetChanged() and so repaint every row on a cursor step.
    // The distance is ignored because followCursor() rereads the position.
    void dataSetScrolled(int) override { m_model.followCursor(); }
    void recordChanged(Field *field) override { m_model.recordChanged(field); }

private:
    DataSetModel &m_model;
};

DataSetModel::DataSetModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_link(std::make_unique<Link>(*this))
{}

DataSetModel::~DataSetModel()
{
    // Set before unbinding: letting go of an active source calls activeChanged(), which leads into
    // rebuild().
    m_dying = true;
    m_link->setDataSource(nullptr);
}

DataSource *DataSetModel::dataSource() const
{
    return m_link->dataSource();
}

void DataSetModel::setDataSource(DataSource *source)
{
    m_link->setDataSource(source);
    // The link reports activeChanged() only when its active state flips. Swapping one active
    // source for another does not flip it, so the columns and rows are recounted here.
    rebuild();
}

DataSet *DataSetModel::dataSet() const
{
    return m_link->active() ? m_link->dataSet() : nullptr;
}

void DataSetModel::setErrorHandler(std::function<void(const std::exception &)> handler)
{
    m_errorHandler = std::move(handler);
}

void DataSetModel::report(const std::exception &error) const
{
    if (dynamic_cast<const Abort *>(&error))
        return; // the silent abort is no error
    if (m_errorHandler)
        m_errorHandler(error);
    else
        qWarning("data::DataSetModel: %s", error.what());
}

Field *DataSetModel::fieldAt(int column) const
{
    return column >= 0 && column < static_cast<int>(m_columns.size()) ? m_columns[static_cast<size_t>(column)]
                                                                      : nullptr;
}

int DataSetModel::columnOf(const Field *field) const
{
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i] == field)
            return static_cast<int>(i);
    return -1;
}

int DataSetModel::currentRow() const
{
    return m_current;
}

// Recounts columns and rows, then picks the mildest notice that fits: a repaint for the same
// shape, an insert for rows added at the end, a reset for the rest. With no active data set the
// locals stay empty, which clears the model.
void DataSetModel::rebuild()
{
    if (m_dying)
        return;
    std::vector<Field *> columns;
    int rows = 0;
    int current = -1;
    quint64 version = 0;
    bool insertRow = false;
    if (DataSet *ds = dataSet()) {
        for (int i = 0; i < ds->FieldCount(); ++i)
            if (ds->Fields(i)->Visible())
                columns.push_back(ds->Fields(i));
        insertRow = ds->State() == DataSetState::Insert;
        rows = ds->fetchedCount() + (insertRow ? 1 : 0);
        current = insertRow ? ds->RecNo() - 1 : ds->currentRow();
        version = ds->rowOrderVersion();
    }
    // Rows fetched behind the shown ones (totals read, Last, RecordCount)
    // leave the shown rows where they are: they are added, not reset, so
    // the view keeps its columns, selection and open editor.
    const bool appended = columns == m_columns && rows > m_rows && version == m_orderVersion && !insertRow
                          && !m_insertRow && !columns.empty();
    if (columns == m_columns && rows == m_rows) {
        // the same shape (a post, a scroll by First or Locate): repaint, and
        // keep the view's selection and open editor
        if (rows > 0 && !columns.empty())
            emit dataChanged(index(0, 0), index(rows - 1, static_cast<int>(columns.size()) - 1));
    } else if (appended) {
        // Records already shown may have changed as well. With 256 rows shown and 300 buffered,
        // rows 0 to 255 are repainted and 256 to 299 inserted.
        if (m_rows > 0)
            emit dataChanged(index(0, 0), index(m_rows - 1, static_cast<int>(columns.size()) - 1));
        beginInsertRows(QModelIndex(), m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    } else {
        beginResetModel();
        m_columns = std::move(columns);
        m_rows = rows;
        endResetModel();
    }
    // Stored only now, since the test for appended rows needs the values of the previous count.
    m_orderVersion = version;
    m_insertRow = insertRow;
    // An empty table is announced even if the number is unchanged. m_current is set before the
    // signal, so a slot calling currentRow() reads the new value.
    if (current != m_current || rows == 0) {
        m_current = current;
        emit currentRowChanged(m_current);
    }
}

// Short path for scrolling: it adds newly fetched rows without looking at the columns. Fewer rows
// than shown cannot be expressed as an insert, so that case goes to rebuild(), which also updates
// the current row.
void DataSetModel::followCursor()
{
    DataSet *ds = dataSet();
    if (!ds)
        return;
    const int rows = ds->fetchedCount() + (ds->State() == DataSetState::Insert ? 1 : 0);
    if (rows > m_rows) {
        beginInsertRows(QModelIndex(), m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    } else if (rows != m_rows) {
        rebuild();
        return;
    }
    const int current = ds->currentRow();
    if (current != m_current) {
        m_current = current;
        emit currentRowChanged(current);
    }
}

void DataSetModel::recordChanged(Field *field)
{
    if (m_current < 0)
        return;
    const int column = field ? columnOf(field) : -1;
    if (field && column < 0) {
        // a hidden field may feed calculated ones: repaint the row
        emit dataChanged(index(m_current, 0), index(m_current, columnCount() - 1));
        return;
    }
    // Here -1 stands for the whole record. In a table of six columns it repaints columns 0 to 5,
    // while a field in column 2 repaints that cell alone.
    emit dataChanged(index(m_current, column < 0 ? 0 : column),
                     index(m_current, column < 0 ? columnCount() - 1 : column));
}

bool DataSetModel::moveToRow(int row)
{
    DataSet *ds = dataSet();
    if (!ds || row < 0)
        return false;
    try {
        if (ds->State() == DataSetState::Insert && ds->isInsertRow(row))
            return true;
        ds->CheckBrowseMode();
        // Read after CheckBrowseMode(), so the distance counts from where that call left the
        // cursor: from row 4 to row 10 is MoveBy(6).
        const int current = ds->currentRow();
        if (row != current)
            ds->MoveBy(row - current);
        // Only arrival counts as success: if the cursor ends elsewhere, setData() gives up instead
        // of writing to another record.
        return ds->currentRow() == row;
    } catch (const std::exception &e) {
        report(e);
        return false;
    }
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    DataSet *ds = dataSet();
    Field *field = fieldAt(index.column());
    if (!ds || !field || index.row() < 0)
        return QVariant();
    // Views ask only for the rows the model has announced.
    SOFT_ASSERT(index.row() < m_rows, return QVariant());
    try {
        switch (role) {
        case Qt::DisplayRole:
            return field->displayTextOf(ds->valueAt(index.row(), *field));
        case Qt::EditRole:
            return ds->valueAt(index.row(), *field);
        case FieldNameRole:
            return field->FieldName();
        case IsNullRole: {
            const QVariant v = ds->valueAt(index.row(), *field);
            return !v.isValid() || v.isNull();
        }
        case Qt::TextAlignmentRole:
            if (isNumericType(field->DataType()))
                return QVariant(Qt::AlignRight | Qt::AlignVCenter);
            return QVariant();
        default:
            return QVariant();
        }
    } catch (const std::exception &e) {
        report(e);
        return QVariant();
    }
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    DataSet *ds = dataSet();
    Field *field = fieldAt(index.column());
    // moveToRow() stands last because it moves the cursor: a wrong role or column is refused
    // before that happens.
    if (role != Qt::EditRole || !ds || !field || !moveToRow(index.row()))
        return false;
    try {
        if (!ds->isEditing())
            ds->Edit();
        field->setValue(value);
        return true;
    } catch (const std::exception &e) {
        report(e);
        return false;
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    const Field *field = fieldAt(section);
    return field ? QVariant(field->DisplayLabel()) : QVariant();
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    const DataSet *ds = dataSet();
    const Field *field = fieldAt(index.column());
    if (ds && field && ds->CanModify() && !field->ReadOnly() && field->kind() == FieldKind::Data)
        f |= Qt::ItemIsEditable;
    return f;
}

// Rows the data set buffered without telling (fetched by code while the
// controls were not told) count as more to fetch, so the view still shows them.
bool DataSetModel::canFetchMore(const QModelIndex &parent) const
{
    const DataSet *ds = dataSet();
    if (parent.isValid() || !ds)
        return false;
    // Counts the insert row as rebuild() does: 10 fetched records and one insert match 11 shown
    // rows, so no buffered row is left to announce.
    const int buffered = ds->fetchedCount() + (ds->State() == DataSetState::Insert ? 1 : 0);
    return !ds->allFetched() || buffered > m_rows;
}

void DataSetModel::fetchMore(const QModelIndex &parent)
{
    DataSet *ds = dataSet();
    if (parent.isValid() || !ds)
        return;
    try {
        const int extra = ds->State() == DataSetState::Insert ? 1 : 0;
        // The insert row is no fetched record, so it is taken off first: 257 shown rows with an
        // insert ask for 512.
        ds->fetchUpTo(m_rows - extra + FetchStep);
        // At most one step is announced per call: with 256 rows shown and 1000 buffered, the table
        // grows to 512.
        const int rows = std::min(ds->fetchedCount() + extra, m_rows + FetchStep);
        if (rows > m_rows) {
            beginInsertRows(QModelIndex(), m_rows, rows - 1);
            m_rows = rows;
            endInsertRows();
        }
    } catch (const std::exception &e) {
        report(e);
    }
}

} // namespace data
