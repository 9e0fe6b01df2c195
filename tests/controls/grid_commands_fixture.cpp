/*
 * Builds the table, query and grid that the grid tests share. SetUp leaves the query closed and
 * the grid unattached, so a test can still change rows or columns; openGrid then opens the query,
 * attaches and shows the grid and loads every row.
 */
#include "grid_commands_fixture.h"

#include "platform/data/data_set_model.h"
#include "platform/data/field.h"

#include <QCoreApplication>

namespace gridtest {

controls::TKivColumnDesc column(const char *field, const char *title, bool visible)
{
    controls::TKivColumnDesc c;
    c.FieldName = QString::fromUtf8(field);
    c.TitleCaption = QString::fromUtf8(title);
    c.Visible = visible;
    c.Width = 100;
    return c;
}

void GridCommandsTest::SetUp()
{
    db = std::make_unique<data::Connection>(QStringLiteral("DURVABASE"));
    data::ConnectionParams p;
    p.database = databasePath();
    db->setParams(p);
    db->Open();
    exec(QStringLiteral("create table items (id integer not null primary key, name varchar(40), qty integer,"
                        " price double precision, made date, note varchar(40))"));
    exec(QStringLiteral("insert into items values (1, 'Болт', 5, 1234.5, '2024-03-05', 'обычный')"));
    // Rows 2 and 3 hold the awkward values: a double quote, a text that starts with an equals
    // sign, and nulls.
    exec(QStringLiteral("insert into items values (2, 'Труба 12\"', 15, 2.25, null, '=1+1')"));
    exec(QStringLiteral("insert into items values (3, 'Гайка', null, null, null, null)"));
    query = std::make_unique<controls::TKivQuery>(*db);
    query->SetSQL(QStringLiteral("select id, name, qty, price, made, note from items order by id"));
    query->setKeyField(QStringLiteral("ID"));
    query->setRequestLive(true);
    grid = std::make_unique<controls::TKivDBGrid>();
    grid->resize(700, 300);
    grid->SetColumns({column("ID", "Код"), column("NAME", "Наименование"), column("QTY", "Количество"),
                      column("PRICE", "Цена"), column("MADE", "Дата"), column("NOTE", "Примечание")});
}

void GridCommandsTest::TearDown()
{
    // Users go before what they use: the grid points to the query, and the query runs on the
    // connection.
    grid.reset();
    query.reset();
    db.reset();
}

void GridCommandsTest::exec(const QString &sql)
{
    db->ExecSQL(sql);
}

void GridCommandsTest::openGrid()
{
    query->Open();
    grid->setQuery(query.get());
    grid->show();
    QCoreApplication::processEvents();
    // A Qt model may hand out its rows in batches, so fetching repeats until nothing is left and
    // tests see all rows.
    while (grid->dataModel()->canFetchMore({}))
        grid->dataModel()->fetchMore({});
}

int GridCommandsTest::modelColumn(const char *field) const
{
    return grid->dataModel()->columnOf(query->FieldByName(QString::fromUtf8(field)));
}

} // namespace gridtest
