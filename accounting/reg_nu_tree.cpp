/*
 * Holds the line tree of a register as three hashes, key to parent, key to name and parent to its
 * ordered children, where 0 is the root above the top lines. The constructor repairs and fills
 * them, the inserts go through place, and lines walks the result. Positions are not kept between
 * edits: order, level, index and the child flag are worked out anew on each read from the sibling
 * lists.
 */
#include "accounting/reg_nu_tree.h"

#include <QSet>

#include <algorithm>

namespace accounting {

RegNUTree::RegNUTree(const QList<RegNULine> &stored)
{
    QList<RegNULine> lines = stored;
    // The stable sort keeps lines of equal order in the sequence they came in, and the sibling
    // lists below inherit it.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const RegNULine &a, const RegNULine &b) { return a.order < b.order; });
    QHash<int, int> wanted;
    for (const RegNULine &l : lines) {
        wanted.insert(l.key, l.parent);
        m_name.insert(l.key, l.name);
    }
    // A parent chain that runs into the line again, or off the register,
    // would hide the line from the tree: such a line stands at the top.
    for (const RegNULine &l : lines) {
        int p = l.parent;
        QSet<int> seen{l.key};
        // With 5 under 7 and 7 under 5, the walk from 5 goes to 7, then stops at 5 as already
        // seen; p is not 0, so 5 moves to the top.
        while (p != 0 && wanted.contains(p) && !seen.contains(p)) {
            seen.insert(p);
            p = wanted.value(p);
        }
        const bool sound = l.parent != 0 && wanted.contains(l.parent) && p == 0;
        m_parent.insert(l.key, sound ? l.parent : 0);
    }
    for (const RegNULine &l : lines)
        m_children[m_parent.value(l.key)].append(l.key);
}

void RegNUTree::place(int newKey, int parent, qsizetype at, const QString &name)
{
    QList<int> &siblings = m_children[parent];
    // A new key must not be in the tree yet, as it is not taken out of an older sibling list. The
    // clamp turns an index of -1 into 0.
    siblings.insert(std::clamp<qsizetype>(at, 0, siblings.size()), newKey);
    m_parent.insert(newKey, parent);
    m_name.insert(newKey, name);
}

void RegNUTree::insertBefore(int newKey, int key, const QString &name)
{
    if (!contains(key)) {
        place(newKey, 0, 0, name);
        return;
    }
    const int parent = parentOf(key);
    place(newKey, parent, m_children.value(parent).indexOf(key), name);
}

void RegNUTree::appendSibling(int newKey, int key, const QString &name)
{
    const int parent = contains(key) ? parentOf(key) : 0;
    place(newKey, parent, m_children.value(parent).size(), name);
}

void RegNUTree::appendChild(int newKey, int key, const QString &name)
{
    const int parent = contains(key) ? key : 0;
    place(newKey, parent, m_children.value(parent).size(), name);
}

QList<int> RegNUTree::remove(int key)
{
    QList<int> gone;
    if (!contains(key))
        return gone;
    m_children[parentOf(key)].removeAll(key);
    QList<int> pending{key};
    while (!pending.isEmpty()) {
        const int k = pending.takeFirst();
        gone << k;
        // take reads the child list and drops it in one step, so no list stays behind under a
        // removed key.
        pending << m_children.take(k);
        m_parent.remove(k);
        m_name.remove(k);
    }
    return gone;
}

QList<RegNULine> RegNUTree::lines() const
{
    QList<RegNULine> out;
    struct Frame
    {
        int key;
        int level;
        int index;
    };
    QList<Frame> stack;
    const QList<int> top = m_children.value(0);
    // Pushed last to first, because takeLast then yields the first sibling first. Tops 1 and 4
    // with 2 and 3 under 1 come out as 1, 2, 3, 4 with levels 0, 1, 1, 0.
    for (qsizetype i = top.size() - 1; i >= 0; --i)
        stack.append({top.at(i), 0, int(i)});
    while (!stack.isEmpty()) {
        const Frame f = stack.takeLast();
        const QList<int> kids = m_children.value(f.key);
        RegNULine l;
        l.key = f.key;
        l.parent = parentOf(f.key);
        l.name = m_name.value(f.key);
        l.order = int(out.size());
        l.level = f.level;
        l.index = f.index;
        l.hasChild = !kids.isEmpty();
        out << l;
        for (qsizetype i = kids.size() - 1; i >= 0; --i)
            stack.append({kids.at(i), f.level + 1, int(i)});
    }
    return out;
}

} // namespace accounting
