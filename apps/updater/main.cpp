// updater: brings an installation up to date from an update folder.
#include "core/installation_settings.h"
#include "core/string_scrambler.h"
#include "platform/ui/translations.h"
#include "updater/update_form.h"
#include "updater/update_settings.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("updater"));
    ui::installRussianTranslations();
    const QString programFolder = QApplication::applicationDirPath();

    // Scripts and the log are scrambled with the installation's own key.
    std::string why;
    const auto settings = core::InstallationSettings::locate(QFile::encodeName(programFolder).toStdString());
    // A key others may choose would let them write scripts run as the database's administrator.
    if (settings.othersMayWrite()) {
        QMessageBox::critical(nullptr, QStringLiteral("Обновление"),
                              QStringLiteral("Файл настроек установки \"%1\" могут изменять другие пользователи: "
                                             "обновление не выполняется. Сделайте его доступным для записи только "
                                             "владельцу (chmod 600).")
                                  .arg(QString::fromStdString(settings.path())));
        return 1;
    }
    const auto key = core::ScramblerKey::fromSettings(settings, &why);
    if (!key) {
        QMessageBox::critical(nullptr, QStringLiteral("Обновление"),
                              QStringLiteral("Неверные настройки установки \"%1\": %2")
                                  .arg(QString::fromStdString(settings.path()), QString::fromStdString(why)));
        return 1;
    }
    core::setScramblerKey(*key);

    updater::UpdateOptions options;
    options.executorPath = QDir(programFolder).filePath(QStringLiteral("updater_executor.so"));
    // The log beside the program, named after it; the user's state folder when the program's is read-only.
    const QString logName = QFileInfo(QApplication::applicationFilePath()).completeBaseName() + QStringLiteral(".upd");
    QString logFolder = programFolder;
    if (!QFileInfo(programFolder).isWritable()) {
        logFolder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
        QDir().mkpath(logFolder);
    }
    options.logFilePath = QDir(logFolder).filePath(logName);

    updater::TUpdateForm form(updater::settingsFilePath(programFolder), std::move(options));
    form.show();
    return app.exec();
}
