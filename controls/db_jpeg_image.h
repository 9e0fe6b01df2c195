#pragma once

#include "controls/custom_jpeg_image.h"

#include <QString>

#include <memory>

namespace data {
class DataSource;
class Field;
class FieldDataLink;
} // namespace data

namespace controls {

// The JPEG image control on a blob field (the original's data-aware JPEG
// image, the employee card's photo): shows the field of the current record
// and writes a picture the user loads back into it.
class TDBJPEGImage : public TCustomJPEGImage
{
    Q_OBJECT

public:
    explicit TDBJPEGImage(QWidget *parent = nullptr);
    ~TDBJPEGImage() override;

    [[nodiscard]] QString DataField() const;
    void setDataField(const QString &name);
    [[nodiscard]] data::DataSource *DataSource() const;
    void setDataSource(data::DataSource *source);
    // Without it the field is shown only once LoadPicture is called.
    [[nodiscard]] bool AutoDisplay() const { return m_autoDisplay; }
    void setAutoDisplay(bool value);
    // Reads the field into the picture (blob fields only).
    void LoadPicture();
    [[nodiscard]] bool pictureLoaded() const { return m_pictureLoaded; }
    [[nodiscard]] data::Field *field() const;

protected:
    void pictureChanged() override;

private:
    void dataChange();
    void updateData();

    std::unique_ptr<data::FieldDataLink> m_link;
    bool m_autoDisplay = false;
    bool m_pictureLoaded = false;
    bool m_loading = false;
};

} // namespace controls
