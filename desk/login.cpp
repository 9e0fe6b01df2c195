/*
 * Opens the database in two stages and gives the server session its user. LoginDatabase connects
 * with the login from the settings, passes the typed name and encoded password to
 * ConnectingToBase, fills sessionUser() from the returned row, reconnects as the group named there
 * and binds the user with the row's ticket. ShareSessionUser repeats only the binding on a second
 * connection, with a ticket issued through the first. The session user, the after-login hook and
 * the base title are function-level statics, shared by the whole program and created on first use.
 */
#include "desk/login.h"

#include "desk/db_connect_objects_form.h"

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

// Starts from the connection's present parameters, so whatever else is set there survives.
// LoginDatabase closes the connection before each call.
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
    // A login of blanks counts as missing, though the value is kept untrimmed otherwise. An empty
    // password is let through.
    if (user.login.trimmed().isEmpty())
        throw std::runtime_error("{*Не задан пользователь подключения к базе: installation.conf, раздел [Login], "
                                 "ключ ConnectUser*}");
    return user;
}

bool LoginDatabase(data::Connection &database, const QString &serverPath, const QString &userName,
                   const QString &password, bool callerReports)
{
    const auto refused = [callerReports](const QString &text) {
        if (!callerReports)
            ui::DialogService::instance().ErrorBox(text);
    };
    const QString path = serverPath.left(kMaxLoginText);
    const QString name = userName.left(kMaxLoginText);
    const QString typed = password.left(kMaxLoginText);
    SessionUser &user = sessionUser();
    // Path and name are set before anything is checked; the other user values only once the first
    // stage has returned a row.
    user.DatabasePathGlb = path;
    user.LoginNameGlb = name;

    // Read before the connection is closed: when the setting is missing this throws and leaves the
    // connection as it was.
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
    QString ticket;
    {
        // The database counts the try before it compares the password, which
        // needs a writing transaction: a read-only one gets no answer.
        data::Transaction counted(database);
        data::Query query(database);
        query.setSQL(QStringLiteral("select cdClientUserLog, cdClientGroupLog, UserNameGroupLog, GroupPsw, Name, "
                                    "Ticket from ConnectingToBase(:UserName, :Psw)"));
        query.ParamByName(QStringLiteral("UserName")).setAsString(name);
        query.ParamByName(QStringLiteral("Psw")).setAsString(EncodeString(typed, 0));
        query.Open();
        if (query.IsEmpty()) {
            query.Close();
            // A refusal is committed too, because the counted try was written in this transaction
            // and has to outlast it.
            counted.commit();
            database.Close();
            refused(QStringLiteral("Неверное имя или пароль."));
            return false;
        }
        user.cdClientUserGlb = query.FieldByName(QStringLiteral("cdClientUserLog"))->AsInteger();
        user.cdClientUserGroupGlb = query.FieldByName(QStringLiteral("cdClientGroupLog"))->AsInteger();
        user.UserNameGroupGlb = query.FieldByName(QStringLiteral("UserNameGroupLog"))->AsString().trimmed();
        user.UserFIOGlb = query.FieldByName(QStringLiteral("Name"))->AsString();
        groupPassword = DecodeString(query.FieldByName(QStringLiteral("GroupPsw"))->AsString());
        ticket = query.FieldByName(QStringLiteral("Ticket"))->AsString();
        // The query is closed before the commit, and both objects end with this block, so neither
        // is alive when the connection under them is closed for the second stage.
        query.Close();
        counted.commit();
    }
    // A group without a password of its own is opened with the password the user typed.
    if (groupPassword.isEmpty())
        groupPassword = typed;

    database.Close();
    try {
        // Whatever the reason, a failure to open as the group is answered with false and a closed
        // connection, not with an exception as in the first stage.
        connectAs(database, path, user.UserNameGroupGlb, groupPassword);
    } catch (const std::exception &) {
        database.Close();
        refused(QStringLiteral("Неверное имя или пароль"));
        return false;
    }

    // The ticket proves to the group connection that this user passed the
    // first stage; spending it writes, so the select runs in a writing
    // transaction.
    data::Transaction bind(database);
    data::Query values(database);
    values.setSQL(QStringLiteral("select SetcdClientUserGroup(:UserGroup), SetUserNameGroup(:GroupName), "
                                 "SetcdClientUser(:UserKey), SetUserFIO(:UserFIO), Set_User_F(:LoginName, :Ticket) "
                                 "from Jobs_Empty"));
    values.ParamByName(QStringLiteral("UserGroup")).setAsInteger(user.cdClientUserGroupGlb);
    values.ParamByName(QStringLiteral("GroupName")).setAsString(user.UserNameGroupGlb);
    values.ParamByName(QStringLiteral("UserKey")).setAsInteger(user.cdClientUserGlb);
    values.ParamByName(QStringLiteral("UserFIO")).setAsString(user.UserFIOGlb);
    values.ParamByName(QStringLiteral("LoginName")).setAsString(user.LoginNameGlb);
    values.ParamByName(QStringLiteral("Ticket")).setAsString(ticket);
    // The select is run for the functions it calls; its result is not read.
    values.Open();
    values.Close();
    bind.commit();

    // The hook comes last, when the identity is bound and committed, so its queries run as the
    // logged-in user. An exception from it leaves LoginDatabase with the connection open.
    if (afterLogin())
        afterLogin()(database);
    return true;
}

// Does nothing while no login name is known. Both connections must be open already.
void ShareSessionUser(data::Connection &proven, data::Connection &other)
{
    const QString login = sessionUser().LoginNameGlb;
    if (login.isEmpty())
        return;
    QString ticket;
    {
        data::Transaction issue(proven);
        data::Query q(proven);
        q.setSQL(QStringLiteral("select Ticket from Session_Ticket(cast(:L as varchar(255)))"));
        q.ParamByName(QStringLiteral("L")).setAsString(login);
        q.Open();
        ticket = q.Fields(0)->AsString();
        q.Close();
        // Committed before the other connection starts, so that what issuing the ticket wrote is
        // visible to that connection's transaction.
        issue.commit();
    }
    data::Transaction bind(other);
    data::Query q(other);
    q.setSQL(QStringLiteral("select Set_User_F(cast(:L as varchar(255)), cast(:T as varchar(64))) from Jobs_Empty"));
    q.ParamByName(QStringLiteral("L")).setAsString(login);
    q.ParamByName(QStringLiteral("T")).setAsString(ticket);
    q.Open();
    q.Close();
    bind.commit();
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

bool ShowConnectDialog(data::Connection &database, const QString &iniPath)
{
    {
        // The block ends the form before the connection is asked; only the connection's state
        // decides the result, whatever way the dialog was left.
        TDBConnectObjectsForm form(database);
        form.Execute(iniPath);
    }
    return database.Connected();
}

} // namespace shell
