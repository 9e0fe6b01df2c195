#pragma once

#include "views/view_list.h"
#include "views/view_list_form.h"

#include <QDate>

class QAbstractButton;
class QLabel;

namespace controls {
class TKivDateEdit;
}

namespace assets {

// The cars' monthly mileage ("Автомобили - пробег по месяцам") of the
// working firm and its departments over a period the user keeps in the
// window's layout: each month's row is typed in the grid and saved at once.
class TCarsRunM : public views::TViewList
{
public:
    TCarsRunM(Token token, const QString &params);

    [[nodiscard]] QString ViewName() const override { return QStringLiteral("Список: Автомобили - пробег по месяцам"); }
    [[nodiscard]] int HelpContext() const override { return 1550; }

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

class TCarsRunMForm : public views::TViewListForm
{
    Q_OBJECT

public:
    explicit TCarsRunMForm(QWidget *parent = nullptr);
    ~TCarsRunMForm() override;

    void Init(bool SelectMode, bool &Cancel) override;
    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;

    [[nodiscard]] int cdClientSelf() const { return m_cdClientSelf; }
    // Refreshes with the two dates.
    void RefreshRuns();
    // A new row for the car: the month after its last one, or the window's
    // start date for a car without rows. throws data::Error when the
    // look-up fails (after showing its message)
    void NewMonth(int cdMain);
    void SelCarSBtnClick();
    void NewMonthSBtnClick();

    controls::TKivDateEdit *FromKivDE = nullptr;
    controls::TKivDateEdit *ToKivDE = nullptr;
    QAbstractButton *SelCarSBtn = nullptr;
    QAbstractButton *NewMonthSBtn = nullptr;
    QLabel *FirmPanel = nullptr;
    QLabel *CountPanel = nullptr;

private:
    void writeChange();

    int m_cdClientSelf = 0;
    bool m_loading = false;
};

void RegisterCarsRunM();

} // namespace assets
