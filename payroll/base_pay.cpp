/*
 * Shows the pay fund of one department for one period with its employees' pay, lets the user
 * change the fund and runs the calculation that distributes it. TBasePay carries the firm and
 * period keys, and the form reads them through PayView to fill its query parameters. CardQ holds
 * the fund and its coefficient, ListQ the employees; the fund alone is written back directly,
 * through CardUpd. Enter in the fund edit goes through eventFilter to FZPDBEEnter, which saves and
 * reopens the card. The button stores a fund still in edit, runs the stored procedure and then
 * reopens both sets.
 */
#include "payroll/base_pay.h"

#include "controls/db_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/layout_store.h"
#include "controls/save_data_sets.h"
#include "controls/xml_node.h"
#include "payroll/payroll_common.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/data/stored_proc.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/script_update_sql.h"
#include "views/reference_collector.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace payroll {

// The keys are set after construction, so they must be in place before the form's Init reads them.
views::ViewPtr<TBasePay> TBasePay::Create(int cdClientSelf, int cdPayPeriod)
{
    views::ViewPtr<TBasePay> view = TView::make<TBasePay>(QString());
    view->cdClientSelf = cdClientSelf;
    view->cdPayPeriod = cdPayPeriod;
    return view;
}

std::unique_ptr<views::TViewForm> TBasePay::FormClass()
{
    return std::make_unique<TBasePayForm>();
}

// Only builds the sets and controls; nothing is opened here, because the view with the two keys is
// first used in Init.
TBasePayForm::TBasePayForm(QWidget *parent)
    : TViewForm(parent)
{
    setObjectName(QStringLiteral("BasePayForm"));
    setWindowTitle(QStringLiteral("Расчет ЗП по подразделению"));
    resize(1000, 560);

    CardQ = detail::newQuery(this, "CardQ");
    // PERIODCODE and cdClientSelf are not shown, but the update script takes its OLD_ keys from
    // them, so they must stay in the select.
    CardQ->setSQL(QStringLiteral("select PERIODCODE, DISTRCOEFF, SUMMTARIF, SUMMKTU, SUMMFZP, cdClientSelf "
                                 "from SELECT_FZP_DATA (:CDCLIENTSELF,:CDPAYPERIOD)"));
    // With cached updates Post keeps the change locally; it goes to the database when FZPDBEEnter
    // calls SaveDataSets.
    CardQ->setCachedUpdates(true);
    CardUpd = new shell::TScriptUpdateSQL(this);
    // The fund is the department's parameter 200 of the period: written
    // whether or not the period has it yet.
    CardUpd->setModifySQL(
        {QStringLiteral("update or insert into PeriodParamList (cdPeriod, cdParam, cdClientSelf, cdMain, ParamValDP) "
                        "values (:OLD_PeriodCode, 200, :OLD_cdClientSelf, 0, :SummFZP) "
                        "matching (cdPeriod, cdParam, cdClientSelf, cdMain)")});
    CardUpd->setDataSet(CardQ);
    CardDS = new data::DataSource(CardQ, this);
    ListQ = detail::newQuery(this, "ListQ");
    // This set has no update script: the employees' figures change on the server, and the form
    // sees them by reopening the list.
    ListQ->setSQL(QStringLiteral("select CLIENT, TABNOM, TARIF, STAFFPOST, CLASS, CDPAYBASE, CDPAYROLL, CDEMPLOYEE, "
                                 "WORKDAYS, WORKHOURS, KTU, ADDPAYFZP, ADDPAYFNC, SUMMTARIF, SummKTU, SUMMA from "
                                 "SELECT_BASEPAYLIST (:CDCLIENTSELF, :CDPAYPERIOD) order by TabNom"));
    // These sums need the same field names as the select above.
    for (const char *total : {"SUMMTARIF", "SUMMKTU", "SUMMA"})
        ListQ->Aggregates().Add(QLatin1String(total));

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    auto *head = new QGridLayout();
    ClientSelfL = new QLabel(central);
    ClientSelfL->setObjectName(QStringLiteral("ClientSelfL"));
    PayPeriodL = new QLabel(central);
    PayPeriodL->setObjectName(QStringLiteral("PayPeriodL"));
    head->addWidget(new QLabel(QStringLiteral("Подразделение"), central), 0, 0);
    head->addWidget(ClientSelfL, 0, 1, 1, 3);
    head->addWidget(new QLabel(QStringLiteral("Период"), central), 1, 0);
    head->addWidget(PayPeriodL, 1, 1, 1, 3);
    auto *fundLabel = new QLabel(QStringLiteral("ФЗП "), central);
    FZPDBE = new controls::TDBEdit(central);
    FZPDBE->setObjectName(QStringLiteral("FZPDBE"));
    FZPDBE->setDataSource(CardDS);
    FZPDBE->setDataField(QStringLiteral("SUMMFZP"));
    FZPDBE->setDisplayFormat(QStringLiteral("0.00"));
    FZPDBE->installEventFilter(this);
    // Enter here stores the fund (below); the window must not take it first
    // to move on to the next control.
    FZPDBE->setProperty("keepsEnterEscape", true);
    fundLabel->setBuddy(FZPDBE);
    auto *coeffLabel = new QLabel(QStringLiteral("к-т распределения"), central);
    DistrCoeffDBE = new controls::TDBEdit(central);
    DistrCoeffDBE->setObjectName(QStringLiteral("DistrCoeffDBE"));
    DistrCoeffDBE->setDataSource(CardDS);
    DistrCoeffDBE->setDataField(QStringLiteral("DISTRCOEFF"));
    // The coefficient is for display; the update script does not write it.
    DistrCoeffDBE->setReadOnly(true);
    DistrCoeffDBE->setEnabled(false);
    coeffLabel->setBuddy(DistrCoeffDBE);
    head->addWidget(fundLabel, 2, 0);
    head->addWidget(FZPDBE, 2, 1);
    head->addWidget(coeffLabel, 2, 2);
    head->addWidget(DistrCoeffDBE, 2, 3);
    CalcFZPCB = new QCheckBox(QStringLiteral("рассчитать"), central);
    CalcFZPCB->setObjectName(QStringLiteral("CalcFZPCB"));
    auto *button = new QPushButton(QStringLiteral("Расчет доплаты"), central);
    button->setObjectName(QStringLiteral("Button1"));
    Button1 = button;
    head->addWidget(CalcFZPCB, 2, 4);
    head->addWidget(button, 2, 5);
    head->setColumnStretch(6, 1);
    layout->addLayout(head);

    ListG = new controls::TKivDBGrid(central);
    ListG->setObjectName(QStringLiteral("ListG"));
    ListG->setQuery(ListQ);
    const auto money = [](const char *field, const char *title, int width) {
        controls::TKivColumnDesc c = detail::column(field, title, width);
        c.DisplayFormat = QStringLiteral("0.00");
        return c;
    };
    ListG->SetColumns({detail::column("CDEMPLOYEE", "Код сотр.", 50), detail::column("TABNOM", "Таб.№", 50),
                       detail::column("CLIENT", "Ф.И.О.", 200), detail::column("STAFFPOST", "Должность", 120),
                       detail::column("CLASS", "Разряд", 60), money("TARIF", "Оклад/тариф", 80),
                       detail::column("WORKDAYS", "Дни (отработано)", 60), money("WORKHOURS", "Часы (отработано)", 60),
                       money("SUMMTARIF", "ЗП по тарифу", 90), detail::column("KTU", "КТУ", 50),
                       money("SUMMKTU", "Расчетная сумма", 90), money("ADDPAYFZP", "Допл. из ФЗП", 90),
                       money("ADDPAYFNC", "Допл. из ФНЦ", 90), money("SUMMA", "ВСЕГО", 90),
                       detail::column("CDPAYROLL", "CDPAYROLL", 50, false),
                       detail::column("CDPAYBASE", "CDPAYBASE", 50, false)});
    ListG->SetFooterVisible(true);
    ListG->StoreLayout();
    layout->addWidget(ListG, 1);
    setCentralWidget(central);
    connect(button, &QPushButton::clicked, this, [this] { ui::guarded([this] { Button1Click(); }, this); });
}

// The fund edit is a child widget and is deleted by the base destructor, after this class's part
// of the form is gone. The filter is taken off while its handler still exists.
TBasePayForm::~TBasePayForm()
{
    FZPDBE->removeEventFilter(this);
}

// Gives null when the form has no view or one of another type, so callers test the result before
// using the keys.
TBasePay *TBasePayForm::PayView() const
{
    return dynamic_cast<TBasePay *>(View());
}

// The right to see the department's pay is checked before the base Init and before any query is
// opened, so a refused window loads no figures.
void TBasePayForm::Init(bool SelectMode, bool &Cancel)
{
    // The department's fund and each employee's extra pay.
    if (TBasePay *view = PayView(); view && !detail::PayWindowAllowed(view->cdClientSelf)) {
        Cancel = true;
        return;
    }
    TViewForm::Init(SelectMode, Cancel);
    TBasePay *view = PayView();
    if (Cancel || !view)
        return;
    QString text;
    bool accept = false;
    views::ReferenceCollector().GetValue(QStringLiteral("FirmRef"), view->cdClientSelf, text, accept, nullptr);
    ClientSelfL->setText(text);
    // Text and flag are reset between the two lookups, so that a period which is not found cannot
    // show the department's name.
    text.clear();
    accept = false;
    views::ReferenceCollector().GetValue(QStringLiteral("PeriodRef"), view->cdPayPeriod, text, accept, nullptr);
    PayPeriodL->setText(text);
    // The list is closed before its parameters change, so that Open runs the query with the new
    // keys.
    ListQ->Close();
    ListQ->ParamByName(QStringLiteral("CDCLIENTSELF")).setValue(view->cdClientSelf);
    ListQ->ParamByName(QStringLiteral("CDPAYPERIOD")).setValue(view->cdPayPeriod);
    ListQ->Open();
    openCard();
}

// Reloads the fund and the coefficient from the database. Init, a successful save and the
// calculation all end here, so the edits show what is stored and not what was typed. The employee
// list is left as it is.
void TBasePayForm::openCard()
{
    TBasePay *view = PayView();
    if (!view)
        return;
    CardQ->Close();
    CardQ->ParamByName(QStringLiteral("CDCLIENTSELF")).setValue(view->cdClientSelf);
    CardQ->ParamByName(QStringLiteral("CDPAYPERIOD")).setValue(view->cdPayPeriod);
    CardQ->Open();
}

bool TBasePayForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FZPDBE && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter, so both are
        // tested.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ui::guarded([this] { FZPDBEEnter(); }, this);
            // The key is consumed whether or not the fund was saved, so nothing else reacts to it.
            return true;
        }
    }
    return TViewForm::eventFilter(watched, event);
}

// Returns true only when a new fund has reached the database; a closed card, a negative or
// unchanged fund and a failed save all give false.
bool TBasePayForm::FZPDBEEnter()
{
    if (!CardQ->Active() || CardQ->IsEmpty())
        return false;
    // The fund typed and Enter: the card need not have gone into editing
    // for the text to count (going into it shows the field again, so the
    // text is taken first).
    const QString typed = FZPDBE->text().trimmed();
    if (!CardQ->isEditing())
        CardQ->Edit();
    data::Field *fund = CardQ->FieldByName(QStringLiteral("SUMMFZP"));
    // The comparison is made with the value loaded from the database, so it does not matter
    // whether the edit has already passed the new text on to the field.
    const double before = fund->OldValue().toDouble();
    // An empty edit sets nothing, and the field keeps the value it has.
    if (!typed.isEmpty())
        fund->setAsString(typed);
    if (fund->AsFloat() < 0) {
        // A negative fund would take pay away through a negative
        // coefficient: the one stored stays.
        CardQ->Cancel();
        ui::DialogService::instance().ErrorBox(
            QStringLiteral("Фонд заработной платы не может быть отрицательным: %1").arg(typed));
        return false;
    }
    // The fund is shown with two decimals, so a difference below half a hundredth counts as none.
    // With 1000.00 stored, 1000.004 differs by 0.004 and is dropped, while 1000.01 differs by 0.01
    // and is saved.
    if (std::abs(fund->AsFloat() - before) < 0.005) {
        // Nothing changed: nothing is written.
        CardQ->Cancel();
        return false;
    }
    CardQ->Post();
    bool success = false;
    // CardUpd's script runs here and writes parameter 200 of the period.
    controls::SaveDataSets({CardQ}, success);
    // The card is reopened only after a successful write.
    if (success)
        openCard();
    return success;
}

void TBasePayForm::Button1Click()
{
    TBasePay *view = PayView();
    if (!view || !shell::DrugDataModule)
        return;
    // The procedure gets just the two keys and the checkbox, so a fund still being typed can reach
    // it only through the database and has to be stored first. If it is refused or unchanged, the
    // calculation goes on with the stored one.
    if (CardQ->isEditing())
        FZPDBEEnter();
    // The current employee is remembered before the list is closed, because reopening loses the
    // position.
    const int key = detail::fieldInt(*ListQ, "CDPAYBASE");
    const int employee = detail::fieldInt(*ListQ, "CDEMPLOYEE");
    data::StoredProc proc(shell::DrugDataModule->MainBase());
    proc.setStoredProcName(QStringLiteral("CALC_DISTRIBUTION_COEFF"));
    proc.ParamByName(QStringLiteral("CDCLIENTSELF")).setValue(view->cdClientSelf);
    proc.ParamByName(QStringLiteral("CDPAYPERIOD")).setValue(view->cdPayPeriod);
    proc.ParamByName(QStringLiteral("CALC_FZP")).setValue(CalcFZPCB->isChecked() ? 1 : 0);
    proc.ExecProc();
    // Both sets are read again, since the calculation may have changed the fund and the
    // coefficient as well as the employees' sums.
    openCard();
    ListQ->Close();
    ListQ->Open();
    // An employee may have no base pay row yet. With CDPAYBASE 0 and CDEMPLOYEE 35 the row is
    // found again by employee 35; with both 0 the list stays where it opened.
    if (key != 0)
        ListQ->Locate(QStringLiteral("CDPAYBASE"), key);
    else if (employee != 0)
        ListQ->Locate(QStringLiteral("CDEMPLOYEE"), employee);
}

// The description starts as the grid's current layout and the saved node is read over it before it
// goes back to the grid. The name "ListG" must match the one in SaveSettings.
void TBasePayForm::LoadSettings(const controls::XmlNode &Node)
{
    TViewForm::LoadSettings(Node);
    controls::GridLayoutDesc layout = ListG->layoutDesc();
    controls::LoadGridLayoutNode(Node, layout, ListQ, QStringLiteral("ListG"));
    ListG->applyLayoutDesc(layout);
}

void TBasePayForm::SaveSettings(controls::XmlNode &Node)
{
    // Old children are removed first, so repeated saves do not pile up. This has to come before
    // the base class writes its own settings, or they would be lost.
    Node.clearChildren();
    TViewForm::SaveSettings(Node);
    controls::SaveGridLayoutNode(Node, ListG->layoutDesc(), ListQ, QStringLiteral("ListG"));
}

} // namespace payroll
