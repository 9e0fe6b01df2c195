/*
 * Puts up the card of a needs calculation and runs the calculation itself. One query holds the
 * header, which lives in two tables, and a second holds the lines; both are opened by the same
 * document key. A new header is filled with the firm, its name and delivery times taken over from
 * an earlier calculation. Edits travel from the bound controls through the data sources, which
 * refresh the save commands, to the update scripts. Recalculating depends on order: the header is
 * saved, the stored procedure runs to its end and is committed, and then the card is read again.
 */
#include "documents/calc_need.h"

#include "controls/db_edit.h"
#include "controls/kiv_db_date_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/save_data_sets.h"
#include "documents/card_support.h"
#include "documents/grid_columns.h"
#include "platform/data/data_source.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/transaction.h"
#include "platform/data/update_sql.h"
#include "platform/rtl/date_time.h"
#include "platform/ui/guarded.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/script_update_sql.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"

#include <QDate>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace documents {

namespace {

// The SQL texts in DefaultDeliveryDates and in CardUpd's insert spell out the same 160, so a
// change here has to be made there too.
constexpr int kNeedsType = 160;

// The name has to be a column of the query's select list, because the result is dereferenced at
// once.
data::Field &NF(const controls::TKivQuery *q, const char *name)
{
    return *q->FieldByName(QLatin1String(name));
}

// The time of day of a date-time, in days.
double timeOfDay(double value)
{
    // 46000.75 gives 0.75, which is 18:00; a date without a time gives 0, which is midnight.
    return value - std::floor(value);
}

} // namespace

QString TCalcNeed::ViewName() const
{
    return QStringLiteral("Карточка: Расчет потребностей");
}

int TCalcNeed::HelpContext() const
{
    return 1096;
}

std::unique_ptr<views::TViewForm> TCalcNeed::FormClass()
{
    return std::make_unique<TCalcNeedF>();
}

// Both results are set before the query runs, so a firm without earlier calculations simply keeps
// midnight. Of the earlier calculation just the times of day are taken, not the distance between
// its dates. With Today 46000.4 and an earlier pair 45990.375 (09:00) and 45993.75 (18:00),
// StartUnload becomes 46000.375 and StopUnload 46001.75.
void DefaultDeliveryDates(int cdDocum, int cdClientSelf, double Today, double &StartUnload, double &StopUnload)
{
    // Today may carry a time; without cutting it off, the old time of day would be added on top of
    // it.
    const double day = std::floor(Today);
    StartUnload = day;
    StopUnload = day + 1;
    // The join with MoveOrderRef is an inner one, so a calculation without a delivery row is
    // passed over in favour of an older one that has it. Among equal DocDate values the highest
    // cdDocum wins.
    data::Query q(shell::DrugDataModule->MainBase());
    // Dates compare as timestamps: an earlier calculation of today, at any
    // hour, counts as the same day's.
    q.setSQL(QStringLiteral("select first 1 M.StartUnload, M.StopUnload from DocumRef D, MoveOrderRef M\n"
                            "where D.cdDocum = M.cdDocum and D.cdSignDocum = 160 and D.cdClientSelf = :cdClientSelf\n"
                            "  and D.DocDate < :DocDateNext and D.cdDocum <> :cdDocum\n"
                            "order by D.DocDate desc, D.cdDocum desc"));
    q.ParamByName(QStringLiteral("cdClientSelf")).setAsInteger(cdClientSelf);
    q.ParamByName(QStringLiteral("DocDateNext")).setAsDateTime(day + 1);
    // Keeps a saved document from serving as its own model; CardQAfterInsert passes 0 because the
    // new document has no key yet.
    q.ParamByName(QStringLiteral("cdDocum")).setAsInteger(cdDocum);
    q.Open();
    if (q.IsEmpty())
        return;
    // The two dates are tested apart: if just one of them is null, that one stays at midnight and
    // the other still takes its time.
    if (!q.Fields(0)->IsNull())
        StartUnload = day + timeOfDay(q.Fields(0)->AsDateTime());
    if (!q.Fields(1)->IsNull())
        StopUnload = day + 1 + timeOfDay(q.Fields(1)->AsDateTime());
}

// The queries, update objects and data sources have to exist before BuildControls, which binds the
// edits to CardDS and the grid to ListQ.
TCalcNeedF::TCalcNeedF(QWidget *parent)
    : TViewCardForm(parent)
{
    setObjectName(QStringLiteral("CalcNeedF"));
    setWindowTitle(QStringLiteral("Расчет потребностей"));
    resize(820, 560);
    CardQ = MakeQuery("CardQ", true);
    ListQ = MakeQuery("ListQ", true);
    // The left joins let the header open even when a store, the employee or the delivery row is
    // absent; an inner join would make the whole document vanish.
    CardQ->setSQL(QStringLiteral(
        "select DR.cdDocum, DR.DocDate, DR.DocNumber, DR.cdClientSelf, DR.cdGoodsOut, DR.cdSignDocum, DR.cdGoodsIn,\n"
        "  CRSelf.Client ClientSelf, CRGoodsOut.Client GoodsOut, CRGoodsIn.Client GoodsIn, DR.Comment,\n"
        "  MOR.StartUnload, MOR.StopUnload, DR.Custom_Percent, DR.cdClientEmployee, CEmpl.Client ClientEmployee\n"
        "from DocumRef DR\n"
        "left join ClientRef CRSelf on CRSelf.cdClient = DR.cdClientSelf\n"
        "left join ClientRef CRGoodsOut on CRGoodsOut.cdClient = DR.cdGoodsOut\n"
        "left join ClientRef CRGoodsIn on CRGoodsIn.cdClient = DR.cdGoodsIn\n"
        "left join MoveOrderRef MOR on MOR.cdDocum = DR.cdDocum\n"
        "left join ClientRef CEmpl on CEmpl.cdClient = DR.cdClientEmployee\n"
        "where DR.cdDocum = :cdDocum"));
    CardUpd = new shell::TScriptUpdateSQL(this);
    CardUpd->setObjectName(QStringLiteral("CardUpd"));
    CardUpd->setDataSet(CardQ);
    // The header spans two tables, so one post runs two statements, with the "^" line between
    // them. cdClientEmployee is left out: the employee entered on insert stays with the document
    // whoever edits it later.
    CardUpd->setModifySQL(
        {QStringLiteral(
             "update DocumRef set DocDate = :DocDate, DocNumber = :DocNumber, cdClientSelf = :cdClientSelf,"),
         QStringLiteral("  cdGoodsOut = :cdGoodsOut, cdGoodsIn = :cdGoodsIn, Comment = :Comment,"),
         QStringLiteral("  Custom_Percent = :Custom_Percent where cdDocum = :old_cdDocum"), QStringLiteral("^"),
         // A calculation made elsewhere may lack its delivery row.
         QStringLiteral("update or insert into MoveOrderRef (cdDocum, StartUnLoad, StopUnLoad)"),
         QStringLiteral("values (:old_cdDocum, :StartUnLoad, :StopUnLoad) matching (cdDocum)")});
    // The type is a literal here, not the CDSIGNDOCUM field, so whatever the record holds, the row
    // is stored as type 160.
    CardUpd->setInsertSQL(
        {QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, DocDate, DocNumber, cdClientSelf, cdGoodsOut,"),
         QStringLiteral("  cdGoodsIn, Comment, Custom_Percent, cdClientEmployee)"),
         QStringLiteral(
             "values (:cdDocum, 160, :DocDate, :DocNumber, :cdClientSelf, :cdGoodsOut, :cdGoodsIn, :Comment,"),
         QStringLiteral("  :Custom_Percent, :cdClientEmployee)"), QStringLiteral("^"),
         QStringLiteral("insert into MoveOrderRef (cdDocum, StartUnLoad, StopUnLoad)"),
         QStringLiteral("values (:cdDocum, :StartUnload, :StopUnload)")});
    // LinePos orders the lines, and cdMove settles equal positions so that the order stays the
    // same from one opening to the next.
    ListQ->setSQL(QStringLiteral("select ML.cdMove, ML.cdMain, ML.cdDocum, ML.Howmany, M.Obozn, ML.DocHowmany,\n"
                                 "  ML.Howmany_Want\n"
                                 "from MoveList ML, MainRef M\n"
                                 "where ML.cdDocum = :cdDocum and ML.cdMain = M.cdMain\n"
                                 "order by ML.LinePos, ML.cdMove"));
    ListUpd = new data::UpdateSql(this);
    ListUpd->setObjectName(QStringLiteral("ListUpd"));
    ListUpd->setDataSet(ListQ);
    // The wanted quantity is the one value written back; the other columns belong to the
    // calculation or to MainRef, and a change to them in the data set would not reach the
    // database.
    ListUpd->setModifySQL(
        QStringLiteral("update MoveList set Howmany_Want = :Howmany_Want where cdMove = :old_cdMove"));
    CardDS = new data::DataSource(CardQ, this);
    ListDS = new data::DataSource(ListQ, this);
    DataSets() << CardQ << ListQ;

    CardQ->AfterInsert = [this](data::DataSet &) { CardQAfterInsert(); };
    // Both inserts of CardUpd bind :cdDocum, so the key has to be in the record before the post
    // goes on.
    CardQ->BeforePost = [this](data::DataSet &) { TakeNewKey(*CardQ, {ListQ}); };
    // Lines come only from the calculation.
    ListQ->BeforeInsert = [](data::DataSet &) { data::abortSilently(); };
    ListQ->BeforeDelete = [](data::DataSet &) { data::abortSilently(); };
    OnDataChange(*this, CardDS, [this] { UpdateSaveCommands(); });
    OnDataChange(*this, ListDS, [this] { UpdateSaveCommands(); });
    BuildControls();
}

// The handlers and connections call into this object, while the data sources, as its children, are
// destroyed later by the QObject base. Cutting them here keeps a late signal or data set event
// from reaching a half-destroyed card. The disconnect works because OnDataChange makes the form
// the receiver.
TCalcNeedF::~TCalcNeedF()
{
    for (data::DataSource *source : {CardDS, ListDS})
        disconnect(source, nullptr, this, nullptr);
    CardQ->AfterInsert = CardQ->BeforePost = nullptr;
    ListQ->BeforeInsert = ListQ->BeforeDelete = nullptr;
}

void TCalcNeedF::BuildControls()
{
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    MainP = new QWidget(central);
    MainP->setObjectName(QStringLiteral("MainP"));
    auto *grid = new QGridLayout(MainP);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->addWidget(new QLabel(QStringLiteral("Дата"), MainP), 0, 0);
    grid->addWidget(MakeDateEdit(MainP, CardDS, "DocDateE", "DOCDATE"), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Докум. №"), MainP), 0, 2);
    grid->addWidget(MakeEdit(MainP, CardDS, "DocNumberE", "DOCNUMBER", false), 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Код док"), MainP), 0, 4);
    grid->addWidget(MakeEdit(MainP, CardDS, "CodeE", "CDDOCUM", true), 0, 5);
    grid->addWidget(MakeEdit(MainP, CardDS, "ClientEmployeeE", "CLIENTEMPLOYEE", true), 0, 6);
    grid->addWidget(
        MakeFirmEdit(MainP, CardDS, "ClientSelfRE", QStringLiteral("Пранел "), "CDCLIENTSELF", "CLIENTSELF"), 1, 0, 1,
        7);
    // The delivery dates carry their time: the row gives them room for both
    // rather than cutting the date's first figure off.
    const auto wholeDate = [](controls::TKivDBDateEdit *e) {
        e->setMinimumWidth(e->sizeHint().width());
        return e;
    };
    grid->addWidget(new QLabel(QStringLiteral("Дата довоза"), MainP), 2, 0);
    grid->addWidget(wholeDate(MakeDateEdit(MainP, CardDS, "T2BDE", "STARTUNLOAD", true)), 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Дата довоза сл."), MainP), 2, 2);
    grid->addWidget(wholeDate(MakeDateEdit(MainP, CardDS, "T2NextBDE", "STOPUNLOAD", true)), 2, 3);
    grid->addWidget(new QLabel(QStringLiteral("Корр. коэфф."), MainP), 2, 4);
    grid->addWidget(MakeEdit(MainP, CardDS, "KKorDE", "CUSTOM_PERCENT", false), 2, 5);
    grid->addWidget(
        MakeFirmEdit(MainP, CardDS, "GoodsOutRE", QStringLiteral("Основной склад "), "CDGOODSOUT", "GOODSOUT"), 3, 0, 1,
        7);
    grid->addWidget(MakeFirmEdit(MainP, CardDS, "GoodsInRE", QStringLiteral("Склад ГП "), "CDGOODSIN", "GOODSIN"), 4, 0,
                    1, 7);
    // The header keeps its height, so extra window height goes to the line grid, which is added
    // with stretch 1.
    MainP->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(MainP);

    auto *bar = new QHBoxLayout;
    RecalcBtn = new QPushButton(QStringLiteral("Пересчитать потребности"), central);
    RecalcBtn->setObjectName(QStringLiteral("RecalcBtn"));
    // A click leaves the focus in the edit or grid where the user was working.
    RecalcBtn->setFocusPolicy(Qt::NoFocus);
    // The calculation can throw data errors, and an exception must not leave a Qt slot, hence the
    // guarded call.
    connect(RecalcBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { RecalcBtnClick(); }, this); });
    bar->addWidget(RecalcBtn);
    bar->addStretch();
    layout->addLayout(bar);

    ListG = new controls::TKivDBGrid(central);
    // LoadFormAndGrids and SaveFormAndGrids pass this name to the layout store, so renaming the
    // grid would part it from layouts saved earlier.
    ListG->setObjectName(QStringLiteral("ListG"));
    ListG->setQuery(ListQ);
    ListG->SetOptions(ListG->Options() & ~(controls::dgEditing | controls::dgConfirmDelete));
    // The fourth value is false just for HOWMANY_WANT, in step with ListUpd, which writes that
    // column alone.
    std::vector<controls::TKivColumnDesc> columns = gridColumns({
        {"OBOZN", "Изделие/Товар", "", true, true},
        {"DOCHOWMANY", "Рассчитано", "#0.####", true, true},
        {"HOWMANY_WANT", "Требуется", "#0.####", false, true},
        {"HOWMANY", "Имеется", "#0.####", true, true},
        {"CDMAIN", "Код", "", true, false},
        {"CDMOVE", "Код строки", "", true, false},
    });
    // Index 0 is OBOZN; the width follows the position, so mind it when reordering the list.
    columns[0].Width = 320;
    ListG->SetColumns(columns);
    layout->addWidget(ListG, 1);
    setCentralWidget(central);
}

// Reads the query's parameter, not the field, so it also answers while the header is closed.
// RecalcBtnClick takes 0 or less as a document not saved yet.
int TCalcNeedF::DocumentKey() const
{
    return CardQ->ParamByName(QStringLiteral("cdDocum")).AsInteger();
}

// The header is opened first and the lines then follow the document's ID, so both queries show the
// same document. The caption and the save commands come last, when the data they depend on is
// there.
void TCalcNeedF::Init(bool SelectMode, bool &Cancel)
{
    OpenHeader(*CardQ);
    ListQ->Close();
    ListQ->ParamByName(QStringLiteral("cdDocum")).setAsInteger(Document()->ID());
    ListQ->Open();
    GlbRec().SetcdDocum(Document()->ID());
    TDocumentForm::Init(SelectMode, Cancel);
    UpdateCaption();
    UpdateSaveCommands();
}

// The firm comes from the document's context if there is a document, else from the stored
// settings, else it is 0.
void TCalcNeedF::CardQAfterInsert()
{
    const int firm =
        Document() ? Document()->Context().cdClientSelf() : (shell::StoreVars ? shell::StoreVars->cdClientSelf() : 0);
    QString name;
    shell::GetClientName(firm, name);
    const double today = rtl::toDate(QDate::currentDate());
    NF(CardQ, "CDSIGNDOCUM").setAsInteger(kNeedsType);
    NF(CardQ, "CDCLIENTSELF").setAsInteger(firm);
    // The names come from joined tables and are not stored by CardUpd; they are set by hand so
    // that the card shows them before it is reopened.
    NF(CardQ, "CLIENTSELF").setAsString(name);
    // The firm itself is proposed as the main store, while the finished-goods store starts as 0
    // and is left to the user.
    NF(CardQ, "CDGOODSOUT").setAsInteger(firm);
    NF(CardQ, "GOODSOUT").setAsString(name);
    NF(CardQ, "CDGOODSIN").setAsInteger(0);
    NF(CardQ, "DOCDATE").setAsDateTime(today);
    double start = today;
    double stop = today + 1;
    DefaultDeliveryDates(0, firm, today, start, stop);
    NF(CardQ, "STARTUNLOAD").setAsDateTime(start);
    NF(CardQ, "STOPUNLOAD").setAsDateTime(stop);
    NF(CardQ, "CUSTOM_PERCENT").setAsFloat(1);
    NF(CardQ, "CDCLIENTEMPLOYEE").setAsInteger(shell::cdClientUserGlb);
}

// Closing and opening reads both queries anew with the parameters they already have. The current
// line is remembered by its cdMove, since closing loses the position.
void TCalcNeedF::RefreshData()
{
    // With no current line the value stays invalid, and the Locate below is skipped.
    const QVariant line =
        ListQ->Active() && !ListQ->IsEmpty() ? ListQ->FieldByName(QStringLiteral("cdMove"))->Value() : QVariant();
    CardQ->Close();
    CardQ->Open();
    ListQ->Close();
    ListQ->Open();
    if (line.isValid())
        ListQ->Locate(QStringLiteral("cdMove"), line);
    UpdateCaption();
    UpdateSaveCommands();
}

std::vector<data::DataSet *> TCalcNeedF::SavedDataSets()
{
    // The header goes first because its post is what gives a new document its key.
    return {CardQ, ListQ};
}

void TCalcNeedF::UpdateCaption()
{
    setWindowTitle(QStringLiteral("Расчет потребностей"));
}

void TCalcNeedF::RecalcBtnClick()
{
    // The calculation reads the saved header: what is shown is saved first,
    // and a new document gets its key.
    if ((IsModified() || DocumentKey() <= 0) && !Save())
        return;
    // Declared after the save check, so a refused save returns without reopening the card and the
    // user's edits stay. Declared before the transaction, so it is destroyed after it: the refresh
    // runs when the transaction has already ended, on success and on an exception alike.
    struct Reopen
    {
        TCalcNeedF *form;
        ~Reopen()
        {
            // An exception leaving a destructor would end the program, so errors of the refresh
            // are caught here.
            ui::guarded([this] { form->Refresh(true); }, form);
        }
    } reopen{this};
    data::Connection &db = shell::DrugDataModule->MainBase();
    data::Transaction tr(db);
    data::Query calc(db);
    calc.setSQL(QStringLiteral("select * from Calc_To_Create_All (:cdClientPranel, :cdClientStoreMain, :cdClientStore,"
                               " :T1, :T2, :T2Next, :KKor, :cdDocum)"));
    calc.ParamByName(QStringLiteral("cdClientPranel")).setAsInteger(NF(CardQ, "CDCLIENTSELF").AsInteger());
    calc.ParamByName(QStringLiteral("cdClientStoreMain")).setAsInteger(NF(CardQ, "CDGOODSOUT").AsInteger());
    calc.ParamByName(QStringLiteral("cdClientStore")).setAsInteger(NF(CardQ, "CDGOODSIN").AsInteger());
    // The dates map as T1 to the document date, T2 to the delivery and T2Next to the next
    // delivery. An empty date is passed as null, so that the procedure does not receive some real
    // day in its place.
    for (const auto &[param, field] :
         {std::pair{"T1", "DOCDATE"}, std::pair{"T2", "STARTUNLOAD"}, std::pair{"T2Next", "STOPUNLOAD"}}) {
        const data::Field &value = NF(CardQ, field);
        if (value.IsNull())
            calc.ParamByName(QLatin1String(param)).setValue(QVariant());
        else
            calc.ParamByName(QLatin1String(param)).setAsDateTime(value.AsDateTime());
    }
    calc.ParamByName(QStringLiteral("KKor")).setAsFloat(NF(CardQ, "CUSTOM_PERCENT").AsFloat());
    calc.ParamByName(QStringLiteral("cdDocum")).setAsInteger(DocumentKey());
    calc.Open();
    // A procedure called through select runs as its rows are fetched. The rows themselves are not
    // used, but stopping early would leave the calculation unfinished.
    calc.FetchAll();
    calc.Close();
    // An exception above skips this commit, and the card then shows what the database holds.
    tr.commit();
}

// The grids listed here and in SaveSettings have to match, or a saved layout is not read back.
void TCalcNeedF::LoadSettings(const controls::XmlNode &Node)
{
    LoadFormAndGrids(*this, Node, {ListG});
}

void TCalcNeedF::SaveSettings(controls::XmlNode &Node)
{
    SaveFormAndGrids(*this, Node, {ListG});
}

} // namespace documents
