/*
 * Turns ConnectParams into one line of key=value pairs and reads such a line back.
 * buildConnectionText writes the values through quotedValue; parseConnectionText walks the text
 * once with a single position, taking a key up to "=", then a quoted or bare value, then the ";".
 * Both sides must agree on quoting, so a change to quotedValue needs the matching change in the
 * parser. Nothing is kept between calls.
 */
#include "updater/executor/connection_text.h"

#include "updater/executor/sql_words.h"

#include <charconv>

namespace updater {
namespace {

// Bare text is enough unless the parser would change it: it ends a bare value at ";" and trims its
// outer blanks. With always set even an empty value becomes a pair of quotes. For example a"b;c
// becomes "a""b;c".
std::string quotedValue(std::string_view value, bool always)
{
    const bool plain = !always && value.find_first_of(";\"") == std::string_view::npos && trimmed(value) == value;
    if (plain)
        return std::string(value);
    std::string out = "\"";
    for (const char c : value) {
        out += c;
        if (c == '"')
            out += '"';
    }
    out += '"';
    return out;
}

std::string lower(std::string_view text)
{
    std::string out(text);
    for (char &c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

} // namespace

std::string buildConnectionText(const ConnectParams &params)
{
    std::string text = "db_name=" + quotedValue(params.database, true);
    text += ";user_name=" + quotedValue(params.user, false);
    text += ";password=" + quotedValue(params.password, false);
    text += ";lc_ctype=" + quotedValue(params.charset, false);
    if (params.dialect > 0)
        text += ";sql_dialect=" + std::to_string(params.dialect);
    return text;
}

std::optional<ConnectParams> parseConnectionText(std::string_view text, std::string *error)
{
    const auto fail = [error](std::string why) -> std::optional<ConnectParams> {
        if (error)
            *error = std::move(why);
        return std::nullopt;
    };
    ConnectParams params;
    // Drops the struct's WIN1251 default, so a text without lc_ctype yields an empty charset
    // rather than one it never named.
    params.charset.clear();
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t eq = text.find('=', pos);
        if (eq == std::string_view::npos)
            return fail("a key without a value");
        const std::string key = lower(trimmed(text.substr(pos, eq - pos)));
        pos = eq + 1;
        while (pos < text.size() && isBlank(text[pos]))
            ++pos;
        std::string value;
        if (pos < text.size() && text[pos] == '"') {
            ++pos;
            bool closed = false;
            while (pos < text.size()) {
                const char c = text[pos++];
                if (c == '"') {
                    // Two quotes in a row stand for one and the value goes on; a lone quote closes
                    // it. Reading "a""b" gives a"b.
                    if (pos < text.size() && text[pos] == '"') {
                        value += '"';
                        ++pos;
                        continue;
                    }
                    closed = true;
                    break;
                }
                value += c;
            }
            if (!closed)
                return fail("an unclosed quote in the value of " + key);
            while (pos < text.size() && isBlank(text[pos]))
                ++pos;
            if (pos < text.size() && text[pos] != ';')
                return fail("text after the quoted value of " + key);
        } else {
            // Without a further ";" find gives npos, and min makes the value run to the end of the
            // text.
            const std::size_t semi = std::min(text.find(';', pos), text.size());
            value.assign(trimmed(text.substr(pos, semi - pos)));
            pos = semi;
        }
        if (pos < text.size())
            ++pos; // the ';'

        if (key == "db_name")
            params.database = value;
        else if (key == "user_name")
            params.user = value;
        else if (key == "password")
            params.password = value;
        else if (key == "lc_ctype")
            params.charset = value;
        else if (key == "sql_dialect") {
            int dialect = 0;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), dialect);
            // The end check refuses a number with a tail: "3x" parses as 3 but stops one character
            // early.
            if (ec != std::errc() || end != value.data() + value.size() || (dialect != 1 && dialect != 3))
                return fail("sql_dialect must be 1 or 3");
            params.dialect = dialect;
        } else if (!key.empty()) {
            return fail("unknown key " + key);
        }
    }
    if (params.database.empty())
        return fail("no db_name");
    return params;
}

} // namespace updater
