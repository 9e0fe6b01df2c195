// Random card files through the loader's parser: it must end, never read
// outside the bytes, and either refuse with a message or give rows whose
// values belong to the header's columns.
#include "assetdesk/os_card_file.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    assetdesk::OsCardFile file;
    if (!file.parse(bytes)) {
        if (file.errorString().isEmpty() || !file.rows().empty())
            std::abort();
        return 0;
    }
    if (file.header().size() > assetdesk::OsCardFile::kMaxColumns)
        std::abort();
    for (const assetdesk::OsCardRow &row : file.rows())
        for (const std::vector<assetdesk::OsCardValue> *part : {&row.main, &row.equip})
            for (const assetdesk::OsCardValue &value : *part)
                if (!file.header().contains(value.column) || value.text.isEmpty())
                    std::abort();
    return 0;
}
