/*
 * Converts JPEG bytes to a QImage and back through libjpeg. A public function fills a job with the
 * input, the options and a progress state, and a runner makes the libjpeg calls in their required
 * order and returns a code. Fatal errors come back from libjpeg by longjmp into the runner, and an
 * exception from the progress callback is stored in the job. Only after the runner has released
 * the libjpeg state does the public function throw, so no C++ exception crosses C frames.
 */
#include "controls/jpeg_codec.h"

#include "shell/services/log_file.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <exception>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace controls {
namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return.
// We longjmp back into the C-style driver below; nothing with a destructor
// lives in the frames the jump leaves (the driver's own locals are plain, the
// libjpeg frames are C), and nothing is thrown through libjpeg.
struct ErrorManager
{
    // Must stay the first member: libjpeg hands back a pointer to it, which onErrorExit() casts to
    // the whole struct.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

extern "C" void onErrorExit(j_common_ptr info)
{
    auto *err = reinterpret_cast<ErrorManager *>(info->err);
    (*info->err->format_message)(info, err->message);
    // Lands in the setjmp of the running job with value 1, which makes the runner clean up and
    // return 1.
    std::longjmp(err->jump, 1);
}

// Reached by warnings; fatal errors skip it because onErrorExit() replaces the default handler
// that would print them.
extern "C" void onOutputMessage(j_common_ptr info)
{
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    try {
        shell::WriteLog(QStringLiteral("JPEG: ") + QString::fromLocal8Bit(text));
    } catch (...) {
        // A log that cannot be written must not unwind into libjpeg.
    }
}

void installErrorManager(ErrorManager &err)
{
    // Fills in all the default handlers, so the two replacements must follow it.
    jpeg_std_error(&err.pub);
    err.pub.error_exit = onErrorExit;
    err.pub.output_message = onOutputMessage;
    err.message[0] = '\0';
}

J_DCT_METHOD dctOf(TDCTMethod method)
{
    switch (method) {
    case TDCTMethod::FastInteg:
        return JDCT_IFAST;
    case TDCTMethod::FloatingPoint:
        return JDCT_FLOAT;
    case TDCTMethod::Integ:
        break;
    }
    return JDCT_ISLOW;
}

// Progress as percentage of lines, reported when it reaches a new multiple of
// the step; the callback's exception is kept for the caller, outside libjpeg.
struct ProgressState
{
    const JpegProgress *callback = nullptr;
    int step = 10;
    // Starting at 0 means that 0 percent is not reported.
    int last = 0;
    std::exception_ptr failure;

    // false when the callback failed and the work must stop
    bool lineDone(unsigned done, unsigned total) noexcept
    {
        if (!callback || !*callback || total == 0)
            return true;
        const int percent = int(qint64(done) * 100 / total);
        if (percent == last || step <= 0 || percent % step != 0)
            return true;
        last = percent;
        try {
            (*callback)(percent);
        } catch (...) {
            failure = std::current_exception();
            return false;
        }
        return true;
    }
};

struct DecodeJob
{
    const QByteArray *bytes = nullptr;
    const JpegDecodeOptions *options = nullptr;
    ProgressState progress;
    // Kept here and not in runDecode(), since a jump back to the setjmp there would bypass the
    // destructor of a local QImage.
    QImage image;
    bool oversized = false;
    bool allocationFailed = false;
    long warnings = 0;
};

// The image the scan lines go into, made once the header told the size.
bool prepareImage(DecodeJob &job, const jpeg_decompress_struct &info) noexcept
{
    try {
        const int w = int(info.output_width);
        const int h = int(info.output_height);
        if (info.quantize_colors) {
            job.image = QImage(w, h, QImage::Format_Indexed8);
            QList<QRgb> table;
            for (int i = 0; i < info.actual_number_of_colors; ++i) {
                if (info.out_color_components == 1) {
                    const int g = info.colormap[0][i];
                    table.append(qRgb(g, g, g));
                } else {
                    table.append(qRgb(info.colormap[0][i], info.colormap[1][i], info.colormap[2][i]));
                }
            }
            job.image.setColorTable(table);
        } else if (info.out_color_components == 1) {
            job.image = QImage(w, h, QImage::Format_Grayscale8);
        } else {
            job.image = QImage(w, h, QImage::Format_RGB888);
        }
    } catch (...) {
        // A null image stands for any failure here, and the caller reports it as lack of memory.
        job.image = QImage();
    }
    return !job.image.isNull();
}

// Adobe writes CMYK inverted; libjpeg cannot turn CMYK into RGB itself.
void cmykLineToRgb(const JSAMPLE *cmyk, uchar *rgb, unsigned width) noexcept
{
    for (unsigned x = 0; x < width; ++x) {
        // With inverted values 255 means no ink, so colour and black multiply: 200 with black 128
        // gives 200 * 128 / 255 = 100, and black 0 gives 0.
        const int k = cmyk[4 * x + 3];
        rgb[3 * x] = uchar(cmyk[4 * x] * k / 255);
        rgb[3 * x + 1] = uchar(cmyk[4 * x + 1] * k / 255);
        rgb[3 * x + 2] = uchar(cmyk[4 * x + 2] * k / 255);
    }
}

// Returns 0 on success, 1 on a libjpeg error (message in err), 2 when stopped
// by the job (size refused, allocation failed, progress callback failed).
int runDecode(DecodeJob &job, ErrorManager &err)
{
    jpeg_decompress_struct info;
    // volatile: it is assigned after setjmp and read after the jump.
    JSAMPLE *volatile cmykLine = nullptr;
    info.err = &err.pub;
    installErrorManager(err);
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        std::free(cmykLine);
        return 1;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(job.bytes->constData()),
                 static_cast<unsigned long>(job.bytes->size()));
    // Sets the defaults for decompression from the header, so the options below must come after it
    // and before jpeg_start_decompress().
    jpeg_read_header(&info, TRUE);

    // Widened before multiplying: 60000 x 60000 is 3.6 billion, too much for 32 signed bits.
    // Exactly 10000 x 10000 still passes.
    if (qint64(info.image_width) * qint64(info.image_height) > MaxJpegPixels) {
        job.oversized = true;
        jpeg_destroy_decompress(&info);
        return 2;
    }
    const JpegDecodeOptions &o = *job.options;
    switch (o.numOfColors) {
    case TNumOfColors::_16:
        info.quantize_colors = TRUE;
        info.desired_number_of_colors = 16;
        break;
    case TNumOfColors::_256:
        info.quantize_colors = TRUE;
        info.desired_number_of_colors = 256;
        break;
    case TNumOfColors::TrueColor:
        info.quantize_colors = FALSE;
        break;
    }
    info.dct_method = dctOf(o.dctMethod);
    info.dither_mode = o.dither == TDither::None      ? JDITHER_NONE
                       : o.dither == TDither::Ordered ? JDITHER_ORDERED
                                                      : JDITHER_FS;
    // Overrides the method and dithering chosen above, so it has to follow them.
    if (o.fastProcessing) {
        info.two_pass_quantize = FALSE;
        info.dither_mode = JDITHER_ORDERED;
        if (!info.quantize_colors)
            info.desired_number_of_colors = 216;
        info.dct_method = JDCT_IFAST;
        info.do_fancy_upsampling = FALSE;
    }
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    if (o.grayScale)
        info.out_color_space = JCS_GRAYSCALE;
    else if (cmyk) {
        info.out_color_space = JCS_CMYK;
        info.quantize_colors = FALSE; // quantising works on the output space, not on CMYK
    }
    if (o.noSmooth)
        info.do_fancy_upsampling = FALSE;
    if (o.onePass)
        info.two_pass_quantize = FALSE;

    // Fixes the output size, components and colour map that prepareImage() reads. Two-pass
    // quantising already reads the whole picture here, before progress is reported.
    jpeg_start_decompress(&info);
    const bool convertCmyk = info.out_color_space == JCS_CMYK;
    // malloc() instead of a container, as a jump would skip its destructor; four bytes per pixel.
    if (convertCmyk)
        cmykLine = static_cast<JSAMPLE *>(std::malloc(size_t(info.output_width) * 4));
    if (!prepareImage(job, info) || (convertCmyk && !cmykLine)) {
        job.allocationFailed = true;
        jpeg_destroy_decompress(&info);
        std::free(cmykLine);
        return 2;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = convertCmyk ? static_cast<JSAMPROW>(cmykLine) : job.image.scanLine(int(info.output_scanline));
        // Both pointers are taken before reading, because jpeg_read_scanlines() advances
        // output_scanline; lineDone() then gets the count of finished lines.
        uchar *target = job.image.scanLine(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
        if (convertCmyk)
            cmykLineToRgb(cmykLine, target, info.output_width);
        if (!job.progress.lineDone(info.output_scanline, info.output_height)) {
            jpeg_destroy_decompress(&info);
            std::free(cmykLine);
            return 2;
        }
    }
    jpeg_finish_decompress(&info);
    // Read after finishing, which can still add warnings.
    job.warnings = err.pub.num_warnings;
    jpeg_destroy_decompress(&info);
    std::free(cmykLine);
    return 0;
}

struct EncodeJob
{
    const QImage *rgb = nullptr; // Format_RGB888 or Format_Grayscale8
    const JpegEncodeOptions *options = nullptr;
    ProgressState progress;
    unsigned char *buffer = nullptr; // malloc'ed by libjpeg's memory destination
    unsigned long size = 0;
};

int runEncode(EncodeJob &job, ErrorManager &err)
{
    jpeg_compress_struct info;
    info.err = &err.pub;
    installErrorManager(err);
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&info);
        return 1;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &job.buffer, &job.size);
    const QImage &image = *job.rgb;
    const JpegEncodeOptions &o = *job.options;
    info.image_width = JDIMENSION(image.width());
    info.image_height = JDIMENSION(image.height());
    const bool grayInput = image.format() == QImage::Format_Grayscale8;
    info.input_components = grayInput ? 1 : 3;
    // jpeg_set_defaults() derives its settings from the input colour space, so this must be set
    // first.
    info.in_color_space = grayInput ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    if (o.grayScale)
        jpeg_set_colorspace(&info, JCS_GRAYSCALE);
    else
        jpeg_default_colorspace(&info);
    info.dct_method = dctOf(o.dctMethod);
    info.optimize_coding = o.fastProcessing ? FALSE : TRUE;
    // Out-of-range quality is clamped: 120 becomes 100.
    jpeg_set_quality(&info, qBound(0, o.quality, 100), FALSE);
    // The scan script depends on the colour space, so this follows its choice.
    if (o.progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // libjpeg takes non-const rows but only reads them.
        JSAMPROW row = const_cast<JSAMPROW>(image.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
        if (!job.progress.lineDone(info.next_scanline, info.image_height)) {
            jpeg_destroy_compress(&info);
            return 2;
        }
    }
    // Writes out the remaining data and sets the final size. With optimised tables or progressive
    // scans the real coding happens here, after 100 percent was reported.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return 0;
}

} // namespace

QImage decodeJpeg(const QByteArray &bytes, const JpegDecodeOptions &options, const JpegProgress &progress,
                  int progressStep)
{
    if (bytes.isEmpty())
        return QImage();
    DecodeJob job;
    job.bytes = &bytes;
    job.options = &options;
    job.progress.callback = &progress;
    job.progress.step = progressStep;
    ErrorManager err;
    const int result = runDecode(job, err);
    if (result == 1)
        throw JpegError(err.message);
    // Result 2 has three causes, told apart by what the job recorded; the callback's own exception
    // is passed on unchanged.
    if (job.progress.failure)
        std::rethrow_exception(job.progress.failure);
    if (job.oversized)
        throw JpegError("JPEG image is too large");
    if (job.allocationFailed)
        throw JpegError("Insufficient memory");
    // A truncated stream ends in a warning, not an error: libjpeg fills the rest, so the partial
    // picture is refused here.
    if (job.warnings > 0)
        throw JpegError("There are warnings");
    return job.image;
}

QByteArray encodeJpeg(const QImage &image, const JpegEncodeOptions &options, const JpegProgress &progress,
                      int progressStep)
{
    if (image.isNull())
        return QByteArray();
    // Grey input stays one component; the conversion to RGB888 drops an alpha channel.
    const QImage rgb =
        image.format() == QImage::Format_Grayscale8 ? image : image.convertToFormat(QImage::Format_RGB888);
    EncodeJob job;
    job.rgb = &rgb;
    job.options = &options;
    job.progress.callback = &progress;
    job.progress.step = progressStep;
    ErrorManager err;
    const int result = runEncode(job, err);
    QByteArray out;
    // The size is valid only after a completed run, so other results leave the array empty.
    if (result == 0 && job.buffer)
        out = QByteArray(reinterpret_cast<const char *>(job.buffer), qsizetype(job.size));
    std::free(job.buffer);
    if (result == 1)
        throw JpegError(err.message);
    if (job.progress.failure)
        std::rethrow_exception(job.progress.failure);
    return out;
}

} // namespace controls
