/*
 * Edits a staff schedule: one header row in DocumRef and its lines in StaffList. The constructor
 * gives the base form's queries their SQL, then builds the widgets over them. Values flow from
 * header to lines: a new line starts with the header's firm, and posting a line stamps it with the
 * header's key, date and firm. Reference lists get their limits from context objects and pass
 * values back through them. Reopening the lines also resets the two-click merge, which works
 * directly on the database.
 */
#include "payroll/staff_list_card.h"

#include "payroll/payroll_common.h"

#include "controls/db_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/layout_store.h"
#include "controls/ob_context.h"
#include "controls/ob_db_navigator.h"
#include "controls/xml_node.h"
#include "platform/data/field.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/errors.h"
#include "platform/ui/guarded.h"
#include "shell/services/script_update_sql.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/document_factory.h"
#include "views/document_list.h"
#include "views/reference_collector.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace payroll {

namespace {

// The number under which the factory knows this card and which a new header stores in CDSIGNDOCUM;
// the two must stay equal.
constexpr int kStaffListType = 120;

// The constructor puts the text forms of the period's two dates in place of %1 and %2. The joins
// are outer because cdPeriod is 0 when no period is set: the header must still be found, with an
// empty Period.
const QString kStaffHeaderSelect = QStringLiteral(
    "select D.cdDocum, D.cdSignDocum, D.cdSignState, D.DocDate, D.DocNumber, D.cdClientSelf, F.Client ClientSelf, "
    "D.cdPeriod, P.FromDate, P.ToDate, "
    "cast(case when P.FromDate is null then null else 'c ' || %1 || ' по ' || %2 end as varchar(40)) Period "
    "from DocumRef D left join ClientRef F on F.cdClient = D.cdClientSelf "
    "left join PeriodRef P on P.cdPeriod = D.cdPeriod where D.cdDocum = :cdDocum");

// The names are joined outer: a line whose post or section went missing
// stays in sight, to be corrected. The fact is the rates of the moves in
// force on the schedule's date in the line's place.
const QString kStaffLinesSelect = QStringLiteral(
    "select S.cdStaff, S.DocDate, S.cdClientSelf, S.cdClient, C.Client, C.ClientLong, S.cdUchastok, "
    "U.Client Uchastok, S.cdStaffPost, SP.Name StaffPost, S.cdCateg, CG.Categ, S.cdClass, CL.Class, "
    "S.cdEmplGroup, G.Name EmplGroup, S.StaffQty, "
    "(select FactQty from StaffList_FactQty(S.cdClient, S.cdUchastok, S.cdStaffPost, coalesce(D.DocDate, "
    "S.DocDate))) FactQty, "
    "S.cdPayForm, PF.Name PayForm, S.TarifSumm, S.BlnAcc, S.Anl, S.cdUnhealthy, S.cdPayGraph, PG.Name Graph, "
    "S.cdDocum, S.Reason_Comment, S.Rais_01, S.Rais_02, S.Rais_03 "
    "from StaffList S "
    "left join DocumRef D on D.cdDocum = S.cdDocum "
    "left join ClientRef C on C.cdClient = S.cdClient "
    "left join ClientRef U on U.cdClient = S.cdUchastok "
    "left join StaffPostRef SP on SP.cdStaffPost = S.cdStaffPost "
    "left join CategRef CG on CG.cdCateg = S.cdCateg "
    "left join ClassRef CL on CL.cdClass = S.cdClass "
    "left join EmployeeGroupRef G on G.cdEmplGroup = S.cdEmplGroup "
    "left join PayFormRef PF on PF.cdPayForm = S.cdPayForm "
    "left join PayGraphRef PG on PG.cdPayGraph = S.cdPayGraph "
    "where S.cdDocum = :cdDocum order by S.cdStaff");

// One table feeds both the insert and the update of a line, so a column added here reaches both.
// The right side is the SQL value: an empty reference is stored as 0, and the casts make the
// quantities and sums double beside the integer 0. CDSTAFF is left out, so an insert doesn't
// supply the key. FACTQTY and the joined names are left out too, as they are not columns of the
// line but results of the select.
constexpr std::pair<const char *, const char *> kStaffLineColumns[] = {
    {"DOCDATE", ":DOCDATE"},
    {"CDCLIENTSELF", ":CDCLIENTSELF"},
    {"CDCLIENT", "coalesce(:CDCLIENT, 0)"},
    {"CDUCHASTOK", "coalesce(:CDUCHASTOK, 0)"},
    {"CDSTAFFPOST", "coalesce(:CDSTAFFPOST, 0)"},
    {"CDCATEG", "coalesce(:CDCATEG, 0)"},
    {"CDCLASS", "coalesce(:CDCLASS, 0)"},
    {"STAFFQTY", "coalesce(cast(:STAFFQTY as double precision), 0)"},
    {"CDPAYFORM", "coalesce(:CDPAYFORM, 0)"},
    {"TARIFSUMM", "coalesce(cast(:TARIFSUMM as double precision), 0)"},
    {"BLNACC", ":BLNACC"},
    {"CDUNHEALTHY", "coalesce(:CDUNHEALTHY, 0)"},
    {"CDPAYGRAPH", "coalesce(:CDPAYGRAPH, 0)"},
    {"CDDOCUM", ":CDDOCUM"},
    {"RAIS_01", "coalesce(cast(:RAIS_01 as double precision), 0)"},
    {"RAIS_02", "coalesce(cast(:RAIS_02 as double precision), 0)"},
    {"RAIS_03", "coalesce(cast(:RAIS_03 as double precision), 0)"},
    {"CDEMPLGROUP", "coalesce(:CDEMPLGROUP, 0)"},
    {"REASON_COMMENT", ":REASON_COMMENT"},
    {"ANL", ":ANL"},
};

// The object name matters: the grid columns in buildForm refer to their contexts by the same
// strings. The owner deletes the context.
controls::TobContext *staffContext(QObject *owner, const char *name)
{
    auto *c = new controls::TobContext(owner);
    c->setObjectName(QLatin1String(name));
    return c;
}

// Ties a context item to a field of a dataset. The item's name is what the reference list sees and
// may differ from the field's name.
void staffContextItem(controls::TobContext *context, const char *item, data::DataSet *set, const char *field)
{
    controls::TobContextItem &i = context->Items().Add(QLatin1String(item));
    i.SetDataSet(set);
    i.SetExpression(QLatin1String(field));
}

} // namespace

TStaffListDoc::TStaffListDoc(Token token, const QString &params, int Mode)
    : TDocument(token, params, Mode)
{}

std::unique_ptr<views::TViewForm> TStaffListDoc::FormClass()
{
    return std::make_unique<TStaffListForm>();
}

TStaffListForm::TStaffListForm(QWidget *parent)
    : TPayCardForm(parent)
{
    setObjectName(QStringLiteral("StaffListForm"));
    setWindowTitle(QStringLiteral("Штатное расписание"));
    resize(1100, 600);
    CardQ->setSQL(kStaffHeaderSelect.arg(detail::sqlDayText(QStringLiteral("P.FromDate")),
                                         detail::sqlDayText(QStringLiteral("P.ToDate"))));
    CardUpd->setInsertSQL({QStringLiteral(
        "insert into DocumRef (cdDocum, cdSignDocum, cdSignState, cdClientSelf, DocNumber, DocDate, cdPeriod) values "
        "(:cdDocum, :cdSignDocum, :cdSignState, :cdClientSelf, :DocNumber, :DocDate, coalesce(:cdPeriod, 0))")});
    CardUpd->setModifySQL({QStringLiteral(
        "update DocumRef set cdSignDocum = :cdSignDocum, cdSignState = :cdSignState, cdClientSelf = :cdClientSelf, "
        "DocNumber = :DocNumber, DocDate = :DocDate, cdPeriod = coalesce(:cdPeriod, 0) where cdDocum = :OLD_cdDocum")});
    ListQ->setSQL(kStaffLinesSelect);
    QStringList names;
    QStringList values;
    QStringList assignments;
    // For CDCLIENT this adds "CDCLIENT" to the names, "coalesce(:CDCLIENT, 0)" to the values and
    // "CDCLIENT = coalesce(:CDCLIENT, 0)" to the assignments. Names and values grow in step, which
    // keeps the insert's two lists in the same order.
    for (const auto &[column, value] : kStaffLineColumns) {
        names << QLatin1String(column);
        values << QLatin1String(value);
        assignments << QLatin1String(column) + QStringLiteral(" = ") + QLatin1String(value);
    }
    ListUpd->setModifySQL({QStringLiteral("update StaffList set %1 where CDSTAFF = :OLD_CDSTAFF")
                               .arg(assignments.join(QStringLiteral(", ")))});
    ListUpd->setInsertSQL({QStringLiteral("insert into StaffList (%1) values (%2)")
                               .arg(names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")))});
    ListUpd->setDeleteSQL({QStringLiteral("delete from StaffList where CDSTAFF = :OLD_CDSTAFF")});
    // The header and the lines, deleted ones too, go with the save alone.
    ListQ->setObOptions(static_cast<int>(controls::TKivQueryOption::kqReopenAfterApply));
    LinesWithSave = true;
    // A new line starts as one post in the header's firm. The firm is set again in
    // ListQBeforePost, since the header may change in between.
    ListQ->AfterInsert = [this](data::DataSet &) {
        ListQ->FieldByName(QStringLiteral("CDCLIENTSELF"))->setAsInteger(detail::fieldInt(*CardQ, "CDCLIENTSELF"));
        ListQ->FieldByName(QStringLiteral("STAFFQTY"))->setAsFloat(1);
    };
    buildForm();
}

// These callbacks hold this form's pointer, while the query and the edits are destroyed after this
// body has run. Clearing them keeps a late change during the teardown from calling into a form
// that is already half gone. A new callback on such an object needs a line here as well.
TStaffListForm::~TStaffListForm()
{
    ListQ->AfterInsert = nullptr;
    ListQ->SQLFilteredChanged = nullptr;
    PeriodKivDBRE->OnChange = nullptr;
    cdClientSelfKivDBRE->OnChange = nullptr;
}

QString TStaffListForm::LineKeyField() const
{
    return QStringLiteral("CDSTAFF");
}

// Builds the header edits on CardDS, then the filter buttons and the navigator on the lines, then
// the contexts and the grid. The filter callback is attached at the very end, when the button it
// updates exists.
void TStaffListForm::buildForm()
{
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    auto *grid = new QGridLayout();
    DBEdit1 = detail::dbEdit(central, CardDS, "DBEdit1", "CDDOCUM", true);
    DBEdit2 = detail::dbEdit(central, CardDS, "DBEdit2", "DOCNUMBER", false);
    DBEdit3 = detail::dbEdit(central, CardDS, "DBEdit3", "DOCDATE", false);
    detail::addLabelled(grid, QStringLiteral("Код"), DBEdit1, 0, 0);
    detail::addLabelled(grid, QStringLiteral("Номер"), DBEdit2, 0, 2);
    detail::addLabelled(grid, QStringLiteral("Штатное расписание вступает в силу с "), DBEdit3, 0, 4);
    PeriodC = staffContext(this, "PeriodC");
    cdClientSelfKivDBRE = detail::dbRefEdit(central, CardDS, "cdClientSelfKivDBRE", QStringLiteral("Фирма "), "FirmRef",
                                            "CDCLIENTSELF", "CLIENTSELF", nullptr);
    PeriodKivDBRE = detail::dbRefEdit(central, CardDS, "PeriodKivDBRE", QStringLiteral("Период  "), "PeriodRef",
                                      "CDPERIOD", "PERIOD", PeriodC);
    grid->addWidget(cdClientSelfKivDBRE, 1, 0, 1, 6);
    grid->addWidget(PeriodKivDBRE, 2, 0, 1, 6);
    layout->addLayout(grid);
    // A change of firm or period runs DSDataChange at once, without waiting for the header to be
    // posted.
    cdClientSelfKivDBRE->OnChange = [this](controls::TKivCustomRefEdit &) { DSDataChange(); };
    PeriodKivDBRE->OnChange = [this](controls::TKivCustomRefEdit &) { DSDataChange(); };

    auto *buttons = new QHBoxLayout();
    FilterSBtn = makeSpeedButton(central, QStringLiteral("FilterSBtn"), QStringLiteral("Задать условия отбора <F2>"),
                                 QStringLiteral("FilterSelect"));
    FilterOnSBtn = makeSpeedButton(central, QStringLiteral("FilterOnSBtn"), QStringLiteral("Включить отбор <Ctrl+F2>"),
                                   QStringLiteral("ApplyFilter"), true);
    // Conditions accepted while the lines are closed open them, so that the result is seen. The
    // button is brought into line in either case, also after a cancelled dialog.
    const auto editConditions = [this] {
        if (ListQ->EditConditions() && !ListQ->Active())
            ListQ->Open();
        followFilterState();
    };
    // The new state is taken from the query and not from the button: a mouse click has already
    // flipped the button, while Ctrl+F2 has not. Asking the query makes both ways work alike, and
    // followFilterState then sets the button to what the query took.
    const auto switchFilter = [this] {
        ListQ->SetFiltered(!ListQ->SQLFiltered());
        followFilterState();
    };
    // The two lambdas are locals, but they capture nothing except the form's pointer, so their
    // copies in the connections stay valid after buildForm returns.
    connect(FilterSBtn, &QAbstractButton::clicked, this, [this, editConditions] { ui::guarded(editConditions, this); });
    connect(FilterOnSBtn, &QAbstractButton::clicked, this, [this, switchFilter] { ui::guarded(switchFilter, this); });
    auto *f2 = new QShortcut(QKeySequence(Qt::Key_F2), this);
    connect(f2, &QShortcut::activated, this, [this, editConditions] { ui::guarded(editConditions, this); });
    auto *ctrlF2 = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F2), this);
    connect(ctrlF2, &QShortcut::activated, this, [this, switchFilter] { ui::guarded(switchFilter, this); });
    SaveMI->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    DBNavigator = new controls::TobDBNavigator(central);
    DBNavigator->setObjectName(QStringLiteral("DBNavigator"));
    DBNavigator->SetDataSource(ListDS);
    DBNavigator->SetButtons({controls::TobNavigateBtn::btAppend, controls::TobNavigateBtn::btEdit,
                             controls::TobNavigateBtn::btPost, controls::TobNavigateBtn::btDelete,
                             controls::TobNavigateBtn::btFirst, controls::TobNavigateBtn::btPrior,
                             controls::TobNavigateBtn::btNext, controls::TobNavigateBtn::btLast,
                             controls::TobNavigateBtn::btCancel, controls::TobNavigateBtn::btRefresh});
    // A line is deleted without a question; the deletion reaches the database with the card's
    // save.
    DBNavigator->SetConfirmDelete(false);
    // The navigator's post button runs the save of the whole card, because lines are not written
    // apart from their header.
    DBNavigator->PostClick = [this](controls::TobSpeedButton *) { SaveBtnClick(); };
    CorrBtn = new QPushButton(QStringLiteral("Не верное занчение"), central);
    CorrBtn->setObjectName(QStringLiteral("CorrBtn"));
    connect(CorrBtn, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { CorrBtnClick(); }, this); });
    buttons->addWidget(FilterSBtn);
    buttons->addWidget(FilterOnSBtn);
    buttons->addWidget(DBNavigator);
    buttons->addWidget(CorrBtn);
    buttons->addStretch();
    layout->addLayout(buttons);

    obContextList = staffContext(this, "obContextList");
    // The section list gets the line's subdivision, not the firm, under the name CDCLIENTSELF. The
    // way back is in sectionChosen, which reads the same name from this context.
    staffContextItem(obContextList, "CDCLIENTSELF", ListQ, "CDCLIENT");
    obContextCateg = staffContext(this, "obContextCateg");
    // The left name is a field of the line, the right one a field of the chosen entry. Choosing a
    // post thus brings its category along, which has no reference column of its own in the grid.
    obContextCateg->SetFieldList({QStringLiteral("CDCATEG=cdCateg"), QStringLiteral("CATEG=Categ")});
    DebetAnlC = staffContext(this, "DebetAnlC");
    // The choice of the cost account depends on the header: its firm and the bounds of its period.
    // ANL is filled from the chosen account in the same way as the category from the post.
    staffContextItem(DebetAnlC, "CDCLIENTSELF", CardQ, "CDCLIENTSELF");
    staffContextItem(DebetAnlC, "FROMDATE", CardQ, "FROMDATE");
    staffContextItem(DebetAnlC, "TODATE", CardQ, "TODATE");
    DebetAnlC->SetFieldList({QStringLiteral("ANL=Analytic")});

    ListG = new controls::TKivDBGrid(central);
    ListG->setObjectName(QStringLiteral("ListG"));
    ListG->setQuery(ListQ);
    // A reference column pairs the text on show with the key it sets: a subdivision picked in
    // CLIENT puts its code into CDCLIENT. The key is what gets saved; the text comes from a join
    // in kStaffLinesSelect. Both fields must therefore be in that select, and the key in
    // kStaffLineColumns too.
    std::vector<controls::TKivColumnDesc> c;
    c.push_back(detail::column("CDSTAFF", "Код", 50, false));
    c.push_back(detail::column("DOCDATE", "Дата док.", 70, false));
    c.push_back(detail::column("CDCLIENTSELF", "Код фирмы", 50, false));
    c.push_back(detail::column("CDCLIENT", "Код п/р", 50, false));
    c.push_back(detail::refColumn("CLIENT", "Подразделение", 150, "FirmRef", "CDCLIENT"));
    c.push_back(detail::column("CLIENTLONG", "Подразделение полностью", 200));
    c.push_back(detail::column("CDUCHASTOK", "Код участка", 50, false));
    c.push_back(detail::refColumn("UCHASTOK", "Участок", 120, "UchastokRef", "CDUCHASTOK", "obContextList"));
    c.push_back(detail::column("CDSTAFFPOST", "Код должности", 50, false));
    c.push_back(detail::refColumn("STAFFPOST", "Должность", 150, "StaffPostRef", "CDSTAFFPOST", "obContextCateg"));
    c.push_back(detail::column("CDCATEG", "Код категории", 50, false));
    c.push_back(detail::column("CATEG", "Категория", 100));
    c.push_back(detail::column("CDCLASS", "Код класса/разряда", 50, false));
    c.push_back(detail::refColumn("CLASS", "Класс/Разряд", 80, "EmplClassRef", "CDCLASS"));
    c.push_back(detail::column("CDEMPLGROUP", "Код группы", 50, false));
    c.push_back(detail::refColumn("EMPLGROUP", "Группа", 100, "EmplGroupRef", "CDEMPLGROUP"));
    c.push_back(detail::editColumn("STAFFQTY", "Кол-во по штату", 70));
    c.back().DisplayFormat = QStringLiteral("0.00");
    // Not an edit column: the select computes this value and no statement writes it back.
    c.push_back(detail::column("FACTQTY", "Кол-во факту", 70));
    c.back().DisplayFormat = QStringLiteral("0.00");
    c.push_back(detail::column("CDPAYFORM", "Код вида ОТ", 50, false));
    c.push_back(detail::refColumn("PAYFORM", "Вид ОТ", 100, "PayFormRef", "CDPAYFORM"));
    c.push_back(detail::editColumn("TARIFSUMM", "Оклад/Тариф", 80));
    c.back().DisplayFormat = QStringLiteral("0.00");
    // The account is its own key, so the shown field and the key field are the same and a number
    // typed directly is already the value to store.
    c.push_back(detail::refColumn("BLNACC", "Дебет счета затрат", 80, "blnAccRef", "BLNACC", "DebetAnlC"));
    c.back().RefDirectInput = true;
    c.push_back(detail::column("ANL", "Аналитика дебета счета затрат", 120));
    c.push_back(detail::editColumn("CDUNHEALTHY", "Код сп.вредн.проф.", 60));
    c.push_back(detail::column("CDPAYGRAPH", "Код вида графика", 50, false));
    c.push_back(detail::refColumn("GRAPH", "Вид графика", 100, "PayGraphRef", "CDPAYGRAPH"));
    c.push_back(detail::column("CDDOCUM", "Код док.", 50, false));
    c.push_back(detail::editColumn("REASON_COMMENT", "Основание", 150));
    for (const char *rais : {"RAIS_01", "RAIS_02", "RAIS_03"}) {
        // Takes the last character of the seven: "RAIS_01" gives "Надбавка 1". A field name of
        // another length or with a two-digit number would need another way.
        const QByteArray title = QStringLiteral("Надбавка %1").arg(QLatin1Char(rais[6])).toUtf8();
        c.push_back(detail::editColumn(rais, title.constData(), 70));
        c.back().Visible = false;
        c.back().DisplayFormat = QStringLiteral("0.00");
    }
    ListG->SetColumns(c);
    ListG->StoreLayout();
    layout->addWidget(ListG, 1);
    setCentralWidget(central);
    // The filter can also change without these buttons; this callback keeps the button true to the
    // query then.
    ListQ->SQLFilteredChanged = [this](controls::TKivQuery &) { followFilterState(); };
}

// State goes one way, from the query to the button. setChecked does not emit clicked, so this
// can't start switchFilter again.
void TStaffListForm::followFilterState()
{
    FilterOnSBtn->setChecked(ListQ->SQLFiltered());
}

void TStaffListForm::Init(bool SelectMode, bool &Cancel)
{
    // The base goes first, as it prepares the queries whose filter state is read next. The view
    // then starts as not saved, whatever the base did; a form without a view skips that step.
    TPayCardForm::Init(SelectMode, Cancel);
    followFilterState();
    if (View())
        View()->SetSaved(false);
}

bool TStaffListForm::Save()
{
    // After a failed save nothing is reloaded, so the user's input stays on the screen for
    // correction. After a good one the reload fetches what the database works out itself, such as
    // FACTQTY, which depends on the header's date.
    if (!TPayCardForm::Save())
        return false;
    RefreshData();
    return true;
}

// Fills the defaults of a new header. The firm's name is looked up and set by hand, because the
// join that supplies it for a stored row has not run for this one. Period 0 means that none is
// chosen.
void TStaffListForm::CardQAfterInsert()
{
    CardQ->FieldByName(QStringLiteral("CDSIGNDOCUM"))->setAsInteger(kStaffListType);
    double date = 0;
    int firm = 0;
    detail::newCardDateAndFirm(Document(), date, firm);
    CardQ->FieldByName(QStringLiteral("DOCDATE"))->setAsDateTime(date);
    CardQ->FieldByName(QStringLiteral("CDCLIENTSELF"))->setAsInteger(firm);
    CardQ->FieldByName(QStringLiteral("CLIENTSELF"))->setAsString(detail::refText(QStringLiteral("FirmRef"), firm));
    CardQ->FieldByName(QStringLiteral("CDSIGNSTATE"))->setAsInteger(0);
    CardQ->FieldByName(QStringLiteral("CDPERIOD"))->setAsInteger(0);
}

void TStaffListForm::CardQBeforePost()
{
    // A cleared period becomes 0 in the field too, the same value the coalesce in the SQL would
    // store.
    shell::SetFieldIfNull(*CardQ->FieldByName(QStringLiteral("CDPERIOD")), 0);
}

// Runs before a line is posted; the exception stops the post, so the check stands ahead of the
// assignments. Key, date and firm then come from the header and replace whatever the line held.
void TStaffListForm::ListQBeforePost()
{
    // A line is a subdivision's posts: without one it counts nowhere.
    if (const data::Field *department = ListQ->FieldByName(QStringLiteral("CDCLIENT"));
        department->IsNull() || department->AsInteger() == 0)
        throw rtl::Error(QStringLiteral("Не задано подразделение строки штатного расписания"));
    ListQ->FieldByName(QStringLiteral("CDDOCUM"))->setAsInteger(DocumentKey());
    // The line keeps its own copy of the date, though the select prefers the header's date when it
    // counts the fact.
    ListQ->FieldByName(QStringLiteral("DOCDATE"))->setValue(CardQ->FieldByName(QStringLiteral("DOCDATE"))->Value());
    ListQ->FieldByName(QStringLiteral("CDCLIENTSELF"))->setAsInteger(detail::fieldInt(*CardQ, "CDCLIENTSELF"));
}

// Runs after each opening of the lines, so a filter change or a reload that reopens them also
// drops a merge mark: the marked line may no longer be in the list. The handler hangs on the
// section's key field, so it answers to a change of the code and not of the shown name.
void TStaffListForm::ListQAfterOpen()
{
    m_wrong = 0;
    CorrBtn->setText(QStringLiteral("Не верное занчение"));
    ListQ->FieldByName(QStringLiteral("CDUCHASTOK"))->setOnChange([this](data::Field &) {
        ui::guarded([this] { sectionChosen(); }, this);
    });
}

void TStaffListForm::sectionChosen()
{
    const data::Field *section = ListQ->FieldByName(QStringLiteral("CDUCHASTOK"));
    // Clearing the section leaves the subdivision as it was.
    if (section->IsNull() || section->AsInteger() == 0)
        return;
    // The section list leaves its subdivision in the context: it overrides
    // one typed before.
    const shell::TVariantMap &left = obContextList->Values();
    // With section 15 chosen from subdivision 7, the context holds 7 and the line gets CDCLIENT 7
    // and its name. If the context has no subdivision, CDCLIENT becomes 0, and ListQBeforePost
    // refuses the line until one is given.
    rtl::Variant dept;
    rtl::Variant name;
    const bool hasDept = left.Find(QStringLiteral("cdClientSelf"), dept);
    left.Find(QStringLiteral("ClientSelf"), name);
    ListQ->FieldByName(QStringLiteral("CDCLIENT"))->setAsInteger(hasDept ? dept.toInt() : 0);
    ListQ->FieldByName(QStringLiteral("CLIENT"))->setAsString(name.toString());
}

bool TStaffListForm::CorrBtnClick()
{
    if (!ListQ->Active() || ListQ->IsEmpty())
        return false;
    const int current = detail::fieldInt(*ListQ, "CDSTAFF");
    if (m_wrong == 0) {
        m_wrong = current;
        CorrBtn->setText(QStringLiteral("Объединить"));
        return false;
    }
    // A second click on the marked line, or on one without a positive key, does nothing and keeps
    // the mark, so the user can move on to another line.
    if (current == m_wrong || current <= 0)
        return false;
    // A failing merge throws here: the lines stay and so does the mark.
    shell::ExecSQLStatement(QStringLiteral("execute procedure Staff_Correct(:W, :R)"),
                            {{QStringLiteral("W"), m_wrong}, {QStringLiteral("R"), current}});
    // Reopening resets the mark and the caption through ListQAfterOpen, so neither is touched
    // here. It also loses the cursor's place, which is why the key was read beforehand and is
    // looked up again.
    OpenLines();
    ListQ->Locate(QStringLiteral("CDSTAFF"), current);
    return true;
}

void TStaffListForm::LoadSettings(const controls::XmlNode &Node)
{
    TPayCardForm::LoadSettings(Node);
    // Loading starts from the grid's present layout, so the columns set in buildForm are the base
    // to which the stored settings are applied. The name "ListG" must match the one in
    // SaveSettings.
    controls::GridLayoutDesc layout = ListG->layoutDesc();
    controls::LoadGridLayoutNode(Node, layout, ListQ, QStringLiteral("ListG"));
    ListG->applyLayoutDesc(layout);
}

void TStaffListForm::SaveSettings(controls::XmlNode &Node)
{
    // Clearing has to come before the base's call: later it would wipe what the base has just
    // written, and without it old nodes would remain beside the new ones.
    Node.clearChildren();
    TPayCardForm::SaveSettings(Node);
    controls::SaveGridLayoutNode(Node, ListG->layoutDesc(), ListQ, QStringLiteral("ListG"));
}

void RegisterStaffList()
{
    // A repeated call leaves the first registration in place.
    if (!views::DocumentFactory().IsRegistered(kStaffListType))
        views::DocumentFactory().Register(kStaffListType, views::documentClass<TStaffListDoc>());
}

void UnregisterStaffList()
{
    views::DocumentFactory().Unregister(kStaffListType);
}

} // namespace payroll
