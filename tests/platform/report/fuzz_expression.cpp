// Random texts for the expression evaluator, the text templates and the
// script parser: errors are report::Error, never a crash or a hang.
#include "platform/report/error.h"
#include "platform/report/evaluator.h"
#include "platform/report/script.h"
#include "platform/report/text_template.h"

#include <QString>

#include <cstddef>
#include <cstdint>

// Runs one random text through three entry points in turn: direct evaluation, a text template and
// a parsed script, all with the same evaluator. Each has a try block of its own, so a
// report::Error from one does not keep the next from running.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const report::Evaluator evaluator(
        [](const QString &name, QVariant &value) {
            // Names of even length resolve and odd ones do not: "ab" gives 2, "abc" returns false.
            value = name.size();
            return name.size() % 2 == 0;
        },
        [](const report::FunctionCall &call, QVariant &result) {
            if (call.name().size() != 1)
                return false;
            result = call.argCount() ? call.arg(0) : QVariant();
            return true;
        });
    try {
        (void)evaluator.evaluate(text);
    } catch (const report::Error &) {
    }
    try {
        (void)report::TextTemplate(text).evaluate(evaluator);
    } catch (const report::Error &) {
    }
    try {
        report::Script::parse(text).run(evaluator, [](const QString &, const QVariant &) {});
    } catch (const report::Error &) {
    }
    return 0;
}
