#include "desk/settings_registration.h"

#include "desk/about_box.h"
#include "desk/delete_client_f.h"
#include "desk/login.h"
#include "desk/opt_const.h"
#include "platform/data/connection.h"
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
        const int firm = args.size() > 2 ? args.value(2).toInt() : 1004;
        return CreateOptConst(application, date.isValid() ? date : QDate::currentDate(), firm);
    });
    // A window's second attachment (the proven connection, the other) gets
    // the session's user with a ticket of its own.
    entries.RegisterCall(QStringLiteral("ShareSessionUser"), [](const QVariantList &args) {
        auto *proven = qobject_cast<data::Connection *>(args.value(0).value<QObject *>());
        auto *other = qobject_cast<data::Connection *>(args.value(1).value<QObject *>());
        if (proven && other)
            ShareSessionUser(*proven, *other);
        return QVariant();
    });
}

} // namespace shell
