/*
 * Carries the shared life of a header-and-rows card: open or append the header, number it on its
 * first post, save everything together. A derived card names its data sets in SavedDataSets, and
 * IsModified, Save and the state of the save commands all work from that list. OpenHeader fills
 * :cdDocum from the view's document; TakeNewKey later replaces that value there, in the window's
 * identity and in the queries passed in. The Make helpers build and bind editors and leave their
 * placing to the caller.
 */
#include "documents/view_card_form.h"

#include "controls/db_edit.h"
#include "controls/kiv_db_date_edit.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/save_data_sets.h"
#include "documents/card_support.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/rtl/errors.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/sql_utils.h"
#include "views/document.h"

#include <QAbstractButton>
#include <QAction>

namespace documents {

TViewCardForm::TViewCardForm(QWidget *parent)
    : TDocumentForm(parent)
{
    const SaveCommands save = AddSaveCommands(*this, [this] { SaveBtnClick(); });
    SaveBtn = save.button;
    SaveMI = save.item;
}

TViewCardForm::~TViewCardForm() = default;

bool TViewCardForm::IsModified()
{
    // The cast gives null for a set that is not a TKivQuery, so such a set is passed over and does
    // not count as modified here.
    for (data::DataSet *set : SavedDataSets())
        if (const auto *q = qobject_cast<controls::TKivQuery *>(set); q && q->HasChanges())
            return true;
    return false;
}

bool TViewCardForm::Save()
{
    bool success = false;
    controls::SaveDataSets(SavedDataSets(), success);
    if (success) {
        // The base class's Save and the view's saved mark follow only a successful write.
        // UpdateSaveCommands below runs either way, so the button shows what is still unsaved.
        TDocumentForm::Save();
        if (View())
            View()->SetSaved(true);
    }
    UpdateSaveCommands();
    return success;
}

void TViewCardForm::SaveBtnClick()
{
    if (Save())
        Refresh(true);
}

bool TViewCardForm::CanClose()
{
    return AskSaveOnClose(*this, IsModifiedByUser());
}

void TViewCardForm::UpdateSaveCommands()
{
    const bool modified = IsModified();
    SaveBtn->setEnabled(modified);
    SaveMI->setEnabled(modified);
}

controls::TKivQuery *TViewCardForm::MakeQuery(const char *Name, bool Cached)
{
    data::Connection *db = shell::DrugDataModule ? &shell::DrugDataModule->MainBase() : nullptr;
    auto *q = db ? new controls::TKivQuery(*db, this) : new controls::TKivQuery(this);
    q->setObjectName(QLatin1String(Name));
    q->setCachedUpdates(Cached);
    return q;
}

void TViewCardForm::OpenHeader(controls::TKivQuery &Header)
{
    views::TDocument *document = Document();
    if (!document || document->ID() == 0)
        throw rtl::Error(QStringLiteral("Не задан код документа!"));
    Header.Close();
    Header.ParamByName(QStringLiteral("cdDocum")).setAsInteger(document->ID());
    Header.Open();
    // An ID above 0 must find its row, so an empty result is an error. A negative ID, such as -1,
    // falls through to Append and the card starts with an unposted header.
    if (!Header.IsEmpty())
        return;
    if (document->ID() > 0)
        throw rtl::Error(QStringLiteral("Нет документа с кодом %1").arg(document->ID()));
    Header.Append();
}

void TViewCardForm::TakeNewKey(controls::TKivQuery &Header, std::initializer_list<controls::TKivQuery *> Queries)
{
    data::Field *key = Header.FieldByName(QStringLiteral("cdDocum"));
    // A key above 0 ends the call, so posting an existing header again takes no second number;
    // null, 0 and -1 all get a new one.
    if (!key->IsNull() && key->AsInteger() > 0)
        return;
    const int value = shell::NextKey(QStringLiteral("DocumRef"));
    key->setAsInteger(value);
    if (views::TDocument *document = Document()) {
        document->SetID(value);
        Identity().ID = value;
    }
    // The parameters move to the new key too: closing and opening these queries later would
    // otherwise look for the old value and miss the saved rows.
    Header.ParamByName(QStringLiteral("cdDocum")).setAsInteger(value);
    for (controls::TKivQuery *q : Queries)
        q->ParamByName(QStringLiteral("cdDocum")).setAsInteger(value);
    GlbRec().SetcdDocum(value);
}

controls::TDBEdit *TViewCardForm::MakeEdit(QWidget *Panel, data::DataSource *Source, const char *Name,
                                           const char *Field, bool ReadOnly)
{
    auto *e = new controls::TDBEdit(Panel);
    e->setObjectName(QLatin1String(Name));
    e->setDataSource(Source);
    e->setDataField(QLatin1String(Field));
    e->setReadOnly(ReadOnly);
    return e;
}

controls::TKivDBDateEdit *TViewCardForm::MakeDateEdit(QWidget *Panel, data::DataSource *Source, const char *Name,
                                                      const char *Field, bool WithTime)
{
    auto *e = new controls::TKivDBDateEdit(Panel);
    e->setObjectName(QLatin1String(Name));
    e->SetDataSource(Source);
    e->SetFieldName(QLatin1String(Field));
    e->SetEditTime(WithTime);
    return e;
}

controls::TKivDBRefEdit *TViewCardForm::MakeFirmEdit(QWidget *Panel, data::DataSource *Source, const char *Name,
                                                     const QString &Caption, const char *Key, const char *Value)
{
    auto *e = new controls::TKivDBRefEdit(Panel);
    e->setObjectName(QLatin1String(Name));
    e->SetCaption(Caption);
    e->SetReferenceName(QStringLiteral("FirmRef"));
    e->SetDataSource(Source);
    e->SetKeyField(QLatin1String(Key));
    e->SetValueField(QLatin1String(Value));
    return e;
}

} // namespace documents
