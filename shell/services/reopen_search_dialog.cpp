/*
 * Holds the one process-wide factory for the search dialog in a function-local static; asking for
 * a dialog before one is set gives null.
 */
#include "shell/services/reopen_search_dialog.h"

namespace shell {

namespace {

ReopenSearchDialogFactory &dialogFactory()
{
    static ReopenSearchDialogFactory factory;
    return factory;
}

} // namespace

void setReopenSearchDialogFactory(ReopenSearchDialogFactory factory)
{
    dialogFactory() = std::move(factory);
}

std::unique_ptr<ReopenSearchDialog> makeReopenSearchDialog()
{
    return dialogFactory() ? dialogFactory()() : nullptr;
}

} // namespace shell
