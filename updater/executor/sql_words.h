#pragma once

#include <string_view>

namespace updater {

[[nodiscard]] bool isBlank(char c);
[[nodiscard]] std::string_view trimmed(std::string_view text);
[[nodiscard]] std::string_view trimmedRight(std::string_view text);

// Reads the leading words of a statement to recognise the commands the
// script tool handles itself (SET TERM, COMMIT, SET AUTODDL ...). Keywords
// compare without regard to letter case; a keyword matches a whole word only.
class SqlWords
{
public:
    explicit SqlWords(std::string_view text)
        : m_rest(text)
    {}

    // Consumes the next word when it is this keyword (given in upper case).
    [[nodiscard]] bool takeKeyword(std::string_view keyword);
    [[nodiscard]] bool atEnd() const { return trimmed(m_rest).empty(); }
    [[nodiscard]] std::string_view rest() const { return m_rest; }
    // The next word, consumed; empty at the end.
    std::string_view takeWord();

private:
    std::string_view m_rest;
};

} // namespace updater
