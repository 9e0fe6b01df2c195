#pragma once

#include "shell/containers/variant_map.h"

#include <QString>

#include <functional>
#include <optional>

namespace views {

// The period and firm reports of a window run in when the window keeps its
// own (the stock card), instead of the session's working context.
struct TReportContext
{
    QString StartDate; // dd.mm.yyyy
    QString StopDate;
    int cdClientSelf = 0;
};

// The record reports started from a window read: the window's current
// document, movement, document-list and goods keys, its SQL list and name,
// further variables, and the window's own close, save and reopen operations
// (bound by the form when it is made). Not the working firm or period: that
// is the context of TStoreVars.
class TGlbRec
{
public:
    TGlbRec() = default;
    TGlbRec(const TGlbRec &) = delete;
    TGlbRec &operator=(const TGlbRec &) = delete;

    // Sets cdDocum and cdDocumList together, when Value differs.
    void SetcdDocum(int Value);

    int cdDocum = 0;
    int cdMove = 0;
    int cdDocumList = 0;
    int cdMain = 0;
    QString SQLList;
    QString SQLListName;
    shell::TVariantMap Vars;
    // Unset: the reports read the session's period and firm.
    std::optional<TReportContext> ReportContext;

    // Unbound (empty) until a form binds them.
    std::function<bool()> TryToExit;
    std::function<bool()> SaveCard;
    std::function<void()> ReopenDocument;
};

} // namespace views
