#pragma once

#include <memory>

namespace views {
class TKivSQLList;
}

namespace masterdata {

// The SQL list "Виды алкогольной продукции" of KindVodkaRef: New, "Редактир.",
// Delete and Save on, Select off; new keys from NEXT_KEY of the table.
[[nodiscard]] std::unique_ptr<views::TKivSQLList> KindVodkaRefList();

// The menu's "ShowKindVodkaRef": the list, modal; freed afterwards.
void ShowKindVodkaRef();

// The entry points of the distillery's windows and operations, and their
// removal (one table feeds both).
void RegisterAlcohol();
void UnregisterAlcohol();

} // namespace masterdata
