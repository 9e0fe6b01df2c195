/*
 * Cuts a script into statements in one forward pass and reduces their texts to chained hashes. The
 * splitter's methods share a position, a line counter and the current terminator; next() drives
 * them, and each skip method must leave the position just past what it skipped and count the line
 * breaks inside it. A finished piece is first tried as SET TERM, which changes how the following
 * text is cut, so a script can only be read in order from its start. The splitter holds a view, so
 * the script text must outlive it.
 */
#include "updater/executor/script_splitter.h"

#include "updater/executor/sql_words.h"

#include <cstdint>

namespace updater {
namespace {

// Bytes from 0x80 up count as letters, so a q after a national letter does not open an alternative
// quote. The cast is needed because a signed char would never reach 0x80.
bool isIdentifierChar(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '$'
           || u >= 0x80;
}

// A character that is not an opening bracket closes itself: q'{a}' ends at }' and q'!a!' at !'.
char closingOf(char open)
{
    switch (open) {
    case '(':
        return ')';
    case '[':
        return ']';
    case '{':
        return '}';
    case '<':
        return '>';
    default:
        return open;
    }
}

} // namespace

ScriptSplitter::ScriptSplitter(std::string_view script)
    : m_text(script)
{}

bool ScriptSplitter::atComment() const
{
    if (m_pos + 1 >= m_text.size())
        return false;
    const char c = m_text[m_pos], d = m_text[m_pos + 1];
    return (c == '-' && d == '-') || (c == '/' && d == '*');
}

void ScriptSplitter::skipComment()
{
    if (m_text[m_pos] == '-') {
        // a line comment ends before its line break, which is counted by the caller's loop
        while (m_pos < m_text.size() && m_text[m_pos] != '\n')
            ++m_pos;
        return;
    }
    m_pos += 2;
    while (m_pos < m_text.size()) {
        if (m_text[m_pos] == '*' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '/') {
            m_pos += 2;
            return;
        }
        if (m_text[m_pos] == '\n')
            ++m_line;
        ++m_pos;
    }
}

// Starts on the opening quote. An unclosed literal takes the rest of the text, terminators
// included.
void ScriptSplitter::skipQuoted(char quote)
{
    ++m_pos;
    while (m_pos < m_text.size()) {
        const char c = m_text[m_pos++];
        if (c == '\n')
            ++m_line;
        else if (c == quote) {
            if (m_pos < m_text.size() && m_text[m_pos] == quote)
                ++m_pos; // a doubled quote stands for itself
            else
                return;
        }
    }
}

bool ScriptSplitter::atAlternativeQuote() const
{
    // q'<open> ... <close>' where q does not end a longer word
    const char c = m_text[m_pos];
    // In seq'a' the q follows a letter, so the apostrophe opens an ordinary literal instead.
    return (c == 'q' || c == 'Q') && m_pos + 2 < m_text.size() && m_text[m_pos + 1] == '\''
           && (m_pos == 0 || !isIdentifierChar(m_text[m_pos - 1])) && m_text[m_pos + 2] != ' '
           && m_text[m_pos + 2] != '\t' && m_text[m_pos + 2] != '\r' && m_text[m_pos + 2] != '\n';
}

// The closing character counts only with an apostrophe right after it: in q'[a]b]' the first ] is
// content and the second ends the literal.
void ScriptSplitter::skipAlternativeQuoted()
{
    const char close = closingOf(m_text[m_pos + 2]);
    m_pos += 3;
    while (m_pos < m_text.size()) {
        const char c = m_text[m_pos++];
        if (c == '\n')
            ++m_line;
        else if (c == close && m_pos < m_text.size() && m_text[m_pos] == '\'') {
            ++m_pos;
            return;
        }
    }
}

void ScriptSplitter::skipBlankAndComments()
{
    while (m_pos < m_text.size()) {
        const char c = m_text[m_pos];
        if (c == '\n') {
            ++m_line;
            ++m_pos;
        } else if (isBlank(c)) {
            ++m_pos;
        } else if (atComment()) {
            skipComment();
        } else {
            return;
        }
    }
}

// With ";" in force, "SET TERM ^ ;" arrives here as "SET TERM ^" and makes ^ the terminator; "SET
// TERM ; ^" later restores it.
bool ScriptSplitter::takeSetTerm(std::string_view text)
{
    SqlWords words(text);
    if (!words.takeKeyword("SET") || !(words.takeKeyword("TERM") || words.takeKeyword("TERMINATOR")))
        return false;
    const std::string_view rest = trimmed(words.rest());
    // An empty terminator would match everywhere without moving the position, and next() would
    // never finish.
    if (rest.empty() || rest.find_first_of(" \t\r\n") != std::string_view::npos)
        return false; // not a terminator the tool would accept: left to the engine to refuse
    m_terminator.assign(rest);
    return true;
}

bool ScriptSplitter::next(ScriptStatement &statement)
{
    for (;;) {
        skipBlankAndComments();
        if (m_pos >= m_text.size())
            return false;
        // Taken after leading blanks and comments, so the reported line is that of the statement's
        // first own character.
        const std::size_t start = m_pos;
        const int startLine = m_line;
        std::size_t end = std::string_view::npos;
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos];
            if (c == '\n') {
                ++m_line;
                ++m_pos;
            } else if (atComment()) {
                skipComment();
            } else if (c == '\'' || c == '"') {
                skipQuoted(c);
            } else if (atAlternativeQuote()) {
                skipAlternativeQuoted();
            } else if (m_text.compare(m_pos, m_terminator.size(), m_terminator) == 0) {
                // Tested after comments and literals, so a terminator inside them does not cut the
                // statement.
                end = m_pos;
                m_pos += m_terminator.size();
                break;
            } else {
                ++m_pos;
            }
        }
        if (end == std::string_view::npos)
            end = m_text.size();
        const std::string_view text = trimmedRight(m_text.substr(start, end - start));
        // Doubled terminators leave an empty piece, which is dropped: "A;;B" gives A and B.
        if (text.empty() || takeSetTerm(text))
            continue;
        statement.text.assign(text);
        statement.line = startLine;
        return true;
    }
}

std::vector<ScriptStatement> splitScript(std::string_view script)
{
    std::vector<ScriptStatement> statements;
    ScriptSplitter splitter(script);
    ScriptStatement statement;
    while (splitter.next(statement))
        statements.push_back(statement);
    return statements;
}

int lastLine(const ScriptStatement &statement)
{
    int line = statement.line;
    for (const char c : statement.text)
        line += c == '\n' ? 1 : 0;
    return line;
}

// The hash is never reset between statements, so an edit in the third one carries into out[3] and
// later entries and leaves out[0] to out[2] alone. Line numbers are not mixed in: adding comments
// or blank lines between statements changes nothing.
std::vector<std::string> statementFingerprints(const std::vector<ScriptStatement> &statements)
{
    constexpr std::uint64_t Prime = 1099511628211ULL;
    std::uint64_t hash = 14695981039346656037ULL;
    // Filled from the last digit backwards over zeros, so the width is constant: 0x2A gives
    // "000000000000002a".
    const auto hex = [](std::uint64_t value) {
        static const char digits[] = "0123456789abcdef";
        std::string out(16, '0');
        for (int i = 15; i >= 0; --i, value >>= 4)
            out[static_cast<std::size_t>(i)] = digits[value & 0xF];
        return out;
    };
    std::vector<std::string> out;
    out.reserve(statements.size() + 1);
    out.push_back(hex(hash));
    const auto mix = [&hash](unsigned char byte) {
        hash ^= byte;
        hash *= Prime;
    };
    // The length goes in as eight bytes, lowest first, whatever the machine's byte order: 300
    // gives 0x2C, 0x01 and six zeros.
    for (const ScriptStatement &statement : statements) {
        // each text after its length: "ab" + "c" differs from "a" + "bc"
        for (std::size_t size = statement.text.size(), i = 0; i < 8; ++i, size >>= 8)
            mix(static_cast<unsigned char>(size & 0xFF));
        for (const char c : statement.text)
            mix(static_cast<unsigned char>(c));
        out.push_back(hex(hash));
    }
    return out;
}

} // namespace updater
