#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace updater {

// One statement of a script: its text without the terminator (leading
// comments and blank space dropped, trailing blank space trimmed) and the
// script line it starts on, counted from 1.
struct ScriptStatement
{
    std::string text;
    int line = 0;
};

// Cuts a script text into statements the way the database's interactive SQL
// tool reads its input files: statements end at the current terminator (";"
// until a "SET TERM" changes it), outside string literals ('...', "...",
// q'{...}') and comments (/* */, --). "SET TERM" statements are consumed here
// and never returned. A statement left without a terminator at the end of
// the text is returned as it stands.
class ScriptSplitter
{
public:
    explicit ScriptSplitter(std::string_view script);

    // The next statement; false when the text is exhausted.
    [[nodiscard]] bool next(ScriptStatement &statement);
    [[nodiscard]] const std::string &terminator() const { return m_terminator; }

private:
    void skipBlankAndComments();
    void skipComment();
    void skipQuoted(char quote);
    void skipAlternativeQuoted();
    [[nodiscard]] bool atComment() const;
    [[nodiscard]] bool atAlternativeQuote() const;
    [[nodiscard]] bool takeSetTerm(std::string_view text);

    std::string_view m_text;
    std::size_t m_pos = 0;
    int m_line = 1;
    std::string m_terminator = ";";
};

} // namespace updater
