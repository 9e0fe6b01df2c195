// Random script texts through the executor's statement splitter: it must end,
// never read outside the text, and return statements that are pieces of it.
#include "updater/executor/script_splitter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view script(reinterpret_cast<const char *>(data), size);
    updater::ScriptSplitter splitter(script);
    updater::ScriptStatement statement;
    int lastLine = 0;
    size_t count = 0;
    while (splitter.next(statement)) {
        if (statement.text.empty() || statement.text.size() > size || statement.line < lastLine)
            std::abort();
        lastLine = statement.line;
        if (++count > size)
            std::abort(); // every statement consumes at least one character
    }
    return 0;
}
