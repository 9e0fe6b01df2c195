/*
 * Holds a picture either as JPEG bytes or as a bitmap and paints a decoded view of it. Loading
 * from a file or stream ends in LoadFromBytes, which decodes, stores and then calls
 * pictureChanged. A changed decoding option only decodes the kept bytes again, so the source is
 * unaffected. Saving encodes from the bitmap or from a fresh full-colour decode of the bytes, not
 * from the view.
 */
#include "controls/custom_jpeg_image.h"

#include "platform/rtl/errors.h"

#include <QFile>
#include <QIODevice>
#include <QPainter>

namespace controls {

TCustomJPEGImage::TCustomJPEGImage(QWidget *parent)
    : QWidget(parent)
{}

TCustomJPEGImage::~TCustomJPEGImage() = default;

void TCustomJPEGImage::setNumOfColors(TNumOfColors value)
{
    m_decode.numOfColors = value;
    decode();
}

void TCustomJPEGImage::setDCTMethod(TDCTMethod value)
{
    m_decode.dctMethod = value;
    decode();
}

void TCustomJPEGImage::setDither(TDither value)
{
    m_decode.dither = value;
    decode();
}

void TCustomJPEGImage::setFastProcessing(bool value)
{
    m_decode.fastProcessing = value;
    decode();
}

void TCustomJPEGImage::setGrayScale(bool value)
{
    m_decode.grayScale = value;
    decode();
}

void TCustomJPEGImage::setNoSmooth(bool value)
{
    m_decode.noSmooth = value;
    decode();
}

void TCustomJPEGImage::setOnePass(bool value)
{
    m_decode.onePass = value;
    decode();
}

void TCustomJPEGImage::LoadFromFile(const QString &fileName)
{
    if (fileName.isEmpty()) {
        m_fileName.clear();
        LoadFromBytes(QByteArray());
        return;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw rtl::Error(QStringLiteral("Не удалось открыть файл %1: %2").arg(fileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw rtl::Error(QStringLiteral("Не удалось прочитать файл %1: %2").arg(fileName, file.errorString()));
    LoadFromBytes(bytes);
    // Set only after a successful load, so a failed one keeps the old name; pictureChanged has
    // already run by now and still saw the previous name.
    m_fileName = fileName;
}

void TCustomJPEGImage::LoadFromStream(QIODevice *stream)
{
    LoadFromBytes(stream ? stream->readAll() : QByteArray());
}

void TCustomJPEGImage::LoadFromBytes(const QByteArray &bytes)
{
    // Decode first: a picture that fails leaves the previous bytes and view.
    const QImage decoded = decodeJpeg(
        bytes, m_decode, [this](int p) { reportProgress(p); }, m_progressStep);
    m_bytes = bytes;
    m_bitmap = QImage();
    m_bitmapChanged = false;
    m_picture = decoded;
    updateGeometry();
    update();
    // Called last because an override may read the new state: TDBJPEGImage takes jpegBytes() from
    // here into its field.
    pictureChanged();
}

void TCustomJPEGImage::setImage(const QImage &image)
{
    m_bytes.clear();
    m_bitmap = image;
    // A null image leaves no bytes and no bitmap, so it counts as empty rather than changed, and
    // encoded() returns nothing.
    m_bitmapChanged = !image.isNull();
    m_picture = image;
    updateGeometry();
    update();
    pictureChanged();
}

void TCustomJPEGImage::decode()
{
    // A bitmap set directly has no bytes to decode again.
    if (m_bitmapChanged)
        return;
    // pictureChanged is not called: a new option alters the view alone, and a bound field must not
    // go into edit state for it.
    m_picture = decodeJpeg(
        m_bytes, m_decode, [this](int p) { reportProgress(p); }, m_progressStep);
    update();
}

QByteArray TCustomJPEGImage::encoded()
{
    QImage source = m_bitmap;
    if (source.isNull() && !m_bytes.isEmpty()) {
        // The shown picture may be quantised: encode from a full-colour decode.
        JpegDecodeOptions full = m_decode;
        full.numOfColors = TNumOfColors::TrueColor;
        // Grey is applied by the encoder through options.grayScale below, so the decode keeps
        // colour.
        full.grayScale = false;
        full.fastProcessing = false;
        // No callback is passed, so OnProgress follows the encoding alone.
        source = decodeJpeg(m_bytes, full);
    }
    if (source.isNull())
        return QByteArray();
    JpegEncodeOptions options;
    options.dctMethod = m_decode.dctMethod;
    options.fastProcessing = m_decode.fastProcessing;
    options.grayScale = m_decode.grayScale;
    options.quality = m_quality;
    options.progressive = m_progressive;
    return encodeJpeg(
        source, options, [this](int p) { reportProgress(p); }, m_progressStep);
}

void TCustomJPEGImage::SaveToStream(QIODevice *stream)
{
    if (!stream)
        return;
    const QByteArray bytes = encoded();
    // A short write counts as a failure too: 400 of 1000 bytes accepted throws.
    if (!bytes.isEmpty() && stream->write(bytes) != bytes.size())
        throw rtl::Error(QStringLiteral("Не удалось записать изображение: %1").arg(stream->errorString()));
}

void TCustomJPEGImage::reportProgress(int percent)
{
    if (OnProgress)
        OnProgress(*this, percent);
}

QSize TCustomJPEGImage::sizeHint() const
{
    return m_picture.isNull() ? QSize(105, 105) : m_picture.size();
}

void TCustomJPEGImage::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, m_picture);
}

} // namespace controls
