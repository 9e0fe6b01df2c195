#pragma once

#include "views/trade_card_form.h"

#include <functional>

class QAbstractButton;
class QAction;
class QComboBox;

namespace controls {
class TKivDBRefEdit;
class TobDBNavigator;
} // namespace controls
namespace data {
class Query;
}

namespace documents {

struct RevisionRows;

// The inventory count card (type 9): a firm's goods with the quantity the
// system knows ("Кол.системы", DocHowManyVisible) and the one counted
// ("Кол.факт.", HowManyVisible). Its header and lines are plain joins
// written with plain SQL; the state buttons set state 30 (the database
// applies the differences) or 10 (rolls them back) for the next save; an
// applied count refuses changes but to its state. Lines come one by one from
// the goods list (with the system rest) or in bulk from the selection list.
class TRevCardNewForm : public views::TTradeCardForm
{
    Q_OBJECT

public:
    explicit TRevCardNewForm(QWidget *parent = nullptr);
    ~TRevCardNewForm() override;

    [[nodiscard]] QString KindCaption() const override;
    void Init(bool SelectMode, bool &Cancel) override;
    // The window keeps the document type's name.
    void UpdateCaption() override;
    [[nodiscard]] bool CanClose() override;
    // The lock box, then the applied count's protection.
    void CheckLock() const override;
    // F5 is "Список по остаткам".
    void KeyDown(int &Key, Qt::KeyboardModifiers Shift) override;
    // Rows of this count's selection list become lines.
    void WMViewNotify(const ui::ViewNotifyEvent &Message) override;

    // The state buttons: 30 when Apply, else 10, written by the next save.
    void Revision(bool Apply);
    // System quantities of every line, or of the current one.
    void RefreshDHMBtnClick(bool WholeDocument);
    // "Список по остаткам": the selection list of this count.
    void ListAnotherBtnClick();
    // "Пересчитать цены": the saved lines priced anew.
    void RecalcPricesBtnClick();
    void UpdateAbleMIClick();
    // "Пересчет полей" switches the line calculator; nothing is stored.
    void CalcVisibleMnuClick();
    // Every row becomes a line with its rest as both quantities.
    void AddSelectedRows(const RevisionRows &Rows);
    // The stock of an item in the count's firm on its date (0 when none).
    [[nodiscard]] double SystemRest(int cdMain);
    void PrintList();

    QAbstractButton *RollBackBtn = nullptr;
    QAbstractButton *RevisionBtn = nullptr;
    QAbstractButton *RefreshDHMBtn = nullptr;
    QAbstractButton *ListAnotherBtn = nullptr;
    QAbstractButton *RefreshDHMLineBtn = nullptr;
    QAbstractButton *RecalcPricesBtn = nullptr;
    QAction *RefreshDHMMI = nullptr;
    QAction *NewMI = nullptr;
    QAction *ListAnotherMI = nullptr;
    QAction *UpdateAbleMI = nullptr;
    QAction *CalcVisibleMnu = nullptr;
    QAction *InventoryListMI = nullptr;
    controls::TKivDBRefEdit *FirmE = nullptr;
    controls::TobDBNavigator *ListDBN = nullptr;
    QComboBox *TypePriceDBList = nullptr;
    data::Query *SignStateBillQ = nullptr;
    // Off only while a state button sets the state.
    bool ProtectApplied = true;

protected:
    void NewLine() override;
    void CardQAfterInsert() override;
    void CheckHeader() override;
    void CardQAfterOpen() override;
    void ListQAfterOpen() override;
    void ListQAfterInsert() override;
    void DSDataChange(data::DataSource *Source) override;

private:
    void BuildControls();
    // Runs Fill with the calculator off and the lines' controls disabled,
    // both restored afterwards, also when Fill throws.
    void FillLines(const std::function<void()> &Fill);
    // A new line of an item with both quantities, filled with the
    // calculator off and recalculated once.
    // cdMove > 0 is the line's key drawn beforehand (a block for many lines).
    void AppendLine(int cdMain, double Quantity, const QString &Obozn, int cdMsh, const QString &BarCode,
                    int cdMove = 0);
    [[nodiscard]] bool HasLineOf(int cdMain);
    [[nodiscard]] int State() const;
    void ShowState();
    void ListQCalcFields();
};

} // namespace documents
