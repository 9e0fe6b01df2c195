#pragma once

#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/kiv_memento_list.h"
#include "shell/services/store_vars.h"
#include "tests/support/database_test.h"
#include "tests/support/demo_session.h"
#include "tests/views/test_views.h"
#include "views/reference_collector.h"

#include <memory>

namespace viewstest {

// A fresh demo database as DURVABASE, logged in as one of the demo users,
// with the settings object, the reference collector, a working context in
// firm 1010 and the stand-in main window: the ground of the window tests of
// the business subsystems and the settings windows.
class LoggedInTest : public support::FreshDatabaseTest, protected ViewsFixture
{
protected:
    struct User
    {
        const char *groupLogin;
        const char *login;
        int key;
        int group;
        const char *name;
    };
    static constexpr User kAdmin{"ZIR_ADMIN", "администратор", 1101, 73958, "Администраторов Алексей Петрович"};
    static constexpr User kCashier{"ZIR_SKLAD", "кассир", 1104, 102, "Кассирова Ольга Николаевна"};

    void SetUp() override { logIn(kAdmin); }

    void logIn(const User &user)
    {
        // The window states live in one store per process: a case must not
        // open its windows on the search, row or layout an earlier case left.
        shell::KivMementoList().Clear();
        setUpViews();
        module = std::make_unique<shell::TDrugDataModule>();
        shell::DrugDataModule = module.get();
        support::openAsUser(module->MainBase(), databasePath(), QString::fromUtf8(user.groupLogin),
                            QString::fromUtf8(user.login));
        shell::cdClientUserGlb = user.key;
        shell::cdClientUserGroupGlb = user.group;
        shell::UserFIOGlb = QString::fromUtf8(user.name);
        shell::DBIni = new shell::tDBIniFile;
        shell::DBIni->Open(QStringLiteral("ZOBRAN"), shell::kMainDatabase);
        views::InstallReferenceCollector();
    }

    // Undoes logIn; the windows a test opened must be gone before.
    void logOut()
    {
        views::FreeReferenceCollector();
        tearDownViews();
        delete shell::DBIni;
        shell::DBIni = nullptr;
        shell::DrugDataModule = nullptr;
        shell::cdClientUserGlb = 0;
        shell::cdClientUserGroupGlb = 0;
        shell::UserFIOGlb.clear();
        module.reset();
        shell::KivMementoList().Clear();
    }

    data::Connection &db() { return module->MainBase(); }

    void asOwner(const QString &sql) { support::runAsOwner(databasePath(), sql); }

    void setOption(int firm, const QString &section, const QString &key, const QString &value)
    {
        shell::DBIni->SetOptString(firm, 0, QString(), QString(), QString(), 0, QString(), 0, section, key, value);
    }

    QVariant selectOne(const QString &sql) { return support::selectOne(db(), sql); }

    std::unique_ptr<shell::TDrugDataModule> module;
};

} // namespace viewstest
