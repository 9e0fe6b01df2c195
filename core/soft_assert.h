#pragma once

// SOFT_ASSERT(cond, action): for a broken invariant, a bug rather than bad
// input. In every build the file, the line and the condition go to the log,
// then the recovery action runs (return a safe value, skip the step); the
// program goes on instead of stopping in front of the user.
//
//   SOFT_ASSERT(row >= 0 && row < rowCount(), return QVariant());
namespace core {

// Where failed soft asserts are written; the default writes to standard error.
using SoftAssertSink = void (*)(const char *file, int line, const char *condition) noexcept;

// Returns the sink that was in place.
SoftAssertSink setSoftAssertSink(SoftAssertSink sink) noexcept;

void softAssertFailed(const char *file, int line, const char *condition) noexcept;

} // namespace core

// The trailing else takes the semicolon, so the macro is one statement: an
// else after it stays with the caller's if, and break or continue in the
// action leave the caller's loop.
#define SOFT_ASSERT(cond, action)                                                                                      \
    if (!(cond)) {                                                                                                     \
        ::core::softAssertFailed(__FILE__, __LINE__, #cond);                                                           \
        action;                                                                                                        \
    } else                                                                                                             \
        (void)0
