#pragma once

#include "views/view_list.h"
#include "views/view_list_form.h"

#include <QDate>
#include <QString>

#include <functional>

class QAbstractButton;
class QCheckBox;
class QLabel;

namespace payroll {

// "Табели": the time sheets of a firm (with its subdivisions) dated within a
// period; a sheet opens modally in its card, and the firm and the period
// switch here. Choosing another firm makes it the session's.
class TTabelList : public views::TViewList
{
public:
    TTabelList(Token token, const QString &params);

    [[nodiscard]] QString ViewName() const override { return QStringLiteral("TabelList"); }
    void LoadState(controls::XmlNode &XML) override;
    void SaveState(controls::XmlNode &XML) override;

    QDate FromDate;
    QDate ToDate;
    int cdClientSelf = 0;
    bool ShowChild = true;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

class TTabelListForm : public views::TViewListForm
{
    Q_OBJECT

public:
    explicit TTabelListForm(QWidget *parent = nullptr);
    ~TTabelListForm() override;

    void Init(bool SelectMode, bool &Cancel) override;
    void RefreshData() override;

    // Reopens the list for the view's firm, period and subdivisions and
    // fills the caption and the status panels.
    void RefreshList();
    // The key the card ended with (-1: none), the list reopened on it.
    int NewBtnClick();
    void EditBtnClick();
    // False when nothing was deleted.
    bool DelBtnClick();
    void PeriodBtnClick();
    // False when nothing was chosen or the firm was refused.
    bool FirmBtnClick();
    void ShowChildCBClick();
    void PrintBtnClick();

    // Shows the card of a sheet (-1: a new one) modally and answers the key
    // it ended with; tests put their own here.
    std::function<int(int cdPayTabel)> OpenCard;

    QAbstractButton *NewBtn = nullptr;
    QAbstractButton *EditBtn = nullptr;
    QAbstractButton *DelBtn = nullptr;
    QAbstractButton *PeriodBtn = nullptr;
    QCheckBox *ShowChildCB = nullptr;
    QAbstractButton *PrintBtn = nullptr;
    QAbstractButton *FirmBtn = nullptr;
    QLabel *StatusPanel0 = nullptr;
    QLabel *StatusPanel1 = nullptr;

private:
    [[nodiscard]] TTabelList *TabelView() const;
    [[nodiscard]] int currentKey() const;
    void locate(int key);
};

// The entry "TTabelList" of the main window's time-sheet item, and its
// removal (tests).
void RegisterTabelList();
void UnregisterTabelList();

} // namespace payroll
