#pragma once

#include "controls/ob_context_items.h"
#include "shell/containers/variant_map.h"

#include <QObject>
#include <QStringList>

class QWidget;

namespace data {
class DataSet;
}

namespace controls {

// The parameter context of a reference edit or a grid's reference column
// (the original's context component): values by name for the lists it opens,
// from its items (expressions over a data set's current record) before its
// direct values, and the field list "field=name" through which a choice is
// written back into the caller's record. Its objectName is the name layouts
// store.
class TobContext : public QObject
{
    Q_OBJECT

public:
    explicit TobContext(QObject *owner = nullptr);
    ~TobContext() override;

    [[nodiscard]] TobContextItems &Items() { return m_items; }
    [[nodiscard]] const TobContextItems &Items() const { return m_items; }
    void SetItems(const TobContextItems &items);
    // Lines "field=name".
    [[nodiscard]] const QStringList &FieldList() const { return m_fieldList; }
    void SetFieldList(const QStringList &lines);
    // The direct values, filled and cleared by the code using the context.
    [[nodiscard]] shell::TVariantMap &Values() { return m_values; }
    [[nodiscard]] const shell::TVariantMap &Values() const { return m_values; }

    // After a stored form was read: items with a data-set name are bound to
    // the owner's data set of that name; the others lose their data set.
    void Loaded();

    // The item's value when there is an item of that name and its value is
    // neither empty nor null, else the direct value, else empty. throws what
    // the item's expression throws
    [[nodiscard]] rtl::Variant GetValue(const QString &name) const;

private:
    TobContextItems m_items;
    QStringList m_fieldList;
    shell::TVariantMap m_values;
};

// Writes the context's field list into the data set's current record: for
// each line "field=name" whose field the data set has, the direct value of
// the trimmed name when the context holds one, else the name text itself.
// Lines naming no field of the data set are skipped. throws what assigning
// the field throws
void ApplyContextToFields(data::DataSet &dataSet, const TobContext &context);

// The context a grid column's stored name stands for: a context of the grid's
// window with exactly that name; else, for "Owner.Name", the context Name
// inside the application object Owner; null when there is none.
[[nodiscard]] TobContext *FindContextByName(const QWidget *grid, const QString &name);

// Objects of the application that other windows' layouts may name as the
// owner of a context ("Owner.Name"), such as the reference catalogue's data
// module. Registered by their objectName; a freed object drops out.
void RegisterApplicationObject(QObject *object);
void UnregisterApplicationObject(QObject *object);
[[nodiscard]] QObject *FindApplicationObject(const QString &name);

} // namespace controls
