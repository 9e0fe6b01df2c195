#include "shell/app/settings_registration.h"

#include "shell/app/about_box.h"
#include "views/entry_points.h"

#include <QApplication>

namespace shell {

void RegisterSettingsWindows()
{
    views::TEntryPoints &entries = views::TEntryPoints::instance();
    entries.RegisterCall(QStringLiteral("TAboutBox"), [](const QVariantList &) {
        ShowAboutBox(QApplication::activeWindow());
        return QVariant();
    });
}

} // namespace shell
