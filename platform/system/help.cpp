/*
 * Turns a help command into a local HTML page and opens it. CallHtmlHelp asks helpPage for the
 * path, which looks in helpFolder, and passes a page that was found to the opener. The folder
 * override and the opener are shared by the whole process.
 */
#include "platform/system/help.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

namespace sys {

namespace {

QString &folderOverride()
{
    static QString folder;
    return folder;
}

std::function<bool(const QUrl &)> &opener()
{
    static std::function<bool(const QUrl &)> open = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    return open;
}

} // namespace

QString helpFolder()
{
    if (!folderOverride().isEmpty())
        return folderOverride();
    const QFileInfo program(QCoreApplication::applicationFilePath());
    // A dotted program name keeps everything but its last extension.
    QString base = program.fileName();
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    // Only the last extension goes: "shop.v2.exe" gives "shop.v2". A dot in first place is kept,
    // as cutting there would leave no name.
    if (dot > 0)
        base.truncate(dot);
    return program.absolutePath() + QLatin1Char('/') + base + QStringLiteral("-help");
}

void setHelpFolder(const QString &folder)
{
    folderOverride() = folder;
}

void setHelpOpener(std::function<bool(const QUrl &)> open)
{
    opener() = open ? std::move(open) : [](const QUrl &url) { return QDesktopServices::openUrl(url); };
}

QString helpPage(int command, int data)
{
    const QDir folder(helpFolder());
    const QString contents = folder.filePath(QStringLiteral("index.html"));
    // The contents page marks the help as installed: without it even an existing topic page is not
    // returned.
    if (!QFileInfo::exists(contents))
        return {};
    if (command == kHelpContext || command == kHelpPopup) {
        const QString topic = folder.filePath(QStringLiteral("topic-%1.html").arg(data));
        return QFileInfo::exists(topic) ? topic : contents;
    }
    return command == kHelpContents ? contents : QString();
}

int CallHtmlHelp(int command, int data)
{
    const QString page = helpPage(command, data);
    if (page.isEmpty())
        return 0;
    return opener()(QUrl::fromLocalFile(page)) ? 1 : 0;
}

} // namespace sys
