/*
 * Holds the fields a grid query is sorted by and writes them as an ORDER BY list. Add, Delete and
 * Clear end in Apply, which asks the query to apply the ordering unless an update block is open.
 * Nested BeginUpdate and EndUpdate calls are counted, and the outermost EndUpdate applies once for
 * the whole block.
 */
#include "controls/kiv_ordering_list.h"

#include "controls/kiv_query.h"
#include "controls/sql_analyzer.h"

#include <stdexcept>

namespace controls {

TKivOrderingList::TKivOrderingList(TKivQuery *query)
    : m_query(query)
{}

const TKivOrderingList::Entry &TKivOrderingList::at(int index) const
{
    // Throws std::out_of_range for a bad index; a negative one becomes a huge unsigned number and
    // is refused too. Delete and SetDescending call it first for this check alone.
    return m_entries.at(static_cast<std::size_t>(index));
}

void TKivOrderingList::Add(const QString &name, bool descending)
{
    const QString upper = name.trimmed().toUpper();
    if (IndexOf(upper) >= 0)
        return;
    m_entries.push_back({upper, descending});
    Apply();
}

void TKivOrderingList::Delete(int index)
{
    (void)at(index);
    m_entries.erase(m_entries.begin() + index);
    Apply();
}

void TKivOrderingList::SetDescending(int index, bool descending)
{
    (void)at(index);
    m_entries[static_cast<std::size_t>(index)].descending = descending;
}

void TKivOrderingList::Clear()
{
    m_entries.clear();
    Apply();
}

void TKivOrderingList::EndUpdate()
{
    // The count stays at zero or above, so an EndUpdate without its BeginUpdate just applies.
    if (m_updateCount > 0)
        --m_updateCount;
    if (m_updateCount == 0)
        Apply();
}

QString TKivOrderingList::GetFieldName(int index) const
{
    return at(index).name;
}

bool TKivOrderingList::GetDescending(int index) const
{
    return at(index).descending;
}

int TKivOrderingList::IndexOf(const QString &name) const
{
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

void TKivOrderingList::Apply()
{
    if (m_updateCount > 0 || !m_query || m_query->isDestroying())
        return;
    m_query->ApplyOrdering();
}

QString TKivOrderingList::GetSQLText() const
{
    if (!m_query)
        return {};
    QStringList parts;
    for (const Entry &e : m_entries) {
        QString expression = m_query->GetFieldExpression(e.name);
        // Entries that are not plain columns, or whose type is unknown, stay in the list but are
        // left out of the text.
        if (!IsPlainFieldName(expression))
            continue;
        const std::optional<data::FieldType> type = m_query->resultFieldType(e.name);
        if (!type)
            continue;
        // Strings sort without regard to case: NAME descending and a number QTY give "upper(NAME)
        // desc, QTY".
        if (*type == data::FieldType::String)
            expression = QStringLiteral("upper(") + expression + QLatin1Char(')');
        if (e.descending)
            expression += QLatin1String(" desc");
        parts << expression;
    }
    return parts.join(QLatin1String(", "));
}

} // namespace controls
