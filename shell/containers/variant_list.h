#pragma once

#include "platform/rtl/variant.h"

#include <vector>

namespace shell {

// An ordered list of variants it owns; items are copied in and out.
class TVariantList
{
public:
    void Add(const rtl::Variant &value);
    [[nodiscard]] int Count() const;
    // throws rtl::ListIndexError outside 0..Count-1
    [[nodiscard]] rtl::Variant GetItem(int index) const;
    void SetItem(int index, const rtl::Variant &value);
    void Clear();

private:
    void checkIndex(int index) const;

    std::vector<rtl::Variant> m_items;
};

} // namespace shell
