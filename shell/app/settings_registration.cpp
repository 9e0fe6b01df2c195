/*
 * Enters the about box, the client deletion and the options window under text names in the shared
 * TEntryPoints, so they can be called by name.
 */
#include "shell/app/settings_registration.h"

#include "shell/app/about_box.h"
#include "shell/app/delete_client_f.h"
#include "shell/app/opt_const.h"
#include "views/entry_points.h"

#include <QApplication>
#include <QDate>

namespace shell {

void RegisterSettingsWindows()
{
    views::TEntryPoints &entries = views::TEntryPoints::instance();
    entries.RegisterCall(QStringLiteral("TAboutBox"), [](const QVariantList &) {
        ShowAboutBox(QApplication::activeWindow());
        return QVariant();
    });
    entries.RegisterCall(QStringLiteral("ShowDeleteClient"), [](const QVariantList &) {
        ShowDeleteClient();
        return QVariant();
    });
    // The application key, the date handed on to the key chooser, the firm.
    entries.RegisterView(QStringLiteral("TOptConst"), [](const QVariantList &args) -> views::ViewPtr<views::TView> {
        const QString application = args.value(0).toString();
        const QDate date = args.value(1).toDate();
        // QVariantList::value gives an invalid variant past the end, which toInt would turn into
        // 0, so the default needs the size test. Two arguments give 1004; a third one of 7 gives
        // 7.
        const int firm = args.size() > 2 ? args.value(2).toInt() : 1004;
        return CreateOptConst(application, date.isValid() ? date : QDate::currentDate(), firm);
    });
}

} // namespace shell
