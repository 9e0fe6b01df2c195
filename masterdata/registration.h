#pragma once

namespace masterdata {

// Registers the master-data windows, references and entry points with the
// view layer's registries. Called once at start-up, before any window opens.
void RegisterMasterData();

} // namespace masterdata
