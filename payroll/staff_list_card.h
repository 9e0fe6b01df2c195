#pragma once

#include "payroll/pay_card_form.h"
#include "views/document.h"

class QAbstractButton;

namespace controls {
class TDBEdit;
class TKivDBGrid;
class TKivDBRefEdit;
class TobContext;
class TobDBNavigator;
class TobSpeedButton;
} // namespace controls

namespace payroll {

// "Штатное расписание" (document type 120): a firm's positions from a date,
// by subdivision, section and post.
class TStaffListDoc : public views::TDocument
{
public:
    TStaffListDoc(Token token, const QString &params, int Mode = 0);

    [[nodiscard]] QString ViewName() const override { return QStringLiteral("Справочники : Штатное расписание"); }

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

// The schedule's card: the header and the grid of its lines. The header
// and the lines are written together by the save, so a new card left
// unsaved leaves nothing; a deleted line goes with the save too. Two lines
// of one position are merged: the wrong one is marked, then the right one
// chosen.
class TStaffListForm : public TPayCardForm
{
    Q_OBJECT

public:
    explicit TStaffListForm(QWidget *parent = nullptr);
    ~TStaffListForm() override;

    void Init(bool SelectMode, bool &Cancel) override;
    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;
    // The lines come back with the keys the database gave them, so a line
    // deleted next is deleted by its key.
    bool Save() override;

    // The merge button: marks the current line as the wrong one, or merges
    // the marked line into the current one. False when nothing was merged.
    bool CorrBtnClick();
    [[nodiscard]] int WrongMark() const { return m_wrong; }

    controls::TDBEdit *DBEdit1 = nullptr;
    controls::TDBEdit *DBEdit2 = nullptr;
    controls::TDBEdit *DBEdit3 = nullptr;
    controls::TKivDBRefEdit *cdClientSelfKivDBRE = nullptr;
    controls::TKivDBRefEdit *PeriodKivDBRE = nullptr;
    controls::TobContext *PeriodC = nullptr;
    controls::TobContext *obContextList = nullptr;
    controls::TobContext *obContextCateg = nullptr;
    controls::TobContext *DebetAnlC = nullptr;
    QAbstractButton *FilterSBtn = nullptr;
    QAbstractButton *FilterOnSBtn = nullptr;
    controls::TobDBNavigator *DBNavigator = nullptr;
    QAbstractButton *CorrBtn = nullptr;
    controls::TKivDBGrid *ListG = nullptr;

protected:
    void CardQAfterInsert() override;
    void CardQBeforePost() override;
    void ListQBeforePost() override;
    void ListQAfterOpen() override;
    [[nodiscard]] QString LineKeyField() const override;

private:
    void buildForm();
    void sectionChosen();
    void followFilterState();
    int m_wrong = 0;
};

// Registers "120" with the document factory.
void RegisterStaffList();
void UnregisterStaffList();

} // namespace payroll
