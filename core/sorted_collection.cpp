/*
 * Keeps the throws of the SortedList template out of line, with their message texts.
 */
#include "core/sorted_collection.h"

namespace core {

void throwNoCompareProc()
{
    throw CollectionError("Нет процедуры сортировки");
}

void throwDuplicateItem()
{
    throw CollectionError("Дублирование элементов в коллекции.");
}

} // namespace core
