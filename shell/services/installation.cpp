/*
 * Loads the installation's settings into one process-wide object and sets the key of the password
 * coding from them. ApplyInstallationSettings has to run before text is coded with the
 * installation's own key, since EncodeString and DecodeString use whatever key core holds at that
 * moment. Both turn program text into Windows-1251 bytes, let core do the coding and turn the
 * resulting bytes back into text.
 */
#include "shell/services/installation.h"

#include "core/installation_settings.h"
#include "core/string_scrambler.h"
#include "shell/helpers/code_page_text.h"

#include <QCoreApplication>

namespace shell {

namespace {

// The static is built on first use, so there is an empty settings object to return even before
// anything was read.
core::InstallationSettings &current()
{
    static core::InstallationSettings settings;
    return settings;
}

std::string bytesOf(const QString &text)
{
    const QByteArray bytes = toWin1251(text);
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

} // namespace

bool ApplyInstallationSettings(QString *error)
{
    // applicationDirPath needs an application object; without one, locate gets an empty folder.
    const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    current() = core::InstallationSettings::locate(dir.toStdString());
    // Whoever may change the file could read the connect user's password or
    // choose the password coding: neither is taken from it then.
    if (current().othersMayWrite()) {
        // The stripped copy stays in force, so installationSettings still offers the remaining
        // values although the result is false.
        current() = current().withoutSecrets();
        core::setScramblerKey(core::ScramblerKey::defaults());
        if (error)
            *error = QStringLiteral("Файл настроек установки %1 могут изменять другие пользователи: пароль "
                                    "подключения и ключ шифрования паролей из него не взяты. Сделайте файл "
                                    "доступным для записи только владельцу (chmod 600).")
                         .arg(QString::fromStdString(current().path()));
        return false;
    }
    // When the key is rejected, the one already set in core is left alone, while current() holds
    // the settings just read.
    std::string problem;
    const auto key = core::ScramblerKey::fromSettings(current(), &problem);
    if (!key) {
        if (error)
            *error = QStringLiteral("Неверные настройки установки в файле %1: %2")
                         .arg(QString::fromStdString(current().path()), QString::fromStdString(problem));
        return false;
    }
    core::setScramblerKey(*key);
    return true;
}

const core::InstallationSettings &installationSettings()
{
    return current();
}

QString EncodeString(const QString &text, int minLength)
{
    const std::string coded = core::EncodeString(bytesOf(text), minLength);
    // The size is passed along, so a zero byte among the coded bytes would not cut the text short.
    return fromWin1251(QByteArrayView(coded.data(), static_cast<qsizetype>(coded.size())));
}

QString DecodeString(const QString &coded)
{
    const std::string plain = core::DecodeString(bytesOf(coded));
    return fromWin1251(QByteArrayView(plain.data(), static_cast<qsizetype>(plain.size())));
}

} // namespace shell
