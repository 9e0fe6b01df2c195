#pragma once

#include "views/view_list.h"
#include "views/view_list_form.h"

#include <QDate>

class QLabel;

namespace views {
class TKivSQLList;
}

namespace accounting {

// The VAT-invoice journal ("Журнал счетов-фактур"): the invoices of one firm
// (optionally with its subdivisions) in a period; opens, deletes and prints
// them and makes storno invoices of prepayment invoices. Its period and firm
// are the session's, and changing them changes the session's.
class TSCFList : public views::TViewList
{
public:
    TSCFList(Token token, const QString &params, int cdSignDocum);

    QDate StartDate;
    QDate StopDate;
    int cdClientSelf = 0;
    quint8 ShowChild = 1;
    int cdSignDocum = 0;

    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override { return 1024; }
    void LoadState(controls::XmlNode &XML) override;
    void SaveState(controls::XmlNode &XML) override;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

class TSCFListForm : public views::TViewListForm
{
    Q_OBJECT

public:
    explicit TSCFListForm(QWidget *parent = nullptr);
    ~TSCFListForm() override;

    void Init(bool SelectMode, bool &Cancel) override;
    void UpdateActions() override;
    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;
    // A VAT invoice saved in its card: the journal shows its new number and
    // sums, a new one among the others.
    void ViewChanged(views::TViewForm *Sender) override;

    // Binds the view's firm, flag and period and reopens the list.
    void OpenList();
    void StornClick();
    void EditClick();
    void DeleteClick();
    void PeriodClick();
    void FirmClick();
    void ShowChildClick();
    void PrintClick();

    QAbstractButton *StornBtn = nullptr;
    QAbstractButton *EditBtn = nullptr;
    QAbstractButton *DeleteBtn = nullptr;
    QAbstractButton *PeriodBtn = nullptr;
    QAbstractButton *FirmBtn = nullptr;
    QAbstractButton *ShowChildBtn = nullptr;
    QAction *StornMI = nullptr;
    QAction *EditMI = nullptr;
    QAction *DeleteMI = nullptr;
    QAction *ShowChildMI = nullptr;
    QLabel *PeriodPanel = nullptr;
    QLabel *FirmPanel = nullptr;
    QLabel *CountPanel = nullptr;
    views::TKivSQLList *OutListsSQL = nullptr;

private:
    [[nodiscard]] TSCFList *SCFView() const;
    void showPeriod();
    int m_storedKey = 0;
};

// Opens the journal of VAT invoices for a document type, modeless.
void ShowSCFList(int cdSignDocum);
// Registers the journal's entry point "ShowSCFList".
void RegisterSCFList();

} // namespace accounting
