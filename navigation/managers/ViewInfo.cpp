/*
 * Builds the entries of the popup wait list, for a first open or for a restore that reuses the
 * parameters held by the registered view, and compares entries through those parameters.
 */
#include "navigation/managers/ViewInfo.h"

#include <algorithm>

#include "navigation/managers/PopupManager.h"

namespace KorvexNavigation {

ViewInfo ViewInfo::CreateOpenInfo(std::shared_ptr<Models::PopupParams> params) {
    return {std::move(params), false, {}};
}

ViewInfo ViewInfo::CreateRestoreInfo(const PopupManager& manager, const std::string& contentType,
                                     std::any restoreArgs) {
    std::shared_ptr<Models::PopupParams> params;
    if (PopupView* view = manager.FindPopupView(contentType)) {
        params = std::dynamic_pointer_cast<Models::PopupParams>(view->Params());
    }
    return {std::move(params), true, std::move(restoreArgs)};
}

bool ViewInfo::operator==(const ViewInfo& other) const {
    // Two entries without parameters compare equal and a null never equals a record, so the
    // dereferences below only happen when both pointers are set.
    if (!Params || !other.Params) return Params == other.Params;
    return *Params == *other.Params;
}

bool ListContainer::Contains(const std::string& item) const {
    return std::find(List.begin(), List.end(), item) != List.end();
}

}  // namespace KorvexNavigation
