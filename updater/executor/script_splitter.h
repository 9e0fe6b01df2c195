#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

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

// Every statement of a script, in order.
[[nodiscard]] std::vector<ScriptStatement> splitScript(std::string_view script);

// The line a statement ends on.
[[nodiscard]] int lastLine(const ScriptStatement &statement);

// fingerprints[k] stands for the texts of the first k statements (k from 0 to
// their count): a retry of an update script compares it with what an earlier
// run recorded as committed, so that a part edited since is never taken as
// done. Sixteen hex digits of a chained 64-bit FNV-1a: it tells edits, it does
// not stand against a forged script.
[[nodiscard]] std::vector<std::string> statementFingerprints(const std::vector<ScriptStatement> &statements);

} // namespace updater
