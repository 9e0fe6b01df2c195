#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace script {

class TIdentVar;

// The identifiers declared in one scope, sorted by their stored (upper-case)
// names and searched by bisection; it owns and frees them.
class TIdentTab
{
public:
    TIdentTab();
    ~TIdentTab();
    TIdentTab(const TIdentTab &) = delete;
    TIdentTab &operator=(const TIdentTab &) = delete;

    // Upper-cases the name it looks for.
    [[nodiscard]] TIdentVar *find(std::string_view name) const;
    // Looks for a stored name exactly as given.
    [[nodiscard]] TIdentVar *findExact(std::string_view storedName) const;
    // False (and the identifier freed) when the name is taken.
    bool insert(std::unique_ptr<TIdentVar> ident);
    std::unique_ptr<TIdentVar> take(std::string_view storedName);
    [[nodiscard]] const std::vector<std::unique_ptr<TIdentVar>> &items() const { return m_items; }
    [[nodiscard]] int count() const { return static_cast<int>(m_items.size()); }

private:
    std::vector<std::unique_ptr<TIdentVar>>::const_iterator lowerBound(std::string_view storedName) const;
    std::vector<std::unique_ptr<TIdentVar>> m_items;
};

} // namespace script
