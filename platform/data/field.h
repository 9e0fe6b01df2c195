#pragma once

#include "platform/data/field_type.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

namespace data {

class DataSet;

// One column of a data set's current record (the original platform's field
// object): typed access to the value, null, old and new value, display label,
// display text and format, edit mask, read-only, visible, size, and an
// ordered chain of change handlers. A field belongs to its data set, which
// creates the data fields when it opens and keeps calculated and look-up
// fields added at run time across reopening.
class Field
{
public:
    using ChangeHandler = std::function<void(Field &)>;

    Field(DataSet &dataSet, const QString &name, FieldType type, FieldKind kind, int size);
    Field(const Field &) = delete;
    Field &operator=(const Field &) = delete;

    [[nodiscard]] DataSet &dataSet() const { return m_dataSet; }
    [[nodiscard]] QString FieldName() const { return m_name; }
    [[nodiscard]] FieldType DataType() const { return m_type; }
    [[nodiscard]] FieldKind kind() const { return m_kind; }
    [[nodiscard]] bool Calculated() const { return m_kind == FieldKind::Calculated; }
    [[nodiscard]] bool Lookup() const { return m_kind == FieldKind::Lookup; }
    // Position among the data set's fields, from 0.
    [[nodiscard]] int Index() const;
    // Characters of a text column; 0 for other types.
    [[nodiscard]] int Size() const { return m_size; }
    [[nodiscard]] int scale() const { return m_scale; }

    // Where a result column comes from, as the engine describes it.
    [[nodiscard]] QString originTable() const { return m_originTable; }
    [[nodiscard]] QString originField() const { return m_originField; }
    [[nodiscard]] bool isNullable() const { return m_nullable; }

    // Value of the current record. Reading a closed data set's field throws.
    [[nodiscard]] QVariant Value() const;
    [[nodiscard]] bool IsNull() const;
    [[nodiscard]] QString AsString() const;
    [[nodiscard]] int AsInteger() const;
    [[nodiscard]] qlonglong AsLargeInt() const;
    [[nodiscard]] double AsFloat() const;
    [[nodiscard]] double AsDateTime() const { return AsFloat(); }
    [[nodiscard]] bool AsBoolean() const;
    [[nodiscard]] QByteArray AsBytes() const;

    // Writing needs edit or insert state (or the calc-fields event for a
    // calculated field); converts to the field's type, then runs the change
    // handlers in the order they were added. Throws data::Error.
    void setValue(const QVariant &value);
    void setAsString(const QString &value) { setValue(value); }
    void setAsInteger(int value) { setValue(value); }
    void setAsLargeInt(qlonglong value) { setValue(value); }
    void setAsFloat(double value) { setValue(value); }
    void setAsDateTime(double value) { setValue(value); }
    void setAsBoolean(bool value) { setValue(value); }
    void Clear() { setValue(QVariant()); }

    // The value when the record was read (under cached updates: as the
    // database holds it), and the value as edited.
    [[nodiscard]] QVariant OldValue() const;
    [[nodiscard]] QVariant NewValue() const { return Value(); }

    [[nodiscard]] QString DisplayLabel() const { return m_displayLabel.isEmpty() ? m_name : m_displayLabel; }
    void setDisplayLabel(const QString &label) { m_displayLabel = label; }
    // A float pattern ("0.00", "#,##0.00") or a date pattern ("dd.mm.yyyy"),
    // in the original's syntax, applied with rtl::formatSettings().
    [[nodiscard]] QString DisplayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &format) { m_displayFormat = format; }
    [[nodiscard]] QString EditMask() const { return m_editMask; }
    void setEditMask(const QString &mask) { m_editMask = mask; }
    // The text a grid cell shows: DisplayFormat applied, empty for null.
    [[nodiscard]] QString DisplayText() const;
    [[nodiscard]] QString displayTextOf(const QVariant &value) const;
    // The same in another display format (empty: the plain text).
    [[nodiscard]] QString displayTextOf(const QVariant &value, const QString &format) const;
    // What AsString, AsLargeInt and AsFloat give for a value of another row
    // (DataSet::valueAt); the last two throw data::Error as they do.
    [[nodiscard]] QString stringOf(const QVariant &value) const;
    [[nodiscard]] qlonglong largeIntOf(const QVariant &value) const;
    [[nodiscard]] double floatOf(const QVariant &value) const;

    [[nodiscard]] bool ReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    [[nodiscard]] bool Visible() const { return m_visible; }
    void setVisible(bool visible);
    // A required field must not be null when the record is posted.
    [[nodiscard]] bool Required() const { return m_required; }
    void setRequired(bool required) { m_required = required; }
    [[nodiscard]] int DisplayWidth() const { return m_displayWidth > 0 ? m_displayWidth : m_size; }
    void setDisplayWidth(int width) { m_displayWidth = width; }

    // Look-up fields: KeyFields of this data set (';'-separated) matched to
    // LookupKeyFields of LookupDataSet, whose LookupResultField is the value.
    void setLookup(DataSet *lookupDataSet, const QString &keyFields, const QString &lookupKeyFields,
                   const QString &lookupResultField);
    [[nodiscard]] DataSet *LookupDataSet() const { return m_lookupDataSet; }
    [[nodiscard]] QString KeyFields() const { return m_keyFields; }
    [[nodiscard]] QString LookupKeyFields() const { return m_lookupKeyFields; }
    [[nodiscard]] QString LookupResultField() const { return m_lookupResultField; }

    // The change chain (the original's OnChange, generalised so that several
    // owners can listen): handlers run in order after each assignment.
    int addChangeHandler(ChangeHandler handler);
    void removeChangeHandler(int id);
    // Sets the first handler, like assigning the original's OnChange.
    void setOnChange(ChangeHandler handler);

private:
    friend class DataSet;
    void runChangeHandlers();

    DataSet &m_dataSet;
    QString m_name;
    FieldType m_type;
    FieldKind m_kind;
    int m_size = 0;
    int m_scale = 0;
    int m_slot = -1; // column of the stored row, or of the calculated values
    QString m_originTable;
    QString m_originField;
    bool m_nullable = true;
    QString m_displayLabel;
    QString m_displayFormat;
    QString m_editMask;
    bool m_readOnly = false;
    bool m_visible = true;
    bool m_required = false;
    int m_displayWidth = 0;
    DataSet *m_lookupDataSet = nullptr;
    QString m_keyFields;
    QString m_lookupKeyFields;
    QString m_lookupResultField;
    struct Handler
    {
        int id;
        ChangeHandler fn;
    };
    std::vector<Handler> m_handlers;
    int m_nextHandlerId = 1;
};

} // namespace data
