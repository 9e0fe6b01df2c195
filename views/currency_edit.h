#pragma once

#include <QLineEdit>
#include <QString>

namespace views {

// A money edit: shows its value in the display format (the firm's decimal
// and thousands separators, ",0.00;-,0.00" unless set) while it has no
// focus, and the bare number while the user types. Text that is not a number
// is refused on leaving: the last good value comes back.
class TCurrencyEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TCurrencyEdit(QWidget *parent = nullptr);

    [[nodiscard]] double Value() const { return m_value; }
    void SetValue(double value);
    [[nodiscard]] const QString &DisplayFormat() const { return m_displayFormat; }
    void SetDisplayFormat(const QString &format);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void takeText();
    void showValue();

    double m_value = 0;
    QString m_displayFormat;
};

} // namespace views
