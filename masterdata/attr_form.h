#pragma once

#include "views/view_list_form.h"

class QAction;
class QMenu;

namespace views {
class TKivSQLList;
}

namespace masterdata {

// The window of TAttrRef: the parameters with their units, every post and
// delete written at once and the list reread ("Перечитать", F5); the
// bindings of parameters to goods groups open from "Справочник по типам
// номенклатуры" in the list AttrSignL.
class TAttrForm : public views::TViewListForm
{
    Q_OBJECT

public:
    explicit TAttrForm(QWidget *parent = nullptr);
    ~TAttrForm() override;

    void Init(bool SelectMode, bool &Cancel) override;

    void RereadMIClick();
    void SignListMIClick();

    QMenu *ViewMI = nullptr;
    QAction *RereadMI = nullptr;
    QAction *SignListMI = nullptr;
    views::TKivSQLList *AttrSignL = nullptr;

private:
    void writeChange();
};

} // namespace masterdata
