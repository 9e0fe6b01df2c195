#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace report {

// Factories by class name, compared without regard to case, names kept in
// registration order: the registries of object and dialog-control classes.
template <class Base>
class ClassRegistry
{
public:
    using Factory = std::function<std::unique_ptr<Base>()>;

    void add(const QString &name, Factory factory)
    {
        const QString key = name.toUpper();
        if (!m_factories.contains(key))
            m_names << name;
        m_factories.insert(key, std::move(factory));
    }

    std::unique_ptr<Base> create(const QString &name) const
    {
        const auto it = m_factories.constFind(name.toUpper());
        return it == m_factories.constEnd() ? nullptr : (*it)();
    }

    bool contains(const QString &name) const { return m_factories.contains(name.toUpper()); }
    const QStringList &names() const { return m_names; }

private:
    QHash<QString, Factory> m_factories;
    QStringList m_names;
};

} // namespace report
