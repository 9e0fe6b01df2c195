#pragma once

#include "payroll/pay_card_form.h"
#include "views/document.h"

#include <QString>

class QCheckBox;
class QMenu;

namespace controls {
class TDBEdit;
class TKivDBDateEdit;
class TKivDBGrid;
class TKivDBRefEdit;
class TobContext;
class TobDBNavigator;
} // namespace controls

namespace payroll {

// An accrual or deduction document by list: one firm, one pay period, a
// list of lines giving an employee a kind of pay with a value. One class
// serves every type; each type has its own subclass only so that its
// window state is stored under its own view name.
class TPayEmplDoc : public views::TDocument
{
public:
    TPayEmplDoc(Token token, const QString &params, int Mode = 0);

    // The document of one line (LineKey), showing only that line.
    [[nodiscard]] static views::ViewPtr<TPayEmplDoc> CreateForLine(int ID, int Mode, int LineKey);

    // The key of the only line to show; 0 shows all.
    int LineFilter = 0;

    // The class name the stored window state is kept under.
    [[nodiscard]] virtual QString ClassName() const;
    [[nodiscard]] QString ViewName() const override;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

// The class name of the document type's subclass; empty for another type.
[[nodiscard]] QString PayEmplClassName(int DocType);

// "Начисления / удержания списком".
class TPayEmplForm : public TPayCardForm
{
    Q_OBJECT

public:
    explicit TPayEmplForm(QWidget *parent = nullptr);
    ~TPayEmplForm() override;

    void Init(bool SelectMode, bool &Cancel) override;
    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;
    void UpdateCaption() override;

    void PeriodicCBClick();
    void FilterSBtnClick();
    void FilterOnSBtnClick();
    void RestoreDefaultOrderingSBtnClick();

    controls::TDBEdit *cdDocumE = nullptr;
    controls::TDBEdit *DocNumE = nullptr;
    controls::TDBEdit *DocDateE = nullptr;
    controls::TKivDBRefEdit *cdClientSelfKivDBRE = nullptr;
    controls::TKivDBRefEdit *PeriodKivDBRE = nullptr;
    controls::TDBEdit *CommentE = nullptr;
    QCheckBox *PeriodicCB = nullptr;
    controls::TKivDBDateEdit *StartUnloadE = nullptr;
    controls::TKivDBDateEdit *StopUnloadE = nullptr;
    QAbstractButton *FilterSBtn = nullptr;
    QAbstractButton *FilterOnSBtn = nullptr;
    QAbstractButton *RestoreDefaultOrderingSBtn = nullptr;
    controls::TobDBNavigator *DBNavigator = nullptr;
    QMenu *PrintMnu = nullptr;
    controls::TKivDBGrid *ListG = nullptr;
    controls::TobContext *FirmC = nullptr;
    controls::TobContext *PeriodC = nullptr;
    controls::TobContext *EmployeeC = nullptr;
    controls::TobContext *KindOfPayC = nullptr;
    controls::TobContext *DebetC = nullptr;
    controls::TobContext *LineDepC = nullptr;
    controls::TobContext *CategC = nullptr;
    controls::TobContext *MoveC = nullptr;

protected:
    void CardQAfterInsert() override;
    void CardQAfterOpen() override;
    void CardQBeforePost() override;
    void ListQBeforePost() override;
    void ListQAfterOpen() override;
    void DSDataChange() override;

private:
    [[nodiscard]] TPayEmplDoc *PayDoc() const;
    void buildHeader(QWidget *central);
    void buildGrid(QWidget *central);
    void periodDatesFromReference();
    void followFilterState();
    bool m_syncingPeriodic = false;
    bool m_numberTyped = false;
};

// Registers "122", "1000" ... "1028" and "999" with the document factory.
void RegisterPayEmplDocs();

} // namespace payroll
