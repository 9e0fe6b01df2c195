// Any bytes through the JPEG decoder: an error is fine, a crash, an overrun
// or an unbounded allocation is not.
#include "controls/jpeg_codec.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    controls::JpegDecodeOptions options;
    options.numOfColors = (size & 1) ? controls::TNumOfColors::TrueColor : controls::TNumOfColors::_256;
    options.grayScale = (size & 2) != 0;
    options.fastProcessing = (size & 4) != 0;
    try {
        const QImage image = controls::decodeJpeg(bytes, options);
        if (!image.isNull() && image.width() < 64 && image.height() < 64)
            (void)controls::encodeJpeg(image, {});
    } catch (const controls::JpegError &) {
    }
    return 0;
}
