#pragma once

#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/data/quoting.h"
#include "platform/ui/dialog_service.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/store_vars.h"
#include "tests/support/database_test.h"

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
        data::Connection &db = module->MainBase();
        if (db.Connected())
            db.Close();
        data::ConnectionParams p;
        p.database = databasePath();
        p.user = QString::fromLatin1(user.groupLogin);
        db.setParams(p);
        db.Open();
        data::Query q(db);
        q.setSQL(QStringLiteral("select set_user_f(cast(:L as varchar(255))) from jobs_empty"));
        q.ParamByName(QStringLiteral("L")).setAsString(QString::fromUtf8(user.login));
        q.Open();
        shell::cdClientUserGlb = user.key;
        shell::cdClientUserGroupGlb = user.group;
        shell::LoginNameGlb = QString::fromUtf8(user.login);
    }

    // Runs one statement as the database's owner on a connection of its own.
    void asOwner(const QString &sql)
    {
        data::Connection owner;
        data::ConnectionParams p;
        p.database = databasePath();
        owner.setParams(p);
        owner.Open();
        owner.ExecSQL(sql);
        owner.Close();
    }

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
