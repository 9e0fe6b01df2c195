/*
 * Gives document cards three kinds of help: moving the grid focus to a field, building the
 * MoveList statements from a column list, and lending data sets to a print. The two statement
 * builders name each parameter after its column, so one column list can serve both. For a print,
 * the data sets are published, the report is invoked, and they are withdrawn when the function is
 * left.
 */
#include "views/card_helpers.h"

#include "controls/kiv_db_grid.h"
#include "platform/data/data_set.h"
#include "platform/data/data_set_model.h"
#include "platform/data/field.h"
#include "platform/report/window_data_sets.h"
#include "views/entry_points.h"

#include <QScopeGuard>
#include <QVariant>

namespace views {

void FocusGridField(controls::TKivDBGrid &Grid, const QString &FieldName)
{
    const data::DataSet *lines = Grid.dataSet();
    const data::Field *field = lines ? lines->FindField(FieldName) : nullptr;
    // -1 stands for no data set, no such field or no model alike; the grid gets the focus in each
    // case.
    const int column = field && Grid.dataModel() ? Grid.dataModel()->columnOf(field) : -1;
    if (column >= 0)
        Grid.setSelectedColumn(column);
    Grid.setFocus();
}

// Names go into the text unquoted, so they must be plain column names. {"CDMOVE", "KOL"} gives
// "(CDMOVE, KOL)" and "values (:CDMOVE, :KOL)".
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
    // The separate OLD_ parameter finds the row by its former key even when CDMOVE is itself among
    // the columns set.
    return QStringLiteral("update MoveList set ") + sets.join(QStringLiteral(", "))
           + QStringLiteral("\nwhere CDMOVE = :OLD_CDMOVE");
}
void PrintWithDataSets(QObject *Sender, const QString &Hint, const std::vector<LentDataSet> &Sets)
{
    report::WindowDataSets &published = report::WindowDataSets::instance();
    // Sized once and never grown, because the callbacks below keep pointers to its elements.
    std::vector<data::Bookmark> current(Sets.size(), 0);
    for (std::size_t i = 0; i < Sets.size(); ++i) {
        data::DataSet *rows = Sets[i].Rows;
        if (!Sets[i].Walked) {
            published.publish(Sets[i].Name, *rows);
            continue;
        }
        data::Bookmark *at = &current[i];
        published.publish(
            Sets[i].Name, *rows,
            [rows, at] {
                rows->DisableControls();
                *at = rows->Active() ? rows->GetBookmark() : 0;
            },
            [rows, at] {
                // The report may leave the rows closed or changed, so the bookmark is tested
                // before use. The controls are enabled in any case, to match the earlier
                // DisableControls.
                if (rows->Active() && rows->BookmarkValid(*at))
                    rows->GotoBookmark(*at);
                rows->EnableControls();
            });
    }
    // Declared after the bookmarks, so it runs before they are destroyed and the callbacks are
    // withdrawn while their pointers still hold.
    const auto withdraw = qScopeGuard([&] {
        for (const LentDataSet &set : Sets)
            published.withdraw(set.Name);
    });
    TEntryPoints::instance().Invoke(QStringLiteral("TMenuGenerator.PrintTemplate"),
                                    {QVariant::fromValue<QObject *>(Sender), Hint});
}

} // namespace views
