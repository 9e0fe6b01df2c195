#include "shell/main_menu_form.h"

#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>

namespace shell {

TMainMenuForm::TMainMenuForm(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainMenuForm"));
    setWindowTitle(QStringLiteral("ЗИР: Организация"));
    QMenu *file = menuBar()->addMenu(QStringLiteral("&Файл"));
    file->setObjectName(QStringLiteral("FileMnu"));
    QAction *exit = file->addAction(QStringLiteral("Выход"));
    exit->setObjectName(QStringLiteral("ExitItem"));
    exit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));
    connect(exit, &QAction::triggered, this, &QWidget::close);
    auto *firm = new QLabel(this);
    firm->setObjectName(QStringLiteral("FirmLabel"));
    statusBar()->addWidget(firm);
    resize(900, 600);
}

void TMainMenuForm::EnableControls(bool enabled)
{
    menuBar()->setEnabled(enabled);
}

void TMainMenuForm::setFirmText(const QString &text)
{
    if (auto *label = findChild<QLabel *>(QStringLiteral("FirmLabel")))
        label->setText(text);
}

} // namespace shell
