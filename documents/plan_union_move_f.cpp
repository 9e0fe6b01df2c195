/*
 * Builds and runs a window of two grids: the read-only lines of the plans linked to a combined
 * plan above, the combined plan's own lines below. Init binds both queries to the plan's key; the
 * lower one caches its changes until Save writes them. New lines come from NewUnprovedLine, for
 * one chosen item, or from FillFromMembers, which turns the members' surpluses into lines; both
 * open the insert permit and pause the calculator while they work. DSDataChange keeps the save
 * commands in step with what is unsaved.
 */
#include "documents/plan_union_move_f.h"

#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/ob_context.h"
#include "controls/ob_db_navigator.h"
#include "controls/xml_node.h"
#include "platform/data/data_source.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/update_sql.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/sql_utils.h"
#include "views/document.h"
#include "views/reference_collector.h"
#include "views/visible_calculator.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QVBoxLayout>

namespace documents {

namespace {

// The member plans' lines; a line whose client or manager has gone still
// shows.
const QString kMemberLinesSelect =
    QStringLiteral("select DL.cdDocumTo, L.cdMove, L.cdMain, L.cdDocum, M.Obozn, L.AddPrm, L.cdMsh, Ms.Msh,\n"
                   "  L.DocHowManyVisible, L.HowManyVisible, L.PriceVisible, L.PriceSCFVisible, L.SummaVisible,\n"
                   "  L.cdClientNeed, C.Client as ClientNeed, CEmp.Client as Employee, L.Howmany_Want, M.Articul,\n"
                   "  L.cdCreateVersion, L.Price_Want, L.Summa_Want, SV.VersionName\n"
                   "from DocumLink DL\n"
                   "join MoveList L on L.cdDocum = DL.cdDocumFrom\n"
                   "join DocumRef D on D.cdDocum = L.cdDocum\n"
                   "join MainRef M on M.cdMain = L.cdMain\n"
                   "join MshRef Ms on Ms.cdMsh = L.cdMsh\n"
                   "left join ClientRef C on C.cdClient = L.cdClientNeed\n"
                   "left join ClientRef CEmp on CEmp.cdClient = D.cdClientEmployee\n"
                   "left join SpecVersionRef SV on SV.VersionCode = L.cdCreateVersion and SV.cdMain = L.cdMain\n"
                   "where DL.cdDocumTo = :cdDocumTo and DL.cdSignLink = 8\n"
                   "order by L.cdClientNeed, M.Obozn, L.cdMove");

// The left joins keep a line whose client or version is 0 or has no match. Joined names such as
// OBOZN, CLIENT and MSH are not in kUnprovedColumns, so they are shown but not written; code that
// adds a line must set them itself to have them seen before the next read. The order too applies
// only when the query is read.
const QString kUnprovedSelect = QStringLiteral(
    "select L.*, M.Obozn, M.cdSign, M.cdSignSub, S.Msh, M.Designer, M.Articul, M.OboznCash, M.BarCode, M.Gamma,\n"
    "  M.SelfSize, M.Collection, M.DesignerCountry, SR.Sign, C.Client, SV.VersionName\n"
    "from MoveList L\n"
    "join MainRef M on M.cdMain = L.cdMain\n"
    "join MshRef S on S.cdMsh = L.cdMsh\n"
    "left join SignRef SR on SR.cdSign = M.cdSign\n"
    "left join ClientRef C on C.cdClient = L.cdClientNeed\n"
    "left join SpecVersionRef SV on SV.VersionCode = L.cdCreateVersion and SV.cdMain = L.cdMain\n"
    "where L.cdDocum = :cdDocum\n"
    "order by L.cdClientNeed, M.Obozn, L.cdMove");

// The version and the wanted figures are written on a change too, not only
// when the line is new.
const QStringList kUnprovedColumns{
    "CDMOVE",       "CDDOCUM",           "CDMAIN",          "CDMSH",        "CDCLIENTNEED",
    "CDMSHMAIN",    "DOCHOWMANYVISIBLE", "HOWMANYVISIBLE",  "DOCHOWMANY",   "PRICEVISIBLE",
    "REST",         "COMMENT",           "NDS_P",           "SUMMAVISIBLE", "PRICESCFVISIBLE",
    "NDSVISIBLE",   "SUMMNDSVISIBLE",    "SUMMASCFVISIBLE", "LINEPOS",      "ADDPRM",
    "HOWMANY_WANT", "CDCREATEVERSION",   "PRICE_WANT",      "SUMMA_WANT"};

// Dereferences what FieldByName finds, so the name must be a column of the query's select. The
// reference follows the current row, which lets FillFromMembers fetch it once and use it over the
// whole loop.
data::Field &moveField(const controls::TKivQuery *q, const char *name)
{
    return *q->FieldByName(QLatin1String(name));
}

// Plain literals, so that a grid's columns can be written as a table in the constructor. An empty
// format sets no display format.
struct MoveColumn
{
    const char *field;
    const char *caption;
    const char *format;
    bool readOnly;
};

// Captions hold Cyrillic text and are decoded as UTF-8; field names and formats are plain Latin.
// Reference columns need more settings, which the constructor adds to the returned list.
std::vector<controls::TKivColumnDesc> moveColumns(std::initializer_list<MoveColumn> list)
{
    std::vector<controls::TKivColumnDesc> columns;
    for (const MoveColumn &c : list) {
        controls::TKivColumnDesc d;
        d.FieldName = QLatin1String(c.field);
        d.TitleCaption = QString::fromUtf8(c.caption);
        d.DisplayFormat = QLatin1String(c.format);
        d.ReadOnly = c.readOnly;
        if (d.FieldName == QLatin1String("OBOZN"))
            d.Width = 220; // the item's name reads whole
        columns.push_back(d);
    }
    return columns;
}

} // namespace

// Queries come first, then the data sources on them, then the grids and navigators that show them.
// The queries are not opened here: their parameters are set in Init, once the view's key is known.
TPlanUnionMoveF::TPlanUnionMoveF(QWidget *parent)
    : TDocumentForm(parent)
{
    setObjectName(QStringLiteral("PlanUnionMoveF"));
    setWindowTitle(QStringLiteral("Объединенный список плана"));
    resize(1000, 620);
    // Without the data module the queries are created with no connection given, so constructing
    // the form does not depend on it.
    data::Connection *db = shell::DrugDataModule ? &shell::DrugDataModule->MainBase() : nullptr;
    ListQ = db ? new controls::TKivQuery(*db, this) : new controls::TKivQuery(this);
    ListQ->setObjectName(QStringLiteral("ListQ"));
    ListQ->setSQL(kMemberLinesSelect);
    // The members' lines are the member plans': none is made or removed here.
    ListQ->BeforeInsert = [](data::DataSet &) { data::abortSilently(); };
    ListQ->BeforeDelete = [](data::DataSet &) { data::abortSilently(); };
    UnprovedQ = db ? new controls::TKivQuery(*db, this) : new controls::TKivQuery(this);
    UnprovedQ->setObjectName(QStringLiteral("UnprovedQ"));
    // Edits, inserts and deletes stay in memory until Save. The fill relies on this: it deletes
    // the old lines and appends new ones, and CancelUpdates can still drop the lot.
    UnprovedQ->setCachedUpdates(true);
    UnprovedQ->setSQL(kUnprovedSelect);
    UnprovedQ->Aggregates().Add(QStringLiteral("SUMMAVISIBLE"));
    UnprovedSQL = new data::UpdateSql(this);
    UnprovedSQL->setObjectName(QStringLiteral("UnprovedSQL"));
    UnprovedSQL->setDataSet(UnprovedQ);
    // The OLD_ prefix takes the key as it was when the line was read, so the delete finds the
    // stored row.
    UnprovedSQL->setDeleteSQL(QStringLiteral("delete from MoveList where CDMOVE = :OLD_CDMOVE"));
    // Update and insert are built from one column list, so a column added there is written both
    // for new and for changed lines.
    UnprovedSQL->setModifySQL(MoveListUpdateSql(kUnprovedColumns));
    UnprovedSQL->setInsertSQL(MoveListInsertSql(kUnprovedColumns));
    // Every new line passes the permit, which NewUnprovedLine and FillFromMembers open with a
    // Scope. A line begun any other way, for example from the grid itself, would have no item.
    UnprovedQ->BeforeInsert = [this](data::DataSet &) { LineInsertAllowed.Check(); };
    UnprovedQ->BeforePost = [this](data::DataSet &) { UnprovedQBeforePost(); };
    ListDS = new data::DataSource(ListQ, this);
    ListDS->setObjectName(QStringLiteral("ListDS"));
    UnprovedDS = new data::DataSource(UnprovedQ, this);
    UnprovedDS->setObjectName(QStringLiteral("UnprovedDS"));
    // Only the lower query is listed; the members' lines are never changed here.
    DataSets() << UnprovedQ;

    // Hands the current line's item to the version choice. The version column below finds this
    // context by its object name, so the two strings must stay equal.
    SpecVersionCtx = new controls::TobContext(this);
    SpecVersionCtx->setObjectName(QStringLiteral("SpecVersionCtx"));
    controls::TobContextItem &main = SpecVersionCtx->Items().Add(QStringLiteral("CDMAIN"));
    main.SetDataSet(UnprovedQ);
    main.SetExpression(QStringLiteral("CDMAIN"));

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    using B = controls::TobNavigateBtn;
    auto *split = new QSplitter(Qt::Vertical, central);
    auto *members = new QWidget(split);
    auto *membersLayout = new QVBoxLayout(members);
    membersLayout->setContentsMargins(0, 0, 0, 0);
    UnionDBN = new controls::TobDBNavigator(members);
    UnionDBN->setObjectName(QStringLiteral("UnionDBN"));
    // Movement only, as ListQ refuses inserts and deletes.
    UnionDBN->SetButtons({B::btFirst, B::btPrior, B::btNext, B::btLast});
    UnionDBN->SetDataSource(ListDS);
    membersLayout->addWidget(UnionDBN);
    ListG = new controls::TKivDBGrid(members);
    ListG->setObjectName(QStringLiteral("ListG"));
    ListG->setQuery(ListQ);
    ListG->SetColumns(moveColumns({{"ARTICUL", "Артикул", "", true},
                                   {"OBOZN", "Обозначение", "", true},
                                   {"VERSIONNAME", "Версия", "", true},
                                   {"MSH", "Единица измерения", "", true},
                                   {"CLIENTNEED", "Клиент", "", true},
                                   {"DOCHOWMANYVISIBLE", "Кол-во расчетное", "0.####", true},
                                   {"HOWMANY_WANT", "Кол-во желаемое", "0.####", true},
                                   {"PRICE_WANT", "Цена желаемая", "0.00", true},
                                   {"SUMMA_WANT", "Сумма желаемая", "0.00", true},
                                   {"HOWMANYVISIBLE", "Кол-во", "0.####", true},
                                   {"PRICEVISIBLE", "Цена", "0.00", true},
                                   {"SUMMAVISIBLE", "Сумма", "0.00", true},
                                   {"EMPLOYEE", "Менеджер", "", true}}));
    ListG->SetOptions(ListG->Options() & ~controls::dgEditing);
    membersLayout->addWidget(ListG, 1);

    auto *unproved = new QWidget(split);
    auto *unprovedLayout = new QVBoxLayout(unproved);
    unprovedLayout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("Неподтвержденное "), unproved));
    UnprovedDBN = new controls::TobDBNavigator(unproved);
    UnprovedDBN->setObjectName(QStringLiteral("UnprovedDBN"));
    UnprovedDBN->SetButtons({B::btAppend, B::btEditSpeed, B::btPost, B::btDelete, B::btFirst, B::btPrior, B::btNext,
                             B::btLast, B::btCancel, B::btRefresh});
    // The same buttons as above without btAppend. Appending goes through AppendClick instead,
    // because a line can be made only after an item has been chosen.
    UnprovedDBN->SetDoDBAction({B::btEditSpeed, B::btPost, B::btDelete, B::btFirst, B::btPrior, B::btNext, B::btLast,
                                B::btCancel, B::btRefresh});
    UnprovedDBN->SetConfirmDelete(true);
    UnprovedDBN->SetDataSource(UnprovedDS);
    UnprovedDBN->AppendClick = [this](controls::TobSpeedButton *) { ui::guarded([this] { NewUnprovedLine(); }, this); };
    bar->addWidget(UnprovedDBN);
    auto *fill = new QPushButton(QStringLiteral("Заполнить список неподтвержденной номенклатуры"), unproved);
    fill->setObjectName(QStringLiteral("FillUnprovedBtn"));
    // A click leaves the keyboard focus where it was, for instance in the grid.
    fill->setFocusPolicy(Qt::NoFocus);
    // FillUnprovedBtnClick rethrows its errors, and Qt does not support exceptions leaving a slot,
    // so the call is wrapped in guarded.
    connect(fill, &QPushButton::clicked, this, [this] { ui::guarded([this] { FillUnprovedBtnClick(); }, this); });
    FillUnprovedBtn = fill;
    bar->addWidget(fill);
    bar->addStretch();
    unprovedLayout->addLayout(bar);
    UnprovedG = new controls::TKivDBGrid(unproved);
    UnprovedG->setObjectName(QStringLiteral("UnprovedG"));
    UnprovedG->setQuery(UnprovedQ);
    std::vector<controls::TKivColumnDesc> columns = moveColumns({{"LINEPOS", "№ п/п", "", false},
                                                                 {"ARTICUL", "Артикул", "", true},
                                                                 {"OBOZN", "Наименование", "", true},
                                                                 {"VERSIONNAME", "Версия", "", false},
                                                                 {"MSH", "Ед. изм.", "", true},
                                                                 {"CLIENT", "Клиент", "", false},
                                                                 {"PRICE_WANT", "Цена желаемая", "0.00", false},
                                                                 {"SUMMA_WANT", "Сумма желаемая", "0.00", false},
                                                                 {"HOWMANYVISIBLE", "Кол-во", "0.####", false},
                                                                 {"PRICEVISIBLE", "Цена", "0.00", false},
                                                                 {"SUMMAVISIBLE", "Сумма", "0.00", false}});
    // These two columns show a joined name, while the choice is stored in the key field:
    // VERSIONNAME goes with CDCREATEVERSION, CLIENT with CDCLIENTNEED. Both key fields are in
    // kUnprovedColumns and so reach the database.
    for (controls::TKivColumnDesc &c : columns) {
        if (c.FieldName == QLatin1String("VERSIONNAME")) {
            c.Kind = controls::ColumnKind::Reference;
            c.Reference = QStringLiteral("SpecVersionRef");
            c.KeyFieldName = QStringLiteral("CDCREATEVERSION");
            c.Context = QStringLiteral("SpecVersionCtx");
        } else if (c.FieldName == QLatin1String("CLIENT")) {
            c.Kind = controls::ColumnKind::Reference;
            c.Reference = QStringLiteral("ClientRef");
            c.KeyFieldName = QStringLiteral("CDCLIENTNEED");
        }
    }
    UnprovedG->SetColumns(columns);
    unprovedLayout->addWidget(UnprovedG, 1);
    split->addWidget(members);
    split->addWidget(unproved);
    layout->addWidget(split, 1);
    setCentralWidget(central);
    // Connected last among the data parts; the destructor cuts this connection again before the
    // form's members go.
    OnDataChange(*this, UnprovedDS, [this] { DSDataChange(); });

    // The button and the menu item share one handler, and both are kept so that DSDataChange can
    // enable or disable them together.
    const SaveCommands save = AddSaveCommands(*this, [this] { SaveBtnClick(); });
    SaveBtn = save.button;
    SaveMI = save.item;
    auto *state = menuBar()->addMenu(QStringLiteral("Состояние"));
    state->setObjectName(QStringLiteral("StateMI"));
    CalcVisibleMI = state->addAction(QStringLiteral("Пересчет полей"));
    CalcVisibleMI->setObjectName(QStringLiteral("CalcVisibleMI"));
    CalcVisibleMI->setCheckable(true);
    // Recalculation is on from the start. Init reads this check mark when it makes the calculator,
    // and the triggered signal below answers to the user, not to setChecked.
    CalcVisibleMI->setChecked(true);
    connect(CalcVisibleMI, &QAction::triggered, this, [this] { ui::guarded([this] { CalcVisibleMIClick(); }, this); });
    if (HelpMainMI) {
        HelpMI->setText(QStringLiteral("Объединенный список"));
        menuBar()->addMenu(HelpMainMI); // help stays the last menu
    }
}

// The queries are children of the form and outlive this destructor's body, being deleted later by
// the Qt base class. The calculator working on UnprovedQ, the data source's connection and the
// handlers are therefore dropped first, so that closing a query cannot call into a half-destroyed
// form.
TPlanUnionMoveF::~TPlanUnionMoveF()
{
    LineCalculator.reset();
    disconnect(UnprovedDS, nullptr, this, nullptr);
    ListQ->BeforeInsert = ListQ->BeforeDelete = nullptr;
    UnprovedQ->BeforeInsert = UnprovedQ->BeforePost = nullptr;
}

// The view's key serves as the plan's key in both queries and in every posted line; without a view
// it is 0.
int TPlanUnionMoveF::CombinedPlan() const
{
    return View() ? View()->ID() : 0;
}

void TPlanUnionMoveF::UpdateCaption()
{
    setWindowTitle(QStringLiteral("Объединенный список плана"));
}

// Both queries are closed before their parameter changes, so a repeated call reads afresh. The
// calculator is made once, after UnprovedQ is open, and kept by later calls, which only set it to
// the menu's check mark. DSDataChange comes last because it looks at both open queries.
void TPlanUnionMoveF::Init(bool SelectMode, bool &Cancel)
{
    TDocumentForm::Init(SelectMode, Cancel);
    ListQ->Close();
    ListQ->ParamByName(QStringLiteral("cdDocumTo")).setAsInteger(CombinedPlan());
    ListQ->Open();
    UnprovedQ->Close();
    UnprovedQ->ParamByName(QStringLiteral("cdDocum")).setAsInteger(CombinedPlan());
    UnprovedQ->Open();
    if (!LineCalculator)
        LineCalculator = std::make_unique<views::TVisibleCalculator>(*UnprovedQ);
    LineCalculator->setActive(CalcVisibleMI->isChecked());
    GlbRec().SetcdDocum(CombinedPlan());
    DSDataChange();
}

void TPlanUnionMoveF::CalcVisibleMIClick()
{
    // Before Init there is no calculator yet; the check mark alone is kept, and Init applies it.
    if (LineCalculator)
        LineCalculator->setActive(CalcVisibleMI->isChecked());
}

// Runs for edited lines as well as new ones, so each posted line carries this plan's key. A line
// key is drawn only when there is none: a line from NewUnprovedLine arrives without one and gets
// it here, while a filled line that already has, say, 501 keeps it and costs no further call.
void TPlanUnionMoveF::UnprovedQBeforePost()
{
    moveField(UnprovedQ, "CDDOCUM").setAsInteger(CombinedPlan());
    data::Field &key = moveField(UnprovedQ, "CDMOVE");
    if (key.IsNull() || key.AsInteger() <= 0)
        key.setAsInteger(shell::NextKey(QStringLiteral("Movelist")));
}

// Can run while the queries are being closed or reopened, hence the checks for Active before any
// row is read. With no member line to read, the shared cdMain keeps its previous value.
void TPlanUnionMoveF::DSDataChange()
{
    const bool modified = UnprovedQ->Active() && IsModified();
    SaveBtn->setEnabled(modified);
    SaveMI->setEnabled(modified);
    if (ListQ->Active() && !ListQ->IsEmpty())
        GlbRec().cdMain = moveField(ListQ, "CDMAIN").AsInteger();
}

// Only the lower list counts. Callers that may come before the query is open check Active first.
bool TPlanUnionMoveF::IsModified()
{
    return UnprovedQ->HasChanges();
}

// Returns false after SaveShowingError has reported the failure; it does not undo the pending
// lines, which is left to callers that want it, such as the fill. On success nothing is reread
// here either: SaveBtnClick refreshes both lists, the fill only its own.
bool TPlanUnionMoveF::Save()
{
    if (!SaveShowingError(*this, {UnprovedQ})) {
        DSDataChange();
        return false;
    }
    TDocumentForm::Save();
    AnnounceSaved(*this, CombinedPlan(), 0);
    DSDataChange();
    return true;
}

void TPlanUnionMoveF::SaveBtnClick()
{
    // Reread only after a successful save, since reopening the query after a failed one would lose
    // the typed lines.
    if (Save())
        RefreshData();
}

bool TPlanUnionMoveF::CanClose()
{
    return AskSaveOnClose(*this, UnprovedQ->Active() && IsModified());
}

// Reopens both queries with the parameters set by Init and returns to the same lines by CDMOVE. An
// invalid QVariant marks a list that was closed or empty, where there is nothing to look for. The
// callers in this class save or cancel pending changes beforehand, as closing UnprovedQ does not
// keep them.
void TPlanUnionMoveF::RefreshData()
{
    const QVariant member = ListQ->Active() && !ListQ->IsEmpty() ? moveField(ListQ, "CDMOVE").Value() : QVariant();
    const QVariant line =
        UnprovedQ->Active() && !UnprovedQ->IsEmpty() ? moveField(UnprovedQ, "CDMOVE").Value() : QVariant();
    ListQ->Close();
    ListQ->Open();
    if (member.isValid())
        ListQ->Locate(QStringLiteral("CDMOVE"), member);
    UnprovedQ->Close();
    UnprovedQ->Open();
    if (line.isValid())
        UnprovedQ->Locate(QStringLiteral("CDMOVE"), line);
    DSDataChange();
}

// Earlier changes are saved first, and a failed save stops the new line. Then an item is asked
// for; without an accepted, positive key nothing is added. The line is posted only to the cache,
// so the next save writes it.
void TPlanUnionMoveF::NewUnprovedLine()
{
    if (IsModified() && !Save())
        return;
    int cdMain = 0;
    QString obozn;
    bool accept = false;
    views::ReferenceCollector().InputValue(QStringLiteral("MainRef"), QString(), cdMain, obozn, accept, nullptr);
    if (!accept || cdMain <= 0)
        return;
    const GoodsUnit unit = GoodsUnitOf(cdMain);
    // Keeps the calculator from reacting to each field set on the half-filled line.
    const CalculatorPause pause(LineCalculator.get());
    try {
        const InsertPermit::Scope scope(LineInsertAllowed);
        UnprovedQ->Append();
        moveField(UnprovedQ, "CDMAIN").setAsInteger(cdMain);
        moveField(UnprovedQ, "OBOZN").setAsString(obozn);
        // The line's unit and its main unit both start as the item's own unit.
        moveField(UnprovedQ, "CDMSH").setValue(unit.cdMsh);
        moveField(UnprovedQ, "CDMSHMAIN").setValue(unit.cdMsh);
        moveField(UnprovedQ, "MSH").setValue(unit.Msh);
        // Key 0 stands for no client, and the name is set by hand because the join supplies it
        // only on a read.
        moveField(UnprovedQ, "CDCLIENTNEED").setAsInteger(0);
        moveField(UnprovedQ, "CLIENT").setAsString(QStringLiteral("Нет"));
        moveField(UnprovedQ, "CDCREATEVERSION").setAsInteger(0);
        moveField(UnprovedQ, "HOWMANYVISIBLE").setAsFloat(1);
        UnprovedQ->Post();
    } catch (...) {
        // If setting a field or posting failed, the row is still open for editing. It is cancelled
        // so that no half-filled line stays behind, and the error goes on to the caller's guard.
        if (UnprovedQ->isEditing())
            UnprovedQ->Cancel();
        throw;
    }
    // The quantity was preset to 1; the cursor goes there so that it can be typed over at once.
    FocusLineField(QStringLiteral("HOWMANYVISIBLE"));
}

void TPlanUnionMoveF::FocusLineField(const QString &FieldName)
{
    FocusGridField(*UnprovedG, FieldName);
}

// Replaces the whole lower list, including lines typed but not yet saved. An empty list is filled
// without a question; otherwise any answer but Yes leaves everything as it is.
void TPlanUnionMoveF::FillUnprovedBtnClick()
{
    if (!UnprovedQ->IsEmpty()
        && ui::DialogService::instance().MessageBox(
               QStringLiteral("Подтверждение"),
               QStringLiteral("Список неподтвержденных закупок заполнен. Желаете перезаполнить его?"),
               ui::MessageKind::Confirmation, {ui::Button::Yes, ui::Button::No})
               != ui::Button::Yes)
        return;
    try {
        FillFromMembers();
    } catch (...) {
        // Nothing of the fill is written: the old lines are read back.
        UnprovedQ->CancelUpdates();
        RefreshData();
        throw;
    }
    if (Save()) {
        // The fill wrote only its own lines: they are read back, the members'
        // lines it read stay as they are.
        UnprovedQ->Close();
        UnprovedQ->Open();
        DSDataChange();
        return;
    }
    // Save reports a failure by returning false, not by throwing, so the fill is undone here just
    // as in the handler above.
    UnprovedQ->CancelUpdates();
    RefreshData();
}

// Makes one line for each member line whose HOWMANYVISIBLE exceeds its HOWMANY_WANT, with the
// difference as quantity: 12 against 10 gives a line of 2, while 10 against 10 or 8 against 10
// gives none. Lines of the same item are not merged. Everything stays in the cache; the caller
// saves it or cancels it.
void TPlanUnionMoveF::FillFromMembers()
{
    // The loops move through both queries row by row, and the grids should not follow each step.
    // The guard switches the controls back on even when something throws.
    ListQ->DisableControls();
    UnprovedQ->DisableControls();
    const auto enable = qScopeGuard([&] {
        UnprovedQ->EnableControls();
        ListQ->EnableControls();
    });
    // Lines the fill makes are recalculated once each, not field by field.
    const CalculatorPause pause(LineCalculator.get());
    // Remembers whether recalculation was on before the pause; with the menu item unchecked the
    // new lines keep just the values copied below.
    const bool calculate = pause.WasActive();
    // The old lines go in the same transaction as the new ones come.
    while (!UnprovedQ->IsEmpty()) {
        // Each delete shortens the list, so taking the first line until none is left reaches them
        // all.
        UnprovedQ->First();
        UnprovedQ->Delete();
    }
    // Opened only now, for the appends; it closes when the function ends, by return or by
    // exception.
    const InsertPermit::Scope scope(LineInsertAllowed);
    // The fields once, not by name on every line of thousands.
    data::Field &have = moveField(ListQ, "HOWMANYVISIBLE");
    data::Field &want = moveField(ListQ, "HOWMANY_WANT");
    data::Field &memberMain = moveField(ListQ, "CDMAIN");
    data::Field &memberName = moveField(ListQ, "OBOZN");
    data::Field &memberArticle = moveField(ListQ, "ARTICUL");
    data::Field &memberUnit = moveField(ListQ, "CDMSH");
    data::Field &memberUnitName = moveField(ListQ, "MSH");
    data::Field &memberPrice = moveField(ListQ, "PRICESCFVISIBLE");
    data::Field &lineKey = moveField(UnprovedQ, "CDMOVE");
    data::Field &lineMain = moveField(UnprovedQ, "CDMAIN");
    data::Field &lineName = moveField(UnprovedQ, "OBOZN");
    data::Field &lineArticle = moveField(UnprovedQ, "ARTICUL");
    data::Field &lineUnit = moveField(UnprovedQ, "CDMSH");
    data::Field &lineMainUnit = moveField(UnprovedQ, "CDMSHMAIN");
    data::Field &lineUnitName = moveField(UnprovedQ, "MSH");
    data::Field &lineClient = moveField(UnprovedQ, "CDCLIENTNEED");
    data::Field &lineClientName = moveField(UnprovedQ, "CLIENT");
    data::Field &lineVersion = moveField(UnprovedQ, "CDCREATEVERSION");
    data::Field &linePosition = moveField(UnprovedQ, "LINEPOS");
    data::Field &lineQuantity = moveField(UnprovedQ, "HOWMANYVISIBLE");
    data::Field &linePrice = moveField(UnprovedQ, "PRICESCFVISIBLE");
    // Reads the current member line through the two references. Both passes below use this one
    // test, so the number of keys reserved equals the number of lines made.
    const auto above = [&] { return have.AsFloat() > want.AsFloat(); };
    // The keys of all the new lines in one call: one committed call a line
    // cost more than the lines' whole save.
    int lines = 0;
    for (ListQ->First(); !ListQ->Eof(); ListQ->Next())
        lines += above() ? 1 : 0;
    // NextKey gives the first key of a consecutive block: for 3 lines and a result of 501 the
    // lines get 501, 502 and 503. With no surplus no key is taken.
    int key = lines > 0 ? shell::NextKey(QStringLiteral("Movelist"), lines) : 0;
    int position = 0;
    for (ListQ->First(); !ListQ->Eof(); ListQ->Next()) {
        if (!above())
            continue;
        const double surplus = have.AsFloat() - want.AsFloat();
        UnprovedQ->Append();
        // Set before Post, so UnprovedQBeforePost finds a positive key and does not draw another
        // one.
        lineKey.setAsInteger(key++);
        lineMain.setValue(memberMain.Value());
        lineName.setValue(memberName.Value());
        lineArticle.setValue(memberArticle.Value());
        lineUnit.setValue(memberUnit.Value());
        lineMainUnit.setValue(memberUnit.Value());
        lineUnitName.setValue(memberUnitName.Value());
        // The member line's client and version are not carried over; the surplus is entered for no
        // client and no version.
        lineClient.setAsInteger(0);
        lineClientName.setAsString(QStringLiteral("Нет"));
        lineVersion.setAsInteger(0);
        // Numbers only the lines made, from 1 without gaps, whatever member lines were skipped
        // between them.
        linePosition.setAsInteger(++position);
        lineQuantity.setAsFloat(surplus);
        linePrice.setValue(memberPrice.Value());
        // Has to follow the quantity and the price, which it works from, and precede Post, so that
        // the results are posted with the line.
        if (calculate)
            LineCalculator->Recalc(views::TVisibleCalculator::PriceSCFVisible);
        UnprovedQ->Post();
    }
    // The loop leaves the members' list at its end and the new list on its last line; both go back
    // to the top.
    ListQ->First();
    UnprovedQ->First();
}

void TPlanUnionMoveF::LoadSettings(const controls::XmlNode &Node)
{
    // The same grids in the same order as in SaveSettings, so what was saved for one is loaded
    // into that one.
    LoadFormAndGrids(*this, Node, {ListG, UnprovedG});
}

void TPlanUnionMoveF::SaveSettings(controls::XmlNode &Node)
{
    SaveFormAndGrids(*this, Node, {ListG, UnprovedG});
}

// Clears the view's saved flag whenever the window is shown. Qt also sends this event when a
// minimised window is restored, so the flag is cleared then too.
void TPlanUnionMoveF::showEvent(QShowEvent *event)
{
    TDocumentForm::showEvent(event);
    if (View())
        View()->SetSaved(false);
}

} // namespace documents
