#pragma once

#include "accounting/money_card_form.h"

class QRadioButton;
class QPushButton;

namespace data {
class UpdateSql;
}
namespace controls {
class TDBEdit;
class TKivDBDateEdit;
class TKivDBGrid;
class TKivDBRefEdit;
class TKivQuery;
class TobContext;
class TobDBNavigator;
} // namespace controls

namespace accounting {

// The payment statement's card: its header and its lines (documents of type
// 65 whose parent is the statement, one a person), saved together; the
// expense cash order made from it, after which its lines stay as they are
// unless "General"/"WarVedExclusiv" is 1; closing only while the expense
// orders pay out exactly the statement's total.
class TWarrantVedForm : public TMoneyCardForm
{
    Q_OBJECT

public:
    explicit TWarrantVedForm(QWidget *parent = nullptr);
    ~TWarrantVedForm() override;

    void Init(bool SelectMode, bool &Cancel) override;
    [[nodiscard]] bool CanClose() override;

    // "Новый": an employee chosen from the list becomes a new line, the
    // input going to its sum.
    void NewBtnClick();
    // "Расходный кассовый ордер": the statement's expense order made and
    // opened. throws what the database throws
    void WarOutMIClick();
    // Whether the lines may still change: no expense order yet, or the
    // setting allows it.
    [[nodiscard]] bool LinesEditable() const;

    controls::TDBEdit *NumberE = nullptr;
    controls::TKivDBDateEdit *DateE = nullptr;
    controls::TDBEdit *SummaE = nullptr;
    controls::TKivDBRefEdit *ClientE = nullptr;
    controls::TKivQuery *KassaWarListQ = nullptr;
    data::UpdateSql *KassaWarListUpd = nullptr;
    data::DataSource *KassaWarListDS = nullptr;
    controls::TKivDBGrid *ListG = nullptr;
    controls::TobDBNavigator *ListNav = nullptr;
    controls::TobContext *EconomyC = nullptr;
    QRadioButton *InRB = nullptr;
    QRadioButton *OutRB = nullptr;
    QPushButton *NewBtn = nullptr;
    QAction *NewMI = nullptr;
    QAction *WarOutMI = nullptr;

protected:
    [[nodiscard]] QString ReportGroup() const override;
    [[nodiscard]] bool ProtectsAlienDocuments() const override { return false; }
    void CardQAfterInsert() override;
    void CardQAfterOpen() override;
    void CardQBeforePost() override;
    void DSDataChange(data::DataSource *Source) override;

private:
    void buildForm();
    void openLines(int keepLine);
    void lineBeforeInsert();
    void lineNewRecord();
    void lineBeforePost();
    void kindClicked(int type);
    // The statement's sum against its expense orders' when it has any: an
    // error message and false when they differ.
    [[nodiscard]] bool sumsAgree();
    [[nodiscard]] bool exclusive() const;
    void applyEditable();
    QString m_lastWill;
};

} // namespace accounting
