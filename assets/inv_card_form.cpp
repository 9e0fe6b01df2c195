// The inventory card's window: its data sets and six pages. Its behaviour
// (opening, field rules, saving, closing, the page buttons) is in
// inv_card_form_logic.cpp.

#include "assets/inv_card_form.h"

#include "assets/asset_common.h"
#include "controls/db_edit.h"
#include "controls/grid_layout_desc.h"
#include "controls/kiv_db_date_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/ob_context.h"
#include "controls/ob_db_navigator.h"
#include "platform/data/data_source.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/update_sql.h"
#include "platform/ui/guarded.h"
#include "shell/services/script_update_sql.h"
#include "shell/services/sql_utils.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace assets {

namespace {

// The EquipRef columns the card writes, with the value a NOT NULL column
// takes when the card leaves it empty (empty: the column takes NULL).
struct Column
{
    // The name serves three ways: as the EquipRef column, as the CardQ field that E.* returns, and
    // as the statement parameter that param() makes from it. The spelling therefore has to match
    // the column, or both statements fail.
    const char *name;
    // Written as it would stand in SQL: a bare integer such as 0 or 1, or text in single quotes
    // such as 'N'. FillInvCardDefaults reads these two forms and no others; a decimal like 0.5
    // would go through toInt() and become 0.
    const char *none;
};

// One entry carries a column into the insert, the update and the defaults together. The key CDMAIN
// and OLD_COEFFICIENT, whose field has a different name, are written out by hand in equipUpd. An
// EquipRef column that is in neither place can be shown on a page, but what is typed into it is
// not saved.
constexpr Column kColumns[] = {
    {"MODEL", ""},
    {"TECHINFO", ""},
    {"MADEINFO", ""},
    {"ADDINFO", ""},
    {"PLACE", ""},
    {"OLDCODE", ""},
    {"CDCLIENT", "0"},
    {"TIMEFREE", "0"},
    {"COSTBALANS", "0"},
    {"COST_VIRGIN", "0"},
    {"CDAMOR", "0"},
    {"DATEINTRO", ""},
    {"DATELIQUID", ""},
    {"CDTYPELIQUID", "0"},
    {"NDSPURCHASE", "0"},
    {"NDSINST", "0"},
    {"CONSDATE", ""},
    {"DECONSDATE", ""},
    {"CDCLIENTPROV", "0"},
    {"CDCLIENTMAF", "0"},
    {"CDTHINGGROUP", "0"},
    {"CDBLNACC", ""},
    {"CODEOKOF", ""},
    {"SERIALNUM", ""},
    {"PART", ""},
    {"PROD", "0"},
    {"FREESUM", "0"},
    {"ACCOUNT", ""},
    {"CDEQUIPGROUP", "0"},
    {"CDEQUIPKIND", "0"},
    {"USEFULLTIMEINMONTHS", "0"},
    {"CDCALCULATEMETHOD", "0"},
    {"RESTSUM", "0"},
    {"COEFFICIENT", "1"},
    {"CDECONOMY", "0"},
    {"CDAMORCALCULATE", "0"},
    {"CDOS_GROUPREF", "0"},
    {"KIND_CREDIT", "0"},
    {"KIND_WEAR", "0"},
    {"ISLGOTIRUEM", "'N'"},
    {"STATENUM", ""},
    {"MADE_YEAR", "0"},
    {"CDSIGNINV", "0"},
    {"WEARBU2002", "0"},
    {"WEARNUSTART", "0"},
    {"F01_08", "0"},
    {"AVAILABLE_DATE", ""},
    {"SHOP_TMP", ""},
    {"CONSGROUP", ""},
    {"CORPUS", ""},
    {"MOBSIGN", ""},
    {"MOBGROUP", ""},
    {"F08_603", "0"},
    {"F08_60", "0"},
    {"F08_76", "0"},
    {"F08_51", "0"},
    {"ISCALCULATED_NU", "'N'"},
    {"CALCRESTBU", "0"},
    {"CALCRESTNU", "0"},
    {"PRIZENUP", "0"},
    {"SUMMPRIZENU", "0"},
    {"SECONDHAND", "'N'"},
    {"RUNMONTH", "0"},
    {"FLAGCONS", "'N'"},
    {"METAL", "0"},
    {"SPARES", "0"},
    {"WOOD", "0"},
    {"NDSLIQUID", "0"},
    {"PROFIT", "0"},
    {"LOSS", "0"},
    {"CASHBOX", "0"},
    {"ISCAR", "'N'"},
    {"ISCALCULATED", "'N'"},
    {"KIND_DELTANU", "0"},
    {"GOSREGISTERDATE", ""},
};

// Turns the entry for MODEL into :MODEL, the parameter that takes its value from the row's field
// of the same name.
QString param(const Column &c)
{
    return QLatin1Char(':') + QLatin1String(c.name);
}

} // namespace

// Fills the gaps of a row about to be posted. A field that already has a value is left alone, so a
// second call changes nothing. On a blank new card CDCLIENT becomes 0, COEFFICIENT becomes 1 and
// ISCAR becomes N, while MODEL stays null.
void FillInvCardDefaults(data::DataSet &Card)
{
    // A parameter's type follows its column, so the NOT NULL columns get
    // their "none" on the row instead of in the statement.
    for (const Column &c : kColumns) {
        if (!*c.none)
            continue;
        // FindField lets the function work on a data set that lacks some of the columns; those are
        // passed over.
        data::Field *f = Card.FindField(QLatin1String(c.name));
        if (!f || !f->IsNull())
            continue;
        // The quotes belong to the SQL notation and must not reach the field: 'N' has three
        // characters, so mid(1, 1) leaves N. Without the quotes the text is taken as an integer.
        const QString none = QLatin1String(c.none);
        if (none.startsWith(QLatin1Char('\'')))
            f->setValue(none.mid(1, none.size() - 2));
        else
            f->setValue(none.toInt());
    }
    // Handled apart from the table because the field is an alias: the column behind it is
    // OLD_COEFFICIENT, which the loop would not find under this name. An empty factor becomes 1,
    // as for COEFFICIENT.
    if (data::Field *f = Card.FindField(QStringLiteral("COEFFICIENT_OLD")); f && f->IsNull())
        f->setValue(1);
}

namespace {

// Both statements of each kind. A new card's row takes every column the
// card shows, so nothing typed before the first save is dropped.
shell::TScriptUpdateSQL *equipUpd(QObject *owner)
{
    // The three lists grow in step, so the name and the value at one position belong to the same
    // column. For MODEL they receive MODEL, :MODEL and MODEL = :MODEL.
    QStringList names, values, sets;
    for (const Column &c : kColumns) {
        names << QLatin1String(c.name);
        values << param(c);
        sets << QLatin1String(c.name) + QStringLiteral(" = ") + param(c);
    }
    auto *u = new shell::TScriptUpdateSQL(owner);
    u->setObjectName(QStringLiteral("EquipUPD"));
    // One card is two rows, in MainRef and in EquipRef, tied by the same :CDMAIN, so the key has
    // to be on the row before the insert runs. The name typed as OBOZN fills both Main and Obozn.
    // The two-argument arg() replaces %1 and %2 in one pass, so neither list is searched for
    // placeholders.
    u->setInsertSQL(
        {QStringLiteral("insert into MainRef (cdMain, Main, Obozn, Named, Comment, cdSign, cdMsh, cdSignGroup, "
                        "cdManufacturer, cdSignSub) values (:CDMAIN, :OBOZN, :OBOZN, :NAMED, :COMMENT, 245, 796, 0, "
                        "0, 0)"),
         QStringLiteral("^"),
         QStringLiteral("insert into EquipRef (CDMAIN, OLD_COEFFICIENT, %1) values (:CDMAIN, :COEFFICIENT_OLD, %2)")
             .arg(names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")))});
    // Both rows are found by :OLD_CDMAIN, the key as it was read. The prefix is also why
    // OLD_COEFFICIENT is selected under the alias COEFFICIENT_OLD: a parameter called
    // :OLD_COEFFICIENT would read as the previous value of COEFFICIENT, not as a field of its own.
    u->setModifySQL(
        {QStringLiteral("update EquipRef set OLD_COEFFICIENT = :COEFFICIENT_OLD, %1 where cdMain = :OLD_CDMAIN")
             .arg(sets.join(QStringLiteral(", "))),
         QStringLiteral("^"),
         QStringLiteral("update MainRef set Named = :NAMED, Obozn = :OBOZN, Comment = :COMMENT where cdMain = "
                        ":OLD_CDMAIN")});
    return u;
}

// Used for the history and the sub-lists, where one statement per operation is enough; the card
// itself spans two tables and needs the script variant from equipUpd.
data::UpdateSql *updateSql(QObject *owner, const QString &insert, const QString &modify, const QString &remove)
{
    auto *u = new data::UpdateSql(owner);
    u->setInsertSQL(insert);
    u->setModifySQL(modify);
    u->setDeleteSQL(remove);
    return u;
}

// With cached updates a post changes the client's copy of the row, and the database sees nothing
// until the updates are applied. That is why each list built here needs both an update object and
// a handler or button that does the writing.
controls::TKivQuery *cached(QObject *owner, const char *name, const QString &sql, const char *key)
{
    controls::TKivQuery *q = detail::newQuery(owner, name);
    q->setCachedUpdates(true);
    q->setSQL(sql);
    // The key field is optional here and is left unset for a null name.
    if (key)
        q->setKeyField(QLatin1String(key));
    return q;
}

controls::TKivDBGrid *grid(QWidget *parent, controls::TKivQuery *q, const char *name,
                           const std::vector<controls::TKivColumnDesc> &columns)
{
    auto *g = new controls::TKivDBGrid(parent);
    g->setObjectName(QLatin1String(name));
    g->setQuery(q);
    g->SetColumns(columns);
    return g;
}

// The data source is created as a child of the navigator, so it goes away with it. This matters in
// removePage, where a navigator is deleted while its query stays.
controls::TobDBNavigator *navigator(QWidget *parent, controls::TKivQuery *q, const char *name)
{
    auto *n = new controls::TobDBNavigator(parent);
    n->setObjectName(QLatin1String(name));
    n->SetDataSource(new data::DataSource(q, n));
    using B = controls::TobNavigateBtn;
    n->SetButtons({B::btAppend, B::btEdit, B::btPost, B::btDelete, B::btCancel, B::btRefresh});
    return n;
}

// Columns are read-only unless the caller says otherwise, which suits the history grid; the repair
// sum passes false to be editable. The format sets how many decimals are shown and does not round
// the stored value.
controls::TKivColumnDesc money(const char *field, const char *title, int width, bool readOnly = true,
                               bool visible = true)
{
    controls::TKivColumnDesc c = detail::column(field, title, width, readOnly, visible);
    c.DisplayFormat = QStringLiteral("0.00");
    return c;
}

QAbstractButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

// Builds everything without opening a data set. The queries, their handlers, CardDS and the two
// contexts come first because the pages bind to them as they are built. The save button comes
// before the menu action that asks for its state, and the tab signal is connected last.
TInvCardForm::TInvCardForm(QWidget *parent)
    : TViewForm(parent)
{
    setObjectName(QStringLiteral("InvCardForm"));
    setWindowTitle(QStringLiteral("Инвентарная карточка Основных Средств"));
    resize(900, 620);

    // Left joins: a card whose reference row is missing still opens.
    CardQ = cached(
        this, "CardQ",
        QStringLiteral("select E.*, E.OLD_COEFFICIENT as COEFFICIENT_OLD, M.OBOZN, M.NAMED, M.COMMENT, "
                       "C.CLIENT as NAME, C.CLIENTSHORT as SHORTNAME, T.NAMELIQUID, A.NAME as AMORREF, A.NORMAM, "
                       "A.AMOR, MAF.CLIENT as MAF, PR.CLIENT as PROV, TH.THINGGROUP, EGF.NAME as GROUPNAME, "
                       "EGF.CANCHANGEMETHOD, EKR.NAME as KINDNAME, ER.ECONOMY\n"
                       "from EquipRef E\n  join MainRef M on M.cdMain = E.cdMain\n"
                       "  left join ClientRef C on C.cdClient = E.cdClient\n"
                       "  left join TypeLiquid T on T.cdTypeLiquid = E.cdTypeLiquid\n"
                       "  left join AmorRef A on A.cdAmor = E.cdAmor\n"
                       "  left join ClientRef MAF on MAF.cdClient = E.cdClientMAF and E.cdClientMAF <> 0\n"
                       "  left join ClientRef PR on PR.cdClient = E.cdClientProv and E.cdClientProv <> 0\n"
                       "  left join ThingGroupRef TH on TH.cdThingGroup = E.cdThingGroup\n"
                       "  left join EquipGroupRef EGF on EGF.cdEquipGroup = E.cdEquipGroup\n"
                       "  left join EquipKindRef EKR on EKR.cdEquipKind = E.cdEquipKind\n"
                       "  left join EconomyRef ER on ER.cdEconomy = E.cdEconomy\n"
                       "where E.cdMain = :cdMain"),
        "CDMAIN");
    // The names that come from joined tables, such as NAME, MAF, PROV and KINDNAME, are for
    // display and stand in neither statement; the card saves their keys. The joins for MAF and
    // PROV also demand a key other than 0, so an unset person or supplier shows an empty name even
    // if ClientRef has a row numbered 0.
    CardQ->setUpdateObject(equipUpd(this));
    CardQ->AfterOpen = [this](data::DataSet &) { CardQAfterOpen(); };
    // The order matters: the card's own rules run while an empty field is still null, and the
    // defaults then fill whatever is left. The other way round, the rules could not tell an empty
    // field from a 0 or N put there by the defaults.
    CardQ->BeforePost = [this](data::DataSet &set) {
        CardQBeforePost();
        FillInvCardDefaults(set);
    };
    CardQ->OnNewRecord = [this](data::DataSet &) { CardQNewRecord(); };
    CardDS = new data::DataSource(CardQ, this);

    EquipCostListQ =
        cached(this, "EquipCostListQ",
               QStringLiteral("select * from SELECT_EQUIPCOST_TO_INVCARD (:CDMAIN) order by CostDate"), "CDEQUIPCOST");
    // KINDDELTA is the one history column that is written back, and it is also the one editable
    // column of the grid in BuildHistPage. Making another column editable there takes a change to
    // this statement too.
    EquipCostListQ->setUpdateObject(updateSql(
        this, QString(),
        QStringLiteral("update EquipCostList set KINDDELTA = :KINDDELTA where cdEquipCost = :OLD_CDEQUIPCOST"),
        QString()));
    // History months come from the calculation, never from the grid.
    EquipCostListQ->BeforeInsert = [](data::DataSet &) { data::abortSilently(); };
    EquipCostListQ->BeforeDelete = [](data::DataSet &) { data::abortSilently(); };
    // DELTA is not returned by the procedure; it is worked out on the client for each row as
    // OLD_SUMAMDED minus SUMAMDED. With 150.00 and 120.00 the grid shows 30.00, and a negative
    // value means that SUMAMDED is the larger.
    EquipCostListQ->AddField(QStringLiteral("DELTA"), data::FieldType::Float);
    EquipCostListQ->OnCalcFields = [](data::DataSet &set) {
        if (data::Field *delta = set.FindField(QStringLiteral("DELTA")))
            delta->setValue(set.FieldByName(QStringLiteral("OLD_SUMAMDED"))->AsFloat()
                            - set.FieldByName(QStringLiteral("SUMAMDED"))->AsFloat());
    };
    // The postings are only read, so this query has neither cached updates nor an update object.
    // It needs values for cdMain and ShowAll before it is opened, and the handler on the page tabs
    // puts that off until the postings are looked at.
    PostQ = detail::newQuery(this, "PostQ");
    PostQ->setSQL(QStringLiteral("select * from SELECT_ECONOMYPOST_BYCDMAIN (0, :cdMain, :ShowAll) order by DocDate"));

    ConsistenceQ = cached(this, "ConsistenceQ",
                          QStringLiteral("select CDEQUIPCONSISTS, NAME, CDMAIN from EQUIP_CONSISTSList where cdMain = "
                                         ":cdMain order by CDEQUIPCONSISTS"),
                          "CDEQUIPCONSISTS");
    // The insert does not list the key CDEQUIPCONSISTS, and the inserts for repairs and pledges
    // leave theirs out in the same way. The precious materials are the exception: their statement
    // writes a key that the client has to supply.
    ConsistenceQ->setUpdateObject(
        updateSql(this, QStringLiteral("insert into EQUIP_CONSISTSList (NAME, CDMAIN) values (:NAME, :CDMAIN)"),
                  QStringLiteral("update EQUIP_CONSISTSList set NAME = :NAME, CDMAIN = :CDMAIN where CDEQUIPCONSISTS = "
                                 ":OLD_CDEQUIPCONSISTS"),
                  QStringLiteral("delete from EQUIP_CONSISTSList where CDEQUIPCONSISTS = :OLD_CDEQUIPCONSISTS")));
    TreasuresQ = cached(this, "TreasuresQ",
                        QStringLiteral("select T.cdTreasures2Equipment as CDTREASURE2E, T.cdTreasures, T.cdMain, "
                                       "T.HowMany, T.WriteOffDate, R.Name\nfrom Treasures2Equipment T left join "
                                       "TreasuresRef R on R.cdTreasures = T.cdTreasures\nwhere T.cdMain = :cdMain "
                                       "order by T.cdTreasures2Equipment"),
                        "CDTREASURE2E");
    // The key is selected under the shorter alias CDTREASURE2E, and the parameters use that alias
    // while the where clauses name the real column. Name comes from the reference table and is not
    // written; the row stores cdTreasures.
    TreasuresQ->setUpdateObject(updateSql(
        this,
        QStringLiteral("insert into Treasures2Equipment (cdTreasures2Equipment, cdTreasures, cdMain, HowMany, "
                       "WriteOffDate) values (:CDTREASURE2E, :cdTreasures, :cdMain, :HowMany, :WriteOffDate)"),
        QStringLiteral("update Treasures2Equipment set cdTreasures = :cdTreasures, cdMain = :cdMain, HowMany = "
                       ":HowMany, WriteOffDate = :WriteOffDate where cdTreasures2Equipment = :OLD_CDTREASURE2E"),
        QStringLiteral("delete from Treasures2Equipment where cdTreasures2Equipment = :OLD_CDTREASURE2E")));
    RepairKivQ = cached(this, "RepairKivQ",
                        QStringLiteral("select CDEQUIPREPAIR, CDMAIN, DATEREPAIR, SUMMA, ISMODERNIZATION from "
                                       "EQUIPREPAIRLIST where cdMain = :cdMain order by DateRepair"),
                        "CDEQUIPREPAIR");
    RepairKivQ->setUpdateObject(updateSql(
        this,
        QStringLiteral("insert into EQUIPREPAIRLIST (CDMAIN, DATEREPAIR, SUMMA, ISMODERNIZATION) values (:CDMAIN, "
                       ":DATEREPAIR, :SUMMA, :ISMODERNIZATION)"),
        QStringLiteral("update EQUIPREPAIRLIST set CDMAIN = :CDMAIN, DATEREPAIR = :DATEREPAIR, SUMMA = :SUMMA, "
                       "ISMODERNIZATION = :ISMODERNIZATION where CDEQUIPREPAIR = :OLD_CDEQUIPREPAIR"),
        QStringLiteral("delete from EQUIPREPAIRLIST where CDEQUIPREPAIR = :OLD_CDEQUIPREPAIR")));
    ZalogKivQ = cached(this, "ZalogKivQ",
                       QStringLiteral("select CDEQUIPZALOG, CDMAIN, DATESTART, DATESTOP from EquipZalog where cdMain = "
                                      ":cdMain order by DateStart"),
                       "CDEQUIPZALOG");
    ZalogKivQ->setUpdateObject(updateSql(
        this,
        QStringLiteral("insert into EquipZalog (CDMAIN, DATESTART, DATESTOP) values (:CDMAIN, :DATESTART, :DATESTOP)"),
        QStringLiteral("update EquipZalog set CDMAIN = :CDMAIN, DATESTART = :DATESTART, DATESTOP = :DATESTOP where "
                       "CDEQUIPZALOG = :OLD_CDEQUIPZALOG"),
        QStringLiteral("delete from EquipZalog where CDEQUIPZALOG = :OLD_CDEQUIPZALOG")));
    // These four lists hold rows that belong to the asset and are edited on the additional pages.
    // The history is kept out because its rows may not be added or deleted, and CardQ because it
    // is the card itself.
    m_subLists = {ConsistenceQ, TreasuresQ, RepairKivQ, ZalogKivQ};
    for (controls::TKivQuery *q : m_subLists) {
        // Every row names the asset it belongs to.
        q->OnNewRecord = [this](data::DataSet &set) {
            // MainKey() is asked when the row is started, not when the form is built, so the row
            // gets the key the card has at that moment, including one drawn after the window was
            // opened.
            set.FieldByName(QStringLiteral("CDMAIN"))->setValue(MainKey());
            // The table's NOT NULL columns start at their "none".
            for (const char *name : {"CDTREASURES", "HOWMANY", "SUMMA"})
                if (data::Field *f = set.FindField(QLatin1String(name)))
                    f->setValue(0);
            if (data::Field *f = set.FindField(QStringLiteral("ISMODERNIZATION")))
                f->setValue(QStringLiteral("N"));
        };
    }
    TreasuresQ->BeforePost = [](data::DataSet &set) {
        data::Field *key = set.FieldByName(QStringLiteral("CDTREASURE2E"));
        // The key is drawn just before the post, so a row that is started and then cancelled uses
        // none. An existing row already has a key above 0 and keeps it when edited; drawing a new
        // one would make the update change the row's identity.
        if (key->IsNull() || key->AsInteger() == 0)
            key->setValue(shell::NextKey(QStringLiteral("TREASURES2EQUIPMENT")));
    };
    // Each post and each delete in a list is handed to WriteSubList at once, without waiting for
    // the card's own save button. This list names its NAME field on a post; the others pass null.
    ConsistenceQ->AfterPost = [this](data::DataSet &) { WriteSubList(*ConsistenceQ, "NAME"); };
    ConsistenceQ->AfterDelete = [this](data::DataSet &) { WriteSubList(*ConsistenceQ, nullptr); };
    for (controls::TKivQuery *q : {TreasuresQ, RepairKivQ, ZalogKivQ}) {
        // The query is captured by value: a reference to the loop variable would be dead by the
        // time the handler runs.
        q->AfterPost = [this, q](data::DataSet &) { WriteSubList(*q, nullptr); };
        q->AfterDelete = [this, q](data::DataSet &) { WriteSubList(*q, nullptr); };
    }
    // The two reference tables take no parameters and are the same for any card, so they can be
    // opened independently of CardQ.
    MethodQ = detail::newQuery(this, "MethodQ");
    MethodQ->setSQL(QStringLiteral("select * from AMOR_CALCULATE_MET_REF order by CDAMORCALCULATE"));
    GroupQ = detail::newQuery(this, "GroupQ");
    GroupQ->setSQL(QStringLiteral("select * from OS_GroupRef order by CDOS_GROUP"));

    EconomyC = new controls::TobContext(this);
    EconomyC->setObjectName(QStringLiteral("EconomyC"));
    AmorC = new controls::TobContext(this);
    AmorC->setObjectName(QStringLiteral("AmorC"));

    SaveBtn =
        makeSpeedButton(SpeedBtnPanel, QStringLiteral("SaveBtn"), QStringLiteral("Сохранить"), QStringLiteral("Save"));
    addSpeedButton(SaveBtn);
    connect(SaveBtn, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { SaveBtnClick(); }, this); });
    MainMI->addSeparator();
    SaveMI = MainMI->addAction(QStringLiteral("Сохранить"));
    SaveMI->setObjectName(QStringLiteral("SaveMI"));
    SaveMI->setShortcut(QKeySequence(Qt::Key_F2));
    connect(SaveMI, &QAction::triggered, this, [this] {
        ui::guarded(
            [this] {
                // F2 and the menu item work apart from the button, so the button's state is
                // checked here. Otherwise a save could be started from the keyboard while the
                // button is disabled.
                if (SaveBtn->isEnabled())
                    SaveBtnClick();
            },
            this);
    });
    QMenu *print = menuBar()->addMenu(QStringLiteral("Печать"));
    print->setObjectName(QStringLiteral("PrintMI"));
    Os6MI = print->addAction(QStringLiteral("Форма ОС-6 (старая)"));
    Os6MI->setObjectName(QStringLiteral("Os6MI"));
    connect(Os6MI, &QAction::triggered, this, [this] { ui::guarded([this] { Os6MIClick(); }, this); });

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 4);
    MainPC = new QTabWidget(central);
    MainPC->setObjectName(QStringLiteral("MainPC"));
    layout->addWidget(MainPC);
    setCentralWidget(central);
    // The order of the calls is the order of the tabs. BuildAddPage also creates AddPC, the inner
    // tab widget, which removePage relies on, so that method may be used only after the pages are
    // built.
    BuildMainPage();
    BuildCalcPage();
    BuildAddPage();
    BuildLiquidPage();
    BuildHistPage();
    BuildPostPage();
    // Connected after the pages are in place, because adding the first tab to an empty tab widget
    // already emits currentChanged. The postings are opened on the first visit to their page;
    // later visits find m_postsOpened set and keep the rows.
    connect(MainPC, &QTabWidget::currentChanged, this, [this](int) {
        ui::guarded(
            [this] {
                if (MainPC->currentWidget() == Page(QStringLiteral("PostTS")) && !m_postsOpened)
                    OpenPosts();
            },
            this);
    });
}

TInvCardForm::~TInvCardForm()
{
    // Most of these handlers capture the form, and the queries are owned by it, so they are
    // destroyed after this body has run. A query that fires an event while closing would then call
    // into a form that no longer exists. A query that gets a handler in the constructor has to be
    // added to this list.
    for (controls::TKivQuery *q : {CardQ, EquipCostListQ, ConsistenceQ, TreasuresQ, RepairKivQ, ZalogKivQ}) {
        q->AfterOpen = nullptr;
        q->BeforePost = nullptr;
        q->AfterPost = nullptr;
        q->AfterDelete = nullptr;
        q->OnNewRecord = nullptr;
        q->BeforeInsert = nullptr;
        q->BeforeDelete = nullptr;
        q->OnCalcFields = nullptr;
    }
}

// Pages of the outer and the inner tab widget share one map, so a name has to be unique across
// both. The name is also the argument that Page and removePage look for.
QWidget *TInvCardForm::newPage(QTabWidget *pc, const char *name, const QString &caption)
{
    auto *w = new QWidget(pc);
    w->setObjectName(QLatin1String(name));
    pc->addTab(w, caption);
    m_pages.insert(QLatin1String(name), w);
    return w;
}

// Public registration used by the Rows helper. It lets the rest of the form reach a field's label
// and control by name, without a member for each of them.
void TInvCardForm::addRow(const QString &name, QLabel *label, QWidget *control)
{
    m_rows.insert(name, {label, control});
}

QWidget *TInvCardForm::RowControl(const QString &name) const
{
    // An unknown name gives a default pair and therefore a null pointer, which the caller has to
    // expect. RowLabel also returns null for a known row that was placed without a caption.
    return m_rows.value(name).second;
}

QLabel *TInvCardForm::RowLabel(const QString &name) const
{
    return m_rows.value(name).first;
}

QWidget *TInvCardForm::Page(const QString &name) const
{
    return m_pages.value(name);
}

// Hides the label together with its control, so no caption is left beside an empty place. Either
// may be null: a check box has no separate label, and an unknown name has neither and changes
// nothing. The data binding stays as it is.
void TInvCardForm::hideRow(const QString &name)
{
    const QPair<QLabel *, QWidget *> row = m_rows.value(name);
    if (row.first)
        row.first->hide();
    if (row.second)
        row.second->hide();
}

void TInvCardForm::removePage(const char *name)
{
    // Taking the page out of the map makes a second call for the same name end at the null check,
    // and Page() returns null from then on.
    QWidget *page = m_pages.take(QLatin1String(name));
    if (!page)
        return;
    // The caller need not know where the page sits: indexOf gives -1 in the tab widget that does
    // not hold it, and that one is left alone.
    for (QTabWidget *pc : {MainPC, AddPC})
        if (const int i = pc->indexOf(page); i >= 0)
            pc->removeTab(i);
    // The page's lists go with it: nothing may reach them afterwards.
    for (controls::TKivDBGrid **g : {&ConsistGr, &TreasuresGr, &RepairGr, &ZalogGr})
        if (*g && page->isAncestorOf(*g))
            *g = nullptr;
    // The members are compared by ancestry, so removing ZalogTS clears ZalogGr and ZalogNav and
    // leaves the other three pairs as they were. The query behind the page stays alive, and code
    // that uses a grid or navigator member has to test it for null.
    for (controls::TobDBNavigator **n : {&ConsistNav, &TreasuresNav, &RepairNav, &ZalogNav})
        if (*n && page->isAncestorOf(*n))
            *n = nullptr;
    // removeTab merely detaches the page and does not delete it. The deferred delete waits for the
    // event loop, so a handler that is still running on the page can finish first.
    page->deleteLater();
}

namespace {

// A grid of label and control pairs filled in rows of `columns` pairs.
class Rows
{
public:
    // The helper lives only while a page is being built. Its grid layout starts without a parent,
    // so the caller has to hand layout() to the page or the group box, which then owns it. A null
    // parent or form is not allowed for.
    Rows(QWidget *parent, TInvCardForm &form, data::DataSource *source, int columns)
        : m_parent(parent)
        , m_form(form)
        , m_source(source)
        , m_columns(columns)
        , m_grid(new QGridLayout)
    {}
    QGridLayout *layout() const { return m_grid; }

    QWidget *place(const QString &name, const QString &caption, QWidget *control)
    {
        QLabel *label = caption.isEmpty() ? nullptr : new QLabel(caption, m_parent);
        if (label)
            label->setBuddy(control);
        // Each pair takes two grid columns. With two pairs to a row, the fifth control has m_at 4
        // and goes to row 2, label in column 0 and field in column 1; the sixth goes to the same
        // row in columns 2 and 3. A control without a caption leaves its label cell empty, so the
        // fields below still line up.
        const int row = m_at / m_columns;
        const int col = (m_at % m_columns) * 2;
        if (label)
            m_grid->addWidget(label, row, col);
        m_grid->addWidget(control, row, col + 1);
        ++m_at;
        m_form.addRow(name, label, control);
        return control;
    }
    controls::TDBEdit *edit(const char *field, const QString &caption, bool readOnly = false,
                            const char *format = nullptr)
    {
        auto *e = new controls::TDBEdit(m_parent);
        // The object name is the field name with E added, so COSTBALANS becomes COSTBALANSE. The
        // row itself is registered under the bare field name.
        e->setObjectName(QLatin1String(field) + QStringLiteral("E"));
        e->setDataSource(m_source);
        e->setDataField(QLatin1String(field));
        e->setReadOnly(readOnly);
        if (format)
            e->setDisplayFormat(QLatin1String(format));
        place(QLatin1String(field), caption, e);
        return e;
    }
    // Two fields under one caption, side by side.
    void editPair(const char *first, const char *second, const QString &caption, bool firstReadOnly)
    {
        auto *box = new QWidget(m_parent);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        controls::TDBEdit *edits[2] = {};
        const char *fields[2] = {first, second};
        for (int i = 0; i < 2; ++i) {
            edits[i] = new controls::TDBEdit(box);
            edits[i]->setObjectName(QLatin1String(fields[i]) + QStringLiteral("E"));
            edits[i]->setDataSource(m_source);
            edits[i]->setDataField(QLatin1String(fields[i]));
            row->addWidget(edits[i], 1);
        }
        edits[0]->setReadOnly(firstReadOnly);
        place(QLatin1String(first), caption, box);
        // The second field gets a row of its own that shares the first one's label. Hiding the
        // first row hides the box with both fields; hiding the second hides its own field and the
        // common label, while the first field stays visible.
        m_form.addRow(QLatin1String(second), m_form.RowLabel(QLatin1String(first)), edits[1]);
    }
    controls::TKivDBDateEdit *date(const char *field, const QString &caption)
    {
        auto *e = new controls::TKivDBDateEdit(m_parent);
        e->setObjectName(QLatin1String(field) + QStringLiteral("DE"));
        e->SetDataSource(m_source);
        e->SetFieldName(QLatin1String(field));
        // The button gives the user a way back to an empty date. The date columns have no default
        // in kColumns, so an empty date is stored as null.
        e->SetShowClearBtn(true);
        place(QLatin1String(field), caption, e);
        return e;
    }
    controls::TDBCheckBox *check(const char *name, const char *field, const QString &caption, bool yesNo)
    {
        auto *c = new controls::TDBCheckBox(m_parent);
        c->setObjectName(QLatin1String(name));
        c->setText(caption);
        c->setDataSource(m_source);
        c->setDataField(QLatin1String(field));
        // Columns that hold a letter need both values set, because the box is compared with them
        // and writes them back. KIND_WEAR is the one box that passes false: its default is the
        // number 0, and it keeps the control's own values.
        if (yesNo) {
            c->ValueChecked = QStringLiteral("Y");
            c->ValueUnchecked = QStringLiteral("N");
        }
        // Registered under the control's name, unlike the edits. ISCAR has a box on two pages, and
        // the field name alone could not tell ISCARCB from ISCAR2CB. The caption is part of the
        // box, so no label is made.
        place(QLatin1String(name), QString(), c);
        return c;
    }
    controls::TKivDBRefEdit *ref(const char *name, const QString &caption, const char *reference, const char *key,
                                 const char *value, controls::TobContext *context = nullptr)
    {
        auto *e = new controls::TKivDBRefEdit(m_parent);
        e->setObjectName(QLatin1String(name));
        e->SetReferenceName(QLatin1String(reference));
        e->SetDataSource(m_source);
        e->SetKeyField(QLatin1String(key));
        e->SetValueField(QLatin1String(value));
        e->setMinimumHeight(controls::TKivCustomRefEdit::kMinHeight);
        e->setMinimumWidth(220);
        if (context)
            e->SetContext(context);
        // The row is registered under the key field, not under the control's name:
        // RowControl("CDCLIENT") gives the control called FirmRE. The value field is the joined
        // name that is shown, while the key is what the card's statements save.
        place(QLatin1String(key), caption, e);
        return e;
    }

private:
    QWidget *m_parent;
    TInvCardForm &m_form;
    data::DataSource *m_source;
    int m_columns;
    QGridLayout *m_grid;
    int m_at = 0;
};

} // namespace

void TInvCardForm::BuildMainPage()
{
    QWidget *w = newPage(MainPC, "MainTS", QStringLiteral("Основные сведения"));
    auto *layout = new QVBoxLayout(w);
    // All controls of the page share CardDS, so they show and edit the one row of CardQ, and a
    // field that is also placed on another page follows the same value.
    Rows rows(w, *this, CardDS, 2);
    layout->addLayout(rows.layout());
    rows.edit("OBOZN", QStringLiteral("Наименование"));
    rows.edit("NAMED", QStringLiteral("Инв. номер"));
    rows.date("DATEINTRO", QStringLiteral("Дата ввода в экс."));
    rows.edit("STATENUM", QStringLiteral("Гос. номер"));
    rows.edit("COSTBALANS", QStringLiteral("Балансовая ст-ть"), false, "0.00");
    rows.edit("CODEOKOF", QStringLiteral("Шифр ОКОФ"));
    rows.edit("RESTSUM", QStringLiteral("Первоначальный износ в БУ"), false, "0.00");
    // The classifier group: its name, chosen through the button.
    auto *group = new QWidget(w);
    auto *groupRow = new QHBoxLayout(group);
    groupRow->setContentsMargins(0, 0, 0, 0);
    auto *groupName = new controls::TDBEdit(group);
    groupName->setObjectName(QStringLiteral("GROUPNAMEE"));
    groupName->setDataSource(CardDS);
    groupName->setDataField(QStringLiteral("GROUPNAME"));
    // GROUPNAME comes from a join and has no place in the update, so typing here could not be
    // saved. What the card stores is CDEQUIPGROUP.
    groupName->setReadOnly(true);
    GroupClassBtn = button(group, "GroupClassBtn", QStringLiteral("Группа ОС по Кл."));
    groupRow->addWidget(groupName, 1);
    groupRow->addWidget(GroupClassBtn);
    rows.place(QStringLiteral("GROUPNAME"), QStringLiteral("Группа ОС по Кл."), group);
    connect(GroupClassBtn, &QAbstractButton::clicked, this,
            [this] { ui::guarded([this] { GroupClassBtnClick(); }, this); });
    // The asset kind is chosen by name, but CDEQUIPKIND is what gets saved; 0 stands for no
    // choice, and this is the value the required-field check looks for.
    rows.ref("KindRE", QStringLiteral("Вид ОС"), "OSKindRef", "CDEQUIPKIND", "KINDNAME");
    rows.edit("USEFULLTIMEINMONTHS", QStringLiteral("Срок полезного использования (мес.)"));
    auto *osGroup = new controls::TDBLookupCombo(w);
    osGroup->setObjectName(QStringLiteral("OSGroupCB"));
    osGroup->setDataSource(CardDS);
    osGroup->setDataField(QStringLiteral("CDOS_GROUPREF"));
    rows.place(QStringLiteral("CDOS_GROUPREF"), QStringLiteral("Группа ОС"), osGroup);
    rows.edit("CDBLNACC", QStringLiteral("Б/С"));
    rows.edit("MOBGROUP", QStringLiteral("№ гр.МОБ"));
    rows.edit("PLACE", QStringLiteral("№ карт."));
    rows.edit("CORPUS", QStringLiteral("№ корп."));
    rows.edit("MOBSIGN", QStringLiteral("МОБ"));
    // The short name of the department, joined through CDCLIENT. It is read-only and has no
    // caption, so RowLabel gives null for it.
    rows.edit("SHORTNAME", QString(), true);
    rows.check("ISCARCB", "ISCAR", QStringLiteral("Расчет по пробегу"), true);
    rows.check("SECONDHANDCB", "SECONDHAND", QStringLiteral("Было в экспл."), true);
    // This reference gets the context EconomyC, and the amortisation code below gets AmorC. Both
    // are created in the constructor before the pages, since a context that is still null would be
    // skipped by ref() without any error.
    rows.ref("EconomyRE", QStringLiteral("Хоз.операция "), "EconomyRef", "CDECONOMY", "ECONOMY", EconomyC);
    rows.ref("FirmRE", QStringLiteral("Фирма (цех, п/р) "), "FirmRef", "CDCLIENT", "NAME");
    rows.ref("MafRE", QStringLiteral("Мат.отв.лицо "), "EmployeeRef", "CDCLIENTMAF", "MAF");
    rows.ref("ProvRE", QStringLiteral("Поставщик "), "ClientRef", "CDCLIENTPROV", "PROV");
    rows.ref("ThingGroupRE", QStringLiteral("Аналитика "), "ThingGroupRef", "CDTHINGGROUP", "THINGGROUP");

    // The amortisation code panel: only for assets put into operation before
    // 2002 and for cars.
    AmorPanel = new QGroupBox(w);
    AmorPanel->setObjectName(QStringLiteral("AmorPanel"));
    // The panel has its own Rows and its own layout, so it can be shown or hidden as a whole. Its
    // fields are still registered in the form's common map and are found like any other row.
    Rows amor(AmorPanel, *this, CardDS, 2);
    AmorPanel->setLayout(amor.layout());
    amor.ref("AmorRE", QStringLiteral("Код амортизации "), "OSNormAmRef", "CDAMOR", "AMORREF", AmorC);
    // The norm of the code, and beside it the card's own norm as the former
    // system kept it.
    amor.editPair("NORMAM", "F08_603", QStringLiteral("Норма амортизации:"), true);
    layout->addWidget(AmorPanel);
    layout->addStretch(1);
}

void TInvCardForm::BuildCalcPage()
{
    QWidget *w = newPage(MainPC, "CalcTS", QStringLiteral("Сведения для расчета"));
    auto *layout = new QVBoxLayout(w);
    Rows rows(w, *this, CardDS, 2);
    layout->addLayout(rows.layout());
    MethodCB = new QComboBox(w);
    MethodCB->setObjectName(QStringLiteral("MethodCB"));
    // The position of an item is the stored value: 0 for linear, 1 for nonlinear. Changing the
    // order or putting an item in between would change the meaning of the cards already saved.
    MethodCB->addItems({QStringLiteral("Линейный"), QStringLiteral("Нелинейный")});
    rows.place(QStringLiteral("CDCALCULATEMETHOD"), QStringLiteral("Метод расчета"), MethodCB);
    // activated is emitted when the user picks an item and not when code sets the index, so
    // showing a stored method does not put the card into editing. Picking the same item again does
    // emit it.
    connect(MethodCB, &QComboBox::activated, this, [this](int index) {
        ui::guarded(
            [this, index] {
                // Without an open card there is no row to edit, and the choice is ignored.
                if (!CardQ->Active())
                    return;
                // The box is not bound to the data source, so the row has to be brought into
                // editing by hand before the field can be set.
                CardQ->EnsureEditing();
                CardQ->FieldByName(QStringLiteral("CDCALCULATEMETHOD"))->setAsInteger(index);
            },
            this);
    });
    rows.edit("USEFULLTIMEINMONTHS", QStringLiteral("Срок полезного использования (мес.)"));
    rows.check("ISCALCULATEDCB", "ISCALCULATED", QStringLiteral("Начислять амортизацию"), true);
    rows.edit("COST_VIRGIN", QStringLiteral("Первоначальная стоимость на момент принятия к БУ"), false, "0.00");
    rows.check("KINDWEARCB", "KIND_WEAR", QStringLiteral("Начислять износ"), false);
    rows.check("ISLGOTIRUEMCB", "ISLGOTIRUEM", QStringLiteral("Льготируемое ОС"), true);
    rows.date("AVAILABLE_DATE", QStringLiteral("Дата доступности "));
    rows.date("GOSREGISTERDATE", QStringLiteral("Дата подачи документов на государственную регистрацию"));

    auto *tax = new QGroupBox(QStringLiteral("Налоговый учет"), w);
    tax->setObjectName(QStringLiteral("TaxGB"));
    Rows t(tax, *this, CardDS, 2);
    tax->setLayout(t.layout());
    t.edit("COEFFICIENT", QStringLiteral("Коэффициент %"));
    KindCreditCB = new QComboBox(tax);
    KindCreditCB->setObjectName(QStringLiteral("KindCreditCB"));
    // Stored by position like the method: 0 for direct and 1 for indirect costs, the same coding
    // that the KIND_CREDIT column of the history grid spells out in its title.
    KindCreditCB->addItems({QStringLiteral("Прямые"), QStringLiteral("Косвенные")});
    t.place(QStringLiteral("KIND_CREDIT"), QStringLiteral("Вид произв.расходов"), KindCreditCB);
    connect(KindCreditCB, &QComboBox::activated, this, [this](int index) {
        ui::guarded(
            [this, index] {
                if (!CardQ->Active())
                    return;
                CardQ->EnsureEditing();
                CardQ->FieldByName(QStringLiteral("KIND_CREDIT"))->setAsInteger(index);
            },
            this);
    });
    t.edit("WEARBU2002", QStringLiteral("Износ на 01.01.2002"), false, "0.00");
    t.edit("WEARNUSTART", QStringLiteral("Начальный износ в НУ"), false, "0.00");
    CalcWearNUBtn = button(tax, "CalcWearNUBtn", QStringLiteral("Рассчитать"));
    // The button is placed as a row without a caption, so it lines up with the fields and can be
    // hidden by name through hideRow.
    t.place(QStringLiteral("CalcWearNUBtn"), QString(), CalcWearNUBtn);
    connect(CalcWearNUBtn, &QAbstractButton::clicked, this,
            [this] { ui::guarded([this] { CalcWearNUBtnClick(); }, this); });
    t.edit("PART", QStringLiteral("Аморт. за счет собств. средств"));
    t.edit("F01_08", QStringLiteral("Доп.ст-ть в НУ"), false, "0.00");
    // This sum and the yearly norm below are shown but cannot be typed, and so are the premium
    // fields at the end of the group. They are still in kColumns, so a value that code puts on the
    // row is saved with the card.
    t.edit("F08_51", QStringLiteral("Сумма износа в месяц Н/У"), true, "0.00");
    t.edit("F08_60", QStringLiteral("Норма отчисл. в год Н/У"), true);
    t.check("ISCALCULATEDNUCB", "ISCALCULATED_NU", QStringLiteral("Начислять амортизацию в НУ"), true);
    t.edit("CALCRESTNU", QStringLiteral("по Ост.ст.после мод."));
    t.edit("SUMMPRIZENU", QStringLiteral("Аморт. премия ВСЯ"), true, "0.00");
    t.edit("PRIZENUP", QStringLiteral("% при вводе"), true);
    layout->addWidget(tax);

    auto *book = new QGroupBox(QStringLiteral("Бухгалтерский учет"), w);
    book->setObjectName(QStringLiteral("BookGB"));
    Rows b(book, *this, CardDS, 2);
    book->setLayout(b.layout());
    // A second box on the ISCAR field of the main page. Both are bound to the same row, so there
    // is one value and no copying between them; the separate name keeps the two apart in the map.
    b.check("ISCAR2CB", "ISCAR", QStringLiteral("Расчет по пробегу"), true);
    auto *method = new controls::TDBLookupCombo(book);
    method->setObjectName(QStringLiteral("AmorCalculateCB"));
    method->setDataSource(CardDS);
    method->setDataField(QStringLiteral("CDAMORCALCULATE"));
    // The field holds the key from AMOR_CALCULATE_MET_REF, the table that MethodQ reads. It is a
    // different setting from CDCALCULATEMETHOD, which the plain box at the top of the page writes.
    b.place(QStringLiteral("CDAMORCALCULATE"), QStringLiteral("Способ расчета амортизации"), method);
    b.edit("COEFFICIENT_OLD", QStringLiteral("Коэффициент ускорения"));
    b.edit("F08_76", QStringLiteral("Сумма износа в месяц Б/У"), true, "0.00");
    // Disabled, not just read-only, so the field cannot take the focus either; the note next to it
    // is greyed in the same way.
    b.edit("KIND_DELTANU", QStringLiteral("Разница:"))->setEnabled(false);
    auto *notes = new QLabel(QStringLiteral("1 НВР, 2 ВВР, 3 ПР (не используется)"), book);
    notes->setObjectName(QStringLiteral("DeltaNotesL"));
    notes->setEnabled(false);
    b.place(QStringLiteral("DeltaNotes"), QString(), notes);
    b.edit("CALCRESTBU", QStringLiteral("по Ост.ст.после мод."));
    layout->addWidget(book);
    layout->addStretch(1);
}

void TInvCardForm::BuildAddPage()
{
    QWidget *w = newPage(MainPC, "AddTS", QStringLiteral("Дополнительные сведения"));
    auto *layout = new QVBoxLayout(w);
    Rows rows(w, *this, CardDS, 2);
    layout->addLayout(rows.layout());
    rows.edit("MADEINFO", QStringLiteral("Завод изготовитель"));
    rows.edit("SERIALNUM", QStringLiteral("Заводской номер"));
    rows.edit("TECHINFO", QStringLiteral("Паспорт, чертеж"));
    rows.edit("MODEL", QStringLiteral("Марка, тип, модель"));
    rows.edit("MADE_YEAR", QStringLiteral("Год выпуска"));
    // Has to exist before the first newPage call below, which hangs its page on it.
    AddPC = new QTabWidget(w);
    AddPC->setObjectName(QStringLiteral("AddPC"));
    layout->addWidget(AddPC, 1);

    QWidget *other = newPage(AddPC, "OtherTS", QStringLiteral("Прочие сведения"));
    auto *memo = new controls::TDBMemo(other);
    memo->setObjectName(QStringLiteral("CommentMemo"));
    memo->setDataSource(CardDS);
    // The comment is a MainRef column, so it is saved by the second statement of the update and
    // not by way of kColumns.
    memo->setDataField(QStringLiteral("COMMENT"));
    (new QVBoxLayout(other))->addWidget(memo);

    const auto list = [](QWidget *page, const QString &title, controls::TKivQuery *q, const char *gridName,
                         const char *navName, const std::vector<controls::TKivColumnDesc> &columns,
                         controls::TKivDBGrid *&grid, controls::TobDBNavigator *&nav) {
        auto *box = new QGroupBox(title, page);
        auto *v = new QVBoxLayout(box);
        // The grid and navigator parameters are references to the form's members, so the
        // assignments here fill ConsistGr, ConsistNav and the rest.
        nav = navigator(box, q, navName);
        // The namespace is needed because the parameter called grid hides the function of the same
        // name.
        grid = assets::grid(box, q, gridName, columns);
        grid->SetEditByDefault(true);
        v->addWidget(nav);
        v->addWidget(grid, 1);
        (new QVBoxLayout(page))->addWidget(box);
    };
    list(newPage(AddPC, "ConsistTS", QStringLiteral("Состав объекта")),
         QStringLiteral("Пристройки, приспособления и принадлежности основного объекта"), ConsistenceQ, "ConsistGr",
         "ConsistNav", {detail::column("NAME", "Наименование", 400, false)}, ConsistGr, ConsistNav);
    // The column shows the material's name, but through KeyFieldName a choice is tied to
    // CDTREASURES, the field that the insert and update write. The code also has an editable
    // column of its own, so a material can be entered either way.
    controls::TKivColumnDesc treasure = detail::column("NAME", "Наименование", 200, false);
    treasure.Reference = QStringLiteral("OSTreasuresRef");
    treasure.KeyFieldName = QStringLiteral("CDTREASURES");
    treasure.Kind = controls::ColumnKind::Reference;
    list(newPage(AddPC, "TreasuresTS", QStringLiteral("Драгоценные материалы")),
         QStringLiteral("Содержание драгоценных материалов"), TreasuresQ, "TreasuresGr", "TreasuresNav",
         {detail::column("CDTREASURES", "Код", 50, false), treasure, detail::column("HOWMANY", "Кол-во", 70, false),
          detail::column("WRITEOFFDATE", "Дата списания", 90, false)},
         TreasuresGr, TreasuresNav);
    list(newPage(AddPC, "RepairTS", QStringLiteral("Ремонт")), QStringLiteral("Сведения о ремонте оборудования"),
         RepairKivQ, "RepairGr", "RepairNav",
         {detail::column("DATEREPAIR", "Дата ремонта", 90, false), money("SUMMA", "Сумма ремонта", 100, false),
          detail::column("ISMODERNIZATION", "Модернизация", 90, false)},
         RepairGr, RepairNav);
    list(newPage(AddPC, "ZalogTS", QStringLiteral("Залог")), QStringLiteral("Залог"), ZalogKivQ, "ZalogGr", "ZalogNav",
         {detail::column("DATESTART", "Дата начала", 90, false),
          detail::column("DATESTOP", "Дата окончания", 90, false)},
         ZalogGr, ZalogNav);
}

void TInvCardForm::BuildLiquidPage()
{
    QWidget *w = newPage(MainPC, "LiquidTS", QStringLiteral("Ликвидация"));
    auto *layout = new QVBoxLayout(w);
    auto *cons = new QGroupBox(QStringLiteral("Консервация"), w);
    Rows c(cons, *this, CardDS, 2);
    // The conservation fields and the liquidation fields sit in separate group boxes, each with
    // its own numbering of rows; the fields of both are saved with the card.
    cons->setLayout(c.layout());
    c.check("FLAGCONSCB", "FLAGCONS", QStringLiteral("Признак консервации"), true);
    c.date("CONSDATE", QStringLiteral("Дата консервации"));
    c.date("DECONSDATE", QStringLiteral("Дата расконсервации"));
    c.edit("CONSGROUP", QStringLiteral("№ гр.конс."));
    c.edit("TIMEFREE", QStringLiteral("К-во мес. перерыва в эксплуатации (до 01.01.2002)"));
    layout->addWidget(cons);
    auto *liq = new QGroupBox(QStringLiteral("Ликвидация"), w);
    Rows l(liq, *this, CardDS, 2);
    liq->setLayout(l.layout());
    l.ref("LiquidRE", QStringLiteral("Тип ликвидации "), "OSTypeLiquidRef", "CDTYPELIQUID", "NAMELIQUID");
    l.date("DATELIQUID", QStringLiteral("Дата списания"));
    l.edit("FREESUM", QStringLiteral("Безвозмездно"), false, "0.00");
    // Has no number format, unlike the sums around it: the column takes null when left empty,
    // whereas CASHBOX, LOSS and PROFIT fall back to 0.
    l.edit("ACCOUNT", QStringLiteral("Пост. на р/сч"));
    l.edit("CASHBOX", QStringLiteral("Пост. в кассу"), false, "0.00");
    l.edit("LOSS", QStringLiteral("Убытки"), false, "0.00");
    l.edit("PROFIT", QStringLiteral("Прибыль"), false, "0.00");
    l.edit("PROD", QStringLiteral("Налог с продаж"), false, "0.00");
    l.edit("NDSLIQUID", QStringLiteral("НДС"), false, "0.00");
    l.edit("WOOD", QStringLiteral("Дрова"), false, "0.00");
    l.edit("SPARES", QStringLiteral("Запчасти"), false, "0.00");
    l.edit("METAL", QStringLiteral("Металлолом"), false, "0.00");
    layout->addWidget(liq);
    layout->addStretch(1);
}

void TInvCardForm::BuildHistPage()
{
    QWidget *w = newPage(MainPC, "HistTS", QStringLiteral("История расчета"));
    auto *layout = new QVBoxLayout(w);
    auto *buttons = new QHBoxLayout;
    PrintHistBtn = button(w, "PrintHistBtn", QStringLiteral("Печать истории расчета амортизации"));
    AmCalcBtn = button(w, "AmCalcBtn", QStringLiteral("Начислить амортизацию"));
    DelAmortBtn = button(w, "DelAmortBtn", QStringLiteral("Удалить амортизацию"));
    CorrectTaxBtn = button(w, "CorrectTaxBtn", QStringLiteral("Корректировка налоговой амортизации"));
    // The buttons become children of the page when they are made, and the loop sets nothing but
    // their order from left to right.
    for (QAbstractButton *b : {PrintHistBtn, AmCalcBtn, DelAmortBtn, CorrectTaxBtn})
        buttons->addWidget(b);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(PrintHistBtn, &QAbstractButton::clicked, this,
            [this] { ui::guarded([this] { PrintHistBtnClick(); }, this); });
    connect(AmCalcBtn, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { AmCalcBtnClick(); }, this); });
    connect(DelAmortBtn, &QAbstractButton::clicked, this,
            [this] { ui::guarded([this] { DelAmortBtnClick(); }, this); });
    connect(CorrectTaxBtn, &QAbstractButton::clicked, this,
            [this] { ui::guarded([this] { CorrectTaxBtnClick(); }, this); });
    // KINDDELTA passes false for read-only and is the one column the user can change. The last
    // five columns are built as hidden, so their values are in the grid without taking up room.
    std::vector<controls::TKivColumnDesc> columns{
        detail::column("COSTDATE", "Дата", 75, true),
        money("COSTBALANS", "Бал.ст-ть", 90),
        money("SUMAMDED", "Сум.ам.", 90),
        money("COSTREST", "Остат.ст-ть", 90),
        money("WEAR", "Износ", 90),
        money("OLD_SUMAMDED", "Сум.ам.(бух)", 90),
        money("COSTREST_BU", "Ост.ст-ть (бух)", 90),
        money("WEAR_BU", "Износ (бух)", 90),
        detail::column("CLIENT", "П/р", 120, true),
        detail::column("MAF", "Мат.отв.лицо", 120, true),
        detail::column("STATENUM", "Гос.номер", 70, true),
        detail::column("RUNMONTH", "Пробег за м-ц", 70, true),
        detail::column("RUNALL", "Общ.пр.", 70, true),
        money("DELTA", "Разница", 90),
        money("SUMDELTA", "Накопленная разница", 90),
        detail::column("CDBLNACC", "Б/счет", 60, true),
        detail::column("KIND_CREDIT", "0-пр., 1-косв.", 50, true),
        detail::column("CDOS_GROUP", "Код группы ОС", 50, true),
        money("PRIZE", "Аморт.премия", 80),
        detail::column("KINDDELTA", "1-НВР,2-ВВР,3-ПР", 60, false),
        money("COSTBALANS_NU", "Бал.ст-ть (НУ)", 90, true, false),
        money("WEAR_NU_ADD", "Доп.износ (НУ)", 90, true, false),
        money("RESTSUM", "Первонач.износ", 90, true, false),
        detail::column("USEFULLTIMEINMONTHS", "Срок использования (мес.)", 60, true, false),
        detail::column("SPI", "СПИ (мес.)", 60, true, false),
    };
    EquipCostGr = grid(w, EquipCostListQ, "EquipCostGr", columns);
    // The grid edits at once, but the read-only flags still limit that to KINDDELTA, and the
    // query's handlers stop any attempt to add or delete a month.
    EquipCostGr->SetEditByDefault(true);
    layout->addWidget(EquipCostGr, 1);
}

void TInvCardForm::BuildPostPage()
{
    QWidget *w = newPage(MainPC, "PostTS", QStringLiteral("Проводки"));
    auto *layout = new QVBoxLayout(w);
    auto *buttons = new QHBoxLayout;
    PrintPostBtn = button(w, "PrintPostBtn", QStringLiteral("Печать таблицы проводок с заголовком"));
    ResetPostBtn = button(w, "ResetPostBtn", QStringLiteral("Пересчет проводок"));
    ShowAllBtn = button(w, "ShowAllBtn", QStringLiteral("Показывать ВСЕ проводки (включая НУ)"));
    // Checkable, so the button itself keeps whether all postings are wanted; a click flips that
    // state first and then runs the handler.
    ShowAllBtn->setCheckable(true);
    for (QAbstractButton *b : {PrintPostBtn, ResetPostBtn, ShowAllBtn})
        buttons->addWidget(b);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(PrintPostBtn, &QAbstractButton::clicked, this,
            [this] { ui::guarded([this] { PrintPostBtnClick(); }, this); });
    connect(ResetPostBtn, &QAbstractButton::clicked, this,
            [this] { ui::guarded([this] { ResetPostBtnClick(); }, this); });
    connect(ShowAllBtn, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { ShowAllBtnClick(); }, this); });
    // All columns are read-only, as the query has no way to write. The last three are hidden and
    // carry the keys of the row's document, client and operation document under their field names.
    PostGr = grid(w, PostQ, "PostGr",
                  {detail::column("DOCDATE", "Дата", 75, true), detail::column("ECONOMY", "Хоз.операция", 180, true),
                   detail::column("DEBET", "Дебет", 60, true), detail::column("CREDIT", "Кредит", 60, true),
                   money("SUMMA", "Сумма", 90), detail::column("INFODEBET", "Описание Дебет", 160, true),
                   detail::column("INFOCREDIT", "Описание Кредит", 160, true),
                   detail::column("CDDOCUM", "CDDOCUM", 50, true, false),
                   detail::column("CDCLIENT", "CDCLIENT", 50, true, false),
                   detail::column("CDECONOMYDOCUM", "CDECONOMYDOCUM", 50, true, false)});
    layout->addWidget(PostGr, 1);
}

} // namespace assets
