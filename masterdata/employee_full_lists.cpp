// The nine lists of the full employee card: their queries and statements,
// the keys they take before a post, the lists written at once, and the
// movements with the staff-schedule choice, the copy and the filter.

#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/ob_context.h"
#include "controls/ob_context_items.h"
#include "controls/save_data_sets.h"
#include "masterdata/employee_full.h"
#include "masterdata/list_form_helpers_p.h"
#include "platform/data/data_source.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/update_sql.h"
#include "platform/rtl/errors.h"
#include "platform/ui/guarded.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"

#include <QAbstractButton>
#include <QDate>
#include <QKeySequence>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

namespace masterdata {

using internal::editColumn;
using internal::listColumn;
using internal::referenceColumn;

namespace {

// Today as a count of days from 30 December 1899, the form setAsDateTime is given below. 1 January
// 1900 would give 2. daysTo counts whole days, so the value carries no time of day.
double todayDays()
{
    return static_cast<double>(QDate(1899, 12, 30).daysTo(QDate::currentDate()));
}

// Puts each field name into the pattern and joins the results with commas. QString::arg replaces
// every %1 in the pattern, so DATESTART and DATESTOP with "%1 = :%1" give "DATESTART = :DATESTART,
// DATESTOP = :DATESTOP", and with ":%1" the parameter list of an insert. An empty list gives an
// empty text.
QString joined(const QStringList &fields, const char *pattern)
{
    QStringList out;
    for (const QString &f : fields)
        out << QString::fromLatin1(pattern).arg(f);
    return out.join(QStringLiteral(", "));
}

// A tab holding a navigator and the grids given.
QWidget *newTab(QTabWidget *tabs, const char *name, const char *caption)
{
    auto *tab = new QWidget(tabs);
    tab->setObjectName(QLatin1String(name));
    // The layout installs itself on the tab through its parent argument. addGrid and buildMoveTab
    // fetch it back with tab->layout() and cast it to QVBoxLayout, so another kind of layout here
    // would break both.
    new QVBoxLayout(tab);
    tabs->addTab(tab, QString::fromUtf8(caption));
    return tab;
}

// Appends a navigator and a grid for one query to the tab's vertical layout, each pair below what
// is already there. Calling it twice on one tab stacks two lists, as the jobs and their earnings
// do. The tab must come from newTab, since its layout is cast without a check.
controls::TKivDBGrid *addGrid(QWidget *tab, controls::TKivQuery *query, const char *name,
                              const std::vector<controls::TKivColumnDesc> &columns)
{
    auto *source = new data::DataSource(query, tab);
    auto *layout = static_cast<QVBoxLayout *>(tab->layout());
    // The navigator is named after the grid, "FamilyG" giving "FamilyGNav". The temporary byte
    // array lives until the end of this statement, so the pointer is valid for the call but must
    // not be kept after it.
    layout->addWidget(internal::cardNavigator(tab, source, (QByteArray(name) + "Nav").constData()));
    auto *g = new controls::TKivDBGrid(tab);
    g->setObjectName(QLatin1String(name));
    g->setQuery(query);
    g->SetEditByDefault(true);
    g->SetColumns(columns);
    layout->addWidget(g, 1);
    return g;
}

controls::TKivColumnDesc checkColumn(const char *field, const char *title, int width)
{
    controls::TKivColumnDesc c = editColumn(field, title, width);
    c.Kind = controls::ColumnKind::Boolean;
    return c;
}

// The columns the insert and update statements of the movements write. The names joined in by the
// select, such as STAFF or SHOP, are left out because they belong to other tables. A new editable
// column of EmployeeMove has to be added here or its value is not saved.
const QStringList kMoveFields = {
    QStringLiteral("CDCLIENT"),      QStringLiteral("CDCLIENTSELF"), QStringLiteral("CDEMPLOYEEMOVETYPE"),
    QStringLiteral("DATESTART"),     QStringLiteral("TODATE"),       QStringLiteral("CDSTAFFPOST"),
    QStringLiteral("CDCLIENTWHERE"), QStringLiteral("CDUCHASTOK"),   QStringLiteral("CDCATEG"),
    QStringLiteral("CDCLASS"),       QStringLiteral("CDTARIF"),      QStringLiteral("TARIF"),
    QStringLiteral("TABNOM"),        QStringLiteral("CAUSE"),        QStringLiteral("CDPAYGRAPH"),
    QStringLiteral("CDPAYFORM"),     QStringLiteral("FACTQTY"),      QStringLiteral("DEBET"),
    QStringLiteral("DEBET_ANL"),     QStringLiteral("CDBRIGADE"),    QStringLiteral("CDSTAFFLIST")};

// Columns of a movement stored as 0 rather than null when left empty; MoveBeforePost fills them.
// TARIF is the one amount among the keys.
const char *const kMoveZeroKeys[] = {"CDSTAFFPOST", "CDCLIENTWHERE", "CDUCHASTOK", "CDCATEG",   "CDCLASS",    "CDTARIF",
                                     "TARIF",       "CDPAYGRAPH",    "CDPAYFORM",  "CDBRIGADE", "CDSTAFFLIST"};

} // namespace

// Creates one cached list query with its insert, update and delete statements built from the
// table, the key and the written fields, and a BeforePost that supplies the owner and the key. The
// select may return more columns than `fields`; those are shown but not written. With
// `applyAtOnce` each post or delete goes to the database straight away, otherwise the changes stay
// cached until something else applies them.
controls::TKivQuery *TEmployeeCard::listQuery(const char *name, const char *table, const char *key,
                                              const QString &select, const QStringList &fields, bool applyAtOnce)
{
    controls::TKivQuery *q = internal::newListQuery(this, name);
    q->setCachedUpdates(true);
    q->setSQL(select);
    q->setKeyField(QLatin1String(key));
    // For EmployeeSStag the insert becomes "insert into EmployeeSStag (CDEMPLOYEESSTAG, CDCLIENT,
    // DATESTART, DATESTOP) values (:CDEMPLOYEESSTAG, :CDCLIENT, :DATESTART, :DATESTOP)". The key
    // is added by the template, so callers leave it out of `fields`; naming it there too would
    // list the column twice.
    auto *upd = new data::UpdateSql(this);
    const QString t = QLatin1String(table);
    const QString k = QLatin1String(key);
    // Every statement names the row by its key, the insert too: a row
    // written under another key would not be found by a later edit.
    upd->setInsertSQL(QStringLiteral("insert into %1 (%2, %3) values (:%2, %4)")
                          .arg(t, k, fields.join(QStringLiteral(", ")), joined(fields, ":%1")));
    // The row is looked up by the key it had before the edit. The key is not among the written
    // fields, so an update does not change it.
    upd->setModifySQL(QStringLiteral("update %1 set %2 where %3 = :OLD_%3").arg(t, joined(fields, "%1 = :%1"), k));
    upd->setDeleteSQL(QStringLiteral("delete from %1 where %2 = :OLD_%2").arg(t, k));
    q->setUpdateObject(upd);
    const QString tableName = t;
    // Runs before each post of the list. Assigning another BeforePost replaces this handler
    // entirely, so a list with rules of its own must either call this one, as SalaryQ does, or
    // supply the owner and key itself, as MoveQ does.
    q->BeforePost = [this, q, tableName, k](data::DataSet &) {
        // FindField rather than FieldByName, because a list need not have CDCLIENT: the earnings
        // are selected by job. An owner already set is kept.
        data::Field *owner = q->FindField(QStringLiteral("CDCLIENT"));
        if (owner && owner->IsNull())
            owner->setAsInteger(ClientKey());
        data::Field *keyField = q->FieldByName(k);
        // Zero counts as no key, the same as null. The key is taken at the post and not when the
        // row is inserted, so a new row that is cancelled uses none up.
        if (keyField->IsNull() || keyField->AsInteger() == 0)
            keyField->setAsInteger(shell::NextKey(tableName));
    };
    if (applyAtOnce) {
        // Applies this one query, then reopens it and returns to the row by its key, so that
        // joined names and the sort order come from the database again. The query and key name are
        // captured by value because the handler outlives this call.
        const auto apply = [q, k](data::DataSet &) {
            controls::SaveDataSets({q});
            shell::ReopenAndLocate(*q, k);
        };
        q->AfterPost = apply;
        q->AfterDelete = apply;
    }
    return q;
}

// Builds the queries, tabs and grids of the lists. PageControl must exist already, and the tabs
// appear in the order of the newTab calls. The queries are only prepared here; OpenLists gives
// them the employee's key and opens them.
void TEmployeeCard::buildLists()
{
    FamilyQ = listQuery("FamilyQ", "EmployeeFamily", "CDEMPLOYEEFAMILY",
                        QStringLiteral("select F.cdEmployeeFamily, F.cdClient, F.FIO, F.BirthDate, F.cdRelation, "
                                       "R.Relation, F.Dependant\nfrom EmployeeFamily F\n"
                                       "left join RelationRef R on R.cdRelation = F.cdRelation\n"
                                       "where F.cdClient = :cdClient order by F.BirthDate"),
                        {QStringLiteral("CDCLIENT"), QStringLiteral("FIO"), QStringLiteral("BIRTHDATE"),
                         QStringLiteral("CDRELATION"), QStringLiteral("DEPENDANT")},
                        false);
    // The defaults keep the relation and the child deduction from being null in a new row.
    // RELATION in the grid is text from the joined table; the choice is stored through CDRELATION,
    // which is the column the statements write.
    FamilyQ->OnNewRecord = [](data::DataSet &set) {
        set.FieldByName(QStringLiteral("CDRELATION"))->setAsInteger(0);
        set.FieldByName(QStringLiteral("DEPENDANT"))->setAsInteger(0);
    };
    QWidget *family = newTab(PageControl, "FamilyTS", "Семья");
    FamilyG = addGrid(family, FamilyQ, "FamilyG",
                      {editColumn("FIO", "ФИО", 220), editColumn("BIRTHDATE", "Дата рождения", 90),
                       referenceColumn("RELATION", "Отношение", 120, QStringLiteral("RelationRef"), "CDRELATION"),
                       checkColumn("DEPENDANT", "Вычет на детей", 90)});

    const QStringList education = {
        QStringLiteral("CDCLIENT"),  QStringLiteral("EDUCPLACE"),  QStringLiteral("DATESTART"),
        QStringLiteral("DATESTOP"),  QStringLiteral("SPECIALITY"), QStringLiteral("QUALIFICATION"),
        QStringLiteral("DIPLOMNUM"), QStringLiteral("DIPLOMDATE"), QStringLiteral("ACDEMICRANK"),
        QStringLiteral("COURSE"),    QStringLiteral("CDEDUCTYPE")};
    EducationQ = listQuery("EducationQ", "EmployeeEducation", "CDEMPLOYEEEDUCATION",
                           QStringLiteral("select * from EmployeeEducation where cdClient = :cdClient "
                                          "order by DateStart"),
                           education, true);
    // CDEDUCTYPE has no column in the grid, so a row added here keeps this 0.
    EducationQ->OnNewRecord = [](data::DataSet &set) {
        set.FieldByName(QStringLiteral("CDEDUCTYPE"))->setAsInteger(0);
    };
    QWidget *educationTab = newTab(PageControl, "EducationTS", "Образование");
    EducationG = addGrid(educationTab, EducationQ, "EducationG",
                         {editColumn("EDUCPLACE", "Наимен уч заведения", 200), editColumn("DATESTART", "Поступ", 80),
                          editColumn("DATESTOP", "Закончил", 80), editColumn("SPECIALITY", "Специальность", 140),
                          editColumn("QUALIFICATION", "Квалиф", 110), editColumn("DIPLOMNUM", "N диплома", 90),
                          editColumn("DIPLOMDATE", "Дата выд", 80), editColumn("ACDEMICRANK", "Уч. степень", 90),
                          editColumn("COURSE", "Курс", 50)});

    PrevOccupQ = listQuery("PrevOccupQ", "EmployeeWork", "CDEMPLOYEEWORK",
                           QStringLiteral("select * from EmployeeWork where cdClient = :cdClient order by DateStart"),
                           {QStringLiteral("CDCLIENT"), QStringLiteral("NAMEWHERE"), QStringLiteral("NAMETARIF"),
                            QStringLiteral("DATESTART"), QStringLiteral("DATESTOP")},
                           true);
    SalaryQ = listQuery("SalaryQ", "EmployeeWork_Salary", "CDEMPLOYEEWORK_SALARY",
                        QStringLiteral("select * from EmployeeWork_Salary where cdEmployeeWork = :cdEmployeeWork "
                                       "order by DateStart"),
                        {QStringLiteral("CDEMPLOYEEWORK"), QStringLiteral("DATESTART"), QStringLiteral("DATESTOP"),
                         QStringLiteral("SUMMA"), QStringLiteral("DAYS"), QStringLiteral("HOURS"),
                         QStringLiteral("EXCLUDEDDAYS")},
                        true);
    // Earnings belong to a stored job; without one they are refused.
    const auto needJob = [this](data::DataSet &) {
        // A job still being inserted may have no key yet, and earnings posted against it would
        // belong to nothing. The silent abort stops the insert, edit or delete without a message.
        if (!PrevOccupQ->Active() || PrevOccupQ->IsEmpty() || PrevOccupQ->State() == data::DataSetState::Insert
            || internal::fieldInt(*PrevOccupQ, "CDEMPLOYEEWORK") == 0)
            data::abortSilently();
    };
    SalaryQ->BeforeInsert = needJob;
    SalaryQ->BeforeEdit = needJob;
    SalaryQ->BeforeDelete = needJob;
    // The handler set by listQuery is copied first, since the assignment below replaces it. The
    // new one ties the row to the current job and then lets the old one supply the key.
    const auto keyedPost = SalaryQ->BeforePost;
    SalaryQ->BeforePost = [this, keyedPost](data::DataSet &set) {
        set.FieldByName(QStringLiteral("CDEMPLOYEEWORK"))
            ->setAsInteger(internal::fieldInt(*PrevOccupQ, "CDEMPLOYEEWORK"));
        keyedPost(set);
    };
    SalaryQ->OnNewRecord = [](data::DataSet &set) {
        for (const char *f : {"SUMMA", "DAYS", "HOURS", "EXCLUDEDDAYS"})
            set.FieldByName(QLatin1String(f))->setAsInteger(0);
    };
    // Reloads the earnings for the current job. It is hooked to both AfterOpen and AfterScroll of
    // the jobs, so SalaryQ follows them and is not opened by OpenLists. With no jobs the parameter
    // is 0, which listQuery never leaves as the key of a posted job, so the earnings of another
    // job are not shown.
    const auto openSalary = [this](data::DataSet &) {
        // While m_going is set the detail list is left untouched, both here and in AfterClose.
        if (m_going)
            return;
        SalaryQ->Close();
        SalaryQ->ParamByName(QStringLiteral("cdEmployeeWork"))
            .setAsInteger(PrevOccupQ->IsEmpty() ? 0 : internal::fieldInt(*PrevOccupQ, "CDEMPLOYEEWORK"));
        SalaryQ->Open();
    };
    PrevOccupQ->AfterOpen = openSalary;
    PrevOccupQ->AfterScroll = openSalary;
    // Without this the earnings of the last job would stay on screen after the jobs are closed.
    PrevOccupQ->AfterClose = [this](data::DataSet &) {
        if (!m_going)
            SalaryQ->Close();
    };
    QWidget *work = newTab(PageControl, "PrevOccupTS", "Места работы");
    PrevOccupG = addGrid(work, PrevOccupQ, "PrevOccupG",
                         {editColumn("NAMEWHERE", "Наименование", 220), editColumn("NAMETARIF", "Проф/должность", 160),
                          editColumn("DATESTART", "Дата приема", 90), editColumn("DATESTOP", "Дата увольнения", 90)});
    SalaryG = addGrid(work, SalaryQ, "SalaryG",
                      {editColumn("DATESTART", "Период с", 90), editColumn("DATESTOP", "Период по", 90),
                       editColumn("SUMMA", "Заработок", 100), editColumn("DAYS", "Отработано дней", 80),
                       editColumn("HOURS", "Отработано часов", 80),
                       editColumn("EXCLUDEDDAYS", "Количество дней, исключенных из расчета среднего заработка", 120)});

    // Vacations come from the leave documents: the card edits their period
    // and cause only.
    VacationQ = listQuery("VacationQ", "EmployeeRelax", "CDEMPLOYEERELAX",
                          QStringLiteral("select R.*, T.RelaxType, K.Name KindOfPay\nfrom EmployeeRelax R\n"
                                         "left join RelaxTypeRef T on T.cdRelaxType = R.cdRelaxType\n"
                                         "left join KindOfPayRef K on K.cdKindOfPay = R.cdKindOfPay\n"
                                         "where R.cdClient = :cdClient order by R.RelaxDateStart"),
                          {QStringLiteral("CDCLIENT"), QStringLiteral("PERIODDATESTART"),
                           QStringLiteral("PERIODDATESTOP"), QStringLiteral("CAUSE")},
                          false);
    // New and deleted rows are refused before anything changes, so only the update statement of
    // this query comes into use.
    VacationQ->BeforeInsert = [](data::DataSet &) { data::abortSilently(); };
    VacationQ->BeforeDelete = [](data::DataSet &) { data::abortSilently(); };
    // The list was created without `applyAtOnce`, so its edits are applied here. No AfterDelete is
    // needed because deletion is refused above.
    VacationQ->AfterPost = [this](data::DataSet &) {
        controls::SaveDataSets({VacationQ});
        shell::ReopenAndLocate(*VacationQ, QStringLiteral("CDEMPLOYEERELAX"));
    };
    QWidget *vacation = newTab(PageControl, "VacationTS", "Отпуска");
    // The editable columns are the three written by the update; the rest are read-only list
    // columns, since a change in them would not reach the database.
    VacationG =
        addGrid(vacation, VacationQ, "VacationG",
                {editColumn("PERIODDATESTART", "За период с", 90), editColumn("PERIODDATESTOP", "За период по", 90),
                 editColumn("CAUSE", "Основание", 140), listColumn("MAINRELAX", "Основн", 50),
                 listColumn("ADDRELAX", "Доп", 50), listColumn("RELAXDATESTART", "Начало", 80),
                 listColumn("RELAXDATESTOP", "Конец", 80), listColumn("RELAXTYPE", "Тип дополнительного отпуска", 140),
                 listColumn("KINDOFPAY", "Вид начисления\\удержания", 140)});

    // Called at this point to place the movements between the vacations and the contracts.
    buildMoveTab();

    ContractQ = listQuery("ContractQ", "Contract", "CDCONTRACT",
                          QStringLiteral("select * from Contract where cdClient = :cdClient order by DocDate"),
                          {QStringLiteral("CDCLIENT"), QStringLiteral("DOCDATE"), QStringLiteral("DOCUM"),
                           QStringLiteral("DSTART"), QStringLiteral("DSTOP")},
                          false);
    ContractTS = newTab(PageControl, "ContractTS", "Контракты");
    ContractG = addGrid(ContractTS, ContractQ, "ContractG",
                        {editColumn("DOCDATE", "Дата", 90), editColumn("DOCUM", "Основание", 220),
                         editColumn("DSTART", "Начало", 90), editColumn("DSTOP", "Окончание", 90)});

    PensQ = listQuery("PensQ", "PensList", "CDPENS",
                      QStringLiteral("select P.*, S.SignPens\nfrom PensList P\n"
                                     "left join SignPensRef S on S.cdSignPens = P.cdSignPens\n"
                                     "where P.cdClient = :cdClient order by P.PensOutDate"),
                      {QStringLiteral("CDCLIENT"), QStringLiteral("PENSOUTDATE"), QStringLiteral("CDSIGNPENS"),
                       QStringLiteral("COMMENT")},
                      false);
    // SIGNPENS is only the joined name; the reference column stores the choice in CDSIGNPENS,
    // which starts at 0 rather than null.
    PensQ->OnNewRecord = [](data::DataSet &set) { set.FieldByName(QStringLiteral("CDSIGNPENS"))->setAsInteger(0); };
    QWidget *pens = newTab(PageControl, "PensTS", "Пенсия");
    PensG = addGrid(pens, PensQ, "PensG",
                    {editColumn("PENSOUTDATE", "Дата", 90),
                     referenceColumn("SIGNPENS", "Вид пенсии", 160, QStringLiteral("SignPensRef"), "CDSIGNPENS"),
                     editColumn("COMMENT", "Примечание", 220)});

    SStagQ = listQuery("SStagQ", "EmployeeSStag", "CDEMPLOYEESSTAG",
                       QStringLiteral("select * from EmployeeSStag where cdClient = :cdClient order by DateStart"),
                       {QStringLiteral("CDCLIENT"), QStringLiteral("DATESTART"), QStringLiteral("DATESTOP")}, true);
    QWidget *sstag = newTab(PageControl, "SStagTS", "Страховой стаж");
    SStagG = addGrid(sstag, SStagQ, "SStagG",
                     {editColumn("DATESTART", "Период с", 90), editColumn("DATESTOP", "Период по", 90)});
}

// Builds the movements: the query, the button bar with its shortcuts, the contexts that narrow two
// reference choices, and the grid. The bar is added to the layout before addGrid runs, which puts
// it above the navigator and the grid.
void TEmployeeCard::buildMoveTab()
{
    MoveQ = listQuery(
        "MoveQ", "EmployeeMove", "CDEMPLOYEEMOVE",
        QStringLiteral(
            "select M.*, S.Name Staff, CL.Class, CG.Categ, SH.Client Shop, U.Client Uchastok, B.Client Brigade,\n"
            "  F.Client ClientSelfParent, T.EmployeeMoveType, G.Name GraphName, PF.Name PayForm\n"
            "from EmployeeMove M\n"
            "  left join StaffPostRef S on S.cdStaffPost = M.cdStaffPost\n"
            "  left join ClassRef CL on CL.cdClass = M.cdClass\n"
            "  left join CategRef CG on CG.cdCateg = M.cdCateg\n"
            "  left join ClientRef SH on SH.cdClient = M.cdClientWhere\n"
            "  left join ClientRef U on U.cdClient = M.cdUchastok\n"
            "  left join ClientRef B on B.cdClient = M.cdBrigade\n"
            "  left join ClientRef F on F.cdClient = M.cdClientSelf\n"
            "  left join EmployeeMoveTypeRef T on T.cdEmployeeMoveType = M.cdEmployeeMoveType\n"
            "  left join PayGraphRef G on G.cdPayGraph = M.cdPayGraph\n"
            "  left join PayFormRef PF on PF.cdPayForm = M.cdPayForm\n"
            "where M.cdClient = :cdClient\n"
            "order by M.DateStart, M.cdEmployeeMoveType"),
        kMoveFields, true);
    // Replaces the handler listQuery installed instead of wrapping it, so MoveBeforePost has to
    // set the owner and the key as well.
    MoveQ->BeforePost = [this](data::DataSet &) { MoveBeforePost(); };
    // The change handler is attached after each opening to the field found at that moment. It
    // makes a choice in the STAFF column, stored in CDSTAFFLIST, fill the rest of the row through
    // StaffListChosen.
    MoveQ->AfterOpen = [this](data::DataSet &set) {
        if (data::Field *staff = set.FindField(QStringLiteral("CDSTAFFLIST")))
            staff->setOnChange([this](data::Field &) { StaffListChosen(); });
        if (!m_going)
            UpdateActions();
    };
    MoveTS = newTab(PageControl, "MoveTS", "Перемещения");
    CopyMoveBtn = makeSpeedButton(MoveTS, QStringLiteral("CopyMoveBtn"), QStringLiteral("Копировать запись"),
                                  QStringLiteral("copy"));
    MoveFilterBtn = makeSpeedButton(MoveTS, QStringLiteral("MoveFilterBtn"), QStringLiteral("Включить отбор <Ctrl+F2>"),
                                    QStringLiteral("applyfilter"), true);
    QAbstractButton *conditions =
        makeSpeedButton(MoveTS, QStringLiteral("MoveConditionsBtn"), QStringLiteral("Задать условия отбора <F2>"),
                        QStringLiteral("filterselect"));
    auto *bar = new QHBoxLayout;
    bar->addWidget(CopyMoveBtn);
    bar->addWidget(conditions);
    bar->addWidget(MoveFilterBtn);
    bar->addStretch();
    static_cast<QVBoxLayout *>(MoveTS->layout())->addLayout(bar);
    internal::onCommand(this, CopyMoveBtn, nullptr, &TEmployeeCard::CopyMoveClick);
    internal::onCommand(this, conditions, nullptr, &TEmployeeCard::EditMoveConditions);
    internal::onCommand(this, MoveFilterBtn, nullptr, &TEmployeeCard::SwitchMoveFilter);
    auto *f2 = new QShortcut(QKeySequence(Qt::Key_F2), MoveTS);
    // The shortcuts work only while the focus is inside this tab, so F2 and Ctrl+F2 stay free for
    // the other tabs of the card.
    f2->setContext(Qt::WidgetWithChildrenShortcut);
    // Qt does not support exceptions thrown out of a slot, and opening a query can throw, so the
    // command runs through ui::guarded.
    connect(f2, &QShortcut::activated, this, [this] { ui::guarded([this] { EditMoveConditions(); }, this); });
    auto *ctrlF2 = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F2), MoveTS);
    ctrlF2->setContext(Qt::WidgetWithChildrenShortcut);
    connect(ctrlF2, &QShortcut::activated, this, [this] { ui::guarded([this] { SwitchMoveFilter(); }, this); });

    // The column shows the post's name but writes the key of a staff-schedule line.
    controls::TKivColumnDesc staffList =
        referenceColumn("STAFF", "Должность по Ш/Р", 150, QStringLiteral("StaffListRef"), "CDSTAFFLIST");
    // The section is chosen within the row's department; the debit account
    // within the department and the row's date, bringing its analytic.
    const auto moveContext = [this](const char *name,
                                    std::initializer_list<std::pair<const char *, const char *>> items,
                                    const QStringList &fields) {
        // The grid columns refer to a context by its object name, so the name given here must
        // match the Context text of the column, "MoveSectionC" or "MoveDebetC". The items are
        // bound to fields of MoveQ instead of fixed values.
        auto *c = new controls::TobContext(this);
        c->setObjectName(QLatin1String(name));
        for (const auto &[item, field] : items) {
            controls::TobContextItem &i = c->Items().Add(QLatin1String(item));
            i.SetDataSet(MoveQ);
            i.SetExpression(QLatin1String(field));
        }
        c->SetFieldList(fields);
        return c;
    };
    moveContext("MoveSectionC", {{"CDCLIENTSELF", "CDCLIENTWHERE"}}, {});
    // Both ends of the period come from DATESTART, so an account is looked up for a single day: a
    // movement of 1 March asks for 1 March to 1 March.
    MoveDebetC = moveContext("MoveDebetC",
                             {{"cdClientSelf", "CDCLIENTWHERE"}, {"FromDate", "DATESTART"}, {"ToDate", "DATESTART"}},
                             {QStringLiteral("DEBET_ANL=Analytic")});
    controls::TKivColumnDesc section =
        referenceColumn("UCHASTOK", "Участок", 110, QStringLiteral("UchastokRef"), "CDUCHASTOK");
    section.Context = QStringLiteral("MoveSectionC");
    controls::TKivColumnDesc debet = referenceColumn("DEBET", "Дебет", 60, QStringLiteral("blnAccRef"), "DEBET");
    debet.RefDirectInput = true;
    debet.Context = QStringLiteral("MoveDebetC");
    controls::TKivColumnDesc tarif = editColumn("TARIF", "Оклад/Тариф", 80);
    tarif.DisplayFormat = QStringLiteral("0.00");
    MoveG = addGrid(MoveTS, MoveQ, "MoveG",
                    {editColumn("DATESTART", "Дата", 80), staffList, listColumn("SHOP", "П/р", 120), section,
                     referenceColumn("CLASS", "Класс/разряд", 90, QStringLiteral("EmplClassRef"), "CDCLASS"),
                     referenceColumn("CATEG", "Категория", 90, QStringLiteral("CategRef"), "CDCATEG"),
                     referenceColumn("EMPLOYEEMOVETYPE", "Тип движения", 150, QStringLiteral("EmplMoveTypeRef"),
                                     "CDEMPLOYEEMOVETYPE"),
                     editColumn("CAUSE", "Основание", 120), listColumn("CLIENTSELFPARENT", "Организация", 120),
                     editColumn("FACTQTY", "Кол-во ставок", 60),
                     referenceColumn("PAYFORM", "Вид оплаты труда", 110, QStringLiteral("PayFormRef"), "CDPAYFORM"),
                     referenceColumn("GRAPHNAME", "График", 110, QStringLiteral("PayGraphRef"), "CDPAYGRAPH"), tarif,
                     referenceColumn("BRIGADE", "Бригада", 100, QStringLiteral("ClientRef"), "CDBRIGADE"), debet,
                     editColumn("DEBET_ANL", "Аналитика дебет", 90)});
}

// Completes and checks a movement before it is posted. The type is tested first, so a refused row
// is left exactly as the user entered it; the exception stops the post. The empty columns are
// filled next, and the firm last because it depends on the department.
void TEmployeeCard::MoveBeforePost()
{
    if (internal::fieldInt(*MoveQ, "CDEMPLOYEEMOVETYPE") == 0)
        throw rtl::Error(QStringLiteral("Ошибка! Не задан тип перемещения"));
    if (data::Field *date = MoveQ->FieldByName(QStringLiteral("DATESTART")); date->IsNull())
        date->setAsDateTime(todayDays());
    // Set unconditionally, unlike in the other lists: a movement always goes to the employee of
    // this card.
    MoveQ->FieldByName(QStringLiteral("CDCLIENT"))->setAsInteger(ClientKey());
    // Only nulls are replaced. Writing 0 to CDSTAFFLIST may reach StaffListChosen through the
    // change handler, which returns at once for 0, so the values already entered are not
    // overwritten.
    for (const char *name : kMoveZeroKeys)
        if (data::Field *f = MoveQ->FindField(QLatin1String(name)); f && f->IsNull())
            f->setAsInteger(0);
    if (data::Field *qty = MoveQ->FieldByName(QStringLiteral("FACTQTY")); qty->IsNull())
        qty->setAsInteger(1);
    // The firm: the department's, else the session's.
    data::Field *firm = MoveQ->FieldByName(QStringLiteral("CDCLIENTSELF"));
    // A firm taken from the staff schedule or chosen earlier is kept; only null or 0 is worked out
    // from the department.
    if (firm->IsNull() || firm->AsInteger() == 0) {
        QVariant parent;
        shell::SelectValue(QStringLiteral("select cdClientParent from ClientRef where cdClient = :C"), parent,
                           {{QStringLiteral("C"), internal::fieldInt(*MoveQ, "CDCLIENTWHERE")}});
        const int department = internal::fieldInt(*MoveQ, "CDCLIENTWHERE");
        // Department 40 under parent 7 gives firm 7; with no parent, an empty or zero value reads
        // as 0 and the firm is 40 itself. Without a department either, the session's firm is used,
        // and if there is no session object the value stays 0.
        int value = parent.toInt() != 0 ? parent.toInt() : department;
        if (value == 0 && shell::StoreVars)
            value = shell::StoreVars->cdClientSelf();
        firm->setAsInteger(value);
    }
    data::Field *key = MoveQ->FieldByName(QStringLiteral("CDEMPLOYEEMOVE"));
    if (key->IsNull() || key->AsInteger() == 0)
        key->setAsInteger(shell::NextKey(QStringLiteral("EmployeeMove")));
}

// Copies a staff-schedule line into the movement being edited: post, department, section,
// category, class, rate and firm, each key with its display name. The names are copied too, so the
// grid shows them before the row is posted and reread.
void TEmployeeCard::StaffListChosen()
{
    // CDSTAFFLIST can change outside an edit, and then there is no row to write to.
    if (m_going || !MoveQ->isEditing())
        return;
    const int line = internal::fieldInt(*MoveQ, "CDSTAFFLIST");
    // Clearing the choice keeps what an earlier line filled in.
    if (line == 0)
        return;
    data::Query q(shell::DrugDataModule->MainBase());
    q.setSQL(QStringLiteral(
        "select S.cdStaffPost, P.Name, S.cdClient, D.Client, S.cdUchastok, U.Client, S.cdCateg, CG.Categ, S.cdClass,\n"
        "  CL.Class, S.TarifSumm, S.cdClientSelf, F.Client\n"
        "from StaffList S\n"
        "  left join StaffPostRef P on P.cdStaffPost = S.cdStaffPost\n"
        "  left join ClientRef D on D.cdClient = S.cdClient\n"
        "  left join ClientRef U on U.cdClient = S.cdUchastok\n"
        "  left join CategRef CG on CG.cdCateg = S.cdCateg\n"
        "  left join ClassRef CL on CL.cdClass = S.cdClass\n"
        "  left join ClientRef F on F.cdClient = S.cdClientSelf\n"
        "where S.cdStaff = :K"));
    q.ParamByName(QStringLiteral("K")).setValue(line);
    q.Open();
    // When the key matches no line, the movement is left as it was.
    if (q.IsEmpty())
        return;
    // Matched to the select by position, because several of its columns share the names Name and
    // Client. Column 0, cdStaffPost, goes to CDSTAFFPOST, column 10, TarifSumm, to TARIF and
    // column 12, F.Client, to CLIENTSELFPARENT. A column added to the select needs its target at
    // the same place here and a new limit in the loop.
    const char *const targets[] = {"CDSTAFFPOST", "STAFF",        "CDCLIENTWHERE",   "SHOP",    "CDUCHASTOK",
                                   "UCHASTOK",    "CDCATEG",      "CATEG",           "CDCLASS", "CLASS",
                                   "TARIF",       "CDCLIENTSELF", "CLIENTSELFPARENT"};
    for (int i = 0; i < 13; ++i)
        if (data::Field *f = MoveQ->FindField(QLatin1String(targets[i])))
            f->setValue(q.Fields(i)->Value());
}

// Duplicates the current movement with an insert straight into the table, past the cached query
// and its BeforePost. Only the listed columns are carried over; the end date, the post, the
// schedule line and the debit account are among those that are not.
void TEmployeeCard::CopyMoveClick()
{
    if (!MoveQ->Active() || MoveQ->IsEmpty())
        return;
    // Stores a pending edit first, so the copy is made from the values on screen. If
    // MoveBeforePost refuses the row, the exception ends the method before a key is taken.
    MoveQ->PostIfEditing();
    const shell::Hourglass hourglass;
    const int key = shell::NextKey(QStringLiteral("EmployeeMove"));
    // The key is bound as K and the copied values under their own column names, so no copied
    // column may be called K.
    shell::Bindings values{{QStringLiteral("K"), key}};
    const QStringList copied = {QStringLiteral("CDCLIENT"),  QStringLiteral("CDCLIENTSELF"),
                                QStringLiteral("DATESTART"), QStringLiteral("CDCLIENTWHERE"),
                                QStringLiteral("CDCATEG"),   QStringLiteral("CDTARIF"),
                                QStringLiteral("TARIF"),     QStringLiteral("CAUSE"),
                                QStringLiteral("CDCLASS"),   QStringLiteral("CDEMPLOYEEMOVETYPE"),
                                QStringLiteral("CDUCHASTOK")};
    for (const QString &f : copied)
        values.push_back({f, MoveQ->FieldByName(f)->Value()});
    shell::ExecSQLStatement(QStringLiteral("insert into EmployeeMove (cdEmployeeMove, %1) values (:K, %2)")
                                .arg(copied.join(QStringLiteral(", ")), joined(copied, ":%1")),
                            values);
    // The query knows nothing of the row inserted behind it, so it is reopened and placed on the
    // copy by the new key.
    shell::ReopenAndLocateValue(*MoveQ, QStringLiteral("CDEMPLOYEEMOVE"), key);
}

// Shows the filter conditions and, when they are accepted while the list was closed, opens it, but
// only for an employee with a key. The state before the dialog is remembered to tell a closed list
// from one already open.
void TEmployeeCard::EditMoveConditions()
{
    const bool wasOpen = MoveQ->Active();
    if (MoveQ->EditConditions() && !wasOpen && ClientKey() > 0)
        MoveQ->Open();
    MoveFilterBtn->setChecked(MoveQ->SQLFiltered());
}

void TEmployeeCard::SwitchMoveFilter()
{
    MoveQ->SetFiltered(!MoveQ->SQLFiltered());
    // The button takes its state from the query, so it shows the same whether the filter was
    // switched by a click or by Ctrl+F2.
    MoveFilterBtn->setChecked(MoveQ->SQLFiltered());
}

// Points the lists at the current employee. Each query is closed before its parameter changes, so
// no rows of the previous employee remain. For a key of 0 or less, such as the -1 of a new
// employee, they stay closed. SalaryQ is absent because opening PrevOccupQ opens it.
void TEmployeeCard::OpenLists()
{
    const int key = ClientKey();
    for (controls::TKivQuery *q : {FamilyQ, EducationQ, PrevOccupQ, VacationQ, MoveQ, ContractQ, PensQ, SStagQ}) {
        q->Close();
        q->ParamByName(QStringLiteral("cdClient")).setAsInteger(key);
        if (key > 0)
            q->Open();
    }
    ShowPhoto();
    MoveFilterBtn->setChecked(MoveQ->SQLFiltered());
}

// Closes the lists together with the earnings and the photo, and does nothing while m_going is
// set. SalaryQ is named although PrevOccupQ closes it through AfterClose, so it ends up closed
// even if the jobs were not open.
void TEmployeeCard::CloseLists()
{
    if (m_going)
        return;
    for (controls::TKivQuery *q :
         {FamilyQ, EducationQ, PrevOccupQ, SalaryQ, VacationQ, MoveQ, ContractQ, PensQ, SStagQ, PhotoQ})
        q->Close();
}

} // namespace masterdata
