#pragma once

#include <QString>

namespace script {
class TIdentGlobal;
}

namespace reports::analytic {

// The window a template runs for: the chart functions act on it alone, so
// two analytic windows never draw into each other.
class TAnalyticTarget
{
public:
    virtual ~TAnalyticTarget();
    virtual int CreateArray(const QString &FuncNames) = 0;
    virtual bool PrepareValues(int cdPrepared) = 0;
    virtual bool DrawArray(const QString &FuncName) = 0;
    virtual void ChartSetLeftTitle(const QString &Title) = 0;
    virtual void ChartSetBottomTitle(const QString &Title) = 0;
    // Remembers the colour stored with the analytics created afterwards.
    virtual int ChartSetColor(int Color) = 0;
};

// The colour of a constant (red + 256 * green + 65536 * blue), or -1 for a
// name that is none of the fifteen.
[[nodiscard]] int ColorConstant(const QString &name);

// Registers the chart functions and the colour constants in a scope.
void RegisterAnalyticScriptFunctions(script::TIdentGlobal &scope, TAnalyticTarget &target);

// The outcome of one template run.
struct TTemplateRun
{
    bool compiled = false;
    QString error;  // "Ошибка <text> стр. <line> поз. <position>" when not compiled
    QString result; // RetV
};

// Compiles the template in a scope made for this run alone (the built-ins,
// the chart functions and the text variable RetV) and runs it; the scope is
// freed whatever happens. A host of no scripts folder serves the run, so
// the template loads no file. Run-time errors leave as exceptions, after
// the scope is gone.
TTemplateRun RunTemplate(const QString &code, TAnalyticTarget &target);

} // namespace reports::analytic
