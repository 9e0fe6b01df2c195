#pragma once

#include <QString>

#include <vector>

namespace controls {

class TKivQuery;

// The user's ordering of a grid query: field names with a direction, turned
// into an ORDER BY list over plain columns of the query's statement.
class TKivOrderingList
{
public:
    explicit TKivOrderingList(TKivQuery *query = nullptr);

    // An existing name keeps its place and direction.
    void Add(const QString &name, bool descending = false);
    void Delete(int index);
    void SetDescending(int index, bool descending);
    void Clear();
    void BeginUpdate() { ++m_updateCount; }
    void EndUpdate();
    [[nodiscard]] int Count() const { return static_cast<int>(m_entries.size()); }
    [[nodiscard]] QString GetFieldName(int index) const;
    [[nodiscard]] bool GetDescending(int index) const;
    [[nodiscard]] int IndexOf(const QString &name) const;
    void Apply();
    [[nodiscard]] QString GetSQLText() const;

private:
    struct Entry
    {
        QString name;
        bool descending = false;
    };
    const Entry &at(int index) const;

    TKivQuery *m_query;
    std::vector<Entry> m_entries;
    int m_updateCount = 0;
};

} // namespace controls
