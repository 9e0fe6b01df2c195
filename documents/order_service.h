#pragma once

#include "views/view.h"
#include "views/view_form.h"

class QLineEdit;
class QPushButton;

namespace controls {
class TKivDBGrid;
class TKivQuery;
} // namespace controls

namespace documents {

// The service window of a price order, "Изменить цены в приказах": the
// goods of a subgroup (setting Reports/ORDERS_CDSIGNSUB of the order's firm
// on its date; 0 every item) with their excise, and one price change for
// one price category that "Загрузить..." applies to every listed item of
// the order (add_order_price), all in one transaction.
class TOrderService : public views::TView
{
public:
    // Params "ID=<the order's key>".
    TOrderService(Token token, const QString &params, int cdClientSelf = 0, const QString &DocDate = QString());

    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override;

    int cdClientSelf = 0;
    QString DocDate;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

class TOrderServiceForm : public views::TViewForm
{
    Q_OBJECT

public:
    explicit TOrderServiceForm(QWidget *parent = nullptr);
    ~TOrderServiceForm() override;

    void Init(bool SelectMode, bool &Cancel) override;
    // Applies the change to every listed item in one transaction: the count
    // of items, or -1 when a text is no number or the category is out of
    // range (the message is shown). A database error passes on with every
    // price as it was.
    int LoadBtnClick();

    controls::TKivQuery *ListQ = nullptr;
    controls::TKivQuery *AkcQ = nullptr;
    controls::TKivDBGrid *ListGR = nullptr;
    QLineEdit *DeltaE = nullptr;
    QLineEdit *CategoryE = nullptr;
    QPushButton *LoadBtn = nullptr;

private:
    [[nodiscard]] TOrderService *Service() const;
    void ListQCalcFields();
};

// Opens the service window of the order cdDocum of the firm on the date
// (text "dd.mm.yyyy"), modeless.
void ShowOrderService(int cdDocum, int cdClientSelf, const QString &DocDate);

} // namespace documents
