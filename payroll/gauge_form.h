#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace payroll {

// The progress of a long run: a borderless window centred on the screen
// with a text, a bar and "Прервать", which asks the run to stop.
class TGaugeForm : public QWidget
{
    Q_OBJECT

public:
    explicit TGaugeForm(QWidget *parent = nullptr);

    // The text, the bar back to 0 of maximum.
    void Start(const QString &text, int maximum);
    // count steps further.
    void Step(int count);
    void SetText(const QString &text);
    [[nodiscard]] QString Text() const;
    [[nodiscard]] int Position() const;
    [[nodiscard]] int Maximum() const;

    // Called once when "Прервать" is pressed; the button then stays off.
    std::function<void()> OnCancel;

    QLabel *TextL = nullptr;
    QProgressBar *Gauge = nullptr;
    QPushButton *CancelBtn = nullptr;
};

} // namespace payroll
