#pragma once

#include "views/view.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace views {

// A view class as a value: its virtual constructor. Collectors keep these;
// the document factory and the reference collector derive their own with the
// further class operations they need.
class TViewClass
{
public:
    virtual ~TViewClass() = default;
    // throws what making the view throws
    [[nodiscard]] virtual ViewPtr<TView> Create(const QString &params) const = 0;
};

template <class V>
class TViewClassOf : public TViewClass
{
public:
    [[nodiscard]] ViewPtr<TView> Create(const QString &params) const override { return TView::make<V>(params); }
    [[nodiscard]] static const TViewClassOf &instance()
    {
        static const TViewClassOf self;
        return self;
    }
};

// The class object of view class V; lives as long as the program.
template <class V>
[[nodiscard]] const TViewClass *viewClass()
{
    return &TViewClassOf<V>::instance();
}

// A registry of view classes by identifier (compared without regard to
// letter case), in registration order. Looking a class up is the business of
// the registries built on it (documents by type code, references by name).
class TViewCollector
{
public:
    explicit TViewCollector(const QString &Name);
    virtual ~TViewCollector();
    TViewCollector(const TViewCollector &) = delete;
    TViewCollector &operator=(const TViewCollector &) = delete;

    // throws rtl::Error "<Name> : На идентификатор "<Id>" уже зарегестрирован
    // класс!!!" when Id is registered already, in any letter case
    virtual void Register(const QString &Id, const TViewClass *ViewClass);

    // The position of Id (any letter case), or -1.
    [[nodiscard]] int IndexOf(const QString &Id) const;

    QStringList Ids;
    std::vector<const TViewClass *> Classes; // not owned: class objects live as long as the program
    QString Name;
};

} // namespace views
