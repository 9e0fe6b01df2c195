/*
 * Runs one session of the fixed-asset client, from login to exit code. The globals come first,
 * then a login from the command line or the connect dialog; only with a connected database are the
 * settings opened, the stored firm read and the firm settled, and only a settled firm leads to the
 * reference catalogue and the message loop. The session's objects are locals of one function, so
 * their order of declaration decides the order of teardown, apart from the main window, which is
 * destroyed by hand. PasswordFromInput works on the argument list alone and touches none of this
 * state.
 */
#include "assetdesk/asset_desk_main.h"

#include "assetdesk/start_os_sr.h"
#include "desk/exception_hook.h"
#include "desk/exceptions_form.h"
#include "desk/login.h"
#include "desk/startup.h"
#include "platform/data/connection.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/date_time_format.h"
#include "platform/ui/dialog_service.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/kiv_memento_list.h"
#include "shell/services/session_user.h"
#include "shell/services/store_vars.h"
#include "views/catalogue/ref_module.h"
#include "views/client_hooks.h"

#include <QApplication>
#include <QIODevice>
#include <QPainter>
#include <QPixmap>
#include <QSplashScreen>

#include <memory>

namespace assetdesk {

namespace {

// The loading notice, painted: there is no picture file to ship.
QPixmap splashPicture()
{
    QPixmap picture(360, 160);
    picture.fill(QColor(0x2f, 0x4f, 0x7f));
    QPainter painter(&picture);
    painter.setPen(Qt::white);
    QFont big = painter.font();
    big.setPointSize(28);
    big.setBold(true);
    painter.setFont(big);
    painter.drawText(QRect(0, 20, 360, 70), Qt::AlignCenter, QStringLiteral("ЗИР"));
    // The painter's font is by now the big bold one, so the small font has to turn bold off again.
    QFont small = painter.font();
    small.setPointSize(11);
    small.setBold(false);
    painter.setFont(small);
    painter.drawText(QRect(0, 90, 360, 50), Qt::AlignCenter, QStringLiteral("Учет основных средств\nЗагрузка..."));
    return picture;
}

} // namespace

QStringList PasswordFromInput(QStringList arguments, QIODevice &input)
{
    if (arguments.size() >= 3 && arguments.at(2) == QLatin1String("-")) {
        QString line = QString::fromUtf8(input.readLine());
        // Only line ends are cut, so spaces at the end of a password survive: "abc \r\n" gives
        // "abc ". An input with nothing to read gives an empty password.
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        arguments[2] = line;
    }
    return arguments;
}

int AssetDeskMain(const QStringList &arguments)
{
    shell::StartupGlobals &g = shell::startupGlobals();
    if (qApp)
        qApp->setObjectName(QStringLiteral("OS"));
    shell::InitializeGlobals(QCoreApplication::applicationDirPath());
    // Declared after the window, the exception window and the data module, so it runs before they
    // are destroyed on every return below: the hook and the global pointer are cleared while what
    // they point to still exists.
    struct Release
    {
        ~Release()
        {
            shell::InstallExceptionHook(nullptr);
            shell::FinalizeGlobals();
            shell::DrugDataModule = nullptr;
        }
    };
    auto window = std::make_unique<TStartOs_Sr>();
    // The exception window without erpdesk's message filter.
    auto exceptions = std::make_unique<shell::TExceptionsForm>();
    shell::InstallExceptionHook(exceptions.get());
    shell::TDrugDataModule dataModule;
    shell::DrugDataModule = &dataModule;
    Release release;
    data::Connection &database = dataModule.MainBase();

    // Counts from 1, so arg(1) is arguments[0]; a missing argument reads as an empty string. The
    // command-line login needs at least three arguments, and with fewer the connect dialog takes
    // over.
    auto arg = [&](int i) { return arguments.value(i - 1).left(255); };
    // A refused command-line login says so once, in the program's words.
    if (arguments.size() > 2 && !shell::LoginDatabase(database, arg(1), arg(2), arg(3), true)) {
        ui::DialogService::instance().ShowMessage(QStringLiteral("Не удалось подключиться к базе данных"));
        return 1;
    }
    if (!database.Connected()
        && !shell::ShowConnectDialog(database,
                                     QCoreApplication::applicationDirPath() + QStringLiteral("/assetdesk.ini")))
        return 1;
    // The program's boxes are captioned with the program, not with the
    // database path and the user the connect dialog put there.
    ui::DialogService::instance().setApplicationTitle(QStringLiteral("ЗИР: Учет основных средств"));
    g.startDate = rtl::dateToStr(rtl::toDate(QDate::currentDate()));
    g.stopDate = g.startDate;
    // The list is told its database and user only here, because both are known only after the
    // login.
    shell::KivMementoList().setDatabaseName(database.name());
    shell::KivMementoList().setUserKey(shell::cdClientUserGlb);

    QSplashScreen splash(splashPicture());
    splash.setWindowTitle(QStringLiteral("ЗИР - Загрузка..."));
    splash.show();
    QCoreApplication::processEvents();

    std::unique_ptr<shell::StartupServices> services = shell::makeDatabaseServices(database);
    services->openSettings(QStringLiteral("ZOBRAN"));
    shell::PlainFirmChooser plainFirmChooser(
        [&]() -> shell::StartupServices * { return database.Connected() ? services.get() : nullptr; });
    // Read before the default currency and the formats, which are both looked up for this firm.
    g.cdClientSelf = shell::ReadStoredFirm(*services);
    g.cdClientSelfDep = g.cdClientSelf;
    g.cdMoneyDefaultGlb = shell::strToInt(services->getOptString(
        g.cdClientSelf, QStringLiteral("General"), QStringLiteral("cdMoneyDefault"), QStringLiteral("1")));
    services->loadFormats(g.cdClientSelf);
    splash.hide();
    const bool chosen = shell::SettleFirm(*services, g);
    // The product "О программе" names, as erpdesk's names its own.
    g.title = QStringLiteral("ЗИР: Учет основных средств");
    shell::PublishWorkingContext(g);
    // The reference catalogue once the firm is settled, then (with their
    // parts of the program) the asset report modules; its lists leave the
    // collector when it goes, before the program's references do.
    std::unique_ptr<views::TRefModule> refModule;
    if (chosen) {
        splash.show();
        QCoreApplication::processEvents();
        refModule = std::make_unique<views::TRefModule>();
    }
    splash.close();

    window->setStartupServices(
        [&]() -> shell::StartupServices * { return database.Connected() ? services.get() : nullptr; });
    // Stays 1 when no firm was chosen, as the message loop is then never entered.
    int result = 1;
    if (chosen) {
        window->ReInitCaption();
        window->show();
        result = QApplication::exec();
    }
    // The window was declared before the services its callback refers to, so left to scope exit it
    // would outlive them. It goes here, while the services and the catalogue still exist and
    // before the mementos are saved.
    window.reset();
    if (database.Connected())
        shell::KivMementoList().SaveAll();
    services->closeSettings();
    return result;
}

} // namespace assetdesk
