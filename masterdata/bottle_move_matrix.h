#pragma once

#include "shell/containers/double_array_2d.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace masterdata {

// One row of the bottle procedures: the partner (none for the rests), the
// item and its quantity.
struct TBottleMoveRow
{
    int cdClient = 0;
    QString Client;
    int cdMain = 0;
    QString Obozn;
    double HowMany = 0;
};

// The bottle movement table of the report "Движение бутылок (для
// отпускного)": a column per bottle item (by name, once), and the rows start
// rest, one a supplier, the incoming total, one a receiver, the outgoing
// total and the end rest, the start, total and end rows bold. A later
// movement row of the same partner and item replaces the earlier one.
class TBottleMoveMatrix
{
public:
    void Build(const std::vector<TBottleMoveRow> &Rests, const std::vector<TBottleMoveRow> &Incoming,
               const std::vector<TBottleMoveRow> &Outgoing);

    [[nodiscard]] int RowCount() const { return int(m_rows.size()); }
    [[nodiscard]] int ColumnCount() const { return int(m_columns.size()); }
    [[nodiscard]] const QStringList &Columns() const { return m_columns; }
    [[nodiscard]] QStringList RowCaptions() const;
    // Out-of-range rows and columns raise rtl::RangeError, as the array does.
    [[nodiscard]] QString RowCaption(int row) const;
    [[nodiscard]] bool RowBold(int row) const;
    [[nodiscard]] double Cell(int row, int column) const { return m_values.GetItem(row, column); }

    // The rows' indexes: start, the two totals and the end.
    [[nodiscard]] int StartRow() const { return 0; }
    [[nodiscard]] int IncomingTotalRow() const { return m_incomingTotal; }
    [[nodiscard]] int OutgoingTotalRow() const { return m_outgoingTotal; }
    [[nodiscard]] int EndRow() const { return RowCount() - 1; }

private:
    struct Row
    {
        QString Caption;
        bool Bold = false;
    };
    std::vector<Row> m_rows;
    QStringList m_columns;
    shell::TDoubleArray2d m_values;
    int m_incomingTotal = 0;
    int m_outgoingTotal = 0;
};

} // namespace masterdata
