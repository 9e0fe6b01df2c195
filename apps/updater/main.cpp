// updater: brings an installation up to date from an update folder.
//
//   updater                          the update window
//   updater --scramble FILE [OUT]    scrambles a plain SQL script into an
//                                    update script (OUT, by default FILE with
//                                    the extension .upd) with the installation's key
//   updater --read-log [FILE]        prints the run log (by default the one
//                                    the window writes) in plain text
#include "core/installation_settings.h"
#include "core/string_scrambler.h"
#include "platform/ui/guarded.h"
#include "platform/ui/translations.h"
#include "updater/scrambled_text.h"
#include "updater/update_form.h"
#include "updater/update_settings.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>

#include <cstdio>
#include <cstring>
#include <optional>

namespace {

// The program's net behind every guarded handler and its start: the message
// to standard error (the terminal or the session log) and in a box.
void showException(const std::exception *e, QObject *) noexcept
{
    const QString text = e ? QString::fromUtf8(e->what()) : QStringLiteral("Неизвестная ошибка");
    std::fprintf(stderr, "updater: %s\n", text.toLocal8Bit().constData());
    try {
        QMessageBox::critical(QApplication::activeWindow(), QStringLiteral("Обновление"), text);
    } catch (...) {
        std::fputs("updater: the error could not be shown\n", stderr);
    }
}

// Scripts and the log are scrambled with the installation's own key; the
// reason when its settings are unusable.
std::optional<QString> useInstallationKey(const QString &programFolder)
{
    std::string why;
    const auto settings = core::InstallationSettings::locate(QFile::encodeName(programFolder).toStdString());
    // A key others may choose would let them write scripts run as the database's administrator.
    if (settings.othersMayWrite())
        return QStringLiteral("Файл настроек установки \"%1\" могут изменять другие пользователи: обновление не "
                              "выполняется. Сделайте его доступным для записи только владельцу (chmod 600).")
            .arg(QString::fromStdString(settings.path()));
    const auto key = core::ScramblerKey::fromSettings(settings, &why);
    if (!key)
        return QStringLiteral("Неверные настройки установки \"%1\": %2")
            .arg(QString::fromStdString(settings.path()), QString::fromStdString(why));
    core::setScramblerKey(*key);
    return std::nullopt;
}

// The log beside the program, named after it; the user's state folder when the program's is read-only.
QString logFilePath()
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    const QString logName =
        QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + QStringLiteral(".upd");
    if (QFileInfo(programFolder).isWritable())
        return QDir(programFolder).filePath(logName);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QDir().mkpath(folder);
    return QDir(folder).filePath(logName);
}

// The administrator's one way to see what the last run did after its box is gone.
int readLog(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("updater"));
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() > 3) {
        std::fputs("usage: updater --read-log [FILE]\n", stderr);
        return 2;
    }
    if (const auto why = useInstallationKey(QCoreApplication::applicationDirPath())) {
        std::fprintf(stderr, "%s\n", why->toLocal8Bit().constData());
        return 1;
    }
    const QString path = arguments.size() == 3 ? arguments.at(2) : logFilePath();
    std::optional<QStringList> entries;
    try {
        entries = updater::readScrambledLog(path);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n",
                     QStringLiteral("Журнал обновления \"%1\" не прочитан: %2")
                         .arg(QDir::toNativeSeparators(path), QString::fromUtf8(e.what()))
                         .toLocal8Bit()
                         .constData());
        return 1;
    }
    if (!entries) {
        std::fprintf(stderr, "%s\n",
                     QStringLiteral("Нет журнала обновления \"%1\"")
                         .arg(QDir::toNativeSeparators(path))
                         .toLocal8Bit()
                         .constData());
        return 1;
    }
    for (QString entry : *entries) {
        entry.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        while (entry.endsWith(QLatin1Char('\n')))
            entry.chop(1);
        std::printf("%s\n", entry.toLocal8Bit().constData());
    }
    return 0;
}

int scramble(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 3 || arguments.size() > 4) {
        std::fputs("usage: updater --scramble FILE [OUTPUT.upd]\n", stderr);
        return 2;
    }
    if (const auto why = useInstallationKey(QCoreApplication::applicationDirPath())) {
        std::fprintf(stderr, "%s\n", why->toLocal8Bit().constData());
        return 1;
    }
    const QString plain = arguments.at(2);
    const QFileInfo info(plain);
    const QString output =
        arguments.size() == 4 ? arguments.at(3) : info.dir().filePath(info.completeBaseName() + QStringLiteral(".upd"));
    if (QFileInfo(output).absoluteFilePath() == info.absoluteFilePath()) {
        std::fputs("updater: the script would replace its own plain text; name another output\n", stderr);
        return 2;
    }
    QString error;
    if (!updater::scrambleTextFile(plain, output, &error)) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 1;
    }
    std::printf("%s\n", QFile::encodeName(output).constData());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--scramble") == 0)
        return scramble(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "--read-log") == 0)
        return readLog(argc, argv);

    QApplication app(argc, argv);
    ui::setExceptionHandler(showException);
    int result = 1;
    ui::guarded([&] {
        QApplication::setApplicationName(QStringLiteral("updater"));
        ui::installRussianTranslations();
        const QString programFolder = QApplication::applicationDirPath();

        if (const auto why = useInstallationKey(programFolder)) {
            QMessageBox::critical(nullptr, QStringLiteral("Обновление"), *why);
            result = 1;
            return;
        }

        updater::UpdateOptions options;
        options.executorPath = QDir(programFolder).filePath(QStringLiteral("updater_executor.so"));
        options.logFilePath = logFilePath();

        updater::TUpdateForm form(updater::settingsFilePath(programFolder), std::move(options));
        form.show();
        result = app.exec();
    });
    return result;
}
