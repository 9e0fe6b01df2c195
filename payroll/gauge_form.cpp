/*
 * Shows the progress of a long run in a frameless, application-modal window. The run calls Start
 * with a text and a number of steps, then Step as it goes on; the label and the bar hold that
 * state, and the getters read it back from them. A press of the button reaches the run through
 * OnCancel, and stopping is left to that callback.
 */
#include "payroll/gauge_form.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace payroll {

TGaugeForm::TGaugeForm(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("GaugeForm"));
    setWindowModality(Qt::ApplicationModal);
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("GaugePanel"));
    panel->setAutoFillBackground(true);
    QPalette teal = panel->palette();
    teal.setColor(QPalette::Window, QColor(0, 128, 128));
    panel->setPalette(teal);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(panel);
    auto *layout = new QVBoxLayout(panel);
    TextL = new QLabel(panel);
    TextL->setObjectName(QStringLiteral("Text"));
    TextL->setAlignment(Qt::AlignCenter);
    QFont font = TextL->font();
    font.setBold(true);
    font.setItalic(true);
    TextL->setFont(font);
    TextL->setStyleSheet(QStringLiteral("color: #0000ff; background: #e0ffff; padding: 4px;"));
    layout->addWidget(TextL);
    Gauge = new QProgressBar(panel);
    Gauge->setObjectName(QStringLiteral("Gauge"));
    Gauge->setRange(0, 1);
    Gauge->setValue(0);
    layout->addWidget(Gauge);
    CancelBtn = new QPushButton(QStringLiteral("Прервать"), panel);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    layout->addWidget(CancelBtn, 0, Qt::AlignHCenter);
    // The button goes off before the callback runs, so a second click cannot call it again; Start
    // does not turn it back on.
    connect(CancelBtn, &QPushButton::clicked, this, [this] {
        CancelBtn->setEnabled(false);
        if (OnCancel)
            OnCancel();
    });
    resize(420, 120);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TGaugeForm::Start(const QString &text, int maximum)
{
    SetText(text);
    // At least 1, since QProgressBar takes a range of 0 to 0 as a busy indicator: Start with
    // maximum 0 gives Maximum() 1.
    Gauge->setRange(0, std::max(1, maximum));
    Gauge->setValue(0);
    repaint();
}

void TGaugeForm::Step(int count)
{
    // Held at the maximum, because QProgressBar ignores a value outside its range: at 8 of 10,
    // Step(5) gives 10.
    Gauge->setValue(std::min(Gauge->maximum(), Gauge->value() + count));
}

void TGaugeForm::SetText(const QString &text)
{
    TextL->setText(text);
    // Painted at once, without waiting for an event loop that a long run may keep busy.
    TextL->repaint();
}

QString TGaugeForm::Text() const
{
    return TextL->text();
}

int TGaugeForm::Position() const
{
    return Gauge->value();
}

int TGaugeForm::Maximum() const
{
    return Gauge->maximum();
}

} // namespace payroll
