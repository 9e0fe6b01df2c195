#include "shell/services/installation.h"

#include "core/installation_settings.h"
#include "core/string_scrambler.h"
#include "shell/helpers/code_page_text.h"

#include <QCoreApplication>

namespace shell {

namespace {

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
    const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    current() = core::InstallationSettings::locate(dir.toStdString());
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
    return fromWin1251(QByteArrayView(coded.data(), static_cast<qsizetype>(coded.size())));
}

QString DecodeString(const QString &coded)
{
    const std::string plain = core::DecodeString(bytesOf(coded));
    return fromWin1251(QByteArrayView(plain.data(), static_cast<qsizetype>(plain.size())));
}

} // namespace shell
