#pragma once

// The conventions every server function library of this system shares.
//
// An entry point is declared
//     UDF_EXPORT int ALENSTR(const char *s) noexcept;
// and found by the engine under exactly that (case-sensitive) name. Every
// other symbol of a module stays hidden. An entry point never throws, aborts
// or writes past a buffer: it checks each pointer (a NULL argument normally
// arrives as a pointer to zero, but a null pointer is not assumed away), and
// its body runs through udf::guarded, which turns any exception into the
// function's documented "nothing" value.
#define UDF_EXPORT extern "C" __attribute__((visibility("default")))

namespace udf {

template <class Result, class Body>
Result guarded(Result nothing, Body &&body) noexcept
{
    try {
        return body();
    } catch (...) {
        return nothing;
    }
}

} // namespace udf
