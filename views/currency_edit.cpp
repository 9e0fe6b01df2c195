#include "views/currency_edit.h"

#include "platform/rtl/format_settings.h"
#include "platform/rtl/number_format.h"
#include "platform/rtl/number_parsing.h"

#include <QFocusEvent>

namespace views {

TCurrencyEdit::TCurrencyEdit(QWidget *parent)
    : QLineEdit(parent)
    // The dialogs' pattern ",0.00.;-,0.00" without its second ".", which the
    // original formatter skipped and ours would print.
    , m_displayFormat(QStringLiteral(",0.00;-,0.00"))
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QLineEdit::editingFinished, this, [this] { takeText(); });
    showValue();
}

void TCurrencyEdit::SetValue(double value)
{
    m_value = value;
    if (hasFocus())
        setText(rtl::floatToStr(m_value));
    else
        showValue();
}

void TCurrencyEdit::SetDisplayFormat(const QString &format)
{
    m_displayFormat = format;
    if (!hasFocus())
        showValue();
}

void TCurrencyEdit::focusInEvent(QFocusEvent *event)
{
    setText(rtl::floatToStr(m_value));
    QLineEdit::focusInEvent(event);
    selectAll();
}

void TCurrencyEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    takeText();
    showValue();
}

void TCurrencyEdit::takeText()
{
    // The thousands separator of the shown text may come back when the user
    // edits a shown value instead of retyping it.
    QString typed = text().trimmed();
    const QChar thousands = rtl::formatSettings().thousandSeparator;
    if (!thousands.isNull())
        typed.remove(thousands);
    typed.remove(QLatin1Char(' '));
    if (typed.isEmpty()) {
        m_value = 0;
        return;
    }
    if (const std::optional<double> value = rtl::tryStrToFloat(typed))
        m_value = *value;
}

void TCurrencyEdit::showValue()
{
    setText(rtl::formatFloat(m_displayFormat, m_value));
}

} // namespace views
