/*
 * Keeps one shared table that maps a body's element name to a factory, and answers registration,
 * creation and lookup from it, with the built-in classes entered before any caller can see it.
 */
#include "platform/report/object_registry.h"

#include "platform/report/check_box_object.h"
#include "platform/report/class_registry_p.h"
#include "platform/report/param_memo.h"
#include "platform/report/picture_object.h"
#include "platform/report/shape_object.h"
#include "platform/report/text_object.h"

namespace report {

namespace {

ClassRegistry<ReportObject> &registry()
{
    // Being a function-local static, the table is built on the first call, so an add-in that
    // registers during static initialisation still finds it ready with the built-ins inside.
    static ClassRegistry<ReportObject> r = [] {
        ClassRegistry<ReportObject> built;
        built.add(QStringLiteral("text"), [] { return std::make_unique<TextObject>(); });
        built.add(QStringLiteral("parammemo"), [] { return std::make_unique<ParamMemo>(); });
        // The three outlines share one class and differ only in the constructor argument: "rect"
        // yields a ShapeObject with Shape::Rect.
        built.add(QStringLiteral("line"), [] { return std::make_unique<ShapeObject>(ShapeObject::Shape::Line); });
        built.add(QStringLiteral("rect"), [] { return std::make_unique<ShapeObject>(ShapeObject::Shape::Rect); });
        built.add(QStringLiteral("roundrect"),
                  [] { return std::make_unique<ShapeObject>(ShapeObject::Shape::RoundRect); });
        built.add(QStringLiteral("picture"), [] { return std::make_unique<PictureObject>(); });
        built.add(QStringLiteral("checkbox"), [] { return std::make_unique<CheckBoxObject>(); });
        return built;
    }();
    return r;
}

} // namespace

void ObjectRegistry::registerClass(const QString &name, Factory factory)
{
    registry().add(name, std::move(factory));
}

std::unique_ptr<ReportObject> ObjectRegistry::create(const QString &name)
{
    return registry().create(name);
}

bool ObjectRegistry::contains(const QString &name)
{
    return registry().contains(name);
}

QStringList ObjectRegistry::names()
{
    return registry().names();
}

} // namespace report
