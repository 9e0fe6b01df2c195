/*
 * Draws lines and rectangles as report objects by adding a corner radius to what ReportObject
 * already offers. The shape chosen at construction gives the class name and, in prepare, the
 * prepared kind. Names other than Radius go to the base class.
 */
#include "platform/report/shape_object.h"

#include "platform/report/prepared_report.h"
#include "platform/report/value.h"

namespace report {

namespace {

QString classNameOf(ShapeObject::Shape shape)
{
    switch (shape) {
    case ShapeObject::Shape::Line:
        return QStringLiteral("line");
    case ShapeObject::Shape::Rect:
        return QStringLiteral("rect");
    default:
        return QStringLiteral("roundrect");
    }
}

} // namespace

ShapeObject::ShapeObject(Shape shape)
    : ReportObject(classNameOf(shape))
    , m_shape(shape)
{
    // A shape draws its outline unless told otherwise.
    m_frame = FrameAll;
}

QVariant ShapeObject::property(const QString &name) const
{
    if (isProperty(name, "Radius"))
        return m_radius;
    return ReportObject::property(name);
}

bool ShapeObject::setProperty(const QString &name, const QVariant &value)
{
    if (isProperty(name, "Radius")) {
        // The text is read as millimetres and then clamped to 0..1000, so "-3" gives 0, while a
        // text that is not a number throws and leaves the radius as it was.
        m_radius = qBound(0.0, parseMillimetres(toText(value), name), 1000.0);
        return true;
    }
    return ReportObject::setProperty(name, value);
}

QStringList ShapeObject::propertyNames() const
{
    return ReportObject::propertyNames() << QStringLiteral("Radius");
}

void ShapeObject::prepare(const Evaluator &evaluator, PreparedReport &prepared, PreparedObject &out) const
{
    // The base class runs first so that the kind set below is the one that stays.
    ReportObject::prepare(evaluator, prepared, out);
    switch (m_shape) {
    case Shape::Line:
        out.kind = PreparedKind::Line;
        break;
    case Shape::Rect:
        out.kind = PreparedKind::Rect;
        break;
    case Shape::RoundRect:
        out.kind = PreparedKind::RoundRect;
        out.radius = m_radius;
        break;
    }
}

} // namespace report
