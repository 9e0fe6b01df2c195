/*
 * Maps document type codes to class objects and makes documents from them. The codes are kept as
 * decimal text in the general collector, so type 105 is found under "105". Register admits
 * document classes only, and CreateDocument relies on that.
 */
#include "views/document_factory.h"

#include "platform/rtl/errors.h"

namespace views {

TDocumentFactory::TDocumentFactory()
    : TViewCollector(QStringLiteral("Документы"))
{}

void TDocumentFactory::Register(const QString &Id, const TViewClass *ViewClass)
{
    // This check is what allows the unchecked static_cast in CreateDocument. A null class fails it
    // too.
    if (!dynamic_cast<const TDocumentClass *>(ViewClass))
        throw rtl::Error(Name + QStringLiteral(" : класс для идентификатора \"") + Id
                         + QStringLiteral("\" не является документом"));
    TViewCollector::Register(Id, ViewClass);
}

void TDocumentFactory::Register(int DocType, const TDocumentClass *DocumentClass)
{
    Register(QString::number(DocType), static_cast<const TViewClass *>(DocumentClass));
}

void TDocumentFactory::Unregister(int DocType)
{
    const int i = IndexOf(QString::number(DocType));
    if (i < 0)
        return;
    // Ids and Classes are parallel lists, so both lose the same position.
    Ids.removeAt(i);
    Classes.erase(Classes.begin() + i);
}

bool TDocumentFactory::IsRegistered(int DocType) const
{
    return IndexOf(QString::number(DocType)) >= 0;
}

ViewPtr<TDocument> TDocumentFactory::CreateDocument(int DocType, int Mode, int ID) const
{
    const int i = IndexOf(QString::number(DocType));
    if (i < 0)
        return nullptr;
    const auto *documentClass = static_cast<const TDocumentClass *>(Classes[static_cast<size_t>(i)]);
    ViewPtr<TDocument> document = documentClass->CreateDocument(Mode, ID);
    document->SetDocType(DocType);
    return document;
}

TDocumentFactory &DocumentFactory()
{
    static TDocumentFactory factory;
    return factory;
}

} // namespace views
