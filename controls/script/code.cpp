/*
 * Defines the special members of TCode where TInstrCode, owned through unique_ptr, is complete,
 * and walks nested code lists depth first: an item, then its Code1, then its Code2.
 */
#include "controls/script/code.h"

namespace script {

TCode::TCode() = default;
TCode::TCode(std::uint16_t k, Tag t)
    : kind(k)
    , tag(t)
{}
TCode::TCode(TCode &&) noexcept = default;
TCode &TCode::operator=(TCode &&) noexcept = default;
TCode::~TCode() = default;

void forEachCode(const CodeList &list, const std::function<void(const TCode &)> &visit)
{
    for (const TCode &item : list) {
        visit(item);
        if (item.instr) {
            forEachCode(item.instr->Code1, visit);
            forEachCode(item.instr->Code2, visit);
        }
    }
}

} // namespace script
