#pragma once

#include "views/view_list.h"

#include <QPointer>
#include <QString>

namespace views {

class TKivSQLList;

// The view of the generic list window: shows one TKivSQLList. It holds the
// list weakly: a list gone before its modeless window leaves the window on
// the description it copied at opening, without the list's handlers.
class TKivSQLView : public TViewList
{
public:
    // params is "ID=<the list's UniqueID>".
    TKivSQLView(Token token, const QString &params, TKivSQLList *List);

    [[nodiscard]] TKivSQLList *List() const { return m_list.data(); }

    [[nodiscard]] QString ViewName() const override { return m_mementoID; }
    [[nodiscard]] int HelpContext() const override { return m_helpID; }
    // Every field of the current row into Values, under its name.
    void StoreSelection() override;
    [[nodiscard]] QString InstanceReferenceName() const override { return m_referenceName; }

protected:
    [[nodiscard]] std::unique_ptr<TViewForm> FormClass() override;

private:
    QPointer<TKivSQLList> m_list;
    QString m_referenceName;
    QString m_mementoID;
    int m_helpID = 0;
};

} // namespace views
