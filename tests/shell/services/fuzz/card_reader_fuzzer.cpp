// The discount-card reader's frames come from a serial line: any bytes,
// with any mask and range a workstation's settings may hold, must give a
// number cut from the track or none, never a fault. The input is the mask,
// a line end, the range, a line end and the frame.
#include "platform/rtl/errors.h"
#include "shell/services/drug_data_module.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype first = input.indexOf('\n');
    const qsizetype second = first < 0 ? -1 : input.indexOf('\n', first + 1);
    if (second < 0)
        return 0;
    const QString mask = QString::fromLatin1(input.left(first));
    const QString range = QString::fromLatin1(input.mid(first + 1, second - first - 1));
    const QString track = shell::CardReaderTrack(input.mid(second + 1));
    if (track.contains(QChar(0)))
        __builtin_trap();
    try {
        const QString number = shell::CardNumberOfTrack(track, mask, range);
        if (number.size() > track.size() || (!number.isEmpty() && !track.contains(number)))
            __builtin_trap();
    } catch (const rtl::ConvertError &) {
        // A range that is not numbers: the reader's settings are refused.
    }
    return 0;
}
