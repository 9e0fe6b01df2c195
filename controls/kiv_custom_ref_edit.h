#pragma once

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;

namespace controls {

class ReferenceChooser;
class TobContext;

enum class TCaptionLayOut { cloLeft, cloTop };

// The base of the reference edits: a caption, an editable key box, a
// read-only text box and two buttons drawn at the right edge (choose, clear),
// asking the references by ReferenceName, ReferenceKind and Context. Where
// the key and text live is the descendants' business (GetValue, SetValue).
class TKivCustomRefEdit : public QWidget
{
    Q_OBJECT

public:
    explicit TKivCustomRefEdit(QWidget *parent = nullptr);
    ~TKivCustomRefEdit() override;

    static constexpr int kMinHeight = 21;
    static constexpr int kButtonWidth = 21;

    // Outer bounds; a height below 21 becomes 21.
    void SetBounds(int left, int top, int width, int height);
    // Places label, boxes and buttons for the current bounds.
    void LayOut();

    [[nodiscard]] int KeyEditWidth() const { return m_keyEditWidth; }
    // Below 20 refused unless IgnoreKeyField is set.
    void SetKeyEditWidth(int value);
    [[nodiscard]] bool IgnoreKeyField() const { return m_ignoreKeyField; }
    // True sets KeyEditWidth 0, false 50.
    void SetIgnoreKeyField(bool value);
    [[nodiscard]] const QString &ReferenceName() const { return m_referenceName; }
    virtual void SetReferenceName(const QString &name);
    [[nodiscard]] const QString &ReferenceKind() const { return m_referenceKind; }
    void SetReferenceKind(const QString &kind) { m_referenceKind = kind; }
    [[nodiscard]] TobContext *Context() const;
    void SetContext(TobContext *context);
    [[nodiscard]] bool GetEnabled() const;
    void SetEnabled(bool value);
    [[nodiscard]] QString GetCaption() const;
    void SetCaption(const QString &text);
    [[nodiscard]] TCaptionLayOut CaptionLayOut() const { return m_captionLayOut; }
    void SetCaptionLayOut(TCaptionLayOut value);
    [[nodiscard]] int CaptionGap() const { return m_captionGap; }
    void SetCaptionGap(int value);

    std::function<void(TKivCustomRefEdit &)> OnChange;

    // The references asked; the application's default unless one is set.
    void setReferenceChooser(ReferenceChooser *chooser) { m_chooser = chooser; }
    [[nodiscard]] ReferenceChooser *referenceChooser() const;

    // 1 chooses, 2 takes the zero value.
    virtual void ButtonClick(int Button);
    // Button n's rectangle (1 or 2) in the control's coordinates.
    [[nodiscard]] QRect ButtonRect(int n) const;
    // The button under a point (edges included), 0 for none.
    [[nodiscard]] int ButtonAt(const QPoint &point) const;
    [[nodiscard]] bool ButtonPressed(int n) const { return n == 1 ? m_pressed1 : n == 2 ? m_pressed2 : false; }

    [[nodiscard]] QLabel *captionLabel() const { return m_label; }
    [[nodiscard]] QLineEdit *keyEdit() const { return m_keyEdit; }
    [[nodiscard]] QLineEdit *textEdit() const { return m_textEdit; }
    [[nodiscard]] bool ChooserOpened() const { return m_chooserOpened; }
    [[nodiscard]] bool Accepted() const { return m_accepted; }

    [[nodiscard]] virtual bool IsReadOnly() const = 0;
    [[nodiscard]] virtual bool CanModify() const;
    virtual void SetValue(int Key, const QString &Text);
    virtual void GetValue(int &Key, QString &Text) const;
    virtual void RestoreDisplay();
    virtual void Change();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // The typed key checked, as on leaving the key box.
    void CheckTypedKey();
    void setAccepted(bool value) { m_accepted = value; }

private:
    void setPressed(int n, bool value);
    void releaseChooser() noexcept;

    QLabel *m_label = nullptr;
    QLineEdit *m_keyEdit = nullptr;
    QLineEdit *m_textEdit = nullptr;
    QPointer<TobContext> m_context;
    ReferenceChooser *m_chooser = nullptr;
    QString m_referenceName;
    QString m_referenceKind;
    TCaptionLayOut m_captionLayOut = TCaptionLayOut::cloLeft;
    int m_keyEditWidth = 50;
    int m_captionGap = 4;
    int m_mouseButton = 0;
    bool m_ignoreKeyField = false;
    bool m_pressed1 = false;
    bool m_pressed2 = false;
    bool m_chooserOpened = false;
    bool m_accepted = false;
};

} // namespace controls
