#pragma once

#include <QAbstractTableModel>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

namespace data {

class DataSet;
class DataSource;
class Field;

// A Qt item model over a data set, for the grids (the original grid's view
// of its data source): one column per visible field, one row per buffered
// record, fetched further as the view scrolls (canFetchMore/fetchMore). The
// display role is the field's display text, the edit role its value;
// setData moves the data set to the row, puts it into edit state and assigns
// the field. Follows every change of the data set through the data source.
class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // Roles beyond Qt's.
    enum Role { FieldNameRole = Qt::UserRole + 1, IsNullRole };

    explicit DataSetModel(QObject *parent = nullptr);
    ~DataSetModel() override;

    [[nodiscard]] DataSource *dataSource() const;
    void setDataSource(DataSource *source);
    [[nodiscard]] DataSet *dataSet() const;

    // The field shown in a column, nullptr outside.
    [[nodiscard]] Field *fieldAt(int column) const;
    [[nodiscard]] int columnOf(const Field *field) const;
    // The data set's current record as a row of this model.
    [[nodiscard]] int currentRow() const;
    // Moves the data set to the row (scroll events and all). Never throws:
    // a failure goes to the error handler and returns false.
    bool moveToRow(int row);

    // Receives what a data-set operation started by the model threw (the
    // exception must not cross Qt's event loop). Default: a warning in the log.
    void setErrorHandler(std::function<void(const std::exception &)> handler);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

signals:
    void currentRowChanged(int row);

private:
    class Link;
    friend class Link;
    void rebuild();
    void followCursor();
    void recordChanged(Field *field);
    void report(const std::exception &error) const;

    std::unique_ptr<Link> m_link;
    std::vector<Field *> m_columns;
    int m_rows = 0;
    int m_current = -1;
    // What the rows were counted from: the data set's row order and whether
    // a row being inserted was among them.
    quint64 m_orderVersion = 0;
    bool m_insertRow = false;
    // Set while the model is destroyed: its views hear it go, so letting
    // go of the data set announces no reset to them.
    bool m_dying = false;
    std::function<void(const std::exception &)> m_errorHandler;
};

} // namespace data
