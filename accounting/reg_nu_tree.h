#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace accounting {

// One line of a tax register as the tree places it.
struct RegNULine
{
    int key = 0;
    int parent = 0; // 0: a top line
    QString name;
    int order = 0; // STRORDER: place in the whole tree (pre-order)
    int level = 0; // STRLEVEL: depth, 0 at the top
    int index = 0; // STRINDEX: place among its siblings
    bool hasChild = false;
};

// The line tree of a register: built from the stored lines (siblings in
// their STRORDER order), edited by inserting and removing nodes, and read
// back with every line's position renumbered. A parent that is missing, the
// line itself or one of its own descendants makes the line a top one.
class RegNUTree
{
public:
    explicit RegNUTree(const QList<RegNULine> &lines);

    [[nodiscard]] bool contains(int key) const { return m_parent.contains(key); }
    [[nodiscard]] int parentOf(int key) const { return m_parent.value(key, 0); }
    [[nodiscard]] QList<int> childrenOf(int key) const { return m_children.value(key); }

    // "Вставить": before the node among its siblings (no node: first at the top).
    void insertBefore(int newKey, int key, const QString &name);
    // "Добавить": last among the node's siblings (no node: last at the top).
    void appendSibling(int newKey, int key, const QString &name);
    // "Уровень": the node's last child (no node: last at the top).
    void appendChild(int newKey, int key, const QString &name);
    // The node and its subtree; their keys, the node's first.
    QList<int> remove(int key);

    // Every line in pre-order with its order, level, index and child flag.
    [[nodiscard]] QList<RegNULine> lines() const;

private:
    void place(int newKey, int parent, qsizetype at, const QString &name);

    QHash<int, int> m_parent;
    QHash<int, QString> m_name;
    QHash<int, QList<int>> m_children; // 0: the top lines
};

} // namespace accounting
