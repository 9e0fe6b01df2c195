// Random bytes for the dBase reader: a refusal or a table whose every value
// can be read, never a crash, an overrun or a hang.
#include "platform/system/dbf_table.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    sys::DbfTable table;
    QString error;
    if (table.Read(bytes, QStringLiteral("fuzz.dbf"), 866, &error)) {
        for (int r = 0; r < table.recordCount(); ++r)
            for (int f = 0; f < int(table.fields().size()); ++f)
                (void)table.value(r, f).toString();
        // What was read writes back.
        (void)sys::DbfWriter::Write(
            table.fields(), table.recordCount(),
            [&](int r, QList<QVariant> &v) {
                for (int f = 0; f < int(table.fields().size()); ++f)
                    v << table.value(r, f);
            },
            table.codePage(), &error);
    }
    return 0;
}
