#pragma once

#include "payroll/payroll_run.h"
#include "views/document.h"
#include "views/view_form.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QLabel;

namespace controls {
class TKivQuery;
}
namespace views {
class TKivSQLList;
}

namespace payroll {

class TGaugeForm;
class TSimpleMemoForm;

// "Расчет ЗП" of a whole firm: the calculation of its pay period, the
// fixing of what was calculated and the bank card files.
class TCalcPayRoll : public views::TDocument
{
public:
    TCalcPayRoll(Token token, const QString &params, int Mode);

    // startDate: the working period start, as text or a date.
    [[nodiscard]] static views::ViewPtr<TCalcPayRoll> Create(int cdClientFirm, const QVariant &startDate);

    [[nodiscard]] QString ViewName() const override { return QStringLiteral("CalcPayRollMI"); }
    [[nodiscard]] int HelpContext() const override { return -1; }

    int cdClientFirm = 0;
    int cdPeriod = 0;
    QDate StartDate;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

class TCalcPayRollForm : public views::TViewForm
{
    Q_OBJECT

public:
    explicit TCalcPayRollForm(QWidget *parent = nullptr);
    ~TCalcPayRollForm() override;

    // throws rtl::Error "Код периода не определен." for a start without a
    // pay period
    void Init(bool SelectMode, bool &Cancel) override;

    // The calculation of the item's kind (its Tag); false when refused,
    // declined, cancelled or failed (the rows as they were).
    bool CalcWholeFirmMIClick(QAction *item);
    // Fixes (Fix 1) or cancels the fixing of the period's rows of lines of
    // type S (0: all but advance, efficiency premium, leave, sick leave)
    // after the question (none when empty); the rows changed, -1 when
    // declined or refused.
    int SetPayed(const QString &Question, int S, int Fix);
    // The fix and cancel items: the item's caption and "?" as question.
    int PayedMIClick(QAction *item, int S);
    // The bank card file of the item's Tag (0 advance, 1 efficiency premium,
    // 2 second half); the path written, empty when cancelled.
    QString ExportAdvanceToBankFileMIClick(QAction *item);
    // The advance-analysis file after an advance calculation; its path.
    QString WriteAdvanceAnalysis();
    // The correction list of the firm's period rows from lines of the type,
    // edited before they are paid (read-only without right 1003).
    [[nodiscard]] std::unique_ptr<views::TKivSQLList> CustomPayedL(int cdSignDocum, const QString &caption);
    void ShowCustomPayed(int cdSignDocum, const QString &caption);

    // The premium lists: the calculation of the item (shown also when
    // refused or declined), then the list of per cents; true when the
    // calculation ran.
    bool Prem40MIClick();
    bool Prem31Click();
    [[nodiscard]] std::unique_ptr<views::TKivSQLList> PremL(const QString &caption, int kindAbs, int kindRel,
                                                            int kindCoeff, int cdSignDocum);
    // "Новый <F3>" of a correction list of the type: the chosen employee's
    // line in the period's additional document and his calculation, in one
    // transaction; true when added.
    bool CustomPayedLNewBtnClick(controls::TKivQuery &list, int cdSignDocum);
    // The employee choice of CustomPayedLNewBtnClick (empty: the staff
    // reference "StaffEmployeeRef").
    std::function<std::optional<int>()> ChooseEmployee;
    // Tests take a premium list instead of its modal window.
    using PremListWatcher = std::function<void(views::TKivSQLList &)>;
    static void SetPremListWatcher(PremListWatcher watcher);

    // Tests run the calculation's worker and watch its gauge through this.
    using GaugeWatcher = std::function<void(TGaugeForm &, TPayrollRun &)>;
    static void SetGaugeWatcher(GaugeWatcher watcher);

    QLabel *ClientFirmL = nullptr;
    QLabel *PeriodL = nullptr;
    QAction *CalcAdvanceWholeFirmMI = nullptr;
    QAction *CalcPremEffectWholeFirmMI = nullptr;
    QAction *CalcWholeFirmMI = nullptr;
    QAction *CalcWholeFirmSdelPremMI = nullptr;
    QAction *CalcWholeFirm40PremMI = nullptr;
    QAction *ExportAdvanceToBankFileMI = nullptr;
    QAction *Export73ToBankFileMI = nullptr;
    QAction *N6 = nullptr;
    QAction *PayAdvanceFullMI = nullptr;
    QAction *CancelAdvanceFullMI = nullptr;
    QAction *Pay73FullMI = nullptr;
    QAction *Cancel73FullMI = nullptr;
    QAction *PayZPFullMI = nullptr;
    QAction *CamcelZPFullMI = nullptr;
    QAction *AdvanceShowFullMI = nullptr;
    QAction *Show73FullMI = nullptr;
    QAction *PayRollFullMI = nullptr;
    QAction *Prem40MI = nullptr;
    QAction *Prem31MI = nullptr;

    // The error list of the last calculation (kept for tests until the next).
    QString LastErrorCaption;
    QString LastErrorText;
    bool LastErrorShown = false;

private:
    [[nodiscard]] TCalcPayRoll *CalcView() const;
    PayrollRunResult runCalculation(const PayrollRunRequest &request);
    void buildPremiumMenus();
    void showPremL(const QString &caption, int kindAbs, int kindRel, int kindCoeff, int cdSignDocum);
    static PremListWatcher &premListWatcher();
};

// Registers "TCalcPayRoll" (firm, working period start) and the statement
// card's other payroll-run entries; Unregister takes them back.
void RegisterCalcPayRoll();
void UnregisterCalcPayRoll();

} // namespace payroll
