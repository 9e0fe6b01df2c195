/*
 * Walks a parsed expression tree and computes its value. Names and functions go to the resolvers
 * given by the owner; a function the resolver does not take falls back to the built-in set, and
 * one unknown to both is an error. Integer operands stay 64-bit integers as long as the result
 * fits, otherwise the work moves to doubles. Failures are thrown as Error, or as InputError where
 * a text could not be converted and a dialog may ask for it again.
 */
#include "platform/report/evaluator.h"

#include "platform/report/error.h"
#include "platform/report/expression_p.h"
#include "platform/report/format.h"
#include "platform/report/value.h"
#include "platform/rtl/date_parsing.h"

#include <QDateTime>

#include <cmath>
#include <limits>

namespace report {

namespace {

// Infinity and NaN stop here, so 1e308 * 10 is reported as out of range instead of reaching a
// report as a value.
QVariant numberResult(double value)
{
    if (!std::isfinite(value))
        throw Error(QStringLiteral("Результат вычисления вне допустимого диапазона"));
    return value;
}

// An empty or null operand counts as an integer, so it does not by itself push the sum onto
// doubles. Callers pass the same value twice to test just one.
bool bothIntegers(const QVariant &a, const QVariant &b)
{
    auto isInt = [](const QVariant &v) {
        const int t = v.typeId();
        return t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::UInt || t == QMetaType::Short
               || !v.isValid() || isNull(v);
    };
    return isInt(a) && isInt(b);
}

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
        // Plus joins texts or adds numbers: "2" + "3" gives "23", "2" + 5 gives 7, and "No " + 5
        // gives "No 5". A text beside an empty or null value is joined too.
        if ((aText && bText) || (aText && (isEmpty(b) || isNull(b) || isTextNotNumber(a)))
            || (bText && (isEmpty(a) || isNull(a) || isTextNotNumber(b))))
            return toText(a) + toText(b);
    }
    // Only a date on the left plus a number of days stays a date; a date on the right, or a
    // subtraction, falls through to a plain number.
    if (op == Op::Add && isDateTime(a) && !isDateTime(b))
        return daysToDateTime(toNumber(a) + toNumber(b));
    if (bothIntegers(a, b)) {
        const qint64 x = toInteger(a), y = toInteger(b);
        qint64 r = 0;
        switch (op) {
        case Op::Add:
            // On overflow the case breaks out to the double arithmetic below, so the largest
            // 64-bit integer plus 1 gives about 9.22e18 rather than a wrapped negative. Division
            // has no case here, so 4 / 2 comes out as a double.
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
        const qint64 xi = toInteger(a), yi = toInteger(b);
        if (yi == 0)
            throw Error(QStringLiteral("Деление на ноль"));
        // The one quotient that does not fit: the lowest 64-bit integer divided by -1 is undefined
        // in C++, for the remainder as well.
        if (xi == std::numeric_limits<qint64>::min() && yi == -1)
            throw Error(QStringLiteral("Результат вычисления вне допустимого диапазона"));
        return qlonglong(op == Op::IntDiv ? xi / yi : xi % yi);
    }
    default:
        return {};
    }
}

} // namespace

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

QVariant Evaluator::eval(const ExpressionNode &node, int depth) const
{
    // Function resolvers may evaluate further texts through this evaluator.
    if (depth > kMaxDepth * 4)
        throw Error(QStringLiteral("Слишком глубокая вложенность вычислений"));
    switch (node.op) {
    case Op::Literal:
        return node.literal;
    case Op::Name: {
        // A name nobody resolves is an empty value, unlike an unknown function, which throws.
        QVariant value;
        if (m_names && m_names(node.name, value))
            return value;
        return {};
    }
    case Op::Call:
        return call(node, depth);
    case Op::Neg: {
        const QVariant v = eval(*node.children[0], depth + 1);
        // The lowest 64-bit integer has no positive counterpart, so it is negated as a double.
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
    // The resolver is asked first, so it can replace a built-in function by answering for its
    // name.
    if (m_functions && m_functions(fc, result))
        return result;
    bool known = false;
    result = builtin(fc, known);
    if (!known)
        throw Error(QStringLiteral("Неизвестная функция: %1").arg(node.name));
    return result;
}

QVariant Evaluator::builtin(const FunctionCall &fc, bool &known) const
{
    // The upper-cased name makes the comparisons below independent of how the expression spells
    // the function.
    const QString &u = fc.m_node.upper;
    const int n = fc.argCount();
    known = true;
    auto need = [&](int count) {
        if (n != count)
            throw Error(QStringLiteral("Неверное число аргументов функции %1").arg(fc.name()));
    };
    if (u == QLatin1String("IF")) {
        need(3);
        // Only the chosen branch is asked for, so If(x = 0, 0, 1 / x) does not divide when x is 0.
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
        return x - std::trunc(x);
    }
    if (u == QLatin1String("ROUND")) {
        need(1);
        const double x = toNumber(fc.arg(0));
        // llround is undefined beyond 64 bits, so the limit sits just under 9.22e18. Halves go
        // away from zero: 2.5 gives 3 and -2.5 gives -3.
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
        // Positions count from 1, and a smaller start is taken as 1.
        const qint64 from = qMax<qint64>(1, toInteger(fc.arg(1)));
        const qint64 count = toInteger(fc.arg(2));
        if (count <= 0 || from > s.size())
            return QString();
        // The count is cut to the text's length and mid stops at the end: Copy("Report", 3, 100)
        // takes up to 6 characters from index 2 and gives "port".
        return s.mid(from - 1, qMin<qint64>(count, s.size()));
    }
    if (u == QLatin1String("POS")) {
        need(2);
        // The sought text is the first argument. indexOf counts from 0 and gives -1 for no match,
        // so adding 1 gives 1-based positions and 0 for not found.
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
        const QDateTime dt = isDateTime(v) ? v.toDateTime() : daysToDateTime(toNumber(v));
        return formatDateTime(toText(fc.arg(0)), dt);
    }
    if (u == QLatin1String("STRTOFLOAT")) {
        need(1);
        try {
            return toNumber(toText(fc.arg(0)));
        } catch (const InputError &) {
            // Must precede the Error clause, its base class: a nested conversion has already named
            // its own source.
            throw;
        } catch (const Error &e) {
            // Carries the argument as written in the expression, not its value, so that a dialog
            // can find the field it names.
            throw InputError(e.message(), fc.argText(0).trimmed(), QStringLiteral("введите число"));
        }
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
        throw InputError(QStringLiteral("\"%1\" не является датой").arg(text), fc.argText(0).trimmed(),
                         QStringLiteral("введите дату"));
    }
    if (u == QLatin1String("MAXNUM") || u == QLatin1String("MINNUM")) {
        need(2);
        const QVariant a = fc.arg(0), b = fc.arg(1);
        const bool aBigger = compareValues(a, b) > 0;
        // Maxnum(3, 5): aBigger is false, the comparison is false and b, 5, is returned; Minnum(3,
        // 5) compares false with false and returns a, 3.
        return (u == QLatin1String("MAXNUM")) == aBigger ? a : b;
    }
    if (u == QLatin1String("ISNULL")) {
        need(1);
        const QVariant v = fc.arg(0);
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
    // Reached when no name matched; call() then reports the function as unknown.
    known = false;
    return {};
}

} // namespace report
