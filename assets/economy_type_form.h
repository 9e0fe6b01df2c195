#pragma once

#include "views/l_form.h"

namespace assets {

// "Справочник типов операций": the types of business-operation templates
// (EconomyTypeRef) as an older list form, edited in its grid, Enter choosing
// in a modal choice; registered as "EconomyTypeForm".
class TEconomyTypeForm : public views::TLForm
{
    Q_OBJECT

public:
    explicit TEconomyTypeForm(QWidget *parent = nullptr);

protected:
    void FormShow() override;
};

void RegisterEconomyTypeForm();

} // namespace assets
