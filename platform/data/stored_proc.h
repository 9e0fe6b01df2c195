#pragma once

#include "platform/data/query.h"

#include <memory>

namespace data {

// A stored procedure by name (the original platform's stored-procedure
// component): its input and output parameters come from the database;
// ExecProc runs an executable procedure and puts its output row into the
// output parameters; Open reads a selectable procedure as a data set.
class StoredProc : public Query
{
    Q_OBJECT

public:
    explicit StoredProc(Connection &connection, QObject *parent = nullptr);
    explicit StoredProc(QObject *parent = nullptr);
    ~StoredProc() override;

    [[nodiscard]] QString StoredProcName() const;
    // A plain identifier (throws data::Error otherwise); the parameters are
    // read at once when connected, else by Prepare, ExecProc or Open.
    void setStoredProcName(const QString &name);
    // Reads the parameters (inputs first, then outputs) from the database.
    void Prepare();
    // throws data::Error
    void ExecProc();

protected:
    void openCursor() override;

private:
    void loadParams();
    void useStatement(bool selectable);

    class Private;
    std::unique_ptr<Private> d;
};

} // namespace data
