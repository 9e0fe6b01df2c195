#pragma once

#include "views/view.h"

#include <QString>

namespace views {

class TDocumentForm;

// The view of one business document, a row of DocumRef keyed by cdDocum
// (ID; -1 a new document) and typed by cdSignDocum (DocType). Every document
// class is made through the virtual constructor Create(Mode, ID), usually by
// the document factory, which then sets the type:
//
//     class TInCardNewDoc : public views::TDocument {
//     public:
//         using TDocument::TDocument;            // (Token, params, Mode)
//         ...
//     };
//     auto doc = views::TDocument::Create<TInCardNewDoc>(0, -1);
class TDocument : public TView
{
public:
    TDocument(Token token, const QString &params, int Mode = 0);

    // The parameter text "ID=<ID>", with Mode and ParentID (0) set before
    // the twin search; throws what making the view throws
    template <class D>
    [[nodiscard]] static ViewPtr<D> Create(int Mode, int ID)
    {
        return TView::make<D>(IdParams(ID), Mode);
    }
    [[nodiscard]] static QString IdParams(int ID);

    [[nodiscard]] int DocType() const { return m_docType; }
    // With a form: its identity takes the type, and the caption follows.
    void SetDocType(int Value);
    // After a new document is saved, with the key the database gave it: the
    // form's identity says IsNew when the key replaced was -1.
    void SetID(int Value);

    [[nodiscard]] int Mode() const { return m_mode; }
    void setMode(int value) { m_mode = value; }
    [[nodiscard]] int ParentID() const { return m_parentID; }
    void setParentID(int value) { m_parentID = value; }
    // The journal the document was opened from; not owned, null when none.
    [[nodiscard]] TView *OwnerList() const { return m_ownerList; }
    void setOwnerList(TView *value) { m_ownerList = value; }

    // The card, when it is a document card.
    [[nodiscard]] TDocumentForm *DocumentForm() const;

private:
    TView *m_ownerList = nullptr;
    int m_docType = 0;
    int m_mode = 0;
    int m_parentID = 0;
};

// The singular name of a document type from SignDocumRef; empty when the
// type has no row. throws data::Error
void GetDocTypeName(int cdSignDocum, QString &Name);

} // namespace views
