#pragma once

#include "controls/kiv_custom_ref_edit.h"
#include "platform/data/field_data_link.h"

#include <optional>
#include <utility>

namespace controls {

// The reference edit of document and card forms: the key lives in one field
// (KeyField, an integer) and its text in another (ValueField) of one data
// source. A key that other code changes while the record is edited brings
// the reference's text for it into the value field.
class TKivDBRefEdit : public TKivCustomRefEdit
{
    Q_OBJECT

public:
    explicit TKivDBRefEdit(QWidget *parent = nullptr);
    ~TKivDBRefEdit() override;

    [[nodiscard]] data::DataSource *DataSource() const { return m_keyLink.dataSource(); }
    // Both links; a freed source takes both field names with it.
    void SetDataSource(data::DataSource *source);
    [[nodiscard]] QString KeyField() const { return m_keyLink.fieldName(); }
    void SetKeyField(const QString &name);
    [[nodiscard]] QString ValueField() const { return m_valueLink.fieldName(); }
    void SetValueField(const QString &name);

    [[nodiscard]] bool IsReadOnly() const override;
    [[nodiscard]] bool CanModify() const override;
    // Writes key, text and the context's field list into the record and
    // fires OnChange. throws what writing the fields throws
    void SetValue(int Key, const QString &Text) override;
    void GetValue(int &Key, QString &Text) const override;
    void RestoreDisplay() override;

private:
    [[nodiscard]] data::Field *integerKeyField() const;
    void keyDataChange();
    void valueDataChange();
    QString zeroText();

    data::FieldDataLink m_keyLink;
    data::FieldDataLink m_valueLink;
    std::optional<int> m_lastKey; // none until the first data change after binding
    bool m_lastKeyNull = false;   // that key was empty (read as 0)
    // The reference's text of key 0, for a record that has none of its own.
    std::optional<std::pair<QString, QString>> m_zeroText;
};

} // namespace controls
