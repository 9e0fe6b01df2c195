/*
 * Runs a dialog that edits one record through a query with cached updates. Showing the form opens
 * CardQ, and hiding it asks about changes and closes the query. The enabled state of SaveBtn
 * doubles as the flag for unsaved changes: CardDSDataChange turns it on and AskSave acts on it.
 * After a post the key or the parameter values are taken from the row, so that OpenData finds the
 * same record again.
 */
#include "views/card_form.h"

#include "controls/data_field_memo.h"
#include "controls/hot_button.h"
#include "platform/data/data_source.h"
#include "platform/data/update_sql.h"
#include "platform/rtl/errors.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/services/store_vars.h"
#include "views/glb_rec.h"

#include <QHBoxLayout>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace views {

TCardForm::TCardForm(QWidget *parent)
    : TDataSetForm(parent)
    , m_glbRec(std::make_unique<TGlbRec>())
{
    CardQ = new shell::TReopenQuery(this);
    CardQ->setObjectName(QStringLiteral("CardQ"));
    CardQ->setDatabaseName(shell::kMainDatabase);
    // The first entry is a placeholder that OpenData overwrites with the key condition; further
    // conditions belong after it.
    CardQ->sqlMainWhere = {QStringLiteral("(1=1)")};
    CardQ->AfterPost = [this](data::DataSet &) { CardQAfterPost(); };
    CardUpd = new data::UpdateSql(this);
    CardQ->setUpdateObject(CardUpd);
    // With cached updates Post changes only the local rows, so SaveData has to apply them as a
    // separate step.
    CardQ->setCachedUpdates(true);
    CardDS = new data::DataSource(CardQ, this);
    connect(CardDS, &data::DataSource::stateChanged, this, [this] { CardDSDataChange(); });
    connect(CardDS, &data::DataSource::recordChanged, this, [this] { CardDSDataChange(); });

    Panel = new QWidget(this);
    Panel->setObjectName(QStringLiteral("Panel"));
    ExitBtn = new controls::THotButton(this);
    ExitBtn->setObjectName(QStringLiteral("ExitBtn"));
    ExitBtn->setText(QStringLiteral("&Выход"));
    connect(ExitBtn, &QPushButton::clicked, this, &QDialog::reject);
    SaveBtn = new controls::THotButton(this);
    SaveBtn->setObjectName(QStringLiteral("SaveBtn"));
    SaveBtn->setText(QStringLiteral("&Сохранить"));
    SaveBtn->SetHotKey(QStringLiteral("F2"));
    connect(SaveBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { SaveBtnClick(); }, this); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SaveBtn);
    buttons->addWidget(ExitBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Panel, 1);
    layout->addLayout(buttons);
}

TCardForm::~TCardForm()
{
    // CardDS is a child object and is destroyed by the base destructor, after this class's
    // members. Without the disconnect a late signal would run CardDSDataChange on a half-destroyed
    // form.
    disconnect(CardDS, nullptr, this, nullptr);
}

void TCardForm::showEvent(QShowEvent *event)
{
    TDataSetForm::showEvent(event);
    ui::guarded(
        [this] {
            // Cleared on every showing, so that OpenData takes the parameter values afresh and not
            // from the last post.
            m_posted = false;
            // The list gets its size once, at the first showing; later showings start from the
            // values kept in it.
            if (!m_paramsMade) {
                m_paramValues.clear();
                for (int i = 0; i < CardQ->ParamCount(); ++i)
                    m_paramValues << QString();
                m_paramsMade = true;
            }
            SaveBtn->setEnabled(false);
            OpenData();
            if (CardQ->Active()) {
                // Memos are not updated by the data source here: their text is copied in on
                // showing and copied back by AskSave.
                for (auto *memo : findChildren<controls::TDataFieldMemo *>()) {
                    if (!memo->DataField.isEmpty())
                        memo->setPlainText(CardQ->FieldByName(memo->DataField)->AsString());
                }
            }
            // Opening may have touched the button through the data source signals, so its final
            // state is set from the query itself.
            SaveBtn->setEnabled(CardQ->isEditing());
        },
        this);
}

void TCardForm::hideEvent(QHideEvent *event)
{
    ui::guarded(
        [this] {
            // AskSave reads fields and may post, so it has to run while the query is still open.
            AskSave();
            CardQ->Close();
        },
        this);
    TDataSetForm::hideEvent(event);
}

void TCardForm::CardDSDataChange()
{
    // This only turns the button on. A finished post or a plain scroll does not turn it off,
    // because the changes may still wait to be applied.
    if (!SaveBtn->isEnabled() && CardQ->isEditing())
        SaveBtn->setEnabled(true);
}

void TCardForm::SaveBtnClick()
{
    AskSave();
    if (Saved) {
        // OpenData returns at once on an active query, so the close is what makes it read the
        // record again.
        CardQ->Close();
        OpenData();
    }
}

void TCardForm::CardQAfterPost()
{
    m_posted = true;
    // A keyed card needs only the key, which also covers a new record whose key was given while
    // posting. Without a key field, each parameter takes the value of the posted field with the
    // same name.
    if (!KeyField.isEmpty()) {
        KeyValue = CardQ->FieldByName(KeyField)->AsString();
        return;
    }
    for (int i = 0; i < CardQ->ParamCount() && i < m_paramValues.size(); ++i)
        m_paramValues[i] = CardQ->FieldByName(CardQ->params()[i].Name())->AsString();
}

void TCardForm::OpenData()
{
    if (CardQ->Active())
        return;
    if (!KeyField.isEmpty()) {
        // The key reaches the condition as an integer text only.
        static const QRegularExpression integer(QStringLiteral("^\\s*-?\\d+\\s*$"));
        if (!integer.match(KeyValue).hasMatch())
            throw rtl::Error(QStringLiteral("{*Недопустимый ключ записи: %1*}").arg(KeyValue));
        // The joining word stands at the end of the first entry, and only when another condition
        // follows. With KeyFix "K.cd =" and key " 17 " the entry is "(K.cd = 17)" alone, or "(K.cd
        // = 17) and" before a second one.
        const QString conjunction = CardQ->sqlMainWhere.size() > 1 ? QStringLiteral(" and") : QString();
        const QString condition =
            QStringLiteral("(") + KeyFix + QLatin1Char(' ') + KeyValue.trimmed() + QStringLiteral(")") + conjunction;
        if (CardQ->sqlMainWhere.isEmpty())
            CardQ->sqlMainWhere << condition;
        else
            CardQ->sqlMainWhere[0] = condition;
        CardQ->Reopen();
        return;
    }
    // After a post the values stored by CardQAfterPost must stand; filling them again would lead
    // back to the source row or to an empty new record.
    if (!m_posted) {
        for (int i = 0; i < CardQ->ParamCount() && i < m_paramValues.size(); ++i) {
            const data::Param &p = CardQ->params()[i];
            if (IsNew) {
                // A new record takes nothing from the source row: text and date parameters are
                // emptied and the other types get -1. With neither IsNew nor a SourceQuery the
                // stored values are used unchanged.
                const bool text = p.DataType() == data::FieldType::String || data::isDateTimeType(p.DataType());
                m_paramValues[i] = text ? QString() : QStringLiteral("-1");
            } else if (SourceQuery) {
                m_paramValues[i] = SourceQuery->FieldByName(p.Name())->AsString();
            }
        }
    }
    for (int i = 0; i < CardQ->ParamCount() && i < m_paramValues.size(); ++i)
        CardQ->params()[i].setValue(m_paramValues.at(i));
    CardQ->Open();
}

void TCardForm::AskSave()
{
    if (CardQ->Active()) {
        for (auto *memo : findChildren<controls::TDataFieldMemo *>()) {
            if (memo->DataField.isEmpty())
                continue;
            data::Field *field = CardQ->FieldByName(memo->DataField);
            const QString text = memo->toPlainText().trimmed();
            // The comparison uses the trimmed memo, so a field holding "abc " counts as changed to
            // "abc". Edit comes before the assignment and raises the state change that enables
            // SaveBtn, which is why the button is tested only after this loop.
            if (text != field->AsString()) {
                if (!CardQ->isEditing())
                    CardQ->Edit();
                field->setAsString(text);
            }
        }
    }
    if (!SaveBtn->isEnabled())
        return;
    if (ui::DialogService::instance().Confirm(QStringLiteral("Сохранить изменения ?")) == ui::Button::Yes) {
        SaveData();
        Saved = true;
        SaveBtn->setEnabled(false);
    } else {
        CancelData();
    }
}

void TCardForm::SaveData()
{
    // The open edit has to be posted first, or it would not be among the cached changes applied
    // below.
    if (CardQ->isEditing())
        CardQ->Post();
    // The card's changes are written as the user saves them.
    CardQ->ApplyCachedUpdates();
}

void TCardForm::CancelData()
{
    if (CardQ->isEditing())
        CardQ->Cancel();
}

} // namespace views
