/*
 * Keeps the default chooser as one plain pointer that is handed out and replaced but never deleted
 * here.
 */
#include "controls/reference_chooser.h"

namespace controls {

namespace {
ReferenceChooser *g_defaultChooser = nullptr;
}

ReferenceChooser *ReferenceChooser::defaultChooser()
{
    return g_defaultChooser;
}

void ReferenceChooser::setDefaultChooser(ReferenceChooser *chooser)
{
    g_defaultChooser = chooser;
}

} // namespace controls
