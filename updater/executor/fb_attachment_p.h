#pragma once

#include "updater/executor/fb_attachment.h"

#include <firebird/Interface.h>

#include <string>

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
};

} // namespace updater
