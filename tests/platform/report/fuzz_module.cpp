// Random bodies for the module loader: it must refuse them cleanly, and what
// it accepts must save and load again.
#include "platform/report/error.h"
#include "platform/report/module.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    // Picture decoding looks for its plugins through the application object.
    static QCoreApplication *app = new QCoreApplication(argc, argv);
    (void)app;
    report::Module module;
    try {
        module.load(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    } catch (const report::Error &) {
        if (module.count() != 0)
            __builtin_trap();
        return 0;
    }
    const QByteArray saved = module.save();
    report::Module again;
    again.load(saved);
    if (again.count() != module.count())
        __builtin_trap();
    return 0;
}
