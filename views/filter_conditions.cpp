#include "views/filter_conditions.h"

#include "platform/data/quoting.h"
#include "platform/rtl/errors.h"
#include "shell/containers/big_arr.h"
#include "shell/helpers/text_utils.h"

#include <QRegularExpression>

#include <optional>

namespace views {

namespace {

enum class ValueShape { AsTyped, LikeEnd, LikeStart, LikeBoth, List, Interval };

struct Operator
{
    QString sql;
    ValueShape shape = ValueShape::AsTyped;
};

struct RowContext
{
    QString field;
    QString caption;
    bool strField = false;
};

[[noreturn]] void refuse(const RowContext &row, const QString &value)
{
    throw rtl::Error(QStringLiteral("{*Недопустимое значение в условии по полю «%1»: %2*}").arg(row.caption, value));
}

[[noreturn]] void refuseWord(const RowContext &row, const QString &word)
{
    throw rtl::Error(QStringLiteral("{*Недопустимое слово «%1» в условии по полю «%2»*}").arg(word, row.caption));
}

// The menu words and what they stand for. Only the words of the menus are
// taken: anything else would reach SQL as typed. A list or an interval of
// texts has no quoted form, and the string rows' menu offers neither.
Operator operatorFor(const RowContext &row, const QString &word)
{
    const QString w = word.trimmed().toLower();
    if (w.isEmpty())
        return row.strField ? Operator{QStringLiteral("LIKE"), ValueShape::LikeEnd} : Operator{QStringLiteral("=")};
    if (w == QStringLiteral("список") && !row.strField)
        return {QStringLiteral("IN"), ValueShape::List};
    if (w == QStringLiteral("интервал") && !row.strField)
        return {QStringLiteral("BETWEEN"), ValueShape::Interval};
    if (w == QStringLiteral("начинается с"))
        return {QStringLiteral("LIKE"), ValueShape::LikeEnd};
    // The word is cut to the 15 characters a row keeps of it.
    if (w == QStringLiteral("заканчивается на").left(TFilterCondRec::kOperWordLength))
        return {QStringLiteral("LIKE"), ValueShape::LikeStart};
    if (w == QStringLiteral("содержит"))
        return {QStringLiteral("LIKE"), ValueShape::LikeBoth};
    if (w == QStringLiteral("like"))
        return {word.trimmed(), ValueShape::LikeEnd};
    for (const char *comparison : {"=", "<>", ">", "<", ">=", "<="}) {
        if (w == QLatin1String(comparison))
            return {w};
    }
    refuseWord(row, word);
}

// The connector words of the menus (and the SQL words they stand for); an
// empty one joins with `empty`.
QString connectorFor(const RowContext &row, const QString &word, const QString &empty)
{
    const QString w = shell::UpperCaseRus(word.trimmed());
    if (w == QStringLiteral("И") || w == QStringLiteral("AND"))
        return QStringLiteral("AND");
    if (w == QStringLiteral("ИЛИ") || w == QStringLiteral("OR"))
        return QStringLiteral("OR");
    if (w.isEmpty())
        return empty;
    refuseWord(row, word);
}

// One number as SQL takes it: a sign, digits and at most one decimal
// separator, the comma read as the point where `decimalComma` allows.
std::optional<QString> numberText(const QString &text, bool decimalComma)
{
    static const QRegularExpression withComma(QStringLiteral("^[+-]?([0-9]+([.,][0-9]+)?|[.,][0-9]+)$"));
    static const QRegularExpression withPoint(QStringLiteral("^[+-]?([0-9]+(\\.[0-9]+)?|\\.[0-9]+)$"));
    const QString t = text.trimmed();
    if (!(decimalComma ? withComma : withPoint).match(t).hasMatch())
        return std::nullopt;
    return QString(t).replace(QLatin1Char(','), QLatin1Char('.'));
}

// The value of a row without quotes as SQL text: one number, a list of
// numbers in parentheses or two numbers joined by AND, as its operator asks.
std::optional<QString> numberForm(const Operator &op, const QString &form)
{
    switch (op.shape) {
    case ValueShape::List: {
        const QString t = form.trimmed();
        if (!t.startsWith(QLatin1Char('(')) || !t.endsWith(QLatin1Char(')')))
            return std::nullopt;
        const QStringList items = t.mid(1, t.size() - 2).split(QLatin1Char(','));
        for (const QString &item : items) {
            if (!numberText(item, false))
                return std::nullopt;
        }
        return form;
    }
    case ValueShape::Interval: {
        static const QRegularExpression andWord(QStringLiteral("\\bAND\\b"), QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch found = andWord.match(form);
        if (!found.hasMatch())
            return std::nullopt;
        const auto low = numberText(form.left(found.capturedStart()), true);
        const auto high = numberText(form.mid(found.capturedEnd()), true);
        if (!low || !high)
            return std::nullopt;
        return *low + QLatin1Char(' ') + found.captured() + QLatin1Char(' ') + *high;
    }
    default:
        return numberText(form, true);
    }
}

// The value in the shape its operator asks; empty when the value cannot
// stand there.
QString valueForm(const Operator &op, const QString &value)
{
    const bool hasWildcard = value.contains(QLatin1Char('%')) || value.contains(QLatin1Char('_'));
    switch (op.shape) {
    case ValueShape::LikeEnd:
        return hasWildcard ? value : value + QLatin1Char('%');
    case ValueShape::LikeStart:
        return hasWildcard ? value : QLatin1Char('%') + value;
    case ValueShape::LikeBoth:
        return hasWildcard ? value : QLatin1Char('%') + value + QLatin1Char('%');
    case ValueShape::List: {
        QString list = value;
        if (!list.trimmed().startsWith(QLatin1Char('(')))
            list.prepend(QLatin1Char('('));
        const qsizetype close = list.indexOf(QLatin1Char(')'));
        if (close < 0 || close != list.size() - 1)
            list.append(QLatin1Char(')'));
        return list;
    }
    case ValueShape::Interval:
    case ValueShape::AsTyped:
        break;
    }
    return value;
}

// One comparison "(field op literal)"; refuses what cannot be made safe.
QString comparison(const RowContext &row, const QString &word, const QString &value)
{
    const Operator op = operatorFor(row, word);
    const QString form = valueForm(op, value);
    // A Like comparison always takes a string, whatever the field.
    const bool quote = row.strField || op.sql.compare(QStringLiteral("like"), Qt::CaseInsensitive) == 0;
    QString literal;
    if (quote) {
        literal = data::quoted(form);
    } else {
        const auto number = numberForm(op, form);
        if (!number)
            refuse(row, value);
        literal = *number;
    }
    return QLatin1Char('(') + row.field + QLatin1Char(' ') + op.sql.trimmed() + QLatin1Char(' ') + literal
           + QLatin1Char(')');
}

} // namespace

FilterBuildResult BuildFilter(const shell::TBigArr &records, bool ignoreCase, const QStringList &captions)
{
    FilterBuildResult result;
    QString pending;
    QStringList tables;
    for (int i = 0; i < records.Count(); ++i) {
        const auto &rec = *static_cast<const TFilterCondRec *>(records.ItemAddr(i));
        RowContext row;
        row.strField = rec.StrField;
        row.field = ignoreCase && rec.StrField ? QStringLiteral("UpCaseStr (") + rec.FieldName.text() + QLatin1Char(')')
                                               : rec.FieldName.text();
        row.caption = i < captions.size() && !captions.at(i).isEmpty() ? captions.at(i) : rec.FieldName.text();
        QString value1 = rec.Value1.text();
        QString value2 = rec.Value2.text();
        if (ignoreCase) {
            value1 = value1.toUpper();
            value2 = value2.toUpper();
        }
        QString condition;
        if (!value1.isEmpty())
            condition = comparison(row, rec.Oper1.text(), value1);
        if (!value2.isEmpty()) {
            const QString second = comparison(row, rec.Oper2.text(), value2);
            // A second value without a first stands alone.
            condition = condition.isEmpty() ? second
                                            : QLatin1Char('(') + condition + QLatin1Char(' ')
                                                  + connectorFor(row, rec.OperBetween.text(), QStringLiteral("And"))
                                                  + second + QLatin1Char(')');
        }
        if (condition.isEmpty())
            continue;
        QString line = condition;
        const QString before = connectorFor(row, rec.OperBefore.text(), QString());
        const QString after = connectorFor(row, rec.OperAfter.text(), QStringLiteral("And"));
        const QString extra = rec.AddAnd.text();
        if (!extra.isEmpty()) {
            const bool seen = std::any_of(result.where.cbegin(), result.where.cend(),
                                          [&extra](const QString &l) { return l.contains(extra); });
            if (!seen)
                line = extra + QLatin1Char(' ') + line;
        }
        // One connector joins two conditions: the row's own word before, else
        // the previous row's connector after. The first condition has nothing
        // to join, so its word before is dropped.
        if (!result.where.isEmpty())
            line = (before.isEmpty() ? pending : before) + QLatin1Char(' ') + line;
        result.where << line;
        pending = after;
        const QString t = shell::UpperCaseRus(rec.CondTables.text()).trimmed();
        if (!t.isEmpty())
            tables << t;
    }
    result.tables = tables.join(QLatin1Char(','));
    return result;
}

} // namespace views
