#pragma once

#include "views/l_form.h"

class QLabel;

namespace masterdata {

// "Допустимые единицы измерения": a read-only choice among the units of
// measure allowed for one goods item, with their ratios; the opener sets
// the item's key (0 while none does).
class TMSHKRefForm : public views::TLForm
{
    Q_OBJECT

public:
    explicit TMSHKRefForm(QWidget *parent = nullptr);

    int cdMain = 0;

protected:
    void FormShow() override;

private:
    QLabel *m_label = nullptr;
};

} // namespace masterdata
