#include "controls/kiv_db_ref_edit.h"

#include "controls/ob_context.h"
#include "controls/reference_chooser.h"
#include "platform/data/field.h"
#include "platform/ui/guarded.h"

#include <QLineEdit>

namespace controls {

namespace {

bool isIntegerType(const data::Field &field)
{
    return field.DataType() == data::FieldType::SmallInt || field.DataType() == data::FieldType::Integer;
}

} // namespace

TKivDBRefEdit::TKivDBRefEdit(QWidget *parent)
    : TKivCustomRefEdit(parent)
{
    m_keyLink.onDataChange = [this] { keyDataChange(); };
    m_valueLink.onDataChange = [this] { valueDataChange(); };
    keyDataChange();
    valueDataChange();
}

TKivDBRefEdit::~TKivDBRefEdit()
{
    m_keyLink.onDataChange = nullptr;
    m_valueLink.onDataChange = nullptr;
}

void TKivDBRefEdit::SetDataSource(data::DataSource *source)
{
    if (source && source != m_keyLink.dataSource()) {
        connect(source, &QObject::destroyed, this, [this] {
            ui::guarded(
                [this] {
                    m_keyLink.setFieldName(QString());
                    m_valueLink.setFieldName(QString());
                },
                this);
        });
    }
    m_lastKey.reset(); // another record source: nothing seen yet
    m_keyLink.setDataSource(source);
    m_valueLink.setDataSource(source);
}

void TKivDBRefEdit::SetKeyField(const QString &name)
{
    m_keyLink.setFieldName(name);
}

void TKivDBRefEdit::SetValueField(const QString &name)
{
    m_valueLink.setFieldName(name);
}

data::Field *TKivDBRefEdit::integerKeyField() const
{
    data::Field *field = m_keyLink.field();
    return field && isIntegerType(*field) ? field : nullptr;
}

bool TKivDBRefEdit::IsReadOnly() const
{
    const data::Field *key = m_keyLink.field();
    const data::Field *value = m_valueLink.field();
    return (key ? key->ReadOnly() : !IgnoreKeyField()) || (value && value->ReadOnly());
}

bool TKivDBRefEdit::CanModify() const
{
    if (ReferenceName().isEmpty())
        return false;
    const data::Field *key = m_keyLink.field();
    if (!IgnoreKeyField() && !(m_keyLink.canModify() && key && isIntegerType(*key)))
        return false;
    return m_valueLink.canModify() && m_valueLink.editing();
}

void TKivDBRefEdit::GetValue(int &Key, QString &Text) const
{
    const data::Field *key = integerKeyField();
    Key = key && !key->IsNull() ? key->AsInteger() : 0;
    const data::Field *value = m_valueLink.field();
    Text = value ? value->AsString() : QString();
}

void TKivDBRefEdit::SetValue(int Key, const QString &Text)
{
    m_keyLink.edit();
    if (data::Field *key = integerKeyField())
        key->setAsInteger(Key);
    m_valueLink.edit();
    if (data::Field *value = m_valueLink.field())
        value->setAsString(Text);
    if (Context() && m_keyLink.dataSet())
        ApplyContextToFields(*m_keyLink.dataSet(), *Context());
    setAccepted(false);
    Change();
}

void TKivDBRefEdit::RestoreDisplay()
{
    keyDataChange();
}

void TKivDBRefEdit::keyDataChange()
{
    keyEdit()->setReadOnly(IsReadOnly());
    const data::Field *key = m_keyLink.field();
    if (!key) {
        keyEdit()->clear();
        m_lastKey.reset();
        return;
    }
    keyEdit()->setText(key->DisplayText());
    const int k = key->IsNull() ? 0 : key->AsInteger();
    // A key written by other code while the record is edited brings its text
    // (an empty key made 0, as a new record's defaults do, too); a key this
    // control has just written carries the text it was chosen with.
    const bool changed = m_lastKey && (*m_lastKey != k || (m_lastKeyNull && !key->IsNull()));
    if (CanModify() && !Accepted() && changed) {
        if (ReferenceChooser *chooser = referenceChooser()) {
            int code = k;
            QString text;
            bool accept = false;
            if (k != 0)
                chooser->GetValue(ReferenceName(), k, text, accept, Context());
            else
                chooser->ZeroValue(ReferenceName(), code, text, accept, Context());
            if (accept)
                if (data::Field *value = m_valueLink.field())
                    value->setAsString(text);
        }
    }
    m_lastKey = k;
    m_lastKeyNull = key->IsNull();
}

QString TKivDBRefEdit::zeroText()
{
    // Asked once a reference: browsing records asks the reference nothing.
    if (m_zeroText && m_zeroText->first == ReferenceName())
        return m_zeroText->second;
    ReferenceChooser *chooser = referenceChooser();
    if (!chooser)
        return {};
    int code = 0;
    QString zero;
    bool accept = false;
    chooser->ZeroValue(ReferenceName(), code, zero, accept, Context());
    m_zeroText = std::pair(ReferenceName(), accept ? zero : QString());
    return m_zeroText->second;
}

void TKivDBRefEdit::valueDataChange()
{
    if (const data::Field *value = m_valueLink.field()) {
        keyEdit()->setReadOnly(IsReadOnly());
        QString text = value->DisplayText();
        // A saved record without a choice reads its text back empty (no row
        // names key 0): it shows the reference's zero text, as before saving,
        // also once the record is being edited for another field. Only
        // shown: the record is not changed by being looked at.
        const data::Field *key = m_keyLink.field();
        if (text.isEmpty() && key && (key->IsNull() || key->AsInteger() == 0))
            text = zeroText();
        textEdit()->setText(text);
    } else {
        textEdit()->clear();
    }
}

} // namespace controls
