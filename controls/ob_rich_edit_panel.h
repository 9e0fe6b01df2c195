#pragma once

#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QComboBox;

namespace controls {

class TobDBRichEdit;

// The small formatting bar of a rich edit: a font-size box and three toggle
// buttons for bold ("Ж"), italic ("К") and underline ("П"), acting on the
// edit's selection and following it.
class TobRichEditPanel : public QWidget
{
    Q_OBJECT

public:
    explicit TobRichEditPanel(QWidget *parent = nullptr);
    ~TobRichEditPanel() override;

    [[nodiscard]] TobDBRichEdit *Edit() const { return m_edit; }
    // The previous edit forgets the panel; the size list is filled anew.
    void SetEdit(TobDBRichEdit *edit);

    // The selection's size becomes the box's text as an integer and the focus
    // returns to the edit. throws rtl::ConvertError for a non-integer text
    // (the size is not changed)
    void ApplySize();
    // Bold, italic or underline (tags 1, 2, 3) on or off for the selection.
    void ApplyStyle(int tag, bool on);
    // The box and the buttons show the selection's format.
    void SelectionChanged();

    [[nodiscard]] QComboBox *sizeBox() const { return m_size; }
    [[nodiscard]] QAbstractButton *styleButton(int tag) const;
    [[nodiscard]] QSize sizeHint() const override { return {122, 24}; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QComboBox *m_size = nullptr;
    QAbstractButton *m_buttons[3] = {};
    QPointer<TobDBRichEdit> m_edit;
    bool m_showing = false;
};

} // namespace controls
