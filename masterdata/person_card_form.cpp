/*
 * Provides the common part of cards that edit one person's record. CardQ holds the row with cached
 * changes, and CardDS feeds the edits that the add functions put into a form. Init loads the row
 * for the view's key, or appends a blank one when there is no key yet; posting then draws the key
 * and turns null reference columns into 0. Save writes the row, announces it to the view forms and
 * reads it again. TPatternDateEdit is a separate date edit of a fixed pattern, tied to its field
 * through a data link.
 */
#include "masterdata/person_card_form.h"

#include "controls/db_edit.h"
#include "controls/kiv_db_date_edit.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/save_data_sets.h"
#include "masterdata/list_form_helpers_p.h"
#include "platform/data/data_source.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/rtl/errors.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/helpers/string_utils.h"
#include "shell/services/script_update_sql.h"
#include "shell/services/sql_utils.h"
#include "views/view.h"

#include <QDate>
#include <QFocusEvent>
#include <QFormLayout>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>

#include <cmath>

namespace masterdata {

namespace {

// Dates are days since 1899-12-30, as the data sets keep them.
QDate dayDate(double days)
{
    // floor drops the time of day, so 45000.75 and 45000 give the same date, and dateDays turns it
    // back into 45000.
    return QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(days)));
}

double dateDays(const QDate &date)
{
    return static_cast<double>(QDate(1899, 12, 30).daysTo(date));
}

} // namespace

// --- the date edit of a fixed pattern ---------------------------------------

TPatternDateEdit::TPatternDateEdit(const QString &pattern, QWidget *parent)
    : QLineEdit(parent)
    , m_pattern(pattern)
{
    // "dd/MM/yyyy" typed as digits between fixed separators.
    QString mask = pattern;
    // A letter becomes the mask's 9, a digit, and the separators stay: "dd/MM/yyyy" gives
    // "99/99/9999", with _ shown for a blank.
    for (QChar &c : mask)
        if (c.isLetter())
            c = QLatin1Char('9');
    setInputMask(mask + QStringLiteral(";_"));
    m_link.onDataChange = [this] { show(); };
    m_link.onEditingChange = [this] { show(); };
    m_link.onUpdateData = [this] { writeBack(); };
    // textEdited comes only from the user's typing, not from setText, so show() cannot put the
    // record into edit state by this path.
    connect(this, &QLineEdit::textEdited, this, [this] { ui::guarded([this] { m_link.edit(); }, this); });
}

TPatternDateEdit::~TPatternDateEdit()
{
    // The handlers go first, so that detaching the source cannot call show() on a widget being
    // destroyed.
    m_link.onDataChange = nullptr;
    m_link.onEditingChange = nullptr;
    m_link.onUpdateData = nullptr;
    m_link.setDataSource(nullptr);
}

// m_shown keeps the text last put into the edit, and writeBack compares with it to tell typing
// from display. During a write the call is ignored, so a change reported by the field cannot
// replace the text being stored.
void TPatternDateEdit::show()
{
    if (m_writing)
        return;
    const data::Field *field = m_link.field();
    m_shown = field && !field->IsNull() ? dayDate(field->AsDateTime()).toString(m_pattern) : QString();
    setText(m_shown);
    setReadOnly(!m_link.canModify());
}

void TPatternDateEdit::writeBack()
{
    data::Field *field = m_link.field();
    // Unchanged text is not written, so a time of day in the stored value is not cut off by a post
    // that left the date alone.
    if (!field || text() == m_shown)
        return;
    const QString typed = text();
    // With a mask, the text of an empty edit still holds the separators, so emptiness is judged by
    // the digits alone.
    QString digits = typed;
    digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    m_writing = true;
    // Clears m_writing on every way out, also when a wrong date throws; left set, it would stop
    // show() for good.
    struct Reset
    {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{m_writing};
    if (digits.isEmpty()) {
        field->Clear();
    } else {
        // An unfinished date or an impossible one, such as 31/02 of any year, is refused before
        // the field or m_shown changes, so the next try is checked again.
        const QDate date = QDate::fromString(typed, m_pattern);
        if (!date.isValid())
            throw rtl::Error(QStringLiteral("Неверная дата: ") + typed);
        field->setAsDateTime(dateDays(date));
    }
    m_shown = typed;
}

void TPatternDateEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (m_link.canModify() && text() != m_shown)
        ui::guarded(
            [this] {
                m_link.edit();
                writeBack();
            },
            this);
}

// --- the card -----------------------------------------------------------------

TPersonCardForm::TPersonCardForm(const char *objectName, const char *caption, QWidget *parent)
    : TViewForm(parent)
{
    setObjectName(QLatin1String(objectName));
    setWindowTitle(QString::fromUtf8(caption));
    MainMI->setTitle(QStringLiteral("Документ"));

    CardQ = internal::newListQuery(this, "CardQ");
    // Cached, so that CanClose can drop the changes with CancelUpdates. RefreshData sets cdClient,
    // so the SQL given to CardQ must have that parameter.
    CardQ->setCachedUpdates(true);
    CardUPD = new shell::TScriptUpdateSQL(this);
    CardUPD->setObjectName(QStringLiteral("CardUPD"));
    CardQ->setUpdateObject(CardUPD);
    CardDS = new data::DataSource(CardQ, this);
    CardQ->BeforePost = [this](data::DataSet &) { CardQBeforePost(); };
    CardQ->AfterOpen = [this](data::DataSet &set) {
        if (data::Field *name = set.FindField(QStringLiteral("NAME")))
            name->setOnChange([this](data::Field &) { NameChanged(); });
    };

    SaveBtn =
        makeSpeedButton(SpeedBtnPanel, QStringLiteral("SaveBtn"), QStringLiteral("Сохранить"), QStringLiteral("save"));
    addSpeedButton(SaveBtn);
    internal::putButtonsFirst(*this, {SaveBtn});
    SaveMI = internal::menuItem(this, "SaveMI", "Сохранить", QKeySequence(Qt::Key_F2));
    QAction *first = MainMI->actions().value(0);
    MainMI->insertAction(first, SaveMI);
    MainMI->insertSeparator(first);
    internal::onCommand(this, SaveBtn, SaveMI, &TPersonCardForm::SaveBtnClick);
    const auto changed = [this] { ui::guarded([this] { UpdateActions(); }, this); };
    connect(CardDS, &data::DataSource::dataSetChanged, this, changed);
    connect(CardDS, &data::DataSource::recordChanged, this, changed);
    connect(CardDS, &data::DataSource::stateChanged, this, changed);
}

TPersonCardForm::~TPersonCardForm()
{
    // Set first, because NameChanged and UpdateActions return at once on it. The NAME field keeps
    // its handler, so this flag is what silences it.
    m_going = true;
    CardDS->disconnect(this);
    CardQ->BeforePost = nullptr;
    CardQ->AfterOpen = nullptr;
}

int TPersonCardForm::ClientKey() const
{
    return View() ? View()->ID() : 0;
}

controls::TDBEdit *addFieldEdit(QFormLayout *form, data::DataSource *source, const char *field, const char *caption)
{
    // The edit's parent is the widget the layout stands on, so the layout has to be set on a
    // widget before fields are added.
    auto *e = new controls::TDBEdit(form->parentWidget());
    e->setObjectName(QLatin1String(field) + QStringLiteral("E"));
    e->setDataSource(source);
    e->setDataField(QLatin1String(field));
    form->addRow(QString::fromUtf8(caption), e);
    return e;
}

QWidget *addFieldDate(QFormLayout *form, data::DataSource *source, const char *field, const char *caption)
{
    auto *e = new controls::TKivDBDateEdit(form->parentWidget());
    e->setObjectName(QLatin1String(field) + QStringLiteral("E"));
    e->SetDataSource(source);
    e->SetFieldName(QLatin1String(field));
    form->addRow(QString::fromUtf8(caption), e);
    return e;
}

controls::TKivDBRefEdit *addFieldReference(QFormLayout *form, data::DataSource *source, const char *reference,
                                           const char *key, const char *value, const char *caption)
{
    auto *e = new controls::TKivDBRefEdit(form->parentWidget());
    e->setObjectName(QLatin1String(key) + QStringLiteral("RE"));
    e->SetReferenceName(QLatin1String(reference));
    e->SetDataSource(source);
    e->SetKeyField(QLatin1String(key));
    e->SetValueField(QLatin1String(value));
    form->addRow(QString::fromUtf8(caption), e);
    return e;
}

controls::TDBEdit *TPersonCardForm::addEdit(QFormLayout *form, const char *field, const char *caption)
{
    return addFieldEdit(form, CardDS, field, caption);
}

TPatternDateEdit *TPersonCardForm::addDate(QFormLayout *form, const char *field, const char *caption)
{
    auto *e = new TPatternDateEdit(QStringLiteral("dd/MM/yyyy"), form->parentWidget());
    e->setObjectName(QLatin1String(field) + QStringLiteral("E"));
    e->setDataSource(CardDS);
    e->setDataField(QLatin1String(field));
    form->addRow(QString::fromUtf8(caption), e);
    return e;
}

QWidget *TPersonCardForm::addSessionDate(QFormLayout *form, const char *field, const char *caption)
{
    return addFieldDate(form, CardDS, field, caption);
}

controls::TKivDBRefEdit *TPersonCardForm::addReference(QFormLayout *form, const char *reference, const char *key,
                                                       const char *value, const char *caption)
{
    return addFieldReference(form, CardDS, reference, key, value, caption);
}

QFormLayout *TPersonCardForm::buildHeader(QWidget *parent, bool sessionDates)
{
    auto *form = new QFormLayout(parent);
    addEdit(form, "CDCLIENT", "Код")->setEnabled(false);
    addEdit(form, "NAME", "&Ф.И.О.");
    addEdit(form, "CLIENTSHORT", "Кр. Ф.И.О.");
    addEdit(form, "INN", "ИНН");
    if (sessionDates)
        addSessionDate(form, "DATEBORN", "Дата рожд");
    else
        addDate(form, "DATEBORN", "Дата рожд");
    return form;
}

void TPersonCardForm::Init(bool SelectMode, bool &Cancel)
{
    TViewForm::Init(SelectMode, Cancel);
    if (Cancel)
        return;
    DataSets() << CardQ;
    RefreshData();
    // An empty result for a positive key means the record is not there, which is an error. With
    // key 0 or below it means a new person, and a row is appended.
    if (CardQ->IsEmpty()) {
        if (ClientKey() > 0)
            throw rtl::Error(QStringLiteral("Нет клиента с кодом %1").arg(ClientKey()));
        CardQ->Append();
    }
    UpdateActions();
}

void TPersonCardForm::RefreshData()
{
    CardQ->Close();
    CardQ->ParamByName(QStringLiteral("cdClient")).setAsInteger(ClientKey());
    CardQ->Open();
    UpdateActions();
}

void TPersonCardForm::NameChanged()
{
    // Only a change made while editing counts. The short name is then rebuilt each time, replacing
    // one typed by hand.
    if (m_going || !CardQ->isEditing())
        return;
    CardQ->FieldByName(QStringLiteral("CLIENTSHORT"))
        ->setAsString(shell::ShortFIO(CardQ->FieldByName(QStringLiteral("NAME"))->AsString()));
}

void TPersonCardForm::CardQBeforePost()
{
    data::Field *key = CardQ->FieldByName(QStringLiteral("CDCLIENT"));
    // The key is drawn at posting, so a card abandoned before that uses none. A row that already
    // has a positive key keeps it when posted again.
    if (key->IsNull() || key->AsInteger() <= 0) {
        key->setAsInteger(shell::NextKey(QStringLiteral("ClientRef")));
        // The view takes the new key too, since ClientKey, and through it the notification and
        // RefreshData, asks the view.
        if (auto *view = dynamic_cast<TClientKeyView *>(View()))
            view->SetClientKey(key->AsInteger());
        CardQ->ParamByName(QStringLiteral("cdClient")).setAsInteger(key->AsInteger());
    }
    // Null in these columns is stored as 0; a name the query does not have is skipped.
    for (const QString &name : ZeroKeys())
        if (data::Field *f = CardQ->FindField(name); f && f->IsNull())
            f->setAsInteger(0);
}

bool TPersonCardForm::IsModified()
{
    return CardQ->Active() && CardQ->HasChanges();
}

void TPersonCardForm::UpdateActions()
{
    if (m_going || !SaveBtn)
        return;
    const bool modified = IsModified();
    SaveBtn->setEnabled(modified);
    SaveMI->setEnabled(modified);
}

bool TPersonCardForm::Save()
{
    bool success = false;
    try {
        controls::SaveDataSets({CardQ}, success);
    } catch (const data::Abort &) {
        success = false; // a post refused with its own message
    } catch (...) {
        // The changes stay pending for another try.
        UpdateActions();
        throw;
    }
    if (!success) {
        UpdateActions();
        return false;
    }
    if (View())
        View()->SetSaved(true);
    // Sent only after a successful write, so that receivers rereading the client find the stored
    // row.
    shell::BroadcastToViewForms(ui::WM_VIEWNOTIFY, views::kNotifyClientSaved, ClientKey());
    RefreshData();
    return true;
}

void TPersonCardForm::SaveBtnClick()
{
    Save();
}

bool TPersonCardForm::CanClose()
{
    if (!IsModified())
        return true;
    const ui::Button answer = ui::DialogService::instance().MessageBox(
        CloseTitle(), QStringLiteral("Сохранить изменения"), ui::MessageKind::Confirmation,
        {ui::Button::Yes, ui::Button::No, ui::Button::Cancel}, ui::Button::Yes);
    if (answer == ui::Button::Yes) {
        bool saved = false;
        // If Save throws, saved stays false and the window remains open with its changes.
        ui::guarded([&] { saved = Save(); }, this);
        return saved;
    }
    if (answer == ui::Button::No) {
        // The open edit is cancelled before the cached changes, so that neither is left behind.
        if (CardQ->isEditing())
            CardQ->Cancel();
        CardQ->CancelUpdates();
        return true;
    }
    return false;
}

} // namespace masterdata
