#pragma once

#include "platform/report/component.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

namespace report {

class BandSource;
class Report;
class UserDataSet;

// A rows-by-columns table of floats whose every access is checked, as the
// report's cells are read by record numbers the report controls.
class TCrossArray2d
{
public:
    void Resize(int rows, int columns); // every element 0
    [[nodiscard]] int Rows() const { return m_rows; }
    [[nodiscard]] int Columns() const { return m_columns; }
    // Throws report::Error outside the bounds.
    [[nodiscard]] double At(int row, int column) const;
    void Set(int row, int column, double value);

private:
    [[nodiscard]] qsizetype index(int row, int column) const;
    int m_rows = 0;
    int m_columns = 0;
    std::vector<double> m_values;
};

// One row or column of the table: its header text and its key tuple.
struct TInfo
{
    QString Text;
    QVariantList Values;
};

// The key order of the builder: element by element, a null (or empty) value
// before every other and equal to another null, numbers by value, dates by
// time, other pairs by their texts. Never throws, whatever the kinds.
[[nodiscard]] int CompareCrossKeys(const QVariantList &a, const QVariantList &b);

// Items kept in ascending key order without duplicates. Found: the item's
// index and true; otherwise the index a new item goes to and false.
std::pair<int, bool> FindCrossItem(const std::vector<TInfo> &items, const QVariantList &key);

class TCrossPrintAdv;

// One column group: fed by its data set and split into a column per distinct
// column key, or (without a data set) one column computed from the other
// groups' row totals by the expressions CellField and CellField2.
class TCrossColumn
{
public:
    QString Name;
    QString DataSetName; // resolved in the builder's module when DataSet is not set
    BandSource *DataSet = nullptr;
    QString Header;
    QString HeaderField;
    QStringList ColFields;
    QStringList CellFields;

    [[nodiscard]] const QString &CellField() const { return m_cellField; }
    void SetCellField(const QString &text) { m_cellField = text.trimmed(); }
    [[nodiscard]] const QString &CellField2() const { return m_cellField2; }
    void SetCellField2(const QString &text) { m_cellField2 = text.trimmed(); }

    [[nodiscard]] QString GetLabel() const { return Name; }
    // The sum of the group's cells in that row; 0 for a group with no columns.
    [[nodiscard]] double SumValue(const TCrossArray2d &array, int row) const;
    // Copies the eight described properties (not the run-time state).
    void AssignTo(TCrossColumn &target) const;

    [[nodiscard]] bool HasDataSet() const { return DataSet != nullptr; }
    [[nodiscard]] int FirstIndex() const { return m_firstIndex; }
    [[nodiscard]] int LastIndex() const { return m_lastIndex; }
    [[nodiscard]] const std::vector<TInfo> &Items() const { return m_items; }

private:
    friend class TCrossPrintAdv;
    void FillColumns();
    void FillRows(TCrossPrintAdv &owner) const;
    void FillArray(TCrossPrintAdv &owner);

    QString m_cellField;
    QString m_cellField2;
    int m_firstIndex = 0;
    int m_lastIndex = -1;
    std::vector<TInfo> m_items;
};

// The groups of one builder, in order.
class TCrossColumns
{
public:
    TCrossColumn &Add();
    void Clear() { m_items.clear(); }
    [[nodiscard]] int Count() const { return int(m_items.size()); }
    [[nodiscard]] TCrossColumn &operator[](int index) { return m_items.at(std::size_t(index)); }
    [[nodiscard]] const TCrossColumn &operator[](int index) const { return m_items.at(std::size_t(index)); }
    // The first group of that name without regard to case; -1 when none.
    [[nodiscard]] int IndexOfName(const QString &name) const;

    [[nodiscard]] auto begin() { return m_items.begin(); }
    [[nodiscard]] auto end() { return m_items.end(); }
    [[nodiscard]] auto begin() const { return m_items.begin(); }
    [[nodiscard]] auto end() const { return m_items.end(); }

private:
    std::vector<TCrossColumn> m_items;
};

// A module's cross-table builder (<cross>): turns the records of its groups'
// data sets into a table (rows: the distinct RowFields keys of all groups;
// columns: each group's distinct ColFields keys) and prints it through its
// report, answering the report's value names while it is prepared:
//   ROWHEADER, COLHEADER            header texts of the current row, column
//   CELL, CELL2, CELL_HAS_DATA      the cell's two values, whether a record fed it
//   CELL_<f>, ROW_<f>, COL_<f>      a CellFields value of the cell, of the row's
//                                   first cell with data, of the column's first
//                                   row with data (null when there is none)
// The current row and column are the record numbers of the two counting data
// sets RowDataSet and ColDataSet, which the build sizes.
class TCrossPrintAdv final : public Component
{
public:
    // Prepares and shows the report; false when its preparation was cancelled.
    using Shower = std::function<bool(Report &)>;

    explicit TCrossPrintAdv(Module *module = nullptr);
    ~TCrossPrintAdv() override;

    TCrossColumns Columns;
    QStringList RowFields;
    [[nodiscard]] const QString &RowHeaderField() const { return m_rowHeaderField; }
    void SetRowHeaderField(const QString &text) { m_rowHeaderField = text.trimmed(); }
    // Set directly, or by name from the module (ReportName and the data-set
    // names) when the table is built.
    Report *TargetReport = nullptr;
    UserDataSet *RowDataSet = nullptr;
    UserDataSet *ColDataSet = nullptr;
    QString ReportName;
    QString RowDataSetName;
    QString ColDataSetName;

    // Reads the stored description (properties and column items, field lists
    // separated by ";"). Throws report::Error for an unknown property.
    void ReadDescription();
    // Binds the names of the description to the module's components; throws
    // report::Error naming what is missing.
    void ResolveNames();

    // The engine's preview window unless replaced (the report run directs it
    // to the program's own preview).
    void SetShower(Shower shower) { m_shower = std::move(shower); }

    // Builds the table, then prepares and shows the report with the builder
    // answering its names ahead of the report's own value handler, which is
    // back in place afterwards whatever happens. False when cancelled.
    bool ShowReport();
    // The table alone (steps before the report): rows, columns, cells,
    // computed groups and the counting data sets' sizes.
    void BuildTable();

    // The builder's value handler; names it does not answer go to the handler
    // the report had (passed), else false.
    bool GetValue(const QString &name, QVariant &value) const;

    [[nodiscard]] const std::vector<TInfo> &Rows() const { return m_rows; }
    [[nodiscard]] int ColumnCount() const { return m_columnCount; }
    [[nodiscard]] const TCrossArray2d &CellValues() const { return m_cellValues; }
    [[nodiscard]] const TCrossArray2d &Cell2Values() const { return m_cell2Values; }
    [[nodiscard]] bool HasData(int row, int column) const;
    // The CellFields values kept for the cell, in the group's (sorted) order.
    [[nodiscard]] const QVariantList &CellFieldValues(int row, int column) const;

private:
    friend class TCrossColumn;
    void CalcColumns();
    [[nodiscard]] int GroupOfColumn(int column) const;
    [[nodiscard]] qsizetype cellIndex(int row, int column) const;
    bool AnswerName(const QString &name, QVariant &value, int row, int column) const;

    QString m_rowHeaderField;
    std::vector<TInfo> m_rows;
    int m_columnCount = 0;
    TCrossArray2d m_cellValues;
    TCrossArray2d m_cell2Values;
    std::vector<QVariantList> m_cellFieldValues; // rows by table columns
    std::vector<char> m_hasData;                 // rows by table columns
    std::function<bool(const QString &, QVariant &)> m_reportHandler;
    Shower m_shower;
};

} // namespace report
