#pragma once

#include "updater/update_runner.h"

#include <QWidget>

#include <functional>

class QGridLayout;
class QLineEdit;
class QProgressBar;
class QToolButton;

namespace updater {

// The updater's one window (caption "Обновление"): the four paths, the
// update and close buttons, the progress bar. The paths come from and go back
// to updater.ini; a run is an UpdateRunner.
class TUpdateForm : public QWidget, public UpdateUi
{
    Q_OBJECT
public:
    // options: the executor, the log file and the clock; the settings file
    // supplies the paths and the administrator's login.
    TUpdateForm(const QString &settingsFile, UpdateOptions options, QWidget *parent = nullptr);
    ~TUpdateForm() override;

    // Where messages go (tests record them); by default message boxes.
    enum class MessageKind { Information, Error };
    using MessageHandler = std::function<void(MessageKind, const QString &)>;
    void setMessageHandler(MessageHandler handler) { m_messages = std::move(handler); }
    // Answers the administrator prompt (tests); by default input boxes.
    using CredentialsHandler = std::function<bool(QString &, QString &)>;
    void setCredentialsHandler(CredentialsHandler handler) { m_credentials = std::move(handler); }

    void FormCreate();
    void FormDestroy();
    void UpdateBtnClick();
    void BasePathBtnClick();
    void SourcePathBtnClick();
    void FireBirdPathBtnClick();
    void InstDirPathBtnClick();
    void CloseBtnClick();

    // UpdateUi
    void setCaption(const QString &caption) override;
    void setProgress(int maximum, int value) override;
    void showMessage(const QString &text) override;
    bool askAdminCredentials(QString &user, QString &password) override;

protected:
    // A window closed in the middle of a run would free the runner under it.
    void closeEvent(QCloseEvent *event) override;

private:
    QLineEdit *addPathRow(QGridLayout *grid, int row, const QString &label, const QString &name,
                          const QString &buttonName, void (TUpdateForm::*click)());

    QString m_settingsFile;
    UpdateOptions m_options;
    QToolButton *UpdateBtn = nullptr;
    QToolButton *CloseBtn = nullptr;
    QProgressBar *ProgressB = nullptr;
    QLineEdit *SourcePathE = nullptr;
    QLineEdit *BasePathE = nullptr;
    QLineEdit *FireBirdPathE = nullptr;
    QLineEdit *instDirE = nullptr;
    MessageHandler m_messages;
    CredentialsHandler m_credentials;
    bool m_stored = false;
    bool m_running = false;
};

} // namespace updater
