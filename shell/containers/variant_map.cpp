/*
 * Keeps names and values in two parallel containers, where position i of one belongs to position i
 * of the other. Lookups upper-case the name and scan from the front, so the first of several equal
 * names wins. The read-only view holds just a pointer to its map and forwards to it, so it sees
 * later changes and must not outlive the map.
 */
#include "shell/containers/variant_map.h"

#include "platform/rtl/errors.h"
#include "shell/helpers/string_utils.h"

namespace shell {

bool TVariantMapRO::Find(const QString &name, rtl::Variant &value) const
{
    return m_map->Find(name, value);
}

int TVariantMapRO::Count() const
{
    return m_map->Count();
}

QString TVariantMapRO::NameAt(int index) const
{
    return m_map->NameAt(index);
}

rtl::Variant TVariantMapRO::ValueAt(int index) const
{
    return m_map->ValueAt(index);
}

TVariantMap::TVariantMap()
    : m_readOnly(*this)
{}

// The view is bound to the new map instead of being copied, since a copied view would still point
// at other.
TVariantMap::TVariantMap(const TVariantMap &other)
    : m_names(other.m_names)
    , m_values(other.m_values)
    , m_readOnly(*this)
{}

// m_readOnly is left out on purpose: it already points at this map, and assigning it would make
// ReadOnly() show other's entries.
TVariantMap &TVariantMap::operator=(const TVariantMap &other)
{
    if (this != &other) {
        m_names = other.m_names;
        m_values = other.m_values;
    }
    return *this;
}

int TVariantMap::indexOf(const QString &upperName) const
{
    return static_cast<int>(m_names.indexOf(upperName));
}

void TVariantMap::checkIndex(int index) const
{
    if (index < 0 || index >= Count())
        throw rtl::ListIndexError(index);
}

bool TVariantMap::Find(const QString &name, rtl::Variant &value) const
{
    const int i = indexOf(name.toUpper());
    if (i < 0)
        return false;
    value = m_values[static_cast<size_t>(i)];
    return true;
}

void TVariantMap::GetValue(const QString &name, rtl::Variant &value)
{
    if (Find(name, value))
        return;
    // Add does not search for duplicates, which is fine here because Find has just failed.
    Add(name, rtl::Variant(0));
    value = rtl::Variant(0);
}

rtl::Variant TVariantMap::GetValue(const QString &name)
{
    rtl::Variant value;
    GetValue(name, value);
    return value;
}

void TVariantMap::SetValue(const QString &name, const rtl::Variant &value)
{
    const int i = indexOf(name.toUpper());
    if (i < 0)
        Add(name, value);
    else
        m_values[static_cast<size_t>(i)] = value;
}

void TVariantMap::Add(const QString &name, const rtl::Variant &value)
{
    // Upper-casing on entry is what lets indexOf compare exactly. Both containers must grow
    // together to keep the positions paired.
    m_names.append(name.toUpper());
    m_values.push_back(value);
}

int TVariantMap::Count() const
{
    return static_cast<int>(m_names.size());
}

QString TVariantMap::NameAt(int index) const
{
    checkIndex(index);
    return m_names[index];
}

void TVariantMap::ValueAt(int index, rtl::Variant &value) const
{
    checkIndex(index);
    value = m_values[static_cast<size_t>(index)];
}

rtl::Variant TVariantMap::ValueAt(int index) const
{
    rtl::Variant value;
    ValueAt(index, value);
    return value;
}

void TVariantMap::Clear()
{
    m_names.clear();
    m_values.clear();
}

void TVariantMap::Assign(const TVariantMap &other)
{
    // Without this test, Clear would empty the source before it is copied.
    if (this == &other)
        return;
    Clear();
    for (int i = 0; i < other.Count(); ++i)
        Add(other.m_names[i], other.m_values[static_cast<size_t>(i)]);
}

void TVariantMap::SetText(const QString &text)
{
    QStringList items;
    FillSListFromStr(text, QStringLiteral(";"), &items);
    // The value of a name is that of the first item carrying it, compared
    // without regard to case; an item without "=" names nothing.
    auto valueOf = [&items](const QString &name) {
        for (const QString &item : items) {
            // Only the first "=" separates, so "A=b=c" gives the name A and the value "b=c".
            const qsizetype eq = item.indexOf(QLatin1Char('='));
            if (eq >= 0 && item.left(eq).compare(name, Qt::CaseInsensitive) == 0)
                return item.mid(eq + 1);
        }
        return QString();
    };
    for (const QString &item : items) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? QString() : item.left(eq);
        // Each item stores the value of the first item with its name: for "a=1;A=2" both passes
        // write "1", leaving one entry A.
        SetValue(name, rtl::Variant(valueOf(name)));
    }
}

} // namespace shell
