// The lines half of the customer order card: the lines and their grid, the
// executors and the provision of the current line, the stock link and the
// list of the order's plans.
#include "documents/order_new_card_form.h"

#include "controls/db_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "platform/data/data_source.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/transaction.h"
#include "platform/data/update_sql.h"
#include "platform/rtl/variant.h"
#include "platform/ui/guarded.h"
#include "shell/containers/variant_map.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/document_openers.h"
#include "views/entry_points.h"
#include "views/kiv_sql_list.h"
#include "views/reference_collector.h"
#include "views/store_card_params.h"
#include "views/visible_calculator.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>

#include <algorithm>

namespace documents {

namespace {

// One list feeds both LineInsertSql and LineUpdateSql in BuildLines, so a column added here
// reaches the insert and the update together. The display fields OBOZN, MSH, MANUFACTURER and
// VERSIONNAME are absent, while CDMAIN, CDMSH, cdManufacturer and CDCREATEVERSION are present.
const QStringList kOrderLineColumns{"CDMOVE",
                                    "CDDOCUM",
                                    "CDMAIN",
                                    "CDMSH",
                                    "CDPROD",
                                    "DISCOUNT",
                                    "HOWMANYVISIBLE",
                                    "PRICEVISIBLE",
                                    "PRICEBASEVISIBLE",
                                    "PRICESCFVISIBLE",
                                    "NDSVISIBLE",
                                    "NDS_P",
                                    "SUMMNDSVISIBLE",
                                    "SUMMASCFVISIBLE",
                                    "PRODVISIBLE",
                                    "PROD_P",
                                    "SUMMPRODVISIBLE",
                                    "SUMMAVISIBLE",
                                    "PRICERETAILVISIBLE",
                                    "AKCVISIBLE",
                                    "SUMMAAKCVISIBLE",
                                    "CDCREATEVERSION",
                                    "LinePos",
                                    "Options",
                                    "cdManufacturer",
                                    "AddPrm",
                                    "cdMoveParentNeed"};

// A grid column as plain literals. The caption is UTF-8 because it holds Cyrillic text; field and
// format are read as Latin-1, so they must stay within that character set.
struct Column
{
    const char *field;
    const char *caption;
    const char *format;
    bool readOnly;
};

// The four read-only columns, OBOZN, MSH, DOCHOWMANYVISIBLE and HMGOT, are also missing from
// kOrderLineColumns. A column made editable here needs its value or its key in that list to be
// part of the line's SQL.
const Column kOrderColumns[] = {
    {"LINEPOS", "№ п/п", "", false},
    {"VERSIONNAME", "Версия", "", false},
    {"OBOZN", "Обозначение", "", true},
    {"MANUFACTURER", "Изготовитель", "", false},
    {"ADDPRM", "Параметр", "", false},
    {"MSH", "Ед. изм.", "", true},
    {"DOCHOWMANYVISIBLE", "По счетам", "#0.####", true},
    {"HOWMANYVISIBLE", "Количество", "#0.####", false},
    {"HMGOT", "Обеспечено", "#0.####", true},
    {"PRICESCFVISIBLE", "Цена без НДС", "#0.00", false},
    {"NDS_P", "НДС %", "", false},
    {"NDSVISIBLE", "НДС", "#0.00", false},
    {"PRICEVISIBLE", "Цена", "#0.00", false},
    {"SUMMNDSVISIBLE", "Сумма НДС", "#0.00", false},
    {"SUMMASCFVISIBLE", "Сумма без НДС", "#0.00", false},
    {"SUMMAVISIBLE", "Сумма", "#0.00", false},
};

// Everything is read-only, in step with HaveQ, which refuses inserts and edits. A row can only be
// opened as a document or deleted.
const Column kHaveColumns[] = {
    {"DOCDATE", "Дата", "dd.mm.yyyy", true},
    {"HMUSE", "Кол-во", "#0.####", true},
    {"PRICE", "Цена", "#0.00", true},
    {"CLIENT", "Клиент", "", true},
    {"CLIENTSELF", "Склад", "", true},
    {"COMMENTMOVE", "Примечание стр", "", true},
    {"COMMENTDOCUM", "Примечание док", "", true},
};

// Takes a half-open range: end points one past the last column and is not read, so std::begin and
// std::end of a table fit directly, and an empty range gives an empty vector.
std::vector<controls::TKivColumnDesc> describe(const Column *begin, const Column *end)
{
    std::vector<controls::TKivColumnDesc> out;
    for (const Column *c = begin; c != end; ++c) {
        controls::TKivColumnDesc d;
        d.FieldName = QLatin1String(c->field);
        d.TitleCaption = QString::fromUtf8(c->caption);
        d.DisplayFormat = QLatin1String(c->format);
        d.ReadOnly = c->readOnly;
        out.push_back(d);
    }
    return out;
}

// A colour as the layouts keep it: red in the low byte.
constexpr int rgb(int r, int g, int b)
{
    // The shifts bind tighter than the bitwise or. For example rgb(0x00, 0xFF, 0x40) gives 0xFF00
    // | 0x400000 = 0x40FF00. Nothing is clamped, so each part must lie in 0..255 or it spills into
    // its neighbour.
    return r | g << 8 | b << 16;
}

// A row-colouring rule; a white font is also a larger one.
controls::TKivDrawConditionDesc rowColour(const char *condition, int background, const char *comment,
                                          bool whiteFont = false)
{
    // The condition is text in the grid's own expression language, so a field name mistyped in it
    // is not caught when this code is built.
    controls::TKivDrawConditionDesc d;
    d.Condition = QString::fromUtf8(condition);
    d.BackGround = background;
    // The explicit background comes with its default flag cleared; the font below is handled the
    // same way, but only for the dark backgrounds that ask for white text.
    d.DefaultBackGround = false;
    d.Comment = QString::fromUtf8(comment);
    if (whiteFont) {
        d.DefaultFont = false;
        d.Font.color = rgb(255, 255, 255);
        d.Font.size = 10;
    }
    return d;
}

// The result is dereferenced at once, so the name must be a field the query really has. The
// reference allows both reading and setting the current record's value.
data::Field &F(const controls::TKivQuery *q, const char *name)
{
    return *q->FieldByName(QLatin1String(name));
}

} // namespace

// Sets up the inherited list query, buttons and grid for an order. It creates CalcBtn and
// CreatePlanBtn, and leaves the executors and the provision to BuildDetails.
void TOrderNewCardForm::BuildLines()
{
    // HMGOT, the quantity already provided, is HOWMANY_WANT under another name. The colour rules
    // below and HaveInsertClick compare it with HOWMANYVISIBLE, so the alias has to stay.
    ListQ->setSQL(QStringLiteral("select M.*, M.HOWMANY_WANT as HMGOT from Get_Movelist (:cdDocum, '') M"));
    ListUpd->setDeleteSQL(QStringLiteral("delete from MoveList where CDMOVE = :OLD_CDMOVE"));
    ListUpd->setModifySQL(LineUpdateSql(kOrderLineColumns));
    ListUpd->setInsertSQL(LineInsertSql(kOrderLineColumns));
    ListQ->Aggregates().Add(QStringLiteral("SUMMAVISIBLE"));
    ListQ->Aggregates().Add(QStringLiteral("HOWMANYVISIBLE"));
    NewBtn->setText(QStringLiteral("Новый <F3>"));
    NewMainBtn->setText(QStringLiteral("Новый <F4>"));
    EditBtn->setVisible(false);
    AddLineNavigator();
    RebuildLinePosBtn->setVisible(false);
    RecalcPricesBtn->setVisible(false);
    TypePriceDBList->setVisible(false);
    // The cast is unchecked: ControlsSB must already carry a box layout when this runs.
    auto *bar = static_cast<QBoxLayout *>(ControlsSB->layout());
    const auto button = [&](const char *name, const QString &caption, std::function<void()> click) {
        auto *b = new QPushButton(caption, ControlsSB);
        b->setObjectName(QLatin1String(name));
        // Without a focus policy a click leaves the keyboard focus where it was, for instance in
        // the grid the user is typing in.
        b->setFocusPolicy(Qt::NoFocus);
        // The click action is moved into the slot because the slot outlives this method, while the
        // helper lambda and its captured references do not.
        connect(b, &QPushButton::clicked, this, [this, click = std::move(click)] { ui::guarded(click, this); });
        // Inserts before the bar's last item, which stays last. With 5 items in the bar the first
        // button takes index 4; the count is then 6, so the next takes index 5, directly after it.
        bar->insertWidget(bar->count() - 1, b);
        return b;
    };
    CalcBtn = button("CalcBtn", QStringLiteral("Рассчитать"), [this] { CalcBtnClick(); });
    CreatePlanBtn = button("CreatePlanBtn", QStringLiteral("Создать заказ"), [this] { CreatePlanBtnClick(); });
    ListKivGrid->SetColumns(describe(std::begin(kOrderColumns), std::end(kOrderColumns)));
    // The order of the two rules matters, since a fully provided line can meet both. Wanted 5 and
    // provided 5 meets the first and the second; 5 and 2 meets only the second; 5 and 0 meets
    // neither and keeps the default colours.
    ListKivGrid->SetDrawConditions(
        {rowColour("Поле_Вещественное('HOWMANYVISIBLE') <= Поле_Вещественное('HMGOT')", rgb(0x00, 0xFF, 0x40),
                   "Обеспечено"),
         rowColour("Поле_Вещественное('HMGOT') > 0.0", rgb(0xFF, 0xFF, 0x00), "Частично обеспечено")});
}

// Builds the two detail queries with their update statements, then the grids around the lines, and
// last the signal connections. The connections come at the end so that their handlers find the
// queries and data sources already made.
void TOrderNewCardForm::BuildDetails()
{
    // Without the data module the queries are still created, only with no connection given, so the
    // widgets can be built either way.
    data::Connection *db = shell::DrugDataModule ? &shell::DrugDataModule->MainBase() : nullptr;
    const auto query = [&](const char *name) {
        auto *q = db ? new controls::TKivQuery(*db, this) : new controls::TKivQuery(this);
        q->setObjectName(QLatin1String(name));
        // Changes stay in the query until they are applied. This is why OpenDetails has to look
        // for pending executors before it closes the query for another line.
        q->setCachedUpdates(true);
        return q;
    };
    ExecutivesQ = query("ExecutivesQ");
    ExecutivesQ->setSQL(QStringLiteral("select MEL.cdMove_Executive_List, MEL.cdClient, CR.Client, MEL.cdMove\n"
                                       "from Move_Executive_List MEL, ClientRef CR\n"
                                       "where MEL.cdMove = :cdMove and CR.cdClient = MEL.cdClient"));
    ExecutivesU = new data::UpdateSql(this);
    ExecutivesU->setDataSet(ExecutivesQ);
    // The row's own key, cdMove_Executive_List, is not supplied, so the database has to fill it.
    // The update and the delete find the row by that key's loaded value.
    ExecutivesU->setInsertSQL(
        QStringLiteral("insert into Move_Executive_List (CDMOVE, CDCLIENT) values (:CDMOVE, :CDCLIENT)"));
    ExecutivesU->setModifySQL(QStringLiteral("update Move_Executive_List set CDCLIENT = :CDCLIENT"
                                             " where CDMOVE_EXECUTIVE_LIST = :OLD_CDMOVE_EXECUTIVE_LIST"));
    ExecutivesU->setDeleteSQL(
        QStringLiteral("delete from Move_Executive_List where CDMOVE_EXECUTIVE_LIST = :OLD_CDMOVE_EXECUTIVE_LIST"));
    // Posts a line still being edited before its details change. It guards the insert, edit and
    // delete of executors and the delete of a provision row, and does nothing when the line is not
    // in edit.
    const auto postLine = [this](data::DataSet &) {
        if (ListQ->isEditing())
            ListQ->Post();
    };
    ExecutivesQ->BeforeInsert = postLine;
    ExecutivesQ->BeforeEdit = postLine;
    ExecutivesQ->BeforeDelete = postLine;
    // Ties the new executor to the current line through CDMOVE. The client starts as 0 until one
    // is picked in the reference column.
    ExecutivesQ->AfterInsert = [this](data::DataSet &) {
        F(ExecutivesQ, "CDMOVE").setAsInteger(F(ListQ, "CDMOVE").AsInteger());
        F(ExecutivesQ, "CDCLIENT").setAsInteger(0);
    };
    ExecutivesDS = new data::DataSource(ExecutivesQ, this);

    HaveQ = query("HaveQ");
    // cdMoveLink, cdMoveTo and cdDocum must stay in the select even though the grid does not show
    // them: the delete statement takes their OLD_ values.
    HaveQ->setSQL(QStringLiteral("select cdsignlink, cdfrom, cdmoveto, hmuse, cdmovelink, docdate, hmtotal,"
                                 " cdsignstate, cdsigndocum, cddocum, commentmove, commentdocum, price, cdclient,"
                                 " client, cdkind, cdClientSelf, ClientSelf from SELECT_ORDERLIST_HAVE (:cdmove)"));
    HaveUpd = new data::UpdateSql(this);
    HaveUpd->setDataSet(HaveQ);
    HaveUpd->setDeleteSQL(
        QStringLiteral("execute procedure Delete_Order_Have (:OLD_cdMoveLink, :OLD_cdMoveTo, :OLD_cdDocum)"));
    // Provision rows are not typed in the grid. A stock link is made by LinkStock, which writes to
    // MoveLink itself and reopens the data, so HaveUpd needs only a delete statement.
    HaveQ->BeforeInsert = [](data::DataSet &) { data::abortSilently(); };
    HaveQ->BeforeEdit = [](data::DataSet &) { data::abortSilently(); };
    HaveQ->BeforeDelete = postLine;
    HaveDS = new data::DataSource(HaveQ, this);

    // The executors right of the lines, the provision below them.
    auto *body = static_cast<QVBoxLayout *>(centralWidget()->layout());
    auto *split = new QSplitter(Qt::Horizontal, centralWidget());
    // The grid leaves the body's layout before it moves into the splitter, so the layout no longer
    // manages a widget that has another parent. The splitter is added to the body further down.
    body->removeWidget(ListKivGrid);
    ListKivGrid->setParent(split);
    split->addWidget(ListKivGrid);
    ExecutivesG = new controls::TKivDBGrid(split);
    ExecutivesG->setObjectName(QStringLiteral("ExecutivesG"));
    ExecutivesG->setQuery(ExecutivesQ);
    // The column shows the client's name, but its key field is CDCLIENT, the value that the
    // executors' insert and update statements store.
    controls::TKivColumnDesc executor;
    executor.FieldName = QStringLiteral("CLIENT");
    executor.TitleCaption = QStringLiteral("Исполнитель");
    executor.Reference = QStringLiteral("ClientRef");
    executor.KeyFieldName = QStringLiteral("CDCLIENT");
    executor.Kind = controls::ColumnKind::Reference;
    ExecutivesG->SetColumns({executor});
    split->addWidget(ExecutivesG);
    split->setStretchFactor(0, 4);
    split->setStretchFactor(1, 1);
    body->addWidget(split, 3);

    HaveDBN = new QWidget(centralWidget());
    HaveDBN->setObjectName(QStringLiteral("HaveDBN"));
    auto *row = new QHBoxLayout(HaveDBN);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("Обеспечение"), HaveDBN));
    const auto button = [&](const char *name, const QString &caption, void (TOrderNewCardForm::*click)()) {
        auto *b = new QPushButton(caption, HaveDBN);
        b->setObjectName(QLatin1String(name));
        b->setFocusPolicy(Qt::NoFocus);
        // The member pointer is copied into the slot because it is used long after this method has
        // returned.
        connect(b, &QPushButton::clicked, this, [this, click] { ui::guarded([&] { (this->*click)(); }, this); });
        row->addWidget(b);
        return b;
    };
    HaveInsertBtn = button("HaveInsertBtn", QStringLiteral("Со склада"), &TOrderNewCardForm::HaveInsertClick);
    HaveEditBtn = button("HaveEditBtn", QStringLiteral("Документ"), &TOrderNewCardForm::HaveEditClick);
    HaveDeleteBtn = button("HaveDeleteBtn", QStringLiteral("Удалить"), &TOrderNewCardForm::HaveDeleteClick);
    row->addStretch();
    body->addWidget(HaveDBN);
    HaveG = new controls::TKivDBGrid(centralWidget());
    HaveG->setObjectName(QStringLiteral("HaveG"));
    HaveG->setQuery(HaveQ);
    HaveG->SetColumns(describe(std::begin(kHaveColumns), std::end(kHaveColumns)));
    // The five rules exclude one another. Link kind 7 is what LinkStock writes. For kind 8, cdKind
    // picks the work order (1) or the supply order (0), and state 100 picks the variant marked as
    // fictitious: 8, 0, 100 gives the fictitious supply order. A kind 8 row with another cdKind
    // matches no rule.
    HaveG->SetDrawConditions(
        {rowColour("Поле_Целое('cdSignLink') = 7", rgb(0x00, 0xFF, 0x40), "Есть на складе"),
         rowColour(
             "(Поле_Целое('cdSignLink') = 8) and (Поле_Целое('cdKind') = 1) and (Поле_Целое('cdSignState') = 100)",
             rgb(0x00, 0x40, 0x80), "В наряде на изготовление (фиктивно)", true),
         rowColour(
             "(Поле_Целое('cdSignLink') = 8) and (Поле_Целое('cdKind') = 1) and (Поле_Целое('cdSignState') <> 100)",
             rgb(0x00, 0x00, 0xFF), "В наряде на изготовление", true),
         rowColour(
             "(Поле_Целое('cdSignLink') = 8) and (Поле_Целое('cdKind') = 0) and (Поле_Целое('cdSignState') = 100)",
             rgb(0x00, 0x80, 0xC0), "В заказе на поставку (фиктивно)"),
         rowColour(
             "(Поле_Целое('cdSignLink') = 8) and (Поле_Целое('cdKind') = 0) and (Поле_Целое('cdSignState') <> 100)",
             rgb(0x00, 0xFF, 0xFF), "В заказе на поставку")});
    body->addWidget(HaveG, 1);
    HaveG->onDblClick = [this](controls::TKivDBGrid &) { ui::guarded([this] { HaveEditClick(); }, this); };

    for (data::DataSource *source : {ExecutivesDS, HaveDS}) {
        // The source is captured by value, since the loop variable is gone by the time a signal
        // arrives. All three signals of both sources end in DSDataChange.
        const auto changed = [this, source] { ui::guarded([&] { DSDataChange(source); }, this); };
        connect(source, &data::DataSource::recordChanged, this, changed);
        connect(source, &data::DataSource::dataSetChanged, this, changed);
        connect(source, &data::DataSource::stateChanged, this, changed);
    }
    // The details follow the current line.
    connect(ListDS, &data::DataSource::dataSetScrolled, this, [this] { ui::guarded([this] { OpenDetails(); }, this); });
    connect(ListDS, &data::DataSource::dataSetChanged, this, [this] { ui::guarded([this] { OpenDetails(); }, this); });
}

// Points both detail queries at the current line. It runs on each scroll or change of the list, so
// it must be cheap when the line is the same.
void TOrderNewCardForm::OpenDetails()
{
    if (!ExecutivesQ || !HaveQ)
        return;
    // A line counts only while the list is open, not empty and in browse state. While a line is
    // being edited or inserted, the details are asked for key -1 instead.
    const int line = ListQ->Active() && !ListQ->IsEmpty() && ListQ->State() == data::DataSetState::Browse
                         ? F(ListQ, "CDMOVE").AsInteger()
                         : -1;
    // The check on Active matters at the start: m_detailsLine is already -1, so an empty order
    // would otherwise return here and never open the queries. A closed ExecutivesQ also makes the
    // same line load again.
    if (line == m_detailsLine && ExecutivesQ->Active())
        return;
    // Executors typed for the line left behind are saved with the card
    // before the grid shows another line's.
    if (ExecutivesQ->Active() && ExecutivesQ->HasChanges())
        Save();
    m_detailsLine = line;
    // The parameter is set between Close and Open, as the rows are fetched for the value it has at
    // opening.
    for (controls::TKivQuery *q : {ExecutivesQ, HaveQ}) {
        q->Close();
        q->ParamByName(QStringLiteral("cdMove")).setAsInteger(line);
        q->Open();
    }
    // While the loop opens ExecutivesQ, HaveQ still holds the previous line. This last call runs
    // when both belong to the new one.
    DSDataChange(HaveDS);
}

void TOrderNewCardForm::BuildPlanList()
{
    PlanList = std::make_unique<views::TKivSQLList>();
    // The plans are the documents whose parent is this order, limited to the states 140 and 142 of
    // cdSignDocum; a child document with another value is not listed.
    PlanList->SetSQL({QStringLiteral("select D.cdDocum, D.DocDate, D.DocNumber, D.Comment, D.cdSignDocum,"
                                     " SD.Name SignDocum"),
                      QStringLiteral("from DocumRef D, SignDocumRef SD"),
                      QStringLiteral("where D.cdSignDocum = SD.cdSignDocum and D.cdDocumParent = :cdDocum"),
                      QStringLiteral("  and D.cdSignDocum in (140, 142)")});
    PlanList->SetMementoID(QStringLiteral("Список: Планы к заказу"));
    PlanList->SetFormCaption(QStringLiteral("Планы"));
    // A plan is not created from this list, only opened or deleted; the card has its own button
    // for making one.
    PlanList->SetNewBtnEnabled(false);
    PlanList->SetEditBtnEnabled(true);
    PlanList->SetKeyField(QStringLiteral("cdDocum"));
    PlanList->SetViewField(QStringLiteral("cdDocum"));
    // A plan goes the way every document goes: lines, links and all.
    PlanList->SetDeleteSQL({QStringLiteral("execute procedure DocumDelete (:OLD_cdDocum)")});
    std::vector<controls::TKivColumnDesc> columns;
    for (const auto &[field, caption] : {std::pair{"DocDate", "Дата"}, std::pair{"DocNumber", "Номер"},
                                         std::pair{"Comment", "Примечание"}, std::pair{"SignDocum", "Тип"}}) {
        controls::TKivColumnDesc d;
        d.FieldName = QLatin1String(field);
        d.TitleCaption = QString::fromUtf8(caption);
        columns.push_back(d);
    }
    PlanList->SetColumns(columns);
}

// Fills what a new line needs whichever way it was appended, before the caller sets the goods and
// the quantity.
void TOrderNewCardForm::ListQAfterInsert()
{
    F(ListQ, "CDDOCUM").setAsInteger(DocumentKey());
    // The key is taken at insert time, not when the line is saved, because executors entered for
    // the line copy CDMOVE from it.
    F(ListQ, "CDMOVE").setAsInteger(shell::NextKey(QStringLiteral("MoveList")));
    // The header's options are copied once; changing them later in the header does not pass
    // through here to lines that already exist.
    F(ListQ, "OPTIONS").setAsInteger(F(CardQ, "OPTIONS").AsInteger());
}

void TOrderNewCardForm::ListQAfterOpen()
{
    // The calculator is bound to the ListQ object and not to one opening of it, so it is made on
    // the first open and kept when the list is reopened.
    if (!LineCalculator)
        LineCalculator = std::make_unique<views::TVisibleCalculator>(*ListQ);
    RefreshStateMenus();
}

void TOrderNewCardForm::NewLineFromPriceList()
{
    NewOneLine();
}

// Asks for one goods item, then appends a line with quantity 1, the VAT rate from the settings and
// the item's own unit. The line is left unposted by this method, with the focus on the quantity.
void TOrderNewCardForm::NewOneLine()
{
    int key = 0;
    QString name;
    bool accept = false;
    views::ReferenceCollector().InputValue(QStringLiteral("MainRef"), QString(), key, name, accept, nullptr);
    // A cancelled choice or a zero key leaves before Append, so no blank line appears in the
    // order.
    if (!accept || key == 0)
        return;
    // The scope object lives to the end of the method and so covers the append, the filling of the
    // fields and the move of the focus.
    const LineInsertScope scope(*this);
    ListQ->Append();
    F(ListQ, "CDMAIN").setAsInteger(key);
    F(ListQ, "OBOZN").setAsString(name);
    F(ListQ, "HOWMANYVISIBLE").setAsFloat(1);
    // The rate is looked up for the order's own client and the header date, so both should be
    // filled in first. Without loaded settings it is 0.
    F(ListQ, "NDS_P")
        .setAsFloat(shell::DBIni ? shell::DBIni->GetOptFloat(F(CardQ, "CDCLIENTSELF").AsInteger(), 1, HeaderDateText(),
                                                             QStringLiteral("constants"), QStringLiteral("nds"), 0)
                                 : 0);
    // Both unit fields start from the item's unit in MainRef. If the lookup finds nothing, they
    // are left as the insert made them.
    QVariant msh;
    if (shell::SelectValue(QStringLiteral("select cdMsh from MainRef where cdMain = :M"), msh,
                           {{QStringLiteral("M"), key}})) {
        F(ListQ, "CDMSH").setValue(msh);
        F(ListQ, "CDMSHMAIN").setValue(msh);
    }
    FocusLineField(QStringLiteral("HowManyVisible"));
}

// Adds lines through the goods list, an entry point that another module registers. If it is not
// registered, the user is told and the order is not touched.
void TOrderNewCardForm::NewLine()
{
    if (!views::TEntryPoints::instance().HasCall(QStringLiteral("TMainList.LineEntry"))) {
        shell::ErrorBox(views::notAvailableText());
        return;
    }
    // A false result from Save stops the entry only if changes are still pending. With nothing
    // left to save, the goods list opens anyway.
    if (!Save() && IsModified())
        return;
    // The markers are filled in order from the header. With own client 3, group 2, document type
    // 116 and state 1, the text ends in
    // "cdClientSelf=3;cdStoreGroup=2;cdSignDocum=116;cdSignState=1".
    const QString params = QStringLiteral("PriceField=Price1;flListActive=1;cdClientSelf=%1;cdStoreGroup=%2;"
                                          "cdSignDocum=%3;cdSignState=%4")
                               .arg(F(CardQ, "CDCLIENTSELF").AsInteger())
                               .arg(F(CardQ, "CDCLIENTSELFGROUP").AsInteger())
                               .arg(F(CardQ, "CDSIGNDOCUM").AsInteger())
                               .arg(F(CardQ, "CDSIGNSTATE").AsInteger());
    if (!RunGoodsLineEntry(params, 0))
        RefreshData();
}

// Lets the user pick a stock line for the current order line and links as much of it as is still
// needed. It stops early if there is no line, nothing is lacking, the stock card is not registered
// or the choice is cancelled.
void TOrderNewCardForm::HaveInsertClick()
{
    // Saving comes first because LinkStock writes a row that refers to this line's key in a
    // transaction of its own, and because the quantities read below should be the saved ones.
    SaveBtnClick();
    if (!ListQ->Active() || ListQ->IsEmpty())
        return;
    const double want = F(ListQ, "HOWMANYVISIBLE").AsFloat();
    const double got = F(ListQ, "HMGOT").AsFloat();
    // Equality counts as provided: wanted 10 and provided 10 is refused, and so is a line with
    // quantity 0. The amount passed on is therefore positive on the wanted side.
    if (!(got < want)) {
        shell::ErrorBox(QStringLiteral("Ошибка! Строка полностью обеспечена"));
        return;
    }
    if (!views::TEntryPoints::instance().HasView(views::kStoreCardEntry)) {
        shell::ErrorBox(views::notAvailableText());
        return;
    }
    // The braces zero the structure, so a member not set below has a defined value. The goods,
    // unit and manufacturer come from the line; the store, document type, state and options come
    // from the header.
    views::TStoreCardParams p{};
    p.Obozn = F(ListQ, "OBOZN").AsString();
    p.Msh = F(ListQ, "MSH").AsString();
    p.cdMsh = F(ListQ, "CDMSH").AsInteger();
    p.cdMain = F(ListQ, "CDMAIN").AsInteger();
    p.cdManufacturer = F(ListQ, "CDMANUFACTURER").AsInteger();
    if (shell::StoreVars)
        p.FromDate = shell::StoreVars->StartDate();
    p.ToDate = HeaderDateText();
    p.cdClientSelf = F(CardQ, "CDCLIENTSELF").AsInteger();
    p.cdSignDocum = F(CardQ, "CDSIGNDOCUM").AsInteger();
    p.cdSignState = F(CardQ, "CDSIGNSTATE").AsInteger();
    p.DocOptions = F(CardQ, "OPTIONS").AsInteger();
    p.SelectMode = true;
    // Without loaded settings the chain mode is off; otherwise the option is read for the own
    // client and the header date.
    p.UseChain = shell::DBIni
                 && shell::DBIni->GetOptBool(p.cdClientSelf, 0, HeaderDateText(), QStringLiteral("GENERAL"),
                                             QStringLiteral("StoreCard_Chain"), true);
    views::ViewPtr<views::TView> card =
        views::TEntryPoints::instance().MakeView(views::kStoreCardEntry, {QVariant::fromValue(p)});
    if (!card || !card->Execute())
        return;
    // Reads the choice from the card itself, so the card must stay alive until both values are
    // taken.
    const auto chosen = [&card](const char *name) { return card->Values().GetValue(QLatin1String(name)).toQVariant(); };
    bool isNumber = false;
    const int from = chosen("cdMoveInSel").toInt(&isNumber);
    const double rest = chosen("RestInSel").toDouble();
    // Links the smaller of what is lacking and what the chosen stock line has left. With 10 wanted
    // and 4 provided, a rest of 3 links 3, and a rest of 20 links 6.
    LinkStock(isNumber ? from : 0, std::min(want - got, rest));
}

void TOrderNewCardForm::LinkStock(int cdMoveFrom, double Quantity)
{
    // Declared before the transaction so that it is destroyed after it: the card is reopened once
    // the transaction has ended. It also runs when the insert throws.
    const auto reopen = qScopeGuard([this] { Reopen(); });
    // The values are bound: a locale's decimal comma never reaches the text.
    data::Connection &db = shell::DrugDataModule->MainBase();
    data::Transaction tr(db);
    data::Query q(db);
    q.setSQL(QStringLiteral("insert into MoveLink (cdMoveFrom, cdMoveTo, cdSignLink, Howmany)"
                            " values (:FROM_LINE, :TO_LINE, :KIND, :QUANTITY)"));
    q.ParamByName(QStringLiteral("FROM_LINE")).setAsInteger(cdMoveFrom);
    // The target is whichever line is current at this moment, so the caller must not move the list
    // before calling.
    q.ParamByName(QStringLiteral("TO_LINE")).setAsInteger(F(ListQ, "CDMOVE").AsInteger());
    // The same kind that the first colour rule of HaveG shows as being in stock.
    q.ParamByName(QStringLiteral("KIND")).setAsInteger(7);
    q.ParamByName(QStringLiteral("QUANTITY")).setAsFloat(Quantity);
    q.ExecSQL();
    // An exception from the insert skips this commit, so the link is stored only when the whole
    // statement succeeded.
    tr.commit();
}

// Serves both the button and a double click in the provision grid, so it must cope with an empty
// grid, where it does nothing.
void TOrderNewCardForm::HaveEditClick()
{
    if (HaveQ->Active() && !HaveQ->IsEmpty())
        views::OpenDocument(F(HaveQ, "CDDOCUM").AsInteger(), 0, 0, false);
}

// The delete first posts an edited order line through BeforeDelete. As HaveQ caches its updates,
// Delete_Order_Have runs when they are applied and not at this call.
void TOrderNewCardForm::HaveDeleteClick()
{
    if (HaveQ->Active() && !HaveQ->IsEmpty())
        HaveQ->Delete();
}

} // namespace documents
