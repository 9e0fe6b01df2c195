#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace report {

class DialogControl;

// Classes of dialog controls by the name a body uses for them ("edit",
// "button", ...; add-ins register theirs once at start-up). Names are
// compared without regard to case.
class ControlRegistry
{
public:
    using Factory = std::function<std::unique_ptr<DialogControl>()>;
    static void registerClass(const QString &name, Factory factory);
    // Null for an unknown name.
    [[nodiscard]] static std::unique_ptr<DialogControl> create(const QString &name);
    [[nodiscard]] static bool contains(const QString &name);
    [[nodiscard]] static QStringList names();
};

} // namespace report
