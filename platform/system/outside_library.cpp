/*
 * Opens one shared library by absolute path and looks up symbols in it. The handle is stored only
 * once every check and dlopen have succeeded, and symbol works from that handle.
 */
#include "platform/system/outside_library.h"

#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

namespace sys {

bool OutsideLibrary::load(const QString &folder, const QString &fileName)
{
    m_error.clear();
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName == QLatin1String("..")) {
        m_error = QStringLiteral("Недопустимое имя библиотеки: %1").arg(fileName);
        return false;
    }
    // An absolute path: with a slash in it the loader searches nothing.
    const QString path = QDir(QFileInfo(folder).absoluteFilePath()).absoluteFilePath(fileName);
    if (!QFileInfo(path).isFile()) {
        m_error = QStringLiteral("Нет библиотеки %1").arg(path);
        return false;
    }
    // RTLD_NOW makes an unresolved function fail here, not at its first call; RTLD_LOCAL keeps the
    // library's symbols from resolving references in libraries loaded later.
    void *handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char *reason = ::dlerror();
        m_error = reason ? QString::fromLocal8Bit(reason) : path;
        return false;
    }
    m_handle = handle;
    return true;
}

void *OutsideLibrary::symbol(const char *name) const
{
    if (!m_handle || !name)
        return nullptr;
    return ::dlsym(m_handle, name);
}

} // namespace sys
