#pragma once

#include <QStringList>

namespace controls {

class TKivQuery;

// The names of the fields whose running totals a grid query keeps; every
// change makes the query recompute them.
class TAggregates
{
public:
    explicit TAggregates(TKivQuery *query = nullptr)
        : m_query(query)
    {}

    [[nodiscard]] int Count() const { return static_cast<int>(m_items.size()); }
    // throws std::out_of_range outside the list
    [[nodiscard]] QString Get(int index) const;
    void Add(const QString &name);
    void Delete(int index);
    void Clear();
    [[nodiscard]] int IndexOf(const QString &name) const;
    void Assign(const TAggregates &other);
    [[nodiscard]] const QStringList &Items() const { return m_items; }
    void setItems(const QStringList &items);

private:
    void changed();

    TKivQuery *m_query;
    QStringList m_items;
};

} // namespace controls
