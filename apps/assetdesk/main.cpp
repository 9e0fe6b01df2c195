#include "accounting/registration.h"
#include "assetdesk/asset_desk_main.h"
#include "assetdesk/load_os_form.h"
#include "assets/registration.h"
#include "controls/forms/kiv_filter_edit.h"
#include "desk/erp_application.h"
#include "desk/exception_hook.h"
#include "desk/menu_commands.h"
#include "desk/report_menus.h"
#include "desk/settings_registration.h"
#include "documents/registration.h"
#include "masterdata/registration.h"
#include "platform/ui/dialog_service.h"
#include "reports/menu_generator.h"
#include "shell/services/installation.h"
#include "views/catalogue/ref_module.h"
#include "views/document_list.h"
#include "views/filter_form.h"
#include "views/reference_collector.h"
#include "views/registration.h"

#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    shell::ErpApplication app(argc, argv);
    struct References
    {
        References()
        {
            views::InstallReferenceCollector();
            views::RegisterDocumentJournal();
            views::RegisterViews();
            // The search dialog of the older lists, its editor button on the
            // filter-condition editor.
            views::InstallFilterDialog();
            // The client lists and manufacturers, the trade documents the
            // journals open (1, 2, 40, 41), the settings windows.
            masterdata::RegisterMasterData();
            documents::RegisterDocuments();
            // The business operations ("EconomyRef") the opening-balance
            // dialog chooses from, and the asset windows and references.
            accounting::RegisterAccounting();
            assets::RegisterAssets(assets::Program::AssetDesk);
            // "Сервис"/"Загрузка карточек".
            assetdesk::RegisterLoadOSForm();
            shell::RegisterSettingsWindows();
            // The lists' selection conditions: "Добавить список" loads what
            // the register shows, so a chosen few are picked by them.
            controls::InstallFilterEditor();
        }
        ~References()
        {
            assets::ReleaseAssets();
            views::FreeReferenceCollector();
        }
    } references;
    struct Catalogue
    {
        Catalogue()
        {
            // The register's report menus and panels, as in erpdesk.
            reports::InstallReportCatalogue();
        }
        ~Catalogue() { shell::RegisterReportCatalogue(nullptr); }
    } catalogue;
    // The menus open the asset references by their names, the reference
    // catalogue's lists by component name.
    shell::MenuCommands::setListResolver([](const QString &name) {
        views::TKivSQLList *list = assets::FindAssetList(name);
        return list ? list : views::FindCatalogueList(name);
    });
    QString error;
    if (!shell::ApplyInstallationSettings(&error))
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
    try {
        QFile input;
        (void)input.open(stdin, QIODevice::ReadOnly);
        const int result =
            assetdesk::AssetDeskMain(assetdesk::PasswordFromInput(QCoreApplication::arguments().mid(1), input));
        // Ended by a signal, the program says so to whoever started it.
        const shell::TerminationSignals &termination = app.terminationSignals();
        return termination.signalNumber() != 0 ? termination.exitCode() : result;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        ui::DialogService::instance().ErrorBox(shell::userErrorText(QString::fromUtf8(e.what())));
        return 1;
    }
}
