#pragma once

#include "platform/data/data_source.h"

#include <QString>

#include <functional>

namespace data {

class Field;

// The link of a control that shows and edits one field of a data source (the
// original platform's field data link): the field by name, whether it may be
// changed, putting the data set into edit state, and the three moments a
// control must act on. The field is looked up anew on every call, so a
// reopened data set (which makes new field objects) never leaves it dangling.
//
// The handlers run synchronously inside the data set's operation: what they
// throw reaches the caller of that operation.
class FieldDataLink final : public DataLink
{
public:
    [[nodiscard]] QString fieldName() const { return m_fieldName; }
    // Runs onDataChange, so the control shows the new field at once.
    void setFieldName(const QString &name);
    // The named field of the open data set; nullptr while closed, unbound or
    // when the data set has no such field.
    [[nodiscard]] Field *field() const;
    // The field exists, is a data field that is not read-only, and its data
    // set can be modified.
    [[nodiscard]] bool canModify() const;
    // Puts the data set into edit state when the field can be modified and
    // the data source allows it (AutoEdit); true when the link is editing
    // afterwards. throws what the data set's Edit throws.
    bool edit();

    // The field's value may have changed: another record, the field or the
    // whole record assigned, the data set opened, closed or changed, another
    // data source or field name.
    std::function<void()> onDataChange;
    // The data set entered or left edit or insert state.
    std::function<void()> onEditingChange;
    // The record is about to be posted: write the control's pending value.
    std::function<void()> onUpdateData;

protected:
    void activeChanged() override;
    void dataSetChanged() override;
    void recordChanged(Field *field) override;
    void editingChanged() override;
    void updateData() override;
    void dataSourceChanged() override;

private:
    void dataChange();

    QString m_fieldName;
};

} // namespace data
