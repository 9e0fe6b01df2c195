#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace report {

class ReportObject;

// Classes of report objects by the element name a body uses for them. The
// engine's own (text, parammemo, line, rect, roundrect, picture, checkbox)
// are always there; add-ins register theirs once at start-up. Names are
// compared without regard to case.
class ObjectRegistry
{
public:
    using Factory = std::function<std::unique_ptr<ReportObject>()>;
    static void registerClass(const QString &name, Factory factory);
    // Null for an unknown name.
    [[nodiscard]] static std::unique_ptr<ReportObject> create(const QString &name);
    [[nodiscard]] static bool contains(const QString &name);
    [[nodiscard]] static QStringList names();
};

} // namespace report
