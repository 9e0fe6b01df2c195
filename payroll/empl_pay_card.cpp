/*
 * Shows one employee's payroll card: the employee's appointments above, and below them the kinds
 * of pay of the current appointment for a chosen year and month. Data runs down a chain: opening
 * CardQ opens MoveListQ through cardAfterOpen, and the current row of MoveListQ with YearE and
 * MonthCB feeds PayRollQ in openPayRoll. Corrections of appointments stay cached until SaveCard,
 * while a changed pay value is applied as its row is posted. The view carries the employee's ID
 * and a context with the firm, so both must be set before Init starts the chain.
 */
#include "payroll/empl_pay_card.h"

#include "controls/db_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/layout_store.h"
#include "controls/ob_context.h"
#include "controls/ob_context_items.h"
#include "controls/save_data_sets.h"
#include "controls/xml_node.h"
#include "payroll/payroll_common.h"
#include "platform/data/connection.h"
#include "platform/data/data_source.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/rtl/errors.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "platform/ui/view_notify.h"
#include "shell/services/script_update_sql.h"
#include "shell/services/store_vars.h"
#include "views/entry_points.h"
#include "views/reference_collector.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

namespace payroll {

namespace {

// Newest appointment first, with the higher cdEmployeeMove first on equal dates. The firm is bound
// twice: cdClientFirm compares with the parent of the appointment's subdivision, and cdClientFirm2
// switches that filter off when it is 1004. Graph, class, section, pay form, category and post are
// left joined, so an appointment without them still appears.
const QString kEpcMoveSelect = QStringLiteral(
    "select EM.cdEmployeeMove, EM.DateStart, EM.cdClientWhere, W.Client ClientWhere, W.cdClientParent, "
    "MT.EmployeeMoveType, MS.EmployeeMoveSign, EM.cdPayGraph, PG.Name PayGraph, EM.cdClass, CL.Class, "
    "EM.cdUchastok, U.Client Uchastok, EM.cdPayForm, PF.Name PayForm, EM.FactQty, EM.Debet, EM.Debet_Anl, "
    "EM.cdCateg, CG.Categ, EM.cdStaffPost, SP.Name StaffPost "
    "from EmployeeMove EM "
    "join ClientRef W on W.cdClient = EM.cdClientWhere "
    "join EmployeeMoveTypeRef MT on MT.cdEmployeeMoveType = EM.cdEmployeeMoveType "
    "join EmployeeMoveSignRef MS on MS.cdEmployeeMoveSign = MT.cdEmployeeMoveSign "
    "left join PayGraphRef PG on PG.cdPayGraph = EM.cdPayGraph "
    "left join ClassRef CL on CL.cdClass = EM.cdClass "
    "left join ClientRef U on U.cdClient = EM.cdUchastok "
    "left join PayFormRef PF on PF.cdPayForm = EM.cdPayForm "
    "left join CategRef CG on CG.cdCateg = EM.cdCateg "
    "left join StaffPostRef SP on SP.cdStaffPost = EM.cdStaffPost "
    "where EM.cdClient = :cdClient and (W.cdClientParent = :cdClientFirm or :cdClientFirm2 = 1004) "
    "and MS.cdEmployeeMoveSign in (1, 2, 3, 4, 5, 6, 7, 8, 10) "
    "order by EM.DateStart desc, EM.cdEmployeeMove desc");

// Writes the fields a clerk may correct in MoveListG; cdClass and FactQty are read by the select
// but not written here. A further editable column needs its field in this statement too, or its
// change would not reach the table. The row is found by the OLD_ value of its key.
const QString kEpcMoveModify = QStringLiteral(
    "update EmployeeMove EM set EM.cdPayGraph = :cdPayGraph, EM.cdUchastok = :cdUchastok, "
    "EM.cdPayForm = :cdPayForm, EM.Debet = :Debet, EM.DateStart = :DateStart, EM.cdCateg = :cdCateg, "
    "EM.cdStaffPost = :cdStaffPost, EM.Debet_Anl = :Debet_Anl where EM.cdEmployeeMove = :OLD_cdEmployeeMove");

// Serves as the modify statement of PayRollQ: a changed row becomes a procedure call instead of an
// update, because the rows come from the selectable procedure Select_Empl_Move_Pay_Card and not
// from a table.
const QString kEpcPaySet =
    QStringLiteral("execute procedure Set_Empl_Move_Pay_Card_Val :cdClientDoc, :cdEmployeeMove_Out, :cdClientSelf, "
                   ":cdClientFirm_Out, :cdPeriod, :FromDate, :cdKindOfPay, :cdSignDocum, :SUMMA_CLIENTDOC, "
                   ":fromdate_clientdoc, :todate_clientdoc");

} // namespace

// The employee travels in the parameter string, so 57 becomes "ID=57", and the form gets it back
// through View()->ID(). Context is read during the call and its pointer is not kept, so the caller
// may pass a local variable; with null the card's own context stays as it was made.
views::ViewPtr<TEmplPayCard> TEmplPayCard::Create(int ID, const shell::TStoreVars *Context)
{
    views::ViewPtr<TEmplPayCard> card = TView::make<TEmplPayCard>(QStringLiteral("ID=%1").arg(ID));
    if (Context)
        card->Context().Assign(*Context);
    return card;
}

std::unique_ptr<views::TViewForm> TEmplPayCard::FormClass()
{
    return std::make_unique<TEmplPayCardForm>();
}

// Builds the queries and their handlers first, then buttons and menu, then the grids. Nothing is
// opened here: the data waits for Init, which first checks the right.
TEmplPayCardForm::TEmplPayCardForm(QWidget *parent)
    : TViewForm(parent)
{
    setObjectName(QStringLiteral("EmplPayCardForm"));
    setWindowTitle(QStringLiteral("Карточка сотрудника по расчету З/П"));
    resize(960, 620);
    MainMI->setTitle(QStringLiteral("Карточка"));

    // Gives one row, or none when the employee is absent from EmployeeRef or ClientRef;
    // cardAfterOpen then leaves the appointments closed.
    CardQ = detail::newQuery(this, "CardQ");
    CardQ->setSQL(QStringLiteral("select ER.cdClient, ER.TabNom, C.Client from EmployeeRef ER, ClientRef C "
                                 "where C.cdClient = :cdClient and ER.cdClient = C.cdClient"));
    CardDS = new data::DataSource(CardQ, this);
    // The three options are bit flags joined into one mask for PayRollQ: apply after a post, apply
    // after a delete, reopen after applying. MoveListQ below takes just the last of them, which is
    // what makes its corrections wait.
    const int applied = static_cast<int>(controls::TKivQueryOption::kqApplyAfterPost)
                        | static_cast<int>(controls::TKivQueryOption::kqApplyAfterDelete)
                        | static_cast<int>(controls::TKivQueryOption::kqReopenAfterApply);
    MoveListQ = detail::newQuery(this, "MoveListQ");
    MoveListQ->setSQL(kEpcMoveSelect);
    MoveListQ->setCachedUpdates(true);
    MoveListQ->setKeyField(QStringLiteral("CDEMPLOYEEMOVE"));
    // Corrections of the appointments wait for "Сохранить", which lights up
    // once one is posted, and the close question guards them; a value of a
    // kind of pay goes to its document as its row is posted.
    MoveListQ->setObOptions(static_cast<int>(controls::TKivQueryOption::kqReopenAfterApply));
    MoveListUpd = new shell::TScriptUpdateSQL(this);
    MoveListUpd->setModifySQL({kEpcMoveModify});
    MoveListUpd->setDataSet(MoveListQ);
    MoveListDS = new data::DataSource(MoveListQ, this);
    PayRollQ = detail::newQuery(this, "PayRollQ");
    PayRollQ->setSQL(QStringLiteral("select * from Select_Empl_Move_Pay_Card(:cdEmployeeMove, :cdClientFirm, "
                                    ":AYear, :AMonth) order by CodePay"));
    PayRollQ->setCachedUpdates(true);
    PayRollQ->setKeyField(QStringLiteral("CDKINDOFPAY"));
    PayRollQ->setObOptions(applied);
    PayRollUpd = new shell::TScriptUpdateSQL(this);
    PayRollUpd->setModifySQL({kEpcPaySet});
    // The modify statement is a procedure call, so the number of affected rows says nothing about
    // its success and is not compared.
    PayRollUpd->CheckRowsAffected = false;
    PayRollUpd->setDataSet(PayRollQ);
    PayRollDS = new data::DataSource(PayRollQ, this);
    CopyQ = detail::newQuery(this, "CopyQ");
    CopyQ->setSQL(QStringLiteral("Select * From EmployeeMove_Copy (:cdEmployeeMove, :cdClientFirm, 1)"));
    DataSets() << CardQ << MoveListQ;

    // Appointments and kinds of pay are neither added nor removed here.
    const auto refuse = [](data::DataSet &) { data::abortSilently(); };
    // A copied appointment does not pass through here: CopySBtnClick has the procedure write it
    // and then reopens the list.
    MoveListQ->BeforeInsert = MoveListQ->BeforeDelete = refuse;
    // An appointment without its date (a date the grid could not read
    // leaves it empty) is refused here, in the clerk's words, not by the
    // database at the save.
    MoveListQ->BeforePost = [](data::DataSet &set) {
        if (const data::Field *day = set.FieldByName(QStringLiteral("DATESTART")); day && day->IsNull())
            throw rtl::Error(QStringLiteral("Не задана или неверна дата назначения (поле «Дата»)"));
    };
    PayRollQ->BeforeInsert = PayRollQ->BeforeDelete = refuse;
    CardQ->AfterOpen = [this](data::DataSet &) { cardAfterOpen(); };
    // m_opening mutes this handler while the list is being opened. The code that sets the flag
    // calls openPayRoll itself afterwards, so the pay is queried for the row the list ends on and
    // not for rows passed on the way.
    MoveListQ->AfterScroll = [this](data::DataSet &) {
        if (!m_opening)
            openPayRoll();
    };
    // The pay rows belong to an appointment of the list, so they are closed together with it.
    MoveListQ->AfterClose = [this](data::DataSet &) { PayRollQ->Close(); };
    // The parameters are taken at the moment of opening from the current appointment and the two
    // controls, so code that opens PayRollQ need not set them. The firm is the row's own
    // CDCLIENTPARENT and not FirmParam: with 1004 the list can mix appointments of several firms.
    PayRollQ->BeforeOpen = [this](data::DataSet &) {
        PayRollQ->ParamByName(QStringLiteral("cdEmployeeMove"))
            .setAsInteger(detail::fieldInt(*MoveListQ, "CDEMPLOYEEMOVE"));
        PayRollQ->ParamByName(QStringLiteral("AYear")).setAsInteger(YearE->value());
        PayRollQ->ParamByName(QStringLiteral("AMonth")).setAsInteger(MonthCB->currentIndex() + 1);
        PayRollQ->ParamByName(QStringLiteral("cdClientFirm"))
            .setAsInteger(detail::fieldInt(*MoveListQ, "CDCLIENTPARENT"));
        // Hidden until AfterOpen shows it again, so the grid is not seen while its rows are being
        // fetched.
        PayRollG->setVisible(false);
    };
    PayRollQ->AfterOpen = [this](data::DataSet &) { PayRollG->setVisible(true); };
    // Any change of record, rows or state in the three sets can change what there is to save, so
    // all of them lead to updateButtons.
    for (data::DataSource *source : {CardDS, MoveListDS, PayRollDS}) {
        const auto changed = [this] { updateButtons(); };
        connect(source, &data::DataSource::recordChanged, this, changed);
        connect(source, &data::DataSource::dataSetChanged, this, changed);
        connect(source, &data::DataSource::stateChanged, this, changed);
    }

    SaveBtn =
        makeSpeedButton(SpeedBtnPanel, QStringLiteral("SaveBtn"), QStringLiteral("Сохранить"), QStringLiteral("save"));
    addSpeedButton(SaveBtn);
    connect(SaveBtn, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { SaveMIClick(); }, this); });
    CopySBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("CopySBtn"), QStringLiteral("Копировать документ <F6>"),
                               QStringLiteral("copy"));
    addSpeedButton(CopySBtn);
    connect(CopySBtn, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { CopySBtnClick(); }, this); });
    SaveMI = new QAction(QStringLiteral("Сохранить"), this);
    SaveMI->setObjectName(QStringLiteral("SaveMI"));
    SaveMI->setShortcut(QKeySequence(Qt::Key_F2));
    connect(SaveMI, &QAction::triggered, this, [this] { ui::guarded([this] { SaveMIClick(); }, this); });
    auto *copyMI = new QAction(QStringLiteral("Копировать документ"), this);
    copyMI->setShortcut(QKeySequence(Qt::Key_F6));
    connect(copyMI, &QAction::triggered, this, [this] { ui::guarded([this] { CopySBtnClick(); }, this); });
    // The order of the two insertions matters. After the first, SaveMI is action 0 and the former
    // first action is number 1; the second puts the copy before that one, giving save, copy, then
    // the rest. In an empty menu value() gives null and insertAction appends.
    MainMI->insertAction(MainMI->actions().value(0), SaveMI);
    MainMI->insertAction(MainMI->actions().value(1), copyMI);

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    auto *head = new QGridLayout();
    int col = 0;
    // Captions take the even grid columns and edits the odd ones: 0 and 1 for the code, 2 and 3
    // for the personnel number, 4 and 5 for the name.
    for (const auto &[caption, field, name] :
         {std::tuple{"Код", "CDCLIENT", "cdClientE"}, std::tuple{"Таб. №", "TABNOM", "TabNomE"},
          std::tuple{"ФИО", "CLIENT", "ClientE"}}) {
        auto *e = new controls::TDBEdit(central);
        e->setObjectName(QLatin1String(name));
        e->setDataSource(CardDS);
        e->setDataField(QLatin1String(field));
        e->setReadOnly(true);
        head->addWidget(new QLabel(QString::fromUtf8(caption), central), 0, col++);
        head->addWidget(e, 0, col++);
    }
    layout->addLayout(head);

    // Limits the choice of a section: the context's CDCLIENTSELF follows CDCLIENTWHERE of the
    // current appointment. The UCHASTOK column below refers to this object by its name, so the two
    // strings must stay equal.
    UchastokC = new controls::TobContext(this);
    UchastokC->setObjectName(QStringLiteral("UchastokC"));
    controls::TobContextItem &dep = UchastokC->Items().Add(QStringLiteral("CDCLIENTSELF"));
    dep.SetDataSet(MoveListQ);
    dep.SetExpression(QStringLiteral("CDCLIENTWHERE"));

    Splitter = new QSplitter(Qt::Vertical, central);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    MoveListG = new controls::TKivDBGrid(Splitter);
    MoveListG->setObjectName(QStringLiteral("MoveListG"));
    MoveListG->setQuery(MoveListQ);
    std::vector<controls::TKivColumnDesc> m;
    m.push_back(detail::column("DATESTART", "Дата", 80));
    m.back().ReadOnly = false;
    m.push_back(detail::column("CLIENTWHERE", "Подразделение", 150));
    m.push_back(detail::column("EMPLOYEEMOVESIGN", "Признак перемщения", 140));
    m.push_back(detail::refColumn("PAYGRAPH", "Вид графика", 130, "PayGraphRef", "CDPAYGRAPH"));
    m.push_back(detail::column("CLASS", "Класс/Разряд", 80));
    m.push_back(detail::refColumn("UCHASTOK", "Участок", 120, "UchastokRef", "CDUCHASTOK", "UchastokC"));
    m.push_back(detail::refColumn("PAYFORM", "Форма оплаты труда", 120, "PayFormRef", "CDPAYFORM"));
    m.push_back(detail::refColumn("DEBET", "Дебет", 70, "BlnAccRef", "DEBET"));
    m.back().RefDirectInput = true;
    m.push_back(detail::column("DEBET_ANL", "Аналитика дебет", 90));
    m.back().ReadOnly = false;
    m.push_back(detail::column("FACTQTY", "Кол-во ставок", 70));
    m.push_back(detail::column("EMPLOYEEMOVETYPE", "Тип перемещения", 150));
    m.push_back(detail::refColumn("CATEG", "Категория", 110, "CategRef", "CDCATEG"));
    m.push_back(detail::refColumn("STAFFPOST", "Профессия", 120, "StaffPostRef", "CDSTAFFPOST"));
    for (const char *key : {"CDEMPLOYEEMOVE", "CDCLIENTWHERE", "CDCLIENTPARENT", "CDPAYGRAPH", "CDCLASS", "CDUCHASTOK",
                            "CDPAYFORM", "CDCATEG", "CDSTAFFPOST"})
        m.push_back(detail::column(key, key, 50, false));
    MoveListG->SetColumns(m);
    MoveListG->StoreLayout();

    auto *payPanel = new QWidget(Splitter);
    auto *payLayout = new QVBoxLayout(payPanel);
    payLayout->setContentsMargins(0, 0, 0, 0);
    auto *when = new QHBoxLayout();
    YearE = new QSpinBox(payPanel);
    YearE->setObjectName(QStringLiteral("YearE"));
    // setValue clamps to this range, so a year before 2000 is shown and queried as 2000.
    YearE->setRange(2000, 2100);
    MonthCB = new QComboBox(payPanel);
    MonthCB->setObjectName(QStringLiteral("MonthCB"));
    // The months stand in order from index 0, so index plus 1 is the month; Init and the
    // BeforeOpen handler of PayRollQ both rely on it.
    for (int i = 1; i <= 12; ++i)
        MonthCB->addItem(QString::number(i));
    when->addWidget(new QLabel(QStringLiteral("Год"), payPanel));
    when->addWidget(YearE);
    when->addWidget(new QLabel(QStringLiteral("Месяц"), payPanel));
    when->addWidget(MonthCB);
    when->addStretch();
    payLayout->addLayout(when);
    PayRollG = new controls::TKivDBGrid(payPanel);
    PayRollG->setObjectName(QStringLiteral("PayRollG"));
    PayRollG->setQuery(PayRollQ);
    std::vector<controls::TKivColumnDesc> p;
    p.push_back(detail::column("CODEPAY", "Код Н/У", 60));
    p.push_back(detail::column("KINDOFPAY", "Начисление/Удержание", 200));
    // The value the clerk types, passed to the procedure in kEpcPaySet. Four decimals are shown,
    // so 12.5 reads 12.5000.
    p.push_back(detail::column("SUMMA_CLIENTDOC", "Величина", 90));
    p.back().ReadOnly = false;
    p.back().DisplayFormat = QStringLiteral("0.0000");
    p.push_back(detail::column("SUMMAPAY", "Сумма расчитанная", 100));
    p.back().DisplayFormat = QStringLiteral("0.0000");
    p.push_back(detail::column("PAYED", "Выплачено", 70));
    p.back().Kind = controls::ColumnKind::Boolean;
    p.push_back(detail::column("TYPEOFPAY", "Тип Н/У", 90));
    p.push_back(detail::column("CLIENTSELF", "Подразделение", 140));
    p.push_back(detail::column("SIGNDOCUM", "Тип документа", 160));
    for (const char *key : {"CDKINDOFPAY", "CDTYPEOFPAY", "CDCLIENTDOC", "CDPERIOD", "CDSIGNDOCUM", "CDCLIENTSELF"})
        p.push_back(detail::column(key, key, 50, false));
    PayRollG->SetColumns(p);
    payLayout->addWidget(PayRollG, 1);
    layout->addWidget(Splitter, 1);
    setCentralWidget(central);

    // Connected last on purpose of order: setRange above moves the year from 0 to 2000 and the
    // first addItem moves the month index from -1 to 0, and both would emit their signals and run
    // openPayRoll on a half-built form.
    connect(YearE, &QSpinBox::valueChanged, this, [this] { ui::guarded([this] { openPayRoll(); }, this); });
    connect(MonthCB, &QComboBox::currentIndexChanged, this, [this] { ui::guarded([this] { openPayRoll(); }, this); });
}

TEmplPayCardForm::~TEmplPayCardForm()
{
    // The handlers capture this form, gone by the time Qt frees the queries.
    disconnect(CardDS, nullptr, this, nullptr);
    disconnect(MoveListDS, nullptr, this, nullptr);
    disconnect(PayRollDS, nullptr, this, nullptr);
    disconnect(YearE, nullptr, this, nullptr);
    disconnect(MonthCB, nullptr, this, nullptr);
    // Clearing AfterClose also matters for the order of destruction, as it reaches from MoveListQ
    // into PayRollQ. The BeforeInsert, BeforeDelete and BeforePost handlers capture nothing and
    // may stay.
    CardQ->AfterOpen = nullptr;
    MoveListQ->AfterScroll = MoveListQ->AfterClose = nullptr;
    PayRollQ->BeforeOpen = PayRollQ->AfterOpen = nullptr;
}

int TEmplPayCardForm::employee() const
{
    return View() ? View()->ID() : 0;
}

// The context's firm wins and its cdClientSelf stands in when the firm is 0: firm 0 with self 25
// gives 25. Used for the right, the filter of appointments and the copy, so these three agree on
// the firm. Without a view it is 0.
int TEmplPayCardForm::FirmParam() const
{
    if (!View())
        return 0;
    const shell::TStoreVars &context = View()->Context();
    return context.cdClientFirm() != 0 ? context.cdClientFirm() : context.cdClientSelf();
}

// The right is checked before any query is opened, so a refused user causes no read of pay data.
// Opening CardQ at the end is enough to fill the window, since its AfterOpen carries on to the
// appointments and the pay.
void TEmplPayCardForm::Init(bool, bool &Cancel)
{
    // The employee's pay by kind and month: the payroll right's only.
    if (!detail::PayWindowAllowed(FirmParam())) {
        Cancel = true;
        return;
    }
    // The card starts at the month of the context's StopDate, read as dd.MM.yyyy. An empty or
    // unreadable text gives an invalid date, and today's takes its place.
    QDate stop;
    if (View())
        stop = QDate::fromString(View()->Context().StopDate().trimmed(), QStringLiteral("dd.MM.yyyy"));
    if (!stop.isValid())
        stop = QDate::currentDate();
    {
        // The signals are held back so that setting year and month does not run openPayRoll twice
        // before the appointments are there. March becomes index 2, which is sent to the query as
        // month 3.
        const QSignalBlocker y(YearE), m(MonthCB);
        YearE->setValue(stop.year());
        MonthCB->setCurrentIndex(stop.month() - 1);
    }
    CardQ->Close();
    CardQ->ParamByName(QStringLiteral("cdClient")).setAsInteger(employee());
    CardQ->Open();
    updateButtons();
}

void TEmplPayCardForm::cardAfterOpen()
{
    // Closed before the test for an empty card, so that a card without an employee does not keep
    // showing earlier appointments or, through AfterClose, their pay.
    MoveListQ->Close();
    if (CardQ->IsEmpty())
        return;
    // The caption names cdClientSelf, whereas the list is filtered by FirmParam, which prefers
    // cdClientFirm; the two can differ.
    const int self = View() ? View()->Context().cdClientSelf() : 0;
    QString name;
    bool accept = false;
    views::ReferenceCollector().GetValue(QStringLiteral("FirmRef"), self, name, accept, nullptr);
    // Two brackets open before the firm's code: the caption has always read so.
    setWindowTitle(QStringLiteral("Карточка сотрудника по расчету З/П ((%1) %2)").arg(self).arg(name));
    const int firm = FirmParam();
    MoveListQ->ParamByName(QStringLiteral("cdClient")).setAsInteger(employee());
    MoveListQ->ParamByName(QStringLiteral("cdClientFirm")).setAsInteger(firm);
    MoveListQ->ParamByName(QStringLiteral("cdClientFirm2")).setAsInteger(firm);
    m_opening = true;
    MoveListQ->Open();
    m_opening = false;
    openPayRoll();
}

// Brings the pay in line with the current appointment, year and month. A value still being edited
// is posted first, which also applies it, since the close that follows drops the rows. With no
// appointment PayRollQ stays closed.
void TEmplPayCardForm::openPayRoll()
{
    if (PayRollQ->isEditing())
        PayRollQ->Post();
    PayRollQ->Close();
    if (MoveListQ->Active() && !MoveListQ->IsEmpty())
        PayRollQ->Open();
    updateButtons();
}

// PayRollQ is left out because its rows are applied as they are posted and are no part of what
// SaveCard saves.
bool TEmplPayCardForm::IsModified()
{
    return (CardQ->Active() && CardQ->HasChanges()) || (MoveListQ->Active() && MoveListQ->HasChanges());
}

// SaveBtn also counts changes in the pay rows, which SaveMI does not. CanClose relies on this
// wider state of the button.
void TEmplPayCardForm::updateButtons()
{
    const bool modified = IsModified();
    SaveMI->setEnabled(modified);
    SaveBtn->setEnabled(modified || (PayRollQ->Active() && PayRollQ->HasChanges()));
}

// Saves card and appointments together; on failure it returns false before anything is announced
// or reopened, so the corrections stay in the window. On success the other windows are told of the
// employee and the data is read again.
bool TEmplPayCardForm::SaveCard()
{
    std::vector<data::DataSet *> sets{CardQ, MoveListQ};
    bool success = false;
    controls::SaveDataSets(sets, success);
    if (!success)
        return false;
    if (View())
        View()->SetSaved(true);
    ui::ViewFormList::instance().broadcast(ui::WM_VIEWNOTIFY, kNotifyEmployeePayCard, employee());
    // The key is kept before the reopening, which replaces the whole list. A corrected date can
    // move the row, as the list is sorted by date, so the row is found again by key and not by
    // position. An empty list leaves the variant invalid and the search is skipped.
    const QVariant move = MoveListQ->Active() && !MoveListQ->IsEmpty()
                              ? MoveListQ->FieldByName(QStringLiteral("CDEMPLOYEEMOVE"))->Value()
                              : QVariant();
    CardQ->Close();
    CardQ->Open();
    if (move.isValid())
        MoveListQ->Locate(QStringLiteral("CDEMPLOYEEMOVE"), move);
    updateButtons();
    return true;
}

// One press does one of two things. While a pay row is being edited it posts that row and returns,
// so cached corrections of appointments remain and need another press; otherwise it saves the
// card.
void TEmplPayCardForm::SaveMIClick()
{
    if (PayRollQ->isEditing()) {
        // The value goes to the database as the row is posted.
        PayRollQ->Post();
        updateButtons();
        return;
    }
    SaveCard();
}

// Yes posts an open pay row first; if that was the sole change, IsModified is false and the window
// closes without SaveCard. A failed SaveCard keeps the window open, as does any answer other than
// Yes or No. No closes without saving the card.
bool TEmplPayCardForm::CanClose()
{
    if (!SaveBtn->isEnabled())
        return true;
    switch (static_cast<ui::Button>(
        detail::askSaveChanges(QStringLiteral("Справочник был изменен"), QStringLiteral("Сохранить изменения")))) {
    case ui::Button::Yes:
        if (PayRollQ->isEditing())
            PayRollQ->Post();
        return !IsModified() || SaveCard();
    case ui::Button::No:
        return true;
    default:
        return false;
    }
}

void TEmplPayCardForm::CopySBtnClick()
{
    if (!MoveListQ->Active() || MoveListQ->IsEmpty())
        return;
    if (ui::DialogService::instance().MessageBox(QStringLiteral("Подтверждение"),
                                                 QStringLiteral("Скопирвать запись перемещенеия сотрудника"),
                                                 ui::MessageKind::Confirmation, {ui::Button::Yes, ui::Button::No})
        != ui::Button::Yes)
        return;
    // The copy is written by the procedure: in a transaction of its own.
    data::Connection *db = CopyQ->connection();
    // A transaction already running belongs to someone else: the copy then joins it, and
    // committing or rolling back is left to its owner.
    const bool own = db && !db->InTransaction();
    if (own)
        db->StartTransaction();
    int copy = 0;
    try {
        CopyQ->Close();
        CopyQ->ParamByName(QStringLiteral("cdEmployeeMove"))
            .setAsInteger(detail::fieldInt(*MoveListQ, "CDEMPLOYEEMOVE"));
        CopyQ->ParamByName(QStringLiteral("cdClientFirm")).setAsInteger(FirmParam());
        CopyQ->Open();
        // The key of the new appointment must be read before CopyQ is closed; it places the cursor
        // after the reopening.
        copy = detail::fieldInt(*CopyQ, "CDEMPLOYEEMOVENEW");
        CopyQ->Close();
        if (own)
            db->Commit();
    } catch (...) {
        // The error is passed on after the cleanup, so the list below is not reopened and the
        // ui::guarded wrapper of the button or menu action receives it.
        CopyQ->Close();
        if (own)
            db->Rollback();
        throw;
    }
    // The list is reopened with the parameters cardAfterOpen gave it. The closing openPayRoll is
    // needed even when the procedure returned 0 and no Locate takes place, because AfterScroll was
    // muted during the open.
    MoveListQ->Close();
    m_opening = true;
    MoveListQ->Open();
    m_opening = false;
    if (copy != 0)
        MoveListQ->Locate(QStringLiteral("CDEMPLOYEEMOVE"), copy);
    openPayRoll();
}

void TEmplPayCardForm::LoadSettings(const controls::XmlNode &Node)
{
    TViewForm::LoadSettings(Node);
    controls::GridLayoutDesc layout = MoveListG->layoutDesc();
    controls::LoadGridLayoutNode(Node, layout, MoveListQ, QStringLiteral("MoveListG"));
    MoveListG->applyLayoutDesc(layout);
    // Without a stored height the present one is kept. The lower pane gets the rest but asks for
    // at least 100: of 500 pixels, a height of 300 leaves 200, while 450 would leave 50 and asks
    // for 100, and QSplitter then fits both to the room it has.
    const int height = controls::ReadXmlInt(Node, QStringLiteral("MoveListG_Height"), MoveListG->height());
    Splitter->setSizes({height, std::max(100, Splitter->height() - height)});
}

void TEmplPayCardForm::SaveSettings(controls::XmlNode &Node)
{
    // Must come before the base class writes its settings, or it would wipe them; it also keeps
    // nodes of an earlier save from piling up.
    Node.clearChildren();
    TViewForm::SaveSettings(Node);
    controls::SaveGridLayoutNode(Node, MoveListG->layoutDesc(), MoveListQ, QStringLiteral("MoveListG"));
    controls::WriteXmlInt(Node, QStringLiteral("MoveListG_Height"), MoveListG->height());
}

void RegisterEmplPayCard()
{
    // Arguments: the employee, and the firm of the list it is opened from.
    views::TEntryPoints::instance().RegisterView(QStringLiteral("TEmplPayCard.Create"), [](const QVariantList &args) {
        // Starts from the shared variables when they exist and changes a local copy, so opening a
        // card does not switch the firm for the rest of the program. A firm that is absent or 0
        // leaves the shared one in force; a given one, say 25, is set as both self and firm, so
        // FirmParam returns 25. A missing employee becomes 0.
        shell::TStoreVars context;
        if (shell::StoreVars)
            context.Assign(*shell::StoreVars);
        if (args.size() > 1 && args.at(1).toInt() != 0) {
            context.SetcdClientSelf(args.at(1).toInt());
            context.SetcdClientFirm(args.at(1).toInt());
        }
        return views::ViewPtr<views::TView>(TEmplPayCard::Create(args.value(0).toInt(), &context));
    });
}

} // namespace payroll
