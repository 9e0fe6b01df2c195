#pragma once

#include "controls/grid_layout_desc.h"

#include <QColor>
#include <QFont>

namespace controls {

// Layouts keep colours as the original's $00BBGGRR values; negative ones
// name system colours, which leave the palette's own.
[[nodiscard]] int colorValue(const QColor &color);
// The colour of a stored value; invalid for a system colour.
[[nodiscard]] QColor colorOf(int value);
[[nodiscard]] FontDesc fontDesc(const QFont &font, const QColor &color);
[[nodiscard]] QFont fontOf(const FontDesc &desc);

} // namespace controls
