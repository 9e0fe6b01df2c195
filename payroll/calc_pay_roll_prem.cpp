// The premium lists of the whole-firm payroll window and the adding of an
// employee to its correction lists.
#include "payroll/calc_pay_roll.h"

#include "controls/kiv_query.h"
#include "payroll/payroll_common.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/rtl/errors.h"
#include "platform/ui/guarded.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/sql_utils.h"
#include "views/kiv_sql_list.h"
#include "views/reference_collector.h"

#include <QAction>
#include <QMenuBar>

namespace payroll {

namespace {

// The kinds of one premium list: the per cent, the relative per cent and
// the coefficient, with the document type their lines belong to.
struct PremKinds
{
    int abs;
    int rel;
    int coeff;
    int signDocum;
};

// The values are matched to the fields by position: here 175 is the kind of the per cent, 374 of
// the relative per cent, 369 of the coefficient, and 1004 is the document type. Reordering the
// fields of PremKinds would swap them without an error, as all four are plain integers.
constexpr PremKinds kPrem40Kinds{175, 374, 369, 1004};
constexpr PremKinds kPrem31Kinds{473, 1024, 982, 1005};

// The accrual kind a correction list's new line pays (filled in the list).
constexpr int kPremAddedKind = 934;

} // namespace

// Adds both premium entries directly to the menu bar, so one click starts them without a submenu.
// It has to run before Prem31Click, which hands Prem31MI itself to the calculation.
void TCalcPayRollForm::buildPremiumMenus()
{
    Prem40MI = menuBar()->addAction(QStringLiteral("Премия ИТР (40)"));
    Prem40MI->setObjectName(QStringLiteral("Prem40MI"));
    Prem31MI = menuBar()->addAction(QStringLiteral("Премия Повременщикам (31)"));
    Prem31MI->setObjectName(QStringLiteral("Prem31MI"));
    // The time workers' premium is the full calculation, asked under the
    // list's own caption.
    Prem31MI->setData(0);
    // The slots drop the returned bool; it matters only to callers that run the methods directly.
    connect(Prem40MI, &QAction::triggered, this, [this] { ui::guarded([this] { Prem40MIClick(); }, this); });
    connect(Prem31MI, &QAction::triggered, this, [this] { ui::guarded([this] { Prem31Click(); }, this); });
}

// Builds and configures the list but neither opens nor shows it, so that showPremL can give it to
// a watcher or to a modal window. Without a view the firm and the period go in as 0 and the list
// is read-only.
std::unique_ptr<views::TKivSQLList> TCalcPayRollForm::PremL(const QString &caption, int kindAbs, int kindRel,
                                                            int kindCoeff, int cdSignDocum)
{
    TCalcPayRoll *view = CalcView();
    auto list = std::make_unique<views::TKivSQLList>();
    list->SetFormCaption(caption);
    // The caption doubles as the memento ID, so the two premium lists, having different captions,
    // get different IDs.
    list->SetMementoID(caption);
    // No rows at all without a document type to store the per cents in.
    list->SetSQL({QStringLiteral("select * from ZP_Select_Prem_Screen (:cdClientFirm, :cdPeriod, :cdKindOfPay_Abs, "
                                 ":cdKindOfPay_Rel, :cdKindOfPay_Coeff) where cast(:cdSignDocum as integer) <> 0")});
    list->SetParam(QStringLiteral("cdClientFirm"), view ? view->cdClientFirm : 0);
    list->SetParam(QStringLiteral("cdPeriod"), view ? view->cdPeriod : 0);
    list->SetParam(QStringLiteral("cdKindOfPay_Abs"), kindAbs);
    list->SetParam(QStringLiteral("cdKindOfPay_Rel"), kindRel);
    list->SetParam(QStringLiteral("cdKindOfPay_Coeff"), kindCoeff);
    // The type is needed twice: a value of 0 makes the select's where clause drop its rows, and
    // the save statement below names it too.
    list->SetParam(QStringLiteral("cdSignDocum"), cdSignDocum);
    // The rows come from a selectable procedure, so they are saved through a procedure as well.
    // The coefficient's kind is not among its arguments: the coefficient is only displayed, while
    // the two per cents can be changed.
    list->SetModifySQL({QStringLiteral(
        "execute procedure Update_Prem (:cdDocum, :cdEmployee, :cdEmployeeMove, :cdPeriod_Out, :cdClientSelf, "
        ":cdClientFirm, :cdUchastok, :Percent, :Percent_Rel, :cdKindOfPay_Abs, :cdKindOfPay_Rel, :cdSignDocum)")});
    list->SetKeyField(QStringLiteral("cdEmployee"));
    list->SetDefaultOrderingList({QStringLiteral("ClientSelf"), QStringLiteral("Uchastok"), QStringLiteral("TabNom")});
    list->SetEditBtnEnabled(true);
    list->SetEditBtnCaption(QStringLiteral("Редактировать"));
    list->SetSaveBtnEnabled(true);
    list->SetSaveAfterPost(true);
    // The per cents change the pay: the firm's right to change it.
    list->SetReadOnly(!view || !shell::HasFirmRight(1003, view->cdClientFirm));
    // Differs from an ordinary column only in the fixed two decimals, which are shown for whole
    // amounts too.
    const auto money = [](const char *field, const char *title) {
        controls::TKivColumnDesc c = detail::column(field, title, 80);
        c.DisplayFormat = QStringLiteral("0.00");
        return c;
    };
    // Only Percent and Percent_Rel are built as edit columns, and they are the two entered values
    // that the save statement takes. Making another column editable would need a matching argument
    // there, or its changes would not be stored.
    list->SetColumns(
        {detail::column("cdEmployee", "Код сотрудника", 50, false), detail::column("TabNom", "Таб.№", 50),
         detail::column("Employee", "Сотрудник", 200), detail::column("ClientSelf", "П/р", 80),
         detail::column("ClientSelfLong", "П/р полностью", 160), detail::column("Uchastok", "Участок", 80),
         detail::column("UchastokLong", "Участок полностью", 160), detail::editColumn("Percent", "Процент премии", 70),
         detail::editColumn("Percent_Rel", "Процент лишения/увеличения", 70),
         detail::column("Coeff", "Коэфф. вып. показ.", 60), money("SummaPay", "Сумма"),
         money("Summa_Base", "Заработок для расч."), detail::column("cdEmployeeMove", "cdEmployeeMove", 50, false)});
    return list;
}

// Runs the calculation through CalcWholeFirm40PremMI, so the Tag of that action decides what is
// calculated. The list is built afterwards and so reads the rows as the calculation left them.
bool TCalcPayRollForm::Prem40MIClick()
{
    const bool calculated = CalcWholeFirmMIClick(CalcWholeFirm40PremMI);
    showPremL(QStringLiteral("Премия ИТР (40)"), kPrem40Kinds.abs, kPrem40Kinds.rel, kPrem40Kinds.coeff,
              kPrem40Kinds.signDocum);
    return calculated;
}

// Unlike Prem40MIClick it passes its own menu entry as the calculation item, so the kind and the
// caption of the question both come from Prem31MI.
bool TCalcPayRollForm::Prem31Click()
{
    const bool calculated = CalcWholeFirmMIClick(Prem31MI);
    showPremL(QStringLiteral("Премия Повременщикам (31)"), kPrem31Kinds.abs, kPrem31Kinds.rel, kPrem31Kinds.coeff,
              kPrem31Kinds.signDocum);
    return calculated;
}

// The list lives only as long as this call. A watcher gets a reference to it and must not keep
// that reference, since the list is destroyed on return.
void TCalcPayRollForm::showPremL(const QString &caption, int kindAbs, int kindRel, int kindCoeff, int cdSignDocum)
{
    std::unique_ptr<views::TKivSQLList> list = PremL(caption, kindAbs, kindRel, kindCoeff, cdSignDocum);
    if (premListWatcher())
        premListWatcher()(*list);
    else
        list->ShowModal();
}

// The watcher is a function-local static: it is created at first use and shared by all forms of
// the class, so one that was set stays in force until it is replaced.
TCalcPayRollForm::PremListWatcher &TCalcPayRollForm::premListWatcher()
{
    static PremListWatcher watcher;
    return watcher;
}

// Passing an empty function brings the modal window back, because showPremL tests the watcher
// before calling it.
void TCalcPayRollForm::SetPremListWatcher(PremListWatcher watcher)
{
    premListWatcher() = std::move(watcher);
}

// Works in three stages: the checks, the choice of the employee, then one transaction that finds
// or creates the document, finds or creates his line and recalculates him. False means a missing
// view or data module, a missing right or no choice; a failed calculation is thrown as rtl::Error
// instead.
bool TCalcPayRollForm::CustomPayedLNewBtnClick(controls::TKivQuery &list, int cdSignDocum)
{
    TCalcPayRoll *view = CalcView();
    if (!view || !shell::DrugDataModule)
        return false;
    // The right is checked before the choice, so a user without it is not asked to pick an
    // employee first.
    if (!shell::CheckFirmRight(1003, view->cdClientFirm, true))
        return false;
    // The optional keeps "nothing chosen" apart from a key. The reference path turns a key of 0 or
    // less into nothing, while a value from ChooseEmployee is taken as given.
    std::optional<int> chosen;
    if (ChooseEmployee) {
        chosen = ChooseEmployee();
    } else {
        int key = 0;
        QString text;
        bool accept = false;
        views::ReferenceCollector().InputValue(QStringLiteral("StaffEmployeeRef"), QString(), key, text, accept,
                                               nullptr);
        if (accept && key > 0)
            chosen = key;
    }
    if (!chosen)
        return false;
    const int employee = *chosen;
    data::Connection &db = shell::DrugDataModule->MainBase();
    int res = 0;
    // The additional document, its line and the employee's calculation go
    // together: a failing calculation leaves neither behind.
    detail::inOwnTransaction(&db, [&] {
        // The search uses the same period, firm, start date, type and number that the insert below
        // writes, so the next employee added finds the document again. Should several match, the
        // ordering makes the lowest key win each time.
        data::Query q(db);
        q.setSQL(QStringLiteral("select first 1 cdDocum from DocumRef where cdPeriod = :P and cdClientSelf = :F "
                                "and DocDate = :D and cdSignDocum = :S and DocNumber = 'Дополнительно' "
                                "order by cdDocum"));
        q.ParamByName(QStringLiteral("P")).setAsInteger(view->cdPeriod);
        q.ParamByName(QStringLiteral("F")).setAsInteger(view->cdClientFirm);
        q.ParamByName(QStringLiteral("D")).setValue(view->StartDate);
        q.ParamByName(QStringLiteral("S")).setAsInteger(cdSignDocum);
        q.Open();
        // Here 0 stands for "no such document yet" and leads to the insert.
        int docum = q.IsEmpty() ? 0 : q.Fields(0)->AsInteger();
        q.Close();
        if (docum == 0) {
            // The key is drawn before the insert because DocumRef, MoveOrderRef and the employee's
            // line all have to carry the same one.
            docum = shell::NextKey(QStringLiteral("DocumRef"));
            shell::ExecSQLStatement(
                QStringLiteral("insert into DocumRef (cdDocum, cdPeriod, cdClientSelf, DocDate, cdSignDocum, "
                               "DocNumber, Options) values (:K, :P, :F, :D, :S, 'Дополнительно', 0)"),
                {{QStringLiteral("K"), docum},
                 {QStringLiteral("P"), view->cdPeriod},
                 {QStringLiteral("F"), view->cdClientFirm},
                 {QStringLiteral("D"), view->StartDate},
                 {QStringLiteral("S"), cdSignDocum}});
            shell::ExecSQLStatement(QStringLiteral("insert into MoveOrderRef (cdDocum) values (:K)"),
                                    {{QStringLiteral("K"), docum}});
        }
        // One line an employee: adding him again only recalculates.
        QVariant existing;
        shell::SelectValue(
            QStringLiteral("select count(*) from ClientDocList where cdDocum = :K and cdClient = :E "
                           "and cdKindOfPay = :KIND"),
            existing,
            {{QStringLiteral("K"), docum}, {QStringLiteral("E"), employee}, {QStringLiteral("KIND"), kPremAddedKind}});
        // The count covers this document, this employee and kind 934 together, so a line of his
        // with another kind does not prevent the insert.
        if (existing.toInt() == 0) {
            // Without a department of its own the line goes to the one of
            // his latest move: the firm itself is no department his pay is
            // calculated in.
            const int line = shell::NextKey(QStringLiteral("ClientDocList"));
            shell::ExecSQLStatement(
                QStringLiteral("insert into ClientDocList (cdDocum, cdSignDocum, cdPeriod, cdClientSelf, cdKindOfPay, "
                               "cdClient, ValueDP, cdClientDoc, cdPayForm) values (:K, :S, :P, 0, :KIND, :E, 0, "
                               ":L, 0)"),
                {{QStringLiteral("K"), docum},
                 {QStringLiteral("S"), cdSignDocum},
                 {QStringLiteral("P"), view->cdPeriod},
                 {QStringLiteral("KIND"), kPremAddedKind},
                 {QStringLiteral("E"), employee},
                 {QStringLiteral("L"), line}});
        }
        // The new line's kind is paid with the advance (cdWhen 1), which
        // the calculation writes in its advance mode; the wages' mode would
        // write no row, and the list would never show the employee.
        data::Query begin(db);
        begin.setSQL(QStringLiteral("execute procedure PAY_CALC_BEGIN(:F)"));
        begin.ParamByName(QStringLiteral("F")).setAsInteger(view->cdClientFirm);
        begin.ExecSQL();
        data::Query calc(db);
        // The last argument, 2, is the advance mode described above.
        calc.setSQL(QStringLiteral("select Res, Msg from Calc_Pay_Empl(:F, :E, :P, 2)"));
        calc.ParamByName(QStringLiteral("F")).setAsInteger(view->cdClientFirm);
        calc.ParamByName(QStringLiteral("E")).setAsInteger(employee);
        calc.ParamByName(QStringLiteral("P")).setAsInteger(view->cdPeriod);
        calc.Open();
        // A procedure that returns no row counts as result 0 and so fails the test below like any
        // other value than 1.
        res = calc.IsEmpty() ? 0 : calc.Fields(0)->AsInteger();
        const QString why = calc.IsEmpty() ? QString() : calc.Fields(1)->AsString().trimmed();
        calc.Close();
        // Throwing inside the transaction is what takes back the document and the line. The
        // procedure's own message goes to the user; the fixed text replaces it when it is empty or
        // consists of blanks, which were trimmed above.
        if (res != 1)
            throw rtl::Error(why.isEmpty() ? QStringLiteral("Зарплата сотрудника не рассчитана") : why);
    });
    // The open list does not yet hold the row the calculation wrote, so it is read again once the
    // transaction is over, and the cursor is then put on the added employee.
    list.Close();
    list.Open();
    list.Locate(QStringLiteral("CDEMPLOYEE"), employee);
    return true;
}

} // namespace payroll
