// updater: brings an installation up to date from an update folder.
#include "updater/update_form.h"
#include "updater/update_settings.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("updater"));
    const QString programFolder = QApplication::applicationDirPath();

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
