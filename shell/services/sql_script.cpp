/*
 * Runs a text of several SQL statements in order on one connection, with named parameters shared
 * between them. Setting the text collects the parameter names and keeps the values of names that
 * were there before. ExecScript checks the text and the connection, splits the text and runs each
 * statement as a query of its own, its parameters filled by name from the script's. A failing
 * statement stops the run, and its error is rethrown with the line the statement ends on.
 */
#include "shell/services/sql_script.h"

#include "platform/data/connection.h"
#include "platform/data/error.h"
#include "platform/data/query.h"
#include "platform/data/sql_lexing.h"
#include "platform/rtl/errors.h"

#include <algorithm>
#include <utility>

namespace shell {

namespace {

using data::SqlLex;

// Text without comments, to tell an empty statement.
bool onlyBlanksAndComments(const QString &text)
{
    for (qsizetype i = 0; i < text.size();) {
        // A comment is jumped over whole, so the words in it do not count as a statement.
        if (const data::SqlRegion region = data::sqlRegionAt(text, i); data::isSqlComment(region.kind))
            i = region.end;
        else if (!text.at(i).isSpace())
            return false;
        else
            ++i;
    }
    return true;
}

} // namespace

std::vector<ScriptStatement> splitScript(const QStringList &lines, bool semicolonTerm, QChar term)
{
    std::vector<ScriptStatement> result;
    QString current;
    int lastLine = 0;
    // A quote or block comment the line break fell inside; a line comment
    // ends with its line.
    SqlLex open = SqlLex::Code;
    // Closes the text gathered so far under the current lastLine. It is cleared even when nothing
    // is kept, so a comment standing alone does not run into the next statement.
    auto finish = [&] {
        if (!onlyBlanksAndComments(current))
            result.push_back({current.trimmed(), lastLine});
        current.clear();
    };
    for (int n = 0; n < lines.size(); ++n) {
        const QString &line = lines.at(n);
        // Inside an open literal or block comment a lone terminator is content, so it ends a
        // statement only in plain code.
        if (open == SqlLex::Code && line.trimmed() == QString(term)) {
            lastLine = n;
            finish();
            continue;
        }
        if (!line.isEmpty())
            lastLine = n;
        qsizetype i = 0;
        // The line begins inside a literal or comment opened above. Its text up to the closing
        // mark, or the whole line when there is none, is copied unsplit.
        if (open != SqlLex::Code) {
            const qsizetype close = data::sqlClosingFrom(line, 0, open);
            i = close < 0 ? line.size() : close;
            if (close >= 0)
                open = SqlLex::Code;
            current += QStringView(line).left(i);
        }
        while (i < line.size()) {
            if (line.at(i) == QLatin1Char(';') && semicolonTerm) {
                finish();
                ++i;
                continue;
            }
            const data::SqlRegion region = data::sqlRegionAt(line, i);
            if (!region.closed && (data::isSqlQuote(region.kind) || region.kind == SqlLex::BlockComment))
                open = region.kind;
            // At least one character is taken, so the loop moves on even when a region comes back
            // empty.
            const qsizetype end = std::max(region.end, i + 1);
            current += QStringView(line).mid(i, end - i);
            i = end;
        }
        current += QLatin1Char('\n');
    }
    // The last statement needs no terminator and gets the index of the last line; with no lines at
    // all, the -1 is raised to 0.
    lastLine = std::max(0, static_cast<int>(lines.size()) - 1);
    finish();
    return result;
}

QStringList scriptParamNames(const QString &text)
{
    QStringList names;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        if (const data::SqlRegion region = data::sqlRegionAt(text, i); region.kind != SqlLex::Code) {
            i = region.end;
            continue;
        }
        if (text.at(i) != QLatin1Char(':')) {
            ++i;
            continue;
        }
        // A doubled colon is no parameter; both are skipped, or the second would start a name.
        if (i + 1 < n && text.at(i + 1) == QLatin1Char(':')) {
            i += 2;
            continue;
        }
        qsizetype j = i + 1;
        QString name;
        // A quoted name may hold blanks and commas; without a closing quote it runs to the end of
        // the text.
        if (j < n && (text.at(j) == QLatin1Char('"') || text.at(j) == QLatin1Char('\''))) {
            const QChar quote = text.at(j);
            const qsizetype close = text.indexOf(quote, j + 1);
            const qsizetype end = close < 0 ? n : close;
            name = text.mid(j + 1, end - j - 1);
            j = close < 0 ? n : close + 1;
        } else {
            while (j < n) {
                const QChar d = text.at(j);
                if (d == QLatin1Char(' ') || d == QLatin1Char(',') || d == QLatin1Char(';') || d == QLatin1Char(')')
                    || d == QLatin1Char('\r') || d == QLatin1Char('\n') || d == QLatin1Char('\t'))
                    break;
                ++j;
            }
            name = text.mid(i + 1, j - i - 1);
        }
        // Names that differ only in case are one parameter, kept as first written: "A = :ID or B =
        // :id" gives just ID.
        if (!name.isEmpty() && !names.contains(name, Qt::CaseInsensitive))
            names << name;
        i = j;
    }
    return names;
}

TSQLScript::TSQLScript(QObject *parent)
    : QObject(parent)
{}

TSQLScript::~TSQLScript() = default;

void TSQLScript::setSQL(const QStringList &lines)
{
    m_sql = lines;
    ParseParams();
}

void TSQLScript::ParseParams()
{
    data::Params fresh;
    for (const QString &name : scriptParamNames(m_sql.join(QLatin1Char('\n'))))
        fresh.add(data::Param(name));
    for (data::Param &p : fresh) {
        // An equally named parameter keeps its type, value and bound state, so a new text does not
        // lose what the caller has set; names gone from the text are dropped.
        if (const data::Param *old = m_params.FindParam(p.Name())) {
            p.setDataType(old->DataType());
            p.setValue(old->Value(), old->DataType());
            p.setBound(old->Bound());
        }
    }
    m_params = fresh;
}

data::Connection *TSQLScript::connection() const
{
    // A connection set directly wins over the database name, which is looked up anew on each call.
    if (m_connection)
        return m_connection;
    return data::Connection::find(m_databaseName);
}

void TSQLScript::ExecScript()
{
    bool empty = true;
    for (const QString &line : m_sql)
        empty = empty && line.trimmed().isEmpty();
    if (empty)
        throw data::Error(QStringLiteral("Выражение SQL не доступно"));
    data::Connection *c = connection();
    if (!c || !c->Connected())
        throw data::Error(QStringLiteral("Нельзя выполнить эту операцию на закрытой базе данных"));
    // The hook runs before the text is split, so it can still change the text and the parameters;
    // the connection is already chosen by then.
    if (BeforeExec)
        BeforeExec(*this);
    runStatements(*c);
    if (AfterExec)
        AfterExec(*this);
}

void TSQLScript::runStatements(data::Connection &connection)
{
    // When the caller has a transaction open, nothing is committed or rolled back here: what ran
    // before a failure is left for the caller to settle.
    const bool own = Transaction && !connection.InTransaction();
    if (own)
        connection.StartTransaction(); // a failure to start stops the script
    try {
        for (const ScriptStatement &statement : splitScript(m_sql, SemicolonTerm, Term)) {
            data::Query q(connection);
            q.setParamCheck(ParamCheck);
            q.setSQL(statement.text);
            try {
                for (data::Param &p : q.params()) {
                    const data::Param *mine = m_params.FindParam(p.Name());
                    if (!mine)
                        throw data::Error(QStringLiteral("Параметр '%1' не найден").arg(p.Name()));
                    p.setValue(mine->Value(), mine->DataType());
                }
                q.ExecSQL();
                m_rowsAffected = q.RowsAffected();
            } catch (const data::Error &e) {
                const QString where = QStringLiteral("SQL script error at line number: %1").arg(statement.lastLine);
                // An engine error is rebuilt with its codes and exception details, so callers can
                // still tell errors apart by code; the script line becomes a second message line.
                if (e.isEngineError()) {
                    data::Error::EngineInfo info;
                    info.sqlCode = e.sqlCode();
                    info.sqlState = e.sqlState();
                    info.engineCodes = e.engineCodes();
                    info.exceptionNumber = e.exceptionNumber();
                    info.exceptionName = e.exceptionName();
                    info.exceptionMessage = e.exceptionMessage();
                    info.lines = {e.message(), where};
                    throw data::Error(info);
                }
                throw data::Error(e.message() + QStringLiteral(". ") + where);
            } catch (const std::exception &e) {
                throw rtl::Error(QString::fromUtf8(e.what())
                                 + QStringLiteral(". SQL script error at line number: %1").arg(statement.lastLine));
            }
        }
        if (own)
            connection.Commit();
    } catch (...) {
        // The commit is inside the try, so its failure lands here too; the rollback is tried only
        // while the transaction is still open.
        if (own && connection.InTransaction())
            connection.Rollback();
        throw;
    }
}

} // namespace shell
