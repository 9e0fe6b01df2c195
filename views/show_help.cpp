#include "views/show_help.h"

#include "platform/system/help.h"
#include "platform/ui/dialog_service.h"

#include <QDir>

namespace views {

bool ShowHelp(int command, int data)
{
    if (sys::CallHtmlHelp(command, data) != 0)
        return true;
    const QString page = sys::helpPage(command, data);
    if (!page.isEmpty())
        // As the templates and spreadsheets say: the page is there, the
        // desktop has nothing that shows it.
        ui::DialogService::instance().ErrorBox(
            QStringLiteral("Не удалось открыть справку %1: нет программы для файлов .html")
                .arg(QDir::toNativeSeparators(page)));
    else
        ui::DialogService::instance().InfoBox(
            QStringLiteral("Справка не установлена.\nСтраницы справки (index.html и остальные) кладутся в папку\n%1")
                .arg(QDir::toNativeSeparators(sys::helpFolder())));
    return false;
}

} // namespace views
