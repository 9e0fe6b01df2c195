#pragma once

#include "payroll/pay_card_form.h"
#include "payroll/piece_order_rules.h"
#include "views/document.h"

#include <QString>

namespace controls {
class TDBEdit;
class TKivDBGrid;
class TKivDBRefEdit;
class TKivQuery;
class TobContext;
class TobDBNavigator;
} // namespace controls
namespace shell {
class TScriptUpdateSQL;
}

namespace payroll {

// Both piece-work orders keep their window state under one view name.
inline constexpr const char *kPieceOrderViewName = "Индивидуальный сдельный наряд.";

// An individual piece-work order (type 170): one employee in one
// appointment, the operations he performed in a workshop.
class TIndividNar : public views::TDocument
{
public:
    using TDocument::TDocument;
    [[nodiscard]] QString ViewName() const override { return QString::fromUtf8(kPieceOrderViewName); }

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

// A brigade piece-work order (type 171): its members and the system that
// shares the operations' earnings among them.
class TBrigNar : public views::TDocument
{
public:
    using TDocument::TDocument;
    [[nodiscard]] QString ViewName() const override { return QString::fromUtf8(kPieceOrderViewName); }

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

// What both order cards share: the header of a workshop, number, date and
// batch, the operations with their field rules (only while an operation is
// edited), the workshop locked once the order has rows, and RecalcBtn, which
// saves and shows the total the database keeps.
class TPieceOrderForm : public TPayCardForm
{
    Q_OBJECT

public:
    TPieceOrderForm(bool brigade, QWidget *parent = nullptr);
    ~TPieceOrderForm() override;

    void Init(bool SelectMode, bool &Cancel) override;
    void UpdateCaption() override;

    controls::TDBEdit *DocNumE = nullptr;
    controls::TDBEdit *DocDateE = nullptr;
    controls::TDBEdit *PackE = nullptr;
    controls::TDBEdit *SummaDocumE = nullptr;
    controls::TKivDBRefEdit *cdClientSelfKivDBRE = nullptr;
    QAbstractButton *RecalcBtn = nullptr;
    controls::TobDBNavigator *DBNavigator = nullptr;
    controls::TKivDBGrid *ListG = nullptr;
    controls::TobContext *FirmC = nullptr;
    controls::TobContext *KindOfPayC = nullptr;
    controls::TobContext *DebetC = nullptr;

    [[nodiscard]] bool IsBrigade() const { return m_brigade; }

protected:
    void CardQAfterInsert() override;
    void ListQBeforePost() override;
    void ListQAfterOpen() override;
    void DSDataChange() override;
    [[nodiscard]] QString LineKeyField() const override;
    // The workshop may change while the order has no operations (and, in
    // the brigade card, no members).
    virtual void followFirmLock();
    [[nodiscard]] QWidget *header() const { return m_header; }
    [[nodiscard]] QWidget *central() const { return m_central; }

private:
    void listAfterInsert();
    void fieldChanged(PieceField field);
    void installRules();
    QWidget *m_central = nullptr;
    QWidget *m_header = nullptr;
    bool m_brigade = false;
    bool m_applying = false;
};

// "Индивидуальный наряд".
class TIndividNarForm : public TPieceOrderForm
{
    Q_OBJECT

public:
    explicit TIndividNarForm(QWidget *parent = nullptr);
    ~TIndividNarForm() override;

    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;

    controls::TKivDBRefEdit *EmployeeE = nullptr;
    controls::TKivDBRefEdit *IspE = nullptr;
    controls::TDBEdit *PercentE = nullptr;
    controls::TobContext *EmployeeC = nullptr;
    controls::TobContext *IspC = nullptr;

protected:
    void CardQAfterInsert() override;
    void CardQAfterOpen() override;

private:
    void employeeChanged();
};

// "Бригадный наряд".
class TBrigNarForm : public TPieceOrderForm
{
    Q_OBJECT

public:
    explicit TBrigNarForm(QWidget *parent = nullptr);
    ~TBrigNarForm() override;

    void Init(bool SelectMode, bool &Cancel) override;
    void RefreshData() override;
    [[nodiscard]] bool IsModified() override;
    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;

    controls::TKivDBRefEdit *cdSysCalcKivDBRE = nullptr;
    controls::TKivQuery *BrigListQ = nullptr;
    shell::TScriptUpdateSQL *BrigListUpd = nullptr;
    data::DataSource *BrigListDS = nullptr;
    controls::TobDBNavigator *BrigListDBN = nullptr;
    controls::TKivDBGrid *BrigListGrid = nullptr;
    controls::TobContext *MemberC = nullptr;
    controls::TobContext *SysCalcC = nullptr;

protected:
    void CardQAfterInsert() override;
    void CardQBeforePost() override;
    [[nodiscard]] std::vector<data::DataSet *> SavedDataSets() const override;
    void followFirmLock() override;

private:
    void openMembers();
    void brigListBeforePost();
};

// Registers "170" and "171" with the document factory, and takes them back.
void RegisterPieceOrders();
void UnregisterPieceOrders();

} // namespace payroll
