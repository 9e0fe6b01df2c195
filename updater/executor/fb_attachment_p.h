#pragma once

#include "updater/executor/fb_attachment.h"

#include <firebird/Interface.h>

#include <optional>
#include <string>
#include <vector>

namespace updater {

// The engine's message lines of a failed call.
std::string statusText(Firebird::IStatus *status);

struct FbAttachment::Private
{
    Firebird::IMaster *master = Firebird::fb_get_master_interface();
    Firebird::IStatus *status = master->getStatus();
    Firebird::IAttachment *attachment = nullptr;
    int dialect = 1;
    std::string charset; // the connection's, for texts of our own

    ~Private();
    // Rolls back and releases a transaction without letting an error out.
    void rollbackQuietly(Firebird::ITransaction *transaction) noexcept;
    // One statement with text parameters in the given transaction, which is
    // left open; the first column of the first row when wantValue. throws
    // Firebird::FbException
    std::optional<std::string> runIn(Firebird::ITransaction *transaction, const std::string &sql,
                                     const std::vector<std::string> &params, bool wantValue);
};

} // namespace updater
