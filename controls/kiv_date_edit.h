#pragma once

#include <QWidget>

#include <functional>

namespace controls {

class TKivEditDT;

// A date edit with a calendar button drawn at its right edge: the masked
// edit, at least 85 pixels wide, as high as the edit; the button opens the
// date dialog. OnChange follows every date the edit stores.
class TKivDateEdit : public QWidget
{
    Q_OBJECT

public:
    explicit TKivDateEdit(QWidget *parent = nullptr);
    ~TKivDateEdit() override;

    [[nodiscard]] double GetDate() const;
    void SetDate(double date);
    // The date as stored, past the user's date limit (see TKivEditDT).
    void ShowStoredDate(double date);
    [[nodiscard]] bool EditTime() const;
    void SetEditTime(bool editTime);
    [[nodiscard]] TKivEditDT *edit() const { return m_edit; }

    virtual void GetButtonRect(QRect &rect) const;
    // The date dialog at the current date; OK stores the chosen date.
    virtual void ButtonClick();
    // Fires OnChange; the edit calls it after each date it stores.
    virtual void Change();

    std::function<void()> OnChange;
    // The name a refused date is reported under (the field's label); none
    // for a plain edit.
    [[nodiscard]] virtual QString DateCaption() const { return {}; }

    // Wide enough for the whole date (and time) and the buttons, whatever
    // the font: a layout gives the edit this width where it can.
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

    // Right edge reserved for the buttons (21, or 42 with a clear button).
    [[nodiscard]] virtual int buttonsWidth() const { return 21; }
    // A press on a further button of a derived edit; true when it took it.
    virtual bool pressExtra(const QPoint &) { return false; }
    virtual void releaseExtra(const QPoint &) {}
    void drawButtonFrame(QPainter &painter, const QRect &rect, bool pressed) const;
    void layoutEdit();

private:
    TKivEditDT *m_edit;
    bool m_pressed = false;
};

} // namespace controls
