/*
 * Takes a select statement apart by position rather than by grammar, so that a condition or an
 * ordering can be spliced into its original text and a result column traced back to its
 * expression. The setters only mark the analysis as stale; GetResultSQL and FieldExpression run it
 * when they need it. It searches cleaned copies of the same length as the statement, so an index
 * found there also holds in the original. Tables are read before the select list, because a star
 * is expanded from them. Expressions and names form parallel lists sharing one index.
 */
#include "controls/sql_analyzer.h"

#include "platform/data/connection.h"
#include "platform/data/error.h"
#include "platform/data/query.h"
#include "platform/data/sql_lexing.h"

#include <algorithm>
#include <array>

namespace controls {

namespace {

constexpr QChar blank = QLatin1Char(' ');

// ASCII only, and without "$": that sign may continue an identifier but not begin one, so "A$1" is
// read as one identifier and "$1" as none.
bool isLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_';
}

bool isIdentChar(QChar c)
{
    const char16_t u = c.unicode();
    return isLetter(c) || (u >= '0' && u <= '9') || u == '$';
}

// Takes in control characters as well as the space. Positions in the original text need this test,
// since tabs and line breaks still stand there; in the cleaned copies a comparison with blank is
// enough.
bool isBlank(QChar c)
{
    return c.unicode() <= ' ';
}

// Blanks comments, and with quotesToo quoted texts as well; either way a
// comment mark inside a quoted text is stepped over, not taken for one.
void blankRegions(QString &s, bool quotesToo)
{
    for (qsizetype i = 0; i < s.size();) {
        const data::SqlRegion region = data::sqlRegionAt(s, i);
        if (region.kind == data::SqlLex::Code) {
            ++i;
            continue;
        }
        // Overwriting in place keeps the length, so offsets taken from another copy of the same
        // text still fit.
        if (quotesToo || data::isSqlComment(region.kind))
            std::fill(s.begin() + region.begin, s.begin() + region.end, blank);
        i = region.end;
    }
}

void controlsToBlanks(QString &s)
{
    for (QChar &c : s)
        if (c.unicode() < 32)
            c = blank;
}

// Changes ASCII letters alone, one character for one, so no position moves, as a full Unicode
// upper-casing could cause.
void upperAscii(QString &s)
{
    for (QChar &c : s)
        if (c.unicode() >= 'a' && c.unicode() <= 'z')
            c = QChar(c.unicode() - 32);
}

// Quotes, comments and parenthesised parts blanked, control characters as
// blanks, upper case; the same length as the text. Clauses, commas and
// identifiers are searched for on it only. In the marked copy quoted and
// parenthesised parts are filled with a mark rather than blanked, so the cut
// points can be moved back over blanks and comments without passing them.
// One pass gives both.
struct Cleaned
{
    // For cutting lists apart: a comma inside parentheses is gone, and an identifier behind a
    // parenthesised part is reached by skipping blanks.
    QString blanked;
    // For finding clauses and cut points: the mark is neither a blank nor an identifier character,
    // so it stops a backward walk over blanks and still lets a keyword begin or end right beside
    // it.
    QString marked;
};

// Walks the text once, tracking the parenthesis depth. For "a(b,c) d" with the mark "#", the
// marked copy is "A##### D", and the blanked one has six blanks between A and D.
Cleaned cleanedBoth(const QString &text, QChar mark)
{
    Cleaned out{text, text};
    // The copies share the text's buffer until data() detaches them, so t goes on reading the
    // unchanged characters while b and m are overwritten.
    QChar *b = out.blanked.data();
    QChar *m = out.marked.data();
    const qsizetype n = text.size();
    const QChar *t = text.constData();
    int depth = 0;
    qsizetype i = 0;
    const auto fill = [&](qsizetype from, qsizetype to, bool content) {
        for (qsizetype k = from; k < to; ++k) {
            b[k] = blank;
            m[k] = content ? mark : blank;
        }
    };
    while (i < n) {
        if (const data::SqlRegion region = data::sqlRegionAt(text, i); region.kind != data::SqlLex::Code) {
            // A comment at depth 0 turns blank in both copies, but inside parentheses it is marked
            // too, which keeps a parenthesised part one unbroken run of marks.
            fill(i, region.end, data::isSqlQuote(region.kind) || depth > 0);
            i = region.end;
            continue;
        }
        const char16_t u = t[i].unicode();
        if (u == '(')
            ++depth;
        // Taken after "(" has raised the depth and before ")" lowers it, so both parentheses count
        // as part of what they enclose.
        const bool inside = depth > 0;
        if (u == ')')
            --depth;
        if (inside) {
            b[i] = blank;
            m[i] = mark;
        } else if (u < 32) {
            b[i] = m[i] = blank;
        } else if (u >= 'a' && u <= 'z') {
            b[i] = m[i] = QChar(u - 32);
        }
        ++i;
    }
    return out;
}

// Quoted texts keep their content here, unlike in the cleaned copies, because the result becomes
// the stored expressions.
QString withoutComments(const QString &text)
{
    QString s = text;
    blankRegions(s, false);
    controlsToBlanks(s);
    return s;
}

// The first occurrence from "from" on of the words of a keyword phrase
// ("GROUP BY"), one or more blanks between them, as whole words; -1 if none.
qsizetype findKeyword(const QString &c, QLatin1StringView phrase, qsizetype from)
{
    // The search is case-sensitive and accepts only spaces as the gap, so the text must already be
    // in upper case with its control characters blanked. A phrase may have one or two words: for
    // "GROUP   BY" the walk starts 5 characters in, skips three blanks, matches BY and then checks
    // that no identifier character follows.
    const qsizetype n = c.size();
    const qsizetype space = phrase.indexOf(QLatin1Char(' '));
    const QLatin1StringView first = space < 0 ? phrase : phrase.left(space);
    const QLatin1StringView second = space < 0 ? QLatin1StringView() : phrase.mid(space + 1);
    for (qsizetype i = c.indexOf(first, std::max<qsizetype>(from, 0)); i >= 0; i = c.indexOf(first, i + 1)) {
        if (i > 0 && isIdentChar(c[i - 1]))
            continue;
        qsizetype e = i + first.size();
        if (!second.isEmpty()) {
            const qsizetype gap = e;
            while (e < n && c[e] == blank)
                ++e;
            // Without a gap, "ORDERBY" would pass for the phrase.
            if (e == gap || !QStringView(c).mid(e).startsWith(second))
                continue;
            e += second.size();
        }
        if (e < n && isIdentChar(c[e]))
            continue;
        return i;
    }
    return -1;
}

// The earliest of several keywords from "from" on, else "otherwise".
qsizetype firstOf(const QString &c, std::initializer_list<QLatin1StringView> phrases, qsizetype from,
                  qsizetype otherwise)
{
    qsizetype best = otherwise;
    for (const QLatin1StringView phrase : phrases) {
        const qsizetype at = findKeyword(c, phrase, from);
        // The strict comparison against the running best also discards hits at or behind
        // "otherwise", so the result does not exceed that bound.
        if (at >= 0 && at < best)
            best = at;
    }
    return best;
}

// Behind the last non-blank character before "end" (at least "floor").
qsizetype behindLastNonBlank(const QString &c, qsizetype end, qsizetype floor)
{
    while (end > floor && c[end - 1] == blank)
        --end;
    return end;
}

// On success pos is left behind the identifier, so successive calls read successive words. When no
// letter follows, the result is empty, yet pos has already moved over the blanks.
QString readIdentifier(const QString &c, qsizetype &pos)
{
    const qsizetype n = c.size();
    while (pos < n && isBlank(c[pos]))
        ++pos;
    if (pos >= n || !isLetter(c[pos]))
        return {};
    const qsizetype start = pos;
    while (pos < n && isIdentChar(c[pos]))
        ++pos;
    return c.mid(start, pos - start).toUpper();
}

// Reads an identifier ending at "end" backwards; on success "start" is its
// first character.
bool readIdentifierBack(const QString &t, qsizetype end, qsizetype &start)
{
    qsizetype j = end;
    while (j > 0 && isIdentChar(t[j - 1]))
        --j;
    // The run must begin with a letter: for "A + 12" it is "12", which is rejected, so a number at
    // the end is not mistaken for an alias.
    if (j == end || !isLetter(t[j]))
        return false;
    start = j;
    return true;
}

// An empty word matches nothing, since the lists hold no empty entry; parseSelectList relies on
// this when no word stands before the possible alias.
template <std::size_t N>
bool isOneOf(QStringView word, const std::array<QLatin1StringView, N> &words)
{
    for (const QLatin1StringView w : words)
        if (word.compare(w, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Words that stand where an alias could, but are part of the expression.
bool endsExpression(QStringView word)
{
    static constexpr std::array<QLatin1StringView, 5> words = {QLatin1StringView("END"), QLatin1StringView("NULL"),
                                                               QLatin1StringView("TRUE"), QLatin1StringView("FALSE"),
                                                               QLatin1StringView("UNKNOWN")};
    return isOneOf(word, words);
}

// Words after which an identifier is an operand, not an alias.
bool expectsOperand(QStringView word)
{
    static constexpr std::array<QLatin1StringView, 19> words = {
        QLatin1StringView("AND"),      QLatin1StringView("OR"),         QLatin1StringView("NOT"),
        QLatin1StringView("IS"),       QLatin1StringView("LIKE"),       QLatin1StringView("IN"),
        QLatin1StringView("COLLATE"),  QLatin1StringView("ELSE"),       QLatin1StringView("THEN"),
        QLatin1StringView("WHEN"),     QLatin1StringView("CASE"),       QLatin1StringView("BETWEEN"),
        QLatin1StringView("STARTING"), QLatin1StringView("CONTAINING"), QLatin1StringView("SIMILAR"),
        QLatin1StringView("ESCAPE"),   QLatin1StringView("WITH"),       QLatin1StringView("DISTINCT"),
        QLatin1StringView("ALL")};
    return isOneOf(word, words);
}

// An identifier directly behind one of these belongs to the expression. The point and the colon
// are included so that A in "T.A" and P in ":P" are not split off as aliases.
bool isOperatorChar(QChar c)
{
    static const QString ops = QStringLiteral("*+-./|=<>^~!:");
    return ops.contains(c);
}

bool isNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_';
}

// "A", or "A . B" (blanks and control characters around the point): the last
// name, else an empty view.
QStringView plainNameView(QStringView t)
{
    qsizetype i = 0;
    const qsizetype n = t.size();
    const auto skipBlanks = [&] {
        while (i < n && isBlank(t[i]))
            ++i;
    };
    const auto readRun = [&] {
        const qsizetype start = i;
        while (i < n && isNameChar(t[i]))
            ++i;
        return t.mid(start, i - start);
    };
    skipBlanks();
    QStringView name = readRun();
    if (name.isEmpty())
        return {};
    skipBlanks();
    if (i < n && t[i] == QLatin1Char('.')) {
        ++i;
        skipBlanks();
        name = readRun();
        if (name.isEmpty())
            return {};
        skipBlanks();
    }
    // Anything left over disqualifies the text: "T . A" gives "A", while "A B" and "A+1" give an
    // empty view.
    return i == n ? name : QStringView();
}

QString plainName(const QString &expression)
{
    return plainNameView(expression).toString().toUpper();
}

// Splits at the commas of the cleaned copy.
std::vector<std::pair<qsizetype, qsizetype>> commaPieces(const QString &c)
{
    std::vector<std::pair<qsizetype, qsizetype>> pieces;
    qsizetype start = 0;
    // Runs one step past the last character to close the final piece. An empty text therefore
    // gives one empty piece, and "A,,B" gives (0,1), (2,2) and (3,4).
    for (qsizetype i = 0; i <= c.size(); ++i)
        if (i == c.size() || c[i] == QLatin1Char(',')) {
            pieces.emplace_back(start, i);
            start = i + 1;
        }
    return pieces;
}

// "Q.*" with blanks allowed around the point: the qualifier, else empty.
QString starQualifier(const QString &expression)
{
    const QString t = expression.trimmed();
    if (!t.endsWith(QLatin1Char('*')))
        return {};
    const QString head = t.left(t.size() - 1).trimmed();
    if (!head.endsWith(QLatin1Char('.')))
        return {};
    const QString qualifier = head.left(head.size() - 1).trimmed();
    qsizetype pos = 0;
    const QString ident = readIdentifier(qualifier, pos);
    // Comparing pos with the size demands that the identifier fill the whole qualifier, so "A.B.*"
    // yields nothing.
    return !ident.isEmpty() && pos == qualifier.size() ? ident : QString();
}

qsizetype indexOfCaseless(const QStringList &list, const QString &name)
{
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

// The column lookup is held as a callable that expandStars invokes; a statement without a star to
// expand is analysed without it, and so without looking for an open connection.
TSQLAnalyzer::TSQLAnalyzer()
    : m_columns([](const QString &databaseName, const QString &table) { return catalogueColumns(databaseName, table); })
{}

// The database name counts as input to the analysis because the columns a star stands for are read
// from that database.
void TSQLAnalyzer::SetDatabaseName(const QString &name)
{
    if (name == m_databaseName)
        return;
    m_databaseName = name;
    m_needsAnalysis = true;
}

void TSQLAnalyzer::SetSQL(const QString &sql)
{
    if (sql == m_sql)
        return;
    m_sql = sql;
    m_needsAnalysis = true;
}

// Resets the results of an earlier run first, since parsing appends to the lists. The insert
// position counts from 0, while the order and end positions count from 1.
void TSQLAnalyzer::analyse()
{
    m_expressions.clear();
    m_names.clear();
    m_tables.clear();
    m_aliases.clear();
    m_whereText.clear();
    m_whereBodyStart = 0;
    m_insertPos = static_cast<int>(m_sql.size());
    m_orderPos = m_endPos = static_cast<int>(m_sql.size()) + 1;
    m_union = false;
    m_unionOrderPos = -1;
    if (!m_sql.isEmpty())
        split();
    // Cleared last: if a star cannot be resolved and an exception leaves split(), the flag stays
    // set and the next query analyses again instead of using half-filled lists.
    m_needsAnalysis = false;
}

// Finds the clause boundaries first, then the tables, then the select list. In "select A from T
// where X=1 or Y=2 order by A" the condition starts at 22, the insert position is 32 and the order
// position is 34, one more than the index of ORDER.
void TSQLAnalyzer::split()
{
    const Cleaned both = cleanedBoth(m_sql, QLatin1Char('#'));
    const QString &c = both.marked;
    const qsizetype n = c.size();
    const qsizetype from = findKeyword(c, QLatin1StringView("FROM"), 0);
    const qsizetype fromBody = from < 0 ? n : from + 4;
    const qsizetype where = from < 0 ? -1 : findKeyword(c, QLatin1StringView("WHERE"), fromBody);
    const auto tailKeywords = {QLatin1StringView("GROUP BY"), QLatin1StringView("HAVING"), QLatin1StringView("PLAN"),
                               QLatin1StringView("ORDER BY")};
    // Without a WHERE the region is the table list; without a FROM it is empty and lies at the end
    // of the text, so an added clause is appended there.
    const qsizetype regionFrom = where >= 0 ? where + 5 : fromBody;
    const qsizetype regionEnd = firstOf(c, tailKeywords, regionFrom, n);
    const qsizetype fromEnd = where >= 0 ? where : regionEnd;

    // The condition goes behind the last character of the region that is
    // not blank, quoted or commented, so it never lands inside a comment.
    const qsizetype insert = behindLastNonBlank(c, regionEnd, regionFrom);
    m_insertPos = static_cast<int>(insert);
    if (where >= 0) {
        qsizetype body = where + 5;
        while (body < insert && c[body] == blank)
            ++body;
        m_whereBodyStart = static_cast<int>(body);
        m_whereText = m_sql.mid(body, insert - body).trimmed();
        if (m_whereText.isEmpty())
            m_whereText = QStringLiteral(" ");
    }
    // Searched from the insert position, because the region before it ends at the first tail
    // keyword. With no ORDER BY, the position falls behind the last significant character, ahead
    // of trailing blanks and comments.
    const qsizetype order = findKeyword(c, QLatin1StringView("ORDER BY"), insert);
    m_orderPos = static_cast<int>(order >= 0 ? order : behindLastNonBlank(c, n, insert)) + 1;
    m_endPos = static_cast<int>(n) + 1;

    // Parenthesised parts are blanked in the cleaned copy: only a UNION of
    // the statement itself is found, and the ORDER BY after its last one.
    qsizetype lastUnion = -1;
    for (qsizetype at = findKeyword(c, QLatin1StringView("UNION"), 0); at >= 0;
         at = findKeyword(c, QLatin1StringView("UNION"), at + 5))
        lastUnion = at;
    if (lastUnion >= 0) {
        m_union = true;
        const qsizetype unionOrder = findKeyword(c, QLatin1StringView("ORDER BY"), lastUnion);
        // Counts from 0, unlike the order position, and is -1 when the last select of the union
        // has no ORDER BY; GetResultSQL tests for that.
        m_unionOrderPos = static_cast<int>(unionOrder);
    }

    // Must come before parseSelectList, whose star expansion reads the tables and aliases gathered
    // here.
    parseTables(from < 0 ? QString() : both.blanked.mid(fromBody, fromEnd - fromBody));
    // the select list, trimmed, with its cleaned copy
    qsizetype listStart = 0;
    qsizetype listEnd = from < 0 ? n : from;
    while (listStart < listEnd && isBlank(m_sql[listStart]))
        ++listStart;
    while (listEnd > listStart && isBlank(m_sql[listEnd - 1]))
        --listEnd;
    parseSelectList(m_sql.mid(listStart, listEnd - listStart), both.blanked.mid(listStart, listEnd - listStart));
}

// Adds one table and one alias at a time, keeping the two lists parallel. Arguments are already
// blanked, so "P(1, 2) X" is one piece that gives table P with alias X.
void TSQLAnalyzer::parseTables(const QString &c)
{
    static const QStringList notAliases = {QStringLiteral("INNER"), QStringLiteral("LEFT"),  QStringLiteral("RIGHT"),
                                           QStringLiteral("FULL"),  QStringLiteral("OUTER"), QStringLiteral("JOIN"),
                                           QStringLiteral("ON"),    QStringLiteral("CROSS"), QStringLiteral("NATURAL")};
    const auto readReference = [&](qsizetype pos) {
        const QString table = readIdentifier(c, pos);
        if (table.isEmpty())
            return;
        QString alias = readIdentifier(c, pos);
        if (alias == QLatin1String("AS"))
            alias = readIdentifier(c, pos);
        // In "A LEFT JOIN B ON ..." the word behind A is LEFT and the one behind B is ON. Neither
        // is an alias, so each table stands under its own name.
        if (alias.isEmpty() || notAliases.contains(alias))
            alias = table;
        m_tables << table;
        m_aliases << alias;
    };
    for (const auto &[start, end] : commaPieces(c)) {
        readReference(start);
        for (qsizetype at = findKeyword(c, QLatin1StringView("JOIN"), start); at >= 0 && at < end;
             at = findKeyword(c, QLatin1StringView("JOIN"), at + 4))
            readReference(at + 4);
    }
}

// Both strings cover the same range of the statement: c decides where to cut, text supplies what
// is kept. SELECT, FIRST, SKIP and DISTINCT or ALL are passed over before the list is divided.
void TSQLAnalyzer::parseSelectList(const QString &text, const QString &c)
{
    qsizetype pos = 0;
    qsizetype probe = 0;
    QString word = readIdentifier(c, probe);
    if (word == QLatin1String("SELECT")) {
        pos = probe;
        // FIRST n and SKIP n take one value or a parenthesised expression
        for (;;) {
            probe = pos;
            word = readIdentifier(c, probe);
            if (word != QLatin1String("FIRST") && word != QLatin1String("SKIP"))
                break;
            while (probe < text.size() && isBlank(text[probe]))
                ++probe;
            // The parenthesis shows only in the original text. In the cleaned copy the expression
            // is a run of blanks, so skipping blanks there passes it whole, nested parentheses
            // included. For "FIRST 10" the walk goes to the next blank instead.
            if (probe < text.size() && text[probe] == QLatin1Char('('))
                while (probe < c.size() && c[probe] == blank)
                    ++probe;
            else
                while (probe < c.size() && !isBlank(c[probe]))
                    ++probe;
            pos = probe;
        }
        probe = pos;
        word = readIdentifier(c, probe);
    }
    if (word == QLatin1String("DISTINCT") || word == QLatin1String("ALL"))
        pos = probe;

    // Cut at the same pos as the cleaned copy and equal in length, so the comma offsets fit both.
    const QString source = withoutComments(text.mid(pos));
    for (const auto &[start, end] : commaPieces(c.mid(pos))) {
        const QString piece = source.mid(start, end - start).trimmed();
        QString expression = piece;
        QString name;
        qsizetype identStart = 0;
        const qsizetype e = piece.size();
        // Looks for an alias from the end of the piece. "SUM(X) TOTAL" splits into SUM(X) and
        // TOTAL, and "A as B" into A and B; "A + B" stays whole because an operator precedes B,
        // and "X is null" because NULL ends an expression.
        if (readIdentifierBack(piece, e, identStart) && !endsExpression(QStringView(piece).mid(identStart))) {
            const qsizetype before = behindLastNonBlank(piece, identStart, 0);
            if (before > 0 && !isOperatorChar(piece[before - 1])) {
                qsizetype wordStart = 0;
                const bool wordBefore = readIdentifierBack(piece, before, wordStart);
                const QStringView previous =
                    wordBefore ? QStringView(piece).mid(wordStart, before - wordStart) : QStringView();
                if (previous.compare(QLatin1StringView("AS"), Qt::CaseInsensitive) == 0) {
                    name = piece.mid(identStart);
                    expression = piece.left(wordStart);
                } else if (!expectsOperand(previous)) {
                    name = piece.mid(identStart);
                    expression = piece.left(identStart);
                }
            }
        }
        // With no alias a plain column is named after itself, so "T.A" is known as A; a computed
        // expression keeps an empty name at this point.
        if (name.isEmpty())
            name = plainName(expression);
        m_expressions << expression.trimmed();
        m_names << name.trimmed();
    }
    expandStars();
    // Comes after the expansion so that the columns put in for a star take part too.
    // FieldExpression uses an index into these names on the expressions, so both lists must keep
    // the same order.
    m_names = data::analyserFieldNames(m_names);
}

// A lone "*" becomes the columns of the listed tables, in FROM order; otherwise "Q.*" items are
// replaced where they stand. Each column is qualified with the alias, which keeps equal column
// names of joined tables apart.
void TSQLAnalyzer::expandStars()
{
    if (m_expressions.size() == 1 && m_expressions.front() == QLatin1String("*")) {
        m_expressions.clear();
        m_names.clear();
        for (qsizetype t = 0; t < m_tables.size(); ++t) {
            const QStringList columns = m_columns(m_databaseName, m_tables[t]);
            if (columns.isEmpty())
                throw AnalyzerError("Cannot find table or alias: " + m_tables[t].toStdString());
            for (const QString &column : columns) {
                m_expressions << m_aliases[t] + QLatin1Char('.') + column;
                m_names << column;
            }
        }
        return;
    }
    for (qsizetype i = 0; i < m_expressions.size(); ++i) {
        const QString qualifier = starQualifier(m_expressions[i]);
        if (qualifier.isEmpty())
            continue;
        // The alias goes first, as a statement may use one table's name as another's alias; the
        // table name is the fallback.
        qsizetype t = indexOfCaseless(m_aliases, qualifier);
        if (t < 0)
            t = indexOfCaseless(m_tables, qualifier);
        const QStringList columns = t < 0 ? QStringList() : m_columns(m_databaseName, m_tables[t]);
        if (columns.isEmpty())
            throw AnalyzerError("Cannot found table or alias: " + qualifier.toStdString());
        m_expressions.removeAt(i);
        m_names.removeAt(i);
        for (const QString &column : columns) {
            m_expressions.insert(i, m_aliases[t] + QLatin1Char('.') + column);
            m_names.insert(i, column);
            ++i;
        }
        // The insertions left i behind the last new column, and the loop adds one again. With two
        // columns put in at 0, i is 2, drops to 1 and returns to 2, the next unexpanded item.
        --i;
    }
}

QStringList TSQLAnalyzer::catalogueColumns(const QString &databaseName, const QString &table)
{
    data::Connection *connection = data::Connection::find(databaseName);
    if (!connection)
        throw data::Error(QStringLiteral("База данных \"%1\" не открыта").arg(databaseName));
    return catalogueColumns(*connection, table);
}

// The name is compared exactly with the catalogue, so its case must match; the analysis passes
// table names in upper case. The result is empty when neither query finds anything, which
// expandStars treats as an unknown table.
QStringList TSQLAnalyzer::catalogueColumns(data::Connection &connection, const QString &table)
{
    const auto read = [&](const QString &sql) {
        data::Query q(connection);
        q.setSQL(sql);
        q.ParamByName(QStringLiteral("Name")).setAsString(table);
        q.Open();
        QStringList names;
        // Catalogue names can come back padded with blanks, which would otherwise end up inside
        // the generated expressions.
        for (; !q.Eof(); q.Next())
            names << q.Fields(0)->AsString().trimmed();
        return names;
    };
    QStringList names = read(QStringLiteral(
        "select rdb$field_name from RDB$RELATION_FIELDS  where RDB$RELATION_NAME=:Name and RDB$SYSTEM_FLAG = 0  "
        "order by rdb$field_position"));
    // Not a table or view with columns, so the name may be a stored procedure that is selected
    // from; its output parameters then serve as columns.
    if (names.isEmpty())
        names =
            read(QStringLiteral("select rdb$parameter_name from RDB$procedure_parameters  where "
                                "RDB$PROCEDURE_NAME=:Name and rdb$parameter_type = 1  order by rdb$parameter_number"));
    return names;
}

// Splices into the original text, so its spelling and comments outside a replaced ordering
// survive. With "Z=3" added, "select A from T where X=1 or Y=2 order by A" becomes "select A from
// T where (X=1 or Y=2) and (Z=3) order by A".
QString TSQLAnalyzer::GetResultSQL()
{
    if (m_needsAnalysis)
        analyse();
    if (m_sql.isEmpty())
        return m_sql;
    // A condition added to the text would reach just one select of the union, so the whole
    // statement becomes a derived table and is filtered and ordered from outside.
    if (m_union) {
        if (m_addWhere.isEmpty() && m_orderBy.isEmpty())
            return m_sql;
        // A new ordering replaces the statement's own, which stays inside otherwise.
        const qsizetype bodyEnd = !m_orderBy.isEmpty() && m_unionOrderPos >= 0 ? m_unionOrderPos : m_sql.size();
        QString result = QStringLiteral("select * from (") + m_sql.left(bodyEnd).trimmed() + QLatin1Char(')');
        if (!m_addWhere.isEmpty())
            result += QLatin1String(" where ") + m_addWhere;
        if (!m_orderBy.isEmpty())
            result += QLatin1String(" order by ") + m_orderBy;
        return result;
    }
    const qsizetype insert = m_insertPos;
    const qsizetype order = m_orderPos - 1;
    QString result;
    result.reserve(m_sql.size() + m_addWhere.size() + m_orderBy.size() + 32);
    if (m_addWhere.isEmpty()) {
        result += QStringView(m_sql).left(insert);
    } else if (!m_whereText.isEmpty()) {
        // the own condition is enclosed, so an OR in it cannot let rows
        // past the added condition
        result += QStringView(m_sql).left(m_whereBodyStart);
        result += QLatin1Char('(');
        result += QStringView(m_sql).mid(m_whereBodyStart, insert - m_whereBodyStart);
        result += QLatin1String(") and (") + m_addWhere + QLatin1Char(')');
    } else {
        result += QStringView(m_sql).left(insert);
        // The blank at the end keeps the condition apart from a keyword that may follow directly,
        // as in "from P(1)group by A".
        result += QLatin1String(" where ") + m_addWhere + QLatin1Char(' ');
    }
    // Carries over what lies between the two cut points, such as GROUP BY or HAVING, before the
    // ordering is replaced or copied.
    result += QStringView(m_sql).mid(insert, order - insert);
    if (!m_orderBy.isEmpty())
        result += QLatin1String(" order by ") + m_orderBy;
    else
        result += QStringView(m_sql).mid(order);
    return result;
}

// The name is matched without regard to case, and the first match wins if it occurs twice. An
// unknown name gives a null string.
QString TSQLAnalyzer::FieldExpression(const QString &name)
{
    if (m_needsAnalysis)
        analyse();
    const qsizetype i = indexOfCaseless(m_names, name.trimmed());
    if (i < 0)
        return QString();
    // Over the derived table of a UNION a column is known by its result name.
    return m_union ? m_names[i] : m_expressions[i];
}

bool IsPlainFieldName(const QString &text)
{
    return !plainNameView(text).isEmpty();
}

// Works on a cleaned copy in which parentheses stay, since they tell a call from a column.
// "coalesce((select sum(x) from t), 0)" gives false, because the inner select is blanked, while
// "coalesce(sum(x), 0)" gives true.
bool IsAggregateExpression(const QString &text)
{
    QString t = text.trimmed();
    blankRegions(t, true);
    controlsToBlanks(t);
    upperAscii(t);
    // an aggregate inside a subselect is that subselect's, not this query's:
    // such a column can be filtered in WHERE
    for (qsizetype open = t.indexOf(QLatin1Char('(')); open >= 0; open = t.indexOf(QLatin1Char('('), open + 1)) {
        qsizetype k = open + 1;
        while (k < t.size() && t[k] == blank)
            ++k;
        // The keyword must stand right behind the parenthesis. Other parentheses are left alone,
        // and the outer loop then goes on to those nested in them.
        if (findKeyword(t, QLatin1StringView("SELECT"), k) != k)
            continue;
        int depth = 0;
        // Blanks through the matching parenthesis, or to the end of the text if it is not closed.
        // The outer search continues from open + 1 and so does not meet the blanked part again.
        for (k = open; k < t.size(); ++k) {
            const char16_t u = t[k].unicode();
            depth += u == '(' ? 1 : (u == ')' ? -1 : 0);
            t[k] = blank;
            if (depth == 0)
                break;
        }
    }
    static const std::array<QLatin1StringView, 6> functions = {QLatin1StringView("SUM"),   QLatin1StringView("AVG"),
                                                               QLatin1StringView("MAX"),   QLatin1StringView("MIN"),
                                                               QLatin1StringView("COUNT"), QLatin1StringView("LIST")};
    for (const QLatin1StringView f : functions)
        for (qsizetype i = t.indexOf(f); i >= 0; i = t.indexOf(f, i + 1)) {
            // Whole words only: "CHECKSUM(X)" and "MAXIMUM(X)" contain SUM and MAX but are not
            // these functions.
            if (i > 0 && isIdentChar(t[i - 1]))
                continue;
            qsizetype e = i + f.size();
            if (e < t.size() && isIdentChar(t[e]))
                continue;
            // a call, not a column that happens to carry the word's name
            while (e < t.size() && t[e] == blank)
                ++e;
            if (e < t.size() && t[e] == QLatin1Char('('))
                return true;
        }
    return false;
}

} // namespace controls
