#pragma once

#include <QString>

#include <functional>

namespace core {
class InstallationSettings;
}
namespace data {
class Connection;
}

// The two-stage login: as the installation's connect user the program asks
// ConnectingToBase whether the typed name and password are valid, then
// reconnects under the user's group login and hands the user's identity to
// the server session.
namespace shell {

// The first stage's login, from the installation's settings ([Login]
// ConnectUser and ConnectPassword). Never logged or shown.
struct ConnectUser
{
    QString login;
    QString password;
    // throws std::runtime_error with a Russian message when no login is set
    [[nodiscard]] static ConnectUser fromSettings(const core::InstallationSettings &settings);
};

// The longest path, name or password a login passes on.
inline constexpr int kMaxLoginText = 255;

// Each text is cut to kMaxLoginText characters. True when the second stage connected
// and the user values were set; false (with an error box unless the caller
// says its own, the connection closed) for a wrong name or password.
// throws data::Error when the first stage cannot connect
bool LoginDatabase(data::Connection &database, const QString &serverPath, const QString &userName,
                   const QString &password, bool callerReports = false);

// Gives another connection of this program (opened under the same group
// login) the user the logged-in connection proved, with a ticket of its own.
// throws data::Error when the database refuses
void ShareSessionUser(data::Connection &proven, data::Connection &other);

// Run after every successful login (the data module opens its price kinds).
void setAfterLogin(std::function<void(data::Connection &)> hook);

// The application's title without the suffix of a login; each dialog login
// builds "<base> (<path>/<full name>)" from it afresh.
void setBaseTitle(const QString &title);
[[nodiscard]] QString baseTitle();

// Shows the dialog; the result is whether the connection is open afterwards.
bool ShowConnectDialog(data::Connection &database, const QString &iniPath = QString());

} // namespace shell
