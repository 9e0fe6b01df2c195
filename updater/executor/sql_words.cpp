/*
 * Reads words off the front of a string view without copying. A successful take shortens the
 * remaining view, while a failed takeKeyword leaves it untouched, so a caller can try one keyword
 * after another. The results point into the caller's text, which must outlive them.
 */
#include "updater/executor/sql_words.h"

namespace updater {
namespace {

char upper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool isWordChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

} // namespace

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::string_view trimmedRight(std::string_view text)
{
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    return trimmedRight(text);
}

bool SqlWords::takeKeyword(std::string_view keyword)
{
    std::string_view text = m_rest;
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    if (text.size() < keyword.size())
        return false;
    for (std::size_t i = 0; i < keyword.size(); ++i) {
        if (upper(text[i]) != keyword[i])
            return false;
    }
    // Rejects a keyword that is only the beginning of a longer word: TERM does not match
    // TERMINATOR, but COMMIT matches in "COMMIT;".
    if (text.size() > keyword.size() && isWordChar(text[keyword.size()]))
        return false;
    m_rest = text.substr(keyword.size());
    return true;
}

// Only blanks end a word, so punctuation stays attached: "ON;" comes back whole.
std::string_view SqlWords::takeWord()
{
    while (!m_rest.empty() && isBlank(m_rest.front()))
        m_rest.remove_prefix(1);
    std::size_t n = 0;
    while (n < m_rest.size() && !isBlank(m_rest[n]))
        ++n;
    const std::string_view word = m_rest.substr(0, n);
    m_rest.remove_prefix(n);
    return word;
}

} // namespace updater
