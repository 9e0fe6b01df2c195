#pragma once

#include <QDialog>

#include <functional>

class QComboBox;
class QPushButton;
class QSpinBox;

namespace data {
class DataSource;
class UpdateSql;
} // namespace data

namespace controls {
class TKivRefEdit;
class TMyDBNavigator;
class TRefGrid;
} // namespace controls

namespace shell {
class TReopenQuery;
}

namespace masterdata {

// "Себестоимость": the cost price of each item of a goods subgroup for one
// firm and month, in one unit. Nothing shows until "Перечитать"; each
// posted or deleted row is written at once, and a new row takes its item
// from the goods look-up or goes.
class TEditCostPriceForm : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kFirstYear = 2000;

    explicit TEditCostPriceForm(QWidget *parent = nullptr);
    ~TEditCostPriceForm() override;

    // The last year the year box offers: the next one.
    [[nodiscard]] static int LastYear();

    void RereadBtnClick();
    // The goods look-up a new row asks (InputGoodsByCode unless replaced).
    std::function<bool(int &cdMain, QString &Obozn)> GoodsLookup;

    controls::TKivRefEdit *FirmE = nullptr;
    QComboBox *MonthCB = nullptr;
    QSpinBox *YearSE = nullptr;
    controls::TKivRefEdit *SignSubE = nullptr;
    controls::TKivRefEdit *MshE = nullptr;
    QPushButton *RereadBtn = nullptr;
    controls::TMyDBNavigator *ListNV = nullptr;
    controls::TRefGrid *ListGR = nullptr;
    shell::TReopenQuery *ListQ = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void newRow();
    void labelColumns();

    data::UpdateSql *m_update = nullptr;
    data::DataSource *m_source = nullptr;
};

// Shows the cost-price window modally.
void ShowEditCostPrice();

} // namespace masterdata
