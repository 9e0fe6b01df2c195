#pragma once

namespace documents {

// Registers the document cards with the view layer's document factory and
// entry points. Called once at start-up, before any window opens.
void RegisterDocuments();

// Takes back every document type and entry point RegisterDocuments gave, so
// that it can run again in the same process.
void UnregisterDocuments();

} // namespace documents
