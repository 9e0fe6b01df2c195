#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace updater {

// What a database attachment is opened with.
struct ConnectParams
{
    std::string database;
    std::string user;
    std::string password; // empty: none sent (the embedded engine needs none)
    std::string charset = "WIN1251";
    int dialect = 0; // 0: the database's own dialect
};

// The script executor's connection text: "db_name=\"...\";user_name=...;
// password=...;lc_ctype=...;sql_dialect=N". A value holding ";", a double
// quote or outer blanks is written in double quotes with inner quotes
// doubled. The text carries a password: it is handed to the executor and
// never logged or stored.
[[nodiscard]] std::string buildConnectionText(const ConnectParams &params);

// Reads a connection text back; unknown keys are refused so that a typo does
// not silently connect with a default. On failure, error (when given) says why.
[[nodiscard]] std::optional<ConnectParams> parseConnectionText(std::string_view text, std::string *error = nullptr);

} // namespace updater
