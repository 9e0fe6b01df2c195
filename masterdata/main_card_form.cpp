/*
 * Builds the goods card window: eleven cached queries, each with a data source and its own write
 * statements, and nine tabs of controls bound to them. Posted edits wait in the queries' caches,
 * and names joined in for display are left out of the writes. Hooks on the queries supply keys and
 * defaults to new rows, guard the composition lists and reload dependent lists. The constructor
 * has to make queries and sources first, pages next and the change signals last; the destructor
 * detaches the signals and hooks before the children go.
 */
#include "masterdata/main_card_form.h"

#include "controls/db_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/kiv_ref_edit.h"
#include "controls/layout_store.h"
#include "controls/ob_context.h"
#include "controls/ob_db_navigator.h"
#include "controls/ob_db_rich_edit.h"
#include "controls/ob_rich_edit_panel.h"
#include "controls/save_data_sets.h"
#include "masterdata/list_form_helpers_p.h"
#include "masterdata/main_card.h"
#include "masterdata/n_prices.h"
#include "platform/data/data_source.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/stored_proc.h"
#include "platform/data/update_sql.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "platform/ui/view_notify.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/entry_points.h"
#include "views/glb_rec.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace masterdata {

namespace {

using internal::editColumn;
using internal::fieldInt;
using internal::fieldText;
using internal::listColumn;
using internal::newListQuery;
using internal::referenceColumn;

// Checked before a new price row gets its defaults and before the price editor opens, both on edit
// and on append.
constexpr int kRightPrices = 85;

// The values are tab indexes: they are compared with MainPC->currentIndex(), so the order here
// must match the order of the Build calls in the constructor. pgMain is 0, pgTech 5, pgCalc 7.
enum Page { pgMain, pgPrices, pgSpec, pgCoOut, pgAttr, pgTech, pgRecalc, pgCalc, pgBlob };

// Columns read from GET_PRICELIST. Names, averages, the rest and the PRICEINFO columns are for
// display only; kPriceRowWrite passes none of them back.
const char *const kPriceColumns = "CDMOVELISTHOWMANY, CDMAIN, CDCLIENTSELF, CLIENTSELF, CDCLIENTFROMPRICE, "
                                  "CLIENTFROMPRICE, CDMANUFACTURER, MANUFACTURER, OBOZN, OPTIONS, PRICEIN, "
                                  "PRICEINAVERAGE, PRICEINAVERAGEREST, PRICERETAIL, PRICECALCOUTLAY, PRICEPLANOUTLAY, "
                                  "PRICE1, PRICE2, PRICE3, PRICE4, PRICE5, PRICE6, PRICE7, RATIO1, RATIO2, RATIO3, "
                                  "RATIO4, RATIO5, RATIO6, RATIO7, PRICEINFO1, PRICEINFO2, PRICEINFO3, PRICEINFO4, "
                                  "PRICEINFO5, PRICEINFO6, PRICEINFO7, HOWMANYREST";

// One procedure serves both inserted and changed rows. Its arguments go by position, so the order
// of the parameters matters here, not their names.
const char *const kPriceRowWrite =
    "execute procedure UPDATE_PRICELIST_ROW (:CDMOVELISTHOWMANY, :CDMAIN, :CDCLIENTSELF, :CDMANUFACTURER, "
    ":CDCLIENTFROMPRICE, :OPTIONS, :PRICEIN, :PRICERETAIL, :PRICECALCOUTLAY, :PRICEPLANOUTLAY, :PRICE1, :PRICE2, "
    ":PRICE3, :PRICE4, :PRICE5, :PRICE6, :PRICE7, :RATIO1, :RATIO2, :RATIO3, :RATIO4, :RATIO5, :RATIO6, :RATIO7)";

// The one list from which the card's select, insert and update are all built. A name added here is
// read and written at once, and must be a column of MainRef, because the select puts "M." before
// it. CDMAIN is absent because the statements treat the key separately.
const char *const kHeaderFields = "OBOZN, OBOZNCASH, BARCODE, ARTICUL, NAMED, DESIGNER, DESIGNERCOUNTRY, COMMENT, "
                                  "NDS, PLANTCODE, CDMSH, CDSIGN, CDSIGNSUB, CDMANUFACTURER, BLNACCDEFAULT, CDRIGHT, "
                                  "PRINTED, CD1, CDAKC, AKC, COLLECTION, CDCREATEVERSIONDEFAULT";

// Trimming is needed because the list is split at bare commas: "OBOZN, OBOZNCASH" would otherwise
// give a second name with a leading space.
QStringList fieldList(const char *fields)
{
    QStringList list = QString::fromLatin1(fields).split(QLatin1Char(','));
    for (QString &f : list)
        f = f.trimmed();
    return list;
}

// The statements use :NAME for a row's current value and :OLD_NAME for the value it had when read,
// which finds the row even after a key column was edited. The owner deletes the object.
data::UpdateSql *updateSql(QObject *owner, const QString &insert, const QString &modify, const QString &remove)
{
    auto *u = new data::UpdateSql(owner);
    u->setInsertSQL(insert);
    u->setModifySQL(modify);
    u->setDeleteSQL(remove);
    return u;
}

// With cached updates on, Post changes only the query's own cache; nothing reaches the database
// until the updates are applied.
controls::TKivQuery *cachedQuery(QObject *owner, const char *name, const QString &sql)
{
    auto *q = newListQuery(owner, name);
    q->setCachedUpdates(true);
    q->setSQL(sql);
    return q;
}

// The button set decides only what is shown. Callers that replace a button's database action do so
// afterwards through SetDoDBAction and a click hook.
controls::TobDBNavigator *navigator(QWidget *parent, data::DataSource *source, const char *name,
                                    controls::TobNavigateButtonSet buttons)
{
    auto *n = new controls::TobDBNavigator(parent);
    n->setObjectName(QLatin1String(name));
    n->SetDataSource(source);
    n->SetButtons(buttons);
    return n;
}

// The last argument sets whether the grid edits by default; the price list alone passes false, as
// its rows are edited in a separate editor.
controls::TKivDBGrid *grid(QWidget *parent, controls::TKivQuery *query, const char *name,
                           const std::vector<controls::TKivColumnDesc> &columns, bool editable)
{
    auto *g = new controls::TKivDBGrid(parent);
    g->setObjectName(QLatin1String(name));
    g->setQuery(query);
    g->SetColumns(columns);
    g->SetEditByDefault(editable);
    return g;
}

// Tabs are appended, so a page's index is simply the number of pages made before it.
QWidget *page(QTabWidget *pc, const char *name, const char *caption)
{
    auto *w = new QWidget(pc);
    w->setObjectName(QLatin1String(name));
    pc->addTab(w, QString::fromUtf8(caption));
    return w;
}

using B = controls::TobNavigateBtn;

} // namespace

// The order of the parts matters. Pages bind to the data sources when they are built, so the
// sources must exist by then, while the hooks look up their queries through this only when they
// run and may name a query created further down.
TMainCardForm::TMainCardForm(QWidget *parent)
    : TViewForm(parent)
{
    setObjectName(QStringLiteral("MainCardForm"));
    setWindowTitle(QStringLiteral("Номенклатура"));
    resize(980, 640);

    MainCtx = new controls::TobContext(this);
    MainCtx->setObjectName(QStringLiteral("MainCtx"));
    BlnAccCtx = new controls::TobContext(this);
    BlnAccCtx->setObjectName(QStringLiteral("BlnAccCtx"));

    // Each column gives one "NAME = :NAME" pair for the update and one ":NAME" for the insert, in
    // the same order as the column list, so columns and values stay lined up.
    const QStringList header = fieldList(kHeaderFields);
    QStringList sets, params;
    for (const QString &f : header) {
        sets << QStringLiteral("%1 = :%1").arg(f);
        params << QLatin1Char(':') + f;
    }
    // Left joins keep the card readable when a group, unit or manufacturer key has no match. The
    // manufacturer's name takes two steps, from ManufacturerRef to its client and from there to
    // ClientRef, where CDRIGHT is looked up directly.
    CardQ = cachedQuery(this, "CardQ",
                        QStringLiteral("select M.CDMAIN, M.%1, S.SIGN, SS.SIGNSUB, U.MSH, C.CLIENT, MC.CLIENT "
                                       "MANUFACTURER\nfrom MainRef M\n  left join SignRef S on S.cdSign = M.cdSign\n"
                                       "  left join SignSubRef SS on SS.cdSignSub = M.cdSignSub\n"
                                       "  left join MshRef U on U.cdMsh = M.cdMsh\n"
                                       "  left join ClientRef C on C.cdClient = M.cdRight\n"
                                       "  left join ManufacturerRef MR on MR.cdManufacturer = M.cdManufacturer\n"
                                       "  left join ClientRef MC on MC.cdClient = MR.cdClient\n"
                                       "where M.cdMain = :cdMain")
                            .arg(header.join(QStringLiteral(", M."))));
    CardQ->setKeyField(QStringLiteral("CDMAIN"));
    // Only the MainRef columns are written. SIGN, MSH, CLIENT and the other joined names can
    // change on the screen, but the row is saved through their CD keys.
    CardQ->setUpdateObject(updateSql(
        this,
        QStringLiteral("insert into MainRef (CDMAIN, %1)\nvalues (:CDMAIN, %2)")
            .arg(header.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))),
        QStringLiteral("update MainRef set %1\nwhere cdMain = :OLD_CDMAIN").arg(sets.join(QStringLiteral(", "))),
        QStringLiteral("delete from MainRef where cdMain = :OLD_CDMAIN")));
    CardQ->OnNewRecord = [this](data::DataSet &) { CardQNewRecord(); };
    CardQ->BeforePost = [this](data::DataSet &) { CardQBeforePost(); };
    CardQ->AfterOpen = [this](data::DataSet &) { CardQAfterOpen(); };
    CardDS = new data::DataSource(CardQ, this);

    PriceListQ = cachedQuery(this, "PriceListQ",
                             QStringLiteral("select %1 from GET_PRICELIST(:cdMain)").arg(QLatin1String(kPriceColumns)));
    PriceListQ->setKeyField(QStringLiteral("CDMOVELISTHOWMANY"));
    PriceListQ->setUpdateObject(
        updateSql(this, QLatin1String(kPriceRowWrite), QLatin1String(kPriceRowWrite),
                  QStringLiteral("execute procedure DELETE_PRICELIST_ROW (:OLD_CDMOVELISTHOWMANY)")));
    // Runs for each new price row. Without the price right it sets nothing; otherwise the row gets
    // its own key at once, so several new rows can wait in the cache without clashing.
    PriceListQ->OnNewRecord = [this](data::DataSet &) {
        if (!shell::HasRight(kRightPrices))
            return;
        const auto set = [this](const char *f, const QVariant &v) {
            PriceListQ->FieldByName(QLatin1String(f))->setValue(v);
        };
        set("CDMAIN", MainKey() > 0 ? MainKey() : fieldInt(*CardQ, "CDMAIN"));
        set("CDMOVELISTHOWMANY", shell::NextKey(QStringLiteral("MoveListHowMany")));
        set("CDCLIENTSELF", shell::StoreVars ? shell::StoreVars->cdClientSelf() : 0);
        set("CLIENTSELF", shell::ClientSelfGlb);
        set("CDMANUFACTURER", 0);
        set("CDCLIENTFROMPRICE", 0);
        set("OPTIONS", 0);
        set("OBOZN", fieldText(*CardQ, "OBOZN"));
        // Zeros rather than nulls, so that the row starts with a number in each price and ratio.
        for (const char *f : {"PRICEIN", "PRICEINAVERAGE", "PRICEINAVERAGEREST", "PRICERETAIL", "PRICECALCOUTLAY",
                              "PRICEPLANOUTLAY", "HOWMANYREST"})
            set(f, 0.0);
        for (int i = 1; i <= 7; ++i) {
            PriceListQ->FieldByName(QStringLiteral("PRICE%1").arg(i))->setAsFloat(0);
            PriceListQ->FieldByName(QStringLiteral("RATIO%1").arg(i))->setAsFloat(0);
        }
    };
    // Last chance to tie the row to its item: a missing or non-positive key is replaced with the
    // one the list was opened for.
    PriceListQ->BeforePost = [this](data::DataSet &) {
        data::Field *main = PriceListQ->FieldByName(QStringLiteral("CDMAIN"));
        if (main->IsNull() || main->AsInteger() <= 0)
            main->setAsInteger(PriceListQ->ParamByName(QStringLiteral("cdMain")).AsInteger());
    };
    // The change handlers are put on the fields after each open, and the generalised prices are
    // read again for the same item.
    PriceListQ->AfterOpen = [this](data::DataSet &) {
        for (int i = 1; i <= 7; ++i) {
            // A typed price calls RecalcPrices with 1, a typed ratio with 0, plus the number of
            // the column. Changes made while m_recalcBusy is set are ignored, so values assigned
            // under that flag do not start another recalculation.
            PriceListQ->FieldByName(QStringLiteral("PRICE%1").arg(i))->setOnChange([this, i](data::Field &) {
                if (m_recalcOn && !m_recalcBusy)
                    RecalcPrices(1, i);
            });
            PriceListQ->FieldByName(QStringLiteral("RATIO%1").arg(i))->setOnChange([this, i](data::Field &) {
                if (m_recalcOn && !m_recalcBusy)
                    RecalcPrices(0, i);
            });
        }
        // Closed first so that the new key takes effect: the parameter is read when the query
        // opens.
        PriceUnionListQ->Close();
        PriceUnionListQ->ParamByName(QStringLiteral("cdMain")).setAsInteger(MainKey());
        PriceUnionListQ->Open();
    };
    // The generalised prices belong to the item of the open list, so they must not stay on the
    // screen after it closes.
    PriceListQ->AfterClose = [this](data::DataSet &) { PriceUnionListQ->Close(); };
    PriceListDS = new data::DataSource(PriceListQ, this);
    // Reads the item's prices held under department 0 and manufacturer 0. It is read-only and
    // uncached, and takes no part in saving.
    PriceUnionListQ = newListQuery(this, "PriceUnionListQ");
    PriceUnionListQ->setSQL(QStringLiteral("select Price1, Price2, Price3, Price4, Price5, Price6, Price7 from "
                                           "MovelistHowmany where cdMain = :cdMain and cdClientSelf = 0 and "
                                           "cdManufacturer = 0"));
    PriceUnionListQ->setReadOnly(true);

    // Only versions with cdSpecSign 0 are listed, and the insert writes the same constant, so a
    // version made here shows up again on the next read.
    SpecVersionQ = cachedQuery(this, "SpecVersionQ",
                               QStringLiteral("select cdSpecVersion, VersionCode, VersionName, cdMain from "
                                              "SpecVersionRef where cdMain = :cdMain and cdSpecSign = 0 order by "
                                              "VersionCode"));
    SpecVersionQ->setKeyField(QStringLiteral("CDSPECVERSION"));
    // The update changes the name alone. The composition rows refer to a version by its code, so
    // an edited code would not be stored.
    SpecVersionQ->setUpdateObject(
        updateSql(this,
                  QStringLiteral("insert into SpecVersionRef (cdSpecVersion, VersionCode, VersionName, cdMain, "
                                 "cdSpecSign) values (:cdSpecVersion, :VersionCode, :VersionName, :cdMain, 0)"),
                  QStringLiteral("update SpecVersionRef set VersionName = :VersionName where cdSpecVersion = "
                                 ":OLD_cdSpecVersion"),
                  QStringLiteral("delete from SpecVersionRef where cdSpecVersion = :OLD_cdSpecVersion")));
    // Sets the key, the item and a starting name. VERSIONCODE is not filled here and has to come
    // from whoever adds the version.
    SpecVersionQ->OnNewRecord = [this](data::DataSet &) {
        SpecVersionQ->FieldByName(QStringLiteral("CDMAIN"))->setAsInteger(MainKey());
        SpecVersionQ->FieldByName(QStringLiteral("CDSPECVERSION"))
            ->setAsInteger(shell::NextKey(QStringLiteral("SpecVersionRef")));
        SpecVersionQ->FieldByName(QStringLiteral("VERSIONNAME"))->setAsString(QStringLiteral("Новая версия"));
    };
    // Moving to another version reloads its components. In insert or edit state this is held back,
    // so a version still being entered does not trigger a read, and m_going stops it while the
    // form is being destroyed.
    SpecVersionQ->AfterScroll = [this](data::DataSet &) {
        if (!m_going && SpecVersionQ->State() == data::DataSetState::Browse)
            ReopenSpec();
    };
    // Opening reloads the components too, whether or not any version was found; closing the
    // versions closes the components with them.
    SpecVersionQ->AfterOpen = [this](data::DataSet &) { ReopenSpec(); };
    SpecVersionQ->AfterClose = [this](data::DataSet &) { SpecQ->Close(); };
    SpecVersionDS = new data::DataSource(SpecVersionQ, this);

    // Shared by both SpecRef lists: %1 takes the cdSpecSign, 0 for the composition and 1 for
    // co-write-offs. The casts fix the quantity parameters as double precision instead of leaving
    // their type to the integer 0 beside them; empty quantities are stored as 0, while empty dates
    // stay null.
    const QString specWrite = QStringLiteral(
        "insert into SpecRef (cdSpec, cdMain1, cdMain2, HowMany, HowMany1, HowMany2, HowMany3, TruncDigits, cdPodst, "
        "cdVersion, cdClientSelf, FromDate, ToDate, Howmany_Netto, cdSpecSign) values (:cdSpec, :cdMain1, :cdMain2, "
        "coalesce(cast(:HowMany as double precision), 0), coalesce(cast(:HowMany1 as double precision), 0), "
        "coalesce(cast(:HowMany2 as double precision), 0), coalesce(cast(:HowMany3 as double precision), 0), "
        "coalesce(:TruncDigits, 0), coalesce(:cdPodst, 0), coalesce(:cdVersion, 0), coalesce(:cdClientSelf, 0), "
        ":FromDate, :ToDate, coalesce(cast(:Howmany_Netto as double precision), 0), %1)");
    // Neither cdMain1 nor cdSpecSign is in the set list, so an edit cannot move a row to another
    // item or from one list to the other.
    const QString specModify =
        QStringLiteral("update SpecRef set cdMain2 = :cdMain2, HowMany = coalesce(cast(:HowMany as double precision), "
                       "0), HowMany1 = coalesce(cast(:HowMany1 as double precision), 0), "
                       "HowMany2 = coalesce(cast(:HowMany2 as double precision), 0), HowMany3 = "
                       "coalesce(cast(:HowMany3 as double precision), 0), TruncDigits = coalesce(:TruncDigits, "
                       "0), cdPodst = coalesce(:cdPodst, 0), cdVersion = coalesce(:cdVersion, 0), cdClientSelf = "
                       "coalesce(:cdClientSelf, 0), FromDate = :FromDate, ToDate = :ToDate, Howmany_Netto = "
                       "coalesce(cast(:Howmany_Netto as double precision), "
                       "0) where cdSpec = :OLD_cdSpec");
    const QString specDelete = QStringLiteral("delete from SpecRef where cdSpec = :OLD_cdSpec");
    // Rows of version 0 are shown along with those of the current version. With version code 3 the
    // list holds versions 0 and 3, the common rows first, because the order starts with cdVersion.
    SpecQ = cachedQuery(
        this, "SpecQ",
        QStringLiteral("select S.cdSpec, S.cdMain1, S.cdMain2, S.HowMany, S.HowMany1, S.HowMany2, S.HowMany3, "
                       "S.TruncDigits, S.cdPodst, S.cdVersion, S.cdClientSelf, S.FromDate, S.ToDate, S.Howmany_Netto, "
                       "M.Obozn, U.Msh, C.Client ClientSelf, P.Podst\nfrom SpecRef S\n"
                       "  join MainRef M on M.cdMain = S.cdMain2\n  left join MshRef U on U.cdMsh = M.cdMsh\n"
                       "  left join ClientRef C on C.cdClient = S.cdClientSelf\n"
                       "  left join SpecPodstRef P on P.cdPodst = S.cdPodst\n"
                       "where S.cdMain1 = :cdMain and S.cdVersion in (:VersionCode, 0) and S.cdSpecSign = 0\n"
                       "order by S.cdVersion, C.Client, S.cdClientSelf, S.cdMain2"));
    SpecQ->setKeyField(QStringLiteral("CDSPEC"));
    // Reports of the composition panel read the current component.
    SpecQ->AfterScroll = [this](data::DataSet &) {
        // The three values are written again on each scroll, so a report started from the panel
        // sees the row the user stands on, not the one current when the card opened.
        shell::TVariantMap &vars = GlbRec().Vars;
        vars.SetValue(QStringLiteral("cdMainCompl"), fieldInt(*SpecQ, "CDMAIN2"));
        vars.SetValue(QStringLiteral("MainCompl"), fieldText(*SpecQ, "OBOZN"));
        vars.SetValue(QStringLiteral("cdClientSelfCompl"), fieldInt(*SpecQ, "CDCLIENTSELF"));
    };
    SpecQ->setUpdateObject(updateSql(this, specWrite.arg(0), specModify, specDelete));
    SpecDS = new data::DataSource(SpecQ, this);

    // Co-write-offs have no version filter: all rows of the item with cdSpecSign 1 are listed,
    // ordered by name.
    CoOutQ = cachedQuery(this, "CoOutQ",
                         QStringLiteral("select S.cdSpec, S.cdMain1, S.cdMain2, S.HowMany, S.HowMany1, S.HowMany2, "
                                        "S.HowMany3, S.TruncDigits, S.cdPodst, S.cdVersion, S.cdClientSelf, "
                                        "S.FromDate, S.ToDate, S.Howmany_Netto, M.Obozn, U.Msh\nfrom SpecRef S\n"
                                        "  join MainRef M on M.cdMain = S.cdMain2\n"
                                        "  left join MshRef U on U.cdMsh = M.cdMsh\n"
                                        "where S.cdMain1 = :cdMain and S.cdSpecSign = 1 order by M.Obozn"));
    CoOutQ->setKeyField(QStringLiteral("CDSPEC"));
    CoOutQ->setUpdateObject(updateSql(this, specWrite.arg(1), specModify, specDelete));
    CoOutDS = new data::DataSource(CoOutQ, this);
    // The composition and the co-write-offs keep the same rules. Each BeforePost captures its own
    // query pointer by value, since the loop variable is gone when the hook runs.
    for (controls::TKivQuery *q : {SpecQ, CoOutQ}) {
        // The item's key comes from the parameter the list was opened with, so a new component
        // lands on the same item whose rows are shown.
        q->BeforePost = [q](data::DataSet &) {
            data::Field *main = q->FieldByName(QStringLiteral("CDMAIN1"));
            if (main->IsNull() || main->AsInteger() <= 0)
                main->setAsInteger(q->ParamByName(QStringLiteral("cdMain")).AsInteger());
        };
        // A row may be started only while m_componentInsert is set. An insert begun any other way,
        // for instance from the grid, is dropped without a message.
        q->BeforeInsert = [this](data::DataSet &) {
            if (!m_componentInsert)
                data::abortSilently();
        };
        // Edits and deletes both ask CheckCompositionRight first and are dropped silently when it
        // refuses.
        q->BeforeEdit = [this](data::DataSet &) {
            if (!CheckCompositionRight(false))
                data::abortSilently();
        };
        q->BeforeDelete = [this](data::DataSet &) {
            if (!CheckCompositionRight(false))
                data::abortSilently();
        };
    }

    // Lists parameters, not values: the left join brings in rows that have no value yet. A
    // parameter appears if it is tied to the item's group or to no group at all; one tied only to
    // other groups is left out.
    QAttrRef = cachedQuery(this, "QAttrRef",
                           QStringLiteral("select A.cdAttr, :cdMain cdMain, A.Attr, U.MSH, L.ValueStr\n"
                                          "from AttrRef A\n  left join MSHRef U on U.cdMsh = A.cdMsh\n"
                                          "  left join AttrList L on L.cdAttr = A.cdAttr and L.cdMain = :cdMain\n"
                                          "where A.cdAttr > 0 and (exists (select 1 from AttrSignList G where "
                                          "G.cdAttr = A.cdAttr and G.cdSign = :cdSign) or not exists (select 1 from "
                                          "AttrSignList G where G.cdAttr = A.cdAttr))\norder by A.Attr"));
    QAttrRef->setKeyField(QStringLiteral("CDATTR"));
    // For the query, typing a first value is a change to an existing row, although AttrList has no
    // such record yet. "update or insert" covers both cases, so the same text serves as insert and
    // modify.
    const QString attrWrite = QStringLiteral("update or insert into AttrList (cdAttr, cdMain, ValueStr) values "
                                             "(:OLD_cdAttr, :OLD_cdMain, :ValueStr) matching (cdAttr, cdMain)");
    QAttrRef->setUpdateObject(updateSql(this, attrWrite, attrWrite, QString()));
    AttrDS = new data::DataSource(QAttrRef, this);

    // Version 0 means no filter: with 0 all versions of the loss norms are listed, with 2 only
    // version 2.
    TechQ = cachedQuery(this, "TechQ",
                        QStringLiteral("select T.CDCLIENTSELF, T.CDTECHVER, T.CDMAIN1, T.CDMAIN2, T.NORMPERCENT, "
                                       "T.COMMENT, M.OBOZN\nfrom TechRef T join MainRef M on M.cdMain = T.cdMain2\n"
                                       "where T.cdClientSelf = :cdClientSelf and T.cdMain1 = :cdMain and "
                                       "(:cdTechVer = 0 or T.cdTechVer = :cdTechVer)\norder by T.cdTechVer, M.Obozn"));
    // A norm is found by department, version, item and component together. The version and
    // component may be changed, so the where clause has to use the OLD_ values; with the new ones
    // the update would look for a row that does not exist yet.
    TechQ->setUpdateObject(updateSql(
        this,
        QStringLiteral("insert into TechRef (CDCLIENTSELF, CDTECHVER, CDMAIN1, CDMAIN2, NORMPERCENT, COMMENT) values "
                       "(:CDCLIENTSELF, coalesce(:CDTECHVER, 0), :CDMAIN1, :CDMAIN2, coalesce(cast(:NORMPERCENT as "
                       "double precision), 0), "
                       ":COMMENT)"),
        QStringLiteral("update TechRef set CDTECHVER = coalesce(:CDTECHVER, 0), CDMAIN2 = :CDMAIN2, NORMPERCENT = "
                       "coalesce(cast(:NORMPERCENT as double precision), 0), COMMENT = :COMMENT where CDCLIENTSELF = "
                       ":OLD_CDCLIENTSELF and "
                       "CDTECHVER = :OLD_CDTECHVER and CDMAIN1 = :OLD_CDMAIN1 and CDMAIN2 = :OLD_CDMAIN2"),
        QStringLiteral("delete from TechRef where CDCLIENTSELF = :OLD_CDCLIENTSELF and CDTECHVER = :OLD_CDTECHVER and "
                       "CDMAIN1 = :OLD_CDMAIN1 and CDMAIN2 = :OLD_CDMAIN2")));
    TechDS = new data::DataSource(TechQ, this);

    // Unit coefficients of this item, in the order set by Printing_Order and by unit name where
    // that is equal.
    RecalcQ = cachedQuery(this, "RecalcQ",
                          QStringLiteral("select K.cdMshFrom, K.cdMshTo, K.Ratio, K.cdMain, K.Printing_Order, U.Msh "
                                         "MshTo\nfrom MshKRef K left join MshRef U on U.cdMsh = K.cdMshTo\n"
                                         "where K.cdMain = :cdMain order by K.Printing_Order, U.Msh"));
    // The target unit is part of the key and can be edited, so the row is found by its old units
    // and item.
    RecalcQ->setUpdateObject(updateSql(
        this,
        QStringLiteral("insert into MshKRef (CDMSHFROM, CDMSHTO, CDMAIN, RATIO, PRINTING_ORDER) values (:CDMSHFROM, "
                       ":CDMSHTO, :CDMAIN, :RATIO, coalesce(:PRINTING_ORDER, 0))"),
        QStringLiteral("update MshKRef set CDMSHTO = :CDMSHTO, RATIO = :RATIO, PRINTING_ORDER = "
                       "coalesce(:PRINTING_ORDER, 0) where CDMSHFROM = :OLD_CDMSHFROM and CDMSHTO = :OLD_CDMSHTO and "
                       "CDMAIN = :OLD_CDMAIN"),
        QStringLiteral("delete from MshKRef where CDMSHFROM = :OLD_CDMSHFROM and CDMSHTO = :OLD_CDMSHTO and CDMAIN = "
                       ":OLD_CDMAIN")));
    // The source unit is the card's main unit at the moment the row is added. Rows already present
    // keep the unit they were made with.
    RecalcQ->OnNewRecord = [this](data::DataSet &) {
        RecalcQ->FieldByName(QStringLiteral("CDMSHFROM"))->setAsInteger(fieldInt(*CardQ, "CDMSH"));
        RecalcQ->FieldByName(QStringLiteral("CDMAIN"))->setAsInteger(fieldInt(*CardQ, "CDMAIN"));
        RecalcQ->FieldByName(QStringLiteral("PRINTING_ORDER"))->setAsInteger(0);
    };
    RecalcDS = new data::DataSource(RecalcQ, this);

    // The values depend on three parameters: item, department and date. A change of either of the
    // last two on the page therefore calls for a new read.
    SpecCalcQ = cachedQuery(this, "SpecCalcQ",
                            QStringLiteral("select cdclientself, ondate, psut, kinsur, dvalid, restmin, hmmin, hmmax, "
                                           "daymaxway, cdMain from SELECT_SPECCALC_PARAMS (:cdmainin, "
                                           ":cdclientselfin, :ondatein)"));
    const QString calcWrite =
        QStringLiteral("execute procedure INSUPD_SPECCALC_PARAMS (:cdclientself, :ondate, :psut, :kinsur, :dvalid, "
                       ":restmin, :hmmin, :hmmax, :daymaxway, :cdmain)");
    // Planning rows are written, never deleted: neither the fields nor the
    // grid offer a delete, which the save would drop unannounced.
    SpecCalcQ->setUpdateObject(updateSql(this, calcWrite, calcWrite, QString()));
    SpecCalcQ->BeforeDelete = [](data::DataSet &) { data::abortSilently(); };
    SpecCalcDS = new data::DataSource(SpecCalcQ, this);
    // Builds K0 to K23 and the matching parameters :K0 to :K23, one per hour, so the select and
    // the write keep the same order.
    QStringList ks, kp;
    for (int h = 0; h < 24; ++h) {
        ks << QStringLiteral("K%1").arg(h);
        kp << QStringLiteral(":K%1").arg(h);
    }
    KoefsQ = cachedQuery(this, "KoefsQ",
                         QStringLiteral("select CDMAIN, OBOZN, K, %1, cdClientSelf, OnDate from SELL_HOUR_KOEF "
                                        "(:CDMAININ, 0, 0, 0, :CDCLIENTSELFIn, :ONDATEIn)")
                             .arg(ks.join(QStringLiteral(", "))));
    // Arguments go by position: department, date and item come first, then the 24 hours.
    // INSUPD_SPECCALC_PARAMS above takes the item last instead.
    const QString koefWrite = QStringLiteral("execute procedure INSUPD_SPECKOEFS (:cdclientself, :ondate, :cdMain, %1)")
                                  .arg(kp.join(QStringLiteral(", ")));
    KoefsQ->setUpdateObject(updateSql(this, koefWrite, koefWrite, QString()));
    KoefsQ->BeforeDelete = [](data::DataSet &) { data::abortSilently(); };
    KoefsDS = new data::DataSource(KoefsQ, this);

    BlobsQ = cachedQuery(this, "BlobsQ",
                         QStringLiteral("select cdMain, Description, Details, Signs, Picture from MainBlob where "
                                        "cdMain = :cdMain"));
    // Picture is not among the written columns, so saving the texts leaves a stored picture as it
    // is. An item without a record gets one on its first save.
    const QString blobWrite = QStringLiteral("update or insert into MainBlob (cdMain, Description, Details, Signs) "
                                             "values (:cdMain, :Description, :Details, :Signs) matching (cdMain)");
    BlobsQ->setUpdateObject(updateSql(this, blobWrite, blobWrite, QString()));
    // An item with no texts yet has no key in its row, so the key is taken from the parameter the
    // query was opened with.
    BlobsQ->BeforePost = [this](data::DataSet &) {
        data::Field *main = BlobsQ->FieldByName(QStringLiteral("CDMAIN"));
        if (main->IsNull() || main->AsInteger() <= 0)
            main->setAsInteger(BlobsQ->ParamByName(QStringLiteral("cdMain")).AsInteger());
    };
    BlobsDS = new data::DataSource(BlobsQ, this);

    SaveBtn =
        makeSpeedButton(SpeedBtnPanel, QStringLiteral("SaveBtn"), QStringLiteral("Сохранить"), QStringLiteral("save"));
    AlcoholBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("AlcoholBtn"),
                                 QStringLiteral("Характеристики спиртовой продукции"), QStringLiteral("product"));
    internal::putButtonsFirst(*this, {SaveBtn, AlcoholBtn});
    SaveMI = internal::menuItem(this, "SaveMI", "Сохранить", QKeySequence(Qt::Key_F2));
    // Both inserts go before the menu's former first action, which gives Save, the separator and
    // then the old items. In an empty menu the action is null and Qt appends instead.
    QAction *first = MainMI->actions().value(0);
    MainMI->insertAction(first, SaveMI);
    MainMI->insertSeparator(first);
    internal::onCommand(this, SaveBtn, SaveMI, &TMainCardForm::SaveBtnClick);
    auto *service = new QMenu(QStringLiteral("Сервис"), this);
    service->setObjectName(QStringLiteral("ServiceMI"));
    AlcoholMI = internal::menuItem(this, "AlcoholMI", "Характеристики спиртовой продукции");
    service->addAction(AlcoholMI);
    // Placed before the second menu of the bar, or at the end when there is only one.
    menuBar()->insertMenu(menuBar()->actions().value(1), service);
    // Shared by the button and the menu item. The window is called by its registered name, so the
    // card builds without it, and the check first turns a missing registration into a plain
    // message.
    const auto alcohol = [this] {
        ui::guarded(
            [this] {
                const QString entry = QStringLiteral("ShowProductCharacteristics");
                const views::TEntryPoints &entries = views::TEntryPoints::instance();
                if (!entries.HasCall(entry)) {
                    ui::DialogService::instance().InfoBox(QStringLiteral("Недоступно в этой версии"));
                    return;
                }
                entries.Invoke(entry, {MainKey(), fieldText(*CardQ, "OBOZN")});
            },
            this);
    };
    connect(AlcoholBtn, &QAbstractButton::clicked, this, alcohol);
    connect(AlcoholMI, &QAction::triggered, this, alcohol);

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    MainPC = new QTabWidget(central);
    MainPC->setObjectName(QStringLiteral("MainPC"));
    layout->addWidget(MainPC);
    setCentralWidget(central);
    // The calls follow the Page enum one for one; swapping two of them would make the currentIndex
    // checks refer to the wrong tabs.
    BuildMainPage();
    BuildPricePage();
    BuildSpecPage();
    BuildCoOutPage();
    BuildAttrPage();
    BuildTechPage();
    BuildRecalcPage();
    BuildCalcPage();
    BuildBlobPage();

    // A change of data, of the current row or of the state in any of the eleven sources refreshes
    // the actions, so the queries' hooks need not do it themselves.
    for (data::DataSource *ds : {CardDS, PriceListDS, SpecVersionDS, SpecDS, CoOutDS, AttrDS, TechDS, RecalcDS,
                                 SpecCalcDS, KoefsDS, BlobsDS}) {
        const auto changed = [this] { ui::guarded([this] { UpdateActions(); }, this); };
        connect(ds, &data::DataSource::dataSetChanged, this, changed);
        connect(ds, &data::DataSource::recordChanged, this, changed);
        connect(ds, &data::DataSource::stateChanged, this, changed);
    }
    // Connected after the pages are in place: adding the first tab to a QTabWidget already changes
    // its current index, which would call PageChanging on a half-built form.
    connect(MainPC, &QTabWidget::currentChanged, this,
            [this](int index) { ui::guarded([this, index] { PageChanging(index); }, this); });
}

// The queries and sources are children of the form and outlive this body, being deleted later by
// the QObject base. By then the form's own members are gone, so whatever could call back into it
// is cut off here first.
TMainCardForm::~TMainCardForm()
{
    m_going = true;
    MainPC->disconnect(this);
    for (data::DataSource *ds :
         {CardDS, PriceListDS, SpecVersionDS, SpecDS, CoOutDS, AttrDS, TechDS, RecalcDS, SpecCalcDS, KoefsDS, BlobsDS})
        ds->disconnect(this);
    // Closing a query during deletion could still run its hooks, and those capture this.
    // PriceUnionListQ is not in the list because no hooks are set on it.
    for (controls::TKivQuery *q :
         {CardQ, PriceListQ, SpecVersionQ, SpecQ, CoOutQ, QAttrRef, TechQ, RecalcQ, SpecCalcQ, KoefsQ, BlobsQ}) {
        q->disconnect(this);
        q->BeforePost = nullptr;
        q->AfterOpen = nullptr;
        q->AfterClose = nullptr;
        q->AfterScroll = nullptr;
        q->OnNewRecord = nullptr;
        q->BeforeInsert = nullptr;
        q->BeforeEdit = nullptr;
        q->BeforeDelete = nullptr;
    }
}

// Each saved layout is read over the grid's present one and then applied whole. Grids are told
// apart in the node by object name, so renaming one loses its saved columns.
void TMainCardForm::LoadSettings(const controls::XmlNode &Node)
{
    TViewForm::LoadSettings(Node);
    for (controls::TKivDBGrid *g : {SpecGr, SpecVersionG, PriceListG, AttrGrid, TechG, RecalcGrid}) {
        controls::GridLayoutDesc layout = g->layoutDesc();
        controls::LoadGridLayoutNode(Node, layout, g->query(), g->objectName());
        g->applyLayoutDesc(layout);
    }
    // The version pane is never restored narrower than 40 pixels. If it was dragged shut, 0 is
    // saved, and the next load brings it back at 40.
    m_versionWidth = std::max(40, controls::ReadXmlInt(Node, QStringLiteral("SpecVerPWidth"), 170));
    // The second size is what remains of the window, at least 200: a width of 980 and a version
    // pane of 170 give 170 and 810.
    SpecSplitter->setSizes({m_versionWidth, std::max(200, width() - m_versionWidth)});
}

// The widths are set again at the first show, when the window has its real size. Later shows skip
// this, so a width the user has dragged is not reset.
void TMainCardForm::showEvent(QShowEvent *event)
{
    TViewForm::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        SpecSplitter->setSizes({m_versionWidth, std::max(200, width() - m_versionWidth)});
    }
}

// Must save the same grids under the same names as LoadSettings reads.
void TMainCardForm::SaveSettings(controls::XmlNode &Node)
{
    TViewForm::SaveSettings(Node);
    for (controls::TKivDBGrid *g : {SpecGr, SpecVersionG, PriceListG, AttrGrid, TechG, RecalcGrid})
        controls::SaveGridLayoutNode(Node, g->layoutDesc(), g->query(), g->objectName());
    // Saves the remembered width, not the splitter's present sizes, so a card closed without a
    // visit to the composition page keeps the loaded value.
    controls::WriteXmlInt(Node, QStringLiteral("SpecVerPWidth"), m_versionWidth);
}

// Null when there is no view or the view is not a goods card, so callers have to check it.
TMainCard *TMainCardForm::Card() const
{
    return dynamic_cast<TMainCard *>(View());
}

// 0 stands for no view; a new item has a key of -1 until the view is given a real one.
int TMainCardForm::MainKey() const
{
    return View() ? View()->ID() : 0;
}

// True for -1 and also for 0, which means that a form without a view counts as holding a new item.
bool TMainCardForm::IsNewItem() const
{
    return MainKey() <= 0;
}

// The department last chosen on the planning page, kept there even while another tab is open.
int TMainCardForm::SpecFirm() const
{
    return m_specFirm;
}

// --- pages --------------------------------------------------------------------

void TMainCardForm::BuildMainPage()
{
    // Fields stand in two columns of label and editor. The helpers move to the next row only after
    // column 1, so calls have to come in pairs of 0 and 1; a lone call for column 0 would be
    // overlaid by the next one.
    QWidget *w = page(MainPC, "MainTS", "Основные");
    auto *form = new QGridLayout(w);
    int row = 0;
    // Object names are the field name with "E" added, such as BARCODEE, and the planning page
    // names its editors in the same way.
    const auto edit = [&](const char *field, const char *caption, int column) {
        auto *e = new controls::TDBEdit(w);
        e->setObjectName(QLatin1String(field) + QStringLiteral("E"));
        e->setDataSource(CardDS);
        e->setDataField(QLatin1String(field));
        auto *label = new QLabel(QString::fromUtf8(caption), w);
        label->setBuddy(e);
        form->addWidget(label, row, column * 2);
        form->addWidget(e, row, column * 2 + 1);
        if (column == 1)
            ++row;
        return e;
    };
    // The editor writes the key field and shows the value field, which comes from the card's
    // joins. A null value field or context is simply not set.
    const auto ref = [&](const char *name, const char *caption, const char *reference, const char *key,
                         const char *value, int column, controls::TobContext *ctx) {
        auto *e = new controls::TKivDBRefEdit(w);
        e->setObjectName(QLatin1String(name));
        e->SetReferenceName(QLatin1String(reference));
        e->SetDataSource(CardDS);
        e->SetKeyField(QLatin1String(key));
        if (value)
            e->SetValueField(QLatin1String(value));
        if (ctx)
            e->SetContext(ctx);
        form->addWidget(new QLabel(QString::fromUtf8(caption), w), row, column * 2);
        form->addWidget(e, row, column * 2 + 1);
        if (column == 1)
            ++row;
        return e;
    };
    // The index of the chosen item is what gets stored, so the order of the captions is part of
    // the data and a new one belongs at the end.
    const auto combo = [&](const char *name, const char *caption, const QStringList &items, const char *field,
                           int column) {
        auto *c = new QComboBox(w);
        c->setObjectName(QLatin1String(name));
        c->addItems(items);
        form->addWidget(new QLabel(QString::fromUtf8(caption), w), row, column * 2);
        form->addWidget(c, row, column * 2 + 1);
        if (column == 1)
            ++row;
        // The activated signal comes only from the user's choice, so setting the box in code to
        // show a record does not start an edit. The field name is captured as a pointer, which
        // holds because callers pass string literals.
        connect(c, &QComboBox::activated, this, [this, field](int index) {
            ui::guarded(
                [this, field, index] {
                    // With no card row open there is nothing to write to, and the choice is
                    // ignored.
                    if (!CardQ->Active() || CardQ->IsEmpty())
                        return;
                    CardQ->EnsureEditing();
                    CardQ->FieldByName(QLatin1String(field))->setAsInteger(index);
                },
                this);
        });
        return c;
    };
    auto *name = edit("OBOZN", "Наименование", 0);
    // Adding the editor again moves it from its single cell to one spanning three columns. The
    // helper left the row where it was after column 0, so the row is advanced by hand.
    form->addWidget(name, row, 1, 1, 3);
    ++row;
    edit("CDMAIN", "Код", 0)->setReadOnly(true);
    edit("OBOZNCASH", "Сокр. наименование", 1);
    edit("BARCODE", "Штрих-код", 0);
    edit("ARTICUL", "Артикул", 1);
    edit("NAMED", "Доп. к наименованию", 0);
    edit("PLANTCODE", "Код производителя", 1);
    edit("DESIGNER", "Фирма", 0);
    edit("DESIGNERCOUNTRY", "Страна", 1);
    edit("NDS", "НДС", 0);
    edit("COMMENT", "Доп. инфо.", 1);
    ref("MshRE", "Единица изм. ", "MshRef", "CDMSH", "MSH", 0, nullptr);
    ref("SignRE", "Группа", "SignRef", "CDSIGN", "SIGN", 1, nullptr);
    ref("SignSubRE", "Подгруппа", "SignSubRef", "CDSIGNSUB", "SIGNSUB", 0, MainCtx);
    ref("ManufactRE", "Изготовитель ", "ManufactRef", "CDMANUFACTURER", "MANUFACTURER", 1, MainCtx);
    // Set up by hand because it has no key field: the account goes straight into BLNACCDEFAULT as
    // the value. It takes column 0 without advancing the row; the editor for CDRIGHT beside it
    // does that.
    auto *acc = new controls::TKivDBRefEdit(w);
    acc->setObjectName(QStringLiteral("BlnAccRE"));
    acc->SetReferenceName(QStringLiteral("blnAccRef"));
    acc->SetDataSource(CardDS);
    acc->SetValueField(QStringLiteral("BLNACCDEFAULT"));
    acc->SetContext(BlnAccCtx);
    form->addWidget(new QLabel(QStringLiteral("Счёт "), w), row, 0);
    form->addWidget(acc, row, 1);
    RightRE = ref("RightRE", "Право ", "FirmRef", "CDRIGHT", "CLIENT", 1, nullptr);
    // Stores 0 for shown in reports and 1 for hidden. The next two boxes work alike, with 0 or 1
    // for CD1 and 0 to 2 for CDAKC.
    PRINTEDCB =
        combo("PRINTEDCB", "Отчеты",
              {QStringLiteral("Показывать в отчетах"), QStringLiteral("Не показывать в отчетах")}, "PRINTED", 0);
    CD1CB = combo("CD1CB", "Тип", {QStringLiteral("Обычный"), QStringLiteral("Особый заказ")}, "CD1", 1);
    CDAKCCB =
        combo("CDAKCCB", "Акциз", {QStringLiteral("Не облагается"), QStringLiteral("100%"), QString()}, "CDAKC", 0);
    edit("AKC", "Акциз на ед.", 1);
    form->setRowStretch(row + 1, 1);
}

void TMainCardForm::BuildPricePage()
{
    // Price rows are edited through OpenPriceEditor, so the grid itself is opened with editing
    // off.
    QWidget *w = page(MainPC, "PriceTS", "Цены");
    auto *box = new QVBoxLayout(w);
    PriceNav = navigator(w, PriceListDS, "PriceNav",
                         {B::btAppend, B::btEdit, B::btPost, B::btDelete, B::btCancel, B::btRefresh});
    // The editor opens instead of the grid's edit: it edits the row itself.
    PriceNav->SetDoDBAction(controls::TobNavigateButtonSet::all().without(B::btEdit));
    PriceNav->EditClick = [this](controls::TobSpeedButton *) {
        ui::guarded(
            [this] {
                if (!shell::HasRight(kRightPrices) || !PriceListQ->Active() || PriceListQ->IsEmpty())
                    return;
                OpenPriceEditor();
            },
            this);
    };
    // Append keeps its database action, so the handler checks for the Insert state before it opens
    // the editor; if the insert did not take place, no editor appears.
    PriceNav->AppendClick = [this](controls::TobSpeedButton *) {
        ui::guarded(
            [this] {
                if (PriceListQ->State() == data::DataSetState::Insert && shell::HasRight(kRightPrices))
                    OpenPriceEditor();
            },
            this);
    };
    box->addWidget(PriceNav);
    std::vector<controls::TKivColumnDesc> columns{listColumn("CLIENTSELF", "Подразделение", 160),
                                                  listColumn("MANUFACTURER", "Изготовитель", 120),
                                                  internal::moneyColumn("PRICEIN", "Цена Вх.", 70)};
    static const char *const prices[] = {"PRICE1", "PRICE2", "PRICE3", "PRICE4", "PRICE5", "PRICE6", "PRICE7"};
    static const char *const titles[] = {"Цена 1", "Цена 2", "Цена 3", "Цена 4", "Цена 5", "Цена 6", "Цена 7"};
    // Titles and fields are paired by index, so both arrays must keep the same seven entries in
    // the same order.
    for (int i = 0; i < 7; ++i)
        columns.push_back(internal::moneyColumn(prices[i], titles[i], 70));
    columns.push_back(listColumn("CLIENTFROMPRICE", "Брать цену с", 120));
    PriceListG = grid(w, PriceListQ, "PriceListG", columns, false);
    box->addWidget(PriceListG, 1);
    auto *union_ = new QHBoxLayout;
    union_->addWidget(new QLabel(QStringLiteral("Обобщенные цены"), w));
    // Owned by the form but kept out of the list of watched sources: these read-only boxes have no
    // effect on the actions.
    auto *unionDS = new data::DataSource(PriceUnionListQ, this);
    for (int i = 1; i <= 7; ++i) {
        auto *e = new controls::TDBEdit(w);
        e->setObjectName(QStringLiteral("UnionPrice%1E").arg(i));
        e->setDataSource(unionDS);
        e->setDataField(QStringLiteral("PRICE%1").arg(i));
        e->setReadOnly(true);
        union_->addWidget(e);
    }
    box->addLayout(union_);
}

void TMainCardForm::BuildSpecPage()
{
    // Versions stand on the left and the components of the current one on the right; the link
    // between them is the scroll hook on SpecVersionQ, not anything set here.
    QWidget *w = page(MainPC, "SpecTS", "Состав");
    auto *box = new QVBoxLayout(w);
    MainSpecP = new QWidget(w);
    MainSpecP->setObjectName(QStringLiteral("MainSpecP"));
    auto *reports = new QHBoxLayout(MainSpecP);
    reports->setContentsMargins(0, 0, 0, 0);
    // The group's printed reports (the panel itself carries those with
    // parameters); the menu's window is the card, whose context they read.
    SpecPrintBtn = new QToolButton(MainSpecP);
    SpecPrintBtn->setObjectName(QStringLiteral("SpecPrintBtn"));
    SpecPrintBtn->setText(QStringLiteral("Печать"));
    SpecPrintBtn->setPopupMode(QToolButton::InstantPopup);
    SpecReportMI = new QMenu(SpecPrintBtn);
    SpecReportMI->setObjectName(QStringLiteral("SpecReportMI"));
    SpecPrintBtn->setMenu(SpecReportMI);
    reports->addWidget(SpecPrintBtn);
    reports->addStretch(1);
    box->addWidget(MainSpecP);
    auto *split = new QSplitter(w);
    split->setObjectName(QStringLiteral("SpecSplitter"));
    SpecSplitter = split;
    box->addWidget(split, 1);
    auto *left = new QWidget(split);
    auto *lbox = new QVBoxLayout(left);
    lbox->setContentsMargins(0, 0, 0, 0);
    VersionNav = navigator(left, SpecVersionDS, "VersionNav",
                           {B::btAppend, B::btEdit, B::btPost, B::btDelete, B::btCancel, B::btRefresh});
    // The navigator does not append by itself. AddVersion does it instead, as a new version needs
    // more than the defaults of OnNewRecord.
    VersionNav->SetDoDBAction(controls::TobNavigateButtonSet::all().without(B::btAppend));
    VersionNav->AppendClick = [this](controls::TobSpeedButton *) { ui::guarded([this] { AddVersion(); }, this); };
    lbox->addWidget(VersionNav);
    SpecVersionG = grid(left, SpecVersionQ, "SpecVersionG",
                        {listColumn("VERSIONCODE", "Код", 40), editColumn("VERSIONNAME", "Версия", 120)}, true);
    lbox->addWidget(SpecVersionG, 1);
    DefaultVersionCB = new QCheckBox(QStringLiteral("Версия по умолчанию"), left);
    DefaultVersionCB->setObjectName(QStringLiteral("DefaultVersionCB"));
    // Bound to clicked, so ticking the box in code to match the current version does not count as
    // the user's choice.
    connect(DefaultVersionCB, &QCheckBox::clicked, this,
            [this] { ui::guarded([this] { DefaultVersionClick(); }, this); });
    lbox->addWidget(DefaultVersionCB);
    left->resize(170, left->height());
    auto *right = new QWidget(split);
    auto *rbox = new QVBoxLayout(right);
    rbox->setContentsMargins(0, 0, 0, 0);
    SpecNav = navigator(right, SpecDS, "SpecNav",
                        {B::btInsert, B::btEdit, B::btPost, B::btDelete, B::btCancel, B::btRefresh});
    // Insert is taken from the navigator and given to AddComponent, because SpecQ refuses a row
    // started without m_componentInsert.
    SpecNav->SetDoDBAction(controls::TobNavigateButtonSet::all().without(B::btInsert));
    SpecNav->InsertClick = [this](controls::TobSpeedButton *) { ui::guarded([this] { AddComponent(); }, this); };
    rbox->addWidget(SpecNav);
    SpecGr = grid(right, SpecQ, "SpecGr",
                  {listColumn("CDVERSION", "Версия", 45), listColumn("OBOZN", "Комплектующее", 220),
                   listColumn("MSH", "Ед.", 40), editColumn("HOWMANY", "Кол-во", 70),
                   editColumn("HOWMANY_NETTO", "Нетто", 70), editColumn("CDPODST", "Замена", 50),
                   listColumn("PODST", "Вид", 80),
                   referenceColumn("CLIENTSELF", "Подразделение", 130, QStringLiteral("FirmRef"), "CDCLIENTSELF")},
                  true);
    // Substitutes (code 1) in blue.
    SpecGr->onRowColors = [this](controls::TKivDBGrid &, int row, const QString &, QColor &, QColor &fg, QFont &) {
        // The value is read for the row being painted, not for the current record. Returning false
        // leaves the row in its usual colours.
        data::Field *podst = SpecQ->FindField(QStringLiteral("CDPODST"));
        if (!podst || SpecQ->valueAt(row, *podst).toInt() != 1)
            return false;
        fg = Qt::blue;
        return true;
    };
    rbox->addWidget(SpecGr, 1);
    // Extra width goes to the components when the window grows; the version pane keeps its size.
    split->setStretchFactor(1, 1);
    split->setSizes({170, 700});
    // Remembers the dragged width for SaveSettings.
    connect(split, &QSplitter::splitterMoved, this, [this] { m_versionWidth = SpecSplitter->sizes().value(0); });
}

void TMainCardForm::BuildCoOutPage()
{
    // Built like the component side of the composition page, with AddCoOut in place of the
    // navigator's own insert, and under the same insert guard.
    QWidget *w = page(MainPC, "CoOutTS", "Со-списания");
    auto *box = new QVBoxLayout(w);
    CoOutNav =
        navigator(w, CoOutDS, "CoOutNav", {B::btInsert, B::btEdit, B::btPost, B::btDelete, B::btCancel, B::btRefresh});
    CoOutNav->SetDoDBAction(controls::TobNavigateButtonSet::all().without(B::btInsert));
    CoOutNav->InsertClick = [this](controls::TobSpeedButton *) { ui::guarded([this] { AddCoOut(); }, this); };
    box->addWidget(CoOutNav);
    CoOutG = grid(w, CoOutQ, "CoOutG",
                  {listColumn("OBOZN", "Номенклатура", 260), listColumn("MSH", "Ед.", 40),
                   editColumn("HOWMANY", "Кол-во", 70), editColumn("TRUNCDIGITS", "Округление", 70)},
                  true);
    box->addWidget(CoOutG, 1);
}

void TMainCardForm::BuildAttrPage()
{
    // There is no navigator, since the rows come from the list of parameters; only the value can
    // be typed.
    QWidget *w = page(MainPC, "AttrTS", "Дополнительные параметры");
    auto *box = new QVBoxLayout(w);
    AttrGrid = grid(
        w, QAttrRef, "AttrGrid",
        {listColumn("ATTR", "Параметр", 220), listColumn("MSH", "Ед.", 50), editColumn("VALUESTR", "Значение", 200)},
        true);
    box->addWidget(AttrGrid, 1);
}

void TMainCardForm::BuildTechPage()
{
    // Rows are added through AddLossNorm, while the version and the percentage can be corrected in
    // the grid.
    QWidget *w = page(MainPC, "TechTS", "Нормы потерь");
    auto *box = new QVBoxLayout(w);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Версия"), w));
    TechVerE = new QLineEdit(w);
    TechVerE->setObjectName(QStringLiteral("TechVerE"));
    top->addWidget(TechVerE);
    TechNav =
        navigator(w, TechDS, "TechNav", {B::btInsert, B::btEdit, B::btPost, B::btDelete, B::btCancel, B::btRefresh});
    TechNav->SetDoDBAction(controls::TobNavigateButtonSet::all().without(B::btInsert));
    TechNav->InsertClick = [this](controls::TobSpeedButton *) { ui::guarded([this] { AddLossNorm(); }, this); };
    top->addWidget(TechNav);
    top->addStretch(1);
    box->addLayout(top);
    // Enter in the version box opens the page's data again, so typing alone does not change the
    // list. The index check keeps the box from loading anything while another tab is in front.
    connect(TechVerE, &QLineEdit::returnPressed, this, [this] {
        ui::guarded(
            [this] {
                if (MainPC->currentIndex() == pgTech)
                    OpenPage(pgTech);
            },
            this);
    });
    TechG = grid(w, TechQ, "TechG",
                 {editColumn("CDTECHVER", "Версия", 50), listColumn("OBOZN", "Комплектующее", 240),
                  editColumn("NORMPERCENT", "Норма, %", 70), editColumn("COMMENT", "Комментарий", 200)},
                 true);
    box->addWidget(TechG, 1);
}

void TMainCardForm::BuildRecalcPage()
{
    // The navigator keeps all its own actions here, because OnNewRecord fills what a new row needs
    // except the target unit and the ratio.
    QWidget *w = page(MainPC, "RecalcTS", "Пересчет единиц измерения");
    auto *box = new QVBoxLayout(w);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Основная единица измерения:"), w));
    auto *unit = new controls::TDBEdit(w);
    unit->setObjectName(QStringLiteral("BaseMshE"));
    unit->setDataSource(CardDS);
    unit->setDataField(QStringLiteral("MSH"));
    unit->setReadOnly(true);
    top->addWidget(unit);
    RecalcNav = navigator(w, RecalcDS, "RecalcNav",
                          {B::btAppend, B::btEdit, B::btPost, B::btDelete, B::btCancel, B::btRefresh});
    top->addWidget(RecalcNav);
    top->addStretch(1);
    box->addLayout(top);
    // By its title the ratio is the number of main units in the listed one: with pieces as the
    // main unit, a box of 12 has the ratio 12.
    RecalcGrid =
        grid(w, RecalcQ, "RecalcGrid",
             {referenceColumn("MSHTO", "Единица", 120, QStringLiteral("MshRef"), "CDMSHTO"),
              editColumn("RATIO", "Кол-во осн. ед.", 100), editColumn("PRINTING_ORDER", "Порядок печати", 100)},
             true);
    box->addWidget(RecalcGrid, 1);
}

void TMainCardForm::BuildCalcPage()
{
    // The upper line picks department and date for both inner tabs, whose editors share SpecCalcDS
    // and therefore one row.
    QWidget *w = page(MainPC, "CalcTS", "Расчетные параметры");
    auto *box = new QVBoxLayout(w);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Фирма/Подразделение "), w));
    SpecClientSelfRE = new controls::TKivRefEdit(w);
    SpecClientSelfRE->setObjectName(QStringLiteral("SpecClientSelfRE"));
    SpecClientSelfRE->SetReferenceName(QStringLiteral("FirmRef"));
    top->addWidget(SpecClientSelfRE, 1);
    top->addWidget(new QLabel(QStringLiteral("На дату"), w));
    SpecOnDateE = new QDateEdit(w);
    SpecOnDateE->setObjectName(QStringLiteral("SpecOnDateE"));
    SpecOnDateE->setCalendarPopup(true);
    SpecOnDateE->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    top->addWidget(SpecOnDateE);
    CopyParamsBtn = new QPushButton(QStringLiteral("Копировать параметры"), w);
    CopyParamsBtn->setObjectName(QStringLiteral("CopyParamsBtn"));
    connect(CopyParamsBtn, &QAbstractButton::clicked, this,
            [this] { ui::guarded([this] { CopyCalcParamsClick(); }, this); });
    top->addWidget(CopyParamsBtn);
    box->addLayout(top);
    // The department is remembered on any change, but the data is read again only when this tab is
    // in front; otherwise the read is left for later.
    SpecClientSelfRE->OnChange = [this](controls::TKivCustomRefEdit &) {
        ui::guarded(
            [this] {
                m_specFirm = SpecClientSelfRE->Key();
                if (MainPC->currentIndex() == pgCalc)
                    ReopenCalc();
            },
            this);
    };
    connect(SpecOnDateE, &QDateEdit::dateChanged, this, [this] {
        ui::guarded(
            [this] {
                if (MainPC->currentIndex() == pgCalc)
                    ReopenCalc();
            },
            this);
    });
    auto *inner = new QTabWidget(w);
    inner->setObjectName(QStringLiteral("CalcPC"));
    box->addWidget(inner, 1);
    // Adds one inner tab with an editor per listed field, one to a row from row 0, and hands back
    // the tab and its layout so that the caller can go on below the last field.
    const auto fields = [&](const char *name, const char *caption,
                            std::initializer_list<std::pair<const char *, const char *>> list) {
        auto *p = new QWidget(inner);
        p->setObjectName(QLatin1String(name));
        auto *form = new QGridLayout(p);
        int row = 0;
        for (const auto &[field, text] : list) {
            auto *e = new controls::TDBEdit(p);
            e->setObjectName(QLatin1String(field) + QStringLiteral("E"));
            e->setDataSource(SpecCalcDS);
            e->setDataField(QLatin1String(field));
            form->addWidget(new QLabel(QString::fromUtf8(text), p), row, 0);
            form->addWidget(e, row++, 1);
        }
        inner->addTab(p, QString::fromUtf8(caption));
        return std::pair{p, form};
    };
    auto [sell, sellForm] = fields(
        "SellTS", "Продаж",
        {{"PSUT", "План продаж в сутки"}, {"KINSUR", "Страховой коэффициент"}, {"DVALID", "Срок годности, час"}});
    std::vector<controls::TKivColumnDesc> kcols;
    static const QStringList hours = [] {
        QStringList l;
        for (int h = 0; h < 24; ++h)
            l << QStringLiteral("K%1").arg(h);
        return l;
    }();
    for (const QString &h : hours) {
        // editColumn serves only as a template here: the field name is then replaced and the title
        // becomes the hour without its letter, so "K13" is shown as "13".
        controls::TKivColumnDesc c = editColumn("K0", "", 40);
        c.FieldName = h;
        c.TitleCaption = h.mid(1);
        kcols.push_back(c);
    }
    // Three fields fill rows 0 to 2, so the caption goes into row 3 and the grid into row 4.
    // Another field in the list above would have to push both down.
    sellForm->addWidget(new QLabel(QStringLiteral("Коэффициенты продаж часа"), sell), 3, 0, 1, 2);
    KoefsG = grid(sell, KoefsQ, "KoefsG", kcols, true);
    // KoefsQ drops each delete silently, so asking the user to confirm one would be pointless.
    KoefsG->SetOptions(KoefsG->Options() & ~controls::dgConfirmDelete);
    sellForm->addWidget(KoefsG, 4, 0, 1, 2);
    sellForm->setRowStretch(4, 1);
    auto [buy, buyForm] = fields("BuyTS", "Закупок",
                                 {{"DAYMAXWAY", "Максимальный срок поставки, дни"},
                                  {"HMMAX", "Максимальный размер закупаемой партии"},
                                  {"HMMIN", "Минимальный размер закупаемой партии"},
                                  {"RESTMIN", "Минимальный остаток"}});
    // Four fields take rows 0 to 3; the empty row 4 takes the spare height and keeps them at the
    // top.
    buyForm->setRowStretch(4, 1);
    (void)buy;
}

void TMainCardForm::BuildBlobPage()
{
    // The three editors work on different fields of the same BlobsQ record, so they are posted and
    // saved together.
    QWidget *w = page(MainPC, "BlobTS", "Описание/детали");
    auto *box = new QVBoxLayout(w);
    auto *inner = new QTabWidget(w);
    box->addWidget(inner, 1);
    for (const auto &[field, caption] :
         {std::pair{"DESCRIPTION", "Описание"}, std::pair{"DETAILS", "Детали"}, std::pair{"SIGNS", "Подписи"}}) {
        auto *e = new controls::TobDBRichEdit(inner);
        e->setObjectName(QLatin1String(field) + QStringLiteral("RE"));
        e->setDataSource(BlobsDS);
        e->setDataField(QLatin1String(field));
        inner->addTab(e, QString::fromUtf8(caption));
    }
}

} // namespace masterdata
