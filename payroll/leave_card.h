#pragma once

#include "payroll/absence_card.h"
#include "views/document.h"

class QAbstractButton;
class QCheckBox;
class QLabel;

namespace payroll {

// "Отпуск сотрудника" (document type 125): one employee's leave, or a
// compensation for leave not taken, for the payroll to pay.
class TPayLeaveDoc : public views::TDocument
{
public:
    TPayLeaveDoc(Token token, const QString &params, int Mode = 0);

    [[nodiscard]] QString ViewName() const override { return QStringLiteral("Карточка: Отпуск"); }

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

class TPayLeaveForm : public TAbsenceCardForm
{
    Q_OBJECT

public:
    explicit TPayLeaveForm(QWidget *parent = nullptr);
    ~TPayLeaveForm() override;

    void Init(bool SelectMode, bool &Cancel) override;
    // The calculation type 0, 1 or 2: captions and visibility; while the
    // leave row is edited, the kinds of pay from the settings.
    void CompensationRGChange(int type);

    controls::TDBEdit *CommentE = nullptr;
    controls::TDBEdit *CalcDateE = nullptr;
    controls::TDBEdit *RealDateE = nullptr;
    controls::TDBEdit *MainVacDaysE = nullptr;
    controls::TDBEdit *AddVacDaysE = nullptr;
    controls::TDBEdit *RelaxDateStartE = nullptr;
    controls::TDBEdit *RelaxDateStopE = nullptr;
    controls::TDBEdit *PeriodStartE = nullptr;
    controls::TDBEdit *PeriodStopE = nullptr;
    controls::TKivDBRefEdit *RelaxTypeE = nullptr;
    controls::TKivDBRefEdit *KindOfPayE = nullptr;
    controls::TKivDBRefEdit *KindOfPayNextE = nullptr;
    controls::TKivDBRefEdit *KindOfPayOverNormE = nullptr;
    QLabel *CalcDateL = nullptr;
    QLabel *MainVacDaysL = nullptr;
    QLabel *AddVacDaysL = nullptr;
    QLabel *AddVacDaysUnitL = nullptr;
    QGroupBox *RelaxPeriodGB = nullptr;
    QGroupBox *PeriodGB = nullptr;
    QGroupBox *CompensationRG = nullptr;
    QButtonGroup *CompensationButtons = nullptr;
    QCheckBox *StornoCB = nullptr;

protected:
    void CardQAfterOpen() override;
    void ListQBeforePost() override;
    void ListQAfterOpen() override;
    void DSDataChange() override;
    [[nodiscard]] QString LineKeyField() const override;

private:
    void buildForm();
    void listAfterInsert();
    void relaxStartChanged();
    void showCompensation(int type);
    void applyLock();
    int m_shownType = -1;
};

// Registers "125" with the document factory.
void RegisterPayLeave();
void UnregisterPayLeave();

} // namespace payroll
