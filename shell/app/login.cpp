/*
 * Logs a user in to the database in two connections and runs the dialog that asks for path, name
 * and password. LoginDatabase first connects as the user from the installation settings and lets
 * the database check name and password, then reconnects as the user's group and passes the session
 * values to the server. ShowConnectDialog builds the form, Execute runs it modally, and the OK
 * button reaches LoginDatabase through m_login. What a login learns stays in the one SessionUser,
 * from which Execute builds the application title.
 */
#include "shell/app/login.h"

#include "core/installation_settings.h"
#include "platform/data/connection.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/transaction.h"
#include "platform/system/ini_file.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/services/installation.h"
#include "shell/services/session_user.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <stdexcept>

namespace shell {

namespace {

constexpr int kMaxArgument = 255;

std::function<void(data::Connection &)> &afterLogin()
{
    static std::function<void(data::Connection &)> hook;
    return hook;
}

QString &titleBase()
{
    static QString title;
    return title;
}

// Changes path, user and password in a copy of the connection's parameters, so the other settings
// carry over to both connections of a login.
void connectAs(data::Connection &database, const QString &path, const QString &user, const QString &password)
{
    data::ConnectionParams params = database.params();
    params.database = path;
    params.user = user;
    params.password = password;
    database.setParams(params);
    database.Open();
}

} // namespace

// One instance for the whole process. LoginDatabase writes the path and the typed name before the
// check, the other fields after it, so a filled path does not prove a finished login.
SessionUser &sessionUser()
{
    static SessionUser user;
    return user;
}

ConnectUser ConnectUser::fromSettings(const core::InstallationSettings &settings)
{
    ConnectUser user;
    user.login = QString::fromStdString(settings.value("Login", "ConnectUser", ""));
    user.password = QString::fromStdString(settings.value("Login", "ConnectPassword", ""));
    if (user.login.trimmed().isEmpty())
        throw std::runtime_error("{*Не задан пользователь подключения к базе: installation.conf, раздел [Login], "
                                 "ключ ConnectUser*}");
    return user;
}

// Returns true with the database open as the user's group, or false after a message, with the
// database closed. A database that cannot be opened and a missing ConnectUser setting come out as
// exceptions instead, so callers must expect both.
bool LoginDatabase(data::Connection &database, const QString &serverPath, const QString &userName,
                   const QString &password)
{
    const QString path = serverPath.left(kMaxArgument);
    const QString name = userName.left(kMaxArgument);
    const QString typed = password.left(kMaxArgument);
    SessionUser &user = sessionUser();
    user.DatabasePathGlb = path;
    user.LoginNameGlb = name;

    // Read before the Close, so a missing setting throws while a connection that was already open
    // is still as it was.
    const ConnectUser connectUser = ConnectUser::fromSettings(installationSettings());
    database.Close();
    try {
        connectAs(database, path, connectUser.login, connectUser.password);
    } catch (const data::Error &e) {
        // The user reads which database failed; the engine's own (English)
        // words stay behind the exception window's details.
        throw data::Error(QStringLiteral("{*Не удалось открыть базу данных: %1*}\n").arg(path)
                          + QString::fromUtf8(e.what()));
    }

    QString groupPassword;
    {
        // The database counts the try before it compares the password, which
        // needs a writing transaction: a read-only one gets no answer.
        data::Transaction counted(database);
        data::Query query(database);
        query.setSQL(QStringLiteral("select cdClientUserLog, cdClientGroupLog, UserNameGroupLog, GroupPsw, Name "
                                    "from ConnectingToBase(:UserName, :Psw)"));
        query.ParamByName(QStringLiteral("UserName")).setAsString(name);
        query.ParamByName(QStringLiteral("Psw")).setAsString(EncodeString(typed, 0));
        query.Open();
        // No row means the name or password was refused. The commit comes before the message, so
        // the counted try is stored and this transaction does not stay open while the user reads.
        if (query.IsEmpty()) {
            query.Close();
            counted.commit();
            database.Close();
            ui::DialogService::instance().ErrorBox(QStringLiteral("Неверное имя или пароль."));
            return false;
        }
        user.cdClientUserGlb = query.FieldByName(QStringLiteral("cdClientUserLog"))->AsInteger();
        user.cdClientUserGroupGlb = query.FieldByName(QStringLiteral("cdClientGroupLog"))->AsInteger();
        user.UserNameGroupGlb = query.FieldByName(QStringLiteral("UserNameGroupLog"))->AsString().trimmed();
        user.UserFIOGlb = query.FieldByName(QStringLiteral("Name"))->AsString();
        groupPassword = DecodeString(query.FieldByName(QStringLiteral("GroupPsw"))->AsString());
        query.Close();
        counted.commit();
    }
    // A group without a password of its own is entered with the typed one.
    if (groupPassword.isEmpty())
        groupPassword = typed;

    // The block above has ended, so the query and the transaction are gone before their connection
    // closes.
    database.Close();
    try {
        // From here on the work runs as the group's user. A failure to connect is reported like a
        // refused password, and the Close leaves the connection shut.
        connectAs(database, path, user.UserNameGroupGlb, groupPassword);
    } catch (const std::exception &) {
        database.Close();
        ui::DialogService::instance().ErrorBox(QStringLiteral("Неверное имя или пароль"));
        return false;
    }

    data::Query values(database);
    // The select is run for what its functions do; its result is not read. It follows the
    // reconnect, so the functions run in the connection the application goes on using.
    values.setSQL(QStringLiteral("select SetcdClientUserGroup(:UserGroup), SetUserNameGroup(:GroupName), "
                                 "SetcdClientUser(:UserKey), SetUserFIO(:UserFIO), Set_User_F(:LoginName) "
                                 "from Jobs_Empty"));
    values.ParamByName(QStringLiteral("UserGroup")).setAsInteger(user.cdClientUserGroupGlb);
    values.ParamByName(QStringLiteral("GroupName")).setAsString(user.UserNameGroupGlb);
    values.ParamByName(QStringLiteral("UserKey")).setAsInteger(user.cdClientUserGlb);
    values.ParamByName(QStringLiteral("UserFIO")).setAsString(user.UserFIOGlb);
    values.ParamByName(QStringLiteral("LoginName")).setAsString(user.LoginNameGlb);
    values.Open();
    values.Close();

    // Calling an empty std::function throws, hence the test. The hook runs last, with the group's
    // connection open and the session values passed on.
    if (afterLogin())
        afterLogin()(database);
    return true;
}

void setAfterLogin(std::function<void(data::Connection &)> hook)
{
    afterLogin() = std::move(hook);
}

void setBaseTitle(const QString &title)
{
    titleBase() = title;
}

QString baseTitle()
{
    return titleBase();
}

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
    // OK waits for a password: the textChanged handler below enables it with the first character
    // and disables it when the edit is emptied.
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

    // The login and the modal run are called through these two members, which start out as
    // LoginDatabase and exec, so either step can be replaced without touching OkBtnClick or
    // Execute.
    m_login = [this](const QString &path, const QString &user, const QString &password) {
        return LoginDatabase(m_database, path, user, password);
    };
    m_runModal = [](QDialog &dialog) { return dialog.exec(); };
}

// Subtracting the dialog's own centre from the screen's gives its top left corner. A 1920 by 1040
// area at 0,0 has its centre at 959,519 and a 420 by 160 dialog at 209,79, so the dialog moves to
// 750,440.
void TDBConnectObjectsForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    PswEdit->setFocus();
}

// The override cursor stays until it is restored, so the failure path takes it off too before the
// exception goes on. A refusal leaves the dialog open for another try.
void TDBConnectObjectsForm::OkBtnClick()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    bool ok = false;
    try {
        ok = m_login(BaseEdit->text().left(kMaxArgument), UserEdit->text().left(kMaxArgument),
                     PswEdit->text().left(kMaxArgument));
    } catch (...) {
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
    const QString start = QFileInfo(BaseEdit->text()).absolutePath();
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Файл базы данных"), start,
                                                      QStringLiteral("Файл базы данных (*.fdb *.gdb)"));
    if (!file.isEmpty() && QFileInfo::exists(file))
        BaseEdit->setText(file);
}

// Fills the edits from the ini file, runs the dialog and stores the user name even after a cancel.
// Returns true only when the dialog was accepted.
bool TDBConnectObjectsForm::Execute(const QString &iniPath)
{
    sys::IniFile ini(iniPath.isEmpty() ? sys::IniFile::defaultPath() : iniPath);
    UserEdit->setText(
        ini.ReadString(QStringLiteral("Login"), QStringLiteral("UserName"), QStringLiteral("администратор")));
    // The alias of the installation's Firebird root, where a Windows
    // installation named its database file.
    BaseEdit->setText(ini.ReadString(QStringLiteral("Login"), QStringLiteral("Base"), QStringLiteral("DURVABASE")));
    PswEdit->clear();
    const int result = m_runModal(*this);
    ini.WriteString(QStringLiteral("Login"), QStringLiteral("UserName"), UserEdit->text());
    // Only a database that let the user in is offered next time.
    if (result == QDialog::Accepted)
        ini.WriteString(QStringLiteral("Login"), QStringLiteral("Base"), BaseEdit->text());
    PswEdit->clear();
    if (result != QDialog::Accepted)
        return false;
    const SessionUser &user = sessionUser();
    // This form of arg fills the three places in one pass, so a percent sign in the path is not
    // taken for a marker. Title Shop, path /db/main.fdb and name Operator give "Shop
    // (/db/main.fdb/Operator)".
    const QString title = QStringLiteral("%1 (%2/%3)").arg(baseTitle(), user.DatabasePathGlb, user.UserFIOGlb);
    ui::DialogService::instance().setApplicationTitle(title);
    return true;
}

// The answer is the state of the connection, not the result of Execute. The inner block destroys
// the form before that state is read.
bool ShowConnectDialog(data::Connection &database, const QString &iniPath)
{
    {
        TDBConnectObjectsForm form(database);
        form.Execute(iniPath);
    }
    return database.Connected();
}

} // namespace shell
