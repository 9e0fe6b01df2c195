#pragma once

namespace accounting {

// Registers the accounting windows, references and entry points with the
// view layer's registries. Called once at start-up, before any window opens.
void RegisterAccounting();

} // namespace accounting
