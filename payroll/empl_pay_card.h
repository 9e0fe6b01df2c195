#pragma once

#include "views/view.h"
#include "views/view_form.h"

#include <QString>

class QAbstractButton;
class QAction;
class QComboBox;
class QSpinBox;
class QSplitter;

namespace data {
class DataSource;
}
namespace shell {
class TScriptUpdateSQL;
}
namespace controls {
class TKivDBGrid;
class TKivQuery;
class TobContext;
} // namespace controls

namespace payroll {

// The employee payroll card: one employee's appointments with the few
// payroll attributes the clerk corrects, and for the chosen appointment and
// month the kinds of pay with their entered values and calculated sums.
class TEmplPayCard : public views::TView
{
public:
    using TView::TView;

    // The card of employee ID working in the given context (the list's);
    // none: the session's.
    [[nodiscard]] static views::ViewPtr<TEmplPayCard> Create(int ID, const shell::TStoreVars *Context);

    [[nodiscard]] QString ViewName() const override { return QStringLiteral("Карточка сотрудника по расчету З/П"); }
    [[nodiscard]] int HelpContext() const override { return 0; }

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

// The code of the notification the card sends after a save, with the
// employee's key.
inline constexpr int kNotifyEmployeePayCard = 9;

class TEmplPayCardForm : public views::TViewForm
{
    Q_OBJECT

public:
    explicit TEmplPayCardForm(QWidget *parent = nullptr);
    ~TEmplPayCardForm() override;

    void Init(bool SelectMode, bool &Cancel) override;
    [[nodiscard]] bool IsModified() override;
    [[nodiscard]] bool CanClose() override;
    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;

    void SaveMIClick();
    // False when the save failed or nothing needed one.
    bool SaveCard();
    void CopySBtnClick();
    // The firm whose appointments are listed (1004: every firm's).
    [[nodiscard]] int FirmParam() const;

    controls::TKivQuery *CardQ = nullptr;
    controls::TKivQuery *MoveListQ = nullptr;
    controls::TKivQuery *PayRollQ = nullptr;
    controls::TKivQuery *CopyQ = nullptr;
    shell::TScriptUpdateSQL *MoveListUpd = nullptr;
    shell::TScriptUpdateSQL *PayRollUpd = nullptr;
    data::DataSource *CardDS = nullptr;
    data::DataSource *MoveListDS = nullptr;
    data::DataSource *PayRollDS = nullptr;
    controls::TKivDBGrid *MoveListG = nullptr;
    controls::TKivDBGrid *PayRollG = nullptr;
    QSpinBox *YearE = nullptr;
    QComboBox *MonthCB = nullptr;
    QSplitter *Splitter = nullptr;
    QAbstractButton *SaveBtn = nullptr;
    QAction *SaveMI = nullptr;
    QAbstractButton *CopySBtn = nullptr;
    controls::TobContext *UchastokC = nullptr;

private:
    void cardAfterOpen();
    void openPayRoll();
    void updateButtons();
    [[nodiscard]] int employee() const;
    bool m_opening = false;
};

void RegisterEmplPayCard();

} // namespace payroll
