#pragma once

#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "masterdata/client_list.h"
#include "masterdata/client_list_form.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/kiv_memento_list.h"
#include "shell/services/store_vars.h"
#include "tests/support/database_test.h"
#include "tests/views/test_views.h"
#include "views/client_hooks.h"
#include "views/reference_collector.h"

#include <QApplication>
#include <QTimer>

#include <functional>
#include <memory>

namespace masterdatatest {

// A fresh demo database as DURVABASE, logged in as one of the demo users,
// with the settings object, the client references registered, a working
// context in firm 1010 and the stand-in main window.
class ClientListTest : public support::FreshDatabaseTest, protected viewstest::ViewsFixture
{
protected:
    struct User
    {
        const char *groupLogin;
        const char *login;
        int key;
        int group;
    };
    static constexpr User kAdmin{"ZIR_ADMIN", "администратор", 1101, 73958};
    static constexpr User kCashier{"ZIR_SKLAD", "кассир", 1104, 102};

    void SetUp() override { logIn(kAdmin); }

    void logIn(const User &user)
    {
        // The window states live in one store per process: a case must not
        // open its windows on the search, item or layout an earlier case left.
        shell::KivMementoList().Clear();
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
        shell::DBIni = new shell::tDBIniFile;
        shell::DBIni->Open(QStringLiteral("ZOBRAN"), shell::kMainDatabase);
        views::InstallReferenceCollector();
        masterdata::RegisterClientList();
    }

    void TearDown() override
    {
        m_view.reset();
        views::FreeReferenceCollector();
        views::SetFirmChooser(nullptr);
        controls::TKivQuery::setEditConditionsHook(nullptr);
        tearDownViews();
        delete shell::DBIni;
        shell::DBIni = nullptr;
        shell::DrugDataModule = nullptr;
        shell::cdClientUserGlb = 0;
        shell::cdClientUserGroupGlb = 0;
        module.reset();
        shell::KivMementoList().Clear();
    }

    data::Connection &db() { return module->MainBase(); }

    // One statement as the database's owner on a connection of its own.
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

    QVariant selectOne(const QString &sql)
    {
        data::Query q(db());
        q.setSQL(sql);
        q.Open();
        const QVariant value = q.IsEmpty() ? QVariant() : q.Fields(0)->Value();
        q.Close();
        return value;
    }

    void setOption(int firm, const QString &section, const QString &key, const QString &value)
    {
        shell::DBIni->SetOptString(firm, 0, QString(), QString(), QString(), 0, QString(), 0, section, key, value);
    }

    // The list window of a kind, prepared as the view prepares it, not shown.
    masterdata::TClientListForm &open(int kind, int showAll, bool selectMode = false)
    {
        m_view = views::TView::make<masterdata::TClientList>(QStringLiteral("ID=0"), kind, showAll);
        EXPECT_TRUE(m_view->CreateForm(selectMode));
        return *dynamic_cast<masterdata::TClientListForm *>(m_view->Form());
    }

    static int key(const data::DataSet &set) { return set.FieldByName(QStringLiteral("CDCLIENT"))->AsInteger(); }

    views::ViewPtr<masterdata::TClientList> m_view;
    std::unique_ptr<shell::TDrugDataModule> module;
};

// The text the grid shows for a field of the current row, as its column
// formats it; "?" when the grid has no column of that field.
inline QString shownText(const controls::TKivDBGrid &grid, const data::DataSet &set, const char *field)
{
    const int index = grid.IndexOfField(QLatin1String(field), false);
    if (index < 0)
        return QStringLiteral("?");
    const data::Field *f = set.FieldByName(QLatin1String(field));
    return grid.cellText(&grid.Columns().at(static_cast<size_t>(index)), f, f->Value());
}

// The client list window of a modal choice that is running and not yet
// answered, null when none.
inline masterdata::TClientListForm *shownClientList()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *form = dynamic_cast<masterdata::TClientListForm *>(w);
            form && form->isVisible() && form->Modal() && form->ModalResult() == 0)
            return form;
    return nullptr;
}

// Runs `body` on the next such window, looking for it a while.
inline void whenListShown(std::function<void(masterdata::TClientListForm &)> body, int tries = 300)
{
    QTimer::singleShot(tries == 300 ? 0 : 10, [body = std::move(body), tries]() mutable {
        if (masterdata::TClientListForm *list = shownClientList())
            body(*list);
        else if (tries > 0)
            whenListShown(std::move(body), tries - 1);
    });
}

} // namespace masterdatatest
