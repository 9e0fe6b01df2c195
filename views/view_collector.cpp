/*
 * Pairs identifiers with view classes in two parallel lists, so an index found in Ids also
 * addresses Classes.
 */
#include "views/view_collector.h"

#include "platform/rtl/errors.h"

namespace views {

TViewCollector::TViewCollector(const QString &Name)
    : Name(Name)
{}

TViewCollector::~TViewCollector() = default;

int TViewCollector::IndexOf(const QString &Id) const
{
    for (int i = 0; i < Ids.size(); ++i)
        if (Ids.at(i).compare(Id, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TViewCollector::Register(const QString &Id, const TViewClass *ViewClass)
{
    // Runs before either list grows, so a refused duplicate leaves both unchanged: with "Doc" at
    // 0, "DOC" finds 0 and throws.
    if (IndexOf(Id) >= 0)
        throw rtl::Error(Name + QStringLiteral(" : На идентификатор \"") + Id
                         + QStringLiteral("\" уже зарегестрирован класс!!!"));
    Ids.append(Id);
    Classes.push_back(ViewClass);
}

} // namespace views
