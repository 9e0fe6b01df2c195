#pragma once

#include <QString>

namespace views {
class TKivSQLList;
}

namespace assets {

// The program the asset windows are registered for: erpdesk edits asset
// cards through the asset references; assetdesk also opens the register,
// the mileage list and the opening-balance dialog from its menus.
enum class Program {
    ErpDesk,
    AssetDesk,
};

// Makes the asset references (their lists registered with the reference
// collector, which must be installed) and registers the asset windows and
// calls with the view layer's registries. Once at start-up; ReleaseAssets
// frees the references before the collector goes.
// throws views::TCatalogueError on a bad definition, the collector's
// duplicate error on a second registration
void RegisterAssets(Program program);
void ReleaseAssets();

// An asset reference list by component ("OSKindKivRef") or reference name
// ("OSKindRef"), any letter case; null when none or before RegisterAssets.
[[nodiscard]] views::TKivSQLList *FindAssetList(const QString &name);

} // namespace assets
