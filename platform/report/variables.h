#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace report {

// An ordered list of named values (text, integer, float, Boolean, date or
// null) with names compared without regard to case and kept as first written:
// the engine's global variables and each report's own variables.
class Variables
{
public:
    void set(const QString &name, const QVariant &value);
    // The value, or an empty QVariant when the name is not there.
    [[nodiscard]] QVariant get(const QString &name) const;
    [[nodiscard]] bool contains(const QString &name) const;
    // False when the name was not there.
    bool remove(const QString &name);
    void clear();
    [[nodiscard]] int count() const { return int(m_items.size()); }
    [[nodiscard]] QString nameAt(int index) const;
    [[nodiscard]] QVariant valueAt(int index) const;
    [[nodiscard]] QStringList names() const;
    // Reads a value; false when the name is not there.
    bool lookup(const QString &name, QVariant &value) const;

    friend bool operator==(const Variables &a, const Variables &b);

private:
    struct Item
    {
        QString name;
        QVariant value;
    };
    void reindex();
    std::vector<Item> m_items;
    QHash<QString, int> m_index; // upper-cased name -> position
};

// The one process-wide list of global variables every report reads after its
// own. Only the user-interface thread touches it; a report run saves it and
// restores it, so nested runs leave it as they found it.
[[nodiscard]] Variables &globalVariables();

// Saves the global variables on construction and restores them on destruction.
class GlobalVariablesGuard
{
public:
    GlobalVariablesGuard();
    ~GlobalVariablesGuard();
    GlobalVariablesGuard(const GlobalVariablesGuard &) = delete;
    GlobalVariablesGuard &operator=(const GlobalVariablesGuard &) = delete;

private:
    Variables m_saved;
};

} // namespace report
