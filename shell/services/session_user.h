#pragma once

#include "shell/services/store_vars.h"

#include <QString>

// Who is logged in, as the login sets it: a view of the working context's
// globals, so that the login and the rest of the program share one copy.
namespace shell {

struct SessionUser
{
    int &cdClientUserGlb = shell::cdClientUserGlb;
    int &cdClientUserGroupGlb = shell::cdClientUserGroupGlb;
    QString &UserNameGroupGlb = shell::UserNameGroupGlb;
    QString &UserFIOGlb = shell::UserFIOGlb; // the full name (CurrentUserFullName)
    QString &LoginNameGlb = shell::LoginNameGlb;
    QString &DatabasePathGlb = shell::DatabasePathGlb;
};

[[nodiscard]] SessionUser &sessionUser();
[[nodiscard]] inline QString CurrentUserFullName()
{
    return shell::UserFIOGlb;
}

} // namespace shell
