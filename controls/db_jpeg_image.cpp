#include "controls/db_jpeg_image.h"

#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/data/field_data_link.h"

namespace controls {

TDBJPEGImage::TDBJPEGImage(QWidget *parent)
    : TCustomJPEGImage(parent)
    , m_link(std::make_unique<data::FieldDataLink>())
{
    m_link->onDataChange = [this] { dataChange(); };
    m_link->onUpdateData = [this] { updateData(); };
}

TDBJPEGImage::~TDBJPEGImage()
{
    m_link->setDataSource(nullptr);
}

data::DataSource *TDBJPEGImage::DataSource() const
{
    return m_link->dataSource();
}

void TDBJPEGImage::setDataSource(data::DataSource *source)
{
    m_link->setDataSource(source);
}

QString TDBJPEGImage::DataField() const
{
    return m_link->fieldName();
}

void TDBJPEGImage::setDataField(const QString &name)
{
    m_link->setFieldName(name);
    if (!m_pictureLoaded)
        LoadPicture();
}

void TDBJPEGImage::setAutoDisplay(bool value)
{
    if (m_autoDisplay == value)
        return;
    m_autoDisplay = value;
    if (value && !m_pictureLoaded)
        LoadPicture();
}

data::Field *TDBJPEGImage::field() const
{
    return m_link->field();
}

void TDBJPEGImage::LoadPicture()
{
    data::Field *f = field();
    if (!f || f->DataType() != data::FieldType::Blob)
        return;
    m_loading = true;
    try {
        LoadFromBytes(f->AsBytes());
    } catch (...) {
        m_loading = false;
        throw;
    }
    m_loading = false;
    m_pictureLoaded = true;
}

void TDBJPEGImage::dataChange()
{
    if (!field()) {
        m_loading = true;
        setImage(QImage());
        m_loading = false;
        m_pictureLoaded = false;
        return;
    }
    // The user's own picture stays while the record is being edited.
    if (m_link->editing() && m_pictureLoaded)
        return;
    if (m_autoDisplay) {
        m_pictureLoaded = false;
        LoadPicture();
    } else {
        m_loading = true;
        setImage(QImage());
        m_loading = false;
        m_pictureLoaded = false;
    }
}

void TDBJPEGImage::pictureChanged()
{
    if (m_loading)
        return;
    data::Field *f = field();
    if (!f)
        return;
    m_pictureLoaded = true;
    // Into edit state, then the field takes the picture at once.
    if (m_link->edit())
        updateData();
}

void TDBJPEGImage::updateData()
{
    data::Field *f = field();
    if (!f || f->DataType() != data::FieldType::Blob || !m_pictureLoaded)
        return;
    // Bytes loaded from a file or stream go as they came; only a picture
    // changed as a bitmap is encoded, so a photo is never recompressed.
    const QByteArray bytes = changedAsBitmap() ? encoded() : jpegBytes();
    if (bytes.isEmpty())
        f->Clear();
    else
        f->setValue(bytes);
}

} // namespace controls
