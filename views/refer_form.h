#pragma once

#include "views/view_form.h"

namespace views {

// The window of a reference: opened for a choice, its view becomes one of
// the reference collector's kept windows (when it has a kind and none of
// its name is kept yet).
class TReferForm : public TViewForm
{
    Q_OBJECT

public:
    explicit TReferForm(QWidget *parent = nullptr);

    void Init(bool SelectMode, bool &Cancel) override;
};

} // namespace views
