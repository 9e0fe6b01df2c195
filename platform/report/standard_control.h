#pragma once

#include "platform/report/dialog_control.h"

#include <QDate>

namespace report {

// The dialog controls every dialog page may hold: label, edit, button with a
// modal result, check box, combo box, list box, radio button, memo and date.
// One class, because they differ only in which Qt widget they drive.
class StandardControl final : public DialogControl
{
public:
    enum class Kind { Label, Edit, Button, CheckBox, ComboBox, ListBox, Radio, Memo, Date };
    explicit StandardControl(Kind kind);

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] QVariant property(const QString &name) const override;
    bool setProperty(const QString &name, const QVariant &value) override;
    [[nodiscard]] QStringList propertyNames() const override;
    [[nodiscard]] int modalResult() const override { return m_modalResult; }
    void captureWidget() const override;
    void setContent(const QString &content) override;
    [[nodiscard]] QString content() const override;

    // The body's names of the kinds, for the registry.
    [[nodiscard]] static QString kindName(Kind kind);

protected:
    QWidget *makeWidget(QWidget *parent, const std::function<void(const QString &event)> &fire) override;

private:
    void pushToWidget();
    [[nodiscard]] QString currentText() const;

    Kind m_kind;
    // The values a user can change mirror the live widget while there is one.
    mutable QString m_text;
    mutable bool m_checked = false;
    QStringList m_items;
    mutable int m_itemIndex = -1;
    int m_modalResult = 0;
    mutable QDate m_date;
    bool m_pushing = false;
};

} // namespace report
