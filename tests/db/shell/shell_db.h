#pragma once

#include "tests/db/raw_client.h"

#include <functional>
#include <string>
#include <vector>

namespace shelltest {

// The one value of a select that must give exactly one row of one column;
// a marker text otherwise, so that a comparison shows what came back.
std::string scalar(dbtest::RawConnection &db, const std::string &sql, const std::vector<std::string> &params = {});

// The engine's message of a statement that failed, "<accepted>" when it ran.
std::string refusal(const std::function<void()> &statement);

// A ticket for the user named by the login, as the first login stage hands
// one out, asked for by the database's owner on the database file.
std::string ownerTicket(const std::string &databaseFile, const std::string &login);

// Makes db act for the user with such a ticket, as the login's second stage
// does; the result is what SET_USER_F answered.
std::string takeUser(dbtest::RawConnection &db, const std::string &databaseFile, const std::string &login);

// The client's password coding, with the key and alphabets the database
// holds: what a login sends to ConnectingToBase. Coded texts shorter than
// minLength are spread over minLength characters with filler between them.
class PasswordCoder
{
public:
    explicit PasswordCoder(dbtest::RawConnection &db);
    [[nodiscard]] std::string encode(const std::string &win1251Plain, size_t minLength = 0) const;
    [[nodiscard]] const std::vector<std::string> &symbols() const { return m_symbols; }
    [[nodiscard]] const std::vector<std::string> &filler() const { return m_filler; }

private:
    unsigned m_key = 0;
    std::vector<std::string> m_symbols; // UTF-8 text of each symbol
    std::vector<std::string> m_filler;
};

// UTF-8 to Windows-1251 for the Russian letters the tests use.
std::string toWin1251(const std::string &utf8);

} // namespace shelltest
