#include "accounting/registration.h"
#include "assets/registration.h"
#include "controls/forms/kiv_filter_edit.h"
#include "desk/erp_application.h"
#include "desk/erp_desk.h"
#include "desk/exception_hook.h"
#include "desk/menu_commands.h"
#include "desk/report_menus.h"
#include "desk/settings_registration.h"
#include "documents/registration.h"
#include "masterdata/registration.h"
#include "payroll/registration.h"
#include "platform/system/cash_reg_drv.h"
#include "platform/ui/dialog_service.h"
#include "reports/analytic/analytic_form.h"
#include "reports/menu_generator.h"
#include "shell/services/installation.h"
#include "views/catalogue/ref_module.h"
#include "views/document_list.h"
#include "views/entry_points.h"
#include "views/filter_form.h"
#include "views/reference_collector.h"
#include "views/registration.h"

#include <QTextStream>
#include <QWidget>

#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    shell::ErpApplication app(argc, argv);
    // The cash-register driver, when its library lies beside the program.
    sys::InitCashRegDrv();
    // The references answer every grid and reference edit; the collector and
    // the windows it keeps go before the application object.
    struct References
    {
        References()
        {
            views::InstallReferenceCollector();
            views::RegisterDocumentJournal();
            views::RegisterViews();
            views::InstallFilterDialog();
            masterdata::RegisterMasterData();
            documents::RegisterDocuments();
            accounting::RegisterAccounting();
            // The asset references the inventory card edits.
            assets::RegisterAssets(assets::Program::ErpDesk);
            payroll::RegisterPayroll();
            reports::analytic::RegisterAnalytic();
            shell::RegisterSettingsWindows();
            controls::InstallFilterEditor();
        }
        ~References()
        {
            assets::ReleaseAssets();
            views::FreeReferenceCollector();
        }
    } references;
    // The catalogue's windows go before the application object too.
    struct Catalogue
    {
        Catalogue()
        {
            // With the calls through which the windows of the view layer and
            // the business subsystems reach it.
            reports::InstallReportCatalogue();
        }
        ~Catalogue() { shell::RegisterReportCatalogue(nullptr); }
    } catalogue;
    // The reference catalogue, in every start mode; its lists leave the
    // collector before it goes. A bad definition stops the program here.
    std::unique_ptr<views::TRefModule> refModule;
    try {
        refModule = std::make_unique<views::TRefModule>();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        if (QCoreApplication::arguments().size() < 6) // not the report worker, which has nobody to tell
            ui::DialogService::instance().ErrorBox(QString::fromUtf8(e.what()));
        return 1;
    }
    // The main window's menu opens the catalogue's lists by component name.
    shell::MenuCommands::setListResolver(views::FindCatalogueList);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    // "-" as the password reads it from standard input, so that it need not
    // show in the process list.
    if (arguments.size() >= 3 && arguments.at(2) == QLatin1String("-")) {
        QTextStream in(stdin);
        arguments[2] = in.readLine();
    }
    QString error;
    if (!shell::ApplyInstallationSettings(&error))
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
    try {
        const int result = shell::RunErpDesk(arguments);
        // Ended by a signal, the program says so to whoever started it.
        const shell::TerminationSignals &termination = app.terminationSignals();
        return termination.signalNumber() != 0 ? termination.exitCode() : result;
    } catch (const std::exception &e) {
        // An exception of the program body ends start-up; the user learns
        // why (the report worker has nobody to tell but its caller).
        std::fprintf(stderr, "%s\n", e.what());
        if (arguments.size() < 5)
            ui::DialogService::instance().ErrorBox(shell::userErrorText(QString::fromUtf8(e.what())));
        return 1;
    }
}
