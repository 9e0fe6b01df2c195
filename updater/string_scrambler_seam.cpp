/*
 * Passes both calls on to core unchanged, so updater code can scramble text without including
 * core's header.
 */
#include "updater/string_scrambler_seam.h"

#include "core/string_scrambler.h"

namespace updater {

std::string EncodeString(std::string_view text, int minLength)
{
    return core::EncodeString(text, minLength);
}

std::string DecodeString(std::string_view coded)
{
    return core::DecodeString(coded);
}

} // namespace updater
