#pragma once

#include "desk/exception_hook.h"

#include <QDialog>

#include <functional>

class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace shell {

// The exception window: the user's text, the whole message behind a details
// button, OK. One instance, reused for every exception.
class TExceptionsForm : public QDialog, public ExceptionSink
{
    Q_OBJECT

public:
    explicit TExceptionsForm(QWidget *parent = nullptr);

    void HandleException(const QString &message, const QString &senderName, const QStringList &fieldCaptions) override;
    void SpeedButton1Click();

    // Shows the window modally; tests replace it so that nothing blocks.
    void setModalRunner(std::function<void(TExceptionsForm &)> runner) { m_runModal = std::move(runner); }

    QPlainTextEdit *Memo1 = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QPlainTextEdit *Memo2 = nullptr;
    QPushButton *OkBtn = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::function<void(TExceptionsForm &)> m_runModal;
};

} // namespace shell
