#pragma once

namespace script {

class TIdentGlobal;

// Registers the 55 built-in functions in a global scope (declared on first use).
void registerBuiltins(TIdentGlobal &scope);

} // namespace script
