#include "controls/db_jpeg_image.h"

#include "platform/data/data_source.h"
#include "platform/data/field.h"

namespace controls {

// The control's data link: every change of the source's data reaches
// dataChange, the post of the record reaches updateData.
class TDBJPEGImage::Link : public data::DataLink
{
public:
    explicit Link(TDBJPEGImage &owner)
        : m_owner(owner)
    {}

protected:
    void activeChanged() override { m_owner.dataChange(); }
    void dataSetChanged() override { m_owner.dataChange(); }
    void recordChanged(data::Field *field) override
    {
        if (!field || field == m_owner.field())
            m_owner.dataChange();
    }
    void updateData() override { m_owner.updateData(); }

private:
    TDBJPEGImage &m_owner;
};

TDBJPEGImage::TDBJPEGImage(QWidget *parent)
    : TCustomJPEGImage(parent)
    , m_link(std::make_unique<Link>(*this))
{}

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
    if (source == m_link->dataSource())
        return;
    if (auto *old = m_link->dataSource())
        disconnect(old, &QObject::destroyed, this, nullptr);
    m_link->setDataSource(source);
    // A source freed first must not leave a dangling link.
    if (source)
        connect(source, &QObject::destroyed, this, [this] { m_link->setDataSource(nullptr); });
    dataChange();
}

void TDBJPEGImage::setDataField(const QString &name)
{
    m_dataField = name;
    dataChange();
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
    if (m_dataField.isEmpty() || !m_link->active())
        return nullptr;
    return m_link->dataSet()->FindField(m_dataField);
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
    if (auto *source = m_link->dataSource()) {
        if (!m_link->editing())
            source->Edit();
    }
    if (m_link->editing())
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
