/*
 * Keeps a scope's identifiers in a vector sorted by stored name; searching, inserting and taking
 * all start from the position lowerBound gives. Inserting and erasing shift only the owning
 * pointers, so raw pointers to the identifiers stay valid. Names must arrive in stored form,
 * except in find, which converts them.
 */
#include "controls/script/ident_tab.h"

#include "controls/script/cp1251.h"
#include "controls/script/ident_var.h"

#include <algorithm>

namespace script {

TIdentTab::TIdentTab() = default;

TIdentTab::~TIdentTab()
{
    // Last first, as the original list frees its items.
    while (!m_items.empty())
        m_items.pop_back();
}

std::vector<std::unique_ptr<TIdentVar>>::const_iterator TIdentTab::lowerBound(std::string_view storedName) const
{
    // Byte order of the stored names (compared as unsigned characters).
    return std::lower_bound(m_items.begin(), m_items.end(), storedName,
                            [](const std::unique_ptr<TIdentVar> &item, std::string_view key) {
                                return std::string_view(item->name()).compare(key) < 0;
                            });
}

TIdentVar *TIdentTab::findExact(std::string_view storedName) const
{
    const auto it = lowerBound(storedName);
    return it != m_items.end() && (*it)->name() == storedName ? it->get() : nullptr;
}

TIdentVar *TIdentTab::find(std::string_view name) const
{
    // Stored names are cut to the same length, so an overlong name still finds the identifier
    // declared with it.
    return findExact(cp1251::upper(name.substr(0, 255)));
}

bool TIdentTab::insert(std::unique_ptr<TIdentVar> ident)
{
    const auto it = lowerBound(ident->name());
    if (it != m_items.end() && (*it)->name() == ident->name())
        return false;
    m_items.insert(m_items.begin() + (it - m_items.begin()), std::move(ident));
    return true;
}

std::unique_ptr<TIdentVar> TIdentTab::take(std::string_view storedName)
{
    const auto it = lowerBound(storedName);
    if (it == m_items.end() || (*it)->name() != storedName)
        return nullptr;
    const auto index = it - m_items.begin();
    // Ownership moves out before the erase, which would otherwise destroy the identifier.
    std::unique_ptr<TIdentVar> out = std::move(m_items[static_cast<size_t>(index)]);
    m_items.erase(m_items.begin() + index);
    return out;
}

} // namespace script
