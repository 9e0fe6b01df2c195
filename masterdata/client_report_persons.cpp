/*
 * Builds and runs the client card's tab listing who signs the client's reports. Open stores the
 * client, sets the toggles and the date, and fills the lookup lists; Reopen then passes client,
 * date, report, application and all-users flag to RepPersonQ. The toggles, the date edit and a
 * move in the report list lead back to Reopen, which has the card saved first when person rows are
 * pending. While m_opening is set those handlers do not reopen, so Open can change the controls
 * and read the list once at its end. Row edits pass through NewRecord, CalcFields and BeforePost.
 */
#include "masterdata/client_report_persons.h"

#include "controls/db_edit.h"
#include "controls/kiv_date_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/ob_db_navigator.h"
#include "masterdata/list_form_helpers_p.h"
#include "platform/data/data_source.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/update_sql.h"
#include "platform/rtl/date_time.h"
#include "platform/ui/guarded.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace masterdata {

namespace {

using internal::editColumn;
using internal::fieldInt;
using internal::fieldText;
using internal::listColumn;
using internal::newListQuery;

// Asked for the client's own key in Open; without this right the all-users toggle is hidden and
// flDefault goes out as 0.
constexpr int kRightAllUsers = 91;
constexpr int kOutsideSign = 2;
constexpr int kFirmSign = 3;
constexpr int kSubdivisionSign = 4;
constexpr int kEmployeeSign = 1;
constexpr int kPrivatePersonSign = 12;

// Who may sign for a client: an outside firm's private persons, a firm's
// (or subdivision's) employees, else the clients of no sign.
int signatorySign(int clientSign)
{
    // The result is the cdSignClient that fills the person list: sign 2 gives 12, signs 3 and 4
    // give 1, and another sign such as 7 gives 0.
    if (clientSign == kOutsideSign)
        return kPrivatePersonSign;
    if (clientSign == kFirmSign || clientSign == kSubdivisionSign)
        return kEmployeeSign;
    return 0;
}

// The date the tab starts on. Without StoreVars, or when its stop date does not parse as
// day.month.year, the date stays invalid and today is taken instead.
QDate periodEnd()
{
    const QDate end = shell::StoreVars
                          ? QDate::fromString(shell::StoreVars->StopDate().trimmed(), QStringLiteral("dd.MM.yyyy"))
                          : QDate();
    return end.isValid() ? end : QDate::currentDate();
}

// A checkable text button. The object name is read as Latin-1 and the caption as UTF-8, so a
// Cyrillic text belongs in the caption.
QToolButton *toggle(QWidget *parent, const char *name, const char *caption)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(QString::fromUtf8(caption));
    b->setCheckable(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

} // namespace

// Queries come first, then the widgets bound to them, and the change handlers last, so that
// building the tab triggers no reopening.
TClientReportPersons::TClientReportPersons(QWidget &owner, QTabWidget &pages, std::function<bool()> saveFirst)
    : QObject(&owner)
    , m_owner(owner)
    , m_saveFirst(std::move(saveFirst))
{
    RepPersonQ = newListQuery(this, "RepPersonQ");
    // Posted rows wait in the query until the card is saved; Reopen asks HasChanges about them.
    RepPersonQ->setCachedUpdates(true);
    RepPersonQ->setSQL(
        QStringLiteral("select cdRole, Dolgnost, cdClient, DATESTART, DATETERMINATE, CDOPTIONS, Ord, Client\n"
                       "from Get_ReportPersons(:cdFirm, :OnDate, :cdReport, :Application, :flDefault)"));
    RepPersonQ->setKeyField(QStringLiteral("CDOPTIONS"));
    // The firm, report, program and all-users flag are the list's own
    // parameters, which the statements take where no field matches.
    auto *upd = new data::UpdateSql(this);
    upd->setInsertSQL(
        QStringLiteral("execute procedure INSERT_REPORTPERSON (:APPLICATION, :CDFIRM, :DATESTART, :DATETERMINATE, "
                       ":CDCLIENT, :CDREPORT, :CDROLE, :DOLGNOST, :flDefault, :ORD, :CDOPTIONS)"));
    upd->setModifySQL(
        QStringLiteral("execute procedure UPDATE_REPORTPERSON (:DATESTART, :DATETERMINATE, :CDCLIENT, :CDREPORT, "
                       ":CDROLE, :DOLGNOST, :OLD_CDOPTIONS, :ORD)"));
    // Only a person row of this firm can go, whatever key the row carries.
    upd->setDeleteSQL(QStringLiteral("execute procedure DELETE_REPORTPERSON (:OLD_CDOPTIONS, :CDFIRM)"));
    RepPersonQ->setUpdateObject(upd);
    // The select returns the role's key and the client text, so the two names shown in the grid
    // are calculated fields that CalcFields fills for the row.
    RepPersonQ->AddField(QStringLiteral("ROLE"), data::FieldType::String, data::FieldKind::Calculated, 30);
    RepPersonQ->AddField(QStringLiteral("SOTR"), data::FieldType::String, data::FieldKind::Calculated, 100);
    RepPersonQ->OnCalcFields = [this](data::DataSet &) { CalcFields(); };
    RepPersonQ->BeforePost = [this](data::DataSet &) { BeforePost(); };
    RepPersonQ->OnNewRecord = [this](data::DataSet &) { NewRecord(); };
    RepPersonDS = new data::DataSource(RepPersonQ, this);

    RepNameQ = newListQuery(this, "RepNameQ");
    RepNameQ->setSQL(QStringLiteral("select cdReport, ReportName from Get_UsersDoReports order by ReportName"));
    RepNameQ->setReadOnly(true);
    RepNameDS = new data::DataSource(RepNameQ, this);
    RepRoleQ = newListQuery(this, "RepRoleQ");
    RepRoleQ->setSQL(QStringLiteral("select * from ReportRoleRef order by cdRole"));
    RepRoleQ->setReadOnly(true);
    RepSotrQ = newListQuery(this, "RepSotrQ");
    // The sign comes from Open through signatorySign; clients with a blank name are left out,
    // since they could not be told apart in the list.
    RepSotrQ->setSQL(QStringLiteral("select cdClient, Client from ClientRef where cdSignClient = :cdSignClient and "
                                    "Trim (Client) <> '' order by Client"));
    RepSotrQ->setReadOnly(true);

    PersonTS = new QWidget(&pages);
    PersonTS->setObjectName(QStringLiteral("PersonTS"));
    auto *layout = new QVBoxLayout(PersonTS);
    auto *bar = new QHBoxLayout;
    UserLabel = new QLabel(PersonTS);
    UserLabel->setObjectName(QStringLiteral("UserLabel"));
    bar->addWidget(UserLabel);
    AllUsersBtn = toggle(PersonTS, "AllUsersBtn", "Для всех пользователей");
    bar->addWidget(AllUsersBtn);
    CurrentUserLabel = new QLabel(QStringLiteral("Текущий пользователь"), PersonTS);
    CurrentUserLabel->setObjectName(QStringLiteral("CurrentUserLabel"));
    bar->addWidget(CurrentUserLabel);
    AllReportsBtn = toggle(PersonTS, "AllReportsBtn", "Для всех отчетов");
    bar->addWidget(AllReportsBtn);
    bar->addWidget(new QLabel(QStringLiteral("На дату"), PersonTS));
    OnDateE = new controls::TKivDateEdit(PersonTS);
    OnDateE->setObjectName(QStringLiteral("OnDateE"));
    OnDateE->setMinimumWidth(OnDateE->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 40);
    bar->addWidget(OnDateE);
    bar->addStretch(1);
    layout->addLayout(bar);

    auto *split = new QSplitter(Qt::Horizontal, PersonTS);
    RepNameGR = new controls::TKivDBGrid(split);
    RepNameGR->setObjectName(QStringLiteral("RepNameGR"));
    RepNameGR->setQuery(RepNameQ);
    RepNameGR->SetColumns({listColumn("REPORTNAME", "Отчет", 220)});
    auto *right = new QWidget(split);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto *tools = new QHBoxLayout;
    tools->addWidget(internal::cardNavigator(right, RepPersonDS, "PersonDBN"));
    tools->addWidget(new QLabel(QStringLiteral("Роль"), right));
    RoleCB = new controls::TDBLookupCombo(right);
    RoleCB->setObjectName(QStringLiteral("RoleCB"));
    RoleCB->setDataSource(RepPersonDS);
    RoleCB->setDataField(QStringLiteral("CDROLE"));
    tools->addWidget(RoleCB, 1);
    tools->addWidget(new QLabel(QStringLiteral("Сотрудник"), right));
    SotrCB = new controls::TDBLookupCombo(right);
    SotrCB->setObjectName(QStringLiteral("SotrCB"));
    SotrCB->setDataSource(RepPersonDS);
    SotrCB->setDataField(QStringLiteral("CDCLIENT"));
    tools->addWidget(SotrCB, 2);
    rightLayout->addLayout(tools);
    RepPersonGR = new controls::TKivDBGrid(right);
    RepPersonGR->setObjectName(QStringLiteral("RepPersonGR"));
    RepPersonGR->setQuery(RepPersonQ);
    RepPersonGR->SetEditByDefault(true);
    controls::TKivColumnDesc start = editColumn("DATESTART", "Дата начала", 90);
    start.DisplayFormat = QStringLiteral("dd.mm.yyyy");
    controls::TKivColumnDesc end = editColumn("DATETERMINATE", "Дата окончания", 90);
    end.DisplayFormat = start.DisplayFormat;
    RepPersonGR->SetColumns({listColumn("ROLE", "Роль", 130), listColumn("SOTR", "Сотрудник", 200),
                             editColumn("DOLGNOST", "Должность", 150), start, end, editColumn("ORD", "Документ", 200)});
    rightLayout->addWidget(RepPersonGR, 1);
    split->addWidget(RepNameGR);
    split->addWidget(right);
    split->setStretchFactor(1, 3);
    layout->addWidget(split, 1);
    pages.addTab(PersonTS, QStringLiteral("Ответственные лица"));

    // Shared by the toggles, the date edit and the report list. Without the m_opening test Open
    // would reread the persons once per control it sets, and partly with settings from the
    // previous client.
    const auto reopen = [this] {
        if (!m_opening)
            ui::guarded([this] { Reopen(); }, &m_owner);
    };
    // ArrangeToggles goes first: it may release AllReportsBtn, and Reopen takes the report from
    // that button's state.
    connect(AllUsersBtn, &QToolButton::toggled, this, [this, reopen] {
        ArrangeToggles();
        reopen();
    });
    connect(AllReportsBtn, &QToolButton::toggled, this, [this, reopen] {
        ArrangeToggles();
        reopen();
    });
    // A plain callback and not a Qt connection, so it does not end with this object by itself; the
    // destructor clears it through m_onDate.
    OnDateE->OnChange = reopen;
    m_onDate = OnDateE;
    RepNameQ->AfterScroll = [this, reopen](data::DataSet &) {
        // With all reports chosen CurrentReport is 0 on whatever row the list stands, so a move
        // there changes nothing.
        if (!AllReportsBtn->isChecked())
            reopen();
    };
}

// The callbacks capture this object, so they are taken off before its queries and widgets go down.
// The flag stops a reopening that a late toggle signal could still ask for.
TClientReportPersons::~TClientReportPersons()
{
    m_opening = true;
    // The guarded pointer turns null when the card has already destroyed the date edit.
    if (m_onDate)
        m_onDate->OnChange = nullptr;
    for (controls::TKivQuery *q : {RepPersonQ, RepNameQ}) {
        q->AfterScroll = nullptr;
        q->BeforePost = nullptr;
        q->OnNewRecord = nullptr;
        q->OnCalcFields = nullptr;
    }
}

// The value goes to the statements as cdReport. A closed or empty report list gives 0 as well, the
// same as the pressed toggle.
int TClientReportPersons::CurrentReport() const
{
    if (AllReportsBtn->isChecked() || !RepNameQ->Active() || RepNameQ->IsEmpty())
        return 0;
    return fieldInt(*RepNameQ, "CDREPORT");
}

// Both must hold: the toggle is offered for this client and it is pressed. A toggle left pressed
// but not offered counts as off.
bool TClientReportPersons::ForAllUsers() const
{
    // Visibility of the toggle itself follows the tab being shown.
    return AllUsersBtn->property("shown").toBool() && AllUsersBtn->isChecked();
}

// Brings the controls in line with the toggles. For the current user alone a report must be
// picked, so the report list is shown and the all-reports choice is withdrawn; for all users the
// list hides while that choice is pressed.
void TClientReportPersons::ArrangeToggles()
{
    const bool all = ForAllUsers();
    CurrentUserLabel->setVisible(!all);
    AllReportsBtn->setVisible(all);
    if (!all && AllReportsBtn->isChecked()) {
        // Unblocked, the release would call this method again and reopen the persons a second
        // time, as the caller reopens anyway.
        const QSignalBlocker block(AllReportsBtn);
        AllReportsBtn->setChecked(false);
    }
    RepNameGR->setVisible(!AllReportsBtn->isChecked());
    RepNameGR->setEnabled(!AllReportsBtn->isChecked());
}

// Shows another client. The order matters: toggles and date are set under m_opening, the old data
// is closed, the lookup lists open, and the persons come last, since they depend on all of these.
void TClientReportPersons::Open(int cdClient, int cdSignClient)
{
    m_opening = true;
    // Covers the early return and an exception from a query; otherwise the tab would stay deaf to
    // its controls.
    const auto done = qScopeGuard([this] { m_opening = false; });
    m_client = cdClient;
    UserLabel->setText(QStringLiteral("Пользователь: ") + shell::UserFIOGlb);
    // The right is asked for a stored client; for key 0 or less the toggle stays hidden and off.
    const bool mayAll = cdClient > 0 && shell::HasFirmRight(kRightAllUsers, cdClient);
    // Set before the buttons are pressed, because ForAllUsers reads this property inside their
    // handlers.
    AllUsersBtn->setProperty("shown", mayAll);
    AllUsersBtn->setVisible(mayAll);
    AllUsersBtn->setChecked(mayAll);
    AllReportsBtn->setChecked(mayAll);
    ArrangeToggles();
    OnDateE->SetDate(rtl::toDate(periodEnd()));
    // Closing comes before the key test, so a client not yet stored leaves no rows of the previous
    // one behind.
    Close();
    if (cdClient <= 0)
        return;
    RepSotrQ->ParamByName(QStringLiteral("cdSignClient")).setAsInteger(signatorySign(cdSignClient));
    RepSotrQ->Open();
    RepRoleQ->Open();
    // The combos take their lists from open queries, and RepPersonQ opens later, so CalcFields
    // finds both names ready.
    RoleCB->setList(*RepRoleQ, QStringLiteral("CDROLE"), QStringLiteral("ROLE"));
    SotrCB->setList(*RepSotrQ, QStringLiteral("CDCLIENT"), QStringLiteral("CLIENT"));
    RepNameQ->Open();
    RepNameQ->First();
    m_opening = false;
    Reopen();
}

void TClientReportPersons::Close()
{
    for (controls::TKivQuery *q : {RepPersonQ, RepNameQ, RepSotrQ, RepRoleQ})
        q->Close();
}

// Also false for a client without a key, where there is nothing to read.
bool TClientReportPersons::Reopen()
{
    if (m_client <= 0)
        return false;
    // An empty m_saveFirst counts as a refusal, so pending rows are never closed away here without
    // a save.
    if (RepPersonQ->Active() && RepPersonQ->HasChanges() && !(m_saveFirst && m_saveFirst()))
        return false;
    RepPersonQ->Close();
    const auto param = [this](const char *name) -> data::Param & {
        return RepPersonQ->ParamByName(QLatin1String(name));
    };
    param("cdFirm").setAsInteger(m_client);
    // The time part is cut off; the persons are valid by whole days.
    param("OnDate").setValue(rtl::dateOf(OnDateE->GetDate()), data::FieldType::Date);
    param("cdReport").setAsInteger(CurrentReport());
    param("Application").setAsString(shell::DBIni ? shell::DBIni->GetApplication() : QStringLiteral("ZOBRAN"));
    param("flDefault").setAsInteger(ForAllUsers() ? 1 : 0);
    RepPersonQ->Open();
    return true;
}

// A new person starts on the date the list is shown for; the user may change it before posting.
void TClientReportPersons::NewRecord()
{
    RepPersonQ->FieldByName(QStringLiteral("DATESTART"))->setValue(rtl::dateOf(OnDateE->GetDate()));
}

// Throwing refuses the post and leaves the row to be corrected. Role and start date are required;
// an end date or a chosen client is not checked here.
void TClientReportPersons::BeforePost()
{
    if (fieldInt(*RepPersonQ, "CDROLE") <= 0)
        throw data::Error(QStringLiteral("Не задана роль"));
    if (RepPersonQ->FieldByName(QStringLiteral("DATESTART"))->IsNull())
        throw data::Error(QStringLiteral("Не задана дата начала"));
    data::Field *key = RepPersonQ->FieldByName(QStringLiteral("CDOPTIONS"));
    // A key already present is kept, so a changed row still meets its stored one; a null or 0 key
    // marks a new row and gets the next REPORTPERSON number.
    if (key->IsNull() || key->AsInteger() == 0)
        key->setAsInteger(shell::NextKey(QStringLiteral("REPORTPERSON")));
}

// Looks the names up in the open lists instead of joining them, so a role or person picked in a
// combo shows before the card is saved. A closed list gives an empty role, and for the person the
// text of CLIENT.
void TClientReportPersons::CalcFields()
{
    const QVariant role =
        RepRoleQ->Active()
            ? RepRoleQ->Lookup(QStringLiteral("CDROLE"), RepPersonQ->FieldByName(QStringLiteral("CDROLE"))->Value(),
                               QStringLiteral("ROLE"))
            : QVariant();
    RepPersonQ->FieldByName(QStringLiteral("ROLE"))->setValue(role);
    // A person named by text alone (no client chosen) keeps that text.
    const QVariant chosen =
        RepSotrQ->Active()
            ? RepSotrQ->Lookup(QStringLiteral("CDCLIENT"), RepPersonQ->FieldByName(QStringLiteral("CDCLIENT"))->Value(),
                               QStringLiteral("CLIENT"))
            : QVariant();
    RepPersonQ->FieldByName(QStringLiteral("SOTR"))
        ->setValue(chosen.isNull() ? QVariant(fieldText(*RepPersonQ, "CLIENT")) : chosen);
}

} // namespace masterdata
