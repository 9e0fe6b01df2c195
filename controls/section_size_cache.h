#pragma once

#include <QHeaderView>
#include <QSize>

#include <functional>

namespace controls {

// The size a header section measures from its contents: its text laid out
// in the header's font by its style. Qt measures every section again on
// each layout of a view, and every list window shows the same titles in the
// same font, so the sizes are kept for the program's life by style, font
// and text; a style's sizes go with it.
// `measure` is the base class's measurement, called for a size not known.
[[nodiscard]] QSize knownSectionSize(const QHeaderView &header, int logical, const std::function<QSize()> &measure);

} // namespace controls
