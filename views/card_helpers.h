#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class QObject;

namespace data {
class DataSet;
}

namespace controls {
class TKivDBGrid;
}

namespace views {

// What the document cards of the view layer and of the subsystems share.

// Selects the grid's model column of the field and gives the grid the
// focus (a description's index is no model column: the model shows the
// query's fields in their own order); the column stays when the grid shows
// no such field.
void FocusGridField(controls::TKivDBGrid &Grid, const QString &FieldName);

// "insert into MoveList" of the columns, each from its parameter.
[[nodiscard]] QString MoveListInsertSql(const QStringList &Columns);
// "update MoveList set" each column from its parameter, for the old key.
[[nodiscard]] QString MoveListUpdateSql(const QStringList &Columns);

// A window data set lent to one print: its name for the print form
// ("TradeCard.CardQ"), the rows, and whether the print walks them (the
// current row is put back and the controls repaint afterwards).
struct LentDataSet
{
    QString Name;
    data::DataSet *Rows = nullptr;
    bool Walked = false;
};
// Runs the report catalogue's print form named by Hint with the data sets
// lent for the run (published before, withdrawn after, also on failure).
// throws what the report throws
void PrintWithDataSets(QObject *Sender, const QString &Hint, const std::vector<LentDataSet> &Sets);

} // namespace views
