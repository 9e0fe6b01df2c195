// The entry points of the script executor library. C++ never unwinds
// through them: every failure becomes a result and, where a callback is
// given, a call of it.
#include "updater/executor/connection_text.h"
#include "updater/executor/executor_texts.h"
#include "updater/executor/fb_attachment.h"
#include "updater/executor/script_executor.h"
#include "updater/executor/script_executor_api.h"

#include <memory>

#define UPDATER_EXECUTOR_EXPORT __attribute__((visibility("default")))

namespace {

std::unique_ptr<updater::FbAttachment> s_database;
std::string s_charset = "WIN1251"; // of the connection, for the texts we report ourselves

void tell(ScriptErrorCallbackFn onError, const char *statement, const std::string &error) noexcept
{
    if (onError)
        onError(statement, error.c_str());
}

} // namespace

extern "C" UPDATER_EXECUTOR_EXPORT int Disconnect(void) noexcept
{
    try {
        s_database.reset();
    } catch (...) {
    }
    return 0;
}

extern "C" UPDATER_EXECUTOR_EXPORT int Connect(const char *connectionText, ScriptErrorCallbackFn onError) noexcept
{
    Disconnect();
    if (!connectionText) {
        tell(onError, "CONNECT", updater::ownText("Не задана строка подключения", "WIN1251"));
        return 1;
    }
    try {
        std::string why;
        const auto params = updater::parseConnectionText(connectionText, &why);
        if (!params) {
            // the text holds a password: only the reason is told, never the text
            tell(onError, "CONNECT", updater::ownText("Неверная строка подключения: ", "WIN1251") + why);
            return 1;
        }
        s_charset = params->charset;
        s_database = std::make_unique<updater::FbAttachment>(*params);
        return 0;
    } catch (const std::exception &e) {
        tell(onError, "CONNECT", e.what());
    } catch (...) {
        tell(onError, "CONNECT", updater::ownText("Неизвестная ошибка подключения", "WIN1251"));
    }
    return 1;
}

namespace {

// A script on the connection: the callback told of each failure and of
// anything thrown, 0 when nothing failed.
template <typename Run>
int runScript(const char *script, ScriptErrorCallbackFn onError, Run run) noexcept
{
    if (!s_database) {
        tell(onError, "", updater::ownText("Нет подключения к базе данных", s_charset));
        return 1;
    }
    if (!script)
        return 0;
    try {
        updater::ScriptExecutor executor(*s_database);
        const updater::ScriptExecutor::ErrorSink sink = [onError](const std::string &statement,
                                                                  const std::string &error) {
            return !onError || onError(statement.c_str(), error.c_str()) == 0;
        };
        return run(executor, sink) == 0 ? 0 : 1;
    } catch (const std::exception &e) {
        tell(onError, "", e.what());
    } catch (...) {
        tell(onError, "", updater::ownText("Неизвестная ошибка выполнения скрипта", s_charset));
    }
    return 1;
}

} // namespace

extern "C" UPDATER_EXECUTOR_EXPORT int ExecUpdateScript(const char *script, ScriptErrorCallbackFn onError, int number,
                                                        const char *sign) noexcept
{
    return runScript(script, onError, [&](updater::ScriptExecutor &executor, const auto &sink) {
        return executor.runUpdate(script, number, sign ? sign : "", sink);
    });
}

extern "C" UPDATER_EXECUTOR_EXPORT int ExecScriptText(const char *script, ScriptErrorCallbackFn onError, int,
                                                      int) noexcept
{
    return runScript(script, onError,
                     [&](updater::ScriptExecutor &executor, const auto &sink) { return executor.run(script, sink); });
}
