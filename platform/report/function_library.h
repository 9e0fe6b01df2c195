#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace report {

class FunctionCall;
class Report;

// A set of functions that every report may call (the original engine's
// function-library classes). The engine looks a called name up in names()
// without regard to case and calls call() with the name's position; the
// arguments reach it unevaluated (FunctionCall::argText) and it evaluates
// those it needs (FunctionCall::arg). Libraries are consulted before a
// report's own user-function handler.
class FunctionLibrary
{
public:
    virtual ~FunctionLibrary();
    [[nodiscard]] virtual QStringList names() const = 0;
    // report is the report being prepared, or null when the expression is
    // evaluated outside a report.
    virtual QVariant call(int index, const FunctionCall &call, Report *report) = 0;
};

// The process-wide list of registered libraries, in registration order.
class FunctionLibraries
{
public:
    static void add(std::shared_ptr<FunctionLibrary> library);
    static void remove(const std::shared_ptr<FunctionLibrary> &library);
    // Finds the first library knowing the name; false when none does.
    static bool dispatch(const FunctionCall &call, Report *report, QVariant &result);
};

} // namespace report
