/*
 * Holds a document's key and type and passes changes of either on to the open form, whose identity
 * other windows compare against.
 */
#include "views/document.h"

#include "shell/services/sql_utils.h"
#include "views/document_form.h"

namespace views {

TDocument::TDocument(Token token, const QString &params, int Mode)
    : TView(token, params)
    , m_mode(Mode)
{}

QString TDocument::IdParams(int ID)
{
    return QStringLiteral("ID=") + QString::number(ID);
}

TDocumentForm *TDocument::DocumentForm() const
{
    return qobject_cast<TDocumentForm *>(Form());
}

void TDocument::SetDocType(int Value)
{
    if (Value == m_docType)
        return;
    m_docType = Value;
    if (TViewForm *form = Form()) {
        // UpdateCaption reads DocType(), so m_docType is already set by now.
        form->Identity().DocType = Value;
        if (TDocumentForm *card = DocumentForm())
            card->UpdateCaption();
    }
}

void TDocument::SetID(int Value)
{
    if (Value == ID())
        return;
    TViewForm *form = Form();
    // Has to be read before setID replaces the key: going from -1 to 57 gives true, from 57 to 60
    // false.
    if (form)
        form->Identity().IsNew = ID() == -1;
    setID(Value);
    if (form)
        form->Identity().ID = Value;
}

void GetDocTypeName(int cdSignDocum, QString &Name)
{
    QVariant value;
    Name.clear();
    if (shell::SelectValue(QStringLiteral("select Name from SignDocumRef where cdSignDocum = :CODE"), value,
                           {{QStringLiteral("CODE"), cdSignDocum}}))
        Name = value.toString();
}

} // namespace views
