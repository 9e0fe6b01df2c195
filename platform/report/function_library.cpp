/*
 * Keeps the registered function libraries in one list and routes a call to the first whose
 * upper-cased name index holds it.
 */
#include "platform/report/function_library.h"

#include "platform/report/evaluator.h"

#include <QHash>

namespace report {

namespace {

struct Entry
{
    std::shared_ptr<FunctionLibrary> library;
    QHash<QString, int> index; // upper-cased name -> position
};

std::vector<Entry> &libraries()
{
    static std::vector<Entry> list;
    return list;
}

} // namespace

FunctionLibrary::~FunctionLibrary() = default;

void FunctionLibraries::add(std::shared_ptr<FunctionLibrary> library)
{
    if (!library)
        return;
    Entry entry;
    const QStringList names = library->names();
    for (int i = 0; i < names.size(); ++i) {
        const QString key = names[i].toUpper();
        // Of names equal but for case, the first keeps its position and the later is never called.
        if (!entry.index.contains(key))
            entry.index.insert(key, i);
    }
    entry.library = std::move(library);
    libraries().push_back(std::move(entry));
}

void FunctionLibraries::remove(const std::shared_ptr<FunctionLibrary> &library)
{
    auto &list = libraries();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->library == library) {
            list.erase(it);
            return;
        }
    }
}

bool FunctionLibraries::dispatch(const FunctionCall &call, Report *report, QVariant &result)
{
    const QString key = call.name().toUpper();
    // Copied: a library function may register another library while it runs.
    const std::vector<Entry> list = libraries();
    // The copied entries share ownership, so a library that removes itself during its call stays
    // alive until the call returns.
    for (const Entry &entry : list) {
        const auto it = entry.index.constFind(key);
        if (it == entry.index.constEnd())
            continue;
        result = entry.library->call(*it, call, report);
        return true;
    }
    return false;
}

} // namespace report
