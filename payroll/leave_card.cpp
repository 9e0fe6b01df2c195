/*
 * Edits one employee's leave, or the compensation paid for it, as a document with a header in
 * CardQ and a leave row in ListQ. The base form brings the queries and the common controls; the
 * constructor adds the row's SQL, its defaults and the editors. Opening an empty ListQ appends a
 * row, and the change handlers attached there carry the start date to the document and the
 * calculation type to the captions and kinds of pay. Before a post the periods are checked and the
 * header's kind of pay goes into the row. A calculated document has its editors locked.
 */
#include "payroll/leave_card.h"

#include "payroll/payroll_common.h"

#include "controls/db_edit.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/ob_context.h"
#include "platform/data/field.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/errors.h"
#include "platform/ui/guarded.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/script_update_sql.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/document_factory.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSize>
#include <QVBoxLayout>

#include <tuple>
#include <utility>

namespace payroll {

namespace {

// Used twice: the form passes it to its base and the factory registers the document under it, so
// the two stay in step.
constexpr int kLeaveType = 125;

// One document's leave row with the texts its codes stand for. The joins are left joins, so a row
// whose code has no match in a reference still comes back, with a null text. Only er columns are
// stored; DaySign, KindOfPayNext, KindOfPay_OverNorm, RelaxType, MoveCause and StaffPost are there
// for display, so code that sets a reference code has to set its text too.
const QString kLeaveRowSelect = QStringLiteral(
    "select er.CDEMPLOYEERELAX, er.CDCLIENT, er.PERIODDATESTART, er.PERIODDATESTOP, er.CAUSE, er.MAINRELAX, "
    "er.ADDRELAX, er.RELAXDATESTART, er.RELAXDATESTOP, er.CDRELAXTYPE, RT.RelaxType, er.AVGPAYMONTHNUM, "
    "er.WORKDAYSMAIN, er.WORKDAYSADD, er.COMPENSATIONMONTHNUM, er.CDCLIENTSELF, er.CDDOCUM, er.CDPERIOD, "
    "er.CDKINDOFPAY, er.CDPAYDAYSIGN, S.Name DaySign, er.CDKINDOFPAY_NEXT, KN.Name KindOfPayNext, "
    "er.CDKINDOFPAY_OVERNORM, KO.Name KindOfPay_OverNorm, er.FL_COMPENSATION, er.CDEMPLOYEEMOVE, "
    "M.Cause MoveCause, SP.Name StaffPost, er.CALC_DATE, er.OPTIONS "
    "from EmployeeRelax er "
    "left join PayDaySignRef S on S.cdDaySign = er.cdPayDaySign "
    "left join KindOfPayRef KN on KN.cdKindOfPay = er.cdKindOfPay_Next "
    "left join KindOfPayRef KO on KO.cdKindOfPay = er.cdKindOfPay_OverNorm "
    "left join RelaxTypeRef RT on RT.cdRelaxType = er.cdRelaxType "
    "left join EmployeeMove M on M.cdEmployeeMove = er.cdEmployeeMove "
    "left join StaffPostRef SP on SP.cdStaffPost = M.cdStaffPost "
    "where er.cdDocum = :cdDocum");

// The 24 stored columns and their values: the ones that are not null take
// their default for an empty edit.
constexpr std::pair<const char *, const char *> kLeaveColumns[] = {
    {"CDCLIENT", "coalesce(:CDCLIENT, 0)"},
    {"CDCLIENTSELF", "coalesce(:CDCLIENTSELF, 0)"},
    {"CDDOCUM", "coalesce(:CDDOCUM, 0)"},
    {"CDPERIOD", "coalesce(:CDPERIOD, 0)"},
    {"PERIODDATESTART", ":PERIODDATESTART"},
    {"PERIODDATESTOP", ":PERIODDATESTOP"},
    {"CAUSE", ":CAUSE"},
    {"MAINRELAX", "coalesce(:MAINRELAX, 0)"},
    {"ADDRELAX", "coalesce(:ADDRELAX, 0)"},
    {"RELAXDATESTART", ":RELAXDATESTART"},
    {"RELAXDATESTOP", ":RELAXDATESTOP"},
    {"CDRELAXTYPE", "coalesce(:CDRELAXTYPE, 0)"},
    {"AVGPAYMONTHNUM", "coalesce(:AVGPAYMONTHNUM, 3)"},
    {"WORKDAYSMAIN", "coalesce(:WORKDAYSMAIN, 0)"},
    {"WORKDAYSADD", "coalesce(:WORKDAYSADD, 0)"},
    {"COMPENSATIONMONTHNUM", "coalesce(:COMPENSATIONMONTHNUM, 0)"},
    {"CDKINDOFPAY", "coalesce(:CDKINDOFPAY, 0)"},
    {"CDPAYDAYSIGN", "coalesce(:CDPAYDAYSIGN, 4)"},
    {"CDKINDOFPAY_NEXT", "coalesce(:CDKINDOFPAY_NEXT, 0)"},
    {"CDKINDOFPAY_OVERNORM", "coalesce(:CDKINDOFPAY_OVERNORM, 0)"},
    {"FL_COMPENSATION", "coalesce(:FL_COMPENSATION, 0)"},
    {"CDEMPLOYEEMOVE", "coalesce(:CDEMPLOYEEMOVE, 0)"},
    {"CALC_DATE", ":CALC_DATE"},
    {"OPTIONS", "coalesce(:OPTIONS, 0)"},
};

} // namespace

TPayLeaveDoc::TPayLeaveDoc(Token token, const QString &params, int Mode)
    : TDocument(token, params, Mode)
{}

// A new form on each call, owned by the caller.
std::unique_ptr<views::TViewForm> TPayLeaveDoc::FormClass()
{
    return std::make_unique<TPayLeaveForm>();
}

// The row's SQL, scripts and insert handler are in place before buildForm binds editors to the
// row. The last two names given to setRowScripts are the columns of the leave's first and last
// day.
TPayLeaveForm::TPayLeaveForm(QWidget *parent)
    : TAbsenceCardForm(kLeaveType, "cdKindOfPay_VacationMain", "PayVacationMain", "PayVacationSBP", parent)
{
    setObjectName(QStringLiteral("PayLeaveForm"));
    setWindowTitle(QStringLiteral("Отпуск сотрудника"));
    ListQ->setSQL(kLeaveRowSelect);
    setRowScripts(QStringLiteral("EmployeeRelax"), QStringLiteral("CDEMPLOYEERELAX"), kLeaveColumns,
                  QStringLiteral("RELAXDATESTART"), QStringLiteral("RELAXDATESTOP"));
    ListQ->AfterInsert = [this](data::DataSet &) { listAfterInsert(); };
    buildForm();
}

TPayLeaveForm::~TPayLeaveForm()
{
    // The handler captures this form, while ListQ comes from the base and can outlive this part of
    // the object; once cleared, it cannot call into a half-destroyed form.
    ListQ->AfterInsert = nullptr;
}

QString TPayLeaveForm::LineKeyField() const
{
    // The same key column as the constructor gives to setRowScripts.
    return QStringLiteral("CDEMPLOYEERELAX");
}

// The editors write to two records: those on CardDS to the document's header, those on ListDS to
// the leave row. The labels and boxes kept in members are the ones Init or showCompensation later
// hides or renames.
void TPayLeaveForm::buildForm()
{
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    buildHeaderControls(central);

    QGridLayout *pg = nullptr;
    int row = 0;
    // Sets pg and row to the grid of the box and its next free line, where the editors below go
    // on.
    QGroupBox *params = buildDocumentGroup(central, "DAYSIGN", "MOVECAUSE", "RELAXDATESTART", "RELAXDATESTOP", pg, row);
    CommentE = detail::dbEdit(params, CardDS, "CommentE", "COMMENT", false);
    CalcDateE = detail::dbEdit(params, ListDS, "CalcDateE", "CALC_DATE", false);
    RealDateE = detail::dbEdit(params, CardDS, "RealDateE", "REALDATE", false);
    detail::addLabelled(pg, QStringLiteral("Комментарий"), CommentE, row++, 0, 5);
    CalcDateL = new QLabel(QStringLiteral("Дата расчета"), params);
    pg->addWidget(CalcDateL, row, 0);
    pg->addWidget(CalcDateE, row, 1);
    detail::addLabelled(pg, QStringLiteral("Дата рег."), RealDateE, row, 2);
    layout->addWidget(params);

    auto *length = new QGroupBox(QStringLiteral("Продолжительность отпуска"), central);
    auto *lg = new QGridLayout(length);
    MainVacDaysE = detail::dbEdit(length, ListDS, "MainVacDaysE", "MAINRELAX", false);
    AddVacDaysE = detail::dbEdit(length, ListDS, "AddVacDaysE", "ADDRELAX", false);
    MainVacDaysL = new QLabel(QStringLiteral("Основной отпуск"), length);
    AddVacDaysL = new QLabel(QStringLiteral("Дополнительный отпуск"), length);
    AddVacDaysUnitL = new QLabel(QStringLiteral("дн."), length);
    lg->addWidget(MainVacDaysL, 0, 0);
    lg->addWidget(MainVacDaysE, 0, 1);
    lg->addWidget(new QLabel(QStringLiteral("дн."), length), 0, 2);
    lg->addWidget(AddVacDaysL, 1, 0);
    lg->addWidget(AddVacDaysE, 1, 1);
    lg->addWidget(AddVacDaysUnitL, 1, 2);
    RelaxTypeE = detail::dbRefEdit(length, ListDS, "RelaxTypeE", QStringLiteral("Основание для доп.отпуска"),
                                   "RelaxTypeRef", "CDRELAXTYPE", "RELAXTYPE", nullptr);
    lg->addWidget(RelaxTypeE, 2, 0, 1, 3);
    layout->addWidget(length);

    auto *calc = new QGroupBox(QStringLiteral("Параметры расчета"), central);
    auto *cg = new QGridLayout(calc);
    RelaxPeriodGB = new QGroupBox(QStringLiteral("Период отпуска"), calc);
    RelaxPeriodGB->setObjectName(QStringLiteral("RelaxPeriodGB"));
    auto *rp = new QHBoxLayout(RelaxPeriodGB);
    RelaxDateStartE = detail::dbEdit(RelaxPeriodGB, ListDS, "RelaxDateStartE", "RELAXDATESTART", false);
    RelaxDateStopE = detail::dbEdit(RelaxPeriodGB, ListDS, "RelaxDateStopE", "RELAXDATESTOP", false);
    rp->addWidget(new QLabel(QStringLiteral("с"), RelaxPeriodGB));
    rp->addWidget(RelaxDateStartE);
    rp->addWidget(new QLabel(QStringLiteral("по"), RelaxPeriodGB));
    rp->addWidget(RelaxDateStopE);
    PeriodGB = new QGroupBox(QStringLiteral("Отпуск (компенсация) за период"), calc);
    PeriodGB->setObjectName(QStringLiteral("PeriodGB"));
    auto *pp = new QHBoxLayout(PeriodGB);
    PeriodStartE = detail::dbEdit(PeriodGB, ListDS, "PeriodStartE", "PERIODDATESTART", false);
    PeriodStopE = detail::dbEdit(PeriodGB, ListDS, "PeriodStopE", "PERIODDATESTOP", false);
    pp->addWidget(new QLabel(QStringLiteral("с"), PeriodGB));
    pp->addWidget(PeriodStartE);
    pp->addWidget(new QLabel(QStringLiteral("по"), PeriodGB));
    pp->addWidget(PeriodStopE);
    cg->addWidget(RelaxPeriodGB, 0, 0);
    cg->addWidget(PeriodGB, 0, 1);
    // The current month's kind of pay lives in the header's CDRENDER, unlike the other two, which
    // are row columns; ListQBeforePost has it copied for the row's CDKINDOFPAY.
    KindOfPayE = detail::dbRefEdit(calc, CardDS, "KindOfPayE", QStringLiteral("Вид н/у текущего месяца"),
                                   "KindOfPayRef", "CDRENDER", "KINDOFPAY", nullptr);
    KindOfPayNextE = detail::dbRefEdit(calc, ListDS, "KindOfPayNextE", QStringLiteral("Вид н/у следующего месяца"),
                                       "KindOfPayRef", "CDKINDOFPAY_NEXT", "KINDOFPAYNEXT", nullptr);
    KindOfPayOverNormE = detail::dbRefEdit(calc, ListDS, "KindOfPayOverNormE", QStringLiteral("Вид н/у сверх нормы"),
                                           "KindOfPayRef", "CDKINDOFPAY_OVERNORM", "KINDOFPAY_OVERNORM", nullptr);
    cg->addWidget(KindOfPayE, 1, 0, 1, 2);
    cg->addWidget(KindOfPayNextE, 2, 0, 1, 2);
    cg->addWidget(KindOfPayOverNormE, 3, 0, 1, 2);
    // The button ids are the values of FL_COMPENSATION, and CompensationRGChange and
    // showCompensation branch on the same numbers.
    CompensationRG = fieldRadioGroup(calc, "CompensationRG", QStringLiteral("Тип расчета"),
                                     {{0, "Отпуск"},
                                      {1, "Компенсация за неиспользованный отпуск при увольнении"},
                                      {2, "Компенсация за неиспользованный отпуск"}},
                                     CompensationButtons);
    cg->addWidget(CompensationRG, 4, 0, 1, 2);
    // This group exists before the box does; it is moved here to stand with the other calculation
    // settings.
    SignStateRG->setParent(calc);
    cg->addWidget(SignStateRG, 5, 0);
    StornoCB = new QCheckBox(QStringLiteral("Сторно"), calc);
    StornoCB->setObjectName(QStringLiteral("StornoCB"));
    cg->addWidget(StornoCB, 5, 1);
    layout->addWidget(calc);
    setCentralWidget(central);
    // The card is as large as what it holds, never squeezed.
    central->setMinimumSize(central->sizeHint());
    // Only the width has a floor: a hint of 600 by 500 opens at 760 by 500.
    resize(sizeHint().expandedTo(QSize(760, 0)));

    // idClicked comes from the user's click and not from setChecked, so showCompensation can tick
    // a button without writing the field back. Captions and kinds of pay are not touched here:
    // they follow from the change handler that ListQAfterOpen puts on FL_COMPENSATION.
    connect(CompensationButtons, &QButtonGroup::idClicked, this, [this](int id) {
        ui::guarded(
            [this, id] {
                if (!ListQ->Active() || ListQ->IsEmpty())
                    return;
                if (!ListQ->isEditing())
                    ListQ->Edit();
                ListQ->FieldByName(QStringLiteral("FL_COMPENSATION"))->setAsInteger(id);
            },
            this);
    });
    // clicked, too, stays silent when DSDataChange sets the box from the row. OPTIONS is written
    // whole, as 1 or 0.
    connect(StornoCB, &QCheckBox::clicked, this, [this](bool checked) {
        ui::guarded(
            [this, checked] {
                if (!ListQ->isEditing())
                    ListQ->Edit();
                ListQ->FieldByName(QStringLiteral("OPTIONS"))->setAsInteger(checked ? 1 : 0);
            },
            this);
    });
}

// Hides what the firm's option HIDE_SALARY_PARAMS asks for, looked up with today's date: 0 hides
// nothing, 2 hides the kinds of pay, the sign group and the calculation date, and another value
// such as 1 hides the period, compensation and basis controls as well. Without StoreVars the firm
// is 0, and without DBIni the option counts as 0.
void TPayLeaveForm::Init(bool SelectMode, bool &Cancel)
{
    TAbsenceCardForm::Init(SelectMode, Cancel);
    const int firm = shell::StoreVars ? shell::StoreVars->cdClientSelf() : 0;
    const int hide =
        shell::DBIni
            ? shell::DBIni->GetOptInteger(firm, 0, QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")),
                                          QStringLiteral("Display_Modes"), QStringLiteral("HIDE_SALARY_PARAMS"), 0)
            : 0;
    for (QWidget *w : std::initializer_list<QWidget *>{KindOfPayE, KindOfPayNextE, KindOfPayOverNormE, SignStateRG,
                                                       CalcDateE, CalcDateL})
        w->setVisible(hide == 0);
    for (QWidget *w : std::initializer_list<QWidget *>{PeriodKivDBRE, PeriodGB, CompensationRG, RelaxTypeE})
        w->setVisible(hide == 0 || hide == 2);
    showCompensation(detail::fieldInt(*ListQ, "FL_COMPENSATION"));
}

// Defaults of a new leave row. Each reference code is set together with its text, because the
// joins of kLeaveRowSelect give texts only to rows read from the database. The day sign 4 and the
// 3 months repeat the defaults in kLeaveColumns, so a change to one belongs in both.
void TPayLeaveForm::listAfterInsert()
{
    ListQ->FieldByName(QStringLiteral("CDPAYDAYSIGN"))->setAsInteger(4);
    ListQ->FieldByName(QStringLiteral("DAYSIGN"))->setAsString(RefText(QStringLiteral("DaySignRef"), 4));
    ListQ->FieldByName(QStringLiteral("FL_COMPENSATION"))->setAsInteger(0);
    ListQ->FieldByName(QStringLiteral("OPTIONS"))->setAsInteger(0);
    ListQ->FieldByName(QStringLiteral("AVGPAYMONTHNUM"))->setAsInteger(3);
    ListQ->FieldByName(QStringLiteral("CDRELAXTYPE"))->setAsInteger(0);
    ListQ->FieldByName(QStringLiteral("RELAXTYPE"))->setAsString(RefText(QStringLiteral("RelaxTypeRef"), 0));
    setRowKind("CDKINDOFPAY_OVERNORM", "KINDOFPAY_OVERNORM",
               CalcSalaryKind(QStringLiteral("cdKindOfPay_VacationOverNorm")));
    setRowKind("CDKINDOFPAY_NEXT", "KINDOFPAYNEXT", CalcSalaryKind(QStringLiteral("cdKindOfPay_VacationNext")));
    ListQ->FieldByName(QStringLiteral("CDEMPLOYEEMOVE"))->setAsInteger(0);
    ListQ->FieldByName(QStringLiteral("MOVECAUSE"))->setAsString(QString());
}

// A document without a leave row gets one here, filled by listAfterInsert, so the editors have
// something to write to. On the first open this happens before the change handlers are attached,
// and the defaults do not set them off.
void TPayLeaveForm::ListQAfterOpen()
{
    if (ListQ->IsEmpty())
        ListQ->Append();
    applyLock();
    // The leave start moves the document's date with it.
    ListQ->FieldByName(QStringLiteral("RELAXDATESTART"))->setOnChange([this](data::Field &) {
        ui::guarded([this] { relaxStartChanged(); }, this);
    });
    ListQ->FieldByName(QStringLiteral("FL_COMPENSATION"))->setOnChange([this](data::Field &f) {
        const int type = f.AsInteger();
        ui::guarded([this, type] { CompensationRGChange(type); }, this);
    });
}

void TPayLeaveForm::relaxStartChanged()
{
    startIntoDocDate(ListQ->FieldByName(QStringLiteral("RELAXDATESTART"))->Value());
}

// Follows a new calculation type. A leave has three separate kinds of pay, for the current month,
// the next one and the part above the norm; a compensation has a single kind, which goes into all
// three places. The captions change even when the row is not being edited.
void TPayLeaveForm::CompensationRGChange(int type)
{
    showCompensation(type);
    // Only a change the user makes to the row resets its kinds of pay.
    if (!rowEditing())
        return;
    if (type == 0) {
        setRowKind("CDKINDOFPAY_OVERNORM", "KINDOFPAY_OVERNORM",
                   CalcSalaryKind(QStringLiteral("cdKindOfPay_VacationOverNorm")));
        setRowKind("CDKINDOFPAY_NEXT", "KINDOFPAYNEXT", CalcSalaryKind(QStringLiteral("cdKindOfPay_VacationNext")));
        setHeaderKind(CalcSalaryKind(QStringLiteral("cdKindOfPay_VacationMain")));
        return;
    }
    const int kind = CalcSalaryKind(type == 1 ? QStringLiteral("cdKindOfPay_Vac_Fired_Compens")
                                              : QStringLiteral("cdKindOfPay_Vac_Compens"));
    setHeaderKind(kind);
    setRowKind("CDKINDOFPAY_NEXT", "KINDOFPAYNEXT", kind);
    setRowKind("CDKINDOFPAY_OVERNORM", "KINDOFPAY_OVERNORM", kind);
    // The additional days are hidden for type 1, so a number typed earlier must not stay behind
    // unseen; the emptied field is stored as 0 through the coalesce in kLeaveColumns.
    if (type == 1)
        ListQ->FieldByName(QStringLiteral("ADDRELAX"))->Clear();
}

// Fits the captions and fields to a type without touching the row's data. A type other than 1 and
// 2 looks like an ordinary leave.
void TPayLeaveForm::showCompensation(int type)
{
    const bool additional = type != 1;
    switch (type) {
    // The caption of the additional days is left as it was, since its line is hidden below for
    // this type.
    case 1:
        RelaxPeriodGB->setTitle(QStringLiteral("Последний рабочий день"));
        MainVacDaysL->setText(QStringLiteral("Продолжительность полного отпуска"));
        break;
    case 2:
        RelaxPeriodGB->setTitle(QStringLiteral("Дата приказа о компенсации"));
        MainVacDaysL->setText(QStringLiteral("Компенсация за основной отпуск"));
        AddVacDaysL->setText(QStringLiteral("Компенсация за дополнительный отпуск"));
        break;
    default:
        RelaxPeriodGB->setTitle(QStringLiteral("Период отпуска"));
        MainVacDaysL->setText(QStringLiteral("Основной отпуск"));
        AddVacDaysL->setText(QStringLiteral("Дополнительный отпуск"));
        break;
    }
    for (QWidget *w : std::initializer_list<QWidget *>{AddVacDaysL, AddVacDaysE, AddVacDaysUnitL})
        w->setVisible(additional);
    // The basis stays hidden where the firm hides it.
    if (additional != RelaxTypeE->isVisible() && (type == 1 || CompensationRG->isVisible()))
        RelaxTypeE->setVisible(additional);
    // A type with no button gives null here and leaves the choice as it is. setChecked sends no
    // idClicked, so showing a row does not put it into edit.
    if (QAbstractButton *b = CompensationButtons->button(type); b && !b->isChecked())
        b->setChecked(true);
    // Kept for DSDataChange, which calls this method again only when the row's type differs.
    m_shownType = type;
}

void TPayLeaveForm::ListQBeforePost()
{
    // A leave that ends before it starts pays nothing and counts no days.
    for (const auto &[from, to, what] : {std::tuple{"RELAXDATESTART", "RELAXDATESTOP", "Отпуск"},
                                         std::tuple{"PERIODDATESTART", "PERIODDATESTOP", "Рабочий период"}}) {
        // Both periods are checked before anything is copied into the row, so a refused row is
        // left as the user typed it. A period with either end missing is let through.
        const data::Field *start = ListQ->FieldByName(QLatin1String(from));
        const data::Field *stop = ListQ->FieldByName(QLatin1String(to));
        if (start->IsNull() || stop->IsNull())
            continue;
        // Compared by day, so a leave from 05.07 to 05.07 passes, while one from 05.07 to 04.07
        // throws with both dates in the text.
        const QDate first = rtl::dateOf(start->AsDateTime());
        const QDate last = rtl::dateOf(stop->AsDateTime());
        if (last < first)
            throw rtl::Error(QStringLiteral("%1 кончается раньше, чем начинается: с %2 по %3")
                                 .arg(QString::fromUtf8(what), first.toString(QStringLiteral("dd.MM.yyyy")),
                                      last.toString(QStringLiteral("dd.MM.yyyy"))));
    }
    // The user picks this kind of pay on the header, and the row has its own column for it;
    // without this step the two could differ after a save.
    copyHeaderIntoRow("CDKINDOFPAY");
    // An emptied number of months falls back to 3 in the row itself, so the row agrees with the
    // default that the coalesce would store.
    shell::SetFieldIfNull(*ListQ->FieldByName(QStringLiteral("AVGPAYMONTHNUM")), 3);
}

void TPayLeaveForm::CardQAfterOpen()
{
    // The lock rests on the header, while ListQAfterOpen asks for it too; with a call after each
    // open, the order in which the two queries open does not matter.
    applyLock();
}

// Locks the editors of a calculated document and does nothing until the header has a row. The
// state is handed on when it is false as well. A new editor on this card has to join one of the
// two lists, or it is left out of the lock: reference editors and groups stand in the first, plain
// edits in the second.
void TPayLeaveForm::applyLock()
{
    if (!CardQ->Active() || CardQ->IsEmpty())
        return;
    const bool locked = calculated();
    lockControls(locked,
                 {cdClientSelfKivDBRE, PeriodKivDBRE, EmployeeE, IspE, DaySignE, KindOfPayE, KindOfPayNextE,
                  KindOfPayOverNormE, RelaxTypeE, CompensationRG},
                 {DocNumE, CommentE, RelaxDateStartE, RelaxDateStopE, PeriodStartE, PeriodStopE, MainVacDaysE,
                  AddVacDaysE, CalcDateE, RealDateE});
}

// Brings the controls that are not bound to a field in line with the current row, after the base
// has done its share.
void TPayLeaveForm::DSDataChange()
{
    TAbsenceCardForm::DSDataChange();
    if (!ListQ->Active() || ListQ->IsEmpty())
        return;
    // Ticked at exactly 1, the value the box's own click handler writes.
    StornoCB->setChecked(detail::fieldInt(*ListQ, "OPTIONS") == 1);
    StaffPostL->setText(detail::fieldText(*ListQ, "STAFFPOST"));
    const int type = detail::fieldInt(*ListQ, "FL_COMPENSATION");
    // Captions are redone only for a type not yet shown, so an edit to another field leaves them
    // alone.
    if (type != m_shownType)
        showCompensation(type);
}

// A repeated call changes nothing: a type the factory already knows is not registered again.
void RegisterPayLeave()
{
    if (!views::DocumentFactory().IsRegistered(kLeaveType))
        views::DocumentFactory().Register(kLeaveType, views::documentClass<TPayLeaveDoc>());
}

// The counterpart of RegisterPayLeave, which can register the type anew afterwards.
void UnregisterPayLeave()
{
    views::DocumentFactory().Unregister(kLeaveType);
}

} // namespace payroll
