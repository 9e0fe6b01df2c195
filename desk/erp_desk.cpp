/*
 * Builds the program's long-lived objects as locals of one function and hands them to
 * RunProgramBody as callbacks. The callbacks capture these locals by reference, so they may run
 * only while RunErpDesk does. The services and the main window are made on demand, not up front,
 * and both work with the same database connection. On the way out, Release cuts the global links
 * before the objects behind them are destroyed.
 */
#include "desk/erp_desk.h"

#include "desk/exception_hook.h"
#include "desk/exceptions_form.h"
#include "desk/login.h"
#include "desk/main_menu_form.h"
#include "desk/startup.h"
#include "platform/data/connection.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/kiv_memento_list.h"
#include "shell/services/store_vars.h"

#include <QApplication>

#include <memory>

namespace shell {

int RunErpDesk(const QStringList &arguments)
{
    InitializeGlobals(QCoreApplication::applicationDirPath());
    TDrugDataModule dataModule;
    DrugDataModule = &dataModule;
    data::Connection &database = dataModule.MainBase();
    // The module and the globals go with this function; nothing may reach
    // them after it.
    struct Release
    {
        ~Release()
        {
            setAfterLogin(nullptr);
            InstallExceptionHook(nullptr);
            FinalizeGlobals(); // DBIni with the rest
            DrugDataModule = nullptr;
        }
    };
    // Declared before release, so these outlive it: the hook lets go of the exception window
    // before that window is destroyed, and DrugDataModule is cleared before dataModule goes.
    std::unique_ptr<StartupServices> services;
    std::unique_ptr<TMainMenuForm> mainWindow;
    auto exceptions = std::make_unique<TExceptionsForm>();
    InstallExceptionHook(exceptions.get());
    Release release;
    setAfterLogin(OpenPriceKinds);

    ProgramParts parts;
    parts.login = [&](const QString &path, const QString &user, const QString &password) {
        return LoginDatabase(database, path, user, password);
    };
    parts.connectDialog = [&] { return ShowConnectDialog(database); };
    parts.connected = [&] { return database.Connected(); };
    parts.services = [&]() -> StartupServices & {
        // Made at the first request and returned again later; the database name and
        // cdClientUserGlb are taken only at that moment. The callbacks below ask only while the
        // database is connected.
        if (!services) {
            services = makeDatabaseServices(database);
            KivMementoList().setDatabaseName(database.name());
            KivMementoList().setUserKey(cdClientUserGlb);
        }
        return *services;
    };
    // The dialogs' firm choice: start-up's plain list, unless the client
    // list of the master data gave its own before.
    PlainFirmChooser plainFirmChooser(
        [&]() -> StartupServices * { return database.Connected() ? &parts.services() : nullptr; });
    parts.saveBlobs = [] { KivMementoList().SaveAll(); };
    parts.messageLoop = [] { return QApplication::exec(); };
    parts.readWorkerMessage = &ReadReportSlotMessage;
    parts.createMainWindow = [&] {
        mainWindow = std::make_unique<TMainMenuForm>();
        MainWindowServices windowServices;
        // Gives null while the database is not connected, so the window must check the result.
        windowServices.startup = [&]() -> StartupServices * {
            return database.Connected() ? &parts.services() : nullptr;
        };
        windowServices.connectDialog = [&] { return ShowConnectDialog(database); };
        windowServices.loadOwnFirmName = [] { LoadOwnFirmName(); };
        windowServices.logout = [&] { database.Close(); };
        mainWindow->setServices(std::move(windowServices));
        return mainWindow.get();
    };
    return RunProgramBody(arguments, parts);
}

} // namespace shell
