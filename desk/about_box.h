#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;

namespace shell {

// The about box of "Справка" / "О программе": the program icon, the product
// (the working context's title) and the version of the application's key.
class TAboutBox : public QDialog
{
    Q_OBJECT

public:
    explicit TAboutBox(QWidget *parent = nullptr);

    void FormShow();

    QLabel *ProductL = nullptr;
    QLabel *SysVerL = nullptr;
    QPushButton *OKButton = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};

// Creates the box, shows it modally and frees it. Tests replace the modal
// run so that nothing blocks.
void ShowAboutBox(QWidget *parent = nullptr);
void setAboutBoxRunner(std::function<void(TAboutBox &)> runner);

} // namespace shell
