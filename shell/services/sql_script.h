#pragma once

#include "platform/data/param.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace data {
class Connection;
class Query;
} // namespace data

namespace shell {

// One statement of a script and the line (counted from 0) it ends on.
struct ScriptStatement
{
    QString text;
    int lastLine = 0;
};

// Splits a script into statements: at semicolons (when semicolonTerm) and
// at lines holding only the terminator, never inside a quoted literal or a
// comment. Statements holding nothing but blanks and comments are dropped.
[[nodiscard]] std::vector<ScriptStatement> splitScript(const QStringList &lines, bool semicolonTerm, QChar term);
// The distinct parameter names of a script text, in order of appearance.
[[nodiscard]] QStringList scriptParamNames(const QString &text);

// Several statements in one text, with named parameters, optionally in one
// transaction of its own.
class TSQLScript : public QObject
{
    Q_OBJECT

public:
    explicit TSQLScript(QObject *parent = nullptr);
    ~TSQLScript() override;

    [[nodiscard]] const QStringList &SQL() const { return m_sql; }
    void setSQL(const QStringList &lines);
    void setSQL(const QString &text) { setSQL(text.split(QLatin1Char('\n'))); }
    [[nodiscard]] data::Params &Params() { return m_params; }
    data::Param &ParamByName(const QString &name) { return m_params.ParamByName(name); }
    void ParseParams();

    [[nodiscard]] QString DatabaseName() const { return m_databaseName; }
    void setDatabaseName(const QString &name) { m_databaseName = name; }
    void setConnection(data::Connection *connection) { m_connection = connection; }
    [[nodiscard]] data::Connection *connection() const;

    bool Transaction = false;
    bool SemicolonTerm = true;
    QChar Term = QLatin1Char('^');
    bool ParamCheck = true;
    std::function<void(TSQLScript &)> BeforeExec, AfterExec;

    void ExecScript();
    // Rows the last statement run affected.
    [[nodiscard]] int RowsAffected() const { return m_rowsAffected; }

private:
    void runStatements(data::Connection &connection);

    QStringList m_sql;
    data::Params m_params;
    QString m_databaseName;
    data::Connection *m_connection = nullptr;
    int m_rowsAffected = -1;
};

} // namespace shell
