#pragma once

#include "views/view_list.h"
#include "views/view_list_form.h"

#include <QVariant>

class QLabel;

namespace controls {
class TobContext;
}

namespace accounting {

// "EconomyRef": the business-operation templates of a firm valid in a
// period ("Справочник шаблонов хозяйственных операций"), optionally only
// those allowed for a document type; opens, copies and deletes templates and
// copies selected ones to another firm.
class TEconomyList : public views::TViewList
{
public:
    TEconomyList(Token token, const QString &params, int cdEconomy = 0);

    int cdEconomy = 0;
    QVariant StartDate, StopDate;
    bool UseStartDate = true;
    bool UseStopDate = true;
    int cdClientSelf = 0;
    int cdSignDocum = 0;

    [[nodiscard]] static QString ReferenceName() { return QStringLiteral("EconomyRef"); }
    static void GetValue(int cdVal, QString &Val, bool &Accept, controls::TobContext *Context);
    [[nodiscard]] static views::ViewPtr<views::TRefer> CreateForInput(int cdVal, const QString &Val, bool Accept,
                                                                      controls::TobContext *Context);

    [[nodiscard]] QString ViewName() const override
    {
        return QStringLiteral("Справочник: Справочник шаблонов хозяйственных операций");
    }
    [[nodiscard]] int HelpContext() const override { return 1059; }
    void StoreSelection() override;
    void InputValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *Context) override;

    // Store the value and, with a form, reopen the list.
    void SetcdClientSelf(int firm);
    void SetcdSignDocum(int type);
    void SetPeriod(bool useStart, bool useStop, const QVariant &stop, const QVariant &start);

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

class TEconomyListForm : public views::TViewListForm
{
    Q_OBJECT

public:
    explicit TEconomyListForm(QWidget *parent = nullptr);
    ~TEconomyListForm() override;

    void Init(bool SelectMode, bool &Cancel) override;
    void UpdateActions() override;
    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;
    void WMViewNotify(const ui::ViewNotifyEvent &Message) override;

    // Binds the view's firm, period and type and reopens the list.
    void ApplyParams();
    void NewClick();
    void EditClick();
    void CopyClick();
    void DeleteClick();
    void CopyToFirmClick();
    void SetDateClick();
    void SetPeriodClick();
    void UnlimitedLeftClick();
    void UnlimitedRightClick();
    void SelectFirmClick();

    QAbstractButton *NewBtn = nullptr;
    QAbstractButton *EditBtn = nullptr;
    QAbstractButton *CopyBtn = nullptr;
    QAbstractButton *DeleteBtn = nullptr;
    QAbstractButton *CopyToFirmBtn = nullptr;
    QAbstractButton *DateBtn = nullptr;
    QAbstractButton *PeriodBtn = nullptr;
    QAbstractButton *UnlimitedLeftBtn = nullptr;
    QAbstractButton *UnlimitedRightBtn = nullptr;
    QAbstractButton *FirmBtn = nullptr;
    QLabel *PeriodPanel = nullptr;
    QLabel *FirmPanel = nullptr;
    QLabel *CountPanel = nullptr;

private:
    [[nodiscard]] TEconomyList *EcoView() const;
    int m_storedKey = 0;
    int m_visible = 0;
    int m_full = 0;
    bool m_going = false;
};

// The code the template card sends when it saved a template.
inline constexpr int kNotifyEconomySaved = 8;

void RegisterEconomyList();

} // namespace accounting
