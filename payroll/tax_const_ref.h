#pragma once

#include <QVariantMap>

#include <memory>

namespace views {
class TKivSQLList;
}

namespace payroll {

// "Справочник констант для ЕСН": the social tax's bands by tax, each row
// saved as it is posted.
[[nodiscard]] std::unique_ptr<views::TKivSQLList> TaxConstList();

// Without Params the list is shown modally and the result is false; with
// Params the user chooses a row, whose values replace Params' (true), or
// none (false, Params cleared).
bool SelectTaxConst(QVariantMap *Params);

// "SelectTaxConst" (an optional map of parameters).
void RegisterTaxConstRef();
void UnregisterTaxConstRef();

} // namespace payroll
