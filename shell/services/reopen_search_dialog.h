#pragma once

#include <functional>
#include <memory>

class QString;

namespace shell {

class TReopenQuery;

// The search dialog a reopen query shows: it writes its conditions into the
// query's sqlWhere and sqlTables and answers whether the user pressed OK.
class ReopenSearchDialog
{
public:
    virtual ~ReopenSearchDialog() = default;
    virtual void setIdentCode(const QString &code) = 0;
    virtual bool execute(TReopenQuery &query) = 0;
};

// Makes the search dialog on a query's first search; set by the program
// once the dialog exists.
using ReopenSearchDialogFactory = std::function<std::unique_ptr<ReopenSearchDialog>()>;
void setReopenSearchDialogFactory(ReopenSearchDialogFactory factory);
// The dialog the factory makes; none while no factory is set.
[[nodiscard]] std::unique_ptr<ReopenSearchDialog> makeReopenSearchDialog();

} // namespace shell
