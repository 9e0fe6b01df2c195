#pragma once

#include <QString>

namespace controls {
class TobContext;
}
namespace data {
class DataSet;
}

namespace views {

class TCatalogueList;

// The catalogue's C++ handlers, named in its definition file where data
// cannot say what a list does (the bank-account list, the section caption,
// the fact-plan look-ups, the pay-kind calculated fields). Null for a name
// that is not one of them, which the loader refuses.
using TCatalogueGetValueHook = void (*)(TCatalogueList &List, int cdVal, QString &Val, bool &Accept,
                                        controls::TobContext *Context);
using TCatalogueInputValueHook = void (*)(TCatalogueList &List, int &cdVal, QString &Val, bool &Accept,
                                          controls::TobContext *Context);
using TCatalogueCaptionHook = void (*)(TCatalogueList &List, controls::TobContext *Context);
using TCatalogueCalcFieldsHook = void (*)(data::DataSet &DataSet);

[[nodiscard]] TCatalogueGetValueHook catalogueGetValueHook(const QString &name);
[[nodiscard]] TCatalogueInputValueHook catalogueInputValueHook(const QString &name);
[[nodiscard]] TCatalogueInputValueHook catalogueZeroValueHook(const QString &name);
[[nodiscard]] TCatalogueCaptionHook catalogueCaptionHook(const QString &name);
[[nodiscard]] TCatalogueCalcFieldsHook catalogueCalcFieldsHook(const QString &name);

} // namespace views
