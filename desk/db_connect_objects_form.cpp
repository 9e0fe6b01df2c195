/*
 * Asks for a database, a user name and a password, and logs in while the dialog is still open.
 * Execute fills the fields from the INI file, runs the modal loop and, once a login was accepted,
 * writes the name and database back and sets the application title. In between, OkBtnClick calls
 * m_login and closes the dialog only when it returns true, so a refused login leaves it up for
 * another try. The constructor gives m_login and m_runModal their normal versions, which the
 * setters can replace.
 */
#include "desk/db_connect_objects_form.h"

#include "desk/login.h"
#include "platform/data/connection.h"
#include "platform/system/ini_file.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/services/session_user.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace shell {

namespace {

// What LoginDatabase takes of each argument.
constexpr int kMaxArgument = 255;

} // namespace

// Only a reference to the connection is kept, so the connection must outlive the dialog.
TDBConnectObjectsForm::TDBConnectObjectsForm(data::Connection &database, QWidget *parent)
    : QDialog(parent)
    , m_database(database)
{
    setObjectName(QStringLiteral("DBConnectObjectsForm"));
    setWindowTitle(QStringLiteral("Подключение к базе"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    BaseEdit = new QLineEdit(this);
    BaseEdit->setObjectName(QStringLiteral("BaseEdit"));
    BrowseBtn = new QPushButton(QStringLiteral("..."), this);
    BrowseBtn->setObjectName(QStringLiteral("BrowseBtn"));
    // Push buttons in a QDialog are auto-default unless told otherwise; turning that off here and
    // on CancelBtn leaves Enter to OkBtn.
    BrowseBtn->setAutoDefault(false);
    UserEdit = new QLineEdit(this);
    UserEdit->setObjectName(QStringLiteral("UserEdit"));
    UserEdit->setMaxLength(31);
    PswEdit = new QLineEdit(this);
    PswEdit->setObjectName(QStringLiteral("PswEdit"));
    PswEdit->setMaxLength(32);
    PswEdit->setEchoMode(QLineEdit::Password);
    OkBtn = new QPushButton(QStringLiteral("ОК"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    // Matches the password field, which starts empty. The textChanged handler below turns the
    // button on once something is typed and off again when the field is emptied.
    OkBtn->setEnabled(false);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setAutoDefault(false);

    auto *base = new QHBoxLayout;
    base->addWidget(BaseEdit, 1);
    base->addWidget(BrowseBtn);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("База:"), base);
    form->addRow(QStringLiteral("Пользователь:"), UserEdit);
    form->addRow(QStringLiteral("Пароль:"), PswEdit);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(420, sizeHint().height());

    connect(PswEdit, &QLineEdit::textChanged, this,
            [this](const QString &text) { OkBtn->setEnabled(!text.isEmpty()); });
    connect(OkBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { OkBtnClick(); }, OkBtn); });
    connect(BrowseBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { BrowseBtnClick(); }, BrowseBtn); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    m_login = [this](const QString &path, const QString &user, const QString &password) {
        return LoginDatabase(m_database, path, user, password);
    };
    m_runModal = [](QDialog &dialog) { return dialog.exec(); };
}

void TDBConnectObjectsForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centres the dialog: for an available area of 1920x1040 at the origin and a 420x160 dialog
    // the centres are (959, 519) and (209, 79), so it moves to (750, 440).
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Execute has already filled in the name and the database, so the password is what is left to
    // type.
    PswEdit->setFocus();
}

void TDBConnectObjectsForm::OkBtnClick()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    bool ok = false;
    try {
        // The name and password fields are limited to 31 and 32 characters, so this cut can
        // shorten only the database path.
        ok = m_login(BaseEdit->text().left(kMaxArgument), UserEdit->text().left(kMaxArgument),
                     PswEdit->text().left(kMaxArgument));
    } catch (...) {
        // Override cursors form a stack, so the one set above must come off on this path too, or
        // the wait cursor would stay after the error.
        QGuiApplication::restoreOverrideCursor();
        throw;
    }
    QGuiApplication::restoreOverrideCursor();
    if (ok) {
        accept();
        return;
    }
    // Typing again replaces the refused password instead of adding to it.
    PswEdit->selectAll();
    PswEdit->setFocus();
}

void TDBConnectObjectsForm::BrowseBtnClick()
{
    // For "/data/base.fdb" the file dialog starts in "/data"; a bare alias has no directory of its
    // own and leads to the current one.
    const QString start = QFileInfo(BaseEdit->text()).absolutePath();
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Файл базы данных"), start,
                                                      QStringLiteral("Файл базы данных (*.fdb *.gdb)"));
    // Cancelling gives an empty name, and the field then keeps its text.
    if (!file.isEmpty() && QFileInfo::exists(file))
        BaseEdit->setText(file);
}

bool TDBConnectObjectsForm::Execute(const QString &iniPath)
{
    sys::IniFile ini(iniPath.isEmpty() ? sys::IniFile::defaultPath() : iniPath);
    UserEdit->setText(
        ini.ReadString(QStringLiteral("Login"), QStringLiteral("UserName"), QStringLiteral("администратор")));
    // The alias of the installation's Firebird root, where a Windows
    // installation named its database file.
    BaseEdit->setText(ini.ReadString(QStringLiteral("Login"), QStringLiteral("Base"), QStringLiteral("DURVABASE")));
    // The same form can be run again, so a password from an earlier run is dropped, which also
    // leaves OkBtn disabled.
    PswEdit->clear();
    const int result = m_runModal(*this);
    // Only a name and a database that let the user in are offered next time:
    // a mistyped or someone else's name must not greet the next start.
    if (result == QDialog::Accepted) {
        ini.WriteString(QStringLiteral("Login"), QStringLiteral("UserName"), UserEdit->text());
        ini.WriteString(QStringLiteral("Login"), QStringLiteral("Base"), BaseEdit->text());
    }
    // Done on both outcomes, so the field does not hold the password after the dialog has closed.
    PswEdit->clear();
    if (result != QDialog::Accepted)
        return false;
    const SessionUser &user = sessionUser();
    // This form of arg fills the three places in one pass, so a "%3" inside the path is not taken
    // for a placeholder.
    const QString title = QStringLiteral("%1 (%2/%3)").arg(baseTitle(), user.DatabasePathGlb, user.UserFIOGlb);
    ui::DialogService::instance().setApplicationTitle(title);
    return true;
}

} // namespace shell
