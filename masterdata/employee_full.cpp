/*
 * Builds and runs the full employee card, a form that edits one person's client row, client
 * details and employee row as a single record, with tabs for the photo, documents, military record
 * and dependent lists. CardQ reads the joined row and caches edits, CardUPD writes them back as a
 * script, and PhotoQ handles the picture on its own. Opening CardQ drives the rest: its handlers
 * open the lists, choose the visible tabs and compute lengths of service. Save stores a new
 * employee first, reloads by the new key, then saves the whole group in SavedSets. The key comes
 * from the view through ClientKey, and m_going silences handlers during teardown.
 */
#include "masterdata/employee_full.h"

#include "controls/db_edit.h"
#include "controls/db_jpeg_image.h"
#include "controls/kiv_db_date_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/layout_store.h"
#include "controls/ob_db_navigator.h"
#include "controls/save_data_sets.h"
#include "controls/xml_node.h"
#include "masterdata/list_form_helpers_p.h"
#include "platform/data/data_source.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/update_sql.h"
#include "platform/rtl/errors.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/services/script_update_sql.h"
#include "shell/services/sql_utils.h"
#include "views/entry_points.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace masterdata {

QString ServiceLengthText(const QDate &since, const QDate &today, bool emptyWhenNone)
{
    // An invalid date, which is what dayDate returns for a null field, and a start in the future
    // both count as no service. A start equal to today passes this check and gives zeros even when
    // emptyWhenNone is set.
    if (!since.isValid() || since > today)
        return emptyWhenNone ? QString() : QStringLiteral("00л 00м");
    const qint64 days = since.daysTo(today);
    // Integer division drops the remainder, so 355 days give 97 hundredths and not 97.26.
    // Multiplying before dividing keeps the two decimal places.
    const qint64 hundredths = days * 100 / 365;
    qint64 years = hundredths / 100;
    // Twelve months per hundred hundredths gives the factor 0.12. Rounding can reach 12, as 97 *
    // 0.12 = 11.64 does, and the carry below then turns "00" years and 12 months into one year and
    // no months.
    qint64 months = std::lround(static_cast<double>(hundredths % 100) * 0.12);
    // 0.97 of a year rounds to twelve months: that is one more year.
    if (months >= 12) {
        ++years;
        months -= 12;
    }
    return QStringLiteral("%1л %2м").arg(years, 2, 10, QLatin1Char('0')).arg(months, 2, 10, QLatin1Char('0'));
}

namespace {

// Converts a date-time stored as a day count into a QDate. Day 0 is 30 December 1899 and the
// fraction is the time of day, which floor drops: 2.75 becomes 1 January 1900. A missing or null
// field gives an invalid QDate, which callers treat as no date.
QDate dayDate(const data::Field *field)
{
    if (!field || field->IsNull())
        return {};
    return QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(field->AsDateTime())));
}

// The reverse of dayDate for the current day: a whole day count from the same 30 December 1899
// base, with no time part. Both functions must keep the same base or stored dates would shift.
double todayDays()
{
    return static_cast<double>(QDate(1899, 12, 30).daysTo(QDate::currentDate()));
}

// The employee row's fields the card writes (all but the photo).
const QStringList kEmployeeFields = {QStringLiteral("TABNOM"),
                                     QStringLiteral("SIGNCONTRACT"),
                                     QStringLiteral("NUMPERSCARD"),
                                     QStringLiteral("PHONE"),
                                     QStringLiteral("NWORKBOOK"),
                                     QStringLiteral("OTHERTARIF"),
                                     QStringLiteral("RETIRING"),
                                     QStringLiteral("ACCOUNT"),
                                     QStringLiteral("ACCMAESTRO"),
                                     QStringLiteral("CDSEX"),
                                     QStringLiteral("CDFAMILYSTATE"),
                                     QStringLiteral("CDNATION"),
                                     QStringLiteral("CDEDUCATION"),
                                     QStringLiteral("CDMAINTARIF"),
                                     QStringLiteral("FL_ACCBANK_PAYMENT"),
                                     QStringLiteral("SIGNTRANS"),
                                     QStringLiteral("TAXLGOTDATE"),
                                     QStringLiteral("DATEFILL"),
                                     QStringLiteral("TRANSFDATE"),
                                     QStringLiteral("LENCOMMON"),
                                     QStringLiteral("LENUNL"),
                                     QStringLiteral("CDPSP"),
                                     QStringLiteral("WRTINDEX"),
                                     QStringLiteral("CDWRTREGION"),
                                     QStringLiteral("WRTDISTRICT"),
                                     QStringLiteral("CDWRTCITY"),
                                     QStringLiteral("WRTEXURB"),
                                     QStringLiteral("WRTSTREET"),
                                     QStringLiteral("WRTBLOCK"),
                                     QStringLiteral("WRTHOUSE"),
                                     QStringLiteral("WRTBULDING"),
                                     QStringLiteral("WRTFLAT"),
                                     QStringLiteral("WRTSITY"),
                                     QStringLiteral("WRTORIGIN"),
                                     QStringLiteral("BRNSITY"),
                                     QStringLiteral("BRNORIGIN"),
                                     QStringLiteral("BRNDISTRICT"),
                                     QStringLiteral("BRNCOUNTRY"),
                                     QStringLiteral("LIVINDEX"),
                                     QStringLiteral("LIV"),
                                     QStringLiteral("WARDUTY"),
                                     QStringLiteral("WARRANK"),
                                     QStringLiteral("WARWUS"),
                                     QStringLiteral("WARGROUP"),
                                     QStringLiteral("WARCAT"),
                                     QStringLiteral("WARSTRUCTURE"),
                                     QStringLiteral("WARCOMAT"),
                                     QStringLiteral("WARMOB"),
                                     QStringLiteral("WARREG"),
                                     QStringLiteral("NUMWARTICKET"),
                                     QStringLiteral("CALLUPPERIODSTART"),
                                     QStringLiteral("CALLUPPERIODSTOP"),
                                     QStringLiteral("CALLUPPERIODSTART2"),
                                     QStringLiteral("CALLUPPERIODSTOP2"),
                                     QStringLiteral("CDVALIDITYTOWARDUTY"),
                                     QStringLiteral("STOP_OF_BUS")};

// Reference keys the employee row keeps NOT NULL.
const char *const kEmployeeKeys[] = {"CDNATION",    "CDEDUCATION",       "CDMAINTARIF",         "CDPSP",
                                     "CDWRTREGION", "CDWRTCITY",         "CDVALIDITYTOWARDUTY", "CDFAMILYSTATE",
                                     "CDSEX",       "FL_ACCBANK_PAYMENT"};

// The aliases matter to the form: TARIFNAMED and PSPNAME are the names the reference editors ask
// for. The joined texts such as NATION, REGION and CITY are for display; the write statements
// store the matching keys and not these names.
const char *const kCardSelect =
    "select E.*, C.Client, C.ClientShort, C.PSPSerial, C.PSPSerialChar, C.PSPNum, C.PSPDate, C.PSPWhere,\n"
    "  C.DateBorn, CD.INN, N.Nation, D.Education, RW.OboznValidity, R.Region, CtR.City, P.Name TarifNamed,\n"
    "  Psp.Name PspName\n"
    "from ClientRef C\n"
    "  left join EmployeeRef E on E.cdClient = C.cdClient\n"
    "  left join ClientDetailRef CD on CD.cdClient = C.cdClient\n"
    "  left join NationRef N on N.cdNation = E.cdNation\n"
    "  left join EducationRef D on D.cdEducation = E.cdEducation\n"
    "  left join ReadyToWarRef RW on RW.cdValidityToWarDuty = E.cdValidityToWarDuty\n"
    "  left join RegionRef R on R.cdRegion = E.cdWrtRegion\n"
    "  left join CityRef CtR on CtR.cdCity = E.cdWrtCity\n"
    "  left join ProfessionRef P on P.cdProfession = E.cdMainTarif\n"
    "  left join PspRef Psp on Psp.cdPspRef = E.cdPsp\n"
    "where C.cdClient = :cdClient";

// Builds the employee statement from kEmployeeFields for both the column list and the values, so
// the two stay in the same order. Matching on CDCLIENT updates the existing row or creates it if
// there is none. The photo column is not in the list, so saving the card leaves a stored picture
// untouched.
QString employeeUpsert()
{
    return QStringLiteral(
               "update or insert into EmployeeRef (CDCLIENT, %1)\nvalues (:CDCLIENT, %2)\nmatching (CDCLIENT)")
        .arg(kEmployeeFields.join(QStringLiteral(", ")), internal::paramList(kEmployeeFields));
}

// Same update-or-insert form as the employee row, so INN can be saved whether or not the client
// already has a detail row.
const QString kDetailUpsert = QStringLiteral(
    "update or insert into ClientDetailRef (CDCLIENT, INN) values (:CDCLIENT, :INN) matching (CDCLIENT)");

} // namespace

// --- the view -------------------------------------------------------------------

std::unique_ptr<views::TViewForm> TEmployeeFull::FormClass()
{
    // The view supplies the key and this form does the work; the card reaches back to its view
    // through View().
    return std::make_unique<TEmployeeCard>();
}

// --- building ---------------------------------------------------------------------

TEmployeeCard::TEmployeeCard(QWidget *parent)
    : TViewForm(parent)
{
    setObjectName(QStringLiteral("EmployeeCard"));
    setWindowTitle(QStringLiteral("Карточка сотрудника (полная)"));
    resize(980, 680);

    CardQ = internal::newListQuery(this, "CardQ");
    // Posted edits stay in the query until SaveDataSets writes them, which is what lets IsModified
    // report them and the user still decline to save.
    CardQ->setCachedUpdates(true);
    CardQ->setSQL(QString::fromUtf8(kCardSelect));
    CardQ->setKeyField(QStringLiteral("CDCLIENT"));
    CardUPD = new shell::TScriptUpdateSQL(this);
    CardUPD->setObjectName(QStringLiteral("CardUPD"));
    const QString client = QStringLiteral(
        "update ClientRef set Client = :CLIENT, ClientShort = :CLIENTSHORT, DATEBORN = :DATEBORN, PSPSERIAL = "
        ":PSPSERIAL, PSPSERIALCHAR = :PSPSERIALCHAR, PSPNUM = :PSPNUM, PSPDATE = :PSPDATE, PSPWHERE = :PSPWHERE\n"
        "where cdClient = :OLD_CDCLIENT");
    // The modify and insert scripts hold three statements separated by "^" elements. The
    // update-or-insert statements are shared by both scripts, so only the ClientRef statement
    // differs between a new and an existing person.
    CardUPD->setModifySQL({client, QStringLiteral("^"), kDetailUpsert, QStringLiteral("^"), employeeUpsert()});
    // ClientRef comes first, so the client row exists before the detail and employee rows that
    // carry its key are written.
    CardUPD->setInsertSQL(
        {QStringLiteral("insert into ClientRef (cdClient, Client, cdSignClient, ClientShort, PSPSERIAL, PSPSERIALCHAR, "
                        "PSPNUM, PSPDATE, PSPWHERE, DATEBORN)\nvalues (:CDCLIENT, :CLIENT, 1, :CLIENTSHORT, "
                        ":PSPSERIAL, :PSPSERIALCHAR, :PSPNUM, :PSPDATE, :PSPWHERE, :DATEBORN)"),
         QStringLiteral("^"), kDetailUpsert, QStringLiteral("^"), employeeUpsert()});
    // Runs in the opposite order to the insert: the employee row goes before the client row whose
    // key it carries.
    CardUPD->setDeleteSQL({QStringLiteral("delete from EmployeeRef where cdClient = :OLD_CDCLIENT"),
                           QStringLiteral("^"),
                           QStringLiteral("delete from ClientRef where cdClient = :OLD_CDCLIENT")});
    CardQ->setUpdateObject(CardUPD);
    CardDS = new data::DataSource(CardQ, this);
    // These four handlers carry the card's control flow. BeforePost completes the record,
    // AfterOpen opens the lists and sets up the tabs, AfterClose closes the lists, and AfterScroll
    // recomputes the lengths of service. The destructor has to clear each of them.
    CardQ->BeforePost = [this](data::DataSet &) { CardQBeforePost(); };
    CardQ->AfterOpen = [this](data::DataSet &) { CardQAfterOpen(); };
    CardQ->AfterClose = [this](data::DataSet &) { CloseLists(); };
    CardQ->AfterScroll = [this](data::DataSet &) { ShowLengths(); };

    // The picture has a query of its own with one column to write, so it is loaded and stored
    // apart from the card's other edits.
    PhotoQ = internal::newListQuery(this, "PhotoQ");
    PhotoQ->setCachedUpdates(true);
    PhotoQ->setSQL(QStringLiteral("select cdClient, Photo from EmployeeRef where cdClient = :cdClient"));
    PhotoQ->setKeyField(QStringLiteral("CDCLIENT"));
    auto *photoUpd = new data::UpdateSql(this);
    // There is a modify statement only, so a picture can be written just for an employee row that
    // already exists. LoadPhoto checks for that row before it starts.
    photoUpd->setModifySQL(QStringLiteral("update EmployeeRef set Photo = :PHOTO where cdClient = :OLD_CDCLIENT"));
    PhotoQ->setUpdateObject(photoUpd);

    SaveBtn =
        makeSpeedButton(SpeedBtnPanel, QStringLiteral("SaveBtn"), QStringLiteral("Сохранить"), QStringLiteral("save"));
    addSpeedButton(SaveBtn);
    internal::putButtonsFirst(*this, {SaveBtn});
    internal::onCommand(this, SaveBtn, nullptr, &TEmployeeCard::SaveBtnClick);

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    auto *header = new QWidget(central);
    buildHeader(header);
    layout->addWidget(header);
    PageControl = new QTabWidget(central);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(PageControl, 1);
    setCentralWidget(central);
    buildPhotoTab();
    buildDocumentTab();
    buildLists();
    buildWarTab();

    // This loop must come after the tabs are built. SavedSets includes the list queries, and
    // UpdateActions, which the signals call, uses LoadPhotoBtn, PrintOrderBtn and CopyMoveBtn
    // without checking them for null.
    for (data::DataSet *set : SavedSets()) {
        auto *ds = new data::DataSource(set, this);
        // The sources are remembered so that the destructor can disconnect them from the card
        // before the queries close.
        m_watched << ds;
        const auto changed = [this] { ui::guarded([this] { UpdateActions(); }, this); };
        connect(ds, &data::DataSource::dataSetChanged, this, changed);
        connect(ds, &data::DataSource::recordChanged, this, changed);
        connect(ds, &data::DataSource::stateChanged, this, changed);
    }
    // Connected last because QTabWidget emits currentChanged when its first tab is added, and
    // AskOnTabChange should not run while the card is still being built.
    connect(PageControl, &QTabWidget::currentChanged, this,
            [this] { ui::guarded([this] { AskOnTabChange(); }, this); });
}

// Cuts the callbacks that lead back into the card. Child objects are destroyed by the QObject base
// after this class's own members are gone, so a handler fired by a closing query would otherwise
// touch dead state.
TEmployeeCard::~TEmployeeCard()
{
    // Set before anything else, because ShowLengths, CardQAfterOpen, UpdateActions, eventFilter
    // and AskOnTabChange test it and return early or skip their work.
    m_going = true;
    // The card's queries close after this body, while the date edits still
    // listen to them; their change handlers point back into this card.
    for (auto *edit : findChildren<controls::TKivDateEdit *>())
        edit->OnChange = nullptr;
    // Pages taken out during destruction can change the current tab, which would call
    // AskOnTabChange on a card that is half gone.
    PageControl->disconnect(this);
    for (data::DataSource *ds : m_watched)
        ds->disconnect(this);
    CardQ->AfterClose = nullptr;
    CardQ->AfterOpen = nullptr;
    CardQ->AfterScroll = nullptr;
    CardQ->BeforePost = nullptr;
    // MoveQ is in this list although SavedSets leaves it out: what counts here is whether a query
    // may hold handlers, not whether the card saves it. A new list query needs an entry here as
    // well.
    for (controls::TKivQuery *q :
         {FamilyQ, EducationQ, PrevOccupQ, SalaryQ, VacationQ, MoveQ, ContractQ, PensQ, SStagQ}) {
        q->BeforePost = nullptr;
        q->AfterPost = nullptr;
        q->AfterDelete = nullptr;
        q->AfterOpen = nullptr;
        q->AfterClose = nullptr;
        q->AfterScroll = nullptr;
        q->BeforeInsert = nullptr;
        q->BeforeEdit = nullptr;
        q->BeforeDelete = nullptr;
    }
}

// The key of the shown client, or 0 when there is no view. Zero or less means an employee not yet
// stored: Init then appends a row, and ShowPhoto leaves PhotoQ closed.
int TEmployeeCard::ClientKey() const
{
    return View() ? View()->ID() : 0;
}

// Lays out the strip above the tabs. Each logical column takes two grid columns, label then
// editor, so logical column 2 lands in grid columns 4 and 5. That leaves grid columns 2 and 3 of
// the first row free for the contract box.
void TEmployeeCard::buildHeader(QWidget *parent)
{
    auto *grid = new QGridLayout(parent);
    const auto edit = [&](const char *field, const char *caption, int row, int column) {
        auto *e = new controls::TDBEdit(parent);
        e->setObjectName(QLatin1String(field) + QStringLiteral("E"));
        e->setDataSource(CardDS);
        e->setDataField(QLatin1String(field));
        auto *label = new QLabel(QString::fromUtf8(caption), parent);
        label->setBuddy(e);
        grid->addWidget(label, row, column * 2);
        grid->addWidget(e, row, column * 2 + 1);
        return e;
    };
    edit("TABNOM", "&Табельный N", 0, 0);
    // Shown but not editable: CardQBeforePost assigns the key of a new employee.
    edit("CDCLIENT", "&Код", 0, 2)->setEnabled(false);
    edit("CLIENT", "&Ф.И.О.", 1, 0);
    edit("CLIENTSHORT", "Кр.Ф.И.О.", 1, 2);
    // The contract box takes no text: a click or any key toggles it.
    ContractE = new QLineEdit(parent);
    // The box is not bound to a data source, so its text is set by hand in CardQAfterOpen and
    // ToggleContract. Code that changes SIGNCONTRACT elsewhere has to refresh it too.
    ContractE->setObjectName(QStringLiteral("SIGNCONTRACTE"));
    ContractE->setReadOnly(true);
    ContractE->setMaximumWidth(28);
    ContractE->installEventFilter(this);
    ContractL = new QLabel(QStringLiteral("- по контракту"), parent);
    ContractL->setObjectName(QStringLiteral("ContractL"));
    auto *box = new QHBoxLayout;
    box->addWidget(ContractE);
    box->addWidget(ContractL);
    box->addStretch();
    grid->addLayout(box, 0, 2, 1, 2);
}

void TEmployeeCard::buildPhotoTab()
{
    PhotoTS = new QWidget(PageControl);
    PhotoTS->setObjectName(QStringLiteral("PhotoTS"));
    auto *columns = new QHBoxLayout(PhotoTS);
    auto *leftBox = new QWidget(PhotoTS);
    auto *left = new QFormLayout(leftBox);
    columns->addWidget(leftBox, 2);
    const auto edit = [this](QFormLayout *form, const char *field, const char *caption) {
        addFieldEdit(form, CardDS, field, caption);
    };
    const auto date = [this](QFormLayout *form, const char *field, const char *caption) {
        addFieldDate(form, CardDS, field, caption);
    };
    const auto reference = [this](QFormLayout *form, const char *ref, const char *key, const char *value,
                                  const char *caption) { addFieldReference(form, CardDS, ref, key, value, caption); };
    // Adds a combo box whose item index is the stored value. The blank item added first takes
    // index 0, so for CDSEX the two captions stand for 1 and 2, and the 0 that CardQBeforePost
    // writes for a null shows as blank. Reordering the captions would change the meaning of stored
    // rows.
    const auto choice = [&](QFormLayout *form, const char *field, const char *caption, const QStringList &items) {
        auto *c = new QComboBox(PhotoTS);
        c->setObjectName(QLatin1String(field) + QStringLiteral("CB"));
        c->addItem(QString());
        c->addItems(items);
        form->addRow(QString::fromUtf8(caption), c);
        const QString name = QLatin1String(field);
        // The activated signal comes from a choice by the user and not from setCurrentIndex, so
        // the refresh handlers below do not write the value back or put the record into edit mode.
        connect(c, &QComboBox::activated, this, [this, name](int index) {
            ui::guarded(
                [&] {
                    if (!CardQ->Active() || CardQ->IsEmpty())
                        return;
                    if (!CardQ->isEditing())
                        CardQ->Edit();
                    CardQ->FieldByName(name)->setAsInteger(index);
                },
                this);
        });
        // Follows changes to the record. The value is clamped to the items present: with three
        // items, a stored 5 shows item 2 and a negative value shows the blank. The field itself is
        // not changed by this.
        connect(CardDS, &data::DataSource::recordChanged, c, [this, c, name] {
            if (CardQ->Active() && !CardQ->IsEmpty())
                if (data::Field *f = CardQ->FindField(name))
                    c->setCurrentIndex(qBound(0, f->AsInteger(), c->count() - 1));
        });
        // The same refresh for changes of the whole data set, such as the reopening in
        // RefreshData, so the combo does not keep the previous choice.
        connect(CardDS, &data::DataSource::dataSetChanged, c, [this, c, name] {
            if (CardQ->Active() && !CardQ->IsEmpty())
                if (data::Field *f = CardQ->FindField(name))
                    c->setCurrentIndex(qBound(0, f->AsInteger(), c->count() - 1));
        });
    };
    edit(left, "NUMPERSCARD", "Личное дело №");
    edit(left, "PHONE", "Телефон");
    date(left, "DATEBORN", "Дата рождения");
    edit(left, "NWORKBOOK", "№ Трудовой книжки");
    edit(left, "OTHERTARIF", "Дополнительные специальности");
    edit(left, "RETIRING", "Пенсион сч");
    edit(left, "ACCOUNT", "Карточка СберБанка старого образца");
    edit(left, "ACCMAESTRO", "Карточка MAESTRO");
    edit(left, "INN", "ИНН");
    choice(left, "CDSEX", "Пол", {QStringLiteral("Мужской"), QStringLiteral("Женский")});
    choice(left, "CDFAMILYSTATE", "Сем. полож", {QStringLiteral("Женат"), QStringLiteral("Холост")});
    reference(left, "NationRef", "CDNATION", "NATION", "На&циональность");
    reference(left, "ProfessionRef", "CDMAINTARIF", "TARIFNAMED", "Основная специальность");
    edit(left, "FL_ACCBANK_PAYMENT", "Выплата через банк");
    edit(left, "SIGNTRANS", "Принят переводом");
    date(left, "TAXLGOTDATE", "Дата заявления на нал. льготы");

    auto *right = new QVBoxLayout;
    columns->addLayout(right, 1);
    auto *service = new QGroupBox(QStringLiteral("Стаж"), PhotoTS);
    service->setObjectName(QStringLiteral("StagGB"));
    auto *serviceGrid = new QGridLayout(service);
    serviceGrid->addWidget(new QLabel(QStringLiteral("На текущую дату :"), service), 0, 2);
    // Adds a date editor with a label beside it for the length of service. The label is returned
    // through the shown reference, which fills the card member that ShowLengths later writes to.
    // Every row must be built before ShowLengths runs, since it sets all four labels without null
    // checks.
    const auto length = [&](const char *field, const char *caption, int row, QLabel *&shown, const char *name) {
        auto *e = new controls::TKivDBDateEdit(service);
        e->setObjectName(QLatin1String(field) + QStringLiteral("E"));
        e->SetDataSource(CardDS);
        e->SetFieldName(QLatin1String(field));
        e->setMinimumWidth(120);
        serviceGrid->addWidget(new QLabel(QString::fromUtf8(caption), service), row, 0);
        serviceGrid->addWidget(e, row, 1);
        shown = new QLabel(service);
        shown->setObjectName(QLatin1String(name));
        serviceGrid->addWidget(shown, row, 2);
        // Recomputes at once when the date is changed in the editor; AfterScroll covers moving to
        // another record.
        e->OnChange = [this] { ShowLengths(); };
    };
    length("DATEFILL", "Дата приема ", 1, LenFactoryCur, "LenFactoryCur");
    length("TRANSFDATE", "Дата для расчета ", 2, LenBKeepCur, "LenBKeepCur");
    length("LENCOMMON", "Об&щий стаж", 3, LenCommonCur, "LenCommonCur");
    length("LENUNL", "Непрерывный стаж", 4, LenUnlCur, "LenUnlCur");
    right->addWidget(service);

    auto *image = new controls::TDBJPEGImage(PhotoTS);
    // LoadPhoto finds the image by this object name, so the two strings must stay the same.
    image->setObjectName(QStringLiteral("PhotoImage"));
    // Bound to PhotoQ and not to CardDS, so editing the picture does not put the card's own record
    // into edit mode.
    image->setDataSource(new data::DataSource(PhotoQ, PhotoTS));
    image->setDataField(QStringLiteral("PHOTO"));
    image->setAutoDisplay(true);
    image->setMinimumSize(120, 160);
    right->addWidget(image, 1);
    auto *buttons = new QHBoxLayout;
    LoadPhotoBtn = new QPushButton(QStringLiteral("&Загр"), PhotoTS);
    LoadPhotoBtn->setObjectName(QStringLiteral("LoadPhotoBtn"));
    PrintOrderBtn = new QPushButton(QStringLiteral("Печать приказа"), PhotoTS);
    PrintOrderBtn->setObjectName(QStringLiteral("PrintOrderBtn"));
    buttons->addWidget(LoadPhotoBtn);
    buttons->addWidget(PrintOrderBtn);
    right->addLayout(buttons);
    connect(LoadPhotoBtn, &QAbstractButton::clicked, this, [this] {
        ui::guarded(
            [this] {
                const QString name = QFileDialog::getOpenFileName(this, QStringLiteral("Фотография"), QString(),
                                                                  QStringLiteral("JPEG (*.jpg *.jpeg)"));
                if (!name.isEmpty())
                    LoadPhoto(name);
            },
            this);
    });
    connect(PrintOrderBtn, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { PrintOrder(); }, this); });
    PageControl->addTab(PhotoTS, QStringLiteral("Фото"));
}

// Lays out three panels side by side over the same record. The PSP fields in the first panel are
// written to ClientRef, while its document type CDPSP and the fields of the other two panels go to
// EmployeeRef. One post of CardQ covers them all.
void TEmployeeCard::buildDocumentTab()
{
    DocumentTS = new QWidget(PageControl);
    DocumentTS->setObjectName(QStringLiteral("DocumentTS"));
    auto *columns = new QHBoxLayout(DocumentTS);
    const auto panel = [&](const char *title) {
        auto *box = new QGroupBox(QString::fromUtf8(title), DocumentTS);
        columns->addWidget(box);
        return new QFormLayout(box);
    };
    const auto edit = [this](QFormLayout *form, const char *field, const char *caption) {
        addFieldEdit(form, CardDS, field, caption);
    };
    const auto reference = [this](QFormLayout *form, const char *ref, const char *key, const char *value,
                                  const char *caption) { addFieldReference(form, CardDS, ref, key, value, caption); };
    QFormLayout *doc = panel("Документ");
    reference(doc, "PspRef", "CDPSP", "PSPNAME", "Тип документа");
    edit(doc, "PSPSERIAL", "Серия");
    edit(doc, "PSPSERIALCHAR", "");
    edit(doc, "PSPNUM", "Номер");
    addFieldDate(doc, CardDS, "PSPDATE", "Дата выд");
    edit(doc, "PSPWHERE", "Выдан");
    QFormLayout *address = panel("Прописка");
    edit(address, "WRTINDEX", "Индекс");
    reference(address, "RegionRef", "CDWRTREGION", "REGION", "Область");
    edit(address, "WRTDISTRICT", "Район");
    reference(address, "CityRef", "CDWRTCITY", "CITY", "Город");
    edit(address, "WRTEXURB", "Населенный пункт ");
    edit(address, "WRTSTREET", "Улица");
    edit(address, "WRTBLOCK", "Квартал");
    edit(address, "WRTHOUSE", "Дом");
    edit(address, "WRTBULDING", "Корпус");
    edit(address, "WRTFLAT", "Квартира");
    edit(address, "WRTSITY", "Город/село");
    edit(address, "WRTORIGIN", "Край");
    QFormLayout *birth = panel("Место рождения / Проживает");
    edit(birth, "BRNSITY", "Город/село и др.");
    edit(birth, "BRNORIGIN", "Область");
    edit(birth, "BRNDISTRICT", "Район");
    edit(birth, "BRNCOUNTRY", "Страна");
    edit(birth, "LIVINDEX", "Индекс");
    edit(birth, "LIV", "Адрес");
    // The panels with references and their names want more of the width
    // than the plain fields beside them.
    columns->setStretch(0, 3);
    columns->setStretch(1, 3);
    columns->setStretch(2, 2);
    PageControl->addTab(DocumentTS, QStringLiteral("Документ"));
}

// Builds the military tab. The card adds it for everyone, and CardQAfterOpen hides it according to
// CDSEX.
void TEmployeeCard::buildWarTab()
{
    WarTS = new QWidget(PageControl);
    WarTS->setObjectName(QStringLiteral("WarTS"));
    auto *form = new QFormLayout(WarTS);
    const auto edit = [this, form](const char *field, const char *caption) {
        addFieldEdit(form, CardDS, field, caption);
    };
    // Returns the label along with the editor, so that both can be shown and hidden together for
    // the second period.
    const auto date = [&](const char *field, const char *caption) {
        auto *e = new controls::TKivDBDateEdit(WarTS);
        e->setObjectName(QLatin1String(field) + QStringLiteral("E"));
        e->SetDataSource(CardDS);
        e->SetFieldName(QLatin1String(field));
        auto *label = new QLabel(QString::fromUtf8(caption), WarTS);
        form->addRow(label, e);
        return std::pair<QWidget *, QWidget *>(label, e);
    };
    edit("WARDUTY", "Обязанность");
    edit("WARRANK", "Звание");
    edit("WARWUS", "Вус №");
    edit("WARGROUP", "Группа");
    edit("WARCAT", "Катег/разр");
    edit("WARSTRUCTURE", "Состав");
    edit("WARCOMAT", "Военкомат");
    edit("WARMOB", "МОБ предп");
    edit("WARREG", "Учет");
    edit("NUMWARTICKET", "№ военного билета");
    addFieldReference(form, CardDS, "WarRef", "CDVALIDITYTOWARDUTY", "OBOZNVALIDITY", "Годность к воинской службе");
    date("CALLUPPERIODSTART", "Срок службы с");
    date("CALLUPPERIODSTOP", "по");
    SecondPeriodCB = new QCheckBox(QStringLiteral("Второй срок службы"), WarTS);
    SecondPeriodCB->setObjectName(QStringLiteral("SecondPeriodCB"));
    form->addRow(SecondPeriodCB);
    const auto second = date("CALLUPPERIODSTART2", "Второй срок службы с");
    const auto secondStop = date("CALLUPPERIODSTOP2", "по");
    const QList<QWidget *> secondWidgets{second.first, second.second, secondStop.first, secondStop.second};
    for (QWidget *w : secondWidgets)
        w->setVisible(false);
    // The box changes visibility and nothing else: unticking it hides the second pair of dates but
    // leaves their values in the record.
    connect(SecondPeriodCB, &QCheckBox::toggled, this, [secondWidgets](bool on) {
        for (QWidget *w : secondWidgets)
            w->setVisible(on);
    });
    PageControl->addTab(WarTS, QStringLiteral("Воен.учет"));
}

// --- the main row -------------------------------------------------------------------

void TEmployeeCard::Init(bool SelectMode, bool &Cancel)
{
    // The base form may refuse to open. In that case no query is touched.
    TViewForm::Init(SelectMode, Cancel);
    if (Cancel)
        return;
    for (data::DataSet *set : SavedSets())
        DataSets() << set;
    CardQ->Close();
    // The parameter must be set before the query opens, because it selects the single client the
    // card works on.
    CardQ->ParamByName(QStringLiteral("cdClient")).setAsInteger(ClientKey());
    CardQ->Open();
    if (CardQ->IsEmpty()) {
        // A positive key with no row means the requested client does not exist, which is an error.
        // Without a positive key the empty result is expected, and a new row is started.
        if (ClientKey() > 0)
            throw rtl::Error(QStringLiteral("Нет клиента с кодом %1").arg(ClientKey()));
        CardQ->Append();
        // Open already ran this handler, but on an empty result. It is run again because Append
        // does not fire AfterOpen, and the lists, the contract box and the tabs must now reflect
        // the new row.
        CardQAfterOpen();
    }
    PageControl->setCurrentIndex(0);
    // Keeps the remembered tab in step with the reset above, so the first real tab change is
    // compared with tab 0.
    m_lastTab = 0;
    UpdateActions();
}

// Brings everything outside the bound editors in line with the row just opened: lists, contract
// box, tab visibility and lengths of service. It runs on each opening of CardQ, so RefreshData
// after a save passes through here too.
void TEmployeeCard::CardQAfterOpen()
{
    if (m_going)
        return;
    OpenLists();
    // A null, empty or blank SIGNCONTRACT means no contract; other text means there is one,
    // whatever the text is.
    const bool contract = CardQ->Active() && !internal::fieldText(*CardQ, "SIGNCONTRACT").trimmed().isEmpty();
    ContractE->setText(contract ? QStringLiteral("Y") : QString());
    QPalette palette = ContractL->palette();
    palette.setColor(QPalette::WindowText, contract ? QColor(Qt::red) : this->palette().color(QPalette::WindowText));
    ContractL->setPalette(palette);
    PageControl->setTabVisible(PageControl->indexOf(ContractTS), contract);
    // The value 2 is the second caption of the CDSEX combo. The test is made when the query opens,
    // so choosing another value there affects this tab after the next reopening, for example the
    // one that follows a save.
    PageControl->setTabVisible(PageControl->indexOf(WarTS), internal::fieldInt(*CardQ, "CDSEX") != 2);
    ShowLengths();
}

// Rewrites the four labels from the fields of the current record. The first two dates show zeros
// when there is nothing to count, while the last two pass true and stay empty.
void TEmployeeCard::ShowLengths()
{
    if (m_going || !CardQ->Active())
        return;
    const QDate today = QDate::currentDate();
    LenFactoryCur->setText(ServiceLengthText(dayDate(CardQ->FindField(QStringLiteral("DATEFILL"))), today));
    LenBKeepCur->setText(ServiceLengthText(dayDate(CardQ->FindField(QStringLiteral("TRANSFDATE"))), today));
    LenCommonCur->setText(ServiceLengthText(dayDate(CardQ->FindField(QStringLiteral("LENCOMMON"))), today, true));
    LenUnlCur->setText(ServiceLengthText(dayDate(CardQ->FindField(QStringLiteral("LENUNL"))), today, true));
}

// Completes the record just before it is posted, so that the cached row already holds its key and
// has no nulls in the required columns.
void TEmployeeCard::CardQBeforePost()
{
    data::Field *key = CardQ->FieldByName(QStringLiteral("CDCLIENT"));
    // A new row takes its key here, and the key goes to three places: the field, the view and the
    // query parameter. RefreshData asks ClientKey for the key after the save, so without the
    // update of the view it would look for the old one. A positive key is kept, so a repeated post
    // does not draw another.
    if (key->IsNull() || key->AsInteger() <= 0) {
        key->setAsInteger(shell::NextKey(QStringLiteral("ClientRef")));
        if (auto *view = dynamic_cast<TClientKeyView *>(View()))
            view->SetClientKey(key->AsInteger());
        CardQ->ParamByName(QStringLiteral("cdClient")).setAsInteger(key->AsInteger());
    }
    // A field absent from the result is skipped, and values already chosen are left alone.
    for (const char *name : kEmployeeKeys)
        if (data::Field *f = CardQ->FindField(QLatin1String(name)); f && f->IsNull())
            f->setAsInteger(0);
    // An empty hiring date becomes today, which ShowLengths then reports as zero years and zero
    // months.
    if (data::Field *fill = CardQ->FindField(QStringLiteral("DATEFILL")); fill && fill->IsNull())
        fill->setAsDateTime(todayDays());
}

// Flips the contract mark in the record and repeats the display part of CardQAfterOpen, since
// editing a field does not fire AfterOpen. The change is only in the record until the card is
// saved.
void TEmployeeCard::ToggleContract()
{
    if (!CardQ->Active() || CardQ->IsEmpty())
        return;
    if (!CardQ->isEditing())
        CardQ->Edit();
    data::Field *sign = CardQ->FieldByName(QStringLiteral("SIGNCONTRACT"));
    // This is the new state, not the old one: a blank mark now means the contract is being
    // switched on.
    const bool contract = sign->AsString().trimmed().isEmpty();
    if (contract)
        sign->setAsString(QStringLiteral("Y"));
    else
        sign->Clear();
    ContractE->setText(contract ? QStringLiteral("Y") : QString());
    QPalette palette = ContractL->palette();
    palette.setColor(QPalette::WindowText, contract ? QColor(Qt::red) : this->palette().color(QPalette::WindowText));
    ContractL->setPalette(palette);
    // If the tab being hidden is the current one, Qt selects another, which fires currentChanged
    // and so can lead into AskOnTabChange.
    PageControl->setTabVisible(PageControl->indexOf(ContractTS), contract);
    UpdateActions();
}

// Turns clicks and printable keys on the contract box into toggles. Returning true consumes the
// event, so the line edit does not handle it as well; everything else goes on to the base class.
bool TEmployeeCard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ContractE && !m_going) {
        if (event->type() == QEvent::MouseButtonPress) {
            ui::guarded([this] { ToggleContract(); }, this);
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // Moving on is no change; any character toggles instead of
            // being typed.
            if (!key->text().isEmpty() && key->text().at(0).isPrint()) {
                // Space counts as printable and toggles. Tab carries a control character and the
                // arrow keys carry no text, so they fall through and keep their usual effect.
                ui::guarded([this] { ToggleContract(); }, this);
                return true;
            }
        }
    }
    return TViewForm::eventFilter(watched, event);
}

// Reloads the picture for the current key. For an employee without a key PhotoQ stays closed,
// which LoadPhoto and PrintOrder both check for.
void TEmployeeCard::ShowPhoto()
{
    PhotoQ->Close();
    PhotoQ->ParamByName(QStringLiteral("cdClient")).setAsInteger(ClientKey());
    if (ClientKey() > 0)
        PhotoQ->Open();
}

// Puts a file into the picture field and stores it right away, without waiting for Save. It needs
// an open PhotoQ with a row in it, because the update statement has to have an employee row to
// change.
void TEmployeeCard::LoadPhoto(const QString &FileName)
{
    if (ClientKey() <= 0 || !PhotoQ->Active() || PhotoQ->IsEmpty())
        throw rtl::Error(QStringLiteral("Сначала сохраните карточку сотрудника"));
    auto *image = findChild<controls::TDBJPEGImage *>(QStringLiteral("PhotoImage"));
    // A file the decoder refuses leaves the old photo and posts nothing.
    try {
        image->LoadFromFile(FileName);
    } catch (...) {
        // Leaves edit mode before passing the error on, so a failed load does not leave PhotoQ
        // with a half-made edit.
        if (PhotoQ->isEditing())
            PhotoQ->Cancel();
        throw;
    }
    PhotoQ->PostIfEditing();
    // PhotoQ is not among SavedSets, so Save would not write this change; it has to be applied
    // here.
    controls::SaveDataSets({PhotoQ});
}

// Prints the stored picture at the corner of the page. With a file name it writes a PDF and shows
// no dialog; without one the user picks the printer, and cancelling prints nothing.
void TEmployeeCard::PrintOrder(const QString &pdfFile)
{
    const QByteArray bytes =
        PhotoQ->Active() && !PhotoQ->IsEmpty() ? PhotoQ->FieldByName(QStringLiteral("PHOTO"))->AsBytes() : QByteArray();
    QImage photo = QImage::fromData(bytes);
    // Covers a closed or empty PhotoQ, an empty field and bytes that do not decode, and does so
    // before a dialog opens.
    if (photo.isNull())
        throw rtl::Error(QStringLiteral("У сотрудника нет фотографии"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setResolution(300);
    printer.setFullPage(true);
    if (!pdfFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdfFile);
    } else {
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
    }
    QPainter painter;
    if (!painter.begin(&printer))
        throw rtl::Error(QStringLiteral("Принтер недоступен"));
    // Device pixels at 300 dpi from the page's corner: the same size on
    // every printer.
    const double scale = 300.0 / printer.resolution();
    painter.drawImage(QRectF(0, 0, 400 / scale, 600 / scale), photo);
    painter.end();
}

// Reopens the card by its key and tells the other view forms that the client was saved. Close and
// Open fire the handlers that close and reopen the lists. For a new employee Save calls this
// twice, so listeners must accept a repeated notice.
void TEmployeeCard::RefreshData()
{
    CardQ->Close();
    CardQ->ParamByName(QStringLiteral("cdClient")).setAsInteger(ClientKey());
    CardQ->Open();
    shell::BroadcastToViewForms(ui::WM_VIEWNOTIFY, views::kNotifyClientSaved, ClientKey());
    UpdateActions();
}

// The sets that belong to one save, used for the change check, the watched sources and Save
// itself. MoveQ and PhotoQ are left out, so changes in them do not enable the save button or raise
// the question on closing.
std::vector<data::DataSet *> TEmployeeCard::SavedSets() const
{
    return {CardQ, PrevOccupQ, SalaryQ, VacationQ, FamilyQ, ContractQ, EducationQ, PensQ, SStagQ};
}

// True when an open set holds unsaved changes. Closed sets are skipped, and the cast is there
// because HasChanges is asked of TKivQuery and not of the general data set.
bool TEmployeeCard::IsModified()
{
    for (data::DataSet *set : SavedSets())
        if (auto *q = qobject_cast<controls::TKivQuery *>(set); q && q->Active() && q->HasChanges())
            return true;
    return false;
}

void TEmployeeCard::UpdateActions()
{
    if (m_going || !SaveBtn)
        return;
    SaveBtn->setEnabled(IsModified());
    // The picture buttons need a row in the database, so having a key is not enough: the record
    // must also not be in the middle of being inserted.
    const bool stored = ClientKey() > 0 && CardQ->Active() && CardQ->State() != data::DataSetState::Insert;
    LoadPhotoBtn->setEnabled(stored);
    PrintOrderBtn->setEnabled(stored);
    CopyMoveBtn->setEnabled(MoveQ->Active() && !MoveQ->IsEmpty());
}

// Saves the card and returns whether everything was stored. A new employee is saved in two steps,
// an existing one in a single step. A refused or aborted save returns false, while other errors
// are passed to the caller after the buttons are refreshed.
bool TEmployeeCard::Save()
{
    // A new row may still be in insert mode or already be posted to the cache but not yet written.
    // Both cases need the separate first step.
    if (CardQ->State() == data::DataSetState::Insert || CardQ->updateStatus() == data::UpdateStatus::Inserted) {
        // The lists follow the employee's key: the new employee goes first.
        if (!controls::SaveDataSets({CardQ}))
            return false;
        // Reopens by the key that CardQBeforePost assigned, so the second step below treats the
        // employee as an existing row.
        RefreshData();
    }
    bool success = false;
    try {
        controls::SaveDataSets(SavedSets(), success);
    } catch (const data::Abort &) {
        success = false;
    } catch (...) {
        UpdateActions();
        throw;
    }
    if (!success) {
        UpdateActions();
        return false;
    }
    // The view is marked as saved only when the whole group has succeeded, not after the first
    // step for a new employee.
    if (View())
        View()->SetSaved(true);
    RefreshData();
    return true;
}

void TEmployeeCard::SaveBtnClick()
{
    Save();
}

// Decides whether the form may close. Yes closes only if Save succeeds, No closes and gives up the
// changes, and Cancel keeps the form open.
bool TEmployeeCard::CanClose()
{
    if (!IsModified())
        return true;
    const ui::Button answer = ui::DialogService::instance().MessageBox(
        QStringLiteral("Карточка была изменена"), QStringLiteral("Сохранить изменения"), ui::MessageKind::Confirmation,
        {ui::Button::Yes, ui::Button::No, ui::Button::Cancel}, ui::Button::Yes);
    if (answer == ui::Button::Yes) {
        // Starts as false so that an error caught inside guarded keeps the card open with the
        // changes still in it.
        bool saved = false;
        ui::guarded([&] { saved = Save(); }, this);
        return saved;
    }
    return answer == ui::Button::No;
}

// Offers to save when the user moves to another tab with unsaved changes. No and Cancel act alike
// here: the changes stay in the card and the question can come again at the next tab change.
void TEmployeeCard::AskOnTabChange()
{
    const int now = PageControl->currentIndex();
    const int before = m_lastTab;
    // Updated before the early returns, so the remembered tab stays correct even when no question
    // is asked.
    m_lastTab = now;
    if (m_going || m_asking || before == now || !IsModified())
        return;
    // Save reopens CardQ, and CardQAfterOpen may hide the current tab, which fires this handler
    // again. The flag stops a second question from appearing inside the first.
    m_asking = true;
    // Clears the flag on leaving the function, also when Save throws; otherwise one failed save
    // would silence the question for the rest of the card's life.
    struct Reset
    {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{m_asking};
    // The tab changes whatever the answer; Yes saves first.
    const ui::Button answer = ui::DialogService::instance().MessageBox(
        QStringLiteral("Карточка была изменена"), QStringLiteral("Сохранить изменения"), ui::MessageKind::Confirmation,
        {ui::Button::Yes, ui::Button::No, ui::Button::Cancel}, ui::Button::Yes);
    if (answer == ui::Button::Yes)
        Save();
}

// Restores the grid layouts after the base form's own settings. Each layout is filled on a
// description of the grid and then applied, and it is looked up by the grid's object name, so
// renaming a grid loses its saved layout.
void TEmployeeCard::LoadSettings(const controls::XmlNode &Node)
{
    TViewForm::LoadSettings(Node);
    for (controls::TKivDBGrid *g : {FamilyG, EducationG, PrevOccupG, VacationG, MoveG, ContractG, PensG}) {
        controls::GridLayoutDesc layout = g->layoutDesc();
        controls::LoadGridLayoutNode(Node, layout, g->query(), g->objectName());
        g->applyLayoutDesc(layout);
    }
}

void TEmployeeCard::SaveSettings(controls::XmlNode &Node)
{
    TViewForm::SaveSettings(Node);
    // The list of grids must match the one in LoadSettings, and both use the object name as the
    // key.
    for (controls::TKivDBGrid *g : {FamilyG, EducationG, PrevOccupG, VacationG, MoveG, ContractG, PensG})
        controls::SaveGridLayoutNode(Node, g->layoutDesc(), g->query(), g->objectName());
}

// Registers the view under the name callers use to open it. The first argument may be a ready
// "ID=" string or a plain number.
void RegisterEmployeeFull()
{
    views::TEntryPoints::instance().RegisterView(QStringLiteral("TEmployeeFull"),
                                                 [](const QVariantList &args) -> views::ViewPtr<views::TView> {
                                                     QString params = args.value(0).toString();
                                                     // A number is turned into the text form, so 42
                                                     // becomes "ID=42". A missing argument, or text that
                                                     // is neither a number nor prefixed, converts to 0
                                                     // and gives "ID=0".
                                                     if (!params.startsWith(QStringLiteral("ID=")))
                                                         params = QStringLiteral("ID=%1").arg(args.value(0).toInt());
                                                     return views::TView::make<TEmployeeFull>(params);
                                                 });
}

} // namespace masterdata
