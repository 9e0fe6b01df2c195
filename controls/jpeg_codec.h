#pragma once

#include <QByteArray>
#include <QImage>

#include <functional>
#include <stdexcept>

// JPEG decoding and encoding over libjpeg with the settings the image
// controls expose; jpeglib.h stays in the .cpp.
namespace controls {

// A failure of libjpeg (a corrupt, truncated or refused picture) or a decode
// that finished with warnings ("There are warnings").
class JpegError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

enum class TNumOfColors { _16, _256, TrueColor };
enum class TDCTMethod { Integ, FastInteg, FloatingPoint };
enum class TDither { None, FS, Ordered };

struct JpegDecodeOptions
{
    TNumOfColors numOfColors = TNumOfColors::_256;
    TDCTMethod dctMethod = TDCTMethod::Integ;
    TDither dither = TDither::FS;
    bool fastProcessing = false;
    bool grayScale = false;
    bool noSmooth = false;
    bool onePass = false;
};

struct JpegEncodeOptions
{
    TDCTMethod dctMethod = TDCTMethod::Integ;
    bool fastProcessing = false; // Huffman tables are optimised only without it
    bool grayScale = false;
    int quality = 75; // 0..100, baseline not forced
    bool progressive = false;
};

// Called with the percentage done each time it reaches a new multiple of the
// step; an exception thrown here ends the work and is passed on.
using JpegProgress = std::function<void(int percent)>;

// Pictures larger than this are refused before decompressing: a hostile
// header must not make us allocate gigabytes.
inline constexpr qint64 MaxJpegPixels = 100'000'000;

// Decodes JPEG bytes: an indexed image with the colour map when quantised,
// grey or RGB otherwise. throws JpegError
[[nodiscard]] QImage decodeJpeg(const QByteArray &bytes, const JpegDecodeOptions &options,
                                const JpegProgress &progress = {}, int progressStep = 10);
// Encodes an image (any format; converted to RGB first). throws JpegError
[[nodiscard]] QByteArray encodeJpeg(const QImage &image, const JpegEncodeOptions &options,
                                    const JpegProgress &progress = {}, int progressStep = 10);

} // namespace controls
