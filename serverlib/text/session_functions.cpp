// Session values of the text libraries. They are process-wide: with the
// embedded engine a value belongs to the one client process; on a shared
// server the value set last by any connection of that server process is the
// one every connection reads. Stored texts are guarded by one mutex and
// handed out as copies in the calling thread's result buffer, so a reader
// never sees half of another thread's write.
#include "serverlib/text/textudf_exports.h"

#include "serverlib/text/text_results.h"

#include <atomic>
#include <mutex>
#include <string>

#ifdef ERP_TEXTUDF_PLUS
#include <unistd.h>
#endif

using namespace textudf;
using udf::argText;
using udf::argValue;
using udf::guarded;

namespace {

struct SessionTexts
{
    std::mutex mutex;
    std::string user;
    std::string fullName;
    std::string groupName;
#ifdef ERP_TEXTUDF_PLUS
    std::string computerName = hostName();

    static std::string hostName()
    {
        char name[256] = {};
        if (gethostname(name, sizeof name - 1) != 0)
            return {};
        return name;
    }
#endif
};

SessionTexts &texts()
{
    static SessionTexts instance;
    return instance;
}

std::atomic<int> userCode{0};
std::atomic<int> groupCode{0};

std::mutex counterMutex;
int counters[10] = {};

char *store(std::string SessionTexts::*field, const char *value) noexcept
{
    return guarded<char *>(textOut({}), [&] {
        auto &t = texts();
        const std::string_view text = argText(value).substr(0, TextResult::capacity);
        const std::lock_guard lock(t.mutex);
        (t.*field).assign(text);
        return textOut(t.*field);
    });
}

char *read(std::string SessionTexts::*field) noexcept
{
    return guarded<char *>(textOut({}), [&] {
        auto &t = texts();
        const std::lock_guard lock(t.mutex);
        return textOut(t.*field);
    });
}

} // namespace

int SETCDCLIENTUSER(const int *code) noexcept
{
    userCode = argValue(code);
    return argValue(code);
}

int GETCDCLIENTUSER() noexcept
{
    return userCode;
}

int SETCDCLIENTUSERGROUP(const int *code) noexcept
{
    groupCode = argValue(code);
    return argValue(code);
}

int GETCDCLIENTUSERGROUP() noexcept
{
    return groupCode;
}

char *ASETUSER(const char *name) noexcept
{
    return store(&SessionTexts::user, name);
}

char *AGETUSER() noexcept
{
    return read(&SessionTexts::user);
}

char *AGETUSEREXT(const char *fallback) noexcept
{
    return guarded<char *>(textOut({}), [&] {
        auto &t = texts();
        const std::lock_guard lock(t.mutex);
        return textOut(t.user.empty() ? argText(fallback) : std::string_view(t.user));
    });
}

char *SETUSERFIO(const char *name) noexcept
{
    return store(&SessionTexts::fullName, name);
}

char *GETUSERFIO() noexcept
{
    return read(&SessionTexts::fullName);
}

char *SETUSERNAMEGROUP(const char *name) noexcept
{
    return store(&SessionTexts::groupName, name);
}

char *GETUSERNAMEGROUP() noexcept
{
    return read(&SessionTexts::groupName);
}

int FlagExec(const int *index, const int *add, const int *reset) noexcept
{
    const int i = argValue(index);
    if (i < 0 || i > 9)
        return -777777;
    const std::lock_guard lock(counterMutex);
    if (argValue(reset) != 0)
        counters[i] = 0;
    if (argValue(add) != 0) // wraps around like the 32-bit counter it is
        counters[i] = static_cast<int>(static_cast<unsigned>(counters[i]) + static_cast<unsigned>(argValue(add)));
    return counters[i];
}

#ifdef ERP_TEXTUDF_PLUS
char *SETCOMPNAME(const char *name) noexcept
{
    return store(&SessionTexts::computerName, name);
}

char *GETCOMPNAME() noexcept
{
    return read(&SessionTexts::computerName);
}

namespace {
// The computer name is the server machine's from the moment the module loads.
[[maybe_unused]] const bool computerNameAtLoad = (texts(), true);
} // namespace
#endif
