#pragma once

#include "accounting/money_card_form.h"
#include "views/document.h"

#include <memory>

class QMenu;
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
class TobRadioGroup;
} // namespace controls
namespace views {
class TDocumVisibleCalculator;
}

namespace accounting {

// The advance report (60): an accountable person's account of the money
// received in advance; its card, help topic and view name.
class TAdvanceCardDoc : public views::TDocument
{
public:
    using TDocument::TDocument;

    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

// The advance report's card: the header with the rest before and the rest
// the database keeps, the spending lines (62) with their template, kind of
// cost and the incoming invoice each paid, the cash orders attached to the
// report and its own closing order.
class TAdvanceCardForm : public TMoneyCardForm
{
    Q_OBJECT

public:
    explicit TAdvanceCardForm(QWidget *parent = nullptr);
    ~TAdvanceCardForm() override;

    void Init(bool SelectMode, bool &Cancel) override;
    bool Save() override;
    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;

    // "Создать отч. касс. ордер": the closing order made or brought up to
    // date by the database and opened. throws what the database throws
    void CreateOrderClick();
    // "Удалить отч. касс. ордер": every closing order of the report deleted
    // as documents are, in one transaction. throws what the database throws
    void DeleteOrderClick();
    // "Пересчитать отстаток пред.аванса": the previous report's rest
    // becomes this one's rest before; then saved and reopened.
    void RestClick();
    // "Окно хозяйственных операций" of the current line.
    void LineEconomyClick();
    // "Приход": the card saved, the pop-up of the line's invoice at the
    // pointer.
    void ComInClick();
    void SelectComInClick();
    void ClearComInClick();
    void EditComInClick();
    void RefreshComInClick();
    // The orders panel: "Редактировать" opens the order (a statement line
    // its payment statement), "Добавить/удалить" the cash orders list.
    void EditOrderClick();
    void OrdersClick();

    // The key of the report's closing order, 0 when none.
    [[nodiscard]] int ClosingOrder() const;

    controls::TDBEdit *NumberE = nullptr;
    controls::TKivDBDateEdit *DateE = nullptr;
    controls::TDBEdit *SummaE = nullptr;
    controls::TDBEdit *RestFromE = nullptr;
    controls::TDBEdit *RestToE = nullptr;
    controls::TDBEdit *DocumentE = nullptr;
    controls::TKivDBRefEdit *ClientE = nullptr;
    controls::TKivDBRefEdit *RekvizE = nullptr;
    QLabel *ComInL = nullptr;

    controls::TKivQuery *ListQ = nullptr;
    data::UpdateSql *ListUpd = nullptr;
    data::DataSource *ListDS = nullptr;
    controls::TKivDBGrid *ListG = nullptr;
    controls::TobDBNavigator *ListNav = nullptr;
    controls::TobRadioGroup *TempDiffRG = nullptr;
    controls::TobContext *EconomyC = nullptr;
    QWidget *ListP = nullptr;

    controls::TKivQuery *OrderQ = nullptr;
    controls::TKivDBGrid *OrderG = nullptr;
    controls::TKivQuery *OtOrderQ = nullptr;
    controls::TKivQuery *ComInQ = nullptr;

    QAbstractButton *CreateOrderBtn = nullptr;
    QAbstractButton *DeleteOrderBtn = nullptr;
    QAbstractButton *RestBtn = nullptr;
    QPushButton *LineEconomyBtn = nullptr;
    QPushButton *ComInBtn = nullptr;
    QMenu *ComInPM = nullptr;
    QAction *SelectComInMI = nullptr;
    QAction *ClearComInMI = nullptr;
    QAction *EditComInMI = nullptr;
    QAction *RefreshComInSep = nullptr;
    QAction *RefreshComInMI = nullptr;
    QPushButton *OrdersBtn = nullptr;
    QPushButton *EditOrderBtn = nullptr;

protected:
    [[nodiscard]] QString ReportGroup() const override;
    [[nodiscard]] bool ProtectsAlienDocuments() const override { return false; }
    void CardQAfterInsert() override;
    void CardQAfterOpen() override;
    void CardQBeforePost() override;
    void DSDataChange(data::DataSource *Source) override;

private:
    void buildHeader(QWidget *central);
    void buildLines(QWidget *central);
    void buildOrders(QWidget *central);
    void openLines(int keepLine);
    void openDetails();
    void lineBeforeInsertOrEdit();
    void lineNewRecord();
    void lineBeforePost();
    void followClosingOrder();
    void followTempDiff();
    void tempDiffClicked();
    // The line's incoming invoice set (0 detaches) by the database.
    void setComIn(int invoice);
    [[nodiscard]] int currentLine() const;
    [[nodiscard]] int reportInvoice() const;
    std::unique_ptr<views::TDocumVisibleCalculator> m_linesCalc;
    bool m_lineSaving = false;
    bool m_lineFieldsWatched = false;
};

// Registers the advance report with the document factory under "60".
void RegisterAdvanceCard();

} // namespace accounting
