/*
 * Opens a card's header and numbers it on its first post, with the form passed in instead of
 * inherited, and refuses row inserts outside a scope. OpenCardHeader has to come first, since it
 * sets the :cdDocum value that TakeNewDocumentKey later replaces.
 */
#include "documents/view_card_rules.h"

#include "controls/kiv_query.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/rtl/errors.h"
#include "shell/services/sql_utils.h"
#include "views/document.h"
#include "views/document_form.h"

namespace documents {

void OpenCardHeader(views::TDocumentForm &Form, controls::TKivQuery &Header)
{
    views::TDocument *document = Form.Document();
    if (!document || document->ID() == 0)
        throw rtl::Error(QStringLiteral("Не задан код документа!"));
    Header.Close();
    Header.ParamByName(QStringLiteral("cdDocum")).setAsInteger(document->ID());
    Header.Open();
    if (!Header.IsEmpty())
        return;
    if (document->ID() > 0)
        throw rtl::Error(QStringLiteral("Нет документа с кодом %1").arg(document->ID()));
    Header.Append();
}

void TakeNewDocumentKey(views::TDocumentForm &Form, controls::TKivQuery &Header,
                        std::initializer_list<controls::TKivQuery *> Queries)
{
    data::Field *key = Header.FieldByName(QStringLiteral("cdDocum"));
    // Null, 0 and -1 count as no key; a header numbered 500 returns here and keeps 500.
    if (!key->IsNull() && key->AsInteger() > 0)
        return;
    const int value = shell::NextKey(QStringLiteral("DocumRef"));
    key->setAsInteger(value);
    if (views::TDocument *document = Form.Document()) {
        document->SetID(value);
        Form.Identity().ID = value;
    }
    Header.ParamByName(QStringLiteral("cdDocum")).setAsInteger(value);
    for (controls::TKivQuery *q : Queries)
        q->ParamByName(QStringLiteral("cdDocum")).setAsInteger(value);
    Form.GlbRec().SetcdDocum(value);
}

void RowInsertGate::Check() const
{
    // Scopes are counted: with two nested ones the count goes 2, 1, 0, and inserting is refused
    // again once the outer one ends.
    if (m_open == 0)
        data::abortSilently();
}

} // namespace documents
