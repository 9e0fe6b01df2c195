/*
 * Runs a push button that paints a picture, a caption and a second caption part in another font,
 * and that can be clicked by a key pressed anywhere in its window. Each button enters itself in
 * one shared list when constructed and leaves it when destroyed; an application-wide event filter
 * searches that list on key presses. A matching key calls click(), so keys and mouse end in the
 * same handler, which opens help, closes the window or ends the dialog.
 */
#include "controls/hot_button.h"

#include "controls/glyphs.h"
#include "platform/system/help.h"
#include "platform/ui/guarded.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>
#include <vector>

namespace controls {

namespace {

struct KindDesc
{
    const char *caption;
    bool isDefault;
    bool isCancel;
    // 0 ends no dialog; Help and Close have 0 because Click() handles them by kind.
    int modalResult;
    const char *glyph;
};

// Indexed by the value of TBitBtnKind, so the rows must keep the order of the enum: bkCancel is 2
// and finds the third row, whose result is also 2.
const KindDesc kKinds[] = {
    {"", false, false, 0, ""},
    {"OK", true, false, 1, "BBOK"},
    {"Отмена", false, true, 2, "BBCANCEL"},
    {"Помощь", false, false, 0, "BBHELP"},
    {"&Да", true, false, 6, "BBYES"},
    {"&Нет", false, true, 7, "BBNO"},
    {"&Close", false, false, 0, "BBCLOSE"},
    {"Abort", false, false, 3, "BBABORT"},
    {"&Retry", false, false, 4, "BBRETRY"},
    {"&Ignore", false, false, 5, "BBIGNORE"},
    {"&All", false, false, 8, "BBALL"},
};

const KindDesc &desc(TBitBtnKind kind)
{
    return kKinds[static_cast<int>(kind)];
}

// Every hot button, in the order created; one filter of the application
// gives a window's keys to the first of its buttons that takes them, so no
// button ever chains another's handler.
class HotKeys : public QObject
{
public:
    static HotKeys &instance()
    {
        // The filter is a child of the application and dies with it; the QPointer then turns null
        // instead of dangling.
        static QPointer<HotKeys> keys;
        if (!keys) {
            keys = new HotKeys(qApp);
            qApp->installEventFilter(keys);
        }
        return *keys;
    }
    void add(THotButton *button) { m_buttons.emplace_back(button); }
    void remove(THotButton *button)
    {
        std::erase_if(m_buttons, [button](const QPointer<THotButton> &b) { return b.isNull() || b == button; });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Keys may also be sent to objects that are not widgets, such as the QWindow; the cast
        // below needs a widget.
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        const QWidget *window = static_cast<QWidget *>(watched)->window();
        // The keypad flag is stripped so that a digit from the keypad matches the same digit in a
        // hot key.
        const QKeySequence pressed(QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
        // Iterates over a copy, because a click may create or delete buttons and so change the
        // list.
        for (const QPointer<THotButton> &b : std::vector<QPointer<THotButton>>(m_buttons)) {
            if (!b || b->window() != window || !b->isEnabled())
                continue;
            const bool hot = !b->hotKeySequence().isEmpty() && b->hotKeySequence() == pressed;
            const bool cancel = b->Cancel() && key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier;
            if (hot || cancel) {
                b->click();
                // Swallows the key, so neither the focused widget nor a later button sees it.
                return true;
            }
        }
        return false;
    }

private:
    using QObject::QObject;
    // New buttons are appended, so the position decides which of two equal hot keys wins.
    std::vector<QPointer<THotButton>> m_buttons;
};

quint64 nextOrder()
{
    static quint64 order = 0;
    return ++order;
}

} // namespace

THotButton::THotButton(QWidget *parent)
    : QPushButton(parent)
    , m_order(nextOrder())
{
    // A copy taken now: a later setFont() leaves the hot part unchanged.
    m_hotFont = font();
    m_hotFont.setBold(true);
    HotKeys::instance().add(this);
    // Connected before any slot a window can add, so Click() runs ahead of directly connected
    // handlers.
    connect(this, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { Click(); }, this); });
}

THotButton::~THotButton()
{
    HotKeys::instance().remove(this);
}

void THotButton::SetCaptionHot(const QString &text)
{
    m_captionHot = text;
    updateGeometry();
    update();
}

void THotButton::SetHotKey(const QString &text)
{
    m_hotKey = QKeySequence::fromString(text.trimmed(), QKeySequence::PortableText);
    // The blank depends on the caption at this moment, so set the caption before the hot key. An
    // empty text clears both the key and its caption part.
    SetCaptionHot(text.isEmpty() ? QString() : (this->text().isEmpty() ? text : QStringLiteral(" ") + text));
}

void THotButton::SetHotFont(const QFont &font)
{
    m_hotFont = font;
    update();
}

void THotButton::SetGlyph(const QPixmap &glyph)
{
    m_glyph = glyph;
    m_glyphByHand = true;
    // A strip of square images is counted by its proportions: 32x16 holds 2 images, while 80x16
    // would hold 5 and is taken as 1. Other proportions leave the count alone.
    if (!glyph.isNull() && glyph.height() > 0 && glyph.width() % glyph.height() == 0) {
        const int images = glyph.width() / glyph.height();
        m_numGlyphs = images < 5 ? images : 1;
    }
    updateGeometry();
    update();
}

TBitBtnKind THotButton::Kind()
{
    if (m_kind != TBitBtnKind::bkCustom) {
        const KindDesc &d = desc(m_kind);
        // The caption is not compared, so changing it keeps the kind. A mismatch is stored, and
        // the kind stays custom even if the values later match again.
        if (isDefault() != d.isDefault || m_cancel != d.isCancel || m_modalResult != d.modalResult || m_glyphByHand)
            m_kind = TBitBtnKind::bkCustom;
    }
    return m_kind;
}

void THotButton::SetKind(TBitBtnKind kind)
{
    if (kind == m_kind)
        return;
    // bkCustom carries no preset: the button keeps its present properties.
    if (kind != TBitBtnKind::bkCustom) {
        const KindDesc &d = desc(kind);
        setDefault(d.isDefault);
        m_cancel = d.isCancel;
        setText(QString::fromUtf8(d.caption));
        m_modalResult = d.modalResult;
        m_glyph = glyphByName(QString::fromLatin1(d.glyph));
        m_numGlyphs = 1; // the stored pictures hold the up image; the rest is drawn from it
        m_glyphByHand = false;
    }
    m_kind = kind;
    updateGeometry();
    update();
}

void THotButton::SetLayout(TButtonLayout layout)
{
    m_layout = layout;
    update();
}

void THotButton::SetMargin(int margin)
{
    if (margin < -1)
        return;
    m_margin = margin;
    update();
}

void THotButton::SetNumGlyphs(int count)
{
    m_numGlyphs = std::clamp(count, 1, 4);
    update();
}

void THotButton::SetStyle(TButtonStyle style)
{
    m_style = style;
    update();
}

void THotButton::SetSpacing(int spacing)
{
    m_spacing = spacing;
    update();
}

void THotButton::Click()
{
    // Kind() also refreshes m_kind, which the bkClose test below reads directly.
    if (Kind() == TBitBtnKind::bkHelp) {
        // The nearest non-zero HelpContext wins, from the button outwards; a missing property
        // reads as 0.
        for (const QWidget *w = this; w; w = w->parentWidget()) {
            const int context = w->property("HelpContext").toInt();
            if (context != 0) {
                sys::CallHtmlHelp(sys::kHelpContext, context);
                return;
            }
        }
    }
    if (m_kind == TBitBtnKind::bkClose) {
        window()->close();
        return;
    }
    if (m_modalResult != 0)
        if (auto *dialog = qobject_cast<QDialog *>(window()))
            dialog->done(m_modalResult);
}

QPixmap THotButton::stateGlyph() const
{
    if (m_glyph.isNull())
        return {};
    const int w = m_glyph.width() / std::max(1, m_numGlyphs);
    const auto image = [&](int index) { return m_glyph.copy(index * w, 0, w, m_glyph.height()); };
    // Strip order is up, disabled, pressed, checked; disabled wins over pressed.
    int index = 0;
    if (!isEnabled())
        index = 1;
    else if (isDown())
        index = 2;
    else if (isChecked())
        index = 3;
    if (index < m_numGlyphs)
        return image(index);
    // Without a disabled image the style derives one from the up image; other states fall back to
    // the up image itself.
    if (index == 1) {
        QStyleOption option;
        option.initFrom(this);
        return style()->generatedIconPixmap(QIcon::Disabled, image(0), &option);
    }
    return image(0);
}

QSize THotButton::sizeHint() const
{
    const QFontMetrics fm(font());
    const QFontMetrics hot(m_hotFont);
    const QString caption = QString(text()).remove(QLatin1Char('&'));
    int w = fm.horizontalAdvance(caption) + hot.horizontalAdvance(m_captionHot) + 16;
    int h = std::max(fm.height(), hot.height()) + 10;
    if (!m_glyph.isNull()) {
        const int gw = m_glyph.width() / std::max(1, m_numGlyphs);
        if (m_layout == TButtonLayout::blGlyphLeft || m_layout == TButtonLayout::blGlyphRight)
            w += gw + m_spacing;
        else
            h += m_glyph.height() + m_spacing;
        h = std::max(h, m_glyph.height() + 8);
    }
    return {std::max(w, 75), std::max(h, 25)};
}

void THotButton::paintEvent(QPaintEvent *)
{
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The style draws just the bevel, since the glyph and the two-font text are placed by hand.
    option.text.clear();
    option.icon = QIcon();
    p.drawControl(QStyle::CE_PushButtonBevel, option);

    const QPixmap glyph = stateGlyph();
    const QFontMetrics fm(font());
    const QFontMetrics hot(m_hotFont);
    const QString caption = text();
    // Measured without ampersands, which TextShowMnemonic turns into underlines.
    const QString plain = QString(caption).remove(QLatin1Char('&'));
    const QString hotText = m_captionHot.isEmpty() ? QStringLiteral(" ") : m_captionHot;
    const int textW = fm.horizontalAdvance(plain) + hot.horizontalAdvance(hotText);
    const int textH = std::max(fm.height(), hot.height());
    const bool horizontal = m_layout == TButtonLayout::blGlyphLeft || m_layout == TButtonLayout::blGlyphRight;
    const QSize g = glyph.isNull() ? QSize() : glyph.size() / glyph.devicePixelRatio();
    const int gap = glyph.isNull() || plain.isEmpty() ? 0 : m_spacing;
    const int totalW = horizontal ? g.width() + gap + textW : std::max(g.width(), textW);
    const int totalH = horizontal ? std::max(g.height(), textH) : g.height() + gap + textH;
    QRect area = rect().adjusted(2, 2, -2, -2);
    if (isDown())
        area.translate(1, 1);
    // Margin from the glyph's edge, or everything centred.
    int x = area.left() + (area.width() - totalW) / 2;
    int y = area.top() + (area.height() - totalH) / 2;
    // Margin moves only the axis of the layout; the other stays centred. On a button 100 wide the
    // area starts at 2 and is 96 wide: content of 60 starts at 20 when centred, or at 6 with a
    // left margin of 4.
    if (m_margin >= 0) {
        if (m_layout == TButtonLayout::blGlyphLeft)
            x = area.left() + m_margin;
        else if (m_layout == TButtonLayout::blGlyphRight)
            x = area.right() - m_margin - totalW;
        else if (m_layout == TButtonLayout::blGlyphTop)
            y = area.top() + m_margin;
        else
            y = area.bottom() - m_margin - totalH;
    }
    QPoint glyphAt, textAt;
    switch (m_layout) {
    case TButtonLayout::blGlyphLeft:
        glyphAt = {x, y + (totalH - g.height()) / 2};
        textAt = {x + g.width() + gap, y + (totalH - textH) / 2};
        break;
    case TButtonLayout::blGlyphRight:
        textAt = {x, y + (totalH - textH) / 2};
        glyphAt = {x + textW + gap, y + (totalH - g.height()) / 2};
        break;
    case TButtonLayout::blGlyphTop:
        glyphAt = {x + (totalW - g.width()) / 2, y};
        textAt = {x + (totalW - textW) / 2, y + g.height() + gap};
        break;
    case TButtonLayout::blGlyphBottom:
        textAt = {x + (totalW - textW) / 2, y};
        glyphAt = {x + (totalW - g.width()) / 2, y + textH + gap};
        break;
    }
    if (!glyph.isNull())
        p.drawPixmap(glyphAt, glyph);
    const auto drawText = [&](QColor colour, QPoint shift) {
        p.setPen(colour);
        p.setFont(font());
        const int w = fm.horizontalAdvance(plain);
        p.drawText(QRect(textAt + shift, QSize(w, textH)), Qt::AlignVCenter | Qt::TextShowMnemonic, caption);
        p.setFont(m_hotFont);
        // The hot part starts where the caption's measured width ends.
        p.drawText(QRect(textAt + shift + QPoint(w, 0), QSize(hot.horizontalAdvance(hotText), textH)), Qt::AlignVCenter,
                   hotText);
    };
    if (!isEnabled()) {
        drawText(Qt::white, {1, 1}); // embossed
        drawText(palette().color(QPalette::Disabled, QPalette::WindowText), {0, 0});
    } else {
        drawText(palette().color(QPalette::ButtonText), {0, 0});
    }
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(4, 4, -4, -4);
        p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

} // namespace controls
