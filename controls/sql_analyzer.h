#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

namespace data {
class Connection;
}

namespace controls {

// A star expansion that names no table or a table without columns.
class AnalyzerError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Takes one SELECT apart without a parser and puts it back with an added
// condition and a replaced ORDER BY; answers the select-list expression of a
// result column. Everything is located on cleaned copies of the same length,
// so the statement's own text between the cut points is never changed.
class TSQLAnalyzer
{
public:
    // The column names of a table, else the output parameters of a
    // selectable procedure, in order; empty when it has neither.
    using ColumnSource = std::function<QStringList(const QString &databaseName, const QString &table)>;

    TSQLAnalyzer();

    [[nodiscard]] QString DatabaseName() const { return m_databaseName; }
    void SetDatabaseName(const QString &name);
    [[nodiscard]] QString SQL() const { return m_sql; }
    void SetSQL(const QString &sql);
    [[nodiscard]] QString AddWhere() const { return m_addWhere; }
    void SetAddWhere(const QString &condition) { m_addWhere = condition; }
    [[nodiscard]] QString OrderBy() const { return m_orderBy; }
    void SetOrderBy(const QString &orderBy) { m_orderBy = orderBy; }
    [[nodiscard]] bool NeedsAnalysis() const { return m_needsAnalysis; }

    // The statement with the condition and ordering; analyses when needed.
    // throws AnalyzerError, or the metadata query's data::Error
    [[nodiscard]] QString GetResultSQL();
    // The expression of a result column (case-insensitive), empty when none.
    [[nodiscard]] QString FieldExpression(const QString &name);

    // Results of the last analysis.
    [[nodiscard]] const QStringList &Expressions() const { return m_expressions; }
    [[nodiscard]] const QStringList &Names() const { return m_names; }
    [[nodiscard]] const QStringList &Tables() const { return m_tables; }
    [[nodiscard]] const QStringList &Aliases() const { return m_aliases; }
    [[nodiscard]] QString WhereText() const { return m_whereText; }
    // 1-based: the last character of the WHERE region (or of the FROM
    // clause), the ORDER BY keyword (length + 1 when none), length + 1.
    [[nodiscard]] int InsertPos() const { return m_insertPos; }
    [[nodiscard]] int OrderPos() const { return m_orderPos; }
    [[nodiscard]] int EndPos() const { return m_endPos; }

    // Tests and tools replace the catalogue reader; by default the registered
    // connection named DatabaseName is asked.
    void setColumnSource(ColumnSource source) { m_columns = std::move(source); }
    static QStringList catalogueColumns(const QString &databaseName, const QString &table);
    static QStringList catalogueColumns(data::Connection &connection, const QString &table);

    void analyse();

private:
    void split();
    // each with its cleaned copy
    void parseTables(const QString &cleanedFrom);
    void parseSelectList(const QString &listText, const QString &cleanedList);
    void expandStars();

    QString m_databaseName;
    QString m_sql;
    QString m_addWhere;
    QString m_orderBy;
    bool m_needsAnalysis = true;
    QStringList m_expressions;
    QStringList m_tables;
    QStringList m_aliases;
    QStringList m_names;
    QString m_whereText;
    int m_whereBodyStart = 0; // 0-based, behind the WHERE keyword
    int m_insertPos = 0;
    int m_orderPos = 1;
    int m_endPos = 1;
    // A UNION at the top level: filter and ordering wrap the whole statement
    // as a derived table and name its columns by their result names.
    bool m_union = false;
    int m_unionOrderPos = -1; // 0-based start of the statement's own ORDER BY, -1 without
    ColumnSource m_columns;
};

// One identifier, or two joined by a point (blanks allowed around it).
[[nodiscard]] bool IsPlainFieldName(const QString &text);
// An aggregate function (SUM, AVG, MAX, MIN, COUNT, LIST) outside quotes and
// comments, as a whole word.
[[nodiscard]] bool IsAggregateExpression(const QString &text);

} // namespace controls
