/*
 * Decodes base64 picture data for a report object, gives it back as base64 PNG whatever format it
 * came in, and copies the image into the printed object.
 */
#include "platform/report/picture_object.h"

#include "platform/report/error.h"
#include "platform/report/prepared_report.h"

#include <QBuffer>

namespace report {

PictureObject::PictureObject()
    : ReportObject(QStringLiteral("picture"))
{}

void PictureObject::setContent(const QString &content)
{
    const QByteArray data = QByteArray::fromBase64(content.trimmed().toLatin1());
    // Cleared first, so empty content leaves no picture and a failed load does not keep the
    // earlier one.
    m_image = QImage();
    if (data.isEmpty())
        return;
    // Pictures larger than this are refused rather than decoded into memory.
    constexpr qint64 kMaxPixels = 40'000'000;
    QImage image;
    // Widening to qint64 keeps the product from overflowing int; 8000 x 5000 is exactly the limit
    // and still passes.
    if (!image.loadFromData(data) || qint64(image.width()) * image.height() > kMaxPixels)
        throw Error(QStringLiteral("Картинка объекта %1 повреждена").arg(name()));
    m_image = image;
}

QString PictureObject::content() const
{
    if (m_image.isNull())
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    m_image.save(&buffer, "PNG");
    return QString::fromLatin1(png.toBase64());
}

void PictureObject::prepare(const Evaluator &evaluator, PreparedReport &prepared, PreparedObject &out) const
{
    ReportObject::prepare(evaluator, prepared, out);
    out.kind = PreparedKind::Picture;
    out.image = m_image;
}

} // namespace report
