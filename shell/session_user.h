#pragma once

#include <QString>

// Who is logged in, as the login sets it. Part of the working context; kept
// here until the context of the data module takes it over.
namespace shell {

struct SessionUser
{
    int cdClientUserGlb = 0;
    int cdClientUserGroupGlb = 0;
    QString UserNameGroupGlb;
    QString UserFIOGlb;          // the full name (CurrentUserFullName)
    QString LoginNameGlb;
    QString DatabasePathGlb;
};

[[nodiscard]] SessionUser &sessionUser();
[[nodiscard]] inline QString CurrentUserFullName() { return sessionUser().UserFIOGlb; }

} // namespace shell
