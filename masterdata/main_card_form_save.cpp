// The goods card's behaviour: opening, field rules, page changes, the one
// save of eleven data sets, prices, composition and planning commands.

#include "controls/kiv_db_grid.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/kiv_ref_edit.h"
#include "controls/ob_context.h"
#include "controls/save_data_sets.h"
#include "masterdata/list_form_helpers_p.h"
#include "masterdata/main_card.h"
#include "masterdata/main_card_form.h"
#include "masterdata/n_prices.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/stored_proc.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/errors.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/view_notify.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/entry_points.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QTabWidget>
#include <QToolButton>

namespace masterdata {

namespace {

using internal::fieldInt;
using internal::fieldText;

// Save broadcasts this code with the item's key after a successful save. The next code travels the
// other way: WMViewNotify answers it by saving the card.
constexpr int kNotifyGoodsSaved = 6;
constexpr int kNotifySaveCard = 14;
constexpr int kRightComposition = 28;
// CardQNewRecord writes this key together with the unit's text, so the two have to be changed
// together.
constexpr int kDefaultUnit = 796;

// The order must match the tabs of MainPC, because the tab index is passed straight to OpenPage as
// one of these values.
enum Page { pgMain, pgPrices, pgSpec, pgCoOut, pgAttr, pgTech, pgRecalc, pgCalc, pgBlob };

data::Connection &mainBase()
{
    // Throwing here gives the callers a reference they can use without a null test.
    if (!shell::DrugDataModule)
        throw std::logic_error("the goods card needs the data module");
    return shell::DrugDataModule->MainBase();
}

QString setting(const QString &key, const QString &def)
{
    // Without the settings store the caller's default stands in, so the card can open with no ini
    // file loaded.
    return shell::DBIni ? shell::DBIni->ReadString(QStringLiteral("General"), key, def) : def;
}

int sessionFirm()
{
    return shell::StoreVars ? shell::StoreVars->cdClientSelf() : 0;
}

QDateTime endOfDay(const QDate &date)
{
    // The date edits hold no time, so 5 March becomes 5 March 23:59:59 and the chosen day itself
    // is still covered by the moment passed on.
    return QDateTime(date, QTime(23, 59, 59));
}

// A chosen item's name and unit, for the row that names it.
std::pair<QString, QString> goodsNameAndUnit(int cdMain)
{
    data::Query item(mainBase());
    // The left join keeps an item whose unit is absent from MshRef; an inner join would lose its
    // name as well.
    item.setSQL(QStringLiteral("select M.Obozn, U.Msh from MainRef M left join MshRef U on U.cdMsh = M.cdMsh where "
                               "M.cdMain = :K"));
    item.ParamByName(QStringLiteral("K")).setAsInteger(cdMain);
    item.Open();
    return {fieldText(item, "OBOZN"), fieldText(item, "MSH")};
}

} // namespace

// --- opening ------------------------------------------------------------------

void TMainCardForm::Init(bool SelectMode, bool &Cancel)
{
    // The base class may refuse the opening through Cancel; nothing has been opened or changed on
    // the card by then.
    TViewForm::Init(SelectMode, Cancel);
    if (Cancel)
        return;
    DataSets() << CardQ << PriceListQ << SpecVersionQ << SpecQ << CoOutQ << QAttrRef << TechQ << RecalcQ << SpecCalcQ
               << KoefsQ << BlobsQ;
    // The third entry shows the configured rate: a setting of 18 gives "18%", and without a
    // setting it reads "20%". What CDAKC stores is the entry's index, not the rate.
    CDAKCCB->setItemText(2, setting(QStringLiteral("CDAKC2_PERCENT"), QStringLiteral("20")) + QStringLiteral("%"));
    TechVerE->clear();
    RightRE->SetEnabled(shell::DrugDataModule && shell::isAdminGroup());
    // The calculation page starts with the session's firm; ReopenCalc passes m_specFirm, not the
    // text of the edit, to its queries.
    m_specFirm = sessionFirm();
    SpecClientSelfRE->SetValue(m_specFirm, shell::ClientSelfGlb);
    SpecOnDateE->setDate(shell::StoreVars
                             ? QDate::fromString(shell::StoreVars->StopDate(), QStringLiteral("dd.MM.yyyy"))
                             : QDate::currentDate());
    const bool vodka =
        shell::DBIni && shell::DBIni->ReadBool(QStringLiteral("General"), QStringLiteral("VODKA"), false);
    AlcoholBtn->setVisible(vodka);
    AlcoholMI->setVisible(vodka);
    CD1CB->setVisible(vodka);
    if (auto *service = findChild<QMenu *>(QStringLiteral("ServiceMI")))
        service->menuAction()->setVisible(vodka);
    m_page = pgMain;
    // Signals are blocked so that setting the first tab doesn't run the page change logic while
    // the card is still being set up. The page is therefore opened by hand just below.
    MainPC->blockSignals(true);
    MainPC->setCurrentIndex(pgMain);
    MainPC->blockSignals(false);
    OpenPage(pgMain);
    m_recalcOn = true;
    const views::TEntryPoints &entries = views::TEntryPoints::instance();
    const QString panel = QStringLiteral("TMenuGenerator.BuildReportPanel");
    // The report panel and menu are reached by name, and HasCall lets the card open in a program
    // that hasn't registered them.
    if (entries.HasCall(panel))
        entries.Invoke(panel,
                       {QVariant::fromValue<QObject *>(MainSpecP), QStringLiteral("MainSpecification"), QVariant()});
    const QString menu = QStringLiteral("TMenuGenerator.BuildReportMenu");
    if (entries.HasCall(menu))
        entries.Invoke(menu, {QVariant::fromValue<QObject *>(SpecReportMI), QStringLiteral("MainSpecification")});
    // This has to follow the menu call above, which is what fills SpecReportMI; tested earlier,
    // the button would be disabled although reports exist.
    SpecPrintBtn->setEnabled(!SpecReportMI->actions().isEmpty());
    if (TMainCard *card = Card())
        card->SetSaved(false);
    if (QWidget *name = findChild<QWidget *>(QStringLiteral("OBOZNE")))
        name->setFocus();
    UpdateActions();
}

void TMainCardForm::RefreshData()
{
    // Rereads the data sets of the page in view and leaves those of the other pages as they are.
    OpenPage(MainPC->currentIndex());
    UpdateActions();
}

void TMainCardForm::CardQNewRecord()
{
    TMainCard *card = Card();
    // Writes into the record that OpenPage has just appended; nothing is posted here, so the
    // header remains an unposted insert until it is saved.
    const auto set = [this](const char *f, const QVariant &v) { CardQ->FieldByName(QLatin1String(f))->setValue(v); };
    set("CDMANUFACTURER", 0);
    set("CDMSH", kDefaultUnit);
    set("MSH", QStringLiteral("шт"));
    set("CDRIGHT", sessionFirm());
    set("CLIENT", shell::ClientSelfGlb);
    set("CDSIGN", card ? card->cdSign : 0);
    set("CDSIGNSUB", card ? card->cdSignSub : 0);
    for (const char *f : {"PRINTED", "CD1", "CDAKC", "CDCREATEVERSIONDEFAULT"})
        set(f, 0);
    set("AKC", 0.0);
    // Set directly because CardQAfterOpen calls ShowCaption only when the query returned a row,
    // which it doesn't for a new item.
    setWindowTitle(QStringLiteral("Новая номенклатура"));
}

void TMainCardForm::CardQBeforePost()
{
    // A name of blanks counts as missing. The silent abort stops the post after the message has
    // been shown; Save and SaveAll catch it and report failure without a second message.
    if (fieldText(*CardQ, "OBOZN").trimmed().isEmpty()) {
        ui::DialogService::instance().ErrorBox(QStringLiteral("Не задано наименование"));
        data::abortSilently();
    }
    data::Field *key = CardQ->FieldByName(QStringLiteral("CDMAIN"));
    // A key is drawn only for a record without a positive one, so editing a stored item keeps its
    // key. Drawing it at post time lets Save hand the number to the detail rows before anything is
    // written.
    if (key->IsNull() || key->AsInteger() <= 0)
        key->setAsInteger(shell::NextKey(QStringLiteral("MainRef")));
}

void TMainCardForm::CardQAfterOpen()
{
    // The handlers are attached after opening, when the fields can be found, and they run on later
    // changes. The values that were loaded are therefore copied to the contexts separately below.
    if (data::Field *name = CardQ->FindField(QStringLiteral("OBOZN")))
        name->setOnChange([this](data::Field &) {
            // Only an empty Designer or Collection takes the settings: an
            // item's own values stay.
            for (const char *f : {"DESIGNER", "COLLECTION"}) {
                data::Field *target = CardQ->FieldByName(QLatin1String(f));
                if (target->AsString().trimmed().isEmpty()) {
                    const QString value = setting(
                        QString::fromLatin1(f == QLatin1String("DESIGNER") ? "Designer" : "Collection"), QString());
                    // An empty setting leaves the field alone instead of writing an empty text
                    // into it.
                    if (!value.isEmpty())
                        target->setAsString(value);
                }
            }
        });
    if (data::Field *sign = CardQ->FindField(QStringLiteral("CDSIGN")))
        sign->setOnChange([this](data::Field &) {
            // Keeps the lookup context in step when the user picks another sign, without waiting
            // for the card to be saved.
            MainCtx->Values().SetValue(QStringLiteral("CDSIGN"), fieldInt(*CardQ, "CDSIGN"));
        });
    MainCtx->Values().SetValue(QStringLiteral("CDSIGN"), fieldInt(*CardQ, "CDSIGN"));
    MainCtx->Values().SetValue(QStringLiteral("CDMAIN"), MainKey());
    BlnAccCtx->Values().SetValue(QStringLiteral("CDCLIENTSELF"), fieldInt(*CardQ, "CDRIGHT"));
    // A query without a row leaves the three combo boxes, the global record and the caption
    // untouched; OpenPage appends the new record after this handler has run.
    if (!CardQ->IsEmpty()) {
        PRINTEDCB->setCurrentIndex(fieldInt(*CardQ, "PRINTED"));
        CD1CB->setCurrentIndex(fieldInt(*CardQ, "CD1"));
        CDAKCCB->setCurrentIndex(fieldInt(*CardQ, "CDAKC"));
        GlbRec().cdMain = MainKey();
        ShowCaption();
    }
}

void TMainCardForm::ShowCaption()
{
    if (IsNewItem())
        setWindowTitle(QStringLiteral("Новая номенклатура"));
    else
        setWindowTitle(fieldText(*CardQ, "OBOZN") + QStringLiteral(" (") + fieldText(*CardQ, "SIGN")
                       + QStringLiteral(")"));
}

void TMainCardForm::OpenDetail(controls::TKivQuery &q)
{
    // Reopens a detail query for the current item and returns to the row it stood on. The row's
    // key has to be read before Close, since the field values are gone afterwards. A closed or
    // empty query, or one without a key field, leaves the variant invalid and no row is looked
    // for.
    const QString keyField = q.KeyField();
    QVariant current;
    if (q.Active() && !q.IsEmpty() && !keyField.isEmpty())
        current = q.FieldByName(keyField)->Value();
    q.Close();
    // The key goes just to queries that declare the parameter; other parameters, such as cdSign or
    // cdTechVer, must have been set by the caller before this call.
    if (q.params().FindParam(QStringLiteral("cdMain")))
        q.ParamByName(QStringLiteral("cdMain")).setAsInteger(MainKey());
    q.Open();
    if (current.isValid())
        q.Locate(keyField, current);
}

void TMainCardForm::OpenPage(int index)
{
    switch (index) {
    case pgMain:
        // Closing first lets the parameter take effect on the next Open. For an item not stored
        // yet the query finds no row, and Append then starts the blank header.
        CardQ->Close();
        CardQ->ParamByName(QStringLiteral("cdMain")).setAsInteger(MainKey());
        CardQ->Open();
        if (CardQ->IsEmpty())
            CardQ->Append();
        break;
    case pgPrices:
        OpenDetail(*PriceListQ);
        break;
    case pgSpec:
        OpenDetail(*SpecVersionQ);
        // The default mark compares the current version with the header, so it is refreshed once
        // the versions have been reread.
        UpdateDefaultVersion();
        break;
    case pgCoOut:
        OpenDetail(*CoOutQ);
        break;
    case pgAttr:
        // The attributes depend on the sign as well as the item. Because the query is closed here
        // already, OpenDetail finds no current row to remember and the cursor starts afresh.
        QAttrRef->Close();
        QAttrRef->ParamByName(QStringLiteral("cdSign")).setAsInteger(fieldInt(*CardQ, "CDSIGN"));
        OpenDetail(*QAttrRef);
        break;
    case pgTech: {
        bool ok = true;
        // An empty text means version 0 and "3" means version 3, while "3a" raises the error. The
        // check comes before Close, so a mistyped version leaves the rows on screen as they were.
        const QString text = TechVerE->text().trimmed();
        const int version = text.isEmpty() ? 0 : text.toInt(&ok);
        if (!ok)
            throw rtl::Error(QStringLiteral("Неверный ввод версии для норм потерь"));
        TechQ->Close();
        TechQ->ParamByName(QStringLiteral("cdClientSelf")).setAsInteger(sessionFirm());
        TechQ->ParamByName(QStringLiteral("cdTechVer")).setAsInteger(version);
        OpenDetail(*TechQ);
        break;
    }
    case pgRecalc:
        OpenDetail(*RecalcQ);
        break;
    case pgCalc:
        // Their grids stay empty until the firm or the date is chosen.
        SpecCalcQ->Close();
        KoefsQ->Close();
        break;
    case pgBlob:
        OpenDetail(*BlobsQ);
        break;
    default:
        break;
    }
}

void TMainCardForm::ReopenSpec()
{
    // The composition belongs to one version row, so it is closed first and stays closed while the
    // versions themselves are closed. Otherwise lines of a version no longer current would remain
    // in the grid.
    SpecQ->Close();
    if (!SpecVersionQ->Active())
        return;
    SpecQ->ParamByName(QStringLiteral("cdMain")).setAsInteger(MainKey());
    SpecQ->ParamByName(QStringLiteral("VersionCode")).setAsInteger(fieldInt(*SpecVersionQ, "VERSIONCODE"));
    SpecQ->Open();
    UpdateDefaultVersion();
}

void TMainCardForm::ReopenCalc()
{
    // Both queries get the same item, firm and moment, so that the calculation and its
    // coefficients describe the same state. Change a parameter for one and the other has to
    // follow.
    const QDateTime onDate = endOfDay(SpecOnDateE->date());
    SpecCalcQ->Close();
    SpecCalcQ->ParamByName(QStringLiteral("cdmainin")).setAsInteger(MainKey());
    SpecCalcQ->ParamByName(QStringLiteral("cdclientselfin")).setAsInteger(m_specFirm);
    SpecCalcQ->ParamByName(QStringLiteral("ondatein")).setValue(onDate);
    SpecCalcQ->Open();
    KoefsQ->Close();
    KoefsQ->ParamByName(QStringLiteral("CDMAININ")).setAsInteger(MainKey());
    KoefsQ->ParamByName(QStringLiteral("CDCLIENTSELFIn")).setAsInteger(m_specFirm);
    KoefsQ->ParamByName(QStringLiteral("ONDATEIn")).setValue(onDate);
    KoefsQ->Open();
}

void TMainCardForm::PageChanging(int index)
{
    // Setting the tab from code brings control back here; m_pageBusy makes that inner call return
    // at once, so it neither saves nor reopens anything.
    if (m_pageBusy || m_going)
        return;
    // A stored item is saved at every page change; a failed save keeps the
    // page it was on and its changes.
    if (!IsNewItem() && IsModified() && !Save()) {
        m_pageBusy = true;
        // m_page still holds the old page at this point, because it is advanced only after the
        // save has succeeded.
        MainPC->setCurrentIndex(m_page);
        m_pageBusy = false;
        return;
    }
    m_page = index;
    // A new item's pages open empty; what is typed there takes the item's
    // key when it is saved. Page 0 keeps the unsaved header.
    if (index != pgMain || !IsNewItem())
        OpenPage(index);
    UpdateActions();
}

// --- saving -------------------------------------------------------------------

std::vector<data::DataSet *> TMainCardForm::SavedSets() const
{
    // A new item's header goes first: the rows of the other sets name it.
    if (IsNewItem())
        return {CardQ, RecalcQ, TechQ, QAttrRef, SpecVersionQ, SpecQ, CoOutQ, SpecCalcQ, KoefsQ, PriceListQ, BlobsQ};
    // The header of a stored item exists already, so it needs no head start. Both lists must hold
    // the same eleven sets: IsModified and CancelAll walk them too, and a set missing from one
    // would neither enable saving nor be undone.
    return {RecalcQ, TechQ, QAttrRef, SpecVersionQ, SpecQ, CoOutQ, SpecCalcQ, KoefsQ, PriceListQ, CardQ, BlobsQ};
}

bool TMainCardForm::IsModified()
{
    // Closed sets count as unchanged, so pages that haven't been opened yet don't hold up closing
    // or page changes.
    for (data::DataSet *set : SavedSets())
        if (auto *q = qobject_cast<controls::TKivQuery *>(set); q && q->Active() && q->HasChanges())
            return true;
    return false;
}

void TMainCardForm::UpdateActions()
{
    // While m_going is set, or before the button exists, there is nothing to update and the data
    // sets aren't touched.
    if (m_going || !SaveBtn)
        return;
    const bool modified = IsModified();
    SaveBtn->setEnabled(modified);
    SaveMI->setEnabled(modified);
    const bool row = CardQ->Active() && !CardQ->IsEmpty();
    AlcoholBtn->setEnabled(row);
    AlcoholMI->setEnabled(row);
}

void TMainCardForm::GiveKeyToDetails(int key)
{
    // Fills the item's key into rows typed before it was known. With key 512, rows holding null or
    // -1 become 512, while a row that already names item 77 keeps it.
    const auto give = [key](controls::TKivQuery *q, const char *field) {
        if (!q->Active() || q->IsEmpty())
            return;
        // The row still being typed is posted first, so the walk below can move off it and include
        // it.
        q->PostIfEditing();
        q->DisableControls();
        // The guard switches the grid back on even when a post inside the loop throws; otherwise
        // it would stay frozen.
        const auto restore = qScopeGuard([q] { q->EnableControls(); });
        for (q->First(); !q->Eof(); q->Next()) {
            data::Field *f = q->FindField(QLatin1String(field));
            if (f && (f->IsNull() || f->AsInteger() <= 0)) {
                q->Edit();
                f->setAsInteger(key);
                q->Post();
            }
        }
    };
    give(PriceListQ, "CDMAIN");
    // In the composition, co-outlay and loss norm sets the owning item is CDMAIN1, and CDMAIN2 is
    // the item it takes in. Filling CDMAIN2 here would change the component.
    give(SpecQ, "CDMAIN1");
    give(CoOutQ, "CDMAIN1");
    give(TechQ, "CDMAIN1");
    give(RecalcQ, "CDMAIN");
    give(BlobsQ, "CDMAIN");
    give(QAttrRef, "CDMAIN");
    // The parameters follow the rows, so a later refresh asks for the new key and not for the
    // placeholder the sets were opened with.
    for (controls::TKivQuery *q : {PriceListQ, SpecVersionQ, SpecQ, CoOutQ, QAttrRef, RecalcQ, BlobsQ})
        if (q->params().FindParam(QStringLiteral("cdMain")))
            q->ParamByName(QStringLiteral("cdMain")).setAsInteger(key);
}

bool TMainCardForm::SaveAll()
{
    bool success = false;
    // The result comes back through the flag. An Abort means its message was already shown, so it
    // becomes a plain false; other exceptions pass on to the caller.
    try {
        controls::SaveDataSets(SavedSets(), success);
    } catch (const data::Abort &) {
        return false; // a post refused with its own message
    }
    return success;
}

void TMainCardForm::CancelAll()
{
    for (data::DataSet *set : SavedSets())
        if (set->Active()) {
            // The row in edit is cancelled first, then the changes already posted to the cache are
            // dropped; CancelUpdates comes second so that no half-typed row is left open over it.
            if (set->isEditing())
                set->Cancel();
            set->CancelUpdates();
        }
}

void TMainCardForm::SwitchToItem(int key)
{
    // Drops what was typed for the new item before the key changes, so none of it can be saved
    // under the existing item.
    CancelAll();
    if (TMainCard *card = Card())
        card->SetMainKey(key);
    // The busy flag keeps the tab change from running PageChanging; the first page is then opened
    // once, explicitly, with the new key.
    m_pageBusy = true;
    MainPC->setCurrentIndex(pgMain);
    m_pageBusy = false;
    m_page = pgMain;
    OpenPage(pgMain);
}

bool TMainCardForm::Save()
{
    TMainCard *card = Card();
    // Remembered now because SetMainKey below turns the card into a stored item, and the steps
    // after the save still need to know how it began.
    const bool fresh = IsNewItem();
    if (fresh) {
        try {
            // Posting the header runs CardQBeforePost, which checks the name and draws the key.
            // Both are needed below: the name for the duplicate query and the key for the detail
            // rows.
            CardQ->PostIfEditing();
        } catch (const data::Abort &) {
            return false;
        }
        data::Query same(mainBase());
        // One match is enough to ask the question. The comparison with the key keeps the item from
        // being reported as its own duplicate.
        same.setSQL(QStringLiteral("select first 1 cdMain from MainRef where Obozn = :N and cdMain <> :K"));
        same.ParamByName(QStringLiteral("N")).setAsString(fieldText(*CardQ, "OBOZN"));
        same.ParamByName(QStringLiteral("K")).setAsInteger(fieldInt(*CardQ, "CDMAIN"));
        same.Open();
        if (!same.IsEmpty()) {
            const int existing = same.Fields(0)->AsInteger();
            const ui::Button answer = ui::DialogService::instance().MessageBox(
                QStringLiteral("Дублирование наименования"), QStringLiteral("Создать новый"),
                ui::MessageKind::Confirmation, {ui::Button::Yes, ui::Button::No, ui::Button::Cancel},
                ui::Button::Cancel);
            // No drops the new item and shows the existing one. False is returned because nothing
            // was saved, so a caller that was closing the card keeps it open.
            if (answer == ui::Button::No) {
                SwitchToItem(existing);
                return false;
            }
            if (answer != ui::Button::Yes)
                return false; // the view's key stays -1
        }
        // Rows typed before the item had its key take it; the header and
        // every other data set then go in one transaction.
        GiveKeyToDetails(fieldInt(*CardQ, "CDMAIN"));
    }
    // On failure the view's key hasn't been changed, so a new item is still treated as new at the
    // next attempt.
    if (!SaveAll()) {
        UpdateActions();
        return false;
    }
    // The view takes the key only after the save succeeded; set earlier, a failed save would leave
    // the card claiming an item that isn't in the database.
    if (fresh && card) {
        card->SetMainKey(fieldInt(*CardQ, "CDMAIN"));
        CardQ->ParamByName(QStringLiteral("cdMain")).setAsInteger(MainKey());
    }
    // The versions are reread so that the page shows the numbers the database gave them.
    if (MainPC->currentIndex() == pgSpec)
        OpenDetail(*SpecVersionQ);
    if (card)
        card->SetSaved(true);
    // The global record and the broadcast come after the save, so forms that reread the item on
    // this message find the stored values.
    GlbRec().cdMain = MainKey();
    shell::BroadcastToViewForms(ui::WM_VIEWNOTIFY, kNotifyGoodsSaved, MainKey());
    ShowCaption();
    UpdateActions();
    return true;
}

void TMainCardForm::SaveBtnClick()
{
    const bool fresh = IsNewItem();
    if (!Save())
        return;
    // Pages of a new item were opened without its key; after the first save the visible one is
    // reread from the database.
    if (fresh)
        OpenPage(MainPC->currentIndex());
    UpdateActions();
}

bool TMainCardForm::EnsureStored()
{
    if (!IsNewItem())
        return true;
    // SaveBtnClick returns nothing, so the answer is taken from the view's key afterwards.
    // Commands that write the key into new rows call this first.
    SaveBtnClick();
    return !IsNewItem();
}

bool TMainCardForm::CanClose()
{
    if (!IsModified())
        return true;
    const ui::Button answer = ui::DialogService::instance().MessageBox(
        QStringLiteral("Номенклатура была изменена"), QStringLiteral("Сохранить изменения"),
        ui::MessageKind::Confirmation, {ui::Button::Yes, ui::Button::No, ui::Button::Cancel}, ui::Button::Yes);
    // Yes closes the card only if the save went through. No discards the changes, and Cancel falls
    // through to false and keeps the card open with its changes.
    if (answer == ui::Button::Yes)
        return Save();
    if (answer == ui::Button::No) {
        CancelAll();
        return true;
    }
    return false;
}

void TMainCardForm::WMViewNotify(const ui::ViewNotifyEvent &Message)
{
    if (Message.code() == kNotifySaveCard)
        SaveBtnClick();
    // The base class sees the message in either case, including the one that was just handled.
    TViewForm::WMViewNotify(Message);
}

// --- prices -------------------------------------------------------------------

void TMainCardForm::RecalcPrices(int Flags, int N)
{
    // The results are written into the same price row they were read from. If a field change leads
    // back here, the busy flag ends that nested call instead of letting it recalculate endlessly.
    if (m_recalcBusy || !PriceListQ->Active() || PriceListQ->IsEmpty())
        return;
    m_recalcBusy = true;
    const auto done = qScopeGuard([this] { m_recalcBusy = false; });
    // The procedure is created and prepared on first use and then kept, so repeated recalculations
    // just set new parameters.
    if (!m_recalc) {
        m_recalc = std::make_unique<data::StoredProc>(mainBase());
        m_recalc->setStoredProcName(QStringLiteral("PRICES_RECALC"));
        m_recalc->Prepare();
    }
    data::StoredProc &sp = *m_recalc;
    // A missing or null field is passed as 0, so the procedure gets a number for each of its price
    // parameters.
    const auto num = [this](const QString &f) {
        const data::Field *field = PriceListQ->FindField(f);
        return field && !field->IsNull() ? field->AsFloat() : 0.0;
    };
    // Before the first save the view has no positive key, so the header field is used instead.
    sp.ParamByName(QStringLiteral("CDMAIN")).setAsInteger(MainKey() > 0 ? MainKey() : fieldInt(*CardQ, "CDMAIN"));
    sp.ParamByName(QStringLiteral("CDCLIENTSELF")).setAsInteger(fieldInt(*PriceListQ, "CDCLIENTSELF"));
    sp.ParamByName(QStringLiteral("CDMANUFACTURER")).setAsInteger(fieldInt(*PriceListQ, "CDMANUFACTURER"));
    sp.ParamByName(QStringLiteral("FLAGS")).setAsInteger(Flags);
    sp.ParamByName(QStringLiteral("OPTIONS")).setAsInteger(fieldInt(*PriceListQ, "OPTIONS"));
    sp.ParamByName(QStringLiteral("N")).setAsInteger(N);
    for (const char *f : {"PRICEIN", "PRICEINAVERAGE", "PRICERETAIL", "PRICEINAVERAGEREST"})
        sp.ParamByName(QLatin1String(f)).setAsFloat(num(QLatin1String(f)));
    for (int i = 1; i <= 7; ++i) {
        // Inputs carry the suffix IN and results don't: the row's PRICE3 goes in as PRICE3IN and
        // comes back as PRICE3.
        sp.ParamByName(QStringLiteral("PRICE%1IN").arg(i)).setAsFloat(num(QStringLiteral("PRICE%1").arg(i)));
        sp.ParamByName(QStringLiteral("RATIO%1IN").arg(i)).setAsFloat(num(QStringLiteral("RATIO%1").arg(i)));
    }
    sp.ExecProc();
    // Editing starts after the procedure has returned, so an error in it leaves the price row as
    // it was.
    PriceListQ->EnsureEditing();
    for (int i = 1; i <= 7; ++i) {
        PriceListQ->FieldByName(QStringLiteral("PRICE%1").arg(i))
            ->setAsFloat(sp.ParamByName(QStringLiteral("PRICE%1").arg(i)).AsFloat());
        PriceListQ->FieldByName(QStringLiteral("RATIO%1").arg(i))
            ->setAsFloat(sp.ParamByName(QStringLiteral("RATIO%1").arg(i)).AsFloat());
    }
}

void TMainCardForm::OpenPriceEditor()
{
    if (m_priceEditorOpen)
        return;
    ShowGoodsPrices(this, PriceListQ);
}

// --- composition ----------------------------------------------------------------

bool TMainCardForm::CheckCompositionRight(bool insert)
{
    if (insert) {
        // Asked of the item's right firm.
        if (!shell::HasFirmRight(kRightComposition, fieldInt(*CardQ, "CDRIGHT"))) {
            ui::DialogService::instance().ErrorBox(
                QStringLiteral("У вас нет права на изменения состава спецификации данного типа"));
            return false;
        }
        return true;
    }
    // Changes other than an insert ask for the right without naming a firm. The message is shown
    // here in both cases, so callers simply stop on false.
    if (!shell::HasRight(kRightComposition)) {
        ui::DialogService::instance().ErrorBox(QStringLiteral("У вас нет права на изменения состава спецификации"));
        return false;
    }
    return true;
}

void TMainCardForm::AddVersion()
{
    if (!EnsureStored())
        return;
    SpecVersionQ->Append();
    SpecVersionQ->Post();
    // Saved at once: the database numbers it.
    if (!SaveAll())
        return;
    OpenDetail(*SpecVersionQ);
    // OpenDetail may have returned to an earlier row; this moves the cursor to the end of the
    // reread list.
    SpecVersionQ->Last();
    UpdateActions();
}

void TMainCardForm::AddComponent()
{
    // The right is checked before storing, so a user without it isn't made to save a new item
    // first. A stored item is needed because the new row carries its key.
    if (!CheckCompositionRight(true) || !EnsureStored())
        return;
    // Saving and reopening can move the cursor, so the version's name is kept to find the same
    // version again before the component is added to it.
    const QString versionName = fieldText(*SpecVersionQ, "VERSIONNAME");
    if (IsModified() && !SaveAll())
        return;
    OpenDetail(*SpecVersionQ);
    SpecVersionQ->Locate(QStringLiteral("VERSIONNAME"), versionName);
    int chosen = 0;
    if (!TMainCard::ChooseGoods(chosen))
        return;
    // Checked before the row is appended, so a refused choice leaves no half-filled record behind.
    if (chosen == MainKey())
        throw rtl::Error(QStringLiteral("Изделие не может входить в собственный состав"));
    AppendComponent(*SpecQ, chosen);
    // The component is tied to the version row found again above. The record is left in insert
    // state, so the quantity can still be changed before it is posted.
    SpecQ->FieldByName(QStringLiteral("CDVERSION"))->setAsInteger(fieldInt(*SpecVersionQ, "VERSIONCODE"));
    SpecQ->FieldByName(QStringLiteral("CDPODST"))->setAsInteger(0);
}

void TMainCardForm::AddCoOut()
{
    if (!CheckCompositionRight(true) || !EnsureStored())
        return;
    // Pending changes are saved first, since the reopening below would otherwise discard those
    // made in this set.
    if (IsModified() && !SaveAll())
        return;
    OpenDetail(*CoOutQ);
    int chosen = 0;
    if (!TMainCard::ChooseGoods(chosen))
        return;
    if (chosen == MainKey())
        throw rtl::Error(QStringLiteral("Изделие не может входить в собственное со-списание"));
    AppendComponent(*CoOutQ, chosen);
}

void TMainCardForm::AppendComponent(controls::TKivQuery &q, int chosen)
{
    // The flag is up just while the fields are being filled, and the guard lowers it even if a
    // lookup or a field assignment throws.
    m_componentInsert = true;
    const auto done = qScopeGuard([this] { m_componentInsert = false; });
    q.Append();
    // Composition and co-outlay rows both come through here and draw their keys from the same
    // SpecRef sequence.
    q.FieldByName(QStringLiteral("CDSPEC"))->setAsInteger(shell::NextKey(QStringLiteral("SpecRef")));
    q.FieldByName(QStringLiteral("CDMAIN1"))->setAsInteger(MainKey());
    q.FieldByName(QStringLiteral("CDMAIN2"))->setAsInteger(chosen);
    q.FieldByName(QStringLiteral("HOWMANY"))->setAsFloat(1);
    // Name and unit are copied in so the grid can show them at once, without rereading the query.
    const auto [name, unit] = goodsNameAndUnit(chosen);
    q.FieldByName(QStringLiteral("OBOZN"))->setAsString(name);
    q.FieldByName(QStringLiteral("MSH"))->setAsString(unit);
}

void TMainCardForm::AddLossNorm()
{
    if (!EnsureStored())
        return;
    // A new norm joins the version in view. If the current row is of version 3, it gets 3; with an
    // empty list it gets the version the page was opened with, which is 0 for an empty version
    // field.
    int version = TechQ->ParamByName(QStringLiteral("cdTechVer")).AsInteger();
    if (TechQ->Active() && !TechQ->IsEmpty())
        version = fieldInt(*TechQ, "CDTECHVER");
    int chosen = 0;
    if (!TMainCard::ChooseGoods(chosen))
        return;
    TechQ->Append();
    // The firm comes from the query's own parameter, so the new row belongs to the same selection
    // as the rows around it.
    TechQ->FieldByName(QStringLiteral("CDCLIENTSELF"))
        ->setAsInteger(TechQ->ParamByName(QStringLiteral("cdClientSelf")).AsInteger());
    TechQ->FieldByName(QStringLiteral("CDMAIN1"))->setAsInteger(MainKey());
    TechQ->FieldByName(QStringLiteral("CDTECHVER"))->setAsInteger(version);
    TechQ->FieldByName(QStringLiteral("CDMAIN2"))->setAsInteger(chosen);
    TechQ->FieldByName(QStringLiteral("NORMPERCENT"))->setAsFloat(0);
    TechQ->FieldByName(QStringLiteral("OBOZN"))->setAsString(goodsNameAndUnit(chosen).first);
}

void TMainCardForm::UpdateDefaultVersion()
{
    // Without a version row the box is cleared, so two missing values can't compare as equal zeros
    // and look like a default.
    const bool on = SpecVersionQ->Active() && !SpecVersionQ->IsEmpty()
                    && fieldInt(*SpecVersionQ, "VERSIONCODE") == fieldInt(*CardQ, "CDCREATEVERSIONDEFAULT");
    DefaultVersionCB->setChecked(on);
}

void TMainCardForm::DefaultVersionClick()
{
    // A checked box stays: another version is made the default from there.
    const bool wasDefault = SpecVersionQ->Active() && !SpecVersionQ->IsEmpty()
                            && fieldInt(*SpecVersionQ, "VERSIONCODE") == fieldInt(*CardQ, "CDCREATEVERSIONDEFAULT");
    if (!wasDefault && SpecVersionQ->Active() && !SpecVersionQ->IsEmpty()) {
        // The choice is stored in the header, not in the version row, so it is saved or cancelled
        // together with the card.
        CardQ->EnsureEditing();
        CardQ->FieldByName(QStringLiteral("CDCREATEVERSIONDEFAULT"))
            ->setAsInteger(fieldInt(*SpecVersionQ, "VERSIONCODE"));
    }
    // The click has already toggled the box by itself; recomputing it from the data ticks it again
    // when the version was the default before.
    UpdateDefaultVersion();
    UpdateActions();
}

void TMainCardForm::CopyCalcParamsClick()
{
    if (!EnsureStored())
        return;
    // ReopenCalc closes both calculation queries, so changes still pending in them have to be
    // saved before the copy.
    if (IsModified() && !Save())
        return;
    int from = 0;
    if (!TMainCard::ChooseGoods(from))
        return;
    // The options are copied from the chosen item to this one for the selected firm and day; the
    // page is then reread with the same values to show the result.
    shell::DrugDataModule->CopyCalcOptions(from, MainKey(), m_specFirm, rtl::toDateTime(endOfDay(SpecOnDateE->date())));
    ReopenCalc();
}

} // namespace masterdata
