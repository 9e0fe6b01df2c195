#pragma once

#include "views/document.h"
#include "views/view_collector.h"

namespace views {

// A document class as a value: the view framework's class object with the
// documents' virtual constructor Create(Mode, ID).
class TDocumentClass : public TViewClass
{
public:
    [[nodiscard]] virtual ViewPtr<TDocument> CreateDocument(int Mode, int ID) const = 0;
};

template <class D>
class TDocumentClassOf : public TDocumentClass
{
public:
    [[nodiscard]] ViewPtr<TView> Create(const QString &params) const override { return TView::make<D>(params, 0); }
    [[nodiscard]] ViewPtr<TDocument> CreateDocument(int Mode, int ID) const override
    {
        return TDocument::Create<D>(Mode, ID);
    }
    [[nodiscard]] static const TDocumentClassOf &instance()
    {
        static const TDocumentClassOf self;
        return self;
    }
};

// The class object of document class D; lives as long as the program.
template <class D>
[[nodiscard]] const TDocumentClass *documentClass()
{
    return &TDocumentClassOf<D>::instance();
}

// The registry of document classes by document-type code, written in decimal
// ("1", "105", "1020"): each document unit registers its classes when the
// program starts, and journals and openers make documents by type.
class TDocumentFactory : public TViewCollector
{
public:
    TDocumentFactory();

    // throws rtl::Error the collector's duplicate message, or when the class
    // is not a document class
    void Register(const QString &Id, const TViewClass *ViewClass) override;
    void Register(int DocType, const TDocumentClass *DocumentClass);
    // For tests and for units that go away before the program ends.
    void Unregister(int DocType);

    // The class registered under DocType made with Create(Mode, ID), its
    // type set; null when no class is registered for the code.
    [[nodiscard]] ViewPtr<TDocument> CreateDocument(int DocType, int Mode, int ID) const;
    [[nodiscard]] bool IsRegistered(int DocType) const;
};

// The one factory, "Документы", made on the first call.
[[nodiscard]] TDocumentFactory &DocumentFactory();

} // namespace views
