#pragma once

#include "views/view.h"

#include <QString>

namespace shell {

// "Копирование настроек": copies one section of a source user's settings
// into a section of a target user, or every setting of a user, through the
// database's copy procedures. Opened by the settings editor in select mode.
class TCpOptConst : public views::TView
{
public:
    TCpOptConst(Token token, const QString &params, const QString &application, bool copyAll, const QString &section,
                int targetUser, int sourceUser);

    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override;
    // "Section": the target section, "cdClientUser": the target user.
    void StoreSelection() override;

    QString Application;
    int cdClientUserIn = 0;
    int cdClientUserOut = 0;
    bool CopyAll = false;
    QString Section;

protected:
    [[nodiscard]] std::unique_ptr<views::TViewForm> FormClass() override;
};

// The copy window in select mode for the settings editor; true after a copy,
// with the target user and section it went to.
bool RunSettingsCopy(const QString &application, bool copyAll, const QString &section, int sourceUser, int &targetUser,
                     QString &targetSection);

} // namespace shell
