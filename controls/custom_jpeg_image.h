#pragma once

#include "controls/jpeg_codec.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>

class QIODevice;

namespace controls {

// An image control that keeps its picture as JPEG bytes and shows them
// decoded with the settings below (the original's JPEG image control). The
// bytes stay as loaded; saving encodes the full-colour picture, never the
// quantised view that is shown.
class TCustomJPEGImage : public QWidget
{
    Q_OBJECT

public:
    explicit TCustomJPEGImage(QWidget *parent = nullptr);
    ~TCustomJPEGImage() override;

    [[nodiscard]] TNumOfColors NumOfColors() const { return m_decode.numOfColors; }
    void setNumOfColors(TNumOfColors value);
    [[nodiscard]] TDCTMethod DCTMethod() const { return m_decode.dctMethod; }
    void setDCTMethod(TDCTMethod value);
    [[nodiscard]] TDither Dither() const { return m_decode.dither; }
    void setDither(TDither value);
    [[nodiscard]] bool FastProcessing() const { return m_decode.fastProcessing; }
    void setFastProcessing(bool value);
    [[nodiscard]] bool GrayScale() const { return m_decode.grayScale; }
    void setGrayScale(bool value);
    [[nodiscard]] bool NoSmooth() const { return m_decode.noSmooth; }
    void setNoSmooth(bool value);
    [[nodiscard]] bool OnePass() const { return m_decode.onePass; }
    void setOnePass(bool value);
    // Percent step of OnProgress, 1..100.
    [[nodiscard]] int ProgressStep() const { return m_progressStep; }
    void setProgressStep(int value) { m_progressStep = qBound(1, value, 100); }
    [[nodiscard]] int Quality() const { return m_quality; }
    void setQuality(int value) { m_quality = qBound(0, value, 100); }
    [[nodiscard]] bool Progressive() const { return m_progressive; }
    void setProgressive(bool value) { m_progressive = value; }
    // Raised during decoding and encoding with the percentage done.
    std::function<void(TCustomJPEGImage &, int percent)> OnProgress;

    // Reads the whole file (an empty name empties the picture) and decodes it.
    // throws rtl::Error for a file that cannot be read, JpegError for a bad
    // picture; either way the previous picture stays.
    void LoadFromFile(const QString &fileName);
    // Copies the rest of the stream (nullptr empties the picture) and decodes.
    void LoadFromStream(QIODevice *stream);
    void LoadFromBytes(const QByteArray &bytes);
    // Encodes the picture as JPEG into the stream; nothing without either.
    void SaveToStream(QIODevice *stream);
    // The encoded picture (empty without one). throws JpegError
    [[nodiscard]] QByteArray encoded();

    // A picture set as a bitmap: the JPEG bytes are dropped and saving
    // encodes this image.
    void setImage(const QImage &image);

    [[nodiscard]] QString FileName() const { return m_fileName; }
    // The bytes as loaded (empty after setImage).
    [[nodiscard]] QByteArray jpegBytes() const { return m_bytes; }
    // What is shown: the decoded, possibly quantised picture.
    [[nodiscard]] QImage picture() const { return m_picture; }
    // True when the picture came from a bitmap rather than JPEG bytes.
    [[nodiscard]] bool changedAsBitmap() const { return m_bitmapChanged; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    // After each change of the picture (load, decode, bitmap); the data-aware
    // control tells a user's change from its own loading here.
    virtual void pictureChanged() {}

private:
    void decode();
    void reportProgress(int percent);

    JpegDecodeOptions m_decode;
    int m_progressStep = 10;
    int m_quality = 75;
    bool m_progressive = false;
    QByteArray m_bytes;
    QString m_fileName;
    QImage m_picture;
    QImage m_bitmap; // the full-colour picture set through setImage
    bool m_bitmapChanged = false;
};

} // namespace controls
