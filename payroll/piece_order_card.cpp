/*
 * Builds the edit cards of piece-work orders: a shared form with a header and a grid of
 * operations, and two cards on top of it, one for a single employee and one for a brigade. The
 * header lives in DocumRef, operations in NarList and members in BrigList, all tied by cdDocum. An
 * edit in an operation column goes through fieldChanged to ApplyPieceRule, and the results return
 * to the same row with m_applying set, so they start no second round. The single employee's
 * BrigList row is written by the header's own statements, while the brigade card keeps members in
 * a separate cached query applied by ApplyWithHeader. While an order has operations, or members on
 * the brigade card, its workshop cannot be changed. Document types 170 and 171 lead to the two
 * cards through the document factory.
 */
#include "payroll/piece_order_card.h"

#include "controls/db_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/layout_store.h"
#include "controls/ob_context.h"
#include "controls/ob_context_items.h"
#include "controls/ob_db_navigator.h"
#include "controls/xml_node.h"
#include "payroll/payroll_common.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/data/param.h"
#include "platform/data/query.h"
#include "platform/rtl/date_time.h"
#include "platform/ui/guarded.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/script_update_sql.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/document_factory.h"
#include "views/document_list.h"
#include "views/reference_collector.h"

#include <QAbstractButton>
#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace payroll {

namespace {

// The header: every name joined outer, so that an order whose employee,
// member or system is missing still opens as itself.
const QString kPoIndividSelect = QStringLiteral(
    "select D.cdDocum, D.cdSignDocum, D.cdClientSelf, S.Client ClientSelf, D.cdClient, C.Client, E.TabNom, "
    "D.DocDate, D.DocNumber, D.Pack, D.Custom_Percent, D.SummaDocum, D.cdThingGroup, "
    "B.cdEmployeeMove, P.Name StaffPost "
    "from DocumRef D "
    "left join ClientRef S on S.cdClient = D.cdClientSelf "
    "left join ClientRef C on C.cdClient = D.cdClient "
    "left join EmployeeRef E on E.cdClient = D.cdClient "
    "left join BrigList B on B.cdBrigList = (select min(B1.cdBrigList) from BrigList B1 where B1.cdDocum = D.cdDocum) "
    "left join EmployeeMove M on M.cdEmployeeMove = B.cdEmployeeMove "
    "left join StaffPostRef P on P.cdStaffPost = M.cdStaffPost "
    "where D.cdDocum = :cdDocum");
// No join to BrigList here: the brigade has many members, and each would repeat the header row.
// They are read by kPoMemberSelect instead, and in place of an appointment the header carries
// cdCalc with the name of its distribution system.
const QString kPoBrigSelect = QStringLiteral(
    "select D.cdDocum, D.cdSignDocum, D.cdClientSelf, S.Client ClientSelf, D.cdClient, C.Client, E.TabNom, "
    "D.DocDate, D.DocNumber, D.Pack, D.Custom_Percent, D.SummaDocum, D.cdThingGroup, "
    "D.cdCalc, Y.Name SysCalc "
    "from DocumRef D "
    "left join ClientRef S on S.cdClient = D.cdClientSelf "
    "left join ClientRef C on C.cdClient = D.cdClient "
    "left join EmployeeRef E on E.cdClient = D.cdClient "
    "left join SysCalc_BrigNarRef Y on Y.cdSysCalc = D.cdCalc "
    "where D.cdDocum = :cdDocum");

// The employee's appointment is the order's member: written before the
// header's own update, which is the statement whose one row is verified.
const QString kPoIndividModify = QStringLiteral(
    "execute procedure PIECE_ORDER_SET_EMPLOYEE(:OLD_cdDocum, :cdClient, :cdEmployeeMove)\n^\n"
    "update DocumRef set cdSignDocum = :cdSignDocum, cdClientSelf = :cdClientSelf, cdClient = :cdClient, "
    "DocDate = :DocDate, DocNumber = :DocNumber, Pack = :Pack, Custom_Percent = :Custom_Percent, "
    "SummaDocum = :SummaDocum where cdDocum = :OLD_cdDocum");
// Two statements parted by a line holding only ^. The header goes in first and the employee second
// as the order's one BrigList row, so cdClient is stored in both tables. The select finds that row
// again through the smallest cdBrigList of the order.
const QString kPoIndividInsert =
    QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, cdClientSelf, cdClient, DocDate, DocNumber, Pack, "
                   "Custom_Percent, cdThingGroup) values (:cdDocum, :cdSignDocum, :cdClientSelf, :cdClient, :DocDate, "
                   ":DocNumber, :Pack, :Custom_Percent, :cdThingGroup)\n^\n"
                   "insert into BrigList (cdDocum, cdClient, cdEmployeeMove) values (:cdDocum, :cdClient, "
                   ":cdEmployeeMove)");
// The member row goes before the header it refers to by cdDocum; keep this order.
const QString kPoIndividDelete = QStringLiteral("delete from BrigList where cdDocum = :OLD_cdDocum\n^\n"
                                                "delete from DocumRef where cdDocum = :OLD_cdDocum");
// The brigade card writes the distribution system it lets the user choose.
const QString kPoBrigModify = QStringLiteral(
    "update DocumRef set cdSignDocum = :cdSignDocum, cdClientSelf = :cdClientSelf, cdClient = :cdClient, "
    "DocDate = :DocDate, DocNumber = :DocNumber, Pack = :Pack, Custom_Percent = :Custom_Percent, "
    "SummaDocum = :SummaDocum, cdCalc = :cdCalc where cdDocum = :OLD_cdDocum");
// Unlike the individual insert, this one writes no BrigList row: the members are rows of their own
// query and have their own insert.
const QString kPoBrigInsert =
    QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, cdClientSelf, cdClient, DocDate, DocNumber, Pack, "
                   "Custom_Percent, cdThingGroup, cdCalc) values (:cdDocum, :cdSignDocum, :cdClientSelf, :cdClient, "
                   ":DocDate, :DocNumber, :Pack, :Custom_Percent, :cdThingGroup, :cdCalc)");
const QString kPoBrigDelete = QStringLiteral("delete from DocumRef where cdDocum = :OLD_cdDocum");

// The kind of pay is joined outer, so a line with cdKindOfPay 0 or an unknown kind is still
// listed, with an empty code and name. Rows come back in cdNarList order, which the constructor
// adds through Ordering.
const QString kPoLineSelect = QStringLiteral(
    "select L.cdNarList, L.cdDocum, L.OperTarif, L.NormTime, L.Price, L.HowManyAccepted, L.Coeff, L.cdKindOfPay, "
    "K.Int_CodePay, K.Name KindOfPay, L.NormHour, L.Summa, L.Debet, L.Debet_Anl, L.PremPercent, L.SummaPrem "
    "from NarList L left join KindOfPayRef K on K.cdKindOfPay = L.cdKindOfPay where L.cdDocum = :cdDocum");
// The key is a parameter and not left to the table: ListQBeforePost draws it before the row is
// written. Int_CodePay and KindOfPay are absent because they belong to the joined reference; only
// cdKindOfPay is stored.
const QString kPoLineInsert = QStringLiteral(
    "insert into NarList (cdNarList, cdDocum, OperTarif, NormTime, Price, HowManyAccepted, Coeff, cdKindOfPay, "
    "NormHour, Summa, Debet, Debet_Anl, PremPercent, SummaPrem) values (:cdNarList, :cdDocum, :OperTarif, :NormTime, "
    ":Price, :HowManyAccepted, :Coeff, :cdKindOfPay, :NormHour, :Summa, :Debet, :Debet_Anl, :PremPercent, "
    ":SummaPrem)");
// The computed columns NormHour, Summa and SummaPrem are stored as the row holds them. The
// statement calculates nothing, so fieldChanged must have brought them up to date before the post.
const QString kPoLineModify = QStringLiteral(
    "update NarList set cdDocum = :cdDocum, OperTarif = :OperTarif, NormTime = :NormTime, Price = :Price, "
    "HowManyAccepted = :HowManyAccepted, Coeff = :Coeff, cdKindOfPay = :cdKindOfPay, NormHour = :NormHour, "
    "Summa = :Summa, Debet = :Debet, Debet_Anl = :Debet_Anl, PremPercent = :PremPercent, SummaPrem = :SummaPrem "
    "where cdNarList = :OLD_cdNarList");
const QString kPoLineDelete = QStringLiteral("delete from NarList where cdNarList = :OLD_cdNarList");

// TabNom and Client are looked up through cdClient and are for display only; the insert and the
// update write cdClient alone. The outer joins keep a member whose employee record is missing in
// the list.
const QString kPoMemberSelect =
    QStringLiteral("select B.cdBrigList, B.cdDocum, B.cdClient, E.TabNom, C.Client, B.Hours, B.KTU, B.Tarif, "
                   "B.SignBrigadir, B.NormHour, B.Summa, B.cdEmployeeMove "
                   "from BrigList B left join ClientRef C on C.cdClient = B.cdClient "
                   "left join EmployeeRef E on E.cdClient = B.cdClient where B.cdDocum = :cdDocum");
const QString kPoMemberInsert = QStringLiteral(
    "insert into BrigList (cdBrigList, cdDocum, cdClient, Hours, KTU, Tarif, SignBrigadir, NormHour, Summa, "
    "cdEmployeeMove) values (:cdBrigList, :cdDocum, :cdClient, :Hours, :KTU, :Tarif, :SignBrigadir, :NormHour, "
    ":Summa, :cdEmployeeMove)");
// NormHour and Summa are left out on purpose of the statement's scope: the insert stores them, but
// changing a member's hours, KTU or rate leaves both stored values as they are. The grid shows
// them in columns that are not editable.
const QString kPoMemberModify =
    QStringLiteral("update BrigList set cdDocum = :cdDocum, cdClient = :cdClient, Hours = :Hours, KTU = :KTU, "
                   "Tarif = :Tarif, SignBrigadir = :SignBrigadir, cdEmployeeMove = :cdEmployeeMove "
                   "where cdBrigList = :OLD_cdBrigList");
const QString kPoMemberDelete = QStringLiteral("delete from BrigList where cdBrigList = :OLD_cdBrigList");

// The rule fields in the order of PieceField.
constexpr std::pair<PieceField, const char *> kPoRuleFields[] = {{PieceField::OperTarif, "OPERTARIF"},
                                                                 {PieceField::NormTime, "NORMTIME"},
                                                                 {PieceField::Price, "PRICE"},
                                                                 {PieceField::HowManyAccepted, "HOWMANYACCEPTED"},
                                                                 {PieceField::Coeff, "COEFF"},
                                                                 {PieceField::Summa, "SUMMA"},
                                                                 {PieceField::PremPercent, "PREMPERCENT"}};

// For columns the query is known to select: the result of FieldByName is dereferenced without a
// test. Where a column may be absent, use FindField and check it, as poZero does.
data::Field &poF(const data::DataSet *q, const char *name)
{
    return *q->FieldByName(QLatin1String(name));
}

void poZero(const data::DataSet *q, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        if (data::Field *f = q->FindField(QLatin1String(name)); f && f->IsNull())
            f->setAsInteger(0);
}

// One navigator for both lists. The operations list asks for the cancel button and the member list
// does without it; the other buttons are the same in both sets, so a change to one set usually
// belongs in the other.
controls::TobDBNavigator *poNavigator(QWidget *parent, const char *name, data::DataSource *source, bool cancel)
{
    auto *n = new controls::TobDBNavigator(parent);
    n->setObjectName(QLatin1String(name));
    n->SetDataSource(source);
    using B = controls::TobNavigateBtn;
    if (cancel)
        n->SetButtons({B::btAppend, B::btEdit, B::btPost, B::btDelete, B::btFirst, B::btPrior, B::btNext, B::btLast,
                       B::btCancel, B::btRefresh});
    else
        n->SetButtons({B::btAppend, B::btEdit, B::btPost, B::btDelete, B::btFirst, B::btPrior, B::btNext, B::btLast,
                       B::btRefresh});
    // Matters most for members: their query has kqApplyAfterDelete, so a confirmed deletion is
    // applied at once and does not wait for the card to be saved.
    n->SetConfirmDelete(true);
    return n;
}

// The stored layout keeps the user's widths, order and visibility; what a
// column chooses from stays the window's.
void poLoadGrid(const controls::XmlNode &node, controls::TKivDBGrid *grid, controls::TKivQuery *query,
                const QString &name)
{
    // The window's columns are copied before the stored node is loaded, because they are the
    // source for everything the user's layout must not override.
    const std::vector<controls::TKivColumnDesc> own = grid->layoutDesc().Columns;
    controls::GridLayoutDesc layout = grid->layoutDesc();
    controls::LoadGridLayoutNode(node, layout, query, name);
    for (controls::TKivColumnDesc &c : layout.Columns) {
        for (const controls::TKivColumnDesc &o : own) {
            // Columns are paired by field name without regard to case, so a stored "Debet" still
            // meets "DEBET". A column with no partner keeps what was loaded.
            if (o.FieldName.compare(c.FieldName, Qt::CaseInsensitive) != 0)
                continue;
            c.Kind = o.Kind;
            c.Reference = o.Reference;
            c.KeyFieldName = o.KeyFieldName;
            c.Context = o.Context;
            c.RefDirectInput = o.RefDirectInput;
            c.ReadOnly = o.ReadOnly;
            // The user may hide a column the window shows, but cannot reveal one it hides: stored
            // true with the window's false gives false.
            c.Visible = c.Visible && o.Visible;
            c.Printable = o.Printable;
        }
    }
    grid->applyLayoutDesc(layout);
}

// Returns 0 when there is no session store. CardQAfterInsert uses it as the last resort for the
// workshop, so a new order may start with 0 there.
int poSessionFirm()
{
    return shell::StoreVars ? shell::StoreVars->cdClientSelf() : 0;
}

} // namespace

// The link from a document to its window: the factory knows type 170 by TIndividNar, and this
// gives the card for it. TBrigNar does the same for type 171.
std::unique_ptr<views::TViewForm> TIndividNar::FormClass()
{
    return std::make_unique<TIndividNarForm>();
}

std::unique_ptr<views::TViewForm> TBrigNar::FormClass()
{
    return std::make_unique<TBrigNarForm>();
}

// --- both cards ----------------------------------------------------------------------

TPieceOrderForm::TPieceOrderForm(bool brigade, QWidget *parent)
    : TPayCardForm(parent)
    , m_brigade(brigade)
{
    resize(1000, 640);
    CardQ->setSQL(brigade ? kPoBrigSelect : kPoIndividSelect);
    // The scripts are handed over as lists of lines, hence the split. kPoIndividModify becomes
    // three entries: the procedure call, the ^ separator and the update. The brigade's update has
    // no line break and stays one entry.
    CardUpd->setModifySQL((brigade ? kPoBrigModify : kPoIndividModify).split(QLatin1Char('\n')));
    CardUpd->setInsertSQL((brigade ? kPoBrigInsert : kPoIndividInsert).split(QLatin1Char('\n')));
    CardUpd->setDeleteSQL((brigade ? kPoBrigDelete : kPoIndividDelete).split(QLatin1Char('\n')));
    ListQ->setSQL(kPoLineSelect);
    ListQ->Ordering().Add(QStringLiteral("cdNarList"));
    ListUpd->setInsertSQL({kPoLineInsert});
    ListUpd->setModifySQL({kPoLineModify});
    ListUpd->setDeleteSQL({kPoLineDelete});
    // Set here and cleared in the destructor, since the lambda holds this form.
    ListQ->AfterInsert = [this](data::DataSet &) { listAfterInsert(); };

    m_central = new QWidget(this);
    auto *layout = new QVBoxLayout(m_central);
    layout->setContentsMargins(4, 4, 4, 4);
    m_header = new QWidget(m_central);
    auto *grid = new QGridLayout(m_header);
    grid->setContentsMargins(0, 0, 0, 0);
    // Rows 0, 1 and 3 of the header grid are filled here. Row 2 is left free for the derived
    // cards: employee and appointment on one, distribution system on the other. Columns from 3 on
    // in row 3 are free as well.
    layout->addWidget(m_header);

    FirmC = detail::newContext(this, "FirmC", {});
    cdClientSelfKivDBRE = detail::dbRefEdit(m_header, CardDS, "cdClientSelfKivDBRE", QStringLiteral("Подразделение"),
                                            "FirmRef", "CDCLIENTSELF", "CLIENTSELF", FirmC);
    grid->addWidget(cdClientSelfKivDBRE, 0, 0, 1, 6);
    DocNumE = detail::dbEdit(m_header, CardDS, "DocNumE", "DOCNUMBER", false);
    DocDateE = detail::dbEdit(m_header, CardDS, "DocDateE", "DOCDATE", false);
    PackE = detail::dbEdit(m_header, CardDS, "PackE", "PACK", false);
    detail::addLabelled(grid, QStringLiteral("Номер наряда:"), DocNumE, 1, 0);
    detail::addLabelled(grid, QStringLiteral("Дата:"), DocDateE, 1, 2);
    detail::addLabelled(grid, QStringLiteral("Пачка:"), PackE, 1, 4);
    SummaDocumE = detail::dbEdit(m_header, CardDS, "SummaDocumE", "SUMMADOCUM", true);
    auto *total = new QLabel(QStringLiteral("Итоговая сумма по наряду\n(без учета премии):"), m_header);
    grid->addWidget(total, 3, 0);
    grid->addWidget(SummaDocumE, 3, 1);
    RecalcBtn =
        makeSpeedButton(m_header, QStringLiteral("RecalcBtn"),
                        QStringLiteral("Пересчитать итоговую сумму\nи сохранить данные"), QStringLiteral("Refresh"));
    grid->addWidget(RecalcBtn, 3, 2);
    // The button has no calculation of its own: it calls SaveBtnClick, so pressing it saves the
    // card.
    connect(RecalcBtn, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { SaveBtnClick(); }, this); });

    // The kinds offered depend on the header's document type, read from CardQ. The chosen kind's
    // key is copied to CDKINDOFPAY, which is the column the statements store; without that copy
    // only the displayed name would change.
    KindOfPayC = detail::newContext(this, "KindOfPayC", {{"CDSIGNDOCUM", {CardQ, "CDSIGNDOCUM"}}},
                                    {QStringLiteral("CDKINDOFPAY=cdKindOfPay")});
    // The cost accounts of the workshop in force on the order's date; the
    // chosen account's analytic goes with it.
    DebetC = detail::newContext(
        this, "DebetC",
        {{"cdClientSelf", {CardQ, "CDCLIENTSELF"}}, {"FromDate", {CardQ, "DOCDATE"}}, {"ToDate", {CardQ, "DOCDATE"}}},
        {QStringLiteral("DEBET_ANL=Analytic")});

    layout->addWidget(new QLabel(QStringLiteral("Состав наряда:"), m_central));
    DBNavigator = poNavigator(m_central, "DBNavigator", ListDS, true);
    layout->addWidget(DBNavigator);
    ListG = new controls::TKivDBGrid(m_central);
    ListG->setObjectName(QStringLiteral("ListG"));
    ListG->setQuery(ListQ);
    std::vector<controls::TKivColumnDesc> c;
    c.push_back(detail::column("CDNARLIST", "Код записи", 60));
    c.push_back(detail::column("CDDOCUM", "Код наряда", 60));
    c.push_back(detail::editColumn("OPERTARIF", "Тариф 1часа", 70));
    c.push_back(detail::editColumn("NORMTIME", "Норма времени на 1 ед.", 80));
    c.push_back(detail::editColumn("PRICE", "Расценка 1 ед.", 70));
    c.push_back(detail::editColumn("HOWMANYACCEPTED", "Кол-во годных", 70));
    c.push_back(detail::editColumn("COEFF", "Коэф-т", 50));
    c.push_back(detail::column("INT_CODEPAY", "Вид оплаты", 50));
    // Pads the code to two digits: 5 is shown as 05, 12 stays 12.
    c.back().DisplayFormat = QStringLiteral("00");
    c.push_back(detail::refColumn("KINDOFPAY", "Наименование вида оплаты", 160, "KindOfPay_CodePayRef", "INT_CODEPAY",
                                  "KindOfPayC"));
    c.push_back(detail::column("NORMHOUR", "Нормо часы", 60));
    c.push_back(detail::column("SUMMA", "Сумма", 80));
    c.push_back(detail::refColumn("DEBET", "Дебет счета затрат", 80, "blnAccRef", "DEBET", "DebetC"));
    // Lets the account be typed in the cell as well as chosen from the list. poLoadGrid restores
    // this flag after a stored layout is loaded.
    c.back().RefDirectInput = true;
    c.push_back(detail::editColumn("DEBET_ANL", "Аналитика дебета счета затрат", 100));
    c.push_back(detail::editColumn("PREMPERCENT", "% премии", 50));
    c.push_back(detail::column("SUMMAPREM", "Премия", 70));
    c.push_back(detail::column("CDKINDOFPAY", "CDKINDOFPAY", 50, false));
    ListG->SetColumns(c);
    ListG->StoreLayout();
    layout->addWidget(ListG, 1);
    setCentralWidget(m_central);
}

TPieceOrderForm::~TPieceOrderForm()
{
    // ListQ is made by the base form and is still there after this destructor's body. Its handler
    // is removed so that it cannot call into a form already partly destroyed.
    ListQ->AfterInsert = nullptr;
    cdClientSelfKivDBRE->OnChange = nullptr;
}

// Must name the key column of kPoLineSelect, which is also the column ListQBeforePost fills and
// the update and delete match on.
QString TPieceOrderForm::LineKeyField() const
{
    return QStringLiteral("CDNARLIST");
}

// The base initialisation comes first, since the format and the caption both look at CardQ as it
// leaves it. With the format, 1234.5 is shown with grouped thousands and two decimals.
void TPieceOrderForm::Init(bool SelectMode, bool &Cancel)
{
    TPayCardForm::Init(SelectMode, Cancel);
    if (data::Field *total = CardQ->FindField(QStringLiteral("SUMMADOCUM")))
        total->setDisplayFormat(QStringLiteral("#,##0.00"));
    UpdateCaption();
}

// Takes the type from the header row when there is one, else from the document, else 0. The type's
// name is appended to the card's own; with type 0 or no name found the title is the card's own
// name alone. It runs again after an insert, because the new row has just received its type.
void TPieceOrderForm::UpdateCaption()
{
    const int type = CardQ->Active() && !CardQ->IsEmpty() ? poF(CardQ, "CDSIGNDOCUM").AsInteger()
                                                          : (Document() ? Document()->DocType() : 0);
    QString name;
    if (type != 0)
        views::GetDocTypeName(type, name);
    const QString own = m_brigade ? QStringLiteral("Бригадный наряд") : QStringLiteral("Индивидуальный наряд");
    setWindowTitle(name.isEmpty() ? own : own + QStringLiteral(" - ") + name);
}

// Fills a new header. The document's own type wins; if it is 0 or there is no document, the
// brigade card takes 171 and the individual one 170. Date and workshop come from the journal the
// document was opened from, otherwise the date comes from the session and the workshop from
// poSessionFirm.
void TPieceOrderForm::CardQAfterInsert()
{
    views::TDocument *doc = Document();
    const int type = doc && doc->DocType() != 0 ? doc->DocType() : (m_brigade ? 171 : 170);
    poF(CardQ, "CDSIGNDOCUM").setAsInteger(type);
    double date = 0;
    int firm = 0;
    if (auto *journal = doc ? dynamic_cast<views::TDocumentList *>(doc->OwnerList()) : nullptr) {
        date = journal->StopDate();
        firm = journal->cdClientSelf();
    } else if (shell::StoreVars) {
        // The session keeps its stop date as text, such as 31.01.2024. Text that does not parse in
        // this form gives today's date.
        const QDate stop = QDate::fromString(shell::StoreVars->StopDate().trimmed(), QStringLiteral("dd.MM.yyyy"));
        date = rtl::toDate(stop.isValid() ? stop : QDate::currentDate());
    }
    // Also covers a journal that is not limited to one workshop and returns 0.
    if (firm == 0)
        firm = poSessionFirm();
    // Drops the time of day, which is the fraction of the value: 45000.75 becomes 45000. The
    // look-ups compare appointments and accounts with this date.
    poF(CardQ, "DOCDATE").setAsDateTime(std::floor(date));
    poF(CardQ, "CDCLIENTSELF").setAsInteger(firm);
    // The name comes from a join, so a row not yet read from the database has none. It is looked
    // up here to show the workshop at once.
    poF(CardQ, "CLIENTSELF").setAsString(detail::refText(QStringLiteral("FirmRef"), firm));
    poF(CardQ, "CDCLIENT").setAsInteger(0);
    poF(CardQ, "CUSTOM_PERCENT").setAsFloat(0);
    poF(CardQ, "SUMMADOCUM").setAsFloat(0);
    poF(CardQ, "CDTHINGGROUP").setAsInteger(0);
    UpdateCaption();
}

// Last step before an operation row is posted: ties it to its order, replaces nulls with 0 and
// gives it a key. Add a new numeric column of NarList to this list too, or it may be stored as
// null.
void TPieceOrderForm::ListQBeforePost()
{
    poF(ListQ, "CDDOCUM").setAsInteger(DocumentKey());
    poZero(ListQ, {"OPERTARIF", "NORMTIME", "PRICE", "HOWMANYACCEPTED", "COEFF", "CDKINDOFPAY", "NORMHOUR", "SUMMA",
                   "PREMPERCENT", "SUMMAPREM"});
    // Only a row without a usable key draws a new one: null, 0 and negative values count as none.
    // An edited row keeps its positive key, which the update needs to find it.
    if (data::Field &key = poF(ListQ, "CDNARLIST"); key.IsNull() || key.AsInteger() <= 0)
        key.setAsInteger(shell::NextKey(QStringLiteral("NarList")));
}

// Gives a new operation its starting coefficient, premium percent and pay code. The values already
// in the row go to NewPieceOperation together with the header's premium percent and a flag that is
// true for the individual card; what it returns is written back.
void TPieceOrderForm::listAfterInsert()
{
    PieceOperationStart start;
    start.coeff = poF(ListQ, "COEFF").AsFloat();
    start.premPercent = poF(ListQ, "PREMPERCENT").AsFloat();
    start.codePay = poF(ListQ, "INT_CODEPAY").AsInteger();
    const PieceOperationStart next = NewPieceOperation(start, poF(CardQ, "CUSTOM_PERCENT").AsFloat(), !m_brigade);
    // COEFF and PREMPERCENT have change handlers from installRules. Without the flag these
    // assignments would set off the recalculation on a row only half filled. The scope guard
    // lowers the flag on every way out, an exception from the query included.
    m_applying = true;
    const auto done = qScopeGuard([this] { m_applying = false; });
    poF(ListQ, "COEFF").setAsFloat(next.coeff);
    poF(ListQ, "PREMPERCENT").setAsFloat(next.premPercent);
    // The look-up is needed only when the code changed; otherwise the row already holds the kind
    // that goes with it.
    if (next.codePay != start.codePay) {
        poF(ListQ, "INT_CODEPAY").setAsInteger(next.codePay);
        // The kind of the code among the piece-work kinds the type allows.
        data::Query q(*ListQ->connection());
        // Several kinds may share one code. Kind 981 is never taken, those with cdPayCalcMethod 18
        // go first, and the smallest key decides among equals: of keys 40 (method 3), 55 and 60
        // (both method 18), 55 is chosen.
        q.setSQL(QStringLiteral("select first 1 K.cdKindOfPay, K.Name from KindOfPayRef K "
                                "where K.Int_CodePay = :CODE and K.cdKindOfPay <> 981 order by "
                                "case when K.cdPayCalcMethod = 18 then 0 else 1 end, K.cdKindOfPay"));
        q.ParamByName(QStringLiteral("CODE")).setAsInteger(next.codePay);
        q.Open();
        // If no kind has the code, key and name stay as they were, and a key still null becomes 0
        // in ListQBeforePost.
        if (!q.IsEmpty()) {
            poF(ListQ, "CDKINDOFPAY").setAsInteger(q.Fields(0)->AsInteger());
            poF(ListQ, "KINDOFPAY").setAsString(q.Fields(1)->AsString());
        }
    }
}

// Recalculates the operation row after an edit in one column. The whole row is copied to a
// PieceOperation, ApplyPieceRule works out the consequences for the column named by field, and the
// differences go back to the row.
void TPieceOrderForm::fieldChanged(PieceField field)
{
    // Opening the data and the rules' own assignments recompute nothing.
    if (m_applying || !ListQ->isEditing())
        return;
    PieceOperation op;
    op.operTarif = poF(ListQ, "OPERTARIF").AsFloat();
    op.normTime = poF(ListQ, "NORMTIME").AsFloat();
    op.price = poF(ListQ, "PRICE").AsFloat();
    op.howManyAccepted = poF(ListQ, "HOWMANYACCEPTED").AsFloat();
    op.coeff = poF(ListQ, "COEFF").AsFloat();
    op.normHour = poF(ListQ, "NORMHOUR").AsFloat();
    op.summa = poF(ListQ, "SUMMA").AsFloat();
    op.premPercent = poF(ListQ, "PREMPERCENT").AsFloat();
    op.summaPrem = poF(ListQ, "SUMMAPREM").AsFloat();
    const PieceOperation after = ApplyPieceRule(op, field);
    // PRICE, COEFF and SUMMA are both results and triggers. Writing them would call this method
    // again for each one, and one rule's result would be recalculated by another; the flag makes
    // those nested calls return at once.
    m_applying = true;
    const auto done = qScopeGuard([this] { m_applying = false; });
    // The columns a rule may write, each with its member of PieceOperation. Rate, time norm,
    // accepted quantity and premium percent are missing because they are input only. A rule that
    // starts to change another member needs a line here, or its result is lost.
    const std::pair<const char *, double PieceOperation::*> results[] = {{"PRICE", &PieceOperation::price},
                                                                         {"COEFF", &PieceOperation::coeff},
                                                                         {"NORMHOUR", &PieceOperation::normHour},
                                                                         {"SUMMA", &PieceOperation::summa},
                                                                         {"SUMMAPREM", &PieceOperation::summaPrem}};
    // Only changed values are assigned. If the rule moves summa from 100 to 120 and nothing else,
    // SUMMA alone is set.
    for (const auto &[name, member] : results)
        if (after.*member != op.*member)
            poF(ListQ, name).setAsFloat(after.*member);
}

// Puts a change handler on each input column of kPoRuleFields. NORMHOUR and SUMMAPREM get none,
// being results only.
void TPieceOrderForm::installRules()
{
    for (const auto &[rule, name] : kPoRuleFields) {
        // A plain copy for the lambda: before C++20 a structured binding cannot be captured.
        const PieceField f = rule;
        if (data::Field *field = ListQ->FindField(QLatin1String(name)))
            field->setOnChange([this, f](data::Field &) { fieldChanged(f); });
    }
}

// Runs at each opening, so the handlers sit on the fields of the current data set and the lock
// follows the rows just read.
void TPieceOrderForm::ListQAfterOpen()
{
    installRules();
    followFirmLock();
}

// The workshop may be changed only while the order has no operations, because the cost accounts
// offered for them depend on it. With ListQ closed nothing is known about the rows, and the
// control keeps its state.
void TPieceOrderForm::followFirmLock()
{
    if (ListQ->Active())
        cdClientSelfKivDBRE->SetEnabled(ListQ->IsEmpty());
}

// Called on data changes, so the workshop is locked as soon as the first operation appears and
// released when the last one is gone.
void TPieceOrderForm::DSDataChange()
{
    TPayCardForm::DSDataChange();
    followFirmLock();
}

// --- the individual order --------------------------------------------------------------

TIndividNarForm::TIndividNarForm(QWidget *parent)
    : TPieceOrderForm(false, parent)
{
    setObjectName(QStringLiteral("IndividNarForm"));
    setWindowTitle(QStringLiteral("Индивидуальный наряд"));
    // The cast holds because the base constructor gives the header a QGridLayout; the two must
    // change together.
    auto *grid = static_cast<QGridLayout *>(header()->layout());
    // Offers the employees of the order's workshop. A choice fills both the stored key CDCLIENT
    // and the displayed TABNOM, and the change of CDCLIENT in turn clears the appointment.
    EmployeeC = detail::newContext(this, "EmployeeC", {{"CDCLIENTSELF", {CardQ, "CDCLIENTSELF"}}},
                                   {QStringLiteral("CDCLIENT=cdClient"), QStringLiteral("TABNOM=TabNom")});
    EmployeeE = detail::dbRefEdit(header(), CardDS, "EmployeeE", QStringLiteral("Сотрудник"), "StaffEmployeeRef_TabNom",
                                  "TABNOM", "CLIENT", EmployeeC);
    grid->addWidget(EmployeeE, 2, 0, 1, 3);
    // Appointments of the chosen employee in the order's workshop. Both ends of the period are the
    // order's date, so the look-up asks about that single day.
    IspC = detail::newContext(this, "IspC",
                              {{"CDCLIENTSELF", {CardQ, "CDCLIENTSELF"}},
                               {"CDEMPLOYEE", {CardQ, "CDCLIENT"}},
                               {"FROMDATE", {CardQ, "DOCDATE"}},
                               {"TODATE", {CardQ, "DOCDATE"}}});
    IspE = detail::dbRefEdit(header(), CardDS, "IspE", QStringLiteral("Должность"), "StaffEmplListRef",
                             "CDEMPLOYEEMOVE", "STAFFPOST", IspC);
    grid->addWidget(IspE, 2, 3, 1, 3);
    PercentE = detail::dbEdit(header(), CardDS, "PercentE", "CUSTOM_PERCENT", false);
    detail::addLabelled(grid, QStringLiteral("% премии:"), PercentE, 3, 3);
    EmployeeE->OnChange = [this](controls::TKivCustomRefEdit &) { ui::guarded([this] { employeeChanged(); }, this); };
}

TIndividNarForm::~TIndividNarForm()
{
    EmployeeE->OnChange = nullptr;
    // The handler put on the field in CardQAfterOpen holds this form, so it has to go before the
    // form does. On a closed query the field is not looked for.
    if (data::Field *f = CardQ->Active() ? CardQ->FindField(QStringLiteral("CDCLIENT")) : nullptr)
        f->setOnChange(nullptr);
}

// Choosing an employee refreshes the state of the card through DSDataChange; the appointment
// itself is cleared by the field handler, not here.
void TIndividNarForm::employeeChanged()
{
    DSDataChange();
}

void TIndividNarForm::CardQAfterOpen()
{
    // Another employee's appointment is not this one's.
    if (data::Field *f = CardQ->FindField(QStringLiteral("CDCLIENT")))
        f->setOnChange([this](data::Field &) {
            // Outside editing the field changes because a record is being read, and clearing would
            // then wipe the stored appointment from view.
            if (!CardQ->isEditing())
                return;
            // Key and name are cleared together. With the name left, the card would show one
            // employee's post while 0 is stored.
            poF(CardQ, "CDEMPLOYEEMOVE").setAsInteger(0);
            poF(CardQ, "STAFFPOST").setAsString(QString());
        });
}

// The appointment is emptied before the shared defaults. Those set CDCLIENT to 0, which may call
// the field handler; it writes the same empty values, so the result does not depend on it.
void TIndividNarForm::CardQAfterInsert()
{
    poF(CardQ, "CDEMPLOYEEMOVE").setAsInteger(0);
    poF(CardQ, "STAFFPOST").setAsString(QString());
    TPieceOrderForm::CardQAfterInsert();
}

void TIndividNarForm::LoadSettings(const controls::XmlNode &Node)
{
    TPieceOrderForm::LoadSettings(Node);
    poLoadGrid(Node, ListG, ListQ, QStringLiteral("ListG"));
}

// The node is emptied first, before the base form and the grid write to it. Clearing later would
// drop what they had just stored, and not clearing would leave the children of an earlier save.
void TIndividNarForm::SaveSettings(controls::XmlNode &Node)
{
    Node.clearChildren();
    TPieceOrderForm::SaveSettings(Node);
    controls::SaveGridLayoutNode(Node, ListG->layoutDesc(), ListQ, QStringLiteral("ListG"));
}

// --- the brigade order -----------------------------------------------------------------

TBrigNarForm::TBrigNarForm(QWidget *parent)
    : TPieceOrderForm(true, parent)
{
    setObjectName(QStringLiteral("BrigNarForm"));
    setWindowTitle(QStringLiteral("Бригадный наряд"));
    auto *grid = static_cast<QGridLayout *>(header()->layout());
    SysCalcC = detail::newContext(this, "SysCalcC", {});
    cdSysCalcKivDBRE =
        detail::dbRefEdit(header(), CardDS, "cdSysCalcKivDBRE", QStringLiteral("Система распределения заработка"),
                          "SysCalc_BrigNarRef", "CDCALC", "SYSCALC", SysCalcC);
    grid->addWidget(cdSysCalcKivDBRE, 2, 0, 1, 6);

    BrigListQ = detail::newQuery(this, "BrigListQ");
    BrigListQ->setCachedUpdates(true);
    BrigListQ->setSQL(kPoMemberSelect);
    BrigListQ->Ordering().Add(QStringLiteral("cdBrigList"));
    BrigListQ->setKeyField(QStringLiteral("CDBRIGLIST"));
    // A deleted member goes at once; a posted one through ApplyWithHeader,
    // which writes a header not stored yet in the same transaction.
    BrigListQ->setObOptions(static_cast<int>(controls::TKivQueryOption::kqApplyAfterDelete)
                            | static_cast<int>(controls::TKivQueryOption::kqReopenAfterApply));
    BrigListUpd = new shell::TScriptUpdateSQL(this);
    BrigListUpd->setDataSet(BrigListQ);
    BrigListUpd->setInsertSQL({kPoMemberInsert});
    BrigListUpd->setModifySQL({kPoMemberModify});
    BrigListUpd->setDeleteSQL({kPoMemberDelete});
    BrigListDS = new data::DataSource(BrigListQ, this);
    BrigListDS->setObjectName(QStringLiteral("BrigListDS"));
    DataSets() << BrigListQ;
    BrigListQ->BeforePost = [this](data::DataSet &) { brigListBeforePost(); };
    // Members are written as soon as they are posted, not when the card is saved. BeforePost has
    // by then given the order and the member their keys.
    BrigListQ->AfterPost = [this](data::DataSet &) { ApplyWithHeader(BrigListQ); };
    BrigListQ->AfterOpen = [this](data::DataSet &) { followFirmLock(); };
    // Shared by both signals, since a move to another state and a change in the rows can each
    // alter what the card allows. Errors are caught by ui::guarded and do not escape into the
    // signal's sender.
    const auto changed = [this] { ui::guarded([this] { DSDataChange(); }, this); };
    connect(BrigListDS, &data::DataSource::stateChanged, this, changed);
    connect(BrigListDS, &data::DataSource::dataSetChanged, this, changed);

    // As with the header, the cast relies on the layout made in the base constructor. The
    // brigade's widgets are appended below the operations.
    auto *layout = static_cast<QVBoxLayout *>(central()->layout());
    layout->addWidget(new QLabel(QStringLiteral("Состав бригады:"), central()));
    BrigListDBN = poNavigator(central(), "BrigListDBN", BrigListDS, false);
    layout->addWidget(BrigListDBN);
    // Choosing an employee by number fills CDCLIENT and TABNOM of the member row. CDCLIENT is the
    // part that is stored.
    MemberC = detail::newContext(this, "MemberC", {{"CDCLIENTSELF", {CardQ, "CDCLIENTSELF"}}},
                                 {QStringLiteral("CDCLIENT=cdClient"), QStringLiteral("TABNOM=TabNom")});
    BrigListGrid = new controls::TKivDBGrid(central());
    BrigListGrid->setObjectName(QStringLiteral("BrigListGrid"));
    BrigListGrid->setQuery(BrigListQ);
    std::vector<controls::TKivColumnDesc> c;
    c.push_back(detail::refColumn("TABNOM", "Таб.№", 60, "StaffEmployeeRef_TabNom", "TABNOM", "MemberC"));
    c.back().RefDirectInput = true;
    c.push_back(detail::refColumn("CLIENT", "ФИО", 200, "StaffEmployeeRef_TabNom", "TABNOM", "MemberC"));
    c.back().ReadOnly = true;
    c.push_back(detail::editColumn("SIGNBRIGADIR", "Бригадир", 60));
    c.back().Kind = controls::ColumnKind::Boolean;
    c.push_back(detail::editColumn("HOURS", "Часы", 60));
    c.push_back(detail::editColumn("KTU", "КТУ", 60));
    c.push_back(detail::editColumn("TARIF", "Ставка", 70));
    c.push_back(detail::column("NORMHOUR", "Нормо часы", 60, false));
    c.back().Printable = false;
    c.push_back(detail::column("SUMMA", "Сумма", 80, false));
    c.back().Printable = false;
    BrigListGrid->SetColumns(c);
    BrigListGrid->StoreLayout();
    layout->addWidget(BrigListGrid, 1);
}

// The source and the query can still signal after this part of the form is gone, so the
// connections and the three callbacks are cut first.
TBrigNarForm::~TBrigNarForm()
{
    disconnect(BrigListDS, nullptr, this, nullptr);
    BrigListQ->BeforePost = BrigListQ->AfterPost = BrigListQ->AfterOpen = nullptr;
}

// The header stands before the two lists, whose rows refer to it by cdDocum.
std::vector<data::DataSet *> TBrigNarForm::SavedDataSets() const
{
    return {CardQ, ListQ, BrigListQ};
}

// Adds cached member changes to the base form's answer. A member query that is not open counts as
// unchanged.
bool TBrigNarForm::IsModified()
{
    return TPieceOrderForm::IsModified() || (BrigListQ->Active() && BrigListQ->HasChanges());
}

// Loads the members of the current document. The query is closed first so that the new key takes
// effect at the next opening; a call for the same document simply rereads its rows.
void TBrigNarForm::openMembers()
{
    BrigListQ->Close();
    BrigListQ->ParamByName(QStringLiteral("cdDocum")).setAsInteger(DocumentKey());
    BrigListQ->Open();
}

// Members are opened after the base initialisation, when DocumentKey refers to the order being
// shown. The lock is then set again, as it now depends on both lists.
void TBrigNarForm::Init(bool SelectMode, bool &Cancel)
{
    TPieceOrderForm::Init(SelectMode, Cancel);
    openMembers();
    followFirmLock();
}

// Rereads the order and returns to the member that was current. Its key is taken before anything
// is closed; if that member no longer exists, Locate finds nothing. Member changes still in the
// cache are dropped by CancelUpdates.
void TBrigNarForm::RefreshData()
{
    const QVariant member =
        BrigListQ->Active() && !BrigListQ->IsEmpty() ? poF(BrigListQ, "CDBRIGLIST").Value() : QVariant();
    TPieceOrderForm::RefreshData();
    BrigListQ->CancelUpdates();
    openMembers();
    if (member.isValid())
        BrigListQ->Locate(QStringLiteral("CDBRIGLIST"), member);
    DSDataChange();
}

void TBrigNarForm::CardQAfterInsert()
{
    poF(CardQ, "CDCALC").setAsInteger(0);
    TPieceOrderForm::CardQAfterInsert();
}

// A new header may have received its key since the members were opened, so their parameter is set
// again here. Null references become 0: an order with no distribution system chosen is stored with
// cdCalc 0.
void TBrigNarForm::CardQBeforePost()
{
    BrigListQ->ParamByName(QStringLiteral("cdDocum")).setAsInteger(DocumentKey());
    poZero(CardQ, {"CDCALC", "CDCLIENT", "CDTHINGGROUP"});
}

void TBrigNarForm::brigListBeforePost()
{
    // The member names its order: a new header takes its key first.
    EnsureHeaderKey();
    // Set after EnsureHeaderKey, which may have just given the order its key. With the old value,
    // the reopen that follows the write would look for another order's members and the new row
    // would vanish from the grid.
    BrigListQ->ParamByName(QStringLiteral("cdDocum")).setAsInteger(DocumentKey());
    poF(BrigListQ, "CDDOCUM").setAsInteger(DocumentKey());
    poZero(BrigListQ, {"CDCLIENT", "HOURS", "KTU", "TARIF", "SIGNBRIGADIR", "NORMHOUR", "SUMMA", "CDEMPLOYEEMOVE"});
    if (data::Field &key = poF(BrigListQ, "CDBRIGLIST"); key.IsNull() || key.AsInteger() <= 0)
        key.setAsInteger(shell::NextKey(QStringLiteral("BrigList")));
}

// Stricter than the shared rule: both lists must be empty. No operations but one member keeps the
// workshop locked, because the employees offered are chosen by workshop. A closed member query
// counts as having no members.
void TBrigNarForm::followFirmLock()
{
    if (!BrigListQ || !ListQ->Active())
        return;
    const bool members = BrigListQ->Active() && !BrigListQ->IsEmpty();
    cdClientSelfKivDBRE->SetEnabled(ListQ->IsEmpty() && !members);
}

// Each grid is restored under its own name, the same one SaveSettings stores it by. A renamed grid
// would no longer find its saved layout.
void TBrigNarForm::LoadSettings(const controls::XmlNode &Node)
{
    TPieceOrderForm::LoadSettings(Node);
    poLoadGrid(Node, ListG, ListQ, QStringLiteral("ListG"));
    poLoadGrid(Node, BrigListGrid, BrigListQ, QStringLiteral("BrigListGrid"));
}

void TBrigNarForm::SaveSettings(controls::XmlNode &Node)
{
    Node.clearChildren();
    TPieceOrderForm::SaveSettings(Node);
    controls::SaveGridLayoutNode(Node, ListG->layoutDesc(), ListQ, QStringLiteral("ListG"));
    controls::SaveGridLayoutNode(Node, BrigListGrid->layoutDesc(), BrigListQ, QStringLiteral("BrigListGrid"));
}

// --- registration ----------------------------------------------------------------------

void RegisterPieceOrders()
{
    // The registration runs once a program, and once a test in the tests.
    if (!views::DocumentFactory().IsRegistered(170))
        views::DocumentFactory().Register(170, views::documentClass<TIndividNar>());
    if (!views::DocumentFactory().IsRegistered(171))
        views::DocumentFactory().Register(171, views::documentClass<TBrigNar>());
}

// Each type is checked first, so the call does no harm when repeated or when nothing was
// registered. A type added to RegisterPieceOrders must be added to this list too.
void UnregisterPieceOrders()
{
    for (int type : {170, 171})
        if (views::DocumentFactory().IsRegistered(type))
            views::DocumentFactory().Unregister(type);
}

} // namespace payroll
