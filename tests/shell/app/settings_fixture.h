#pragma once

#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/store_vars.h"
#include "tests/support/database_test.h"
#include "tests/support/error_box_hook.h"
#include "tests/views/test_views.h"
#include "views/reference_collector.h"

#include <QApplication>
#include <QTimer>

#include <functional>
#include <memory>

namespace settingstest {

// A fresh demo database, logged in as one of the demo users, with the
// settings object, the reference collector, a working context in firm 1010,
// the stand-in main window and exceptions shown as error boxes.
class SettingsWindowTest : public support::FreshDatabaseTest, protected viewstest::ViewsFixture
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
        setUpViews();
        module = std::make_unique<shell::TDrugDataModule>();
        shell::DrugDataModule = module.get();
        data::Connection &db = module->MainBase();
        data::ConnectionParams p;
        p.database = databasePath();
        p.user = QString::fromUtf8(user.groupLogin);
        db.setParams(p);
        db.Open();
        data::Query q(db);
        q.setSQL(QStringLiteral("select set_user_f(cast(:L as varchar(255))) from jobs_empty"));
        q.ParamByName(QStringLiteral("L")).setAsString(QString::fromUtf8(user.login));
        q.Open();
        q.Close();
        shell::cdClientUserGlb = user.key;
        shell::cdClientUserGroupGlb = user.group;
        shell::UserFIOGlb = QString::fromUtf8(user.name);
        shell::DBIni = new shell::tDBIniFile;
        shell::DBIni->Open(QStringLiteral("ZOBRAN"), shell::kMainDatabase);
        views::InstallReferenceCollector();
        errorBoxes = std::make_unique<ui::ErrorBoxHook>();
    }

    void TearDown() override
    {
        closeViews();
        errorBoxes.reset();
        views::FreeReferenceCollector();
        tearDownViews();
        delete shell::DBIni;
        shell::DBIni = nullptr;
        shell::DrugDataModule = nullptr;
        shell::cdClientUserGlb = 0;
        shell::cdClientUserGroupGlb = 0;
        shell::UserFIOGlb.clear();
        module.reset();
    }

    // The windows a test opened go before the connection.
    virtual void closeViews() {}

    data::Connection &db() { return module->MainBase(); }

    QVariant selectOne(const QString &sql)
    {
        data::Query q(db());
        q.setSQL(sql);
        q.Open();
        const QVariant value = q.IsEmpty() ? QVariant() : q.Fields(0)->Value();
        q.Close();
        return value;
    }

    std::unique_ptr<shell::TDrugDataModule> module;
    std::unique_ptr<ui::ErrorBoxHook> errorBoxes;
};

// Runs `body` on the next modal window of type F that is shown and not yet
// answered, looking for it a while.
template <class F>
void whenShown(std::function<void(F &)> body, int tries = 300)
{
    QTimer::singleShot(tries == 300 ? 0 : 10, [body = std::move(body), tries]() mutable {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *form = dynamic_cast<F *>(w); form && form->isVisible() && form->ModalResult() == 0) {
                body(*form);
                return;
            }
        if (tries > 0)
            whenShown<F>(std::move(body), tries - 1);
    });
}

} // namespace settingstest
