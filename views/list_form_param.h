#pragma once

#include <QString>

namespace views {

// The parameters of an older list window: the card form it opens (none:
// the list edits in place), the card's key condition, the list's key field
// (a part up to "__" is a table prefix) and the key handed to a new card.
struct TListFormParam
{
    QString NameCardForm;
    QString KeyFix;
    QString KeyNameField;
    QString KeyNew = QStringLiteral("-1");
    bool OpenQueryOnShow = false;
};

} // namespace views
