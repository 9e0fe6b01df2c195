/*
 * Helpers with which database tests log in and compare what statements answer. scalar and refusal
 * turn a result or an error into plain text, so a test can compare either with one string.
 * takeUser gets a ticket over a separate owner connection and spends it on the tested one.
 * PasswordCoder reads its key and alphabets once, when built, and then codes Windows-1251 bytes
 * such as toWin1251 makes.
 */
#include "tests/db/shell/shell_db.h"

#include <QString>
#include <QStringEncoder>

#include <stdexcept>

namespace shelltest {
namespace {

// Goes by QChar, one UTF-16 unit at a time, so a Cyrillic letter stays one entry although it takes
// two bytes in UTF-8.
std::vector<std::string> codePoints(const std::string &utf8)
{
    std::vector<std::string> result;
    const QString text = QString::fromStdString(utf8);
    for (const QChar c : text)
        result.push_back(QString(c).toStdString());
    return result;
}

} // namespace

std::string scalar(dbtest::RawConnection &db, const std::string &sql, const std::vector<std::string> &params)
{
    const auto rows = db.select(sql, params);
    // One row of two columns also ends here and reads "<1 rows>".
    if (rows.size() != 1 || rows[0].size() != 1)
        return "<" + std::to_string(rows.size()) + " rows>";
    return rows[0][0].value_or("<null>");
}

std::string refusal(const std::function<void()> &statement)
{
    try {
        // Only std::runtime_error becomes text; other exceptions pass through to the caller.
        statement();
    } catch (const std::runtime_error &e) {
        return e.what();
    }
    return "<accepted>";
}

std::string ownerTicket(const std::string &databaseFile, const std::string &login)
{
    dbtest::RawConnection owner(databaseFile, "SYSDBA", "");
    return scalar(owner, "select ticket from session_ticket(?)", {login});
}

std::string takeUser(dbtest::RawConnection &db, const std::string &databaseFile, const std::string &login)
{
    return scalar(db, "select set_user_f(?, ?) from jobs_empty", {login, ownerTicket(databaseFile, login)});
}

std::string toWin1251(const std::string &utf8)
{
    QStringEncoder encoder("windows-1251");
    const QByteArray bytes = encoder.encode(QString::fromStdString(utf8));
    return bytes.toStdString();
}

PasswordCoder::PasswordCoder(dbtest::RawConnection &db)
{
    const auto rows = db.select("select code_key, code_symbols, code_filler from login_config");
    // The columns must not be null either: value() throws on an empty optional.
    if (rows.size() != 1)
        throw std::runtime_error("login_config must hold one row");
    m_key = static_cast<unsigned>(std::stoul(rows[0][0].value()));
    m_symbols = codePoints(rows[0][1].value());
    m_filler = codePoints(rows[0][2].value());
}

std::string PasswordCoder::encode(const std::string &plain, size_t minLength) const
{
    std::string bytes = plain;
    // Coding works on byte pairs, so an odd length gets a trailing space: "abc" is coded as "abc
    // ".
    if (bytes.size() % 2)
        bytes.push_back(' ');
    std::string reordered;
    // Second bytes of the pairs go first, then the first bytes: "abcd" becomes "bdac".
    for (size_t i = 1; i < bytes.size(); i += 2)
        reordered.push_back(bytes[i]);
    for (size_t i = 0; i < bytes.size(); i += 2)
        reordered.push_back(bytes[i]);
    std::vector<std::string> coded;
    for (size_t i = 0; i + 1 < reordered.size(); i += 2) {
        const auto c0 = static_cast<unsigned char>(reordered[i]);
        const auto c1 = static_cast<unsigned char>(reordered[i + 1]);
        const unsigned word = (c1 | (c0 << 8)) ^ m_key; // swapped, then XORed little-endian
        // The low byte goes out first, so "bd" leaves as d, then b, each XORed with its half of
        // the key. The key must fit in 16 bits, or word >> 8 would index past the 16 symbols a
        // half-byte can choose.
        for (const unsigned byte : {word & 0xFFu, word >> 8}) {
            coded.push_back(m_symbols.at(byte >> 4));
            coded.push_back(m_symbols.at(byte & 0xFu));
        }
    }
    if (coded.size() >= minLength) {
        std::string text;
        for (const auto &s : coded)
            text += s;
        return text;
    }
    // Spread: the i-th symbol (from 1) at position round(i * step), filler elsewhere.
    std::vector<std::string> spread(minLength);
    // Four symbols over ten places give step 2.5 and positions 3, 5, 8 and 10. The step is above 1
    // here, so no two symbols share a place and the last one ends the text.
    const double step = double(minLength) / double(coded.size());
    for (size_t i = 1; i <= coded.size(); ++i)
        spread.at(static_cast<size_t>(i * step + 0.5) - 1) = coded[i - 1];
    std::string text;
    size_t f = 0;
    for (auto &s : spread)
        text += s.empty() ? m_filler.at(f++ % m_filler.size()) : s;
    return text;
}

} // namespace shelltest
