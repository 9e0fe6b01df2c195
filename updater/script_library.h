#pragma once

#include "updater/executor/script_executor_api.h"

#include <QString>

namespace updater {

// The script executor library loaded at run time (dlopen) with its four
// entry points; released with the object.
class ScriptLibrary
{
public:
    ScriptLibrary() = default;
    ~ScriptLibrary();
    ScriptLibrary(const ScriptLibrary &) = delete;
    ScriptLibrary &operator=(const ScriptLibrary &) = delete;

    // false when the file does not load or an entry point is missing; errorString() says which.
    bool load(const QString &path);
    [[nodiscard]] QString errorString() const { return m_error; }

    ScriptConnectFn Connect = nullptr;
    ScriptExecFn ExecScriptText = nullptr;
    ScriptDisconnectFn Disconnect = nullptr;
    ScriptExecUpdateFn ExecUpdateScript = nullptr;

private:
    void *m_handle = nullptr;
    QString m_error;
};

} // namespace updater
