/*
 * Shows a window with four paths and runs an update from them. The paths are loaded from the
 * settings file when the window is built and stored when it is destroyed. A click on the update
 * button reads the other settings afresh, passes them with the paths to an UpdateRunner and waits
 * in the handler until Run returns. The runner is given the form itself, whose methods show
 * caption, progress and messages and ask for credentials. Messages and the credential prompt go
 * through stored function objects that the constructor sets.
 */
#include "updater/update_form.h"

#include "platform/ui/guarded.h"
#include "updater/open_dir_f.h"
#include "updater/update_settings.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace updater {

TUpdateForm::TUpdateForm(const QString &settingsFile, UpdateOptions options, QWidget *parent)
    : QWidget(parent)
    , m_settingsFile(settingsFile)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("UpdateForm"));
    setWindowTitle(QStringLiteral("Обновление"));

    const auto toolButton = [this](const QString &name, const QString &hint, QStyle::StandardPixmap icon) {
        auto *button = new QToolButton(this);
        button->setObjectName(name);
        button->setToolTip(hint);
        button->setText(hint);
        button->setIcon(style()->standardIcon(icon));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        return button;
    };
    UpdateBtn = toolButton(QStringLiteral("UpdateBtn"), QStringLiteral("Обновить"), QStyle::SP_BrowserReload);
    CloseBtn = toolButton(QStringLiteral("CloseBtn"), QStringLiteral("Закрыть"), QStyle::SP_DialogCloseButton);
    // Nothing may escape into the event loop: what a click throws goes to
    // the program's exception handler.
    const auto guarded = [this](void (TUpdateForm::*slot)()) {
        // The slot pointer is copied into the handler, which is called long after the constructor
        // has ended.
        return [this, slot] { ui::guarded([this, slot] { (this->*slot)(); }, this); };
    };
    connect(UpdateBtn, &QToolButton::clicked, this, guarded(&TUpdateForm::UpdateBtnClick));
    connect(CloseBtn, &QToolButton::clicked, this, guarded(&TUpdateForm::CloseBtnClick));

    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape goes through closeEvent like the close button, so it too is refused while an update
    // runs.
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    auto *tools = new QHBoxLayout;
    tools->addWidget(UpdateBtn);
    tools->addWidget(CloseBtn);
    tools->addStretch();

    ProgressB = new QProgressBar(this);
    ProgressB->setObjectName(QStringLiteral("ProgressB"));
    // Qt shows a range of 0 to 0 as a busy animation; the maximum of 1 set next gives an empty bar
    // at rest.
    ProgressB->setRange(0, 0);
    ProgressB->setMaximum(1);
    ProgressB->setValue(0);
    ProgressB->setTextVisible(false);

    auto *grid = new QGridLayout;
    SourcePathE = addPathRow(grid, 0, QStringLiteral("Путь к файлам обновления:"), QStringLiteral("SourcePathE"),
                             QStringLiteral("SourcePathBtn"), &TUpdateForm::SourcePathBtnClick);
    BasePathE = addPathRow(grid, 1, QStringLiteral("Путь к базе данных:"), QStringLiteral("BasePathE"),
                           QStringLiteral("BasePathBtn"), &TUpdateForm::BasePathBtnClick);
    FireBirdPathE = addPathRow(grid, 2, QStringLiteral("Путь к СУБД:"), QStringLiteral("FireBirdPathE"),
                               QStringLiteral("FireBirdPathBtn"), &TUpdateForm::FireBirdPathBtnClick);
    instDirE = addPathRow(grid, 3, QStringLiteral("Путь установки системы:"), QStringLiteral("instDirE"),
                          QStringLiteral("InstDirPathBtn"), &TUpdateForm::InstDirPathBtnClick);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(ProgressB);
    layout->addLayout(grid);
    layout->setSizeConstraint(QLayout::SetFixedSize); // sized to its controls, not resizable

    m_messages = [this](MessageKind kind, const QString &text) {
        if (kind == MessageKind::Error)
            QMessageBox::critical(this, windowTitle(), text);
        else
            QMessageBox::information(this, windowTitle(), text);
    };
    // The user name is offered for editing, the password starts empty. Both results are stored
    // only after the second dialog is accepted, so cancelling at the password leaves the caller's
    // user name unchanged as well.
    m_credentials = [this](QString &user, QString &password) {
        bool ok = false;
        const QString name = QInputDialog::getText(this, QStringLiteral("Администратор базы данных"),
                                                   QStringLiteral("Пользователь:"), QLineEdit::Normal, user, &ok);
        if (!ok)
            return false;
        const QString secret = QInputDialog::getText(this, QStringLiteral("Администратор базы данных"),
                                                     QStringLiteral("Пароль:"), QLineEdit::Password, QString(), &ok);
        if (!ok)
            return false;
        user = name;
        password = secret;
        return true;
    };
    // Comes last because it fills the edits created above. If loading throws, the constructor
    // fails and the destructor does not run, so empty fields are not stored over the saved paths.
    FormCreate();
}

// The edits are child widgets that the QWidget base destructor deletes later, so their text can
// still be read here.
TUpdateForm::~TUpdateForm()
{
    FormDestroy();
}

// Each path takes two rows of the grid: the caption across both columns, then the edit with its
// button. Row 3, for example, fills grid rows 6 and 7.
QLineEdit *TUpdateForm::addPathRow(QGridLayout *grid, int row, const QString &label, const QString &name,
                                   const QString &buttonName, void (TUpdateForm::*click)())
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setMinimumWidth(360);
    auto *caption = new QLabel(label, this);
    caption->setBuddy(edit);
    auto *button = new QToolButton(this);
    button->setObjectName(buttonName);
    button->setText(QStringLiteral("..."));
    // click is captured by value, since this function has returned long before the button is
    // pressed.
    connect(button, &QToolButton::clicked, this, [this, click] { ui::guarded([&] { (this->*click)(); }, this); });
    grid->addWidget(caption, row * 2, 0, 1, 2);
    grid->addWidget(edit, row * 2 + 1, 0);
    grid->addWidget(button, row * 2 + 1, 1);
    return edit;
}

// Only the paths are taken over here; the customer and administrator values are read again for
// each run.
void TUpdateForm::FormCreate()
{
    const UpdateSettings s = loadSettings(m_settingsFile);
    SourcePathE->setText(s.updatePath);
    BasePathE->setText(s.basePath);
    FireBirdPathE->setText(s.fireBirdPath);
    instDirE->setText(s.instDir);
}

void TUpdateForm::FormDestroy()
{
    if (m_stored)
        return;
    // Set before the write, so a later call returns at once even when storing has thrown.
    m_stored = true;
    UpdateSettings s;
    s.updatePath = SourcePathE->text();
    s.basePath = BasePathE->text();
    s.fireBirdPath = FireBirdPathE->text();
    s.instDir = instDirE->text();
    // Just the four paths were set in s; its other fields hold their defaults, not the values of
    // the file.
    storePaths(m_settingsFile, s);
}

void TUpdateForm::UpdateBtnClick()
{
    // Read at each click, so a settings file changed while the window is open takes effect. The
    // paths come from the edits instead, whose changes are not stored until the form is destroyed.
    const UpdateSettings s = loadSettings(m_settingsFile);
    // A copy is filled and moved into the runner, so m_options stays as given for the next click.
    UpdateOptions options = m_options;
    options.customerId = s.customerId;
    options.adminUser = s.adminUser;
    options.adminPassword = s.adminPassword;
    options.passwordIgnored = s.passwordIgnored;
    // Events can be handled before Run returns, for instance in a message box. The disabled button
    // keeps a second run from starting, and m_running makes closeEvent refuse to close the window
    // meanwhile.
    UpdateBtn->setEnabled(false);
    m_running = true;
    UpdateRunner runner(*this, std::move(options));
    const bool ok = runner.Run({SourcePathE->text(), BasePathE->text(), FireBirdPathE->text(), instDirE->text()});
    m_running = false;
    UpdateBtn->setEnabled(true);
    if (ok) {
        setWindowTitle(QStringLiteral("Обновление завершено"));
        m_messages(MessageKind::Information, QStringLiteral("Обновление завершено успешено"));
        return;
    }
    // The cause first, under an error sign, then the verdict.
    setWindowTitle(QStringLiteral("Обновление завершено с ошибкой"));
    const QString verdict = QStringLiteral("Обновление завершено с ошибкой!!!");
    // A cause that is empty or only white space gives the verdict alone, without leading empty
    // lines.
    const QString cause = runner.lastError().trimmed();
    m_messages(MessageKind::Error, cause.isEmpty() ? verdict : cause + QStringLiteral("\n\n") + verdict);
}

void TUpdateForm::BasePathBtnClick()
{
    // The dialog opens in the folder of the current database: "/data/a.fdb" gives "/data".
    QFileDialog dialog(this, QStringLiteral("Файл базы данных"), QFileInfo(BasePathE->text()).path(),
                       QStringLiteral("Базы данных ЗИР (*.fdb)"));
    dialog.setObjectName(QStringLiteral("BasePathOD"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    // A name typed without a suffix gets .fdb.
    dialog.setDefaultSuffix(QStringLiteral("fdb"));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        BasePathE->setText(dialog.selectedFiles().constFirst());
}

void TUpdateForm::SourcePathBtnClick()
{
    // SelectFolder works on a copy, so the edit changes only when the choice is accepted; the
    // other two folder handlers do the same.
    QString path = SourcePathE->text();
    if (SelectFolder(QStringLiteral("Путь к файлам обновления"), path, this))
        SourcePathE->setText(path);
}

void TUpdateForm::FireBirdPathBtnClick()
{
    QString path = FireBirdPathE->text();
    if (SelectFolder(QStringLiteral("Путь к СУБД"), path, this))
        FireBirdPathE->setText(path);
}

void TUpdateForm::InstDirPathBtnClick()
{
    QString path = instDirE->text();
    if (SelectFolder(QStringLiteral("Путь установки системы"), path, this))
        instDirE->setText(path);
}

void TUpdateForm::CloseBtnClick()
{
    close();
}

// The runner is a local object of UpdateBtnClick that holds on to this form, so the window has to
// stay until Run is over.
void TUpdateForm::closeEvent(QCloseEvent *event)
{
    if (m_running)
        event->ignore();
    else
        QWidget::closeEvent(event);
}

void TUpdateForm::setCaption(const QString &caption)
{
    setWindowTitle(caption);
    // Run keeps the GUI thread busy, so the new caption may not appear unless events are handled
    // here. Clicks and keys are left waiting, so no handler starts in the middle of a step.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TUpdateForm::setProgress(int maximum, int value)
{
    // A maximum of 0, as for an empty list of work, would turn the bar into the busy animation.
    // The maximum must be set before the value, because QProgressBar ignores a value outside its
    // range: 5 would be lost while the maximum is still 1.
    ProgressB->setMaximum(std::max(maximum, 1));
    ProgressB->setValue(value);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TUpdateForm::showMessage(const QString &text)
{
    m_messages(MessageKind::Information, text);
}

// Without a prompt function the answer is false, the same as when the user cancels.
bool TUpdateForm::askAdminCredentials(QString &user, QString &password)
{
    return m_credentials && m_credentials(user, password);
}

} // namespace updater
