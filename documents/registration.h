#pragma once

namespace documents {

// Registers the document cards with the view layer's document factory and
// entry points. Called once at start-up, before any window opens.
void RegisterDocuments();

} // namespace documents
