#pragma once

#include <QMainWindow>

// The application's main window. Its frame, window list and menu commands
// grow here; start-up needs it to exist, to carry the title and to switch its
// commands off until the login is done.
namespace shell {

class TMainMenuForm : public QMainWindow
{
    Q_OBJECT

public:
    explicit TMainMenuForm(QWidget *parent = nullptr);
    void EnableControls(bool enabled);
    void setFirmText(const QString &text);
};

} // namespace shell
