/*
 * Connects scripts with their surroundings. The base host prints to the standard streams and
 * answers reads with empty text until an application installs its own through setHost.
 * readScriptFile asks the current host for the scripts folder and reads a file only when its
 * resolved path lies below it; the base host's empty folder turns such reads off.
 */
#include "controls/script/script_host.h"

#include "controls/script/cp1251.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace script {

ScriptHost::~ScriptHost() = default;

void ScriptHost::write(const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stdout);
}

void ScriptHost::showError(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

void ScriptHost::showInfo(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

QString ScriptHost::readLine()
{
    return {};
}

QString ScriptHost::scriptsFolder() const
{
    return {};
}

namespace {
ScriptHost defaultHost;
ScriptHost *installedHost = nullptr;
} // namespace

ScriptHost &host()
{
    return installedHost ? *installedHost : defaultHost;
}

ScriptHost *setHost(ScriptHost *newHost)
{
    // Returned so that a caller can put it back later; passing nullptr brings back defaultHost.
    // The pointer is not owned.
    ScriptHost *previous = installedHost;
    installedHost = newHost;
    return previous;
}

std::optional<std::string> readScriptFile(std::string_view name)
{
    const QString folder = host().scriptsFolder();
    if (folder.isEmpty() || name.empty())
        return std::nullopt;
    QString relative = cp1251::toUnicode(name);
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (relative.startsWith(QLatin1Char('/')) || relative.contains(QLatin1Char(':')))
        return std::nullopt;
    const QStringList parts = relative.split(QLatin1Char('/'));
    // An empty part means a doubled or trailing slash.
    for (const QString &part : parts)
        if (part == QLatin1String("..") || part.isEmpty())
            return std::nullopt;

    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty())
        return std::nullopt;
    // Symbolic links are resolved first, so a link is judged by its target, and a missing file
    // gives an empty path. The slash added to root keeps a sibling folder "scripts2" from passing
    // as "scripts".
    const QString path = QFileInfo(QDir(root).filePath(relative)).canonicalFilePath();
    if (path.isEmpty() || !path.startsWith(root + QLatin1Char('/')))
        return std::nullopt;
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

} // namespace script
