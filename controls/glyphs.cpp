/*
 * Finds pictures among the program's resources by file name without its suffix. The folder is read
 * once, at first use, and the lookups share that table; its keys are in lower case, so a name
 * asked for is trimmed and lowered first.
 */
#include "controls/glyphs.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace controls {

namespace {

const QHash<QString, QString> &glyphFiles()
{
    static const QHash<QString, QString> files = [] {
        QHash<QString, QString> result;
        const QFileInfoList entries = QDir(QStringLiteral(":/glyphs")).entryInfoList(QDir::Files);
        // Only the last suffix is dropped: "Save.png" is kept under "save".
        for (const QFileInfo &entry : entries)
            result.insert(entry.completeBaseName().toLower(), entry.filePath());
        return result;
    }();
    return files;
}

} // namespace

GlyphNotFound::GlyphNotFound(const QString &name)
    : rtl::Error(QStringLiteral("Картинка \"%1\" не найдена").arg(name))
{}

bool hasGlyph(const QString &name)
{
    return glyphFiles().contains(name.trimmed().toLower());
}

QPixmap glyphByName(const QString &name)
{
    const QString file = glyphFiles().value(name.trimmed().toLower());
    QPixmap pixmap;
    // A listed file that cannot be read as a picture ends in the same exception as an unknown
    // name.
    if (file.isEmpty() || !pixmap.load(file))
        throw GlyphNotFound(name);
    return pixmap;
}

QStringList glyphNames()
{
    QStringList names = glyphFiles().keys();
    names.sort();
    return names;
}

} // namespace controls
