#pragma once

#include <QPixmap>
#include <QString>
#include <QStringList>

#include "platform/rtl/errors.h"

// The pictures stored in the program by name (the original program file's
// bitmap resources): tool-bar glyphs, the date panel's arrows, the hot
// buttons' kinds. Names are compared without regard to case.
namespace controls {

// A name the program holds no picture of.
class GlyphNotFound : public rtl::Error
{
public:
    explicit GlyphNotFound(const QString &name);
};

[[nodiscard]] bool hasGlyph(const QString &name);
// throws GlyphNotFound
[[nodiscard]] QPixmap glyphByName(const QString &name);
// Every stored name, in lower case.
[[nodiscard]] QStringList glyphNames();

} // namespace controls
