/*
 * Turns report expression text into a tree and evaluates that tree to a QVariant, and also splits
 * texts that hold bracketed expressions. A lexer hands one token at a time to a recursive descent
 * parser, whose finished tree is owned by an Expression and can be evaluated again without
 * parsing. The evaluator walks the tree and asks the caller's resolvers for names and functions; a
 * function they decline is looked up among the built-ins. Call arguments stay unevaluated until a
 * function asks for them. Malformed text and failed calculations are reported by throwing Error.
 */
#include "platform/report/expression.h"

#include "platform/report/error.h"
#include "platform/report/format.h"
#include "platform/report/value.h"
#include "platform/rtl/date_parsing.h"

#include <cmath>

namespace report {

namespace {

// Deeper nesting than this is refused rather than allowed to exhaust the stack.
constexpr int kMaxDepth = 200;

// The evaluator names the leaf, call, logical and comparison operators and Neg in its switch and
// passes the remaining ones to arithmetic(). A new operator therefore needs its own case unless it
// is a plain two-operand calculation.
enum class Op {
    Literal,
    Name,
    Call,
    Neg,
    Not,
    Add,
    Sub,
    Mul,
    Div,
    IntDiv,
    Mod,
    And,
    Or,
    Xor,
    Eq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
};

} // namespace

// Which fields are filled depends on op. Neg and Not have one child, binary operators have two,
// and a Call has zero to three. The evaluator indexes children without checking, so the parser
// must keep these counts.
struct ExpressionNode
{
    Op op = Op::Literal;
    QVariant literal;
    QString name;  // names and functions, as written
    QString upper; // upper-cased name for the built-ins
    // Source text of each call argument, trimmed and in the same order as children.
    QStringList argTexts;
    std::vector<std::unique_ptr<ExpressionNode>> children;
};

namespace {

// There is no kind for keywords: words such as "and", "div" or "true" arrive as Name, and the
// parser gives them meaning by position.
enum class Tok { End, Number, String, Name, Op, LParen, RParen, LBracket, RBracket, Comma };

struct Token
{
    Tok kind = Tok::End;
    QString text;
    QVariant value;
    // Zero-based offset of the token's first character; syntaxError() adds one for display.
    int pos = 0;
};

bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

// Since the dot is a name character, a qualified name such as Orders.Total is one token rather
// than three.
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

    // Skips white space and returns the next token. At the end of the text it returns End, and
    // does so again on further calls, so the parser may look there more than once.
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
            // The dot belongs to the number only when a digit follows. "1.5" is one floating-point
            // token, while in "1." the number ends at 1 and the dot is then refused as an invalid
            // character.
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
            // Reached by fractions and by whole numbers too large for 64 bits, so
            // 9223372036854775808 becomes a double instead of an error.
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
                    // After a dot, a double-quoted part may hold characters that a plain name
                    // cannot. The quotes are dropped, so A."My Field" yields the name A.My Field,
                    // and the loop goes on in case another dot follows.
                    name += readQuoted(d);
                } else {
                    break;
                }
            }
            t.kind = Tok::Name;
            t.text = name;
            return t;
        }
        // The character is consumed before the switch, so the cases for "<" and ">" find a
        // possible second operator character at m_pos.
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
    // Expects m_pos on the opening quote and leaves it just past the closing one. A doubled quote
    // stands for one quote character, so 'it''s' gives it's. An unclosed text is reported at its
    // opening quote, not at the end of the input.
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

    // Only a reference is held, so the text must outlive the lexer. The parser has the same
    // requirement.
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
        // Loads the first token. From here on each parse method expects m_tok to be the first
        // unread token and leaves it on the token after what it consumed.
        advance();
    }

    // Starts at the loosest binding level; each level calls the next tighter one: or/xor, and,
    // not, comparison, sum, product, sign, operand.
    std::unique_ptr<ExpressionNode> parseAll()
    {
        auto node = disjunction(0);
        // The grammar stops at the first token it cannot use, so without this check "1 2" would
        // quietly evaluate to 1.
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

    // Depth grows by one per grammar level, not per bracket. A bracket pair costs eight levels
    // from one disjunction() to the next, so 24 nested pairs around a plain operand pass and a
    // 25th is refused.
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
        // Both operators share one level and group from the left: "a or b xor c" means "(a or b)
        // xor c".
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

    // "not" binds more loosely than a comparison, so "not a = b" means "not (a = b)". The
    // recursion allows "not not a".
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

    // Accepts at most one comparison operator. In "a < b < c" the second "<" is left unread, and
    // parseAll() rejects it as surplus text.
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

    // Groups from the left, so "8 / 4 * 2" is 4, not 1. The words "div" and "mod" are Name tokens
    // and act as operators only when found here, after an operand.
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

    // A sign binds tighter than multiplication and may follow another operator, as in "2 * -3" or
    // "2 - -3".
    std::unique_ptr<ExpressionNode> unary(int depth)
    {
        checkDepth(depth);
        if (m_tok.kind == Tok::Op && (m_tok.text == QLatin1String("-") || m_tok.text == QLatin1String("+"))) {
            const bool negate = m_tok.text == QLatin1String("-");
            advance();
            auto operand = unary(depth + 1);
            // A plus sign leaves no node behind, so its operand keeps its type; +'5' is still a
            // text.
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
        // A new node is a Literal by default, so the number, string, boolean and null branches
        // only fill in the value.
        auto node = std::make_unique<ExpressionNode>();
        switch (m_tok.kind) {
        case Tok::Number:
        case Tok::String:
            node->literal = m_tok.value;
            advance();
            return node;
        case Tok::LParen:
        case Tok::LBracket: {
            // Square brackets group like round ones, but a group must close with the kind that
            // opened it.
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
            // An opening bracket decides between call and name, so NOW() is a function call while
            // a bare NOW goes to the name resolver. It also means TRUE, FALSE and NULL are
            // constants only when no bracket follows.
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
            // Must be read before advance(): the current token is "(", so the lexer stands right
            // after it, where the first argument's text begins.
            const int open = m_lexer.pos();
            advance();
            if (m_tok.kind == Tok::RParen) {
                advance();
                return node;
            }
            int argStart = open;
            while (true) {
                node->children.push_back(disjunction(depth + 1));
                // The current token is now the one that ended the argument, so its position marks
                // the end of the text. For "F(a + 1, b)" the first argument runs from offset 2 to
                // the comma at 7, giving "a + 1".
                node->argTexts << m_text.mid(argStart, m_tok.pos - argStart).trimmed();
                if (node->children.size() > 3)
                    syntaxError(m_text, m_tok.pos, QStringLiteral("у функции %1 больше трёх аргументов").arg(name));
                if (m_tok.kind == Tok::Comma) {
                    // As with the opening bracket, the position just past the comma has to be
                    // taken before the next token is read.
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

// Turns infinity and NaN into an error, so an overflowing calculation does not put them into a
// report.
QVariant numberResult(double value)
{
    if (!std::isfinite(value))
        throw Error(QStringLiteral("Результат вычисления вне допустимого диапазона"));
    return value;
}

// Null and invalid values count as integers and so take the integer path, with toInteger()
// supplying their value. Booleans and unsigned 64-bit values are not listed and are calculated as
// doubles.
bool bothIntegers(const QVariant &a, const QVariant &b)
{
    auto isInt = [](const QVariant &v) {
        const int t = v.typeId();
        return t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::UInt || t == QMetaType::Short
               || !v.isValid() || isNull(v);
    };
    return isInt(a) && isInt(b);
}

// Tells whether a text fails to convert, using the Error thrown by toNumber() as the test. Values
// that are not texts give false.
bool isTextNotNumber(const QVariant &v)
{
    if (v.typeId() != QMetaType::QString)
        return false;
    try {
        (void)toNumber(v);
        return false;
    } catch (const Error &) {
        return true;
    }
}

QVariant arithmetic(Op op, const QVariant &a, const QVariant &b)
{
    if (op == Op::Add) {
        const bool aText = a.typeId() == QMetaType::QString;
        const bool bText = b.typeId() == QMetaType::QString;
        // Plus joins two texts even if both look numeric: '1' + '2' is '12'. With one text, it
        // joins when the other side is empty or null, or when the text is not a number. Otherwise
        // it adds, so '5' + 1 gives 6.
        if ((aText && bText) || (aText && (isEmpty(b) || isNull(b) || isTextNotNumber(a)))
            || (bText && (isEmpty(a) || isNull(a) || isTextNotNumber(b))))
            return toText(a) + toText(b);
    }
    // Only a date on the left keeps the result a date. A number plus a date, or a date minus a
    // date, falls through to plain numbers.
    if (op == Op::Add && isDateTime(a) && !isDateTime(b))
        return daysToDateTime(toNumber(a) + toNumber(b));
    // Keeps whole-number results exact. On overflow the switch is left and the same operation is
    // repeated below in doubles, so 9223372036854775807 + 1 gives an approximate value rather than
    // wrapping. Division is not handled here, so 7 / 2 is 3.5.
    if (bothIntegers(a, b)) {
        const qint64 x = toInteger(a), y = toInteger(b);
        qint64 r = 0;
        switch (op) {
        case Op::Add:
            if (!__builtin_add_overflow(x, y, &r))
                return qlonglong(r);
            break;
        case Op::Sub:
            if (!__builtin_sub_overflow(x, y, &r))
                return qlonglong(r);
            break;
        case Op::Mul:
            if (!__builtin_mul_overflow(x, y, &r))
                return qlonglong(r);
            break;
        default:
            break;
        }
    }
    const double x = toNumber(a), y = toNumber(b);
    switch (op) {
    case Op::Add:
        return numberResult(x + y);
    case Op::Sub:
        return numberResult(x - y);
    case Op::Mul:
        return numberResult(x * y);
    case Op::Div:
        if (y == 0.0)
            throw Error(QStringLiteral("Деление на ноль"));
        return numberResult(x / y);
    case Op::IntDiv:
    case Op::Mod: {
        // The zero test has to use the converted integers, since those are the actual divisors.
        // Division truncates toward zero and the remainder takes the sign of the left side: -7 div
        // 2 is -3 and -7 mod 2 is -1.
        const qint64 xi = toInteger(a), yi = toInteger(b);
        if (yi == 0)
            throw Error(QStringLiteral("Деление на ноль"));
        // The quotient would be one more than the largest 64-bit value. C++ leaves both / and %
        // undefined for this pair, so it is refused for "mod" as well.
        if (xi == std::numeric_limits<qint64>::min() && yi == -1)
            throw Error(QStringLiteral("Результат вычисления вне допустимого диапазона"));
        return qlonglong(op == Op::IntDiv ? xi / yi : xi % yi);
    }
    default:
        return {};
    }
}

} // namespace

const QString &FunctionCall::name() const
{
    return m_node.name;
}

int FunctionCall::argCount() const
{
    return int(m_node.children.size());
}

// An index out of range gives an empty string.
QString FunctionCall::argText(int index) const
{
    return m_node.argTexts.value(index);
}

// Evaluates the argument anew on each call, so a function that needs a value twice should keep it.
// An index out of range gives an invalid QVariant. Passing the depth on keeps nested calls under
// the evaluator's limit.
QVariant FunctionCall::arg(int index) const
{
    if (index < 0 || index >= int(m_node.children.size()))
        return {};
    return m_evaluator.eval(*m_node.children[size_t(index)], m_depth + 1);
}

Expression::Expression() = default;

Expression Expression::parse(const QString &text)
{
    Expression e;
    e.m_text = text;
    // Blank text is not an error: the expression has no root and evaluates to an invalid QVariant.
    if (text.trimmed().isEmpty())
        return e;
    Parser parser(e.m_text);
    // The tree becomes constant once parsed, which lets several holders share it without copying
    // nodes.
    e.m_root = std::shared_ptr<const ExpressionNode>(parser.parseAll().release());
    return e;
}

namespace {

// Visits an outer call before the calls within its arguments. It follows the tree rather than an
// evaluation, so both branches of an IF are reported.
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

Evaluator::Evaluator(NameResolver names, FunctionResolver functions)
    : m_names(std::move(names))
    , m_functions(std::move(functions))
{}

QVariant Evaluator::evaluate(const QString &text) const
{
    return evaluate(Expression::parse(text));
}

QVariant Evaluator::evaluate(const Expression &expression) const
{
    if (!expression.m_root)
        return {};
    return eval(*expression.m_root, 0);
}

// Computes a node from its children, one depth step per tree level. A long flat chain costs the
// parser no depth but builds a tree leaning to the left, so 801 additions in a row reach depth 801
// and exceed the limit of 800.
QVariant Evaluator::eval(const ExpressionNode &node, int depth) const
{
    // Function resolvers may evaluate further texts through this evaluator.
    if (depth > kMaxDepth * 4)
        throw Error(QStringLiteral("Слишком глубокая вложенность вычислений"));
    switch (node.op) {
    case Op::Literal:
        return node.literal;
    case Op::Name: {
        QVariant value;
        // A name that the resolver does not know gives an invalid value without an error, unlike
        // an unknown function.
        if (m_names && m_names(node.name, value))
            return value;
        return {};
    }
    case Op::Call:
        return call(node, depth);
    case Op::Neg: {
        const QVariant v = eval(*node.children[0], depth + 1);
        // The smallest 64-bit integer has no positive counterpart, so it is negated as a double.
        if (bothIntegers(v, v) && toInteger(v) != std::numeric_limits<qint64>::min())
            return qlonglong(-toInteger(v));
        return numberResult(-toNumber(v));
    }
    case Op::Not:
        return !toBool(eval(*node.children[0], depth + 1));
    case Op::And:
        // Both sides are evaluated lazily from the left, as conditions expect.
        return toBool(eval(*node.children[0], depth + 1)) && toBool(eval(*node.children[1], depth + 1));
    case Op::Or:
        return toBool(eval(*node.children[0], depth + 1)) || toBool(eval(*node.children[1], depth + 1));
    case Op::Xor:
        return toBool(eval(*node.children[0], depth + 1)) != toBool(eval(*node.children[1], depth + 1));
    case Op::Eq:
    case Op::Ne:
    case Op::Lt:
    case Op::Gt:
    case Op::Le:
    case Op::Ge: {
        const int c = compareValues(eval(*node.children[0], depth + 1), eval(*node.children[1], depth + 1));
        switch (node.op) {
        case Op::Eq:
            return c == 0;
        case Op::Ne:
            return c != 0;
        case Op::Lt:
            return c < 0;
        case Op::Gt:
            return c > 0;
        case Op::Le:
            return c <= 0;
        default:
            return c >= 0;
        }
    }
    default:
        return arithmetic(node.op, eval(*node.children[0], depth + 1), eval(*node.children[1], depth + 1));
    }
}

QVariant Evaluator::call(const ExpressionNode &node, int depth) const
{
    const FunctionCall fc(*this, node, depth);
    QVariant result;
    // The caller's functions are asked first and can replace a built-in of the same name. The
    // built-ins are tried only when the resolver is absent or returns false.
    if (m_functions && m_functions(fc, result))
        return result;
    bool known = false;
    result = builtin(fc, known);
    if (!known)
        throw Error(QStringLiteral("Неизвестная функция: %1").arg(node.name));
    return result;
}

// Matches the upper-cased name, so built-ins ignore letter case. The known flag is set at once and
// cleared only when no branch matched, which lets call() tell an unknown function from one that
// returned an invalid value.
QVariant Evaluator::builtin(const FunctionCall &fc, bool &known) const
{
    const QString &u = fc.m_node.upper;
    const int n = fc.argCount();
    known = true;
    auto need = [&](int count) {
        if (n != count)
            throw Error(QStringLiteral("Неверное число аргументов функции %1").arg(fc.name()));
    };
    if (u == QLatin1String("IF")) {
        need(3);
        // Only the chosen branch is evaluated, so IF(x = 0, 0, 10 / x) does not divide by zero.
        return toBool(fc.arg(0)) ? fc.arg(1) : fc.arg(2);
    }
    if (u == QLatin1String("STR")) {
        need(1);
        return toText(fc.arg(0));
    }
    if (u == QLatin1String("INT") || u == QLatin1String("TRUNC")) {
        need(1);
        return qlonglong(toInteger(fc.arg(0)));
    }
    if (u == QLatin1String("FRAC")) {
        need(1);
        const double x = toNumber(fc.arg(0));
        // The sign is kept: FRAC(-2.75) is -0.75.
        return x - std::trunc(x);
    }
    if (u == QLatin1String("ROUND")) {
        need(1);
        const double x = toNumber(fc.arg(0));
        // Checked before llround(), whose result is unspecified when it does not fit in 64 bits.
        // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
        if (std::fabs(x) > 9.2e18)
            throw Error(QStringLiteral("Число вне допустимого диапазона"));
        return qlonglong(std::llround(x));
    }
    if (u == QLatin1String("ABS")) {
        need(1);
        const QVariant v = fc.arg(0);
        if (bothIntegers(v, v) && toInteger(v) != std::numeric_limits<qint64>::min())
            return qlonglong(std::llabs(toInteger(v)));
        return std::fabs(toNumber(v));
    }
    if (u == QLatin1String("LENGTH")) {
        need(1);
        return qlonglong(toText(fc.arg(0)).size());
    }
    if (u == QLatin1String("COPY")) {
        need(3);
        const QString s = toText(fc.arg(0));
        // Positions count from 1, and a smaller start is raised to 1 without shortening the count:
        // COPY('abcdef', 2, 3) is 'bcd' and COPY('abc', 0, 2) is 'ab'.
        const qint64 from = qMax<qint64>(1, toInteger(fc.arg(1)));
        const qint64 count = toInteger(fc.arg(2));
        if (count <= 0 || from > s.size())
            return QString();
        // The count is capped at the text length, so a huge value can be passed on; mid() then
        // stops at the end of the text.
        return s.mid(from - 1, qMin<qint64>(count, s.size()));
    }
    if (u == QLatin1String("POS")) {
        need(2);
        // The text to look for comes first. indexOf() returns -1 when nothing is found, so adding
        // one gives 0 for a miss and a 1-based position otherwise: POS('c', 'abc') is 3.
        return qlonglong(toText(fc.arg(1)).indexOf(toText(fc.arg(0))) + 1);
    }
    if (u == QLatin1String("UPPERCASE")) {
        need(1);
        return toText(fc.arg(0)).toUpper();
    }
    if (u == QLatin1String("LOWERCASE")) {
        need(1);
        return toText(fc.arg(0)).toLower();
    }
    if (u == QLatin1String("TRIM")) {
        need(1);
        return toText(fc.arg(0)).trimmed();
    }
    if (u == QLatin1String("FORMATFLOAT")) {
        need(2);
        return formatFloat(toText(fc.arg(0)), toNumber(fc.arg(1)));
    }
    if (u == QLatin1String("FORMATDATETIME")) {
        need(2);
        const QVariant v = fc.arg(1);
        // Accepts a date value or a number of days, which is converted first.
        const QDateTime dt = isDateTime(v) ? v.toDateTime() : daysToDateTime(toNumber(v));
        return formatDateTime(toText(fc.arg(0)), dt);
    }
    if (u == QLatin1String("STRTOFLOAT")) {
        need(1);
        return toNumber(toText(fc.arg(0)));
    }
    if (u == QLatin1String("STRTODATE") || u == QLatin1String("DATETOSTR")) {
        need(1);
        const QVariant v = fc.arg(0);
        if (u == QLatin1String("DATETOSTR")) {
            const QDateTime dt = isDateTime(v) ? v.toDateTime() : daysToDateTime(toNumber(v));
            return formatDateTime(shortDateFormat(), dt);
        }
        const QString text = toText(v).trimmed();
        if (const auto days = rtl::tryStrToDate(text))
            return daysToDateTime(*days);
        throw Error(QStringLiteral("\"%1\" не является датой").arg(text));
    }
    if (u == QLatin1String("MAXNUM") || u == QLatin1String("MINNUM")) {
        need(2);
        const QVariant a = fc.arg(0), b = fc.arg(1);
        const bool aBigger = compareValues(a, b) > 0;
        // For MINNUM(2, 5) aBigger is false and so is the name test; they match, and a, which is
        // 2, is returned. For equal values MAXNUM returns b and MINNUM returns a. The chosen
        // argument keeps its own type.
        return (u == QLatin1String("MAXNUM")) == aBigger ? a : b;
    }
    if (u == QLatin1String("ISNULL")) {
        need(1);
        const QVariant v = fc.arg(0);
        // Empty values count as null too.
        return isNull(v) || isEmpty(v);
    }
    if (u == QLatin1String("DATE")) {
        need(0);
        return QDateTime(QDate::currentDate(), QTime(0, 0));
    }
    if (u == QLatin1String("TIME") || u == QLatin1String("NOW")) {
        need(0);
        return QDateTime::currentDateTime();
    }
    known = false;
    return {};
}

// Splits the text into literal pieces and parsed expressions, in source order. A "]" outside an
// expression is ordinary text, while a "[" without its partner is an error.
TextTemplate::TextTemplate(const QString &text)
{
    QString literal;
    const int n = int(text.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('[')) {
            literal += c;
            continue;
        }
        // Find the matching bracket, skipping quoted texts inside the expression.
        int depth = 0, j = i;
        // Null while outside quotes. A doubled quote closes and at once reopens the quoted text,
        // so brackets after it are still skipped.
        QChar quote;
        for (; j < n; ++j) {
            const QChar d = text[j];
            if (!quote.isNull()) {
                if (d == quote)
                    quote = QChar();
                continue;
            }
            if (d == QLatin1Char('\'') || d == QLatin1Char('"'))
                quote = d;
            else if (d == QLatin1Char('['))
                ++depth;
            else if (d == QLatin1Char(']') && --depth == 0)
                break;
        }
        if (j >= n)
            throw Error(QStringLiteral("Незакрытая скобка \"[\" в тексте \"%1\"").arg(text));
        // Stored before the expression to keep the order; empty literals are left out, so adjacent
        // expressions have nothing between them.
        if (!literal.isEmpty()) {
            m_pieces.append(Piece{false, literal, {}});
            literal.clear();
        }
        const QString inner = text.mid(i + 1, j - i - 1);
        // Parsing happens here, so a syntax error surfaces when the template is built, not when it
        // is evaluated.
        m_pieces.append(Piece{true, inner, Expression::parse(inner)});
        // Moves to the closing bracket; the loop's own increment then steps past it.
        i = j;
    }
    if (!literal.isEmpty())
        m_pieces.append(Piece{false, literal, {}});
}

bool TextTemplate::hasExpressions() const
{
    for (const Piece &p : m_pieces)
        if (p.isExpression)
            return true;
    return false;
}

// The one format applies to each expression's value, while literal pieces are copied unchanged.
QString TextTemplate::evaluate(const Evaluator &evaluator, const QString &format) const
{
    QString out;
    for (const Piece &p : m_pieces) {
        if (!p.isExpression)
            out += p.text;
        else
            out += formatValue(evaluator.evaluate(p.expression), format);
    }
    return out;
}

} // namespace report
