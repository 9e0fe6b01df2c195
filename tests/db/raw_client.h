#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dbtest {

// A bare connection over the client library's OO API, for the tests of the
// runtime itself (they must not depend on the data layer they lie under).
// Every value crosses as text: parameters are bound as VARCHAR and results
// converted to VARCHAR by the engine, in the connection's character set.
class RawConnection
{
public:
    using Row = std::vector<std::optional<std::string>>;

    // throws std::runtime_error with the engine's message
    RawConnection(const std::string &database, const std::string &user, const std::string &password,
                  const std::string &charset = "UTF8");
    ~RawConnection();
    RawConnection(const RawConnection &) = delete;
    RawConnection &operator=(const RawConnection &) = delete;

    // One statement in its own transaction, committed at once.
    void execute(const std::string &sql, const std::vector<std::string> &params = {});
    std::vector<Row> select(const std::string &sql, const std::vector<std::string> &params = {});

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace dbtest
