/*
 * Builds a module's component and looks up values in its Name=Value lines.
 */
#include "platform/report/component.h"

namespace report {

Component::Component(ComponentKind kind, Module *module)
    : m_kind(kind)
    , m_module(module)
{}

Component::~Component() = default;

// The first matching line wins and splits at its first "=": "a=b=c" gives "b=c".
QString Component::lineValue(const QString &name) const
{
    for (const QString &line : m_lines) {
        const int eq = int(line.indexOf(QLatin1Char('=')));
        if (eq >= 0 && line.left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return {};
}

} // namespace report
