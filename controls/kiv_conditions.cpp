/*
 * Turns the user's filter conditions into SQL text and hands it to the query. A change to a
 * condition's field, operator, value or case option calls the owner's Apply, which joins the texts
 * of all usable conditions with "and" and passes the result to SetFilterText. While a batch is
 * open Apply does nothing, and the last EndUpdate applies once. Unless case matters, the value is
 * put in upper case here and a text column is wrapped in UpCaseStr, so both sides compare alike.
 */
#include "controls/kiv_conditions.h"

#include "controls/kiv_query.h"
#include "controls/sql_analyzer.h"
#include "core/code_page.h"
#include "core/upcase_1251.h"
#include "platform/data/quoting.h"

#include <QRegularExpression>

namespace controls {

namespace {

struct Operator
{
    const char *name;
    const char *templ;
};

// A condition's kind is the index into this table, so the order must agree with the kind constants
// below and the number of rows with KindCount.
const Operator operators[TKivCondition::KindCount] = {
    {"=", "= %1"},
    {"<=", "<= %1"},
    {"<", "< %1"},
    {">", "> %1"},
    {">=", ">= %1"},
    {"<>", "<> %1"},
    {"содержит", " like %1"},
    {"список содержит", " in (%1)"},
    {"список не содержит", " not in (%1)"},
    {"начинается с", " starting with %1"},
    {"не содержит", " not like %1"},
};

constexpr int kindLike = 6;
constexpr int kindIn = 7;
constexpr int kindNotIn = 8;
constexpr int kindNotLike = 10;

} // namespace

// Works character by character through the Windows-1251 table; a character without a byte in that
// code page stays as it is. Qt's own toUpper could differ from the server's result.
QString upCaseLikeServer(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        const int byte = core::win1251ByteOf(c.unicode());
        if (byte < 0)
            continue;
        const unsigned char upper = core::upCase1251(static_cast<unsigned char>(byte));
        if (upper != byte)
            c = QString::fromStdString(core::win1251ToUtf8(std::string(1, static_cast<char>(upper)))).front();
    }
    return result;
}

TKivCondition::TKivCondition(TKivConditions *owner)
    : m_owner(owner)
{}

void TKivCondition::changed()
{
    if (m_owner)
        m_owner->Apply();
}

void TKivCondition::SetFieldName(const QString &name)
{
    // Names are kept trimmed and in upper case, so " name " and "NAME" count as the same field and
    // cause no new filter.
    const QString value = name.trimmed().toUpper();
    if (value == m_fieldName)
        return;
    m_fieldName = value;
    changed();
}

void TKivCondition::SetKind(int kind)
{
    if (kind == m_kind || kind < 0 || kind >= KindCount)
        return;
    m_kind = kind;
    changed();
}

void TKivCondition::SetValue(const QString &value)
{
    if (value == m_value)
        return;
    m_value = value;
    changed();
}

void TKivCondition::SetConsiderCase(bool considerCase)
{
    if (considerCase == m_considerCase)
        return;
    m_considerCase = considerCase;
    changed();
}

// Each setter that changes something applies the filter, up to four times here, unless the caller
// has opened a batch on the owner.
void TKivCondition::Assign(const TKivCondition &other)
{
    if (&other == this)
        return;
    SetFieldName(other.m_fieldName);
    SetKind(other.m_kind);
    SetConsiderCase(other.m_considerCase);
    SetValue(other.m_value);
}

QStringList TKivCondition::operatorNames()
{
    QStringList names;
    for (const Operator &op : operators)
        names << QString::fromUtf8(op.name);
    return names;
}

QString TKivCondition::preparedValue() const
{
    QString value = m_considerCase ? m_value : upCaseLikeServer(m_value);
    // An empty value is compared as an empty text, never as null.
    auto literal = [](const QString &text) { return data::quoted(text.isNull() ? QString(QLatin1String("")) : text); };
    // Blanks around commas are dropped and each item becomes its own literal: "a , b" gives two
    // literals, A and B when case is ignored.
    if (m_kind == kindIn || m_kind == kindNotIn) {
        static const QRegularExpression blanksAroundComma(QStringLiteral("\\s*,\\s*"));
        value.replace(blanksAroundComma, QStringLiteral(","));
        QStringList items = value.split(QLatin1Char(','));
        for (QString &item : items)
            item = literal(item);
        return items.join(QLatin1Char(','));
    }
    // A value without wildcards is searched for anywhere in the text: AB becomes %AB%. If the user
    // typed _ or %, the pattern is taken as written, so A% matches only at the start.
    if ((m_kind == kindLike || m_kind == kindNotLike) && !value.contains(QLatin1Char('_'))
        && !value.contains(QLatin1Char('%')))
        value = QLatin1Char('%') + value + QLatin1Char('%');
    return literal(value);
}

// An empty result means the condition takes no part in the filter. That happens without a field,
// without an expression for it, or with an aggregate, which SQL does not allow in WHERE. Field
// NAME, kind 0 and value abc, ignoring case, give UpCaseStr (NAME) = followed by the literal of
// ABC.
QString TKivCondition::GetSQLText() const
{
    if (m_fieldName.isEmpty())
        return {};
    QString expression = m_owner ? m_owner->GetFieldExpression(m_fieldName) : m_fieldName;
    if (expression.isEmpty() || IsAggregateExpression(expression))
        return {};
    if (!m_considerCase && !m_isNumeric && !m_isDateTime)
        expression = QStringLiteral("UpCaseStr (") + expression + QStringLiteral(") ");
    // preparedValue() gives the value as SQL literals through data::quoted
    return expression + QString::fromUtf8(operators[m_kind].templ).arg(preparedValue());
}

TKivConditions::TKivConditions(TKivQuery *query)
    : m_query(query)
{}

TKivConditions::~TKivConditions() = default;

// The new condition has no field yet, so it adds nothing to the filter. The pointer stays valid
// when more are added, until Clear or the owner's end.
TKivCondition *TKivConditions::Add()
{
    m_items.push_back(std::make_unique<TKivCondition>(this));
    Apply();
    return m_items.back().get();
}

TKivCondition *TKivConditions::GetItem(int index) const
{
    // An index out of range throws; a negative one turns into a huge unsigned value and throws
    // too.
    return m_items.at(static_cast<std::size_t>(index)).get();
}

void TKivConditions::Clear()
{
    m_items.clear();
    Apply();
}

// Batches nest: after two BeginUpdate calls the first EndUpdate lowers the count to 1 and applies
// nothing, the second applies.
void TKivConditions::EndUpdate()
{
    if (m_updateCount > 0)
        --m_updateCount;
    if (m_updateCount == 0)
        Apply();
}

void TKivConditions::Apply()
{
    if (m_updateCount > 0 || !m_query || m_query->isDestroying())
        return;
    m_query->SetFilterText(GetSQLText());
}

QString TKivConditions::GetSQLText() const
{
    QStringList parts;
    for (const auto &c : m_items) {
        const QString text = c->GetSQLText();
        if (!text.isEmpty())
            parts << text;
    }
    // The brackets keep the joined conditions together inside a larger WHERE. With no usable
    // condition the text is empty, not "()".
    return parts.isEmpty() ? QString() : QLatin1Char('(') + parts.join(QLatin1String(" and ")) + QLatin1Char(')');
}

QString TKivConditions::GetFieldExpression(const QString &name) const
{
    return m_query ? m_query->GetFieldExpression(name) : name;
}

// Both lists are filled in step, so the same index gives a field's name and its label. Aggregates
// are left out because GetSQLText would drop them.
void TKivConditions::ListFields(QStringList &names, QStringList &labels) const
{
    names.clear();
    labels.clear();
    if (!m_query)
        return;
    for (int i = 0; i < m_query->FieldCount(); ++i) {
        const data::Field *f = m_query->Fields(i);
        if (f->Lookup() || f->Calculated() || IsAggregateExpression(m_query->GetFieldExpression(f->FieldName())))
            continue;
        names << f->FieldName();
        labels << f->DisplayLabel();
    }
}

void TKivConditions::ListOperators(QStringList &list)
{
    list = TKivCondition::operatorNames();
}

} // namespace controls
