#pragma once

#include "platform/data/data_set.h"
#include "platform/data/param.h"

#include <memory>

namespace data {

class Connection;
class DataSource;

// How result fields are named.
//   Engine    the names the engine gives (alias, else column); a repeated name
//             gets _1, _2 ...
//   Analyser  as the SELECT analyser names result columns: upper case, alias
//             or column name, an expression without alias COLUMN1, COLUMN2 ...,
//             repeats NAME_1, NAME_2 ... (what the grid query asks for)
enum class FieldNaming { Engine, Analyser };

// A result column as the engine describes it (before or after opening).
struct ResultColumn
{
    QString name;     // the field name under the query's naming
    QString alias;    // as the engine gives it
    QString field;    // the column of the relation, or the engine's name of an expression
    QString relation; // empty for an expression
    FieldType type = FieldType::Unknown;
    int size = 0;
    int scale = 0;
    bool nullable = true;
};

// SQL text with named parameters opened as a buffered, navigable data set or
// executed (the original platform's query component).
//
// Parameters are :NAME (see parseSqlParameters); setParamCheck(false) passes
// the text as it is (scripts, procedure bodies). A value never becomes SQL
// text. A parameter without a value fails the statement.
//
// Editing: with an update object (or OnUpdateRecord) the record is written
// through it; without one, setRequestLive(true) makes a select of one table
// writable: changed fields are written by primary key (all old values when
// the table has none), and a row someone else changed or deleted in between
// fails with a clear error. Writes run in the connection's explicit
// transaction when one is active, otherwise each in a short one of its own.
//
// Master and detail: with setDataSource(master), parameters named like the
// master's fields take their values, and the query reopens when the master
// moves to a record with other values.
class Query : public DataSet
{
    Q_OBJECT

public:
    explicit Query(Connection &connection, QObject *parent = nullptr);
    // The connection comes from setConnection() or setDatabaseName().
    explicit Query(QObject *parent = nullptr);
    ~Query() override;

    [[nodiscard]] Connection *connection() const override;
    void setConnection(Connection *connection);
    // The registered connection of that name serves the query (DURVABASE).
    [[nodiscard]] QString DatabaseName() const;
    void setDatabaseName(const QString &name);

    [[nodiscard]] QString SQL() const;
    // Closes and unprepares; parameters whose names remain keep their values.
    void setSQL(const QString &sql);
    [[nodiscard]] bool ParamCheck() const;
    void setParamCheck(bool check);

    [[nodiscard]] Params &params();
    [[nodiscard]] const Params &params() const;
    [[nodiscard]] int ParamCount() const;
    // throws data::Error "Параметр "NAME" не найден"
    Param &ParamByName(const QString &name);

    void Prepare();
    void UnPrepare();
    [[nodiscard]] bool Prepared() const;
    // The result's columns as the engine describes them; prepares when needed.
    [[nodiscard]] std::vector<ResultColumn> resultColumns();
    // True when the text is one statement the engine prepares as a plain
    // select (no EXECUTE BLOCK, no FOR UPDATE, nothing that writes by itself);
    // prepares when needed. For SQL that comes from files and users' texts.
    [[nodiscard]] bool IsPlainSelect();

    // Runs a statement that returns no rows (or an EXECUTE PROCEDURE).
    void ExecSQL();
    [[nodiscard]] int RowsAffected() const;

    [[nodiscard]] bool RequestLive() const;
    void setRequestLive(bool live);
    // Open and ExecSQL run in a writing transaction of the query's own,
    // committed before they return (all rows read), whether or not the
    // connection's explicit transaction is active. For what must be durable
    // before the caller uses it: a generator step the engine keeps only in
    // memory until the transaction that took it ends (a key drawn in an open
    // transaction comes again after a crash).
    [[nodiscard]] bool CommitsApart() const;
    void setCommitsApart(bool apart);
    [[nodiscard]] FieldNaming fieldNaming() const;
    void setFieldNaming(FieldNaming naming);
    // Names for the result's columns, used when there are as many as the
    // engine describes (the grid query gives its analyser's names, so filters
    // on computed columns find them); empty leaves naming to fieldNaming().
    // Closes the query when they change.
    [[nodiscard]] QStringList resultNames() const;
    void setResultNames(const QStringList &names);

    [[nodiscard]] DataSource *dataSource() const;
    void setDataSource(DataSource *master);

    [[nodiscard]] bool CanModify() const override;

protected:
    void openCursor() override;
    bool fetchRow(QByteArray &row) override;
    void closeCursor() override;
    void writeRecord(UpdateKind kind) override;

    // For a derived statement kind: the output values of the last ExecSQL of
    // an EXECUTE PROCEDURE, in output order.
    [[nodiscard]] const std::vector<QVariant> &lastOutputs() const;

private:
    class Private;
    std::unique_ptr<Private> d;
};

// The SELECT analyser's naming of result columns: upper case, empty names
// COLUMN1, COLUMN2 ... in order, then repeats NAME_1, NAME_2 ...
[[nodiscard]] QStringList analyserFieldNames(const QStringList &names);

} // namespace data
