#pragma once

#include "masterdata/input_sum_ed_ism_form.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLineEdit;
class QLabel;

namespace controls {
class TDBEdit;
class TKivQuery;
} // namespace controls
namespace data {
class DataSource;
}

namespace masterdata {

class TMainCardForm;

// "Цены для номенклатуры": edits the current price row of the goods card
// (seven prices and percents, base prices and their choice, cost prices,
// firms, VAT mode); the card saves the row. Options' low four bits name
// the base (0 incoming, 1 calculated average, 2 average of the rest,
// 4 retail), bit 16 prices without VAT.
class TNPricesForm : public QDialog
{
    Q_OBJECT

public:
    TNPricesForm(TMainCardForm *card, controls::TKivQuery *rows, QWidget *parent = nullptr);
    ~TNPricesForm() override;

    // The boxes from Options.
    void SetBoxes();
    // A click on one base box (its value 0, 1, 2 or 4) or on "Цены без НДС" (16).
    void BaseBoxClick(int value, bool checked);
    void RecalcClick();
    void InputPricesClick();
    // Asks the percent; 0 or cancel changes nothing.
    void PercentClick();
    // The percent change itself. throws rtl::Error on an average base
    void ChangeByPercent(double percent);
    void SaveClick();
    // Ctrl+Enter or a right click in a price, percent or cost edit: the
    // price typed per another unit of the item.
    void PriceWithUnit(const QString &Field);
    // Entering a price, percent or cost edit of this tag: "Инфо" shows
    // its PriceInfo column.
    void EditEntered(int tag);

    QCheckBox *PriceInCB = nullptr;
    QCheckBox *PriceAverageCB = nullptr;
    QCheckBox *PriceRestCB = nullptr;
    QCheckBox *PriceRetailCB = nullptr;
    QCheckBox *NoVatCB = nullptr;
    QWidget *BaseGB = nullptr;
    QWidget *SaveBtn = nullptr;
    QAction *PercentMI = nullptr;
    QAction *RecalcMI = nullptr;
    QAction *InputPricesMI = nullptr;
    QLabel *InfoLabel = nullptr;
    controls::TDBEdit *InfoE = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<TMainCardForm> m_card;
    controls::TKivQuery *m_rows;
    data::DataSource *m_source = nullptr;
    bool m_setting = false;
};

// The base boxes' Options after a click: low four bits cleared, the box's
// value added when it is now checked; 16 toggles the VAT bit alone.
[[nodiscard]] int OptionsAfterBaseClick(int options, int value, bool checked);

// Shows the prices window modally on the card's current price row.
void ShowGoodsPrices(TMainCardForm *card, controls::TKivQuery *rows);

} // namespace masterdata
