#pragma once

#include "documents/zakaz_gtt_form.h"
#include "views/view.h"

namespace documents {

// "Карточка: Передача в изготовление с предыдущей ступени": what of the
// previous steps' output to pass on to a step's maker, kept in the
// connection's ZakazToCreate_Move_GTT for ZAKAZTOCREATE_MOVE. Its
// parameters: ID (the work order), cdMove, cdClientSelf, flAll and OnDate
// of the card's rests. Shown modally by the work order's card.
class TZakazToCreateMove : public views::TView
{
public:
    using TView::TView;

    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

// A row per item and pair of makers with what the previous step made and
// has not passed on yet; "Установить" closes with OK only when there is
// something to pass.
class TZakazToCreateMoveF : public TZakazGttForm
{
    Q_OBJECT

public:
    explicit TZakazToCreateMoveF(QWidget *parent = nullptr);

    void Init(bool SelectMode, bool &Cancel) override;
    // throws rtl::Error "Ошибка! Не удалось сохранить список перемещений"
    void SetBtnClick() override;
};

} // namespace documents
