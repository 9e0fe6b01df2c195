#pragma once

#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/data/quoting.h"
#include "platform/ui/dialog_service.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/store_vars.h"
#include "tests/support/database_test.h"
#include "tests/support/demo_session.h"

#include <gtest/gtest.h>

#include <memory>

namespace servicestest {

// Answers every box with a scripted button and keeps what was asked.
class RecordingAnswerer : public ui::DialogAnswerer
{
public:
    ui::Button answer = ui::Button::Ok;
    QList<ui::MessageRequest> asked;

    ui::Button message(const ui::MessageRequest &request) override
    {
        asked << request;
        return answer;
    }
    std::optional<QString> input(const ui::InputRequest &) override { return std::nullopt; }
};

struct DemoUser
{
    const char *groupLogin;
    const char *login;
    int key;
    int group;
};

inline const DemoUser kAdmin{"ZIR_ADMIN", "администратор", 1101, 73958};
inline const DemoUser kBuh{"ZIR_BUH", "бухгалтер", 1102, 101};
inline const DemoUser kSklad{"ZIR_SKLAD", "кладовщик", 1103, 102};

// A fresh copy of the demo database served as DURVABASE by the data module,
// logged in the way the login does it: under the group's login, with the
// user's identity in the session and in the client's globals.
class ServicesTest : public support::FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        ui::DialogService::instance().setAnswerer(&answerer);
        shell::InitializeGlobals(databaseFolder());
        module = std::make_unique<shell::TDrugDataModule>();
        shell::DrugDataModule = module.get();
        loginAs(kBuh);
    }

    void TearDown() override
    {
        shell::FreeDBIni();
        shell::DrugDataModule = nullptr;
        module.reset();
        shell::FinalizeGlobals();
        ui::DialogService::instance().setAnswerer(nullptr);
    }

    void loginAs(const DemoUser &user)
    {
        support::openAsUser(module->MainBase(), databasePath(), QString::fromLatin1(user.groupLogin),
                            QString::fromUtf8(user.login));
        shell::cdClientUserGlb = user.key;
        shell::cdClientUserGroupGlb = user.group;
        shell::LoginNameGlb = QString::fromUtf8(user.login);
    }

    void asOwner(const QString &sql) { support::runAsOwner(databasePath(), sql); }

    // A setting shared by all firms, which only an administrator or the
    // owner may write.
    void setShared(const QString &section, const QString &key, const QString &value)
    {
        asOwner(QStringLiteral("execute procedure set_opt_keyval('ZOBRAN', 1004, 0, '', '', '', 0, '', 0, %1, %2, %3)")
                    .arg(data::quoted(section), data::quoted(key), data::quoted(value)));
    }

    shell::tDBIniFile &openIni()
    {
        if (!shell::DBIni)
            shell::CreateDBIni().Open(QStringLiteral("ZOBRAN"), shell::kMainDatabase);
        return *shell::DBIni;
    }

    RecordingAnswerer answerer;
    std::unique_ptr<shell::TDrugDataModule> module;
};

} // namespace servicestest
