/*
 * Passes failed soft asserts to a replaceable process-wide sink, held in an atomic pointer.
 */
#include "core/soft_assert.h"

#include <atomic>
#include <cstdio>

namespace core {

namespace {

void writeToStderr(const char *file, int line, const char *condition) noexcept
{
    std::fprintf(stderr, "soft assert failed: %s:%d: %s\n", file, line, condition);
}

std::atomic<SoftAssertSink> g_sink{writeToStderr};

} // namespace

SoftAssertSink setSoftAssertSink(SoftAssertSink sink) noexcept
{
    // Null brings back the stderr writer, so g_sink never holds null.
    return g_sink.exchange(sink ? sink : writeToStderr);
}

void softAssertFailed(const char *file, int line, const char *condition) noexcept
{
    g_sink.load()(file, line, condition);
}

} // namespace core
