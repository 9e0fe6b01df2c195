// The inventory card's behaviour: opening by kind, the field rules, the
// sub-lists written at once, the one save of the six data sets, closing with
// its question and required-field check, and the page buttons' operations.

#include "assets/asset_card_view.h"
#include "assets/asset_common.h"
#include "assets/asset_operations.h"
#include "assets/inv_card.h"
#include "assets/inv_card_form.h"
#include "controls/db_edit.h"
#include "controls/kiv_db_date_edit.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_print_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/layout_store.h"
#include "controls/ob_context.h"
#include "controls/ob_db_navigator.h"
#include "controls/save_data_sets.h"
#include "controls/xml_node.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/param.h"
#include "platform/rtl/date_time.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "platform/ui/view_notify.h"
#include "shell/containers/variant_map.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/entry_points.h"
#include "views/glb_rec.h"
#include "views/reference_collector.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QTabWidget>

namespace assets {

namespace {

// The code NotifySaved broadcasts to the open view forms together with the asset's key. The group
// card sends the same number as kGrCardNotifySaved, so a change here has to be made there too.
constexpr int kNotifyAssetSaved = 15;
// The dividing day for both UpdateAmorPanel and CorrectTaxBtnClick. An asset introduced on
// 31.12.2001 falls before it, one introduced on 01.01.2002 does not.
const QDate kTaxStart(2002, 1, 1);

// The fields whose change the documents of the asset must learn of.
const QStringList &amortFields()
{
    // Kept in upper case, because FieldChanged receives the field name upper-cased and contains()
    // distinguishes case.
    static const QStringList fields{QStringLiteral("CDBLNACC"),       QStringLiteral("USEFULLTIMEINMONTHS"),
                                    QStringLiteral("CDECONOMY"),      QStringLiteral("ISCALCULATED"),
                                    QStringLiteral("WEARBU2002"),     QStringLiteral("WEARNUSTART"),
                                    QStringLiteral("ISCALCULATED_NU")};
    return fields;
}

const QStringList &liquidSums()
{
    // UpdateLiquidSums looks these up as form rows through RowControl and RowLabel, and passes
    // over a name that has no row.
    static const QStringList fields{QStringLiteral("METAL"),     QStringLiteral("SPARES"),  QStringLiteral("WOOD"),
                                    QStringLiteral("NDSLIQUID"), QStringLiteral("PROFIT"),  QStringLiteral("LOSS"),
                                    QStringLiteral("CASHBOX"),   QStringLiteral("ACCOUNT"), QStringLiteral("FREESUM")};
    return fields;
}

// Empty text stands for a closed set, a field the query does not return and a null alike. A
// comparison with "Y" therefore reads all three as no, and the callers need no checks of their
// own.
QString text(const data::DataSet &set, const char *name)
{
    const data::Field *f = set.Active() ? set.FindField(QLatin1String(name)) : nullptr;
    return f && !f->IsNull() ? f->AsString() : QString();
}

// The numeric twin of text(): 0.0 for a closed set, an absent field or a null, so the result
// cannot tell a stored zero from a missing value.
double number(const data::DataSet &set, const char *name)
{
    const data::Field *f = set.Active() ? set.FindField(QLatin1String(name)) : nullptr;
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

} // namespace

// Null without a view and also when the view is of another class, so the callers test the result
// before using it.
TInvCard *TInvCardForm::Card() const
{
    return dynamic_cast<TInvCard *>(View());
}

// Without a card the kind falls back to 0, the fixed asset: ApplyKind then leaves the form whole
// and ReportGroup takes its default. 1 is the intangible asset, 2 the low-value one.
int TInvCardForm::Kind() const
{
    return Card() ? Card()->cdSignInv() : 0;
}

// The row's key wins over the view's. A new row has no key until CardQBeforePost draws one; until
// then the view's key is returned, or 0 when there is no view.
int TInvCardForm::MainKey() const
{
    const int key = detail::fieldInt(*CardQ, "CDMAIN");
    return key != 0 ? key : (Card() ? Card()->cdMain() : 0);
}

void TInvCardForm::Init(bool SelectMode, bool &Cancel)
{
    TViewForm::Init(SelectMode, Cancel);
    if (Cancel)
        return;
    // Stays set until the row, the lists and the lookups are in place. FieldChanged returns at
    // once meanwhile, so filling the form is not taken for the user's edits.
    m_opening = true;
    CardQ->Close();
    CardQ->ParamByName(QStringLiteral("cdMain")).setValue(Card() ? Card()->cdMain() : -1);
    CardQ->Open();
    // Whether the key found a row decides how Save works later: with none, a row is appended and
    // Save must write the card alone before anything that refers to it.
    m_stored = !CardQ->IsEmpty();
    if (!m_stored)
        CardQ->Append();
    MethodQ->Open();
    GroupQ->Open();
    // All children of this name are taken, not just the first, because more than one combo may
    // carry it and each needs the list.
    for (QWidget *w : findChildren<QWidget *>(QStringLiteral("AmorCalculateCB")))
        if (auto *combo = qobject_cast<controls::TDBLookupCombo *>(w))
            combo->setList(*MethodQ, QStringLiteral("CDAMORCALCULATE"), QStringLiteral("NAME"));
    if (auto *combo = findChild<controls::TDBLookupCombo *>(QStringLiteral("OSGroupCB")))
        combo->setList(*GroupQ, QStringLiteral("CDOS_GROUP"), QStringLiteral("NAME"));
    // Follows the opening of CardQ, since the lists get their key from its row through MainKey.
    OpenLists();
    // Only the administrators set the date the asset becomes available.
    const bool admin = shell::isAdminGroup();
    if (auto *available = qobject_cast<controls::TKivDBDateEdit *>(RowControl(QStringLiteral("AVAILABLE_DATE"))))
        available->setEnabled(admin);
    if (QLabel *label = RowLabel(QStringLiteral("AVAILABLE_DATE")))
        label->setEnabled(admin);
    // Runs before the pages are chosen below, because it may take some of them out.
    ApplyKind();
    views::TEntryPoints &points = views::TEntryPoints::instance();
    // The report menu is optional: when nothing has registered the call, the form opens without
    // it.
    if (points.HasCall(QStringLiteral("TMenuGenerator.BuildReportMenu")))
        points.Invoke(QStringLiteral("TMenuGenerator.BuildReportMenu"),
                      {QVariant::fromValue<QObject *>(menuBar()), ReportGroup()});
    MainPC->setCurrentIndex(0);
    if (Page(QStringLiteral("OtherTS")))
        AddPC->setCurrentWidget(Page(QStringLiteral("OtherTS")));
    // Cleared before the updates below, because UpdateWearRule corrects the row only outside
    // opening. A card read with KIND_WEAR 1 and ISCALCULATED "Y" gets its "N" at this point, as a
    // pending change.
    m_opening = false;
    ShowCaption();
    UpdateAmorPanel();
    UpdateMethodLock();
    UpdateLiquidSums();
    UpdateWearRule();
    UpdateSubListsEnabled();
    UpdateActions();
}

// Works by taking away: the form is built complete, and kinds 1 and 2 lose the rows and pages they
// have no use for. Nothing here puts any back, so a form cannot switch to another kind afterwards.
void TInvCardForm::ApplyKind()
{
    const int kind = Kind();
    if (kind == 0)
        return;
    // What intangible and low-value assets do not have.
    QStringList hidden{QStringLiteral("SECONDHANDCB"),  QStringLiteral("STATENUM"),    QStringLiteral("ISCARCB"),
                       QStringLiteral("ISCAR2CB"),      QStringLiteral("CDBLNACC"),    QStringLiteral("CORPUS"),
                       QStringLiteral("MOBSIGN"),       QStringLiteral("MOBGROUP"),    QStringLiteral("PLACE"),
                       QStringLiteral("CDTHINGGROUP"),  QStringLiteral("CALCRESTNU"),  QStringLiteral("CALCRESTBU"),
                       QStringLiteral("F08_51"),        QStringLiteral("F08_60"),      QStringLiteral("PRIZENUP"),
                       QStringLiteral("CalcWearNUBtn"), QStringLiteral("WEARBU2002"),  QStringLiteral("WEARNUSTART"),
                       QStringLiteral("F01_08"),        QStringLiteral("SUMMPRIZENU"), QStringLiteral("KIND_DELTANU"),
                       QStringLiteral("DeltaNotes"),    QStringLiteral("F08_76")};
    // The pages removed must agree with the queries OpenLists leaves closed: TreasuresQ for kind
    // 1, RepairKivQ and ZalogKivQ for both 1 and 2.
    if (kind == 1) {
        hidden << QStringLiteral("CDOS_GROUPREF") << QStringLiteral("CDEQUIPKIND");
        removePage("TreasuresTS");
        removePage("RepairTS");
        removePage("ZalogTS");
    } else {
        hidden << QStringLiteral("CDECONOMY") << QStringLiteral("GROUPNAME") << QStringLiteral("AVAILABLE_DATE");
        removePage("RepairTS");
        removePage("ZalogTS");
        Os6MI->setVisible(false);
        // Only the wording changes for kind 2. AmCalcBtnClick still calls CalcAmortOne, which is
        // told the kind.
        AmCalcBtn->setText(QStringLiteral("Обработать документы"));
        DelAmortBtn->setText(QStringLiteral("Аннулировать обработку"));
        for (QAbstractButton *b : {CorrectTaxBtn, PrintHistBtn, ShowAllBtn, ResetPostBtn})
            b->hide();
    }
    for (const QString &name : hidden)
        hideRow(name);
}

QString TInvCardForm::ReportGroup() const
{
    switch (Kind()) {
    case 1:
        return QStringLiteral("InvCardNAMain");
    case 2:
        return QStringLiteral("InvCardMCMain");
    default:
        return QStringLiteral("InvCardOSMain");
    }
}

// The key is taken once for all the lists, and each list is closed before its parameter changes so
// that it is read anew for this asset. Lists whose pages ApplyKind removes are not opened.
void TInvCardForm::OpenLists()
{
    const int key = MainKey();
    const auto open = [key](controls::TKivQuery *q) {
        q->Close();
        q->ParamByName(QStringLiteral("cdMain")).setValue(key);
        q->Open();
    };
    open(EquipCostListQ);
    open(ConsistenceQ);
    if (Kind() != 1)
        open(TreasuresQ);
    if (Kind() == 0) {
        open(RepairKivQ);
        open(ZalogKivQ);
    }
}

// Kept apart from OpenLists, and m_postsOpened remembers the first reading. The operations that
// change postings can then reread them if they have been opened and otherwise leave them alone.
void TInvCardForm::OpenPosts()
{
    PostQ->Close();
    PostQ->ParamByName(QStringLiteral("cdMain")).setValue(MainKey());
    PostQ->ParamByName(QStringLiteral("ShowAll")).setValue(ShowAllBtn->isChecked() ? 1 : 0);
    PostQ->Open();
    m_postsOpened = true;
}

void TInvCardForm::ShowAllBtnClick()
{
    OpenPosts();
}

// When a new row is appended during Init, m_opening is still set, so these starting values pass
// FieldChanged without marking the asset's documents as affected.
void TInvCardForm::CardQNewRecord()
{
    CardQ->FieldByName(QStringLiteral("DATEINTRO"))->setAsDateTime(rtl::toDate(QDate::currentDate()));
    CardQ->FieldByName(QStringLiteral("CDSIGNINV"))->setValue(Kind());
    CardQ->FieldByName(QStringLiteral("CDCLIENT"))->setValue(detail::sessionFirm());
    for (const char *flag : {"ISCAR", "ISCALCULATED", "ISCALCULATED_NU", "FLAGCONS", "SECONDHAND", "ISLGOTIRUEM"})
        CardQ->FieldByName(QLatin1String(flag))->setValue(QStringLiteral("N"));
}

// The key is drawn at posting and not when the row is appended, so a card given up before that
// uses none. The view is told the key as well. A key above 0 is kept, so posting the same row
// again draws no second one.
void TInvCardForm::CardQBeforePost()
{
    data::Field *key = CardQ->FieldByName(QStringLiteral("CDMAIN"));
    if (key->IsNull() || key->AsInteger() <= 0) {
        const int drawn = shell::NextKey(QStringLiteral("MainRef"));
        key->setValue(drawn);
        if (Card())
            Card()->SetKey(drawn);
    }
    // Only a null is filled in here, because 0 is a real kind. For the firm below, 0 counts as not
    // set, just like null.
    data::Field *kind = CardQ->FieldByName(QStringLiteral("CDSIGNINV"));
    if (kind->IsNull())
        kind->setValue(Kind());
    data::Field *firm = CardQ->FieldByName(QStringLiteral("CDCLIENT"));
    if (firm->IsNull() || firm->AsInteger() == 0)
        firm->setValue(detail::sessionFirm());
}

void TInvCardForm::CardQAfterOpen()
{
    // The name is upper-cased here once, so FieldChanged and the lists it consults can compare
    // plain upper-case names.
    for (int i = 0; i < CardQ->FieldCount(); ++i)
        CardQ->Fields(i)->setOnChange([this](data::Field &field) {
            ui::guarded([this, &field] { FieldChanged(field.FieldName().toUpper()); }, this);
        });
    // Init and ReopenCard open the card with m_opening set and refresh the form themselves
    // afterwards. This branch serves an opening that comes from anywhere else.
    if (!m_opening) {
        ShowCaption();
        UpdateMethodLock();
    }
}

// Carries one field's change to the parts of the form that depend on it. The tests are independent
// of each other, and the actions are refreshed after any change.
void TInvCardForm::FieldChanged(const QString &name)
{
    if (m_opening)
        return;
    // Remembered on the view, which outlives this event, so that whoever opened the card can learn
    // that its documents are affected. Kind 2 never sets it here.
    if (Kind() != 2 && amortFields().contains(name) && Card())
        Card()->SetAmortDependent(true);
    if (name == QLatin1String("DATEINTRO") || name == QLatin1String("ISCAR"))
        UpdateAmorPanel();
    if (name == QLatin1String("CDTYPELIQUID"))
        UpdateLiquidSums();
    if (name == QLatin1String("KIND_WEAR"))
        UpdateWearRule();
    if (name == QLatin1String("SECONDHAND"))
        GroupClassBtn->setVisible(text(*CardQ, "SECONDHAND") == QLatin1String("Y"));
    // The combo's index is the stored code itself, so the order of its items must follow the
    // codes. The same holds for KindCreditCB.
    if (name == QLatin1String("CDCALCULATEMETHOD"))
        MethodCB->setCurrentIndex(detail::fieldInt(*CardQ, "CDCALCULATEMETHOD"));
    if (name == QLatin1String("KIND_CREDIT"))
        KindCreditCB->setCurrentIndex(detail::fieldInt(*CardQ, "KIND_CREDIT"));
    // The operation's context carries the card's client under CDCLIENTSELF and has to follow the
    // field. ShowCaption sets the same value after an opening.
    if (name == QLatin1String("CDCLIENT"))
        EconomyC->Values().SetValue(QStringLiteral("CDCLIENTSELF"), rtl::Variant(detail::fieldInt(*CardQ, "CDCLIENT")));
    UpdateActions();
}

void TInvCardForm::ShowCaption()
{
    // The card's reports read the asset they print from the report context.
    GlbRec().cdMain = MainKey();
    // For key 512, NAMED "0017" and OBOZN "Press" the title ends in "512:  (0017)  Press", after
    // the suffix for the kind.
    setWindowTitle(QStringLiteral("Инвентарная карточка ") + detail::kindSuffix(Kind()) + QLatin1Char(' ')
                   + QString::number(MainKey()) + QStringLiteral(":  (") + text(*CardQ, "NAMED") + QStringLiteral(")  ")
                   + text(*CardQ, "OBOZN"));
    MethodCB->setCurrentIndex(detail::fieldInt(*CardQ, "CDCALCULATEMETHOD"));
    KindCreditCB->setCurrentIndex(detail::fieldInt(*CardQ, "KIND_CREDIT"));
    GroupClassBtn->setVisible(text(*CardQ, "SECONDHAND") == QLatin1String("Y"));
    GroupClassBtn->setEnabled(GroupClassBtn->isVisible());
    EconomyC->Values().SetValue(QStringLiteral("CDCLIENTSELF"), rtl::Variant(detail::fieldInt(*CardQ, "CDCLIENT")));
    EconomyC->Values().SetValue(QStringLiteral("CDSIGNDOCUM"), rtl::Variant(0));
}

// The panel shows for an asset introduced before 2002 or for one with ISCAR "Y". An empty date
// does not count as early, so such a card shows the panel only through ISCAR.
void TInvCardForm::UpdateAmorPanel()
{
    const data::Field *intro = CardQ->Active() ? CardQ->FindField(QStringLiteral("DATEINTRO")) : nullptr;
    const bool before2002 = intro && !intro->IsNull() && rtl::dateOf(intro->AsDateTime()) < kTaxStart;
    AmorPanel->setVisible(before2002 || text(*CardQ, "ISCAR") == QLatin1String("Y"));
}

void TInvCardForm::UpdateMethodLock()
{
    // The classifier group may forbid another method; depreciation already
    // charged fixes it.
    const QString can = text(*CardQ, "CANCHANGEMETHOD").trimmed();
    // An empty CANCHANGEMETHOD leaves the method open; only "N" or "0" closes it. The value was
    // trimmed so that a padded "N " still matches.
    const bool locked =
        can == QLatin1String("N") || can == QLatin1String("0") || text(*CardQ, "HASAMORTIZATION") == QLatin1String("Y");
    MethodCB->setEnabled(!locked);
    if (QWidget *coefficient = RowControl(QStringLiteral("COEFFICIENT")))
        coefficient->setEnabled(!locked);
}

// The sums make sense only once a kind of liquidation is chosen; with CDTYPELIQUID at 0 their
// controls and labels are switched off, while the values stay as they are.
void TInvCardForm::UpdateLiquidSums()
{
    const bool liquidated = detail::fieldInt(*CardQ, "CDTYPELIQUID") != 0;
    for (const QString &name : liquidSums()) {
        if (QWidget *w = RowControl(name))
            w->setEnabled(liquidated);
        if (QLabel *l = RowLabel(name))
            l->setEnabled(liquidated);
    }
}

void TInvCardForm::UpdateWearRule()
{
    // Wear instead of depreciation: the depreciation box goes off and stays.
    const bool wear = detail::fieldInt(*CardQ, "KIND_WEAR") == 1;
    auto *calculated = qobject_cast<controls::TDBCheckBox *>(RowControl(QStringLiteral("ISCALCULATEDCB")));
    // The row is put into editing only if the flag really has to change, so a card that already
    // agrees with the rule is left untouched.
    if (wear && text(*CardQ, "ISCALCULATED") == QLatin1String("Y") && !m_opening) {
        CardQ->EnsureEditing();
        CardQ->FieldByName(QStringLiteral("ISCALCULATED"))->setValue(QStringLiteral("N"));
    }
    if (calculated)
        calculated->setEnabled(!wear);
}

void TInvCardForm::UpdateSubListsEnabled()
{
    // Their rows are written at once and name the asset: a card never saved
    // has no asset to name yet.
    for (controls::TobDBNavigator *nav : {ConsistNav, TreasuresNav, RepairNav, ZalogNav})
        if (nav)
            nav->setEnabled(m_stored);
    for (controls::TKivDBGrid *g : {ConsistGr, TreasuresGr, RepairGr, ZalogGr})
        if (g)
            g->setEnabled(m_stored);
}

void TInvCardForm::WriteSubList(controls::TKivQuery &q, const char *locateField)
{
    // Read before the save, because reopening loses the current row. An empty list or a null
    // locateField leaves the value invalid, and the search at the end is then skipped.
    const QVariant at = locateField && !q.IsEmpty() ? q.FieldByName(QLatin1String(locateField))->Value() : QVariant();
    try {
        controls::SaveDataSets({&q});
    } catch (...) {
        // The refused change is dropped and the list reread, so the grid shows what the database
        // holds before the error goes on to the caller.
        q.CancelUpdates();
        q.Close();
        q.Open();
        throw;
    }
    q.Close();
    q.Open();
    if (at.isValid())
        q.Locate(QLatin1String(locateField), at);
}

// The card comes first, as the other sets refer to it. A list that OpenLists left closed for this
// kind is handed over too. PostQ is absent: postings are not saved from this form.
std::vector<data::DataSet *> TInvCardForm::SavedSets() const
{
    return {CardQ, ConsistenceQ, TreasuresQ, RepairKivQ, ZalogKivQ, EquipCostListQ};
}

bool TInvCardForm::IsModified()
{
    return AssetCardSetsModified(SavedSets());
}

void TInvCardForm::UpdateActions()
{
    TViewForm::UpdateActions();
    // Null until the form is built; a call that comes earlier ends here.
    if (!SaveBtn)
        return;
    const bool changed = IsModified();
    SaveBtn->setEnabled(changed);
    SaveMI->setEnabled(changed);
}

void TInvCardForm::NotifySaved()
{
    shell::BroadcastToViewForms(ui::WM_VIEWNOTIFY, kNotifyAssetSaved, MainKey());
}

// The key is read before CardQ closes, since it normally comes from the row. The updates then run
// once, after m_opening is cleared, in place of the branch in CardQAfterOpen.
void TInvCardForm::ReopenCard()
{
    const int key = MainKey();
    m_opening = true;
    CardQ->Close();
    CardQ->ParamByName(QStringLiteral("cdMain")).setValue(key);
    CardQ->Open();
    m_opening = false;
    ShowCaption();
    UpdateAmorPanel();
    UpdateMethodLock();
    UpdateLiquidSums();
    UpdateWearRule();
}

// Returns whether anything was written, in either step. A new card with nothing but its own fields
// filled in is written by the first step, and the second may then find nothing more to do: the
// result is still true.
bool TInvCardForm::Save()
{
    bool wrote = false;
    if (!m_stored) {
        // The new row first: the sub-lists and the history name its key.
        if (CardQ->isEditing())
            CardQ->Post();
        controls::SaveDataSets({CardQ});
        // Set only after the write has gone through. If it throws, the card still counts as new,
        // and the next Save starts with this step again.
        m_stored = true;
        ReopenCard();
        OpenLists();
        UpdateSubListsEnabled();
        NotifySaved();
        wrote = true;
    }
    bool success = true;
    const bool any = controls::SaveDataSets(SavedSets(), success);
    if (any) {
        NotifySaved();
        ReopenCard();
    }
    // The opener reads this flag: the group card, for one, rereads its list after a modal card
    // only when Saved() is true.
    if ((wrote || any) && Card())
        Card()->SetSaved(true);
    UpdateActions();
    return wrote || any;
}

void TInvCardForm::SaveBtnClick()
{
    Save();
}

void TInvCardForm::RefreshData()
{
    ReopenCard();
}

// Nulls arrive as 0 or empty text, which is how a field not filled in is recognised. The kind goes
// along because the required fields depend on it.
QStringList TInvCardForm::MissingFields() const
{
    InvCardFields f;
    f.cdClient = detail::fieldInt(*CardQ, "CDCLIENT");
    f.cdClientMaf = detail::fieldInt(*CardQ, "CDCLIENTMAF");
    f.Named = text(*CardQ, "NAMED");
    f.cdEconomy = detail::fieldInt(*CardQ, "CDECONOMY");
    f.cdEquipKind = detail::fieldInt(*CardQ, "CDEQUIPKIND");
    f.UsefullTimeInMonths = detail::fieldInt(*CardQ, "USEFULLTIMEINMONTHS");
    f.CostBalans = number(*CardQ, "COSTBALANS");
    f.CodeOKOF = text(*CardQ, "CODEOKOF");
    f.cdBlnAcc = text(*CardQ, "CDBLNACC");
    f.MobSign = text(*CardQ, "MOBSIGN");
    f.MobGroup = text(*CardQ, "MOBGROUP");
    return MissingInvCardFields(f, Kind());
}

bool TInvCardForm::CanClose()
{
    // An edit not yet posted counts here only on a stored card. For a new one IsModified alone
    // decides whether the user is asked.
    if (!IsModified() && !(CardQ->isEditing() && CardQ->Modified() && m_stored))
        return true;
    // The required-field check needs both the view's CheckCard and InvCardCheckEnabled. The fields
    // are passed as a callback, so they are read when the check runs and not when the question is
    // put.
    return AskSaveAndCheckCard(
        this,
        [this] {
            Save();
            return true;
        },
        Card() && Card()->CheckCard() && InvCardCheckEnabled(), [this] { return MissingFields(); });
}

std::vector<std::pair<controls::TKivDBGrid *, controls::TKivQuery *>> TInvCardForm::LayoutGrids() const
{
    return {{ConsistGr, ConsistenceQ}, {TreasuresGr, TreasuresQ},     {RepairGr, RepairKivQ},
            {ZalogGr, ZalogKivQ},      {EquipCostGr, EquipCostListQ}, {PostGr, PostQ}};
}

void TInvCardForm::LoadSettings(const controls::XmlNode &Node)
{
    TViewForm::LoadSettings(Node);
    for (const auto &[grid, query] : LayoutGrids()) {
        if (!grid)
            continue;
        controls::GridLayoutDesc layout = grid->layoutDesc();
        // The grid's object name is the key of its stored layout, so renaming a grid would lose
        // what the user had set.
        controls::LoadGridLayoutNode(Node, layout, query, grid->objectName());
        grid->applyLayoutDesc(layout);
    }
}

void TInvCardForm::SaveSettings(controls::XmlNode &Node)
{
    TViewForm::SaveSettings(Node);
    for (const auto &[grid, query] : LayoutGrids())
        if (grid) // a removed page's list keeps what was stored
            controls::SaveGridLayoutNode(Node, grid->layoutDesc(), query, grid->objectName());
}

// A field that is missing, or a card that is closed, still puts a null under its name, so every
// name below is present for the reader. The key comes from MainKey and not from the row alone.
void TInvCardForm::StoreSelection(shell::TVariantMap &Values)
{
    const auto put = [&](const char *name, const char *field) {
        const data::Field *f = CardQ->Active() ? CardQ->FindField(QLatin1String(field)) : nullptr;
        Values.SetValue(QLatin1String(name), f ? rtl::Variant::fromQVariant(f->Value()) : rtl::Variant::null());
    };
    Values.SetValue(QStringLiteral("cdMain"), rtl::Variant(MainKey()));
    put("Obozn", "OBOZN");
    put("Named", "NAMED");
    put("CostBalans", "COSTBALANS");
    put("Cost_Virgin", "COST_VIRGIN");
    put("RestSum", "RESTSUM");
    put("UsefullTimeInMonths", "USEFULLTIMEINMONTHS");
    put("Kind_Credit", "KIND_CREDIT");
    put("cdBlnAcc", "CDBLNACC");
    put("Metal", "METAL");
    put("cdOS_Group", "CDOS_GROUPREF");
}

void TInvCardForm::GroupClassBtnClick()
{
    views::TReferenceCollector *collector = views::existingReferenceCollector();
    if (!collector)
        return;
    int key = detail::fieldInt(*CardQ, "CDEQUIPGROUP");
    QString name = text(*CardQ, "GROUPNAME");
    bool accepted = false;
    // The key and name go in as the present choice and come back as the new one. Nothing touches
    // the row until the choice is accepted, so a cancelled dialog leaves no pending change.
    collector->InputValue(QStringLiteral("OSGroupClassRef"), QString(), key, name, accepted, nullptr);
    if (!accepted)
        return;
    CardQ->EnsureEditing();
    CardQ->FieldByName(QStringLiteral("CDEQUIPGROUP"))->setValue(key);
    CardQ->FieldByName(QStringLiteral("GROUPNAME"))->setValue(name);
}

void TInvCardForm::CalcWearNUBtnClick()
{
    // Its error reaches the exception window; the card row then stays as
    // it is.
    CalcWearNU(MainKey(), Kind());
    ReopenCard();
}

void TInvCardForm::PrintHistBtnClick()
{
    ShowAmortHistory(MainKey());
}

// The calculation works in the database, so what the form shows is reread afterwards. The card
// comes first, because the lists and the postings take their key from its row.
void TInvCardForm::AmCalcBtnClick()
{
    CalcAmortOne(MainKey(), Kind());
    ReopenCard();
    OpenLists();
    if (m_postsOpened)
        OpenPosts();
}

void TInvCardForm::DelAmortBtnClick()
{
    DeleteAmort(-1, -1, MainKey());
    ReopenCard();
    OpenLists();
    if (m_postsOpened)
        OpenPosts();
}

void TInvCardForm::CorrectTaxBtnClick()
{
    const data::Field *intro = CardQ->FindField(QStringLiteral("DATEINTRO"));
    // A missing date is turned away like a late one. 31.12.2001 goes through, 01.01.2002 gets the
    // message.
    if (!intro || intro->IsNull() || rtl::dateOf(intro->AsDateTime()) >= kTaxStart) {
        ui::DialogService::instance().MessageDlg(QStringLiteral("ОС введено после 01.01.2002"),
                                                 ui::MessageKind::Warning, {ui::Button::Ok});
        return;
    }
    CorrectTaxAmort(MainKey());
}

void TInvCardForm::ResetPostBtnClick()
{
    ResetAssetPosts(MainKey(), Kind());
    OpenPosts();
}

void TInvCardForm::PrintPostBtnClick()
{
    // Printing may be asked for before the postings were ever read, so they are read first; the
    // printer works from the grid.
    if (!m_postsOpened)
        OpenPosts();
    controls::TKivPrintDBGrid printer(this);
    printer.setDBGrid(PostGr);
    printer.setLandscape(true);
    printer.Title = text(*CardQ, "OBOZN") + QStringLiteral(" инв.№") + text(*CardQ, "NAMED");
    printer.Print();
}

void TInvCardForm::Os6MIClick()
{
    // Names and values pair by position, so both lists must change together. Without StoreVars the
    // third value is empty text.
    PreviewAssetReport(QStringLiteral("inv_card_os6.xml"), QStringLiteral("InvCardFR"),
                       {QStringLiteral("cdMain"), QStringLiteral("ClientSelfGlb"), QStringLiteral("CurDate")},
                       {MainKey(), shell::ClientSelfGlb, shell::StoreVars ? shell::StoreVars->StartDate() : QString()});
}

} // namespace assets
