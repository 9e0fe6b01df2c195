#pragma once

#include "platform/rtl/errors.h"
#include "views/catalogue/catalogue_definition.h"

#include <QString>

#include <memory>
#include <vector>

namespace views {

class TKivSQLList;

// A definition the loader refuses; the text names the element and its line.
class TCatalogueError : public rtl::Error
{
public:
    using rtl::Error::Error;
};

// What a definition gives: the list descriptions (component name as
// objectName, reference name, statements, columns) with what the engine
// needs of each, in file order, and the catalogue's named contexts.
struct TCatalogueDefinition
{
    std::vector<std::unique_ptr<TKivSQLList>> Lists;
    std::vector<TCatalogueListDef> Defs; // one per list, same order
    std::vector<TCatalogueContextDef> Contexts;
};

// Reads the reference catalogue's definition (the XML of
// views/catalogue/README.md) without a connection. Everything the file names
// as a table, column, field or parameter must be a plain identifier and
// every hook one the catalogue has; a list name or reference name may come
// only once.
class TCatalogueLoader
{
public:
    // throws TCatalogueError "<source>, строка N, <element>: <reason>"
    [[nodiscard]] static TCatalogueDefinition Load(const QString &text, const QString &source);
    // The compiled-in definition (":/catalogue/reference_catalogue.xml").
    [[nodiscard]] static QString BuiltInText();
    [[nodiscard]] static QString BuiltInSource();
};

} // namespace views
