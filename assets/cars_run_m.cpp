/*
 * Shows the cars' monthly runs for one firm over a period and lets the user edit them or start a
 * new month for a car. The view makes the form; the form's constructor ties the query's events to
 * its own methods, and Init loads the firm before the first query. Period changes, edits and
 * deletions end in RefreshRuns, which binds the firm and both dates and opens the list again.
 * Every post is written to the database at once by writeChange, so the list holds no long batch of
 * pending edits. Both buttons lead to NewMonth, which appends a row and leaves posting to the
 * user.
 */
#include "assets/cars_run_m.h"

#include "assets/asset_common.h"
#include "assets/reference_module.h"
#include "assets/shift_date.h"
#include "controls/kiv_date_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/ob_db_navigator.h"
#include "controls/save_data_sets.h"
#include "controls/xml_node.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/update_sql.h"
#include "platform/rtl/date_parsing.h"
#include "platform/rtl/date_time.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/entry_points.h"
#include "views/kiv_sql_list.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QStatusBar>

namespace assets {

namespace {

// Takes the session's stop or start date when StoreVars exists and its text parses as a date; in
// the other cases the given fallback is used.
double sessionDate(bool stop, QDate otherwise)
{
    if (shell::StoreVars)
        if (const std::optional<double> d =
                rtl::tryStrToDate(stop ? shell::StoreVars->StopDate() : shell::StoreVars->StartDate()))
            return *d;
    return rtl::toDate(otherwise);
}

} // namespace

TCarsRunM::TCarsRunM(Token token, const QString &params)
    : TViewList(token, params)
{
    SetKeyFieldName(QStringLiteral("cdCarsRunMonth"));
}

std::unique_ptr<views::TViewForm> TCarsRunM::FormClass()
{
    return std::make_unique<TCarsRunMForm>();
}

TCarsRunMForm::TCarsRunMForm(QWidget *parent)
    : TViewListForm(parent)
{
    setObjectName(QStringLiteral("CarsRunMForm"));
    setWindowTitle(QStringLiteral("Автомобили - пробег по месяцам"));
    resize(760, 420);
    ListQ->setSQL(QStringLiteral("select CDMAIN, RUNDATE, RUNMONTH, STATENUM, CLIENT, NAMED, OBOZN, CDCARSRUNMONTH "
                                 "from Get_Cars_RunMonth (:FROMDate, :TODATE, :cdClientSelf)"));
    ListQ->setKeyField(QStringLiteral("CDCARSRUNMONTH"));
    // An edit writes back only the run and its date. The remaining columns come from the
    // Get_Cars_RunMonth select, and CDMAIN is stored only by the insert.
    ListUpd->setModifySQL(QStringLiteral("update CarsRunMonth set RunMonth = :RunMonth, RunDate = :RunDate "
                                         "where cdCarsRunMonth = :Old_cdCarsRunMonth"));
    ListUpd->setInsertSQL(QStringLiteral("insert into CarsRunMonth (cdCarsRunMonth, cdMain, RunDate, RunMonth) "
                                         "values (:cdCarsRunMonth, :cdMain, :RunDate, :RunMonth)"));
    ListUpd->setDeleteSQL(QStringLiteral("delete from CarsRunMonth where cdCarsRunMonth = :Old_cdCarsRunMonth"));
    // A new row gets its key just before posting, so a cancelled one uses up no key. Null and 0
    // both count as no key; an edited row with key 57 keeps 57.
    ListQ->BeforePost = [](data::DataSet &set) {
        data::Field *key = set.FieldByName(QStringLiteral("CDCARSRUNMONTH"));
        if (key->IsNull() || key->AsInteger() == 0)
            key->setValue(shell::NextKey(QStringLiteral("CARSRUNMONTH")));
    };
    ListQ->AfterPost = [this](data::DataSet &) { writeChange(); };
    ListQ->AfterDelete = [this](data::DataSet &) { writeChange(); };
    ListQ->AfterOpen = [this](data::DataSet &) {
        CountPanel->setText(QStringLiteral("Позиций в списке: ") + QString::number(ListQ->RecordCount()));
    };
    ListGr->SetColumns(
        {detail::column("RUNDATE", "Месяц", 80, false), detail::column("RUNMONTH", "Пробег", 70, false),
         detail::column("NAMED", "Инв.№", 90, true), detail::column("OBOZN", "Наименование", 200, true),
         detail::column("STATENUM", "Гос.номер", 80, true), detail::column("CLIENT", "Подразделение", 150, true),
         detail::column("CDMAIN", "Код а/м", 60, true), detail::column("CDCARSRUNMONTH", "Код", 60, true)});
    using B = controls::TobNavigateBtn;
    // There is no insert button here: a new row needs its CDMAIN, which NewMonth fills in.
    ListDBN->SetButtons({B::btFirst, B::btLast, B::btEdit, B::btPost, B::btCancel, B::btRefresh});

    auto *period = new QWidget(SpeedBtnPanel);
    period->setObjectName(QStringLiteral("PeriodPanel"));
    auto *row = new QHBoxLayout(period);
    row->setContentsMargins(4, 0, 4, 0);
    row->addWidget(new QLabel(QStringLiteral("Период просмотра: с "), period));
    FromKivDE = new controls::TKivDateEdit(period);
    FromKivDE->setObjectName(QStringLiteral("FromKivDE"));
    row->addWidget(FromKivDE);
    row->addWidget(new QLabel(QStringLiteral("по "), period));
    ToKivDE = new controls::TKivDateEdit(period);
    ToKivDE->setObjectName(QStringLiteral("ToKivDE"));
    row->addWidget(ToKivDE);
    // Room for a whole date in the strip.
    for (controls::TKivDateEdit *edit : {FromKivDE, ToKivDE})
        edit->setMinimumWidth(110);
    addSpeedButton(period);
    const QDate today = QDate::currentDate();
    // Without session dates the period runs from the first of this month to today: on 17.03.2005
    // it is 01.03.2005 to 17.03.2005. Both dates are set before OnChange is assigned, so filling
    // them starts no query.
    FromKivDE->SetDate(sessionDate(false, QDate(today.year(), today.month(), 1)));
    ToKivDE->SetDate(sessionDate(true, today));
    const auto refresh = [this] {
        if (!m_loading && View())
            ui::guarded([this] { RefreshRuns(); }, this);
    };
    FromKivDE->OnChange = refresh;
    ToKivDE->OnChange = refresh;

    SelCarSBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("SelCarSBtn"), QStringLiteral("Выбрать автомобиль"),
                                 QStringLiteral("View"));
    NewMonthSBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("NewMonthSBtn"),
                                   QStringLiteral("Создать запись с новым месяцем для выбранного автомобиля"),
                                   QStringLiteral("Insert"));
    addSpeedButton(SelCarSBtn);
    addSpeedButton(NewMonthSBtn);
    connect(SelCarSBtn, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { SelCarSBtnClick(); }, this); });
    connect(NewMonthSBtn, &QAbstractButton::clicked, this,
            [this] { ui::guarded([this] { NewMonthSBtnClick(); }, this); });

    detail::addStatusPanels(*this, FirmPanel, CountPanel);
}

TCarsRunMForm::~TCarsRunMForm()
{
    // These handlers capture this, while the edits and the query are destroyed only after this
    // body. Clearing them keeps a late event from calling into a form that is already partly gone.
    FromKivDE->OnChange = nullptr;
    ToKivDE->OnChange = nullptr;
    ListQ->BeforePost = nullptr;
    ListQ->AfterPost = nullptr;
    ListQ->AfterDelete = nullptr;
    ListQ->AfterOpen = nullptr;
}

void TCarsRunMForm::Init(bool SelectMode, bool &Cancel)
{
    TViewListForm::Init(SelectMode, Cancel);
    if (Cancel)
        return;
    // The firm must be known before RefreshRuns, which binds it as a query parameter.
    m_cdClientSelf = detail::sessionFirm();
    FirmPanel->setText(detail::firmName(m_cdClientSelf));
    RefreshRuns();
}

void TCarsRunMForm::LoadSettings(const controls::XmlNode &Node)
{
    TViewListForm::LoadSettings(Node);
    // While the flag is set the OnChange handlers do nothing; otherwise each restored date would
    // run the query, the first time with a half-restored period.
    m_loading = true;
    const auto stored = [&Node](const char *name, controls::TKivDateEdit *edit) {
        // A missing or unreadable attribute leaves the edit's present date in place.
        if (const std::optional<double> d = rtl::tryStrToDate(Node.attribute(QLatin1String(name))))
            edit->SetDate(*d);
    };
    stored("FromDate", FromKivDE);
    stored("ToDate", ToKivDE);
    m_loading = false;
}

void TCarsRunMForm::SaveSettings(controls::XmlNode &Node)
{
    TViewListForm::SaveSettings(Node);
    Node.setAttribute(QStringLiteral("FromDate"),
                      rtl::dateOf(FromKivDE->GetDate()).toString(QStringLiteral("dd.MM.yyyy")));
    Node.setAttribute(QStringLiteral("ToDate"), rtl::dateOf(ToKivDE->GetDate()).toString(QStringLiteral("dd.MM.yyyy")));
}

// Closes the query, binds the firm and the period as plain dates without time, and opens it again;
// AfterOpen then updates the row count.
void TCarsRunMForm::RefreshRuns()
{
    ListQ->Close();
    ListQ->ParamByName(QStringLiteral("cdClientSelf")).setValue(m_cdClientSelf);
    ListQ->ParamByName(QStringLiteral("FROMDate")).setValue(rtl::dateOf(FromKivDE->GetDate()));
    ListQ->ParamByName(QStringLiteral("TODATE")).setValue(rtl::dateOf(ToKivDE->GetDate()));
    ListQ->Open();
}

void TCarsRunMForm::writeChange()
{
    // Read before the refresh, which loses the current row. After a deletion this is the row that
    // has become current; with an empty list the key stays invalid and nothing is located.
    const QVariant key = ListQ->IsEmpty() ? QVariant() : ListQ->FieldByName(QStringLiteral("CDCARSRUNMONTH"))->Value();
    try {
        controls::SaveDataSets({ListQ});
    } catch (...) {
        // The refused row goes with the refresh; the message says why.
        ListQ->CancelUpdates();
        RefreshRuns();
        throw;
    }
    // Reading again fills the columns a new row lacks, such as the number and name, since NewMonth
    // sets only CDMAIN and RUNDATE.
    RefreshRuns();
    if (key.isValid())
        ListQ->Locate(QStringLiteral("CDCARSRUNMONTH"), key);
}

// Appends a row for the car, dated by shifting its latest stored run with sdMonthForward. The
// latest run is sought in the whole table, so it may lie outside the period on show.
void TCarsRunMForm::NewMonth(int cdMain)
{
    QDate month;
    try {
        std::unique_ptr<data::Query> q =
            detail::openQuery(QStringLiteral("select max(RunDate) RD from CARSRUNMONTH where cdMain = :cdMain"),
                              {{QStringLiteral("cdMain"), cdMain}});
        const data::Field *rd = q->Fields(0);
        // max() returns one row even for a car with no runs, so the test is for null and not for
        // an empty result.
        if (!rd->IsNull())
            month = ShiftDateByFlags(sdMonthForward, rtl::dateOf(rd->AsDateTime()));
    } catch (const std::exception &e) {
        ui::DialogService::instance().ShowMessage(QString::fromUtf8(e.what()));
        throw;
    }
    // A car without runs starts at the period's first date: with 01.03.2005 in FromKivDE, RUNDATE
    // becomes 01.03.2005.
    if (!month.isValid())
        month = rtl::dateOf(FromKivDE->GetDate());
    if (!ListQ->Active())
        return;
    ListQ->Append();
    ListQ->FieldByName(QStringLiteral("CDMAIN"))->setValue(cdMain);
    ListQ->FieldByName(QStringLiteral("RUNDATE"))->setAsDateTime(rtl::toDate(month));
    // The row is still unposted; the focus goes to the grid so that the run can be typed in.
    // Posting it then gives the key and saves it.
    ListGr->setFocus();
}

void TCarsRunMForm::SelCarSBtnClick()
{
    views::TKivSQLList *cars = dmReferenceModule ? dmReferenceModule->FindList(QStringLiteral("OSCarsRef")) : nullptr;
    if (!cars)
        return;
    // Passes the firm to the car list before it is run, the same one the runs are selected by.
    cars->SetParam(QStringLiteral("CDCLIENTSELF"), m_cdClientSelf);
    cars->SelectBtnEnabled = true;
    if (!cars->Execute())
        return;
    const rtl::Variant car = cars->Values().GetValue(QStringLiteral("cdMain"));
    // A null or zero cdMain means no car was picked, and no row is added.
    if (!car.isNull() && car.toInt() != 0)
        NewMonth(car.toInt());
}

// Uses the car of the current row; an empty list has none, and then a car has to be chosen through
// SelCarSBtn.
void TCarsRunMForm::NewMonthSBtnClick()
{
    if (ListQ->IsEmpty())
        return;
    NewMonth(detail::fieldInt(*ListQ, "CDMAIN"));
}

void RegisterCarsRunM()
{
    // Each call of the entry makes a new view, and the arguments passed to it are ignored.
    views::TEntryPoints::instance().RegisterView(QStringLiteral("TCarsRunM"), [](const QVariantList &) {
        views::ViewPtr<views::TView> view = views::TView::make<TCarsRunM>(QStringLiteral("ID=0"));
        return view;
    });
}

} // namespace assets
