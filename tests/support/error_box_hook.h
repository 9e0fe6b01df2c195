#pragma once

#include "platform/ui/guarded.h"

// The exception hook's stand-in for tests below the shell, which cannot
// install the shell's own: while it lives, every exception handed to
// ui::guarded shows as an error box through the dialog service (a
// ScriptedAnswerer records it), with the exception's text.
namespace ui {

class ErrorBoxHook
{
public:
    ErrorBoxHook();
    ~ErrorBoxHook();
    ErrorBoxHook(const ErrorBoxHook &) = delete;
    ErrorBoxHook &operator=(const ErrorBoxHook &) = delete;

private:
    ExceptionHandler m_previous;
};

} // namespace ui
