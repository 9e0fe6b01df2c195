/*
 * Loads a shared library and looks up four functions in it, which callers reach through the
 * object's public pointers. They may be called only after load has returned true and while the
 * object lives, because its destructor unloads the code they point into.
 */
#include "updater/script_library.h"

#include <QDir>
#include <QFile>

#include <dlfcn.h>

namespace updater {

// The handle is kept even when load fails for a missing function, so the library is released here
// in that case too.
ScriptLibrary::~ScriptLibrary()
{
    if (m_handle)
        ::dlclose(m_handle);
}

bool ScriptLibrary::load(const QString &path)
{
    const QString shown = QDir::toNativeSeparators(path);
    // RTLD_NOW makes an unresolved function fail here and not in the middle of a script;
    // RTLD_LOCAL keeps the library's symbols from serving libraries loaded later.
    m_handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        m_error = QStringLiteral("Не найдена библиотека выполнения скриптов \"%1\"").arg(shown);
        return false;
    }
    Connect = reinterpret_cast<ScriptConnectFn>(::dlsym(m_handle, "Connect"));
    ExecScriptText = reinterpret_cast<ScriptExecFn>(::dlsym(m_handle, "ExecScriptText"));
    Disconnect = reinterpret_cast<ScriptDisconnectFn>(::dlsym(m_handle, "Disconnect"));
    // An executor without it would run update scripts that a failure leaves half applied.
    ExecUpdateScript = reinterpret_cast<ScriptExecUpdateFn>(::dlsym(m_handle, "ExecUpdateScript"));
    // Names the first missing function in this order, even when several are missing.
    const char *missing = !Connect            ? "Connect"
                          : !ExecScriptText   ? "ExecScriptText"
                          : !Disconnect       ? "Disconnect"
                          : !ExecUpdateScript ? "ExecUpdateScript"
                                              : nullptr;
    if (missing) {
        m_error = QStringLiteral("В библиотеке выполнения скриптов \"%1\" нет функции \"%2\"")
                      .arg(shown, QLatin1String(missing));
        Connect = nullptr;
        ExecScriptText = nullptr;
        Disconnect = nullptr;
        ExecUpdateScript = nullptr;
        return false;
    }
    return true;
}

} // namespace updater
