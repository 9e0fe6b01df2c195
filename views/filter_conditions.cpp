#include "views/filter_conditions.h"

#include "platform/data/quoting.h"
#include "platform/rtl/errors.h"
#include "shell/containers/big_arr.h"
#include "shell/helpers/text_utils.h"

#include <QRegularExpression>

namespace views {

namespace {

enum class ValueShape { AsTyped, LikeEnd, LikeStart, LikeBoth, List, Interval };

struct Operator
{
    QString sql;
    ValueShape shape = ValueShape::AsTyped;
};

// The menu words and what they stand for; the rest (=, <>, >, <, >=, <=,
// Like) are SQL already.
Operator operatorFor(const QString &word, bool strField)
{
    const QString w = word.toLower();
    if (w.isEmpty())
        return strField ? Operator{QStringLiteral("LIKE"), ValueShape::LikeEnd} : Operator{QStringLiteral("=")};
    if (w == QStringLiteral("список"))
        return {QStringLiteral("IN"), ValueShape::List};
    if (w == QStringLiteral("интервал"))
        return {QStringLiteral("BETWEEN"), ValueShape::Interval};
    if (w == QStringLiteral("начинается с"))
        return {QStringLiteral("LIKE"), ValueShape::LikeEnd};
    // The word is cut to the 15 characters a row keeps of it.
    if (w == QStringLiteral("заканчивается на").left(TFilterCondRec::kOperWordLength))
        return {QStringLiteral("LIKE"), ValueShape::LikeStart};
    if (w == QStringLiteral("содержит"))
        return {QStringLiteral("LIKE"), ValueShape::LikeBoth};
    if (w == QStringLiteral("like"))
        return {word, ValueShape::LikeEnd};
    return {word};
}

// The connector words of the menus; an empty one joins with And.
QString connectorFor(const QString &word, const QString &empty)
{
    const QString w = shell::UpperCaseRus(word);
    if (w == QStringLiteral("И"))
        return QStringLiteral("AND");
    if (w == QStringLiteral("ИЛИ"))
        return QStringLiteral("OR");
    if (w.isEmpty())
        return empty;
    return word;
}

bool containsAnd(const QString &value)
{
    static const QRegularExpression andWord(QStringLiteral("\\bAND\\b"), QRegularExpression::CaseInsensitiveOption);
    return andWord.match(value).hasMatch();
}

// A value that reaches SQL without apostrophes: digits, blanks, signs,
// decimal separators, commas, parentheses and, in an interval, the word AND.
bool isPlainNumberText(QString value, bool interval)
{
    if (interval) {
        static const QRegularExpression andWord(QStringLiteral("\\bAND\\b"), QRegularExpression::CaseInsensitiveOption);
        value.replace(andWord, QStringLiteral(" "));
    }
    for (const QChar c : value) {
        if (!(c.isDigit() && c.unicode() < 128) && !QStringLiteral(" +-.,()").contains(c))
            return false;
    }
    return true;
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
        return containsAnd(value) ? value : QString();
    case ValueShape::AsTyped:
        break;
    }
    return value;
}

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

// One comparison "(field op literal)"; refuses what cannot be made safe.
QString comparison(const RowContext &row, const QString &word, const QString &value)
{
    const Operator op = operatorFor(word, row.strField);
    const QString form = valueForm(op, value);
    if (form.isEmpty())
        refuse(row, value);
    // A Like comparison always takes a string, whatever the field.
    const bool quote = row.strField || op.sql.compare(QStringLiteral("like"), Qt::CaseInsensitive) == 0;
    QString literal;
    if (quote) {
        literal = data::quoted(form);
    } else {
        if (!isPlainNumberText(form, op.shape == ValueShape::Interval))
            refuse(row, value);
        literal = form;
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
                                                  + connectorFor(rec.OperBetween.text(), QStringLiteral("And")) + second
                                                  + QLatin1Char(')');
        }
        if (condition.isEmpty())
            continue;
        QString line = condition;
        const QString before = connectorFor(rec.OperBefore.text(), QString());
        if (!before.isEmpty())
            line = before + QLatin1Char(' ') + line;
        const QString extra = rec.AddAnd.text();
        if (!extra.isEmpty()) {
            const bool seen = std::any_of(result.where.cbegin(), result.where.cend(),
                                          [&extra](const QString &l) { return l.contains(extra); });
            if (!seen)
                line = extra + QLatin1Char(' ') + line;
        }
        if (!pending.isEmpty())
            line = pending + QLatin1Char(' ') + line;
        result.where << line;
        pending = connectorFor(rec.OperAfter.text(), QStringLiteral("And"));
        const QString t = shell::UpperCaseRus(rec.CondTables.text()).trimmed();
        if (!t.isEmpty())
            tables << t;
    }
    result.tables = tables.join(QLatin1Char(','));
    return result;
}

} // namespace views
