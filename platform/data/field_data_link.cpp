/*
 * Passes the data source's events on to three optional handlers of a control. Changes of record,
 * source or field name all end in dataChange, so the control refreshes in one place.
 */
#include "platform/data/field_data_link.h"

#include "platform/data/field.h"

namespace data {

void FieldDataLink::setFieldName(const QString &name)
{
    if (m_fieldName == name)
        return;
    m_fieldName = name;
    dataChange();
}

Field *FieldDataLink::field() const
{
    if (m_fieldName.isEmpty() || !active())
        return nullptr;
    return dataSet()->FindField(m_fieldName);
}

bool FieldDataLink::canModify() const
{
    const Field *f = field();
    return f && f->kind() == FieldKind::Data && !f->ReadOnly() && f->dataSet().CanModify();
}

bool FieldDataLink::edit()
{
    // A link already editing skips Edit() and returns true, even for a field that can't be
    // modified.
    if (!editing() && canModify())
        dataSource()->Edit();
    return editing();
}

void FieldDataLink::activeChanged()
{
    dataChange();
}

void FieldDataLink::dataSetChanged()
{
    dataChange();
}

void FieldDataLink::recordChanged(Field *changed)
{
    // Null stands for the whole record. Otherwise only the linked field counts, so edits of its
    // neighbours cause no refresh.
    if (!changed || changed == field())
        dataChange();
}

void FieldDataLink::editingChanged()
{
    if (onEditingChange)
        onEditingChange();
}

void FieldDataLink::updateData()
{
    if (onUpdateData)
        onUpdateData();
}

void FieldDataLink::dataSourceChanged()
{
    dataChange();
}

void FieldDataLink::dataChange()
{
    if (onDataChange)
        onDataChange();
}

} // namespace data
