#include "platform/report/expression.h"

#include "platform/report/error.h"
#include "platform/report/expression_p.h"
#include "platform/report/value.h"

#include <cmath>

namespace report {

namespace {

enum class Tok { End, Number, String, Name, Op, LParen, RParen, LBracket, RBracket, Comma };

struct Token
{
    Tok kind = Tok::End;
    QString text;
    QVariant value;
    int pos = 0;
};

bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isNamePart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('#') || c == QLatin1Char('.');
}

[[noreturn]] void syntaxError(const QString &text, int pos, const QString &what)
{
    throw Error(QStringLiteral("Ошибка в выражении \"%1\" (позиция %2): %3").arg(text).arg(pos + 1).arg(what));
}

class Lexer
{
public:
    explicit Lexer(const QString &text)
        : m_text(text)
    {}

    Token next()
    {
        const int n = int(m_text.size());
        while (m_pos < n && m_text[m_pos].isSpace())
            ++m_pos;
        Token t;
        t.pos = m_pos;
        if (m_pos >= n)
            return t;
        const QChar c = m_text[m_pos];
        if (c.isDigit()) {
            int start = m_pos;
            while (m_pos < n && m_text[m_pos].isDigit())
                ++m_pos;
            bool isFloat = false;
            if (m_pos + 1 < n && m_text[m_pos] == QLatin1Char('.') && m_text[m_pos + 1].isDigit()) {
                isFloat = true;
                ++m_pos;
                while (m_pos < n && m_text[m_pos].isDigit())
                    ++m_pos;
            }
            const QString digits = m_text.mid(start, m_pos - start);
            t.kind = Tok::Number;
            t.text = digits;
            bool ok = false;
            if (!isFloat) {
                const qlonglong v = digits.toLongLong(&ok);
                if (ok) {
                    t.value = v;
                    return t;
                }
            }
            t.value = digits.toDouble();
            return t;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            t.kind = Tok::String;
            t.text = readQuoted(c);
            t.value = t.text;
            return t;
        }
        if (isNameStart(c)) {
            QString name;
            while (m_pos < n) {
                const QChar d = m_text[m_pos];
                if (isNamePart(d)) {
                    name += d;
                    ++m_pos;
                } else if (d == QLatin1Char('"') && name.endsWith(QLatin1Char('.'))) {
                    name += readQuoted(d);
                } else {
                    break;
                }
            }
            t.kind = Tok::Name;
            t.text = name;
            return t;
        }
        ++m_pos;
        switch (c.unicode()) {
        case '(':
            t.kind = Tok::LParen;
            return t;
        case ')':
            t.kind = Tok::RParen;
            return t;
        case '[':
            t.kind = Tok::LBracket;
            return t;
        case ']':
            t.kind = Tok::RBracket;
            return t;
        case ',':
            t.kind = Tok::Comma;
            return t;
        case '+':
        case '-':
        case '*':
        case '/':
        case '=':
            t.kind = Tok::Op;
            t.text = c;
            return t;
        case '<':
            t.kind = Tok::Op;
            t.text = QStringLiteral("<");
            if (m_pos < n && (m_text[m_pos] == QLatin1Char('>') || m_text[m_pos] == QLatin1Char('='))) {
                t.text += m_text[m_pos];
                ++m_pos;
            }
            return t;
        case '>':
            t.kind = Tok::Op;
            t.text = QStringLiteral(">");
            if (m_pos < n && m_text[m_pos] == QLatin1Char('=')) {
                t.text += QLatin1Char('=');
                ++m_pos;
            }
            return t;
        default:
            syntaxError(m_text, t.pos, QStringLiteral("недопустимый символ '%1'").arg(c));
        }
    }

    [[nodiscard]] int pos() const { return m_pos; }

private:
    QString readQuoted(QChar quote)
    {
        const int start = m_pos;
        ++m_pos;
        QString out;
        const int n = int(m_text.size());
        while (true) {
            if (m_pos >= n)
                syntaxError(m_text, start, QStringLiteral("незакрытая строка"));
            const QChar d = m_text[m_pos++];
            if (d == quote) {
                if (m_pos < n && m_text[m_pos] == quote) {
                    out += quote;
                    ++m_pos;
                    continue;
                }
                break;
            }
            out += d;
        }
        return out;
    }

    const QString &m_text;
    int m_pos = 0;
};

class Parser
{
public:
    explicit Parser(const QString &text)
        : m_text(text)
        , m_lexer(text)
    {
        advance();
    }

    std::unique_ptr<ExpressionNode> parseAll()
    {
        auto node = disjunction(0);
        if (m_tok.kind != Tok::End)
            syntaxError(m_text, m_tok.pos, QStringLiteral("лишний текст \"%1\"").arg(m_tok.text));
        return node;
    }

private:
    void advance() { m_tok = m_lexer.next(); }

    bool isKeyword(const char *word) const
    {
        return m_tok.kind == Tok::Name && m_tok.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }

    void checkDepth(int depth) const
    {
        if (depth > kMaxDepth)
            syntaxError(m_text, m_tok.pos, QStringLiteral("слишком глубокая вложенность"));
    }

    static std::unique_ptr<ExpressionNode> binary(Op op, std::unique_ptr<ExpressionNode> a,
                                                  std::unique_ptr<ExpressionNode> b)
    {
        auto node = std::make_unique<ExpressionNode>();
        node->op = op;
        node->children.push_back(std::move(a));
        node->children.push_back(std::move(b));
        return node;
    }

    std::unique_ptr<ExpressionNode> disjunction(int depth)
    {
        checkDepth(depth);
        auto left = conjunction(depth + 1);
        while (isKeyword("or") || isKeyword("xor")) {
            const Op op = isKeyword("or") ? Op::Or : Op::Xor;
            advance();
            left = binary(op, std::move(left), conjunction(depth + 1));
        }
        return left;
    }

    std::unique_ptr<ExpressionNode> conjunction(int depth)
    {
        auto left = negation(depth + 1);
        while (isKeyword("and")) {
            advance();
            left = binary(Op::And, std::move(left), negation(depth + 1));
        }
        return left;
    }

    std::unique_ptr<ExpressionNode> negation(int depth)
    {
        checkDepth(depth);
        if (isKeyword("not")) {
            advance();
            auto node = std::make_unique<ExpressionNode>();
            node->op = Op::Not;
            node->children.push_back(negation(depth + 1));
            return node;
        }
        return comparison(depth + 1);
    }

    std::unique_ptr<ExpressionNode> comparison(int depth)
    {
        auto left = sum(depth + 1);
        if (m_tok.kind == Tok::Op) {
            static const QHash<QString, Op> ops = {{QStringLiteral("="), Op::Eq},  {QStringLiteral("<>"), Op::Ne},
                                                   {QStringLiteral("<"), Op::Lt},  {QStringLiteral(">"), Op::Gt},
                                                   {QStringLiteral("<="), Op::Le}, {QStringLiteral(">="), Op::Ge}};
            const auto it = ops.find(m_tok.text);
            if (it != ops.end()) {
                advance();
                left = binary(*it, std::move(left), sum(depth + 1));
            }
        }
        return left;
    }

    std::unique_ptr<ExpressionNode> sum(int depth)
    {
        auto left = product(depth + 1);
        while (m_tok.kind == Tok::Op && (m_tok.text == QLatin1String("+") || m_tok.text == QLatin1String("-"))) {
            const Op op = m_tok.text == QLatin1String("+") ? Op::Add : Op::Sub;
            advance();
            left = binary(op, std::move(left), product(depth + 1));
        }
        return left;
    }

    std::unique_ptr<ExpressionNode> product(int depth)
    {
        auto left = unary(depth + 1);
        while (true) {
            Op op;
            if (m_tok.kind == Tok::Op && m_tok.text == QLatin1String("*"))
                op = Op::Mul;
            else if (m_tok.kind == Tok::Op && m_tok.text == QLatin1String("/"))
                op = Op::Div;
            else if (isKeyword("div"))
                op = Op::IntDiv;
            else if (isKeyword("mod"))
                op = Op::Mod;
            else
                break;
            advance();
            left = binary(op, std::move(left), unary(depth + 1));
        }
        return left;
    }

    std::unique_ptr<ExpressionNode> unary(int depth)
    {
        checkDepth(depth);
        if (m_tok.kind == Tok::Op && (m_tok.text == QLatin1String("-") || m_tok.text == QLatin1String("+"))) {
            const bool negate = m_tok.text == QLatin1String("-");
            advance();
            auto operand = unary(depth + 1);
            if (!negate)
                return operand;
            auto node = std::make_unique<ExpressionNode>();
            node->op = Op::Neg;
            node->children.push_back(std::move(operand));
            return node;
        }
        return primary(depth + 1);
    }

    std::unique_ptr<ExpressionNode> primary(int depth)
    {
        checkDepth(depth);
        auto node = std::make_unique<ExpressionNode>();
        switch (m_tok.kind) {
        case Tok::Number:
        case Tok::String:
            node->literal = m_tok.value;
            advance();
            return node;
        case Tok::LParen:
        case Tok::LBracket: {
            const Tok close = m_tok.kind == Tok::LParen ? Tok::RParen : Tok::RBracket;
            advance();
            auto inner = disjunction(depth + 1);
            if (m_tok.kind != close)
                syntaxError(m_text, m_tok.pos,
                            close == Tok::RParen ? QStringLiteral("ожидается \")\"")
                                                 : QStringLiteral("ожидается \"]\""));
            advance();
            return inner;
        }
        case Tok::Name: {
            const QString name = m_tok.text;
            const QString upper = name.toUpper();
            advance();
            if (m_tok.kind != Tok::LParen) {
                if (upper == QLatin1String("TRUE") || upper == QLatin1String("FALSE")) {
                    node->literal = upper == QLatin1String("TRUE");
                    return node;
                }
                if (upper == QLatin1String("NULL")) {
                    node->literal = nullValue();
                    return node;
                }
                node->op = Op::Name;
                node->name = name;
                node->upper = upper;
                return node;
            }
            node->op = Op::Call;
            node->name = name;
            node->upper = upper;
            const int open = m_lexer.pos();
            advance();
            if (m_tok.kind == Tok::RParen) {
                advance();
                return node;
            }
            int argStart = open;
            while (true) {
                node->children.push_back(disjunction(depth + 1));
                node->argTexts << m_text.mid(argStart, m_tok.pos - argStart).trimmed();
                if (node->children.size() > 3)
                    syntaxError(m_text, m_tok.pos, QStringLiteral("у функции %1 больше трёх аргументов").arg(name));
                if (m_tok.kind == Tok::Comma) {
                    argStart = m_lexer.pos();
                    advance();
                    continue;
                }
                if (m_tok.kind != Tok::RParen)
                    syntaxError(m_text, m_tok.pos, QStringLiteral("ожидается \")\""));
                advance();
                return node;
            }
        }
        case Tok::End:
            syntaxError(m_text, m_tok.pos, QStringLiteral("неожиданный конец выражения"));
        default:
            syntaxError(m_text, m_tok.pos, QStringLiteral("неожиданный символ"));
        }
    }

    const QString &m_text;
    Lexer m_lexer;
    Token m_tok;
};

} // namespace

Expression::Expression() = default;

Expression Expression::parse(const QString &text)
{
    Expression e;
    e.m_text = text;
    if (text.trimmed().isEmpty())
        return e;
    Parser parser(e.m_text);
    e.m_root = std::shared_ptr<const ExpressionNode>(parser.parseAll().release());
    return e;
}

namespace {

void visitCalls(const ExpressionNode &node, const std::function<void(const QString &, const QStringList &)> &visit)
{
    if (node.op == Op::Call)
        visit(node.name, node.argTexts);
    for (const auto &child : node.children)
        visitCalls(*child, visit);
}

} // namespace

void Expression::forEachCall(const std::function<void(const QString &, const QStringList &)> &visit) const
{
    if (m_root)
        visitCalls(*m_root, visit);
}

} // namespace report
