#pragma once

#include "accounting/money_card_form.h"

class QPushButton;

namespace accounting {

// The payment statement line's view: its number, date, person, sum and
// template, every edit read only; "Редактировать" opens its statement.
class TWarVedStrForm : public TMoneyCardForm
{
    Q_OBJECT

public:
    explicit TWarVedStrForm(QWidget *parent = nullptr);

    // throws rtl::Error "Не задан код документа!" for a view without a key
    void Init(bool SelectMode, bool &Cancel) override;
    // The statement's card, and this view closes.
    void EditMIClick();

    QAction *EditMI = nullptr;
    QPushButton *EditBtn = nullptr;

protected:
    [[nodiscard]] bool ProtectsAlienDocuments() const override { return false; }
};

} // namespace accounting
