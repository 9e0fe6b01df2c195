#include "payroll/pay_card_form.h"

#include "controls/kiv_query.h"
#include "controls/save_data_sets.h"
#include "payroll/payroll_common.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/rtl/errors.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/services/script_update_sql.h"
#include "shell/services/sql_utils.h"
#include "views/document.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QScopeGuard>

#include <vector>

namespace payroll {

TPayCardForm::TPayCardForm(QWidget *parent)
    : TDocumentForm(parent)
{
    CardQ = detail::newQuery(this, "CardQ");
    CardQ->setCachedUpdates(true);
    CardUpd = new shell::TScriptUpdateSQL(this);
    CardUpd->setDataSet(CardQ);
    CardDS = new data::DataSource(CardQ, this);
    CardDS->setObjectName(QStringLiteral("CardDS"));
    ListQ = detail::newQuery(this, "ListQ");
    ListQ->setCachedUpdates(true);
    ListUpd = new shell::TScriptUpdateSQL(this);
    ListUpd->setDataSet(ListQ);
    // A deleted line goes at once; a posted one goes with its header when
    // that is not stored yet (lineAfterPost), so the option covers deletes.
    ListQ->setObOptions(static_cast<int>(controls::TKivQueryOption::kqApplyAfterDelete)
                        | static_cast<int>(controls::TKivQueryOption::kqReopenAfterApply));
    ListDS = new data::DataSource(ListQ, this);
    ListDS->setObjectName(QStringLiteral("ListDS"));
    DataSets() << CardQ << ListQ;

    CardQ->AfterInsert = [this](data::DataSet &) { CardQAfterInsert(); };
    CardQ->AfterOpen = [this](data::DataSet &) { CardQAfterOpen(); };
    CardQ->BeforePost = [this](data::DataSet &) {
        giveHeaderKey();
        CardQBeforePost();
    };
    ListQ->BeforePost = [this](data::DataSet &) {
        // The line names its document: a new header takes its key first.
        EnsureHeaderKey();
        ListQBeforePost();
    };
    ListQ->AfterPost = [this](data::DataSet &) { lineAfterPost(); };
    ListQ->AfterOpen = [this](data::DataSet &) { ListQAfterOpen(); };
    for (data::DataSource *source : {CardDS, ListDS}) {
        const auto changed = [this] { ui::guarded([this] { DSDataChange(); }, this); };
        connect(source, &data::DataSource::recordChanged, this, changed);
        connect(source, &data::DataSource::dataSetChanged, this, changed);
        connect(source, &data::DataSource::dataSetScrolled, this, changed);
        connect(source, &data::DataSource::stateChanged, this, changed);
    }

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
    MainMI->setTitle(QStringLiteral("Документ"));
    MainMI->insertAction(MainMI->actions().value(0), SaveMI);
}

TPayCardForm::~TPayCardForm()
{
    // The handlers capture this form, whose members are gone by the time
    // Qt destroys the queries.
    disconnect(CardDS, nullptr, this, nullptr);
    disconnect(ListDS, nullptr, this, nullptr);
    CardQ->AfterInsert = CardQ->AfterOpen = CardQ->BeforePost = nullptr;
    ListQ->BeforePost = ListQ->AfterPost = ListQ->AfterOpen = nullptr;
}

QString TPayCardForm::LineKeyField() const
{
    return QStringLiteral("CDCLIENTDOC");
}

int TPayCardForm::DocumentKey() const
{
    return CardQ->ParamByName(QStringLiteral("cdDocum")).AsInteger();
}

void TPayCardForm::Init(bool SelectMode, bool &Cancel)
{
    views::TDocument *document = Document();
    const int id = document ? document->ID() : -1;
    if (id == 0)
        throw rtl::Error(QStringLiteral("Не задан код документа!"));
    CardQ->Close();
    CardQ->ParamByName(QStringLiteral("cdDocum")).setAsInteger(id);
    CardQ->Open();
    m_headerStored = !CardQ->IsEmpty();
    if (CardQ->IsEmpty()) {
        // A saved key without its header is not a new document: opening it
        // as one would make a second document on save.
        if (id > 0)
            throw rtl::Error(QStringLiteral("Нет документа с кодом %1").arg(id));
        CardQ->Append();
    }
    // Neither the lines nor the card of a pay document reach a user
    // without the payroll right of its firm.
    const data::Field *firm = CardQ->FindField(QStringLiteral("CDCLIENTSELF"));
    if (document && firm && detail::CarriesPay(document->DocType()) && !detail::PayWindowAllowed(firm->AsInteger())) {
        CardQ->Cancel();
        Cancel = true;
        return;
    }
    OpenLines();
    TDocumentForm::Init(SelectMode, Cancel);
    if (document)
        Identity() = views::TViewIdentity{DocumentKey(), document->DocType(), !m_headerStored};
    DSDataChange();
}

void TPayCardForm::OpenLines()
{
    ListQ->Close();
    ListQ->setKeyField(LineKeyField());
    ListQ->ParamByName(QStringLiteral("cdDocum")).setAsInteger(DocumentKey());
    ListQ->Open();
}

void TPayCardForm::RefreshData()
{
    if (!CardQ->Active())
        return;
    const data::Field *line = ListQ->Active() && !ListQ->IsEmpty() ? ListQ->FindField(LineKeyField()) : nullptr;
    const QVariant lineKey = line ? line->Value() : QVariant();
    const int key = DocumentKey();
    CardQ->CancelUpdates();
    ListQ->CancelUpdates();
    CardQ->Close();
    CardQ->ParamByName(QStringLiteral("cdDocum")).setAsInteger(key);
    CardQ->Open();
    m_headerStored = !CardQ->IsEmpty();
    if (CardQ->IsEmpty())
        CardQ->Append();
    OpenLines();
    if (lineKey.isValid())
        ListQ->Locate(LineKeyField(), lineKey);
    DSDataChange();
}

bool TPayCardForm::IsModified()
{
    return (CardQ->Active() && CardQ->HasChanges()) || (ListQ->Active() && ListQ->HasChanges());
}

void TPayCardForm::giveHeaderKey()
{
    data::Field *key = CardQ->FieldByName(QStringLiteral("CDDOCUM"));
    if (!key->IsNull() && key->AsInteger() > 0)
        return;
    const int value = shell::NextKey(QStringLiteral("DocumRef"));
    key->setAsInteger(value);
    if (views::TDocument *document = Document())
        document->SetID(value);
    CardQ->ParamByName(QStringLiteral("cdDocum")).setAsInteger(value);
    ListQ->ParamByName(QStringLiteral("cdDocum")).setAsInteger(value);
    Identity().ID = value;
    GlbRec().SetcdDocum(value);
}

void TPayCardForm::EnsureHeaderKey()
{
    if (DocumentKey() > 0)
        return;
    if (!CardQ->isEditing())
        CardQ->Edit();
    giveHeaderKey();
}

void TPayCardForm::lineAfterPost()
{
    ApplyWithHeader(ListQ);
}

void TPayCardForm::ApplyWithHeader(data::DataSet *set)
{
    // A row posted by the card's own save goes with that save.
    if (m_saving || LinesWithSave)
        return;
    // The first row of a new document takes its header along, in one
    // transaction: either both reach the database or neither does.
    std::vector<data::DataSet *> sets;
    if (!m_headerStored)
        sets.push_back(CardQ);
    sets.push_back(set);
    bool success = false;
    controls::SaveDataSets(sets, success);
    if (!success)
        return;
    if (!m_headerStored) {
        m_headerStored = true;
        if (View())
            View()->SetSaved(true);
    }
    if (auto *query = dynamic_cast<controls::TKivQuery *>(set))
        query->ReopenAtKey();
}

std::vector<data::DataSet *> TPayCardForm::SavedDataSets() const
{
    return {CardQ, ListQ};
}

bool TPayCardForm::saveCard()
{
    CheckCard();
    std::vector<data::DataSet *> sets = SavedDataSets();
    bool success = false;
    {
        m_saving = true;
        const auto done = qScopeGuard([this] { m_saving = false; });
        controls::SaveDataSets(sets, success);
    }
    if (success) {
        m_headerStored = true;
        if (View())
            View()->SetSaved(true);
        Identity().ID = DocumentKey();
        Identity().IsNew = false;
    }
    DSDataChange();
    return success;
}

bool TPayCardForm::Save()
{
    return saveCard();
}

void TPayCardForm::SaveBtnClick()
{
    if (saveCard())
        Refresh(true);
}

bool TPayCardForm::CanClose()
{
    if (!IsModifiedByUser())
        return true;
    switch (static_cast<ui::Button>(
        detail::askSaveChanges(QStringLiteral("Документ был изменен"), QStringLiteral("Сохранить изменения?")))) {
    case ui::Button::Yes:
        // A failing save throws: the window stays with its changes.
        if (!saveCard())
            return false;
        Refresh(true);
        return true;
    case ui::Button::No:
        RefreshData();
        return true;
    default:
        return false;
    }
}

void TPayCardForm::DSDataChange()
{
    // Only what the user would lose: a record put in edit and left as it
    // was, or a new one as its opening filled it, is nothing to save.
    const bool modified = IsModifiedByUser();
    SaveBtn->setEnabled(modified);
    SaveMI->setEnabled(modified);
    GlbRec().SetcdDocum(DocumentKey());
    if (ListQ->Active() && !ListQ->IsEmpty())
        if (const data::Field *line = ListQ->FindField(LineKeyField()))
            GlbRec().cdMove = line->AsInteger();
}

} // namespace payroll
