#pragma once

#include "updater/executor/connection_text.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace updater {

// An error of the database engine, with its formatted message lines.
class FbError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One attachment to a database through the client library's OO API, with the
// few statements the updater runs itself. Values cross as text in the
// connection's character set: parameters are bound as VARCHAR and the engine
// converts them. Statements run in the database's own SQL dialect unless the
// parameters name one.
class FbAttachment
{
public:
    explicit FbAttachment(const ConnectParams &params); // throws FbError
    ~FbAttachment();                                    // detaches; never throws
    FbAttachment(const FbAttachment &) = delete;
    FbAttachment &operator=(const FbAttachment &) = delete;

    [[nodiscard]] int dialect() const;
    // The first column of the first row; nullopt when there is no row or it is NULL.
    // Runs in a transaction of its own. throws FbError
    [[nodiscard]] std::optional<std::string> selectValue(const std::string &sql,
                                                         const std::vector<std::string> &params = {});
    // One statement in a transaction of its own, committed. throws FbError
    void execute(const std::string &sql, const std::vector<std::string> &params = {});

    struct Private;
    // The engine objects, for the script executor of this library.
    [[nodiscard]] Private &engine() { return *d; }

private:
    std::unique_ptr<Private> d;
};

} // namespace updater
