/*
 * Runs a template's script against an analytic target and returns its text result or the compile
 * error. RunTemplate installs a temporary host, fills a global scope with the built-ins, the
 * target's functions and the colour names, then compiles and executes the program in it. Script
 * strings are Windows-1251, so text is converted at each crossing between script and target. The
 * script hands its result back through the global variable RETV.
 */
#include "reports/analytic/analytic_script.h"

#include "controls/script/builtins.h"
#include "controls/script/cp1251.h"
#include "controls/script/executer_code.h"
#include "controls/script/ident_global.h"
#include "controls/script/script_host.h"
#include "controls/script/trans_buf.h"
#include "platform/ui/dialog_service.h"

#include <memory>
#include <string>

namespace reports::analytic {

namespace {

struct ColorName
{
    const char *name;
    int red, green, blue;
};

constexpr ColorName kColors[] = {
    {"clBlack", 0, 0, 0},        {"clMaroon", 128, 0, 0},   {"clGreen", 0, 128, 0},     {"clOlive", 128, 128, 0},
    {"clNavy", 0, 0, 128},       {"clPurple", 128, 0, 128}, {"clTeal", 0, 128, 128},    {"clGray", 128, 128, 128},
    {"clSilver", 192, 192, 192}, {"clRed", 255, 0, 0},      {"clLime", 0, 255, 0},      {"clBlue", 0, 0, 255},
    {"clFuchsia", 255, 0, 255},  {"clAqua", 0, 255, 255},   {"clWhite", 255, 255, 255},
};

// Reads the first argument only, so it suits functions registered with a single String parameter.
QString textParam(script::TIdentFunc &f)
{
    return script::cp1251::toUnicode(f.GetParam(0).str.view());
}

void setBoolean(script::TIdentFunc &f, bool value)
{
    f.result().u.bln = value ? 1 : 0;
}

// The host of a template run: boxes through the dialog service, no scripts
// folder (a template kept in the database loads no file), nothing to read.
class TemplateHost : public script::ScriptHost
{
public:
    void write(const QString &) override {}
    void showError(const QString &text) override { ui::DialogService::instance().ErrorBox(text); }
    void showInfo(const QString &text) override { ui::DialogService::instance().InfoBox(text); }
    [[nodiscard]] QString scriptsFolder() const override { return {}; }
};

// Puts the previous host back however the run ends.
class HostScope
{
public:
    // setHost returns the host it replaces, and that pointer is kept for the destructor. Copying
    // is disabled because a copy would restore the host a second time.
    explicit HostScope(script::ScriptHost *host)
        : m_previous(script::setHost(host))
    {}
    ~HostScope() { script::setHost(m_previous); }
    HostScope(const HostScope &) = delete;
    HostScope &operator=(const HostScope &) = delete;

private:
    script::ScriptHost *m_previous;
};

// The name is copied into a string that the stored callback owns, while param is captured as a
// bare pointer and must outlive the callback; string literals do. A null param registers a
// function without parameters.
void registerFunc(script::TIdentGlobal &scope, const char *name, script::Tag result, script::NativeProc proc,
                  const char *param = nullptr, script::Tag paramTag = script::Tag::None)
{
    const std::string bytes(name);
    scope.RegisterFunc(bytes, [bytes, result, proc, param, paramTag](script::TIdentGlobal &into) {
        into.AddFunc(bytes, result, proc, param ? script::MakeParam(param, paramTag) : nullptr);
    });
}

} // namespace

TAnalyticTarget::~TAnalyticTarget() = default;

// Red is the lowest byte: clTeal (0, 128, 128) gives 32768 + 8388608 = 8421376. Since clBlack is
// 0, only the negative result can mean an unknown name.
int ColorConstant(const QString &name)
{
    for (const ColorName &c : kColors)
        if (name.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return c.red + 256 * c.green + 65536 * c.blue;
    return -1;
}

void RegisterAnalyticScriptFunctions(script::TIdentGlobal &scope, TAnalyticTarget &target)
{
    // The callbacks capture this pointer by value, so target must live as long as scope can call
    // them.
    TAnalyticTarget *t = &target;
    registerFunc(
        scope, "CreateArray", script::Tag::LongInt,
        [t](script::TIdentFunc &f) { f.result().u.lng = t->CreateArray(textParam(f)); }, "FuncNames",
        script::Tag::String);
    registerFunc(
        scope, "PrepareValues", script::Tag::Boolean,
        [t](script::TIdentFunc &f) { setBoolean(f, t->PrepareValues(f.GetParam(0).u.lng)); }, "cdPrepared",
        script::Tag::LongInt);
    registerFunc(
        scope, "DrawArray", script::Tag::Boolean,
        [t](script::TIdentFunc &f) { setBoolean(f, t->DrawArray(textParam(f))); }, "FuncName", script::Tag::String);
    registerFunc(
        scope, "ChartSetLeftTitle", script::Tag::Boolean,
        [t](script::TIdentFunc &f) {
            // The target's method gives no result to pass on, so the script gets true once the
            // call returns.
            t->ChartSetLeftTitle(textParam(f));
            setBoolean(f, true);
        },
        "Title", script::Tag::String);
    registerFunc(
        scope, "ChartSetBottomTitle", script::Tag::Boolean,
        [t](script::TIdentFunc &f) {
            t->ChartSetBottomTitle(textParam(f));
            setBoolean(f, true);
        },
        "Title", script::Tag::String);
    registerFunc(
        scope, "ChartSetColor", script::Tag::LongInt,
        [t](script::TIdentFunc &f) { f.result().u.lng = t->ChartSetColor(f.GetParam(0).u.lng); }, "Color",
        script::Tag::LongInt);
    // A colour constant is a function without parameters that returns its number. The formula must
    // stay the same as in ColorConstant, or a name would mean different colours in script and
    // program.
    for (const ColorName &c : kColors) {
        const int value = c.red + 256 * c.green + 65536 * c.blue;
        registerFunc(scope, c.name, script::Tag::LongInt, [value](script::TIdentFunc &f) { f.result().u.lng = value; });
    }
}

TTemplateRun RunTemplate(const QString &code, TAnalyticTarget &target)
{
    TemplateHost host;
    // Declared after host, so it is destroyed first and the previous host is back before this one
    // goes away.
    HostScope hostScope(&host);
    TTemplateRun run;
    // Declared in this order so that the program goes before the scope it
    // was compiled into.
    auto globals = std::make_unique<script::TIdentGlobal>();
    // All names are registered before Compile, because the program resolves its identifiers
    // through this scope as its parent.
    script::registerBuiltins(*globals);
    RegisterAnalyticScriptFunctions(*globals, target);
    globals->AddVar("RETV", script::Tag::String);
    auto program = std::make_unique<script::TIdentFunc>("MyProg", script::Tag::None, globals.get());
    // Kept in a named variable because the translator gets only a pointer and a length into these
    // bytes.
    const std::string source = script::cp1251::fromUnicode(code);
    script::TTransBuf translator(source.data(), source.size(), program.get());
    if (!translator.Compile()) {
        run.error = QStringLiteral("Ошибка ") + translator.errorText()
                    + QStringLiteral(" стр. %1 поз. %2").arg(translator.line() + 1).arg(translator.position());
        return run;
    }
    run.compiled = true;
    // RETV is emptied before the run, so a template that does not assign it gives an empty result.
    // The pointer found here is used again after execution, while globals still owns the variable.
    script::TIdentVar *retV = nullptr;
    if (globals->SearchIdent("RETV", retV) && retV)
        retV->storage().str.len = 0;
    script::TExecuterCode executer;
    executer.ExecCode(*program);
    if (retV)
        run.result = script::cp1251::toUnicode(retV->storage().str.view());
    return run;
}

} // namespace reports::analytic
