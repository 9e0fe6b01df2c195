#pragma once

#include "views/view.h"
#include "views/view_form.h"

#include <QString>

class QAbstractButton;
class QAction;
class QCheckBox;
class QComboBox;

namespace controls {
class TKivQuery;
class TobContext;
} // namespace controls
namespace data {
class DataSource;
class UpdateSql;
} // namespace data

namespace views {
class TKivSQLList;
}

namespace accounting {

// "Хозяйственная операция по умолчанию": one rule of ECONOMYDEFLIST (ID its
// key, 0 a new rule).
class TEconDefCard : public views::TView
{
public:
    using TView::TView;

    [[nodiscard]] QString ViewName() const override
    {
        return QStringLiteral("Карточка: Хозяйственная операция по умолчанию");
    }
    [[nodiscard]] int HelpContext() const override { return 1063; }
    // A new rule takes its key when it is first saved.
    void SetRuleID(int key) { setID(key); }

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

// The card: the rule's fields through reference edits, check boxes, the
// combo "Применять для" (FLDOCUM) and the validity dates; saved in one
// transaction, then reread and announced (code 4).
class TEconDefCardForm : public views::TViewForm
{
    Q_OBJECT

public:
    explicit TEconDefCardForm(QWidget *parent = nullptr);
    ~TEconDefCardForm() override;

    void Init(bool SelectMode, bool &Cancel) override;
    void UpdateActions() override;
    void RefreshData() override;
    [[nodiscard]] bool IsModified() override;
    bool Save() override;

    void SaveMIClick();
    // The rule's key, 0 while it has none.
    [[nodiscard]] int RuleKey() const;

    controls::TKivQuery *CardQ = nullptr;
    data::UpdateSql *CardUpd = nullptr;
    data::DataSource *CardDS = nullptr;
    controls::TobContext *EconomyC = nullptr;
    QComboBox *FlDocumCB = nullptr;
    QAbstractButton *SaveBtn = nullptr;
    QAction *SaveMI = nullptr;

private:
    [[nodiscard]] TEconDefCard *CardView() const;
    void followCombo();
    void followField();
    bool m_syncing = false;
    bool m_going = false;
};

// The list "Хозяйственные операции по умолчанию", made once and kept by the
// application; a card's saved data reopens it on the card's key.
[[nodiscard]] views::TKivSQLList &EconomyDefL();
void ShowEconomyDefList();
void ShowEconDefCard(int cdEconomyDef);

// Registers the calls "ShowEconomyDefList" and "ShowEconDefCard" (key).
void RegisterEconomyDefs();

} // namespace accounting
