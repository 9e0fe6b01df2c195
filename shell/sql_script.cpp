/*
 * Runs SQL scripts of several statements and uses them to write a data set's changed records. A
 * small lexer tracks quotes and comments, so that statement ends and parameters are looked for in
 * code only. TSQLScript takes parameter names from the whole text, then splits it and runs the
 * statements in order, giving each the values it names. TScriptUpdateSQL keeps one script per kind
 * of update, fills its parameters from the current record and runs it on the data set's
 * connection. Parameters must be filled before the script is executed.
 */
#include "shell/sql_script.h"

#include "platform/data/connection.h"
#include "platform/data/error.h"
#include "platform/data/query.h"
#include "platform/rtl/errors.h"

#include <utility>

namespace shell {

namespace {

// Code is the only state in which terminators and parameters count; each other state lasts until
// closingLength finds its end or, for a line comment, the line runs out.
enum class Lex { Code, Apostrophe, Quote, LineComment, BlockComment };

// The state a quote or comment opening at c (followed by next) enters, with
// the characters the opening takes; Code when nothing opens here.
std::pair<Lex, int> opening(QChar c, QChar next)
{
    if (c == QLatin1Char('\''))
        return {Lex::Apostrophe, 1};
    if (c == QLatin1Char('"'))
        return {Lex::Quote, 1};
    if (c == QLatin1Char('-') && next == QLatin1Char('-'))
        return {Lex::LineComment, 2};
    if (c == QLatin1Char('/') && next == QLatin1Char('*'))
        return {Lex::BlockComment, 2};
    return {Lex::Code, 0};
}

// How many characters close the quote or comment at c (0: it goes on). A
// doubled apostrophe closes and reopens at once, which keeps it inside.
int closingLength(Lex state, QChar c, QChar next)
{
    switch (state) {
    case Lex::Apostrophe:
        return c == QLatin1Char('\'') ? 1 : 0;
    case Lex::Quote:
        return c == QLatin1Char('"') ? 1 : 0;
    case Lex::LineComment:
        return c == QLatin1Char('\n') ? 1 : 0;
    case Lex::BlockComment:
        return c == QLatin1Char('*') && next == QLatin1Char('/') ? 2 : 0;
    case Lex::Code:
        break;
    }
    return 0;
}

// Text without comments, to tell an empty statement.
bool onlyBlanksAndComments(const QString &text)
{
    // The scan stops at the first character of real code. Blank text and a comment left open to
    // the end both count as empty.
    Lex state = Lex::Code;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar();
        if (state == Lex::Code) {
            const auto [entered, length] = opening(c, next);
            // An opening quote is not handled here but falls to the next test, where it counts as
            // content: a statement of just '' is not empty.
            if (entered == Lex::LineComment || entered == Lex::BlockComment)
                state = entered, i += length - 1;
            else if (!c.isSpace())
                return false;
        } else if (const int length = closingLength(state, c, next)) {
            state = Lex::Code, i += length - 1;
        }
    }
    return true;
}

} // namespace

// Comments stay in the statement text; the terminators do not. Line indexes count from 0. With
// semicolons on, the lines "update a;" and "insert b" give "update a" with lastLine 0 and "insert
// b" with lastLine 1. With semicolons off they stay in the text, so a procedure body can hold them
// and only a term line cuts.
std::vector<ScriptStatement> splitScript(const QStringList &lines, bool semicolonTerm, QChar term)
{
    std::vector<ScriptStatement> result;
    QString current;
    int lastLine = 0;
    Lex state = Lex::Code;
    auto finish = [&] {
        if (!onlyBlanksAndComments(current))
            result.push_back({current.trimmed(), lastLine});
        // Text of blanks and comments alone is dropped, not carried into the next statement.
        current.clear();
    };
    for (int n = 0; n < lines.size(); ++n) {
        const QString &line = lines.at(n);
        if (state == Lex::Code && line.trimmed() == QString(term)) {
            lastLine = n;
            finish();
            continue;
        }
        if (state == Lex::LineComment)
            state = Lex::Code;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const QChar c = line.at(i);
            const QChar next = i + 1 < line.size() ? line.at(i + 1) : QChar();
            lastLine = n;
            switch (state) {
            case Lex::Code:
                // The continue goes to the next character of the line, past the append below, so
                // the semicolon is left out. Several statements may share one line.
                if (c == QLatin1Char(';') && semicolonTerm) {
                    finish();
                    continue;
                }
                if (const auto [entered, length] = opening(c, next); entered != Lex::Code) {
                    state = entered;
                    if (entered == Lex::BlockComment) {
                        current += c;
                        current += next;
                        ++i;
                        continue;
                    }
                }
                break;
            default: {
                // A line comment ends with its line, before the next one starts.
                const int length = state == Lex::LineComment ? 0 : closingLength(state, c, next);
                if (length > 0)
                    state = Lex::Code;
                if (length == 2) {
                    current += c;
                    current += next;
                    ++i;
                    continue;
                }
                break;
            }
            }
            current += c;
        }
        // The line break is put back, so words on neighbouring lines stay apart and a string
        // spanning lines keeps its break.
        current += QLatin1Char('\n');
    }
    // Text after the last terminator is reported at the script's last line, trailing blank lines
    // included: 5 lines give 4. The max keeps an empty script at 0.
    lastLine = std::max(0, static_cast<int>(lines.size()) - 1);
    finish();
    return result;
}

// Returns names in order of first appearance, without the colon: "values (:ID, :Name, :id)" gives
// ID and Name. Names differing only in case are one, in the first spelling.
QStringList scriptParamNames(const QString &text)
{
    QStringList names;
    Lex state = Lex::Code;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        const QChar next = i + 1 < n ? text.at(i + 1) : QChar();
        switch (state) {
        case Lex::Code:
            if (const auto [entered, length] = opening(c, next); entered != Lex::Code)
                state = entered, i += length - 1;
            else if (c == QLatin1Char(':')) {
                // A doubled colon is a cast, not a parameter; both are skipped, so "x::int" yields
                // no name.
                if (next == QLatin1Char(':')) {
                    ++i;
                    break;
                }
                qsizetype j = i + 1;
                QString name;
                // A quoted name may contain blanks: :"A b" gives A b. Without a closing quote the
                // name runs to the end of the text.
                if (j < n && (text.at(j) == QLatin1Char('"') || text.at(j) == QLatin1Char('\''))) {
                    const QChar quote = text.at(j);
                    const qsizetype close = text.indexOf(quote, j + 1);
                    const qsizetype end = close < 0 ? n : close;
                    name = text.mid(j + 1, end - j - 1);
                    j = close < 0 ? n : close + 1;
                } else {
                    // Only these characters end a bare name, so a parameter needs one of them, or
                    // the end of the text, right after it.
                    while (j < n) {
                        const QChar d = text.at(j);
                        if (d == QLatin1Char(' ') || d == QLatin1Char(',') || d == QLatin1Char(';')
                            || d == QLatin1Char(')') || d == QLatin1Char('\r') || d == QLatin1Char('\n')
                            || d == QLatin1Char('\t'))
                            break;
                        ++j;
                    }
                    name = text.mid(i + 1, j - i - 1);
                }
                if (!name.isEmpty() && !names.contains(name, Qt::CaseInsensitive))
                    names << name;
                // The loop's own increment then lands on j, so the character that ended the name
                // is itself read as code.
                i = j - 1;
            }
            break;
        default:
            // Colons inside strings and comments are passed over: '12:30' names no parameter.
            if (const int length = closingLength(state, c, next))
                state = Lex::Code, i += length - 1;
            break;
        }
    }
    return names;
}

TSQLScript::TSQLScript(QObject *parent)
    : QObject(parent)
{
}

TSQLScript::~TSQLScript() = default;

void TSQLScript::setSQL(const QStringList &lines)
{
    m_sql = lines;
    ParseParams();
}

// Rebuilds the list from the text but carries over type, value and bound flag for names that
// remain. Names gone from the text lose their values.
void TSQLScript::ParseParams()
{
    data::Params fresh;
    for (const QString &name : scriptParamNames(m_sql.join(QLatin1Char('\n'))))
        fresh.add(data::Param(name));
    for (data::Param &p : fresh) {
        if (const data::Param *old = m_params.FindParam(p.Name())) {
            p.setDataType(old->DataType());
            p.setValue(old->Value(), old->DataType());
            p.setBound(old->Bound());
        }
    }
    m_params = fresh;
}

// A connection set directly wins over the database name. The result may be null, which ExecScript
// checks.
data::Connection *TSQLScript::connection() const
{
    if (m_connection)
        return m_connection;
    return data::Connection::find(m_databaseName);
}

// Refuses blank text and a closed connection before any handler runs. The connection is picked
// before BeforeExec, so a handler can still change the text or parameters for this run but not the
// connection. AfterExec is called only after success.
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
    if (BeforeExec)
        BeforeExec(*this);
    runStatements(*c);
    if (AfterExec)
        AfterExec(*this);
}

void TSQLScript::runStatements(data::Connection &connection)
{
    // A transaction is opened only when asked for and none is running. Inside the caller's
    // transaction neither commit nor rollback happens here; that stays with the caller.
    const bool own = Transaction && !connection.InTransaction();
    if (own)
        connection.StartTransaction(); // a failure to start stops the script
    try {
        for (const ScriptStatement &statement : splitScript(m_sql, SemicolonTerm, Term)) {
            data::Query q(connection);
            q.setParamCheck(ParamCheck);
            q.setSQL(statement.text);
            try {
                // Values are matched by name from the script's shared list. A missing one throws
                // inside this try, so its message gets the line number too.
                for (data::Param &p : q.params()) {
                    const data::Param *mine = m_params.FindParam(p.Name());
                    if (!mine)
                        throw data::Error(QStringLiteral("Параметр '%1' не найден").arg(p.Name()));
                    p.setValue(mine->Value(), mine->DataType());
                }
                q.ExecSQL();
                // Each statement overwrites the count, so after the run it is that of the last
                // statement.
                m_rowsAffected = q.RowsAffected();
            } catch (const data::Error &e) {
                const QString where = QStringLiteral("SQL script error at line number: %1").arg(statement.lastLine);
                // The engine's codes and exception details are copied into the new error, so
                // callers can still tell errors apart by them; the line note becomes a second
                // message line.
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
                // Other standard exceptions leave as rtl::Error with the same note; their original
                // type is lost.
                throw rtl::Error(QString::fromUtf8(e.what()) + QStringLiteral(". SQL script error at line number: %1")
                                                                   .arg(statement.lastLine));
            }
        }
        if (own)
            connection.Commit();
    } catch (...) {
        // The transaction may already have ended when the error arrives, hence the second test
        // before rolling back.
        if (own && connection.InTransaction())
            connection.Rollback();
        throw;
    }
}

// The prefix OLD_, in any case, asks for the value before editing: OLD_cdClient takes the old
// value of cdClient, while cdClient takes the current one. A parameter with no matching field
// keeps what it had.
void fillParamsFromRecord(data::Params &params, const data::DataSet &dataSet)
{
    for (data::Param &p : params) {
        QString name = p.Name();
        const bool old = name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive);
        if (old)
            name = name.mid(4);
        const data::Field *field = dataSet.FindField(name);
        if (!field)
            continue;
        p.setValue(old ? field->OldValue() : field->Value(), field->DataType());
        p.setBound(true);
    }
}

TScriptUpdateSQL::TScriptUpdateSQL(QObject *parent)
    : QObject(parent)
{
    // With Transaction set, a script of several statements is applied as a whole when no
    // transaction is running yet.
    for (auto &s : m_scripts) {
        s = std::make_unique<TSQLScript>();
        s->Transaction = true;
    }
}

TScriptUpdateSQL::~TScriptUpdateSQL()
{
    // Detaches only if the data set still points here, so it keeps no dangling pointer and another
    // update object stays in place.
    if (dataSet() && dataSet()->updateObject() == this)
        dataSet()->setUpdateObject(nullptr);
}

void TScriptUpdateSQL::setSQL(data::UpdateKind kind, const QStringList &lines)
{
    m_sql[index(kind)] = lines;
    TSQLScript &s = script(kind);
    // Cleared first, because setting the text would otherwise carry over values of parameters with
    // the same names.
    s.Params().clear();
    s.setSQL(lines);
}

void TScriptUpdateSQL::SetParams(data::UpdateKind kind)
{
    if (!dataSet())
        return;
    TSQLScript &s = script(kind);
    // The text stored here is the reference: a script whose own text was changed directly gets it
    // back before its parameters are filled.
    if (s.SQL() != m_sql[index(kind)])
        s.setSQL(m_sql[index(kind)]);
    fillParamsFromRecord(s.Params(), *dataSet());
}

void TScriptUpdateSQL::ExecSQL(data::UpdateKind kind)
{
    TSQLScript &s = script(kind);
    if (dataSet()) {
        // Taken anew on each run, so the script follows the data set to another connection. If
        // that is null, the database name set below serves for the lookup.
        s.setConnection(dataSet()->connection());
        if (auto *q = qobject_cast<data::Query *>(dataSet()))
            s.setDatabaseName(q->DatabaseName());
    }
    s.ExecScript();
    // This tests the last statement's count: an update of 1 row followed by an insert of 3 gives 3
    // and throws.
    if (CheckRowsAffected && s.RowsAffected() != 1)
        throw data::Error(QStringLiteral("Обновление не выполнено"));
}

// The order matters, as ExecSQL runs with whatever the parameters hold at that moment.
void TScriptUpdateSQL::Apply(data::UpdateKind kind)
{
    SetParams(kind);
    ExecSQL(kind);
}

} // namespace shell
