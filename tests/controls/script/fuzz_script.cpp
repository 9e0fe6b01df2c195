// Random sources through the lexer, the compiler and the interpreter, as a
// program and as a colouring condition. Every input must end in a
// compiled-and-run program, a compile error code with its text, or a
// ScriptError; nothing else may escape or crash.
#include "controls/script/executer_code.h"
#include "controls/script/ident_func.h"
#include "controls/script/ident_global.h"
#include "controls/script/script_error.h"
#include "controls/script/script_host.h"
#include "controls/script/trans_buf.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// Swallows output and boxes; no scripts folder, so no file is read.
class QuietHost : public script::ScriptHost
{
public:
    void write(const QString &) override {}
    void showError(const QString &) override {}
    void showInfo(const QString &) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static QuietHost host;
    script::setHost(&host);
    script::CreateGlobalIdents();
    auto scope = std::make_unique<script::TIdentFunc>("FUZZ", script::Tag::None, script::GlobalIdents());
    scope->AddVar("RESULTBOOL", script::Tag::Boolean);
    try {
        script::TTransBuf translator(reinterpret_cast<const char *>(data), size, scope.get());
        if (translator.Compile()) {
            script::TExecuterCode executer;
            executer.setStepBudget(20000);
            executer.setMaxCallDepth(64);
            executer.ExecCode(*scope);
        } else if (translator.errorCode() == 0 || translator.errorText().isEmpty()) {
            std::abort(); // a failure must carry its error code and text
        }
    } catch (const script::ScriptError &) {
    }
    // The same bytes as one condition: compiled or refused, never more.
    try {
        auto condition = std::make_unique<script::TIdentFunc>("COND", script::Tag::None, scope.get());
        script::TTransBuf translator(reinterpret_cast<const char *>(data), size, condition.get());
        if (translator.CompileCondition(*scope->IdentTab().find("RESULTBOOL"))) {
            script::TExecuterCode executer;
            executer.setStepBudget(20000);
            executer.ExecCode(*condition);
        } else if (translator.errorCode() == 0 || !condition->ExecCode().empty()) {
            std::abort(); // a refused condition carries its code and leaves no code behind
        }
    } catch (const script::ScriptError &) {
    }
    scope.reset();
    // Scripts may add identifiers to the shared scope; start each input afresh.
    script::FreeGlobalIdents();
    return 0;
}
