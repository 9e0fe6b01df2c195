/*
 * Keeps the header row of one money document in a cached-updates query and runs the common open,
 * edit, save and close steps of its card around it. Init opens the row by key or appends a new
 * one. Edits and deletes first pass CheckReadOnly, posts pass beforePost, and SaveCard hands the
 * form's data sets to SaveDataSets. Signals of the watched sources lead to DSDataChange, which
 * sets the save controls from the pending changes. The query's cdDocum parameter is the current
 * key for the whole card: Init sets it, beforePost replaces it when a key is issued, and
 * DocumentKey reads it.
 */
#include "accounting/money_card_form.h"

#include "accounting/economy_docum.h"
#include "controls/db_edit.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/save_data_sets.h"
#include "platform/data/data_source.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/errors.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "platform/ui/view_notify.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/script_update_sql.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/docum_visible_calculator.h"
#include "views/document.h"
#include "views/entry_points.h"
#include "views/money_rate.h"

#include <QAbstractButton>
#include <QAction>
#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QShowEvent>
#include <QTimer>

#include <cmath>
#include <vector>

namespace accounting {

TMoneyCardForm::TMoneyCardForm(QWidget *parent)
    : TDocumentForm(parent)
{
    // Without a DrugDataModule the query is made with no connection, so the form can still be
    // constructed.
    data::Connection *db = shell::DrugDataModule ? &shell::DrugDataModule->MainBase() : nullptr;
    CardQ = db ? new controls::TKivQuery(*db, this) : new controls::TKivQuery(this);
    CardQ->setObjectName(QStringLiteral("CardQ"));
    CardQ->setCachedUpdates(true);
    CardUpd = new shell::TScriptUpdateSQL(this);
    CardUpd->setDataSet(CardQ);
    CardDS = new data::DataSource(CardQ, this);
    CardDS->setObjectName(QStringLiteral("CardDS"));
    DataSets() << CardQ;

    CardQ->AfterInsert = [this](data::DataSet &) { CardQAfterInsert(); };
    // The read-only flag is computed first, so CardQAfterOpen already sees the state of the row
    // just opened.
    CardQ->AfterOpen = [this](data::DataSet &) {
        updateReadOnly();
        CardQAfterOpen();
    };
    // Only edit and delete are checked here. An insert has no earlier author to protect.
    CardQ->BeforeEdit = [this](data::DataSet &) { CheckReadOnly(); };
    CardQ->BeforeDelete = [this](data::DataSet &) { CheckReadOnly(); };
    CardQ->BeforePost = [this](data::DataSet &) { beforePost(); };
    WatchDataSource(CardDS);

    SaveBtn =
        makeSpeedButton(SpeedBtnPanel, QStringLiteral("SaveBtn"), QStringLiteral("Сохранить"), QStringLiteral("save"));
    SaveBtn->setEnabled(false);
    addSpeedButton(SaveBtn);
    connect(SaveBtn, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { SaveBtnClick(); }, this); });
    SaveMI = new QAction(QStringLiteral("Сохранить"), this);
    SaveMI->setObjectName(QStringLiteral("SaveMI"));
    SaveMI->setShortcut(QKeySequence(Qt::Key_F2));
    SaveMI->setEnabled(false);
    connect(SaveMI, &QAction::triggered, this, [this] { ui::guarded([this] { SaveBtnClick(); }, this); });
    EconomyMI = new QAction(QStringLiteral("Хоз. операция"), this);
    EconomyMI->setObjectName(QStringLiteral("EconomyMI"));
    EconomyMI->setShortcut(QKeySequence(Qt::Key_F8));
    connect(EconomyMI, &QAction::triggered, this, [this] { ui::guarded([this] { EconomyMIClick(); }, this); });
    MainMI->setTitle(QStringLiteral("Документ"));
    // QList::value gives null past the end, and insertAction with null appends, so an empty menu
    // works too. Once SaveMI is in place, index 1 is the item that used to be first, and EconomyMI
    // lands between the two.
    MainMI->insertAction(MainMI->actions().value(0), SaveMI);
    MainMI->insertAction(MainMI->actions().value(1), EconomyMI);
}

TMoneyCardForm::~TMoneyCardForm()
{
    // The events and the sources' signals capture this form, whose members
    // are gone by the time its children (the queries) are destroyed.
    for (data::DataSource *source : m_sources)
        disconnect(source, nullptr, this, nullptr);
    CardQ->AfterInsert = CardQ->AfterOpen = CardQ->BeforeEdit = CardQ->BeforeDelete = CardQ->BeforePost = nullptr;
    // The calculator was built on a reference to CardQ, so it is released while the query still
    // exists.
    HeaderCalculator.reset();
}

QString TMoneyCardForm::ReportGroup() const
{
    // An empty group makes Init skip the print menu altogether.
    return {};
}

QStringList TMoneyCardForm::ZeroKeyFields() const
{
    // beforePost turns a null in these fields into 0. A name the query does not have is skipped,
    // so the list may be wider than the select.
    return {QStringLiteral("CDCLIENT"),        QStringLiteral("CDCLIENTSELF"),
            QStringLiteral("CDACCOUNTCLIENT"), QStringLiteral("CDACCOUNTCLIENTSELF"),
            QStringLiteral("CDCLIENTWILL"),    QStringLiteral("CDECONOMY"),
            QStringLiteral("CDTHINGGROUP"),    QStringLiteral("CDCLIENTEMPLOYEE"),
            QStringLiteral("CDPROD")};
}

QStringList TMoneyCardForm::ZeroSumFields() const
{
    // Same rule as ZeroKeyFields, but written as floating-point zeros.
    return {QStringLiteral("SUMMADOCUMVISIBLE"), QStringLiteral("SUMMADOCUMPREVVISIBLE"), QStringLiteral("NDS_P"),
            QStringLiteral("NDSVISIBLE"),        QStringLiteral("PRODVISIBLE"),           QStringLiteral("PROD_P")};
}

QString TMoneyCardForm::AuthorNameField() const
{
    // RefuseReadOnlyEdit looks this field up for its message; if it is absent, the message ends
    // without a name.
    return QStringLiteral("CLIENTEMPLOYEE");
}

int TMoneyCardForm::DocumentKey() const
{
    // Read from the parameter and not from CDDOCUM, so the key is known even when the query holds
    // no row. It is -1 for a new document until beforePost issues a key.
    return CardQ->ParamByName(QStringLiteral("cdDocum")).AsInteger();
}

void TMoneyCardForm::WatchDataSource(data::DataSource *Source)
{
    // The list holds plain pointers that the destructor and the refresh loops go through, so a
    // source has to outlive the form's destructor body.
    m_sources << Source;
    const auto changed = [this, Source] { ui::guarded([&] { DSDataChange(Source); }, this); };
    connect(Source, &data::DataSource::recordChanged, this, changed);
    connect(Source, &data::DataSource::dataSetChanged, this, changed);
    connect(Source, &data::DataSource::dataSetScrolled, this, changed);
    connect(Source, &data::DataSource::stateChanged, this, changed);
}

// The object, reference and field names are read as Latin-1 and must stay plain ASCII; the caption
// is a QString, so it can hold Cyrillic.
controls::TKivDBRefEdit *TMoneyCardForm::HeaderRefEdit(QWidget *parent, const char *name, const QString &caption,
                                                       const char *refName, const char *key, const char *value,
                                                       controls::TobContext *context)
{
    auto *e = new controls::TKivDBRefEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->SetCaption(caption);
    e->SetReferenceName(QLatin1String(refName));
    e->SetDataSource(CardDS);
    e->SetKeyField(QLatin1String(key));
    e->SetValueField(QLatin1String(value));
    e->SetContext(context);
    return e;
}

controls::TDBEdit *TMoneyCardForm::HeaderEdit(QWidget *parent, const char *name, const char *field, bool readOnly)
{
    auto *e = new controls::TDBEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setDataSource(CardDS);
    e->setDataField(QLatin1String(field));
    if (readOnly) {
        e->setEnabled(false);
        e->setFocusPolicy(Qt::NoFocus);
    }
    return e;
}

// The label takes one cell and the control the next span cells: with column 2 and span 3 the label
// is in column 2, the control in 3 to 5, and the next free column is 6.
QLabel *TMoneyCardForm::AddLabelled(QGridLayout *grid, const QString &caption, QWidget *control, int row, int column,
                                    int span)
{
    auto *l = new QLabel(caption, control->parentWidget());
    l->setBuddy(control);
    grid->addWidget(l, row, column);
    grid->addWidget(control, row, column + 1, 1, span);
    return l;
}

void TMoneyCardForm::CreateHeaderCalculator()
{
    HeaderCalculator = std::make_unique<views::TDocumVisibleCalculator>(*CardQ);
}

void TMoneyCardForm::Init(bool, bool &)
{
    // The framework's document opening does not run: the caption stays the
    // card's own and the documents' common report group is not added.
    views::TDocument *document = Document();
    // With no document the key is -1, the same value that marks a new one.
    const int id = document ? document->ID() : -1;
    CardQ->Close();
    CardQ->ParamByName(QStringLiteral("cdDocum")).setAsInteger(id);
    CardQ->Open();
    if (CardQ->IsEmpty()) {
        // A saved document without its header row is not a new one: opening
        // it as new would write a second document over its key.
        if (id > 0)
            throw rtl::Error(QStringLiteral("Нет документа с кодом %1").arg(id));
        CardQ->Append();
    }
    if (document)
        Identity() = views::TViewIdentity{id, document->DocType(), id == -1};
    GlbRec().SetcdDocum(id);
    const QString group = ReportGroup();
    const views::TEntryPoints &entries = views::TEntryPoints::instance();
    const QString menuEntry = QStringLiteral("TMenuGenerator.BuildReportMenu");
    // The PrintMI test keeps a repeated Init from adding a second print menu.
    if (!group.isEmpty() && !PrintMI) {
        PrintMI = new QMenu(QStringLiteral("Печать"), menuBar());
        PrintMI->setObjectName(QStringLiteral("PrintMI"));
        menuBar()->insertMenu(MainMI->menuAction(), PrintMI);
        // The print menu follows the document's own.
        menuBar()->removeAction(MainMI->menuAction());
        // insertMenu places a menu before a given action, so PrintMI first went in before MainMI,
        // and MainMI is now put back before PrintMI.
        menuBar()->insertMenu(PrintMI->menuAction(), MainMI);
        if (entries.HasCall(menuEntry))
            entries.Invoke(menuEntry, {QVariant::fromValue<QObject *>(PrintMI), group});
    }
    for (data::DataSource *source : m_sources)
        DSDataChange(source);
}

void TMoneyCardForm::RefreshData()
{
    if (!CardQ->Active())
        return;
    // The key is taken before closing and set again for the reopening. Only a new document (-1)
    // gets a fresh row appended; a positive key that finds nothing leaves the query empty.
    const int key = DocumentKey();
    CardQ->Close();
    CardQ->ParamByName(QStringLiteral("cdDocum")).setAsInteger(key);
    CardQ->Open();
    if (CardQ->IsEmpty() && key == -1)
        CardQ->Append();
    for (data::DataSource *source : m_sources)
        DSDataChange(source);
}

bool TMoneyCardForm::IsModified()
{
    // All of the form's data sets count, not just the header. Sets that are closed or are not a
    // TKivQuery are passed over.
    for (data::DataSet *set : DataSets())
        if (auto *query = qobject_cast<controls::TKivQuery *>(set); query && query->Active() && query->HasChanges())
            return true;
    return false;
}

bool TMoneyCardForm::SaveCard()
{
    if (AsksBeforeZeroSum() && CardQ->Active() && IsModified()) {
        const data::Field *sum = CardQ->FindField(QStringLiteral("SUMMADOCUMVISIBLE"));
        // The limit is half a hundredth: 0.004 would display as 0,00 and is asked about, 0.01 is
        // not. Any answer but Yes cancels the save before anything is written.
        if (sum && std::abs(sum->AsFloat()) < 0.005
            && ui::DialogService::instance().MessageDlg(
                   QStringLiteral("Сумма документа равна 0,00. Сохранить документ с нулевой суммой?"),
                   ui::MessageKind::Confirmation, {ui::Button::Yes, ui::Button::No}, ui::Button::No)
                   != ui::Button::Yes)
            return false;
    }
    // Read before saving, because beforePost gives the document its real key and ID() would no
    // longer be -1 afterwards.
    const bool wasNew = Document() && Document()->ID() == -1;
    Identity().IsNew = wasNew;
    std::vector<data::DataSet *> sets(DataSets().begin(), DataSets().end());
    bool success = false;
    controls::SaveDataSets(sets, success);
    if (success) {
        if (View())
            View()->SetSaved(true);
        // The key and type are taken back from the row, since beforePost may have filled either of
        // them during this save.
        Identity().ID = CardQ->FieldByName(QStringLiteral("CDDOCUM"))->AsInteger();
        Identity().DocType = CardQ->FieldByName(QStringLiteral("CDSIGNDOCUM"))->AsInteger();
        AfterSaveCard();
    }
    // Runs after an unsuccessful save as well, so the save controls match what is still pending.
    for (data::DataSource *source : m_sources)
        DSDataChange(source);
    return success;
}

bool TMoneyCardForm::Save()
{
    return SaveCard();
}

void TMoneyCardForm::SaveBtnClick()
{
    if (SaveCard())
        Refresh(true);
}

bool TMoneyCardForm::CanClose()
{
    // The question is skipped only when the button is off and no set has changes.
    if (!SaveBtn->isEnabled() && !IsModified())
        return true;
    switch (ui::DialogService::instance().MessageBox(
        QStringLiteral("Документ был изменен"), QStringLiteral("Сохранить изменения"), ui::MessageKind::Confirmation,
        {ui::Button::Yes, ui::Button::No, ui::Button::Cancel})) {
    case ui::Button::Yes:
        // A failing save throws: the window stays with its changes. A saved
        // one tells the open journals, as the save button does.
        if (!SaveCard())
            return false;
        shell::BroadcastToViewForms(ui::WM_VIEWNOTIFY, views::kNotifySaved, ui::windowPayload(this));
        return true;
    case ui::Button::No:
        return true;
    default:
        return false;
    }
}

void TMoneyCardForm::EconomyMIClick()
{
    // Pending changes are settled first. Answering No goes on, but a new document then still has
    // key -1 and stops at the check below.
    if (!CanClose())
        return;
    const int key = DocumentKey();
    if (key <= 0)
        return;
    ShowEconomyDocum(key);
}

void TMoneyCardForm::DSDataChange(data::DataSource *)
{
    // The source argument is not used: the state is worked out from all data sets, whichever one
    // signalled. A closed header switches saving off.
    const bool modified = CardQ->Active() && IsModified();
    SaveBtn->setEnabled(modified);
    SaveMI->setEnabled(modified);
    GlbRec().SetcdDocum(DocumentKey());
}

void TMoneyCardForm::ApplyMoneyRate(const QString &MoneyName)
{
    if (m_settingRate || !CardQ->isEditing())
        return;
    const data::Field *date = CardQ->FieldByName(QStringLiteral("DOCDATE"));
    // An empty DOCDATE means today's rate. When no rate is found, both rate fields keep their
    // values.
    const std::optional<double> rate =
        views::RateOnDate(CardQ->FieldByName(QStringLiteral("CDMONEY"))->AsInteger(),
                          date->IsNull() ? rtl::toDate(QDate::currentDate()) : date->AsDateTime(), MoneyName);
    if (!rate)
        return;
    // While the flag is set, ApplyMoneyRate and ApplyInverseRate return at once, so writing one
    // rate field cannot start a recalculation of the other. The scope guard clears it even if a
    // setter throws.
    m_settingRate = true;
    const auto done = qScopeGuard([this] { m_settingRate = false; });
    CardQ->FieldByName(QStringLiteral("MONEYRATE"))->setAsFloat(*rate);
    CardQ->FieldByName(QStringLiteral("MONEYRATEOBR"))->setAsFloat(views::InverseRate(*rate));
}

void TMoneyCardForm::ApplyInverseRate()
{
    if (m_settingRate || !CardQ->isEditing())
        return;
    m_settingRate = true;
    const auto done = qScopeGuard([this] { m_settingRate = false; });
    // Only the direct rate is written; the inverse rate it is computed from stays exactly as
    // entered.
    CardQ->FieldByName(QStringLiteral("MONEYRATE"))
        ->setAsFloat(views::InverseRate(CardQ->FieldByName(QStringLiteral("MONEYRATEOBR"))->Value()));
}

void TMoneyCardForm::SetOptionsBitByCheck(QAction *Item, int Bit)
{
    // Only that bit follows the check, whatever the other bits hold.
    const bool wanted = Item->isChecked();
    data::Field *options = CardQ->FieldByName(QStringLiteral("OPTIONS"));
    // On every exit, including an exception from Edit or Post, the check mark is set back to what
    // the field really holds. The wanted state therefore had to be read beforehand.
    const auto follow = qScopeGuard(
        [this, Item, Bit, options] { Item->setChecked(CardQ->Active() && (options->AsInteger() & Bit) != 0); });
    if (!CardQ->isEditing())
        CardQ->Edit();
    const int value = options->AsInteger();
    // With OPTIONS 5 and Bit 2, checking gives 7 and unchecking then gives 5 again.
    options->setAsInteger(wanted ? value | Bit : value & ~Bit);
    CardQ->Post();
}

void TMoneyCardForm::updateReadOnly()
{
    // Recomputed at each opening. The row stays editable when protection is off, the query is
    // empty or it has no author field.
    m_readOnly = false;
    if (!ProtectsAlienDocuments() || CardQ->IsEmpty())
        return;
    const data::Field *author = CardQ->FindField(QStringLiteral("CDCLIENTEMPLOYEE"));
    if (!author)
        return;
    // Read-only needs both conditions: another employee is the author, and the user has no right
    // to change others' documents.
    m_readOnly = author->AsInteger() != shell::cdClientUserGlb && !shell::CanChangeAlienDocums();
}

void TMoneyCardForm::CheckReadOnly() const
{
    if (m_readOnly)
        RefuseReadOnlyEdit();
}

void TMoneyCardForm::RefuseReadOnlyEdit() const
{
    const data::Field *name = CardQ->FindField(AuthorNameField());
    shell::ErrorBox(QStringLiteral("Этот документ может изменять только ")
                    + (name ? name->AsString().trimmed() : QString()));
    // The user has already seen the message, so the edit is broken off without a second one.
    data::abortSilently();
}

void TMoneyCardForm::beforePost()
{
    // Nulls are replaced first and CardQBeforePost is called last, so that hook works on a row
    // with its zeros, key and type already filled.
    for (const QString &name : ZeroKeyFields())
        if (data::Field *field = CardQ->FindField(name); field && field->IsNull())
            field->setAsInteger(0);
    for (const QString &name : ZeroSumFields())
        if (data::Field *field = CardQ->FindField(name); field && field->IsNull())
            field->setAsFloat(0);
    data::Field *key = CardQ->FieldByName(QStringLiteral("CDDOCUM"));
    // A key is issued only while the row has none, so posting again keeps the first one. The
    // field, the document, the query parameter and GlbRec all receive it together; if one lagged
    // behind, a refresh or another window would look for the wrong document.
    if (key->IsNull() || key->AsInteger() <= 0) {
        const int value = shell::NextKey(QStringLiteral("DocumRef"));
        key->setAsInteger(value);
        if (views::TDocument *document = Document())
            document->SetID(value);
        CardQ->ParamByName(QStringLiteral("cdDocum")).setAsInteger(value);
        GlbRec().SetcdDocum(value);
    }
    // A card opened from a journal writes the journal's type.
    data::Field *type = CardQ->FieldByName(QStringLiteral("CDSIGNDOCUM"));
    if (type->IsNull())
        if (views::TDocument *document = Document(); document && document->OwnerList())
            type->setAsInteger(document->DocType());
    CardQBeforePost();
}

void TMoneyCardForm::showEvent(QShowEvent *event)
{
    // Asked before the base handler runs, as that may clear the pending state.
    const bool first = FirstShowPending();
    TDocumentForm::showEvent(event);
    if (!first)
        return;
    if (ClearsSavedOnShow() && View())
        View()->SetSaved(false);
    // Focus is set on the next pass of the event loop, after the show is handled. Passing target
    // as the context drops the call if the widget is destroyed before then.
    if (QWidget *target = FocusOnShow())
        QTimer::singleShot(0, target, [target] { target->setFocus(Qt::OtherFocusReason); });
}

} // namespace accounting
