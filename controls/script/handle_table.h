#pragma once
#include <cstdint>

namespace script {

class TIdentVar;

// The language's POINTER values are not addresses: they are numbers of this
// table, each naming one live identifier (a variable, a function or a
// scope). A freed identifier leaves the table, so an old number resolves to
// nothing instead of to freed memory. Numbers are never reused within a run
// of the program. User-interface thread only, like the global scope.
namespace handles {

std::uint32_t add(TIdentVar *ident);
void remove(std::uint32_t handle);
// The identifier of a handle, or nullptr for NIL and for a dead or unknown one.
[[nodiscard]] TIdentVar *resolve(std::uint32_t handle);

} // namespace handles
} // namespace script
