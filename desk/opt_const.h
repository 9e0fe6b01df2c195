#pragma once

#include "views/view.h"

#include <QDate>
#include <QString>

namespace shell {

class TOptConstForm;

// "Настройки и константы": the view over the settings table per
// application, section and key, for a firm and a user; in select mode the
// chooser of a template section and key for a new setting row.
class TOptConst : public views::TView
{
public:
    // The window the main window opens: the application key, today and the
    // current firm; the logged-in user is the one shown.
    TOptConst(Token token, const QString &params, const QString &application, const QDate &date, int firm,
              const QString &section = QString());

    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override;
    // "SECTION" and "KEYIDENT" of the current rows, Null when a list is empty.
    void StoreSelection() override;

    // The status texts and the query parameters for the shown user, firm and
    // switches; then the sections reopened on the section they showed.
    // throws data::Error
    void Refresh();

    [[nodiscard]] TOptConstForm *optForm() const;

    QDate Date;
    int cdClientSelf = 1004;
    QString ClientSelf;
    int cdClientCurrUser = 0;
    QString ClientCurrUser;
    int cdClientUser = 0;
    QString ClientUser;
    QString Application;
    bool ShowRights = false;
    bool IsAdmin = false;
    QString Section;

protected:
    [[nodiscard]] std::unique_ptr<views::TViewForm> FormClass() override;
};

// The view the main window's "Реестр настроек" opens; the chooser of a new
// row's section and key (select mode, positioned on section).
[[nodiscard]] views::ViewPtr<TOptConst> CreateOptConst(const QString &application, const QDate &date, int firm);
[[nodiscard]] views::ViewPtr<TOptConst> CreateOptConstChooser(const QString &application, const QDate &date, int firm,
                                                              const QString &section);

} // namespace shell
