#pragma once

#include "platform/rtl/variant.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace shell {

class TVariantMap;

// A read-only view of a map, handed to code that must not change it.
class TVariantMapRO
{
public:
    explicit TVariantMapRO(const TVariantMap &map)
        : m_map(&map)
    {}

    [[nodiscard]] bool Find(const QString &name, rtl::Variant &value) const;
    [[nodiscard]] int Count() const;
    [[nodiscard]] QString NameAt(int index) const;
    [[nodiscard]] rtl::Variant ValueAt(int index) const;

private:
    friend class TVariantMap;
    const TVariantMap *m_map;
};

// Variants under names compared without regard to case (stored upper-cased),
// in insertion order: a window's report variables, the parameter texts of
// documents and references. Reading a missing name adds it with 0. Text form:
// "NAME=value;NAME2=value2".
class TVariantMap
{
public:
    TVariantMap();
    TVariantMap(const TVariantMap &other);
    TVariantMap &operator=(const TVariantMap &other);

    // Value := the value of name and true; false, value untouched, when absent.
    bool Find(const QString &name, rtl::Variant &value) const;
    // The value of name; a missing name is added with the integer 0.
    void GetValue(const QString &name, rtl::Variant &value);
    [[nodiscard]] rtl::Variant GetValue(const QString &name);
    // Replaces the value of name, or adds it at the end.
    void SetValue(const QString &name, const rtl::Variant &value);
    // Appends without looking for an existing entry (callers look first).
    void Add(const QString &name, const rtl::Variant &value);
    [[nodiscard]] int Count() const;
    // throws rtl::ListIndexError outside 0..Count-1
    [[nodiscard]] QString NameAt(int index) const;
    void ValueAt(int index, rtl::Variant &value) const;
    [[nodiscard]] rtl::Variant ValueAt(int index) const;
    void Clear();
    void Assign(const TVariantMap &other);
    // Adds or replaces the pairs of the text form, values as texts; a name
    // given twice takes its first value; pairs not named keep their values.
    void SetText(const QString &text);

    [[nodiscard]] const TVariantMapRO &ReadOnly() const { return m_readOnly; }

private:
    [[nodiscard]] int indexOf(const QString &upperName) const;
    void checkIndex(int index) const;

    QStringList m_names;
    std::vector<rtl::Variant> m_values;
    TVariantMapRO m_readOnly;
};

} // namespace shell
