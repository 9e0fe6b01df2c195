// Reads arbitrary bytes as both stream forms of the paged array: a bad stream
// must fail with the array's error and leave it empty, a good one must read
// back what it writes.
#include "shell/containers/big_arr.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the row size, so that the head can match it.
    const auto elemSize = static_cast<std::uint16_t>(1 + data[0] % 40);
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1));
    for (const bool packed : {false, true}) {
        QBuffer stream;
        stream.setData(bytes);
        stream.open(QIODevice::ReadOnly);
        shell::TBigArr array(3, elemSize);
        try {
            packed ? array.ReadPacked(stream) : array.ReadPlain(stream);
        } catch (const shell::ArrayError &) {
            if (array.Count() != 0)
                std::abort();
            continue;
        }
        QBuffer out;
        out.open(QIODevice::ReadWrite);
        packed ? array.WritePacked(out) : array.WritePlain(out);
        out.seek(0);
        shell::TBigArr again(7, elemSize);
        packed ? again.ReadPacked(out) : again.ReadPlain(out);
        if (again.Count() != array.Count())
            std::abort();
        if (!packed)
            for (int i = 0; i < array.Count(); ++i)
                if (std::memcmp(array.ItemAddr(i), again.ItemAddr(i), elemSize) != 0)
                    std::abort();
    }
    return 0;
}
