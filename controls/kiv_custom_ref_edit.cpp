/*
 * Implements the common part of an edit that shows a reference's key and text, while descendants
 * hold the value. Both input paths, the drawn buttons and a key typed into the key box, read the
 * current value with GetValue, ask the ReferenceChooser and call SetValue only if it accepts. A
 * typed key that is refused or unreadable is replaced through RestoreDisplay. LayOut and
 * ButtonRect share the same width arithmetic, so a change to one needs the other. The buttons are
 * not child widgets: this class paints them and tracks the mouse over them.
 */
#include "controls/kiv_custom_ref_edit.h"

#include "controls/ob_context.h"
#include "controls/reference_chooser.h"
#include "platform/ui/guarded.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <qdrawutil.h>

namespace controls {

namespace {
constexpr int kDefaultKeyEditWidth = 50;
constexpr int kMinKeyEditWidth = 20;
} // namespace

TKivCustomRefEdit::TKivCustomRefEdit(QWidget *parent)
    : QWidget(parent)
{
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("CaptionLabel"));
    m_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Without a caption the label takes no width, but keeps the height used for layout.
    m_label->resize(0, m_label->sizeHint().height());
    m_keyEdit = new QLineEdit(this);
    m_keyEdit->setObjectName(QStringLiteral("KeyEdit"));
    // Enter and Escape belong to the key box, not to the window's key rules.
    m_keyEdit->setProperty("keepsEnterEscape", true);
    m_keyEdit->installEventFilter(this);
    m_label->setBuddy(m_keyEdit);
    m_textEdit = new QLineEdit(this);
    m_textEdit->setObjectName(QStringLiteral("TextEdit"));
    m_textEdit->setReadOnly(true);
    // Tab skips the text box, yet a click still allows its text to be selected and copied.
    m_textEdit->setFocusPolicy(Qt::ClickFocus);
    QPalette palette = m_textEdit->palette();
    palette.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xE1)); // the platform's info background
    palette.setColor(QPalette::Text, Qt::black);
    m_textEdit->setPalette(palette);
    setFocusPolicy(Qt::NoFocus); // TabStop False: the key box takes the tab
    setMinimumHeight(kMinHeight);
    resize(201, 21);
    // Called directly because a hidden widget gets its resize event only when it is shown.
    LayOut();
}

TKivCustomRefEdit::~TKivCustomRefEdit()
{
    releaseChooser();
}

// The control does not own the chooser. One set here must outlive the control, since the
// destructor may still call it.
ReferenceChooser *TKivCustomRefEdit::referenceChooser() const
{
    return m_chooser ? m_chooser : ReferenceChooser::defaultChooser();
}

// The window kept for this control's next choice goes with the control (or
// with its reference name); a kind names a window others share.
void TKivCustomRefEdit::releaseChooser() noexcept
{
    if (!m_referenceKind.isEmpty() || !m_chooserOpened)
        return;
    ui::guarded([this] {
        // Only an empty kind gets this far, so the instance name is the reference name with a
        // trailing underscore.
        if (ReferenceChooser *chooser = referenceChooser())
            chooser->ReleaseInstance(m_referenceName + QLatin1Char('_') + m_referenceKind);
    });
}

void TKivCustomRefEdit::SetBounds(int left, int top, int width, int height)
{
    setGeometry(left, top, width, std::max(height, kMinHeight));
    LayOut();
}

void TKivCustomRefEdit::LayOut()
{
    if (!m_label || !m_keyEdit || !m_textEdit)
        return;
    const int w = width();
    const int labelWidth = m_label->width();
    const int labelHeight = m_label->height();
    if (m_captionLayOut == TCaptionLayOut::cloLeft) {
        // Shifts the label right so that the key box starts at a multiple of the gap. With a label
        // 50 wide and a gap of 4, r is 51 % 4 = 3, the label starts at 1 and the key box at 52. A
        // gap of 0 or less switches this off and avoids a division by zero.
        const int r = m_captionGap > 0 ? (labelWidth + 1) % m_captionGap : 0;
        const int labelLeft = r != 0 ? m_captionGap - r : 0;
        m_label->move(labelLeft, (kMinHeight - labelHeight) / 2 - 1);
        const int keyLeft = labelLeft + labelWidth + 1;
        m_keyEdit->setGeometry(keyLeft, 0, m_keyEditWidth, kMinHeight);
        const int b = keyLeft + m_keyEditWidth;
        // The text box fills what the two buttons leave. In a control 201 wide with the key box at
        // 52 and 50 wide, b is 102 and the text box gets 201 - 102 - 42 = 57, ending where button
        // 1 starts, at 159.
        m_textEdit->setGeometry(b, 0, w - b - 2 * kButtonWidth, kMinHeight);
    } else {
        m_label->move(0, 0);
        m_keyEdit->setGeometry(0, labelHeight, m_keyEditWidth, kMinHeight);
        m_textEdit->setGeometry(m_keyEditWidth, labelHeight, w - m_keyEditWidth - 2 * kButtonWidth - 1, kMinHeight);
    }
    m_keyEdit->setVisible(m_keyEditWidth > 0);
    // The buttons are painted by the control itself, so they need a repaint when the layout
    // changes.
    update();
}

void TKivCustomRefEdit::SetKeyEditWidth(int value)
{
    if (value < kMinKeyEditWidth && !m_ignoreKeyField)
        return;
    m_keyEditWidth = value;
    LayOut();
}

// Resets the width in both directions, so a width of one's own has to be set after this call.
void TKivCustomRefEdit::SetIgnoreKeyField(bool value)
{
    m_ignoreKeyField = value;
    m_keyEditWidth = value ? 0 : kDefaultKeyEditWidth;
    LayOut();
}

void TKivCustomRefEdit::SetReferenceName(const QString &name)
{
    if (name == m_referenceName)
        return;
    // Must run before the name changes, as the kept window is found by the old name.
    releaseChooser();
    m_referenceName = name;
}

TobContext *TKivCustomRefEdit::Context() const
{
    return m_context.data();
}

void TKivCustomRefEdit::SetContext(TobContext *context)
{
    if (m_context != context)
        m_context = context; // the guarded pointer clears itself when the context goes
}

// Reads the key box's effective state, so a disabled parent counts as well.
bool TKivCustomRefEdit::GetEnabled() const
{
    return m_keyEdit->isEnabled();
}

// Disables the two boxes but not the control itself, which still receives mouse events; the mouse
// and paint code therefore asks GetEnabled.
void TKivCustomRefEdit::SetEnabled(bool value)
{
    m_keyEdit->setEnabled(value);
    m_textEdit->setEnabled(value);
    update();
}

QString TKivCustomRefEdit::GetCaption() const
{
    return m_label->text();
}

void TKivCustomRefEdit::SetCaption(const QString &text)
{
    m_label->setText(text);
    if (text.isEmpty())
        m_label->resize(0, m_label->sizeHint().height());
    else
        m_label->adjustSize();
    LayOut();
}

void TKivCustomRefEdit::SetCaptionLayOut(TCaptionLayOut value)
{
    m_captionLayOut = value;
    LayOut();
}

void TKivCustomRefEdit::SetCaptionGap(int value)
{
    m_captionGap = value;
    LayOut();
}

// QRect built from two corners includes both, so a button is 22 by 21 pixels. At width 201 button
// 1 covers columns 159 to 180 and button 2 starts at 180.
QRect TKivCustomRefEdit::ButtonRect(int n) const
{
    const int top = m_captionLayOut == TCaptionLayOut::cloTop ? m_label->height() : 0;
    const int left = width() - 3 * kButtonWidth + kButtonWidth * n;
    return QRect(QPoint(left, top), QPoint(left + kButtonWidth, top + 20));
}

int TKivCustomRefEdit::ButtonAt(const QPoint &point) const
{
    // The buttons share one column, and a point on it goes to button 1, which is tested first.
    for (int n = 1; n <= 2; ++n)
        if (ButtonRect(n).contains(point)) // QRect(p1, p2) holds both corners: edges count
            return n;
    return 0;
}

bool TKivCustomRefEdit::CanModify() const
{
    return false;
}

// Empty here: a descendant that keeps a value overrides these three. Until then the key reads as
// the caller's initial 0.
void TKivCustomRefEdit::SetValue(int, const QString &) {}
void TKivCustomRefEdit::GetValue(int &, QString &) const {}
void TKivCustomRefEdit::RestoreDisplay() {}

void TKivCustomRefEdit::Change()
{
    if (OnChange)
        OnChange(*this);
}

void TKivCustomRefEdit::ButtonClick(int Button)
{
    if (m_referenceName.isEmpty() || IsReadOnly())
        return;
    ReferenceChooser *chooser = referenceChooser();
    if (!chooser)
        return;
    int key = 0;
    QString text;
    GetValue(key, text);
    bool accept = false;
    if (Button == 1) {
        // Set before the call, so that the chooser's window is released later even if the user
        // accepts nothing.
        m_chooserOpened = true;
        chooser->InputValue(m_referenceName, m_referenceKind, key, text, accept, m_context.data());
    } else if (Button == 2) {
        chooser->ZeroValue(m_referenceName, key, text, accept, m_context.data());
    } else {
        return;
    }
    // Recorded before SetValue, so a descendant can already read Accepted there.
    m_accepted = accept;
    if (accept)
        SetValue(key, text);
}

// Runs on Enter and on leaving the key box. With key 5 stored, "abc", an empty box or a number too
// large for int brings the old display back, "5" changes nothing, and "7" is looked up.
void TKivCustomRefEdit::CheckTypedKey()
{
    bool ok = false;
    const int typed = m_keyEdit->text().trimmed().toInt(&ok);
    if (!ok) {
        RestoreDisplay();
        return;
    }
    int key = 0;
    QString text;
    GetValue(key, text);
    if (typed == key)
        return;
    bool accept = false;
    // Without a chooser accept stays false, so the typed key is rejected.
    if (ReferenceChooser *chooser = referenceChooser())
        chooser->GetValue(m_referenceName, typed, text, accept, m_context.data());
    m_accepted = accept;
    if (accept)
        SetValue(typed, text);
    else
        RestoreDisplay(); // a key the reference does not know is not kept
}

void TKivCustomRefEdit::setPressed(int n, bool value)
{
    (n == 1 ? m_pressed1 : m_pressed2) = value;
    // Repaints one pixel more to the right and below, so the whole edge of the button is redrawn.
    update(ButtonRect(n).adjusted(0, 0, 1, 1));
}

void TKivCustomRefEdit::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor glyph = !GetEnabled() || IsReadOnly() ? palette().color(QPalette::Disabled, QPalette::WindowText)
                                                       : palette().color(QPalette::Active, QPalette::ButtonText);
    for (int n = 1; n <= 2; ++n) {
        const QRect r = ButtonRect(n);
        qDrawWinButton(&painter, r, palette(), ButtonPressed(n), &palette().brush(QPalette::Button));
        painter.setPen(QPen(glyph, 2));
        if (n == 1) {
            // Three dots of 2 by 2 pixels: for a width of 22, s is 4, so they start 4, 10 and 16
            // pixels from the left edge.
            const int s = (r.width() - 14) / 2;
            const int y = (r.top() + r.bottom()) / 2;
            for (int i = 0; i < 3; ++i)
                painter.fillRect(QRect(r.left() + 4 + i * (s + 2), y, 2, 2), glyph);
        } else {
            const QRect c = r.adjusted(6, 6, -6, -6);
            painter.drawLine(c.topLeft(), c.bottomRight());
            painter.drawLine(c.bottomLeft(), c.topRight());
        }
    }
}

void TKivCustomRefEdit::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !GetEnabled() || IsReadOnly()) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Remembers the button pressed; the click itself happens on release over the same button.
    m_mouseButton = ButtonAt(event->position().toPoint());
    if (m_mouseButton)
        setPressed(m_mouseButton, true);
}

void TKivCustomRefEdit::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_mouseButton || !GetEnabled() || IsReadOnly()) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Cleared before ButtonClick, which may open a window and let further mouse events in. The
    // button is drawn released even if the mouse has left it, and then no click follows.
    const int n = std::exchange(m_mouseButton, 0);
    setPressed(n, false);
    if (ButtonAt(event->position().toPoint()) != n)
        return;
    if (isVisible())
        m_keyEdit->setFocus(Qt::MouseFocusReason);
    ui::guarded([&] { ButtonClick(n); }, this);
}

void TKivCustomRefEdit::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    LayOut();
}

// The control refuses focus by tab and click, but a setFocus call from code still lands here and
// goes on to the key box, keeping its reason.
void TKivCustomRefEdit::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    m_keyEdit->setFocus(event->reason());
}

// Enter and Escape are swallowed with true, so neither the box nor the dialog acts on them.
bool TKivCustomRefEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_keyEdit)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            ui::guarded([this] { CheckTypedKey(); }, this);
            return true;
        case Qt::Key_Escape:
            ui::guarded([this] { RestoreDisplay(); }, this);
            return true;
        default:
            break;
        }
    } else if (event->type() == QEvent::FocusOut) {
        // Leaving the box is checked but not swallowed: the line edit still needs the event to
        // finish its own focus handling.
        ui::guarded([this] { CheckTypedKey(); }, this);
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace controls
