/*
 * Wraps a vector of variants so that indexed reads and writes raise a list index error before the
 * vector is touched.
 */
#include "shell/containers/variant_list.h"

#include "platform/rtl/errors.h"

namespace shell {

void TVariantList::checkIndex(int index) const
{
    // Negative values must be caught here, because the callers' cast to size_t would turn -1 into
    // a huge offset.
    if (index < 0 || index >= Count())
        throw rtl::ListIndexError(index);
}

void TVariantList::Add(const rtl::Variant &value)
{
    m_items.push_back(value);
}

int TVariantList::Count() const
{
    return static_cast<int>(m_items.size());
}

rtl::Variant TVariantList::GetItem(int index) const
{
    checkIndex(index);
    return m_items[static_cast<size_t>(index)];
}

void TVariantList::SetItem(int index, const rtl::Variant &value)
{
    checkIndex(index);
    m_items[static_cast<size_t>(index)] = value;
}

void TVariantList::Clear()
{
    m_items.clear();
}

} // namespace shell
