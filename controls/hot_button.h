#pragma once

#include <QFont>
#include <QKeySequence>
#include <QPixmap>
#include <QPushButton>

namespace controls {

enum class TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };
enum class TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
enum class TButtonStyle { bsAutoDetect, bsWin31, bsNew };

// The push button of the older dialogs: a bitmap button (glyph, kind,
// layout) with a hot key that works wherever the focus is on its window and
// a second caption part showing it in its own font ("&Фильтр" and " F2").
// Of two buttons with one hot key on a window the first created takes the
// key; a disabled one lets it go on.
class THotButton : public QPushButton
{
    Q_OBJECT

public:
    explicit THotButton(QWidget *parent = nullptr);
    ~THotButton() override;

    [[nodiscard]] QString CaptionHot() const { return m_captionHot; }
    void SetCaptionHot(const QString &text);
    [[nodiscard]] QString HotKey() const { return m_hotKey.toString(); }
    // "F2", "Esc", "Ctrl+S"…; the caption part becomes the text, after a
    // blank when the button has a caption.
    void SetHotKey(const QString &text);
    [[nodiscard]] QFont HotFont() const { return m_hotFont; }
    void SetHotFont(const QFont &font);
    [[nodiscard]] QPixmap Glyph() const { return m_glyph; }
    void SetGlyph(const QPixmap &glyph);
    // bkCustom as soon as Default, Cancel, ModalResult or the glyph no
    // longer match the kind.
    [[nodiscard]] TBitBtnKind Kind();
    void SetKind(TBitBtnKind kind);
    [[nodiscard]] TButtonLayout Layout() const { return m_layout; }
    void SetLayout(TButtonLayout layout);
    [[nodiscard]] int Margin() const { return m_margin; }
    // -1 centres glyph and text; below -1 is ignored.
    void SetMargin(int margin);
    [[nodiscard]] int NumGlyphs() const { return m_numGlyphs; }
    void SetNumGlyphs(int count);
    [[nodiscard]] TButtonStyle Style() const { return m_style; }
    void SetStyle(TButtonStyle style);
    [[nodiscard]] int Spacing() const { return m_spacing; }
    void SetSpacing(int spacing);
    [[nodiscard]] bool Cancel() const { return m_cancel; }
    void SetCancel(bool cancel) { m_cancel = cancel; }
    // The dialog result a click ends the button's dialog with (0: none).
    [[nodiscard]] int ModalResult() const { return m_modalResult; }
    void SetModalResult(int result) { m_modalResult = result; }

    [[nodiscard]] QKeySequence hotKeySequence() const { return m_hotKey; }
    [[nodiscard]] quint64 creationOrder() const { return m_order; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void Click();
    [[nodiscard]] QPixmap stateGlyph() const;

    QString m_captionHot;
    QKeySequence m_hotKey;
    QFont m_hotFont;
    QPixmap m_glyph;
    TBitBtnKind m_kind = TBitBtnKind::bkCustom;
    TButtonLayout m_layout = TButtonLayout::blGlyphLeft;
    int m_margin = -1;
    int m_numGlyphs = 1;
    TButtonStyle m_style = TButtonStyle::bsAutoDetect;
    int m_spacing = 4;
    bool m_cancel = false;
    int m_modalResult = 0;
    bool m_glyphByHand = false;
    quint64 m_order;
};

} // namespace controls
