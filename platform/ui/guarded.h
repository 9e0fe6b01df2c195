#pragma once

#include <cstdio>
#include <exception>

class QObject;

// The only way a slot, event override, timer or connected lambda reaches code
// that may throw: Qt must never see an exception unwind through its event
// loop. The exception goes to the handler the program installs (the shell's
// exception hook: filters, log, window); without one it is written to
// standard error.
namespace ui {

// e is null for an exception that is not a std::exception; sender is the
// object whose handler raised it, when known.
using ExceptionHandler = void (*)(const std::exception *e, QObject *sender) noexcept;

inline ExceptionHandler &exceptionHandler() noexcept
{
    static ExceptionHandler handler = nullptr;
    return handler;
}

inline void setExceptionHandler(ExceptionHandler handler) noexcept
{
    exceptionHandler() = handler;
}

void reportUnhandled(const std::exception *e) noexcept;

inline void dispatchException(const std::exception *e, QObject *sender) noexcept
{
    if (ExceptionHandler handler = exceptionHandler())
        handler(e, sender);
    else
        reportUnhandled(e);
}

// False when the body threw: the exception has been handed on, and the
// caller may still put its own state right.
template <class F>
bool guarded(F &&body, QObject *sender = nullptr) noexcept
{
    try {
        body();
        return true;
    } catch (const std::exception &e) {
        dispatchException(&e, sender);
    } catch (...) {
        dispatchException(nullptr, sender);
    }
    return false;
}

inline void reportUnhandled(const std::exception *e) noexcept
{
    std::fputs(e ? e->what() : "unknown exception", stderr);
    std::fputc('\n', stderr);
}

} // namespace ui
