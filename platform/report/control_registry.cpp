/*
 * Forwards the static ControlRegistry calls to one shared table of factories, which starts with
 * the standard controls.
 */
#include "platform/report/control_registry.h"

#include "platform/report/class_registry_p.h"
#include "platform/report/standard_control.h"

namespace report {

namespace {

ClassRegistry<DialogControl> &registry()
{
    // Built on first use, so a registration made during static initialisation already finds the
    // standard kinds. They come first in names, and a later class of the same name replaces the
    // factory but keeps its place.
    static ClassRegistry<DialogControl> r = [] {
        ClassRegistry<DialogControl> built;
        using K = StandardControl::Kind;
        for (K kind : {K::Label, K::Edit, K::Button, K::CheckBox, K::ComboBox, K::ListBox, K::Radio, K::Memo, K::Date})
            built.add(StandardControl::kindName(kind), [kind] { return std::make_unique<StandardControl>(kind); });
        return built;
    }();
    return r;
}

} // namespace

void ControlRegistry::registerClass(const QString &name, Factory factory)
{
    registry().add(name, std::move(factory));
}

std::unique_ptr<DialogControl> ControlRegistry::create(const QString &name)
{
    return registry().create(name);
}

bool ControlRegistry::contains(const QString &name)
{
    return registry().contains(name);
}

QStringList ControlRegistry::names()
{
    return registry().names();
}

} // namespace report
