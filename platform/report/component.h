#pragma once

#include "platform/report/variables.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace report {

class Module;

enum class ComponentKind {
    Report,       // a band report (tag 1 dialog report, tag 2 printed report)
    Query,        // SQL with parameters, run through the module's query executor
    DataLink,     // a data set of the module or of another window, by qualified name
    UserDataSet,  // a data set that only counts records
    SqlList,      // an SQL list description (properties only)
    StringHolder, // lines Name=Value
    CrossBuilder, // a cross-table builder description (properties and column groups)
    ImageList,    // pictures
    Marker,       // inert design-time marker, kept by class name
};

// One component of a report module: its kind, name, tag and the properties the
// body gave it (kept in order, names without regard to case). Kinds with
// behaviour of their own derive from it.
class Component
{
public:
    Component(ComponentKind kind, Module *module);
    virtual ~Component();
    Component(const Component &) = delete;
    Component &operator=(const Component &) = delete;

    [[nodiscard]] ComponentKind kind() const { return m_kind; }
    [[nodiscard]] Module *module() const { return m_module; }
    [[nodiscard]] const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    [[nodiscard]] int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    // The class name of a marker or of an add-in component.
    [[nodiscard]] const QString &className() const { return m_className; }
    void setClassName(const QString &name) { m_className = name; }

    [[nodiscard]] Variables &properties() { return m_properties; }
    [[nodiscard]] const Variables &properties() const { return m_properties; }
    [[nodiscard]] QStringList &lines() { return m_lines; }
    [[nodiscard]] const QStringList &lines() const { return m_lines; }
    // Column groups of a cross builder, parameters of a query.
    [[nodiscard]] std::vector<Variables> &items() { return m_items; }
    [[nodiscard]] const std::vector<Variables> &items() const { return m_items; }
    [[nodiscard]] QList<QByteArray> &images() { return m_images; }
    [[nodiscard]] const QList<QByteArray> &images() const { return m_images; }

    // Value of line Name=Value of a string holder; empty when absent.
    [[nodiscard]] QString lineValue(const QString &name) const;

private:
    ComponentKind m_kind;
    Module *m_module;
    QString m_name;
    QString m_className;
    int m_tag = 0;
    Variables m_properties;
    QStringList m_lines;
    std::vector<Variables> m_items;
    QList<QByteArray> m_images;
};

} // namespace report
