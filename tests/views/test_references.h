/*
 * Supplies a client list view with its window, and a fixture that opens the demo database for
 * them. ClientRefer makes a ClientListForm, whose Init opens the query; StoreSelection later
 * copies the current row into the view's values. A modal choice blocks the test, so whenShown
 * queues the code that drives the window beforehand, and shownList finds that window among the
 * open forms.
 */
#pragma once

#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/update_sql.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/kiv_memento_list.h"
#include "tests/support/database_test.h"
#include "tests/views/test_views.h"
#include "views/reference_collector.h"
#include "views/view_list.h"
#include "views/view_list_form.h"

#include <QAbstractButton>
#include <QTimer>

#include <functional>
#include <memory>

namespace viewstest {

// A list of the demo clients, counted like the other test windows.
class ClientListForm : public views::TViewListForm
{
public:
    ClientListForm()
    {
        ++Live::forms();
        setWindowTitle(QStringLiteral("Клиенты"));
        ListQ->SetSQL(QStringLiteral("select CDCLIENT, CLIENT from CLIENTREF order by CDCLIENT"));
        ListQ->setKeyField(QStringLiteral("CDCLIENT"));
        // Only CLIENT is written. The key appears just in the where clause, so an edit saved
        // through this statement can't change a row's key.
        ListUpd->setModifySQL(QStringLiteral("update CLIENTREF set CLIENT = :CLIENT where CDCLIENT = :OLD_CDCLIENT"));
    }
    ~ClientListForm() override { --Live::forms(); }

    void Init(bool selectMode, bool &cancel) override
    {
        views::TViewListForm::Init(selectMode, cancel);
        ++inits;
        if (!ListQ->Active())
            ListQ->Open();
        // Comes after the open because the commands' state depends on whether the query has rows.
        UpdateActions();
    }
    int inits = 0;
};

class ClientRefer : public views::TViewList
{
public:
    ClientRefer(Token token, const QString &params)
        : TViewList(token, params)
    {
        ++Live::views();
        SetKeyFieldName(QStringLiteral("CDCLIENT"));
    }
    ~ClientRefer() override { --Live::views(); }

    static QString ReferenceName() { return QStringLiteral("TestClientRef"); }
    // The database is asked only when IsZeroValue returns false for the key.
    static void GetValue(int cdVal, QString &Val, bool &Accept, controls::TobContext *)
    {
        if (!IsZeroValue(cdVal, Val, Accept))
            QueryValue(QStringLiteral("select CLIENT from CLIENTREF where CDCLIENT = :K"),
                       {{QStringLiteral("K"), cdVal}}, Val, Accept);
    }
    QString ViewName() const override { return QStringLiteral("Тестовые клиенты"); }
    void StoreSelection() override
    {
        // Reads whatever row the query stands on, so the row must be current before the selection
        // is stored.
        const controls::TKivQuery *q = listForm()->ListQ;
        Values().SetValue(QStringLiteral("cdVal"), q->FieldByName(QStringLiteral("CDCLIENT"))->AsInteger());
        Values().SetValue(QStringLiteral("Val"), q->FieldByName(QStringLiteral("CLIENT"))->AsString());
    }
    // The cast is unchecked and holds because FormClass makes a ClientListForm; change the two
    // together.
    [[nodiscard]] ClientListForm *listForm() const { return static_cast<ClientListForm *>(Form()); }

protected:
    std::unique_ptr<views::TViewForm> FormClass() override { return std::make_unique<ClientListForm>(); }
};

// The visible list window of a modal choice, null when none.
inline ClientListForm *shownList()
{
    for (views::TViewForm *form : openForms())
        if (auto *list = dynamic_cast<ClientListForm *>(form); list && list->isVisible())
            return list;
    return nullptr;
}

// Runs `body` on the list window once its modal choice is running.
inline void whenShown(std::function<void(ClientListForm &)> body)
{
    // The timer fires only once an event loop runs, so call this before the blocking choice. If no
    // list is visible by then, the body is skipped without a failure, and the test has to check
    // the outcome itself.
    QTimer::singleShot(0, [body = std::move(body)] {
        if (ClientListForm *list = shownList())
            body(*list);
    });
}

// The demo database behind the data module, the views' fixture and a fresh
// collector answering the controls.
class ReferencesFixture : public support::DatabaseTest, protected ViewsFixture
{
protected:
    void SetUp() override
    {
        setUpViews();
        module = std::make_unique<shell::TDrugDataModule>();
        shell::DrugDataModule = module.get();
        data::ConnectionParams params;
        params.database = databasePath();
        module->MainBase().setParams(params);
        module->MainBase().Open();
        // Takes the name from the module's connection, so the module must exist first.
        shell::KivMementoList().setDatabaseName(module->MainBase().name());
        views::InstallReferenceCollector();
    }
    void TearDown() override
    {
        // Windows are deleted while the module and its connection still exist, since their queries
        // use it. The global pointer is cleared before the module is destroyed and so never
        // dangles.
        views::FreeReferenceCollector();
        tearDownViews();
        shell::KivMementoList().Clear();
        shell::KivMementoList().setDatabaseName(QString());
        shell::DrugDataModule = nullptr;
        module.reset();
    }
    static views::TReferenceCollector &collector() { return views::ReferenceCollector(); }

    // Owns the module; shell::DrugDataModule only borrows the pointer.
    std::unique_ptr<shell::TDrugDataModule> module;
};

} // namespace viewstest
