/*
 * Shows an exception's message in one reusable modal window: the user's part on top, the full text
 * in a pane that a button unfolds. HandleException trims and logs the message, picks the user's
 * part, fills both panes, clears wait states and then calls m_runModal, which blocks in exec()
 * unless it was replaced. The panes are overwritten on each call, but whether the details are
 * unfolded carries over from the call before.
 */
#include "desk/exceptions_form.h"

#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/services/log_file.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>

namespace shell {

TExceptionsForm::TExceptionsForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ExceptionsForm"));
    setWindowTitle(QStringLiteral("Неверное действие или ошибка"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    // The memos take the window's own colour as their base and refuse focus, so they read like
    // labels and the keyboard stays with the buttons.
    auto makeMemo = [this](const char *name) {
        auto *memo = new QPlainTextEdit(this);
        memo->setObjectName(QLatin1String(name));
        memo->setReadOnly(true);
        memo->setFrameShape(QFrame::NoFrame);
        memo->setFocusPolicy(Qt::NoFocus);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo->setBackgroundRole(QPalette::Window);
        QPalette palette = memo->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Window));
        memo->setPalette(palette);
        return memo;
    };
    Memo1 = makeMemo("Memo1");
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("Подробнее >>"));
    Memo2 = makeMemo("Memo2");
    Memo2->setVisible(false);
    OkBtn = new QPushButton(QStringLiteral("OK"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Memo1);
    layout->addWidget(SpeedButton1, 0, Qt::AlignLeft);
    layout->addWidget(Memo2);
    layout->addWidget(OkBtn, 0, Qt::AlignRight);
    resize(420, 200);

    connect(SpeedButton1, &QToolButton::clicked, this, [this] { ui::guarded([this] { SpeedButton1Click(); }, this); });
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    m_runModal = [](TExceptionsForm &form) { form.exec(); };
}

void TExceptionsForm::HandleException(const QString &message, const QString &senderName,
                                      const QStringList &fieldCaptions)
{
    const QString text = trimControls(message);
    try {
        // Where it arose is for whoever reads the log, not for the user.
        WriteLog(senderName.isEmpty() ? text : text + QStringLiteral("\r\n") + senderName);
    } catch (const std::exception &e) {
        // The window must still appear; the failure is told once, not at
        // every exception.
        static bool told = false;
        if (!told) {
            told = true;
            std::fprintf(stderr, "log not written: %s\n", e.what());
        }
    }
    // Checked after the log is written: such a message is recorded but opens no window.
    if (!text.isEmpty() && text.toUpper().contains(QLatin1String("ACCESS VIOLATION")))
        return;
    const QString shown = userErrorText(text, fieldCaptions);
    // The details keep what the server said, under the Russian words and
    // named as the server's; a program's own text is its own details.
    Memo2->setPlainText(shown == text || text.contains(QLatin1String("{*"))
                            ? text
                            : shown + QLatin1Char('\n') + QStringLiteral("Текст сервера: ") + text);
    Memo1->setPlainText(shown);
    ui::DialogService::instance().HideWait();
    // Override cursors form a stack, and one restore would only uncover the one below. The loop
    // empties it, so no wait cursor hangs over the modal window.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    m_runModal(*this);
}

void TExceptionsForm::SpeedButton1Click()
{
    // isHidden() tells the memo's own flag, while isVisible() would also be false whenever the
    // window itself is not shown.
    Memo2->setVisible(Memo2->isHidden());
    SpeedButton1->setText(Memo2->isHidden() ? QStringLiteral("Подробнее >>") : QStringLiteral("Скрыть <<"));
    QWidget *bottom = !Memo2->isHidden() ? static_cast<QWidget *>(Memo2) : static_cast<QWidget *>(OkBtn);
    // The layout must be applied now, or the geometry read below would still be the one from
    // before the toggle.
    if (layout())
        layout()->activate();
    // bottom() is the last pixel inside the widget: one at y 150 and 30 high gives 179, so the
    // window becomes 182 high, 2 pixels of them spare.
    resize(width(), bottom->geometry().bottom() + 1 + 2);
}

void TExceptionsForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

} // namespace shell
