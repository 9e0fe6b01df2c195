/*
 * Keeps field names trimmed and in upper case; each edit ends in changed(), which has the query,
 * if there is one, recompute.
 */
#include "controls/aggregates.h"

#include "controls/kiv_query.h"

#include <stdexcept>

namespace controls {

QString TAggregates::Get(int index) const
{
    if (index < 0 || index >= m_items.size())
        throw std::out_of_range("aggregate index out of range");
    return m_items[index];
}

void TAggregates::changed()
{
    // A query already being destroyed must not be asked to recompute.
    if (m_query && !m_query->isDestroying())
        m_query->CalcAggregates();
}

void TAggregates::Add(const QString &name)
{
    m_items << name.trimmed().toUpper();
    changed();
}

// Get() is called for its range check: a bad index throws before the list changes.
void TAggregates::Delete(int index)
{
    (void)Get(index);
    m_items.removeAt(index);
    changed();
}

void TAggregates::Clear()
{
    m_items.clear();
    changed();
}

int TAggregates::IndexOf(const QString &name) const
{
    for (qsizetype i = 0; i < m_items.size(); ++i)
        if (m_items[i].compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

void TAggregates::Assign(const TAggregates &other)
{
    if (&other == this)
        return;
    m_items = other.m_items;
    changed();
}

void TAggregates::setItems(const QStringList &items)
{
    m_items.clear();
    for (const QString &item : items)
        m_items << item.trimmed().toUpper();
    // One recompute for the whole list, not one per name.
    changed();
}

} // namespace controls
