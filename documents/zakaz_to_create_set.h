#pragma once

#include "documents/zakaz_gtt_form.h"
#include "views/view.h"

namespace documents {

// "Карточка: Количество в изготовление": how much of each step of one maker
// and stores to put into a manufacturing document, kept in the connection's
// ZakazToCreate_GTT for CREATE_ZAKAZTOCREATE_STEP. Its parameters: ID (the
// work order, cdSignDocum 150, or a product, 151), cdClientSelf, cdGoodsIn
// and cdGoodsOut of the step. Shown modally by the work order's card.
class TZakazToCreateSet : public views::TView
{
public:
    using TView::TView;

    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

// Each step's row starts with what it still needs (required less made,
// unprocessed and in work) and is keyed by its item, step and version, so
// that an edited row changes alone.
class TZakazToCreateSetF : public TZakazGttForm
{
    Q_OBJECT

public:
    explicit TZakazToCreateSetF(QWidget *parent = nullptr);

    void Init(bool SelectMode, bool &Cancel) override;
    void SetBtnClick() override;
};

} // namespace documents
