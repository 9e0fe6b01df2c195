/*
 * Joins a read-only line edit and a tool button into one control. A click on the button and the
 * keys caught by the event filter both end in buttonClick, which runs the owner's OnButtonClick
 * under ui::guarded.
 */
#include "views/combo_edit.h"

#include "platform/ui/guarded.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

namespace views {

TComboEdit::TComboEdit(QWidget *parent)
    : QWidget(parent)
    , m_edit(new QLineEdit(this))
    , m_button(new QToolButton(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_edit->setObjectName(QStringLiteral("Edit"));
    m_edit->setReadOnly(true);
    // Key presses go to the inner edit, so this widget sees them only through a filter.
    m_edit->installEventFilter(this);
    m_button->setObjectName(QStringLiteral("Button"));
    m_button->setText(QStringLiteral("…"));
    // A click leaves the focus where it was; the edit is the control's one focus target.
    m_button->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_button);
    setFocusProxy(m_edit);
    connect(m_button, &QToolButton::clicked, this, [this] { buttonClick(); });
}

QString TComboEdit::Text() const
{
    return m_edit->text();
}

void TComboEdit::SetText(const QString &text)
{
    m_edit->setText(text);
    // A text longer than the edit shows its beginning, not its end.
    m_edit->setCursorPosition(0);
}

QString TComboEdit::Hint() const
{
    return m_edit->toolTip();
}

void TComboEdit::SetHint(const QString &hint)
{
    m_edit->setToolTip(hint);
    m_button->setToolTip(hint);
}

bool TComboEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // F4 counts with any modifiers, Down only with Alt alone: Ctrl+Alt+Down passes on to the
        // edit.
        if (key->key() == Qt::Key_F4 || (key->key() == Qt::Key_Down && key->modifiers() == Qt::AltModifier)) {
            buttonClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TComboEdit::buttonClick()
{
    if (OnButtonClick)
        ui::guarded([this] { OnButtonClick(); }, this);
}

} // namespace views
