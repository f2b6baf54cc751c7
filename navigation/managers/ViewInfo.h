#pragma once

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "navigation/models/ContentParams.h"

namespace KorvexNavigation {

class PopupManager;

// One entry of the popup wait list: a popup to open, or one to restore with arguments.
struct ViewInfo {
    std::shared_ptr<Models::PopupParams> Params;
    bool Restore = false;
    // Passed to the popup's RestorePopup; empty when absent.
    std::any RestoreArgs;

    static ViewInfo CreateOpenInfo(std::shared_ptr<Models::PopupParams> params);
    // The parameters the popup registered under contentType last opened with (none when it
    // never opened, or opened with other than popup parameters).
    static ViewInfo CreateRestoreInfo(const PopupManager& manager, const std::string& contentType,
                                      std::any restoreArgs);

    // Entries are the same when their parameters are (the same content type).
    bool operator==(const ViewInfo& other) const;
};

// A list of strings, as the popup manager's settings hold them.
struct ListContainer {
    std::vector<std::string> List;

    ListContainer() = default;
    explicit ListContainer(std::vector<std::string> list) : List(std::move(list)) {}

    bool Contains(const std::string& item) const;
    bool operator==(const ListContainer&) const = default;
};

}  // namespace KorvexNavigation
