#include "views/card_helpers.h"

#include "controls/kiv_db_grid.h"
#include "platform/data/data_set.h"
#include "platform/data/data_set_model.h"
#include "platform/data/field.h"

namespace views {

void FocusGridField(controls::TKivDBGrid &Grid, const QString &FieldName)
{
    const data::DataSet *lines = Grid.dataSet();
    const data::Field *field = lines ? lines->FindField(FieldName) : nullptr;
    const int column = field && Grid.dataModel() ? Grid.dataModel()->columnOf(field) : -1;
    if (column >= 0)
        Grid.setSelectedColumn(column);
    Grid.setFocus();
}

QString MoveListInsertSql(const QStringList &Columns)
{
    QStringList values;
    for (const QString &c : Columns)
        values << QLatin1Char(':') + c;
    return QStringLiteral("insert into MoveList (") + Columns.join(QStringLiteral(", ")) + QStringLiteral(")\nvalues (")
           + values.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString MoveListUpdateSql(const QStringList &Columns)
{
    QStringList sets;
    for (const QString &c : Columns)
        sets << c + QStringLiteral(" = :") + c;
    return QStringLiteral("update MoveList set ") + sets.join(QStringLiteral(", "))
           + QStringLiteral("\nwhere CDMOVE = :OLD_CDMOVE");
}

} // namespace views
