#pragma once

#include "controls/kiv_custom_ref_edit.h"

namespace controls {

// The free-standing reference edit of filter panels and parameter dialogs:
// it keeps the key and its text itself.
class TKivRefEdit : public TKivCustomRefEdit
{
    Q_OBJECT

public:
    explicit TKivRefEdit(QWidget *parent = nullptr);

    [[nodiscard]] int Key() const { return m_key; }
    [[nodiscard]] const QString &Text() const { return m_text; }
    // With a ReferenceName the key is kept only when the reference knows it;
    // without one it is kept with the current text.
    void SetKey(int Key);
    // Looks the stored key up again (its text may have changed).
    void RefreshText();

    void SetReferenceName(const QString &name) override;
    [[nodiscard]] bool IsReadOnly() const override { return false; }
    [[nodiscard]] bool CanModify() const override { return !ReferenceName().isEmpty(); }
    void SetValue(int Key, const QString &Text) override;
    void GetValue(int &Key, QString &Text) const override;
    void RestoreDisplay() override;

private:
    void LookupKey(int Key);
    void display();

    int m_key = 0;
    QString m_text;
};

} // namespace controls
