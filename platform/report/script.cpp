/*
 * Turns script text into a tree of statements and runs that tree. Script::parse() hands the text
 * to ScriptParser, whose statement() calls itself for nested blocks and branches and passes the
 * expression pieces cut out by scanExpression() to Expression::parse(). Script::run() walks the
 * finished tree with execute(), which evaluates through the evaluator and sends assignments to the
 * caller's function. Syntax faults therefore surface while parsing, before any statement has run.
 */
#include "platform/report/script.h"

#include "platform/report/error.h"
#include "platform/report/value.h"

#include <vector>

namespace report {

// The kind decides which fields count. A block uses only children; an If has its condition in
// expression, the then branch in children[0] and an optional else branch in children[1]; Assign
// uses target and expression, Eval only expression.
struct ScriptStatement
{
    enum class Kind { Block, If, Assign, Eval } kind = Kind::Block;
    Expression expression;
    QString target;
    std::vector<std::unique_ptr<ScriptStatement>> children;
};

namespace {

// Limits the recursion of statement(), and so that of execute() over the same tree, so that deep
// nesting ends in an Error and not in an exhausted stack.
constexpr int kMaxDepth = 100;

// Works with a single cursor, m_pos, over text held by reference, so the string must outlive the
// parser.
class ScriptParser
{
public:
    explicit ScriptParser(const QString &text)
        : m_text(text)
    {}

    std::unique_ptr<ScriptStatement> parseAll()
    {
        auto block = std::make_unique<ScriptStatement>();
        while (true) {
            skipSeparators();
            if (atEnd())
                break;
            // No block or condition is open at this level, so these words are reported by name;
            // statement() would only complain of a missing statement.
            if (peekWord().compare(QLatin1String("end"), Qt::CaseInsensitive) == 0
                || peekWord().compare(QLatin1String("else"), Qt::CaseInsensitive) == 0)
                fail(QStringLiteral("неожиданное \"%1\"").arg(peekWord()));
            block->children.push_back(statement(0));
        }
        return block;
    }

private:
    [[noreturn]] void fail(const QString &what) const
    {
        throw Error(QStringLiteral("Ошибка в сценарии (позиция %1): %2").arg(m_pos + 1).arg(what));
    }

    bool atEnd() const { return m_pos >= m_text.size(); }

    void skipSpaces()
    {
        while (!atEnd()) {
            if (m_text[m_pos].isSpace()) {
                ++m_pos;
            } else if (m_text.mid(m_pos, 2) == QLatin1String("//")) {
                while (!atEnd() && m_text[m_pos] != QLatin1Char('\n'))
                    ++m_pos;
            } else if (m_text[m_pos] == QLatin1Char('{')) {
                // Brace comments do not nest: the first closing brace ends one, and an unclosed
                // one runs to the end of the text.
                const int end = int(m_text.indexOf(QLatin1Char('}'), m_pos));
                m_pos = end < 0 ? int(m_text.size()) : end + 1;
            } else {
                break;
            }
        }
    }

    void skipSeparators()
    {
        while (true) {
            skipSpaces();
            if (!atEnd() && m_text[m_pos] == QLatin1Char(';'))
                ++m_pos;
            else
                return;
        }
    }

    static bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

    QString peekWord() const
    {
        int p = m_pos;
        while (p < m_text.size() && isWordChar(m_text[p]))
            ++p;
        return m_text.mid(m_pos, p - m_pos);
    }

    // Compares the whole word, so "iffy" is not taken for "if". Leading spaces are skipped even
    // when the word does not match.
    bool takeWord(const char *word)
    {
        skipSpaces();
        if (peekWord().compare(QLatin1String(word), Qt::CaseInsensitive) != 0)
            return false;
        m_pos += int(qstrlen(word));
        return true;
    }

    // The text up to ';', or a keyword then/else/end/begin at bracket depth 0.
    QString scanExpression(int &assignAt)
    {
        assignAt = -1;
        const int start = m_pos;
        int depth = 0;
        while (!atEnd()) {
            const QChar c = m_text[m_pos];
            // A string is stepped over whole, so a semicolon or keyword inside it ends nothing. A
            // doubled quote, as in 'it''s', passes as two adjacent strings.
            if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                const int end = int(m_text.indexOf(c, m_pos + 1));
                if (end < 0)
                    fail(QStringLiteral("незакрытая строка"));
                m_pos = end + 1;
                continue;
            }
            if (c == QLatin1Char('(') || c == QLatin1Char('[')) {
                ++depth;
            } else if (c == QLatin1Char(')') || c == QLatin1Char(']')) {
                --depth;
            } else if (depth <= 0) {
                // Reached only outside brackets, so a semicolon between them stays part of the
                // expression. Surplus closing brackets are left for Expression::parse() to judge.
                if (c == QLatin1Char(';'))
                    break;
                if (c == QLatin1Char(':') && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == QLatin1Char('=')) {
                    if (assignAt >= 0)
                        fail(QStringLiteral("два присваивания в одном операторе"));
                    assignAt = m_pos - start;
                    m_pos += 2;
                    continue;
                }
                // Only a word's first letter is tested, and not after a dot, so Memo1.End is read
                // as a property and not as the end of a block.
                if (isWordChar(c) && (m_pos == 0 || !isWordChar(m_text[m_pos - 1]))
                    && m_text[qMax(0, m_pos - 1)] != QLatin1Char('.')) {
                    const QString word = peekWord();
                    // On a stop word the cursor stays in front of it, for the caller to take with
                    // takeWord().
                    for (const char *stop : {"then", "else", "end", "begin", "do"}) {
                        if (word.compare(QLatin1String(stop), Qt::CaseInsensitive) == 0)
                            return m_text.mid(start, m_pos - start);
                    }
                    m_pos += int(word.size());
                    continue;
                }
            }
            ++m_pos;
        }
        return m_text.mid(start, m_pos - start);
    }

    std::unique_ptr<ScriptStatement> statement(int depth)
    {
        if (depth > kMaxDepth)
            fail(QStringLiteral("слишком глубокая вложенность"));
        skipSpaces();
        auto st = std::make_unique<ScriptStatement>();
        if (takeWord("begin")) {
            st->kind = ScriptStatement::Kind::Block;
            while (true) {
                skipSeparators();
                if (atEnd())
                    fail(QStringLiteral("ожидается \"end\""));
                if (takeWord("end"))
                    break;
                st->children.push_back(statement(depth + 1));
            }
            return st;
        }
        if (takeWord("if")) {
            st->kind = ScriptStatement::Kind::If;
            int assignAt = -1;
            const QString condition = scanExpression(assignAt);
            if (assignAt >= 0 || condition.trimmed().isEmpty())
                fail(QStringLiteral("ожидается условие"));
            st->expression = Expression::parse(condition);
            if (!takeWord("then"))
                fail(QStringLiteral("ожидается \"then\""));
            st->children.push_back(statement(depth + 1));
            // Separators may stand before "else", so they are skipped to look for it, and the
            // cursor goes back when there is none. The innermost "if" looks first: in "if a then
            // if b then x else y" the else belongs to b.
            const int save = m_pos;
            skipSeparators();
            if (takeWord("else"))
                st->children.push_back(statement(depth + 1));
            else
                m_pos = save;
            return st;
        }
        int assignAt = -1;
        const QString text = scanExpression(assignAt);
        if (text.trimmed().isEmpty())
            fail(QStringLiteral("ожидается оператор"));
        // assignAt counts from the start of the statement text. For "x := 5" it is 2: the left
        // part trims to "x" and the expression starts at 4, behind the two characters of the sign.
        if (assignAt >= 0) {
            st->kind = ScriptStatement::Kind::Assign;
            st->target = text.left(assignAt).trimmed();
            if (st->target.isEmpty())
                fail(QStringLiteral("нет имени слева от \":=\""));
            // Dots allow Object.Property; a space inside the name is refused, so "a b := 1" fails
            // here.
            for (const QChar c : st->target)
                if (!isWordChar(c) && c != QLatin1Char('.') && c != QLatin1Char('#'))
                    fail(QStringLiteral("неверное имя \"%1\"").arg(st->target));
            st->expression = Expression::parse(text.mid(assignAt + 2));
        } else {
            st->kind = ScriptStatement::Kind::Eval;
            st->expression = Expression::parse(text);
        }
        return st;
    }

    const QString &m_text;
    int m_pos = 0;
};

void execute(const ScriptStatement &st, const Evaluator &evaluator, const Script::Assigner &assign)
{
    switch (st.kind) {
    case ScriptStatement::Kind::Block:
        for (const auto &child : st.children)
            execute(*child, evaluator, assign);
        break;
    case ScriptStatement::Kind::If:
        // Only the chosen branch is evaluated; a false condition without an else branch does
        // nothing.
        if (toBool(evaluator.evaluate(st.expression)))
            execute(*st.children[0], evaluator, assign);
        else if (st.children.size() > 1)
            execute(*st.children[1], evaluator, assign);
        break;
    case ScriptStatement::Kind::Assign:
        // Without an assigner the right side is not evaluated either, so calls in it have no
        // effect.
        if (assign)
            assign(st.target, evaluator.evaluate(st.expression));
        break;
    case ScriptStatement::Kind::Eval:
        (void)evaluator.evaluate(st.expression);
        break;
    }
}

} // namespace

Script::Script() = default;

Script Script::parse(const QString &source)
{
    Script s;
    // The source is kept even when it is blank, while the null root makes isEmpty() true.
    s.m_source = source;
    if (source.trimmed().isEmpty())
        return s;
    ScriptParser parser(s.m_source);
    auto root = parser.parseAll();
    // Text made up only of comments and semicolons also leaves the root null. Copies of a Script
    // share the tree, which is const once built.
    if (!root->children.empty())
        s.m_root = std::shared_ptr<const ScriptStatement>(root.release());
    return s;
}

// An exception stops the run midway, and assignments already made are not undone.
void Script::run(const Evaluator &evaluator, const Assigner &assign) const
{
    if (m_root)
        execute(*m_root, evaluator, assign);
}

} // namespace report
