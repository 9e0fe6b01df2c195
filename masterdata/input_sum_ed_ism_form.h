#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

namespace masterdata {

// The "Цена" dialog's conversion: the unit other than cdMsh (first of the
// item's allowed units) and its ratio; with none, the item's unit at 1.
struct PriceUnit
{
    int cdMsh = 0;
    QString Msh;
    double Ratio = 1;
};
[[nodiscard]] PriceUnit PriceDialogUnit(int cdMain, int cdMsh);
// The price per the item's unit of a price per a unit of that ratio.
// throws rtl::Error "Неверный коэффициент пересчета: <ratio>" for a ratio <= 0
[[nodiscard]] double PricePerItemUnit(double price, double ratio);

// "Цена": a price typed per another allowed unit of an item (the units
// reference of the item picks the unit), returned per the item's own unit.
class TInputSumEdIsmForm : public QDialog
{
    Q_OBJECT

public:
    TInputSumEdIsmForm(int cdMain, int cdMsh, double price, QWidget *parent = nullptr);

    // Another unit of the given ratio: the shown price follows it.
    // throws rtl::Error for a ratio <= 0
    void SetUnit(int cdMsh, const QString &Msh, double ratio);
    // The ellipsis of "Единица изм." or Ctrl+Enter in "Цена": the item's
    // units reference.
    void ChooseUnit();
    // The price typed, per the chosen unit.
    [[nodiscard]] double ShownPrice() const { return m_price; }
    [[nodiscard]] double Ratio() const { return m_ratio; }
    // The price per the item's unit. throws rtl::Error for a ratio <= 0
    [[nodiscard]] double Result() const;

    QLineEdit *EdIsmE = nullptr;
    QLineEdit *PriceE = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void PriceEdited(const QString &text);
    void ShowPrice();

    int m_cdMain = 0;
    int m_cdMsh = 0;
    double m_price = 0;
    double m_ratio = 1;
};

// "Цена": true and the price per the item's unit on OK.
bool InputPriceWithUnit(double &Price, int cdMain, int cdMsh);

} // namespace masterdata
