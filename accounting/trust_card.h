#pragma once

#include "accounting/money_card_form.h"
#include "views/document.h"

#include <QVariantMap>

#include <memory>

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

// The power of attorney (61); its card, help topic and view name.
class TTrustCardDoc : public views::TDocument
{
public:
    using TDocument::TDocument;

    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

// The power of attorney's card: the person authorised to receive goods from
// a supplier for the firm, the payer, and the goods lines, chosen from the
// goods list or the price list.
class TTrustCardForm : public TMoneyCardForm
{
    Q_OBJECT

public:
    explicit TTrustCardForm(QWidget *parent = nullptr);
    ~TTrustCardForm() override;

    void Init(bool SelectMode, bool &Cancel) override;
    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;

    // "Новый <F3>": goods from the goods list.
    void NewFromGoodsClick();
    // "Новый <F4>": goods from the price list.
    void NewFromPriceClick();
    // The chosen goods (cdMain, cdMSH, Obozn, MSH) as a line: one more of a
    // line of the same goods unless the user wants a new one.
    void AddChosenGoods(const QVariantMap &Chosen);

    controls::TDBEdit *NumberE = nullptr;
    controls::TKivDBDateEdit *DateE = nullptr;
    controls::TKivDBDateEdit *RealDateE = nullptr;
    controls::TKivDBRefEdit *GoodsOutE = nullptr;
    controls::TKivDBRefEdit *ClientE = nullptr;
    controls::TKivDBRefEdit *RekvizE = nullptr;
    controls::TKivDBRefEdit *GoodsInE = nullptr;
    controls::TDBEdit *HowManyE = nullptr;
    controls::TDBEdit *DocumentE = nullptr;
    QWidget *MainP = nullptr;
    QWidget *AddP = nullptr;
    QMenu *PanelsMI = nullptr;
    QAction *MainPMI = nullptr;
    QAction *AddPMI = nullptr;
    controls::TKivQuery *ListQ = nullptr;
    data::UpdateSql *ListUpd = nullptr;
    data::DataSource *ListDS = nullptr;
    controls::TKivDBGrid *ListG = nullptr;
    controls::TobDBNavigator *ListNav = nullptr;
    QPushButton *NewGoodsBtn = nullptr;
    QPushButton *NewPriceBtn = nullptr;
    controls::TobContext *RekvizC = nullptr;
    controls::TobContext *MshC = nullptr;

protected:
    [[nodiscard]] QString ReportGroup() const override;
    [[nodiscard]] bool ProtectsAlienDocuments() const override { return false; }
    [[nodiscard]] QStringList ZeroKeyFields() const override;
    [[nodiscard]] QStringList ZeroSumFields() const override;
    void CardQAfterInsert() override;
    void CardQAfterOpen() override;
    void CardQBeforePost() override;

private:
    void buildForm();
    void openLines();
    void lineNewRecord();
    void lineBeforePost();
    void unitChanged();
    void watchLineFields();
    bool m_unitChanging = false;
    bool m_lineFieldsWatched = false;
};

// The factor a line's quantity is divided by, and its prices multiplied by,
// when its unit of ratio NewRatio replaces one of OldRatio (0: the new
// ratio itself).
[[nodiscard]] double UnitChangeFactor(double OldRatio, double NewRatio);

// Registers the power of attorney with the document factory under "61".
void RegisterTrustCard();

} // namespace accounting
