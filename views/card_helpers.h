#pragma once

#include <QString>
#include <QStringList>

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

} // namespace views
