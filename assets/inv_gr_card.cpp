/*
 * Shows one group card, the group's own row above a grid of its member assets, and writes the
 * edits of both in one save. Init opens the two queries by the group's key and then fills the
 * lookups; field changes lead to UpdateActions, which sets the buttons. After a save or a removal
 * the form broadcasts the change and rereads the members. TInvGrCardOS creates the form and hands
 * the selected member to its opener. Depreciation, printing and the single card are reached by
 * name through TEntryPoints, so RegisterInvGrCard must run before the group card can be opened or
 * printed that way.
 */
#include "assets/inv_gr_card.h"

#include "assets/asset_common.h"
#include "assets/asset_operations.h"
#include "controls/db_edit.h"
#include "controls/grid_layout_desc.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/layout_store.h"
#include "controls/save_data_sets.h"
#include "platform/data/data_source.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/rtl/variant.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "platform/ui/view_notify.h"
#include "shell/containers/variant_map.h"
#include "shell/services/script_update_sql.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/entry_points.h"
#include "views/glb_rec.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace assets {

namespace {

// The same number as kNotifyAssetSaved in the single card's form; here it goes out with the
// group's key.
constexpr int kGrCardNotifySaved = 15;

QAbstractButton *grCardButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// key names the CardQ column that stores the choice and value the joined column that displays it,
// for example CDCLIENTMAF with MAF. Both have to be in the query's select list.
controls::TKivDBRefEdit *grCardRef(QWidget *parent, data::DataSource *source, const char *name, const char *reference,
                                   const char *key, const char *value)
{
    auto *e = new controls::TKivDBRefEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->SetReferenceName(QLatin1String(reference));
    e->SetDataSource(source);
    e->SetKeyField(QLatin1String(key));
    e->SetValueField(QLatin1String(value));
    e->setMinimumHeight(controls::TKivCustomRefEdit::kMinHeight);
    e->setMinimumWidth(260);
    return e;
}

// The object name is the field name with an E added: OBOZN gives "OBOZNE". Read-only suits columns
// that the join only displays.
controls::TDBEdit *grCardEdit(QWidget *parent, data::DataSource *source, const char *field, bool readOnly = false)
{
    auto *e = new controls::TDBEdit(parent);
    e->setObjectName(QLatin1String(field) + QStringLiteral("E"));
    e->setDataSource(source);
    e->setDataField(QLatin1String(field));
    e->setReadOnly(readOnly);
    return e;
}

} // namespace

// The view -------------------------------------------------------------------

TInvGrCardOS::TInvGrCardOS(Token token, const QString &params)
    : TAssetCardView(token, params)
{}

std::unique_ptr<views::TViewForm> TInvGrCardOS::FormClass()
{
    return std::make_unique<TInvGrCardOSForm>();
}

QString TInvGrCardOS::ViewName() const
{
    return QStringLiteral("Карточка: Инвентарная карточка группового учета ОС");
}

// A view without its form still reports AmortDependent, so an opener can read that much in either
// case.
void TInvGrCardOS::StoreSelection()
{
    if (auto *form = dynamic_cast<TInvGrCardOSForm *>(Form()))
        form->StoreSelection(Values());
    Values().SetValue(QStringLiteral("AmortDependent"), rtl::Variant(AmortDependent()));
}

// The key travels as parameter text: 512 becomes "ID=512". CheckCard is set before the view is
// handed out, so it is in place by the time the form asks for it on closing.
views::ViewPtr<TInvGrCardOS> CreateInvGrCard(int cdMain, bool CheckCard)
{
    views::ViewPtr<TInvGrCardOS> view =
        views::TView::make<TInvGrCardOS>(QStringLiteral("ID=") + QString::number(cdMain));
    view->SetCheckCard(CheckCard);
    return view;
}

// Gathers a message for each failed test instead of stopping at the first, so the user sees all
// the gaps together. An empty list means the card is complete.
QStringList MissingGroupCardFields(const InvCardFields &Card)
{
    QStringList messages;
    if (Card.cdClient == 0)
        messages << QStringLiteral("Не выбран ЦЕХ!!!");
    if (Card.cdClientMaf == 0)
        messages << QStringLiteral("Не выбрано мат.ответственное лицо");
    if (Card.cdEconomy == 0)
        messages << QStringLiteral("Не выбрана хоз.операция");
    if (Card.cdEquipKind == 0)
        messages << QStringLiteral("Не выбран вид ОС");
    if (Card.UsefullTimeInMonths == 13)
        messages << QStringLiteral("Не указан СПИ");
    return messages;
}

// The window ------------------------------------------------------------------

TInvGrCardOSForm::TInvGrCardOSForm(QWidget *parent)
    : TViewForm(parent)
{
    setObjectName(QStringLiteral("InvGrCardOSForm"));
    setWindowTitle(QStringLiteral("Инвентарная карточка группового учета ОС"));
    resize(900, 600);

    CardQ = detail::newQuery(this, "CardQ");
    // Edits stay in the query's cache until SaveDataSets sends them, which lets the group's row
    // and the members' rows go out together.
    CardQ->setCachedUpdates(true);
    CardQ->setKeyField(QStringLiteral("CDMAIN"));
    // Left joins: a group whose person or operation is not chosen yet still
    // opens, so that the user can choose them.
    CardQ->setSQL(
        QStringLiteral("select E.*, M.NAMED, M.OBOZN, C.CLIENT, MAF.CLIENT as MAF, G.cdEquipGroup + 1 as EQGRNUM, "
                       "G.NAME as EQGRNAME, ER.ECONOMY\n"
                       "from EquipRef E\n  join MainRef M on M.cdMain = E.cdMain\n"
                       "  left join ClientRef C on C.cdClient = E.cdClient\n"
                       "  left join ClientRef MAF on MAF.cdClient = E.cdClientMAF and E.cdClientMAF <> 0\n"
                       "  left join EquipGroupRef G on G.cdEquipGroup = E.cdEquipGroup\n"
                       "  left join EconomyRef ER on ER.cdEconomy = E.cdEconomy and E.cdEconomy <> 0\n"
                       "where E.cdMain = :cdMainGroup"));
    auto *cardUpd = new shell::TScriptUpdateSQL(this);
    // The row is joined from two tables, so one edit takes two updates, parted by the "^" entry.
    // Only the columns named here reach the database: a field newly opened for editing has to be
    // added, or its changes are lost. OLD_CDMAIN is the key as it was read.
    cardUpd->setModifySQL(
        {QStringLiteral("update MainRef set Obozn = :OBOZN, Named = :NAMED where cdMain = :OLD_CDMAIN"),
         QStringLiteral("^"),
         QStringLiteral("update EquipRef set cdOS_GroupRef = :CDOS_GROUPREF, cdEquipKind = :CDEQUIPKIND, "
                        "UsefullTimeInMonths = :USEFULLTIMEINMONTHS, cdClientMAF = :CDCLIENTMAF, cdClient = "
                        ":CDCLIENT, cdEconomy = :CDECONOMY where cdMain = :OLD_CDMAIN")});
    CardQ->setUpdateObject(cardUpd);
    // Hooks the fields at every opening. FieldChanged compares upper-case names, hence toUpper().
    CardQ->AfterOpen = [this](data::DataSet &set) {
        for (int i = 0; i < set.FieldCount(); ++i)
            set.Fields(i)->setOnChange([this](data::Field &field) {
                ui::guarded([this, &field] { FieldChanged(field.FieldName().toUpper()); }, this);
            });
    };
    CardDS = new data::DataSource(CardQ, this);

    // Left joins: a member whose references miss a row still shows.
    ListQ = detail::newQuery(this, "ListQ");
    ListQ->setCachedUpdates(true);
    ListQ->setKeyField(QStringLiteral("CDMAIN"));
    // Named is text, so it is padded on the left to 200 characters for sorting: 9 then comes
    // before 10, where plain text would put 10 first. Dividing by 12.0 keeps the fraction, so 30
    // months show as 2.5 years. The last condition keeps the group's own row out of its list of
    // members.
    ListQ->setSQL(QStringLiteral(
        "select cast(lpad(trim(M.Named), 200) as varchar(200)) as SORTNAMED, E.cdMain, M.Obozn, M.Named, "
        "E.DateIntro, M.cdMSH, 0 as CDMSHMAIN, ' ' as MSH, E.CostBalans, E.Cost_Virgin, E.RestSum, E.DateLiquid, "
        "T.NameLiquid, round(E.UsefullTimeInMonths / 12.0, 1) as USEFULLTIME, C.Client, E.cdSignInv, "
        "E.Kind_Credit, E.cdBlnAcc, E.Metal, E.cdOS_GroupRef, E.cdMainGroup, E.cdOS_GroupRef + 1 as OSGROUP, "
        "E.cdEquipKind, E.UsefullTimeInMonths, E.cdClientMAF, E.cdEconomy, MAF.Client as MAF, K.Name as "
        "EQUIPKIND, ER.Economy\n"
        "from EquipRef E\n  join MainRef M on M.cdMain = E.cdMain\n"
        "  left join TypeLiquid T on T.cdTypeLiquid = E.cdTypeLiquid and E.cdTypeLiquid <> 0\n"
        "  left join ClientRef C on C.cdClient = E.cdClient\n"
        "  left join ClientRef MAF on MAF.cdClient = E.cdClientMAF and E.cdClientMAF <> 0\n"
        "  left join EquipKindRef K on K.cdEquipKind = E.cdEquipKind\n"
        "  left join EconomyRef ER on ER.cdEconomy = E.cdEconomy\n"
        "where E.cdMainGroup = :cdMainGroup and E.cdMain <> :cdMainGroup\norder by 1"));
    // A member taken out leaves through the same save as the pending names.
    auto *listUpd = new shell::TScriptUpdateSQL(this);
    // CDMAINGROUP is written along with the two names because TakeOutBtnClick removes a member by
    // changing that column.
    listUpd->setModifySQL(
        {QStringLiteral("update MainRef set Obozn = :OBOZN, Named = :NAMED where cdMain = :OLD_CDMAIN"),
         QStringLiteral("^"),
         QStringLiteral("update EquipRef set cdMainGroup = :CDMAINGROUP where cdMain = :OLD_CDMAIN")});
    ListQ->setUpdateObject(listUpd);
    // The grid may edit members but neither add nor delete them: both attempts are cancelled
    // without a message. In this form a member leaves only through TakeOutBtnClick.
    ListQ->BeforeInsert = [](data::DataSet &) { data::abortSilently(); };
    ListQ->BeforeDelete = [](data::DataSet &) { data::abortSilently(); };
    ListQ->AfterPost = [this](data::DataSet &) { UpdateActions(); };
    // These are the two columns typed into in the grid. Hooking them refreshes the save button on
    // the change itself; AfterPost does so once more when the row is posted.
    ListQ->AfterOpen = [this](data::DataSet &set) {
        for (const char *name : {"OBOZN", "NAMED"})
            set.FieldByName(QLatin1String(name))->setOnChange([this](data::Field &) { UpdateActions(); });
    };

    // Neither lookup depends on the group, so Init opens them once and OpenAll does not touch
    // them.
    GroupQ = detail::newQuery(this, "GroupQ");
    GroupQ->setSQL(QStringLiteral("select * from OS_GroupRef order by cdOS_Group"));
    KindQ = detail::newQuery(this, "KindQ");
    KindQ->setSQL(QStringLiteral("select cdEquipKind, Name from EQUIPKINDREF order by cdEquipKind"));

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    setCentralWidget(central);
    auto *tools = new QHBoxLayout;
    layout->addLayout(tools);
    SaveBtn = grCardButton(central, "SaveBtn", QStringLiteral("Сохранить"));
    SaveBtn->setToolTip(QStringLiteral("Сохранить (установленные значения действуют для всех ОС в группе)"));
    SaveBtn->setShortcut(QKeySequence(Qt::Key_F2));
    SelectBtn = grCardButton(central, "SelectBtn", QStringLiteral("Выбрать"));
    SelectBtn->setToolTip(QStringLiteral("Выбрать указанное ОС"));
    EditBtn = grCardButton(central, "EditBtn", QStringLiteral("Редактировать"));
    EditBtn->setToolTip(QStringLiteral("Редактировать указанное ОС <F4>"));
    EditBtn->setShortcut(QKeySequence(Qt::Key_F4));
    TakeOutBtn = grCardButton(central, "TakeOutBtn", QStringLiteral("Вывести из группы"));
    TakeOutBtn->setToolTip(QStringLiteral("Вывести указанное ОС из состава Групповой карточки"));
    for (QAbstractButton *b : {SaveBtn, SelectBtn, EditBtn, TakeOutBtn})
        tools->addWidget(b);
    tools->addStretch();
    // The handlers run inside ui::guarded, because an exception must not escape from a Qt slot.
    connect(SaveBtn, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { SaveBtnClick(); }, this); });
    connect(SelectBtn, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { SelectBtnClick(); }, this); });
    connect(EditBtn, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { EditBtnClick(); }, this); });
    connect(TakeOutBtn, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { TakeOutBtnClick(); }, this); });

    QMenu *amort = menuBar()->addMenu(QStringLiteral("Амортизация"));
    amort->setObjectName(QStringLiteral("AmortMI"));
    AmCalcMI = amort->addAction(QStringLiteral("Начислить"));
    AmCalcMI->setObjectName(QStringLiteral("AmCalcMI"));
    AmDelMI = amort->addAction(QStringLiteral("Удалить"));
    AmDelMI->setObjectName(QStringLiteral("AmDelMI"));
    QMenu *print = menuBar()->addMenu(QStringLiteral("Печать"));
    print->setObjectName(QStringLiteral("PrintMenu"));
    PrintMI = print->addAction(QStringLiteral("Инвентарная карточка группового учета (ОС-6б)"));
    PrintMI->setObjectName(QStringLiteral("PrintMI"));
    menuBar()->addMenu(QStringLiteral("Сервис"))->setObjectName(QStringLiteral("ServiceMenu"));
    connect(AmCalcMI, &QAction::triggered, this, [this] { ui::guarded([this] { AmCalcMIClick(); }, this); });
    connect(AmDelMI, &QAction::triggered, this, [this] { ui::guarded([this] { AmDelMIClick(); }, this); });
    connect(PrintMI, &QAction::triggered, this, [this] { ui::guarded([this] { PrintMIClick(); }, this); });

    // BuildCommon puts its panel into the layout itself, while BuildList only creates the grid.
    // The grid is therefore added after both, below the panel, and its stretch of 1 gives it the
    // spare height.
    BuildCommon();
    BuildList();
    layout->addWidget(ListGr, 1);
}

TInvGrCardOSForm::~TInvGrCardOSForm() = default;

void TInvGrCardOSForm::BuildCommon()
{
    auto *box = new QWidget(centralWidget());
    box->setObjectName(QStringLiteral("CommonPanel"));
    auto *grid = new QGridLayout(box);
    int row = 0;
    // Each pair takes two grid columns: col 0 puts the label in 0 and the control in 1, col 1 uses
    // 2 and 3. row is captured by reference, so the ++row between the calls moves the next pair
    // down.
    const auto place = [&](const QString &caption, QWidget *control, int col = 0) {
        auto *label = new QLabel(caption, box);
        label->setBuddy(control);
        grid->addWidget(label, row, col * 2);
        grid->addWidget(control, row, col * 2 + 1);
    };
    place(QStringLiteral("Наименование групповой ИК"), grCardEdit(box, CardDS, "OBOZN"));
    place(QStringLiteral("Номер групповой ИК"), grCardEdit(box, CardDS, "NAMED"), 1);
    ++row;
    place(QStringLiteral("Подразделение"), grCardRef(box, CardDS, "ClientRE", "FirmRef", "CDCLIENT", "CLIENT"));
    // The combo has no list yet. Init supplies it once GroupQ is open, and does the same for
    // KindCB.
    GroupCB = new controls::TDBLookupCombo(box);
    GroupCB->setObjectName(QStringLiteral("OSGroupCB"));
    GroupCB->setDataSource(CardDS);
    GroupCB->setDataField(QStringLiteral("CDOS_GROUPREF"));
    place(QStringLiteral("Группа ОС"), GroupCB, 1);
    ++row;
    place(QStringLiteral("Срок полезного использования (мес.)"), grCardEdit(box, CardDS, "USEFULLTIMEINMONTHS"));
    KindCB = new controls::TDBLookupCombo(box);
    KindCB->setObjectName(QStringLiteral("KindCB"));
    KindCB->setDataSource(CardDS);
    KindCB->setDataField(QStringLiteral("CDEQUIPKIND"));
    place(QStringLiteral("Вид ОС"), KindCB, 1);
    ++row;
    place(QStringLiteral("Материально ответственное лицо"),
          grCardRef(box, CardDS, "MAFRE", "ClientRef", "CDCLIENTMAF", "MAF"));
    place(QStringLiteral("Хоз.операция"), grCardRef(box, CardDS, "EconomyRE", "EconomyRef", "CDECONOMY", "ECONOMY"), 1);
    ++row;
    auto *amGroup = new QWidget(box);
    auto *amRow = new QHBoxLayout(amGroup);
    amRow->setContentsMargins(0, 0, 0, 0);
    // Both edits are read-only, because number and name come from the joined group table and
    // cardUpd does not write them. The number is the stored key plus one, so key 2 shows as 3.
    controls::TDBEdit *num = grCardEdit(amGroup, CardDS, "EQGRNUM", true);
    num->setMaximumWidth(50);
    amRow->addWidget(num);
    amRow->addWidget(grCardEdit(amGroup, CardDS, "EQGRNAME", true), 1);
    place(QStringLiteral("Амортизационная группа:"), amGroup);
    ++row;
    auto *note = new QLabel(QStringLiteral("Установленные значения действуют для всех ОС в группе"), box);
    note->setObjectName(QStringLiteral("NoteLabel"));
    grid->addWidget(note, row, 0, 1, 4);
    // Relies on the constructor having given the central widget a QVBoxLayout before this method
    // is called.
    static_cast<QVBoxLayout *>(centralWidget()->layout())->addWidget(box);
}

void TInvGrCardOSForm::BuildList()
{
    ListGr = new controls::TKivDBGrid(centralWidget());
    ListGr->setObjectName(QStringLiteral("ListGr"));
    ListGr->setQuery(ListQ);
    // OBOZN and NAMED are the two columns open to typing, matching the names that listUpd writes.
    // Opening another one needs its column added to that update as well.
    std::vector<controls::TKivColumnDesc> columns{detail::column("CDMAIN", "Код карт.", 70, true),
                                                  detail::column("OBOZN", "Наименование", 220, false),
                                                  detail::column("NAMED", "Инв.номер", 90, false),
                                                  detail::column("DATEINTRO", "Дата ввода", 80, true),
                                                  detail::column("COST_VIRGIN", "Первонач. стоимость", 110, true),
                                                  detail::column("USEFULLTIME", "Срок полезн. использ.", 90, true),
                                                  detail::column("DATELIQUID", "Дата выбытия", 80, true),
                                                  detail::column("NAMELIQUID", "Причина выбытия", 140, true)};
    // Index 4 is COST_VIRGIN by its place in the list above, so a column inserted before it shifts
    // both settings. They are made before SetColumns receives the list.
    columns[4].DisplayFormat = QStringLiteral("0.00");
    columns[4].Alignment = controls::ColumnAlignment::Right;
    // These columns are added switched off, with the bare field name as their caption.
    for (const char *hidden : {"COSTBALANS", "RESTSUM", "CLIENT", "MAF", "EQUIPKIND", "ECONOMY", "CDBLNACC"})
        columns.push_back(detail::column(hidden, hidden, 80, true, false));
    ListGr->SetColumns(columns);
    // A double click does what the active button would do: it chooses the member in select mode
    // and opens its card otherwise.
    connect(ListGr, &QAbstractItemView::doubleClicked, this, [this] {
        ui::guarded(
            [this] {
                if (SelectMode())
                    SelectBtnClick();
                else
                    EditBtnClick();
            },
            this);
    });
}

TInvGrCardOS *TInvGrCardOSForm::GroupCard() const
{
    return dynamic_cast<TInvGrCardOS *>(View());
}

// The view's key comes first, so it holds even while CardQ is closed for rereading. The row's key
// serves only a form without a group view.
int TInvGrCardOSForm::GroupKey() const
{
    return GroupCard() ? GroupCard()->cdMain() : detail::fieldInt(*CardQ, "CDMAIN");
}

// Both queries name their parameter cdMainGroup, which lets one loop open them. m_opening keeps
// FieldChanged from taking the reading for an edit and setting AmortDependent.
void TInvGrCardOSForm::OpenAll()
{
    m_opening = true;
    for (controls::TKivQuery *q : {CardQ, ListQ}) {
        q->Close();
        q->ParamByName(QStringLiteral("cdMainGroup")).setValue(GroupKey());
        q->Open();
    }
    m_opening = false;
}

void TInvGrCardOSForm::Init(bool SelectMode, bool &Cancel)
{
    TViewForm::Init(SelectMode, Cancel);
    if (Cancel)
        return;
    OpenAll();
    GroupQ->Open();
    KindQ->Open();
    // The lists are attached after their queries are open, so the combos can show names for the
    // keys already in the row.
    GroupCB->setList(*GroupQ, QStringLiteral("CDOS_GROUP"), QStringLiteral("NAME"));
    KindCB->setList(*KindQ, QStringLiteral("CDEQUIPKIND"), QStringLiteral("NAME"));
    // Starts each showing from "no". FieldChanged or a member's card edited from here may raise
    // it, and StoreSelection passes it to the opener.
    if (GroupCard())
        GroupCard()->SetAmortDependent(false);
    // The reports in the menu built below read the asset to print from this global record, so it
    // has to hold the group's key.
    GlbRec().cdMain = GroupKey();
    views::TEntryPoints &points = views::TEntryPoints::instance();
    if (points.HasCall(QStringLiteral("TMenuGenerator.BuildReportMenu")))
        points.Invoke(QStringLiteral("TMenuGenerator.BuildReportMenu"),
                      {QVariant::fromValue<QObject *>(menuBar()), QStringLiteral("OSGroupCardMain")});
    UpdateActions();
}

// The member's key is noted before OpenAll closes the list, so the same row can be found again
// afterwards.
void TInvGrCardOSForm::RefreshData()
{
    const int at = detail::fieldInt(*ListQ, "CDMAIN");
    OpenAll();
    if (at != 0)
        ListQ->Locate(QStringLiteral("CDMAIN"), at);
    if (View())
        View()->SetSaved(true);
    UpdateActions();
}

// The parameter set by OpenAll still applies, so reopening is enough. 0 means there is no row to
// return to, and the search is skipped.
void TInvGrCardOSForm::ReopenList(int at)
{
    ListQ->Close();
    ListQ->Open();
    if (at != 0)
        ListQ->Locate(QStringLiteral("CDMAIN"), at);
}

bool TInvGrCardOSForm::IsModified()
{
    return AssetCardSetsModified({CardQ, ListQ});
}

// The two modes exclude each other: choosing is possible only in select mode, and saving, editing
// and taking out only outside it. Taking out also needs a member in the list; for editing,
// EditBtnClick makes that test itself.
void TInvGrCardOSForm::UpdateActions()
{
    TViewForm::UpdateActions();
    // Null until the constructor has made the buttons; an earlier call ends here.
    if (!SaveBtn)
        return;
    SaveBtn->setEnabled(!SelectMode() && IsModified());
    SelectBtn->setEnabled(SelectMode());
    EditBtn->setEnabled(!SelectMode());
    const bool any = ListQ->Active() && !ListQ->IsEmpty();
    TakeOutBtn->setEnabled(!SelectMode() && any);
}

void TInvGrCardOSForm::FieldChanged(const QString &name)
{
    if (m_opening)
        return;
    // Of the group's fields these two affect the documents of its assets. Other changes only
    // refresh the buttons.
    if ((name == QLatin1String("USEFULLTIMEINMONTHS") || name == QLatin1String("CDECONOMY")) && GroupCard())
        GroupCard()->SetAmortDependent(true);
    UpdateActions();
}

bool TInvGrCardOSForm::Save()
{
    bool success = false;
    // Noted before the save, because the reread below would otherwise lose the user's place in the
    // list.
    const int at = detail::fieldInt(*ListQ, "CDMAIN");
    const bool any = controls::SaveDataSets({CardQ, ListQ}, success);
    // A save that succeeds with nothing to write still marks the view as saved, but sends no
    // message and leaves the list as it is. The method then returns false, as it does after a
    // failure, so the result alone does not tell the two apart.
    if (success) {
        if (View())
            View()->SetSaved(true);
        if (any) {
            shell::BroadcastToViewForms(ui::WM_VIEWNOTIFY, kGrCardNotifySaved, GroupKey());
            // The members took the group's values in the database.
            ReopenList(at);
        }
    }
    UpdateActions();
    return success && any;
}

void TInvGrCardOSForm::SaveBtnClick()
{
    Save();
}

void TInvGrCardOSForm::SelectBtnClick()
{
    // Tested here as well as in UpdateActions, because a double click arrives without passing
    // through the button.
    if (!SelectMode() || !ListQ->Active() || ListQ->IsEmpty())
        return;
    setModalResult(1);
}

void TInvGrCardOSForm::EditBtnClick()
{
    if (SelectMode() || !ListQ->Active() || ListQ->IsEmpty())
        return;
    const int member = detail::fieldInt(*ListQ, "CDMAIN");
    views::TEntryPoints &points = views::TEntryPoints::instance();
    // The single card is made by its registered name, so this code needs nothing of its class. The
    // result is null when no view comes back, and nothing is opened then.
    views::ViewPtr<views::TView> card = points.MakeView(QStringLiteral("TInvCard.CreateByMain"), {member});
    if (!card)
        return;
    // The member's card checks its required fields on closing only if this group card was itself
    // opened with the check.
    card->SetProperty(QStringLiteral("CheckCard"), rtl::Variant(GroupCard() && GroupCard()->CheckCard()));
    // Outside a modal group card the member's card is shown on its own and ownership passes to
    // Show, so the view must not be touched after the move. What follows applies to the modal
    // case, where the result can be awaited.
    if (!Modal()) {
        views::TView::Show(std::move(card));
        return;
    }
    card->ShowModal();
    if (!card->Saved())
        return;
    // The member may have new names or sums, so the list is reread and the same member found
    // again.
    ReopenList(member);
    // A change in a member that affects documents is passed up to the group's view, and from there
    // reaches the group's own opener.
    rtl::Variant dependent;
    card->GetProperty(QStringLiteral("AmortDependent"), dependent);
    if (dependent.toBool() && GroupCard())
        GroupCard()->SetAmortDependent(true);
    UpdateActions();
}

void TInvGrCardOSForm::TakeOutBtnClick()
{
    if (SelectMode() || !ListQ->Active() || ListQ->IsEmpty())
        return;
    // "No" is the preselected answer, so a hasty Enter removes nothing.
    if (ui::DialogService::instance().MessageBox(
            QStringLiteral("Внимание!"), QStringLiteral("Вывести выбранное ОС из Групповой карточки?"),
            ui::MessageKind::Confirmation, {ui::Button::Yes, ui::Button::No}, ui::Button::No)
        != ui::Button::Yes)
        return;
    // The member leaves in the same transaction as the names typed before,
    // so neither is lost when the list reopens; a failure keeps both.
    if (!ListQ->isEditing())
        ListQ->Edit();
    // 0 means the asset belongs to no group. Posting puts the change into the cache, listUpd
    // writes it, and the list's condition on cdMainGroup then leaves the asset out. A row already
    // in editing is used as it stands, so a name half typed goes along.
    ListQ->FieldByName(QStringLiteral("CDMAINGROUP"))->setAsInteger(0);
    ListQ->Post();
    bool success = false;
    controls::SaveDataSets({CardQ, ListQ}, success);
    if (!success)
        return;
    shell::BroadcastToViewForms(ui::WM_VIEWNOTIFY, kGrCardNotifySaved, GroupKey());
    // Called with 0 because the current member has just left the list and there is no row to go
    // back to.
    ReopenList(0);
    if (View())
        View()->SetSaved(true);
    UpdateActions();
}

void TInvGrCardOSForm::AmCalcMIClick()
{
    // The arguments go by position: the key first, then the kind from the group's own row.
    views::TEntryPoints::instance().Invoke(QStringLiteral("CalcAmortOne"),
                                           {GroupKey(), detail::fieldInt(*CardQ, "CDSIGNINV")});
}

void TInvGrCardOSForm::AmDelMIClick()
{
    // The order differs from CalcAmortOne above: here the kind is second and the key comes last.
    views::TEntryPoints::instance().Invoke(QStringLiteral("DeleteAmort"),
                                           {-1, detail::fieldInt(*CardQ, "CDSIGNINV"), GroupKey()});
}

void TInvGrCardOSForm::PrintMIClick()
{
    views::TEntryPoints::instance().Invoke(QStringLiteral("PrintGroupInventoryCard"),
                                           {GroupKey(), detail::fieldInt(*CardQ, "CDCLIENT")});
}

// Fills only what MissingGroupCardFields reads; the other members of the structure keep their
// defaults.
QStringList TInvGrCardOSForm::MissingFields() const
{
    InvCardFields f;
    f.cdClient = detail::fieldInt(*CardQ, "CDCLIENT");
    f.cdClientMaf = detail::fieldInt(*CardQ, "CDCLIENTMAF");
    f.cdEconomy = detail::fieldInt(*CardQ, "CDECONOMY");
    f.cdEquipKind = detail::fieldInt(*CardQ, "CDEQUIPKIND");
    f.UsefullTimeInMonths = detail::fieldInt(*CardQ, "USEFULLTIMEINMONTHS");
    return MissingGroupCardFields(f);
}

bool TInvGrCardOSForm::CanClose()
{
    if (!IsModified())
        return true;
    // The callback looks at IsModified again instead of using Save's result, because Save also
    // returns false when there was nothing to write. Changes still pending after the attempt are
    // what marks it as failed.
    return AskSaveAndCheckCard(
        this,
        [this] {
            Save();
            return !IsModified();
        },
        GroupCard() && GroupCard()->CheckCard() && InvCardCheckEnabled(), [this] { return MissingFields(); });
}

// The values come from the current member and not from the group. A closed list or an absent field
// puts a null, so every name is present for the reader. Most names match those stored by the
// single card's form.
void TInvGrCardOSForm::StoreSelection(shell::TVariantMap &Values)
{
    const auto put = [&](const char *name, const char *field) {
        const data::Field *f = ListQ->Active() ? ListQ->FindField(QLatin1String(field)) : nullptr;
        Values.SetValue(QLatin1String(name), f ? rtl::Variant::fromQVariant(f->Value()) : rtl::Variant::null());
    };
    put("cdMain", "CDMAIN");
    put("Obozn", "OBOZN");
    put("Named", "NAMED");
    put("CostBalans", "COSTBALANS");
    put("Cost_Virgin", "COST_VIRGIN");
    put("cdMSH", "CDMSH");
    put("cdMSHMain", "CDMSHMAIN");
    put("RestSum", "RESTSUM");
    put("Kind_Credit", "KIND_CREDIT");
    put("Metal", "METAL");
    put("cdOS_Group", "CDOS_GROUPREF");
    put("cdBlnAcc", "CDBLNACC");
}

void TInvGrCardOSForm::LoadSettings(const controls::XmlNode &Node)
{
    TViewForm::LoadSettings(Node);
    controls::GridLayoutDesc layout = ListGr->layoutDesc();
    // The layout is stored under the grid's object name, here and in SaveSettings, so the name
    // must stay the same between the two.
    controls::LoadGridLayoutNode(Node, layout, ListQ, ListGr->objectName());
    ListGr->applyLayoutDesc(layout);
}

void TInvGrCardOSForm::SaveSettings(controls::XmlNode &Node)
{
    TViewForm::SaveSettings(Node);
    controls::SaveGridLayoutNode(Node, ListGr->layoutDesc(), ListQ, ListGr->objectName());
}

// The print -------------------------------------------------------------------

bool PrintGroupInventoryCard(int cdMain, int cdClient)
{
    // The proposed date is the end of the working period when StoreVars has one that reads as
    // dd.MM.yyyy: "30.06.2005" is taken. Empty or malformed text gives an invalid date, and
    // today's is kept.
    QDate onDate = QDate::currentDate();
    if (shell::StoreVars) {
        const QDate stop = QDate::fromString(shell::StoreVars->StopDate(), QStringLiteral("dd.MM.yyyy"));
        if (stop.isValid())
            onDate = stop;
    }
    TAssetOperationDlg dialog(QStringLiteral("Ввод параметров"));
    dialog.setObjectName(QStringLiteral("GrInvCardParamsDlg"));
    dialog.SetHeading(QStringLiteral("Инвентарная карточка группового учета ОС"));
    // The name "OnDateE" is how DateOf finds the value again below, so both must be spelled alike.
    dialog.AddDate("OnDateE", QStringLiteral("Дата составления"), onDate);
    if (!RunOperationDialog(dialog))
        return false;
    // Names and values pair by position. The date is the one left in the dialog, which the user
    // may have changed; a cancelled dialog has already returned false without a preview.
    return PreviewAssetReport(QStringLiteral("gr_inv_card_os6b.xml"), QStringLiteral("GrInvCardOSFR"),
                              {QStringLiteral("cdMain"), QStringLiteral("OnDate"), QStringLiteral("cdClient")},
                              {cdMain, dialog.DateOf("OnDateE"), cdClient});
}

void RegisterInvGrCard()
{
    views::TEntryPoints &points = views::TEntryPoints::instance();
    points.RegisterView(QStringLiteral("TInvGrCardOS.Create"), [](const QVariantList &args) {
        // Arguments left out become key 0 and no check. The variable is declared with the base
        // type so that the lambda returns a plain view pointer and not one of the derived class.
        views::ViewPtr<views::TView> view = CreateInvGrCard(args.value(0, 0).toInt(), args.value(1, false).toBool());
        return view;
    });
    // This is the name PrintMIClick invokes, with the asset first and the client second. A missing
    // argument reads as 0.
    points.RegisterCall(QStringLiteral("PrintGroupInventoryCard"), [](const QVariantList &args) {
        return QVariant(PrintGroupInventoryCard(args.value(0).toInt(), args.value(1).toInt()));
    });
}

// Has to name exactly what RegisterInvGrCard registered; a view or call added there needs its line
// here.
void UnregisterInvGrCard()
{
    views::TEntryPoints &points = views::TEntryPoints::instance();
    points.Unregister(QStringLiteral("TInvGrCardOS.Create"));
    points.Unregister(QStringLiteral("PrintGroupInventoryCard"));
}

} // namespace assets
