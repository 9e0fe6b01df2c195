/*
 * Values live in a vector that keeps insertion order, while a hash from upper-cased name to vector
 * position serves the lookups. The two must change together, so code that adds, removes or
 * reorders items has to update the index as well. The guard copies the whole global list and later
 * assigns it back.
 */
#include "platform/report/variables.h"

namespace report {

void Variables::set(const QString &name, const QVariant &value)
{
    const QString key = name.toUpper();
    const auto it = m_index.constFind(key);
    if (it != m_index.constEnd()) {
        // Only the value changes: after set("Total", 1) and set("TOTAL", 2) there is one item,
        // still named "Total", holding 2.
        m_items[size_t(*it)].value = value;
        return;
    }
    // Taken before push_back, the size is the position the new item will get.
    m_index.insert(key, int(m_items.size()));
    m_items.push_back({name, value});
}

QVariant Variables::get(const QString &name) const
{
    QVariant value;
    lookup(name, value);
    return value;
}

bool Variables::lookup(const QString &name, QVariant &value) const
{
    const auto it = m_index.constFind(name.toUpper());
    if (it == m_index.constEnd())
        return false;
    value = m_items[size_t(*it)].value;
    return true;
}

bool Variables::contains(const QString &name) const
{
    return m_index.contains(name.toUpper());
}

bool Variables::remove(const QString &name)
{
    const auto it = m_index.constFind(name.toUpper());
    if (it == m_index.constEnd())
        return false;
    m_items.erase(m_items.begin() + *it);
    // Erasing shifts the later items down by one, which leaves their stored positions stale.
    reindex();
    return true;
}

void Variables::clear()
{
    m_items.clear();
    m_index.clear();
}

QString Variables::nameAt(int index) const
{
    return index >= 0 && index < count() ? m_items[size_t(index)].name : QString();
}

QVariant Variables::valueAt(int index) const
{
    return index >= 0 && index < count() ? m_items[size_t(index)].value : QVariant();
}

QStringList Variables::names() const
{
    QStringList out;
    for (const Item &i : m_items)
        out << i.name;
    return out;
}

void Variables::reindex()
{
    m_index.clear();
    for (size_t i = 0; i < m_items.size(); ++i)
        m_index.insert(m_items[i].name.toUpper(), int(i));
}

bool operator==(const Variables &a, const Variables &b)
{
    if (a.m_items.size() != b.m_items.size())
        return false;
    // Order and the exact spelling of names count here, unlike in lookups.
    for (size_t i = 0; i < a.m_items.size(); ++i)
        if (a.m_items[i].name != b.m_items[i].name || a.m_items[i].value != b.m_items[i].value)
            return false;
    return true;
}

Variables &globalVariables()
{
    static Variables variables;
    return variables;
}

GlobalVariablesGuard::GlobalVariablesGuard()
    : m_saved(globalVariables())
{}

GlobalVariablesGuard::~GlobalVariablesGuard()
{
    // Replaces the entire list, so variables added since construction disappear and removed ones
    // return.
    globalVariables() = m_saved;
}

} // namespace report
