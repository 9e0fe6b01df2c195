/*
 * Holds a reference key with its text and shows both, or clears the two edits when no reference is
 * named. New keys go through LookupKey, where the chooser may reject them or supply the text;
 * SetValue then stores, displays and announces the change.
 */
#include "controls/kiv_ref_edit.h"

#include "controls/ob_context.h"
#include "controls/reference_chooser.h"

#include <QLineEdit>

namespace controls {

TKivRefEdit::TKivRefEdit(QWidget *parent)
    : TKivCustomRefEdit(parent)
{
    display();
}

void TKivRefEdit::display()
{
    keyEdit()->setReadOnly(IsReadOnly());
    if (ReferenceName().isEmpty()) {
        keyEdit()->clear();
        textEdit()->clear();
        return;
    }
    keyEdit()->setText(QString::number(m_key));
    textEdit()->setText(m_text);
}

void TKivRefEdit::SetValue(int Key, const QString &Text)
{
    // Change is called only for a different key, after both members are stored, so listeners read
    // the new pair.
    const bool changed = Key != m_key;
    m_key = Key;
    m_text = Text;
    display();
    if (changed)
        Change();
}

void TKivRefEdit::GetValue(int &Key, QString &Text) const
{
    Key = m_key;
    Text = m_text;
}

void TKivRefEdit::RestoreDisplay()
{
    display();
}

void TKivRefEdit::LookupKey(int Key)
{
    if (ReferenceName().isEmpty())
        return;
    bool accept = true;
    QString text = textEdit()->text();
    // The chooser receives key and text by reference and may alter both. Without a chooser, the
    // key is accepted with the displayed text.
    if (ReferenceChooser *chooser = referenceChooser())
        chooser->GetValue(ReferenceName(), Key, text, accept, Context());
    setAccepted(accept);
    if (accept)
        SetValue(Key, text);
}

void TKivRefEdit::SetKey(int Key)
{
    if (Key == m_key)
        return;
    if (ReferenceName().isEmpty())
        SetValue(Key, m_text);
    else
        LookupKey(Key);
}

void TKivRefEdit::RefreshText()
{
    LookupKey(m_key);
    display();
}

void TKivRefEdit::SetReferenceName(const QString &name)
{
    const bool changed = name != ReferenceName();
    // The name must be set first, because LookupKey asks for it.
    TKivCustomRefEdit::SetReferenceName(name);
    if (changed && !name.isEmpty())
        LookupKey(m_key);
    display();
}

} // namespace controls
