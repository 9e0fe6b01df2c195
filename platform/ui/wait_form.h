#pragma once

#include <QWidget>

class QLabel;

namespace ui {

// The modeless wait window shown during long operations: a tool window
// without system buttons, always on top, centred, 324 x 63, with one centred
// word-wrapped label "MesL". Created and freed by DialogService::ShowWait and
// HideWait only.
class WaitForm : public QWidget
{
    Q_OBJECT

public:
    explicit WaitForm(QWidget *parent = nullptr);

    [[nodiscard]] QString message() const;
    void setMessage(const QString &text);

private:
    QLabel *m_label = nullptr;
};

} // namespace ui
