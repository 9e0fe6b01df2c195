/*
 * Upper-cases Windows-1251 text one byte at a time through the header's single-byte upCase1251, in
 * place or on a copy.
 */
#include "core/upcase_1251.h"

namespace core {

void upCase1251InPlace(char *text, std::size_t size) noexcept
{
    for (std::size_t i = 0; i < size; ++i)
        text[i] = static_cast<char>(upCase1251(static_cast<unsigned char>(text[i])));
}

std::string upCase1251(std::string_view text)
{
    std::string result(text);
    upCase1251InPlace(result.data(), result.size());
    return result;
}

} // namespace core
