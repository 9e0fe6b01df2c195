#pragma once

// One prepared statement on the client library: input and output messages,
// execution, a cursor, and rows fetched straight into the data set's row
// encoding. Private to platform/data.

#include "platform/data/connection_p.h"
#include "platform/data/field_type.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <vector>

namespace data {

struct ColumnDesc
{
    QString alias; // the result name as the engine gives it
    QString field; // the column of the relation, or the engine's name of an expression
    QString relation;
    unsigned sqlType = 0;
    int subType = 0;
    unsigned length = 0;
    int scale = 0;
    unsigned charSet = 0;
    bool nullable = true;
    FieldType type = FieldType::Unknown;
    int size = 0; // characters of a text column
    unsigned offset = 0;
    unsigned nullOffset = 0;
};

struct BoundValue
{
    QVariant value;
    FieldType type = FieldType::Unknown;
    QString name; // the parameter or field it is bound to, for error texts
};

class Statement
{
public:
    explicit Statement(Connection::Private &db);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // sql is in the engine's positional form. throws data::Error
    void prepare(const QString &sql, Firebird::ITransaction *transaction);
    void free() noexcept;
    // The connection closes: frees the handles while they still work.
    void connectionClosing() noexcept;
    [[nodiscard]] bool prepared() const { return m_statement != nullptr; }
    [[nodiscard]] bool hasCursor() const { return m_hasCursor; }
    [[nodiscard]] unsigned type() const { return m_type; }
    [[nodiscard]] const std::vector<ColumnDesc> &inputs() const { return m_inputs; }
    [[nodiscard]] const std::vector<ColumnDesc> &outputs() const { return m_outputs; }

    // Executes; for a statement with outputs and no cursor (EXECUTE
    // PROCEDURE), fills outputs with its one row.
    void execute(Firebird::ITransaction *transaction, const std::vector<BoundValue> &values,
                 std::vector<QVariant> *outputs);
    [[nodiscard]] qint64 rowsAffected();
    // The engine's plan of the prepared statement (empty when it has none).
    [[nodiscard]] QString plan();

    void openCursor(Firebird::ITransaction *transaction, const std::vector<BoundValue> &values);
    // Sets row to the next row in the row encoding; false at the end (the cursor closes).
    bool fetch(QByteArray &row);
    void closeCursor() noexcept;
    [[nodiscard]] bool cursorOpen() const { return m_cursor != nullptr; }

private:
    [[nodiscard]] Connection::Private &db() const; // throws when the connection closed
    void describe();
    void buildInput(Firebird::ThrowStatusWrapper &st, Firebird::ITransaction *transaction,
                    const std::vector<BoundValue> &values);
    QByteArray readBlob(Firebird::ThrowStatusWrapper &st, const ISC_QUAD &id);
    void writeBlob(Firebird::ThrowStatusWrapper &st, Firebird::ITransaction *transaction, const QByteArray &bytes,
                   ISC_QUAD &id);
    void appendColumn(Firebird::ThrowStatusWrapper &st, std::vector<char> &row, const ColumnDesc &column);
    [[nodiscard]] QVariant columnValue(Firebird::ThrowStatusWrapper &st, const ColumnDesc &column);

    Connection::Private *m_db; // nullptr once the connection closed
    Firebird::IStatus *m_fetchStatus = nullptr;
    std::vector<char> m_row; // reused row after row: fetching is the hot loop
    Firebird::IStatement *m_statement = nullptr;
    Firebird::IResultSet *m_cursor = nullptr;
    Firebird::ITransaction *m_cursorTransaction = nullptr;
    Firebird::IMessageMetadata *m_outMeta = nullptr;
    Firebird::IMessageMetadata *m_inMeta = nullptr;
    std::vector<unsigned char> m_outBuffer;
    std::vector<unsigned char> m_inBuffer;
    std::vector<ColumnDesc> m_inputs;
    std::vector<ColumnDesc> m_outputs;
    bool m_hasCursor = false;
    unsigned m_type = 0;
};

} // namespace data
