#pragma once

#include "platform/report/report_object.h"

namespace report {

// A line (from the top left to the bottom right corner of its box; a zero
// width or height gives a vertical or horizontal line), a rectangle or a
// rounded rectangle.
class ShapeObject final : public ReportObject
{
public:
    enum class Shape { Line, Rect, RoundRect };
    explicit ShapeObject(Shape shape);

    [[nodiscard]] Shape shape() const { return m_shape; }
    [[nodiscard]] QVariant property(const QString &name) const override;
    bool setProperty(const QString &name, const QVariant &value) override;
    [[nodiscard]] QStringList propertyNames() const override;
    void prepare(const Evaluator &evaluator, PreparedReport &prepared, PreparedObject &out) const override;

private:
    Shape m_shape;
    double m_radius = 2.0;
};

} // namespace report
