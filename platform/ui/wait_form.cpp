/*
 * Builds a small fixed-size window around one label, whose text is the only thing that changes
 * afterwards.
 */
#include "platform/ui/wait_form.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace ui {

WaitForm::WaitForm(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("WaitForm"));
    setWindowTitle(QStringLiteral("Подождите, пожалуйста..."));
    // Showing the window leaves the keyboard focus where it was.
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_label = new QLabel(QStringLiteral("Подождите, пожалуйста."), this);
    m_label->setObjectName(QStringLiteral("MesL"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_label);
    setFixedSize(324, 63);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // Centred on (960, 540), the 324 x 63 frame gets its top left corner at (799, 509).
        QRect frame = rect();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

QString WaitForm::message() const
{
    return m_label->text();
}

void WaitForm::setMessage(const QString &text)
{
    m_label->setText(text);
}

} // namespace ui
