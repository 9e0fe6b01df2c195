#pragma once

#include "views/view_list.h"
#include "views/view_list_form.h"

#include <QString>

class QAbstractButton;
class QAction;
class QLabel;

namespace controls {
class TobContext;
}

namespace payroll {

// "Штат": the staff of one firm or subdivision with each employee's current
// move, the employees outside every firm's staff, the firm switch and the
// deletion of an employee without history. Also the reference
// "StaffEmployeeRef" through which payroll documents choose employees.
class TEmplList : public views::TViewList
{
public:
    TEmplList(Token token, const QString &params);

    [[nodiscard]] int cdClientSelf() const { return m_cdClientSelf; }
    // A different firm becomes the list's, and an open window shows it.
    void SetFirm(int firm);
    bool WideMode = false;

    [[nodiscard]] static QString ReferenceName() { return QStringLiteral("StaffEmployeeRef"); }
    static void GetValue(int cdVal, QString &Val, bool &Accept, controls::TobContext *Context);
    [[nodiscard]] static views::ViewPtr<views::TRefer> CreateForInput(int cdVal, const QString &Val, bool Accept,
                                                                      controls::TobContext *Context);

    [[nodiscard]] QString ViewName() const override { return QStringLiteral("Список сотрудников"); }
    void StoreSelection() override;
    void InputValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *Context) override;

    // The firm a look-up lists: the context's cdClientSelf, every firm (1004)
    // without a context or without that value.
    [[nodiscard]] static int ContextFirm(controls::TobContext *Context);

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;

private:
    int m_cdClientSelf = 0;
};

// "StaffEmployeeRef_TabNom": the same list keyed by personnel number.
class TEmplListTabNom : public TEmplList
{
public:
    using TEmplList::TEmplList;

    [[nodiscard]] static QString ReferenceName() { return QStringLiteral("StaffEmployeeRef_TabNom"); }
    // Number 0 empties (and the context's cdClient becomes 0); a number one
    // employee holds gives the name and writes cdClient into the context; a
    // number several hold is refused with an error box.
    static void GetValue(int cdVal, QString &Val, bool &Accept, controls::TobContext *Context);
    [[nodiscard]] static views::ViewPtr<views::TRefer> CreateForInput(int cdVal, const QString &Val, bool Accept,
                                                                      controls::TobContext *Context);

    [[nodiscard]] QString ViewName() const override
    {
        return QStringLiteral("Список сотрудников по табельному номеру");
    }
    void InputValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *Context) override;
};

class TEmplListForm : public views::TViewListForm
{
    Q_OBJECT

public:
    explicit TEmplListForm(QWidget *parent = nullptr);
    ~TEmplListForm() override;

    void Init(bool SelectMode, bool &Cancel) override;
    void RefreshData() override;
    void WMViewNotify(const ui::ViewNotifyEvent &Message) override;

    // Reopens the list for the view's firm and mode and fills the panels.
    void RefreshList();
    void EditSBtnClick();
    void NewSBtnClick();
    // False when nothing was deleted (No, no right, history refused).
    bool DelSBtnClick();
    // False when the user chose nothing or the firm was refused.
    bool FirmSBtnClick();
    void ShowNoFirmSubBClick();
    void SaveSBtnClick();
    void PayEmplCardBtnClick();
    void PayRollAllClick();
    void NDFL_2Click();

    QAbstractButton *DelSBtn = nullptr;
    QAbstractButton *EditSBtn = nullptr;
    QAbstractButton *NewSBtn = nullptr;
    QAbstractButton *FirmSBtn = nullptr;
    QAbstractButton *ShowNoFirmSubB = nullptr;
    QAbstractButton *SaveSBtn = nullptr;
    QAbstractButton *PayEmplCardBtn = nullptr;
    QAbstractButton *PayRollAll = nullptr;
    QAction *NDFL_2 = nullptr;
    QLabel *StatusPanel0 = nullptr;
    QLabel *StatusPanel1 = nullptr;
    QLabel *StatusPanel2 = nullptr;
    // The statement "2 НДФЛ" last written by this window.
    QString LastNdfl2File;

private:
    [[nodiscard]] TEmplList *EmplView() const;
    [[nodiscard]] int currentEmployee() const;
    void locate(int cdClient);
    // The setting of section Display_Modes for the firm, as of today.
    [[nodiscard]] bool hidden(const char *key, int firm) const;
};

// Registers both references and the entry "TEmplList".
void RegisterEmplList();

} // namespace payroll
