#pragma once

#include "accounting/money_card_form.h"

class QLabel;
class QPushButton;

namespace controls {
class TDBEdit;
class TDBLookupCombo;
class TDBMemo;
class TKivDBRefEdit;
class TKivQuery;
class TobContext;
} // namespace controls

namespace accounting {

// The bank statement line's card over Report_WriteInOut: most of the line
// read only, its partner, consignee, currency, contract, tax kind and
// additional-expenses bit written back; a save refreshes the open statement
// at this line; "Передать средства" moves the line's money to the consignee.
class TWriteInOutForm : public TMoneyCardForm
{
    Q_OBJECT

public:
    explicit TWriteInOutForm(QWidget *parent = nullptr);

    void Init(bool SelectMode, bool &Cancel) override;
    void ViewChanged(views::TViewForm *Sender) override;
    void SaveBtnClick();

    // Whether "Передать средства" may run: no operation of the line names
    // another client. throws data::Error
    void UpdateTransferState();
    void TransferMIClick();
    void StatementBtnClick();
    void SetRateMIClick();
    // "Вид расходов по НУ": 0 direct, 1 indirect, 2 not in tax accounting.
    void SetTempDiffNU(int Value);
    void AddExpensesMIClick();
    void ReasonBtnClick();

    controls::TDBEdit *SummaE = nullptr;
    controls::TDBLookupCombo *MoneyCB = nullptr;
    controls::TKivDBRefEdit *ClientE = nullptr;
    controls::TKivDBRefEdit *GoodsInE = nullptr;
    controls::TKivDBRefEdit *DogovorE = nullptr;
    controls::TDBMemo *CommentM = nullptr;
    controls::TobContext *DogovorC = nullptr;
    QPushButton *StatementBtn = nullptr;
    QPushButton *TransferBtn = nullptr;
    QPushButton *ReasonBtn = nullptr;
    QAbstractButton *EconomyBtn = nullptr;
    QAction *SetRateMI = nullptr;
    QAction *AddExpensesMI = nullptr;
    QMenu *TempDiffMI = nullptr;
    QList<QAction *> TempDiffItems;

protected:
    [[nodiscard]] QString ReportGroup() const override;
    [[nodiscard]] QString AuthorNameField() const override;
    void CardQAfterOpen() override;
    void AfterSaveCard() override;

private:
    void buildForm();
    void checkTempDiff();
};

} // namespace accounting
