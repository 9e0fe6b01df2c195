/*
 * Shows the lines of the documents linked to one combined document, summed into groups, and lets
 * the user correct the groups' sums. Init opens the query for the view's document and attaches a
 * calculator to it, which the menu item switches on and off. Changed rows wait in the cache until
 * Save sends each through a stored procedure, and the list is then read again. Save also takes on
 * the identity of a linked document before notifying other windows, which is how the combined
 * document's card knows to refresh.
 */
#include "documents/in_union_move_new_form.h"

#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/save_data_sets.h"
#include "controls/xml_node.h"
#include "documents/card_support.h"
#include "documents/in_union_move.h"
#include "platform/data/data_source.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/update_sql.h"
#include "platform/ui/guarded.h"
#include "platform/ui/view_notify.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/sql_utils.h"
#include "views/visible_calculator.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

namespace documents {

namespace {

// A row is one linked document's lines of an item in a unit, with a
// parameter and a VAT rate: the procedure spreads a changed sum over exactly
// those lines. The rows of one item keep their order over a save.
const QString kInUnionMoveSelect = QStringLiteral(
    "select DL.cdDocumTo, L.cdMain, L.cdDocum, D.cdSignDocum, M.Obozn, L.AddPrm, L.NDS_P, L.cdMsh, Ms.Msh,\n"
    "  sum(L.DocHowManyVisible) DocHowManyVisible, sum(L.HowManyVisible) HowManyVisible,\n"
    "  sum(L.SummaSCFVisible) SummaSCFVisible, sum(L.SummNDSVisible) SummNDSVisible,\n"
    "  sum(L.SummaVisible) SummaVisible, sum(L.Summa) SummaBook, max(L.Options) Options\n"
    "from DocumLink DL\n"
    "join MoveList L on L.cdDocum = DL.cdDocumFrom\n"
    "join DocumRef D on D.cdDocum = L.cdDocum\n"
    "join MainRef M on M.cdMain = L.cdMain\n"
    "join MshRef Ms on Ms.cdMsh = L.cdMsh\n"
    "where DL.cdDocumTo = :cdDocumTo\n"
    "group by DL.cdDocumTo, L.cdMain, L.cdDocum, D.cdSignDocum, M.Obozn, L.AddPrm, L.NDS_P, L.cdMsh, Ms.Msh\n"
    "order by M.Obozn, L.cdMain, Ms.Msh, L.cdDocum, L.AddPrm, L.NDS_P");

// One grid column; the table below is turned into column descriptions in the constructor, in the
// same order.
struct InUnionMoveColumn
{
    const char *field;
    const char *caption;
    const char *format;
    bool readOnly;
};

// Only the three sums handed to the procedure as new values can be edited: without VAT, VAT, and
// the total. Making another column editable would need a statement that stores it.
const InUnionMoveColumn kInUnionMoveColumns[] = {
    {"CDMAIN", "Код ном", "", true},
    {"OBOZN", "Обозначение", "", true},
    {"NDS_P", "% НДС", "0.##", true},
    {"DOCHOWMANYVISIBLE", "Кол-во по док.", "0.####", true},
    {"HOWMANYVISIBLE", "Кол-во", "0.####", true},
    {"SUMMASCFVISIBLE", "Сумма без НДС", "0.00", false},
    {"SUMMNDSVISIBLE", "Сумма НДС", "0.00", false},
    {"SUMMAVISIBLE", "Сумма", "0.00", false},
    {"SUMMABOOK", "Уч. сумма", "0.00", true},
    {"ADDPRM", "Доп. пар.", "", true},
    {"MSH", "Ед. изм.", "", true},
};

} // namespace

TInUnionMoveNewForm::TInUnionMoveNewForm(QWidget *parent)
    : TViewForm(parent)
{
    setObjectName(QStringLiteral("InUnionMoveNewForm"));
    setWindowTitle(QStringLiteral("Объединенный список"));
    resize(900, 500);
    // With no data module the query is created without a connection, as in the combined document's
    // card.
    data::Connection *db = shell::DrugDataModule ? &shell::DrugDataModule->MainBase() : nullptr;
    ListQ = db ? new controls::TKivQuery(*db, this) : new controls::TKivQuery(this);
    ListQ->setObjectName(QStringLiteral("ListQ"));
    ListQ->setCachedUpdates(true);
    ListQ->setSQL(kInUnionMoveSelect);
    ListQ->Aggregates().Add(QStringLiteral("SUMMAVISIBLE"));
    ListUpd = new data::UpdateSql(this);
    ListUpd->setDataSet(ListQ);
    // Updating a grouped row cannot be a plain update, so the changed row goes to the procedure.
    // Document, item, unit, parameter and VAT rate name the group, and the three sums carry the
    // new values. The keys are passed as current values, without OLD_, which holds because the
    // grid lets none of them be edited.
    ListUpd->setModifySQL(QStringLiteral("execute procedure set_inunion_movelist (:cdDocumTo, :cdMain, :cdMsh, "
                                         ":AddPrm, :SummaSCFVisible, :SummNDSVisible, :SummaVisible, :cdDocum, "
                                         ":NDS_P)"));
    ListDS = new data::DataSource(ListQ, this);
    ListDS->setObjectName(QStringLiteral("ListDS"));
    DataSets() << ListQ;
    // The rows are the linked documents' lines: none is made or removed here.
    ListQ->BeforeInsert = [](data::DataSet &) { data::abortSilently(); };
    ListQ->BeforeDelete = [](data::DataSet &) { data::abortSilently(); };
    // Moving to another row counts as well as editing, since the handler also publishes the
    // current document and item.
    OnDataChange(*this, ListDS, [this] { DSDataChange(); });

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    ListGR = new controls::TKivDBGrid(central);
    ListGR->setObjectName(QStringLiteral("ListGR"));
    ListGR->setQuery(ListQ);
    std::vector<controls::TKivColumnDesc> columns;
    for (const InUnionMoveColumn &c : kInUnionMoveColumns) {
        controls::TKivColumnDesc d;
        d.FieldName = QLatin1String(c.field);
        d.TitleCaption = QString::fromUtf8(c.caption);
        d.DisplayFormat = QLatin1String(c.format);
        d.ReadOnly = c.readOnly;
        if (d.FieldName == QLatin1String("OBOZN"))
            d.Width = 220; // the item's name reads whole
        columns.push_back(d);
    }
    ListGR->SetColumns(columns);
    layout->addWidget(ListGR, 1);
    setCentralWidget(central);

    const SaveCommands save = AddSaveCommands(*this, [this] { SaveBtnClick(); });
    SaveBtn = save.button;
    SaveMI = save.item;
    auto *state = menuBar()->addMenu(QStringLiteral("Состояние"));
    state->setObjectName(QStringLiteral("N7"));
    CalcVisibleMnu = state->addAction(QStringLiteral("Пересчет полей"));
    CalcVisibleMnu->setObjectName(QStringLiteral("CalcVisibleMnu"));
    CalcVisibleMnu->setCheckable(true);
    CalcVisibleMnu->setChecked(true);
    // The signal is triggered, which setChecked does not emit, so setting the initial check above
    // starts nothing; Init reads the state itself.
    connect(CalcVisibleMnu, &QAction::triggered, this,
            [this] { ui::guarded([this] { CalcVisibleMnuClick(); }, this); });
    if (HelpMainMI)
        menuBar()->addMenu(HelpMainMI); // help stays the last menu
}

TInUnionMoveNewForm::~TInUnionMoveNewForm()
{
    // The calculator was built on ListQ, so it goes first, while the query still exists. The
    // source is then disconnected because it is destroyed as a child, after this form's own
    // members.
    LineCalculator.reset();
    disconnect(ListDS, nullptr, this, nullptr);
    ListQ->BeforeInsert = ListQ->BeforeDelete = nullptr;
}

// Gives 0 when the view is missing or is not a TInUnionMove.
int TInUnionMoveNewForm::CombinedDocument() const
{
    const auto *view = dynamic_cast<const TInUnionMove *>(View());
    return view ? view->cdDocum : 0;
}

void TInUnionMoveNewForm::Init(bool SelectMode, bool &Cancel)
{
    TViewForm::Init(SelectMode, Cancel);
    ListQ->Close();
    ListQ->ParamByName(QStringLiteral("cdDocumTo")).setAsInteger(CombinedDocument());
    ListQ->Open();
    // Created once, even if Init runs again; its state is set each time from the menu's check
    // mark.
    if (!LineCalculator)
        LineCalculator = std::make_unique<views::TVisibleCalculator>(*ListQ);
    LineCalculator->setActive(CalcVisibleMnu->isChecked());
    GlbRec().SetcdDocum(CombinedDocument());
    DSDataChange();
}

void TInUnionMoveNewForm::CalcVisibleMnuClick()
{
    if (LineCalculator)
        LineCalculator->setActive(CalcVisibleMnu->isChecked());
}

// These five columns single out a row within one combined document, because the other grouping
// columns follow from them. The values are collected in the order of the names, as Locate pairs
// them: document 512, item 40, unit 1, an empty parameter and rate 20 make one position. An empty
// list leaves nothing to look for.
void TInUnionMoveNewForm::RefreshData()
{
    const QString keys = QStringLiteral("CDDOCUM;CDMAIN;CDMSH;ADDPRM;NDS_P");
    QVariantList at;
    if (ListQ->Active() && !ListQ->IsEmpty())
        for (const QString &name : keys.split(QLatin1Char(';')))
            at << ListQ->FieldByName(name)->Value();
    ListQ->Close();
    ListQ->Open();
    if (!at.isEmpty())
        ListQ->Locate(keys, at);
    DSDataChange();
}

bool TInUnionMoveNewForm::IsModified()
{
    return ListQ->HasChanges();
}

bool TInUnionMoveNewForm::Save()
{
    bool success = false;
    controls::SaveDataSets({ListQ}, success);
    if (success) {
        TViewForm::Save();
        if (View())
            View()->SetSaved(true);
        // The current row's linked document stands for the whole list. The card reacts only to
        // types 1 and 40 and then rereads all its links, so naming one of them is enough even when
        // several were changed. An empty list leaves the identity as it was.
        if (!ListQ->IsEmpty())
            Identity() = views::TViewIdentity{ListQ->FieldByName(QStringLiteral("CDDOCUM"))->AsInteger(),
                                              ListQ->FieldByName(QStringLiteral("CDSIGNDOCUM"))->AsInteger(), false};
        shell::BroadcastToViewForms(ui::WM_VIEWNOTIFY, views::kNotifySaved, ui::windowPayload(this));
    }
    DSDataChange();
    return success;
}

void TInUnionMoveNewForm::SaveBtnClick()
{
    // The rows are read back after a successful save, so the grid shows the sums as the procedure
    // spread them; after a failed one the cached corrections stay.
    if (Save())
        RefreshData();
}

bool TInUnionMoveNewForm::CanClose()
{
    return AskSaveOnClose(*this, ListQ->Active() && ListQ->HasChanges());
}

void TInUnionMoveNewForm::DSDataChange()
{
    const bool modified = ListQ->Active() && IsModified();
    SaveBtn->setEnabled(modified);
    SaveMI->setEnabled(modified);
    // With no rows the shared record keeps its last document and item.
    if (ListQ->Active() && !ListQ->IsEmpty()) {
        GlbRec().cdDocumList = ListQ->FieldByName(QStringLiteral("CDDOCUM"))->AsInteger();
        GlbRec().cdMain = ListQ->FieldByName(QStringLiteral("CDMAIN"))->AsInteger();
    }
}

void TInUnionMoveNewForm::LoadSettings(const controls::XmlNode &Node)
{
    LoadFormAndGrids(*this, Node, {ListGR});
}

void TInUnionMoveNewForm::SaveSettings(controls::XmlNode &Node)
{
    SaveFormAndGrids(*this, Node, {ListGR});
}

// Clears the saved mark at each showing, so that it reflects only saves made since then.
void TInUnionMoveNewForm::showEvent(QShowEvent *event)
{
    TViewForm::showEvent(event);
    if (View())
        View()->SetSaved(false);
}

} // namespace documents
