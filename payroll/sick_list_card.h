#pragma once

#include "payroll/absence_card.h"
#include "views/document.h"

class QAbstractButton;
class QCheckBox;
class QLabel;

namespace payroll {

// "Больничный лист" (document type 126): one period of an employee's
// incapacity for work, with what the payroll needs to pay it.
class TPaySickListDoc : public views::TDocument
{
public:
    TPaySickListDoc(Token token, const QString &params, int Mode = 0);

    [[nodiscard]] QString ViewName() const override { return QStringLiteral("Карточка: Больничный лист"); }

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

class TPaySickListForm : public TAbsenceCardForm
{
    Q_OBJECT

public:
    explicit TPaySickListForm(QWidget *parent = nullptr);
    ~TPaySickListForm() override;

    void Init(bool SelectMode, bool &Cancel) override;
    // The certificate's kind 0-3: the percent and family edits; while the
    // line is edited, the kinds of pay from the settings ("Pr" for kind 2).
    void KindRGChange(int kind);
    // "Подсчитать кол-во дней": saves, and only after a successful save has
    // the database count the days, then reloads. False when nothing ran.
    bool CalcDaysBtnClick();
    // The care days of the two years beside "Дней ухода:".
    void ShowCareDays();

    controls::TDBEdit *RegDateE = nullptr;
    controls::TDBEdit *FromDateE = nullptr;
    controls::TDBEdit *ToDateE = nullptr;
    controls::TDBEdit *DaysMainE = nullptr;
    controls::TDBEdit *DaysPrevE = nullptr;
    controls::TDBEdit *DaysNextE = nullptr;
    controls::TDBEdit *DaysProfitE = nullptr;
    controls::TDBEdit *Percent_Main_E = nullptr;
    controls::TDBEdit *RealDateE = nullptr;
    controls::TKivDBRefEdit *FamilyE = nullptr;
    controls::TKivDBRefEdit *KindOfPayE = nullptr;
    controls::TKivDBRefEdit *KindOfPayPrevE = nullptr;
    controls::TKivDBRefEdit *KindOfPayNextE = nullptr;
    controls::TKivDBRefEdit *KindOfPayProfitE = nullptr;
    controls::TobContext *FamilyC = nullptr;
    QLabel *PercentL = nullptr;
    QLabel *CareDaysL = nullptr;
    QLabel *FromYearL = nullptr;
    QLabel *FromYearDaysL = nullptr;
    QLabel *ToYearL = nullptr;
    QLabel *ToYearDaysL = nullptr;
    QGroupBox *KindRG = nullptr;
    QButtonGroup *KindButtons = nullptr;
    QAbstractButton *CalcDaysBtn = nullptr;
    QCheckBox *ContinueCB = nullptr;
    QCheckBox *MinimumCB = nullptr;
    QCheckBox *StornCB = nullptr;
    std::vector<QWidget *> SalaryControls;

protected:
    void CardQAfterOpen() override;
    void CardQBeforePost() override;
    void ListQBeforePost() override;
    void ListQAfterOpen() override;
    void DSDataChange() override;
    [[nodiscard]] QString LineKeyField() const override;

private:
    void buildForm();
    void listAfterInsert();
    void showKind(int kind);
    void applyLock();
    QCheckBox *flagBox(QWidget *parent, const char *name, const QString &caption, const char *field);
    int m_shownKind = -1;
};

// Registers "126" with the document factory.
void RegisterPaySickList();
void UnregisterPaySickList();

} // namespace payroll
