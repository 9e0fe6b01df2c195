#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QLineEdit;
class QToolButton;

namespace views {

// A text with an ellipsis button at its right that opens a choice (the combo
// edit of the original class library). The text is read-only: only the
// choice behind the button changes it, so text and chosen key never part.
// F4 and Alt+Down press the button from the keyboard; the hint shows as the
// tool tip of the text.
class TComboEdit : public QWidget
{
    Q_OBJECT

public:
    explicit TComboEdit(QWidget *parent = nullptr);

    [[nodiscard]] QString Text() const;
    void SetText(const QString &text);
    [[nodiscard]] QString Hint() const;
    void SetHint(const QString &hint);
    [[nodiscard]] QLineEdit *edit() const { return m_edit; }
    [[nodiscard]] QToolButton *button() const { return m_button; }

    std::function<void()> OnButtonClick;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buttonClick();

    QLineEdit *m_edit;
    QToolButton *m_button;
};

} // namespace views
