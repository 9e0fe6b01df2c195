#pragma once

#include "platform/report/report_object.h"

#include <QImage>

namespace report {

// A picture: PNG or JPEG data held in the body as base64 text, drawn into its box.
class PictureObject final : public ReportObject
{
public:
    PictureObject();

    [[nodiscard]] const QImage &image() const { return m_image; }
    void setImage(const QImage &image) { m_image = image; }
    void setContent(const QString &content) override;
    [[nodiscard]] QString content() const override;
    void prepare(const Evaluator &evaluator, PreparedReport &prepared, PreparedObject &out) const override;

private:
    QImage m_image;
};

} // namespace report
